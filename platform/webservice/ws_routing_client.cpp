// The routing client: isogram services of routing servers and their isochrones (the open
// routing engine's API: a JSON POST answered by a GeoJSON feature collection). A service is the server's
// address, its login and its capabilities; services of one address and user are shared.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/webservice/web_service_abi.h"
#include "ws_client_base.h"
#include "ws_errors.h"
#include "ws_http.h"
#include "ws_isochrone_answer.h"

namespace cvws {

namespace {

struct RoutingClient;

// One server login shared by all callers that created it with the same address and user. The raw
// back pointer works because the client owns its services, so a service must not be used after its
// client is destroyed.
struct IsogramService {
  RoutingClient *client = nullptr;
  std::string url, user, password;
  double capabilities[CV_WS_ISO_CAPABILITY_COUNT] = {};
  int references = 0;
  bool mayAsk = false;  // made while the client had an authenticator: it may ask for a login
};

// Callers hold this as a void pointer made from a ClientBase pointer. Every cast back therefore
// goes through ClientBase first, as WSClient_SetTimeouts does with the same handle.
struct RoutingClient : ClientBase {
  RoutingClient() : ClientBase(ClientKind::kRouting) {}
  // Held by unique_ptr so that a service keeps its address when the vector grows or erases, since
  // callers keep raw pointers to them.
  std::vector<std::unique_ptr<IsogramService>> services;
  CvWsAuthenticateFn authenticate = nullptr;
};

// The routing engine's health page beside the isochrone operation of the address.
std::string HealthUrl(const std::string &base) {
  // When the operation is absent, find gives npos and substr keeps the whole address. An address
  // ending in "/ors/v2/isochrones/driving-car" and one ending in "/ors/" both come out ending in
  // "/ors/v2/health".
  std::string url = base.substr(0, base.find("/v2/isochrones/"));
  while (!url.empty() && url.back() == '/') url.pop_back();
  return url + "/v2/health";
}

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
  // Converted to the base before the type is lost in void, to match the casts that read the handle
  // back.
  return static_cast<cvws::ClientBase *>(c);
}

extern "C" void RoutingClientFactory_Destroy(void **object) {
  if (!object) return;
  // Also frees services that were not released, so their pointers end here. A null object deletes
  // nothing.
  delete static_cast<RoutingClient *>(static_cast<cvws::ClientBase *>(*object));
  *object = nullptr;
}

// Call it before Isogram_CreateService: a service records at its creation whether an authenticator
// was set, and one made earlier will not ask for a login in Isogram_Regions.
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
  // The address is compared as text, so the same server with and without a trailing slash gives
  // two services. A match returns the service with the capabilities of its first creation; the
  // defaults passed now are not read beyond the null check.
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
  // The caller's array must hold CV_WS_ISO_CAPABILITY_COUNT doubles.
  std::memcpy(s->capabilities, defaults, sizeof s->capabilities);
  s->references = 1;
  s->mayAsk = c->authenticate != nullptr;
  // A new service proves its server first: the routing engine's health page must answer,
  // through the login it wants.
  if (!cvws::ProveServer(c->http, cvws::HealthUrl(s->url), s->url, c->authenticate, s->user, s->password)) {
    // The service is not in the list yet, so the unique_ptr frees it on return and the next call
    // with this address tries the server afresh.
    std::fill(s->password.begin(), s->password.end(), '\0');
    return nullptr;
  }
  c->services.push_back(std::move(s));
  return c->services.back().get();
}

extern "C" CV_WS_EXPORT void Isogram_ReleaseService(void *client, void *service) {
  auto *c = client ? static_cast<RoutingClient *>(static_cast<cvws::ClientBase *>(client)) : nullptr;
  if (!c || !service) return;
  // The pointer is only compared with the list, not followed, so one that this client does not
  // hold is ignored.
  for (auto it = c->services.begin(); it != c->services.end(); ++it) {
    if (it->get() != service) continue;
    // Creations and releases must pair: a service created twice survives the first release.
    if (--(*it)->references <= 0) {
      std::fill((*it)->password.begin(), (*it)->password.end(), '\0');
      c->services.erase(it);
    }
    // Leaves the loop at once, because erase has invalidated the iterator.
    return;
  }
}

extern "C" CV_WS_EXPORT int32_t Isogram_Capabilities(const void *service, double *capabilities) {
  if (!service || !capabilities) return 0;
  std::memcpy(capabilities, static_cast<const IsogramService *>(service)->capabilities,
              sizeof(double) * CV_WS_ISO_CAPABILITY_COUNT);
  return 1;
}

// ---- Isochrones -------------------------------------------------------------------------

namespace cvws {

namespace {

// The factor turns a distance into the metres the request is made in: 5 with code 2 is sent as
// 5000. A code not listed, 4 included, takes the default factor.
double MetresPerServiceUnit(int code) {
  switch (code) {
    case 1: return 0.3048;
    case 2: return 1000.0;
    case 3: return 1.0;
    case 5: return 0.9144;
    default: return 1609.344;
  }
}

// Time goes out in seconds: 10 with unit 1001 is sent as 600, and 2 with unit 1002 as 7200.
// Another unit is taken as seconds already.
double SecondsPerTimeUnit(int unit) { return unit == 1001 ? 60.0 : unit == 1002 ? 3600.0 : 1.0; }

// The isochrone operation of the service's address: the address itself when it names one,
// else the car profile below it.
std::string IsochroneUrl(const std::string &base) {
  if (base.find("/v2/isochrones/") != std::string::npos) return base;
  std::string url = base;
  while (!url.empty() && url.back() == '/') url.pop_back();
  return url + "/v2/isochrones/driving-car";
}

}  // namespace

}  // namespace cvws

// Converts the bands to the server's units, posts the request, retries once after a login, and
// reads the answer into regions. The result belongs to the caller, who frees it with
// Isogram_ReleaseAnswer; null means failure.
extern "C" CV_WS_EXPORT void *Isogram_Regions(void *service, int32_t distance, int32_t unit, const double *values,
                                              int32_t bandCount, const double *points, int32_t pointCount,
                                              const char *options) {
  auto *s = static_cast<IsogramService *>(service);
  if (!s || !values || bandCount < 1 || !points || pointCount < 1) {
    StoreError(CV_WS_ERR_BAD_ARGUMENT, "isogram request", "");
    return nullptr;
  }
  const double factor = distance ? cvws::MetresPerServiceUnit(unit) : cvws::SecondsPerTimeUnit(unit);
  // The converted values are kept because ReadIsochroneAnswer finds a region's band by comparing
  // the "value" the server returns with them.
  std::vector<double> sent(static_cast<std::size_t>(bandCount));
  nlohmann::json body;
  body["locations"] = nlohmann::json::array();
  // The points array holds two numbers for each location, so 2 * pointCount in all.
  for (int32_t i = 0; i < pointCount; ++i) body["locations"].push_back({points[2 * i], points[2 * i + 1]});
  body["range"] = nlohmann::json::array();
  for (int32_t b = 0; b < bandCount; ++b) {
    sent[static_cast<std::size_t>(b)] = values[b] * factor;
    body["range"].push_back(sent[static_cast<std::size_t>(b)]);
  }
  body["range_type"] = distance ? "distance" : "time";
  if (distance) body["units"] = "m";
  // Merged after the request's own members, so an option of the same name replaces them. Text that
  // does not parse gives a discarded value, which is no object, and is passed over without an
  // error.
  if (options && *options) {
    const nlohmann::json extra = nlohmann::json::parse(options, nullptr, false);
    if (extra.is_object())
      for (auto it = extra.begin(); it != extra.end(); ++it) body[it.key()] = it.value();
  }
  // A copy, so that this service's login does not end up in the settings shared by the whole
  // client.
  cvws::HttpSettings http = s->client->http;
  http.user = s->user;
  http.password = s->password;
  const std::string url = cvws::IsochroneUrl(s->url);
  cvws::HttpAnswer answer;
  const std::string text = body.dump();
  bool posted = cvws::HttpPostJson(http, url, text, answer);
  // A server that wants a login: asked once through the authenticator, then sent again;
  // the service keeps the login for its later requests.
  if (!posted && answer.status == 401 && s->mayAsk && s->client->authenticate) {
    // Zero-filled, and the name is copied one short of the size, so the buffer stays terminated; a
    // name longer than 255 characters is cut. The authenticator receives the present user name as
    // its starting value.
    char user[256] = {}, password[256] = {};
    std::strncpy(user, s->user.c_str(), sizeof user - 1);
    if (s->client->authenticate(s->url.c_str(), user, sizeof user, password, sizeof password)) {
      // The new name is also what Isogram_CreateService compares from now on when it looks for a
      // service to share.
      s->user = user;
      s->password = password;
      http.user = user;
      http.password = password;
      ::ClearErrors();  // the refusal was answered
      posted = cvws::HttpPostJson(http, url, text, answer);
    }
    std::memset(password, 0, sizeof password);
  }
  std::fill(http.password.begin(), http.password.end(), '\0');
  if (!posted) return nullptr;
  // Owned here until release() hands it over, so a refused answer is freed on the early return.
  auto result = std::make_unique<cvws::IsogramAnswer>();
  std::string reason;
  if (!cvws::ReadIsochroneAnswer(answer.body, sent, pointCount, *result, reason)) {
    StoreError(CV_WS_ERR_BAD_ANSWER, url, reason);
    return nullptr;
  }
  return result.release();
}

extern "C" CV_WS_EXPORT int32_t Isogram_RegionCount(const void *answer) {
  return answer ? static_cast<int32_t>(static_cast<const cvws::IsogramAnswer *>(answer)->regions.size()) : 0;
}

// Any of the three outputs may be null when it is not wanted. An index out of range returns 0 and
// leaves them untouched.
extern "C" CV_WS_EXPORT int32_t Isogram_Region(const void *answer, int32_t region, int32_t *point, int32_t *band,
                                               int32_t *rings) {
  const auto *a = static_cast<const cvws::IsogramAnswer *>(answer);
  if (!a || region < 0 || region >= static_cast<int32_t>(a->regions.size())) return 0;
  const cvws::IsogramRegion &r = a->regions[static_cast<std::size_t>(region)];
  if (point) *point = r.point;
  if (band) *band = r.band;
  if (rings) *rings = static_cast<int32_t>(r.rings.size());
  return 1;
}

// The count is in points, not doubles: a ring stored as 10 doubles gives 5. The data stays owned
// by the answer and is valid until Isogram_ReleaseAnswer.
extern "C" CV_WS_EXPORT const double *Isogram_Ring(const void *answer, int32_t region, int32_t ring,
                                                   int32_t *count) {
  const auto *a = static_cast<const cvws::IsogramAnswer *>(answer);
  // Cleared before the checks, so a refused index leaves a count of 0 beside the null pointer.
  if (count) *count = 0;
  if (!a || region < 0 || region >= static_cast<int32_t>(a->regions.size())) return nullptr;
  const cvws::IsogramRegion &r = a->regions[static_cast<std::size_t>(region)];
  if (ring < 0 || ring >= static_cast<int32_t>(r.rings.size())) return nullptr;
  if (count) *count = static_cast<int32_t>(r.rings[static_cast<std::size_t>(ring)].size() / 2);
  return r.rings[static_cast<std::size_t>(ring)].data();
}

extern "C" CV_WS_EXPORT void Isogram_ReleaseAnswer(void *answer) { delete static_cast<cvws::IsogramAnswer *>(answer); }
