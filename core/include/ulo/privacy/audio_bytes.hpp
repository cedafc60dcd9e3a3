#pragma once
// The process-wide count of audio bytes sent to a recognition server since
// the last drain into the settings store.

#include <cstdint>

namespace ulo::privacy {

// Adds the byte count of a recording about to be sent.
void add_audio_bytes(std::uint64_t bytes);
// Takes the pending count and resets it to zero in one atomic step.
std::uint64_t take_pending_audio_bytes();

}  // namespace ulo::privacy
