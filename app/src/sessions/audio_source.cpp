#include "sessions/session_ports.hpp"

namespace ulo::app {

// A microphone that is never kept open: each dictation opens its own.
Result<services::WarmStart> AudioSource::start_capture() {
  auto stream = open();
  if (!stream) return std::unexpected(stream.error());
  auto blocks = *stream->take_receiver();
  return services::WarmStart{{std::move(*stream), std::move(blocks)}, {}};
}

void AudioSource::hand_back(services::OpenCapture capture) { capture.stream.stop(); }

}  // namespace ulo::app
