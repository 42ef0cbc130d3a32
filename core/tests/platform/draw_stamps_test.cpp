// Stamps: a figure drawn once into a stamp and laid at whole-pixel offsets gives the
// pixels of drawing it in place (exactly without smoothing, within a shade with it), the
// stamp is laid within the target's clip, and targets that must see every call (recording,
// raster operations, translucent drawing) refuse stamps.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/graphics/draw_stamps.h"
#include "platform/graphics/graphics.h"

namespace {

namespace draw_stamps_test {

// A pie of all but a thin wedge with a thick outline (which reaches past its rectangle) and a
// small ellipse over it, drawn with the rectangle's corner at (x, y).
void DrawStampFigure(cv::FwObject target, int x, int y) {
  const cv::FwPen pen{3, 2, 0, 0x202020};
  const cv::FwBrush brush{2, 0xE06040};
  cv::SetPen(target, &pen);
  cv::SetBrush(target, &brush);
  const cv::IntRect r{x, y, x + 15, y + 13};
  cv::DrawPie(target, &r, x + 15, y + 5, x + 15, y + 6);
  const cv::FwBrush blue{2, 0x4060E0};
  cv::SetBrush(target, &blue);
  const cv::IntRect e{x + 4, y + 4, x + 9, y + 9};
  cv::DrawEllipse(target, &e);
}

int LargestChannelStep(std::uint32_t a, std::uint32_t b) {
  int most = 0;
  for (int shift = 0; shift < 24; shift += 8)
    most = std::max(most, std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)));
  return most;
}

TEST(DrawStamps, ALaidStampIsTheFigureDrawnInPlace) {
  const struct {
    int smoothing;
    int largestStep;  // between a pixel drawn in place and the same pixel stamped
  } cases[] = {{0, 0}, {2, 2}};
  for (const auto &c : cases) {
    cv::FwObject direct = cv::CreateImageDrawTarget(120, 90), stamped = cv::CreateImageDrawTarget(120, 90);
    ASSERT_NE(direct, 0);
    ASSERT_NE(stamped, 0);
    cv::SetSmoothingMode(direct, c.smoothing);
    cv::SetSmoothingMode(stamped, c.smoothing);
    // A background the stamp's edges blend with.
    for (cv::FwObject t : {direct, stamped}) {
      const cv::FwBrush green{2, 0x30A030};
      const cv::FwPen none{1, 1, 0, 0};
      cv::SetBrush(t, &green);
      cv::SetPen(t, &none);
      const cv::IntRect half{0, 45, 120, 90};
      cv::DrawIntRect(t, &half);
    }
    ASSERT_TRUE(cv::TargetTakesStamps(stamped));
    constexpr int kMargin = 20;
    cv::FwObject draw = cv::BeginDrawStamp(stamped, 15 + 2 * kMargin, 13 + 2 * kMargin);
    ASSERT_NE(draw, 0);
    DrawStampFigure(draw, kMargin, kMargin);
    cv::IntRect ink{};
    cv::FwBitmap stamp = cv::EndDrawStamp(draw, &ink);
    ASSERT_NE(stamp, nullptr);
    // The outline reaches past the rectangle, but not to the stamp's edges.
    EXPECT_LT(ink.x1, kMargin);
    EXPECT_GE(ink.x2, kMargin + 16);
    EXPECT_GT(ink.x1, 0);
    EXPECT_LT(ink.y2, 13 + 2 * kMargin);
    // Laid at places over white, over green and across both, off the target's top left
    // corner, and twice over the same place (the second over the first). (Past the right
    // and bottom edges Cairo smooths a figure it cuts a shade differently from one it draws
    // whole: the stamp has the whole figure's shades.)
    const int at[][2] = {{10, 10}, {50, 60}, {80, 38}, {-5, -4}, {100, 70}, {30, 40}, {33, 42}};
    std::vector<cv::FwStampPlace> places;
    for (const auto &p : at) {
      DrawStampFigure(direct, p[0], p[1]);
      places.push_back(cv::FwStampPlace{stamp, ink, p[0] - kMargin + ink.x1, p[1] - kMargin + ink.y1});
    }
    cv::DrawStamps(stamped, places.data(), static_cast<int>(places.size()));
    int largest = 0;
    long inked = 0;
    for (int y = 0; y < 90; ++y)
      for (int x = 0; x < 120; ++x) {
        const std::uint32_t a = cv::GetDrawPixel(direct, x, y);
        largest = std::max(largest, LargestChannelStep(a, cv::GetDrawPixel(stamped, x, y)));
        inked += a != 0xFFFFFF && a != 0x30A030;
      }
    EXPECT_LE(largest, c.largestStep) << "smoothing " << c.smoothing;
    EXPECT_GT(inked, 4 * 150) << "the figures were drawn";
    cv::DestroyBitmap(stamp);
    cv::DestroyDrawTarget(direct);
    cv::DestroyDrawTarget(stamped);
  }
}

// A red square stamp laid over the whole target, within a clip rectangle, an L-shaped
// region, and both; and on a recording target (laid through Cairo) alike.
TEST(DrawStamps, AStampIsLaidWithinTheClip) {
  cv::FwObject probe = cv::CreateImageDrawTarget(8, 8);
  cv::FwObject draw = cv::BeginDrawStamp(probe, 40, 40);
  ASSERT_NE(draw, 0);
  const cv::FwBrush red{2, 0xFF0000};
  const cv::FwPen none{1, 1, 0, 0};
  cv::SetBrush(draw, &red);
  cv::SetPen(draw, &none);
  const cv::IntRect square{5, 5, 35, 35};
  cv::DrawIntRect(draw, &square);
  cv::IntRect ink{};
  cv::FwBitmap stamp = cv::EndDrawStamp(draw, &ink);
  ASSERT_NE(stamp, nullptr);
  EXPECT_EQ(ink.x1, 5);
  EXPECT_EQ(ink.y1, 5);
  EXPECT_EQ(ink.x2, 35);
  EXPECT_EQ(ink.y2, 35);
  const struct {
    bool rect, region, recording;
  } cases[] = {{false, false, false}, {true, false, false}, {false, true, false}, {true, true, false}, {true, true, true}};
  for (const auto &c : cases) {
    cv::FwObject target = c.recording ? cv::CreateRecordingDrawTarget(40, 40) : cv::CreateImageDrawTarget(40, 40);
    ASSERT_NE(target, 0);
    const cv::IntRect clip{0, 0, 20, 40};
    if (c.rect) cv::SetClipRect(target, &clip);
    cv::FwRegion a = cv::CreateRectRgn(0, 0, 40, 10), b = cv::CreateRectRgn(0, 0, 10, 40);
    cv::CombineRgn(a, a, b, cv::kRgnOr);
    if (c.region) cv::SetClipRegion(target, a);
    const cv::FwStampPlace place{stamp, cv::IntRect{5, 5, 30, 30}, 0, 0};
    cv::DrawStamps(target, &place, 1);
    for (int y = 0; y < 40; ++y)
      for (int x = 0; x < 40; ++x) {
        bool in = x < 25 && y < 25;
        if (c.rect) in = in && x < 20;
        if (c.region) in = in && (x < 10 || y < 10);
        ASSERT_EQ(cv::GetDrawPixel(target, x, y), in ? 0xFF0000u : 0xFFFFFFu)
            << x << "," << y << " rect " << c.rect << " region " << c.region << " recording " << c.recording;
      }
    cv::SetClipRegion(target, nullptr);
    cv::DeleteObject(a);
    cv::DeleteObject(b);
    cv::DestroyDrawTarget(target);
  }
  // A stamp that shows nothing has no pixels to keep.
  cv::FwObject blank = cv::BeginDrawStamp(probe, 8, 8);
  EXPECT_EQ(cv::EndDrawStamp(blank, &ink), nullptr);
  EXPECT_FALSE(cv::HasDrawSurface(blank));
  cv::DestroyBitmap(stamp);
  cv::DestroyDrawTarget(probe);
}

TEST(DrawStamps, TargetsThatMustSeeEveryCallRefuseStamps) {
  cv::FwObject image = cv::CreateImageDrawTarget(10, 10);
  EXPECT_TRUE(cv::TargetTakesStamps(image));
  cv::SetRasterOp(image, cv::kRopXorPen);
  EXPECT_FALSE(cv::TargetTakesStamps(image)) << "a raster operation";
  cv::SetRasterOp(image, cv::kRopCopyPen);
  cv::SetDrawAlpha(image, 128);
  EXPECT_FALSE(cv::TargetTakesStamps(image)) << "translucent drawing";
  cv::SetDrawAlpha(image, 255);
  EXPECT_TRUE(cv::TargetTakesStamps(image));
  cv::DestroyDrawTarget(image);
  cv::FwObject recording = cv::CreateRecordingDrawTarget(10, 10);
  EXPECT_FALSE(cv::TargetTakesStamps(recording));
  cv::DestroyDrawTarget(recording);
  cv::FwObject metafile = cv::CreateMetafileDrawTarget(10, 10);
  EXPECT_FALSE(cv::TargetTakesStamps(metafile));
  cv::DestroyDrawTarget(metafile);
  EXPECT_FALSE(cv::TargetTakesStamps(0));
}

}  // namespace draw_stamps_test

}  // namespace
