// Converting an object's coordinates between systems (point arrays and rectangles).
#include <gtest/gtest.h>

#include <cstring>

#include "coordsys.h"
#include "reference_support.h"

namespace {

TEST(ObjectTransform, IdenticalContextLeavesPointsBitForBit) {
  cv::CoordSys a;
  cv::SetDefaultLongLat(&a);
  cv::CoordTransform ctx;
  cv::InitCoordTransform(&ctx, &a, &a);
  cv::IntPoint pts[3] = {{1, 2}, {3, 4}, {5, 6}}, copy[3];
  std::memcpy(copy, pts, sizeof pts);
  cv::IntRect bounds = {1, 2, 5, 6}, bcopy = bounds;
  cv::TransformObjectNodes(pts, 3, &bounds, &ctx, cv::kTransformForward);
  EXPECT_EQ(std::memcmp(copy, pts, sizeof pts), 0);
  EXPECT_EQ(std::memcmp(&bcopy, &bounds, sizeof bounds), 0);
}

TEST(ObjectTransform, ReprojectedRegionGetsItsBoundsFromItsNodes) {
  cv::CoordSys ll;
  cv::SetDefaultLongLat(&ll);
  cv::CoordSysParams p = cvtest::ParamsOnDatum(104, cv::kUnitMeter, nullptr);
  cv::CoordSys merc;
  cv::DblRect b = {-2e7, -2e7, 2e7, 2e7};
  cv::MakeCoordSysBounded(&merc, 10, &p, &b);
  cv::CoordTransform ctx;
  cv::InitCoordTransform(&ctx, &ll, &merc);
  ASSERT_FALSE(cv::TransformIsLinear(&ctx));
  cv::DblPoint g[4] = {{0, 0}, {10, 60}, {20, 0}, {0, 0}};
  cv::IntPoint nodes[4];
  cv::GeographicToIntPoints(g, nodes, &ll, 4, nullptr);
  cv::IntRect bounds;
  cv::SetEmptyIntRect(&bounds);
  for (auto &n : nodes) cv::ExtendIntRect(&bounds, &n);
  cv::IntRect viaRect = bounds;
  cv::TransformObjectRect(&viaRect, &ctx, cv::kTransformForward);
  cv::TransformObjectNodes(nodes, 4, &bounds, &ctx, cv::kTransformForward);
  cv::IntRect expect;
  cv::SetEmptyIntRect(&expect);
  for (auto &n : nodes) cv::ExtendIntRect(&expect, &n);
  EXPECT_EQ(std::memcmp(&expect, &bounds, sizeof bounds), 0);
  // Back to where they came from.
  cv::TransformObjectNodes(nodes, 4, nullptr, &ctx, cv::kTransformBack);
  cv::IntPoint orig[4];
  cv::GeographicToIntPoints(g, orig, &ll, 4, nullptr);
  for (int i = 0; i < 4; i++) {
    EXPECT_NEAR(nodes[i].x, orig[i].x, 2);
    EXPECT_NEAR(nodes[i].y, orig[i].y, 2);
  }
}

TEST(ObjectTransform, LinearContextConvertsTheRectangle) {
  cv::CoordSys a, b;
  cv::SetDefaultLongLat(&a);
  cv::CoordSysParams p = a.params;
  cv::DblRect r = {-180, -90, 180, 90};
  cv::MakeCoordSysBounded(&b, 1, &p, &r);
  cv::CoordTransform ctx;
  cv::InitCoordTransform(&ctx, &a, &b);
  cv::IntPoint pts[2] = {{-10000000, 20000000}, {30000000, -40000000}};
  cv::IntRect bounds = {-10000000, -40000000, 30000000, 20000000};
  cv::TransformObjectNodes(pts, 2, &bounds, &ctx, cv::kTransformForward);
  cv::IntRect expect;
  cv::IntRectFromPoints(&expect, &pts[0], &pts[1]);
  EXPECT_EQ(std::memcmp(&expect, &bounds, sizeof bounds), 0);
}

}  // namespace
