"""Keys a person would press on a headless mutter, through a session of
mutter's own remote-desktop service (no portal, no dialog).

  mutter_keys.py text "salut tout le monde"   each character as its keysym
  mutter_keys.py chord Control_L a            held in order, released in reverse

Characters outside the seat's layout do not arrive: keep to ASCII.
"""

import sys

import gi

gi.require_version("Gdk", "3.0")
from gi.repository import Gdk, Gio, GLib  # noqa: E402

SERVICE = "org.gnome.Mutter.RemoteDesktop"


def session():
    bus = Gio.bus_get_sync(Gio.BusType.SESSION)
    manager = Gio.DBusProxy.new_sync(bus, Gio.DBusProxyFlags.NONE, None, SERVICE,
                                     "/org/gnome/Mutter/RemoteDesktop", SERVICE, None)
    (path,) = manager.call_sync("CreateSession", None, Gio.DBusCallFlags.NONE, -1, None).unpack()
    proxy = Gio.DBusProxy.new_sync(bus, Gio.DBusProxyFlags.NONE, None, SERVICE, path, SERVICE + ".Session", None)
    proxy.call_sync("Start", None, Gio.DBusCallFlags.NONE, -1, None)
    return proxy


def send(proxy, keysym, pressed):
    proxy.call_sync("NotifyKeyboardKeysym", GLib.Variant("(ub)", (keysym, pressed)),
                    Gio.DBusCallFlags.NONE, -1, None)


def main():
    mode, words = sys.argv[1], sys.argv[2:]
    proxy = session()
    if mode == "text":
        for char in " ".join(words):
            keysym = Gdk.unicode_to_keyval(ord(char))
            send(proxy, keysym, True)
            send(proxy, keysym, False)
    else:
        keysyms = [Gdk.keyval_from_name(name) for name in words]
        for keysym in keysyms:
            send(proxy, keysym, True)
        for keysym in reversed(keysyms):
            send(proxy, keysym, False)
    proxy.call_sync("Stop", None, Gio.DBusCallFlags.NONE, -1, None)


if __name__ == "__main__":
    main()
