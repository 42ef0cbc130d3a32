// Set Map's view clauses refuse what no map can show, each with its own message and before
// anything changes: a centre outside the bounds of the system it is given in (the
// statement's CoordSys clause, else the system in force), a scale of a distance that
// is not above 0, a zoom range of a layer or its labels below 0 or beyond what the map's
// unit can hold. What lies inside is taken.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "app_support.h"
#include "test_support.h"

namespace {
namespace set_map_view_checks_launcher_test {

using apptest::RunLauncher;

struct ViewCase {
  const char *statement;
  const char *error;  // "" when the statement is taken
};

const ViewCase kCases[] = {
    {"Set Map Center (-100, 40)", ""},
    {"Set Map Center (1e300, 1e300)", "Error: The center (1e+300, 1e+300) lies outside the bounds of its coordinate system.\n"},
    {"Set Map Center (-100, 95)", "Error: The center (-100, 95) lies outside the bounds of its coordinate system.\n"},
    {"Set Map Center (-100, 40) Zoom 500 Units \"mi\"", ""},
    {"Set Map Zoom 500 Units \"mi\" Center (1e300, 0)", "Error: The center (1e+300, 0) lies outside the bounds of its coordinate system.\n"},
    {"Set Map Scale 1 Units \"in\" For 10 Units \"mi\"", ""},
    {"Set Map Scale 0 Units \"in\" For 1 Units \"mi\"",
     "Error: The scale 0 for 1 is out of range: both distances must be above 0 and give a zoom the map can show.\n"},
    {"Set Map Scale 1 Units \"in\" For -5 Units \"mi\"",
     "Error: The scale 1 for -5 is out of range: both distances must be above 0 and give a zoom the map can show.\n"},
    {"Set Map Layer 1 Zoom (10, 5000) Units \"mi\"", ""},
    {"Set Map Layer 1 Zoom (0, -5) Units \"mi\"",
     "Error: The zoom range (0, -5) is out of range: both distances must be 0 or above.\n"},
    {"Set Map Layer 1 Label Visibility Zoom (0, 100) Units \"mi\"", ""},
    {"Set Map Layer 1 Label Visibility Zoom (-1, 100) Units \"mi\"",
     "Error: The zoom range (-1, 100) is out of range: both distances must be 0 or above.\n"},
    // A range whose distances overflow in the map's unit (miles here) is refused too.
    {"Set Map Layer 1 Zoom (0, 1e308) Units \"km\"",
     "Error: The zoom range (0, 1e+308) is out of range: both distances must be 0 or above.\n"},
    {"Set Map Layer 1 Label Visibility Zoom (0, 1e308) Units \"km\"",
     "Error: The zoom range (0, 1e+308) is out of range: both distances must be 0 or above.\n"},
    {"Set Map Layer 1 Zoom (0, 1e300) Units \"km\"", ""},
    {"Set Map Layer 1 Label Visibility Zoom (0, 1e300) Units \"km\"", ""},
    {"Set Map CoordSys Earth Projection 1, 74 Center (-100, 40)", ""},
    {"Set Map CoordSys Earth Projection 1, 74 Center (-1000, 40)",
     "Error: The center (-1000, 40) lies outside the bounds of its coordinate system.\n"},
};

TEST(SetMapViewChecks, CentresAndScalesNoMapCanShowAreRefused) {
  const std::string folder = cvtest::FreshFolder("set-map-view-checks");
  const std::string table = cvtest::CopyFixtureTable("us/states", folder);
  // One run of the statements taken and one of those refused, each statement on a map of
  // its own (line 2 + 2k its Map From, line 3 + 2k the statement): each statement's
  // messages are told apart by the line they name.
  for (const bool refused : {false, true}) {
    std::string statements = "Open Table \"" + table + "\" As s\n";
    std::vector<std::pair<int, const ViewCase *>> lines;
    for (const ViewCase &c : kCases) {
      if ((c.error[0] != 0) != refused) continue;
      statements += "Map From s\n" + std::string(c.statement) + "\n";
      lines.emplace_back(3 + 2 * static_cast<int>(lines.size()), &c);
    }
    const auto r = RunLauncher("", statements, "", folder);
    std::map<int, std::string> messages = apptest::MessageTextsByLine(r.err);
    for (const auto &[line, c] : lines) {
      SCOPED_TRACE(c->statement);
      EXPECT_EQ(messages[line], c->error);
      messages.erase(line);
    }
    for (const auto &[line, text] : messages) EXPECT_EQ(text, "") << "line " << line;
    EXPECT_EQ(r.status, refused ? 1 : 0);
  }
  // In a projected system in force, the centre is checked in it.
  const auto r = RunLauncher("",
                             "Open Table \"" + table + "\" As s\nMap From s\n"
                             "Set CoordSys Earth Projection 8, 74, \"m\", -93, 0, 0.9996, 500000, 0\n"
                             "Set Map Center (500000, 4000000)\n"
                             "Set Map Center (5e12, 4000000)\n",
                             "", folder);
  EXPECT_EQ(apptest::MessageTexts(r.err), "Error: The center (5e+12, 4e+06) lies outside the bounds of its coordinate system.\n");
}

// A Pan is checked as a Center is: a pan that would move the centre off the map's system
// is refused and leaves the view as it was, so that the workspace saved then opens again;
// one that stays inside is taken (from the Center of the same statement when it has one).
TEST(SetMapViewChecks, APanOffTheMapsSystemIsRefused) {
  const std::string folder = cvtest::FreshFolder("set-map-pan-checks");
  const std::string table = cvtest::CopyFixtureTable("world/countries", folder);
  const auto r = RunLauncher("",
                             "Open Table \"" + table + "\" As c\nMap From c\n"
                             "Set Map Center (10, 20)\n"
                             "Set Map Pan 1e6 Units \"mi\" North\n"
                             "Set Map Pan 1e300 Units \"mi\" East\n"
                             "Set Map Center (10, 80) Pan 1e5 Units \"km\" North\n"
                             "Print Round(ZarareVave(FrontWindow(), 3), 0.001) + \" \" + Round(ZarareVave(FrontWindow(), 4), 0.001)\n"
                             "Set Map Center (170, 0) Pan 100 Units \"mi\" East\n"
                             "Print ZarareVave(FrontWindow(), 3) > 170\n"
                             "Save Workspace As \"" + folder + "/panned.wor\"\n",
                             "", folder);
  const std::string messages = apptest::MessageTexts(r.err);
  std::size_t refusals = 0;
  for (std::size_t at = 0; (at = messages.find("Error: The pan would move the center to (", at)) != std::string::npos; ++at)
    ++refusals;
  EXPECT_EQ(refusals, 3u) << messages;
  EXPECT_EQ(r.out, "10 20\nT\n") << r.err;
  const auto reopened = RunLauncher(folder + "/panned.wor", "Print ZarareVave(FrontWindow(), 3) > 170\n", "", folder);
  EXPECT_EQ(reopened.status, 0) << reopened.err;
  EXPECT_EQ(reopened.out, "T\n") << reopened.err;
}

}  // namespace set_map_view_checks_launcher_test
}  // namespace
