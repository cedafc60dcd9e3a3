#pragma once

#include <CLI/CLI.hpp>

namespace ulo::app {

// `ulo-voice pages-url [PAGE] [--open]`: prints the link to a page of the
// running instance with its access token (for the user who asks, never in
// the log); `--open` also opens it in the browser. Sets `exit_code` when it
// runs.
void add_pages_url_command(CLI::App& app, int& exit_code);

}  // namespace ulo::app
