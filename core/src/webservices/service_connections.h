// Web-service connections: the objects behind the numbers that Open Connection stores in
// a program variable and that Set Connection, Close Connection, Geocode and GeocodeInfo
// take. One registry owns every open connection, in the order of opening.
//
// A connection's number is a counter given out when it opens (1, 2, ...), never reused in
// the process and never an address: a program sees nothing of our memory.
#pragma once

#include <cstdint>
#include <string>

namespace cv {

enum ServiceConnectionKind : int { kServiceGeocode = 1, kServiceIsogram = 2 };

// How a connection reports the library's errors: 1 posts them for the running statement,
// 2 shows them at once and clears them (dialogs), 0 keeps quiet.
enum ConnectionErrorMode : int { kConnectionErrorsQuiet = 0, kConnectionErrorsPost = 1, kConnectionErrorsShow = 2 };

class ServiceConnection {
 public:
  explicit ServiceConnection(int kind);
  virtual ~ServiceConnection();
  ServiceConnection(const ServiceConnection &) = delete;
  ServiceConnection &operator=(const ServiceConnection &) = delete;

  int Kind() const { return kind_; }
  std::int32_t Number() const { return number_; }
  const std::string &Name() const { return name_; }
  void SetName(const std::string &name) { name_ = name; }
  int ErrorMode() const { return errorMode_; }
  void SetErrorMode(int mode) { errorMode_ = mode; }
  // Hands back what the connection holds of the service before it closes; false keeps it open.
  virtual bool ReleaseBeforeClose() = 0;
  // Whether another connection of this kind holds the same service object.
  virtual bool SharesServiceWith(const ServiceConnection &other) const = 0;

 private:
  int kind_;
  std::int32_t number_;
  int errorMode_ = kConnectionErrorsPost;
  std::string name_;
};

// The registry: the connection is owned from here on. False for null.
bool AddServiceConnection(ServiceConnection *connection);
ServiceConnection *FindServiceConnection(std::int32_t number);
// The first connection named so, without regard to case.
ServiceConnection *FindServiceConnectionByName(const char *name);
// The connection of the kind opened last, or null.
ServiceConnection *LastServiceConnectionOfKind(int kind);
// Whether any registered connection other than `self` shares its service object.
bool AnyConnectionSharesService(const ServiceConnection &self);
// Takes the connection out of the registry (the caller owns it again); false when absent.
bool RemoveServiceConnection(ServiceConnection *connection);
int ServiceConnectionCount();
// 1 when closed: released, taken out and deleted; 0 for no such connection or a failed release.
int CloseServiceConnection(std::int32_t number);
// Every connection goes, from the first opened (exit). 1.
int ShutdownServiceConnections();

// The library's errors by the mode: posted (1), shown at once (2) or dropped (0).
void ReportConnectionErrors(int mode);
// Mode 2: what the error stack holds is shown at once and cleared.
void ShowPostedErrorsForMode(int mode);
// A value past its limit: posted with the value and limit as arguments (mode 0: nothing).
void PostIntegerLimitError(int mode, unsigned messageId, std::int32_t value, std::int32_t limit);
void PostNumberLimitError(int mode, unsigned messageId, double value, double limit);

}  // namespace cv
