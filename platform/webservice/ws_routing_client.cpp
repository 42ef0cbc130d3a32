// The routing client: isogram services of routing servers. A service is the server's
// address, its login and its capabilities; services of one address and user are shared.
#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "platform/webservice/web_service_abi.h"
#include "ws_client_base.h"
#include "ws_errors.h"

namespace cvws {

namespace {

struct RoutingClient;

struct IsogramService {
  RoutingClient *client = nullptr;
  std::string url, user, password;
  double capabilities[CV_WS_ISO_CAPABILITY_COUNT] = {};
  int references = 0;
};

struct RoutingClient : ClientBase {
  RoutingClient() : ClientBase(ClientKind::kRouting) {}
  std::vector<std::unique_ptr<IsogramService>> services;
  CvWsAuthenticateFn authenticate = nullptr;
};

}  // namespace

}  // namespace cvws

using cvws::IsogramService;
using cvws::RoutingClient;
using cvws::StoreError;

extern "C" void *RoutingClientFactory_Create(const char *supportFile) {
  auto *c = new (std::nothrow) RoutingClient();
  if (!c) {
    StoreError(CV_WS_ERR_NO_MEMORY, "", "");
    return nullptr;
  }
  c->supportFile = supportFile ? supportFile : "";
  return static_cast<cvws::ClientBase *>(c);
}

extern "C" void RoutingClientFactory_Destroy(void **object) {
  if (!object) return;
  delete static_cast<RoutingClient *>(static_cast<cvws::ClientBase *>(*object));
  *object = nullptr;
}

extern "C" CV_WS_EXPORT void RoutingClient_SetAuthenticator(void *client, CvWsAuthenticateFn authenticate) {
  if (client) static_cast<RoutingClient *>(static_cast<cvws::ClientBase *>(client))->authenticate = authenticate;
}

extern "C" CV_WS_EXPORT void *Isogram_CreateService(void *client, const char *url, const char *user,
                                                    const char *password, const double *defaults) {
  auto *c = client ? static_cast<RoutingClient *>(static_cast<cvws::ClientBase *>(client)) : nullptr;
  if (!c || !url || !*url || !defaults) {
    StoreError(CV_WS_ERR_BAD_ARGUMENT, "server address", "");
    return nullptr;
  }
  if (std::strncmp(url, "http://", 7) != 0 && std::strncmp(url, "https://", 8) != 0) {
    StoreError(CV_WS_ERR_BAD_ARGUMENT, url, "not an http or https address");
    return nullptr;
  }
  const std::string u = user ? user : "";
  for (auto &s : c->services) {
    if (s->url == url && s->user == u) {
      ++s->references;
      return s.get();
    }
  }
  auto s = std::make_unique<IsogramService>();
  s->client = c;
  s->url = url;
  s->user = u;
  s->password = u.empty() || !password ? "" : password;
  std::memcpy(s->capabilities, defaults, sizeof s->capabilities);
  s->references = 1;
  c->services.push_back(std::move(s));
  return c->services.back().get();
}

extern "C" CV_WS_EXPORT void Isogram_ReleaseService(void *client, void *service) {
  auto *c = client ? static_cast<RoutingClient *>(static_cast<cvws::ClientBase *>(client)) : nullptr;
  if (!c || !service) return;
  for (auto it = c->services.begin(); it != c->services.end(); ++it) {
    if (it->get() != service) continue;
    if (--(*it)->references <= 0) {
      std::fill((*it)->password.begin(), (*it)->password.end(), '\0');
      c->services.erase(it);
    }
    return;
  }
}

extern "C" CV_WS_EXPORT int32_t Isogram_Capabilities(const void *service, double *capabilities) {
  if (!service || !capabilities) return 0;
  std::memcpy(capabilities, static_cast<const IsogramService *>(service)->capabilities,
              sizeof(double) * CV_WS_ISO_CAPABILITY_COUNT);
  return 1;
}
