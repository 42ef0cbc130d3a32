// The geometry of translator features: the input is well-known binary as the vector layer
// hands it over. It is read into the geometry tree and, when it reads, turned into an
// object of a longitude/latitude table, without reading outside the input.
#include <cstddef>
#include <cstdint>

#include "coordsys/coordsys.h"
#include "foundation/error_stack.h"
#include "harness_support.h"
#include "objects/object_record.h"
#include "tables/formats/translator/translator_geometry.h"
#include "tables/formats/translator/translator_tables.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  cvfuzz::Init();
  if (size > (1u << 20)) return 0;
  cv::TranslatorGeometry g;
  std::string why;
  if (cv::ReadTranslatorGeometry(data, size, &g, &why)) {
    cv::CoordSys cs{};
    cv::SetDefaultLongLat(&cs);
    cv::ObjectHandle object = nullptr;
    cv::ConvertTranslatorGeometry(g, &cs, *cv::GetCurrentStyles(), &object);
    cv::FreeObject(&object);
  }
  cv::ClearErrors();
  return 0;
}
