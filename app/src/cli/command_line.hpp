#pragma once

#include <string_view>

namespace ulo::app {

// The program's command line: runs the application, or the tool a subcommand
// names, and returns the process exit code. The whole grammar is declared in
// this one source, the only one that compiles CLI11 (its inline code costs
// each source that includes it tens of seconds of compile time).
int run_command_line(int argc, const char* const* argv, std::string_view version);

}  // namespace ulo::app
