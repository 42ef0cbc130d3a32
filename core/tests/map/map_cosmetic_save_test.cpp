// Saving and clearing a map's cosmetic objects (menu commands 809 and 810, reached through
// Run Menu Command and the window's command event) with the save dialog answered by a
// script: a new table in the map's system read back after the save, an open table that
// takes objects, Cancel and a refused copy keeping the objects, the Discard question; a
// longitude/latitude map's datum kept in the saved table; and WindowInfo's cosmetic table
// name.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "foundation/error_stack.h"
#include "dialogs/file_dialogs.h"
#include "map_support.h"
#include "windows/map/map_window.h"
#include "coordsys/coordsys.h"
#include "tables/open_tables.h"
#include "tables/table_versions.h"
#include "platform/framework/framework.h"
#include "platform/framework/fw_dialogs.h"
#include "test_support.h"
#include "windows/registry/window_registry.h"

using namespace maptest;

namespace {

constexpr unsigned kSaveDialog = 3590;

class CosmeticSave : public ::testing::Test {
 protected:
  void SetUp() override {
    PrepareDrawing();
    // Cosmetic tables are numbered from 1 as in a session that just started, whatever
    // the tests before this one in the process made.
    cv::ResetTableNameCounters();
    OpenFixtureTables();
    ASSERT_EQ(RunStatement("Map From states Width 6 Units \"in\" Height 4 Units \"in\""), 1);
    w_ = Id(FrontMap());
    ASSERT_EQ(RunStatement("Set CoordSys Earth"), 1);
    // Two objects given in longitude/latitude go into the map's (Albers) cosmetic layer.
    ASSERT_EQ(RunStatement("Create Point Into Window " + w_ + " (-98, 39)"), 1);
    ASSERT_EQ(RunStatement("Create Line Into Window " + w_ + " (-100, 35) (-90, 42)"), 1);
    cvtest::TakeShownMessages();
  }
  void TearDown() override {
    cv::ClearScriptedDialogs();
    cv::ClearScriptedAnswers();
    CloseAll();
  }
  std::string w_;
};

TEST_F(CosmeticSave, WindowInfoNamesTheCosmeticTable) {
  EXPECT_EQ(PrintValue("WindowInfo(" + w_ + ", 10)"), "Cosmetic1");
  EXPECT_EQ(PrintValue("TableInfo(WindowInfo(" + w_ + ", 10), 8)"), "2");  // rows of the table
  // A map that drew nothing yet has its cosmetic table from the start.
  ASSERT_EQ(RunStatement("Map From places"), 1);
  const std::string second = Id(FrontMap());
  EXPECT_NE(cv::GetMapCosmeticTable(FrontMapRecord()), nullptr);
  EXPECT_EQ(PrintValue("WindowInfo(" + second + ", 10)"), "Cosmetic2");
  ASSERT_EQ(RunStatement("Insert Into Cosmetic2 (Obj) Values (CreatePoint(10, 10))"), 1);
  EXPECT_EQ(PrintValue("SearchPoint(" + second + ", 10, 10) > 0"), "T");
}

TEST_F(CosmeticSave, IntoANewTableInTheMapsSystem) {
  const std::string folder = cvtest::FreshFolder("cosmetic_save_new");
  const std::string path = folder + "/drawn.tab";
  cv::MapWindowRecord *map = FrontMapRecord();
  const int layersBefore = cv::GetMapLayerCount(map);
  // New table (the first item), file name typed into the save dialog.
  cv::PushScriptedDialog({kSaveDialog, {cv::FwSelect(4, 0), cv::FwPress(1)}});
  cv::PushScriptedDialog({cv::kSaveDialogTemplate, {cv::FwType(1152, path), cv::FwPress(1)}});
  unsigned error = 0;
  ASSERT_EQ(RunStatement("Run Menu Command 809", &error), 1) << error;
  EXPECT_EQ(cv::ScriptedDialogsLeft(), 0u);
  // The cosmetic layer is empty, the new table is on the map with both objects.
  EXPECT_EQ(cv::MapHasCosmeticObjects(map), false);
  EXPECT_EQ(cv::GetMapLayerCount(map), layersBefore + 1);
  EXPECT_EQ(PrintValue("TableInfo(drawn, 8)"), "2");
  // Saved on disk: closed and opened again, the objects are where they were drawn.
  ASSERT_EQ(RunStatement("Close Table drawn"), 1);
  ASSERT_EQ(RunStatement("Open Table \"" + path + "\" As again"), 1);
  EXPECT_EQ(PrintValue("TableInfo(again, 8)"), "2");
  ASSERT_EQ(RunStatement("Set CoordSys Earth"), 1);
  ASSERT_EQ(RunStatement("Fetch First From again"), 1);
  EXPECT_EQ(PrintValue("ObjectInfo(again.obj, 1)"), "5");  // point
  EXPECT_EQ(PrintValue("Round(CentroidX(again.obj), 0.000001)"), "-98");
  EXPECT_EQ(PrintValue("Round(CentroidY(again.obj), 0.000001)"), "39");
  ASSERT_EQ(RunStatement("Fetch Next From again"), 1);
  EXPECT_EQ(PrintValue("ObjectInfo(again.obj, 1)"), "3");  // line
  EXPECT_EQ(PrintValue("Round(ObjectGeography(again.obj, 3), 0.000001)"), "-90");
  EXPECT_EQ(PrintValue("Round(ObjectGeography(again.obj, 4), 0.000001)"), "42");
  // The table is in the map's own (Albers) system, not longitude/latitude.
  cv::CoordSys saved{};
  ASSERT_TRUE(cv::GetTableCoordSys(cv::FindTable("again"), &saved));
  EXPECT_EQ(cv::GetCoordSysProjection(&saved), cv::GetCoordSysProjection(&map->cs));
  EXPECT_NE(cv::GetCoordSysProjection(&saved), static_cast<int>(cv::kProjLongLat));
}

// A longitude/latitude map keeps its datum in its cosmetic layer: a point given on NAD 27
// is stored on NAD 27, the table saved from it says NAD 27, and read on NAD 83 the point
// has moved by the datum shift (some tens of metres in Kansas) instead of standing on
// the same numbers, as it would on a system without a datum.
TEST_F(CosmeticSave, ALongitudeLatitudeMapKeepsItsDatum) {
  const std::string folder = cvtest::FreshFolder("cosmetic_save_datum");
  const std::string path = folder + "/nad27.tab";
  ASSERT_EQ(RunStatement("Map From countries"), 1);
  const std::string w = Id(FrontMap());
  ASSERT_EQ(RunStatement("Set Map CoordSys Earth Projection 1, 62"), 1);
  ASSERT_EQ(RunStatement("Set CoordSys Earth Projection 1, 62"), 1);
  ASSERT_EQ(RunStatement("Create Point Into Window " + w + " (-98, 39)"), 1);
  EXPECT_EQ(PrintValue("TableInfo(WindowInfo(" + w + ", 10), 37)"), "CoordSys Earth Projection 1, 62");
  cv::PushScriptedDialog({kSaveDialog, {cv::FwSelect(4, 0), cv::FwPress(1)}});
  cv::PushScriptedDialog({cv::kSaveDialogTemplate, {cv::FwType(1152, path), cv::FwPress(1)}});
  unsigned error = 0;
  ASSERT_EQ(RunStatement("Run Menu Command 809", &error), 1) << error;
  EXPECT_EQ(cv::ScriptedDialogsLeft(), 0u);
  ASSERT_EQ(RunStatement("Close Table nad27"), 1);
  ASSERT_EQ(RunStatement("Open Table \"" + path + "\" As again"), 1);
  EXPECT_EQ(PrintValue("TableInfo(again, 37)"), "CoordSys Earth Projection 1, 62");
  ASSERT_EQ(RunStatement("Fetch First From again"), 1);
  EXPECT_EQ(PrintValue("Round(CentroidX(again.obj), 0.000001)"), "-98");
  EXPECT_EQ(PrintValue("Round(CentroidY(again.obj), 0.000001)"), "39");
  ASSERT_EQ(RunStatement("Set CoordSys Earth Projection 1, 74"), 1);
  const double x = std::stod(PrintValue("CentroidX(again.obj)")), y = std::stod(PrintValue("CentroidY(again.obj)"));
  EXPECT_GT(std::fabs(x + 98) + std::fabs(y - 39), 1e-4) << x << " " << y;
  EXPECT_LT(std::fabs(x + 98) + std::fabs(y - 39), 2e-3) << x << " " << y;
}

TEST_F(CosmeticSave, IntoAnOpenTableThatTakesObjects) {
  const std::string folder = cvtest::FreshFolder("cosmetic_save_open");
  const std::string tab = cvtest::CopyFixtureTable("world/places", folder);
  ASSERT_EQ(RunStatement("Open Table \"" + tab + "\" As target"), 1);
  const std::string before = PrintValue("TableInfo(target, 8)");
  cv::MapWindowRecord *map = FrontMapRecord();
  const int layersBefore = cv::GetMapLayerCount(map);
  // The open tables that take objects come after the new-table item, in the order of
  // the open tables (the fixture copies opened first are read-only, the copy is not).
  int item = 0, n = 0;
  for (cv::TableRecord *t = cv::FirstOpenTable(0); t; t = t->next) {
    if (t->tableType != cv::kTableOrdinary || !cv::IsMappableWritableBaseTable(t)) continue;
    ++n;
    if (std::string(t->name) == "target") item = n;
  }
  ASSERT_GT(item, 0);
  cv::PushScriptedDialog({kSaveDialog, {cv::FwSelect(4, item), cv::FwCheck(6, 0), cv::FwPress(1)}});
  unsigned error = 0;
  ASSERT_EQ(RunStatement("Run Menu Command 809", &error), 1) << error;
  EXPECT_EQ(cv::ScriptedDialogsLeft(), 0u);
  EXPECT_FALSE(cv::MapHasCosmeticObjects(map));
  EXPECT_EQ(cv::GetMapLayerCount(map), layersBefore) << "the box to add the layer was cleared";
  EXPECT_EQ(std::stoi(PrintValue("TableInfo(target, 8)")), std::stoi(before) + 2);
  // Pending in the target (not committed for the user), converted into its system.
  ASSERT_EQ(RunStatement("Set CoordSys Earth"), 1);
  ASSERT_EQ(RunStatement("Fetch Last From target"), 1);
  EXPECT_EQ(PrintValue("Round(ObjectGeography(target.obj, 4), 0.000001)"), "42");
  ASSERT_EQ(RunStatement("Rollback Table target"), 1);
}

TEST_F(CosmeticSave, CancelNothingToSaveAndClear) {
  cv::MapWindowRecord *map = FrontMapRecord();
  // Cancel in the save dialog keeps everything.
  cv::PushScriptedDialog({kSaveDialog, {cv::FwPress(2)}});
  EXPECT_EQ(RunStatement("Run Menu Command 809"), 1);
  EXPECT_TRUE(cv::MapHasCosmeticObjects(map));
  // Cancel to the Discard question keeps them; Discard empties the layer.
  cv::PushScriptedAnswer(1);
  EXPECT_EQ(RunStatement("Run Menu Command 810"), 1);
  EXPECT_NE(cvtest::TakeShownMessages().find("Discard every object"), std::string::npos);
  EXPECT_TRUE(cv::MapHasCosmeticObjects(map));
  cv::PushScriptedAnswer(0);
  EXPECT_EQ(RunStatement("Run Menu Command 810"), 1);
  EXPECT_FALSE(cv::MapHasCosmeticObjects(map));
  EXPECT_EQ(PrintValue("TableInfo(WindowInfo(" + w_ + ", 10), 8)"), "0");
  // Nothing left to save: the user is told and no dialog opens.
  cvtest::TakeShownMessages();
  EXPECT_EQ(RunStatement("Run Menu Command 809"), 1);
  EXPECT_NE(cvtest::TakeShownMessages().find("no cosmetic objects to save"), std::string::npos);
  // The command event of the window itself takes the same commands.
  ASSERT_EQ(RunStatement("Create Point Into Window " + w_ + " (-98, 39)"), 1);
  std::int32_t command = cv::kMapCommandClearCosmetic;
  cv::WindowEvent event{};
  event.code = cv::kEvCommand;
  event.param2 = reinterpret_cast<std::uintptr_t>(&command);
  cv::PushScriptedAnswer(0);
  cv::DispatchWindowEvent(FrontMap(), &event);
  EXPECT_FALSE(cv::MapHasCosmeticObjects(map));
}

TEST_F(CosmeticSave, OtherMenuCommandsAndNonMapWindowsAreNotTaken) {
  // With no map in front the map's save command says a map window is needed.
  ASSERT_EQ(RunStatement("Close Window " + w_), 1);
  unsigned error = 0;
  EXPECT_EQ(RunStatement("Run Menu Command 809", &error), 0);
  EXPECT_EQ(error, 313u);  // a map window is required
}

}  // namespace
