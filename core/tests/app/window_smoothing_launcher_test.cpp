// A window's display quality (Set Window ... Enhanced, Smooth) is part of the statements
// that make it again: a workspace brings maps, browsers and layouts back with theirs, and
// a map's own statements (WindowInfo code 15) carry them too.
#include <gtest/gtest.h>

#include <string>

#include "app_support.h"
#include "test_support.h"

namespace {
namespace window_smoothing_launcher_test {

struct SmoothingCase {
  const char *what;
  const char *make;       // the statement that makes the window in front
  const char *settings;   // its Set Window clauses
  const char *written;    // as the workspace writes them
  const char *expected;   // WindowInfo codes 45 to 48 as printed
};

const SmoothingCase kCases[] = {
    {"a map with everything smoothed", "Map From states", "Enhanced On Smooth Vector Antialias Text Antialias Image High",
     "Enhanced On Smooth Text Antialias Image High Vector Antialias", "T antialias high antialias"},
    {"a browser with its text smoothed", "Browse * From states", "Enhanced On Smooth Text Antialias",
     "Set Window FrontWindow() Enhanced On Smooth Text Antialias\n", "T antialias none none"},
    {"a layout with its images smoothed", "Layout", "Enhanced On Smooth Image Low",
     "  Set Window workspaceLayoutWindow Enhanced On Smooth Image Low\n", "T none low none"},
    {"a map enhanced without smoothing", "Map From states", "Enhanced On", "Autoscroll On Enhanced On\n",
     "T none none none"},
};

std::string Probe(const std::string &window) {
  return "Print WindowInfo(" + window + ", 45) + \" \" + WindowInfo(" + window + ", 46) + \" \" + WindowInfo(" + window +
         ", 47) + \" \" + WindowInfo(" + window + ", 48)\n";
}

TEST(WindowSmoothingLauncher, TheDisplayQualityComesBackWithTheWindow) {
  const std::string dir = cvtest::FreshFolder("window_smoothing");
  const std::string states = cvtest::CopyFixtureTable("us/states", dir);
  const std::string env = "HOME='" + dir + "/home'";
  for (const SmoothingCase &c : kCases) {
    SCOPED_TRACE(c.what);
    const std::string workspace = dir + "/session.wor";
    auto made = apptest::RunLauncher("-nosplash",
                                     "Open Table \"" + states + "\" As states\n" + c.make + "\n" +
                                         "Set Window FrontWindow() " + c.settings + "\n" + Probe("FrontWindow()") +
                                         "Save Workspace As \"" + workspace + "\"\n",
                                     env, dir);
    ASSERT_EQ(made.status, 0) << made.err;
    EXPECT_EQ(made.out, std::string(c.expected) + "\n") << made.err;
    const std::string text = cvtest::ReadWhole(workspace);
    EXPECT_NE(text.find(c.written), std::string::npos) << text;
    EXPECT_NE(text.find("!Version 950\n"), std::string::npos) << text;
    auto again = apptest::RunLauncher("-nosplash", "Run Application \"" + workspace + "\"\n" + Probe("WindowID(1)"), env, dir);
    ASSERT_EQ(again.status, 0) << again.err;
    EXPECT_EQ(again.out, std::string(c.expected) + "\n") << again.err;
  }
  // A map's own statements make a map drawn as it is.
  auto clone = apptest::RunLauncher(
      "-nosplash",
      "Open Table \"" + states + "\" As states\nMap From states\n"
      "Set Window FrontWindow() Enhanced On Smooth Vector Antialias Image Low\n"
      "Run Command WindowInfo(FrontWindow(), 15)\n" + Probe("FrontWindow()") + "Print NumWindows()\n",
      env, dir);
  ASSERT_EQ(clone.status, 0) << clone.err;
  EXPECT_EQ(clone.out, "T none low antialias\n2\n") << clone.err;
}

}  // namespace window_smoothing_launcher_test
}  // namespace
