/*
 * Maps each refusal to its error kind and its text code through one constant table. The table is
 * indexed directly by the enum's numeric value, and a compile-time check proves that positions and
 * values agree, so lookups need no search and no failure path. Adding, removing or reordering a
 * refusal means changing the enum and the table together, or the build stops.
 */
#include "ulo/refusal.hpp"

#include <array>
#include <cstddef>

#include "ulo/error.hpp"

namespace ulo {
namespace {

using enum Refusal;

// In the enum's order, so a refusal's entry is found by its value.
constexpr auto kTable = std::to_array<RefusalInfo>({
    {record_shortcut_types_text, ErrorKind::settings, "record_shortcut_types_text"},
    {command_shortcut_types_text, ErrorKind::settings, "command_shortcut_types_text"},
    {shortcut_registration_failed, ErrorKind::settings, "shortcut_registration_failed"},
    {desktop_shortcuts_unavailable, ErrorKind::shortcut, "desktop_shortcuts_unavailable"},
    {desktop_shortcut_not_a_key, ErrorKind::shortcut, "desktop_shortcut_not_a_key"},
    {desktop_shortcut_chosen_twice, ErrorKind::shortcut, "desktop_shortcut_chosen_twice"},
    {desktop_shortcut_taken, ErrorKind::shortcut, "desktop_shortcut_taken"},
    {model_in_use, ErrorKind::settings, "model_in_use"},
    {model_not_loaded, ErrorKind::transcription, "model_not_loaded"},
    {recognition_key_empty, ErrorKind::settings, "recognition_key_empty"},
    {anthropic_key_empty, ErrorKind::settings, "anthropic_key_empty"},
    {anthropic_key_format, ErrorKind::settings, "anthropic_key_format"},
    {llm_key_empty, ErrorKind::settings, "llm_key_empty"},
    {llm_address_invalid, ErrorKind::settings, "llm_address_invalid"},
    {llm_provider_unknown, ErrorKind::settings, "llm_provider_unknown"},
    {permission_pane_unknown, ErrorKind::settings, "permission_pane_unknown"},
    {system_settings_unavailable, ErrorKind::internal, "system_settings_unavailable"},
    {sample_app_missing, ErrorKind::internal, "sample_app_missing"},
    {accessibility_missing, ErrorKind::keyboard, "accessibility_missing"},
    {recognition_server_unreachable, ErrorKind::transcription, "recognition_server_unreachable"},
    {recognition_server_refused, ErrorKind::transcription, "recognition_server_refused"},
    {nothing_to_retry, ErrorKind::not_found, "nothing_to_retry"},
    {own_focus_insert_skipped, ErrorKind::keyboard, "own_focus_insert_skipped"},
    {command_mode_off, ErrorKind::settings, "command_mode_off"},
    {command_mode_strict_local, ErrorKind::settings, "command_mode_strict_local"},
    {command_mode_no_service, ErrorKind::settings, "command_mode_no_service"},
    {command_mode_dictation_running, ErrorKind::internal, "command_mode_dictation_running"},
    {command_mode_own_focus, ErrorKind::keyboard, "command_mode_own_focus"},
    {command_answer_too_long, ErrorKind::network, "command_answer_too_long"},
    {command_answer_incomplete, ErrorKind::network, "command_answer_incomplete"},
});

// Evaluated by the compiler only, through the static_assert below, so it costs nothing at run
// time.
constexpr bool in_enum_order() {
  for (std::size_t at = 0; at < kTable.size(); ++at) {
    // An entry swapped, repeated or left out in the middle shows up here, because from that row on
    // the value no longer equals the index.
    if (static_cast<std::size_t>(kTable[at].refusal) != at) return false;
  }
  // The loop cannot notice rows missing at the end, since the rows that remain are still in order.
  // With a last value of 29 the table must hold 30 rows. This also means `last_refusal` has to
  // move whenever a refusal is appended to the enum.
  return kTable.size() == static_cast<std::size_t>(last_refusal) + 1;
}
static_assert(in_enum_order(), "every refusal has one entry, in the enum's order");

}  // namespace

// The span points at static storage and stays valid for the whole run.
std::span<const RefusalInfo> refusal_table() { return kTable; }

// There is no bounds check: the argument must be a declared enumerator, not an integer cast to
// Refusal.
const RefusalInfo& refusal_info(Refusal refusal) { return kTable[static_cast<std::size_t>(refusal)]; }

}  // namespace ulo
