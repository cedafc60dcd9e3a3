// What the session offers → where each ability comes from and which windows
// it reaches, desktop by desktop.

#include <gtest/gtest.h>

#include "ulo/platform/desktop_capabilities.hpp"

namespace ulo::test {
namespace {

using namespace platform;

// One row of the table: what a session offers, the sources that must be chosen from it, and how
// far pasting and shortcuts then reach. The choice depends on the offer alone, while the reach
// also depends on what the user has granted.
struct Desktop {
  const char* name;
  SessionOffer offer;
  // Filled by position in the rows, and two neighbouring fields are both a KeySource, so swapping
  // them would still compile.
  DesktopCapabilities chosen;
  // Reaches before and after the user allowed the RemoteDesktop keyboard.
  Reach paste_before;
  // In this table it differs from paste_before just in the rows that choose remote_desktop as a
  // key source, where the permission widens the reach from XWayland windows to all.
  Reach paste_allowed;
  Reach shortcuts;
};

// The grants are callbacks, so the answer is asked for when a reach is computed. The lambdas copy
// the flags, which lets them outlive this call.
LiveGrants grants(bool keys_allowed, bool shortcuts_bound) {
  LiveGrants live;
  live.portal_keys_allowed = [keys_allowed] { return keys_allowed; };
  live.portal_shortcuts_bound = [shortcuts_bound] { return shortcuts_bound; };
  return live;
}

SessionOffer x11_session() { return {.x_server = true}; }

// Every Wayland row offers RemoteDesktop, so the rows differ only in the other fields. The offer
// is taken by value and can be completed in place.
SessionOffer wayland(SessionOffer offer) {
  offer.wayland_session = true;
  offer.remote_desktop = true;
  return offer;
}

TEST(DesktopCapabilities, EachAbilityFallsBackOnItsOwn) {
  // Neighbouring rows are best read as pairs. The two Sway rows differ only in keyboard_devices,
  // which takes shortcuts from no window to all. KWin loses both key sources and its focus source
  // once the X server is gone, even though RemoteDesktop is still offered, and pasting then
  // reaches nothing. In the last row the virtual keyboard and foreign_toplevel are offered but
  // left aside, because data control is missing.
  const std::vector<Desktop> desktops{
      {"no display", {}, {}, Reach::none, Reach::none, Reach::none},
      {"X11 session",
       x11_session(),
       {SessionKind::x11, ClipboardSource::x11, KeySource::xtest, KeySource::xtest, FocusSource::x11,
        ShortcutSource::x11},
       Reach::all, Reach::all, Reach::all},
      {"Sway: every wlroots protocol, no input devices",
       wayland({.x_server = true, .compositor = true, .virtual_keyboard = true, .data_control = true,
                .foreign_toplevel = true}),
       {SessionKind::wayland, ClipboardSource::data_control, KeySource::virtual_keyboard,
        KeySource::virtual_keyboard, FocusSource::foreign_toplevel, ShortcutSource::desktop_settings},
       Reach::all, Reach::all, Reach::none},
      {"Sway, user in the input group",
       wayland({.x_server = true, .compositor = true, .virtual_keyboard = true, .data_control = true,
                .foreign_toplevel = true, .keyboard_devices = true}),
       {SessionKind::wayland, ClipboardSource::data_control, KeySource::virtual_keyboard,
        KeySource::virtual_keyboard, FocusSource::foreign_toplevel, ShortcutSource::keyboard_devices},
       Reach::all, Reach::all, Reach::all},
      {"KWin: data control only, portal shortcuts",
       wayland({.x_server = true, .compositor = true, .data_control = true, .portal_shortcuts = true}),
       {SessionKind::wayland, ClipboardSource::data_control, KeySource::remote_desktop, KeySource::xtest,
        FocusSource::x11, ShortcutSource::desktop_portal},
       Reach::xwayland, Reach::all, Reach::all},
      {"KWin without XWayland",
       wayland({.compositor = true, .data_control = true, .portal_shortcuts = true}),
       {SessionKind::wayland, ClipboardSource::data_control, KeySource::none, KeySource::none, FocusSource::none,
        ShortcutSource::desktop_portal},
       Reach::none, Reach::none, Reach::all},
      {"GNOME: no protocol of ours",
       wayland({.x_server = true, .compositor = true}),
       {SessionKind::wayland, ClipboardSource::x11, KeySource::remote_desktop, KeySource::xtest, FocusSource::x11,
        ShortcutSource::x11},
       Reach::xwayland, Reach::all, Reach::xwayland},
      {"compositor unreachable, portal shortcuts",
       wayland({.x_server = true, .portal_shortcuts = true}),
       {SessionKind::wayland, ClipboardSource::x11, KeySource::remote_desktop, KeySource::xtest, FocusSource::x11,
        ShortcutSource::desktop_portal},
       Reach::xwayland, Reach::all, Reach::all},
      {"a virtual keyboard without data control types nothing of ours",
       wayland({.x_server = true, .compositor = true, .virtual_keyboard = true, .foreign_toplevel = true}),
       {SessionKind::wayland, ClipboardSource::x11, KeySource::remote_desktop, KeySource::xtest, FocusSource::x11,
        ShortcutSource::x11},
       Reach::xwayland, Reach::all, Reach::xwayland},
  };
  for (const auto& desktop : desktops) {
    // Adds the desktop's name to any failure below, since all rows share the same checks.
    SCOPED_TRACE(desktop.name);
    const auto chosen = choose_capabilities(desktop.offer);
    // Names are compared instead of enum values, so a failure shows which source was chosen.
    EXPECT_EQ(name_of(chosen.session), name_of(desktop.chosen.session));
    EXPECT_EQ(name_of(chosen.clipboard), name_of(desktop.chosen.clipboard));
    EXPECT_EQ(name_of(chosen.chords), name_of(desktop.chosen.chords));
    EXPECT_EQ(name_of(chosen.typing), name_of(desktop.chosen.typing));
    EXPECT_EQ(name_of(chosen.focus), name_of(desktop.chosen.focus));
    EXPECT_EQ(name_of(chosen.shortcuts), name_of(desktop.chosen.shortcuts));
    // Shortcuts are bound in both sets of grants, so the keyboard permission is the only
    // difference between the two paste checks.
    const auto open = grants(false, true);
    const auto allowed = grants(true, true);
    EXPECT_EQ(name_of(paste_reach(chosen, open)), name_of(desktop.paste_before));
    EXPECT_EQ(name_of(paste_reach(chosen, allowed)), name_of(desktop.paste_allowed));
    EXPECT_EQ(name_of(shortcut_reach(chosen, open)), name_of(desktop.shortcuts));
  }
}

TEST(DesktopCapabilities, PortalShortcutsWithoutAKeyOrSessionReachNoWindow) {
  // The same offer as the row with the unreachable compositor, where bound shortcuts reach all
  // windows. Here only the grants change.
  const auto chosen = choose_capabilities(wayland({.x_server = true, .portal_shortcuts = true}));
  // A default LiveGrants, with neither callback assigned by the test, has to count as nothing
  // granted.
  EXPECT_EQ(shortcut_reach(chosen, {}), Reach::none);
  // The keyboard permission is given but no shortcut is bound: the one must not stand in for the
  // other.
  EXPECT_EQ(shortcut_reach(chosen, grants(true, false)), Reach::none);
}

}  // namespace
}  // namespace ulo::test
