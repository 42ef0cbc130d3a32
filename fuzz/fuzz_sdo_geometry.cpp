// Oracle geometry values as a driver hands them on: the input is an SDO_GEOMETRY value in
// Oracle's text form, read into the record a driver fills (its counts always those of its
// arrays; its element information anything at all) and turned into an object, once with
// the layer's dimension count 2 and once with 3. A value that reads gives an object that
// writes back to a value, which reads again; nothing may be read outside the arrays, crash
// or leak.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "coordsys/coordsys.h"
#include "foundation/error_stack.h"
#include "harness_support.h"
#include "objects/object_record.h"
#include "servers/oracle/sdo_geometry.h"
#include "servers/oracle/sdo_geometry_text.h"

namespace {

void ReadBack(const cv::SdoValue &value, const cv::CoordSys *cs) {
  cv::SdoGeometry record = value.Record(2);
  cv::ObjectHandle again = nullptr;
  if (!cv::SdoGeometryToObject(&record, nullptr, cs, &again, nullptr)) {
    std::fprintf(stderr, "a value written from an object that read does not read: %s\n",
                 cv::FormatSdoGeometryText(value).c_str());
    std::abort();
  }
  cv::FreeObject(&again);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  cvfuzz::Init();
  const std::string text(reinterpret_cast<const char *>(data), size);
  cv::SdoValue value;
  if (cv::ParseSdoGeometryText(text, &value)) {
    cv::CoordSys plane{};
    cv::SetUnitNonEarthCoordSys(&plane);
    for (int dims : {2, 3}) {
      cv::SdoGeometry record = value.Record(dims);
      cv::ObjectHandle object = nullptr;
      int oldForm = 0;
      if (cv::SdoGeometryToObject(&record, nullptr, &plane, &object, &oldForm)) {
        if (!object) std::abort();
        cv::SdoValue written;
        if (cv::ObjectToSdoGeometry(object, &plane, oldForm != 0, value.srid, &written) && written.gtype != 0)
          ReadBack(written, &plane);
        cv::FormatSdoGeometryText(written);
        cv::FreeObject(&object);
      } else if (object) {
        std::abort();
      }
    }
  }
  cv::ClearErrors();
  cvfuzz::EndInput();
  return 0;
}
