// The registry of web-service connections and their numbers.
#include "webservices/service_connections.h"

#include <cstdio>
#include <memory>
#include <vector>

#include "foundation/error_stack.h"
#include "foundation/mbstring.h"
#include "foundation/message_box.h"
#include "webservices/web_service_library.h"

namespace cv {

namespace {

// Keeps the open web-service connections in one list of owned pointers, and shows or posts their
// errors. A connection takes its number when it is constructed, but can be found only after it is
// added to the registry. Closing one first asks it to let go of its service, then takes it off the
// list and deletes it; shutdown empties the list without asking.
std::int32_t g_lastNumber = 0;

// A static inside a function is built at first use, so the list exists whenever it is asked for.
// It holds plain pointers, so removing an entry deletes nothing.
std::vector<ServiceConnection *> &Registry() {
  static std::vector<ServiceConnection *> registry;
  return registry;
}

}  // namespace

// Incremented before use, so the first number is 1 and 0 can stand for no connection.
ServiceConnection::ServiceConnection(int kind) : kind_(kind), number_(++g_lastNumber) {}

ServiceConnection::~ServiceConnection() = default;

bool AddServiceConnection(ServiceConnection *connection) {
  if (!connection) return false;
  Registry().push_back(connection);
  return true;
}

ServiceConnection *FindServiceConnection(std::int32_t number) {
  if (number <= 0) return nullptr;
  for (ServiceConnection *c : Registry())
    if (c->Number() == number) return c;
  return nullptr;
}

ServiceConnection *FindServiceConnectionByName(const char *name) {
  if (!name) return nullptr;
  // Unnamed connections are skipped, so an empty name finds nothing.
  for (ServiceConnection *c : Registry())
    if (!c->Name().empty() && StringsEqualNoCase(c->Name().c_str(), name)) return c;
  return nullptr;
}

// Numbers only grow, so the highest one of the kind is the latest opened.
ServiceConnection *LastServiceConnectionOfKind(int kind) {
  ServiceConnection *last = nullptr;
  for (ServiceConnection *c : Registry())
    if (c->Kind() == kind && (!last || c->Number() > last->Number())) last = c;
  return last;
}

bool AnyConnectionSharesService(const ServiceConnection &self) {
  for (ServiceConnection *c : Registry())
    if (c != &self && c->Kind() == self.Kind() && self.SharesServiceWith(*c)) return true;
  return false;
}

bool RemoveServiceConnection(ServiceConnection *connection) {
  auto &r = Registry();
  for (auto it = r.begin(); it != r.end(); ++it) {
    if (*it == connection) {
      r.erase(it);
      return true;
    }
  }
  return false;
}

int ServiceConnectionCount() { return static_cast<int>(Registry().size()); }

int CloseServiceConnection(std::int32_t number) {
  ServiceConnection *c = FindServiceConnection(number);
  // The release runs while the connection is still registered; if it returns false, the connection
  // stays open under its number.
  if (!c || !c->ReleaseBeforeClose()) return 0;
  RemoveServiceConnection(c);
  delete c;
  return 1;
}

int ShutdownServiceConnections() {
  auto &r = Registry();
  while (!r.empty()) {
    // Taken out first: its destructor asks the registry, which then holds only the rest.
    ServiceConnection *c = r.front();
    r.erase(r.begin());
    delete c;
  }
  return 1;
}

void ReportConnectionErrors(int mode) {
  if (mode == kConnectionErrorsPost) {
    RetrieveWebServiceErrors(true);
  } else if (mode == kConnectionErrorsShow) {
    // The text goes through a "%s" format so that a percent sign in it is not read as a directive.
    if (RetrieveWebServiceErrors(false)) ShowMessage("%s", GetWebServiceErrorText());
  }
}

void ShowPostedErrorsForMode(int mode) {
  if (mode != kConnectionErrorsShow) return;
  char text[2048] = "";
  // The text must be copied out before the stack is cleared.
  FetchErrorText(1, text, sizeof text);
  ClearErrors();
  if (text[0]) ShowMessage("%s", text);
}

void PostIntegerLimitError(int mode, unsigned messageId, std::int32_t value, std::int32_t limit) {
  if (mode == kConnectionErrorsQuiet) return;
  char a[32], b[32];
  std::snprintf(a, sizeof a, "%d", value);
  std::snprintf(b, sizeof b, "%d", limit);
  PostError(4, messageId, a, b);
  ShowPostedErrorsForMode(mode);
}

void PostNumberLimitError(int mode, unsigned messageId, double value, double limit) {
  if (mode == kConnectionErrorsQuiet) return;
  char a[64], b[64];
  std::snprintf(a, sizeof a, "%g", value);
  std::snprintf(b, sizeof b, "%g", limit);
  PostError(4, messageId, a, b);
  ShowPostedErrorsForMode(mode);
}

}  // namespace cv
