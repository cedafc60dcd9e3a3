// Global shortcuts read from the keyboards' event devices: they see every key
// whatever window has the focus and whatever the compositor, provided the
// user may read /dev/input (the `input` group). Keys still reach the focused
// application: the devices are read, never grabbed. Keyboards plugged in
// later are read too.

#include <linux/input.h>

#include <mutex>
#include <optional>
#include <span>
#include <vector>

#include <fmt/format.h>

#include "evdev_codes.hpp"
#include "evdev_devices.hpp"
#include "evdev_reader.hpp"
#include "key_stream.hpp"
#include "ulo/platform/linux/wayland_input.hpp"

namespace ulo::platform {
namespace {

using wayland::KeyBinding;

class EvdevHotkeys final : public HotkeyService {
 public:
  EvdevHotkeys() = default;

  // Starts reading; false when the event devices cannot be read. Without a
  // keyboard yet, the ones plugged in or woken later are read.
  bool start() {
    reader_.emplace("/dev/input", wayland::open_keyboard,
                    [this](std::span<const input_event> events) { feed(events); });
    return reader_->device_count() > 0 || wayland::keyboards_readable();
  }

  std::expected<void, std::string> register_shortcut(const Shortcut& shortcut, Handler handler) override {
    const auto key = wayland::evdev_code_for(shortcut.code);
    if (!key) return std::unexpected(fmt::format("`{}` is not a key the keyboard devices report", shortcut.code));
    const bool lone = shortcut.modifiers == 0 && wayland::modifier_bit_of(*key) != 0;
    std::lock_guard lock(mutex_);
    bindings_.push_back({*key, shortcut.modifiers, lone});
    handlers_.push_back(std::move(handler));
    matcher_ = wayland::KeyStreamMatcher(bindings_);
    return {};
  }

  std::expected<void, std::string> unregister_all() override {
    std::lock_guard lock(mutex_);
    bindings_.clear();
    handlers_.clear();
    matcher_ = wayland::KeyStreamMatcher({});
    return {};
  }

 private:
  void feed(std::span<const input_event> events) {
    std::lock_guard lock(mutex_);
    for (const auto& event : events) {
      for (const auto& transition : matcher_.feed(event)) handlers_[transition.binding](transition.state);
    }
  }

  std::mutex mutex_;
  std::vector<KeyBinding> bindings_;
  std::vector<Handler> handlers_;
  wayland::KeyStreamMatcher matcher_{{}};
  // Declared last, so destroyed first: reading stops before the rest goes.
  std::optional<wayland::EvdevReader> reader_;
};

}  // namespace

std::expected<std::unique_ptr<HotkeyService>, std::string> make_evdev_hotkeys() {
  auto hotkeys = std::make_unique<EvdevHotkeys>();
  if (!hotkeys->start()) {
    return std::unexpected(std::string("no keyboard event device is readable (/dev/input: join the `input` group)"));
  }
  return hotkeys;
}

}  // namespace ulo::platform
