#pragma once
// `ulo-voice text <step>`: the text steps of a dictation as filters from
// standard input to standard output.

#include <CLI/CLI.hpp>

namespace ulo::app {

// The `text` group, created on first use, so each tool can add its own step.
CLI::App* text_group(CLI::App& app);

// `text itn`, `text vocab`, `text snippets`, `text format`, `text typography`
// and `text learn-edit`. Sets
// `exit_code` when one runs: 0, or 2 for unreadable or ill-formed input.
void add_text_commands(CLI::App& app, int& exit_code);

}  // namespace ulo::app
