#pragma once
// What the desktop session lets the app do, ability by ability, and where
// each ability comes from. Decided once at start from what the session
// offers; each ability falls back on its own (the clipboard through data
// control while the chords go through the RemoteDesktop portal, say). The
// guidance and the permissions page read this record, never the services.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace ulo::platform {

enum class SessionKind { none, x11, wayland };
// Which windows an ability reaches.
enum class Reach { none, xwayland, all };

enum class ClipboardSource { none, x11, data_control };
// remote_desktop: the portal's keyboard once the user allows it, XTest
// into XWayland windows until then.
enum class KeySource { none, xtest, virtual_keyboard, remote_desktop };
enum class FocusSource { none, x11, foreign_toplevel };
// desktop_settings: nothing bound by the app; the desktop's own shortcut
// settings run `ulo-voice toggle`.
enum class ShortcutSource { none, x11, keyboard_devices, desktop_portal, desktop_settings };

// What the session offers, as probed at start.
struct SessionOffer {
  bool x_server = false;          // an X server answers: the X11 session's, or XWayland
  bool wayland_session = false;   // $WAYLAND_DISPLAY names the session's compositor
  bool compositor = false;        // that compositor answers; the protocols below are its
  bool virtual_keyboard = false;  // zwp_virtual_keyboard_manager_v1
  bool data_control = false;      // zwlr_data_control_manager_v1
  bool foreign_toplevel = false;  // zwlr_foreign_toplevel_manager_v1
  bool remote_desktop = false;    // the desktop portal's RemoteDesktop keyboard may be asked for
  bool portal_shortcuts = false;  // the desktop portal opened a GlobalShortcuts session
  bool keyboard_devices = false;  // keyboard event devices are readable
};

struct DesktopCapabilities {
  SessionKind session = SessionKind::none;
  ClipboardSource clipboard = ClipboardSource::none;
  KeySource chords = KeySource::none;  // the paste and copy chords
  KeySource typing = KeySource::none;  // the typing fallback
  FocusSource focus = FocusSource::none;
  ShortcutSource shortcuts = ShortcutSource::none;
  bool operator==(const DesktopCapabilities&) const = default;
};

// The keys a desktop that owns our shortcuts shows for them; none where it
// holds a shortcut without a key (the user sets them in its settings).
struct DesktopKeys {
  std::optional<std::string> dictation;
  std::optional<std::string> command;
  bool operator==(const DesktopKeys&) const = default;
};

// The part of an ability's reach that changes while the app runs, as the
// services holding it report it; an empty function stands for "no".
struct LiveGrants {
  std::function<bool()> portal_keys_allowed;    // the user allowed the RemoteDesktop keyboard
  // the portal's shortcut session is open and the desktop has a key for the dictation
  std::function<bool()> portal_shortcuts_bound;
  // Empty where the app binds its keys itself.
  std::function<DesktopKeys()> desktop_keys;
};

DesktopCapabilities choose_capabilities(const SessionOffer& offer);

Reach paste_reach(const DesktopCapabilities& capabilities, const LiveGrants& grants);
Reach typing_reach(const DesktopCapabilities& capabilities);
Reach focus_reach(const DesktopCapabilities& capabilities);
Reach shortcut_reach(const DesktopCapabilities& capabilities, const LiveGrants& grants);

std::string_view name_of(SessionKind kind);
std::string_view name_of(Reach reach);
std::string_view name_of(ClipboardSource source);
std::string_view name_of(KeySource source);
std::string_view name_of(FocusSource source);
std::string_view name_of(ShortcutSource source);

}  // namespace ulo::platform
