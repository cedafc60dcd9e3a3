#include "synthesised_keys.hpp"

#include <X11/extensions/XTest.h>

#include <chrono>
#include <deque>
#include <mutex>

namespace ulo::platform::x11 {
namespace {

using Clock = std::chrono::steady_clock;

// A note not claimed within this time belongs to an event that never came
// back (e.g. the server dropped it); forgetting it keeps real keys working.
constexpr auto note_lifetime = std::chrono::seconds(2);

struct Note {
  KeyCode key;
  bool press;
  Clock::time_point sent;
};

struct Notes {
  std::mutex mutex;
  std::deque<Note> pending;

  void drop_stale(Clock::time_point now) {
    while (!pending.empty() && now - pending.front().sent > note_lifetime) pending.pop_front();
  }
};

Notes& notes() {
  static Notes instance;
  return instance;
}

}  // namespace

void send_synthesised_key(Display* display, KeyCode key, bool press) {
  {
    auto& shared = notes();
    std::lock_guard lock(shared.mutex);
    const auto now = Clock::now();
    shared.drop_stale(now);
    shared.pending.push_back({key, press, now});
  }
  XTestFakeKeyEvent(display, key, press ? True : False, CurrentTime);
}

bool take_synthesised_key(KeyCode key, bool press) {
  auto& shared = notes();
  std::lock_guard lock(shared.mutex);
  shared.drop_stale(Clock::now());
  for (auto note = shared.pending.begin(); note != shared.pending.end(); ++note) {
    if (note->key == key && note->press == press) {
      shared.pending.erase(note);
      return true;
    }
  }
  return false;
}

}  // namespace ulo::platform::x11
