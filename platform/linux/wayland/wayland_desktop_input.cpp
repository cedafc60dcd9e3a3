// The desktop input services on Wayland desktops that offer data control:
// the clipboard through it, focus from the foreign-toplevel list, keys
// through the virtual keyboard. What the compositor lacks comes from the
// fallbacks it was given: chords through another key sender (the
// RemoteDesktop portal, XTest), focus and typing through XWayland.

#include "wayland_desktop_input.hpp"

#include <errno.h>

#include <cstring>
#include <memory>

#include "../input/application_ids.hpp"
#include "../input/clipboard_owner.hpp"
#include "../input/utf8_text.hpp"
#include "data_control_clipboard.hpp"
#include "evdev_devices.hpp"
#include "keymap_text.hpp"
#include "session.hpp"
#include "toplevels.hpp"
#include "ulo/log.hpp"
#include "ulo/platform/linux/wayland_input.hpp"
#include "ulo/platform/log_targets.hpp"
#include "virtual_keyboard.hpp"

namespace ulo::platform {
namespace {

using namespace std::chrono_literals;

// As on X11: the pasted text stays this long after the target fetched it,
// and at most `unfetched_restore` when the target never asks for it.
constexpr auto fetched_grace = 120ms;
constexpr auto unfetched_restore = 1500ms;

std::unexpected<InputError> keyboard_error(std::string message) {
  return std::unexpected(InputError{InputErrorKind::keyboard, std::move(message)});
}

class WaylandDesktopInput final : public DesktopInput {
 public:
  WaylandDesktopInput(std::unique_ptr<wayland::Session> session, wayland::Fallbacks fallbacks)
      : session_(std::move(session)),
        keyboard_(*session_),
        clipboard_(*session_),
        windows_(*session_),
        chord_keys_(std::move(fallbacks.chords)),
        xwayland_(std::move(fallbacks.xwayland)) {
    session_->start();
  }
  ~WaylandDesktopInput() override { session_->stop(); }
  WaylandDesktopInput(const WaylandDesktopInput&) = delete;
  WaylandDesktopInput& operator=(const WaylandDesktopInput&) = delete;

  std::optional<FocusedApp> frontmost_application() override {
    if (!windows_.available()) return xwayland_ ? xwayland_->frontmost_application() : std::nullopt;
    const auto window = windows_.active();
    if (!window || window->app_id.empty()) return std::nullopt;
    std::lock_guard lock(entries_mutex_);
    if (!desktop_entries_) desktop_entries_ = x11::read_desktop_entries(x11::xdg_data_dirs());
    // An app_id is the desktop-file id (native windows) or the X class
    // (XWayland windows): both are what the X11 mapping already reads.
    auto [id, name] = x11::identify_application({window->app_id, window->app_id}, window->app_id, *desktop_entries_);
    return FocusedApp{std::move(id), std::move(name), window->id};
  }

  bool own_application_focused() override {
    if (!windows_.available()) return xwayland_ && xwayland_->own_application_focused();
    const auto window = windows_.active();
    return window && strcasecmp(window->app_id.c_str(), program_invocation_short_name) == 0;
  }

  std::expected<void, std::string> activate(const FocusedApp& app) override {
    if (!windows_.available() && xwayland_) return xwayland_->activate(app);
    if (app.window == 0) return std::unexpected("no window of " + app.bundle_id + " to return to");
    return windows_.activate(app.window);
  }

  bool can_synthesise_keys() override { return keyboard_.available() || (chord_keys_ && chord_keys_->ready()); }
  // The compositor shows no keys of other windows: the keyboard event
  // devices (read by the shortcut service) are the only way.
  bool can_observe_keys() override { return wayland::keyboards_readable(); }

  std::expected<ClipboardSnapshot, std::string> clipboard_snapshot() override { return clipboard_.snapshot(); }

  std::expected<void, InputError> paste_text(std::string_view text, ClipboardSnapshot previous) override {
    if (text.empty()) return {};
    if (!can_synthesise_keys()) return keyboard_error("le compositeur n'offre pas de clavier virtuel");
    // The user copied something else since the snapshot: that is what comes back.
    if (clipboard_.stamp() != previous.owner_stamp) {
      if (auto fresh = clipboard_.snapshot()) previous = std::move(*fresh);
    }
    const auto offer = clipboard_.offer(x11::transient_text_entries(text));
    if (!offer) return std::unexpected(InputError{InputErrorKind::internal, "clipboard set payload failed: " + offer.error()});
    // Given back even when the chord fails: the clipboard must not keep our text.
    clipboard_.restore_after_fetch(*offer, std::move(previous), fetched_grace, unfetched_restore);
    return send_chord(wayland::paste_key);
  }

  // Text only, as on X11: a control character would be a command to the
  // target (a Return in a terminal runs its line).
  std::expected<void, InputError> type_text(std::string_view text, unsigned delay_ms) override {
    if (!keyboard_.available() && xwayland_) return xwayland_->type_text(text, delay_ms);
    const auto code_points = x11::decode_utf8(text);
    if (!code_points) return keyboard_error("le texte n'est pas de l'UTF-8 valide");
    const bool terminal = focused_terminal();
    const auto typed = wayland::typed_keys(*code_points, terminal);
    if (typed.dropped > 0) {
      log::info(log_targets::typing, "typing: control characters are not sent as keys",
                {{"count", typed.dropped}, {"terminal", terminal}});
    }
    if (auto sent = keyboard_.type(typed.keys, delay_ms); !sent) return keyboard_error(sent.error());
    return {};
  }

  std::expected<std::optional<std::string>, std::string> clipboard_text() override { return clipboard_.text(); }

  std::expected<void, std::string> set_clipboard_text(std::string_view text) override {
    const auto offer = clipboard_.offer(x11::text_entries(text));
    if (!offer) return std::unexpected(offer.error());
    return {};
  }

  std::expected<void, InputError> send_copy_chord() override { return send_chord(wayland::copy_key); }

  std::expected<void, std::string> restore_clipboard(const ClipboardSnapshot& snapshot) override {
    return clipboard_.restore(snapshot);
  }

 private:
  // Unknown without the window list: taken as a terminal then, where a
  // line break typed as Return would run the line.
  bool focused_terminal() {
    if (!windows_.available()) return true;
    const auto window = windows_.active();
    return window && x11::is_terminal({window->app_id, window->app_id});
  }

  // Terminal emulators take Control+Shift with the letter.
  std::expected<void, InputError> send_chord(std::uint32_t key) {
    const auto window = windows_.active();
    const bool terminal = window && x11::is_terminal({window->app_id, window->app_id});
    if (keyboard_.available()) {
      if (auto sent = keyboard_.chord(key, terminal); !sent) return keyboard_error(sent.error());
      return {};
    }
    if (!chord_keys_) return keyboard_error("le compositeur n'offre pas de clavier virtuel");
    if (auto sent = chord_keys_->send(control_chord(key == wayland::paste_key ? 'v' : 'c', terminal)); !sent) {
      return keyboard_error(sent.error());
    }
    return {};
  }

  std::unique_ptr<wayland::Session> session_;
  wayland::VirtualKeyboard keyboard_;
  wayland::DataControlClipboard clipboard_;
  wayland::Toplevels windows_;
  std::shared_ptr<KeySender> chord_keys_;  // null: the virtual keyboard's alone
  std::unique_ptr<DesktopInput> xwayland_;  // null: no focus or typing beyond the protocols
  std::mutex entries_mutex_;
  std::optional<std::vector<x11::DesktopEntry>> desktop_entries_;
};

}  // namespace

namespace wayland {

std::unique_ptr<DesktopInput> make_desktop_input(std::unique_ptr<Session> session, Fallbacks fallbacks) {
  return std::make_unique<WaylandDesktopInput>(std::move(session), std::move(fallbacks));
}

}  // namespace wayland
}  // namespace ulo::platform
