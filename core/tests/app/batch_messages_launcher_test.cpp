// What a batch run's errors tell a user who has to find the fault: the input or file and
// its line, the statement as written, an unknown function by its name, and the argument
// of a function that has the wrong type by its number.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>

#include "app_support.h"
#include "test_support.h"

namespace {
namespace batch_messages_launcher_test {

using apptest::RunLauncher;

struct Case {
  const char *line;     // the failing line, third of the input or the workspace
  const char *message;  // what the error says
};

const Case kCases[] = {
    {"Print Foo(3)", "Unknown function: Foo"},
    {"Print 1 + Bar(3, \"x\") * 2", "Unknown function: Bar"},
    {"Dim q As Float q = Baz(1)", "Unknown function: Baz"},
    {"Print Abs(Foo(3))", "Unknown function: Foo"},
    {"Do While 1 > 0", "Unknown statement: Do"},
    {"CALL Report", "Unknown statement: CALL"},
    {"Print Left$(Mid$(Qux(1), 1, 2), 1)", "Unknown function: Qux"},
    {"Select Lefty$(name, 2) From p", "Unknown function: Lefty$"},
    {"Select * From p Where Abs(Zed(2)) > 1", "Unknown function: Zed"},
    {"Print ColumnInfo(p, 3, 1)", "Argument 2 of function ColumnInfo has the wrong type"},
    {"Print ColumnInfo(p, \"name\", \"x\")",
     "Argument 3 of function ColumnInfo has the wrong type"},
};

TEST(BatchMessages, ATypedLineErrorNamesTheInputLineAndTheStatement) {
  const std::string folder = cvtest::FreshFolder("batch-messages-typed");
  cvtest::CopyFixtureTable("world/places", folder);
  for (const Case &c : kCases) {
    const std::string input =
        std::string("Open Table \"places.tab\" As p\nPrint 1\n") + c.line + "\nPrint 2\n";
    auto r = RunLauncher("", input, "", folder);
    EXPECT_NE(r.status, 0) << c.line;
    EXPECT_EQ(r.out, "1\n2\n") << c.line;
    EXPECT_EQ(r.err.rfind("Error: (standard input:3) ", 0), 0u) << c.line << "\n" << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << c.line << "\n" << r.err;
    EXPECT_NE(r.err.find(std::string("\nThe statement: ") + c.line + "\n"), std::string::npos)
        << c.line << "\n" << r.err;
  }
}

// A typed line longer than the error shows is cut after a whole character and says so;
// one that fits is shown whole.
TEST(BatchMessages, ATypedLineTooLongToShowEndsInAMark) {
  const std::string head = "Print nosuchvar + \"";
  struct Line {
    std::string typed, shown;
  } lines[] = {
      {head + std::string(179, 'a') + "\"", head + std::string(179, 'a') + "\""},
      {head + std::string(300, 'a') + "\"", head + std::string(177, 'a') + "..."},
  };
  for (const Line &l : lines) {
    auto r = RunLauncher("", l.typed + "\n");
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.err.find("\nThe statement: " + l.shown + "\n"), std::string::npos) << r.err;
  }
}

TEST(BatchMessages, AWorkspaceErrorNamesTheFileLineAndTheStatement) {
  const std::string folder = cvtest::FreshFolder("batch-messages-workspace");
  cvtest::CopyFixtureTable("world/places", folder);
  for (const Case &c : kCases) {
    std::ofstream(folder + "/faulty.wor")
        << "!Workspace\n!Version 950\nOpen Table \"places.tab\" As p\nPrint 1\n"
        << "  " << c.line << "\nPrint 2\n";
    auto r = RunLauncher("faulty.wor", "", "", folder);
    EXPECT_NE(r.status, 0) << c.line;
    EXPECT_NE(r.err.find("faulty.wor:5) "), std::string::npos) << c.line << "\n" << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << c.line << "\n" << r.err;
    EXPECT_NE(r.err.find(std::string("\nThe statement: ") + c.line + "\n"), std::string::npos)
        << c.line << "\n" << r.err;
  }
}

// A statement written over several lines of a workspace: its error names its first line
// and shows all of its lines, joined, without the line of the statement after it.
TEST(BatchMessages, AWorkspaceStatementOfSeveralLinesIsShownWhole) {
  const std::string folder = cvtest::FreshFolder("batch-messages-lines");
  cvtest::CopyFixtureTable("world/countries", folder);
  for (const char *after : {"Print 2\n", "\n", ""}) {
    std::ofstream(folder + "/lines.wor")
        << "!Workspace\n!Version 950\nOpen Table \"countries.tab\"\nMap From countries\n"
        << "Set Map\n  Center (1, 2)\n  Zoom 0 Units \"mi\"\n" << after;
    auto r = RunLauncher("lines.wor", "", "", folder);
    EXPECT_NE(r.status, 0) << after;
    EXPECT_NE(r.err.find("lines.wor:5) The zoom 0 is out of range."), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("\nThe statement: Set Map Center (1, 2) Zoom 0 Units \"mi\"\n"), std::string::npos)
        << r.err;
  }
}

// A word the statement did not take, on a later line of the statement: the error names
// the word's line, and shows the statement from its first line, with the word; nothing of
// the workspace runs.
TEST(BatchMessages, AnUnexpectedWordOnALaterLineShowsItsWholeStatement) {
  struct Lines {
    const char *first, *second, *shown;
  } cases[] = {
      {"Kill", "  \"victim.txt\" ~", "Kill \"victim.txt\" ~"},
      {"Print", "  1 ~", "Print 1 ~"},
      {"Print 1 +", "  2 Wher", "Print 1 + 2 Wher"},
  };
  for (const Lines &c : cases) {
    const std::string folder = cvtest::FreshFolder("batch-messages-stray-word");
    std::ofstream(folder + "/victim.txt") << "keep\n";
    std::ofstream(folder + "/stray.wor")
        << "!Workspace\n!Version 950\nPrint 0\n" << c.first << "\n" << c.second << "\nPrint 2\n";
    auto r = RunLauncher("stray.wor", "", "", folder);
    EXPECT_NE(r.status, 0) << c.shown;
    EXPECT_EQ(r.out, "") << c.shown;
    EXPECT_NE(r.err.find("stray.wor:5) Unexpected word: "), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(std::string("stray.wor:4) The statement: ") + c.shown + "\n"),
              std::string::npos)
        << r.err;
    EXPECT_TRUE(std::ifstream(folder + "/victim.txt").good()) << c.shown;
  }
}

// A Run Command of a workspace: its text's error names the workspace's file and line.
TEST(BatchMessages, AWorkspacesRunCommandErrorNamesTheFileLineAndTheText) {
  const std::string folder = cvtest::FreshFolder("batch-messages-run-command");
  cvtest::CopyFixtureTable("world/places", folder);
  for (const Case &c : kCases) {
    if (std::strchr(c.line, '"')) continue;  // the text stands in quotes of its own
    std::ofstream(folder + "/Faulty.WOR")
        << "!Workspace\n!Version 950\nOpen Table \"places.tab\" As p\nPrint 1\n"
        << "Run Command \"" << c.line << "\"\nPrint 2\n";
    auto r = RunLauncher("Faulty.WOR", "", "", folder);
    EXPECT_NE(r.status, 0) << c.line;
    EXPECT_NE(r.err.find("Faulty.WOR:5) "), std::string::npos) << c.line << "\n" << r.err;
    EXPECT_EQ(r.err.find("standard input"), std::string::npos) << c.line << "\n" << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << c.line << "\n" << r.err;
    EXPECT_NE(r.err.find(std::string("\nThe statement: ") + c.line + "\n"), std::string::npos)
        << c.line << "\n" << r.err;
  }
}

// Calls whose argument cannot be made into the value the function needs: each error names
// the function and the argument, whatever the conversion said first.
struct Call {
  const char *line;
  const char *names;
};

const Call kBadArguments[] = {
    {"Print StringToDate(\"zz\")", "Argument 1 of function StringToDate"},
    {"Print StringToTime(\"25:99:99x\")", "Argument 1 of function StringToTime"},
    {"Print StringToDateTime(\"zz\")", "Argument 1 of function StringToDateTime"},
    {"Print Time(\"zz\")", "Argument 1 of function Time"},
    {"Print Time(99999999)", "Argument 1 of function Time"},
    {"Print NumberToDate(20261399)", "Argument 1 of function NumberToDate"},
    {"Print NumberToDate(1e20)", "Argument 1 of function NumberToDate"},
    {"Print NumberToDateTime(1e30)", "Argument 1 of function NumberToDateTime"},
    {"Print NumberToDateTime(20261399000000000)", "Argument 1 of function NumberToDateTime"},
    {"Print Abs(\"zz\")", "Argument 1 of function Abs"},
    {"Print Round(1, \"q\")", "Argument 2 of function Round"},
    {"Print CreateText(FrontWindow(), 1, 1, \"t\", 0, 1, \"q\")", "Argument 7 of function CreateText"},
};

TEST(BatchMessages, AnArgumentThatCannotBeConvertedNamesTheFunctionAndItsNumber) {
  const std::string folder = cvtest::FreshFolder("batch-messages-arguments");
  cvtest::CopyFixtureTable("world/places", folder);
  std::string input = "Open Table \"places.tab\" As p\nMap From p\n";
  for (const Call &c : kBadArguments) input += std::string(c.line) + "\n";
  auto r = RunLauncher("", input, "", folder);
  EXPECT_NE(r.status, 0);
  EXPECT_EQ(r.out, "");
  // One error block a line, in order: each begins with its line number.
  int line = 2;
  for (const Call &c : kBadArguments) {
    ++line;
    std::string statement;
    const std::string block = apptest::ErrorBlockOfLine(r.err, line, &statement);
    ASSERT_FALSE(block.empty()) << c.line << "\n" << r.err;
    EXPECT_NE(block.find(c.names), std::string::npos) << c.line << "\n" << block;
    EXPECT_EQ(statement, c.line);
  }
}

}  // namespace batch_messages_launcher_test
}  // namespace
