// Map settings kept for what is not drawn yet and answered by the map's information
// function: raster reprojection and resampling (Set Map Image) and Move Nodes, with their
// errors; a failing clause leaves the setting as it was.
#include <gtest/gtest.h>

#include <string>

#include "map_support.h"
#include "windows/map/map_window.h"

using namespace maptest;

namespace {

class MapSettings : public ::testing::Test {
 protected:
  void SetUp() override {
    PrepareDrawing();
    OpenFixtureTables();
  }
  void TearDown() override { CloseAll(); }
};

TEST_F(MapSettings, ImageAndMoveNodesSettingsAreKept) {
  ASSERT_EQ(RunStatement("Map From states"), 1);
  const std::string w = Id(FrontMap());
  auto info = [&](int code) { return PrintValue("ZarareVave(" + w + ", " + std::to_string(code) + ")"); };
  // A new map: no reprojection, nearest neighbour.
  EXPECT_EQ(info(25), "none");
  EXPECT_EQ(info(26), "nearestneighbor");
  EXPECT_EQ(info(19), "0");  // the application's default
  struct Step {
    const char *clauses;  // after "Set Map "
    unsigned error;
    const char *reprojection, *resampling, *moveNodes;
  } steps[] = {
      {"Image Reprojection Always", 0, "always", "nearestneighbor", "0"},
      {"Image Resampling CubicConvolution Reprojection Auto", 0, "auto", "cubicconvolution", "0"},
      {"Move Nodes 1", 0, "auto", "cubicconvolution", "1"},
      {"Move Nodes 2", 766, "auto", "cubicconvolution", "1"},
      {"Image Reprojection Sometimes", 301, "auto", "cubicconvolution", "1"},
      {"Move Nodes Default Image Reprojection None", 0, "none", "cubicconvolution", "0"},
      {"Image Resampling NearestNeighbor", 0, "none", "nearestneighbor", "0"},
  };
  for (const Step &s : steps) {
    unsigned error = 0;
    EXPECT_EQ(RunStatement(std::string("Set Map ") + s.clauses, &error), s.error ? 0 : 1) << s.clauses;
    EXPECT_EQ(error, s.error) << s.clauses;
    EXPECT_EQ(info(25), s.reprojection) << s.clauses;
    EXPECT_EQ(info(26), s.resampling) << s.clauses;
    EXPECT_EQ(info(19), s.moveNodes) << s.clauses;
  }
  // The map's layers as statements (checked by running them in map_copy_statements_test);
  // the window's clone carries Move Nodes.
  EXPECT_EQ(info(27).rfind("Add Map Layer states Set Map\n", 0), 0u) << info(27);
  EXPECT_EQ(PrintValue("WindowInfo(" + Id(FrontMap()) + ", 15)").find("  Move Nodes"), std::string::npos)
      << "Move Nodes Default leaves the map without a value of its own";
}

// The scale is map distance per paper unit, both in the units in force when it is asked,
// whatever they were when the view was set.
TEST_F(MapSettings, TheScaleIsAnsweredInTheUnitsInForce) {
  ASSERT_EQ(RunStatement("Map From states"), 1);
  const std::string w = Id(FrontMap());
  struct Step {
    const char *statement;
    double scale;
  } steps[] = {
      {"Set Map Scale 1 Units \"in\" For 100 Units \"mi\"", 100},
      {"Set Paper Units \"cm\"", 100 / 2.54},
      {"Set Distance Units \"km\"", 100 * 1.609344 / 2.54},
      {"Set Map Scale 1 For 50", 50},
      {"Set Paper Units \"in\"", 50 * 2.54},
      {"Set Distance Units \"mi\"", 50 * 2.54 / 1.609344},
  };
  for (const Step &s : steps) {
    ASSERT_EQ(RunStatement(s.statement), 1) << s.statement;
    EXPECT_NEAR(std::stod(PrintValue("ZarareVave(" + w + ", 2)")), s.scale, s.scale * 1e-4) << s.statement;
  }
}

}  // namespace
