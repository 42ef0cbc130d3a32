// Object blobs as a server hands them back: the input is one blob. It is read in a plane
// system and on the Earth; a blob that reads must give an object that writes again (or is
// refused with its reason) and whose blob reads once more. Nothing may be read outside
// the input, crash or leak.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "coordsys/coordsys.h"
#include "foundation/error_stack.h"
#include "harness_support.h"
#include "objects/object_record.h"
#include "servers/spatial/object_blob.h"
#include "servers/spatial/server_geometry.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  cvfuzz::Init();
  // The input is copied so that a read past its end meets the sanitizers, not a buffer
  // the fuzzer happens to own.
  std::vector<std::uint8_t> blob(data, data + size);
  cv::CoordSys plane{}, earth{};
  cv::SetUnitNonEarthCoordSys(&plane);
  cv::SetDefaultLongLat(&earth);
  for (const cv::CoordSys *cs : {&plane, &earth}) {
    cv::ObjectHandle object = nullptr;
    if (cv::BlobToObject(blob.data(), blob.size(), nullptr, cs, &object, 1)) {
      if (!object) std::abort();
      std::vector<std::uint8_t> again;
      if (cv::ObjectToBlob(object, cs, &again)) {
        cv::ObjectHandle back = nullptr;
        if (!cv::BlobToObject(again.data(), again.size(), nullptr, cs, &back, 1)) {
          std::fprintf(stderr, "a blob written from a blob that read does not read\n");
          std::abort();
        }
        cv::FreeObject(&back);
      }
      std::vector<std::uint8_t> wkb;
      if (cv::ObjectToWkb(object, cs, 4326, &wkb)) {
        cv::ObjectHandle fromWkb = nullptr;
        cv::WkbToObject(wkb.data(), wkb.size(), cs, nullptr, &fromWkb, 1);
        cv::FreeObject(&fromWkb);
      }
      cv::FreeObject(&object);
    } else if (object) {
      std::abort();  // a failed read hands nothing back
    }
    cv::ClearErrors();
  }
  cvfuzz::EndInput();
  return 0;
}
