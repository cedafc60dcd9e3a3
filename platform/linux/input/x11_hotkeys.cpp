// Global shortcuts on X11. Lone modifier keys cannot be grabbed without
// breaking them for every other application, so they are observed through
// XInput2 raw key events; combinations and other single keys are grabbed so
// that they do not also reach the focused application.
//
// The press of a grabbed key makes its grab active: every key would then
// come to us until the release, among them the copy chord command mode sends
// to the focused window. So the active grab is let go at once (the passive
// one stays for the next press) and the release is seen in the raw events.

#include <X11/XKBlib.h>
#include <X11/extensions/XInput2.h>
#include <X11/keysym.h>

#include <fmt/format.h>

#include "event_thread.hpp"
#include "key_codes.hpp"
#include "synthesised_keys.hpp"
#include "ulo/platform/linux/x11_input.hpp"
#include "x_connection.hpp"

namespace ulo::platform {
namespace {

using x11::Connection;

constexpr unsigned modifier_masks = ControlMask | ShiftMask | Mod1Mask | Mod4Mask;

struct Registration {
  KeyCode key = 0;
  unsigned mask = 0;  // the grabbed modifiers; unused for a lone modifier
  bool lone = false;
  HotkeyService::Handler handler;
  bool held = false;
  bool interrupted = false;
};

unsigned grab_mask(std::uint8_t modifiers) {
  unsigned mask = 0;
  if (modifiers & modifier_control) mask |= ControlMask;
  if (modifiers & modifier_shift) mask |= ShiftMask;
  if (modifiers & modifier_alt) mask |= Mod1Mask;
  if (modifiers & modifier_super) mask |= Mod4Mask;
  return mask;
}

std::string shortcut_text(const Shortcut& shortcut) {
  std::string text;
  for (const auto& [bit, name] : {std::pair{modifier_control, "Control"}, std::pair{modifier_alt, "Alt"},
                                  std::pair{modifier_shift, "Shift"}, std::pair{modifier_super, "Super"}}) {
    if (shortcut.modifiers & bit) text += std::string(name) + "+";
  }
  return text + shortcut.code;
}

class X11Hotkeys final : public HotkeyService {
 public:
  X11Hotkeys(std::unique_ptr<Connection> connection, int xi_opcode)
      : connection_(std::move(connection)),
        xi_opcode_(xi_opcode),
        num_lock_mask_(find_num_lock_mask()),
        thread_(connection_->display(), [this](XEvent& event) { on_event(event); }) {
    thread_.run([this] { select_raw_keys(); });
  }

  ~X11Hotkeys() override {
    thread_.run([this] { ungrab_everything(); });
  }

  std::expected<void, std::string> register_shortcut(const Shortcut& shortcut, Handler handler) override {
    std::expected<void, std::string> result;
    thread_.run([&] { result = add(shortcut, std::move(handler)); });
    return result;
  }

  std::expected<void, std::string> unregister_all() override {
    thread_.run([this] { ungrab_everything(); });
    return {};
  }

 private:
  Display* display() const { return connection_->display(); }

  unsigned find_num_lock_mask() const {
    const KeyCode num_lock = XKeysymToKeycode(display(), XK_Num_Lock);
    XModifierKeymap* map = XGetModifierMapping(display());
    unsigned mask = 0;
    for (int modifier = 0; modifier < 8 && num_lock != 0; ++modifier) {
      for (int index = 0; index < map->max_keypermod; ++index) {
        if (map->modifiermap[modifier * map->max_keypermod + index] == num_lock) mask = 1u << modifier;
      }
    }
    XFreeModifiermap(map);
    return mask;
  }

  // The grab must hold whatever the state of Caps Lock and Num Lock.
  std::vector<unsigned> lock_variants(unsigned mask) const {
    return {mask, mask | LockMask, mask | num_lock_mask_, mask | LockMask | num_lock_mask_};
  }

  void select_raw_keys() {
    if (xi_opcode_ < 0) return;
    unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
    XISetMask(bits, XI_RawKeyPress);
    XISetMask(bits, XI_RawKeyRelease);
    XIEventMask mask{XIAllMasterDevices, sizeof bits, bits};
    XISelectEvents(display(), connection_->root(), &mask, 1);
    // Held keys report one press and one release, not a stream of both.
    XkbSetDetectableAutoRepeat(display(), True, nullptr);
    XFlush(display());
  }

  std::expected<void, std::string> add(const Shortcut& shortcut, Handler handler) {
    const auto key = x11::keycode_for(display(), shortcut.code);
    if (!key) return std::unexpected(key.error());
    Registration registration{*key, grab_mask(shortcut.modifiers), false, std::move(handler)};
    registration.lone = shortcut.modifiers == 0 && x11::is_modifier_code(shortcut.code);
    if (registration.lone) {
      if (xi_opcode_ < 0) {
        return std::unexpected(fmt::format("`{}` needs the XInputExtension 2, which this X server lacks", shortcut.code));
      }
    } else if (auto grabbed = grab(registration, shortcut_text(shortcut)); !grabbed) {
      return grabbed;
    }
    registrations_.push_back(std::move(registration));
    return {};
  }

  std::expected<void, std::string> grab(const Registration& registration, const std::string& text) {
    (void)connection_->sync_errors();
    for (const auto mask : lock_variants(registration.mask)) {
      XGrabKey(display(), registration.key, mask, connection_->root(), False, GrabModeAsync, GrabModeAsync);
    }
    const auto error = connection_->sync_errors();
    if (!error) return {};
    ungrab(registration);
    (void)connection_->sync_errors();
    if (*error == BadAccess) {
      return std::unexpected(fmt::format("`{}` is already taken by another application", text));
    }
    return std::unexpected(fmt::format("the X server refused `{}`: {}", text, x11::error_text(display(), *error)));
  }

  void ungrab(const Registration& registration) {
    for (const auto mask : lock_variants(registration.mask)) {
      XUngrabKey(display(), registration.key, mask, connection_->root());
    }
  }

  void ungrab_everything() {
    for (const auto& registration : registrations_) {
      if (!registration.lone) ungrab(registration);
    }
    registrations_.clear();
    (void)connection_->sync_errors();
  }

  void on_event(XEvent& event) {
    if (event.type == KeyPress || event.type == KeyRelease) {
      on_grabbed_key(event.xkey);
    } else if (event.type == GenericEvent && event.xcookie.extension == xi_opcode_ &&
               XGetEventData(display(), &event.xcookie)) {
      const auto* raw = static_cast<const XIRawEvent*>(event.xcookie.data);
      if (event.xcookie.evtype == XI_RawKeyPress || event.xcookie.evtype == XI_RawKeyRelease) {
        on_raw_key(static_cast<KeyCode>(raw->detail), event.xcookie.evtype == XI_RawKeyPress);
      }
      XFreeEventData(display(), &event.xcookie);
    }
  }

  void on_grabbed_key(const XKeyEvent& key) {
    const bool press = key.type == KeyPress;
    const unsigned mask = key.state & modifier_masks;
    if (press && xi_opcode_ >= 0) {
      XUngrabKeyboard(display(), key.time);
      XFlush(display());
    }
    for (auto& registration : registrations_) {
      if (registration.lone || registration.key != key.keycode) continue;
      if (press && mask == registration.mask && !registration.held) {
        registration.held = true;
        registration.handler(KeyState::pressed);
      } else if (!press) {
        release_grabbed(registration);
      }
    }
  }

  static void release_grabbed(Registration& registration) {
    if (!registration.held) return;
    registration.held = false;
    registration.handler(KeyState::released);
  }

  // Lone modifiers: a press and a release of the key itself, unless another
  // key went down meanwhile (the key served as a modifier for typing).
  void on_raw_key(KeyCode key, bool press) {
    if (x11::take_synthesised_key(key, press)) return;
    for (auto& registration : registrations_) {
      if (!registration.lone) {
        if (!press && registration.key == key) release_grabbed(registration);
        continue;
      }
      if (registration.key == key) {
        on_lone_modifier(registration, press);
      } else if (press && registration.held && !registration.interrupted) {
        registration.interrupted = true;
        registration.handler(KeyState::interrupted);
      }
    }
  }

  static void on_lone_modifier(Registration& registration, bool press) {
    if (press && !registration.held) {
      registration.held = true;
      registration.interrupted = false;
      registration.handler(KeyState::pressed);
    } else if (!press && registration.held) {
      registration.held = false;
      if (!registration.interrupted) registration.handler(KeyState::released);
    }
  }

  std::unique_ptr<Connection> connection_;
  int xi_opcode_;
  unsigned num_lock_mask_;
  std::vector<Registration> registrations_;  // used on the event thread only
  x11::EventThread thread_;
};

// The XInput2 opcode, or -1 when the server lacks version 2.0.
int xinput2_opcode(Display* display) {
  int opcode = 0;
  int event = 0;
  int error = 0;
  if (!XQueryExtension(display, "XInputExtension", &opcode, &event, &error)) return -1;
  int major = 2;
  int minor = 2;
  if (XIQueryVersion(display, &major, &minor) != Success || major < 2) return -1;
  return opcode;
}

}  // namespace

std::expected<std::unique_ptr<HotkeyService>, std::string> make_x11_hotkeys(const std::string& display_name) {
  auto connection = Connection::open(display_name);
  if (!connection) return std::unexpected(connection.error());
  const int opcode = xinput2_opcode((*connection)->display());
  return std::make_unique<X11Hotkeys>(std::move(*connection), opcode);
}

}  // namespace ulo::platform
