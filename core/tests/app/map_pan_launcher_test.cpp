// Set Map Pan on a longitude/latitude map as a user types it: a distance north or south
// moves the centre along the meridian of the map's ellipsoid, to where geod takes it
// (scripts/make_map_pan_reference.sh), not by the map's east-west scale; a Pan in
// degrees moves it by that many degrees, east or north; a distance east keeps going by
// the map's width per distance at its centre. Its scroll bars' arrows and troughs pan it
// along one axis each.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app_support.h"
#include "test_support.h"

namespace {
namespace map_pan_launcher_test {

struct Meridian {
  double latitude = 0, km = 0, after = 0;
};

std::vector<Meridian> ReadMeridianCases() {
  std::ifstream in(std::string(CV_SOURCE_DIR) + "/core/tests/app/data/map_pan.csv");
  std::string line;
  std::getline(in, line);
  std::vector<Meridian> out;
  while (std::getline(in, line)) {
    Meridian m;
    if (std::sscanf(line.c_str(), "%lf,%lf,%lf", &m.latitude, &m.km, &m.after) == 3) out.push_back(m);
  }
  return out;
}

std::string Centre(double x, double y) {
  std::ostringstream s;
  s.precision(12);
  s << "Set Map Window w Center (" << x << ", " << y << ") Zoom 1000 Units \"km\"\n";
  return s.str();
}

const char kPrintCentre[] =
    "Print Format$(ZarareVave(w, 3), \"0.000000\") + \" \" + Format$(ZarareVave(w, 4), \"0.000000\")\n";

struct DegreeCase {
  const char *pan;
  double dx, dy;
};

const DegreeCase kDegreeCases[] = {
    {"Pan 2 Units \"degree\" East", 2, 0},
    {"Pan 1.5 Units \"degree\" West", -1.5, 0},
    {"Pan 3 Units \"degree\" North", 0, 3},
    {"Pan 2 Units \"degree\" East Pan 1 Units \"degree\" South", 2, -1},
};

TEST(MapPan, OnLongitudeLatitudeMapsDistancesAndDegreesMoveAsOnTheEarth) {
  const std::vector<Meridian> meridian = ReadMeridianCases();
  ASSERT_EQ(meridian.size(), 6u);
  const std::string folder = cvtest::FreshFolder("map-pan");
  std::string input = "Open Table \"" + cvtest::FixturePath("world/countries.tab") + "\" As countries\n"
                      "Map From countries\n"
                      "Dim w As Integer\n"
                      "w = FrontWindow()\n";
  for (const Meridian &m : meridian) {
    input += Centre(-100, m.latitude);
    std::ostringstream pan;
    pan << "Set Map Window w Pan " << std::fabs(m.km) << " Units \"km\" " << (m.km > 0 ? "North" : "South") << "\n";
    input += pan.str();
    input += kPrintCentre;
  }
  for (const DegreeCase &c : kDegreeCases) {
    input += Centre(-100, 40);
    input += std::string("Set Map Window w ") + c.pan + "\n";
    input += kPrintCentre;
  }
  // East by a distance: the map's width per distance at its centre.
  input += Centre(-100, 40);
  input += "Set Map Window w Pan 100 Units \"km\" East\n";
  input += kPrintCentre;
  // The map's scroll bars, shown on the map made without them: the right arrow pans east
  // alone; the left arrow back and the trough above the thumb pan north alone.
  input += "Set Window w ScrollBars On\n" + Centre(-100, 40) + "@scroll horizontal right\n";
  input += kPrintCentre;
  input += "@scroll horizontal left\n@scroll vertical page-up\n";
  input += kPrintCentre;
  const auto r = apptest::RunLauncher("", input, "", folder);
  EXPECT_EQ(r.status, 0) << r.err;
  std::istringstream out(r.out);
  for (const Meridian &m : meridian) {
    SCOPED_TRACE(std::to_string(m.latitude) + " " + std::to_string(m.km) + " km");
    double x = 0, y = 0;
    ASSERT_TRUE(out >> x >> y) << r.out;
    EXPECT_NEAR(x, -100, 1e-6);
    EXPECT_NEAR(y, m.after, 2e-6);
  }
  for (const DegreeCase &c : kDegreeCases) {
    SCOPED_TRACE(c.pan);
    double x = 0, y = 0;
    ASSERT_TRUE(out >> x >> y) << r.out;
    EXPECT_NEAR(x, -100 + c.dx, 1e-6);
    EXPECT_NEAR(y, 40 + c.dy, 1e-6);
  }
  double x = 0, y = 0;
  ASSERT_TRUE(out >> x >> y) << r.out;
  // 100 km along the parallel of 40 degrees on the sphere of the map's distances.
  EXPECT_NEAR(x, -100 + 100 / (6370.997 * M_PI / 180 * std::cos(40 * M_PI / 180)), 2e-3);
  EXPECT_NEAR(y, 40, 1e-6);
  ASSERT_TRUE(out >> x >> y) << r.out;
  EXPECT_GT(x, -100 + 0.5);  // a tenth of the window of 1000 km
  EXPECT_NEAR(y, 40, 1e-6);
  ASSERT_TRUE(out >> x >> y) << r.out;
  EXPECT_NEAR(x, -100, 1e-6);
  EXPECT_GT(y, 40 + 2);  // nine tenths of it
}

}  // namespace map_pan_launcher_test
}  // namespace
