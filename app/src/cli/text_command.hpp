#pragma once
// `ulo-voice text <step>`: the text steps of a dictation as filters from
// standard input to standard output. Each returns the exit code: 0, or 2 for
// unreadable or ill-formed input.

#include <optional>
#include <string>
#include <vector>

namespace ulo::app {

// The steps that need nothing but their input.
int run_itn_step();         // `text itn`
int run_format_step();      // `text format`
int run_typography_step();  // `text typography`

// `text vocab [--term T]... [--vocab-file PATH]`
struct VocabOptions {
  std::vector<std::string> terms;
  std::string vocab_file;  // none when empty
};
int run_vocab_step(const VocabOptions& options);

// `text snippets --snippets-file PATH [--app NAME]`
struct SnippetsOptions {
  std::string snippets_file;
  std::optional<std::string> focused_app;
};
int run_snippets_step(const SnippetsOptions& options);

// `text learn-edit --old-file PATH [--term T]...`: the new text on standard input.
struct LearnEditOptions {
  std::string old_file;
  std::vector<std::string> terms;
};
int run_learn_edit_step(const LearnEditOptions& options);

}  // namespace ulo::app
