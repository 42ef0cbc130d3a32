// Offscreen bitmaps: size, the pending region, nested drawing, and a painted window saved
// as PNG and read back pixel by pixel.
#include <gtest/gtest.h>

#include <string>

#include "platform/framework/framework_app.h"
#include "platform/graphics/graphics.h"
#include "test_support.h"
#include "window_support.h"

using namespace cv;
using namespace wintest;

namespace cv {
std::uint32_t GetScrollBarSize(int horizontal);  // the drawing helpers' header clashes here
}

namespace {

const int kVerticalBar = static_cast<int>(GetScrollBarSize(1));

class Painting : public ::testing::Test {
 protected:
  void TearDown() override {
    SetOffscreenAllowed(true);
    ResetWindows();
  }
};

TEST_F(Painting, BitmapCoversTheClientAreaLessScrollBars) {
  AppWindowCreate a;
  a.rect[2] = 320;
  a.rect[3] = 240;
  a.type = kWinMap;
  a.vertical = 1;
  a.horizontal = -1;
  FwObject w = CreateAppWindow(&a);
  EnableOffscreenDrawing(w);
  ASSERT_EQ(HasOffscreenBitmap(w), 1);
  int bw = 0, bh = 0;
  GetDrawTargetSize(GetOffscreenTarget(w), &bw, &bh);
  EXPECT_EQ(bw, 320 - kVerticalBar);
  EXPECT_EQ(bh, 240);
  // Everything is pending on a new bitmap.
  IntRect p{};
  ASSERT_TRUE(GetPendingUpdate(w, &p));
  EXPECT_EQ(p.x2, bw);
  EXPECT_EQ(p.y2, bh);
  // Same size: kept; a new size: recreated.
  EXPECT_EQ(ResizeOffscreenBitmap(w), 1);
  MoveAppWindow(w, 0, 0, 200, 100);
  EXPECT_EQ(ResizeOffscreenBitmap(w), 0);
  GetDrawTargetSize(GetOffscreenTarget(w), &bw, &bh);
  EXPECT_EQ(bw, 200 - kVerticalBar);
  EXPECT_EQ(bh, 100);
}

TEST_F(Painting, PendingRegionGrowsAndClearsAfterACompleteDraw) {
  FwObject w = MakeWindow(kWinLayout, "", 300, 200);
  EnableOffscreenDrawing(w);
  ASSERT_EQ(BeginOffscreenDraw(w, 1), 1);
  ASSERT_EQ(BeginOffscreenDraw(w, 1), 1);  // nested
  EXPECT_EQ(GetOffscreenDrawDepth(), 2);
  EXPECT_EQ(EndOffscreenDraw(w, 1), 1);
  EXPECT_TRUE(GetPendingUpdate(w, nullptr));  // the outer drawing is not over
  EXPECT_EQ(EndOffscreenDraw(w, 1), 1);
  EXPECT_FALSE(GetPendingUpdate(w, nullptr));
  EXPECT_FALSE(IsOffscreenDrawingWindow(w));
  const int r1[4] = {10, 10, 20, 20};
  const int r2[4] = {250, 150, 400, 400};  // clipped to the client area
  InvalidateWindow(w, r1);
  InvalidateWindow(w, r2);
  IntRect p{};
  ASSERT_TRUE(GetPendingUpdate(w, &p));
  EXPECT_EQ(p.x1, 10);
  EXPECT_EQ(p.y1, 10);
  EXPECT_EQ(p.x2, 300);
  EXPECT_EQ(p.y2, 200);
  // One window draws at a time.
  FwObject other = MakeWindow(kWinLayout, "", 50, 50);
  EnableOffscreenDrawing(other);
  ASSERT_EQ(BeginOffscreenDraw(w, 1), 1);
  EXPECT_EQ(BeginOffscreenDraw(other, 1), 0);
  EXPECT_EQ(EndOffscreenDraw(w, 0), 1);
  EXPECT_TRUE(GetPendingUpdate(w, nullptr));  // not copied: still pending
}

// The framework's clock, driven by the test.
std::uint32_t g_now = 0;
std::uint32_t TestClock() { return g_now; }

TEST_F(Painting, LongDrawingsAreShownAtTheirIntervalsAndAtTheEnd) {
  struct Case {
    int lead, interval, allowRefresh;
    std::uint32_t duration;       // hundredths of a second, checked every half second
    std::uint32_t copies;         // while drawing and at the end
    std::uint32_t firstAt;        // when the first copy came (the end when none before)
  } cases[] = {
      {0, 300, 1, 500, 1, 500},      // 5 s: shown only at its end
      {0, 300, 1, 700, 2, 600},      // 7 s: once after 6 s, again at the end
      {0, 300, 1, 1300, 4, 600},     // then every 3 s: 6, 9, 12 s and the end
      {300, 300, 1, 500, 2, 300},    // a lead of 3 s: the first copy after 3 s
      {100, 300, 1, 700, 2, 500},    // a lead of 1 s: after 5 s, then the end (8 s is past it)
      {0, 300, 0, 1300, 1, 1300},    // no refreshes asked for: only the end
  };
  FwClock previous = SetFwClock(TestClock);
  FwObject w = MakeWindow(kWinMap, "", 100, 80);
  EnableOffscreenDrawing(w);
  for (const Case &c : cases) {
    SetOffscreenFlushTiming(c.lead, c.interval);
    g_now = 100000;
    const std::uint32_t start = g_now, before = GetOffscreenScreenCopies(w);
    std::uint32_t firstAt = 0;
    ASSERT_EQ(BeginOffscreenDraw(w, c.allowRefresh), 1);
    for (std::uint32_t t = 50; t <= c.duration; t += 50) {
      g_now = start + t;
      FlushOffscreenDrawIfDue();
      if (!firstAt && GetOffscreenScreenCopies(w) != before) firstAt = t;
    }
    g_now = start + c.duration;
    EXPECT_EQ(EndOffscreenDraw(w, 1), 1);
    if (!firstAt) firstAt = c.duration;
    EXPECT_EQ(GetOffscreenScreenCopies(w) - before, c.copies) << c.lead << " " << c.duration;
    EXPECT_EQ(firstAt, c.firstAt) << c.lead << " " << c.duration;
  }
  // Nested drawings are shown only at the outer end; nothing is copied outside a drawing.
  SetOffscreenFlushTiming(0, 300);
  const std::uint32_t before = GetOffscreenScreenCopies(w);
  ASSERT_EQ(BeginOffscreenDraw(w, 1), 1);
  ASSERT_EQ(BeginOffscreenDraw(w, 1), 1);
  EXPECT_EQ(EndOffscreenDraw(w, 1), 1);
  EXPECT_EQ(GetOffscreenScreenCopies(w), before);
  EXPECT_EQ(EndOffscreenDraw(w, 1), 1);
  EXPECT_EQ(GetOffscreenScreenCopies(w), before + 1);
  g_now += 100000;
  FlushOffscreenDrawIfDue();
  EXPECT_EQ(GetOffscreenScreenCopies(w), before + 1);
  SetFwClock(previous);
}

TEST_F(Painting, NotAllowedMeansNoBitmap) {
  SetOffscreenAllowed(false);
  FwObject w = MakeWindow(kWinMap);
  EnableOffscreenDrawing(w);
  EXPECT_EQ(HasOffscreenBitmap(w), 0);
  EXPECT_EQ(SaveWindowImage(w, (cvtest::TempDir() + "/none.png").c_str()), 0);
  // Without a bitmap Begin only says whether the window can be drawn directly.
  EXPECT_EQ(BeginOffscreenDraw(w, 1), 1);
  EXPECT_EQ(GetOffscreenDrawDepth(), 0);
}

TEST_F(Painting, PaintedWindowIsSavedAndReadBack) {
  static FwObject painted = 0;
  SetWindowTypeHandler(kWinMap, [](FwObject w, WindowEvent *e, void **) {
    if (e->code != kEvPaint) return 1;
    if (!BeginOffscreenDraw(w, 0)) return 1;
    FwObject t = GetOffscreenTarget(w);
    ClearDrawTarget(t, 0x0000FF);          // blue background
    const FwBrush red{2, 0xFF0000};        // a red square in the top left corner
    const FwPen edge{1, 2, 0, 0xFF0000};
    SetBrush(t, &red);
    SetPen(t, &edge);
    const IntRect square{0, 0, 20, 20};
    DrawIntRect(t, &square);
    EndOffscreenDraw(w, 1);
    painted = w;
    return 1;
  });
  FwObject w = MakeWindow(kWinMap, "", 64, 48);
  EnableOffscreenDrawing(w);
  UpdateWindowNow(w);
  ASSERT_EQ(painted, w);
  std::string path = cvtest::TempDir() + "/window.png";
  ASSERT_EQ(SaveWindowImage(w, path.c_str()), 1);
  FwObject back = LoadPngDrawTarget(path.c_str());
  ASSERT_NE(back, 0);
  int bw = 0, bh = 0;
  GetDrawTargetSize(back, &bw, &bh);
  EXPECT_EQ(bw, 64);
  EXPECT_EQ(bh, 48);
  EXPECT_EQ(GetDrawPixel(back, 5, 5) & 0xFFFFFF, 0xFF0000u);
  EXPECT_EQ(GetDrawPixel(back, 40, 30) & 0xFFFFFF, 0x0000FFu);
  DestroyDrawTarget(back);
  SetWindowTypeHandler(kWinMap, nullptr);
}

}  // namespace
