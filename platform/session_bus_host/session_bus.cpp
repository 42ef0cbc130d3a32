// Opening the session-bus library beside the program, and the watch that lets the
// framework's loop serve its connections.
#include "platform/session_bus_host/session_bus.h"

#include <dlfcn.h>
#include <poll.h>
#include <unistd.h>

#include <map>

#include "platform/framework/framework_app.h"
#include "platform/module_files/module_files.h"

namespace cv {

namespace {

SessionBusTable g_table;
bool g_tried = false;
bool g_bound = false;
std::string g_failure;
std::map<CvBusConnection *, int> g_watches;  // connection -> framework watch id
int g_serving = 0;  // inside the library's processing
int g_running = 0;  // a method call's handler runs
std::map<CvBusConnection *, bool> g_lost;
std::map<CvBusConnection *, void (*)()> g_afterServe;  // connection -> its owner's work

std::string LibraryPath() {
  const std::string program = ProgramFile();
  const std::size_t slash = program.rfind('/');
  return (slash == std::string::npos ? std::string("./") : program.substr(0, slash + 1)) + "cvbus.so";
}

int PrepareWatch(void *context, int *fd, short *events) {
  auto *bus = static_cast<CvBusConnection *>(context);
  // While a call runs, others wait for it, unless a box or dialog it opened waits for the
  // user: its loop serves them (they are answered busy). Unwatched, a call waiting on the
  // descriptor does not wake the wait again and again.
  if (g_serving || (g_running && !IsFwModalStateActive())) {
    *fd = -1;
    return -1;
  }
  int64_t timeout = -1;
  if (!g_table.pollData(bus, fd, events, &timeout)) return -1;
  if (timeout < 0 || static_cast<uint64_t>(timeout) == UINT64_MAX) return -1;
  return static_cast<int>((timeout + 999) / 1000);
}

void WatchReady(void *context) { ServeSessionBus(static_cast<CvBusConnection *>(context)); }

}  // namespace

const SessionBusTable *SessionBus() {
  if (g_tried) return g_bound ? &g_table : nullptr;
  g_tried = true;
  const std::string path = LibraryPath();
  if (path.front() != '/' || access(path.c_str(), R_OK) != 0) {
    g_failure = path + ": not found";
    return nullptr;
  }
  void *module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!module) {
    const char *why = dlerror();
    g_failure = why ? why : path;
    return nullptr;
  }
#define CV_SESSION_BUS_BIND(slot, name, result, parameters)                  \
  g_table.slot = reinterpret_cast<result(*) parameters>(dlsym(module, #name)); \
  if (!g_table.slot) {                                                         \
    g_failure = path + ": no function " #name;                                 \
    g_table = SessionBusTable{};                                               \
    dlclose(module);                                                           \
    return nullptr;                                                            \
  }
  CV_SESSION_BUS_ENTRY_POINTS(CV_SESSION_BUS_BIND)
#undef CV_SESSION_BUS_BIND
  g_bound = true;
  return &g_table;
}

const std::string &SessionBusFailure() { return g_failure; }

bool IsLocalSessionBusAddress(const char *address) {
  // Every transport of the address list must stay on this machine: a listed TCP transport
  // would let peers of other machines (and their users) reach the servers.
  if (!address || !*address) return false;
  const std::string list = address;
  std::size_t start = 0;
  while (start <= list.size()) {
    std::size_t end = list.find(';', start);
    if (end == std::string::npos) end = list.size();
    const std::string entry = list.substr(start, end - start);
    if (!entry.empty()) {
      const std::string transport = entry.substr(0, entry.find(':'));
      if (transport != "unix") return false;
    }
    start = end + 1;
  }
  return true;
}

CvBusConnection *OpenWatchedSessionBus(std::string *failure, void (*afterServe)()) {
  const SessionBusTable *bus = SessionBus();
  if (!bus) {
    if (failure) *failure = g_failure;
    return nullptr;
  }
  char error[512] = "";
  CvBusConnection *connection = bus->open(nullptr, error, sizeof error);
  if (!connection) {
    if (failure) *failure = error;
    return nullptr;
  }
  FwDescriptorWatch watch;
  watch.ready = &WatchReady;
  watch.prepare = &PrepareWatch;
  watch.context = connection;
  g_watches[connection] = AddFwDescriptorWatch(watch);
  g_afterServe[connection] = afterServe;
  return connection;
}

bool IsSessionBusLost(CvBusConnection *bus) { return g_lost.count(bus) != 0; }

void CloseWatchedSessionBus(CvBusConnection *bus) {
  if (!bus) return;
  g_lost.erase(bus);
  g_afterServe.erase(bus);
  auto found = g_watches.find(bus);
  if (found != g_watches.end()) {
    RemoveFwDescriptorWatch(found->second);
    g_watches.erase(found);
  }
  g_table.close(bus);
}

void ServeSessionBus(CvBusConnection *bus) {
  // A call being run may run statements that wait: nothing else runs meanwhile, as on one
  // user-interface thread, but a box or dialog that waits for the user serves the callers
  // that come, who learn at once that the program is busy.
  if (!bus || !g_bound || g_serving) return;
  const bool nested = g_running > 0;
  if (nested && !IsFwModalStateActive()) return;
  for (;;) {
    ++g_serving;
    const int served = g_table.process(bus);
    --g_serving;
    if (served < 0) {
      // A connection that fails to process is broken: watching it would only spin.
      auto found = g_watches.find(bus);
      if (found != g_watches.end()) {
        RemoveFwDescriptorWatch(found->second);
        g_watches.erase(found);
      }
      g_lost[bus] = true;
      break;
    }
    // The call kept runs outside the processing, so that the bus can be served while it waits.
    ++g_running;
    const int ran = g_table.runCall(bus);
    --g_running;
    if (served == 0 && ran == 0) break;
    if (nested && !IsFwModalStateActive()) break;
  }
  // The owner's work is for the idle loop: a modal box or dialog serving the bus meanwhile
  // leaves it for the loop, once the box is closed.
  if (IsFwModalStateActive()) return;
  auto after = g_afterServe.find(bus);
  if (after != g_afterServe.end() && after->second) after->second();
}

}  // namespace cv
