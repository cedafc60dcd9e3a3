#pragma once

#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "services/whisper_local.hpp"
#include "ulo/settings/voice_settings.hpp"

namespace ulo::app {

// `ulo-voice transcribe [--model PATH] [--language L] [--term T]...
// [--no-punctuation] [--backend auto|cpu|gpu] [--server URL
// [--server-kind openai|whispercpp] [--server-model NAME]] [--explain] FILE.wav`
struct TranscribeOptions {
  std::filesystem::path wav;
  std::optional<std::filesystem::path> model;  // else the installed model
  std::string language;
  std::vector<std::string> terms;
  bool punctuate = true;
  bool explain = false;
  Backend backend = Backend::automatic;
  // Recognised by this server instead of the local model.
  std::optional<std::string> server = std::nullopt;
  RecognizerKind server_kind = RecognizerKind::whispercpp;
  std::string server_model = {};
};

// Recognises a WAV file as a dictation's final pass would: text on `out`, the
// --explain record and errors on `err`. Exit 0, 1 when the recognition
// fails (or the server does), 2 on bad input (missing file, not a WAV, no
// model, a server URL that may not be reached).
int run_transcribe(const TranscribeOptions& options, std::ostream& out, std::ostream& err);

}  // namespace ulo::app
