// The launcher as a user runs it: statements on standard input, documents on the
// command line, and the exit status that scripts rely on.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "app_support.h"
#include "test_support.h"

namespace {

using apptest::RunLauncher;

TEST(Launcher, PrintsWhatAStatementComputes) {
  auto r = RunLauncher("", "Print 1+2\n");
  EXPECT_EQ(r.out, "3\n");
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.status, 0);
}

// Tables left open are closed at the end of input: the close walks the table list
// while it unlinks from it, which an optimised build once got wrong.
TEST(Launcher, TablesLeftOpenAreClosedAtTheEnd) {
  const std::string input = "Open Table \"" + cvtest::FixturePath("world/countries.tab") +
                            "\" As c ReadOnly\nOpen Table \"" +
                            cvtest::FixturePath("world/places.tab") +
                            "\" ReadOnly\nPrint NumTables()\n";
  auto r = RunLauncher("", input);
  EXPECT_EQ(r.out, "2\n");
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.status, 0);
}

TEST(Launcher, AWrongStatementShowsItsErrorAndFailsTheRun) {
  auto r = RunLauncher("", "Print 2*3\nFrobnicate the map\nPrint \"after\"\n");
  // The lines after the wrong one still run, in order.
  EXPECT_EQ(r.out, "6\nafter\n");
  EXPECT_NE(r.err.find("Frobnicate"), std::string::npos) << r.err;
  EXPECT_NE(r.status, 0);
}

// Two messages of one failure are two lines, and a lexer's error alone fails a batch.
TEST(Launcher, MessagesStandOnLinesOfTheirOwn) {
  auto r = RunLauncher("", "Print Nowhere\n");
  EXPECT_NE(r.status, 0);
  std::size_t name = r.err.find("Nowhere");
  ASSERT_NE(name, std::string::npos) << r.err;
  std::size_t lineEnd = r.err.find('\n', name);
  ASSERT_NE(lineEnd, std::string::npos) << r.err;
  EXPECT_NE(r.err.find(" could not evaluate", lineEnd), std::string::npos) << r.err;
  EXPECT_EQ(r.err.substr(name, lineEnd - name).find("Print"), std::string::npos) << r.err;

  r = RunLauncher("", "Print \"unterminated\n");
  EXPECT_EQ(r.out, "unterminated\n");
  EXPECT_NE(r.err.find("closing quote"), std::string::npos) << r.err;
  EXPECT_NE(r.status, 0);
}

TEST(Launcher, HelpAndVersionStartNothing) {
  auto r = RunLauncher("--help", "Print 1\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out.rfind("Usage: zodavozi", 0), 0u) << r.out;
  for (const char *part : {"standard input", "Exit status", "--version"})
    EXPECT_NE(r.out.find(part), std::string::npos) << part << "\n" << r.out;
  EXPECT_EQ(r.out.find("\n1\n"), std::string::npos) << r.out;  // no statement ran

  r = RunLauncher("--version", "Print 1\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "Corvane 9.50\n");
  EXPECT_EQ(r.err, "");
}

TEST(Launcher, TextIsUtf8AtTheTerminal) {
  auto r = RunLauncher("", "Print \"Z\xC3\xBCrich \xE2\x80\x93 Gen\xC3\xA8ve\"\n", "LANG=C.UTF-8");
  EXPECT_EQ(r.out, "Z\xC3\xBCrich \xE2\x80\x93 Gen\xC3\xA8ve\n");
  EXPECT_EQ(r.status, 0);
}

TEST(Launcher, RunsAWorkspaceNamedOnTheCommandLineThenTheInput) {
  std::string dir = cvtest::TempDir() + "/with blank";
  std::filesystem::create_directories(dir);
  std::ofstream(dir + "/Sums.WOR") << "!Workspace\n!Version 950\n!Charset WindowsLatin1\n"
                                      "Dim total As Integer\ntotal = 17 + 25\nPrint total\n";
  auto r = RunLauncher("-nosplash '" + dir + "/Sums.WOR'", "Print total * 2\n");
  EXPECT_EQ(r.out, "42\n84\n") << r.err;
  EXPECT_EQ(r.status, 0);
}

TEST(Launcher, AMissingResourceFileEndsTheRunWithItsMessage) {
  auto r = RunLauncher("", "Print 1\n", "CORVANE_RESOURCES=/nonexistent/cvres950.txt");
  EXPECT_NE(r.err.find("Resource file /nonexistent/cvres950.txt is missing or invalid"),
            std::string::npos)
      << r.err;
  EXPECT_EQ(r.out, "");
  EXPECT_NE(r.status, 0);
}

TEST(Launcher, TheExampleWorkspaceComputes) {
  auto r = RunLauncher(std::string("'") + CV_SOURCE_DIR + "/examples/distances.wor'", "");
  EXPECT_NE(r.out.find("Paris - Berlin: 877.5 km"), std::string::npos) << r.out << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.status, 0);
}

}  // namespace
