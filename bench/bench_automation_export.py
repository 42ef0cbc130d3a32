#!/usr/bin/python3
# The automation client's side of scripts/bench_automation_export.sh: the map generator
# loads the counties workspace (first argument), sizes the image to 800 x 600, and exports
# the map as PNG into the folder given (second argument) a number of times (third); prints
# the seconds the exports took.
import sys
import time

import dbus

NAME = 'org.corvane.Corvane'
bus = dbus.SessionBus()
daemon = dbus.Interface(bus.get_object('org.freedesktop.DBus', '/org/freedesktop/DBus'), 'org.freedesktop.DBus')
for _ in range(600):
    if daemon.NameHasOwner(NAME):
        break
    time.sleep(0.05)
app = bus.get_object(NAME, '/org/corvane/Application')
reference = dbus.Interface(app, 'org.corvane.Reference')
reference.AddRef()
a = dbus.Interface(app, 'org.corvane.ICorvane2')
g = bus.get_object(NAME, a.CVMapGen())
props = dbus.Interface(g, 'org.freedesktop.DBus.Properties')
m = dbus.Interface(g, 'org.corvane.ICVMapGen')
props.Set('org.corvane.ICVMapGen', 'Workspace', sys.argv[1])
props.Set('org.corvane.ICVMapGen', 'ImageWidth', dbus.Int32(800))
props.Set('org.corvane.ICVMapGen', 'ImageHeight', dbus.Int32(600))
m.RenderMap()
count = int(sys.argv[3])
start = time.monotonic()
for i in range(count):
    m.ExportMap('PNG', '%s/export%d.png' % (sys.argv[2], i))
print('%.4f' % (time.monotonic() - start))
reference.Release()
