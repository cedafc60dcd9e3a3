#pragma once
// The recogniser that sends the recording to a recognition server the user
// chose (whisper.cpp's server, or an OpenAI-compatible /audio/transcriptions)
// instead of decoding it here. The same near-silence refusal, silence trimming,
// vocabulary prompt and hallucination filter as the local model apply, so
// both give the same text for the same audio; nothing is sent for a
// near-silent recording.

#include <chrono>
#include <optional>
#include <string>

#include "services/recogniser.hpp"
#include "ulo/settings/voice_settings.hpp"

namespace ulo::app {

struct ServerTimeouts {
  std::chrono::milliseconds connect{2000};
  // The whole exchange may take this long, plus `per_audio_second` for each
  // second of audio sent: a long recording takes longer to upload and decode.
  std::chrono::milliseconds answer_base{10'000};
  std::chrono::milliseconds per_audio_second{1000};

  std::chrono::milliseconds answer(std::size_t samples) const;
};

struct RecognitionServer {
  std::string url;  // as set, already admitted
  RecognizerKind kind = RecognizerKind::whispercpp;
  std::string model;               // openai only
  std::optional<std::string> key;  // sent as a bearer token when present
  ServerTimeouts timeouts = {};
};

// What one server recognition did (`ulo-voice transcribe --explain`).
struct ServerTrace {
  std::string url;  // where the form went
  bool sent = false;
  std::chrono::milliseconds round_trip{0};
  std::size_t audio_bytes = 0;
};

class ServerRecogniser final : public Recogniser {
 public:
  explicit ServerRecogniser(RecognitionServer server) : server_(std::move(server)) {}

  // Errors are of the transcription kind: "Serveur de reconnaissance
  // injoignable : {why}".
  Result<Transcript> transcribe(const TranscribeRequest& request) const override {
    return transcribe(request, nullptr);
  }
  Result<Transcript> transcribe(const TranscribeRequest& request, ServerTrace* trace) const;
  // A request already sent is answered whatever the stop decides.
  bool abandonable() const override { return false; }
  std::size_t parallel_segments() const override { return 2; }

 private:
  RecognitionServer server_;
};

}  // namespace ulo::app
