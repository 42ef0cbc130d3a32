// Find with its dialogs, answered as a user would: the match dialog offering names, house
// numbers and candidates when the automatic search cannot decide, the Find command
// (set-up dialog, address, the map centred and marked), geocoding a table of addresses
// and Create Points from X and Y columns compared with the points GDAL made.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <vector>
#include <sstream>
#include <string>

#include "find_engine.h"
#include "paths.h"
#include "find_folder_support.h"
#include "platform/framework/fw_dialogs.h"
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
  OpenData("streets");
  ASSERT_TRUE(Do("Map From streets"));
  ASSERT_TRUE(Do("Set CoordSys Table streets"));
  PushScriptedDialog({3520, {FwValue(4, "streets"), FwValue(5, "name"), FwPress(1)}});
  PushScriptedDialog({2202, {FwType(5, "75 Main Street"), FwPress(1)}});
  ASSERT_TRUE(Do("Run Menu Command 407"));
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
  EXPECT_TRUE(Do("Run Menu Command 407"));
  EXPECT_EQ(ScriptedDialogsLeft(), 0u);
  EXPECT_EQ(Number("TableInfo(Cosmetic1, 8)"), 1);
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
  // The web geocoder's form is not built.
  EXPECT_EQ(Do("Geocode 1 Input Country = \"US\""), 0);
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
