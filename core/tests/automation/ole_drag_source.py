#!/usr/bin/python3
# The source side of a drag between processes on the session bus (python3-dbus), as the
# drag loop of the process the window comes from plays it: it holds a data object, enters
# the target application's frame (org.corvane.DropTarget of its application object) with the
# names of the formats offered, moves and drops at points of the screen, and prints each
# effect answered ("name<TAB>effect"). Then it waits until the target has taken the drop
# (its window count, asked through its application object, has grown) or the seconds pass.
#
#   ole_drag_source.py window SOURCE WINDOW TARGET X1 Y1 X2 Y2 SECONDS
#       the data object of a window of another copy of the program (SOURCE, its bus name);
#       entered at X1,Y1, moved to and dropped at X2,Y2.
#   ole_drag_source.py block VERSION STATEMENTS TARGET X Y SECONDS
#       a data object of its own serving one "Corvane Window Workspace" block.
#   ole_drag_source.py files TARGET X Y
#       dragged files (CF_HDROP) and no window.
#   ole_drag_source.py gone TARGET X Y
#       a window copy entered and dropped, its source leaving the bus at once, before the
#       target has read it.
import struct
import sys
import time

import dbus
import dbus.service
from dbus.mainloop.glib import DBusGMainLoop
from gi.repository import GLib

APP = '/org/corvane/Application'
TARGET = '/org/corvane/DropTarget'
WORKSPACE = 'Corvane Window Workspace'

DBusGMainLoop(set_as_default=True)
bus = dbus.SessionBus()


def show(key, value):
    print('%s\t%s' % (key, value), flush=True)


class DataObject(dbus.service.Object):
    def __init__(self, path, block):
        super().__init__(bus, path)
        self.block = block
        self.fetched = False
        self.released = False

    @dbus.service.method('org.corvane.IDataObject', in_signature='', out_signature='s')
    def Formats(self):
        return WORKSPACE + '\n'

    @dbus.service.method('org.corvane.IDataObject', in_signature='s', out_signature='s')
    def GetData(self, name):
        self.fetched = True
        return self.block.hex() if name.lower() == WORKSPACE.lower() else ''

    # The target lets go of the data object once it has read it, as of any copy of the
    # program's: answered here, or the target waits for the answer while this peer waits
    # for the target.
    @dbus.service.method('org.corvane.Reference', in_signature='', out_signature='i')
    def Release(self):
        self.released = True
        return dbus.Int32(0)


def windows(target):
    app = dbus.Interface(bus.get_object(target, APP), 'org.corvane.ICorvane2')
    return int(app.Eval('NumWindows()'))


def wait_for_more(target, before, seconds, serve=False):
    """Serves (when asked) and asks the target until it has more windows than before."""
    context = GLib.MainContext.default()
    end = time.time() + seconds
    now = before
    while time.time() < end:
        while context.pending():
            context.iteration(False)
        now = windows(target)
        if now > before:
            break
        time.sleep(0.1)
    show('windows', now)


def main():
    mode = sys.argv[1]
    if mode == 'window':
        source, window, target = sys.argv[2], int(sys.argv[3]), sys.argv[4]
        x1, y1, x2, y2, seconds = map(int, sys.argv[5:10])
        app = dbus.Interface(bus.get_object(source, APP), 'org.corvane.ICorvane2')
        path = app.DataObject(dbus.Int32(window))
        data = dbus.Interface(bus.get_object(source, path), 'org.corvane.IDataObject')
        formats = str(data.Formats())
        drop = dbus.Interface(bus.get_object(target, TARGET), 'org.corvane.DropTarget')
        before = windows(target)
        show('enter', drop.DragEnter(formats, dbus.Int32(x1), dbus.Int32(y1)))
        show('over', drop.DragOver(dbus.Int32(x2), dbus.Int32(y2)))
        show('drop', drop.Drop(source, path, dbus.Int32(x2), dbus.Int32(y2)))
        wait_for_more(target, before, seconds)
    elif mode == 'block':
        version, statements, target = int(sys.argv[2]), sys.argv[3], sys.argv[4]
        x, y, seconds = map(int, sys.argv[5:8])
        block = struct.pack('<H', version) + statements.encode('utf-8') + b'\0'
        data = DataObject('/peer/DataObject', block)
        drop = dbus.Interface(bus.get_object(target, TARGET), 'org.corvane.DropTarget')
        before = windows(target)
        show('enter', drop.DragEnter(WORKSPACE + '\n', dbus.Int32(x), dbus.Int32(y)))
        show('drop', drop.Drop('', '/peer/DataObject', dbus.Int32(x), dbus.Int32(y)))
        context = GLib.MainContext.default()
        GLib.timeout_add(100, lambda: True)  # wakes the wait below now and then
        end = time.time() + seconds
        while not (data.fetched and data.released) and time.time() < end:
            context.iteration(True)
        show('fetched', data.fetched)
        wait_for_more(target, before, 2 if version > 950 else seconds)
    elif mode == 'gone':
        target, x, y = sys.argv[2], int(sys.argv[3]), int(sys.argv[4])
        DataObject('/peer/DataObject', b'')
        drop = dbus.Interface(bus.get_object(target, TARGET), 'org.corvane.DropTarget')
        show('enter', drop.DragEnter(WORKSPACE + '\n', dbus.Int32(x), dbus.Int32(y)))
        show('drop', drop.Drop('', '/peer/DataObject', dbus.Int32(x), dbus.Int32(y)))
    elif mode == 'files':
        target, x, y = sys.argv[2], int(sys.argv[3]), int(sys.argv[4])
        drop = dbus.Interface(bus.get_object(target, TARGET), 'org.corvane.DropTarget')
        show('enter', drop.DragEnter('CF_HDROP\n', dbus.Int32(x), dbus.Int32(y)))
        show('drop', drop.Drop('', '/', dbus.Int32(x), dbus.Int32(y)))
        show('leave', bool(drop.DragLeave()))
        show('after_leave', drop.DragOver(dbus.Int32(x), dbus.Int32(y)))


main()
