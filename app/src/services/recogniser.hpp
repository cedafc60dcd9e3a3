#pragma once
// What a dictation recognises its audio with: the loaded whisper engine in
// the application, a scripted stand-in in tests.

#include <cstddef>
#include <memory>

#include "services/whisper_local.hpp"

namespace ulo::app {

class Recogniser {
 public:
  virtual ~Recogniser() = default;
  // Blocking; errors are of the transcription kind.
  virtual Result<Transcript> transcribe(const TranscribeRequest& request) const = 0;
  // Whether the stop may abandon a live segment's recognition to recognise it
  // with the tail instead.
  virtual bool abandonable() const { return true; }
  // How many live segments may be recognised at once.
  virtual std::size_t parallel_segments() const { return 1; }
};

class WhisperRecogniser final : public Recogniser {
 public:
  explicit WhisperRecogniser(WhisperEngine engine) : engine_(std::move(engine)) {}
  Result<Transcript> transcribe(const TranscribeRequest& request) const override {
    return engine_.transcribe(request);
  }

 private:
  WhisperEngine engine_;
};

}  // namespace ulo::app
