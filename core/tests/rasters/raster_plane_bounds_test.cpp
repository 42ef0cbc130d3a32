// An image registered on a NonEarth plane: the Bounds given keep through its .TAB, the map
// made from it, that map's workspace and a fresh session running the workspace; and a
// workspace writer that refuses bounds it could not read back.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "foundation/error_stack.h"
#include "foundation/message_ids.h"
#include "rasters/raster_tables.h"
#include "raster_table_support.h"
#include "tables/open_tables.h"
#include "test_support.h"
#include "windows/map/map_window.h"
#include "windows/registry/window_registry.h"

namespace {
namespace raster_plane_bounds_test {

namespace fs = std::filesystem;

std::string Data(const std::string &name) { return std::string(CV_SOURCE_DIR) + "/core/tests/rasters/data/" + name; }

class RasterPlaneBoundsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = cvtest::FreshFolder("raster_plane");
    fs::copy_file(Data("plain.png"), folder_ + "/plain.png");
    cv::ClearErrors();
  }
  void TearDown() override { cvtest::RunText("Close All"); }
  std::string Q(const std::string &name) { return "\"" + folder_ + "/" + name + "\""; }
  std::string Register(const std::string &bounds) {
    return "Register Table " + Q("plain.png") +
           " Type \"Raster\" ControlPoints (0, 2) (0, 0), (4, 2) (4, 0), (0, 0) (0, 2) CoordSys NonEarth Units \"m\" " +
           bounds + " Into " + Q("plain.tab");
  }
  // Runs the statements in a session of their own (the launcher, started in the folder).
  int RunFresh(const std::string &statements) {
    cvtest::WriteWhole(folder_ + "/fresh.txt", statements);
    const std::string launcher = std::string(CV_BINARY_DIR) + "/bin/zodavozi";
    const std::string command = "cd \"" + folder_ + "\" && \"" + launcher + "\" < fresh.txt > fresh.out 2> fresh.err";
    return std::system(command.c_str());
  }
  std::string folder_;
};

struct PlaneCase {
  const char *clause;   // the Bounds of the Register statement
  const char *written;  // the CoordSys line of the .TAB and of the workspace
  double x1, y1, x2, y2;
};

TEST_F(RasterPlaneBoundsTest, TheBoundsGivenKeepThroughTableMapAndWorkspace) {
  const PlaneCase cases[] = {
      {"Bounds (-10, -10) (10, 10)", "CoordSys NonEarth Units \"m\" Bounds (-10, -10) (10, 10)", -10, -10, 10, 10},
      {"Bounds (100, 50) (-50, -50)", "CoordSys NonEarth Units \"m\" Bounds (-50, -50) (100, 50)", -50, -50, 100, 50},
  };
  for (const PlaneCase &c : cases) {
    SCOPED_TRACE(c.clause);
    fs::remove(folder_ + "/plain.tab");
    ASSERT_EQ(cvtest::RunText(Register(c.clause)), 1) << cvtest::FirstErrorText();
    const std::string tab = cvtest::ReadWhole(folder_ + "/plain.tab");
    EXPECT_NE(tab.find(std::string("  ") + c.written + "\n"), std::string::npos) << tab;

    ASSERT_EQ(cvtest::RunText("Open Table " + Q("plain.tab") + " As plain"), 1) << cvtest::FirstErrorText();
    const cv::RasterTableRecord *raster = cv::GetTableRasterRecord(cv::FindTable("plain"));
    ASSERT_NE(raster, nullptr);
    cv::DblRect kept{};
    ASSERT_EQ(cv::GetControlPointPlaneBounds(raster->setup, &kept), 1);
    EXPECT_DOUBLE_EQ(kept.x1, c.x1);
    EXPECT_DOUBLE_EQ(kept.y2, c.y2);

    ASSERT_EQ(cvtest::RunText("Map From plain"), 1) << cvtest::FirstErrorText();
    const cv::MapWindowRecord *map = cv::GetMapRecord(cv::GetTopWindowOfType(cv::kWinMap));
    ASSERT_NE(map, nullptr);
    EXPECT_DOUBLE_EQ(map->planeBounds.x1, c.x1);
    EXPECT_DOUBLE_EQ(map->planeBounds.y1, c.y1);
    EXPECT_DOUBLE_EQ(map->planeBounds.x2, c.x2);
    EXPECT_DOUBLE_EQ(map->planeBounds.y2, c.y2);

    ASSERT_EQ(cvtest::RunText("Save Workspace As " + Q("ws.wor")), 1) << cvtest::FirstErrorText();
    const std::string ws = cvtest::ReadWhole(folder_ + "/ws.wor");
    EXPECT_NE(ws.find(std::string("  ") + c.written + "\n"), std::string::npos) << ws;
    EXPECT_EQ(ws.find("inf"), std::string::npos) << ws;
    EXPECT_EQ(ws.find("nan"), std::string::npos) << ws;
    ASSERT_EQ(cvtest::RunText("Close All"), 1);

    // Another session runs the workspace and saves it again: the two agree.
    fs::remove(folder_ + "/ws2.wor");
    EXPECT_EQ(RunFresh("Run Application " + Q("ws.wor") + "\nSave Workspace As " + Q("ws2.wor") + "\n"), 0)
        << cvtest::ReadWhole(folder_ + "/fresh.err");
    EXPECT_EQ(cvtest::ReadWhole(folder_ + "/ws2.wor"), ws) << cvtest::ReadWhole(folder_ + "/fresh.err");
  }
}

// Bounds that do not cover the image (beside it, within it, across one corner): the .TAB
// keeps them as given, the map made from the image covers both them and the image, its
// centre on its plane, and its workspace runs again in a fresh session and is saved the
// same. The image, 16 by 16 pixels, lies over (0, -14) (16, 2).
TEST_F(RasterPlaneBoundsTest, BoundsThatMissTheImageLeaveAMapWhoseWorkspaceRunsAgain) {
  struct MissCase {
    const char *clause, *kept, *mapped;
  };
  const MissCase cases[] = {
      {"Bounds (100, 100) (200, 150)", "Bounds (100, 100) (200, 150)", "Bounds (0, -14) (200, 150)"},
      {"Bounds (1, -1) (2, 1)", "Bounds (1, -1) (2, 1)", "Bounds (0, -14) (16, 2)"},
      {"Bounds (-5, 1) (3, 8)", "Bounds (-5, 1) (3, 8)", "Bounds (-5, -14) (16, 8)"},
  };
  for (const MissCase &c : cases) {
    SCOPED_TRACE(c.clause);
    fs::remove(folder_ + "/plain.tab");
    ASSERT_EQ(cvtest::RunText(Register(c.clause)), 1) << cvtest::FirstErrorText();
    EXPECT_NE(cvtest::ReadWhole(folder_ + "/plain.tab").find(std::string("CoordSys NonEarth Units \"m\" ") + c.kept + "\n"),
              std::string::npos);
    ASSERT_EQ(cvtest::RunText("Open Table " + Q("plain.tab") + " As plain"), 1) << cvtest::FirstErrorText();
    ASSERT_EQ(cvtest::RunText("Map From plain"), 1) << cvtest::FirstErrorText();
    const cv::MapWindowRecord *map = cv::GetMapRecord(cv::GetTopWindowOfType(cv::kWinMap));
    ASSERT_NE(map, nullptr);
    const double cx = (map->view.x1 + map->view.x2) / 2, cy = (map->view.y1 + map->view.y2) / 2;
    EXPECT_TRUE(cx >= map->planeBounds.x1 && cx <= map->planeBounds.x2 && cy >= map->planeBounds.y1 &&
                cy <= map->planeBounds.y2)
        << cx << " " << cy;
    fs::remove(folder_ + "/ws.wor");
    ASSERT_EQ(cvtest::RunText("Save Workspace As " + Q("ws.wor")), 1) << cvtest::FirstErrorText();
    const std::string ws = cvtest::ReadWhole(folder_ + "/ws.wor");
    EXPECT_NE(ws.find(std::string("  CoordSys NonEarth Units \"m\" ") + c.mapped + "\n"), std::string::npos) << ws;
    ASSERT_EQ(cvtest::RunText("Close All"), 1);
    fs::remove(folder_ + "/ws2.wor");
    EXPECT_EQ(RunFresh("Run Application " + Q("ws.wor") + "\nSave Workspace As " + Q("ws2.wor") + "\n"), 0)
        << cvtest::ReadWhole(folder_ + "/fresh.err");
    EXPECT_EQ(cvtest::ReadWhole(folder_ + "/ws2.wor"), ws) << cvtest::ReadWhole(folder_ + "/fresh.err");
  }
}

// GDAL, given the .TAB of a plane beside the image (scripts/make_raster_plane_reference.sh),
// takes it as an engineering system and puts the corners where the table does.
TEST_F(RasterPlaneBoundsTest, GdalReadsThePlanesTableAsTheTableDoes) {
  std::ifstream in(Data("plane_gdal.txt"));
  std::string name, crs;
  double corners[4] = {0, 0, 0, 0};
  ASSERT_TRUE(static_cast<bool>(in >> name >> corners[0] >> corners[1] >> corners[2] >> corners[3] >> crs));
  EXPECT_EQ(crs, "ENGCRS");
  fs::copy_file(Data("plane.tif"), folder_ + "/plane.tif");
  ASSERT_EQ(cvtest::RunText("Register Table " + Q("plane.tif") +
                            " Type \"Raster\" ControlPoints (0, 2) (0, 0), (4, 2) (4, 0), (0, 0) (0, 2) "
                            "CoordSys NonEarth Units \"m\" Bounds (-10, -10) (10, 10) Into " + Q("plane.tab")),
            1)
      << cvtest::FirstErrorText();
  EXPECT_NE(cvtest::ReadWhole(folder_ + "/plane.tab").find("  CoordSys NonEarth Units \"m\" Bounds (-10, -10) (10, 10)\n"),
            std::string::npos);
  ASSERT_EQ(cvtest::RunText("Open Table " + Q("plane.tab") + " As plane"), 1) << cvtest::FirstErrorText();
  const cv::RasterTableRecord *raster = cv::GetTableRasterRecord(cv::FindTable("plane"));
  ASSERT_NE(raster, nullptr);
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  ASSERT_EQ(cv::RasterPixelToCoords(raster, 0, 0, &x1, &y1), 1);
  ASSERT_EQ(cv::RasterPixelToCoords(raster, raster->width, raster->height, &x2, &y2), 1);
  EXPECT_NEAR(std::fmin(x1, x2), corners[0], 1e-9);
  EXPECT_NEAR(std::fmin(y1, y2), corners[1], 1e-9);
  EXPECT_NEAR(std::fmax(x1, x2), corners[2], 1e-9);
  EXPECT_NEAR(std::fmax(y1, y2), corners[3], 1e-9);
}

TEST_F(RasterPlaneBoundsTest, APlaneRegisteredWithoutUsableBoundsIsRefused) {
  // Bounds that enclose no area are refused before anything is written.
  EXPECT_EQ(cvtest::RunText(Register("Bounds (0, 0) (0, 10)")), 0);
  EXPECT_TRUE(cv::HasError(cv::kMsgBoundsWithoutArea));
  EXPECT_FALSE(fs::exists(folder_ + "/plain.tab"));
}

TEST_F(RasterPlaneBoundsTest, AWorkspaceIsNotWrittenWithBoundsThatAreNotNumbers) {
  ASSERT_EQ(cvtest::RunText(Register("Bounds (-10, -10) (10, 10)")), 1) << cvtest::FirstErrorText();
  ASSERT_EQ(cvtest::RunText("Open Table " + Q("plain.tab") + " As plain"), 1) << cvtest::FirstErrorText();
  ASSERT_EQ(cvtest::RunText("Map From plain"), 1) << cvtest::FirstErrorText();
  ASSERT_EQ(cvtest::RunText("Save Workspace As " + Q("ws.wor")), 1) << cvtest::FirstErrorText();
  const std::string before = cvtest::ReadWhole(folder_ + "/ws.wor");
  // A map whose plane lost its bounds, as maps made from an image on a plane once were:
  // its system's clause then has no scale, and bounds without end.
  cv::MapWindowRecord *map = cv::GetMapRecord(cv::GetTopWindowOfType(cv::kWinMap));
  ASSERT_NE(map, nullptr);
  map->planeBounds = cv::DblRect{1, 1, 0, 0};
  cv::ClearErrors();
  EXPECT_EQ(cvtest::RunText("Save Workspace As " + Q("ws.wor")), 0);
  EXPECT_TRUE(cv::HasError(cv::kMsgBoundsNotFinite)) << cvtest::FirstErrorText();
  // The workspace saved before is as it was.
  EXPECT_EQ(cvtest::ReadWhole(folder_ + "/ws.wor"), before);
}

// An image's layer starts with Selectable off (LayerInfo says so, its workspace says
// nothing of it); one made selectable keeps it on through its workspace, in a fresh
// session too, and a workspace that says Selectable On for it sets it on.
TEST_F(RasterPlaneBoundsTest, AnImagesLayerStartsUnselectableAndItsWorkspaceKeepsWhatItIs) {
  ASSERT_EQ(cvtest::RunText(Register("Bounds (-10, -10) (10, 10)")), 1) << cvtest::FirstErrorText();
  ASSERT_EQ(cvtest::RunText("Open Table " + Q("plain.tab") + " As plain"), 1) << cvtest::FirstErrorText();
  ASSERT_EQ(cvtest::RunText("Map From plain"), 1) << cvtest::FirstErrorText();
  EXPECT_EQ(cvtest::RasterEval("LayerInfo(FrontWindow(), 1, 3)"), "F");
  ASSERT_EQ(cvtest::RunText("Save Workspace As " + Q("off.wor")), 1) << cvtest::FirstErrorText();
  const std::string off = cvtest::ReadWhole(folder_ + "/off.wor");
  EXPECT_NE(off.find("    Selectable Off\n"), std::string::npos) << off;
  ASSERT_EQ(cvtest::RunText("Set Map Layer 1 Selectable On"), 1) << cvtest::FirstErrorText();
  ASSERT_EQ(cvtest::RunText("Save Workspace As " + Q("on.wor")), 1) << cvtest::FirstErrorText();
  const std::string on = cvtest::ReadWhole(folder_ + "/on.wor");
  EXPECT_NE(on.find("    Selectable On\n"), std::string::npos) << on;
  ASSERT_EQ(cvtest::RunText("Close All"), 1);
  const struct {
    const char *workspace, *selectable;
  } cases[] = {{"off.wor", "F"}, {"on.wor", "T"}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.workspace);
    EXPECT_EQ(RunFresh("Run Application " + Q(c.workspace) + "\nPrint LayerInfo(FrontWindow(), 1, 3)\n"), 0)
        << cvtest::ReadWhole(folder_ + "/fresh.err");
    EXPECT_EQ(cvtest::ReadWhole(folder_ + "/fresh.out"), std::string(c.selectable) + "\n")
        << cvtest::ReadWhole(folder_ + "/fresh.err");
  }
}

// The pan tool dragged far past the plane's bounds, or the zoom-out tool clicked at the
// map's corner and the arrow keys held: the map's centre stops on the plane, and the
// workspace saved then runs in a fresh session and is saved the same.
TEST_F(RasterPlaneBoundsTest, AViewMovedPastThePlaneLeavesAWorkspaceThatRunsAgain) {
  std::string drags, zooms;
  for (int i = 0; i < 6; ++i) drags += "@drag 600 440 20 20\n";
  for (int i = 0; i < 3; ++i) zooms += "@click 630 470\n";
  for (int i = 0; i < 30; ++i) zooms += "@key Right\n";
  const struct {
    const char *what;
    std::string events;
  } cases[] = {{"pan", "Run Menu Command 1702\n" + drags}, {"zoom out and keys", "Run Menu Command 1706\n" + zooms}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove(folder_ + "/plain.tab");
    for (const char *name : {"before.wor", "ws.wor", "ws2.wor"}) fs::remove(folder_ + "/" + name);
    ASSERT_EQ(RunFresh(Register("Bounds (-10, -10) (10, 10)") + "\nOpen Table " + Q("plain.tab") +
                       " As plain\nMap From plain\nSave Workspace As " + Q("before.wor") + "\n" + c.events +
                       "Save Workspace As " + Q("ws.wor") + "\n"),
              0)
        << cvtest::ReadWhole(folder_ + "/fresh.err");
    const std::string before = cvtest::ReadWhole(folder_ + "/before.wor"), ws = cvtest::ReadWhole(folder_ + "/ws.wor");
    ASSERT_NE(ws, "") << cvtest::ReadWhole(folder_ + "/fresh.err");
    // The events moved the map.
    EXPECT_NE(before, ws);
    EXPECT_EQ(RunFresh("Run Application " + Q("ws.wor") + "\nSave Workspace As " + Q("ws2.wor") + "\n"), 0)
        << cvtest::ReadWhole(folder_ + "/fresh.err");
    EXPECT_EQ(cvtest::ReadWhole(folder_ + "/ws2.wor"), ws) << cvtest::ReadWhole(folder_ + "/fresh.err");
  }
}

}  // namespace raster_plane_bounds_test
}  // namespace
