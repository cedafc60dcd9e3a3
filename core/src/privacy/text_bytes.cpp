/*
 * Keeps a process-wide count of text bytes, which can be read without changing it or taken and
 * zeroed in one atomic step.
 */
#include "ulo/privacy/text_bytes.hpp"

#include <atomic>

namespace ulo::privacy {
namespace {
std::atomic<std::uint64_t> pending_text{0};
}

void add_text_bytes(std::uint64_t bytes) { pending_text.fetch_add(bytes, std::memory_order_relaxed); }

std::uint64_t pending_text_bytes() { return pending_text.load(std::memory_order_relaxed); }

std::uint64_t take_pending_text_bytes() { return pending_text.exchange(0, std::memory_order_relaxed); }

}  // namespace ulo::privacy
