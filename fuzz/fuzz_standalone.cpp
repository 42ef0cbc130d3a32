// Standalone object records (no map file behind them): the input is one record. A record
// that is accepted is written back in its own form and read again; the second writing
// must give the same bytes as the first.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "harness_support.h"
#include "tables/map_file/map_file.h"
#include "objects/object_record.h"

namespace {
namespace fuzz_standalone {

struct Object {
  cv::ObjectHandle h = nullptr;
  cv::ObjectRecord *r = nullptr;
  Object() { cv::NewObject(&h, &r, cv::kObjPoint, 0); }
  ~Object() { cv::FreeObject(&h); }
};

// The record the object writes, empty when it has no record form.
std::vector<std::uint8_t> Write(const cv::ObjectRecord *r) {
  const int need = cv::StandaloneMapRecordSize(r);
  if (need <= 0) return {};
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(need));
  int size = 0;
  if (!cv::WriteStandaloneMapObject(r, bytes.data(), need, &size)) return {};
  bytes.resize(static_cast<std::size_t>(size));
  return bytes;
}

// One input, run as the target runs it.
int TestOneInput(const std::uint8_t *data, std::size_t size) {
  cvfuzz::Init();
  if (size > (1u << 20)) return 0;
  Object first;
  if (first.r && cv::ReadStandaloneMapObject(data, static_cast<int>(size), first.r)) {
    const std::vector<std::uint8_t> once = Write(first.r);
    Object second;
    if (!once.empty() && second.r &&
        cv::ReadStandaloneMapObject(once.data(), static_cast<int>(once.size()), second.r)) {
      const std::vector<std::uint8_t> twice = Write(second.r);
      if (twice != once) {
        std::fprintf(stderr, "a standalone record reads back differently from what was written\n");
        std::abort();
      }
    } else if (!once.empty()) {
      std::fprintf(stderr, "a standalone record the writer made is refused by the reader\n");
      std::abort();
    }
  }
  cvfuzz::EndInput();
  return 0;
}

}  // namespace fuzz_standalone
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  return fuzz_standalone::TestOneInput(data, size);
}
