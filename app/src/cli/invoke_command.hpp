#pragma once

#include <CLI/CLI.hpp>

namespace ulo::app {

// `ulo-voice invoke <command> [<json-args>]`: calls a command of the running
// instance through its page bridge. Sets `exit_code` when it runs.
void add_invoke_command(CLI::App& app, int& exit_code);

}  // namespace ulo::app
