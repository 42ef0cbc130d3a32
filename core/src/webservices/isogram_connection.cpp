// Isogram connections (isogram_connection.h): the service made through the routing client,
// the settings, the checks against the service's limits, Set Connection and IsogramInfo.
#include "webservices/isogram_connection.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "foundation/error_stack.h"
#include "foundation/message_ids.h"
#include "platform/webservice/web_service_abi.h"
#include "foundation/units.h"
#include "webservices/web_service_library.h"

namespace cv {

namespace {

// This ceiling is fixed here: ValidateAmbientSpeed holds speeds against it, and no value read from
// the service's capabilities changes it.
constexpr double kMostMilesPerHour = 150.0;
constexpr int kUnitTextSize = 41;

// Metres in one unit of the distance codes 1..5 and in one mile.
double InchesPer(int unit) { return unit >= 0 && unit < kUnitCount ? UnitTable[unit].factor : 0; }

// Any code other than minute or hour counts as one second, so an unknown time unit passes without
// an error.
double SecondsIn(int timeUnit) {
  return timeUnit == kTimeMinute ? 60.0 : timeUnit == kTimeHour ? 3600.0 : 1.0;
}

// Decides which family a value stays in: SetSpeed picks metres or feet by it, and ValidateDistance
// picks kilometres or miles for its message.
bool Metric(int unit) {
  return unit == kUnitKilometer || unit == kUnitMillimeter || unit == kUnitCentimeter || unit == kUnitMeter;
}

std::string DistanceName(int unit) {
  char text[kUnitTextSize] = "";
  UnitName(unit, text, sizeof text);
  return text;
}

// The cast is unchecked, so Fn has to be the signature that belongs to this entry name. Callers
// test the result for null before they call through it.
template <typename Fn>
Fn Entry(const char *name) {
  return reinterpret_cast<Fn>(ResolveWebServiceEntry(name));
}

// A logical is read directly; any other type counts as true when it converts to a nonzero number.
// A value that cannot be converted reads as false.
bool FlagOf(const Value &v) {
  if (v.tag == kTagLogical) return v.u.logical != 0;
  double d = 0;
  return ValueToDouble(&v, &d) && d != 0;
}

double NumberOf(const Value &v) {
  double d = 0;
  ValueToDouble(&v, &d);
  return d;
}

}  // namespace

// ---- Speeds and units ---------------------------------------------------------------------

void IsogramSpeed::SetSpeed(double value, int distanceUnit, int timeUnit) {
  // The user's triple is kept exactly as given, because IsogramInfo reports it back; only the
  // service pair below may be converted.
  userValue = value;
  userUnit = static_cast<std::int16_t>(distanceUnit);
  userTimeUnit = timeUnit;
  if (timeUnit == kTimeSecond && (distanceUnit == kUnitFoot || distanceUnit == kUnitMeter)) {
    serviceValue = value;
    serviceCode = distanceUnit == kUnitFoot ? kSpeedFeetPerSecond : kSpeedMetresPerSecond;
  } else if (timeUnit == kTimeHour && (distanceUnit == kUnitKilometer || distanceUnit == kUnitMile)) {
    serviceValue = value;
    serviceCode = distanceUnit == kUnitKilometer ? kSpeedKmPerHour : kSpeedMilesPerHour;
  } else {
    // The remaining pairs convert the distance first and divide by the seconds afterwards. For
    // example, 6 kilometres per minute becomes 6000 metres, then 6000 / 60 = 100 metres per
    // second; 10 yards per second becomes 30 feet per second.
    const int to = Metric(distanceUnit) ? kUnitMeter : kUnitFoot;
    double converted = value;
    ConvertUnits(&converted, to, value, distanceUnit);
    serviceValue = converted / SecondsIn(timeUnit);
    serviceCode = to == kUnitMeter ? kSpeedMetresPerSecond : kSpeedFeetPerSecond;
  }
}

// Each named code maps to a unit pair that SetSpeed passes through unchanged, so feeding the user
// fields back into SetSpeed gives the same service value and code. EnsureSettings depends on this.
// An unknown code gets foot and second, matching the fallback in MetresPerSecond.
void IsogramSpeed::SetSpeedFromService(double value, int code) {
  serviceValue = value;
  serviceCode = code;
  userValue = value;
  switch (code) {
    case kSpeedKmPerHour: userUnit = kUnitKilometer, userTimeUnit = kTimeHour; break;
    case kSpeedMilesPerHour: userUnit = kUnitMile, userTimeUnit = kTimeHour; break;
    case kSpeedMetresPerSecond: userUnit = kUnitMeter, userTimeUnit = kTimeSecond; break;
    default: userUnit = kUnitFoot, userTimeUnit = kTimeSecond; break;
  }
}

// Gives every service code one common scale so that CompareSpeed can compare speeds held in
// different units. 150 miles per hour gives 150 * 1609.344 / 3600 = 67.056.
double IsogramSpeed::MetresPerSecond() const {
  switch (serviceCode) {
    case kSpeedKmPerHour: return serviceValue / 3.6;
    case kSpeedMilesPerHour: return serviceValue * 1609.344 / 3600.0;
    case kSpeedMetresPerSecond: return serviceValue;
    default: return serviceValue * 0.3048;
  }
}

int CompareSpeed(const IsogramSpeed &limit, const IsogramSpeed &other) {
  const double a = limit.MetresPerSecond(), b = other.MetresPerSecond();
  // Both sides pass through the same conversions: a difference below a part in 10^12 is rounding.
  if (std::fabs(a - b) <= 1e-12 * std::fmax(std::fabs(a), std::fabs(b))) return 0;
  // A NaN on either side fails both this test and the one above, so it ends at -1 and is treated
  // as over the limit.
  if (b < a) return 1;
  return -1;  // above, or not a number
}

// Units the service takes are left alone. Of the others, millimetre and centimetre go to metre,
// anything longer than a mile to mile, anything up to a yard to foot, and the rest to yard. A unit
// outside the table has factor 0 and so becomes foot. Only the unit changes here; the caller must
// convert the value when the result is true.
bool NormalizeServiceDistanceUnit(std::int16_t *unit) {
  const int u = *unit;
  if (u == kUnitMile || u == kUnitKilometer || u == kUnitFoot || u == kUnitYard || u == kUnitMeter) return false;
  int to;
  if (u == kUnitMillimeter || u == kUnitCentimeter) to = kUnitMeter;
  else if (InchesPer(u) > InchesPer(kUnitMile)) to = kUnitMile;
  else if (InchesPer(u) <= InchesPer(kUnitYard)) to = kUnitFoot;
  else to = kUnitYard;
  *unit = static_cast<std::int16_t>(to);
  return true;
}

// Expects a unit that has already been through NormalizeServiceDistanceUnit: a unit not listed
// here falls to code 4, mile, with no sign that anything was lost.
int ServiceDistanceCode(int unit) {
  switch (unit) {
    case kUnitFoot: return 1;
    case kUnitKilometer: return 2;
    case kUnitMeter: return 3;
    case kUnitYard: return 5;
    default: return 4;
  }
}

// Inverse of ServiceDistanceCode for codes 1 to 5.
int ServiceDistanceUnit(int code) {
  switch (code) {
    case 1: return kUnitFoot;
    case 2: return kUnitKilometer;
    case 3: return kUnitMeter;
    case 5: return kUnitYard;
    default: return kUnitMile;
  }
}

// Goes through seconds: 90 minutes to hours is 90 * 60 / 3600 = 1.5.
double ConvertTimeUnits(double value, int from, int to) { return value * SecondsIn(from) / SecondsIn(to); }

// ---- The connection -----------------------------------------------------------------------

IsogramServiceConnection::IsogramServiceConnection(bool interactive)
    : ServiceConnection(kServiceIsogram), interactive_(interactive) {}

IsogramServiceConnection::~IsogramServiceConnection() {
  delete settings_;
  settings_ = nullptr;
  // Each connection holds a reference of its own: the library frees a shared service
  // with the last one given back.
  auto release = Entry<CvWsIsogramServiceReleaseFn>("Isogram_ReleaseService");
  // The release entry needs a routing client as well as the service, so one is obtained only when
  // there is something to release and an entry to release it with.
  void *client = service_ && release ? CreateRoutingClient() : nullptr;
  if (client) release(client, service_);
  service_ = nullptr;
}

bool IsogramServiceConnection::ReleaseBeforeClose() {
  // Only the settings go here; the service stays until the destructor. Clearing the pointer keeps
  // the destructor from deleting the settings twice, and lets EnsureSettings build a fresh set
  // with default values if it is called again.
  delete settings_;
  settings_ = nullptr;
  return true;
}

// Sharing means holding the same service pointer. A connection does not share with itself, and one
// without a service shares with none. The Kind test must come first, since the static_cast below
// relies on it.
bool IsogramServiceConnection::SharesServiceWith(const ServiceConnection &other) const {
  if (other.Kind() != kServiceIsogram || &other == this) return false;
  return service_ && static_cast<const IsogramServiceConnection &>(other).service_ == service_;
}

bool IsogramServiceConnection::Open(const char *url, const char *user, const char *password) {
  void *client = CreateRoutingClient();
  auto create = client ? Entry<CvWsIsogramServiceCreateFn>("Isogram_CreateService") : nullptr;
  if (!create) {
    ReportConnectionErrors(ErrorMode());
    return false;
  }
  // An empty user name counts as no user, and the password is then dropped as well, so the service
  // sees either a user with whatever password was given or neither.
  const char *u = user && *user ? user : nullptr;
  const char *p = u ? password : nullptr;
  auto setAuthenticator = Entry<CvWsSetAuthenticatorFn>("RoutingClient_SetAuthenticator");
  // A connection that may not ask the user has no authenticator while its service is made.
  if (!interactive_ && setAuthenticator) setAuthenticator(client, nullptr);
  // The defaults are passed by position, so their order has to stay in step with the slots that
  // Capabilities reads back: the time limits and unit, the distance limits and code, then bands
  // and batch.
  const IsogramCapabilities d;
  const double defaults[CV_WS_ISO_CAPABILITY_COUNT] = {
      d.maxTimeMajor, d.maxTime, static_cast<double>(d.timeUnit), d.maxDistanceMajor,
      d.maxDistance, static_cast<double>(d.distanceCode), static_cast<double>(d.maxBands),
      static_cast<double>(d.maxBatch)};
  service_ = create(client, url, u, p, defaults);
  // This comes before the test of service_, so the authenticator is put back on the client even
  // when making the service failed.
  if (!interactive_ && setAuthenticator && GetRavelinAuthenticator())
    setAuthenticator(client, *static_cast<CvWsAuthenticateFn *>(GetRavelinAuthenticator()));
  if (!service_) {
    ReportConnectionErrors(ErrorMode());
    return false;
  }
  const IsogramCapabilities caps = Capabilities();
  // The batch size starts at 2 and is only ever lowered here: a service limit of 1 brings it to 1,
  // while a limit of 50 leaves it at 2.
  if (caps.maxBatch <= batchSize_) batchSize_ = caps.maxBatch;
  return true;
}

IsogramCapabilities IsogramServiceConnection::Capabilities() const {
  IsogramCapabilities caps;
  auto read = Entry<CvWsIsogramCapabilitiesFn>("Isogram_Capabilities");
  double v[CV_WS_ISO_CAPABILITY_COUNT];
  // Without a service or the entry, or when the read fails, the struct's own defaults are
  // returned. The array is not initialised, so it must not be used on that path.
  if (!service_ || !read || !read(service_, v)) return caps;
  caps.maxTimeMajor = v[CV_WS_ISO_MAX_TIME_MAJOR];
  caps.maxTime = v[CV_WS_ISO_MAX_TIME];
  caps.timeUnit = static_cast<int>(v[CV_WS_ISO_TIME_UNIT]);
  caps.maxDistanceMajor = v[CV_WS_ISO_MAX_DISTANCE_MAJOR];
  caps.maxDistance = v[CV_WS_ISO_MAX_DISTANCE];
  caps.distanceCode = static_cast<int>(v[CV_WS_ISO_DISTANCE_CODE]);
  caps.maxBands = static_cast<std::int32_t>(v[CV_WS_ISO_MAX_BANDS]);
  caps.maxBatch = static_cast<std::int32_t>(v[CV_WS_ISO_MAX_BATCH]);
  return caps;
}

IsogramSettings *IsogramServiceConnection::EnsureSettings() {
  if (settings_) return settings_;
  // Settings are tied to a service: callers treat null as a refusal and do not create settings
  // themselves.
  if (!service_) return nullptr;
  // settings_ has to be assigned before the appliers run, because SetMaxOffRoadDistance and
  // SetAmbientSpeed return false and store nothing while it is null.
  settings_ = new IsogramSettings;
  // The service's defaults pass through the appliers, so that the connection's own
  // values (as last set) and the settings agree from the start.
  const double offRoad = settings_->offRoadValue;
  SetMaxOffRoadDistance(offRoad, ServiceDistanceUnit(settings_->offRoadCode));
  settings_->banding = true;
  // Turns the default of 15 with the mile-per-hour code into user units, 15 miles per hour. The
  // next call then records the same speed in both the connection and the settings.
  speed_.SetSpeedFromService(settings_->speedValue, settings_->speedCode);
  SetAmbientSpeed(speed_.userValue, speed_.userUnit, speed_.userTimeUnit);
  return settings_;
}

bool IsogramServiceConnection::SetBatchSize(int mode, std::int32_t size) {
  if (!CheckBatchSize(mode, size)) return false;
  batchSize_ = size;
  return true;
}

// Accepts 1 up to the service's batch limit, both included. The limit is read afresh on each call,
// and without a service the default of 50 applies.
bool IsogramServiceConnection::CheckBatchSize(int mode, std::int32_t size) const {
  const std::int32_t most = Capabilities().maxBatch;
  if (size < 1 || size > most) {
    if (mode != kConnectionErrorsQuiet) {
      char text[32];
      std::snprintf(text, sizeof text, "%d", most);
      PostError(4, kMsgBatchSize, text, nullptr);
      ShowPostedErrorsForMode(mode);
    }
    return false;
  }
  return true;
}

bool IsogramServiceConnection::SetMaxOffRoadDistance(double value, int unit) {
  if (!settings_) return false;
  // The user's pair is stored unconverted for IsogramInfo. For example, 500 millimetres stays as
  // 500 here, while the settings receive 0.5 with code 3, metre.
  offRoadValue_ = value;
  offRoadUnit_ = static_cast<std::int16_t>(unit);
  std::int16_t serviceUnit = static_cast<std::int16_t>(unit);
  double serviceValue = value;
  // The no-limit value is a marker, not a length, so it must reach the settings as the exact same
  // number; converting it would turn it into an ordinary distance. Its unit is then not normalised
  // either, and one the service does not take goes out as code 4.
  if (value != kNoOffRoadLimit && NormalizeServiceDistanceUnit(&serviceUnit))
    ConvertUnits(&serviceValue, serviceUnit, value, unit);
  settings_->offRoadValue = serviceValue;
  settings_->offRoadCode = ServiceDistanceCode(serviceUnit);
  return true;
}

bool IsogramServiceConnection::SetAmbientSpeed(double value, int distanceUnit, int timeUnit) {
  if (!settings_) return false;
  // SetSpeed works out the service pair, so it has to run before the two copies into the settings.
  speed_.SetSpeed(value, distanceUnit, timeUnit);
  settings_->speedValue = speed_.serviceValue;
  settings_->speedCode = speed_.serviceCode;
  return true;
}

bool IsogramServiceConnection::ValidateDistance(int mode, double value, int unit, bool majorRoads,
                                                unsigned messageId) const {
  const IsogramCapabilities caps = Capabilities();
  // Written as a negated comparison so that NaN is refused along with zero and negative values.
  if (!(value > 0)) {
    if (mode != kConnectionErrorsQuiet) {
      char text[64];
      std::snprintf(text, sizeof text, "%g", value);
      PostError(4, kMsgDistanceNotPositive, text, nullptr);
      ShowPostedErrorsForMode(mode);
    }
    return false;
  }
  // The comparison is made in the service's unit, not the user's. With the default limits, 60
  // kilometres is about 37.28 miles: over the 35 allowed on all roads, but well within the 280 for
  // major roads only.
  const int serviceUnit = ServiceDistanceUnit(caps.distanceCode);
  double inService = value;
  ConvertUnits(&inService, serviceUnit, value, unit);
  const double limit = majorRoads ? caps.maxDistanceMajor : caps.maxDistance;
  if (inService <= limit) return true;
  if (mode != kConnectionErrorsQuiet) {
    // The hint is posted only when restricting the request to major roads would change the limit.
    if (!majorRoads && caps.maxDistance != caps.maxDistanceMajor) PostError(4, kMsgMajorRoadsHint, nullptr, nullptr);
    // The limit is shown in the family of the user's unit, so a user working in metres reads the
    // default 35 miles as 56.327 kilometres.
    const int shown = Metric(unit) ? kUnitKilometer : kUnitMile;
    double shownLimit = limit;
    ConvertUnits(&shownLimit, shown, limit, serviceUnit);
    char a[96], b[96];
    std::snprintf(a, sizeof a, "%g %s", value, DistanceName(unit).c_str());
    std::snprintf(b, sizeof b, "%g %s", shownLimit, DistanceName(shown).c_str());
    PostError(4, messageId, a, b);
    ShowPostedErrorsForMode(mode);
  }
  return false;
}

bool IsogramServiceConnection::ValidateAmbientSpeed(int mode, double value, int distanceUnit, int timeUnit) const {
  if (!(value > 0)) {
    if (mode != kConnectionErrorsQuiet) {
      char text[64];
      std::snprintf(text, sizeof text, "%g", value);
      PostError(4, kMsgSpeedNotPositive, text, nullptr);
      ShowPostedErrorsForMode(mode);
    }
    return false;
  }
  IsogramSpeed limit, given;
  // Both speeds go through SetSpeed and are compared in metres per second, so any unit pair can be
  // checked. 220 feet per second is 67.056 metres per second, the same as 150 miles per hour, and
  // passes because a speed equal to the limit is allowed.
  limit.SetSpeed(kMostMilesPerHour, kUnitMile, kTimeHour);
  given.SetSpeed(value, distanceUnit, timeUnit);
  if (CompareSpeed(limit, given) >= 0) return true;
  if (mode != kConnectionErrorsQuiet) {
    char most[64], hour[kUnitTextSize] = "";
    std::snprintf(most, sizeof most, "%g %s", kMostMilesPerHour, DistanceName(kUnitMile).c_str());
    SpecialUnitAbbreviation(kTimeHour, hour, sizeof hour);
    PostError(4, kMsgSpeedLimit, most, hour);
    ShowPostedErrorsForMode(mode);
  }
  return false;
}

// ---- Opening and finding ------------------------------------------------------------------

std::int32_t OpenIsogramConnection(const char *url, const char *user, const char *password, bool interactive) {
  if (!url) return 0;
  if (!*url) {
    PostError(4, kMsgNoServerAddress, nullptr, nullptr);
    return 0;
  }
  auto *c = new IsogramServiceConnection(interactive);
  // Has to be set before Open, which reports its failures by this mode.
  c->SetErrorMode(kConnectionErrorsPost);
  // Without a user no password goes anywhere.
  if (!c->Open(url, user, user ? password : nullptr) || !AddServiceConnection(c)) {
    // Until AddServiceConnection accepts it, the object belongs to this function. Deleting it also
    // gives back a service that Open had already made.
    delete c;
    return 0;
  }
  return c->Number();
}

IsogramServiceConnection *GetIsogramConnection(std::int32_t number) {
  ServiceConnection *c = FindServiceConnection(number);
  // The kind is checked before the cast, so the number of another kind of connection gives null,
  // just as an unknown number does.
  return c && c->Kind() == kServiceIsogram ? static_cast<IsogramServiceConnection *>(c) : nullptr;
}

// ---- Set Connection ... Isogram -------------------------------------------------------------

bool SetIsogramConnectionOptions(std::int32_t number, const std::vector<IsogramOption> &options) {
  IsogramServiceConnection *c = GetIsogramConnection(number);
  IsogramSettings *s = c ? c->EnsureSettings() : nullptr;
  if (!s) return false;
  const int mode = kConnectionErrorsPost;
  // Two passes: every clause is checked first (against the values the clauses before it
  // give), and only a statement whose clauses all pass changes the connection.
  for (const bool apply : {false, true}) {
    // These are reset at the start of each pass, so the applying pass goes through the clauses
    // exactly as the checking pass did.
    bool offRoadGiven = false, speedGiven = false, speedUnitGiven = false;
    // Starts from the stored setting and follows the clauses in order, so a MajorRoadsOnly clause
    // affects only distances after it. With the default limits and the setting off, an off-road
    // distance of 50 miles passes when MajorRoadsOnly is turned on before it, and fails against 35
    // when it comes later.
    bool majorRoads = s->majorRoadsOnly;
    double offRoad = 0, speed = 0;
    int speedUnit = kUnitMile;
    for (const IsogramOption &o : options) {
      switch (o.code) {
        case kIsoOptBanding:
          if (apply) s->banding = FlagOf(o.value);
          break;
        case kIsoOptMajorRoadsOnly:
          majorRoads = FlagOf(o.value);
          if (apply) s->majorRoadsOnly = majorRoads;
          break;
        case kIsoOptReturnHoles:
          if (apply) s->returnHoles = FlagOf(o.value);
          break;
        case kIsoOptMajorPolygonOnly:
          // The setting holds the opposite of the clause, so the flag is inverted here and again
          // in IsogramInfo code 4.
          if (apply) s->majorPolygon = !FlagOf(o.value);
          break;
        // The distance is only remembered here; it is checked and applied when its units clause
        // arrives, which therefore has to come later in the list.
        case kIsoOptOffRoad: offRoad = NumberOf(o.value), offRoadGiven = true; break;
        case kIsoOptOffRoadUnits: {
          const int unit = static_cast<int>(NumberOf(o.value));
          if (!offRoadGiven) return false;
          // 2147483647 is "no limit" (what the IsoGram command writes when none is given),
          // not a distance to hold against the service's limits.
          if (!apply && offRoad != kNoOffRoadLimit &&
              !c->ValidateDistance(mode, offRoad, unit, majorRoads, kMsgOffRoadLimit))
            return false;
          if (apply) c->SetMaxOffRoadDistance(offRoad, unit);
          break;
        }
        case kIsoOptSimplification:
        case kIsoOptPropagation: {
          const double f = NumberOf(o.value);
          // Both factors must be above 0 and at most 1; NaN is refused too.
          if (!(f > 0 && f <= 1.0)) {
            PostNumberLimitError(mode, o.code == kIsoOptSimplification ? kMsgSimplification : kMsgPropagation, f, 1.0);
            return false;
          }
          if (apply) (o.code == kIsoOptSimplification ? s->simplification : s->propagation) = f;
          break;
        }
        case kIsoOptSpeed: speed = NumberOf(o.value), speedGiven = true; break;
        case kIsoOptSpeedUnits:
          // The speed is spread over three clauses that must come in the order value, distance
          // unit, time unit. The last one completes the set, and only then is the speed checked or
          // applied.
          if (!speedGiven) return false;
          speedUnit = static_cast<int>(NumberOf(o.value));
          speedUnitGiven = true;
          break;
        case kIsoOptSpeedPer: {
          const int timeUnit = static_cast<int>(NumberOf(o.value));
          if (!speedGiven || !speedUnitGiven) return false;
          if (!apply && !c->ValidateAmbientSpeed(mode, speed, speedUnit, timeUnit)) return false;
          if (apply) c->SetAmbientSpeed(speed, speedUnit, timeUnit);
          break;
        }
        case kIsoOptBatchSize: {
          const std::int32_t size = static_cast<std::int32_t>(NumberOf(o.value));
          if (!apply && !c->CheckBatchSize(mode, size)) return false;
          // SetBatchSize repeats the check that the first pass already made.
          if (apply) c->SetBatchSize(mode, size);
          break;
        }
        case kIsoOptPointsOnly:
          if (apply) c->SetPointsOnly(FlagOf(o.value));
          break;
        // An unknown code is met in the checking pass, so it stops the statement before anything
        // has been applied.
        default: return false;
      }
    }
  }
  return true;
}

// ---- IsogramInfo ----------------------------------------------------------------------------

bool EvalIsogramInfo(std::int32_t number, int code, Value *out, unsigned *errorId) {
  *errorId = 0;
  IsogramServiceConnection *c = GetIsogramConnection(number);
  if (!c) {
    *errorId = kMsgNoSuchConnection;
    return false;
  }
  if (code < 1 || code > 21) {
    *errorId = kMsgUnknownAttribute;
    return false;
  }
  // Code 12 and codes 14 to 17 are answered from the connection or the capabilities alone. The
  // others go through EnsureSettings, which may create the settings as a side effect of the query.
  const bool needsSettings = code != 12 && (code < 14 || code > 17);
  IsogramSettings *s = needsSettings ? c->EnsureSettings() : nullptr;
  // The error id stays 0 here and in the service test below, which tells the caller that there is
  // no message to post.
  if (needsSettings && !s) return false;
  // Codes 16 and 17 skip the settings, so without this test a connection with no service would
  // report the built-in defaults as if they were the service's limits.
  if (code >= 16 && !c->Service()) return false;
  const IsogramCapabilities caps = c->Capabilities();
  auto logical = [&](bool b) { return MakeValue(out, kTagLogical, b ? 1 : 0) != 0; };
  auto number2 = [&](double d) { return SetValueFromDouble(d, kTagFloat, out) != 0; };
  auto integer = [&](std::int32_t n) { return SetValueFromLong(n, kTagInteger, out) != 0; };
  auto text = [&](const char *t) { return MakeValue(out, kTagChar, t) != 0; };
  char word[kUnitTextSize] = "";
  switch (code) {
    case 1: return logical(s->banding);
    case 2: return logical(s->majorRoadsOnly);
    case 3: return logical(s->returnHoles);
    case 4: return logical(!s->majorPolygon);
    // Codes 5, 6 and 8 to 10 return what the user gave, not the converted values sent to the
    // service.
    case 5: return number2(c->OffRoadDistance());
    case 6: UnitKeyword(c->OffRoadUnit(), word, sizeof word); return text(word);
    case 7: return number2(s->simplification);
    case 8: return number2(c->AmbientSpeed().userValue);
    case 9: UnitKeyword(c->AmbientSpeed().userUnit, word, sizeof word); return text(word);
    case 10: SpecialUnitKeyword(c->AmbientSpeed().userTimeUnit, word, sizeof word); return text(word);
    case 11: return number2(s->propagation);
    case 12: return integer(c->BatchSize());
    case 13: return logical(c->PointsOnly());
    case 14: return integer(c->RegionsCreated());
    case 15: return integer(c->RegionsNotCreated());
    case 16: return integer(caps.maxBatch);
    case 17: return integer(caps.maxBands);
    case 18: return number2(caps.maxDistance);
    case 19: UnitKeyword(ServiceDistanceUnit(caps.distanceCode), word, sizeof word); return text(word);
    case 20: return number2(caps.maxTime);
    // The range check above leaves only code 21 for this branch, the unit that goes with the time
    // limit of code 20.
    default: SpecialUnitKeyword(caps.timeUnit, word, sizeof word); return text(word);
  }
}

}  // namespace cv
