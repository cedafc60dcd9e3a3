#pragma once
// Putting the dictated text where the user was working: which application is
// in front, whether it is this one, bringing the application of the start of
// the dictation back to the front, and pasting (or, failing that, typing).

#include <future>
#include <optional>
#include <stop_token>
#include <string_view>

#include "ulo/error.hpp"
#include "ulo/platform/desktop_input.hpp"
#include "ulo/platform/window_shell.hpp"

namespace ulo::app {

class Runtime;

inline constexpr std::string_view kAccessibilityMissing =
    "Permission Accessibilité manquante : autorise Aurelo dans Réglages Système › Confidentialité et sécurité › "
    "Accessibilité.";

// True when one of our windows has the keyboard focus: the focused window is
// ours, or, when the desktop names no focused application, the shell showing
// our web views (none without a desktop) says so.
bool own_application_focused(platform::DesktopInput& input, const platform::WindowShell* web_views);

// Brings `origin` back to the front when the focus moved away from it,
// polling with timers; the future is ready once the focus is back, the wait
// is over, or `quitting` is requested. Ready at once without an origin.
std::future<void> return_focus(Runtime& runtime, platform::DesktopInput& input,
                               std::optional<platform::FocusedApp> origin, std::stop_token quitting = {});

// Pastes `text` into the focused application, restoring the clipboard
// afterwards; types it when pasting fails. Blocking: run on the blocking pool.
Result<void> insert_text(platform::DesktopInput& input, std::string_view text, unsigned typing_delay_ms);

}  // namespace ulo::app
