// A shapefile's .prj (ESRI well-known text): the input is the file's bytes, not
// terminated. The text is described through the spatial-reference library, turned into
// CoordSys clause text and, when there is one, read into a system, without reading past
// the input.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "coordsys/coordsys.h"
#include "foundation/error_stack.h"
#include "harness_support.h"
#include "tables/formats/shapefile/shapefile_tables.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  cvfuzz::Init();
  if (size == 0 || size > 65535) return 0;
  // An exact copy, so that a read past its end shows.
  std::vector<char> text(reinterpret_cast<const char *>(data), reinterpret_cast<const char *>(data) + size);
  char clause[400];
  if (cv::SpatialReferenceToClause(text.data(), static_cast<int>(text.size()), clause, sizeof clause)) {
    cv::CoordSys cs{};
    (void)cv::CoordSysFromClauseText(&cs, clause, 1);
  }
  cv::ClearErrors();
  return 0;
}
