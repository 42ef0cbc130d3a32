// The projection file: the input replaces the kept copy of "corvane.PRJ". Every line is
// classified and named; every entry is read into a system, written as clause text and
// read back, and the picker is opened on it, without reading outside the input.
#include <cstddef>
#include <cstdint>

#include "coordsys/coordsys.h"
#include "foundation/error_stack.h"
#include "harness_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  cvfuzz::Init();
  if (size > (1u << 20)) return 0;
  if (cv::LoadProjectionFileBytes(reinterpret_cast<const char *>(data), size)) {
    cv::ProjectionFile *prj = nullptr;
    if (cv::OpenProjectionFile(&prj)) {
      const int count = cv::GetProjectionFileEntryCount(prj);
      for (int i = 0; i < count && i < 2000; ++i) {
        char name[512];
        int code = 0;
        cv::ReadProjectionFileCategory(prj, i, name, sizeof name);
        cv::ReadProjectionFileEntryName(prj, i, name, sizeof name, &code, 1);
        if (cv::ProjectionFileLineKind(prj, i) != cv::kPrjLineEntry) continue;
        std::int16_t type = 0;
        cv::CoordSysParams params{};
        cv::DblRect bounds{};
        int hasBounds = 0;
        if (!cv::ReadProjectionFileEntry(prj, i, &type, &params, &bounds, &hasBounds)) continue;
        cv::CoordSys cs{};
        if (!cv::MakeCoordSys(&cs, type, &params)) continue;
        char text[1024];
        cv::CoordSysToText(&cs, text, sizeof text, 1);
        cv::CoordSys back{};
        cv::CoordSysFromClauseText(&back, text, 1);
        cv::DblPoint p{-96, 23}, xy{};
        cv::GeographicToCoords(&p, &xy, &cs, 1);
      }
      cv::CoordSys cs{};
      cv::SetDefaultLongLat(&cs);
      char name[512];
      int code = 0;
      cv::FindCoordSysName(&cs, name, sizeof name, &code);
      cv::ProjectionPicker *picker = nullptr;
      if (cv::OpenProjectionPicker(&picker, &cs, nullptr, 0)) cv::CloseProjectionPicker(&picker);
      cv::CloseProjectionFile(&prj);
    }
  }
  cv::CloseProjectionFileCache();
  cv::ClearErrors();
  cvfuzz::EndInput();
  return 0;
}
