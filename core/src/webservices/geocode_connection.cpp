// Geocoding connections: opening one on a server, its settings, Set Connection's clauses
// and GeocodeInfo.
#include "webservices/geocode_connection.h"

#include <cstdio>
#include <cstring>

#include "foundation/error_stack.h"
#include "foundation/units.h"
#include "webservices/web_service_library.h"
#include "foundation/message_ids.h"
#include "webservices/geocode_calls.h"

namespace cv {

namespace {

constexpr double kMostOffsetMiles = 50.0;
constexpr int kUnitTextSize = 41;

// Option codes of Set Connection ... Geocode.
enum OptionCode : int {
  kOptMatchFirst = 1,
  kOptMatchLast = 7,
  kOptMatchAll = 8,
  kOptDictionary = 9,
  kOptBatchSize = 10,
  kOptFallbackGeographic = 11,
  kOptFallbackPostal = 12,
  kOptOffsetCenter = 13,
  kOptOffsetCenterUnits = 14,
  kOptOffsetEnd = 15,
  kOptOffsetEndUnits = 16,
  kOptMixedCase = 17,
  kOptMarkMultiple = 18,
  kOptPassThrough = 101,
};

// The clause values of Dictionary (1 all, 2 address, 3 user, 4 prefer address, 5 prefer
// user) and the settings' modes (0 all, 1 address, 2 prefer address, 3 prefer user, 4 user).
const int kDictionaryModeOfClause[6] = {-1, 0, 1, 4, 2, 3};
const int kDictionaryClauseOfMode[5] = {1, 2, 4, 5, 3};

void PostNoSuchConnection(std::int32_t number) {
  char text[32];
  std::snprintf(text, sizeof text, "%d", number);
  PostError(4, kMsgNoSuchConnection, "Geocode", text);
}

bool ValueFlag(const Value &v, bool *out) {
  if (v.tag == kTagLogical) {
    *out = v.u.logical != 0;
    return true;
  }
  double d = 0;
  if (!ValueToDouble(&v, &d)) return false;
  *out = d != 0;
  return true;
}

std::string OptionText(const Value &v) {
  if (!IsStringTag(v.tag)) return {};
  std::string s(static_cast<std::size_t>(ValueStringLength(&v)) + 1, '\0');
  CopyValueString(s.data(), &v, static_cast<int>(s.size()));
  s.resize(std::strlen(s.c_str()));
  return s;
}

}  // namespace

GeocodeServiceConnection::GeocodeServiceConnection(bool interactive)
    : ServiceConnection(kServiceGeocode), interactive_(interactive) {}

GeocodeServiceConnection::~GeocodeServiceConnection() {
  const GeocodeCalls *calls = GetGeocodeCalls();
  void *client = calls ? CreateGeocodeClient() : nullptr;
  if (settings_ && client) calls->releaseSettings(client, settings_);
  settings_ = nullptr;
  // The geocoder goes only with the last connection that holds it.
  if (geocoder_ && client && !AnyConnectionSharesService(*this)) calls->releaseGeocoder(client, geocoder_);
  geocoder_ = nullptr;
}

bool GeocodeServiceConnection::ReleaseBeforeClose() {
  const GeocodeCalls *calls = GetGeocodeCalls();
  void *client = calls ? CreateGeocodeClient() : nullptr;
  if (settings_ && client) calls->releaseSettings(client, settings_);
  settings_ = nullptr;
  return true;
}

bool GeocodeServiceConnection::SharesServiceWith(const ServiceConnection &other) const {
  if (other.Kind() != kServiceGeocode || &other == this) return false;
  return geocoder_ && static_cast<const GeocodeServiceConnection &>(other).geocoder_ == geocoder_;
}

bool GeocodeServiceConnection::Open(const char *url, const char *user, const char *password, bool ravelin) {
  void *client = CreateGeocodeClient();
  const GeocodeCalls *calls = client ? GetGeocodeCalls() : nullptr;
  if (!calls) {
    ReportConnectionErrors(ErrorMode());
    return false;
  }
  // Without a user no password goes anywhere.
  const char *u = ravelin && user && *user ? user : nullptr;
  const char *p = u ? password : nullptr;
  auto setAuthenticator = reinterpret_cast<CvWsSetAuthenticatorFn>(ResolveWebServiceEntry("GeocodeClient_SetAuthenticator"));
  // A connection that may not ask the user has no authenticator while its geocoder is made.
  if (ravelin && !Interactive() && setAuthenticator) setAuthenticator(client, nullptr);
  geocoder_ = calls->createGeocoder(client, url, u, p, kMostGeocodeBatchSize);
  if (ravelin && !Interactive() && setAuthenticator && GetRavelinAuthenticator())
    setAuthenticator(client, *static_cast<CvWsAuthenticateFn *>(GetRavelinAuthenticator()));
  if (!geocoder_) {
    ReportConnectionErrors(ErrorMode());
    return false;
  }
  std::int32_t limit = 0, least = 1;
  if (calls->geocoderLimits(geocoder_, &limit, &least)) {
    batchLimit_ = limit;
    minCandidates_ = least > 0 ? least : 1;
    if (limit > 0 && limit <= batchSize_) batchSize_ = limit;
  }
  return true;
}

void *GeocodeServiceConnection::Settings() {
  if (settings_) return settings_;
  void *client = CreateGeocodeClient();
  const GeocodeCalls *calls = client ? GetGeocodeCalls() : nullptr;
  if (calls) settings_ = calls->createSettings(client);
  if (!settings_) ReportConnectionErrors(ErrorMode());
  return settings_;
}

void GeocodeServiceConnection::ReplaceSettings(void *settings) {
  const GeocodeCalls *calls = GetGeocodeCalls();
  void *client = calls ? CreateGeocodeClient() : nullptr;
  if (settings_ && settings_ != settings && client) calls->releaseSettings(client, settings_);
  settings_ = settings;
}

bool GeocodeServiceConnection::SetBatchSize(int mode, std::int32_t size) {
  if (!CheckBatchSize(mode, size)) return false;
  batchSize_ = size;
  return true;
}

bool GeocodeServiceConnection::CheckBatchSize(int mode, std::int32_t size) const {
  const std::int32_t limit = batchLimit_ > 0 ? batchLimit_ : kMostGeocodeBatchSize;
  if (size < 1 || size > limit) {
    if (mode != kConnectionErrorsQuiet) {
      char most[32];
      std::snprintf(most, sizeof most, "%d", limit);
      PostError(4, kMsgBatchSize, most, nullptr);
      ShowPostedErrorsForMode(mode);
    }
    return false;
  }
  return true;
}

GeocodeServiceConnection *CreateGeocodeConnection(const char *url, const char *user, const char *password,
                                                  bool ravelin, bool interactive, int errorMode) {
  auto *c = new GeocodeServiceConnection(interactive);
  c->SetErrorMode(errorMode);
  if (!c->Open(url, user, password, ravelin) || !AddServiceConnection(c)) {
    delete c;
    return nullptr;
  }
  return c;
}

std::int32_t OpenGeocodeConnection(const char *url, const char *user, const char *password, bool ravelin,
                                   bool interactive) {
  if (!url || !*url) {
    PostError(4, kMsgNoServerAddress, nullptr, nullptr);
    return 0;
  }
  GeocodeServiceConnection *c =
      CreateGeocodeConnection(url, user, user ? password : nullptr, ravelin, interactive, kConnectionErrorsPost);
  return c ? c->Number() : 0;
}

GeocodeServiceConnection *GetGeocodeConnection(std::int32_t number) {
  ServiceConnection *c = FindServiceConnection(number);
  return c && c->Kind() == kServiceGeocode ? static_cast<GeocodeServiceConnection *>(c) : nullptr;
}

GeocodeServiceConnection *FindGeocodeConnectionByName(const char *name) {
  ServiceConnection *c = FindServiceConnectionByName(name);
  return c && c->Kind() == kServiceGeocode ? static_cast<GeocodeServiceConnection *>(c) : nullptr;
}

bool ValidateGeocodeBatchSize(int mode, std::int32_t size) {
  if (size >= 1 && size <= kMostGeocodeBatchSize) return true;
  if (mode != kConnectionErrorsQuiet) {
    char most[32];
    std::snprintf(most, sizeof most, "%d", kMostGeocodeBatchSize);
    PostError(4, kMsgBatchSize, most, nullptr);
    ShowPostedErrorsForMode(mode);
  }
  return false;
}

bool ValidateServiceDistanceLimit(int mode, double value, int unit) {
  if (!(value > 0)) {
    if (mode != kConnectionErrorsQuiet) {
      PostError(4, kMsgDistanceNotPositive, nullptr, nullptr);
      ShowPostedErrorsForMode(mode);
    }
    return false;
  }
  double miles = 0;
  ConvertUnits(&miles, kUnitMile, value, unit);
  if (miles <= kMostOffsetMiles) return true;
  if (mode != kConnectionErrorsQuiet) {
    // The limit in miles, or in kilometres for a metric unit.
    const bool metric = unit == kUnitKilometer || unit == kUnitMeter || unit == kUnitCentimeter || unit == kUnitMillimeter;
    const int limitUnit = metric ? kUnitKilometer : kUnitMile;
    double most = kMostOffsetMiles;
    if (metric) ConvertUnits(&most, kUnitKilometer, kMostOffsetMiles, kUnitMile);
    char unitName[64] = "", limitName[64] = "", a[160], b[160];
    UnitAbbreviation(unit, unitName, sizeof unitName);
    UnitAbbreviation(limitUnit, limitName, sizeof limitName);
    std::snprintf(a, sizeof a, "%g %s", value, unitName);
    std::snprintf(b, sizeof b, "%g %s", most, limitName);
    PostError(4, kMsgDistanceTooLarge, a, b);
    ShowPostedErrorsForMode(mode);
  }
  return false;
}

namespace {

// Goes through the settings: checking every one (apply false, nothing changed), or
// applying them all once they passed.
bool WalkOptions(GeocodeServiceConnection *c, void *settings, const GeocodeCalls *calls,
                 const std::vector<GeocodeOption> &options, bool apply) {
  bool haveCenter = false, haveEnd = false;
  double center = 0, end = 0;
  std::string passName;
  bool namePending = false;
  for (const GeocodeOption &o : options) {
    bool flag = false;
    double number = 0;
    if (o.code >= kOptMatchFirst && o.code <= kOptMatchAll) {
      if (!ValueFlag(o.value, &flag)) return false;
      const int first = o.code == kOptMatchAll ? kOptMatchFirst : o.code;
      const int last = o.code == kOptMatchAll ? kOptMatchLast : o.code;
      for (int item = first; item <= last; ++item)
        if (apply) calls->settingsSet(settings, item, flag ? 1 : 0, nullptr);
    } else if (o.code == kOptDictionary) {
      if (!ValueToDouble(&o.value, &number) || number < 1 || number > 5) return false;
      if (apply) calls->settingsSet(settings, CV_WS_SET_DICTIONARY, kDictionaryModeOfClause[static_cast<int>(number)], nullptr);
    } else if (o.code == kOptBatchSize) {
      std::int32_t size = 0;
      if (!ValueToLong(&o.value, &size)) return false;
      if (!(apply ? c->SetBatchSize(kConnectionErrorsPost, size) : c->CheckBatchSize(kConnectionErrorsPost, size)))
        return false;
    } else if (o.code == kOptFallbackGeographic || o.code == kOptFallbackPostal) {
      if (!ValueFlag(o.value, &flag)) return false;
      if (apply)
        calls->settingsSet(settings, o.code == kOptFallbackGeographic ? CV_WS_SET_FALLBACK_GEOGRAPHIC : CV_WS_SET_FALLBACK_POSTAL,
                         flag ? 1 : 0, nullptr);
    } else if (o.code == kOptOffsetCenter || o.code == kOptOffsetEnd) {
      if (!ValueToDouble(&o.value, &number)) return false;
      (o.code == kOptOffsetCenter ? haveCenter : haveEnd) = true;
      (o.code == kOptOffsetCenter ? center : end) = number;
    } else if (o.code == kOptOffsetCenterUnits || o.code == kOptOffsetEndUnits) {
      const bool isCenter = o.code == kOptOffsetCenterUnits;
      if (!(isCenter ? haveCenter : haveEnd)) return false;  // Units without its distance
      std::int16_t unit = 0;
      if (!ValueToShort(&o.value, &unit)) return false;
      const double value = isCenter ? center : end;
      if (!ValidateServiceDistanceLimit(kConnectionErrorsPost, value, unit)) return false;
      char keyword[kUnitTextSize] = "";
      UnitKeyword(unit, keyword, sizeof keyword);
      if (apply) calls->settingsSet(settings, isCenter ? CV_WS_SET_OFFSET_CENTER : CV_WS_SET_OFFSET_END, value, keyword);
    } else if (o.code == kOptMixedCase) {
      if (!ValueFlag(o.value, &flag)) return false;
      if (apply) calls->settingsSet(settings, CV_WS_SET_MIXED_CASE, flag ? 1 : 0, nullptr);
    } else if (o.code == kOptMarkMultiple) {
      if (!ValueFlag(o.value, &flag)) return false;
      if (apply) c->SetMarkMultiple(flag);
    } else if (o.code >= kOptPassThrough) {
      // Consecutive texts pair up: a name, then its value.
      if (!namePending) {
        passName = OptionText(o.value);
        namePending = true;
      } else {
        namePending = false;
        if (apply && !calls->passThroughAdd(settings, passName.c_str(), OptionText(o.value).c_str())) return false;
      }
    } else {
      return false;
    }
  }
  return true;
}

}  // namespace

// Every setting is checked before any is applied: a statement that fails changes nothing.
bool SetGeocodeConnectionOptions(std::int32_t number, const std::vector<GeocodeOption> &options) {
  GeocodeServiceConnection *c = GetGeocodeConnection(number);
  if (!c) {
    PostNoSuchConnection(number);
    return false;
  }
  void *settings = c->Settings();
  const GeocodeCalls *calls = GetGeocodeCalls();
  if (!settings || !calls) return false;
  return WalkOptions(c, settings, calls, options, false) && WalkOptions(c, settings, calls, options, true);
}

bool EvalGeocodeInfo(std::int32_t number, int code, Value *out, unsigned *errorId) {
  *errorId = 0;
  GeocodeServiceConnection *c = GetGeocodeConnection(number);
  if (!c) {
    *errorId = kMsgNoSuchConnection;
    return false;
  }
  auto integer = [&](std::int32_t n) {
    *out = Value{};
    out->tag = kTagInteger;
    out->u.integer = n;
    return true;
  };
  auto logical = [&](bool b) {
    *out = Value{};
    out->tag = kTagLogical;
    out->u.logical = b ? 1 : 0;
    return true;
  };
  switch (code) {
    case 10: return integer(c->BatchSize());
    case 18: return logical(c->MarkMultiple());
    case 19: return integer(c->Geocoded());
    case 20: return integer(c->NotGeocoded());
    case 21: return logical(c->Interrupted());
    case 22:
      if (c->BatchLimit() > 0) return integer(c->BatchLimit());
      return logical(false);
    default: break;
  }
  const bool known = (code >= 1 && code <= 7) || code == 9 || code == 11 || code == 12 || (code >= 13 && code <= 17) ||
                     code >= 100;
  if (!known) {
    *errorId = kMsgUnknownAttribute;
    return false;
  }
  void *settings = c->Settings();
  const GeocodeCalls *calls = GetGeocodeCalls();
  if (!settings || !calls) return false;
  double v = 0;
  char text[256] = "";
  if (code >= 1 && code <= 7) {
    calls->settingsGet(settings, code, &v, nullptr, 0);
    return logical(v != 0);
  }
  if (code == 9) {
    calls->settingsGet(settings, CV_WS_SET_DICTIONARY, &v, nullptr, 0);
    const int mode = static_cast<int>(v);
    *out = Value{};
    out->tag = kTagSmallInt;
    out->u.smallInt = static_cast<std::int16_t>(mode >= 0 && mode <= 4 ? kDictionaryClauseOfMode[mode] : 1);
    return true;
  }
  if (code == 11 || code == 12 || code == 17) {
    calls->settingsGet(settings, code == 11 ? CV_WS_SET_FALLBACK_GEOGRAPHIC : code == 12 ? CV_WS_SET_FALLBACK_POSTAL : CV_WS_SET_MIXED_CASE,
                       &v, nullptr, 0);
    return logical(v != 0);
  }
  if (code >= 13 && code <= 16) {
    calls->settingsGet(settings, code <= 14 ? CV_WS_SET_OFFSET_CENTER : CV_WS_SET_OFFSET_END, &v, text, kUnitTextSize);
    if (code == 13 || code == 15) return SetValueFromDouble(v, kTagFloat, out) != 0;
    return MakeValue(out, kTagChar, text) != 0;
  }
  const std::int32_t pairs = calls->passThroughCount(settings);
  if (code == 100) return integer(pairs * 2);
  const int n = code - 100;  // 1 the first name, 2 its value, ...
  if (n < 1 || n > pairs * 2) {
    *errorId = kMsgUnknownAttribute;
    return false;
  }
  char name[256] = "", value[256] = "";
  calls->passThroughGet(settings, (n - 1) / 2, name, sizeof name, value, sizeof value);
  return MakeValue(out, kTagChar, n % 2 ? name : value) != 0;
}

void ShutdownGeocodeConnections() { ShutdownServiceConnections(); }

}  // namespace cv
