// The digitizer setup of a map window (menu command 803) in a batch run of the launcher:
// the answers file's tablet lines move the stand-in tablet's puck, the capture dialog takes
// the pressed spot, the typed coordinates complete each point, and OK stores the setup and
// switches digitizing on, or says why the points cannot be used.
#include <gtest/gtest.h>

#include <string>

#include "app_support.h"
#include "test_support.h"

namespace {
namespace digitizer_setup_launcher_test {

// One control point's answers: the puck shown, pressed and released at (u, v), then its
// coordinates typed.
std::string Point(const std::string &u, const std::string &v, const std::string &x, const std::string &y) {
  return "dialog 3750\ntablet " + u + " " + v + " 0\ntablet " + u + " " + v + " 1\ntablet " + u + " " + v +
         " 0\n"
         "dialog \"New Control Point\"\nset 5 " + x + "\nset 6 " + y + "\nok\n";
}

apptest::ProcessResult RunSetup(const std::string &name, const std::string &answers, const std::string &statements) {
  const std::string dir = cvtest::FreshFolder(name);
  const std::string table = cvtest::CopyFixtureTable("world/countries", dir);
  cvtest::WriteWhole(dir + "/answers.txt", answers);
  return apptest::RunLauncher("--answers '" + dir + "/answers.txt'",
                              "Open Table \"" + table + "\" As countries\nMap From countries\n" + statements, "",
                              dir);
}

TEST(DigitizerSetupLauncher, PointsDigitizedAndTypedReachTheFit) {
  const struct Case {
    const char *what;
    std::string points;
    const char *said;
  } cases[] = {
      {"three points that fit",
       Point("1000", "1000", "0", "0") + Point("11000", "1000", "10", "0") + Point("1000", "11000", "0", "10"),
       nullptr},
      {"three points on a line",
       Point("1000", "1000", "0", "0") + Point("2000", "2000", "1", "1") + Point("3000", "3000", "2", "2"),
       "The control points do not fit the map"},
      {"two points", Point("1000", "1000", "0", "0") + Point("11000", "1000", "10", "0"),
       "The digitizer needs at least three control points."},
  };
  for (const Case &c : cases) {
    // The points are added one by one (Add opens the capture, then the coordinates).
    std::string answers;
    std::size_t count = 0;
    for (std::size_t at = c.points.find("dialog 3750"); at != std::string::npos;
         at = c.points.find("dialog 3750", at + 1))
      ++count;
    answers = "dialog \"Digitizer Setup\"\n";
    for (std::size_t i = 0; i < count; ++i) answers += "press 5\n";
    answers += "ok\n" + c.points;
    // The setup's answer comes first: it opens first, and each Add opens the point's dialogs.
    const apptest::ProcessResult r = RunSetup("launch_digitizer", answers, "Run Menu Command 803\n");
    // A setup that fits switches digitizing on for the map in front, silently.
    if (c.said) EXPECT_NE(r.err.find(c.said), std::string::npos) << c.what << ": " << r.err;
    else EXPECT_EQ(r.err, "") << c.what;
    EXPECT_EQ(r.err.find("was cancelled"), std::string::npos) << c.what << ": " << r.err;
    EXPECT_EQ(r.err.find("not used"), std::string::npos) << c.what << ": " << r.err;
    // The run reports the refusal to switch digitizing on as an error.
    EXPECT_EQ(r.status, c.said ? 1 : 0) << c.what;
  }
}

TEST(DigitizerSetupLauncher, CancelStoresNothing) {
  // Points digitized, then the setup cancelled: switching on afterwards finds no setup,
  // so a second setup confirmed without points says nothing.
  const apptest::ProcessResult r =
      RunSetup("launch_digitizer_cancel",
          "dialog 3740\npress 5\ncancel\n" + Point("1000", "1000", "0", "0") + "dialog 3740\nok\n",
          "Run Menu Command 803\nRun Menu Command 803\nPrint \"done\"\n");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "done\n") << r.err;
  EXPECT_EQ(r.err, "");
}

TEST(DigitizerSetupLauncher, AMalformedTabletLineIsRefusedBeforeAnythingRuns) {
  for (const char *line : {"tablet 10 20", "tablet 10 20 x", "tablet -1 20 1", "tablet 10 20 65536",
                           "tablet 10 20 1 5"}) {
    const apptest::ProcessResult r =
        RunSetup("launch_digitizer_bad", std::string("dialog 3750\n") + line + "\n", "Print \"ran\"\n");
    EXPECT_EQ(r.status, 1) << line;
    EXPECT_EQ(r.out, "") << line;
    EXPECT_NE(r.err.find("line 2"), std::string::npos) << line << ": " << r.err;
  }
}

TEST(DigitizerSetupLauncher, TheCommandNeedsAMapInFront) {
  const std::string dir = cvtest::FreshFolder("launch_digitizer_nomap");
  const apptest::ProcessResult r = apptest::RunLauncher("", "Run Menu Command 803\n", "", dir);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err.find("not available yet"), std::string::npos) << r.err;
}

}  // namespace digitizer_setup_launcher_test
}  // namespace
