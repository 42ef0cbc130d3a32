// The answers a WFS server gives besides its features: capabilities, a feature type's
// description and a transaction's result, each read by the web service library's readers
// (linked into this program). A reader hands on only what it read whole: names and texts
// that end, a declared length never negative, and a transaction it calls made only when
// the answer says all of it was.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "harness_support.h"
#include "platform/webservice/web_service_abi.h"
#include "platform/webservice/ws_wfs_answers.h"

// The library's error store, linked in (its declaration is the library's own).
extern "C" int32_t RetrieveErrors(CvWsErrorCallback callback, void *context, int32_t clear);

namespace {
namespace fuzz_wfs_answers {

int32_t OnType(void *, const char *name, const char *title, const char *srs) {
  if (!name || !title || !srs) std::abort();
  (void)(std::strlen(name) + std::strlen(title) + std::strlen(srs));  // each text ends
  return 1;
}

int32_t OnProperty(void *, const char *name, const char *type, int32_t length) {
  if (!name || !*name || !type || length < 0) std::abort();
  return 1;
}

int32_t OnInserted(void *user, const char *handle, const char *fid) {
  if (!handle || !fid) std::abort();
  ++*static_cast<int *>(user);
  return 1;
}

}  // namespace fuzz_wfs_answers
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  cvfuzz::Init();
  if (size > (1u << 20)) return 0;
  const std::string body(reinterpret_cast<const char *>(data), size);
  const std::string url = "http://127.0.0.1/wfs?";
  using namespace fuzz_wfs_answers;
  (void)cvws::ReadWfsCapabilitiesAnswer(url, body, OnType, nullptr);
  (void)cvws::ReadWfsDescribeAnswer(url, body, OnProperty, nullptr);
  for (const long status : {200L, 400L}) {
    const long asked[3] = {2, 1, 1};
    int inserted = 0;
    const int32_t ok = cvws::ReadWfsTransactionAnswer(url, body, status, asked, OnInserted, &inserted);
    if (ok && status != 200) std::abort();  // a refusal in HTTP terms is never a save
    if (!ok && inserted) std::abort();      // ids are handed on only for a transaction made
  }
  RetrieveErrors(nullptr, nullptr, 1);  // the store keeps only its first errors anyway
  return 0;
}
