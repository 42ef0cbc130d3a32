// The geocoding client: the factory object the program keeps, its geocoders (one per server
// and login, shared), settings, requests and responses. A request's addresses are sent one
// exchange each, several at a time over kept-alive connections (ws_http).
#include <algorithm>
#include <cstring>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/webservice/web_service_abi.h"
#include "ws_client_base.h"
#include "ws_errors.h"
#include "ws_geocode_answer.h"
#include "ws_country_table.h"
#include "ws_http.h"

#include <nlohmann/json.hpp>

namespace cvws {

namespace {

// The program works through opaque handles: a client owns its geocoders, while settings,
// addresses, requests and responses are separate heap objects. Settings are copied into a request
// and addresses are moved into it. Geocode_Geocode turns each address into one URL, fetches them
// as a group and reads each body into the result slot with the same index, which the reading
// functions then look up by address and candidate number. The client must outlive its geocoders,
// since they read its HTTP settings and authenticator at each call. Failures show as null, 0 or
// -1, on several paths with an entry in the error store.
constexpr int kMostCandidates = 50;  // the protocol's own ceiling on limit=

// Candidates asked per address: a negative count asks for all the protocol gives.
int AskedCandidates(int candidates) {
  // -1 gives 50, 0 gives 1, 12 stays 12 and 80 gives 50. The URL and the reading of the answer
  // both use this, so they agree on the cut.
  return candidates < 0 ? kMostCandidates : std::max(1, std::min(kMostCandidates, candidates));
}
// Equal to the size of GeocodeCandidate::fields, so one CV_WS_FIELD_* index fits both arrays; a
// higher field number needs both enlarged.
constexpr int kFieldCount = 14;
constexpr const char *kWgs84 = "corvane:coordsys Earth Projection 1, 104";

struct Geocoder;

// Geocoders are held by unique_ptr because their raw addresses are given out as handles: the
// vector may grow and move its elements without moving the geocoders themselves.
struct GeocodeClient : ClientBase {
  GeocodeClient() : ClientBase(ClientKind::kGeocode) {}
  CvWsAuthenticateFn authenticate = nullptr;
  std::vector<std::unique_ptr<Geocoder>> geocoders;
};

// One entry per address and user, counted by `references`. `client` points back to the owner and
// is not owned here.
struct Geocoder {
  GeocodeClient *client = nullptr;
  std::string url, user, password;
  int limit = 500;
  int references = 0;
  bool mayAsk = false;  // made while the client had an authenticator: it may ask for a login
  std::string description;  // from the server's last status answer
};

struct Offset {
  double value = 0;
  std::string unit = "mi";
};

// A plain value type, so copying it copies the pass-through list as well. The search URL is shaped
// by `candidates` and `passThrough`.
struct Settings {
  bool match[8] = {true, true, true, true, true, true, true, true};  // 1..7
  int dictionary = 0;
  bool fallbackGeographic = true, fallbackPostal = true;
  Offset centre, end;
  bool mixedCase = true;
  int candidates = 1;
  bool closeMatches = false;
  std::vector<std::pair<std::string, std::string>> passThrough;
};

struct Address {
  std::string fields[kFieldCount];
};

struct Request {
  Settings settings;
  std::vector<Address> addresses;
};

// `answered` tells a server that found nothing (true, empty list) from an exchange or answer that
// failed (false).
struct AddressResult {
  bool answered = false;
  std::vector<GeocodeCandidate> candidates;
};

struct Response {
  std::vector<AddressResult> results;
};

// Cuts to size - 1 bytes and always terminates: "London" into 5 bytes gives "Lond". A null buffer
// or a size of 0 writes nothing, so callers can leave out texts they don't want.
void Copy(const std::string &text, char *out, int32_t size) {
  if (!out || size <= 0) return;
  const std::size_t n = std::min<std::size_t>(text.size(), static_cast<std::size_t>(size - 1));
  std::memcpy(out, text.data(), n);
  out[n] = '\0';
}

// The separator goes before the new part, and only between two non-empty texts, so missing fields
// leave no stray commas.
void Join(std::string &to, const std::string &part, const char *separator) {
  if (part.empty()) return;
  if (!to.empty()) to += separator;
  to += part;
}

// Starts with '&', so the query must already hold a parameter. The name goes in unescaped and must
// be a plain literal; an empty value leaves the parameter out.
void Param(std::string &query, const char *name, const std::string &value) {
  if (value.empty()) return;
  query += '&';
  query += name;
  query += '=';
  query += UrlEscape(value);
}

// The search address of one address: structured when the protocol has a parameter for every
// field given, else one free-form text.
std::string SearchUrl(const Geocoder &g, const Settings &s, const Address &a) {
  std::string base = g.url;
  while (!base.empty() && base.back() == '/') base.pop_back();
  if (base.size() < 7 || base.compare(base.size() - 7, 7, "/search") != 0) base += "/search";
  const int limit = AskedCandidates(s.candidates);
  std::string query = "format=jsonv2&addressdetails=1&limit=" + std::to_string(limit);
  const auto &f = a.fields;
  // The text "NoCountryCode" stands for no country and must not reach the server as a name.
  const std::string country = f[CV_WS_FIELD_COUNTRY] == "NoCountryCode" ? "" : f[CV_WS_FIELD_COUNTRY];
  std::string postal = f[CV_WS_FIELD_POSTAL_CODE];
  if (!postal.empty() && !f[CV_WS_FIELD_SECONDARY_POSTAL_CODE].empty()) postal += "-" + f[CV_WS_FIELD_SECONDARY_POSTAL_CODE];
  // A place name, an intersecting street or a municipality subdivision has no parameter in the
  // structured form, so any of them switches the whole address to free text. "City Hall", "Main
  // St" and "Oak Ave" as intersecting street give "City Hall, Main St & Oak Ave".
  if (!f[CV_WS_FIELD_PLACE_NAME].empty() || !f[CV_WS_FIELD_INTERSECTING_STREET].empty() ||
      !f[CV_WS_FIELD_MUNICIPALITY_SUBDIVISION].empty()) {
    std::string street = f[CV_WS_FIELD_STREET];
    if (!f[CV_WS_FIELD_INTERSECTING_STREET].empty()) street += " & " + f[CV_WS_FIELD_INTERSECTING_STREET];
    std::string q;
    Join(q, f[CV_WS_FIELD_PLACE_NAME], ", ");
    Join(q, street, ", ");
    Join(q, f[CV_WS_FIELD_STREET2], ", ");
    Join(q, f[CV_WS_FIELD_MUNICIPALITY_SUBDIVISION], ", ");
    Join(q, f[CV_WS_FIELD_MUNICIPALITY], ", ");
    Join(q, f[CV_WS_FIELD_COUNTRY_SECONDARY_SUBDIVISION], ", ");
    Join(q, f[CV_WS_FIELD_COUNTRY_SUBDIVISION], ", ");
    // A space instead of a comma keeps the code beside the subdivision, as in "IL 60601".
    Join(q, postal, " ");
    Join(q, country, ", ");
    Param(query, "q", q);
  } else {
    std::string street = f[CV_WS_FIELD_STREET];
    Join(street, f[CV_WS_FIELD_STREET2], " ");
    Param(query, "street", street);
    Param(query, "city", f[CV_WS_FIELD_MUNICIPALITY]);
    Param(query, "county", f[CV_WS_FIELD_COUNTRY_SECONDARY_SUBDIVISION]);
    Param(query, "state", f[CV_WS_FIELD_COUNTRY_SUBDIVISION]);
    Param(query, "postalcode", postal);
    Param(query, "country", country);
  }
  // Extra parameters come last, in the order they were added, with name and value both escaped. An
  // empty value is still sent, as "name=".
  for (const auto &p : s.passThrough) {
    if (p.first.empty()) continue;
    query += '&' + UrlEscape(p.first) + '=' + UrlEscape(p.second);
  }
  return base + "?" + query;
}

// Declared ahead because Geocode_CreateGeocoder needs it before its definition near the end.
std::string StatusUrl(const std::string &url);

bool Valid(const Response *r, int32_t address) {
  return r && address >= 0 && static_cast<std::size_t>(address) < r->results.size();
}

// The one gate for reading a candidate: a null response, an index out of range or an unanswered
// address all give null. Negative indexes are refused before the cast to size_t would turn them
// into huge ones. The pointer lives as long as the response.
const GeocodeCandidate *Candidate(const void *response, int32_t address, int32_t candidate) {
  const auto *r = static_cast<const Response *>(response);
  if (!Valid(r, address)) return nullptr;
  const AddressResult &a = r->results[static_cast<std::size_t>(address)];
  if (!a.answered || candidate < 0 || static_cast<std::size_t>(candidate) >= a.candidates.size()) return nullptr;
  return &a.candidates[static_cast<std::size_t>(candidate)];
}

}  // namespace

}  // namespace cvws

using namespace cvws;

extern "C" void *GeocodeClientFactory_Create(const char *supportFile) {
  // The nothrow form turns lack of memory into a null result and a stored error rather than an
  // exception leaving a C function.
  auto *c = new (std::nothrow) GeocodeClient();
  if (!c) {
    StoreError(CV_WS_ERR_NO_MEMORY, "", "");
    return nullptr;
  }
  c->supportFile = supportFile ? supportFile : "";
  return c;
}

// Takes the address of the handle so that it can be set to null. The client's geocoders go with it
// whatever their reference counts, so their handles are dead afterwards.
extern "C" void GeocodeClientFactory_Destroy(void **object) {
  if (!object) return;
  delete static_cast<GeocodeClient *>(*object);
  *object = nullptr;
}

// Set this before making geocoders: each notes at its creation whether an authenticator was there,
// and one made without it won't ask for a login during a search.
extern "C" CV_WS_EXPORT void GeocodeClient_SetAuthenticator(void *client, CvWsAuthenticateFn authenticate) {
  if (client) static_cast<GeocodeClient *>(client)->authenticate = authenticate;
}

extern "C" CV_WS_EXPORT void *Geocode_CreateGeocoder(void *client, const char *url, const char *user,
                                                     const char *password, int32_t limit) {
  auto *c = static_cast<GeocodeClient *>(client);
  if (!c || !url || !*url) {
    StoreError(CV_WS_ERR_BAD_ARGUMENT, "server address", "");
    return nullptr;
  }
  if (std::strncmp(url, "http://", 7) != 0 && std::strncmp(url, "https://", 8) != 0) {
    StoreError(CV_WS_ERR_BAD_ARGUMENT, url, "not an http or https address");
    return nullptr;
  }
  const std::string u = user ? user : "";
  for (auto &g : c->geocoders) {
    if (g->url == url && g->user == u) {
      ++g->references;
      return g.get();
    }
  }
  auto g = std::make_unique<Geocoder>();
  g->client = c;
  g->url = url;
  g->user = u;
  g->password = u.empty() || !password ? "" : password;
  g->limit = limit > 0 ? limit : 500;
  g->references = 1;
  g->mayAsk = c->authenticate != nullptr;
  // A new geocoder proves its server first: its status page must answer, through the
  // login it wants.
  if (!ProveServer(c->http, StatusUrl(g->url), g->url, c->authenticate, g->user, g->password)) {
    // The geocoder has not joined the client's list yet, so a failed one can't be found by a later
    // call. It is freed on return, after its password has been overwritten.
    std::fill(g->password.begin(), g->password.end(), '\0');
    return nullptr;
  }
  c->geocoders.push_back(std::move(g));
  // `g` is empty after the move, so the handle is taken from the list.
  return c->geocoders.back().get();
}

extern "C" CV_WS_EXPORT void Geocode_ReleaseGeocoder(void *client, void *geocoder) {
  auto *c = static_cast<GeocodeClient *>(client);
  if (!c || !geocoder) return;
  // The handle is only compared with the list, not followed, so one already released and erased is
  // ignored as long as no newer geocoder has its address.
  for (auto it = c->geocoders.begin(); it != c->geocoders.end(); ++it) {
    if (it->get() != geocoder) continue;
    if (--(*it)->references <= 0) {
      std::fill((*it)->password.begin(), (*it)->password.end(), '\0');
      c->geocoders.erase(it);
    }
    // Leaving at once matters, because erase has invalidated the iterator the loop would advance.
    return;
  }
}

extern "C" CV_WS_EXPORT int32_t Geocode_GeocoderLimits(void *geocoder, int32_t *batchLimit, int32_t *minCandidates) {
  if (!geocoder) return 0;
  if (batchLimit) *batchLimit = static_cast<Geocoder *>(geocoder)->limit;
  // Two at least: an answer is clean only when the service knows one place for it.
  if (minCandidates) *minCandidates = 2;
  return 1;
}

extern "C" CV_WS_EXPORT void *Geocode_CreateSettings(void *) { return new (std::nothrow) Settings(); }

extern "C" CV_WS_EXPORT void *Geocode_CloneSettings(void *, const void *settings) {
  if (!settings) return nullptr;
  return new (std::nothrow) Settings(*static_cast<const Settings *>(settings));
}

extern "C" CV_WS_EXPORT void Geocode_ReleaseSettings(void *, void *settings) { delete static_cast<Settings *>(settings); }

// Every value comes back as a number, switches as 0 or 1. The text is emptied first and filled
// only for the two offsets, with their unit. An unknown item returns 0 and leaves `number` as it
// was.
extern "C" CV_WS_EXPORT int32_t Geocode_SettingsGet(const void *settings, int32_t item, double *number, char *text,
                                                    int32_t textSize) {
  const auto *s = static_cast<const Settings *>(settings);
  if (!s) return 0;
  double v = 0;
  if (text && textSize > 0) text[0] = '\0';
  // The item number is used directly as the index into `match`, so these constants must stay
  // consecutive and within 1 to 7.
  if (item >= CV_WS_SET_MATCH_STREET_NAME && item <= CV_WS_SET_MATCH_POSTAL_CODE) v = s->match[item];
  else if (item == CV_WS_SET_DICTIONARY) v = s->dictionary;
  else if (item == CV_WS_SET_FALLBACK_GEOGRAPHIC) v = s->fallbackGeographic;
  else if (item == CV_WS_SET_FALLBACK_POSTAL) v = s->fallbackPostal;
  else if (item == CV_WS_SET_OFFSET_CENTER || item == CV_WS_SET_OFFSET_END) {
    const Offset &o = item == CV_WS_SET_OFFSET_CENTER ? s->centre : s->end;
    v = o.value;
    Copy(o.unit, text, textSize);
  } else if (item == CV_WS_SET_MIXED_CASE) v = s->mixedCase;
  else if (item == CV_WS_SET_CANDIDATES) v = s->candidates;
  else if (item == CV_WS_SET_CLOSE_MATCHES) v = s->closeMatches;
  else return 0;
  if (number) *number = v;
  return 1;
}

// Mirrors Geocode_SettingsGet, so a new item needs a branch in both. Switches are on for any
// non-zero number, and whole-number items drop the fraction, so 3.9 is stored as 3.
extern "C" CV_WS_EXPORT int32_t Geocode_SettingsSet(void *settings, int32_t item, double number, const char *text) {
  auto *s = static_cast<Settings *>(settings);
  if (!s) return 0;
  if (item >= CV_WS_SET_MATCH_STREET_NAME && item <= CV_WS_SET_MATCH_POSTAL_CODE) s->match[item] = number != 0;
  else if (item == CV_WS_SET_DICTIONARY) s->dictionary = static_cast<int>(number);
  else if (item == CV_WS_SET_FALLBACK_GEOGRAPHIC) s->fallbackGeographic = number != 0;
  else if (item == CV_WS_SET_FALLBACK_POSTAL) s->fallbackPostal = number != 0;
  else if (item == CV_WS_SET_OFFSET_CENTER || item == CV_WS_SET_OFFSET_END) {
    Offset &o = item == CV_WS_SET_OFFSET_CENTER ? s->centre : s->end;
    o.value = number;
    // The unit is cut to 40 bytes. A null text stores an empty unit, not the initial "mi".
    o.unit = text ? std::string(text).substr(0, 40) : "";
  } else if (item == CV_WS_SET_MIXED_CASE) s->mixedCase = number != 0;
  else if (item == CV_WS_SET_CANDIDATES) s->candidates = static_cast<int>(number);
  else if (item == CV_WS_SET_CLOSE_MATCHES) s->closeMatches = number != 0;
  else return 0;
  return 1;
}

// Appends without looking for the name, so adding it twice sends it twice.
extern "C" CV_WS_EXPORT int32_t Geocode_SettingsAddPassThrough(void *settings, const char *name, const char *value) {
  auto *s = static_cast<Settings *>(settings);
  if (!s || !name) return 0;
  s->passThrough.emplace_back(name, value ? value : "");
  return 1;
}

extern "C" CV_WS_EXPORT int32_t Geocode_SettingsPassThroughCount(const void *settings) {
  const auto *s = static_cast<const Settings *>(settings);
  return s ? static_cast<int32_t>(s->passThrough.size()) : 0;
}

extern "C" CV_WS_EXPORT int32_t Geocode_SettingsPassThrough(const void *settings, int32_t index, char *name,
                                                            int32_t nameSize, char *value, int32_t valueSize) {
  const auto *s = static_cast<const Settings *>(settings);
  if (!s || index < 0 || static_cast<std::size_t>(index) >= s->passThrough.size()) return 0;
  Copy(s->passThrough[static_cast<std::size_t>(index)].first, name, nameSize);
  Copy(s->passThrough[static_cast<std::size_t>(index)].second, value, valueSize);
  return 1;
}

// The settings are copied, so changing or releasing them later does not touch the request. Null
// leaves the defaults.
extern "C" CV_WS_EXPORT void *Geocode_CreateRequest(void *, const void *settings) {
  auto *r = new (std::nothrow) Request();
  if (r && settings) r->settings = *static_cast<const Settings *>(settings);
  return r;
}

extern "C" CV_WS_EXPORT void Geocode_ReleaseRequest(void *, void *request) { delete static_cast<Request *>(request); }

extern "C" CV_WS_EXPORT void *Geocode_CreateAddress(void *, const char *country) {
  auto *a = new (std::nothrow) Address();
  if (a) a->fields[CV_WS_FIELD_COUNTRY] = country ? country : "";
  return a;
}

// Only the fields from country to intersecting street can be set. A null text empties the field.
extern "C" CV_WS_EXPORT int32_t Geocode_AddressSet(void *address, int32_t field, const char *text) {
  auto *a = static_cast<Address *>(address);
  if (!a || field < CV_WS_FIELD_COUNTRY || field > CV_WS_FIELD_INTERSECTING_STREET) return 0;
  a->fields[field] = text ? text : "";
  return 1;
}

// Takes ownership of the address in every case: it is freed here even when the request is null, so
// the caller must not use the handle again.
extern "C" CV_WS_EXPORT int32_t Geocode_RequestAddAddress(void *request, void *address) {
  std::unique_ptr<Address> a(static_cast<Address *>(address));
  auto *r = static_cast<Request *>(request);
  if (!r || !a) return 0;
  r->addresses.push_back(std::move(*a));
  return 1;
}

// The request is only read, so it can be sent again. The geocoder can change: a login obtained on
// the way is kept in it.
extern "C" CV_WS_EXPORT void *Geocode_Geocode(void *geocoder, void *request) {
  auto *g = static_cast<Geocoder *>(geocoder);
  auto *r = static_cast<Request *>(request);
  if (!g || !r) {
    StoreError(CV_WS_ERR_BAD_ARGUMENT, "geocode", "");
    return nullptr;
  }
  // The limit counts addresses in one call, not candidates: at 500, a request with 501 is refused
  // before anything is sent.
  if (static_cast<int>(r->addresses.size()) > g->limit) {
    StoreError(CV_WS_ERR_BAD_ARGUMENT, g->url, "more addresses than the geocoder takes at once");
    return nullptr;
  }
  std::vector<std::string> urls;
  urls.reserve(r->addresses.size());
  for (const Address &a : r->addresses) urls.push_back(SearchUrl(*g, r->settings, a));
  // A copy of the client's settings, so this geocoder's login does not leak into its siblings'
  // exchanges.
  HttpSettings http = g->client->http;
  http.user = g->user;
  http.password = g->password;
  std::vector<HttpAnswer> answers;
  HttpGetAll(http, urls, answers);
  // A server that wants a login: asked once through the authenticator, then sent again.
  bool refused = false;
  // One 401 is enough to ask, and however many there are, the authenticator is called once per
  // request.
  for (const HttpAnswer &a : answers) refused = refused || a.status == 401;
  if (refused && g->mayAsk && g->client->authenticate) {
    char user[256] = {}, password[256] = {};
    // The current user is offered as a starting value. The zeroed buffer and the size less one
    // keep it terminated, with room for 255 characters.
    std::strncpy(user, g->user.c_str(), sizeof user - 1);
    if (g->client->authenticate(g->url.c_str(), user, sizeof user, password, sizeof password)) {
      // Later calls start with the new login. Geocode_CreateGeocoder also compares this field, so
      // sharing goes by the new user from now on.
      g->user = user;
      g->password = password;
      http.user = user;
      http.password = password;
      std::vector<std::string> again;
      std::vector<std::size_t> which;
      // Only the refused addresses are sent again, and `which` remembers their slots. With
      // statuses 200, 401, 401 it holds 1 and 2, so the first new answer replaces slot 1 and the
      // good slot 0 stays.
      for (std::size_t i = 0; i < answers.size(); ++i)
        if (answers[i].status == 401) again.push_back(urls[i]), which.push_back(i);
      std::vector<HttpAnswer> second;
      HttpGetAll(http, again, second);
      for (std::size_t k = 0; k < which.size(); ++k) answers[which[k]] = std::move(second[k]);
    }
    std::memset(password, 0, sizeof password);
  }
  auto response = std::make_unique<Response>();
  response->results.resize(answers.size());
  // A request without addresses counts as answered and gives an empty response, not null.
  bool anyAnswered = answers.empty();
  const int limit = AskedCandidates(r->settings.candidates);
  for (std::size_t i = 0; i < answers.size(); ++i) {
    // A failed exchange leaves its slot unanswered and the others go on, so the result indexes
    // still match the request's addresses.
    if (!answers[i].ok) continue;
    std::string reason;
    AddressResult &result = response->results[i];
    if (!ReadGeocodeAnswer(answers[i].body, limit, result.candidates, reason)) {
      StoreError(CV_WS_ERR_BAD_ANSWER, urls[i], reason);
      continue;
    }
    result.answered = true;
    anyAnswered = true;
  }
  // Null only when there were addresses and not one gave a readable answer. A partial success
  // returns a response, and the caller finds the gaps through Geocode_CandidateCount.
  if (!anyAnswered) return nullptr;
  return response.release();
}

extern "C" CV_WS_EXPORT int32_t Geocode_ResponseCount(const void *response) {
  const auto *r = static_cast<const Response *>(response);
  return r ? static_cast<int32_t>(r->results.size()) : 0;
}

// 0 means the server answered and knows no such place; -1 means a bad index or an address without
// a readable answer.
extern "C" CV_WS_EXPORT int32_t Geocode_CandidateCount(const void *response, int32_t address) {
  const auto *r = static_cast<const Response *>(response);
  if (!Valid(r, address) || !r->results[static_cast<std::size_t>(address)].answered) return -1;
  return static_cast<int32_t>(r->results[static_cast<std::size_t>(address)].candidates.size());
}

// This tells something only when at least two candidates were asked for. With `candidates` at 1
// the answer is cut to one, and an ambiguous address would look clean too.
extern "C" CV_WS_EXPORT int32_t Geocode_CleanMatch(const void *response, int32_t address) {
  return Geocode_CandidateCount(response, address) == 1 ? 1 : 0;
}

extern "C" CV_WS_EXPORT int32_t Geocode_CandidateLocation(const void *response, int32_t address, int32_t candidate,
                                                          double *x, double *y, char *coordsys, int32_t size) {
  const GeocodeCandidate *c = Candidate(response, address, candidate);
  // Passing no `coordsys` buffer makes the call a mere test for a location, which stores no error.
  if (!c || !c->located) {
    // Asked for the point itself (not whether there is one): the caller will report it.
    if (coordsys && size > 0) StoreError(CV_WS_ERR_BAD_ANSWER, "candidate", "no coordinates");
    return 0;
  }
  if (x) *x = c->x;
  if (y) *y = c->y;
  Copy(kWgs84, coordsys, size);
  return 1;
}

extern "C" CV_WS_EXPORT int32_t Geocode_CandidateField(const void *response, int32_t address, int32_t candidate,
                                                       int32_t field, const char *key, char *text, int32_t size) {
  if (text && size > 0) text[0] = '\0';
  const GeocodeCandidate *c = Candidate(response, address, candidate);
  if (!c) return 0;
  // Attributes are looked up by the server's own key. An unknown key still returns 1 with empty
  // text, so 0 is left for a bad candidate, a null key or a field out of range.
  if (field == CV_WS_FIELD_ATTRIBUTE) {
    if (!key) return 0;
    auto it = c->attributes.find(key);
    Copy(it == c->attributes.end() ? std::string() : it->second, text, size);
    return 1;
  }
  if (field < CV_WS_FIELD_COUNTRY || field > CV_WS_FIELD_RESULT_CODE) return 0;
  Copy(c->fields[field], text, size);
  return 1;
}

extern "C" CV_WS_EXPORT void Geocode_ReleaseResponse(void *, void *response) { delete static_cast<Response *>(response); }

namespace cvws {

namespace {

// The geocode kinds every country is served with: address, postal code, geographic.
constexpr int32_t kServedKinds[] = {0, 1, 4};

void CopyText(const std::string &text, char *out, int32_t size) {
  if (!out || size <= 0) return;
  const std::size_t n = std::min(text.size(), static_cast<std::size_t>(size - 1));
  std::memcpy(out, text.data(), n);
  out[n] = '\0';
}

// The status address beside the search one: ".../status?format=json".
std::string StatusUrl(const std::string &url) {
  std::string base = url;
  while (!base.empty() && base.back() == '/') base.pop_back();
  if (base.size() >= 7 && base.compare(base.size() - 7, 7, "/search") == 0) base.resize(base.size() - 7);
  return base + "/status?format=json";
}

// The status answer read into one line: its message, the software's version and the age
// of its data. False, with the reason, when it is no status or says the server is not well.
bool ReadStatus(const std::string &body, std::string &description, std::string &reason) {
  const nlohmann::json j = nlohmann::json::parse(body, nullptr, false);
  if (j.is_discarded() || !j.is_object()) {
    reason = "the status answer is not a JSON object";
    return false;
  }
  // A missing key reads as empty text, and a value that is not a string is given as its JSON text,
  // so the number 7 becomes "7".
  auto text = [&j](const char *key) {
    const auto it = j.find(key);
    if (it == j.end()) return std::string();
    return it->is_string() ? it->get<std::string>() : it->dump();
  };
  const auto status = j.find("status");
  if (status == j.end() || !status->is_number_integer()) {
    reason = "the status answer has no status";
    return false;
  }
  // Only 0 counts as well. Otherwise the server's message is the reason, or, when it has none, a
  // text such as "status 700".
  if (status->get<long>() != 0) {
    reason = text("message");
    if (reason.empty()) reason = "status " + status->dump();
    return false;
  }
  description = text("message");
  if (description.empty()) description = "OK";
  if (const std::string v = text("software_version"); !v.empty()) description += "; software " + v;
  if (const std::string d = text("data_updated"); !d.empty()) description += "; data of " + d;
  return true;
}

}  // namespace

}  // namespace cvws

// Asks the server anew at each call, with the stored login and without the authenticator, and
// refreshes the description on success. -1 is a failure, 0 a kind that is not served.
extern "C" CV_WS_EXPORT int32_t Geocode_GeocoderCountries(void *geocoder, int32_t kind) {
  auto *g = static_cast<Geocoder *>(geocoder);
  if (!g) {
    StoreError(CV_WS_ERR_BAD_ARGUMENT, "geocoder", "");
    return -1;
  }
  const std::string url = StatusUrl(g->url);
  HttpSettings http = g->client->http;
  http.user = g->user;
  http.password = g->password;
  HttpAnswer answer;
  std::string reason;
  if (!HttpGet(http, url, answer)) return -1;  // the exchange's error is stored
  // The description is written only once the status has proved good, so a failure keeps the
  // previous one.
  if (!ReadStatus(answer.body, g->description, reason)) {
    StoreError(CV_WS_ERR_BAD_ANSWER, url.c_str(), reason.c_str());
    return -1;
  }
  // The open geocoder serves every country with each of the kinds.
  bool served = false;
  for (int32_t k : kServedKinds) served = served || k == kind;
  // The same table size bounds the index of Geocode_GeocoderCountry, so the caller can loop from 0
  // to this count.
  return served ? static_cast<int32_t>(std::size(kCountryTable)) : 0;
}

// Returns the full length even when the text was cut, so the caller can retry with that length
// plus one. It is empty until Geocode_GeocoderCountries has succeeded once.
extern "C" CV_WS_EXPORT int32_t Geocode_GeocoderDescription(const void *geocoder, char *text, int32_t size) {
  const auto *g = static_cast<const Geocoder *>(geocoder);
  const std::string d = g ? g->description : std::string();
  CopyText(d, text, size);
  return static_cast<int32_t>(d.size());
}

// The two code buffers come without a size and must hold at least 3 and 4 bytes; either may be
// null.
extern "C" CV_WS_EXPORT int32_t Geocode_GeocoderCountry(const void *geocoder, int32_t index, char *name,
                                                        int32_t nameSize, char *alpha2, char *alpha3, int32_t *kinds,
                                                        int32_t most) {
  if (!geocoder || index < 0 || index >= static_cast<int32_t>(std::size(kCountryTable))) return -1;
  const CountryRow &c = kCountryTable[index];
  CopyText(c.name, name, nameSize);
  CopyText(c.alpha2, alpha2, 3);
  CopyText(c.alpha3, alpha3, 4);
  // Writes no more than `most` kinds but returns how many there are: with `most` at 2 it stores 0
  // and 1 and returns 3.
  for (int32_t i = 0; kinds && i < most && i < static_cast<int32_t>(std::size(kServedKinds)); ++i) kinds[i] = kServedKinds[i];
  return static_cast<int32_t>(std::size(kServedKinds));
}
