// Rectangle projection of each family against dense sampling: the image of a rectangle,
// sampled on a fine grid (edges and inside), bounds what the rectangle functions return;
// the functions' few sample points must reach that bound in both directions (a missed
// bulge, say below the corners of a transverse Mercator rectangle, shows as a gap).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "coordsys/coordsys.h"

namespace {

using namespace cv;

DblRect DenseImage(const CoordSys &cs, const DblRect &r, bool forward) {
  constexpr int kSteps = 120;
  DblRect box;
  SetEmptyDblRect(&box);
  for (int i = 0; i <= kSteps; ++i) {
    for (int j = 0; j <= kSteps; ++j) {
      const DblPoint p = {r.x1 + (r.x2 - r.x1) * i / kSteps, r.y1 + (r.y2 - r.y1) * j / kSteps};
      DblPoint q;
      if (forward)
        ProjectPoints(&p, &q, &cs, 1);
      else
        UnprojectPoints(&p, &q, &cs, 1);
      if (std::isfinite(q.x) && std::isfinite(q.y)) ExtendDblRect(&box, &q);
    }
  }
  return box;
}

// The largest gap between the two rectangles' edges, as a share of the dense one's size.
double Gap(const DblRect &fn, const DblRect &dense) {
  const double size = std::max(dense.x2 - dense.x1, dense.y2 - dense.y1);
  const double gaps[4] = {fn.x1 - dense.x1, dense.x2 - fn.x2, fn.y1 - dense.y1, dense.y2 - fn.y2};
  double worst = 0;
  for (double g : gaps) worst = std::max(worst, std::fabs(g));
  return worst / size;
}

struct Case {
  const char *family;
  const char *clause;
  DblRect geographic;
  double tolerance;  // share of the rectangle's size
};

TEST(RectProjectionSampling, EveryFamilyReachesItsDenseImage) {
  const Case cases[] = {
      {"cylindrical", "CoordSys Earth Projection 10, 104, \"m\", 0", {-10, 40, 10, 60}, 1e-9},
      {"pseudo-cylindrical", "CoordSys Earth Projection 13, 104, \"m\", 0", {-30, -20, 30, 40}, 1e-6},
      {"transverse", "CoordSys Earth Projection 8, 104, \"m\", 0, 0, 0.9996, 500000, 0", {-10, 40, 10, 60}, 1e-6},
      {"New Zealand Map Grid", "CoordSys Earth Projection 18, 1010, \"m\", 173, -41, 2510000, 6023150",
       {170, -45, 176, -38}, 3e-5},
      {"Hotine oblique",
       "CoordSys Earth Projection 7, 104, \"m\", 52.603539166667, 27.518828805556, 0.571661194444, 0.999895934, "
       "627942.2880594804, -5347.559414680582",
       {51.5, 26.5, 53.5, 28.5}, 3e-3},  // the corners alone
      {"conic", "CoordSys Earth Projection 3, 33, \"m\", -96, 23, 20, 60, 0, 0", {-130, 25, -60, 50}, 1e-5},
      {"azimuthal", "CoordSys Earth Projection 4, 62, \"m\", -100, 45, 90", {-130, 25, -60, 60}, 2e-5},
      {"azimuthal polar", "CoordSys Earth Projection 20, 104, \"m\", 0, 90, 0.994, 2000000, 2000000",
       {-60, 70, 60, 89}, 1e-6},
      {"Swiss oblique",
       "CoordSys Earth Projection 25, 104, \"m\", 7.43958333333, 46.952405555556, 600000, 200000", {5.5, 45.5, 10.5, 48},
       2e-6},
      {"Krovak", "CoordSys Earth Projection 32, 1020, \"m\", 42.5, 49.5, 78.5, 30.288139752778, 0, 0",
       {12, 48.5, 19, 51}, 1e-6},
  };
  const bool show = std::getenv("CV_SHOW_PROJECTION_ERRORS") != nullptr;
  for (const Case &c : cases) {
    CoordSys cs;
    ASSERT_EQ(CoordSysFromClauseText(&cs, c.clause, 0), 1) << c.family;
    DblRect fn;
    ProjectRect(&c.geographic, &fn, &cs);
    const DblRect dense = DenseImage(cs, c.geographic, true);
    const double forward = Gap(fn, dense);
    EXPECT_LT(forward, c.tolerance) << c.family << " forward";
    // The inverse of a projected rectangle inside that image.
    const double w = dense.x2 - dense.x1, h = dense.y2 - dense.y1;
    const DblRect projected = {dense.x1 + 0.2 * w, dense.y1 + 0.2 * h, dense.x2 - 0.2 * w, dense.y2 - 0.2 * h};
    DblRect back;
    UnprojectRect(&projected, &back, &cs);
    const DblRect denseBack = DenseImage(cs, projected, false);
    const double inverse = Gap(back, denseBack);
    EXPECT_LT(inverse, c.tolerance) << c.family << " inverse";
    if (show) std::printf("%-22s forward %.3g inverse %.3g\n", c.family, forward, inverse);
  }
}

// Rectangles wider than the half turn either side of a cone's centre: the forward folds
// their longitudes, so the image is the cone's whole fan, bounded by both edges of the seam
// opposite the centre. The function's rectangle must hold the dense image and stay close
// to it (the dense grid steps over the seam's exact meridian, so it may fall short of the
// function's by a little).
TEST(RectProjectionSampling, ConesReachTheirSeamOverWideRectangles) {
  const Case cases[] = {
      {"Albers", "CoordSys Earth Projection 9, 74, \"m\", -96, 23, 29.5, 45.5, 0, 0", {-180, -60, 180, 80}, 0.01},
      {"Albers, two turns", "CoordSys Earth Projection 9, 74, \"m\", -96, 23, 29.5, 45.5, 0, 0",
       {-360, -60, 360, 80}, 0.01},
      {"Albers south", "CoordSys Earth Projection 9, 104, \"m\", 132, 0, -18, -36, 0, 0", {0, -80, 300, 40}, 0.01},
      {"Lambert", "CoordSys Earth Projection 3, 74, \"m\", -100, 40, 33, 45, 0, 0", {-180, -30, 180, 85}, 0.01},
      {"equidistant", "CoordSys Earth Projection 6, 74, \"m\", -96, 23, 29.5, 45.5, 0, 0", {-180, -80, 180, 85},
       0.01},
      {"flat Albers", "CoordSys Earth Projection 9, 104, \"m\", 20, 0, 5, 15, 0, 0", {-180, -60, 180, 60}, 0.01},
  };
  for (const Case &c : cases) {
    CoordSys cs;
    ASSERT_EQ(CoordSysFromClauseText(&cs, c.clause, 0), 1) << c.family;
    DblRect fn;
    ProjectRect(&c.geographic, &fn, &cs);
    const DblRect dense = DenseImage(cs, c.geographic, true);
    const double slack = 1e-9 * std::max(dense.x2 - dense.x1, dense.y2 - dense.y1);
    EXPECT_LE(fn.x1, dense.x1 + slack) << c.family;
    EXPECT_LE(fn.y1, dense.y1 + slack) << c.family;
    EXPECT_GE(fn.x2, dense.x2 - slack) << c.family;
    EXPECT_GE(fn.y2, dense.y2 - slack) << c.family;
    EXPECT_LT(Gap(fn, dense), c.tolerance) << c.family;
  }
}

}  // namespace
