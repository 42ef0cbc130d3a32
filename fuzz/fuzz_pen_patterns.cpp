// Fuzz target of the pen pattern file: whatever the bytes, loading either refuses the file
// with an error or accepts it, and then every pattern draws along open, closed and smoothed
// paths without reading outside the file, writing outside the band buffer or hanging.
#include <cstddef>
#include <cstdint>

#include "app/app.h"
#include "render/drawing.h"
#include "foundation/error_stack.h"
#include "platform/graphics/graphics.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  static bool installed = [] {
    cv::InstallCoreHooks();
    return true;
  }();
  (void)installed;
  if (size > 32767) return 0;
  if (cv::LoadPenPatternBytes(data, int(size), "fuzz.PEN")) {
    cv::FwObject target = cv::CreateImageDrawTarget(64, 64);
    const cv::IntPoint path[5] = {{2, 2}, {60, 5}, {30, 60}, {30, 61}, {2, 2}};
    for (int p = 0; p < cv::PenPatternCount(); ++p) {
      for (int width : {1, 3, 25}) {
        cv::FwPen pen{width, p, 0, 0xFFFFFFFFu};
        cv::SetPen(target, &pen);
        cv::DrawStyledOpenPath(target, path, 4);
        cv::DrawStyledPolygon(target, path, 5);
        cv::DrawStyledSmoothPath(target, path, 4);
        cv::SetInterleavePass(1);
        pen.pattern = p | 128;
        cv::SetPen(target, &pen);
        cv::DrawStyledOpenPath(target, path, 4);
        cv::SetInterleavePass(-1);
      }
    }
    cv::DestroyDrawTarget(target);
  }
  cv::FreePenPatterns();
  cv::ClearErrors();
  return 0;
}
