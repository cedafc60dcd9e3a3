#!/usr/bin/env python3
"""A StatusNotifier watcher and host for the desktop tests, on the session bus.

  sni_watcher.py serve FILE          own org.kde.StatusNotifierWatcher; create
                                     FILE once it is owned, then append
                                     "<sender> <object path>" for every item
                                     that registers
  sni_watcher.py item SENDER PATH    print the item's Id, Title, IconName and
                                     IconThemePath, one "key=value" a line
  sni_watcher.py menu SENDER PATH    print the menu: "<id>\t<type>\t<label>"
  sni_watcher.py click SENDER PATH LABEL   click the menu entry with LABEL
"""
import sys

from gi.repository import Gio, GLib

WATCHER_XML = """
<node>
  <interface name="org.kde.StatusNotifierWatcher">
    <method name="RegisterStatusNotifierItem"><arg type="s" direction="in"/></method>
    <method name="RegisterStatusNotifierHost"><arg type="s" direction="in"/></method>
    <property name="RegisteredStatusNotifierItems" type="as" access="read"/>
    <property name="IsStatusNotifierHostRegistered" type="b" access="read"/>
    <property name="ProtocolVersion" type="i" access="read"/>
    <signal name="StatusNotifierItemRegistered"><arg type="s"/></signal>
  </interface>
</node>
"""


def serve(out_file):
    items = []
    node = Gio.DBusNodeInfo.new_for_xml(WATCHER_XML)

    def on_call(connection, sender, path, interface, method, params, invocation):
        if method == "RegisterStatusNotifierItem":
            service = params.unpack()[0]
            # Items register either a bus name or their object path.
            item_path = service if service.startswith("/") else "/StatusNotifierItem"
            items.append(sender + item_path)
            with open(out_file, "a") as out:
                out.write(f"{sender} {item_path}\n")
            connection.emit_signal(None, path, interface, "StatusNotifierItemRegistered",
                                   GLib.Variant("(s)", (sender + item_path,)))
        invocation.return_value(None)

    def on_get(connection, sender, path, interface, name):
        if name == "RegisteredStatusNotifierItems":
            return GLib.Variant("as", items)
        if name == "IsStatusNotifierHostRegistered":
            return GLib.Variant("b", True)
        return GLib.Variant("i", 0)

    def on_bus(connection, name):
        connection.register_object("/StatusNotifierWatcher", node.interfaces[0], on_call, on_get, None)

    def on_name(connection, name):
        open(out_file, "a").close()  # tells the test the watcher is up

    loop = GLib.MainLoop()
    Gio.bus_own_name(Gio.BusType.SESSION, "org.kde.StatusNotifierWatcher", Gio.BusNameOwnerFlags.NONE,
                     on_bus, on_name, lambda *a: loop.quit())
    loop.run()


def bus():
    return Gio.bus_get_sync(Gio.BusType.SESSION, None)


def item_property(sender, path, name):
    reply = bus().call_sync(sender, path, "org.freedesktop.DBus.Properties", "Get",
                            GLib.Variant("(ss)", ("org.kde.StatusNotifierItem", name)),
                            GLib.VariantType("(v)"), Gio.DBusCallFlags.NONE, 5000, None)
    return reply.unpack()[0]


def menu_entries(sender, path):
    menu_path = item_property(sender, path, "Menu")
    reply = bus().call_sync(sender, menu_path, "com.canonical.dbusmenu", "GetLayout",
                            GLib.Variant("(iias)", (0, -1, [])), None, Gio.DBusCallFlags.NONE, 5000, None)
    _, (_, _, children) = reply.unpack()
    entries = []
    for child_id, props, _ in children:
        if not props.get("visible", True):
            continue
        entries.append((child_id, props.get("type", "standard"), props.get("label", "")))
    return menu_path, entries


def main(argv):
    command = argv[1]
    if command == "serve":
        serve(argv[2])
    elif command == "item":
        for key in ("Id", "Title", "IconName", "IconThemePath", "Status"):
            print(f"{key}={item_property(argv[2], argv[3], key)}")
    elif command == "menu":
        for entry_id, kind, label in menu_entries(argv[2], argv[3])[1]:
            print(f"{entry_id}\t{kind}\t{label}")
    elif command == "click":
        menu_path, entries = menu_entries(argv[2], argv[3])
        ids = [entry_id for entry_id, _, label in entries if label == argv[4]]
        if not ids:
            sys.exit(f"no menu entry labelled {argv[4]}")
        bus().call_sync(argv[2], menu_path, "com.canonical.dbusmenu", "Event",
                        GLib.Variant("(isvu)", (ids[0], "clicked", GLib.Variant("i", 0), 0)),
                        None, Gio.DBusCallFlags.NONE, 5000, None)
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main(sys.argv)
