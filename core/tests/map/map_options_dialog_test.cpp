// The Map Options dialog answered by scripts: what changed becomes Set Map statements run
// as typed (echoed), and the map follows them; nothing changed or Cancel runs nothing; the
// image choices come from their own dialog; the distance methods a system does not allow
// cannot be chosen; another datum chosen from the projection list moves the map, and a
// layer without a datum does not stand for the map's system.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "coordsys/coordsys.h"
#include "language/interpreter/interpreter.h"
#include "map_support.h"
#include "windows/map/map_window.h"
#include "platform/framework/framework.h"
#include "platform/framework/fw_dialogs.h"
#include "test_support.h"
#include "dialogs/unit_fields.h"
#include "foundation/units.h"

using namespace maptest;

namespace {

constexpr unsigned kOptions = 3641;
constexpr unsigned kImage = 4171;

std::vector<std::string> g_echoed;
void Echo(const char *text) { g_echoed.push_back(text); }

class MapOptions : public ::testing::Test {
 protected:
  void SetUp() override {
    PrepareDrawing();
    OpenFixtureTables();
    ASSERT_EQ(RunStatement("Map From states"), 1);
    previous_ = cv::SetStatementEchoSink(Echo);
    g_echoed.clear();
  }
  void TearDown() override {
    cv::SetStatementEchoSink(previous_);
    cv::ClearScriptedDialogs();
    cv::ClearScriptedAnswers();
    CloseAll();
  }
  // Runs the dialog through the map's menu command with the script.
  std::vector<std::string> Run(const std::vector<cv::FwScriptStep> &steps, unsigned *error = nullptr) {
    g_echoed.clear();
    cv::PushScriptedDialog({kOptions, steps});
    RunStatement("Run Menu Command 802", error);
    EXPECT_EQ(cv::ScriptedDialogsLeft(), 0u);
    return g_echoed;
  }
  cv::StatementEchoSink previous_ = nullptr;
};

int UnitIndex(int set, int unit) {
  const std::int16_t *codes = nullptr;
  const int n = cv::GetUnitSet(set, &codes);
  for (int i = 0; i < n; ++i)
    if (codes[i] == unit) return i;
  return -1;
}

std::string Trimmed(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

TEST_F(MapOptions, OnlyTheCoordinateDisplayGivesOneStatementWithItsUnit) {
  cv::MapWindowRecord *map = FrontMapRecord();
  ASSERT_EQ(RunStatement("Set Map XY Units \"degree\""), 1);
  const auto run = Run({cv::FwCheck(23, 0), cv::FwCheck(24, 1), cv::FwPress(1)});
  ASSERT_EQ(run.size(), 1u);
  EXPECT_EQ(Trimmed(run[0]), "Set Map XY Units \"degree\" Display Decimal Off");
  EXPECT_EQ(map->coordFormat.displayMode, 1);
  EXPECT_EQ(map->coordFormat.unit, cv::kUnitDegree);
  // Back to decimal, then grid references.
  EXPECT_EQ(Trimmed(Run({cv::FwCheck(24, 0), cv::FwCheck(23, 1), cv::FwPress(1)}).at(0)),
            "Set Map XY Units \"degree\" Display Decimal On");
  EXPECT_EQ(map->coordFormat.displayMode, 0);
  EXPECT_EQ(Trimmed(Run({cv::FwCheck(23, 0), cv::FwCheck(25, 1), cv::FwPress(1)}).at(0)),
            "Set Map XY Units \"degree\" Display Grid");
  EXPECT_EQ(map->coordFormat.displayMode, 2);
}

TEST_F(MapOptions, NothingChangedOrCancelRunsNothing) {
  cv::MapWindowRecord *map = FrontMapRecord();
  const double zoom = map->zoom;
  EXPECT_TRUE(Run({cv::FwPress(1)}).empty());
  EXPECT_TRUE(Run({cv::FwCheck(7, 0), cv::FwCheck(9, 1), cv::FwSelect(5, UnitIndex(4, cv::kUnitKilometer)),
                   cv::FwPress(2)})
                  .empty());
  EXPECT_EQ(map->statusDisplay, 1);
  EXPECT_EQ(map->distanceFormat.unit, cv::kUnitMile);
  EXPECT_EQ(map->zoom, zoom);
}

TEST_F(MapOptions, ChangesBecomeStatementsTheMapFollows) {
  cv::MapWindowRecord *map = FrontMapRecord();
  ASSERT_EQ(map->statusDisplay, 1);
  ASSERT_EQ(map->resizeMode, 1);
  // A projected map allows both methods: the other one is chosen.
  const int method = map->distanceMethod;
  const auto run = Run({cv::FwSelect(5, UnitIndex(4, cv::kUnitKilometer)),
                        cv::FwSelect(6, UnitIndex(5, cv::kUnitSqKilometer)), cv::FwCheck(8, 0), cv::FwCheck(9, 1),
                        cv::FwCheck(11, 0), cv::FwCheck(10, 1), cv::FwCheck(17 + method, 0),
                        cv::FwCheck(18 - method, 1), cv::FwCheck(20, 0), cv::FwCheck(22, 1), cv::FwPress(1)});
  std::vector<std::string> trimmed;
  for (const std::string &s : run) trimmed.push_back(Trimmed(s));
  EXPECT_EQ(trimmed, (std::vector<std::string>{"Set Map Distance Units \"km\" Area Units \"sq km\"",
                                               "Set Map Display Position", "Set Map Preserve Scale",
                                               method ? "Set Map Distance Type Spherical"
                                                      : "Set Map Distance Type Cartesian",
                                               "Set Map Clipping using Overlay"}));
  EXPECT_EQ(map->distanceFormat.unit, cv::kUnitKilometer);
  EXPECT_EQ(map->areaFormat.unit, cv::kUnitSqKilometer);
  EXPECT_EQ(map->statusDisplay, 2);
  EXPECT_EQ(map->resizeMode, 0);
  EXPECT_EQ(map->distanceMethod, 1 - method);
  EXPECT_EQ(map->clip.mode, 2);
}

TEST_F(MapOptions, TheAutoscrollBoxShowsAndChangesTheWindowSetting) {
  cv::MapWindowRecord *map = FrontMapRecord();
  ASSERT_EQ(RunStatement("Set Window FrontWindow() Autoscroll On"), 1);
  // The box shows the window's setting, so OK alone changes nothing.
  ASSERT_EQ(map->autoscroll, 1);
  EXPECT_TRUE(Run({cv::FwPress(1)}).empty());
  const auto run = Run({cv::FwCheck(15, 0), cv::FwPress(1)});
  ASSERT_EQ(run.size(), 1u);
  EXPECT_EQ(Trimmed(run[0]), "Set Window FrontWindow() Autoscroll Off");
  EXPECT_EQ(map->autoscroll, 0);
  EXPECT_EQ(PrintValue("WindowInfo(FrontWindow(), 17)"), "F");
  EXPECT_TRUE(Run({cv::FwPress(1)}).empty());
  EXPECT_EQ(Trimmed(Run({cv::FwCheck(15, 1), cv::FwPress(1)}).at(0)), "Set Window FrontWindow() Autoscroll On");
  EXPECT_EQ(map->autoscroll, 1);
  // Its neighbour, the scroll bars box, composes a statement the window takes as well.
  const int bars = map->scrollBars;
  const auto scroll = Run({cv::FwCheck(12, !bars), cv::FwPress(1)});
  ASSERT_EQ(scroll.size(), 1u);
  EXPECT_EQ(Trimmed(scroll[0]), std::string("Set Window FrontWindow() ScrollBars ") + (bars ? "Off" : "On"));
  EXPECT_EQ(map->scrollBars, bars ? 0 : 1);
}

TEST_F(MapOptions, ImageChoicesFromTheirOwnDialog) {
  cv::MapWindowRecord *map = FrontMapRecord();
  const int before = map->rasterReprojection;
  ASSERT_NE(before, 1);
  // The image dialog opens from the button and is answered by its own script.
  g_echoed.clear();
  cv::PushScriptedDialog({kOptions, {cv::FwPress(26), cv::FwPress(1)}});
  // A new map resamples by the nearest neighbour: cubic convolution is the change.
  ASSERT_EQ(map->rasterResampling, 1);
  cv::PushScriptedDialog({kImage, {cv::FwCheck(4 + before, 0), cv::FwCheck(5, 1), cv::FwCheck(8, 0),
                                   cv::FwCheck(7, 1), cv::FwPress(1)}});
  ASSERT_EQ(RunStatement("Run Menu Command 808"), 1);
  EXPECT_EQ(cv::ScriptedDialogsLeft(), 0u);
  ASSERT_EQ(g_echoed.size(), 1u);
  EXPECT_EQ(Trimmed(g_echoed[0]), "Set Map  Image Reprojection Always Resampling CubicConvolution");
  EXPECT_EQ(map->rasterReprojection, 1);
  EXPECT_EQ(map->rasterResampling, 0);
}

TEST_F(MapOptions, ALongitudeLatitudeMapKeepsTheSphericalMethod) {
  ASSERT_EQ(RunStatement("Set Map CoordSys Earth Projection 1, 104 Distance Type Spherical"), 1);
  cv::MapWindowRecord *map = FrontMapRecord();
  ASSERT_EQ(map->distanceMethod, 0);
  // Cartesian is disabled for such a map: choosing it changes nothing.
  const auto run = Run({cv::FwCheck(17, 0), cv::FwCheck(18, 1), cv::FwPress(1)});
  for (const std::string &s : run) EXPECT_EQ(s.find("Cartesian"), std::string::npos) << s;
  EXPECT_EQ(map->distanceMethod, 0);
}

const char kLongLatFile[] =
    "\"--- Longitude / Latitude ---\"\n"
    "\"WGS 84\\p4326\", 1, 104\n"
    "\"NAD 83\\p4269\", 1, 74\n";

int g_member = 0;
// The projection list answers the longitude/latitude member g_member.
int PickLongLat(cv::ProjectionPicker *pk) {
  cv::SelectProjectionPickerCategory(pk, 0);
  cv::SelectProjectionPickerMember(pk, g_member);
  return cv::ConfirmProjectionPicker(pk);
}

// Longitude/latitude on another datum is another system: the dialog says so in a Set Map
// statement and the map takes it, whichever way round.
TEST_F(MapOptions, AnotherDatumFromTheProjectionListMovesTheMap) {
  ASSERT_EQ(cv::LoadProjectionFileBytes(kLongLatFile, sizeof kLongLatFile - 1), 1);
  cv::SetProjectionPickerRunner(PickLongLat);
  const std::string id = Id(FrontMap());
  struct Case {
    const char *from;
    int member;
    const char *to;
  } cases[] = {
      {"Earth Projection 1, 74", 0, "CoordSys Earth Projection 1, 104"},
      {"Earth Projection 1, 104", 1, "CoordSys Earth Projection 1, 74"},
  };
  for (const Case &c : cases) {
    ASSERT_EQ(RunStatement(std::string("Set Map CoordSys ") + c.from + " XY Units \"degree\" Distance Type Spherical"), 1);
    g_member = c.member;
    const auto run = Run({cv::FwPress(13), cv::FwPress(1)});
    std::string all;
    for (const std::string &s : run) all += s + "\n";
    ASSERT_EQ(run.size(), 1u) << c.from << ":\n" << all;
    EXPECT_NE(run[0].find(c.to), std::string::npos) << run[0];
    EXPECT_EQ(PrintValue("ZarareVave(" + id + ", 17)"), c.to) << c.from;
  }
  // The same system chosen again changes nothing.
  g_member = 1;
  EXPECT_TRUE(Run({cv::FwPress(13), cv::FwPress(1)}).empty());
  cv::SetProjectionPickerRunner(nullptr);
  cv::CloseProjectionFileCache();
}

// The map's system as text (the map's information function, the dialog's starting point) keeps the map's datum
// when a layer of the same projection but without a datum is added above it.
TEST_F(MapOptions, ALayerWithoutADatumDoesNotStandForTheMap) {
  const std::string folder = ::testing::TempDir() + "/map_options_datum";
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  for (const std::string &s : {"Create Table plain (n Integer) File \"" + folder + "/plain.tab\"",
                              std::string("Create Map For plain CoordSys Earth Projection 1, 0"),
                              std::string("Insert Into plain (n, obj) Values (1, CreatePoint(-100, 40))"),
                              std::string("Commit Table plain")})
    ASSERT_EQ(RunStatement(s), 1) << s;
  ASSERT_EQ(RunStatement("Map From countries"), 1);
  const std::string id = Id(FrontMap());
  ASSERT_EQ(PrintValue("ZarareVave(" + id + ", 17)"), "CoordSys Earth Projection 1, 104");
  ASSERT_EQ(RunStatement("Add Map Layer plain"), 1);
  EXPECT_EQ(PrintValue("ZarareVave(" + id + ", 17)"), "CoordSys Earth Projection 1, 104");
  const std::string bounded = PrintValue("ZarareVave(" + id + ", 22)");
  EXPECT_EQ(bounded.rfind("CoordSys Earth Projection 1, 104", 0), 0u) << bounded;
  // Opening the dialog and pressing OK finds nothing changed.
  EXPECT_TRUE(Run({cv::FwPress(1)}).empty());
  // A map made from the datum-less table is on that system and says so.
  ASSERT_EQ(RunStatement("Map From plain, countries"), 1);
  EXPECT_EQ(PrintValue("ZarareVave(" + Id(FrontMap()) + ", 17)"), "CoordSys Earth Projection 1, 0");
  std::filesystem::remove_all(folder);
}

}  // namespace
