// Isogram connections: a routing server's isogram service behind a connection number, the
// settings sent with its requests, the values the program converts and checks itself (the
// off-road distance and the default ambient speed with their units), Set Connection's
// clauses and IsogramInfo.
//
// The settings are kept here and travel with each request: the isochrone API publishes
// no settings object of its own.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "webservices/service_connections.h"
#include "foundation/value.h"

namespace cv {

// Time units beside the distance units of the unit table.
enum IsogramTimeUnit : int { kTimeSecond = 1000, kTimeMinute = 1001, kTimeHour = 1002 };
// The service's speed codes.
enum IsogramSpeedCode : int { kSpeedFeetPerSecond = 0, kSpeedKmPerHour = 1, kSpeedMilesPerHour = 2,
                              kSpeedMetresPerSecond = 3 };
constexpr double kNoOffRoadLimit = 2147483647.0;

// A speed as the user gave it and as the service takes it.
struct IsogramSpeed {
  double serviceValue = 0;
  std::int32_t serviceCode = kSpeedFeetPerSecond;
  double userValue = 0;
  std::int16_t userUnit = 0;         // mile
  std::int32_t userTimeUnit = kTimeSecond;

  // Takes the user's value and units, then the service's pair: foot or metre per second and
  // kilometre or mile per hour pass as they are; any other pair as a per-second value in
  // metres (metric units) or feet.
  void SetSpeed(double value, int distanceUnit, int timeUnit);
  // The service's value and code; the user units follow the code.
  void SetSpeedFromService(double value, int code);
  double MetresPerSecond() const;
};
// 0 equal, 1 other below the limit, -1 other above (or not comparable).
int CompareSpeed(const IsogramSpeed &limit, const IsogramSpeed &other);

// The distance units the service takes: true when the unit had to change.
bool NormalizeServiceDistanceUnit(std::int16_t *unit);
int ServiceDistanceCode(int unit);  // 1 foot, 2 kilometre, 3 metre, 4 mile, 5 yard
int ServiceDistanceUnit(int code);  // any other code reads as mile
double ConvertTimeUnits(double value, int from, int to);

// What the isogram requests carry (major polygon: the opposite of MajorPolygonOnly).
struct IsogramSettings {
  bool banding = true, majorRoadsOnly = false, returnHoles = false, majorPolygon = true;
  double simplification = 1.0, propagation = 0.16;
  double speedValue = 15.0;
  std::int32_t speedCode = kSpeedMilesPerHour;
  double offRoadValue = kNoOffRoadLimit;
  std::int32_t offRoadCode = 4;  // mile
  std::vector<std::string> countries;
};

// The service's capabilities (the defaults stand where it gives none).
struct IsogramCapabilities {
  double maxTimeMajor = 4.0, maxTime = 0.5;
  int timeUnit = kTimeHour;
  double maxDistanceMajor = 280.0, maxDistance = 35.0;
  int distanceCode = 4;  // mile
  std::int32_t maxBands = 50, maxBatch = 50;
};

class IsogramServiceConnection : public ServiceConnection {
 public:
  explicit IsogramServiceConnection(bool interactive);
  ~IsogramServiceConnection() override;
  bool ReleaseBeforeClose() override;
  bool SharesServiceWith(const ServiceConnection &other) const override;

  // Makes the service: false with the library's errors reported by the error mode.
  bool Open(const char *url, const char *user, const char *password);
  void *Service() const { return service_; }
  // Read through the service each time.
  IsogramCapabilities Capabilities() const;
  // Made on first need; null when the connection has no service.
  IsogramSettings *EnsureSettings();
  bool Interactive() const { return interactive_; }
  std::int32_t BatchSize() const { return batchSize_; }
  bool PointsOnly() const { return pointsOnly_; }
  void SetPointsOnly(bool on) { pointsOnly_ = on; }
  double OffRoadDistance() const { return offRoadValue_; }
  std::int16_t OffRoadUnit() const { return offRoadUnit_; }
  const IsogramSpeed &AmbientSpeed() const { return speed_; }
  void SetCounts(std::int32_t created, std::int32_t notCreated) {
    created_ = created;
    notCreated_ = notCreated;
  }
  std::int32_t RegionsCreated() const { return created_; }
  std::int32_t RegionsNotCreated() const { return notCreated_; }

  // 1..the service's batch limit; else 791 posted by the mode and false.
  bool SetBatchSize(int mode, std::int32_t size);
  bool CheckBatchSize(int mode, std::int32_t size) const;
  // Stored as given; the settings get it in the unit the service takes. False without settings.
  bool SetMaxOffRoadDistance(double value, int unit);
  bool SetAmbientSpeed(double value, int distanceUnit, int timeUnit);

  // The checks against the service's limits, posting by the mode.
  bool ValidateDistance(int mode, double value, int unit, bool majorRoads, unsigned messageId) const;
  bool ValidateAmbientSpeed(int mode, double value, int distanceUnit, int timeUnit) const;

 private:
  void *service_ = nullptr;
  IsogramSettings *settings_ = nullptr;
  bool interactive_;
  bool pointsOnly_ = true;
  std::int32_t batchSize_ = 2;
  std::int32_t created_ = 0, notCreated_ = 0;
  double offRoadValue_ = 0;
  std::int16_t offRoadUnit_ = 0;
  IsogramSpeed speed_;
};

// A number of Open Connection ... Isogram, 0 on failure (quietly for a null address).
std::int32_t OpenIsogramConnection(const char *url, const char *user, const char *password, bool interactive);
IsogramServiceConnection *GetIsogramConnection(std::int32_t number);

// Set Connection ... Isogram: one clause, its code and value (a unit as a SmallInt).
struct IsogramOption {
  int code;
  Value value;
};
enum IsogramOptionCode : int {
  kIsoOptBanding = 1, kIsoOptMajorRoadsOnly = 2, kIsoOptReturnHoles = 3, kIsoOptMajorPolygonOnly = 4,
  kIsoOptOffRoad = 5, kIsoOptOffRoadUnits = 6, kIsoOptSimplification = 7, kIsoOptSpeed = 8,
  kIsoOptSpeedUnits = 9, kIsoOptSpeedPer = 10, kIsoOptPropagation = 11, kIsoOptBatchSize = 12,
  kIsoOptPointsOnly = 13,
};
// Every clause is checked before any is applied: the first that fails stops with false and
// the connection keeps all its settings as they were.
bool SetIsogramConnectionOptions(std::int32_t number, const std::vector<IsogramOption> &options);
// IsogramInfo: true with the value; false with the message id to post (0: none).
bool EvalIsogramInfo(std::int32_t number, int code, Value *out, unsigned *errorId);

}  // namespace cv
