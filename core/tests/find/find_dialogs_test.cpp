// Find with its dialogs, answered as a user would: the match dialog offering names, house
// numbers and candidates when the automatic search cannot decide, the Find command
// (set-up dialog, address, the map centred and marked), geocoding a table of addresses
// and Create Points from X and Y columns compared with the points GDAL made.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <vector>
#include <sstream>
#include <string>

#include "windows/browser/browser_window.h"
#include "windows/registry/window_registry.h"
#include "find/find_engine.h"
#include "foundation/paths.h"
#include "app/app.h"
#include "dialogs/help.h"
#include "settings/preferences.h"
#include "tables/edits/edit_store.h"
#include "tables/open_tables.h"
#include "find_folder_support.h"
#include "platform/framework/fw_dialogs.h"
#include "script_step_faults.h"
#include "test_support.h"

namespace {
namespace find_dialogs_test {

using namespace cv;

class FindDialogs : public cvtest::FindFolderTest {
 protected:
  void TearDown() override {
    ClearScriptedDialogs();
    FindFolderTest::TearDown();
  }
  void Streets() {
    OpenData("streets");
    ASSERT_TRUE(Do("Find Using streets(name)"));
    ASSERT_TRUE(Do("Set CoordSys Table streets"));
  }
};

TEST_F(FindDialogs, InteractiveClauseOffersTheNamesAround) {
  Streets();
  // The automatic search fails on the misspelt name; the dialog lists the names near it
  // with the closest chosen, and OK takes it (name part 5).
  PushScriptedDialog({2202, {FwPress(1)}});
  Result r = Find("Find \"12 Main Stret\" Interactive");
  EXPECT_EQ(r.code, 5);
  EXPECT_NEAR(r.x, 500000 + 500.0 * 10 / 48, 0.01);
  EXPECT_EQ(ScriptedDialogsLeft(), 0u);
  // Without Interactive no dialog opens.
  r = Find("Find \"12 Main Stret\"");
  EXPECT_EQ(r.code, -3);
}

TEST_F(FindDialogs, NamesListPagesThroughTheIndex) {
  OpenFixture("world", "places");
  ASSERT_TRUE(Do("Find Using places(name)"));
  // The closest name of the first page is chosen for the user.
  PushScriptedDialog({2202, {FwPress(1)}});
  Result r = Find("Find \"Canadx\" Interactive");
  EXPECT_EQ(r.code, 15);
  EXPECT_EQ(r.row, 4);
  // The next page holds the six names after; the first of them is another place, and
  // the page before it leads back to Canada.
  PushScriptedDialog({2202, {FwPress(10), FwSelect(8, 0), FwPress(1)}});
  r = Find("Find \"Canadx\" Interactive");
  EXPECT_EQ(r.code, 15);
  EXPECT_NE(r.row, 4);
  const int after = r.row;
  PushScriptedDialog({2202, {FwPress(10), FwPress(9), FwPress(10), FwSelect(8, 0), FwPress(1)}});
  r = Find("Find \"Canadx\" Interactive");
  EXPECT_EQ(r.row, after);
  EXPECT_EQ(ScriptedDialogsLeft(), 0u);
}

TEST_F(FindDialogs, HouseNumberPickedFromTheRanges) {
  Streets();
  // 150 lies beyond the street: the ranges (1 - 100) are offered; picking the range
  // takes its first number (number part 70).
  PushScriptedDialog({2202, {FwPress(1)}});
  Result r = Find("Find \"150 Main Street\" Interactive");
  EXPECT_EQ(r.code, 71);
  EXPECT_NEAR(r.x, 500000, 0.01);
}

TEST_F(FindDialogs, CandidatePickedFromTheList) {
  Streets();
  // The two candidates are listed; each pick gives its own street.
  std::set<double> ys;
  for (int pick = 0; pick < 2; ++pick) {
    PushScriptedDialog({2202, {FwSelect(8, pick), FwPress(1)}});
    const Result r = Find("Find \"10 Church Street\" Interactive");
    EXPECT_EQ(r.code, 601);
    ys.insert(std::round(r.y));
  }
  EXPECT_EQ(ys, (std::set<double>{4999200, 5000800}));
  Result r;
  // Cancel finds nothing.
  PushScriptedDialog({2202, {FwPress(2)}});
  r = Find("Find \"10 Church Street\" Interactive");
  EXPECT_LT(r.code, 0);
  EXPECT_EQ(r.x, 0);
}

// A choice is taken by OK or by a double-click on it; Help shows the dialog's topic and
// leaves the dialog to the user. The steps are a user's: each control must be there.
TEST_F(FindDialogs, MatchDialogTakesAChoiceByOkOrDoubleClick) {
  Streets();
  cvtest::ScriptStepFaults faults;
  static unsigned helpShown = 0;
  HelpViewer viewer;
  viewer.request = [](int, const char *, unsigned id, int) {
    helpShown = id;
    return 1;
  };
  SetHelpViewer(viewer);
  struct Case {
    const char *name;
    std::vector<FwScriptStep> steps;
    unsigned help;
  };
  const Case cases[] = {
      {"OK", {FwSelect(8, 1), FwPress(1)}, 0},
      {"double-click", {FwSelect(8, 1), FwNotify(8, kFwNotifyDoubleClick)}, 0},
      {"help first", {FwPress(17), FwSelect(8, 1), FwNotify(8, kFwNotifyDoubleClick)}, 2202},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    helpShown = 0;
    PushScriptedDialog({2202, c.steps, true});
    const Result r = Find("Find \"10 Church Street\" Interactive");
    EXPECT_EQ(ScriptedDialogsLeft(), 0u);
    EXPECT_TRUE(faults.Take().empty());
    EXPECT_EQ(r.code, 601);
    EXPECT_EQ(std::round(r.y), 5000800);
    EXPECT_EQ(helpShown, c.help);
  }
  SetHelpViewer(HelpViewer{});
}

TEST_F(FindDialogs, EditedAddressIsRespecified) {
  Streets();
  PushScriptedDialog({2202, {FwType(5, "13 Main Street"), FwPress(1)}});
  Result r = Find("Find \"12 Nowhere Street\" Interactive");
  EXPECT_EQ(r.code, 1000001);
  EXPECT_NEAR(r.x, 500000 + 500.0 * 12 / 48, 0.01);
}

TEST_F(FindDialogs, AddressTypedIntoTheCommandsDialogIsNotAnEditedAddress) {
  Streets();
  FindRequest request;
  ASSERT_TRUE(InitFindRequest(&request, 0));
  request.matching = 2;
  request.statementMode = 0;
  PushScriptedDialog({2202, {FwType(5, "12 Main Street"), FwPress(1)}});
  EXPECT_EQ(RunFindSearch(&request), 1);
  EXPECT_EQ(request.resultCode, 1);
  FreeFindRequest(&request);
}

TEST_F(FindDialogs, FindCommandCentresAndMarksTheMap) {
  // The map's cosmetic table is numbered from 1 as in a session that just started, whatever
  // the tests before this one in the process made.
  cv::ResetTableNameCounters();
  OpenData("streets");
  ASSERT_TRUE(Do("Map From streets"));
  ASSERT_TRUE(Do("Set CoordSys Table streets"));
  // The address point lies on the street itself: no inset, no offset.
  PushScriptedDialog({3520, {FwValue(4, "streets"), FwValue(5, "name"), FwPress(14), FwPress(1)}});
  PushScriptedDialog({3521, {FwType(11, "0"), FwType(12, "0"), FwPress(1)}});
  PushScriptedDialog({2202, {FwType(5, "75 Main Street"), FwPress(1)}});
  ASSERT_TRUE(Do("Run Menu Command 305"));
  EXPECT_EQ(ScriptedDialogsLeft(), 0u);
  EXPECT_NEAR(Number("ZarareVave(FrontWindow(), 3)"), 500750, 0.01);
  EXPECT_NEAR(Number("ZarareVave(FrontWindow(), 4)"), 5000000, 0.01);
  // The mark is a point of the map's cosmetic layer at the place found.
  ASSERT_TRUE(Do("Fetch First From Cosmetic1"));
  EXPECT_EQ(Print("Str$(Cosmetic1.obj)"), "Point");
  EXPECT_NEAR(Number("CentroidX(Cosmetic1.obj)"), 500750, 0.01);
  EXPECT_NEAR(Number("CentroidY(Cosmetic1.obj)"), 5000000, 0.01);
  // The table is remembered: the next Find asks only for the address. Cancel does nothing.
  PushScriptedDialog({2202, {FwPress(2)}});
  EXPECT_TRUE(Do("Run Menu Command 305"));
  EXPECT_EQ(ScriptedDialogsLeft(), 0u);
  EXPECT_EQ(Number("TableInfo(Cosmetic1, 8)"), 1);
  // Respecify... goes back to the set-up dialog, and the search goes on from there.
  PushScriptedDialog({2202, {FwPress(12)}});
  PushScriptedDialog({3520, {FwValue(4, "streets"), FwValue(5, "name"), FwPress(1)}});
  PushScriptedDialog({2202, {FwType(5, "25 Main Street"), FwPress(1)}});
  EXPECT_TRUE(Do("Run Menu Command 305"));
  EXPECT_EQ(ScriptedDialogsLeft(), 0u);
  EXPECT_NEAR(Number("ZarareVave(FrontWindow(), 3)"), 500250, 0.01);
  EXPECT_EQ(Number("TableInfo(Cosmetic1, 8)"), 2);
}

// The mark of the place found is the symbol Find was given, whatever its kind.
TEST_F(FindDialogs, FindCommandMarksWithTheSymbolGiven) {
  cv::ResetTableNameCounters();
  OpenData("streets");
  ASSERT_TRUE(Do("Map From streets"));
  ASSERT_TRUE(Do("Set CoordSys Table streets"));
  struct Case {
    const char *clause;
    int code;
    const char *font;  // the font of a font symbol, "" for others
  };
  const Case cases[] = {
      {"Symbol (34, 255, 18)", 34, ""},
      {"Symbol (65, 16711680, 24, \"DejaVu Sans\", 0, 0)", 65, "DejaVu Sans"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.clause);
    ASSERT_TRUE(Do(std::string("Find Using streets(name) Options ") + c.clause));
    PushScriptedDialog({2202, {FwType(5, "75 Main Street"), FwPress(1)}, true});
    ASSERT_TRUE(Do("Run Menu Command 305"));
    EXPECT_EQ(ScriptedDialogsLeft(), 0u);
    ASSERT_TRUE(Do("Fetch Last From Cosmetic1"));
    EXPECT_EQ(Number("StyleAttr(ObjectInfo(Cosmetic1.obj, 2), 1)"), c.code);
    EXPECT_EQ(Print("StyleAttr(ObjectInfo(Cosmetic1.obj, 2), 5)"), c.font);
  }
}

// Found from a browser of the table, the row is brought into view there.
TEST_F(FindDialogs, FindCommandBringsTheRowFoundIntoBrowsers) {
  ASSERT_TRUE(Do("Create Table spots (name Char(10)) File \"" + dir_ + "/spots.tab\""));
  ASSERT_TRUE(Do("Create Map For spots CoordSys NonEarth Units \"m\" Bounds (0, 0) (10000, 10000)"));
  ASSERT_TRUE(Do("Set CoordSys Table spots"));
  for (int i = 1; i <= 200; ++i)
    ASSERT_TRUE(Do("Insert Into spots (name, obj) Values (\"s" + std::to_string(1000 + i) + "\", CreatePoint(" +
                   std::to_string(i * 40) + ", 100))"));
  ASSERT_TRUE(Do("Commit Table spots"));
  ASSERT_TRUE(Do("Create Index On spots (name)"));
  ASSERT_TRUE(Do("Browse * From spots"));
  BrowserRecord *b = GetBrowserRecord(GetFrontWindow());
  ASSERT_NE(b, nullptr);
  ASSERT_EQ(b->firstRow, 1);
  PushScriptedDialog({3520, {FwValue(4, "spots"), FwValue(5, "name"), FwPress(1)}, true});
  PushScriptedDialog({2202, {FwType(5, "s1150"), FwPress(1)}, true});
  ASSERT_TRUE(Do("Run Menu Command 305"));
  EXPECT_EQ(ScriptedDialogsLeft(), 0u);
  EXPECT_GT(b->firstRow, 1);
  EXPECT_LE(b->firstRow, 150);
  EXPECT_GE(b->lastRow, 150);
}

// The set-up dialog of Find lists the tables a map or a browser shows, and for refining
// every mappable base table; a table without objects is in neither list.
TEST_F(FindDialogs, SetupListsTheTablesShownInMapsOrBrowsers) {
  cvtest::ScriptStepFaults faults;
  OpenData("streets");
  OpenData("towns");
  ASSERT_TRUE(Do("Create Table find_notes (note Char(10)) File \"" + dir_ + "/find_notes.tab\""));
  ASSERT_TRUE(Do("Map From streets"));
  struct Case {
    const char *name;
    const char *before;  // a statement run first, or null
    int control;
    const char *table;
    bool listed;
  };
  const Case cases[] = {
      {"mapped", nullptr, 4, "streets", true},
      {"in no window", nullptr, 4, "towns", false},
      {"refine in no window", nullptr, 6, "towns", true},
      {"refine without objects", nullptr, 6, "find_notes", false},
      {"browsed", "Browse * From towns", 4, "towns", true},
      {"browsed without objects", "Browse * From find_notes", 4, "find_notes", false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    if (c.before) { ASSERT_TRUE(Do(c.before)); }
    ClearScriptedDialogs();
    PushScriptedDialog({3520, {FwValue(c.control, c.table), FwPress(2)}, true});
    Do("Run Menu Command 305");
    EXPECT_EQ(ScriptedDialogsLeft(), 0u);
    EXPECT_EQ(faults.Take().empty(), c.listed);
  }
}

TEST_F(FindDialogs, OptionsDialogKeepsOnlyValidValuesAndStoresThePlacement) {
  // The session's preference record (the defaults and the user's file, if any).
  ASSERT_EQ(AllocPreferences(), 1);
  OpenData("streets");
  ASSERT_TRUE(Do("Find Using streets(name)"));
  // Typed values that are no number or lie outside their limits give way to the last
  // valid one; the placement goes to the preferences as well.
  PushScriptedDialog({3521,
                      {FwType(11, "25"), FwType(11, "abc"), FwType(11, "51"), FwType(12, "40000"), FwType(12, "-3"),
                       FwType(12, "12"), FwCheck(19, 1), FwType(16, "7"), FwValue(17, "meters"), FwCheck(4, 0),
                       FwCheck(6, 1), FwPress(1)}});
  ASSERT_EQ(RunFindOptionsDialog(0), 1);
  const FindSettings &s = RememberedFindSettings();
  EXPECT_EQ(s.insetPercent, 25);
  EXPECT_EQ(s.offset, 12);
  EXPECT_EQ(s.insetIsDistance, 1);
  EXPECT_EQ(s.insetDistance, 7);
  EXPECT_EQ(s.insetUnits, 7);  // metres
  EXPECT_EQ(s.abbrs, 0);
  EXPECT_EQ(s.otherBdy, 1);
  FindSettings stored = s;
  stored.insetPercent = stored.offset = stored.insetDistance = -1;
  LoadFindPlacementPreferences(&stored);
  EXPECT_EQ(stored.insetPercent, 25);
  EXPECT_EQ(stored.offset, 12);
  EXPECT_EQ(stored.insetDistance, 7);
  EXPECT_EQ(stored.insetIsDistance, 1);
  // Cancel of the set-up dialog puts back what was remembered when it opened, options
  // changed in it included.
  PushScriptedDialog({3520, {FwPress(14), FwPress(2)}});
  PushScriptedDialog({3521, {FwType(11, "5"), FwCheck(18, 1), FwPress(1)}});
  int show = 1;
  EXPECT_EQ(RunFindSetupDialog(0, 0, &show), 0);
  EXPECT_EQ(ScriptedDialogsLeft(), 0u);
  EXPECT_EQ(RememberedFindSettings().insetPercent, 25);
  EXPECT_EQ(RememberedFindSettings().insetIsDistance, 1);
  stored.insetPercent = -1;
  LoadFindPlacementPreferences(&stored);
  EXPECT_EQ(stored.insetPercent, 25);
  // Put the engine's placement back for the suites that follow.
  RememberedFindSettings() = FindSettings{};
  FreePreferences();
}

// The placement of address points and the side the house number is typed on are the
// user's preferences: a Find statement uses them from the start of a session, a Find
// Options statement keeps its placement there (so the Find command then uses the same),
// and the address-matching preferences (menu command 213) put the number after the street.
TEST_F(FindDialogs, PlacementAndNumberSideComeFromThePreferences) {
  ASSERT_EQ(AllocPreferences(), 1);
  RememberedFindSettings() = FindSettings{};
  Streets();
  // 12 of 2..50 along 500 m running east, even numbers on the right (south).
  const double along = 500.0 * 10 / 48;
  struct Case {
    const char *name, *statement, *address;
    int code;
    double x, y;
  } const cases[] = {
      // The defaults: an inset of 15 percent, an offset of 10 m.
      {"defaults", "", "12 Main Street", 1, 500000 + 75 + along * 0.7, 4999990},
      {"offset", "Find Options Offset 20 Distance Units \"m\" Inset 0 Percent", "12 Main Street", 1,
       500000 + along, 4999980},
      {"number first", "", "Main Street 12", -3, 0, 0},
      {"number last", "Run Menu Command 213", "Main Street 12", 1, 500000 + along, 4999980},
  };
  PushScriptedDialog({4140, {FwPress(5), FwPress(1)}});
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    if (c.statement[0]) {
      ASSERT_TRUE(Do(c.statement)) << Errors();
    }
    // What the statement set is what a new session starts from.
    const FindSettings kept = RememberedFindSettings();
    RememberedFindSettings() = FindSettings{};
    std::snprintf(RememberedFindSettings().table, sizeof kept.table, "%s", kept.table);
    RememberedFindSettings().column = kept.column;
    const Result r = Find(std::string("Find \"") + c.address + "\"");
    EXPECT_EQ(r.code, c.code);
    EXPECT_NEAR(r.x, c.x, 0.02);
    EXPECT_NEAR(r.y, c.y, 0.02);
  }
  EXPECT_EQ(ScriptedDialogsLeft(), 0u);
  // The Find command marks the same place.
  cv::ResetTableNameCounters();
  ASSERT_TRUE(Do("Map From streets"));
  PushScriptedDialog({2202, {FwType(5, "Main Street 12"), FwPress(1)}});
  ASSERT_TRUE(Do("Run Menu Command 305")) << Errors();
  ASSERT_TRUE(Do("Fetch Last From Cosmetic1"));
  EXPECT_NEAR(Number("CentroidX(Cosmetic1.obj)"), 500000 + along, 0.02);
  EXPECT_NEAR(Number("CentroidY(Cosmetic1.obj)"), 4999980, 0.02);
  RememberedFindSettings() = FindSettings{};
  FreePreferences();
}

// The spin controls of the options step their fields within the fields' limits; the one of
// the kind of inset not chosen is greyed with its field.
TEST_F(FindDialogs, OptionsSpinControlsStepWithinTheLimits) {
  ASSERT_EQ(AllocPreferences(), 1);
  cvtest::ScriptStepFaults faults;
  struct Case {
    const char *name;
    std::vector<FwScriptStep> steps;
    int percent, offset, distance;
    bool refused;  // a step on a greyed control ends the dialog cancelled
  };
  const Case cases[] = {
      {"percent up to its limit", {FwCheck(18, 1), FwType(11, "49"), FwNotify(14, 1), FwNotify(14, 1), FwPress(1)}, 50, 0, 0,
       false},
      {"offset not below 0", {FwType(12, "1"), FwNotify(15, 2), FwNotify(15, 2), FwPress(1)}, 0, 0, 0, false},
      {"distance up", {FwCheck(19, 1), FwType(16, "7"), FwNotify(20, 3), FwPress(1)}, 0, 0, 8, false},
      // The control's own position follows a value typed: a move reported by it keeps 40.
      {"typed then moved", {FwType(12, "40"), FwNotify(15, 5), FwPress(1)}, 0, 40, 0, false},
      {"distance greyed with percent", {FwCheck(18, 1), FwNotify(20, 1), FwPress(1)}, 0, 0, 0, true},
      {"percent greyed with distance", {FwCheck(19, 1), FwNotify(14, 1), FwPress(1)}, 0, 0, 0, true},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    RememberedFindSettings() = FindSettings{};
    PushScriptedDialog({3521, c.steps, true});
    EXPECT_EQ(RunFindOptionsDialog(0), c.refused ? 0 : 1);
    EXPECT_EQ(ScriptedDialogsLeft(), 0u);
    EXPECT_EQ(faults.Take().empty(), !c.refused);
    const FindSettings &s = RememberedFindSettings();
    EXPECT_EQ(s.insetPercent, c.percent);
    EXPECT_EQ(s.offset, c.offset);
    EXPECT_EQ(s.insetDistance, c.distance);
  }
  RememberedFindSettings() = FindSettings{};
  FreePreferences();
}

TEST_F(FindDialogs, GeocodesATableOfAddresses) {
  Streets();
  ASSERT_TRUE(Do("Create Table addresses (addr Char(60), code Integer) File \"" + dir_ + "/addresses.tab\""));
  // The last is found through the abbreviation file of the user's support folder, which
  // the first search with abbreviations reads.
  char previous[4096] = "";
  GetFolderPath(kFolderVersionData, previous, sizeof previous);
  SetFolder(kFolderVersionData, dir_.c_str());
  const std::string abb = dir_ + "/corvane.ABB";
  cvtest::WriteWhole(abb, "ST STREET\n");
  const char *rows[] = {"12 Main Street", "75 Main Street", "99 Nowhere Street", "10 Church Street",
                        "Main Street && Oak Avenue", "13 Main St"};
  for (const char *a : rows) ASSERT_TRUE(Do(std::string("Insert Into addresses (addr) Values (\"") + a + "\")"));
  // A table without a map gets one in the street table's system; the Create Map that
  // gives it one wants the rows saved first.
  EXPECT_FALSE(Do("Geocode addresses Using addr Code code"));
  ASSERT_TRUE(Do("Commit Table addresses"));
  ASSERT_TRUE(Do("Geocode addresses Using addr Code code")) << Errors();
  EXPECT_EQ(Number("CommandInfo(1)"), 4);
  EXPECT_EQ(Number("CommandInfo(2)"), 2);
  EXPECT_EQ(Number("CommandInfo(3)"), 0);
  const int codes[] = {1, 1, -3, -401, 1, 2};
  for (int i = 0; i < 6; ++i) {
    ASSERT_TRUE(Do("Fetch Rec " + std::to_string(i + 1) + " From addresses"));
    EXPECT_EQ(Number("addresses.code"), codes[i]) << rows[i];
  }
  ASSERT_TRUE(Do("Fetch Rec 2 From addresses"));
  EXPECT_NEAR(Number("CentroidX(addresses.obj)"), 500750, 0.01);
  ASSERT_TRUE(Do("Fetch Rec 5 From addresses"));
  EXPECT_NEAR(Number("CentroidX(addresses.obj)"), 500250, 0.01);
  // Geocoded again: every row that has a point is skipped, the rest fail again.
  ASSERT_TRUE(Do("Geocode addresses Using addr Code code"));
  EXPECT_EQ(Number("CommandInfo(1)"), 0);
  EXPECT_EQ(Number("CommandInfo(2)"), 2);
  EXPECT_EQ(Number("CommandInfo(3)"), 4);
  SetFolder(kFolderVersionData, previous);
  // The web geocoder's form needs an open connection.
  EXPECT_EQ(Do("Geocode 1 Input Country = \"US\""), 0);
}

// A row whose code or point cannot be written ends the run: the statement fails and the
// rows written before it go again, so that the table is as it was (no point, no code, no
// edit pending); a table that may not be changed is refused before any row is searched. A
// run that wrote its rows is one operation, which one Undo takes back.
TEST_F(FindDialogs, GeocodeThatCannotWriteARowLeavesTheTableAsItWas) {
  Streets();
  struct Case {
    const char *name, *codeType, *openClause;
    unsigned error;
    bool mapped = true;  // false: the run gives the table its map
  } const cases[] = {
      {"narrow", "Decimal(2, 0)", "", kMsgValueDoesNotFit},  // 1 fits, -401 of the second row not
      {"locked", "Integer", " ReadOnly", kMsgTableCannotChangeThisWay},
      {"wide", "Integer", "", 0},
      {"unmapped", "Decimal(2, 0)", "", kMsgValueDoesNotFit, false},  // the map made goes again
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const std::string tab = dir_ + "/" + c.name + ".tab";
    ASSERT_TRUE(Do(std::string("Create Table ") + c.name + " (addr Char(40), code " + c.codeType + ") File \"" + tab +
                   "\""));
    if (c.mapped) {
      ASSERT_TRUE(Do(std::string("Create Map For ") + c.name + " CoordSys Table streets"));
    }
    for (const char *a : {"12 Main Street", "10 Church Street", "75 Main Street"})
      ASSERT_TRUE(Do(std::string("Insert Into ") + c.name + " (addr) Values (\"" + a + "\")"));
    ASSERT_TRUE(Do(std::string("Commit Table ") + c.name));
    if (c.openClause[0]) {
      ASSERT_TRUE(Do(std::string("Close Table ") + c.name));
      ASSERT_TRUE(Do("Open Table \"" + tab + "\"" + c.openClause));
    }
    const std::string points = std::string("Select * From ") + c.name +
                               (c.mapped ? " Where Str$(obj) = \"Point\" Or code <> 0" : " Where code <> 0");
    const int ran = Do(std::string("Geocode ") + c.name + " Using addr Code code");
    if (c.error) {
      EXPECT_EQ(ran, 0);
      EXPECT_TRUE(Posted(c.error)) << Errors();
    } else {
      ASSERT_EQ(ran, 1) << Errors();
      ASSERT_TRUE(Do(points));
      EXPECT_EQ(Number("SelectionInfo(3)"), 3);
      ASSERT_TRUE(Do("Run Menu Command 201")) << Errors();
    }
    ASSERT_TRUE(Do(points));
    EXPECT_EQ(Number("SelectionInfo(3)"), 0);
    EXPECT_EQ(Print(std::string("TableInfo(") + c.name + ", 5)"), c.mapped ? "T" : "F");
    if (c.error) {
      // Nothing pending either: closing asks nothing.
      TableRecord *t = FindTable(c.name);
      ASSERT_NE(t, nullptr);
      const EditStore *store = GetEditStore(t->members[0]);
      EXPECT_TRUE(!store || EditStoreEntryCount(store) == 0);
    }
    ASSERT_TRUE(Do(std::string("Close Table ") + c.name));
  }
}

class GeocodeCommand : public FindDialogs {
 protected:
  void SetUp() override {
    FindDialogs::SetUp();
    OpenData("streets");
    ASSERT_TRUE(Do("Set CoordSys Table streets"));
    ASSERT_TRUE(Do("Create Table addresses (addr Char(60), label Char(20), code Integer) File \"" + dir_ +
                   "/addresses.tab\""));
    const char *rows[][2] = {{"12 Main Street", "first"},    {"99 Nowhere Street", "second"},
                             {"10 Church Street", "third"}, {"75 Main Street", "fourth"}};
    for (const auto &r : rows)
      ASSERT_TRUE(Do(std::string("Insert Into addresses (addr, label) Values (\"") + r[0] + "\", \"" + r[1] + "\")"));
    ASSERT_TRUE(Do("Commit Table addresses"));
    RememberedFindSettings() = FindSettings{};
  }
  void TearDown() override {
    RememberedFindSettings() = FindSettings{};
    FindDialogs::TearDown();
  }
  // The set-up dialog's answers: the addresses against the streets' names, with the
  // options given (result codes in "code", the label shown) and the matching.
  static FwDialogScript Setup(bool interactive) {
    FwDialogScript s{3600,
                     {FwValue(8, "addresses"), FwValue(9, "addr"), FwValue(4, "streets"), FwValue(5, "name"),
                      FwCheck(interactive ? 12 : 11, 1), FwPress(14), FwPress(1)}};
    return s;
  }
  static FwDialogScript Options() {
    return {3601, {FwType(11, "0"), FwType(12, "0"), FwValue(7, "label"), FwValue(8, "code"), FwPress(1)}};
  }
  std::vector<int> Codes() {
    std::vector<int> out;
    for (int i = 1; i <= 4; ++i) {
      EXPECT_TRUE(Do("Fetch Rec " + std::to_string(i) + " From addresses"));
      out.push_back(static_cast<int>(Number("addresses.code")));
    }
    return out;
  }
};

TEST_F(GeocodeCommand, AutomaticRunWritesPointsAndCodes) {
  PushScriptedDialog(Setup(false));
  PushScriptedDialog(Options());
  cvtest::TakeShownMessages();
  ASSERT_TRUE(Do("Run Menu Command 407")) << Errors();
  EXPECT_EQ(ScriptedDialogsLeft(), 0u);
  EXPECT_NE(cvtest::TakeShownMessages().find("2 rows geocoded, 2 not found, 0 skipped"), std::string::npos);
  EXPECT_EQ(Codes(), (std::vector<int>{1, -3, -401, 1}));
  ASSERT_TRUE(Do("Fetch Rec 4 From addresses"));
  EXPECT_NEAR(Number("CentroidX(addresses.obj)"), 500750, 0.01);
  // Run again with the skip option: the rows with points and those whose stored code says
  // they failed are passed over.
  PushScriptedDialog({3600, {FwPress(14), FwPress(1)}});
  PushScriptedDialog({3601, {FwCheck(9, 1), FwPress(1)}});
  ASSERT_TRUE(Do("Run Menu Command 407")) << Errors();
  EXPECT_NE(cvtest::TakeShownMessages().find("0 rows geocoded, 2 not found, 2 skipped"), std::string::npos);
  // Cancel geocodes nothing.
  PushScriptedDialog({3600, {FwPress(2)}});
  EXPECT_TRUE(Do("Run Menu Command 407"));
  EXPECT_EQ(cvtest::TakeShownMessages().find("rows geocoded"), std::string::npos);
}

// With rows of the table selected, the set-up offers "Selection" (first, so chosen when
// nothing else was) and geocodes only the selected rows; the next run asks again.
TEST_F(GeocodeCommand, TheSelectionIsOfferedAndOnlyItsRowsGeocoded) {
  ASSERT_TRUE(Do("Select * From addresses Where label = \"second\" Or label = \"fourth\""));
  PushScriptedDialog({3600,
                      {FwValue(9, "addr"), FwValue(4, "streets"), FwValue(5, "name"), FwCheck(11, 1), FwPress(14),
                       FwPress(1)}});
  PushScriptedDialog(Options());
  cvtest::TakeShownMessages();
  ASSERT_TRUE(Do("Run Menu Command 407")) << Errors();
  EXPECT_EQ(ScriptedDialogsLeft(), 0u);
  EXPECT_STREQ(RememberedFindSettings().targetTable, "Selection");
  EXPECT_NE(cvtest::TakeShownMessages().find("1 rows geocoded, 1 not found, 0 skipped"), std::string::npos);
  EXPECT_EQ(Codes(), (std::vector<int>{0, -3, 0, 1}));
  // Without a selection the entry is gone and the table itself is listed first.
  ASSERT_TRUE(Do("Select * From addresses Where label = \"nothing\""));
  PushScriptedDialog({3600, {FwValue(8, "Selection"), FwPress(2)}});
  EXPECT_TRUE(Do("Run Menu Command 407"));
  EXPECT_EQ(ScriptedDialogsLeft(), 0u);
}

TEST_F(GeocodeCommand, InteractiveRunAsksForTheRowsItCannotDecide) {
  PushScriptedDialog(Setup(true));
  PushScriptedDialog(Options());
  // The dialog stops at the unknown street (Ignore: it stays without a point), then at the
  // street two candidates share (the second picked), then runs to the end.
  PushScriptedDialog({2202, {FwPress(12), FwSelect(8, 1), FwPress(1)}});
  cvtest::TakeShownMessages();
  ASSERT_TRUE(Do("Run Menu Command 407")) << Errors();
  EXPECT_EQ(ScriptedDialogsLeft(), 0u);
  EXPECT_NE(cvtest::TakeShownMessages().find("finished: 3 rows geocoded, 1 not found, 0 skipped"),
            std::string::npos);
  const std::vector<int> codes = Codes();
  EXPECT_EQ(codes[0], 1);
  EXPECT_LT(codes[1], 0);
  EXPECT_EQ(codes[2], 601);
  EXPECT_EQ(codes[3], 1);
  ASSERT_TRUE(Do("Fetch Rec 2 From addresses"));
  EXPECT_EQ(Print("Str$(addresses.obj)"), "");
  // An edited address is respecified; Cancel stops the run and keeps what was written.
  ASSERT_TRUE(Do("Delete Object From addresses"));
  ASSERT_TRUE(Do("Commit Table addresses"));
  PushScriptedDialog({3600, {FwPress(1)}});
  PushScriptedDialog({2202, {FwType(5, "13 Main Street"), FwPress(1), FwPress(2)}});
  ASSERT_TRUE(Do("Run Menu Command 407")) << Errors();
  EXPECT_NE(cvtest::TakeShownMessages().find("stopped: 2 rows geocoded"), std::string::npos);
  EXPECT_EQ(Codes()[1], 1000001);
}

TEST_F(FindDialogs, FindSelectionZoomsOrCentresOnTheSelectedObjects) {
  ASSERT_EQ(AllocPreferences(), 1);
  ASSERT_TRUE(Do("Create Table pts (n Integer) File \"" + dir_ + "/pts.tab\""));
  ASSERT_TRUE(Do("Create Map For pts CoordSys NonEarth Units \"m\" Bounds (0, 0) (10000, 10000)"));
  ASSERT_TRUE(Do("Set CoordSys NonEarth Units \"m\" Bounds (0, 0) (10000, 10000)"));
  const int points[][3] = {{1, 1000, 1000}, {2, 2000, 1500}, {3, 8000, 8000}};
  for (const auto &p : points)
    ASSERT_TRUE(Do("Insert Into pts (n, obj) Values (" + std::to_string(p[0]) + ", CreatePoint(" +
                   std::to_string(p[1]) + ", " + std::to_string(p[2]) + "))"));
  ASSERT_TRUE(Do("Commit Table pts"));
  ASSERT_TRUE(Do("Map From pts"));
  ASSERT_TRUE(Do("Set Map Center (5000, 5000) Zoom 3000 Units \"m\""));
  const double zoom = Number("ZarareVave(FrontWindow(), 1)");
  // Nothing selected: the view stays.
  ASSERT_TRUE(Do("Run Menu Command 306"));
  EXPECT_NEAR(Number("ZarareVave(FrontWindow(), 3)"), 5000, 1e-6);
  // Bounds of 1000 by 500 with the zoom preference on: a view of 1100 by 550 at least, one
  // side exactly, about the same centre.
  const std::uint16_t on = 1, off = 0;
  ASSERT_EQ(SetPreference(&on, kPrefMap, 1110, 2), 1);
  ASSERT_TRUE(Do("Select * From pts Where n < 3"));
  ASSERT_TRUE(Do("Run Menu Command 306"));
  EXPECT_NEAR(Number("ZarareVave(FrontWindow(), 3)"), 1500, 1e-6);
  EXPECT_NEAR(Number("ZarareVave(FrontWindow(), 4)"), 1250, 1e-6);
  const double w = Number("ZarareVave(FrontWindow(), 7) - ZarareVave(FrontWindow(), 5)");
  const double h = Number("ZarareVave(FrontWindow(), 8) - ZarareVave(FrontWindow(), 6)");
  EXPECT_GE(w, 1100 - 1e-6);
  EXPECT_GE(h, 550 - 1e-6);
  EXPECT_TRUE(std::fabs(w - 1100) < 1e-6 || std::fabs(h - 550) < 1e-6) << w << " x " << h;
  // One point, or the preference off: centred at the map's own zoom.
  const double before = Number("ZarareVave(FrontWindow(), 1)");
  ASSERT_TRUE(Do("Select * From pts Where n = 3"));
  ASSERT_TRUE(Do("Run Menu Command 312"));
  EXPECT_NEAR(Number("ZarareVave(FrontWindow(), 3)"), 8000, 1e-6);
  EXPECT_NEAR(Number("ZarareVave(FrontWindow(), 1)"), before, 1e-6);
  ASSERT_EQ(SetPreference(&off, kPrefMap, 1110, 2), 1);
  ASSERT_TRUE(Do("Select * From pts Where n < 3"));
  ASSERT_TRUE(Do("Run Menu Command 306"));
  EXPECT_NEAR(Number("ZarareVave(FrontWindow(), 3)"), 1500, 1e-6);
  EXPECT_NEAR(Number("ZarareVave(FrontWindow(), 1)"), before, 1e-6);
  (void)zoom;
  FreePreferences();
}

// Shown in every window, the selection's first row (by row id, not by the query's order) is
// brought into view in a browser of the table; shown in one map, browsers stay where they are.
TEST_F(FindDialogs, FindSelectionBringsTheFirstSelectedRowIntoBrowsers) {
  ASSERT_EQ(AllocPreferences(), 1);
  ASSERT_TRUE(Do("Create Table pts (n Integer) File \"" + dir_ + "/pts.tab\""));
  ASSERT_TRUE(Do("Create Map For pts CoordSys NonEarth Units \"m\" Bounds (0, 0) (10000, 10000)"));
  // The points in the table's plane.
  ASSERT_TRUE(Do("Set CoordSys Table pts"));
  for (int i = 1; i <= 300; ++i)
    ASSERT_TRUE(Do("Insert Into pts (n, obj) Values (" + std::to_string(i) + ", CreatePoint(" +
                   std::to_string(i * 30) + ", 100))"));
  ASSERT_TRUE(Do("Commit Table pts"));
  ASSERT_TRUE(Do("Browse * From pts"));
  FwObject browser = GetFrontWindow();
  BrowserRecord *b = GetBrowserRecord(browser);
  ASSERT_NE(b, nullptr);
  ASSERT_EQ(b->firstRow, 1);
  ASSERT_TRUE(Do("Map From pts"));
  ASSERT_TRUE(Do("Select * From pts Where n Between 200 And 210 Order By n Desc"));
  ASSERT_TRUE(Do("Run Menu Command 312"));
  EXPECT_EQ(b->firstRow, 1);
  ASSERT_TRUE(Do("Run Menu Command 306"));
  EXPECT_LE(b->firstRow, 200);
  EXPECT_GE(b->lastRow, 200);
  EXPECT_GT(b->firstRow, 1);
  FreePreferences();
}

TEST_F(FindDialogs, CreatePointsMatchesGdal) {
  const std::string csv = dir_ + "/places.csv";
  cvtest::WriteWhole(csv, cvtest::ReadWhole(cvtest::FixturePath("text/places.csv")));
  ASSERT_TRUE(Do("Register Table \"" + csv + "\" Type \"ASCII\" Delimiter 44 Titles Charset \"UTF-8\" Into \"" + dir_ +
                 "/places_text.tab\""));
  ASSERT_TRUE(Do("Open Table \"" + dir_ + "/places_text.tab\" As ptext"));
  ASSERT_TRUE(Do("Commit Table ptext As \"" + dir_ + "/pts.tab\""));
  ASSERT_TRUE(Do("Open Table \"" + dir_ + "/pts.tab\" As pts"));
  PushScriptedDialog({3620, {FwValue(4, "pts"), FwValue(6, "X"), FwValue(7, "Y"), FwPress(1)}});
  ASSERT_TRUE(Do("Run Menu Command 408"));
  EXPECT_EQ(ScriptedDialogsLeft(), 0u);
  // The reference: the points ogr2ogr made from the same file (X, Y, code).
  std::ifstream in(std::string(CV_SOURCE_DIR) + "/core/tests/find/data/places_points_reference.csv");
  std::string line;
  std::getline(in, line);
  struct Place {
    std::string code;
    double x, y;
  };
  std::vector<Place> reference;
  while (std::getline(in, line)) {
    std::stringstream fields(line);
    std::string x, y, code;
    std::getline(fields, x, ',');
    std::getline(fields, y, ',');
    std::getline(fields, code, ',');
    if (code.size() >= 2 && code.front() == '"') code = code.substr(1, code.size() - 2);
    reference.push_back({code, std::stod(x), std::stod(y)});
  }
  ASSERT_EQ(reference.size(), 177u);
  const int rows = static_cast<int>(Number("TableInfo(pts, 8)"));
  ASSERT_EQ(rows, 177);
  // Row by row in the file's order (codes repeat).
  for (int r = 1; r <= rows; ++r) {
    const Place &p = reference[static_cast<std::size_t>(r - 1)];
    ASSERT_TRUE(Do("Fetch Rec " + std::to_string(r) + " From pts"));
    EXPECT_EQ(Print("pts.code"), p.code) << r;
    EXPECT_NEAR(Number("CentroidX(pts.obj)"), p.x, 1e-6) << p.code;
    EXPECT_NEAR(Number("CentroidY(pts.obj)"), p.y, 1e-6) << p.code;
  }
  // Run again: every row has its point already, so all are skipped and nothing changes.
  PushScriptedDialog({3620, {FwValue(4, "pts"), FwValue(6, "X"), FwValue(7, "Y"), FwPress(1)}});
  ASSERT_TRUE(Do("Run Menu Command 408"));
  EXPECT_NE(cvtest::TakeShownMessages().find("0 points were made; 177 rows were skipped."), std::string::npos);
}

}  // namespace find_dialogs_test
}  // namespace
