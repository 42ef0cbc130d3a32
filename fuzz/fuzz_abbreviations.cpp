// Fuzz target of the Find abbreviation file: whatever the bytes, reading them gives lists
// (possibly empty), and the lists rewrite a few names without going past the name's field.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "find/find_engine.h"
#include "harness_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  cvfuzz::Init();
  cv::FindAbbreviations lists;
  cv::ParseFindAbbreviations(reinterpret_cast<const char *>(data), size, &lists);
  const char *names[] = {"10 Main St Apt 4", "MAIN ST", "Stanley Rd", "", "  a  b  ", "1st Ave && Oak St"};
  for (const char *name : names) {
    char buffer[257];
    std::snprintf(buffer, sizeof buffer, "%s", name);
    cv::ApplyFindAbbreviations(buffer, sizeof buffer, &lists);
    if (std::strlen(buffer) > 255) __builtin_trap();
  }
  cvfuzz::EndInput();
  return 0;
}
