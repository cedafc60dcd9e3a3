#pragma once
// The command lines the front program answers itself: those a desktop
// shortcut or a script runs, in their plain form.

#include <optional>
#include <span>

namespace ulo::launcher {

// The exit code of `ulo-voice toggle`, `ulo-voice command-toggle` or
// `ulo-voice invoke COMMAND [ARGS]`, run here; nullopt for any other command
// line (options, help, a misspelt one), which the application reads.
std::optional<int> run_direct_command(std::span<char* const> args);

}  // namespace ulo::launcher
