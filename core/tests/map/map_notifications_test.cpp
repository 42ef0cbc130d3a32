// A map window follows what happens elsewhere: the selection (the highlight is drawn again
// over the layers without drawing them again), a closed table (its layers go, the window
// with the last one), edits of a shown table; and the map's information function answers
// from the map's own state.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "map_support.h"
#include "windows/map/map_window.h"
#include "platform/graphics/graphics.h"
#include "queries/queries.h"
#include "foundation/units.h"
#include "foundation/screen_metrics.h"
#include "preference_dialogs/preference_dialogs.h"
#include "render/style_records.h"
#include "settings/preferences.h"
#include "test_support.h"
#include "windows/registry/window_registry.h"

using namespace maptest;

namespace {

class MapNotifications : public ::testing::Test {
 protected:
  void SetUp() override {
    PrepareDrawing();
    OpenFixtureTables();
  }
  void TearDown() override { CloseAll(); }
};

std::vector<std::uint32_t> Pixels(cv::FwObject target) {
  int w = 0, h = 0;
  cv::GetDrawTargetSize(target, &w, &h);
  std::vector<std::uint32_t> out;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) out.push_back(cv::GetDrawPixel(target, x, y));
  return out;
}

long CountRed(const std::vector<std::uint32_t> &pixels) {
  long n = 0;
  for (std::uint32_t p : pixels) n += p == 0xFF0000u;
  return n;
}

long CountRedAround(cv::FwObject target, const cv::MapWindowRecord *map, double lon, double lat,
                    int radius) {
  double fx = 0, fy = 0;
  const cv::DblPoint p{lon, lat};
  cv::MapCoordsToPixel(map, &p, &fx, &fy);
  long n = 0;
  for (int y = static_cast<int>(fy) - radius; y < static_cast<int>(fy) + radius; ++y)
    for (int x = static_cast<int>(fx) - radius; x < static_cast<int>(fx) + radius; ++x)
      n += cv::GetDrawPixel(target, x, y) == 0xFF0000u;
  return n;
}

// A selection made after the map is drawn shows at once in the window's bitmap, with no
// paint asked for; clearing it gives back the very picture drawn before.
TEST_F(MapNotifications, TheWindowFollowsTheSelection) {
  ASSERT_EQ(RunStatement("Map From states Width 4 Units \"in\" Height 3 Units \"in\""), 1);
  ASSERT_EQ(RunStatement("Set Map CoordSys Earth"), 1);
  ASSERT_EQ(RunStatement("Set CoordSys Earth"), 1);
  ASSERT_EQ(RunStatement("Set Map Center (-96, 38) Zoom 3000 Units \"mi\""), 1);
  cv::MapWindowRecord *map = FrontMapRecord();
  cv::FwObject bitmap = cv::GetOffscreenTarget(FrontMap());
  const std::vector<std::uint32_t> before = Pixels(bitmap);
  ASSERT_EQ(CountRed(before), 0);

  ASSERT_EQ(RunStatement("Select * From states Where name = \"Texas\""), 1);
  EXPECT_GT(CountRedAround(bitmap, map, -99, 31.5, 10), 20);    // Texas
  EXPECT_EQ(CountRedAround(bitmap, map, -89.2, 40, 10), 0);     // Illinois
  const long texas = CountRed(Pixels(bitmap));

  ASSERT_EQ(RunStatement("Select * From states Where name = \"Illinois\""), 1);
  EXPECT_EQ(CountRedAround(bitmap, map, -99, 31.5, 10), 0);
  EXPECT_GT(CountRedAround(bitmap, map, -89.2, 40, 8), 20);
  EXPECT_LT(CountRed(Pixels(bitmap)), texas);

  // Rows selected one at a time (as a tool does) show too.
  cv::ClearSelection();
  EXPECT_EQ(Pixels(bitmap), before);
  ASSERT_EQ(RunStatement("Select * From states Where name = \"Texas\""), 1);
  cv::ClearSelection();
  EXPECT_EQ(Pixels(bitmap), before);
}

long CountColourAround(cv::FwObject target, const cv::MapWindowRecord *map, double lon, double lat, int radius,
                       std::uint32_t colour) {
  double fx = 0, fy = 0;
  const cv::DblPoint p{lon, lat};
  cv::MapCoordsToPixel(map, &p, &fx, &fy);
  long n = 0;
  for (int y = static_cast<int>(fy) - radius; y < static_cast<int>(fy) + radius; ++y)
    for (int x = static_cast<int>(fx) - radius; x < static_cast<int>(fx) + radius; ++x)
      n += cv::GetDrawPixel(target, x, y) == colour;
  return n;
}

// The editing target is marked on the map from Set Target On to Set Target Off with the
// brush the preferences keep for it, apart from the selection's red (Set Target takes the
// selected rows and clears the selection); with the target gone the picture is the one
// drawn before.
TEST_F(MapNotifications, TheEditingTargetIsMarkedWhileItLasts) {
  cv::AllocPreferences();
  const std::uint32_t mark = 0x00A000;  // not the red of the brush the preferences start with
  const unsigned char targetBrush[8] = {2, 0, 0x00, 0xA0, 0x00, 0xFF, 0xFF, 0xFF};
  ASSERT_EQ(cv::SetPreference(targetBrush, cv::kPrefMap, 30, 8), 1);
  const std::string tab = cvtest::CopyFixtureTable("us/states", cvtest::FreshFolder("target"));
  ASSERT_EQ(RunStatement("Open Table \"" + tab + "\" As mine"), 1);
  ASSERT_EQ(RunStatement("Map From mine Width 4 Units \"in\" Height 3 Units \"in\""), 1);
  ASSERT_EQ(RunStatement("Set Map CoordSys Earth"), 1);
  ASSERT_EQ(RunStatement("Set CoordSys Earth"), 1);
  ASSERT_EQ(RunStatement("Set Map Center (-96, 38) Zoom 3000 Units \"mi\""), 1);
  ASSERT_EQ(RunStatement("Set Map Layer 1 Editable On"), 1);
  cv::MapWindowRecord *map = FrontMapRecord();
  cv::FwObject bitmap = cv::GetOffscreenTarget(FrontMap());
  const std::vector<std::uint32_t> before = Pixels(bitmap);
  ASSERT_EQ(CountColourAround(bitmap, map, -99, 31.5, 10, mark), 0);

  ASSERT_EQ(RunStatement("Select * From mine Where name = \"Texas\""), 1);
  ASSERT_EQ(RunStatement("Set Target On"), 1);
  EXPECT_EQ(CountRedAround(bitmap, map, -99, 31.5, 10), 0);
  EXPECT_GT(CountColourAround(bitmap, map, -99, 31.5, 10, mark), 20);    // Texas
  EXPECT_EQ(CountColourAround(bitmap, map, -89.2, 40, 10, mark), 0);     // Illinois

  // A selection beside the target: both show, each in its own way.
  ASSERT_EQ(RunStatement("Select * From mine Where name = \"Illinois\""), 1);
  EXPECT_GT(CountRedAround(bitmap, map, -89.2, 40, 8), 20);
  EXPECT_EQ(CountColourAround(bitmap, map, -89.2, 40, 8, mark), 0);
  EXPECT_GT(CountColourAround(bitmap, map, -99, 31.5, 10, mark), 20);

  ASSERT_EQ(RunStatement("Set Target Off"), 1);
  EXPECT_EQ(CountColourAround(bitmap, map, -99, 31.5, 10, mark), 0);
  EXPECT_GT(CountRedAround(bitmap, map, -89.2, 40, 8), 20);
  cv::ClearSelection();
  EXPECT_EQ(Pixels(bitmap), before);
  cv::FreePreferences();
}

// Closing a table takes its layers out of every map that shows it; the map closes with
// its last layer. No layer keeps pointing at the closed table.
TEST_F(MapNotifications, ClosingATableRemovesItsLayers) {
  ASSERT_EQ(RunStatement("Map From states, countries"), 1);
  const std::string id = Id(FrontMap());
  ASSERT_EQ(RunStatement("Map From states"), 1);
  const std::string second = Id(FrontMap());
  ASSERT_EQ(PrintValue("NumWindows()"), "2");
  ASSERT_EQ(RunStatement("Close Table states"), 1);
  EXPECT_EQ(PrintValue("NumWindows()"), "1");
  EXPECT_EQ(PrintValue("ZarareVave(" + id + ", 9)"), "1");
  EXPECT_EQ(PrintValue("LayerInfo(" + id + ", 1, 1)"), "countries");
  EXPECT_EQ(PrintValue("WindowInfo(" + id + ", 1)"), "countries Map");
  EXPECT_EQ(PrintValue("ZarareVave(" + second + ", 9)"), "error 590");
  ASSERT_EQ(RunStatement("Close Table countries"), 1);
  EXPECT_EQ(PrintValue("NumWindows()"), "0");
}

// Renaming a shown table keeps it in every map that shows it: the window takes the new
// name into its title. A rename into a folder named from the current one moves the files
// there; a rename that cannot be done leaves the table open and its files where they were.
TEST_F(MapNotifications, RenamingATableRetitlesItsMaps) {
  const std::string dir = cvtest::FreshFolder("renamed");
  std::filesystem::create_directories(dir + "/sub");
  const std::string tab = cvtest::CopyFixtureTable("world/places", dir);
  ASSERT_EQ(RunStatement("Open Table \"" + tab + "\" As mine"), 1);
  ASSERT_EQ(RunStatement("Map From mine"), 1);
  const std::string id = Id(FrontMap());
  ASSERT_EQ(PrintValue("WindowInfo(" + id + ", 1)"), "mine Map");
  const std::string windows = PrintValue("NumWindows()");
  const std::filesystem::path saved = std::filesystem::current_path();
  std::filesystem::current_path(dir);
  const int renamed = RunStatement("Rename Table mine As \"sub/towns\"");
  std::filesystem::current_path(saved);
  ASSERT_EQ(renamed, 1);
  EXPECT_EQ(PrintValue("NumWindows()"), windows);
  EXPECT_EQ(PrintValue("WindowInfo(" + id + ", 1)"), "towns Map");
  EXPECT_EQ(PrintValue("LayerInfo(" + id + ", 1, 1)"), "towns");
  EXPECT_EQ(PrintValue("TableInfo(towns, 8)"), "177");
  for (const char *ext : {".tab", ".dat", ".map", ".id"}) {
    EXPECT_TRUE(std::filesystem::exists(dir + "/sub/towns" + ext)) << ext;
    EXPECT_FALSE(std::filesystem::exists(dir + "/places" + ext)) << ext;
  }
  // A folder that is not there: nothing moves, the table stays open and shown.
  unsigned error = 0;
  EXPECT_EQ(RunStatement("Rename Table towns As \"" + dir + "/nowhere/x\"", &error), 0);
  EXPECT_EQ(error, 371u);  // the system's own reason, not "file not found" of the table
  EXPECT_EQ(PrintValue("WindowInfo(" + id + ", 1)"), "towns Map");
  EXPECT_EQ(PrintValue("TableInfo(towns, 8)"), "177");
  for (const char *ext : {".tab", ".dat", ".map", ".id"})
    EXPECT_TRUE(std::filesystem::exists(dir + "/sub/towns" + ext)) << ext;
  // The renamed table saves into its new files and opens from them.
  ASSERT_EQ(RunStatement("Update towns Set name = \"Renamed\" Where RowID = 1"), 1);
  ASSERT_EQ(RunStatement("Commit Table towns"), 1);
  ASSERT_EQ(RunStatement("Close Table towns"), 1);
  ASSERT_EQ(RunStatement("Open Table \"" + dir + "/sub/towns.tab\""), 1);
  ASSERT_EQ(RunStatement("Fetch First From towns"), 1);
  EXPECT_EQ(PrintValue("towns.name"), "Renamed");
}

// An edit of a shown table redraws the map: a deleted state leaves the picture.
TEST_F(MapNotifications, AnEditOfAShownTableRedraws) {
  // A copy of the states that may be edited.
  const std::string dir = cvtest::TempDir() + "/edited";
  std::filesystem::create_directories(dir);
  for (const char *ext : {".tab", ".dat", ".map", ".id"})
    std::filesystem::copy_file(cvtest::FixturePath(std::string("us/states") + ext),
                               dir + "/us_states" + ext,
                               std::filesystem::copy_options::overwrite_existing);
  for (const char *ext : {".tab", ".dat", ".map", ".id"})
    std::filesystem::permissions(dir + "/us_states" + ext, std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::add);
  ASSERT_EQ(RunStatement("Open Table \"" + dir + "/us_states.tab\""), 1);
  ASSERT_EQ(RunStatement("Map From us_states Width 4 Units \"in\" Height 3 Units \"in\""), 1);
  ASSERT_EQ(RunStatement("Set Map CoordSys Earth"), 1);
  ASSERT_EQ(RunStatement("Set CoordSys Earth"), 1);
  ASSERT_EQ(RunStatement("Set Map Center (-96, 38) Zoom 3000 Units \"mi\""), 1);
  cv::FwObject bitmap = cv::GetOffscreenTarget(FrontMap());
  const std::vector<std::uint32_t> before = Pixels(bitmap);
  ASSERT_EQ(PrintValue("SearchPoint(" + Id(FrontMap()) + ", -99, 31.5)"), "1");
  const std::string texas = PrintValue("SearchInfo(1, 2)");
  ASSERT_EQ(RunStatement("Delete From us_states Where RowID = " + texas), 1);
  const std::vector<std::uint32_t> after = Pixels(bitmap);
  long changed = 0;
  for (std::size_t i = 0; i < before.size() && i < after.size(); ++i) changed += before[i] != after[i];
  EXPECT_GT(changed, 50);
  ASSERT_EQ(RunStatement("Rollback Table us_states"), 1);
  EXPECT_EQ(Pixels(bitmap), before);
}

// The selection's brush chosen in the preferences shows at once on a selected region of an
// open map when the preferences close; the editing target's brush or the colour of selected
// points changed alone leaves the region's mark as it is. A calibrated screen size gives the same view
// another scale (the window is counted in the calibrated inches), and switching it off
// gives the first scale back.
void StoreBrush(int item, std::uint32_t colour) {
  cv::BrushStyle brush{};
  brush.pattern = 2;
  brush.foreColor = colour;
  brush.backColor = 0xFFFFFF;
  cv::StoredBrush stored{};
  cv::PackBrush(brush, &stored);
  ASSERT_EQ(cv::SetPreference(stored.bytes, cv::kPrefMap, item, sizeof stored.bytes), 1);
}
void StoreSelectionBrush(std::uint32_t colour) { StoreBrush(8, colour); }

TEST_F(MapNotifications, TheHighlightAndScaleFollowThePreferences) {
  const cvtest::HeadlessScreen screen;
  cv::AllocPreferences();
  StoreSelectionBrush(0xFF0000);
  ASSERT_EQ(RunStatement("Map From states Width 4 Units \"in\" Height 3 Units \"in\""), 1);
  ASSERT_EQ(RunStatement("Set Map CoordSys Earth"), 1);
  ASSERT_EQ(RunStatement("Set CoordSys Earth"), 1);
  ASSERT_EQ(RunStatement("Set Map Center (-96, 38) Zoom 3000 Units \"mi\""), 1);
  ASSERT_EQ(RunStatement("Select * From states Where name = \"Texas\""), 1);
  cv::MapWindowRecord *map = FrontMapRecord();
  cv::FwObject bitmap = cv::GetOffscreenTarget(FrontMap());
  ASSERT_GT(CountRedAround(bitmap, map, -99, 31.5, 10), 20);

  struct Case {
    void (*change)();  // what the dialog stored before it closed
    std::uint32_t shown;  // the colour Texas is highlighted in afterwards
  } cases[] = {
      {[] { StoreSelectionBrush(0x00FF00); }, 0x00FF00},
      // the target's brush and the colour of selected points: not what a region takes
      {[] { StoreBrush(30, 0xFFFF00); }, 0x00FF00},
      {[] { StoreBrush(322, 0xFFFF00); }, 0x00FF00},
      {[] { StoreSelectionBrush(0xFF0000); }, 0xFF0000},
  };
  for (const Case &c : cases) {
    cv::RunPreferenceDialogCommand(c.change);
    EXPECT_GT(CountColourAround(bitmap, map, -99, 31.5, 10, c.shown), 20) << std::hex << c.shown;
    EXPECT_EQ(CountColourAround(bitmap, map, -99, 31.5, 10, c.shown ^ 0xFFFF00), 0);
  }

  const double zoom = map->zoom, scale = map->scale;
  int sx = 0, sy = 0;
  cv::GetScreenResolutionInForce(&sx, &sy);
  ASSERT_GT(sx, 0);
  // Calibrated to twice the pixels per inch: the window is half as wide on paper.
  const cv::ScreenMetrics &m = cv::GetScreenMetrics();
  cv::SetScreenCalibration(1, m.height / (2.0 * sy), m.width / (2.0 * sx));
  cv::BroadcastPreferenceNotice(cv::kNoticeScreenResolution);
  int cx = 0, cy = 0;
  cv::GetScreenResolutionInForce(&cx, &cy);
  EXPECT_EQ(cx, 2 * sx);
  EXPECT_DOUBLE_EQ(map->zoom, zoom);
  EXPECT_NEAR(map->scale, scale * cx / sx, 1e-9 * scale * cx / sx);
  cv::SetScreenCalibration(0, 0, 0);
  cv::BroadcastPreferenceNotice(cv::kNoticeScreenResolution);
  EXPECT_DOUBLE_EQ(map->scale, scale);
  cv::ClearSelection();
  cv::FreePreferences();
}

// The map's attributes, each checked against what the map was set to or against the data.
TEST_F(MapNotifications, TheMapInformationFunctionAnswersFromTheMap) {
  ASSERT_EQ(RunStatement("Map From states, countries"), 1);
  const std::string w = Id(FrontMap());
  auto info = [&](int code) { return PrintValue("ZarareVave(" + w + ", " + std::to_string(code) + ")"); };
  // The map's own system (the states' Albers, from the first layer), by name and text.
  EXPECT_EQ(info(17), "CoordSys Earth Projection 9, 74, \"m\", -96, 23, 29.5, 45.5, 0, 0");
  EXPECT_EQ(info(18), "NAD83 / Conus Albers [EPSG 5070]");
  EXPECT_NE(info(22).find(" Bounds ("), std::string::npos);
  ASSERT_EQ(RunStatement("Set CoordSys Earth"), 1);
  ASSERT_EQ(RunStatement("Set Distance Units \"km\""), 1);
  ASSERT_EQ(RunStatement("Set Map Center (-98, 39) Zoom 3000 Units \"mi\""), 1);
  struct Case {
    int code;
    const char *expected;
  };
  const Case cases[] = {
      {9, "2"}, {10, "0"}, {11, "in"}, {12, "mi"}, {13, "sq mi"}, {14, "F"}, {20, "0"},
      {21, "0"}, {24, "off"},
  };
  for (const Case &c : cases) EXPECT_EQ(info(c.code), c.expected) << c.code;
  // The zoom in the distance units in force; the centre and bounds in the current system.
  auto near = [&](int code, double value, double tolerance) {
    return PrintValue("Abs(ZarareVave(" + w + ", " + std::to_string(code) + ") - (" +
                std::to_string(value) + ")) < " + std::to_string(tolerance));
  };
  EXPECT_EQ(near(1, 3000 * 1.609344, 1e-6), "T");
  EXPECT_EQ(near(3, -98, 1e-6), "T");
  EXPECT_EQ(near(4, 39, 1e-6), "T");
  EXPECT_EQ(PrintValue("ZarareVave(" + w + ", 5) < -98 And ZarareVave(" + w + ", 7) > -98"), "T");
  EXPECT_EQ(PrintValue("ZarareVave(" + w + ", 6) < 39 And ZarareVave(" + w + ", 8) > 39"), "T");
  // The scale: km of map per inch of paper, the zoom over the window's width in inches.
  double width = 0, height = 0;
  cv::WindowPaperSize(FrontMapRecord(), &width, &height);
  EXPECT_EQ(near(2, 3000 * 1.609344 / width, 1e-3), "T");
  // Errors: a window that is not a map, a code outside the table, attributes not built.
  ASSERT_EQ(RunStatement("Set Distance Units \"mi\""), 1);
  EXPECT_EQ(PrintValue("ZarareVave(123456, 1)"), "error 590");
  EXPECT_EQ(info(0), "error 644");
  EXPECT_EQ(info(28), "error 644");
  // Code 27: the map's layers with their settings, as statements that add them to a map
  // (run back in map_copy_statements_test).
  EXPECT_EQ(info(27).rfind("Add Map Layer states,countries Set Map\n", 0), 0u) << info(27);
}

// The pointer: the window's centre pixel lands on the map's centre through each conversion
// (a layer's grid, geographic coordinates, coordinates in chosen units).
TEST_F(MapNotifications, PointerPositionsConvertThroughTheMap) {
  ASSERT_EQ(RunStatement("Map From states Width 4 Units \"in\" Height 3 Units \"in\""), 1);
  ASSERT_EQ(RunStatement("Set CoordSys Earth"), 1);
  ASSERT_EQ(RunStatement("Set Map Center (-98, 39) Zoom 1000 Units \"mi\""), 1);
  cv::MapWindowRecord *map = FrontMapRecord();
  cv::LayerRecord *states = cv::GetMapLayer(map, 0);
  ASSERT_NE(states, nullptr);
  const cv::IntPoint mouse{map->clientWidth / 2, map->clientHeight / 2};
  cv::IntPoint device{};
  ASSERT_EQ(cv::MapPointFromMouse(FrontMap(), &mouse, &device), 1);
  EXPECT_EQ(device.x, mouse.x);
  EXPECT_EQ(device.y, mouse.y);
  cv::DblPoint deviceF{};
  ASSERT_EQ(cv::MouseToMapPointF(FrontMap(), &mouse, &deviceF), 1);
  EXPECT_EQ(deviceF.x, mouse.x);
  cv::IntPoint grid{};
  ASSERT_EQ(cv::WindowToMapPoint(FrontMap(), &device, &grid, &states->display), 1);
  cv::DblPoint geographic{};
  cv::DatumBlock datum{};
  ASSERT_EQ(cv::MouseToGeographic(FrontMap(), &grid, &geographic, &states->tableCs, &datum), 1);
  // Half a pixel at 1000 miles over 384 pixels is under 0.02 degrees.
  EXPECT_NEAR(geographic.x, -98, 0.03);
  EXPECT_NEAR(geographic.y, 39, 0.03);
  // In the states' Albers metres, then in kilometres: the same point a thousand times smaller.
  cv::DblPoint metres{}, km{};
  ASSERT_EQ(cv::MouseToMapPointInUnits(FrontMap(), &grid, &metres, cv::kUnitMeter, &states->tableCs), 1);
  ASSERT_EQ(cv::MouseToMapPointInUnits(FrontMap(), &grid, &km, cv::kUnitKilometer, &states->tableCs), 1);
  EXPECT_NEAR(km.x * 1000, metres.x, 1e-6 * std::fabs(metres.x) + 1e-6);
  EXPECT_NEAR(km.y * 1000, metres.y, 1e-6 * std::fabs(metres.y) + 1e-6);
  // -98 is two degrees west of the Albers centre meridian (-96): about 170 km west.
  EXPECT_LT(km.x, -150);
  EXPECT_GT(km.x, -190);
}

}  // namespace

