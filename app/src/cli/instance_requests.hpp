#pragma once
// What `ulo-voice toggle`, `command-toggle` and `invoke` do once their command
// line is read: one request to the running instance, its answer turned into
// the command's output and exit code. Shared by the application and the small
// `ulo-voice` front program, which runs them without loading the desktop
// libraries.

#include <array>
#include <string>
#include <string_view>

namespace ulo::app {

// A command a desktop's own shortcut runs, and the bridge command it calls.
struct ToggleCommand {
  std::string_view name;
  std::string_view bridge_command;
  std::string_view description;
};

inline constexpr std::array<ToggleCommand, 2> toggle_commands{{
    {"toggle", "toggle_recording",
     "Start a dictation in the running instance, or stop the one running (for a desktop shortcut)"},
    {"command-toggle", "toggle_command_mode",
     "Start command mode in the running instance, or stop it (for a desktop shortcut)"},
}};

// Exit 0, 2 when no instance answers, 1 when it refuses.
int run_toggle(const ToggleCommand& toggle);

// Prints the result of `command` called with `args_text` (a JSON object).
// Exit 0, 1 when the command fails, 2 when no instance answers or the
// arguments are not an object.
int run_invoke(const std::string& command, const std::string& args_text);

}  // namespace ulo::app
