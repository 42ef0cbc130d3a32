// The scale factor at a projected point: the projection's own factor wherever the projection
// reaches the point, true scale where it does not (beyond an Albers cone's south pole the
// inverse folds every point back onto the pole, whose factor has no bound).
#include <gtest/gtest.h>

#include <cmath>

#include "coordsys/coordsys.h"
#include "reference_support.h"

namespace {

cv::CoordSys StatesAlbers() {
  const double p[6] = {-96, 23, 29.5, 45.5, 0, 0};
  cv::CoordSysParams params = cvtest::ParamsOnDatum(74, cv::kUnitMeter, p);
  cv::CoordSys cs;
  cv::MakeCoordSys(&cs, 9, &params);
  return cs;
}

cv::DblPoint Projected(const cv::CoordSys &cs, double lon, double lat) {
  cv::DblPoint g{lon, lat}, out{};
  cv::ProjectPoints(&g, &out, &cs, 1);
  return out;
}

TEST(ScaleFactorDomain, TheStandardParallelsAreTrueScale) {
  const cv::CoordSys cs = StatesAlbers();
  const double cases[][2] = {{-96, 29.5}, {-96, 45.5}, {-130, 29.5}, {-60, 45.5}, {20, 45.5}};
  for (const auto &c : cases) {
    const cv::DblPoint p = Projected(cs, c[0], c[1]);
    EXPECT_NEAR(cv::CoordScaleFactorAt(&cs, &p), 1.0, 1e-9) << c[0] << ", " << c[1];
  }
  // Between them the parallels shrink, outside they stretch, towards the far pole without bound.
  const cv::DblPoint mid = Projected(cs, -96, 37.5), south = Projected(cs, -96, -60),
                     nearPole = Projected(cs, -96, -89.5);
  EXPECT_LT(cv::CoordScaleFactorAt(&cs, &mid), 0.999);
  EXPECT_GT(cv::CoordScaleFactorAt(&cs, &south), 2.0);
  EXPECT_GT(cv::CoordScaleFactorAt(&cs, &nearPole), 50.0);
}

TEST(ScaleFactorDomain, PointsTheProjectionDoesNotReachAreTrueScale) {
  const cv::CoordSys cs = StatesAlbers();
  const cv::DblPoint pole = Projected(cs, -96, -90);
  const cv::DblPoint beyond[] = {{pole.x, pole.y - 1e6}, {pole.x, pole.y - 5e7}, {4e7, -4e7}};
  for (const cv::DblPoint &p : beyond) EXPECT_EQ(cv::CoordScaleFactorAt(&cs, &p), 1.0) << p.x << ", " << p.y;
}

}  // namespace
