#pragma once

#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "services/whisper_local.hpp"

namespace ulo::app {

struct TranscribeOptions {
  std::filesystem::path wav;
  std::optional<std::filesystem::path> model;  // else the installed model
  std::string language;
  std::vector<std::string> terms;
  bool punctuate = true;
  bool explain = false;
  Backend backend = Backend::automatic;
};

// Recognises a WAV file as a dictation's final pass would: text on `out`, the
// --explain record and errors on `err`. Exit 0, 1 when the recognition
// fails, 2 on bad input (missing file, not a WAV, no model).
int run_transcribe(const TranscribeOptions& options, std::ostream& out, std::ostream& err);

// `ulo-voice transcribe [--model PATH] [--language L] [--term T]...
// [--no-punctuation] [--backend auto|cpu|gpu] [--explain] FILE.wav`. Sets `exit_code` when it runs.
void add_transcribe_command(CLI::App& app, int& exit_code);

}  // namespace ulo::app
