#pragma once
// The refusals the pages word themselves. Each has a stable snake_case code
// that travels beside the error's kind code as "reason", so a page picks its
// text by code and the back end's own message can change freely.

#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ulo {

enum class ErrorKind;

enum class Refusal {
  // shortcuts
  record_shortcut_types_text,
  command_shortcut_types_text,
  shortcut_registration_failed,
  // the desktop's own shortcut settings
  desktop_shortcuts_unavailable,
  desktop_shortcut_not_a_key,
  desktop_shortcut_chosen_twice,
  desktop_shortcut_taken,
  // models and keys
  model_in_use,
  model_not_loaded,
  recognition_key_empty,
  anthropic_key_empty,
  anthropic_key_format,
  llm_key_empty,
  llm_address_invalid,
  llm_provider_unknown,
  // the system around us
  permission_pane_unknown,
  system_settings_unavailable,
  sample_app_missing,
  accessibility_missing,
  recognition_server_unreachable,
  recognition_server_refused,
  // dictation and command mode
  nothing_to_retry,
  own_focus_insert_skipped,
  command_mode_off,
  command_mode_strict_local,
  command_mode_no_service,
  command_mode_dictation_running,
  command_mode_own_focus,
  command_answer_too_long,
  command_answer_incomplete,
};
// Kept at the enum's end: the table below is checked against it when built.
inline constexpr Refusal last_refusal = Refusal::command_answer_incomplete;

// Named values a page puts into its text ("binding", "other", ...).
using RefusalArgs = std::vector<std::pair<std::string, std::string>>;

struct RefusalInfo {
  Refusal refusal;
  ErrorKind kind;
  std::string_view code;
};

// Every refusal once, in the enum's order.
std::span<const RefusalInfo> refusal_table();
const RefusalInfo& refusal_info(Refusal refusal);

}  // namespace ulo
