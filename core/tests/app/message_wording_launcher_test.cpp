// What an error says names what the user wrote and did, not the workings behind it: a
// program-only statement typed by its own words, an operation on an empty selection as
// nothing selected, a district name a number column cannot hold as such, and a failed
// workspace line echoed from its first word, even when the line is longer than a line
// the reader takes at once; a read of a seamless table names no internal table.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "app_support.h"
#include "test_support.h"

namespace {
namespace message_wording_launcher_test {

using apptest::RunLauncher;

struct Case {
  const char *input;      // typed lines, after the states are opened and mapped
  const char *says;       // what the error says
  const char *saysNot;    // what it must not say
};

const Case kCases[] = {
    {"Print #1, \"x\"\n", "Print # can only be used in a program.", "write"},
    {"Write #1, \"x\"\n", "Write # can only be used in a program.", "write can"},
    {"Line Input #1, s\n", "Line Input # can only be used in a program.", "LINE INPUT"},
    {"Select * From states Where fips = 6\nSet Target On\nSelect * From states Where fips = 99999\nObjects Erase\n",
     "Nothing is selected", "Table Selection is not open"},
    {"Select * From states Where fips = 99999\nObjects Combine\n", "Nothing is selected",
     "Table Selection is not open"},
    // A district of a number column is a number; the text is refused before any statement.
    {"Create Redistricter states By fips With Count\nSet Redistricter Redistricting Add \"NewD\"\n",
     "NewD cannot be a district of column fips", "Insert Into"},
    {"Create Redistricter states By fips With Count\nSet Redistricter Redistricting Add \"1) (2\"\n",
     "1) (2 cannot be a district of column fips", "Insert Into"},
};

TEST(MessageWording, ErrorsNameWhatTheUserWroteAndDid) {
  const std::string folder = cvtest::FreshFolder("message-wording");
  cvtest::CopyFixtureTable("us/states", folder);
  for (const Case &c : kCases) {
    SCOPED_TRACE(c.input);
    auto r = RunLauncher("", std::string("Open Table \"states.tab\"\nMap From states\n") + c.input, "", folder);
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find(c.saysNot), std::string::npos) << r.err;
  }
}

TEST(MessageWording, AFailedLongWorkspaceLineIsEchoedFromItsFirstWord) {
  const std::string folder = cvtest::FreshFolder("message-wording-long-line");
  for (int length : {3000, 40000}) {
    std::ofstream(folder + "/Long.WOR") << "!Workspace\n!Version 950\nPrint 0\nPrint \"" << std::string(length, 'x')
                                        << "\"\nPrint 2\n";
    auto r = RunLauncher("Long.WOR", "", "", folder);
    EXPECT_NE(r.status, 0) << length;
    EXPECT_NE(r.err.find("Long.WOR:4) "), std::string::npos) << r.err.substr(0, 300);
    EXPECT_NE(r.err.find("\nThe statement: Print \"xxx"), std::string::npos) << r.err.substr(0, 300);
  }
}

// A Select over a seamless table is refused naming the seamless table (its rows are the
// catalogue; a Select names a member): no internal table is named, the statement after it
// runs.
TEST(MessageWording, ASelectOfASeamlessTableNamesNoInternalTable) {
  const std::string folder = cvtest::FreshFolder("message-wording-seamless");
  cvtest::CopyFixtureTable("us/states", folder);
  std::filesystem::create_directory(folder + "/sheets");
  std::ifstream in(std::string(CV_SOURCE_DIR) + "/core/tests/tables/data/seamless_states.txt");
  std::string input, line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    for (std::size_t at = line.find("$DIR"); at != std::string::npos; at = line.find("$DIR"))
      line.replace(at, 4, folder);
    input += line + "\n";
  }
  input += "Close All\nOpen Table \"" + folder + "/states_seamless.tab\" As sheets\n"
           "Select * From sheets Where name Like \"N%\" Into q\nPrint NumTables()\n";
  auto r = RunLauncher("", input, "", folder);
  EXPECT_EQ(r.out, "1\n") << r.err;
  EXPECT_NE(r.err.find("Table sheets cannot be used for this operation."), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find("~MAP"), std::string::npos) << r.err;
}

}  // namespace message_wording_launcher_test
}  // namespace
