// Geometry values as a spatial server answers them: the input is read as well-known
// binary (plain or with the SRID extension, either byte order) and as well-known text. A
// value that reads gives an object that writes back to binary, which reads again; nothing
// may be read outside the input, nest without bound, crash or leak.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "coordsys/coordsys.h"
#include "foundation/error_stack.h"
#include "harness_support.h"
#include "objects/object_record.h"
#include "servers/spatial/server_geometry.h"

namespace {

void RoundTrip(cv::ObjectHandle *object, const cv::CoordSys *cs) {
  std::vector<std::uint8_t> wkb;
  if (cv::ObjectToWkb(*object, cs, 0, &wkb)) {
    cv::ObjectHandle back = nullptr;
    if (!cv::WkbToObject(wkb.data(), wkb.size(), cs, nullptr, &back, 0)) {
      std::fprintf(stderr, "a geometry written from a geometry that read does not read\n");
      std::abort();
    }
    cv::FreeObject(&back);
  }
  std::string wkt;
  cv::ObjectToWkt(*object, cs, &wkt);
  cv::FreeObject(object);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  cvfuzz::Init();
  std::vector<std::uint8_t> bytes(data, data + size);
  cv::CoordSys earth{};
  cv::SetDefaultLongLat(&earth);
  cv::ObjectHandle object = nullptr;
  if (cv::WkbToObject(bytes.data(), bytes.size(), &earth, nullptr, &object, 1)) RoundTrip(&object, &earth);
  else if (object) std::abort();
  cv::GeometryCounts counts;
  cv::ClassifyWkb(bytes.data(), bytes.size(), &counts);
  const std::string text(reinterpret_cast<const char *>(data), size);
  if (cv::ParseGeometryText(text.c_str(), &earth, nullptr, &object)) RoundTrip(&object, &earth);
  std::vector<std::uint8_t> blob;
  cv::ParseGeometryToObjectBlob(text.c_str(), &earth, &blob);
  cv::ClearErrors();
  cvfuzz::EndInput();
  return 0;
}
