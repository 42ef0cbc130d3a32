// World places drawn on a map in the US states' Albers system: every place with a position
// in that system is found and drawn where ogr2ogr puts it (data/places_albers.csv, written
// by scripts/make_places_albers_reference.sh), and Zoom Entire over layers whose union
// reaches the cone's pole gives a view that shows them all with a zoom that follows from
// the view's width.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "coordsys/coordsys.h"
#include "map_support.h"
#include "windows/map/map_window.h"
#include "platform/graphics/graphics.h"
#include "foundation/units.h"
#include "windows/registry/window_registry.h"

using namespace maptest;

namespace {

struct Place {
  std::string name;
  double longitude = 0, x = 0, y = 0;
  bool projected = false;
};

std::vector<Place> ReferencePlaces() {
  std::vector<Place> places;
  std::ifstream in(std::string(CV_SOURCE_DIR) + "/core/tests/map/data/places_albers.csv");
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::stringstream s(line);
    Place p;
    std::string lon, lat, x, y;
    std::getline(s, p.name, ',');
    std::getline(s, lon, ',');
    std::getline(s, lat, ',');
    p.longitude = std::stod(lon);
    std::getline(s, x, ',');
    std::getline(s, y, ',');
    p.projected = !x.empty() && !y.empty();
    if (p.projected) {
      p.x = std::stod(x);
      p.y = std::stod(y);
    }
    places.push_back(p);
  }
  return places;
}

class ReprojectedExtent : public ::testing::Test {
 protected:
  void SetUp() override {
    PrepareDrawing();
    OpenFixtureTables();
    places = ReferencePlaces();
    ASSERT_EQ(places.size(), 177u);
  }
  void TearDown() override { CloseAll(); }
  long Projected() const {
    long n = 0;
    for (const Place &p : places) n += p.projected;
    return n;
  }
  // The places ogr2ogr and this map put at the same spot: ogr2ogr folds longitudes into the
  // half turn either side of the central meridian (-96), the map's cone runs on past it.
  long WithinHalfTurn() const {
    long n = 0;
    for (const Place &p : places) n += p.projected && std::fabs(p.longitude + 96) <= 180;
    return n;
  }
  // Whether there is ink within a few pixels of each place both put at the same spot.
  long PlacesInked(cv::FwObject bitmap) const { return PlacesInked(bitmap, false); }
  // The same over every place ogr2ogr projects, those past the cone's seam included.
  long PlacesInked(cv::FwObject bitmap, bool everyPlace) const {
    cv::MapWindowRecord *map = FrontMapRecord();
    int w = 0, h = 0;
    cv::GetDrawTargetSize(bitmap, &w, &h);
    long inked = 0;
    for (const Place &p : places) {
      if (!p.projected || (!everyPlace && std::fabs(p.longitude + 96) > 180)) continue;
      double fx = 0, fy = 0;
      const cv::DblPoint at{p.x, p.y};
      cv::MapCoordsToPixel(map, &at, &fx, &fy);
      bool ink = false;
      for (int dy = -2; dy <= 2 && !ink; ++dy)
        for (int dx = -2; dx <= 2 && !ink; ++dx) {
          const int x = static_cast<int>(std::lround(fx)) + dx, y = static_cast<int>(std::lround(fy)) + dy;
          if (x >= 0 && y >= 0 && x < w && y < h) ink = cv::GetDrawPixel(bitmap, x, y) != 0xFFFFFF;
        }
      inked += ink;
      EXPECT_TRUE(ink) << p.name << " at " << fx << ", " << fy;
    }
    return inked;
  }
  // The places SearchRect finds over the map's whole view, in the map's own system.
  long FoundOverView() {
    EXPECT_EQ(RunStatement("Set CoordSys Table states"), 1);
    const std::string id = Id(FrontMap());
    const cv::DblRect v = FrontMapRecord()->view;
    std::ostringstream s;
    s.precision(17);
    s << "SearchRect(" << id << ", " << v.x1 << ", " << v.y1 << ", " << v.x2 << ", " << v.y2 << ")";
    const std::string found = PrintValue(s.str());
    RunStatement("Set CoordSys Earth");
    return std::stol(found);
  }
  // The zoom the view's width gives at the scale factor of its centre, in miles.
  double ZoomFromWidth() {
    cv::MapWindowRecord *map = FrontMapRecord();
    cv::DblPoint c{(map->view.x1 + map->view.x2) / 2, (map->view.y1 + map->view.y2) / 2};
    const double k = cv::PreAffineScaleFactorAt(&map->cs, &c);
    EXPECT_TRUE(std::isfinite(k) && k > 0.5 && k < 10) << k;
    double miles = 0;
    cv::ConvertUnits(&miles, cv::kUnitMile, std::fabs(map->view.x2 - map->view.x1) / k, cv::kUnitMeter);
    return miles;
  }
  std::vector<Place> places;
};

TEST_F(ReprojectedExtent, EveryProjectedPlaceIsFoundAndDrawn) {
  ASSERT_EQ(RunStatement("Map From places Width 6 Units \"in\" Height 4 Units \"in\""), 1);
  ASSERT_EQ(RunStatement("Set Map CoordSys Table states"), 1);
  ASSERT_EQ(RunStatement("Set Map Zoom Entire"), 1);
  EXPECT_EQ(FoundOverView(), Projected());
  cv::FwObject bitmap = cv::GetOffscreenTarget(FrontMap());
  ASSERT_NE(bitmap, 0);
  EXPECT_EQ(PlacesInked(bitmap), WithinHalfTurn());
  EXPECT_GT(WithinHalfTurn(), 100);
}

// The places east of 84 E lie more than half a turn from the cone's central meridian
// (-96): they are drawn on their own side of the cone, where ogr2ogr puts them, not past
// the seam.
TEST_F(ReprojectedExtent, PlacesBeyondTheSeamAreDrawnWhereOgr2ogrPutsThem) {
  ASSERT_EQ(RunStatement("Map From places Width 6 Units \"in\" Height 4 Units \"in\""), 1);
  ASSERT_EQ(RunStatement("Set Map CoordSys Table states"), 1);
  ASSERT_EQ(RunStatement("Set Map Zoom Entire"), 1);
  cv::FwObject bitmap = cv::GetOffscreenTarget(FrontMap());
  ASSERT_NE(bitmap, 0);
  EXPECT_GT(Projected() - WithinHalfTurn(), 20);
  EXPECT_EQ(PlacesInked(bitmap, true), Projected());
}

// Zoom Entire over the places and the states, and Map From over both: the union reaches
// beyond the cone's north pole, so the view's centre has no scale factor of its own. The view
// still shows every place, and its zoom is its width over a sane factor (true scale there),
// not the width over the factor at the pole.
TEST_F(ReprojectedExtent, ZoomEntireOverThePoleGivesASensibleZoom) {
  const char *const sessions[][3] = {
      {"Map From places Width 6 Units \"in\" Height 4 Units \"in\"", "Set Map CoordSys Table states",
       "Set Map Zoom Entire"},
      {"Map From places Width 6 Units \"in\" Height 4 Units \"in\"", "Set Map CoordSys Table states",
       "Add Map Layer states"},
      {"Map From states, places Width 6 Units \"in\" Height 4 Units \"in\"", "Set Map Zoom Entire",
       nullptr},
  };
  for (const auto &statements : sessions) {
    for (const char *statement : statements) {
      if (!statement) continue;
      ASSERT_EQ(RunStatement(statement), 1) << statement;
    }
    ASSERT_EQ(RunStatement("Set Map Zoom Entire"), 1);
    cv::MapWindowRecord *map = FrontMapRecord();
    const double expected = ZoomFromWidth();
    EXPECT_NEAR(map->zoom, expected, expected * 1e-9) << statements[0];
    // A view around the world is thousands of miles wide.
    EXPECT_GT(map->zoom, 10000) << statements[0];
    EXPECT_EQ(FoundOverView() >= Projected(), true) << statements[0];
    // What the user reads (printed with grouping commas).
    std::string mapper = PrintValue("ZarareVave(" + Id(FrontMap()) + ", 1)");
    std::erase(mapper, ',');
    EXPECT_NEAR(std::stod(mapper), map->zoom, map->zoom * 1e-6) << statements[0];
    RunStatement("Close Window " + Id(FrontMap()));
  }
}

// The countries in the states' Albers map: rings that pass the cone's cut (the meridian
// opposite its central one, 84 E) are drawn in pieces on each side of it, Antarctica a band
// along the cone's rim. Drawn node by node they were joined across the map: long edges over
// its top, and a filled Antarctica covering the whole cone.
TEST_F(ReprojectedExtent, RingsPastTheConesCutAreDrawnOnEachSide) {
  ASSERT_EQ(RunStatement("Map From countries Width 6 Units \"in\" Height 4 Units \"in\""), 1);
  ASSERT_EQ(RunStatement("Set Map CoordSys Table states"), 1);
  ASSERT_EQ(RunStatement("Set Map Zoom Entire"), 1);
  struct Case {
    const char *style;
    bool filled;
  };
  for (const Case &c : {Case{"Set Map Layer countries Display Graphic", false},
                        Case{"Set Map Layer countries Display Global Global Brush (2, 255, 0)", true}}) {
    ASSERT_EQ(RunStatement(c.style), 1) << c.style;
    cv::FwObject bitmap = cv::GetOffscreenTarget(FrontMap());
    ASSERT_NE(bitmap, 0);
    int w = 0, h = 0;
    cv::GetDrawTargetSize(bitmap, &w, &h);
    ASSERT_GT(w, 100);
    long inked = 0, longestRun = 0;
    for (int y = 0; y < h; ++y) {
      long run = 0;
      for (int x = 0; x < w; ++x) {
        const bool ink = cv::GetDrawPixel(bitmap, x, y) != 0xFFFFFF;
        inked += ink;
        run = ink ? run + 1 : 0;
        if (!c.filled) longestRun = std::max(longestRun, run);
      }
    }
    // No coast or border runs a third of the map's width along one row of pixels.
    if (!c.filled) {
      EXPECT_LT(longestRun, w / 3) << c.style;
    }
    // The land and Antarctica's band cover well under half the picture.
    if (c.filled) {
      EXPECT_LT(inked, long(w) * h * 2 / 5) << c.style;
    }
  }
}

}  // namespace
