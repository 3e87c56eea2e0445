#!/usr/bin/python3
"""A stand-in for the desktop's side of the StatusNotifierItem protocol, for the tests.

usage: sni_bus.py watcher RECORD [--host]   run a StatusNotifierWatcher until killed; RECORD holds
                                            the registered items, one bus name a line (written on
                                            each change); --host: a host is registered from the
                                            start
       sni_bus.py register-host             a tray host registers with the running watcher
       sni_bus.py check-item NAME THEME     the item's properties: texts, menu and the icon at
                                            each size compared with the icon theme's file
                                            THEME/<side>x<side>/apps/quenlow.png
       sni_bus.py menu NAME                 the exported menu, one "label enabled" line an item
       sni_bus.py click NAME ID             the menu's item ID is clicked
       sni_bus.py activate NAME X Y         a left click on the icon
       sni_bus.py context-menu NAME X Y     the host asks for the program's own menu
Exit status 0 on success; a failed check prints what differs and exits with 1.
"""
import os
import sys

import dbus
import dbus.service

from screen_compare import read_rgba

WATCHER = "org.kde.StatusNotifierWatcher"
WATCHER_PATH = "/StatusNotifierWatcher"
ITEM = "org.kde.StatusNotifierItem"
ITEM_PATH = "/StatusNotifierItem"
MENU = "com.canonical.dbusmenu"
PROPS = "org.freedesktop.DBus.Properties"


class Watcher(dbus.service.Object):
    def __init__(self, bus, record, host):
        super().__init__(bus, WATCHER_PATH)
        self.bus = bus
        self.record = record
        self.host = host
        self.items = []
        bus.add_signal_receiver(self.owner_changed, "NameOwnerChanged", "org.freedesktop.DBus")

    def write(self):
        with open(self.record + ".tmp", "w") as f:
            f.writelines(name + "\n" for name in self.items)
        os.replace(self.record + ".tmp", self.record)

    def owner_changed(self, name, old, new):
        if not new and name in self.items:
            self.items.remove(name)
            self.write()
            self.StatusNotifierItemUnregistered(name)

    @dbus.service.method(WATCHER, in_signature="s", sender_keyword="sender")
    def RegisterStatusNotifierItem(self, service, sender=None):
        name = sender if service.startswith("/") else service
        if name not in self.items:
            self.items.append(name)
            self.write()
        self.StatusNotifierItemRegistered(name)

    @dbus.service.method(WATCHER, in_signature="s")
    def RegisterStatusNotifierHost(self, service):
        self.host = True
        self.StatusNotifierHostRegistered()

    @dbus.service.signal(WATCHER, signature="s")
    def StatusNotifierItemRegistered(self, name):
        pass

    @dbus.service.signal(WATCHER, signature="s")
    def StatusNotifierItemUnregistered(self, name):
        pass

    @dbus.service.signal(WATCHER)
    def StatusNotifierHostRegistered(self):
        pass

    @dbus.service.method(PROPS, in_signature="ss", out_signature="v")
    def Get(self, interface, prop):
        return self.GetAll(interface)[prop]

    @dbus.service.method(PROPS, in_signature="s", out_signature="a{sv}")
    def GetAll(self, interface):
        return {"IsStatusNotifierHostRegistered": dbus.Boolean(self.host),
                "RegisteredStatusNotifierItems": dbus.Array(self.items, signature="s"),
                "ProtocolVersion": dbus.Int32(0)}


def run_watcher(record, host):
    from dbus.mainloop.glib import DBusGMainLoop
    from gi.repository import GLib
    DBusGMainLoop(set_as_default=True)
    bus = dbus.SessionBus()
    watcher = Watcher(bus, record, host)
    name = dbus.service.BusName(WATCHER, bus)  # noqa: F841 (held while running)
    watcher.write()  # on the bus now
    GLib.MainLoop().run()


def check_item(name, theme):
    props = dbus.SessionBus().get_object(name, ITEM_PATH).GetAll(ITEM, dbus_interface=PROPS)
    problems = []
    expected = {"Category": "ApplicationStatus", "Id": "quenlow", "Title": "桌面导航",
                "IconName": "", "ItemIsMenu": False, "Menu": "/MenuBar"}
    for key, want in expected.items():
        if props.get(key) != want:
            problems.append(f"{key} is {props.get(key)!r}, not {want!r}")
    tooltip = props.get("ToolTip")
    if tooltip is None or tooltip[2] != "桌面导航":
        problems.append(f"ToolTip is {tooltip!r}")
    pixmaps = props.get("IconPixmap", [])
    sides = [(int(w), int(h)) for w, h, _ in pixmaps]
    if sides != [(s, s) for s in (16, 22, 24, 32, 48)]:
        problems.append(f"IconPixmap sizes are {sides}")
    for w, h, data in pixmaps:
        pw, ph, rgba = read_rgba(f"{theme}/{int(w)}x{int(w)}/apps/quenlow.png")
        argb = bytes(data)
        if (pw, ph) != (w, h) or len(argb) != w * h * 4:
            problems.append(f"the {w}-pixel pixmap holds {len(argb)} bytes")
            continue
        for i in range(w * h):
            a, r, g, b = argb[4 * i:4 * i + 4]
            R, G, B, A = rgba[4 * i:4 * i + 4]
            if a != A or (a != 0 and (r, g, b) != (R, G, B)):
                problems.append(f"the {w}-pixel pixmap's pixel {i} is ARGB {a},{r},{g},{b}, "
                                f"the icon's {A},{R},{G},{B}")
                break
    for p in problems:
        print(p)
    return 1 if problems else 0


def menu(name):
    obj = dbus.SessionBus().get_object(name, "/MenuBar")
    revision, (root, root_props, children) = obj.GetLayout(0, -1, [], dbus_interface=MENU)
    for child in children:
        item_id, item_props, _ = child
        print(item_props.get("label", ""), bool(item_props.get("enabled", True)))
    return 0


def main(argv):
    command = argv[1] if len(argv) > 1 else ""
    if command == "watcher":
        run_watcher(argv[2], "--host" in argv[3:])
        return 0
    bus = dbus.SessionBus()
    if command == "register-host":
        bus.get_object(WATCHER, WATCHER_PATH).RegisterStatusNotifierHost(
            "org.test.Host", dbus_interface=WATCHER)
        return 0
    if command == "check-item":
        return check_item(argv[2], argv[3])
    if command == "menu":
        return menu(argv[2])
    if command == "click":
        bus.get_object(argv[2], "/MenuBar").Event(
            int(argv[3]), "clicked", dbus.Int32(0, variant_level=1), dbus.UInt32(0),
            dbus_interface=MENU)
        return 0
    if command in ("activate", "context-menu"):
        method = "Activate" if command == "activate" else "ContextMenu"
        bus.get_object(argv[2], ITEM_PATH).get_dbus_method(method, ITEM)(
            dbus.Int32(int(argv[3])), dbus.Int32(int(argv[4])))
        return 0
    print(__doc__, file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
