// The ruler window and the ruler tool: distances of measured paths in the map's distance
// unit and method (spherical lengths against GeographicLib's GeodSolve on the system's
// sphere, see scripts/make_ruler_reference.sh; Cartesian lengths in a projected map),
// the tool driven by mouse and key events, the path drawn into the map so that drawing it
// again erases it, and the window's statements and closing rules.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "map_support.h"
#include "windows/map/map_window.h"
#include "platform/graphics/graphics.h"
#include "windows/tool_windows/ruler_window.h"
#include "test_support.h"
#include "windows/tool_windows/tool_windows.h"
#include "windows/registry/window_registry.h"

using namespace maptest;

namespace {

struct Pair {
  double lon1, lat1, lon2, lat2, metres;
};

std::vector<Pair> ReferencePairs() {
  std::ifstream in(std::string(CV_SOURCE_DIR) + "/core/tests/map/data/ruler_distances.txt");
  std::vector<Pair> out;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream s(line);
    Pair p{};
    s >> p.lon1 >> p.lat1 >> p.lon2 >> p.lat2 >> p.metres;
    out.push_back(p);
  }
  return out;
}

std::string Lines(int which) {
  char a[200], b[200];
  cv::GetRulerLines(a, sizeof a, b, sizeof b);
  return which == 0 ? a : b;
}

void Send(cv::FwObject window, unsigned code, int x, int y, std::uintptr_t key = 0) {
  cv::WindowEvent e{};
  e.code = code;
  e.position = (static_cast<std::uint32_t>(y) << 16) | static_cast<std::uint32_t>(x);
  e.param1 = key;
  cv::DispatchWindowEvent(window, &e);
}

cv::DblPoint At(int x, int y) {
  cv::DblPoint p{};
  cv::MapPixelToCoords(FrontMapRecord(), x, y, &p);
  return p;
}

double Km(const cv::DblPoint &a, const cv::DblPoint &b) {
  const cv::MapWindowRecord *map = FrontMapRecord();
  return cv::ComputeDistance(&a, &b, &map->cs, cv::GetMapDistanceUnit(map), cv::CoordSysUnits(&map->cs),
                             map->distanceMethod, nullptr, 1);
}

class Ruler : public ::testing::Test {
 protected:
  void SetUp() override {
    PrepareDrawing();
    OpenFixtureTables();
  }
  void TearDown() override {
    cv::SetCurrentMapTool(0);
    CloseAll();
  }
};

TEST_F(Ruler, SphericalLengthsMatchTheGeodesicReference) {
  ASSERT_EQ(RunStatement("Map From countries"), 1);
  ASSERT_EQ(RunStatement("Set Map Distance Units \"km\""), 1);
  ASSERT_NE(cv::CreateRulerWindow(nullptr), 0);
  cv::RulerWindowRecord *rec = cv::GetRulerRecord();
  const std::vector<Pair> pairs = ReferencePairs();
  ASSERT_EQ(pairs.size(), 8u);
  for (const Pair &p : pairs) {
    cv::RulerStart(FrontMap(), 1);
    cv::DblPoint a{p.lon1, p.lat1}, b{p.lon2, p.lat2};
    ASSERT_EQ(cv::RulerAddPoint(&a, 0), 1);
    ASSERT_EQ(cv::RulerAddPoint(&b, 1), 1);
    EXPECT_NEAR(rec->total, p.metres / 1000, p.metres * 1e-9 + 1e-9) << p.lon1 << " " << p.lat1;
    EXPECT_EQ(rec->current, 0.0);
  }
  // A path of three legs, London - Paris - Berlin - Moscow, in miles.
  ASSERT_EQ(RunStatement("Set Map Distance Units \"mi\""), 1);
  cv::RulerStart(FrontMap(), 1);
  const cv::DblPoint path[] = {{-0.1278, 51.5074}, {2.3522, 48.8566}, {13.4050, 52.5200}, {37.6173, 55.7558}};
  for (int i = 0; i < 4; ++i) ASSERT_EQ(cv::RulerAddPoint(&path[i], i == 3), 1);
  const double miles = (pairs[1].metres + pairs[0].metres + pairs[2].metres) / 1609.344;
  EXPECT_NEAR(rec->total, miles, miles * 1e-6);   // the unit table's mile
  cv::RulerRedraw(cv::GetRulerWindow(), rec, 0);
  EXPECT_EQ(Lines(0).rfind("Distance\t= ", 0), 0u) << Lines(0);
  EXPECT_NE(Lines(0).find(" mi (spherical)"), std::string::npos) << Lines(0);
  EXPECT_EQ(Lines(1).rfind("Total\t= 1", 0), 0u) << Lines(1);   // about 1,758 miles
  EXPECT_NE(Lines(1).find("758.39 mi (spherical)"), std::string::npos) << Lines(1);
  // Without a measured window nothing is added.
  cv::RulerStart(0, 1);
  EXPECT_EQ(cv::RulerAddPoint(&path[0], 0), 0);
  EXPECT_EQ(cv::RulerPointCount(), 0);
}

TEST_F(Ruler, ProjectedMapsMeasureInThePlaneUnlessAskedForSpherical) {
  ASSERT_EQ(RunStatement("Map From states"), 1);
  ASSERT_EQ(RunStatement("Set Map CoordSys Earth Projection 8, 104, \"m\", -93, 0, 0.9996, 500000, 0"), 1);
  ASSERT_EQ(RunStatement("Set Map Distance Units \"km\" Distance Type Cartesian"), 1);
  ASSERT_NE(cv::CreateRulerWindow(nullptr), 0);
  cv::RulerStart(FrontMap(), 1);
  const cv::DblPoint a{500000, 4000000}, b{503000, 4004000}, c{503000, 4010000};
  cv::RulerAddPoint(&a, 0);
  cv::RulerAddPoint(&b, 1);   // 5 km, finished
  cv::RulerAddPoint(&c, 0);   // 6 km in progress
  cv::RulerWindowRecord *rec = cv::GetRulerRecord();
  EXPECT_NEAR(rec->total, 5.0, 1e-9);
  EXPECT_NEAR(rec->current, 6.0, 1e-9);
  cv::RulerRedraw(cv::GetRulerWindow(), rec, 0);
  EXPECT_NE(Lines(0).find("= 6.00 km (cartesian)"), std::string::npos) << Lines(0);
  EXPECT_NE(Lines(1).find("= 11.00 km (cartesian)"), std::string::npos) << Lines(1);
  // Spherical in the same projection: a little longer than in the plane near the
  // central meridian (scale 0.9996 there).
  ASSERT_EQ(RunStatement("Set Map Distance Type Spherical"), 1);
  cv::RulerRedraw(cv::GetRulerWindow(), rec, 0);
  EXPECT_GT(rec->total, 5.0);
  EXPECT_LT(rec->total, 5.01);
  EXPECT_NE(Lines(1).find("(spherical)"), std::string::npos) << Lines(1);
}

TEST_F(Ruler, TheToolMeasuresClickByClickAndDrawsThePathErasably) {
  ASSERT_EQ(RunStatement("Map From states"), 1);
  ASSERT_EQ(RunStatement("Set Map Distance Units \"km\""), 1);
  cv::FwObject map = FrontMap();
  cv::UpdateWindowNow(map);
  cv::FwObject bitmap = cv::GetOffscreenTarget(map);
  ASSERT_NE(bitmap, 0);
  const std::uint32_t onAB = cv::GetDrawPixel(bitmap, 150, 100);
  const std::uint32_t onBC = cv::GetDrawPixel(bitmap, 200, 150);
  // The tool is chosen as a menu command does it.
  ASSERT_EQ(RunStatement("Run Menu Command 1710"), 1);
  cv::FwObject ruler = cv::GetRulerWindow();
  ASSERT_NE(ruler, 0);
  EXPECT_EQ(cv::IsWindowShown(ruler), 0);
  cv::RulerWindowRecord *rec = cv::GetRulerRecord();
  const cv::DblPoint A = At(100, 100), B = At(200, 100), C = At(200, 200);

  Send(map, cv::kEvMouseDown, 100, 100);
  EXPECT_EQ(cv::IsWindowShown(ruler), 1);
  Send(map, cv::kEvMouseUp, 100, 100);
  Send(map, cv::kEvMouseMove, 200, 100);
  // The stretched segment is measured and drawn while the pointer moves.
  EXPECT_NEAR(rec->current, Km(A, B), 1e-9);
  EXPECT_EQ(rec->total, 0.0);
  EXPECT_NE(cv::GetDrawPixel(bitmap, 150, 100), onAB);
  // The window's text follows the measure as the pointer moves: drawn and handed to the
  // screen at each move.
  auto shown = [] { return Lines(0) + "\n" + Lines(1); };
  EXPECT_EQ(shown(), cv::RulerText());
  EXPECT_EQ(Lines(0).find("= 0.00 km"), std::string::npos) << Lines(0);
  Send(map, cv::kEvMouseDown, 200, 100);
  const std::uint32_t copies = cv::GetOffscreenScreenCopies(ruler);
  Send(map, cv::kEvMouseMove, 200, 150);
  EXPECT_GT(cv::GetOffscreenScreenCopies(ruler), copies);
  Send(map, cv::kEvMouseMove, 200, 200);
  EXPECT_NEAR(rec->current, Km(A, B) + Km(B, C), 1e-9);
  EXPECT_EQ(shown(), cv::RulerText());
  Send(map, cv::kEvDoubleClick, 200, 200);
  EXPECT_EQ(shown(), cv::RulerText());
  EXPECT_NE(Lines(0).find("= 0.00 km"), std::string::npos) << Lines(0);
  // The double-click ends the path: everything is in the total.
  EXPECT_EQ(cv::RulerPointCount(), 3);
  EXPECT_NEAR(rec->total, Km(A, B) + Km(B, C), 1e-9);
  EXPECT_EQ(rec->current, 0.0);
  EXPECT_NE(cv::GetDrawPixel(bitmap, 200, 150), onBC);
  // A repaint of the map keeps the path on top.
  cv::PaintMapWindow(map);
  EXPECT_NE(cv::GetDrawPixel(bitmap, 150, 100), onAB);
  EXPECT_NE(cv::GetDrawPixel(bitmap, 200, 150), onBC);
  // Backspace takes the last point off: its segment is erased and the total drops.
  Send(map, cv::kEvKey, 200, 200, 8);
  EXPECT_EQ(cv::RulerPointCount(), 2);
  EXPECT_EQ(cv::GetDrawPixel(bitmap, 200, 150), onBC);
  EXPECT_NE(cv::GetDrawPixel(bitmap, 150, 100), onAB);
  EXPECT_NEAR(rec->total + rec->current, Km(A, B), 1e-9);
  // A new press starts a new measurement and erases the old path.
  Send(map, cv::kEvMouseDown, 300, 50);
  EXPECT_EQ(cv::RulerPointCount(), 1);
  EXPECT_EQ(cv::GetDrawPixel(bitmap, 150, 100), onAB);
  EXPECT_EQ(rec->total, 0.0);
  // Esc ends it where it stands; with the tool left, presses measure nothing.
  Send(map, cv::kEvKey, 300, 50, 27);
  cv::SetCurrentMapTool(0);
  Send(map, cv::kEvMouseDown, 10, 10);
  EXPECT_EQ(cv::RulerPointCount(), 1);
}

// Each step of the tool that draws or erases part of the path hands the map's picture to
// the screen there and then: the screen shows the path as the user clicks it out, not
// only after the map is next drawn anew.
TEST_F(Ruler, ThePathShowsOnTheScreenAsItIsClickedOut) {
  ASSERT_EQ(RunStatement("Map From states"), 1);
  cv::FwObject map = FrontMap();
  cv::UpdateWindowNow(map);
  ASSERT_EQ(RunStatement("Run Menu Command 1710"), 1);
  struct Step {
    const char *what;
    unsigned code;
    int x, y;
    std::uintptr_t key;
  };
  const Step steps[] = {
      {"first press", cv::kEvMouseDown, 100, 100, 0},
      {"stretch", cv::kEvMouseMove, 200, 100, 0},
      {"second press", cv::kEvMouseDown, 200, 100, 0},
      {"stretch again", cv::kEvMouseMove, 200, 200, 0},
      {"double-click", cv::kEvDoubleClick, 200, 200, 0},
      {"Backspace", cv::kEvKey, 200, 200, 8},
      {"a new measurement", cv::kEvMouseDown, 300, 50, 0},
  };
  for (const Step &s : steps) {
    SCOPED_TRACE(s.what);
    const std::uint32_t before = cv::GetOffscreenScreenCopies(map);
    Send(map, s.code, s.x, s.y, s.key);
    if (s.code == cv::kEvMouseDown) Send(map, cv::kEvMouseUp, s.x, s.y);
    EXPECT_GT(cv::GetOffscreenScreenCopies(map), before);
  }
}

TEST_F(Ruler, ClosingHidesAndResetsAndTheRulerFollowsTheMaps) {
  ASSERT_EQ(RunStatement("Map From countries"), 1);
  cv::FwObject first = FrontMap();
  ASSERT_EQ(RunStatement("Open Window Ruler"), 1);
  cv::FwObject ruler = cv::GetRulerWindow();
  ASSERT_NE(ruler, 0);
  EXPECT_EQ(cv::IsWindowShown(ruler), 1);
  cv::RulerWindowRecord *rec = cv::GetRulerRecord();
  EXPECT_EQ(rec->measured, first);
  const cv::DblPoint a{0, 0}, b{10, 0};
  cv::RulerAddPoint(&a, 0);
  cv::RulerAddPoint(&b, 1);
  EXPECT_GT(rec->total, 0.0);
  // Close Window only hides it, and both lines go back to 0.
  ASSERT_EQ(RunStatement("Close Window Ruler"), 1);
  EXPECT_TRUE(cv::IsWindowInList(ruler));
  EXPECT_EQ(cv::IsWindowShown(ruler), 0);
  EXPECT_EQ(cv::RulerPointCount(), 0);
  EXPECT_EQ(rec->total + rec->current, 0.0);
  // The window's own close box does the same.
  ASSERT_EQ(RunStatement("Open Window Ruler"), 1);
  cv::RulerAddPoint(&a, 0);
  cv::RulerAddPoint(&b, 1);
  cv::WindowEvent close{};
  close.code = cv::kEvClose;
  cv::DispatchWindowEvent(ruler, &close);
  EXPECT_EQ(cv::IsWindowShown(ruler), 0);
  EXPECT_EQ(cv::RulerPointCount(), 0);
  EXPECT_EQ(PrintValue("WindowInfo(1007, 3) = 1007"), "T");
  // Another map in front is measured instead; closing it while the first map is
  // still open keeps the ruler shown (measuring the first map, which comes forward
  // again), closing the last map hides it.
  ASSERT_EQ(RunStatement("Open Window Ruler"), 1);
  ASSERT_EQ(RunStatement("Map From states"), 1);
  cv::FwObject second = FrontMap();
  EXPECT_EQ(rec->measured, second);
  ASSERT_EQ(RunStatement("Close Window " + Id(second)), 1);
  EXPECT_EQ(rec->measured, first);
  EXPECT_EQ(cv::IsWindowShown(ruler), 1);
  cv::ActivateAppWindow(first);
  EXPECT_EQ(rec->measured, first);
  ASSERT_EQ(RunStatement("Close Window " + Id(first)), 1);
  EXPECT_EQ(cv::IsWindowShown(ruler), 0);
  EXPECT_EQ(rec->measured, 0);
}

TEST_F(Ruler, WindowStatements) {
  unsigned error = 0;
  EXPECT_EQ(RunStatement("Set Window Ruler Width 3", &error), 0);
  EXPECT_EQ(error, 823u);
  EXPECT_EQ(RunStatement("Set Window Ruler Min", &error), 0);
  EXPECT_EQ(error, 576u);
  ASSERT_EQ(RunStatement("Set Window Ruler Position (1.5, 0.5) Show"), 1);
  EXPECT_EQ(PrintValue("WindowInfo(1007, 1)"), "Ruler");
  EXPECT_EQ(PrintValue("WindowInfo(1007, 6)"), "1.5");
  EXPECT_EQ(PrintValue("WindowInfo(1007, 11)"), "T");
  ASSERT_EQ(RunStatement("Set Window Ruler Hide"), 1);
  EXPECT_EQ(PrintValue("WindowInfo(1007, 11)"), "F");
  EXPECT_EQ(PrintValue("WindowID(1007) = WindowInfo(1007, 13)"), "T");
}

}  // namespace
