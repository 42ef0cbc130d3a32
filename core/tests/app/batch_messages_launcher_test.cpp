// What a batch run's errors tell a user who has to find the fault: the input or file and
// its line, the statement as written, an unknown function by its name, and the argument
// of a function that has the wrong type by its number.
#include <gtest/gtest.h>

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

}  // namespace batch_messages_launcher_test
}  // namespace
