// Arc angles and end points, arc angles under flipping displays, and hit distances.
#include <gtest/gtest.h>

#include <cmath>

#include "coordsys/coordsys.h"
#include "coordsys/display_transform.h"
#include "objects/object_geometry.h"
#include "shape_support.h"

namespace {

using objtest::Owned;

TEST(ArcGeometry, EndPointsAndAngles) {
  cv::IntRect r{-100, -50, 100, 50};
  cv::IntPoint e[2];
  cv::GetArcEndPoints(&r, 0, 900, e);
  EXPECT_EQ(e[0].x, 100);
  EXPECT_EQ(e[0].y, 0);
  EXPECT_EQ(e[1].x, 0);
  EXPECT_EQ(e[1].y, 50);
  cv::IntPoint p{0, -50};
  EXPECT_EQ(cv::ArcAngleFromPoint(&r, &p), 2700);
  cv::ObjectHandle h = nullptr;
  cv::ObjectRecord *arc = nullptr;
  ASSERT_EQ(cv::NewObject(&h, &arc, cv::kObjArc, 0), 1);
  arc->u.arc.ellipseRect = r;
  cv::IntPoint a{100, 0}, b{-100, 0};
  cv::SetArcAngles(arc, &a, &b);
  EXPECT_EQ(arc->u.arc.startAngle, 0);
  EXPECT_EQ(arc->u.arc.endAngle, 1800);
  EXPECT_EQ(arc->mbr.y2, 50);  // passes the top
  cv::SetArcAnglesReversed(arc, &a, &b);
  EXPECT_EQ(arc->u.arc.startAngle, 1800);
  EXPECT_EQ(arc->u.arc.endAngle, 0);
  cv::FreeObject(&h);
}

TEST(ArcGeometry, AnglesFollowTheDisplay) {
  // A longitude/latitude grid runs x the other way on the screen: one mirror.
  cv::CoordSys world, display;
  cv::SetDefaultLongLat(&world);
  cv::DblRect view{-10, -10, 10, 10};
  cv::CopyCoordSysCentred(&display, &world, &view);
  cv::IntRect dev{0, 0, 100, 100};
  cv::SetDisplayCoordSys(&display, &dev, &view);
  cv::DisplayContext ctx;
  cv::InitCoordTransform(&ctx, &display, &world);
  cv::IntRect r{-1000000, -1000000, 1000000, 1000000};
  std::int16_t s = 0, e = 900;
  cv::IntPoint c[2] = {{r.x1, r.y1}, {r.x2, r.y2}}, d[2];
  cv::WorldToDisplayPointsClamped(c, d, &ctx, 2);
  bool mx = d[0].x > d[1].x, my = d[0].y < d[1].y;
  cv::AdjustArcAnglesForDisplay(&ctx, &s, &e, &r);
  std::int16_t s2 = 0, e2 = 900;
  cv::MirrorArcAngles(&s2, &e2, mx, my);
  while (s2 >= 3600) s2 -= 3600;
  while (e2 >= 3600) e2 -= 3600;
  EXPECT_EQ(s, s2);
  EXPECT_EQ(e, e2);
  // An identity display keeps y downwards, as the screen has it: a mirror in y against the
  // usual y upwards, which exchanges the ends.
  cv::DisplayContext id;
  cv::InitIdentityTransform(&id);
  s = 450;
  e = 1350;
  cv::AdjustArcAnglesForDisplay(&id, &s, &e, &r);
  EXPECT_EQ(s, 2250);
  EXPECT_EQ(e, 3150);
}

TEST(HitDistance, Segments) {
  cv::IntPoint a{0, 0}, b{100, 0}, near;
  struct Case {
    cv::IntPoint p;
    int d;
    cv::IntPoint n;
  } cases[] = {{{50, 30}, 30, {50, 0}}, {{-30, 40}, 50, {0, 0}}, {{130, -40}, 50, {100, 0}},
               {{100, 0}, 0, {100, 0}}};
  for (const Case &c : cases) {
    EXPECT_EQ(cv::PointToSegmentDistance(&c.p, &a, &b, &near), c.d);
    EXPECT_EQ(near.x, c.n.x);
    EXPECT_EQ(near.y, c.n.y);
  }
  EXPECT_EQ(cv::PointToSegmentDistance(&cases[0].p, &a, &a, nullptr), 58);  // a point
  EXPECT_EQ(cv::IntPointDistance(&a, &cases[1].p), 50);
}

TEST(HitDistance, ArcsAndEllipses) {
  cv::IntRect circle{-100, -100, 100, 100};
  cv::IntPoint centre{0, 0}, out{0, 300}, side{-150, 0};
  EXPECT_EQ(cv::PointToArcDistance(&centre, &circle, 0, 3600, nullptr), 100);
  EXPECT_EQ(cv::PointToArcDistance(&out, &circle, 0, 3600, nullptr), 200);
  // The upper half only: a point left of the circle is nearest to the end at 180 degrees.
  EXPECT_EQ(cv::PointToArcDistance(&side, &circle, 0, 1800, nullptr), 50);
  cv::IntPoint below{0, -250};
  EXPECT_EQ(cv::PointToArcDistance(&below, &circle, 0, 1800, nullptr),
            int(std::sqrt(100.0 * 100 + 250.0 * 250)));
  // An ellipse: the nearest point by Newton's method (compared with a dense sampling).
  cv::IntRect el{-300, -100, 300, 100};
  cv::IntPoint q{120, 160};
  double best = 1e18;
  for (int i = 0; i < 200000; ++i) {
    double t = 2 * M_PI * i / 200000;
    best = std::min(best, std::hypot(300 * std::cos(t) - 120, 100 * std::sin(t) - 160));
  }
  EXPECT_NEAR(cv::PointToArcDistance(&q, &el, 0, 3600, nullptr), best, 1.0);
  // A flat rectangle: the segment between its corners.
  cv::IntRect flat{0, 0, 100, 0};
  cv::IntPoint f{50, 20};
  EXPECT_EQ(cv::PointToArcDistance(&f, &flat, 0, 900, nullptr), 20);
}

TEST(HitDistance, QuadraticPieces) {
  cv::IntPoint s{0, 0}, c{100, 200}, e{200, 0};
  // B(1/2) = (100, 100): a point straight above it.
  cv::IntPoint p{100, 150};
  EXPECT_NEAR(cv::PointToCurveDistance(&p, &s, &c, &e), 50, 1);
  cv::IntPoint end{250, 0};
  EXPECT_EQ(cv::PointToCurveDistance(&end, &s, &c, &e), 50);
}

TEST(HitDistance, ByObjectType) {
  Owned reg(objtest::MakeRegion({{{0, 0}, {100, 0}, {100, 100}, {0, 100}}}));
  cv::IntPoint in{50, 40}, seg[2];
  EXPECT_EQ(cv::PointToObjectDistance(reg.get(), &in, seg), 40);
  EXPECT_EQ(seg[0].y, 0);
  EXPECT_EQ(seg[1].y, 0);
  Owned mp(objtest::MakeMultipoint({{0, 0}, {10, 10}}));
  EXPECT_EQ(cv::PointToObjectDistance(mp.get(), &in, nullptr), cv::kNoHitDistance);
  Owned pl(objtest::MakePolyline({{{0, 0}, {100, 200}, {200, 0}}}));
  pl->u.poly.polyFlags |= 1;  // smoothed: measured to the curve, not the corner
  cv::IntPoint apex{100, 150};
  EXPECT_NEAR(cv::PointToObjectDistance(pl.get(), &apex, nullptr), 50, 1);
  EXPECT_TRUE(cv::IsLineOrPolyline(pl.get()));
  EXPECT_FALSE(cv::IsLineOrPolyline(reg.get()));
  Owned frame(objtest::MakeRectLike(cv::kObjFrame, 0, 0, 100, 50));
  EXPECT_EQ(cv::PointToObjectDistance(frame.get(), &in, nullptr), 10);
  cv::ObjectHandle h = nullptr;
  cv::ObjectRecord *pt = nullptr;
  cv::NewObject(&h, &pt, cv::kObjPoint, 0);
  pt->u.point.x = 3;
  pt->u.point.y = 4;
  cv::IntPoint origin{0, 0};
  EXPECT_EQ(cv::PointToObjectDistance(pt, &origin, nullptr), 5);
  cv::FreeObject(&h);
}

}  // namespace
