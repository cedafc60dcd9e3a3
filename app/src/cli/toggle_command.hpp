#pragma once

#include <CLI/CLI.hpp>

namespace ulo::app {

// `ulo-voice toggle` and `ulo-voice command-toggle`: start a dictation (a
// command) in the running instance when none runs, else stop it — what a
// desktop's own shortcut settings can run where the app sees no keys. Exit 0,
// 2 when no instance answers, 1 when it refuses. Set `exit_code` when run.
void add_toggle_commands(CLI::App& app, int& exit_code);

}  // namespace ulo::app
