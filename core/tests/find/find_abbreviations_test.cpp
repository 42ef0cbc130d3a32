// The abbreviation lists of Find: how a file's sections and lines are read, and how the
// lists rewrite a typed name, each checked on a small file text of its own.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "find/find_engine.h"
#include "test_support.h"

namespace {
namespace find_abbreviations_test {

using namespace cv;

FindAbbreviations Parse(const std::string &text) {
  FindAbbreviations lists;
  ParseFindAbbreviations(text.data(), text.size(), &lists);
  return lists;
}

std::string Apply(const std::string &name, const FindAbbreviations &lists) {
  char buffer[257];
  std::snprintf(buffer, sizeof buffer, "%s", name.c_str());
  ApplyFindAbbreviations(buffer, sizeof buffer, &lists);
  return buffer;
}

TEST(FindAbbreviations, SectionsAndLines) {
  // Data before any header fills the whole-word section; headers choose sections by
  // their word; comment lines (a leading blank) and an unknown word are passed over.
  const FindAbbreviations lists = Parse(
      "ST STREET\n"
      " a comment line\n"
      "!SUBSTR\n"
      "RD ROAD\n"
      "!CUTWORD\n"
      "unit\n"
      "!CUTSUBSTR\n"
      "#\n"
      "!NOSUCHWORD\n"
      "%\n"
      "!WORD\n"
      "apt\n"
      "FIRST AVE\"1ST AVENUE\n");
  ASSERT_EQ(lists.cuts.size(), 3u);
  // Substring cuts first, then whole-word cuts, each in file order.
  EXPECT_EQ(lists.cuts[0], "#");
  EXPECT_EQ(lists.cuts[1], "%");  // the unknown header kept the section
  EXPECT_EQ(lists.cuts[2], " UNIT ");
  ASSERT_EQ(lists.replacements.size(), 4u);
  EXPECT_EQ(lists.replacements[0], std::make_pair(std::string("RD"), std::string("ROAD")));
  EXPECT_EQ(lists.replacements[1], std::make_pair(std::string(" ST "), std::string(" STREET ")));
  EXPECT_EQ(lists.replacements[2], std::make_pair(std::string(" APT "), std::string("\x01")));
  // A double quote separates tokens holding blanks.
  EXPECT_EQ(lists.replacements[3], std::make_pair(std::string(" FIRST AVE "), std::string(" 1ST AVENUE ")));
}

TEST(FindAbbreviations, EscapesAndHeadersWithinWords) {
  // A backslash makes "!" and the double quote ordinary characters and goes itself; a
  // header word found inside the section names at no section's start selects none, so
  // the data lines after it are ignored until the next header.
  const FindAbbreviations lists = Parse(
      "YAHOO\\! YAHOO\n"
      "Q\\\"X QX\n"
      "!STR\n"
      "IGNORED LINE\n"
      "!CUT\n"
      "BLDG\n");
  ASSERT_EQ(lists.replacements.size(), 2u);
  EXPECT_EQ(lists.replacements[0].first, " YAHOO! ");
  EXPECT_EQ(lists.replacements[1].first, " Q\"X ");
  ASSERT_EQ(lists.cuts.size(), 1u);
  EXPECT_EQ(lists.cuts[0], " BLDG ");
}

TEST(FindAbbreviations, LongLinesAreReadInPieces) {
  // A line longer than 79 characters goes on as a line of its own after 79.
  const std::string line = std::string(79, 'A') + "BC DE\n";
  const FindAbbreviations lists = Parse(line);
  ASSERT_EQ(lists.replacements.size(), 2u);
  EXPECT_EQ(lists.replacements[0].first, " " + std::string(79, 'A') + " ");
  EXPECT_EQ(lists.replacements[1], std::make_pair(std::string(" BC "), std::string(" DE ")));
}

struct ApplyCase {
  const char *name, *expected;
};

TEST(FindAbbreviations, RewritesNames) {
  const FindAbbreviations lists = Parse(
      "ST STREET\n"
      "APT\n"
      "!SUBSTR\n"
      "RD ROAD\n"
      "!CUTWORD\n"
      "UNIT\n");
  const ApplyCase cases[] = {
      {"Main St", "Main Street"},
      {"MAIN ST", "MAIN STREET"},
      {"main st", "main street"},
      {"Stanley Rd", "Stanley Road"},  // ST inside a word stays; RD is a substring pair
      {"10 Main St Apt", "10 Main Street"},
      {"Main St Unit 5", "Main Street"},
      {"  Oak   St  ", "Oak Street"},
      {"Hardware", "Haroadware"},  // a substring pair changes the inside of words too
      {"St St", "Street Street"},
  };
  for (const ApplyCase &c : cases) EXPECT_EQ(Apply(c.name, lists), c.expected) << c.name;
}

TEST(FindAbbreviations, ReplacementHoldingItsOwnWordEnds) {
  // ST -> ST STREET would be found again in what it inserted; the search goes on behind.
  const FindAbbreviations lists = Parse("ST \"ST STREET\n");
  EXPECT_EQ(Apply("Main St", lists), "Main St street");
  // A name grown past its field is cut to it.
  const FindAbbreviations grow = Parse("!SUBSTR\nA AAAAAAAAAA\n");
  char buffer[257];
  std::snprintf(buffer, sizeof buffer, "%s", std::string(100, 'A').c_str());
  ApplyFindAbbreviations(buffer, sizeof buffer, &grow);
  EXPECT_EQ(std::strlen(buffer), 255u);
}

TEST(FindAbbreviations, MissingFileLoadsNothing) {
  EXPECT_EQ(LoadFindAbbreviations((cvtest::TempDir() + "/no-such.abb").c_str()), 0);
  EXPECT_EQ(FindAbbreviationsLoaded(), 0);
  char name[257] = "Main St";
  EXPECT_EQ(ApplyFindAbbreviations(name, sizeof name), 0);
  EXPECT_STREQ(name, "Main St");
  const std::string path = cvtest::TempDir() + "/streets.abb";
  cvtest::WriteWhole(path, "ST STREET\r\nAVE AVENUE\r\n");
  ASSERT_EQ(LoadFindAbbreviations(path.c_str()), 1);
  EXPECT_EQ(ApplyFindAbbreviations(name, sizeof name), 1);
  EXPECT_STREQ(name, "Main Street");
  FreeFindAbbreviations();
}

}  // namespace find_abbreviations_test
}  // namespace
