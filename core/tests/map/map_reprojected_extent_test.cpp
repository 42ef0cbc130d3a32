// World places drawn on a map in the US states' Albers system: every place with a position
// in that system is found and drawn where ogr2ogr puts it (data/places_albers.csv, written
// by scripts/make_places_albers_reference.sh), and Zoom Entire over layers whose union
// reaches the cone's pole gives a view that shows them all with a zoom that follows from
// the view's width.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "coordsys/coordsys.h"
#include "map_support.h"
#include "windows/map/map_tools.h"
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
  // A longitude/latitude table NAME in a fresh folder of that name, a row for each pair: its
  // name, and either a statement that makes the object into the variable o ("Create Region
  // Into Variable o ...") or an expression that gives it ("CreateLine(...)").
  void MakeWorldTable(const std::string &folder, const std::string &name,
                      const std::vector<std::pair<std::string, std::string>> &rows) {
    const std::string dir = cvtest::FreshFolder(folder);
    ASSERT_EQ(RunStatement("Create Table " + name + " (name Char(10)) File \"" + dir + "/" + name + ".tab\""), 1);
    ASSERT_EQ(RunStatement("Create Map For " + name + " CoordSys Earth Projection 1, 104"), 1);
    ASSERT_EQ(RunStatement("Dim o As Object"), 1);
    for (const auto &[row, object] : rows) {
      const bool statement = object.rfind("Create ", 0) == 0;
      if (statement) {
        ASSERT_EQ(RunStatement(object), 1) << object;
      }
      ASSERT_EQ(RunStatement("Insert Into " + name + " (name, obj) Values (\"" + row + "\", " +
                             (statement ? std::string("o") : object) + ")"),
                1)
          << row;
    }
  }
  // TABLE alone in a map 7.2 inches wide and HEIGHT high, its lines, pens and fills blue;
  // MORE is added to the layer's display clause (a symbol, labels).
  void MapInBlue(const std::string &table, double height, const std::string &more = "") {
    ASSERT_EQ(RunStatement("Map From " + table + " Width 7.2 Units \"in\" Height " + Number(height) + " Units \"in\""), 1);
    ASSERT_EQ(RunStatement("Set Map Layer " + table + " Display Global Global Line (1, 2, 255) Global Pen (1, 2, 255) "
                           "Global Brush (2, 255, 255)" + (more.empty() ? "" : " " + more)),
              1);
  }
  static std::string Number(double v) {
    std::ostringstream s;
    s << v;
    return s.str();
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

namespace {

// The longest run of inked pixels along one row, and the inked pixels in each third of the
// width.
struct RowInk {
  long longestRun = 0;
  long thirds[3] = {0, 0, 0};
};

RowInk MeasureRowInk(cv::FwObject bitmap, std::uint32_t colour) {
  RowInk ink;
  int w = 0, h = 0;
  cv::GetDrawTargetSize(bitmap, &w, &h);
  for (int y = 0; y < h; ++y) {
    long run = 0;
    for (int x = 0; x < w; ++x) {
      const bool on = cv::GetDrawPixel(bitmap, x, y) == colour;
      run = on ? run + 1 : 0;
      ink.longestRun = std::max(ink.longestRun, run);
      if (on) ++ink.thirds[std::min(2, 3 * x / w)];
    }
  }
  return ink;
}

// The world's coasts and borders, polylines in degrees, in the states' Albers map and
// selected there: lines that pass the cone's cut (84 E) are cut there, each piece drawn on
// its side of the cone, the selection's highlight as the lines. Drawn node by node they ran
// straight across the map's top: a run of 280 of 576 pixels along one row.
TEST_F(ReprojectedExtent, LinesPastTheConesCutAreDrawnOnEachSide) {
  ASSERT_EQ(RunStatement("Open Table \"" + cvtest::FixturePath("world/borders.tab") + "\""), 1);
  ASSERT_EQ(RunStatement("Map From borders Width 6 Units \"in\" Height 4 Units \"in\""), 1);
  ASSERT_EQ(RunStatement("Set Map CoordSys Table states"), 1);
  ASSERT_EQ(RunStatement("Set Map Zoom Entire"), 1);
  ASSERT_EQ(RunStatement("Set Map Layer borders Display Global Global Line (1, 2, 255)"), 1);
  struct Case {
    const char *what, *statement;
    std::uint32_t colour;
  };
  // The selection's highlight is red.
  for (const Case &c : {Case{"drawn", nullptr, 0x0000FF}, Case{"selected", "Select * From borders", 0xFF0000}}) {
    if (c.statement) {
      ASSERT_EQ(RunStatement(c.statement), 1) << c.what;
    }
    cv::FwObject bitmap = cv::GetOffscreenTarget(FrontMap());
    ASSERT_NE(bitmap, 0);
    int w = 0, h = 0;
    cv::GetDrawTargetSize(bitmap, &w, &h);
    ASSERT_GT(w, 100);
    const RowInk ink = MeasureRowInk(bitmap, c.colour);
    EXPECT_LT(ink.longestRun, w / 3) << c.what;
    // Asia's coasts on the cone's west side, Europe's and Africa's on its east side.
    EXPECT_GT(ink.thirds[0], 500) << c.what;
    EXPECT_GT(ink.thirds[2], 500) << c.what;
  }
}

// A region of a table made by Create Map, whose grid grows westward, astride the cone's cut:
// it is cut there as the countries are, a piece on each side of the cone. Counted along
// such a grid the central meridian came out at 96 E and the cut at 84 W: the ring was joined
// across the top of the map (a run of 187 of 576 pixels).
TEST_F(ReprojectedExtent, RingsOfAGridRunningWestAreCutAtTheConesCut) {
  ASSERT_NO_FATAL_FAILURE(MakeWorldTable("west_grid_ring", "westward",
      {{"astride", "Create Region Into Variable o 1 4 (60, 40) (110, 40) (110, 55) (60, 55)"}}));
  ASSERT_EQ(RunStatement("Map From westward, countries Width 6 Units \"in\" Height 4 Units \"in\""), 1);
  ASSERT_EQ(RunStatement("Set Map CoordSys Table states"), 1);
  ASSERT_EQ(RunStatement("Set Map Zoom Entire Layer countries"), 1);
  ASSERT_EQ(RunStatement("Set Map Layer westward Display Global Global Pen (1, 2, 255) Global Brush (2, 255, 255)"), 1);
  cv::FwObject bitmap = cv::GetOffscreenTarget(FrontMap());
  ASSERT_NE(bitmap, 0);
  const RowInk ink = MeasureRowInk(bitmap, 0x0000FF);
  int w = 0, h = 0;
  cv::GetDrawTargetSize(bitmap, &w, &h);
  EXPECT_GT(ink.thirds[0], 100);
  EXPECT_GT(ink.thirds[2], 100);
  EXPECT_LT(ink.longestRun, w / 8);
  RunStatement("Rollback Table westward");
}

// A line and a region stored across the 180th meridian, longitudes past 180 in the one
// object, on a map of the degrees about 0 that ends at the meridian: their parts past it show
// at the map's west edge, a turn away, as the parts of rings cut there do; before, they ran
// off the east edge and the west edge stayed empty.
TEST_F(ReprojectedExtent, ObjectsPastTheDateLineShowTheirPartOnTheOtherSide) {
  ASSERT_NO_FATAL_FAILURE(MakeWorldTable("date_line_objects", "crossing",
      {{"line", "CreateLine(166, 40, 194, 40)"},
       {"pline", "Create Pline Into Variable o 3 (166, 20) (180, 21) (194, 20)"},
       {"region", "Create Region Into Variable o 1 4 (166, -30) (194, -30) (194, -10) (166, -10)"}}));
  ASSERT_EQ(RunStatement("Map From crossing Width 7.2 Units \"in\" Height 3.6 Units \"in\""), 1);
  ASSERT_EQ(RunStatement("Set Map Center (0, 0) Zoom 360 Units \"degree\""), 1);
  ASSERT_EQ(RunStatement("Set Map Layer crossing Display Global Global Line (1, 2, 255) Global Pen (1, 2, 255) "
                         "Global Brush (2, 255, 255)"),
            1);
  cv::FwObject bitmap = cv::GetOffscreenTarget(FrontMap());
  ASSERT_NE(bitmap, 0);
  int w = 0, h = 0;
  cv::GetDrawTargetSize(bitmap, &w, &h);
  ASSERT_GT(w, 360);
  // Ink in the columns of 175 W and 175 E at each object's latitude.
  auto inked = [&](double lon, double lat) {
    const int x = int((lon + 180) / 360 * w), y = int((90 - lat) / 180 * h);
    for (int dy = -2; dy <= 2; ++dy)
      if (cv::GetDrawPixel(bitmap, x, y + dy) == 0x0000FF) return true;
    return false;
  };
  for (const double lat : {40.0, 20.5, -20.0}) {
    EXPECT_TRUE(inked(175, lat)) << lat;
    EXPECT_TRUE(inked(-175, lat)) << lat;
    // Nothing in the middle of the map.
    EXPECT_FALSE(inked(0, lat)) << lat;
  }
  RunStatement("Rollback Table crossing");
}

}  // namespace

namespace {

// Where a world map puts a node, by gdaltransform (data/world_cut_points.csv, written by
// scripts/make_world_cut_reference.sh).
struct CutPoint {
  std::string projection;
  double lon0 = 0, lon = 0, lat = 0, x = 0, y = 0;
};

std::vector<CutPoint> WorldCutPoints(const char *file = "world_cut_points.csv") {
  std::vector<CutPoint> points;
  std::ifstream in(std::string(CV_SOURCE_DIR) + "/core/tests/map/data/" + file);
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::stringstream s(line);
    CutPoint p;
    std::string field[5];
    std::getline(s, p.projection, ',');
    for (std::string &f : field) std::getline(s, f, ',');
    p.lon0 = std::stod(field[0]);
    p.lon = std::stod(field[1]);
    p.lat = std::stod(field[2]);
    p.x = std::stod(field[3]);
    p.y = std::stod(field[4]);
    points.push_back(p);
  }
  return points;
}

// A region, a line, a point and a polyline stored past 180 E or across it in a
// longitude/latitude table, on world maps in the cylinders and pseudo-cylinders about 0, 150 E
// and 100 W: each is drawn within the map's turn about its central meridian, the part past the
// meridian opposite it at the other edge, where gdaltransform puts it; nothing streaks across
// the map; a click there finds the object, the part of the polyline past its stored step
// round 180 included, and a click where that step runs as stored finds nothing; Zoom Entire
// shows the map's turn, centred on its central meridian. Drawn as stored the parts past the
// cut lay off the map's edge, the polyline ran across the whole map (and a click found it
// there, not past its step), and Zoom Entire on a map about 150 E centred the world as
// stored, on 0.
TEST_F(ReprojectedExtent, ObjectsPastTheCutOfCylindersAndPseudoCylindersShowOnTheMap) {
  const std::vector<CutPoint> reference = WorldCutPoints();
  ASSERT_EQ(reference.size(), 270u);
  ASSERT_NO_FATAL_FAILURE(MakeWorldTable("world_cut_objects", "past",
      {{"region", "Create Region Into Variable o 1 4 (170, -30) (190, -30) (190, -10) (170, -10)"},
       {"line", "CreateLine(160, 40, 200, 40)"},
       {"point", "CreatePoint(185, 10)"},
       {"pline", "Create Pline Into Variable o 3 (165, 20) (175, 20) (-176, 20)"},
       // The 180th meridian to a pole, stored as -180 and as 180.
       {"west", "Create Pline Into Variable o 3 (-180, 35) (-180, 60) (-180, 90)"},
       {"east", "Create Pline Into Variable o 3 (180, -90) (180, -60) (180, -35)"},
       {"text", "Create Text Into Variable o \"MMM\" (186, -50) (193, -45) Font (\"Arial\", 1, 12, 255)"}}));
  ASSERT_NO_FATAL_FAILURE(MapInBlue("past", 3.6, "Global Symbol (34, 255, 12)"));
  const struct {
    const char *name, *clause;
  } projections[] = {
      {"robinson", "12, 104, \"m\", %g"},   {"mercator", "10, 104, \"m\", %g"},
      {"mollweide", "13, 104, \"m\", %g"},  {"sinusoidal", "16, 104, \"m\", %g"},
      {"eckert4", "14, 104, \"m\", %g"},    {"eckert6", "15, 104, \"m\", %g"},
      {"miller", "11, 104, \"m\", %g"},     {"gall", "17, 104, \"m\", %g"},
      {"equalarea", "2, 104, \"m\", %g, 30"},
  };
  for (const auto &projection : projections)
    for (const double lon0 : {0.0, 150.0, -100.0}) {
      char clause[96];
      std::snprintf(clause, sizeof clause, projection.clause, lon0);
      const std::string what = std::string(projection.name) + " about " + std::to_string(int(lon0));
      ASSERT_EQ(RunStatement(std::string("Set Map CoordSys Earth Projection ") + clause), 1) << what;
      ASSERT_EQ(RunStatement("Set Map Zoom Entire"), 1) << what;
      cv::MapWindowRecord *map = FrontMapRecord();
      // The map's turn: its central meridian in the middle, both edges within the view.
      const CutPoint *west = nullptr, *east = nullptr;
      for (const CutPoint &p : reference)
        if (p.projection == projection.name && p.lon0 == lon0 && p.lat == 20) (p.lon == 182 ? west : east) = &p;
      ASSERT_TRUE(west && east) << what;
      EXPECT_NEAR((map->view.x1 + map->view.x2) / 2, 0, 1000) << what;
      EXPECT_LT(map->view.x1, west->x) << what;
      EXPECT_GT(map->view.x2, east->x) << what;
      cv::FwObject bitmap = cv::GetOffscreenTarget(FrontMap());
      ASSERT_NE(bitmap, 0);
      int w = 0, h = 0;
      cv::GetDrawTargetSize(bitmap, &w, &h);
      // Ink within a few pixels of a place; about a text's middle, any ink a little further
      // (between its letters, smoothed).
      auto inkedAt = [&](double x, double y, bool text = false) {
        double fx = 0, fy = 0;
        const cv::DblPoint at{x, y};
        cv::MapCoordsToPixel(map, &at, &fx, &fy);
        const int reach = text ? 6 : 2;
        for (int dy = -reach; dy <= reach; ++dy)
          for (int dx = -reach; dx <= reach; ++dx) {
            const int px = int(std::lround(fx)) + dx, py = int(std::lround(fy)) + dy;
            if (px < 0 || py < 0 || px >= w || py >= h) continue;
            const std::uint32_t c = cv::GetDrawPixel(bitmap, px, py);
            if (text ? c != 0xFFFFFF : c == 0x0000FF) return true;
          }
        return false;
      };
      // A click where the map draws a node finds the object stored there (rows: the region,
      // the line, the point, the polyline, the meridians, the text).
      auto rowClicked = [&](double x, double y) {
        double fx = 0, fy = 0;
        const cv::DblPoint at{x, y};
        cv::MapCoordsToPixel(map, &at, &fx, &fy);
        const cv::IntPoint click{int(std::lround(fx)), int(std::lround(fy))};
        std::vector<cv::MapHit> hits;
        return cv::CollectHitsAtPoint(FrontMap(), &click, cv::kHitObjects, &hits) == 1 ? hits[0].row : 0;
      };
      long checked = 0;
      for (const CutPoint &p : reference) {
        if (p.projection != projection.name || p.lon0 != lon0) continue;
        ++checked;
        EXPECT_TRUE(inkedAt(p.x, p.y, p.lat == -47.5)) << what << ": " << p.lon << ", " << p.lat;
        const int row = p.lat == -20 ? 1 : p.lat == 40 ? 2 : p.lat == 10 ? 3 : p.lat == 60 ? 5 : p.lat == -60 ? 6 : p.lat == -47.5 ? 7 : 4;
        EXPECT_EQ(rowClicked(p.x, p.y), row) << what << ": " << p.lon << ", " << p.lat;
      }
      EXPECT_EQ(checked, 10) << what;
      // No streak: nothing a third of the map's width along a row, nothing 60 degrees either
      // side of the central meridian on the polyline's parallel.
      EXPECT_LT(MeasureRowInk(bitmap, 0x0000FF).longestRun, w / 3) << what;
      const double turnWidth = east->x - west->x;
      EXPECT_FALSE(inkedAt(turnWidth / 6, west->y)) << what;
      EXPECT_FALSE(inkedAt(-turnWidth / 6, west->y)) << what;
      // Nor does a click there, where the polyline's stored step from 175 E to 176 W runs,
      // find it: the step is drawn across the 180th meridian.
      for (const double x : {0.0, turnWidth / 6, -turnWidth / 6}) EXPECT_EQ(rowClicked(x, west->y), 0) << what << ": " << x;
      // The point's label beside it where it is drawn, on the Robinson maps: more ink to
      // its right with the labels on than off.
      if (std::string(projection.name) == "robinson") {
        const CutPoint *point = nullptr;
        for (const CutPoint &p : reference)
          if (p.projection == projection.name && p.lon0 == lon0 && p.lat == 10) point = &p;
        ASSERT_TRUE(point) << what;
        auto inkRightOf = [&](const CutPoint &p) {
          double fx = 0, fy = 0;
          const cv::DblPoint at{p.x, p.y};
          cv::MapCoordsToPixel(map, &at, &fx, &fy);
          long ink = 0;
          for (int dy = -8; dy <= 8; ++dy)
            for (int dx = 6; dx <= 40; ++dx) {
              const int px = int(std::lround(fx)) + dx, py = int(std::lround(fy)) + dy;
              ink += px >= 0 && py >= 0 && px < w && py < h && cv::GetDrawPixel(bitmap, px, py) != 0xFFFFFF;
            }
          return ink;
        };
        const long unlabelled = inkRightOf(*point);
        ASSERT_EQ(RunStatement("Set Map Layer past Label With name Auto On"), 1);
        cv::PaintMapWindow(FrontMap());
        const long labelled = inkRightOf(*point);
        ASSERT_EQ(RunStatement("Set Map Layer past Label Auto Off"), 1);
        cv::PaintMapWindow(FrontMap());
        EXPECT_GT(labelled, unlabelled + 10) << what;
      }
      // The selection's highlight (red) where the objects are drawn, on two of the maps.
      if (lon0 != -100 && std::string(projection.name) == "robinson") {
        ASSERT_EQ(RunStatement("Select * From past"), 1);
        cv::PaintMapWindow(FrontMap());
        for (const CutPoint &p : reference) {
          if (p.projection != projection.name || p.lon0 != lon0) continue;
          double fx = 0, fy = 0;
          const cv::DblPoint at{p.x, p.y};
          cv::MapCoordsToPixel(map, &at, &fx, &fy);
          bool red = false;
          const int reach = p.lat == -47.5 ? 6 : 3;
          for (int dy = -reach; dy <= reach; ++dy)
            for (int dx = -reach; dx <= reach; ++dx) {
              const int px = int(std::lround(fx)) + dx, py = int(std::lround(fy)) + dy;
              red = red || (px >= 0 && py >= 0 && px < w && py < h && cv::GetDrawPixel(bitmap, px, py) == 0xFF0000);
            }
          EXPECT_TRUE(red) << what << " selected: " << p.lon << ", " << p.lat;
        }
        ASSERT_EQ(RunStatement("Select * From past Where name = \"none\""), 1);
      }
    }
  RunStatement("Rollback Table past");
}

// Whether a map draws ink of a colour (any but white when colour is -1, any but white and
// blue when it is -2) within reach pixels of a place in its own coordinates.
bool InkedNear(cv::FwObject bitmap, double x, double y, int reach, long colour = -1) {
  int w = 0, h = 0;
  cv::GetDrawTargetSize(bitmap, &w, &h);
  double fx = 0, fy = 0;
  const cv::DblPoint at{x, y};
  cv::MapCoordsToPixel(FrontMapRecord(), &at, &fx, &fy);
  for (int dy = -reach; dy <= reach; ++dy)
    for (int dx = -reach; dx <= reach; ++dx) {
      const int px = int(std::lround(fx)) + dx, py = int(std::lround(fy)) + dy;
      if (px < 0 || py < 0 || px >= w || py >= h) continue;
      const std::uint32_t c = cv::GetDrawPixel(bitmap, px, py);
      if (colour == -2 ? c != 0xFFFFFF && c != 0x0000FF : colour < 0 ? c != 0xFFFFFF : c == std::uint32_t(colour))
        return true;
    }
  return false;
}

// A region across the 180th meridian (170..190 E), a line and a polyline across it, a point
// and a region wholly past it, stored so in a longitude/latitude table, on an Albers and a
// Lambert conic map about 0, whose cone is cut at the 180th meridian: each part is drawn at
// its side of the cone, where gdaltransform puts its nodes, and nothing streaks across the
// map. Drawn node by node, the region's fill ran in a band across the whole map.
TEST_F(ReprojectedExtent, ObjectsPastTheMeridianOnAConicAboutNoughtAreCutThere) {
  const std::vector<CutPoint> reference = WorldCutPoints("world_cut_shapes.csv");
  ASSERT_NO_FATAL_FAILURE(MakeWorldTable("world_cut_conics", "past",
      {{"region", "Create Region Into Variable o 1 4 (170, -30) (190, -30) (190, -10) (170, -10)"},
       {"line", "CreateLine(160, 40, 200, 40)"},
       {"point", "CreatePoint(185, 10)"},
       {"pline", "Create Pline Into Variable o 3 (165, 20) (175, 20) (-176, 20)"},
       {"away", "Create Region Into Variable o 1 4 (185, 50) (195, 50) (195, 60) (185, 60)"}}));
  ASSERT_NO_FATAL_FAILURE(MapInBlue("past", 4.8, "Global Symbol (34, 255, 12)"));
  const struct {
    const char *name, *clause;
  } conics[] = {{"albers", "9, 104, \"m\", 0, 0, 20, 60, 0, 0"}, {"lambert", "3, 104, \"m\", 0, 10, 20, 60, 0, 0"}};
  for (const auto &conic : conics) {
    ASSERT_EQ(RunStatement(std::string("Set Map CoordSys Earth Projection ") + conic.clause), 1) << conic.name;
    ASSERT_EQ(RunStatement("Set Map Center (0, 60) Zoom 45000 Units \"km\""), 1) << conic.name;
    cv::FwObject bitmap = cv::GetOffscreenTarget(FrontMap());
    ASSERT_NE(bitmap, 0);
    int w = 0, h = 0;
    cv::GetDrawTargetSize(bitmap, &w, &h);
    long checked = 0;
    for (const CutPoint &p : reference) {
      if (p.projection != conic.name) continue;
      ++checked;
      EXPECT_TRUE(InkedNear(bitmap, p.x, p.y, 2, 0x0000FF)) << conic.name << ": " << p.lon << ", " << p.lat;
    }
    EXPECT_EQ(checked, 8) << conic.name;
    // Nothing a third of the map's width along a row, nor on the cone's axis between the
    // region's two parts.
    EXPECT_LT(MeasureRowInk(bitmap, 0x0000FF).longestRun, w / 3) << conic.name;
    const CutPoint *east = nullptr, *west = nullptr;
    for (const CutPoint &p : reference)
      if (p.projection == conic.name && p.lat == -20) (p.lon < 180 ? east : west) = &p;
    ASSERT_TRUE(east && west) << conic.name;
    EXPECT_FALSE(InkedNear(bitmap, (east->x + west->x) / 2, east->y, 4)) << conic.name;
  }
  RunStatement("Rollback Table past");
}

// A rectangle, a rounded rectangle, an ellipse and an arc stored past 180 E, and a polyline
// whose label follows it, on cylinder and pseudo-cylinder world maps about 0, 150 E and
// 100 W: each is drawn where gdaltransform puts its middle, moved onto the map's turn as the
// map's other objects are, and the label along the polyline stands beside it there. Before,
// the shapes were drawn a turn's width off the map, and the curved label with them.
TEST_F(ReprojectedExtent, ShapesAndCurvedLabelsPastTheCutAreMovedOntoTheMap) {
  const std::vector<CutPoint> reference = WorldCutPoints("world_cut_shapes.csv");
  ASSERT_NO_FATAL_FAILURE(MakeWorldTable("world_cut_shapes", "past",
      {{"", "Create Rect Into Variable o (185, -60) (195, -50)"},
       {"", "Create RoundRect Into Variable o (200, -60) (210, -50) 2"},
       {"", "Create Ellipse Into Variable o (185, -75) (195, -65)"},
       {"", "Create Arc Into Variable o (200, -75) (210, -65) 0 180"},
       {"WWWWW", "Create Pline Into Variable o 3 (190, 0) (220, 0) (250, 0)"}}));
  ASSERT_NO_FATAL_FAILURE(MapInBlue("past", 3.6, "Label With name Auto On Follow Path Font (\"Arial\", 1, 12, 0)"));
  const struct {
    const char *name, *clause;
  } projections[] = {{"robinson", "12, 104, \"m\", %g"},
                     {"mercator", "10, 104, \"m\", %g"},
                     {"mollweide", "13, 104, \"m\", %g"},
                     {"sinusoidal", "16, 104, \"m\", %g"}};
  for (const auto &projection : projections)
    for (const double lon0 : {0.0, 150.0, -100.0}) {
      char clause[96];
      std::snprintf(clause, sizeof clause, projection.clause, lon0);
      const std::string what = std::string(projection.name) + " about " + std::to_string(int(lon0));
      ASSERT_EQ(RunStatement(std::string("Set Map CoordSys Earth Projection ") + clause), 1) << what;
      ASSERT_EQ(RunStatement("Set Map Center (" + std::to_string(lon0) + ", -20) Zoom 45000 Units \"km\""), 1) << what;
      cv::FwObject bitmap = cv::GetOffscreenTarget(FrontMap());
      ASSERT_NE(bitmap, 0);
      long checked = 0;
      for (const CutPoint &p : reference) {
        if (p.projection != projection.name || p.lon0 != lon0) continue;
        ++checked;
        // The label's letters (black, smoothed) about the line's middle, over the line; the
        // arc's top a few pixels off where the pseudo-cylinders bound its ellipse; the
        // others' fill where gdaltransform puts their middles. A turn away is hundreds of
        // pixels off.
        if (p.lat == 0) {
          EXPECT_TRUE(InkedNear(bitmap, p.x, p.y, 14, -2)) << what << ": label";
        }
        const int reach = p.lat == 0 || p.lat == -65 ? 14 : 3;
        EXPECT_TRUE(InkedNear(bitmap, p.x, p.y, reach, 0x0000FF)) << what << ": " << p.lon << ", " << p.lat;
      }
      EXPECT_EQ(checked, 5) << what;
    }
  RunStatement("Rollback Table past");
}

// A Center past the meridian opposite the central one of a Robinson map is taken on the
// map's turn, where gdaltransform puts it (before: a turn's width off the map, the window
// half empty); Zoom Entire over meridians that reach the poles of a Mercator map leaves out
// the poles, which it cannot hold (before: a view two million kilometres high).
TEST_F(ReprojectedExtent, ACentrePastTheCutAndPolesOfAMercatorKeepTheViewOnTheMap) {
  const std::vector<CutPoint> reference = WorldCutPoints();
  ASSERT_EQ(RunStatement("Set CoordSys Earth"), 1);
  ASSERT_EQ(RunStatement("Map From places Width 7.2 Units \"in\" Height 3.6 Units \"in\""), 1);
  for (const double lon0 : {0.0, 150.0, -100.0}) {
    ASSERT_EQ(RunStatement("Set Map CoordSys Earth Projection 12, 104, \"m\", " + std::to_string(lon0)), 1);
    ASSERT_EQ(RunStatement("Set Map Center (185, 10)"), 1) << lon0;
    const CutPoint *at = nullptr;
    for (const CutPoint &p : reference)
      if (p.projection == "robinson" && p.lon0 == lon0 && p.lon == 185 && p.lat == 10) at = &p;
    ASSERT_TRUE(at) << lon0;
    const cv::DblRect v = FrontMapRecord()->view;
    EXPECT_NEAR((v.x1 + v.x2) / 2, at->x, 1) << lon0;
    EXPECT_NEAR((v.y1 + v.y2) / 2, at->y, 1) << lon0;
  }
  ASSERT_NO_FATAL_FAILURE(MakeWorldTable("mercator_poles", "poles",
      {{"meridian", "Create Pline Into Variable o 3 (-60, -90) (-60, 0) (-60, 90)"},
       {"parallel", "CreateLine(-60, 70, 60, 70)"}}));
  ASSERT_EQ(RunStatement("Map From poles Width 7.2 Units \"in\" Height 3.6 Units \"in\""), 1);
  ASSERT_EQ(RunStatement("Set Map CoordSys Earth Projection 10, 104, \"m\", 0"), 1);
  ASSERT_EQ(RunStatement("Set Map Zoom Entire"), 1);
  const cv::DblRect v = FrontMapRecord()->view;
  // The equator and the parallel at 70 N (11,060 km north of it) within the view, the poles
  // left out.
  EXPECT_LE(std::min(v.y1, v.y2), 0);
  EXPECT_GE(std::max(v.y1, v.y2), 11.0e6);
  EXPECT_LT(std::fabs(v.y2 - v.y1), 1e8);
  RunStatement("Rollback Table poles");
}

// A cap about the south pole, one about the north pole and a meridian from pole to pole,
// on a Mercator map about 0 zoomed out past the world: the map ends at the parallels whose
// northing is half its width (the world is square, gdaltransform's inverse gives 85.08
// degrees), and what lies poleward of them is not drawn. Before, the caps and the meridian
// ran on to the window's edges, the poles at the projection's stand-in for infinity.
TEST_F(ReprojectedExtent, AMercatorMapEndsWhereItIsSquare) {
  const std::vector<CutPoint> reference = WorldCutPoints("world_cut_shapes.csv");
  const CutPoint *half = nullptr, *cap = nullptr, *meridian = nullptr;
  for (const CutPoint &p : reference) {
    if (p.projection != "mercator_edge") continue;
    if (p.lon == 180) half = &p;
    if (p.lon == 0) {
      EXPECT_NEAR(p.y, half ? half->x : 0, 0.01) << "the edge's parallel";
    }
    if (p.lon == 20) cap = &p;
    if (p.lon == -60) meridian = &p;
  }
  ASSERT_TRUE(half && cap && meridian);
  ASSERT_NO_FATAL_FAILURE(MakeWorldTable("mercator_edge", "poles",
      {{"meridian", "Create Pline Into Variable o 3 (-60, -90) (-60, 0) (-60, 90)"},
       {"south", "Create Region Into Variable o 1 4 (0, -90) (40, -90) (40, -70) (0, -70)"},
       {"north", "Create Region Into Variable o 1 4 (0, 90) (40, 90) (40, 70) (0, 70)"}}));
  ASSERT_NO_FATAL_FAILURE(MapInBlue("poles", 3.6));
  ASSERT_EQ(RunStatement("Set Map CoordSys Earth Projection 10, 104, \"m\", 0"), 1);
  ASSERT_EQ(RunStatement("Set Map Center (0, 0) Zoom 150000 Units \"km\""), 1);
  cv::FwObject bitmap = cv::GetOffscreenTarget(FrontMap());
  ASSERT_NE(bitmap, 0);
  int w = 0, h = 0;
  cv::GetDrawTargetSize(bitmap, &w, &h);
  // Whether the pixel dy rows below where the map puts a place is blue.
  auto blueAt = [&](double x, double y, int dy) {
    double fx = 0, fy = 0;
    const cv::DblPoint at{x, y};
    cv::MapCoordsToPixel(FrontMapRecord(), &at, &fx, &fy);
    const int px = int(std::lround(fx)), py = int(std::lround(fy)) + dy;
    return px >= 0 && py >= 0 && px < w && py < h && cv::GetDrawPixel(bitmap, px, py) == 0x0000FF;
  };
  const double edge = half->x;
  // Inside the map next to its south and north edges, and beyond them.
  EXPECT_TRUE(blueAt(cap->x, -edge, -3)) << "the south cap inside the map";
  EXPECT_FALSE(blueAt(cap->x, -edge, 3)) << "the south cap past the map's edge";
  EXPECT_TRUE(blueAt(cap->x, edge, 3)) << "the north cap inside the map";
  EXPECT_FALSE(blueAt(cap->x, edge, -3)) << "the north cap past the map's edge";
  EXPECT_TRUE(blueAt(meridian->x, -edge, -3)) << "the meridian inside the map";
  EXPECT_FALSE(blueAt(meridian->x, -edge, 3)) << "the meridian past the map's south edge";
  EXPECT_TRUE(blueAt(meridian->x, edge, 3)) << "the meridian inside the map";
  EXPECT_FALSE(blueAt(meridian->x, edge, -3)) << "the meridian past the map's north edge";
  // Nothing in the window's top and bottom rows.
  for (const int y : {0, h - 1})
    for (int x = 0; x < w; ++x) ASSERT_NE(cv::GetDrawPixel(bitmap, x, y), 0x0000FFu) << x << ", " << y;
  RunStatement("Rollback Table poles");
}

}  // namespace
