#!/usr/bin/python3
# Another application owning the session bus's clipboard (python3-dbus): it serves one
# "Corvane Window Workspace" block made here, of the version and statements given, until
# it is asked to let go or the seconds have passed. Prints "owner" once it holds the name.
#
#   ole_clipboard_peer.py VERSION STATEMENTS SECONDS
import struct
import sys

import dbus
import dbus.service
from dbus.mainloop.glib import DBusGMainLoop
from gi.repository import GLib

NAME = 'org.corvane.Clipboard'
PATH = '/org/corvane/Clipboard'
IFACE = 'org.corvane.Clipboard'


class Clipboard(dbus.service.Object):
    def __init__(self, conn, block, loop):
        super().__init__(conn, PATH)
        self.block = block
        self.loop = loop

    @dbus.service.method(IFACE, in_signature='', out_signature='s')
    def Serial(self):
        return 'peer:1'

    @dbus.service.method(IFACE, in_signature='', out_signature='s')
    def Contents(self):
        return '0\tCorvane Window Workspace\t' + self.block.hex() + '\n'

    @dbus.service.method(IFACE, in_signature='', out_signature='b')
    def Release(self):
        GLib.idle_add(self.loop.quit)
        return True


def main():
    version, statements, seconds = int(sys.argv[1]), sys.argv[2], int(sys.argv[3])
    block = struct.pack('<H', version) + statements.encode('utf-8') + b'\0'
    DBusGMainLoop(set_as_default=True)
    bus = dbus.SessionBus()
    loop = GLib.MainLoop()
    name = dbus.service.BusName(NAME, bus, do_not_queue=True)
    Clipboard(bus, block, loop)
    print('owner', flush=True)
    GLib.timeout_add_seconds(seconds, loop.quit)
    loop.run()
    del name


main()
