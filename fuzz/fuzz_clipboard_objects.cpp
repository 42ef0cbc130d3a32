// The clipboard's copied objects, which another process may have put there: a first byte
// 'c' hands the rest to the coordinate-system block's reader, any other first byte hands
// the rest to the object block's reader (a marker a row, then each object's record and its
// coordinate data). Whatever is read is freed again; a refusal must leave nothing behind.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "windows/clipboard_copy.h"
#include "coordsys/coordsys.h"
#include "harness_support.h"
#include "objects/object_record.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  cvfuzz::Init();
  if (size < 1 || size > (1u << 20)) return 0;
  if (data[0] == 'c') {
    cv::CoordSys cs{};
    cv::ReadCoordSysChunk(data + 1, size - 1, &cs);
  } else {
    std::vector<cv::ObjectHandle> objects;
    if (cv::ReadObjectChunk(data + 1, size - 1, &objects))
      for (cv::ObjectHandle &h : objects)
        if (h) cv::FreeObject(&h);
  }
  cvfuzz::EndInput();
  return 0;
}
