#include "ulo/privacy/audio_bytes.hpp"

#include <atomic>

namespace ulo::privacy {
namespace {
std::atomic<std::uint64_t> pending{0};
}

void add_audio_bytes(std::uint64_t bytes) { pending.fetch_add(bytes, std::memory_order_relaxed); }

std::uint64_t take_pending_audio_bytes() { return pending.exchange(0, std::memory_order_relaxed); }

}  // namespace ulo::privacy
