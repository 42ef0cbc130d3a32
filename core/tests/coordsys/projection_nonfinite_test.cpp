// Every projection member over coordinates that are not numbers or infinite: each forward,
// inverse, scale and rectangle function returns promptly and writes its output, never
// crashing, hanging or converting a non-finite value to an integer.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>
#include <vector>

#include "coordsys/coordsys.h"
#include "foundation/error_stack.h"
#include "reference_support.h"

namespace {

struct Member {
  int type;
  int ellipsoid;
  double params[6];
};

// One system per member (and a type outside the range), with ordinary parameters.
const Member kMembers[] = {
    {0, 28, {0}},
    {1, 28, {0}},
    {2, 12, {0, 30}},
    {3, 7, {-100, 40, 33, 45, 1000000, 500000}},
    {4, 0, {10, 52, 90}},
    {4, 0, {0, 90, 90}},
    {29, 12, {-100, 45, 180}},
    {5, 28, {0, 51.5, 180}},
    {28, 28, {0, -90, 180}},
    {6, 7, {-96, 23, 29.5, 45.5, 0, 0}},
    {7, 4, {115, 4, 53.31582047222, 0.99984, 0, 0}},
    {8, 9, {-2, 49, 0.9996012717, 400000, -100000}},
    {9, 0, {-96, 23, 29.5, 45.5, 0, 0}},
    {10, 28, {0}},
    {11, 28, {20}},
    {12, 12, {0}},
    {13, 28, {0}},
    {14, 28, {0}},
    {15, 28, {-30}},
    {16, 28, {0}},
    {17, 28, {0}},
    {19, 4, {4.367486666667, 90, 49.8333339, 51.16666723333, 150000.013, 5400088.438}},
    {20, 10, {5.387638889, 52.156160556, 0.9999079, 155000, 463000}},
    {20, 28, {0, -90, 0.994, 2000000, 2000000}},
    {24, 0, {27, 0, 1, 3500000, 0}},
    {25, 10, {7.43958333333, 46.95240555556, 600000, 200000}},
    {26, 4, {100, 20}},
    {27, 7, {-54, 0, 5000000, 10000000}},
    {30, 9, {-61.33333333333, 10.44166666667, 86501.46392052, 65379.0134283}},
    {31, 10, {5.387638889, 52.156160556, 0.9999079, 155000, 463000}},
    {32, 10, {24.83333333333, 49.5, 78.5, 30.28813975277778, 0, 0}},
    {40, 28, {0}},
};

bool HasNaN(const cv::DblPoint &p) { return std::isnan(p.x) || std::isnan(p.y); }
bool HasInf(const cv::DblPoint &p) { return std::isinf(p.x) || std::isinf(p.y); }
bool Finite(const cv::DblPoint &p) { return std::isfinite(p.x) && std::isfinite(p.y); }

// What each function must do with such input:
// - a coordinate that is not a number, the other finite, gives a point with a coordinate
//   that is not a number, or an error (the iterating members say they did not converge):
//   never a plausible point silently;
// - infinite geographic coordinates are clamped like any other out-of-range value, so
//   the forward functions give finite points, and the scale functions finite scales;
// - the inverse functions of an infinite coordinate give no infinite longitude or
//   latitude (a point that is not a number is allowed: there is no such place).
// NonEarth is a plain change of units and keeps infinities as they are.
TEST(ProjectionsNonFinite, EveryMemberReturnsForNaNAndInfinity) {
  const double nan = std::numeric_limits<double>::quiet_NaN(), inf = HUGE_VAL;
  const cv::DblPoint notNumbers[] = {{nan, 45}, {10, nan}, {nan, -1e6}, {-1e6, nan}, {nan, nan}};
  const cv::DblPoint infinite[] = {{inf, 45}, {-inf, 45}, {10, inf}, {10, -inf}, {inf, -inf}, {-inf, inf}};
  const auto start = std::chrono::steady_clock::now();
  for (const Member &m : kMembers) {
    cv::CoordSysParams params = cvtest::ParamsOnEllipsoid(m.ellipsoid, cv::kUnitMeter, m.params);
    cv::CoordSys cs;
    cv::MakeCoordSys(&cs, m.type, &params);
    const bool earth = m.type != cv::kProjNonEarth;
    for (const cv::DblPoint &in : notNumbers) {
      cv::ClearErrors();
      cv::DblPoint fwd, inv;
      cs.forward(&in, &fwd, &cs, 1);
      bool fwdError = cv::GetLastErrorCode() != 0;
      cv::ClearErrors();
      cs.inverse(&in, &inv, &cs, 1);
      bool invError = cv::GetLastErrorCode() != 0;
      cv::ClearErrors();
      cs.scaleFactor(&cs, &in);
      // (A latitude that clamps to a pole may make the longitude irrelevant.)
      const bool pole = std::fabs(in.y) >= 90;
      EXPECT_TRUE(HasNaN(fwd) || fwdError || pole) << "forward, type " << m.type << " (" << in.x << ", " << in.y
                                           << ") -> (" << fwd.x << ", " << fwd.y << ")";
      EXPECT_TRUE(HasNaN(inv) || invError) << "inverse, type " << m.type << " (" << in.x << ", " << in.y
                                           << ") -> (" << inv.x << ", " << inv.y << ")";
    }
    for (const cv::DblPoint &in : infinite) {
      cv::ClearErrors();
      cv::DblPoint fwd, inv;
      cs.forward(&in, &fwd, &cs, 1);
      cs.inverse(&in, &inv, &cs, 1);
      double k = cs.scaleFactor(&cs, &in);
      if (!earth) continue;
      EXPECT_TRUE(Finite(fwd)) << "forward, type " << m.type << " (" << in.x << ", " << in.y << ") -> ("
                               << fwd.x << ", " << fwd.y << ")";
      EXPECT_FALSE(HasInf(inv)) << "inverse, type " << m.type << " (" << in.x << ", " << in.y << ") -> ("
                                << inv.x << ", " << inv.y << ")";
      EXPECT_TRUE(std::isfinite(k)) << "scale, type " << m.type << " (" << in.x << ", " << in.y << ") -> " << k;
    }
    // Rectangles with such corners go through the same functions.
    for (double v : {nan, inf, -inf}) {
      cv::DblRect r = {v, 10, 20, 60}, out;
      cs.forwardRect(&r, &out, &cs);
      cs.inverseRect(&r, &out, &cs);
      r = {-20, -10, 20, v};
      cs.forwardRect(&r, &out, &cs);
      cs.inverseRect(&r, &out, &cs);
    }
  }
  cv::ClearErrors();
  EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 5.0);
}

}  // namespace
