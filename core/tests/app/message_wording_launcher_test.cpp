// What an error says names what the user wrote and did, not the workings behind it: a
// program-only statement typed by its own words, an operation on an empty selection as
// nothing selected, a district name a number column cannot hold as such, and a failed
// workspace line echoed from its first word, even when the line is longer than a line
// the reader takes at once.
#include <gtest/gtest.h>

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

}  // namespace message_wording_launcher_test
}  // namespace
