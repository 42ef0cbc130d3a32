#!/usr/bin/python3
# Another application's side of DDE conversations over the session bus, in a process of its
# own (python3-dbus): as a server of a service and topic (the launcher's DDE functions talk
# to it), or as a client of the launcher's topics. It prints what it saw, one
# "key<TAB>value" line each, for the test that started it to compare.
#
#   dde_peer.py server SERVICE TOPIC SECONDS   serve until the last conversation ends
#   dde_peer.py server SERVICE TOPIC SECONDS stay   serve the whole time, conversation after
#                                              conversation
#   dde_peer.py client PROGRAM SECOND          talk to the launcher's System and program topics;
#                                              SECOND is loaded and ended through System
import os
import sys

import dbus
import dbus.bus
import dbus.service
from dbus.mainloop.glib import DBusGMainLoop
from gi.repository import GLib

PATH = '/org/corvane/Dde'
IFACE = 'org.corvane.Dde'
REFUSED = 'org.corvane.Dde.Error.Refused'


def element(text):
    """A bus-name element as the application writes it: lower-case letters and digits kept,
    every other byte as _hh, a leading digit as a byte too."""
    out = ''
    for b in text.lower().encode('utf-8'):
        c = chr(b)
        if ('a' <= c <= 'z') or ('0' <= c <= '9' and out):
            out += c
        else:
            out += '_%02x' % b
    return out or '_'


def stem(topic):
    name = topic.replace('\\', '/').split('/')[-1]
    dot = name.rfind('.')
    return name[:dot] if dot > 0 else name


def bus_name(service, topic):
    return ('org.corvane.Dde.' + element(service) + '.' + element(stem(topic)))[:255]


def say(key, value):
    print('%s\t%s' % (key, value), flush=True)


class Refused(dbus.DBusException):
    _dbus_error_name = REFUSED


class Sheet(dbus.service.Object):
    """A spreadsheet-like server: cells are items; an execute is recorded."""

    def __init__(self, conn, topic, loop, stay=False):
        super().__init__(conn, PATH)
        self.topic = topic
        self.loop = loop
        self.stay = stay
        self.cells = {'R1C1': 'hello', 'Wide': 'x' * 40000, 'Accents': 'Zürich ÅÉ'}
        self.open = set()
        self.next = 100

    @dbus.service.method(IFACE, in_signature='s', out_signature='i')
    def Connect(self, topic):
        if topic.lower() != self.topic.lower():
            raise Refused('no such topic')
        self.next += 1
        self.open.add(self.next)
        say('connect', topic)
        return self.next

    @dbus.service.method(IFACE, in_signature='is', out_signature='s')
    def Request(self, conv, item):
        if conv not in self.open or item not in self.cells:
            raise Refused('no data')
        return self.cells[item]

    @dbus.service.method(IFACE, in_signature='iss', out_signature='b')
    def Poke(self, conv, item, data):
        if conv not in self.open:
            raise Refused('no conversation')
        self.cells[item] = data
        say('poke', '%s=%s' % (item, data))
        return True

    @dbus.service.method(IFACE, in_signature='is', out_signature='b')
    def Execute(self, conv, command):
        if conv not in self.open:
            raise Refused('no conversation')
        say('execute', command)
        return True

    @dbus.service.method(IFACE, in_signature='isb', out_signature='b')
    def Advise(self, conv, item, start):
        raise Refused('no advise links here')

    @dbus.service.method(IFACE, in_signature='i', out_signature='b')
    def Disconnect(self, conv):
        self.open.discard(conv)
        say('disconnect', conv)
        if not self.open and not self.stay:
            GLib.timeout_add(100, self.loop.quit)
        return True


def serve(service, topic, seconds, stay=False):
    DBusGMainLoop(set_as_default=True)
    bus = dbus.SessionBus()
    loop = GLib.MainLoop()
    name = dbus.service.BusName(bus_name(service, topic), bus)
    Sheet(bus, topic, loop, stay)
    say('ready', name.get_name())
    GLib.timeout_add(int(seconds * 1000), loop.quit)
    loop.run()
    say('end', 'served')


def run_until(loop, done, milliseconds):
    """Turns the loop until done() holds or the time is up."""
    deadline = GLib.get_monotonic_time() + milliseconds * 1000
    context = loop.get_context()
    while not done() and GLib.get_monotonic_time() < deadline:
        context.iteration(False)
        GLib.usleep(10000)


def leave_without_disconnect(bus, loop, prog, pc, topic):
    """A second client connects to the program's topic, advises on Count and leaves the bus
    without disconnecting; a bus monitor then counts the advises of a poke by their
    addressee: the client that stayed hears it, the one that left is sent nothing."""
    address = os.environ['DBUS_SESSION_BUS_ADDRESS']
    leaver = dbus.bus.BusConnection(address)
    left = leaver.get_unique_name()
    other = dbus.Interface(leaver.get_object(bus_name('Corvane', topic), PATH), IFACE)
    conv = other.Connect(topic)
    other.Advise(conv, 'Count', True)
    gone = []
    bus.add_signal_receiver(lambda name, old, new: gone.append(name) if name == left and not new else None,
                            'NameOwnerChanged', 'org.freedesktop.DBus', 'org.freedesktop.DBus',
                            '/org/freedesktop/DBus')
    leaver.close()
    run_until(loop, lambda: gone, 5000)
    addressees = []
    monitor = dbus.bus.BusConnection(address)
    monitor.add_message_filter(
        lambda conn, msg: addressees.append(str(msg.get_destination())) if msg.get_member() == 'AdviseData' else None)
    monitor.call_blocking('org.freedesktop.DBus', '/org/freedesktop/DBus', 'org.freedesktop.DBus.Monitoring',
                          'BecomeMonitor', 'asu', (["type='signal',member='AdviseData'"], 0))
    prog.Poke(pc, 'Count', '23')
    stayer = bus.get_unique_name()
    run_until(loop, lambda: stayer in addressees, 5000)
    run_until(loop, lambda: False, 300)
    return 'gone=%d stayer=%d leaver=%d' % (len(gone), addressees.count(stayer), addressees.count(left))


def client(program, second):
    DBusGMainLoop(set_as_default=True)
    bus = dbus.SessionBus()
    loop = GLib.MainLoop()
    advised = []

    def on_advise(conv, item, data):
        if item == 'Topics':
            data = '|'.join(stem(t) for t in data.split('\t'))
        advised.append('%s=%s' % (item, data if len(data) < 100 else '<%d>' % len(data)))

    bus.add_signal_receiver(on_advise, 'AdviseData', IFACE)

    def dde(topic):
        proxy = bus.get_object(bus_name('Corvane', topic), PATH)
        return dbus.Interface(proxy, IFACE)

    def attempt(call):
        try:
            return str(call())
        except dbus.DBusException as e:
            return 'refused:' + e.get_dbus_name()

    system = dde('System')
    sc = system.Connect('System')
    say('topics', system.Request(sc, 'Topics').replace('\t', '|'))
    say('sysitems', system.Request(sc, 'SysItems').replace('\t', '|'))
    say('formats', system.Request(sc, 'Formats'))
    say('expression', system.Request(sc, '6*7'))
    say('unknown_name', attempt(lambda: system.Request(sc, 'nosuchname')))
    say('poke_system', attempt(lambda: system.Poke(sc, 'x', '1')))
    say('wrong_conversation', attempt(lambda: system.Request(sc + 1000, 'Formats')))

    topic = stem(program).upper()  # any letter case, no extension
    prog = dde(topic)
    pc = prog.Connect(topic)
    say('items', prog.Request(pc, '{ITEMS}').replace('\t', '|'))
    say('count', prog.Request(pc, 'count'))
    say('query', attempt(lambda: prog.Request(pc, 'weather')))
    say('advise_unknown', attempt(lambda: prog.Advise(pc, 'nosuch', True)))
    say('advise', prog.Advise(pc, 'Count', True))
    say('advise_label', prog.Advise(pc, 'Label', True))
    say('poke', prog.Poke(pc, 'Count', '17'))
    say('count_after', prog.Request(pc, 'Count'))
    say('poke_bad_item', attempt(lambda: prog.Poke(pc, 'nosuch', '1')))
    say('execute_max', prog.Execute(pc, 'm' * 32767))
    say('execute_over', attempt(lambda: prog.Execute(pc, 'm' * 32768)))
    say('execute', prog.Execute(pc, 'from python'))
    GLib.timeout_add(1500, loop.quit)
    loop.run()
    say('label', prog.Request(pc, 'Label'))
    say('advised', '|'.join(advised))
    # Topics advised while a second program is loaded and ended through System executes;
    # a conversation on the ended program's topic is refused from then on.
    del advised[:]
    say('advise_topics', system.Advise(sc, 'Topics', True))
    system.Execute(sc, 'Run Application "%s"' % second.replace('"', '""'))
    GLib.timeout_add(1000, loop.quit)
    loop.run()
    other = dde(stem(second))
    oc = other.Connect(stem(second))
    say('second_count', other.Request(oc, 'Count'))
    system.Execute(sc, 'Terminate Application "%s"' % second.replace('"', '""'))
    GLib.timeout_add(1000, loop.quit)
    loop.run()
    say('after_end', attempt(lambda: other.Request(oc, 'Count')))
    say('topics_advised', ' '.join(advised))
    say('left', leave_without_disconnect(bus, loop, prog, pc, topic))
    prog.Disconnect(pc)
    system.Disconnect(sc)
    say('end', 'done')


if __name__ == '__main__':
    if sys.argv[1] == 'server':
        serve(sys.argv[2], sys.argv[3], float(sys.argv[4]), len(sys.argv) > 5 and sys.argv[5] == 'stay')
    else:
        client(sys.argv[2], sys.argv[3])
