// The headless frame's screen for a test that needs the screen's size in pixels.
#include <cstdint>

#include "foundation/screen_metrics.h"
#include "platform/framework/framework.h"
#include "platform/framework/framework_app.h"
#include "test_support.h"

namespace cvtest {

namespace {
constexpr int kAttrs[4] = {cv::kFwAttrScreenWidth, cv::kFwAttrScreenHeight, cv::kFwAttrPixelsPerInchX,
                           cv::kFwAttrPixelsPerInchY};
constexpr long kValues[4] = {1920, 1080, 96, 96};
}  // namespace

HeadlessScreen::HeadlessScreen() {
  for (int i = 0; i < 4; ++i) {
    saved_[i] = static_cast<long>(cv::GetWinAttr(cv::kFwApplication, kAttrs[i]));
    cv::SetWinAttr(cv::kFwApplication, kAttrs[i], kValues[i]);
  }
  cv::ReadScreenMetrics();
}

HeadlessScreen::~HeadlessScreen() {
  for (int i = 0; i < 4; ++i) cv::SetWinAttr(cv::kFwApplication, kAttrs[i], saved_[i]);
  cv::ReadScreenMetrics();
}

}  // namespace cvtest
