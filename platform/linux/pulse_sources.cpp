// Listing the sound server's sources with libpulse's own main loop, bounded in
// time so a server that hangs never blocks a command.
#include <pulse/pulseaudio.h>

#include <chrono>
#include <memory>

#include "ulo/platform/sound_server.hpp"

namespace ulo::platform {
namespace {

using Clock = std::chrono::steady_clock;
constexpr auto answer_timeout = std::chrono::seconds(3);
// The longest a single poll sleeps, 0.1 s, so the deadline is checked even when the server sends
// nothing.
constexpr int poll_slice_us = 100'000;

struct LoopDeleter {
  void operator()(pa_mainloop* loop) const { pa_mainloop_free(loop); }
};
struct ContextDeleter {
  void operator()(pa_context* context) const {
    pa_context_disconnect(context);
    pa_context_unref(context);
  }
};

// Filled by the two callbacks while `run_until` turns the loop. All of it happens on the calling
// thread, so it needs no lock.
struct Listing {
  std::vector<SoundSource> sources;
  std::string default_name;
  int answers_left = 2;  // the server info and the source list
  bool failed = false;
};

// Runs the loop until `done()` or the deadline.
template <typename Done>
std::expected<void, std::string> run_until(pa_mainloop* loop, Clock::time_point deadline, Done done) {
  while (!done()) {
    if (Clock::now() > deadline) return std::unexpected(std::string("the sound server did not answer in time"));
    if (pa_mainloop_prepare(loop, poll_slice_us) < 0 || pa_mainloop_poll(loop) < 0 ||
        pa_mainloop_dispatch(loop) < 0) {
      return std::unexpected(std::string("the sound server's main loop failed"));
    }
  }
  return {};
}

// `info` is null when the request failed; the answer is counted all the same, or the wait would
// last until the deadline.
void on_server_info(pa_context*, const pa_server_info* info, void* data) {
  auto& listing = *static_cast<Listing*>(data);
  if (info != nullptr && info->default_source_name != nullptr) listing.default_name = info->default_source_name;
  --listing.answers_left;
}

// Called once for each source with `end` at 0, then a last time with no source: above 0 at the end
// of the list, below 0 on an error. Only that last call counts as the answer.
void on_source(pa_context*, const pa_source_info* info, int end, void* data) {
  auto& listing = *static_cast<Listing*>(data);
  if (end < 0) listing.failed = true;
  if (end != 0) {
    --listing.answers_left;
    return;
  }
  // A monitor records what an output plays: not a microphone.
  if (info->monitor_of_sink != PA_INVALID_INDEX) return;
  // The default is marked later, since the server's name for it may not have arrived yet.
  listing.sources.push_back({info->name, info->description != nullptr ? info->description : info->name, false});
}

}  // namespace

std::expected<std::vector<SoundSource>, std::string> list_sound_sources() {
  // One deadline covers both waits: if connecting takes 2 s, the answers have 1 s left.
  const auto deadline = Clock::now() + answer_timeout;
  std::unique_ptr<pa_mainloop, LoopDeleter> loop(pa_mainloop_new());
  if (!loop) return std::unexpected(std::string("cannot create the sound server's main loop"));
  // Declared after the loop so that it is destroyed first, while the loop it uses still exists.
  std::unique_ptr<pa_context, ContextDeleter> context(pa_context_new(pa_mainloop_get_api(loop.get()), "Aurelo"));
  if (!context) return std::unexpected(std::string("cannot create a sound server context"));
  if (pa_context_connect(context.get(), nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
    return std::unexpected(std::string("no sound server: ") + pa_strerror(pa_context_errno(context.get())));
  }
  // A failed connection settles too, so it is reported at once rather than after the timeout.
  const auto settled = [&] {
    const auto state = pa_context_get_state(context.get());
    return state == PA_CONTEXT_READY || !PA_CONTEXT_IS_GOOD(state);
  };
  if (auto ran = run_until(loop.get(), deadline, settled); !ran) return std::unexpected(ran.error());
  if (pa_context_get_state(context.get()) != PA_CONTEXT_READY) {
    return std::unexpected(std::string("no sound server: ") + pa_strerror(pa_context_errno(context.get())));
  }

  Listing listing;
  // Both requests are sent before the loop runs again, so they share one wait and may be answered
  // in either order.
  for (pa_operation* asked : {pa_context_get_server_info(context.get(), on_server_info, &listing),
                              pa_context_get_source_info_list(context.get(), on_source, &listing)}) {
    if (asked != nullptr) {
      // This gives up only our reference; the request itself goes on.
      pa_operation_unref(asked);
    } else {
      listing.failed = true;
      // A request that could not be sent never calls back, so its answer is counted here.
      --listing.answers_left;
    }
  }
  if (auto ran = run_until(loop.get(), deadline, [&] { return listing.answers_left <= 0; }); !ran) {
    return std::unexpected(ran.error());
  }
  if (listing.failed) {
    return std::unexpected(std::string("cannot list sources: ") + pa_strerror(pa_context_errno(context.get())));
  }
  for (auto& source : listing.sources) source.is_default = source.id == listing.default_name;
  return listing.sources;
}

}  // namespace ulo::platform
