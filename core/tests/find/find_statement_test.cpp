// The Find statement as a user runs it, over a street table GDAL wrote (house-number
// ranges on both sides, UTM metres) and the world places fixture: result codes with
// their four parts, the places found, intersections, abbreviations, refinement by town
// regions, and the clause errors.
#include <gtest/gtest.h>

#include <string>

#include "find/find_engine.h"
#include "find_folder_support.h"
#include "foundation/message_ids.h"
#include "test_support.h"

namespace {
namespace find_statement_test {

class FindStatement : public cvtest::FindFolderTest {
 protected:
  void Streets(const std::string &options = "") {
    OpenData("streets");
    ASSERT_TRUE(Do("Find Using streets(name)" + options));
    // Answers in the street table's own metres.
    ASSERT_TRUE(Do("Set CoordSys Table streets"));
  }
};

struct CodeCase {
  const char *address;
  int code;
};

TEST_F(FindStatement, ResultCodesOfAStreetTable) {
  Streets();
  const CodeCase cases[] = {
      {"12 Main Street", 1},        // right side, right parity
      {"Main Street", -41},         // no number: the closest segment, not taken
      {"150 Main Street", -31},     // beyond every range of the street
      {"15 Gap Lane", -21},         // between the street's lowest and highest numbers
      {"12 Nowhere Street", -3},    // not in the index
      {"", -4},                     // nothing to find
      {"10 Church Street", -401},   // two towns have one: several candidates
      {"Main Street && Oak Avenue", 1},
      {"Main Street&&Oak Avenue", 1},
      {"Elm Street && Main Street", -51},  // parallel streets never meet
      {"Main Street && Nowhere", -3},
  };
  for (const CodeCase &c : cases) {
    const Result r = Find(std::string("Find \"") + c.address + "\"");
    EXPECT_EQ(r.ran, 1) << c.address;
    EXPECT_EQ(r.code, c.code) << c.address;
    if (r.code < 0) {
      EXPECT_EQ(r.x, 0) << c.address;
      EXPECT_EQ(r.y, 0) << c.address;
    }
  }
}

TEST_F(FindStatement, HouseNumbersAreInterpolatedOnTheirSide) {
  Streets();
  // 12 on the right of 2..50 along 500 m running east: a fifth of the way and a bit.
  Result r = Find("Find \"12 Main Street\"");
  EXPECT_EQ(r.code, 1);
  EXPECT_NEAR(r.x, 500000 + 500.0 * 10 / 48, 0.01);
  EXPECT_NEAR(r.y, 5000000, 0.01);
  EXPECT_EQ(r.row, 1);
  // 75 lies on the second segment of the street.
  r = Find("Find \"75 Main Street\"");
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.row, 2);
  EXPECT_NEAR(r.x, 500500 + 500.0 * 24 / 48, 0.01);
  // 8 lies in both segments' ranges but has its parity only on the second's right side:
  // the first is dropped, not offered as a second candidate.
  r = Find("Find \"8 Parity Way\"");
  EXPECT_EQ(r.code, 1);
  EXPECT_NEAR(r.x, 499800 + 100.0 * 6 / 8, 0.01);
  // Numbers running down: 99 starts the segment.
  r = Find("Find \"99 Ocean Drive\"");
  EXPECT_EQ(r.code, 1);
  EXPECT_NEAR(r.x, 499200, 0.01);
  // The polyline 300 m east then 400 m north: 51 of 1..99 lies 50/98 of 700 m along
  // (357.14 m), 57.14 m up the second segment.
  r = Find("Find \"51 Maple Road\"");
  EXPECT_EQ(r.code, 1);
  EXPECT_NEAR(r.x, 501400, 0.01);
  EXPECT_NEAR(r.y, 4999000 + 700.0 * 50 / 98 - 300, 0.01);
  // 2 of 2..100 starts it.
  r = Find("Find \"2 Maple Road\"");
  EXPECT_NEAR(r.x, 501100, 0.01);
  EXPECT_NEAR(r.y, 4999000, 0.01);
}

TEST_F(FindStatement, OffsetsAndInsets) {
  Streets(" Options Offset 10 Distance Units \"m\"");
  // Even numbers on the right of a street running east: south of it; odd ones north.
  Result r = Find("Find \"12 Main Street\"");
  EXPECT_EQ(r.code, 1);
  EXPECT_NEAR(r.y, 4999990, 0.01);
  r = Find("Find \"13 Main Street\"");
  EXPECT_NEAR(r.x, 500125, 0.01);
  EXPECT_NEAR(r.y, 5000010, 0.01);
  // On a street running north the left side is west.
  r = Find("Find \"51 Oak Avenue\"");
  EXPECT_NEAR(r.x, 500240, 0.01);
  ASSERT_TRUE(Do("Find Options Offset 0 Distance Units \"m\" Inset 10 Percent"));
  r = Find("Find \"1 Main Street\"");
  EXPECT_NEAR(r.x, 500050, 0.01);
  EXPECT_NEAR(r.y, 5000000, 0.01);
  r = Find("Find \"49 Main Street\"");
  EXPECT_NEAR(r.x, 500450, 0.01);
  // An inset as a distance: 50 m of a 500 m segment is 10 percent.
  ASSERT_TRUE(Do("Find Options Inset 50 Distance Units \"m\""));
  r = Find("Find \"1 Main Street\"");
  EXPECT_NEAR(r.x, 500050, 0.01);
}

TEST_F(FindStatement, ClosestAddressTakesTheNearestSegment) {
  Streets(" Options ClosestAddr On");
  // No number: the segment nearest number 0 (the first), at its centre.
  Result r = Find("Find \"Main Street\"");
  EXPECT_EQ(r.code, 41);
  EXPECT_NEAR(r.x, 500250, 0.01);
  r = Find("Find \"15 Gap Lane\"");
  EXPECT_EQ(r.code, 21);
  r = Find("Find \"150 Main Street\"");
  EXPECT_EQ(r.code, 31);
  EXPECT_NEAR(r.x, 500750, 0.01);
}

TEST_F(FindStatement, TableWithoutHouseNumbers) {
  OpenFixture("world", "places");
  ASSERT_TRUE(Do("Find Using places(name)"));
  // The places fixture (its text copy holds the same X and Y).
  Result r = Find("Find \"Canada\"");
  EXPECT_EQ(r.code, 11);
  EXPECT_EQ(r.row, 4);
  EXPECT_NEAR(r.x, -110.24451, 1e-6);
  EXPECT_NEAR(r.y, 56.702136, 1e-6);
  // A name the index does not hold; then, with ClosestObj, the name one letter away.
  EXPECT_EQ(Find("Find \"Canadda\"").code, -3);
  ASSERT_TRUE(Do("Find Options ClosestObj On"));
  r = Find("Find \"Canadda\"");
  EXPECT_EQ(r.code, 16);
  EXPECT_EQ(r.row, 4);
  EXPECT_EQ(Find("Find \"Qqqqqqq\"").code, -3);
}

// The column set up is found by its name: once the table no longer has it, a search asks
// for a new set-up instead of searching the column that took its place.
TEST_F(FindStatement, ADroppedFindColumnIsNotReplacedByTheNextOne) {
  OpenData("streets");
  ASSERT_TRUE(Do("Find Using streets(FromRight)"));
  ASSERT_TRUE(Do("Alter Table streets (Drop FromLeft)")) << Errors();
  // FromRight moved a place down and is still the one searched (the table has lost its
  // house-number ranges, so the row's place is its centroid).
  const Result moved = Find("Find \"52\"");
  EXPECT_EQ(moved.code, 11) << Errors();
  EXPECT_EQ(moved.row, 2);
  ASSERT_TRUE(Do("Alter Table streets (Drop FromRight)")) << Errors();
  const Result r = Find("Find \"52\"");
  EXPECT_EQ(r.ran, 0);
  EXPECT_TRUE(Posted(cv::kMsgFindNoSetup)) << Errors();
}

// A name that is no value of a number column is simply not in its index: the search
// reports -3 without an error, and a geocoding run goes on past such a row.
TEST_F(FindStatement, AWordSearchedInANumberColumnIsNotFound) {
  OpenData("streets");
  ASSERT_TRUE(Do("Find Using streets(FromLeft)"));
  const Result r = Find("Find \"Main\"");
  EXPECT_EQ(r.ran, 1) << Errors();
  EXPECT_EQ(r.code, -3);
  // A number it holds is found (a street table: no house number, so the segment is not placed).
  EXPECT_EQ(Find("Find \"51\"").code, -41);
  ASSERT_TRUE(Do("Create Table nums (addr Char(20), code Integer) File \"" + dir_ + "/nums.tab\""));
  for (const char *a : {"51", "Main", "21"}) ASSERT_TRUE(Do(std::string("Insert Into nums (addr) Values (\"") + a + "\")"));
  ASSERT_TRUE(Do("Commit Table nums"));
  ASSERT_TRUE(Do("Create Map For nums CoordSys Table streets"));
  ASSERT_TRUE(Do("Geocode nums Using addr Code code")) << Errors();
  EXPECT_EQ(Number("CommandInfo(1)"), 0);
  EXPECT_EQ(Number("CommandInfo(2)"), 3);
  const int codes[] = {-41, -3, -41};
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(Do("Fetch Rec " + std::to_string(i + 1) + " From nums"));
    EXPECT_EQ(Number("nums.code"), codes[i]) << i;
  }
}

// Each Find Using of a column without an index gives the table one; the second index is
// added to the index file the first Find read, while the Find holds the table, and the
// Find on it finds its place without an error of the file.
TEST_F(FindStatement, ASecondIndexMadeForFindKeepsTheFileItsFirstOneOpened) {
  OpenFixture("us", "states");
  struct Step {
    const char *setup, *find;
    int code;
  } steps[] = {
      {"Find Using states(fips)", "Find \"49\"", 11},
      {"Find Using states(name)", "Find \"Utah\"", 11},
      {"Find Using states(name)", "Find \"Nevada\"", 11},
      {"Find Using states(fips)", "Find \"32\"", 11},
  };
  for (const Step &s : steps) {
    ASSERT_TRUE(Do(s.setup)) << s.setup << Errors();
    const Result r = Find(s.find);
    EXPECT_EQ(r.code, s.code) << s.find << Errors();
    EXPECT_FALSE(Posted(cv::kMsgFileNotOpen)) << s.find << Errors();
  }
}

TEST_F(FindStatement, AbbreviationsExpandTheTypedName) {
  const std::string abb = dir_ + "/streets.abb";
  cvtest::WriteWhole(abb, "ST STREET\nAVE AVENUE\n!CUTWORD\nAPT\n");
  ASSERT_EQ(cv::LoadFindAbbreviations(abb.c_str()), 1);
  Streets();
  EXPECT_EQ(Find("Find \"12 Main St\"").code, 2);
  EXPECT_EQ(Find("Find \"12 Main St Apt 4\"").code, 2);
  EXPECT_EQ(Find("Find \"Main St && Oak Ave\"").code, 2);
  // With Abbrs off the short name is not found.
  ASSERT_TRUE(Do("Find Options Abbrs Off"));
  EXPECT_EQ(Find("Find \"12 Main St\"").code, -3);
}

TEST_F(FindStatement, RefinementByTownRegions) {
  OpenData("streets");
  OpenData("towns");
  ASSERT_TRUE(Do("Find Using streets(name) Refine Using towns(town)"));
  ASSERT_TRUE(Do("Set CoordSys Table streets"));
  Result r = Find("Find \"10 Church Street\", \"Northtown\"");
  EXPECT_EQ(r.code, 1);
  EXPECT_NEAR(r.y, 5000800, 0.01);
  r = Find("Find \"10 Church Street\", \"southtown\"");
  EXPECT_EQ(r.code, 1);
  EXPECT_NEAR(r.y, 4999200, 0.01);
  // No refine text: several candidates. A town that has none: undecided.
  EXPECT_EQ(Find("Find \"10 Church Street\"").code, -401);
  EXPECT_EQ(Find("Find \"10 Church Street\", \"Westtown\"").code, -201);
  // One candidate outside the town named: refused, or taken with OtherBdy.
  EXPECT_EQ(Find("Find \"12 Main Street\", \"Southtown\"").code, -101);
  ASSERT_TRUE(Do("Find Options OtherBdy On"));
  EXPECT_EQ(Find("Find \"12 Main Street\", \"Southtown\"").code, 101);
  // One candidate, no refine text, in no town: part 300, taken since OtherBdy is on.
  EXPECT_EQ(Find("Find \"12 Main Street\"").code, 301);
}

TEST_F(FindStatement, ClauseErrors) {
  OpenData("streets");
  OpenFixture("world", "places");
  struct ErrorCase {
    const char *statement;
    unsigned error;
  } const cases[] = {
      {"Find Using nosuch(name)", cv::kMsgTableNotOpen},
      {"Find Using streets(nosuch)", cv::kMsgColumnNotFound},
      {"Find Using streets(Object)", cv::kMsgColumnNotFound},
      {"Find Using streets(RowID)", cv::kMsgColumnNotFound},
      {"Find Using streets(name) Refine Using nosuch(town)", cv::kMsgTableNotOpen},
      {"Find Using streets(name) Options Inset 51 Percent", cv::kMsgFindInsetRange},
      {"Find Using streets(name) Options Offset -1 Distance Units \"m\"", cv::kMsgFindOffsetRange},
      {"Find Options Inset 40000 Distance Units \"m\"", cv::kMsgFindOffsetRange},
  };
  for (const ErrorCase &c : cases) {
    EXPECT_EQ(Do(c.statement), 0) << c.statement;
    EXPECT_TRUE(Posted(c.error)) << c.statement;
  }
  // Nothing was stored by the refused statements.
  EXPECT_EQ(Do("Find \"12 Main Street\""), 0);
  EXPECT_TRUE(Posted(cv::kMsgFindNoSetup));
  EXPECT_TRUE(Do("Find Using streets(name) Options Inset 50 Percent"));
  // A table without objects cannot be searched for places.
  ASSERT_TRUE(Do("Create Table plain (name Char(10)) File \"" + dir_ + "/plain.tab\""));
  EXPECT_EQ(Do("Find Using plain(name)"), 0);
  EXPECT_TRUE(Posted(cv::kMsgFindNotMappable));
  // The Find table closed: no setup to search with.
  ASSERT_TRUE(Do("Close Table streets"));
  EXPECT_EQ(Do("Find \"12 Main Street\""), 0);
  EXPECT_TRUE(Posted(cv::kMsgFindNoSetup));
}

TEST_F(FindStatement, WholeTextIsCheckedBeforeAnyOfItRuns) {
  // The table is opened by the same text: checking it must not look it up.
  const std::string tab = dir_ + "/streets.tab";
  OpenData("streets");
  ASSERT_TRUE(Do("Close Table streets"));
  EXPECT_TRUE(Do("Open Table \"" + tab + "\"\nFind Using streets(name)\nFind \"12 Main Street\""));
  // A mistyped option word stops the whole text.
  EXPECT_FALSE(Do("Find Options Abbrs On Offset 5 Percent"));
}

}  // namespace find_statement_test
}  // namespace
