/*
 * Answers each desktop input call with a fixed result and keeps no state. Queries succeed with an
 * empty or false answer, while calls that would need a real desktop fail with one shared message.
 * Restoring the clipboard is the exception: it does nothing and reports success.
 */
#include "ulo/platform/headless/headless_input.hpp"

namespace ulo::platform {
namespace {

constexpr std::string_view no_display = "aucun écran : le texte ne peut être ni collé ni tapé sans bureau";

std::unexpected<InputError> keyboard_refusal() {
  return std::unexpected(InputError{InputErrorKind::keyboard, std::string(no_display)});
}

}  // namespace

std::optional<FocusedApp> HeadlessInput::frontmost_application() { return std::nullopt; }

bool HeadlessInput::own_application_focused() { return false; }

std::expected<void, std::string> HeadlessInput::activate(const FocusedApp&) {
  return std::unexpected(std::string(no_display));
}

bool HeadlessInput::can_synthesise_keys() { return false; }

bool HeadlessInput::can_observe_keys() { return false; }

// The default snapshot has unread false, so callers see an empty clipboard rather than one that
// could not be read.
std::expected<ClipboardSnapshot, std::string> HeadlessInput::clipboard_snapshot() { return ClipboardSnapshot{}; }

std::expected<void, InputError> HeadlessInput::paste_text(std::string_view, ClipboardSnapshot) {
  return keyboard_refusal();
}

std::expected<void, InputError> HeadlessInput::type_text(std::string_view, unsigned) { return keyboard_refusal(); }

// This nullopt is a success value meaning no text, not a failed read.
std::expected<std::optional<std::string>, std::string> HeadlessInput::clipboard_text() { return std::nullopt; }

std::expected<void, std::string> HeadlessInput::set_clipboard_text(std::string_view) {
  return std::unexpected(std::string(no_display));
}

std::expected<void, InputError> HeadlessInput::send_copy_chord() { return keyboard_refusal(); }

std::expected<void, std::string> HeadlessInput::restore_clipboard(const ClipboardSnapshot&) { return {}; }

}  // namespace ulo::platform
