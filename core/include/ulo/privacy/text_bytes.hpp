#pragma once
// The process-wide count of text bytes sent to the remote language model since
// the last drain into the settings store.

#include <cstdint>

namespace ulo::privacy {

// Adds the byte count of a request body about to be sent.
void add_text_bytes(std::uint64_t bytes);
// Reads the pending count without resetting it.
std::uint64_t pending_text_bytes();
// Takes the pending count and resets it to zero in one atomic step.
std::uint64_t take_pending_text_bytes();

}  // namespace ulo::privacy
