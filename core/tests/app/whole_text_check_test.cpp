// The launcher as a user who mistypes meets it: a typed line and a workspace run only
// when all of their text parses, and a mistyped word loses nothing of the table.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "app_support.h"
#include "test_support.h"

namespace {

using apptest::RunLauncher;

// A copy of the places table in a folder of its own; the folder.
std::string PlacesCopy(const std::string &name) {
  const std::string folder = cvtest::FreshFolder(name);
  cvtest::CopyFixtureTable("world/places", folder);
  return folder;
}

bool SameAsFixture(const std::string &folder) {
  for (const char *ext : {".tab", ".dat", ".map", ".id"})
    if (cvtest::ReadWhole(folder + "/places" + ext) !=
        cvtest::ReadWhole(cvtest::FixturePath(std::string("world/places") + ext)))
      return false;
  return true;
}

TEST(WholeTextCheck, ATypedLineWithATypoRunsNothing) {
  const std::string folder = PlacesCopy("typed-line");
  const std::string input =
      "Open Table \"places.tab\" As p\n"
      "Delete From p Wher RowID = 1\n"
      "Update p Set name = \"x\" Where RowID = 3 Andd code = 3\n"
      "Commit Table p\n"
      "Print TableInfo(p, 8) Print \"two statements, one line\"\n";
  auto r = RunLauncher("", input, "", folder);
  EXPECT_NE(r.status, 0);
  EXPECT_NE(r.err.find("Unexpected word: Wher"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("Unexpected word: Andd"), std::string::npos) << r.err;
  EXPECT_EQ(r.out, "177\ntwo statements, one line\n");
  EXPECT_TRUE(SameAsFixture(folder));
}

TEST(WholeTextCheck, AWorkspaceWithATypoRunsNothing) {
  const std::string folder = PlacesCopy("typo-workspace");
  std::ofstream(folder + "/typo.wor")
      << "!Workspace\n!Version 950\nOpen Table \"places.tab\" As p\n"
         "Delete From p\nCommit Table p\nPrint \"ran\"\n"
         "Select * From p\n  Whre code < 10\n";
  auto r = RunLauncher("typo.wor", "Print NumTables()\n", "", folder);
  EXPECT_NE(r.status, 0);
  EXPECT_NE(r.err.find("typo.wor:8"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("Whre"), std::string::npos) << r.err;
  EXPECT_EQ(r.out, "0\n");
  EXPECT_TRUE(SameAsFixture(folder));
}

// A malformed Include line of a workspace is shown, naming its own line, once; the
// statement before it and the lines after it run.
TEST(WholeTextCheck, AMalformedIncludeLineIsDroppedAlone) {
  const std::string folder = cvtest::FreshFolder("include-line");
  std::ofstream(folder + "/inc.wor")
      << "!Workspace\n!Version 950\nPrint \"before\"\nInclude nothing\nPrint \"after\"\n";
  auto r = RunLauncher("inc.wor", "", "", folder);
  EXPECT_EQ(r.out, "before\nafter\n");
  const std::size_t at = r.err.find("inc.wor:4");
  ASSERT_NE(at, std::string::npos) << r.err;
  EXPECT_NE(r.err.find("Include must be followed by a file name in quotes."), std::string::npos)
      << r.err;
  EXPECT_EQ(r.err.find("Include must", r.err.find("Include must") + 1), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find("inc.wor:3"), std::string::npos) << r.err;
  EXPECT_NE(r.status, 0);
}

}  // namespace
