// A line the scanner cannot read whole (a text in quotes left open, a number too large, a
// stray character) runs nothing, wherever it comes from: a typed line, Run Command, a
// workspace. The table and the files beside it stay byte for byte as they were.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "app_support.h"
#include "test_support.h"

namespace {
namespace lexical_fault_launcher_test {

using apptest::RunLauncher;

const char *const kExtensions[] = {".tab", ".dat", ".map", ".id"};

// A copy of the places table and a file that Kill could delete, in a folder of their own.
std::string FolderWithTable(const std::string &name) {
  const std::string folder = cvtest::FreshFolder(name);
  cvtest::CopyFixtureTable("world/places", folder);
  cvtest::WriteWhole(folder + "/victim.txt", "keep me\n");
  return folder;
}

// Whether the folder still holds the fixture's table and the file, unchanged.
bool Untouched(const std::string &folder) {
  for (const char *ext : kExtensions)
    if (cvtest::ReadWhole(folder + "/places" + ext) !=
        cvtest::ReadWhole(cvtest::FixturePath(std::string("world/places") + ext)))
      return false;
  return cvtest::ReadWhole(folder + "/victim.txt") == "keep me\n";
}

struct Case {
  const char *line;
  const char *shown;  // a part of the message
};

const Case kCases[] = {
    {"Update p Set name = \"X Where RowID = 1", "closing quote"},
    {"Delete From p Where RowID = \"1", "closing quote"},
    {"Kill \"victim.txt", "closing quote"},
    {"Run Command \"Delete From p Where RowID = \"\"1\"", "closing quote"},
    {"Run Command \"Kill \"\"victim.txt\"", "closing quote"},
    {"Delete From p Print 1e999", "too large"},
    {"Delete From p Print &H1234567890ABCDEF12", "too large"},
    {"Update p Set pop = 1e = 5", "1e is not a number"},
    {"Delete From p Print 1.2.3", "1.2.3 is not a number"},
    {"Delete From p Where RowID = 0x1", "0x1 is not a number"},
    {"Delete From p Print 1 | 2", "Unexpected character: |"},
    {"Delete From p Print 1 ` 2", "Unexpected character: `"},
    {"Kill \"victim.txt\" Print \"open", "closing quote"},
    // The end-of-file character ends a line only when nothing follows it there.
    {"Delete From p Where RowID = 1\x1a Prnt \"", "Unexpected character"},
    {"Delete From p Where RowID = 1\x1a" "5", "Unexpected character"},
    {"Kill \"victim.txt\"\x1a\x1a Print \"", "Unexpected character"},
};

TEST(LexicalFault, ADamagedTypedLineRunsNothing) {
  for (const Case &c : kCases) {
    const std::string folder = FolderWithTable("lexical-typed");
    const std::string input = std::string("Open Table \"places.tab\" As p\n") + c.line +
                              "\nCommit Table p\nPrint TableInfo(p, 8)\n";
    auto r = RunLauncher("", input, "", folder);
    EXPECT_NE(r.status, 0) << c.line;
    EXPECT_NE(r.err.find(c.shown), std::string::npos) << c.line << "\n" << r.err;
    EXPECT_EQ(r.out, "177\n") << c.line << "\n" << r.err;
    EXPECT_TRUE(Untouched(folder)) << c.line;
  }
}

// In a workspace the damaged line fails the whole file, the statements before it too.
// (A damaged Run Command text is a text of its own: it fails alone, as above.)
TEST(LexicalFault, ADamagedWorkspaceLineRunsNothingOfTheWorkspace) {
  for (const Case &c : kCases) {
    if (std::string(c.line).rfind("Run Command", 0) == 0) continue;
    const std::string folder = FolderWithTable("lexical-workspace");
    std::ofstream(folder + "/damaged.wor")
        << "!Workspace\n!Version 950\nOpen Table \"places.tab\" As p\nDelete From p Where RowID = 2\n"
        << c.line << "\nCommit Table p\nPrint \"ran\"\n";
    auto r = RunLauncher("damaged.wor", "Print NumTables()\n", "", folder);
    EXPECT_NE(r.status, 0) << c.line;
    EXPECT_NE(r.err.find("damaged.wor:5"), std::string::npos) << c.line << "\n" << r.err;
    EXPECT_NE(r.err.find(c.shown), std::string::npos) << c.line << "\n" << r.err;
    EXPECT_EQ(r.out, "0\n") << c.line << "\n" << r.err;
    EXPECT_TRUE(Untouched(folder)) << c.line;
  }
}

// The damaged line's error is shown once, naming that line; the statements after it run
// and are not reported as failed with the damaged line's message.
TEST(LexicalFault, TheFaultIsReportedOnceAndNotWithTheNextStatement) {
  const char *const kLines[] = {"Print \"b", "Print 1e999", "Print 1 | 2",
                                "Kill \"victim.txt\" Print \"open"};
  for (const char *line : kLines) {
    const std::string folder = FolderWithTable("lexical-once");
    const std::string input = std::string("Print \"a\"\n") + line + "\nPrint \"after\"\nPrint \"end\"\n";
    auto r = RunLauncher("", input, "", folder);
    EXPECT_NE(r.status, 0) << line;
    EXPECT_EQ(r.out, "a\nafter\nend\n") << line << "\n" << r.err;
    std::size_t count = 0;
    for (std::size_t at = r.err.find("Error:"); at != std::string::npos;
         at = r.err.find("Error:", at + 1))
      ++count;
    EXPECT_EQ(count, 1u) << line << "\n" << r.err;
    EXPECT_NE(r.err.find(":2)"), std::string::npos) << line << "\n" << r.err;
    EXPECT_EQ(r.err.find(":3)"), std::string::npos) << line << "\n" << r.err;
    EXPECT_EQ(r.err.find("Print \"after\""), std::string::npos) << line << "\n" << r.err;
    EXPECT_TRUE(Untouched(folder)) << line;
  }
}

}  // namespace lexical_fault_launcher_test
}  // namespace

namespace {
namespace lexical_fault_launcher_test {

// A text in quotes longer than a line may hold is refused as too long wherever it comes
// from, closed or not: typed, or in a workspace line longer than the line buffer (where
// the line is read in parts, and a quote running to the end of a part is no open quote).
TEST(LexicalFault, ATextTooLongForALineIsSaidSoInAWorkspaceAsWhenTyped) {
  const std::size_t lengths[] = {2300, 5000, 1000000};
  for (std::size_t n : lengths) {
    const std::string folder = FolderWithTable("lexical-long");
    const std::string line = "Delete From p Where name = \"" + std::string(n, 'x') + "\"";
    std::ofstream(folder + "/long.wor") << "!Workspace\n!Version 950\nOpen Table \"places.tab\" As p\n"
                                        << line << "\nCommit Table p\n";
    for (int typed = 0; typed < 2; ++typed) {
      auto r = typed ? RunLauncher("", "Open Table \"places.tab\" As p\n" + line + "\nCommit Table p\nPrint TableInfo(p, 8)\n",
                                   "", folder)
                     : RunLauncher("long.wor", "Print NumTables()\n", "", folder);
      EXPECT_NE(r.status, 0) << n << " typed " << typed;
      EXPECT_NE(r.err.find("A text in quotes may hold at most 2,199 characters."), std::string::npos)
          << n << " typed " << typed << "\n" << r.err.substr(0, 400);
      EXPECT_EQ(r.err.find("closing quote"), std::string::npos) << n << " typed " << typed;
      EXPECT_TRUE(Untouched(folder)) << n;
    }
  }
}

}  // namespace lexical_fault_launcher_test
}  // namespace
