/*
 * Turns what a session offers into one chosen source per task, then tells how far each source
 * reaches. The choice is made once from the offer; the reach functions read the stored choice, and
 * for the portal's keys and shortcuts also ask a live grant, so their answer can change while the
 * choice stays. The clipboard is chosen first because the other choices depend on it. The names at
 * the end give each value a fixed text.
 */
#include "ulo/platform/desktop_capabilities.hpp"

namespace ulo::platform {
namespace {

// An empty function counts as not granted, which also avoids the exception that calling it would
// throw.
bool holds(const std::function<bool()>& grant) { return grant && grant(); }

// XTest reaches every window of an X11 session, XWayland's only under Wayland.
Reach x_reach(SessionKind session) { return session == SessionKind::wayland ? Reach::xwayland : Reach::all; }

// Data control needs a compositor connection as well as the protocol; with either absent, the X11
// clipboard is used if there is an X server.
ClipboardSource clipboard_of(const SessionOffer& offer) {
  if (offer.compositor && offer.data_control) return ClipboardSource::data_control;
  return offer.x_server ? ClipboardSource::x11 : ClipboardSource::none;
}

// The compositor's own keyboard first; then the portal's, which reaches
// native windows once allowed; XTest last. The virtual keyboard types our
// text only together with data control (they share one Wayland input).
KeySource chords_of(const SessionOffer& offer, ClipboardSource clipboard) {
  if (clipboard == ClipboardSource::data_control && offer.virtual_keyboard) return KeySource::virtual_keyboard;
  // This comes before the portal test, so the portal's keyboard is chosen only beside an X server.
  // paste_reach relies on that when it answers xwayland for a portal that has not allowed keys
  // yet.
  if (!offer.x_server) return KeySource::none;
  return offer.wayland_session && offer.remote_desktop ? KeySource::remote_desktop : KeySource::xtest;
}

// Same order as chords_of but without the portal: a Wayland session with an X server and the
// portal, but no data control, gets remote_desktop for chords and xtest for typing.
KeySource typing_of(const SessionOffer& offer, ClipboardSource clipboard) {
  if (clipboard == ClipboardSource::data_control && offer.virtual_keyboard) return KeySource::virtual_keyboard;
  return offer.x_server ? KeySource::xtest : KeySource::none;
}

// Watching native windows goes with data control too; otherwise focus is known through X11 only.
FocusSource focus_of(const SessionOffer& offer, ClipboardSource clipboard) {
  if (clipboard == ClipboardSource::data_control && offer.foreign_toplevel) return FocusSource::foreign_toplevel;
  return offer.x_server ? FocusSource::x11 : FocusSource::none;
}

// The portal's shortcuts reach every window and are the user's to change;
// the event devices see every key; a compositor we speak to but that binds
// nothing for us gets `ulo-voice toggle` in its own settings; XWayland's
// keys fire only while one of its windows has the focus.
ShortcutSource shortcuts_of(const SessionOffer& offer, ClipboardSource clipboard) {
  // The portal and the event devices count only in a Wayland session; under X11 both offers are
  // passed over and the X server's own keys are used.
  if (offer.wayland_session && offer.portal_shortcuts) return ShortcutSource::desktop_portal;
  if (offer.wayland_session && offer.keyboard_devices) return ShortcutSource::keyboard_devices;
  if (clipboard == ClipboardSource::data_control) return ShortcutSource::desktop_settings;
  return offer.x_server ? ShortcutSource::x11 : ShortcutSource::none;
}

}  // namespace

DesktopCapabilities choose_capabilities(const SessionOffer& offer) {
  DesktopCapabilities chosen;
  // With neither server there is nothing to choose from, and the defaults are returned untouched.
  if (!offer.x_server && !offer.compositor) return chosen;
  chosen.session = offer.wayland_session ? SessionKind::wayland : SessionKind::x11;
  // Must be set before the four choices below, which take it as an argument.
  chosen.clipboard = clipboard_of(offer);
  chosen.chords = chords_of(offer, chosen.clipboard);
  chosen.typing = typing_of(offer, chosen.clipboard);
  chosen.focus = focus_of(offer, chosen.clipboard);
  chosen.shortcuts = shortcuts_of(offer, chosen.clipboard);
  return chosen;
}

Reach paste_reach(const DesktopCapabilities& capabilities, const LiveGrants& grants) {
  switch (capabilities.chords) {
    case KeySource::none: return Reach::none;
    case KeySource::virtual_keyboard: return Reach::all;
    // Asked at each call, so the reach widens from xwayland to all as soon as the grant answers
    // true.
    case KeySource::remote_desktop: return holds(grants.portal_keys_allowed) ? Reach::all : Reach::xwayland;
    case KeySource::xtest: return x_reach(capabilities.session);
  }
  return Reach::none;
}

Reach typing_reach(const DesktopCapabilities& capabilities) {
  switch (capabilities.typing) {
    case KeySource::none: return Reach::none;
    case KeySource::virtual_keyboard:
    // typing_of never picks the portal; the case keeps the switch complete.
    case KeySource::remote_desktop: return Reach::all;
    case KeySource::xtest: return x_reach(capabilities.session);
  }
  // Reached only by a value outside the enumerators. Without a default label, the compiler can
  // warn when a new one is not handled.
  return Reach::none;
}

Reach focus_reach(const DesktopCapabilities& capabilities) {
  switch (capabilities.focus) {
    case FocusSource::none: return Reach::none;
    case FocusSource::foreign_toplevel: return Reach::all;
    case FocusSource::x11: return x_reach(capabilities.session);
  }
  return Reach::none;
}

Reach shortcut_reach(const DesktopCapabilities& capabilities, const LiveGrants& grants) {
  switch (capabilities.shortcuts) {
    case ShortcutSource::none:
    // Nothing is bound by us here, so no reach is claimed even though the user may have set up a
    // key.
    case ShortcutSource::desktop_settings: return Reach::none;
    case ShortcutSource::keyboard_devices: return Reach::all;
    // Unlike the portal's keyboard, there is no partial reach: until the shortcuts are bound, none
    // arrive.
    case ShortcutSource::desktop_portal: return holds(grants.portal_shortcuts_bound) ? Reach::all : Reach::none;
    case ShortcutSource::x11: return x_reach(capabilities.session);
  }
  return Reach::none;
}

std::string_view name_of(SessionKind kind) {
  switch (kind) {
    case SessionKind::none: return "none";
    case SessionKind::x11: return "x11";
    case SessionKind::wayland: return "wayland";
  }
  return "none";
}

std::string_view name_of(Reach reach) {
  switch (reach) {
    case Reach::none: return "none";
    case Reach::xwayland: return "xwayland";
    case Reach::all: return "all";
  }
  return "none";
}

std::string_view name_of(ClipboardSource source) {
  switch (source) {
    case ClipboardSource::none: return "none";
    case ClipboardSource::x11: return "x11";
    case ClipboardSource::data_control: return "data-control";
  }
  return "none";
}

std::string_view name_of(KeySource source) {
  switch (source) {
    case KeySource::none: return "none";
    case KeySource::xtest: return "xtest";
    case KeySource::virtual_keyboard: return "virtual-keyboard";
    case KeySource::remote_desktop: return "remote-desktop-portal";
  }
  return "none";
}

std::string_view name_of(FocusSource source) {
  switch (source) {
    case FocusSource::none: return "none";
    case FocusSource::x11: return "x11";
    case FocusSource::foreign_toplevel: return "foreign-toplevel";
  }
  return "none";
}

std::string_view name_of(ShortcutSource source) {
  switch (source) {
    case ShortcutSource::none: return "none";
    case ShortcutSource::x11: return "x11";
    case ShortcutSource::keyboard_devices: return "keyboard-devices";
    case ShortcutSource::desktop_portal: return "desktop-portal";
    case ShortcutSource::desktop_settings: return "desktop-settings";
  }
  return "none";
}

}  // namespace ulo::platform
