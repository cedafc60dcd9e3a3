#pragma once

#include <CLI/CLI.hpp>

namespace ulo::app {

// `text pipeline [--app BUNDLE_ID] [--cleanup]`: standard input through the
// dictation's text path with the stored settings. Sets `exit_code`: 0 (also
// when cleanup failed and the uncleaned text was printed), or 2 when the
// input or the settings cannot be read.
void add_text_pipeline_command(CLI::App& app, int& exit_code);

}  // namespace ulo::app
