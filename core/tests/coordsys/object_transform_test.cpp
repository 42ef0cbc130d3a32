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

#include "object_record.h"

namespace {

struct Obj {
  cv::ObjectHandle h = nullptr;
  ~Obj() { cv::FreeObject(&h); }
};

cv::CoordSys NonEarth(int axisQuadrant) {
  cv::CoordSysParams p;
  cv::ClearCoordSysParams(&p);
  cv::SetNonEarthParams(&p, cv::kUnitInch, static_cast<std::uint8_t>(axisQuadrant));
  cv::CoordSys cs;
  cv::MakeCoordSysScaled(&cs, 0, &p, 1000, 1000, 0, 0);
  return cs;
}

TEST(ObjectRecordTransform, RegionIntoMercatorRecomputesItsBounds) {
  cv::CoordSys ll;
  cv::SetDefaultLongLat(&ll);
  cv::CoordSysParams p = cvtest::ParamsOnDatum(104, cv::kUnitMeter, nullptr);
  cv::CoordSys merc;
  cv::DblRect b = {-2e7, -2e7, 2e7, 2e7};
  cv::MakeCoordSysBounded(&merc, 10, &p, &b);
  cv::CoordTransform ctx;
  cv::InitCoordTransform(&ctx, &ll, &merc);
  cv::DblPoint g[5] = {{0, 0}, {0, 70}, {30, 70}, {30, 0}, {0, 0}};
  cv::IntPoint nodes[5];
  cv::GeographicToIntPoints(g, nodes, &ll, 5, nullptr);
  Obj o;
  o.h = cv::MakePolyObjectFromNodes(nodes, 5, 1);
  ASSERT_NE(o.h, nullptr);
  cv::IntRect oldBounds = o.h->mbr;
  cv::TransformObjectRect(&oldBounds, &ctx, cv::kTransformForward);
  cv::TransformObject(o.h, &ctx);
  cv::IntPoint expect[5];
  cv::GeographicToIntPoints(g, expect, &merc, 5, nullptr);
  cv::IntRect want;
  cv::IntRectFromPoints(&want, &expect[0], &expect[2]);
  EXPECT_NEAR(o.h->mbr.x1, want.x1, 1);
  EXPECT_NEAR(o.h->mbr.y2, want.y2, 1);
  EXPECT_NEAR(o.h->mbr.y1, want.y1, 1);
  cv::TransformObjectBack(o.h, &ctx);
  cv::IntPoint c;
  ASSERT_TRUE(cv::GetObjectCentroid(o.h, &c));
  EXPECT_NEAR(o.h->mbr.x1, -30000000, 2);  // negated longitude of the east edge
}

TEST(ObjectRecordTransform, ArcKeepsItsShapeWhenTheYAxisFlips) {
  // Two grids of the same system, the second storing y downwards.
  cv::CoordSys up = NonEarth(1), down;
  cv::CoordSysParams p = up.params;
  cv::MakeCoordSysScaled(&down, 0, &p, 1000, -1000, 0, 0);
  cv::CoordTransform ctx;
  cv::InitCoordTransform(&ctx, &up, &down);
  Obj o;
  cv::ObjectRecord *r = nullptr;
  ASSERT_TRUE(cv::NewObject(&o.h, &r, cv::kObjArc, 0));
  r->u.arc.ellipseRect = {0, 0, 2000, 1000};
  r->u.arc.startAngle = 0;
  r->u.arc.endAngle = 900;
  r->mbr = {1000, 500, 2000, 1000};
  cv::TransformObject(o.h, &ctx);
  EXPECT_EQ(r->u.arc.startAngle, 2700);
  EXPECT_EQ(r->u.arc.endAngle, 3600);
  EXPECT_EQ(r->u.arc.ellipseRect.y1, -1000);
  EXPECT_EQ(r->u.arc.ellipseRect.y2, 0);
  // The arc still covers the same quarter of the ellipse: from its right end to its top,
  // which now lies at the lowest y.
  EXPECT_EQ(r->mbr.x1, 1000);
  EXPECT_EQ(r->mbr.y1, -1000);
  EXPECT_EQ(r->mbr.y2, -500);
}

TEST(ObjectRecordTransform, TextHeightFollowsTheScale) {
  cv::CoordSys a = NonEarth(1), b;
  cv::CoordSysParams p = a.params;
  cv::MakeCoordSysScaled(&b, 0, &p, 2000, 2000, 0, 0);
  cv::CoordTransform ctx;
  cv::InitCoordTransform(&ctx, &a, &b);
  Obj o;
  cv::ObjectRecord *r = nullptr;
  ASSERT_TRUE(cv::NewObject(&o.h, &r, cv::kObjText, 0));
  r->u.text.textBox = {100, 100, 500, 200};
  r->u.text.textHeight = 100;
  r->mbr = r->u.text.textBox;
  cv::TransformObject(o.h, &ctx);
  EXPECT_EQ(r->u.text.textHeight, 200);
  EXPECT_EQ(r->u.text.textBox.x2, 1000);
  EXPECT_EQ(r->mbr.y2, 400);
  EXPECT_EQ(r->u.text.labelEnd.x, 600);  // no label line: the centre of the box
}

}  // namespace
