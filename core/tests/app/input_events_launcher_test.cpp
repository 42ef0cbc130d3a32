// Event lines of a batch run through the launcher: a line of standard input (or of an
// "--events" file) that begins with "@" is pointer or key input for a window; an event
// aimed at nothing is an error naming its line and fails the run; a line of input longer
// than any statement is refused as it arrives, whatever its length costs nothing more.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "app_support.h"
#include "test_support.h"

namespace {
namespace input_events_launcher_test {

// The text of the error reported for line `line` of standard input (its first line).
std::string ErrorOfLine(const std::string &err, int line, const std::string &source = "standard input") {
  const std::string head = "Error: (" + source + ":" + std::to_string(line) + ") ";
  const std::size_t at = err.find(head);
  if (at == std::string::npos) return {};
  const std::size_t end = err.find('\n', at);
  return err.substr(at + head.size(), end == std::string::npos ? std::string::npos : end - at - head.size());
}

struct States {
  std::string dir, table;
  explicit States(const char *name) : dir(cvtest::FreshFolder(name)), table(cvtest::CopyFixtureTable("us/states", dir)) {}
  std::string Open() const { return "Open Table \"" + table + "\" As states\nMap From states\n"; }
};

// Each event aimed at nothing names its line; the lines around it run, and the run fails.
TEST(InputEventsLauncher, EventsAimedAtNothingAreErrorsOfTheirLines) {
  const States s("input_events_nothing");
  const std::string input =
      "@click 10 10\n"                       // 1: no window yet
      + s.Open() +                           // 2, 3
      "@click 700 20\n"                      // 4: outside the 640 x 480 map
      "@frob 1 2\n"                          // 5
      "@key Hyperspace\n"                    // 6
      "@click 10\n"                          // 7
      "@click 10 10 Hyper\n"                 // 8
      "@choose 2\n"                          // 9: no shortcut menu is open
      "@window 77\n"                         // 10
      "@wheel 0 10 10\n"                     // 11
      "@type unquoted\n"                     // 12
      "@window 1\n"                          // 13: the map
      "Close Window FrontWindow()\n"         // 14
      "@key Enter\n"                         // 15: aimed at the closed map
      "Print \"still running\"\n";           // 16
  const auto r = apptest::RunLauncher("-nosplash", input, "HOME='" + s.dir + "/home'", s.dir);
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_EQ(r.out, "still running\n") << r.err;
  const struct {
    int line;
    const char *text;
  } cases[] = {
      {1, "No window is open to take @click."},
      {4, "The point 700, 20 lies outside the window states Map (640 x 480 pixels)."},
      {5, "\"@frob\" is not an event"},
      {6, "\"Hyperspace\" is not a key"},
      {7, "@click needs the point it happens at"},
      {8, "\"Hyper\" is neither Shift, Ctrl nor Alt"},
      {9, "No shortcut menu is open to choose 2 from"},
      {10, "No window 77 is open"},
      {11, "\"0\" is no number of notches for @wheel"},
      {12, "@type needs a text in double quotes"},
      {15, "The window that @key is aimed at (by @window) is closed."},
  };
  for (const auto &c : cases)
    EXPECT_EQ(ErrorOfLine(r.err, c.line).rfind(c.text, 0), 0u) << "line " << c.line << ": " << r.err;
  for (int fine : {2, 3, 13, 14, 16}) EXPECT_EQ(ErrorOfLine(r.err, fine), "") << fine << ": " << r.err;
}

// Events that reach their window leave the run's status alone; the lines of an events file
// run before standard input's, and its errors name the file.
TEST(InputEventsLauncher, EventsFileLinesRunBeforeStandardInput) {
  const States s("input_events_file");
  const std::string file = s.dir + "/events.txt";
  {
    std::ofstream f(file, std::ios::binary);
    f << s.Open() << "@click 425 290\nPrint \"file \" + SelectionInfo(3)\n";
  }
  auto r = apptest::RunLauncher("-nosplash --events '" + file + "'", "Print \"input \" + SelectionInfo(1)\n",
                                "HOME='" + s.dir + "/home'", s.dir);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "file 1\ninput states\n") << r.err;

  {
    std::ofstream f(file, std::ios::binary);
    f << "Print 1\n@click 5 5\n";
  }
  r = apptest::RunLauncher("-nosplash --events=" + file, "Print 2\n", "HOME='" + s.dir + "/home'", s.dir);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "1\n2\n") << r.err;
  EXPECT_EQ(ErrorOfLine(r.err, 2, file), "No window is open to take @click.") << r.err;

  r = apptest::RunLauncher("-nosplash --events '" + s.dir + "/none.txt'", "Print 3\n", "HOME='" + s.dir + "/home'",
                           s.dir);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_NE(r.err.find("The events file " + s.dir + "/none.txt cannot be read."), std::string::npos) << r.err;
}

// A line longer than any statement is refused as it comes, without being kept: the lines
// before and after it run (bench/ measures that the reading costs the input's length).
TEST(InputEventsLauncher, ALineLongerThanAnyStatementIsRefusedAsItArrives) {
  const std::string dir = cvtest::FreshFolder("input_events_long");
  std::string input = "Print \"before\"\nPrint 1";
  input.append(24u * 1024u * 1024u, ' ');
  input += "+1\nPrint \"after\"\nPrint 3";
  // A long line that a statement can be still runs.
  input.append(2u * 1024u * 1024u, ' ');
  input += "+4\n";
  const auto r = apptest::RunLauncher("-nosplash", input, "HOME='" + dir + "/home'", dir);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "before\nafter\n7\n") << r.err;
  EXPECT_EQ(ErrorOfLine(r.err, 2),
            "The line of input is longer than 16777216 bytes, more than any statement can be; it was not run.")
      << r.err.substr(0, 400);
  EXPECT_EQ(ErrorOfLine(r.err, 3), "");
}

}  // namespace input_events_launcher_test
}  // namespace
