// The geometry of text along a guide path: start positions by justification and anchor, the
// stretch limit, sideways offsets with joined corners, and reversed point lists.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "render/guide_path.h"

namespace {

using cv::GuidePathBuilder;

void Build(GuidePathBuilder *b, std::vector<cv::DblPoint> pts) {
  b->BuildFromPoints(static_cast<int>(pts.size()), pts.data());
}

std::vector<cv::PathPointRecord> Points(GuidePathBuilder *b, int n, std::uint8_t *reversed = nullptr) {
  std::vector<cv::PathPointRecord> out(static_cast<std::size_t>(n));
  std::uint8_t r = 0;
  EXPECT_TRUE(b->GetPathPoints(out.data(), n, &r));
  if (reversed) *reversed = r;
  return out;
}

TEST(GuidePathBuilder, StartPositions) {
  struct Case {
    const char *what;
    double anchor;   // < 0: none
    double text;
    int justification;
    double percent;
    double startX;   // x of the first output point on a path from (0,0) to (100,0)
  } cases[] = {
      {"centred, no anchor", -1, 50, 1, 60, 25},
      {"ends at an anchor at 80", 80, 50, 0, 60, 30},
      {"starts at an anchor at 40", 40, 50, 2, 60, 40},
      {"text before the path's start falls back to it", 30, 50, 0, 60, 0},
      {"pulled back by the stretch limit", 40, 150, 2, 60, 10},
      {"left justified without anchor starts at the start", -1, 50, 0, 60, 0},
  };
  for (const auto &c : cases) {
    GuidePathBuilder b;
    Build(&b, {{0, 0}, {100, 0}});
    if (c.anchor >= 0) b.SetAnchorPoint({c.anchor, 0}, {0, 0});
    int n = b.Layout(c.text, static_cast<std::uint32_t>(c.justification), 0, c.percent);
    ASSERT_EQ(n, 2) << c.what;
    auto p = Points(&b, n);
    EXPECT_NEAR(p[0].x, c.startX, 1e-9) << c.what;
    EXPECT_NEAR(p[1].x, 100, 1e-9) << c.what;
    EXPECT_NEAR(p[1].length, 100 - c.startX, 1e-9) << c.what;
  }
}

TEST(GuidePathBuilder, Errors) {
  GuidePathBuilder b;
  Build(&b, {{0, 0}, {100, 0}});
  EXPECT_EQ(b.Layout(200, 1, 0, 60), 0);   // 60 > 100 / 200 x 100
  EXPECT_EQ(b.error(), -2);
  EXPECT_EQ(b.Layout(0, 1, 0, 60), 0);
  EXPECT_EQ(b.error(), -1);
  GuidePathBuilder empty;
  EXPECT_EQ(empty.Layout(10, 1, 0, 60), 0);
  EXPECT_EQ(empty.error(), -1);
  EXPECT_EQ(b.IndexAtDistance(-1), -1);
  EXPECT_EQ(b.error(), -1);
  EXPECT_EQ(b.IndexAtDistance(150), 0x7FFFFFFF);
}

TEST(GuidePathBuilder, OffsetsMoveSideways) {
  GuidePathBuilder b;
  Build(&b, {{0, 0}, {100, 0}});
  ASSERT_EQ(b.Layout(50, 1, 5, 60), 2);
  auto p = Points(&b, 2);
  EXPECT_NEAR(p[0].y, -5, 1e-9);   // positive: up on the screen
  ASSERT_EQ(b.Layout(50, 1, -5, 60), 2);
  p = Points(&b, 2);
  EXPECT_NEAR(p[0].y, 5, 1e-9);
  cv::GuidePathBuilder::ParallelSegment s;
  GuidePathBuilder::OffsetSegment(0, 0, 10, 0, 5, &s);
  EXPECT_NEAR(s.y1, -5, 1e-12);
  EXPECT_NEAR(s.y2, -5, 1e-12);
}

TEST(GuidePathBuilder, CornersOfMovedSegmentsAreJoined) {
  GuidePathBuilder b;
  // A right angle: along x, then down the screen.
  Build(&b, {{0, 0}, {100, 0}, {100, 100}});
  int n = b.Layout(50, 0, -5, 10);   // offset towards the inside of the corner
  ASSERT_EQ(n, 3);
  auto p = Points(&b, n);
  EXPECT_NEAR(p[0].x, 0, 1e-9);
  EXPECT_NEAR(p[0].y, 5, 1e-9);
  EXPECT_NEAR(p[1].x, 95, 1e-9);   // the crossing of the two moved segments
  EXPECT_NEAR(p[1].y, 5, 1e-9);
  EXPECT_NEAR(p[2].x, 95, 1e-9);
  EXPECT_NEAR(p[2].y, 100, 1e-9);
  EXPECT_NEAR(p[2].angle, M_PI / 2, 1e-9);
}

TEST(GuidePathBuilder, ReversedLayoutsRunBackwards) {
  GuidePathBuilder b;
  Build(&b, {{0, 0}, {50, 0}, {100, 10}});
  int n = b.Layout(40, 2, 0, 60);   // starts at the start without an anchor: reversed
  ASSERT_EQ(n, 3);
  std::uint8_t reversed = 0;
  auto p = Points(&b, n, &reversed);
  EXPECT_EQ(reversed, 1);
  EXPECT_NEAR(p[0].x, 100, 1e-9);
  EXPECT_EQ(p[0].length, 0);
  EXPECT_EQ(p[0].angle, 0);
  EXPECT_NEAR(p[2].x, 0, 1e-9);
  EXPECT_NEAR(p[2].length, 50 + std::hypot(50, 10), 1e-9);
  EXPECT_NEAR(p[2].angle, M_PI, 1e-9);
}

TEST(GuidePathBuilder, AnchorOnlyAtANode) {
  GuidePathBuilder b;
  Build(&b, {{0, 0}, {100, 0}});
  b.SetAnchorPoint({40, 0}, {3, 3});   // not a node: no anchor
  ASSERT_EQ(b.Layout(50, 2, 0, 60), 2);
  EXPECT_TRUE(b.reversed());          // as without an anchor
}

}  // namespace
