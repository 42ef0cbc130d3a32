// The segment and run clippers: hand-made cases, and random polygons whose clipped area must
// equal the area of their intersection with the rectangle as GEOS computed it
// (data/clip_reference.csv, made by scripts/make_clip_reference.sh).
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "render/clipping.h"

namespace {

using cv::IntPoint;
using cv::IntRect;

const IntRect kRect{0, 0, 100, 50};

std::string Str(const IntPoint *p, int n) {
  std::ostringstream s;
  for (int i = 0; i < n; ++i) s << (i ? " " : "") << p[i].x << "," << p[i].y;
  return s.str();
}

std::string ClipRun(std::vector<IntPoint> in, int capacity = 64, bool *ok = nullptr) {
  std::vector<IntPoint> out(std::max(capacity, 1));
  int n = int(in.size());
  bool r = cv::ClipRunToRect(in.data(), out.data(), &kRect, &n, capacity);
  if (ok) *ok = r;
  if (!r) return "fail " + std::to_string(n);
  return Str(out.data(), n);
}

TEST(ClipSegment, Cases) {
  struct Case {
    IntPoint a, b;
    bool visible;
    const char *out;
  } cases[] = {
      {{10, 10}, {20, 20}, true, "10,10 20,20"},
      {{0, 10}, {100, 10}, true, "0,10 100,10"},          // on the edges: inside
      {{-50, 25}, {150, 25}, true, "0,25 100,25"},
      {{150, 25}, {-50, 25}, true, "100,25 0,25"},        // keeps its direction
      {{10, -20}, {90, -5}, false, ""},                   // entirely above
      {{-10, -10}, {110, 60}, true, "7,0 93,50"},
      {{50, 25}, {50, 400}, true, "50,25 50,50"},
      {{-5, 60}, {5, 40}, true, "0,50 5,40"},
      {{-2147483647, 25}, {2147483647, 25}, true, "0,25 100,25"},
  };
  for (const Case &c : cases) {
    IntPoint in[2] = {c.a, c.b}, out[2] = {{-1, -1}, {-1, -1}};
    bool v = cv::ClipSegmentToRect(in, out, &kRect);
    EXPECT_EQ(v, c.visible) << c.out;
    if (v) {
      EXPECT_EQ(Str(out, 2), c.out);
    }
    // The input is left as it came.
    EXPECT_EQ(in[0].x, c.a.x);
    EXPECT_EQ(in[1].y, c.b.y);
  }
}

TEST(ClipRun, Cases) {
  // Inside runs pass unchanged; a point on an edge is inside.
  EXPECT_EQ(ClipRun({{0, 0}, {50, 25}, {100, 50}}), "0,0 50,25 100,50");
  // A closed ring crossing the left edge: the cut part runs along the edge; closed output.
  EXPECT_EQ(ClipRun({{-20, 10}, {50, 10}, {50, 40}, {-20, 40}, {-20, 10}}),
            "0,10 50,10 50,40 0,40 0,10");
  // An open polyline leaving and re-entering through the same edge is joined along it.
  EXPECT_EQ(ClipRun({{10, 10}, {-10, 20}, {10, 30}}), "10,10 0,15 0,25 10,30");
  // Two identical inside points as a ring: one point.
  EXPECT_EQ(ClipRun({{5, 5}, {5, 5}}), "5,5");
  // A ring around the whole rectangle becomes the rectangle.
  EXPECT_EQ(ClipRun({{-10, -10}, {200, -10}, {200, 200}, {-10, 200}, {-10, -10}}),
            "100,0 100,50 0,50 0,0 100,0");
  // Entirely outside: nothing.
  EXPECT_EQ(ClipRun({{200, 10}, {300, 10}, {300, 40}, {200, 10}}), "");
  // Capacity: 0 fails every non-empty run; an empty run succeeds.
  bool ok = true;
  ClipRun({{5, 5}, {6, 6}}, 0, &ok);
  EXPECT_FALSE(ok);
  std::vector<IntPoint> none;
  IntPoint out[1];
  int n = 0;
  EXPECT_TRUE(cv::ClipRunToRect(none.data(), out, &kRect, &n, 0));
  EXPECT_EQ(n, 0);
  // Too small: the count says how many were needed, nothing is stored beyond the room.
  std::vector<IntPoint> big{{-20, 10}, {50, 10}, {50, 40}, {-20, 40}, {-20, 10}};
  std::vector<IntPoint> room(3 + 1, IntPoint{777, 777});
  n = 5;
  EXPECT_FALSE(cv::ClipRunToRect(big.data(), room.data(), &kRect, &n, 3));
  EXPECT_GT(n, 3);
  EXPECT_EQ(room[3].x, 777);
}

TEST(ClipRun, NeverRepeatsAPoint) {
  std::vector<IntPoint> ring{{-5, -5}, {-5, -5}, {50, -30}, {50, -30}, {120, 25}, {50, 80}, {-5, -5}};
  std::vector<IntPoint> out(32);
  int n = int(ring.size());
  ASSERT_TRUE(cv::ClipRunToRect(ring.data(), out.data(), &kRect, &n, 32));
  for (int i = 1; i < n; ++i)
    EXPECT_FALSE(out[i].x == out[i - 1].x && out[i].y == out[i - 1].y) << Str(out.data(), n);
  EXPECT_EQ(out[0].x, out[n - 1].x);
  EXPECT_EQ(out[0].y, out[n - 1].y);
}

double RingArea(const std::vector<IntPoint> &p) {
  double a = 0;
  for (std::size_t i = 0; i + 1 < p.size(); ++i) a += double(p[i].x) * p[i + 1].y - double(p[i + 1].x) * p[i].y;
  return std::fabs(a) / 2;
}

TEST(ClipRun, AreasMatchGeosForRandomPolygons) {
  std::ifstream in(std::string(CV_SOURCE_DIR) + "/core/tests/render/data/clip_reference.csv");
  ASSERT_TRUE(in.good());
  std::string line;
  int cases = 0, nonEmpty = 0;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream f(line);
    std::string id, rectText, areaText, ringText;
    std::getline(f, id, ';');
    std::getline(f, rectText, ';');
    std::getline(f, areaText, ';');
    std::getline(f, ringText);
    IntRect r;
    std::istringstream(rectText) >> r.x1 >> r.y1 >> r.x2 >> r.y2;
    double geos = std::stod(areaText);
    std::vector<IntPoint> ring;
    std::istringstream rs(ringText);
    std::string pt;
    while (rs >> pt) {
      std::size_t comma = pt.find(',');
      ring.push_back({std::stoi(pt.substr(0, comma)), std::stoi(pt.substr(comma + 1))});
    }
    std::vector<IntPoint> out(ring.size() * 2 + 8);
    int n = int(ring.size());
    ASSERT_TRUE(cv::ClipRunToRect(ring.data(), out.data(), &r, &n, int(out.size()))) << id;
    out.resize(n);
    double ours = n > 2 ? RingArea(out) : 0.0;
    // Crossings are rounded to whole pixels: half a pixel along the rectangle's sides at most.
    double tolerance = 1.0 + (double(r.x2 - r.x1) + (r.y2 - r.y1));
    EXPECT_NEAR(ours, geos, tolerance) << "case " << id;
    for (const IntPoint &p : out) {
      EXPECT_TRUE(p.x >= r.x1 && p.x <= r.x2 && p.y >= r.y1 && p.y <= r.y2) << "case " << id;
    }
    ++cases;
    if (geos > 0) ++nonEmpty;
  }
  EXPECT_GE(cases, 150);
  EXPECT_GE(nonEmpty, 40);
}

TEST(ClipRing, RingsWithoutTheirClosingPointAreClosed) {
  std::vector<IntPoint> open{{-20, 10}, {50, 10}, {50, 40}, {-20, 40}};
  std::vector<IntPoint> out(16);
  int n = 4;
  ASSERT_TRUE(cv::ClipRingToRect(open.data(), out.data(), &kRect, &n, 16));
  EXPECT_EQ(Str(out.data(), n), "0,10 50,10 50,40 0,40 0,10");
}

}  // namespace
