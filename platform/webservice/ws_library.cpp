// The library's own entries: the settings key, the temporary folder, and the time-outs and
// connection settings every client takes.
#include <string>

#include "platform/webservice/web_service_abi.h"
#include "ws_client_base.h"

namespace cvws {

namespace {

// The function-local static is built on first call, so code that runs during static initialisation
// still finds a constructed string. TempFolder hands out a reference to this same string, so a
// later temp_dir shows through it.
std::string &Folder() {
  static std::string folder;
  return folder;
}

std::string &RegistryKey() {
  static std::string key;
  return key;
}

}  // namespace

const std::string &TempFolder() { return Folder(); }

}  // namespace cvws

// A null part counts as empty but the backslash stays: root "A" with a null path stores "A\".
extern "C" void SetVelRegKey(const char *root, const char *path) {
  cvws::RegistryKey() = std::string(root ? root : "") + "\\" + (path ? path : "");
}

extern "C" void temp_dir(const char *folder) { cvws::Folder() = folder ? folder : ""; }

extern "C" void WSClient_SetTimeouts(void *client, int32_t connect, int32_t idle, int32_t total) {
  if (!client) return;
  auto *c = static_cast<cvws::ClientBase *>(client);
  // Every negative is folded to -1, while 0 is kept as given: -5 becomes -1.
  c->http.connectSeconds = connect < 0 ? -1 : connect;
  c->http.idleSeconds = idle < 0 ? -1 : idle;
  c->http.totalSeconds = total < 0 ? -1 : total;
}

// The pointer leads into the client itself, so it ends with the client and is not the caller's to
// free.
extern "C" void *WSClient_ConnectionSettings(void *client) {
  if (!client) return nullptr;
  return &static_cast<cvws::ClientBase *>(client)->http.connection;
}

extern "C" void WSConnectionSettings_Set(void *settings, int32_t mode, const char *host, int32_t port,
                                         int32_t flag, const char *noProxy) {
  if (!settings) return;
  auto *s = static_cast<cvws::ConnectionSettings *>(settings);
  s->proxyMode = mode;
  s->proxyHost = host ? host : "";
  s->proxyPort = port;
  s->proxyLocal = flag != 0;
  s->noProxy = noProxy ? noProxy : "";
}
