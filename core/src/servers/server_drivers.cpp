// The server drivers: libraries loaded from the program's folder the first time the
// remote-database layer is needed, their entry points bound by name, and the layer root
// that holds the connections and statements.
#include <dlfcn.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "foundation/error_stack.h"
#include "foundation/mbstring.h"
#include "foundation/message_ids.h"
#include "platform/module_files/module_files.h"
#include "foundation/res_string.h"
#include "servers/server_entries.h"
#include "servers/server_layer.h"
#include "servers/server_text_charset.h"

namespace cv {

namespace {

const char *const kEntryNames[kServerEntryPointCount] = {
#define CV_SERVER_ENTRY_NAME(slot, name, result, parameters) #name,
    CV_SERVER_ENTRY_POINTS(CV_SERVER_ENTRY_NAME)
#undef CV_SERVER_ENTRY_NAME
};

ServerDriver *g_drivers = nullptr;
DbmsLayer *g_layer = nullptr;
std::string g_driverFolder;

using InitEntry = int (*)(ServerDriver *);
using UnloadEntry = void (*)();

std::string ProgramFolder() {
  if (!g_driverFolder.empty()) {
    std::string f = g_driverFolder;
    if (f.back() != '/') f += '/';
    return f;
  }
  // Beside the program in bin/ (not the core module's folder: the drivers are the
  // program's, whichever way it links the core).
  const std::string p = ProgramFile();
  std::size_t slash = p.rfind('/');
  return slash == std::string::npos ? "./" : p.substr(0, slash + 1);
}

void FreeDriver(ServerDriver *d) {
  if (!d) return;
  if (d->module) dlclose(d->module);
  delete[] d->entryTable;
  delete d;
}

bool LoadServerDriver(unsigned resourceId) {
  std::string path = ProgramFolder() + LoadResString(resourceId);
  if (access(path.c_str(), F_OK) != 0) return false;  // no such driver here: silently skipped
  void *module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!module) return false;
  auto *d = new ServerDriver{};
  d->module = module;
  d->entryTable = new const void *[kServerEntryPointCount]();
  for (int i = 0; i < kServerEntryPointCount; ++i) {
    void *p = dlsym(module, kEntryNames[i]);
    if (!p) {
      PostError(4, kMsgServerEntryMissing, path.c_str(), nullptr);
      FreeDriver(d);
      return false;
    }
    d->entryTable[i] = p;
  }
  auto init = reinterpret_cast<InitEntry>(const_cast<void *>(d->entryTable[23]));
  if (!init(d)) {
    PostError(4, d->messageId, d->errorText1, d->errorText2);
    FreeDriver(d);
    return false;
  }
  // A driver that can stop its server's statements has them stopped when the run ends.
  WatchServerDriver(reinterpret_cast<SrvCancelEntry>(dlsym(module, CV_SERVER_CANCEL_ENTRY_NAME)));
  ServerDriver **tail = &g_drivers;
  while (*tail) tail = &(*tail)->next;
  *tail = d;
  return true;
}

void FreeDbmsLayer(DbmsLayer *layer) {
  // The second of a pair goes with its first.
  DbmsConnection *c = layer->connections;
  while (c) {
    DbmsConnection *next = c->next;
    if (next && next == c->pair) next = next->next;
    if (!c->isSecondOfPair) {
      DbmsConnection *second = c->pair;
      if (ServerDisconnect(c, false) && second) ServerDisconnect(second, false);
    }
    c = next;
  }
  // Whatever failed to close is abandoned with the root, its records freed.
  for (ServerStatement *s = layer->statements; s;) {
    ServerStatement *n = s->next;
    ForgetBoundColumns(s);
    delete[] s->fetchTable;
    delete[] s->fetchFile;
    delete s;
    s = n;
  }
  for (DbmsConnection *k = layer->connections; k;) {
    DbmsConnection *n = k->next;
    delete k;
    k = n;
  }
  delete layer;
}

}  // namespace

void SetServerDriverFolder(const std::string &folder) { g_driverFolder = folder; }

DbmsLayer *GetDbmsLayer() { return g_layer; }

bool InitDbmsLayer() {
  if (g_layer) return true;
  // Drivers left from an earlier layer stay: they are unloaded only at shutdown.
  g_layer = new DbmsLayer{};
  bool first = g_drivers ? true : LoadServerDriver(kResDriverFile);
  bool second = LoadServerDriver(kResOracleDriverFile);
  // The scripted driver, where it is installed, answers the toolkit named after it.
  LoadServerDriver(kResScriptedDriverFile);
  if (first && second) return true;
  if (GetLastErrorCode() != 0) PostError(4, kMsgServerNoDriverLoaded, nullptr, nullptr);
  if (first || second || g_drivers) return true;
  FreeDbmsLayer(g_layer);
  g_layer = nullptr;
  return false;
}

void UnloadServerDrivers() {
  if (g_layer) FreeDbmsLayer(g_layer);
  g_layer = nullptr;
  StopServerCallWatch();
  while (g_drivers) {
    ServerDriver *d = g_drivers;
    g_drivers = d->next;
    reinterpret_cast<UnloadEntry>(const_cast<void *>(d->entryTable[31]))();
    // The library stays mapped to the end of the process: the ODBC driver manager and the
    // server drivers below it keep caches of their own that only their globals reach.
    d->module = nullptr;
    FreeDriver(d);
  }
}

int CountServerDrivers() {
  int n = 0;
  for (ServerDriver *d = g_drivers; d; d = d->next) ++n;
  return n;
}

bool GetDriverName(int index, std::string *name) {
  int i = 0;
  for (ServerDriver *d = g_drivers; d; d = d->next, ++i) {
    if (i == index) {
      *name = d->toolkit;
      return true;
    }
  }
  return false;
}

const void *const *GetDriverEntryTable(const char *toolkit) {
  for (ServerDriver *d = g_drivers; d; d = d->next)
    if (toolkit && StringsEqualNoCase(d->toolkit, toolkit)) return d->entryTable;
  return nullptr;
}

bool IsServerDriverLoaded(const char *toolkit) { return GetDriverEntryTable(toolkit) != nullptr; }

bool GetDriverSources(const char *toolkit, std::string *sources) {
  const void *const *entries = GetDriverEntryTable(toolkit);
  if (!entries) {
    PostError(4, kMsgServerNoDriver, toolkit, nullptr);
    return false;
  }
  char buffer[4096] = "";
  auto fn = reinterpret_cast<int (*)(char *, int)>(const_cast<void *>(entries[15]));
  if (!fn(buffer, sizeof buffer)) {
    // A driver that lists nothing leaves the buffer empty: the message then says so
    // rather than standing without a word.
    PostError(4, kMsgServerText, buffer[0] ? buffer : LoadResString(kResNoDataSources), nullptr);
    return false;
  }
  *sources = buffer;
  return true;
}

void PostServerError(const DbmsConnection *c) {
  // The server words its messages in its own character set.
  const std::string text1 = ServerTextIn(c->errorText1), text2 = ServerTextIn(c->errorText2);
  PostError(4, c->messageId ? static_cast<unsigned>(c->messageId) : static_cast<unsigned>(kMsgServerText), text1.c_str(),
            text2.c_str());
}

}  // namespace cv
