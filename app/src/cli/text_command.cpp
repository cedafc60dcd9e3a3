/*
 * Runs single text transformations as filters, each built from the same frame: a step gathers its
 * inputs, and run_filter prints either the resulting text or the error and picks the exit code.
 * Every read returns an expected value, so the first failure ends the step before anything reaches
 * standard output. Steps that take options read those, with the files they name, ahead of standard
 * input. Command-line terms, files and standard input are all checked as UTF-8 before a
 * transformation sees them.
 */
#include "cli/text_command.hpp"

#include <cstdio>
#include <iostream>
#include <optional>

#include "cli/standard_input.hpp"
#include "ulo/atomic_file.hpp"
#include "ulo/itn.hpp"
#include "ulo/json_text.hpp"
#include "ulo/snippets.hpp"
#include "ulo/text/french_typography.hpp"
#include "ulo/text/spoken_formatting.hpp"
#include "ulo/unicode.hpp"
#include "ulo/vocab.hpp"
#include "ulo/vocab_correct.hpp"

namespace ulo::app {
namespace {

// What a text tool read: its input or the message explaining why it cannot run.
template <typename T>
using Input = std::expected<T, std::string>;

// `what` opens the error message, so it names the source as the user knows it: a path or an
// option.
Input<std::string> require_utf8(std::string text, const std::string& what) {
  if (!unicode::is_valid_utf8(text)) return std::unexpected(what + " is not valid UTF-8");
  return text;
}

Input<std::string> read_text_file(const std::string& path) {
  auto text = read_file(path);
  if (!text) return std::unexpected(text.error());
  return require_utf8(std::move(*text), path);
}

// One term a line; blank lines are skipped.
Input<std::vector<std::string>> read_vocabulary(const std::vector<std::string>& terms, const std::string& path) {
  std::vector<std::string> vocabulary;
  for (const auto& term : terms) {
    // A bad term fails the whole call instead of being dropped. Terms given here are kept as they
    // are, even empty ones, and come ahead of those from the file.
    if (auto valid = require_utf8(term, "a --term value"); !valid) return std::unexpected(valid.error());
    vocabulary.push_back(term);
  }
  if (path.empty()) return vocabulary;
  const auto text = read_text_file(path);
  if (!text) return std::unexpected(text.error());
  std::size_t start = 0;
  // With "a\r\n\nb" (5 bytes) the lines found are "a\r", "" and "b": the first loses its carriage
  // return, the second is skipped, and the last ends at the text's size because no newline follows
  // it.
  while (start < text->size()) {
    std::size_t end = text->find('\n', start);
    if (end == std::string::npos) end = text->size();
    std::string line = text->substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty()) vocabulary.push_back(std::move(line));
    // After a last line without a newline this is one past the size, which ends the loop just as a
    // final newline does.
    start = end + 1;
  }
  return vocabulary;
}

// Three failures are told apart: the file cannot be read, it is not JSON, or the JSON does not
// describe snippets. The last two get the path put in front here.
Input<std::vector<Snippet>> read_snippets(const std::string& path) {
  const auto text = read_text_file(path);
  if (!text) return std::unexpected(text.error());
  const auto json = parse_json(*text);
  if (!json) return std::unexpected(path + ": invalid JSON: " + json.error());
  auto snippets = snippets_from_json(*json);
  if (!snippets) return std::unexpected(path + ": " + snippets.error());
  return snippets;
}

// Runs `step` when every input could be read; prints its text as is.
int run_filter(const std::string& name, auto&& step) {
  const Input<std::string> output = step();
  if (!output) {
    std::cerr << "ulo-voice text " << name << ": " << output.error() << '\n';
    return exit_bad_input;
  }
  // No newline is added, so the output holds exactly the bytes of the step's result and can be
  // piped into another filter.
  std::cout << *output << std::flush;
  return EXIT_SUCCESS;
}

// A filter whose step needs nothing but its input.
int run_plain_step(const std::string& name, std::string (*step)(std::string_view)) {
  return run_filter(name, [step]() -> Input<std::string> {
    const auto input = read_standard_input();
    if (!input) return input;
    return step(*input);
  });
}

}  // namespace

int run_vocab_step(const VocabOptions& options) {
  return run_filter("vocab", [&]() -> Input<std::string> {
    // Read before standard input, so that a bad file or term is reported at once instead of after
    // waiting for the input to end.
    const auto vocabulary = read_vocabulary(options.terms, options.vocab_file);
    if (!vocabulary) return std::unexpected(vocabulary.error());
    const auto input = read_standard_input();
    if (!input) return input;
    return vocab_correct::correct(*input, *vocabulary);
  });
}

int run_snippets_step(const SnippetsOptions& options) {
  return run_filter("snippets", [&]() -> Input<std::string> {
    const auto snippets = read_snippets(options.snippets_file);
    if (!snippets) return std::unexpected(snippets.error());
    const auto input = read_standard_input();
    if (!input) return input;
    return snippets::expand(*input, *snippets, options.focused_app);
  });
}

int run_itn_step() { return run_plain_step("itn", itn::normalize); }

int run_format_step() { return run_plain_step("format", spoken_formatting::apply); }

int run_typography_step() { return run_plain_step("typography", french_typography::apply); }

int run_learn_edit_step(const LearnEditOptions& options) {
  return run_filter("learn-edit", [&]() -> Input<std::string> {
    const auto vocabulary = read_vocabulary(options.terms, "");
    if (!vocabulary) return std::unexpected(vocabulary.error());
    const auto old_text = read_text_file(options.old_file);
    if (!old_text) return old_text;
    const auto new_text = read_standard_input();
    if (!new_text) return new_text;
    std::string lines;
    // Each term ends with a newline, the form read_vocabulary accepts from a file. When the edit
    // teaches nothing, the output is empty and the exit code is still 0.
    for (const auto& term : vocab::terms_from_edit(*old_text, *new_text, *vocabulary)) lines += term + '\n';
    return lines;
  });
}

}  // namespace ulo::app
