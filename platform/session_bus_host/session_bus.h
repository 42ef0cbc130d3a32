// The session bus as the core sees it: the library bin/cvbus.so (platform/session_bus_module) opened
// from the program's folder on first use, its entries bound all or none, and a connection
// whose descriptor the framework's loop watches, so that calls are served between events.
#pragma once

#include <cstdint>
#include <string>

#include "platform/session_bus_host/session_bus_abi.h"

namespace cv {

struct SessionBusTable {
#define CV_SESSION_BUS_SLOT(slot, name, result, parameters) result(*slot) parameters = nullptr;
  CV_SESSION_BUS_ENTRY_POINTS(CV_SESSION_BUS_SLOT)
#undef CV_SESSION_BUS_SLOT
};

// The bound table, or null when the library cannot be opened (why: SessionBusFailure()).
const SessionBusTable *SessionBus();
const std::string &SessionBusFailure();

// Whether a bus address names only transports of this machine (unix sockets): servers that
// take commands open no connection elsewhere.
bool IsLocalSessionBusAddress(const char *address);

// A connection served by the framework's loop: opened on the session bus (the address in
// DBUS_SESSION_BUS_ADDRESS), watched until closed.
// afterServe, when given, runs after each time calls were served (the loop is idle again),
// but not while a modal box or dialog serves the calls: its work waits for the idle loop.
CvBusConnection *OpenWatchedSessionBus(std::string *failure, void (*afterServe)() = nullptr);
void CloseWatchedSessionBus(CvBusConnection *bus);
// Serves what has come on the connection now (also done by the loop when it waits).
void ServeSessionBus(CvBusConnection *bus);
// Whether the connection failed (the bus went away): the loop no longer watches it.
bool IsSessionBusLost(CvBusConnection *bus);

}  // namespace cv
