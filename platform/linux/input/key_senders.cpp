// Key senders for the chords of an input whose compositor gives no keyboard
// of its own: XTest into XWayland's windows, and a chain that takes the
// first sender ready (the RemoteDesktop portal's once allowed, XTest before).

#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <mutex>
#include <optional>
#include <vector>

#include "synthesised_keys.hpp"
#include "ulo/log.hpp"
#include "ulo/platform/linux/key_sender.hpp"
#include "ulo/platform/log_targets.hpp"
#include "x_connection.hpp"

namespace ulo::platform {
namespace {

// Sends chords through XTest on a connection it owns. make_xtest_keys checks the extension before
// building one, which is why ready() needs no test.
class XTestKeys final : public KeySender {
 public:
  explicit XTestKeys(std::unique_ptr<x11::Connection> connection) : connection_(std::move(connection)) {}

  bool ready() override { return true; }

  std::expected<void, std::string> send(std::span<const KeysymEvent> events) override {
    // Held for the whole chord, so that two threads can't interleave their presses and releases.
    std::lock_guard lock(mutex_);
    Display* display = connection_->display();
    std::vector<KeyCode> codes;
    for (const auto& event : events) {
      // All keysyms are resolved before anything is sent: a missing key found halfway would
      // otherwise leave Control pressed.
      const KeyCode code = XKeysymToKeycode(display, event.keysym);
      if (code == 0) return std::unexpected(std::string("the keyboard layout has no key for the chord"));
      codes.push_back(code);
    }
    for (std::size_t index = 0; index < events.size(); ++index) {
      x11::send_synthesised_key(display, codes[index], events[index].pressed);
    }
    // Pushes the queued events out and waits until the server has processed them.
    XSync(display, False);
    return {};
  }

 private:
  std::mutex mutex_;
  std::unique_ptr<x11::Connection> connection_;
};

// Tries its senders in the order given, so the preferred one must come first. Readiness is asked
// anew for each chord, which lets a sender that becomes ready later take over.
class FirstReadyKeys final : public KeySender {
 public:
  explicit FirstReadyKeys(std::vector<std::shared_ptr<KeySender>> senders) : senders_(std::move(senders)) {}

  bool ready() override {
    for (const auto& sender : senders_) {
      if (sender->ready()) return true;
    }
    return false;
  }

  std::expected<void, std::string> send(std::span<const KeysymEvent> events) override {
    std::optional<std::string> failure;
    for (const auto& sender : senders_) {
      if (!sender->ready()) continue;
      // Logged only once another ready sender is found; the last failure goes to the caller
      // instead of the log.
      if (failure) {
        log::warn(log_targets::input, "chord through the key sender failed; trying the next", {{"error", *failure}});
      }
      auto sent = sender->send(events);
      // The first success ends the chain, so later senders don't repeat the chord.
      if (sent) return sent;
      failure = std::move(sent.error());
    }
    // The fallback message covers an empty chain and one where no sender was ready.
    return std::unexpected(failure.value_or("no key sender is ready"));
  }

 private:
  std::vector<std::shared_ptr<KeySender>> senders_;
};

}  // namespace

std::vector<KeysymEvent> control_chord(std::uint32_t letter, bool shift) {
  std::vector<std::uint32_t> held{XK_Control_L};
  if (shift) held.push_back(XK_Shift_L);
  held.push_back(letter);
  std::vector<KeysymEvent> events;
  for (const auto key : held) events.push_back({key, true});
  // Releases mirror the presses: with Shift, the events are Control, Shift and letter down, then
  // letter, Shift and Control up, six in all. Without Shift there are four.
  for (auto key = held.rbegin(); key != held.rend(); ++key) events.push_back({*key, false});
  return events;
}

std::expected<std::unique_ptr<KeySender>, std::string> make_xtest_keys(const std::string& display_name) {
  auto connection = x11::Connection::open(display_name);
  if (!connection) return std::unexpected(connection.error());
  int event = 0, error = 0, major = 0, minor = 0;
  // Only the yes or no matters; the numbers are required outputs. On failure the connection closes
  // with its owner.
  if (!XTestQueryExtension((*connection)->display(), &event, &error, &major, &minor)) {
    return std::unexpected(std::string("the X server has no XTEST extension"));
  }
  return std::make_unique<XTestKeys>(std::move(*connection));
}

std::unique_ptr<KeySender> first_ready_keys(std::vector<std::shared_ptr<KeySender>> senders) {
  return std::make_unique<FirstReadyKeys>(std::move(senders));
}

}  // namespace ulo::platform
