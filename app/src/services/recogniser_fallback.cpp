#include "services/recogniser_fallback.hpp"

#include "ulo/log.hpp"

namespace ulo::app {

Result<Transcript> RecogniserWithFallback::transcribe(const TranscribeRequest& request) const {
  if (!fell_back_.load()) {
    auto transcript = server_->transcribe(request);
    if (transcript) return transcript;
    log::warn("ulo_voice::recognition_server", "serveur de reconnaissance en échec, transcription locale",
              {{"error", transcript.error().message()}});
    if (!fell_back_.exchange(true)) announce_();
  }
  return local_.transcribe(request);
}

}  // namespace ulo::app
