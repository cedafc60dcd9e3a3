/*
 * Keeps a process-wide count of audio bytes; taking the count also zeroes it in one atomic step.
 */
#include "ulo/privacy/audio_bytes.hpp"

#include <atomic>

namespace ulo::privacy {
namespace {
std::atomic<std::uint64_t> pending_audio{0};
}

void add_audio_bytes(std::uint64_t bytes) { pending_audio.fetch_add(bytes, std::memory_order_relaxed); }

std::uint64_t take_pending_audio_bytes() { return pending_audio.exchange(0, std::memory_order_relaxed); }

}  // namespace ulo::privacy
