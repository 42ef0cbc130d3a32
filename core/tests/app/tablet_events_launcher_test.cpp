// The digitizing tablet in a batch run: "@tablet X Y [BUTTON]" lines are the puck's events.
// The first attaches the tablet; with digitizing on, the puck's counts go through the
// control points of the setup, so a symbol drawn with the puck lands on the map position
// the counts stand for (not on the pixel under them), and its buttons press and release
// as the mouse's would. Lines that cannot be read say why.
#include <gtest/gtest.h>

#include <string>

#include "app_support.h"
#include "test_support.h"

namespace {
namespace tablet_events_launcher_test {

// Control points: 100 counts a degree, (10000, 10000) at 0, 0.
const char kSetup[] =
    "Set Digitizer (0, 0) (10000, 10000), (10, 0) (11000, 10000), (0, 10) (10000, 11000) "
    "CoordSys Earth Projection 1, 104 Units \"degree\" Mode On\n";

const char kProbe[] =
    "Dim c As String\n"
    "c = WindowInfo(FrontWindow(), 10)\n"
    "Print TableInfo(c, 8)\n"
    "Run Command \"Fetch Last From \" + c\n"
    "Run Command \"Print Str$(ObjectInfo(\" + c + \".obj, 1)) + \"\" \"\" + Format$(CentroidX(\" + c + "
    "\".obj), \"\"0.000000\"\") + \"\" \"\" + Format$(CentroidY(\" + c + \".obj), \"\"0.000000\"\")\"\n";

TEST(TabletEventsLauncher, ThePuckDrawsThroughTheControlPoints) {
  const std::string folder = cvtest::FreshFolder("tablet_events");
  const std::string countries = cvtest::CopyFixtureTable("world/countries", folder);
  const auto r = apptest::RunLauncher(
      "", "@tablet 0 0\nOpen Table \"" + countries + "\" As countries\nMap From countries\n" + kSetup +
              "Set Map Layer 0 Editable On\nRun Menu Command 1711\n"
              // Moved, pressed and released at 33.21 W, 12.34 N.
              "@tablet 6679 11234\n@tablet 6679 11234 1\n@tablet 6679 11234\n" + kProbe,
      "", folder);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "1\n5 -33.210000 12.340000\n") << r.err;
}

TEST(TabletEventsLauncher, WithoutDigitizingThePuckDrawsNothing) {
  const std::string folder = cvtest::FreshFolder("tablet_events_off");
  const std::string countries = cvtest::CopyFixtureTable("world/countries", folder);
  const auto r = apptest::RunLauncher(
      "", "@tablet 0 0\nOpen Table \"" + countries + "\" As countries\nMap From countries\n" + kSetup +
              "Set Digitizer Mode Off\nSet Map Layer 0 Editable On\nRun Menu Command 1711\n"
              "@tablet 6679 11234 1\n@tablet 6679 11234\nPrint TableInfo(WindowInfo(FrontWindow(), 10), 8)\n",
      "", folder);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "0\n") << r.err;
}

TEST(TabletEventsLauncher, UnreadableTabletLinesSayWhy) {
  const struct {
    const char *line, *shown;
  } cases[] = {
      {"@tablet 5\n", "@tablet needs the point"},
      {"@tablet 1 2 40\n", "40 is no tablet button"},
      {"@tablet 1 2 x\n", "x is no tablet button"},
      {"@tablet a 2\n", "a"},
  };
  for (const auto &c : cases) {
    const auto r = apptest::RunLauncher("", c.line);
    EXPECT_EQ(r.status, 1) << c.line;
    EXPECT_NE(r.err.find(c.shown), std::string::npos) << c.line << r.err;
  }
}

}  // namespace tablet_events_launcher_test
}  // namespace
