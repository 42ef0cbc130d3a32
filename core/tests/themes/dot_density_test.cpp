// Dot density: the dot count of a value, dots only inside the region, the same dots at
// every paint, and a scatter that leaves the process-wide random generator alone.
#include <gtest/gtest.h>

#include <cstdlib>

#include "coordsys/coordsys.h"
#include "coordsys/display_transform.h"
#include "themes/dot_density.h"
#include "objects/object_record.h"
#include "platform/graphics/graphics.h"
#include "themes/theme_record.h"
#include "foundation/value.h"

namespace {

// Scene shared by the drawing tests. It owns the region and the theme, which the destructor frees,
// so a test frees just its own draw targets.
struct DotTestScene {
  cv::CoordSys plane{}, display{};
  cv::DisplayContext ctx{};
  cv::ObjectHandle region = nullptr;
  cv::ThemeRecord *theme = nullptr;
  DotTestScene() {
    cv::SetUnitNonEarthCoordSys(&plane);
    display = plane;
    cv::IntRect dev{0, 0, 200, 200};
    cv::DblRect view{0, 0, 100, 100};
    cv::SetDisplayCoordSys(&display, &dev, &view);
    cv::InitCoordTransform(&ctx, &display, &plane);
    // The square is given in display pixels and turned into world points, so drawing through the
    // same ctx brings it back to pixels 50 to 150. It is centred in the 200 pixel display and so
    // covers the same pixels whichever way the y axis runs. The fifth corner repeats the first to
    // close the ring.
    const cv::IntPoint corners[5] = {{50, 50}, {150, 50}, {150, 150}, {50, 150}, {50, 50}};
    cv::IntPoint world[5];
    cv::DisplayToWorldPoints(corners, world, &ctx, 5);
    region = cv::MakePolyObjectFromNodes(world, 5, 1);
    theme = cv::NewDensityTheme();
    theme->dotValue = 10;
    theme->dotSize = 2;
    theme->dotShape = 1;
    theme->dotColor = 0xFF0000;
  }
  ~DotTestScene() {
    cv::FreeObject(&region);
    cv::FreeThemeHandle(&theme);
  }
  const cv::ObjectRecord *Region() const { return cv::LockObject(region); }
  // Draws count dots for a row; answers the red pixels and whether all lie in the square.
  long Draw(cv::FwObject target, int count, std::int32_t row, bool *inside) {
    // Clearing first lets a test draw on one target again and count just the dots of the latest
    // row.
    cv::ClearDrawTarget(target, 0xFFFFFF);
    cv::DrawDotDensity(target, Region(), &ctx, theme, count, row, nullptr);
    long red = 0;
    *inside = true;
    for (int y = 0; y < 200; ++y)
      for (int x = 0; x < 200; ++x)
        if (cv::GetDrawPixel(target, x, y) != 0xFFFFFF) {
          ++red;
          // The limits 49 and 153 leave a little room around the square of 50 to 150, because a
          // dot two pixels wide can reach past an edge its position lies within.
          if (x < 49 || x > 153 || y < 49 || y > 153) *inside = false;
        }
    return red;
  }
};

TEST(DotDensity, CountFromTheValue) {
  DotTestScene s;
  ASSERT_NE(s.region, nullptr);
  cv::Value v{};
  // 99 at 10 for a dot is 9.9 and gives 9 dots; the 9 below is 0.9 of a dot and gives none.
  cv::MakeValue(&v, cv::kTagFloat, 99.0);
  EXPECT_EQ(cv::ComputeDotCount(s.theme, s.Region(), &v), 9) << "truncated";
  cv::MakeValue(&v, cv::kTagFloat, 9.0);
  EXPECT_EQ(cv::ComputeDotCount(s.theme, s.Region(), &v), 0) << "below one dot value";
  // The value goes back to 99 so that the zero expected next comes from the dot value of 0 and not
  // from a small number.
  cv::MakeValue(&v, cv::kTagFloat, 99.0);
  s.theme->dotValue = 0;
  EXPECT_EQ(cv::ComputeDotCount(s.theme, s.Region(), &v), 0);
  s.theme->dotValue = 10;
  cv::Value text{};
  // Text that reads as 99 would give 9 dots if it were converted, so the 0 shows that the value's
  // type decides.
  cv::MakeValue(&text, cv::kTagChar, "99");
  EXPECT_EQ(cv::ComputeDotCount(s.theme, s.Region(), &text), 0) << "not a number";
  cv::FreeValue(&text);
}

TEST(DotDensity, SameDotsEveryPaintInsideTheRegion) {
  DotTestScene s;
  cv::FwObject a = cv::CreateImageDrawTarget(200, 200), b = cv::CreateImageDrawTarget(200, 200);
  bool inside = false;
  const long first = s.Draw(a, 60, 7, &inside);
  // Dots may overlap, so the exact pixel count depends on the scatter; the test asks just for more
  // than one pixel a dot.
  EXPECT_GT(first, 60) << "sixty dots of two pixels";
  EXPECT_TRUE(inside);
  // Equal totals could still hide moved dots, which is why the pixels are compared one by one
  // afterwards.
  ASSERT_EQ(s.Draw(b, 60, 7, &inside), first);
  long differing = 0;
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 200; ++x) differing += cv::GetDrawPixel(a, x, y) != cv::GetDrawPixel(b, x, y);
  EXPECT_EQ(differing, 0) << "the row's dots are seeded from the row and the colour";
  // Draw clears b before scattering row 8, while a still holds row 7 for the comparison.
  s.Draw(b, 60, 8, &inside);
  differing = 0;
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 200; ++x) differing += cv::GetDrawPixel(a, x, y) != cv::GetDrawPixel(b, x, y);
  EXPECT_GT(differing, 0) << "another row scatters otherwise";
  cv::DestroyDrawTarget(a);
  cv::DestroyDrawTarget(b);
}

// A value per dot far too small for the data asks for billions of dots: the square of
// 100 by 100 pixels gets at most four for each of its pixels and is drawn full of them,
// at once, as on a map of such a theme; a count it can hold is drawn whole.
TEST(DotDensity, AnAreaGetsAtMostFourDotsAPixel) {
  DotTestScene s;
  cv::FwObject a = cv::CreateImageDrawTarget(200, 200);
  cv::ClearDrawTarget(a, 0xFFFFFF);
  const int placed = cv::DrawDotDensity(a, s.Region(), &s.ctx, s.theme, 2000000000, 5, nullptr);
  EXPECT_GT(placed, 0);
  // Pixels 50 to 150 with both ends counted make 101 a side, so the limit is 4 * 10201 = 40804
  // dots.
  EXPECT_LE(placed, 4 * 101 * 101);
  long white = 0;
  // The border is left out, since fewer dots reach it. Pixels 52 to 147 make 96 * 96 = 9216, and
  // fewer than 92 of them may stay white.
  for (int y = 52; y < 148; ++y)
    for (int x = 52; x < 148; ++x) white += cv::GetDrawPixel(a, x, y) == 0xFFFFFF;
  EXPECT_LT(white, 96 * 96 / 100) << "the square is all but full of dots";
  cv::ClearDrawTarget(a, 0xFFFFFF);
  EXPECT_EQ(cv::DrawDotDensity(a, s.Region(), &s.ctx, s.theme, 3000, 5, nullptr), 3000);
  cv::DestroyDrawTarget(a);
}

TEST(DotDensity, LeavesTheProcessRandomGeneratorAlone) {
  DotTestScene s;
  cv::FwObject a = cv::CreateImageDrawTarget(200, 200);
  // The sequence is recorded, then replayed up to its first number. If drawing took a number or
  // reseeded, the two reads after Draw would no longer match expected[1] and expected[2].
  std::srand(4242);
  const int expected[3] = {std::rand(), std::rand(), std::rand()};
  std::srand(4242);
  (void)std::rand();
  bool inside = false;
  s.Draw(a, 40, 3, &inside);
  EXPECT_EQ(std::rand(), expected[1]);
  EXPECT_EQ(std::rand(), expected[2]);
  cv::DestroyDrawTarget(a);
  // The private generator repeats for a seed.
  cv::DotRandom r1(77), r2(77);
  for (int i = 0; i < 100; ++i) {
    const int v = r1.Next();
    ASSERT_EQ(v, r2.Next());
    ASSERT_GE(v, 0);
    ASSERT_LE(v, 32767);
  }
}

}  // namespace

namespace {

TEST(DotDensity, SwatchIsTheSameEachTimeAndKeepsTheProcessGenerator) {
  cv::ThemeRecord *theme = cv::NewDensityTheme();
  ASSERT_NE(theme, nullptr);
  theme->dotColor = 0x0000FF;
  theme->dotSize = 2;
  theme->dotShape = 1;
  cv::FwObject a = cv::CreateImageDrawTarget(60, 40), b = cv::CreateImageDrawTarget(60, 40);
  cv::ClearDrawTarget(a, 0xFFFFFF);
  cv::ClearDrawTarget(b, 0xFFFFFF);
  const cv::IntRect rect{5, 5, 55, 35};
  std::srand(99);
  // The comma operator drops the first number and keeps the second, the one that must come up
  // after the replay below has used the first.
  const int next = (std::rand(), std::rand());
  std::srand(99);
  (void)std::rand();
  cv::DrawDotSwatch(a, &rect, theme);
  EXPECT_EQ(std::rand(), next);
  // The process generator has moved on by now, so an identical second swatch also shows that its
  // dots do not depend on that generator's state.
  cv::DrawDotSwatch(b, &rect, theme);
  long blue = 0, differing = 0, outside = 0;
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 60; ++x) {
      const std::uint32_t p = cv::GetDrawPixel(a, x, y);
      differing += p != cv::GetDrawPixel(b, x, y);
      if (p == 0x0000FF) {
        ++blue;
        // The right and bottom of rect are exclusive, so the frame runs along columns 5 and 54 and
        // rows 5 and 34. A blue pixel on the frame counts as outside too.
        if (x <= 5 || x >= 54 || y <= 5 || y >= 34) ++outside;
      }
    }
  EXPECT_GT(blue, 26);
  EXPECT_EQ(differing, 0);
  EXPECT_EQ(outside, 0) << "dots stay inside the frame";
  EXPECT_EQ(cv::GetDrawPixel(a, 5, 20), 0x000000u) << "the frame";
  cv::DestroyDrawTarget(a);
  cv::DestroyDrawTarget(b);
  cv::FreeThemeHandle(&theme);
}

}  // namespace
