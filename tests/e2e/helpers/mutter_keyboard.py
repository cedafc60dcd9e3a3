"""Gives a headless mutter's seat a keyboard, as a user's would be.

A headless mutter has no input devices, so its seat offers no keyboard and
Wayland clients get neither focus nor clipboard. A session of mutter's own
remote-desktop service (org.gnome.Mutter.RemoteDesktop) adds a virtual
keyboard, which appears once it sends a key. Prints "ready", then keeps the
session open until terminated.
"""

from gi.repository import Gio, GLib

SERVICE = "org.gnome.Mutter.RemoteDesktop"
SHIFT_L = 0xFFE1


def proxy(bus, path, interface):
    return Gio.DBusProxy.new_sync(bus, Gio.DBusProxyFlags.NONE, None, SERVICE, path, interface, None)


def main():
    bus = Gio.bus_get_sync(Gio.BusType.SESSION)
    manager = proxy(bus, "/org/gnome/Mutter/RemoteDesktop", SERVICE)
    (path,) = manager.call_sync("CreateSession", None, Gio.DBusCallFlags.NONE, -1, None).unpack()
    session = proxy(bus, path, SERVICE + ".Session")
    session.call_sync("Start", None, Gio.DBusCallFlags.NONE, -1, None)
    for pressed in (True, False):
        session.call_sync("NotifyKeyboardKeysym", GLib.Variant("(ub)", (SHIFT_L, pressed)),
                          Gio.DBusCallFlags.NONE, -1, None)
    print("ready", flush=True)
    GLib.MainLoop().run()


if __name__ == "__main__":
    main()
