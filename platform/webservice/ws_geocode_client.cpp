// The geocoding client: the factory object the program keeps, its geocoders (one per server
// and login, shared), settings, requests and responses.
#include <memory>

#include "platform/webservice/web_service_abi.h"
#include "ws_client_base.h"
#include "ws_errors.h"

namespace cvws {

namespace {

struct GeocodeClient : ClientBase {
  GeocodeClient() : ClientBase(ClientKind::kGeocode) {}
  CvWsAuthenticateFn authenticate = nullptr;
};

}  // namespace

}  // namespace cvws

extern "C" void *GeocodeClientFactory_Create(const char *supportFile) {
  auto *c = new (std::nothrow) cvws::GeocodeClient();
  if (!c) {
    cvws::StoreError(CV_WS_ERR_NO_MEMORY, "", "");
    return nullptr;
  }
  c->supportFile = supportFile ? supportFile : "";
  return c;
}

extern "C" void GeocodeClientFactory_Destroy(void **object) {
  if (!object) return;
  delete static_cast<cvws::GeocodeClient *>(*object);
  *object = nullptr;
}

extern "C" CV_WS_EXPORT void GeocodeClient_SetAuthenticator(void *client, CvWsAuthenticateFn authenticate) {
  if (client) static_cast<cvws::GeocodeClient *>(client)->authenticate = authenticate;
}
