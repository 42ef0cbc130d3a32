// A geocoding connection: a geocoding server bound to a connection number (Open
// Connection Service Geocode ...), tuned by Set Connection, read by GeocodeInfo and used
// by the Geocode statement. It holds the geocoder the library made for the server and the
// settings object of its requests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "webservices/service_connections.h"
#include "foundation/value.h"

namespace cv {

constexpr std::int32_t kDefaultGeocodeBatchSize = 20;
constexpr std::int32_t kMostGeocodeBatchSize = 500;

class GeocodeServiceConnection : public ServiceConnection {
 public:
  explicit GeocodeServiceConnection(bool interactive);
  ~GeocodeServiceConnection() override;
  bool ReleaseBeforeClose() override;
  bool SharesServiceWith(const ServiceConnection &other) const override;

  // Makes the geocoder: false with the library's errors reported by the error mode.
  bool Open(const char *url, const char *user, const char *password, bool ravelin);
  void *Geocoder() const { return geocoder_; }
  // The settings, made on first need (null with the errors reported when it cannot be).
  void *Settings();
  // Replaces the settings (the old ones handed back); the connection owns the new ones.
  void ReplaceSettings(void *settings);
  std::int32_t BatchSize() const { return batchSize_; }
  // 1..the geocoder's batch limit; else 791 posted by the mode and false.
  bool SetBatchSize(int mode, std::int32_t size);
  // Whether SetBatchSize would take it (791 posted by the mode when not); nothing changes.
  bool CheckBatchSize(int mode, std::int32_t size) const;
  // The geocoder's batch limit, 0 when it gives none.
  std::int32_t BatchLimit() const { return batchLimit_; }
  std::int32_t MinCandidates() const { return minCandidates_; }
  void SetCounts(std::int32_t geocoded, std::int32_t notGeocoded) {
    geocoded_ = geocoded;
    notGeocoded_ = notGeocoded;
  }
  std::int32_t Geocoded() const { return geocoded_; }
  std::int32_t NotGeocoded() const { return notGeocoded_; }
  bool Interactive() const { return interactive_; }
  bool MarkMultiple() const { return markMultiple_; }
  void SetMarkMultiple(bool on) { markMultiple_ = on; }
  bool Interrupted() const { return interrupted_; }
  void SetInterrupted(bool on) { interrupted_ = on; }

 private:
  void *geocoder_ = nullptr;
  void *settings_ = nullptr;
  std::int32_t batchSize_ = kDefaultGeocodeBatchSize;
  std::int32_t batchLimit_ = 0;
  std::int32_t minCandidates_ = 1;
  std::int32_t geocoded_ = 0, notGeocoded_ = 0;
  bool interactive_;
  bool markMultiple_ = false;
  bool interrupted_ = false;
};

// Opens a connection for a statement: its number, or 0 (787 posted for a missing address;
// the library's errors posted).
std::int32_t OpenGeocodeConnection(const char *url, const char *user, const char *password, bool ravelin,
                                   bool interactive);
// Opens one and registers it, reporting by the error mode (dialogs use 2); null on failure.
GeocodeServiceConnection *CreateGeocodeConnection(const char *url, const char *user, const char *password,
                                                  bool ravelin, bool interactive, int errorMode);
GeocodeServiceConnection *GetGeocodeConnection(std::int32_t number);
GeocodeServiceConnection *FindGeocodeConnectionByName(const char *name);
// The batch size a preference page may store: 1..500, else 791 by the mode.
bool ValidateGeocodeBatchSize(int mode, std::int32_t size);
// An offset: above 0 (else 798) and at most 50 miles once converted (else 796).
bool ValidateServiceDistanceLimit(int mode, double value, int unit);

// One Set Connection ... Geocode setting: the clause's code and its value.
struct GeocodeOption {
  int code;
  Value value;
};
// Applies the settings when every one of them can be (else none, the first fault posted).
bool SetGeocodeConnectionOptions(std::int32_t number, const std::vector<GeocodeOption> &options);
// GeocodeInfo(number, code): true with the value, else false with the message id (0 none).
bool EvalGeocodeInfo(std::int32_t number, int code, Value *out, unsigned *errorId);

// Closes every connection and releases what they hold of the library (exit).
void ShutdownGeocodeConnections();

}  // namespace cv
