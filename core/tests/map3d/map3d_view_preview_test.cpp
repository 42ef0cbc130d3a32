// The view dialog of a 3D window (2107) shows the scene in its preview control as the
// dialog's camera sees it, drawn again after each camera button: zooming in shows the
// prisms larger, turning shows another picture, Reset shows the first picture again, and
// cancelling leaves the window's camera as it was.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "dialogs/controls/bitmap_buttons.h"
#include "dialogs/dialog_runner.h"
#include "foundation/error_stack.h"
#include "map3d_support.h"
#include "windows/map3d/map3d_window.h"
#include "platform/framework/fw_dialogs.h"
#include "platform/graphics/graphics.h"
#include "dialogs/progress_meter.h"
#include "test_support.h"
#include "windows/registry/window_registry.h"

namespace {
namespace map3d_view_preview_test {

struct Picture {
  int width = 0, height = 0;
  std::vector<std::uint32_t> pixels;  // empty: the control showed no picture
  // Pixels not of the background (white).
  long Drawn() const {
    long n = 0;
    for (std::uint32_t p : pixels) n += (p & 0xFFFFFF) != 0xFFFFFF;
    return n;
  }
};

std::vector<Picture> g_pictures;
int g_control[2] = {0, 0};  // the preview control's size

int CapturePreview(cv::FwObject dialog) {
  if (cv::GetCurrentDialogId() != 7502) return 0;
  int rect[4] = {0, 0, 0, 0};
  cv::GetControlSize(dialog, 39, rect);
  g_control[0] = rect[2] - rect[0];
  g_control[1] = rect[3] - rect[1];
  Picture shot;
  const cv::BitmapButton *b = cv::FindBitmapButton(dialog, 39);
  if (b && b->image && b->image->bitmap) {
    auto target = static_cast<cv::FwObject>(b->image->bitmap);
    cv::GetDrawTargetSize(target, &shot.width, &shot.height);
    for (int y = 0; y < shot.height; ++y)
      for (int x = 0; x < shot.width; ++x) shot.pixels.push_back(cv::GetDrawPixel(target, x, y));
  }
  g_pictures.push_back(std::move(shot));
  return 0;
}

class Map3DViewPreview : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string why;
    if (!map3dtest::UseTestDisplay(&why)) FAIL() << why;
    map3dtest::PrepareDrawing();
    folder_ = cvtest::FreshFolder("map3d-view-preview");
    g_pictures.clear();
    cv::SetFwIdleHook(CapturePreview);
  }
  void TearDown() override {
    cv::SetFwIdleHook(cv::ProgressIdleHook);
    cv::ClearScriptedDialogs();
    cv::CloseAllAppWindows();
    map3dtest::Run("Close All");
    cv::ClearErrors();
    cvtest::TakeShownMessages();
  }
  std::string folder_;
};

TEST_F(Map3DViewPreview, ThePreviewFollowsTheDialogsCamera) {
  map3dtest::MakeSquares(folder_, "blocks", {{0, 0, 50, 10, "a"}, {100, 0, 50, 30, "b"}});
  ASSERT_EQ(map3dtest::Run("Create PrismMap From Window FrontWindow() blocks With v Camera Position (75, -500, 300) "
                           "FocalPoint (75, 25, 0) Orientation (0, 0, 1, 0, 0, 0, 0, 0)"),
            1)
      << map3dtest::LastErrorText();
  cv::FwObject w = map3dtest::Front3D();
  double p0[3], f0[3], u0[3];
  ASSERT_EQ(cv::GetMap3DCamera(w, p0, f0, u0), 1);
  cv::FwDialogScript script{7502, {cv::FwIdle(1), cv::FwPress(48), cv::FwIdle(1), cv::FwPress(38), cv::FwIdle(1),
                                   cv::FwPress(33), cv::FwIdle(1), cv::FwPress(2)}};
  script.strict = true;
  cv::PushScriptedDialog(script);
  EXPECT_EQ(map3dtest::Run("Run Menu Command 2107"), 1) << map3dtest::LastErrorText();
  EXPECT_EQ(cv::ScriptedDialogsLeft(), 0u);
  ASSERT_EQ(g_pictures.size(), 4u);
  for (const Picture &p : g_pictures) {
    ASSERT_FALSE(p.pixels.empty()) << "no picture in the preview control";
    EXPECT_EQ(p.width, g_control[0]);
    EXPECT_EQ(p.height, g_control[1]);
  }
  const Picture &first = g_pictures[0], &zoomed = g_pictures[1], &reset = g_pictures[2], &turned = g_pictures[3];
  EXPECT_GT(first.Drawn(), 200) << "the prisms are on show";
  EXPECT_GT(zoomed.Drawn(), first.Drawn() * 5 / 4) << "closer, the prisms cover more of the picture";
  EXPECT_EQ(reset.pixels, first.pixels);
  EXPECT_NE(turned.pixels, first.pixels);
  // Cancelled: the window's camera did not move.
  double p1[3], f1[3], u1[3];
  ASSERT_EQ(cv::GetMap3DCamera(w, p1, f1, u1), 1);
  for (int i = 0; i < 3; ++i) EXPECT_DOUBLE_EQ(p1[i], p0[i]);
}

}  // namespace map3d_view_preview_test
}  // namespace
