// Shapefiles (.shp with its .shx): the input is a 4-byte little-endian length n, then n
// bytes of the main file, then the index. The records past the main file's end are
// counted, every record the index names is read and every point of its parts touched, so
// a read outside the decoded arrays shows.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "foundation/error_stack.h"
#include "harness_support.h"
#include "tables/formats/shapefile/shapefile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  cvfuzz::Init();
  if (size < 4 || size > (1u << 20)) return 0;
  std::uint32_t n = 0;
  std::memcpy(&n, data, 4);  // the corpus is written little-endian, as the hosts run
  if (n > size - 4) n = static_cast<std::uint32_t>(size - 4);
  cvfuzz::WriteInputFile("input.shp", data + 4, n);
  const std::string base = cvfuzz::WriteInputFile("input.shx", data + 4 + n, size - 4 - n);
  const std::string shp = base.substr(0, base.size() - 4) + ".shp";
  if (cv::Shapefile *f = cv::OpenShapefile(shp.c_str())) {
    cv::ShapeRecord r{};
    const std::int32_t count = cv::GetShapeRecordCount(f);
    (void)cv::CountShapeRecordsMissing(f);
    for (std::int32_t i = 1; i <= count && i <= 5000; ++i) {
      if (!cv::ReadShape(f, i, &r)) continue;
      double sum = 0;
      for (std::int32_t p = 0; p < r.partCount && r.shapeType != cv::kShapeMultiPoint &&
                               r.shapeType != cv::kShapeMultiPointZ &&
                               r.shapeType != cv::kShapeMultiPointM;
           ++p)
        for (std::int32_t k = 0; k < r.partCounts[p]; ++k) sum += r.points[r.partStarts[p] + k].x;
      for (std::int32_t k = 0; k < r.pointCount && r.partCount == 0 && k < 1; ++k) sum += r.x;
      (void)sum;
    }
    cv::CloseShapefile(f);
  }
  cvfuzz::EndInput();
  return 0;
}
