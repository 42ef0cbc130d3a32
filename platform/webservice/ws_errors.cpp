// The error store behind RetrieveErrors and ClearErrors.
#include "ws_errors.h"

#include <mutex>
#include <vector>

#include "platform/webservice/web_service_abi.h"

namespace cvws {

namespace {

// Errors are gathered in one process-wide list guarded by one mutex, both created on first use.
// StoreError appends to it, RetrieveErrors copies it out and may empty it under the same lock, and
// ClearErrors empties it.
struct StoredError {
  int code;
  std::string text1;
  std::string text2;
};

// A run of failures (a batch against a dead server) keeps its first errors.
constexpr std::size_t kMostStored = 256;

std::mutex &StoreLock() {
  static std::mutex lock;
  return lock;
}

std::vector<StoredError> &Store() {
  static std::vector<StoredError> store;
  return store;
}

}  // namespace

void StoreError(int code, const std::string &text1, const std::string &text2) {
  std::lock_guard<std::mutex> hold(StoreLock());
  // A full store drops the newcomer: error 257 is lost until the list is cleared.
  if (Store().size() < kMostStored) Store().push_back({code, text1, text2});
}

}  // namespace cvws

extern "C" int32_t RetrieveErrors(CvWsErrorCallback callback, void *context, int32_t clear) {
  std::vector<cvws::StoredError> taken;
  {
    std::lock_guard<std::mutex> hold(cvws::StoreLock());
    taken = cvws::Store();
    if (clear) cvws::Store().clear();
  }
  if (callback) {
    // The callback runs on the copy with the lock released, so it may itself store or clear errors
    // without deadlock.
    for (const cvws::StoredError &e : taken)
      callback(context, e.code, e.text1.c_str(), static_cast<int32_t>(e.text1.size()), e.text2.c_str(),
               static_cast<int32_t>(e.text2.size()));
  }
  return taken.empty() ? 0 : 1;
}

extern "C" void ClearErrors(void) {
  std::lock_guard<std::mutex> hold(cvws::StoreLock());
  cvws::Store().clear();
}
