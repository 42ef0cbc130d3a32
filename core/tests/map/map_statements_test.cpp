// Map windows as a user makes them: Map From, Add Map Layer, Remove Map Layer, the title,
// Set Map view clauses against hand computations of zoom, scale and the longitude/latitude
// aspect, Zoom Entire, zoom layering, redraw off, the layer clauses, LayerInfo and the
// search functions checked against the fixture data.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

#include "foundation/message_ids.h"
#include "map_support.h"
#include "windows/map/map_window.h"
#include "tables/open_tables.h"
#include "test_support.h"
#include "foundation/units.h"
#include "platform/image_files/image_files.h"
#include "windows/registry/window_registry.h"

using namespace maptest;

namespace {

class MapStatements : public ::testing::Test {
 protected:
  void SetUp() override { OpenFixtureTables(); }
  void TearDown() override {
    cv::SetWindowPicturesOnDemand(false);
    CloseAll();
  }
  // A map of the tables in a window of 4 x 3 inches (384 x 288 pixels at 96 per inch).
  cv::MapWindowRecord *MapOf(const std::string &tables) {
    unsigned error = 0;
    EXPECT_EQ(RunStatement("Map From " + tables + " Width 4 Units \"in\" Height 3 Units \"in\"", &error), 1)
        << error;
    return FrontMapRecord();
  }
};

TEST_F(MapStatements, MapFromAddAndRemoveKeepTheLayerOrderAndTitle) {
  cv::MapWindowRecord *map = MapOf("countries, places");
  ASSERT_NE(map, nullptr);
  EXPECT_EQ(map->clientWidth, 384);
  EXPECT_EQ(map->clientHeight, 288);
  const std::string id = Id(FrontMap());
  EXPECT_EQ(PrintValue("WindowInfo(" + id + ", 1)"), "countries,places Map");
  EXPECT_EQ(PrintValue("LayerInfo(" + id + ", 1, 1)"), "countries");
  EXPECT_EQ(PrintValue("LayerInfo(" + id + ", 2, 1)"), "places");
  // Added layers go on top, in the order the statement names them.
  ASSERT_EQ(RunStatement("Add Map Layer states"), 1);
  EXPECT_EQ(cv::GetMapLayerCount(map), 3);
  EXPECT_EQ(PrintValue("LayerInfo(" + id + ", 1, 1)"), "states");
  EXPECT_EQ(PrintValue("WindowInfo(" + id + ", 1)"), "states,countries,places Map");
  // By name and by number.
  ASSERT_EQ(RunStatement("Remove Map Layer \"places\", 1"), 1);
  EXPECT_EQ(cv::GetMapLayerCount(map), 1);
  EXPECT_EQ(PrintValue("LayerInfo(" + id + ", 1, 1)"), "countries");
  EXPECT_EQ(PrintValue("WindowInfo(" + id + ", 1)"), "countries Map");
  // The last layer takes the window with it.
  ASSERT_EQ(RunStatement("Remove Map Layer 1"), 1);
  EXPECT_EQ(FrontMap(), 0);
}

TEST_F(MapStatements, RefusalsLeaveNoWindow) {
  struct Case {
    const char *statement;
    unsigned error;
  } cases[] = {
      {"Map From nosuch", 311},
      {"Map From countries, nosuch", 311},
      {"Map countries", 0},  // "From" missing: a syntax error
  };
  for (const Case &c : cases) {
    unsigned error = 0;
    EXPECT_EQ(RunStatement(c.statement, &error), 0) << c.statement;
    if (c.error) {
      EXPECT_EQ(error, c.error) << c.statement;
    }
    EXPECT_EQ(FrontMap(), 0) << c.statement;
  }
  ASSERT_NE(MapOf("countries"), nullptr);
  unsigned error = 0;
  EXPECT_EQ(RunStatement("Remove Map Layer 2", &error), 0);
  EXPECT_EQ(error, 600u);
  EXPECT_EQ(RunStatement("Set Map Layer 5 Display Off", &error), 0);
  EXPECT_EQ(error, 600u);
  EXPECT_EQ(RunStatement("Set Map Zoom 0", &error), 0);
  EXPECT_EQ(error, static_cast<unsigned>(cv::kMsgMapZoomOutOfRange));
  EXPECT_EQ(RunStatement("Set Map Layer 1 Display Sideways", &error), 0);
  EXPECT_EQ(error, 608u);
  EXPECT_EQ(RunStatement("Set Map Layer 1 Label Auto On Offset 201", &error), 0);
  EXPECT_EQ(error, 1318u);
  EXPECT_EQ(cv::GetMapLayerCount(FrontMapRecord()), 1);
  // Coordinates are shown in a unit of length, never in an area unit; the refusal
  // changes nothing of the statement.
  const std::string before = PrintValue("WindowInfo(FrontWindow(), 15)");
  for (const char *unit : {"sq mi", "hectare"}) {
    EXPECT_EQ(RunStatement(std::string("Set Map Zoom 500 Units \"km\" XY Units \"") + unit + "\"", &error), 0)
        << unit;
    EXPECT_EQ(error, static_cast<unsigned>(cv::kMsgNotLinearUnit)) << unit;
  }
  EXPECT_EQ(PrintValue("WindowInfo(FrontWindow(), 15)"), before);
  EXPECT_EQ(RunStatement("Set Map XY Units \"km\"", &error), 1);
}

// Zoom, scale and centre against hand computations. The window is 4 inches wide; the
// scale is the zoom per inch of window width.
TEST_F(MapStatements, ZoomAndScaleArithmetic) {
  cv::MapWindowRecord *map = MapOf("states");
  ASSERT_NE(map, nullptr);
  ASSERT_EQ(RunStatement("Set CoordSys Table states"), 1);
  struct Case {
    const char *statement;
    double zoomMiles, scaleMilesPerInch;
  } cases[] = {
      {"Set Map Zoom 100 Units \"mi\"", 100, 25},
      {"Set Map Zoom 1000 Units \"km\"", 1000 / 1.609344, 1000 / 1.609344 / 4},
      {"Set Map Scale 1 Units \"in\" For 10 Units \"mi\"", 40, 10},
      // 1 cm shows 5 km: 4 in = 10.16 cm show 50.8 km.
      {"Set Map Scale 1 Units \"cm\" For 5 Units \"km\"", 50.8 / 1.609344, 50.8 / 1.609344 / 4},
      {"Set Map Center (0, 0) Zoom 2 Units \"mi\"", 2, 0.5},
      {"Set Map Zoom 1e-6 Units \"mi\"", 1e-6, 0.25e-6},
      {"Set Map Zoom 50000 Units \"mi\"", 50000, 12500},
  };
  for (const Case &c : cases) {
    ASSERT_EQ(RunStatement(c.statement), 1) << c.statement;
    EXPECT_NEAR(map->zoom, c.zoomMiles, c.zoomMiles * 1e-6) << c.statement;
    EXPECT_NEAR(map->scale, c.scaleMilesPerInch, c.scaleMilesPerInch * 1e-6) << c.statement;
    // The view keeps the window's proportions in a projected map.
    const double w = map->view.x2 - map->view.x1, h = map->view.y2 - map->view.y1;
    EXPECT_NEAR(h / w, 288.0 / 384.0, 1e-6) << c.statement;
    EXPECT_TRUE(std::isfinite(w) && w > 0) << c.statement;
  }
  // Centre in the map's own metres.
  ASSERT_EQ(RunStatement("Set Map Center (250000, -1000000)"), 1);
  EXPECT_NEAR((map->view.x1 + map->view.x2) / 2, 250000, 1e-3);
  EXPECT_NEAR((map->view.y1 + map->view.y2) / 2, -1000000, 1e-3);
  // Distance units change how the zoom is expressed, not the view.
  const cv::DblRect before = map->view;
  ASSERT_EQ(RunStatement("Set Map Distance Units \"km\""), 1);
  EXPECT_NEAR(map->zoom, 50000 * 1.609344, 1e-3);
  EXPECT_DOUBLE_EQ(map->view.x1, before.x1);
}

// A longitude/latitude map stretches x by the cosine of the centre's latitude: at latitude
// 60 a degree of longitude takes half the pixels a degree of latitude takes.
TEST_F(MapStatements, LongitudeLatitudeAspectFollowsTheCentre) {
  cv::MapWindowRecord *map = MapOf("countries");
  ASSERT_NE(map, nullptr);
  ASSERT_EQ(RunStatement("Set CoordSys Earth"), 1);
  struct Case {
    double latitude, heightOverWidth;
  } cases[] = {{0, 0.75}, {60, 0.375}, {-60, 0.375}, {45, 0.75 * std::cos(M_PI / 4)}};
  for (const Case &c : cases) {
    ASSERT_EQ(RunStatement("Set Map Center (10, " + std::to_string(c.latitude) + ") Zoom 500 Units \"km\""), 1);
    const double w = map->view.x2 - map->view.x1, h = map->view.y2 - map->view.y1;
    EXPECT_NEAR(h / w, c.heightOverWidth, 1e-6) << c.latitude;
    EXPECT_NEAR((map->view.y1 + map->view.y2) / 2, c.latitude, 1e-6);
    EXPECT_NEAR(map->zoom, 500 / 1.609344, 1e-6);
  }
}

TEST_F(MapStatements, ZoomEntireShowsTheDataWithASixteenthMargin) {
  cv::MapWindowRecord *map = MapOf("states");
  ASSERT_NE(map, nullptr);
  ASSERT_EQ(RunStatement("Set Map Zoom 10 Units \"mi\""), 1);
  ASSERT_EQ(RunStatement("Set Map Zoom Entire"), 1);
  cv::DblRect data{};
  ASSERT_TRUE(cv::ComputeMapExtent(map, &data));
  const double mw = (data.x2 - data.x1) / 16, mh = (data.y2 - data.y1) / 16;
  // The asked rectangle fits; the window's proportion widens one direction only.
  EXPECT_LE(map->view.x1, data.x1 - mw + 1e-3);
  EXPECT_GE(map->view.x2, data.x2 + mw - 1e-3);
  EXPECT_LE(map->view.y1, data.y1 - mh + 1e-3);
  EXPECT_GE(map->view.y2, data.y2 + mh - 1e-3);
  const bool widthFits = std::fabs((map->view.x2 - map->view.x1) - (data.x2 - data.x1 + 2 * mw)) < 1e-3;
  const bool heightFits = std::fabs((map->view.y2 - map->view.y1) - (data.y2 - data.y1 + 2 * mh)) < 1e-3;
  EXPECT_TRUE(widthFits || heightFits);
  // The view before is the previous view: shown again, and back.
  const cv::DblRect entire = map->view;
  cv::ShowPreviousMapView(FrontMap(), map);
  EXPECT_NEAR(map->zoom, 10, 1e-6);
  cv::ShowPreviousMapView(FrontMap(), map);
  EXPECT_NEAR(map->view.x1, entire.x1, 1e-6);
}

TEST_F(MapStatements, ZoomLayeringShowsALayerInsideItsRange) {
  cv::MapWindowRecord *map = MapOf("places, countries");
  ASSERT_NE(map, nullptr);
  ASSERT_EQ(RunStatement("Set Map Layer 1 Zoom (0, 10) Units \"mi\""), 1);
  cv::LayerRecord *places = cv::GetMapLayer(map, 0);
  struct Case {
    const char *zoom;
    bool shown;
  } cases[] = {{"10 Units \"mi\"", true}, {"5 Units \"mi\"", true}, {"10.5 Units \"mi\"", false},
               {"16.0934 Units \"km\"", true}, {"17 Units \"km\"", false}};
  for (const Case &c : cases) {
    ASSERT_EQ(RunStatement(std::string("Set Map Zoom ") + c.zoom), 1);
    EXPECT_EQ(cv::IsLayerDisplayed(map, places), c.shown) << c.zoom;
  }
  ASSERT_EQ(RunStatement("Set Map Layer 1 Zoom (0, 10) Off"), 1);
  EXPECT_TRUE(cv::IsLayerDisplayed(map, places));
}

TEST_F(MapStatements, RedrawOffAccumulatesOneRedraw) {
  cv::MapWindowRecord *map = MapOf("countries");
  ASSERT_NE(map, nullptr);
  ASSERT_EQ(RunStatement("Set Map Redraw Off"), 1);
  ASSERT_EQ(RunStatement("Set Map Zoom 1000 Units \"mi\""), 1);
  ASSERT_EQ(RunStatement("Set Map Layer 1 Display Off"), 1);
  EXPECT_EQ(map->redrawPending, 1);
  ASSERT_EQ(RunStatement("Set Map Redraw On"), 1);
  EXPECT_EQ(map->redrawPending, 0);
  EXPECT_EQ(map->redrawOff, 0);
}

// A Set Map statement draws the map once, as all its clauses leave it (a new system with a
// centre and a zoom is not drawn first in the new system alone), and not at all while its
// redraw is off; so too when the picture is drawn on demand, as a batch run draws it, where
// reading the screen copies is a look at the picture.
TEST_F(MapStatements, ASetMapStatementDrawsTheMapOnceOrNotWhileRedrawIsOff) {
  for (bool onDemand : {false, true}) {
    SCOPED_TRACE(onDemand ? "drawn on demand" : "drawn at once");
    cv::SetWindowPicturesOnDemand(onDemand);
    ASSERT_NE(MapOf("countries"), nullptr);
    const cv::FwObject window = FrontMap();
    struct Case {
      const char *statement;
      std::uint32_t drawings;
    } cases[] = {
        {"Set Map CoordSys Earth Projection 9, 62, \"m\", -96, 23, 29.5, 45.5, 0, 0", 1},
        {"Set Map CoordSys Earth Projection 1, 104 Center (10, 50) Zoom 2000 Units \"km\"", 1},
        {"Set Map Center (0, 0) Zoom 5000 Units \"km\"", 1},
        {"Set Map Redraw Off", 0},
        {"Set Map CoordSys Earth Projection 9, 62, \"m\", -96, 23, 29.5, 45.5, 0, 0 Center (-96, 40)", 0},
        {"Set Map Zoom 3000 Units \"km\"", 0},
        {"Set Map Redraw On", 1},
    };
    for (const Case &c : cases) {
      const std::uint32_t before = cv::GetOffscreenScreenCopies(window);
      ASSERT_EQ(RunStatement(c.statement), 1) << c.statement;
      EXPECT_EQ(cv::GetOffscreenScreenCopies(window) - before, c.drawings) << c.statement;
    }
  }
}

// In a batch run the map's picture is drawn when something looks at it: the statements that
// make and move the map draw nothing, the save draws the map once into its own picture, and
// the first look at the window's bitmap draws it once more. What is saved and what the window
// shows are the pictures the map drew at each statement before.
TEST_F(MapStatements, ABatchRunDrawsTheMapOnlyWhenItsPictureIsLookedAt) {
  const std::string dir = cvtest::FreshFolder("map_pictures_on_demand");
  struct Step {
    const char *statement;   // null: the window's bitmap is read
    std::uint32_t drawings;  // of the map's layers, when drawn on demand
  };
  const auto run = [&](bool onDemand, const std::string &saved, std::vector<std::uint32_t> *pixels) {
    cv::SetWindowPicturesOnDemand(onDemand);
    const Step steps[] = {
        {"Map From countries Width 4 Units \"in\" Height 3 Units \"in\"", 0},
        {"Set Map CoordSys Earth Projection 9, 62, \"m\", -96, 23, 29.5, 45.5, 0, 0", 0},
        {"Set Map Center (-96, 40) Zoom 3000 Units \"km\"", 0},
        {"Set Map Layer 1 Display Global Global Brush (2, 65280, 16777215)", 0},
        {nullptr, 0},  // the save's statement below
        {nullptr, 1},  // the first look at the window
        {nullptr, 0},  // the second finds it up to date
    };
    cv::MapWindowRecord *map = nullptr;
    for (std::size_t i = 0; i < std::size(steps); ++i) {
      const Step &step = steps[i];
      const std::uint32_t before = map ? map->layerDrawings : 0;
      if (step.statement) {
        ASSERT_EQ(RunStatement(step.statement), 1) << step.statement;
        map = FrontMapRecord();
        ASSERT_NE(map, nullptr);
      } else if (i == 4) {
        ASSERT_EQ(RunStatement("Save Window FrontWindow() As \"" + saved + "\" Type \"PNG\""), 1);
        if (onDemand) { EXPECT_EQ(map->layerDrawings - before, 1u) << "the save"; }
        continue;
      } else {
        const cv::FwObject target = cv::GetOffscreenTarget(FrontMap());
        ASSERT_NE(target, 0);
        if (i == 5) {
          int w = 0, h = 0;
          ASSERT_TRUE(cv::ReadDrawTargetPixels(target, pixels, &w, &h));
        }
      }
      if (onDemand) { EXPECT_EQ(map->layerDrawings - before, step.drawings) << (step.statement ? step.statement : "a look"); }
    }
    ASSERT_EQ(RunStatement("Close Window FrontWindow()"), 1);
  };
  std::vector<std::uint32_t> eager, lazy;
  run(false, dir + "/eager.png", &eager);
  run(true, dir + "/lazy.png", &lazy);
  cv::SetWindowPicturesOnDemand(false);
  const std::string saved = cvtest::ReadWhole(dir + "/eager.png");
  ASSERT_FALSE(saved.empty());
  EXPECT_TRUE(saved == cvtest::ReadWhole(dir + "/lazy.png"));
  ASSERT_FALSE(eager.empty());
  EXPECT_TRUE(eager == lazy);
}

// The label functions walk the labels of the picture as the statements leave it: drawn on
// demand, the first of them draws the map once and finds the labels drawn at once would.
TEST_F(MapStatements, TheLabelFunctionsReadTheLabelsOfAPictureDrawnOnDemand) {
  std::vector<std::string> rows[2];
  for (const bool onDemand : {false, true}) {
    cv::SetWindowPicturesOnDemand(onDemand);
    cv::MapWindowRecord *map = MapOf("states");
    ASSERT_NE(map, nullptr);
    ASSERT_EQ(RunStatement("Set Map Layer 1 Label Auto On"), 1);
    ASSERT_EQ(RunStatement("Set Map Center (-100, 40) Zoom 1800 Units \"mi\""), 1);
    const std::string id = Id(FrontMap());
    const std::uint32_t before = map->layerDrawings;
    std::string found = PrintValue("LabelFindFirst(" + id + ", 1, 0)");
    if (onDemand) { EXPECT_EQ(map->layerDrawings - before, 1u); }
    while (found == "T" && rows[onDemand].size() < 200) {
      rows[onDemand].push_back(PrintValue("LabelInfo(" + id + ", 1, 6)"));
      found = PrintValue("LabelFindNext(" + id + ", 1)");
    }
    if (onDemand) { EXPECT_EQ(map->layerDrawings - before, 1u); }
    ASSERT_EQ(RunStatement("Close Window FrontWindow()"), 1);
  }
  EXPECT_GT(rows[0].size(), 5u);
  EXPECT_EQ(rows[0], rows[1]);
}

TEST_F(MapStatements, LayerClausesAndLayerInfo) {
  ASSERT_NE(MapOf("states, countries"), nullptr);
  const std::string id = Id(FrontMap());
  ASSERT_EQ(RunStatement("Set Map Layer 1 Display Global Global Line (2, 2, 255) Brush (2, 16711680, 0) "
                "Selectable Off Arrows Nodes On Alpha 128"),
            1);
  struct Case {
    int layer, code;
    const char *expected;
  } cases[] = {
      {1, 9, "2"},       {1, 3, "F"},  {1, 21, "T"},     {1, 22, "T"},     {1, 23, "F"},
      {1, 39, "128"},    {1, 40, "49"}, {2, 9, "1"},     {2, 3, "T"},      {0, 7, "T"},
      {1, 7, "F"},       {0, 24, "1"},  {2, 24, "0"},    {1, 37, "0"},     {2, 4, "F"},
  };
  for (const Case &c : cases)
    EXPECT_EQ(PrintValue("LayerInfo(" + id + ", " + std::to_string(c.layer) + ", " + std::to_string(c.code) + ")"),
              c.expected)
        << c.layer << " " << c.code;
  EXPECT_EQ(PrintValue("StyleAttr(LayerInfo(" + id + ", 1, 12), 2) = 16711680"), "T");
  EXPECT_EQ(PrintValue("StyleAttr(LayerInfo(" + id + ", 1, 10), 4)"), "255");
  EXPECT_NE(PrintValue("LayerInfo(" + id + ", 2, 8)").find("countries.tab"), std::string::npos);
  EXPECT_EQ(PrintValue("LayerInfo(" + id + ", 3, 1)"), "error 644");
  EXPECT_EQ(PrintValue("LayerInfo(" + id + ", 1, 42)"), "error 644");
  EXPECT_EQ(PrintValue("LayerInfo(12345, 1, 1)"), "error 590");
}

TEST_F(MapStatements, SearchFindsTheFixtureObjects) {
  ASSERT_NE(MapOf("places, countries"), nullptr);
  const std::string id = Id(FrontMap());
  ASSERT_EQ(RunStatement("Set CoordSys Earth"), 1);
  // Inside France (and on no place): one hit, the country.
  EXPECT_EQ(PrintValue("SearchPoint(" + id + ", 2.35, 46.85)"), "1");
  EXPECT_EQ(PrintValue("SearchInfo(1, 1)"), "countries");
  ASSERT_EQ(RunStatement("Fetch Rec " + PrintValue("SearchInfo(1, 2)") + " From countries"), 1);
  EXPECT_EQ(PrintValue("countries.name"), "France");
  // Open sea: nothing, and SearchInfo refuses.
  EXPECT_EQ(PrintValue("SearchPoint(" + id + ", -30, 0)"), "0");
  EXPECT_EQ(PrintValue("SearchInfo(1, 1)"), "error 1329");
  // A rectangle finds the objects whose centroid lies in it, whichever corners are given.
  const std::string a = PrintValue("SearchRect(" + id + ", -10, 35, 30, 60)");
  const std::string b = PrintValue("SearchRect(" + id + ", 30, 60, -10, 35)");
  EXPECT_EQ(a, b);
  // The same count through the table engine's own centroid test.
  ASSERT_EQ(RunStatement("Select * From countries Where CentroidX(obj) >= -10 And CentroidX(obj) <= 30 And "
                "CentroidY(obj) >= 35 And CentroidY(obj) <= 60 Into incountries Noselect"),
            1);
  ASSERT_EQ(RunStatement("Select * From places Where CentroidX(obj) >= -10 And CentroidX(obj) <= 30 And "
                "CentroidY(obj) >= 35 And CentroidY(obj) <= 60 Into inplaces Noselect"),
            1);
  const int countries = cv::GetTableRowCount(cv::FindTable("incountries"));
  const int places = cv::GetTableRowCount(cv::FindTable("inplaces"));
  EXPECT_GT(countries, 10);
  EXPECT_EQ(a, std::to_string(countries + places));
  // A number that names no window.
  EXPECT_EQ(PrintValue("SearchPoint(12345, 0, 0)"), "error 590");
  // Far beyond the grid of every layer: nothing there (the box around the point once
  // overflowed the grid's integers).
  EXPECT_EQ(PrintValue("SearchPoint(" + id + ", 1e300, 1e300)"), "0");
  EXPECT_EQ(PrintValue("SearchPoint(" + id + ", -1e300, -1e300)"), "0");
}

// A point in Illinois on a longitude/latitude map whose top layer is the states in their
// own Albers system: the search goes through each layer's own transform.
TEST_F(MapStatements, SearchReachesAReprojectedLayer) {
  ASSERT_NE(MapOf("states, countries"), nullptr);
  const std::string id = Id(FrontMap());
  ASSERT_EQ(RunStatement("Set CoordSys Earth"), 1);
  EXPECT_EQ(PrintValue("SearchPoint(" + id + ", -89.2, 39.8)"), "2");
  // Newest first: the layers are scanned from the top.
  EXPECT_EQ(PrintValue("SearchInfo(2, 1)"), "states");
  EXPECT_EQ(PrintValue("SearchInfo(1, 1)"), "countries");
  ASSERT_EQ(RunStatement("Fetch Rec " + PrintValue("SearchInfo(2, 2)") + " From states"), 1);
  EXPECT_EQ(PrintValue("states.name"), "Illinois");
  ASSERT_EQ(RunStatement("Fetch Rec " + PrintValue("SearchInfo(1, 2)") + " From countries"), 1);
  EXPECT_NE(PrintValue("countries.name").find("United States"), std::string::npos);
}

}  // namespace
