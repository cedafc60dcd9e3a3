/*
 * Declares the command line with CLI11 and dispatches it. run_command_line builds the root
 * command, lets each add_ function attach a subcommand, then parses; parsing fills the option
 * objects and runs the chosen subcommand's callback, which does the work and stores its result in
 * the shared `exit_code`. With no subcommand, the application itself is started after the parse.
 * Every callback holds `exit_code` by reference, so it must outlive the parse.
 */
#include "cli/command_line.hpp"

#include <CLI/CLI.hpp>

#include <iostream>
#include <map>
#include <memory>
#include <string>

#include "cli/instance_requests.hpp"
#include "cli/pages_url_command.hpp"
#include "cli/text_command.hpp"
#include "cli/text_pipeline_command.hpp"
#include "cli/transcribe_command.hpp"
#include "startup/startup.hpp"

namespace ulo::app {
namespace {

// Each subcommand's callback runs its tool and sets `exit_code`; the options
// live as long as the callbacks that read them.

void add_invoke(CLI::App& app, int& exit_code) {
  auto* command = app.add_subcommand("invoke", "Call a command of the running instance and print its result");
  // CLI11 writes through references to these strings during the parse, long after this function
  // has returned; the callback's copies of the pointers keep them alive.
  auto name = std::make_shared<std::string>();
  // Stays "{}" when the argument is omitted, so `invoke ping` sends an empty object.
  auto args = std::make_shared<std::string>("{}");
  command->add_option("command", *name, "Command name, e.g. get_settings")->required();
  command->add_option("args", *args, "Arguments as a JSON object (default {})");
  command->callback([name, args, &exit_code] { exit_code = run_invoke(*name, *args); });
}

void add_pages_url(CLI::App& app, int& exit_code) {
  auto* command = app.add_subcommand(
      "pages-url", "Print the link, with its access token, to a page of the running instance for a browser");
  // One shared object holds all the options of the subcommand; those not given keep the defaults
  // of the struct.
  auto options = std::make_shared<PagesUrlOptions>();
  command->add_option("page", options->page, "settings (default), onboarding, tray-panel or overlay");
  command->add_flag("--open", options->open, "Also open the link in the browser");
  command->callback([options, &exit_code] { exit_code = run_pages_url(*options); });
}

// Attaches a step that has no options. `run` is captured by value because the parameter is gone by
// the time the callback runs, whereas `exit_code` refers to the variable in run_command_line.
void add_plain_text_step(CLI::App& text, int& exit_code, const std::string& name, const std::string& description,
                         int (*run)()) {
  text.add_subcommand(name, description)->callback([run, &exit_code] { exit_code = run(); });
}

void add_vocab(CLI::App& text, int& exit_code) {
  auto* command = text.add_subcommand("vocab", "Correct words towards the vocabulary");
  auto options = std::make_shared<VocabOptions>();
  command->add_option("--term", options->terms, "A vocabulary term (repeatable)");
  command->add_option("--vocab-file", options->vocab_file, "A file of vocabulary terms, one a line");
  // The callback owns the options and runs once parsing has filled them, so the step sees the
  // final values whatever order the flags came in.
  command->callback([options, &exit_code] { exit_code = run_vocab_step(*options); });
}

void add_snippets(CLI::App& text, int& exit_code) {
  auto* command = text.add_subcommand("snippets", "Expand snippet triggers");
  auto options = std::make_shared<SnippetsOptions>();
  // Required, so a call without the file is a usage error and the step never runs.
  command->add_option("--snippets-file", options->snippets_file, "A JSON array of snippets ({id, trigger, expansion})")
      ->required();
  command->add_option("--app", options->focused_app, "The focused application's name, for {{focusedApp}}");
  command->callback([options, &exit_code] { exit_code = run_snippets_step(*options); });
}

void add_learn_edit(CLI::App& text, int& exit_code) {
  auto* command = text.add_subcommand("learn-edit", "Print the terms an edit teaches (new text on standard input)");
  auto options = std::make_shared<LearnEditOptions>();
  // The two versions of the text come by different ways: the old one from this file, the new one
  // from standard input.
  command->add_option("--old-file", options->old_file, "The text before the edit")->required();
  command->add_option("--term", options->terms, "A term already in the vocabulary (repeatable)");
  command->callback([options, &exit_code] { exit_code = run_learn_edit_step(*options); });
}

void add_text_pipeline(CLI::App& text, int& exit_code) {
  auto* command = text.add_subcommand(
      "pipeline", "Vocabulary, normalisation, snippets and optional cleanup, with the stored settings");
  // Only the application and the cleanup switch come from the command line; there is no option
  // here to override a stored setting.
  auto options = std::make_shared<TextPipelineOptions>();
  command->add_option("--app", options->bundle_id,
                      "The focused application's bundle identifier (chooses the profile)");
  command->add_flag("--cleanup", options->cleanup,
                    "Rewrite with the language model of the stored settings (under localOnly, only one on "
                    "this machine)");
  command->callback([options, &exit_code] { exit_code = run_pipeline_step(*options); });
}

void add_text_group(CLI::App& app, int& exit_code) {
  // The root command owns the group, so the reference stays valid while the steps are attached to
  // it.
  auto& text = *app.add_subcommand("text", "Run one text step on standard input");
  // Exactly one step must be named. Without this, a bare `ulo-voice text` would parse, run nothing
  // and exit with 0.
  text.require_subcommand(1);
  add_plain_text_step(text, exit_code, "itn", "Write amounts, years, addresses and phone numbers in written form",
                      run_itn_step);
  add_vocab(text, exit_code);
  add_snippets(text, exit_code);
  add_plain_text_step(text, exit_code, "format", "Write dictated punctuation and layout commands as marks",
                      run_format_step);
  add_plain_text_step(text, exit_code, "typography", "Set the narrow no-break spaces of French typography",
                      run_typography_step);
  add_learn_edit(text, exit_code);
  add_text_pipeline(text, exit_code);
}

void add_transcribe(CLI::App& app, int& exit_code) {
  auto options = std::make_shared<TranscribeOptions>();
  // Set before the option is declared, because capture_default_str below copies the current value
  // into the help text.
  options->language = default_settings().language;
  auto* command =
      app.add_subcommand("transcribe", "Recognise a WAV file with the local model (or a server) and print the text");
  command->add_option("file", options->wav, "WAV file, any rate and channel count")->required();
  command->add_option("--model", options->model, "model file (default: the installed model)");
  command->add_option("--language", options->language, "language tag such as fr-FR, en or auto")
      ->capture_default_str();
  command->add_option("--term", options->terms, "a vocabulary term for the prompt (repeatable)");
  // The flag is negative and the field positive, so a function clears it; without the flag it does
  // not run and `punctuate` keeps its default. The ignored parameter is the flag's count.
  command->add_flag("--no-punctuation", [options](std::int64_t) { options->punctuate = false; },
                    "prompt for unpunctuated text");
  command->add_option("--backend", options->backend, "where to recognise: auto (first GPU, else CPU), cpu or gpu")
      ->transform(CLI::CheckedTransformer(std::map<std::string, Backend>{
          {"auto", Backend::automatic}, {"cpu", Backend::cpu}, {"gpu", Backend::gpu}}));
  command->add_option("--server", options->server,
                      "recognise on this server instead (whisper.cpp's server URL, or an OpenAI-compatible base URL)");
  command->add_option("--server-kind", options->server_kind, "the server's protocol: whispercpp or openai")
      ->transform(CLI::CheckedTransformer(std::map<std::string, RecognizerKind>{
          {"openai", RecognizerKind::openai}, {"whispercpp", RecognizerKind::whispercpp}}));
  command->add_option("--server-model", options->server_model,
                      "the model name an OpenAI-compatible server is asked for");
  command->add_flag("--explain", options->explain, "print what the recognition chose as JSON on stderr");
  // The streams are passed in here, so the text goes to standard output and diagnostics, such as
  // those of --explain, can stay apart from it.
  command->callback([options, &exit_code] { exit_code = run_transcribe(*options, std::cout, std::cerr); });
}

// Adds one subcommand per entry of `toggle_commands`; a new entry in that table needs no change
// here.
void add_toggles(CLI::App& app, int& exit_code) {
  for (const auto& toggle : toggle_commands) {
    auto* command = app.add_subcommand(std::string(toggle.name), std::string(toggle.description));
    // Capturing `toggle` by reference is sound after the loop because it refers to an element of
    // the constant table, which lives as long as the program.
    command->callback([&toggle, &exit_code] { exit_code = run_toggle(toggle); });
  }
}

}  // namespace

// Returns the subcommand's exit code, the application's, or CLI11's own when the parse stops
// early.
int run_command_line(int argc, const char* const* argv, std::string_view version) {
  CLI::App app{"Aurelo — voice dictation", "ulo-voice"};
  RunOptions options;
  // Read by run_app alone: in front of a subcommand the flag is accepted but changes nothing.
  app.add_flag("--headless", options.headless, "Run without the desktop shell; pages are served by the page bridge");
  app.set_version_flag("--version", "ulo-voice " + std::string(version), "Print the version and exit");
  // Zero is allowed because a bare `ulo-voice` starts the application; two subcommands in one call
  // are refused.
  app.require_subcommand(0, 1);

  // Remains 0 unless a callback replaces it.
  int exit_code = 0;
  add_invoke(app, exit_code);
  add_pages_url(app, exit_code);
  add_text_group(app, exit_code);
  add_transcribe(app, exit_code);
  add_toggles(app, exit_code);

  try {
    // Callbacks run inside this call, so a subcommand has finished its work when it returns.
    app.parse(argc, argv);
  } catch (const CLI::ParseError& error) {
    // --help and --version arrive here as well: CLI11 raises them as exceptions, and exit prints
    // their text and returns 0. For a real usage error it prints the message and returns a
    // non-zero code.
    return app.exit(error);
  }
  // Lists the subcommands found in the arguments, not those declared. The application starts after
  // the try block, so its exceptions are not caught there.
  if (app.get_subcommands().empty()) return run_app(options);
  return exit_code;
}

}  // namespace ulo::app
