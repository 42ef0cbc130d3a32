// The digitizer's control points: the affine fit (identity, scale and shift, rotation, a
// point off the fit), the cases that cannot be fitted, residuals, and the tablet's buttons
// turned into the mouse events of a map window.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "menus/digitizer.h"

namespace {
namespace digitizer_test {

using namespace cv;

struct Pair {
  double x, y;
  int u, v;
};

std::vector<ControlPointRecord> Points(const std::vector<Pair> &pairs) {
  std::vector<ControlPointRecord> out;
  for (const Pair &p : pairs) {
    ControlPointRecord r;
    r.mapX = p.x;
    r.mapY = p.y;
    r.tabletX = p.u;
    r.tabletY = p.v;
    out.push_back(r);
  }
  return out;
}

TEST(Digitizer, AffineFitOfControlPoints) {
  const struct Case {
    const char *what;
    std::vector<Pair> pairs;
    double forward[6];  // t6..t11
  } cases[] = {
      {"identity", {{0, 0, 0, 0}, {100, 0, 100, 0}, {0, 100, 0, 100}}, {1, 0, 0, 0, 1, 0}},
      {"scale and shift", {{0, 0, 10, -5}, {10, 0, 30, -5}, {0, 10, 10, 25}, {10, 10, 30, 25}},
       {2, 0, 10, 0, 3, -5}},
      {"a quarter turn", {{0, 0, 1000, 0}, {50, 0, 1000, 50}, {0, 50, 950, 0}, {20, 30, 970, 20}},
       {0, -1, 1000, 1, 0, 0}},
  };
  for (const Case &c : cases) {
    std::vector<ControlPointRecord> p = Points(c.pairs);
    DigitizerTransform t;
    ASSERT_EQ(ComputeDigitizerTransform(p.data(), static_cast<int>(p.size()), &t), 1) << c.what;
    for (int k = 0; k < 6; ++k) EXPECT_NEAR(t.t[6 + k], c.forward[k], 1e-9) << c.what << " t" << 6 + k;
    // The inverse takes each tablet spot back to its map position, and every residual is 0.
    for (ControlPointRecord &r : p) {
      EXPECT_NEAR(t.t[0] * r.tabletX + t.t[1] * r.tabletY + t.t[2], r.mapX, 1e-9) << c.what;
      EXPECT_NEAR(t.t[3] * r.tabletX + t.t[4] * r.tabletY + t.t[5], r.mapY, 1e-9) << c.what;
      ComputeControlPointResidual(&r, t);
      EXPECT_EQ(r.residual, 0.0) << c.what;
    }
  }
}

TEST(Digitizer, PointsThatCannotBeFittedFail) {
  const struct Case {
    const char *what;
    std::vector<Pair> pairs;
  } cases[] = {
      {"two points", {{0, 0, 0, 0}, {1, 1, 5, 5}}},
      {"on a line", {{0, 0, 0, 0}, {1, 1, 10, 10}, {2, 2, 20, 20}}},
      {"one map y", {{0, 5, 0, 0}, {1, 5, 10, 3}, {2, 5, 20, 7}}},
      {"one map x", {{3, 0, 0, 0}, {3, 1, 10, 3}, {3, 2, 20, 7}}},
      {"one map point", {{1, 1, 0, 0}, {1, 1, 10, 3}, {1, 1, 20, 7}}},
  };
  for (const Case &c : cases) {
    std::vector<ControlPointRecord> p = Points(c.pairs);
    DigitizerTransform t;
    t.t[6] = 42;
    EXPECT_EQ(ComputeDigitizerTransform(p.data(), static_cast<int>(p.size()), &t), 0) << c.what;
    EXPECT_EQ(t.t[6], 42) << c.what << ": a failed fit leaves the transform alone";
  }
  // A map transform that collapses the tablet cannot be inverted.
  DigitizerTransform flat;
  flat.t[6] = 1;
  flat.t[7] = 2;
  flat.t[9] = 2;
  flat.t[10] = 4;
  EXPECT_EQ(InvertAffineTransform(&flat), 0);
}

TEST(Digitizer, APointOffTheFitHasTheResidual) {
  // Four corners of a square digitized 1:1, one of them 4 counts off in x: the fit spreads
  // the error evenly (u = 1.02 X + 0.02 Y - 1), the residual vectors sum to nothing and
  // every corner is one count from where the fit puts it.
  std::vector<ControlPointRecord> p = Points({{0, 0, 0, 0}, {100, 0, 100, 0}, {0, 100, 0, 100}, {100, 100, 104, 100}});
  DigitizerTransform t;
  ASSERT_EQ(ComputeDigitizerTransform(p.data(), 4, &t), 1);
  EXPECT_NEAR(t.t[6], 1.02, 1e-12);
  EXPECT_NEAR(t.t[7], 0.02, 1e-12);
  EXPECT_NEAR(t.t[8], -1, 1e-9);
  double sumU = 0;
  for (const ControlPointRecord &r : p) sumU += r.tabletX - (t.t[6] * r.mapX + t.t[7] * r.mapY + t.t[8]);
  EXPECT_NEAR(sumU, 0, 1e-9);
  for (ControlPointRecord &r : p) {
    ComputeControlPointResidual(&r, t);
    EXPECT_EQ(r.residual, 1.0);
  }
}

TEST(Digitizer, TabletButtonsBecomeClicks) {
  struct Step {
    std::uint32_t buttons;
    std::uint32_t time;
    int kind;
  };
  const struct Case {
    const char *what;
    int primary, secondary;
    std::vector<Step> steps;
  } cases[] = {
      {"one button, two quick presses", 1, 1,
       {{1, 100, kTabletDown}, {0, 110, kTabletUp}, {1, 130, kTabletDoubleClick}, {0, 140, kTabletUp}}},
      {"one button, two slow presses", 1, 1,
       {{1, 100, kTabletDown}, {0, 110, kTabletUp}, {1, 200, kTabletDown}, {0, 210, kTabletUp}}},
      {"two buttons", 1, 2,
       {{0, 100, kTabletMove}, {1, 101, kTabletDown}, {1, 102, kTabletMove}, {0, 103, kTabletUp},
        {2, 104, kTabletDoubleClick}, {0, 105, kTabletUp}}},
      {"buttons 3 and 4", 3, 4, {{1, 100, kTabletMove}, {4, 101, kTabletDown}, {12, 102, kTabletDoubleClick}}},
  };
  for (const Case &c : cases) {
    TabletButtons s;
    s.primaryButton = c.primary;
    s.secondaryButton = c.secondary;
    for (const Step &step : c.steps)
      EXPECT_EQ(UpdateTabletButtons(&s, step.buttons, step.time, 50), step.kind) << c.what << " at " << step.time;
  }
  // A secondary button of its own clicks before it double-clicks; one in both parts does not.
  int out[3] = {};
  TabletButtons two;
  ASSERT_EQ(TabletEventSequence(kTabletDoubleClick, two, out), 3);
  EXPECT_EQ(out[0], kTabletDown);
  EXPECT_EQ(out[1], kTabletUp);
  EXPECT_EQ(out[2], kTabletDoubleClick);
  TabletButtons one;
  one.secondaryButton = 1;
  ASSERT_EQ(TabletEventSequence(kTabletDoubleClick, one, out), 1);
  EXPECT_EQ(out[0], kTabletDoubleClick);
}

}  // namespace digitizer_test
}  // namespace
