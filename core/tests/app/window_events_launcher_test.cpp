// Layouts, cartographic legends, graphs and 3D windows worked through event lines of a batch
// run: a frame of a layout or of a legend dragged moves as far as the pointer, as Create
// Frame or Alter Cartographic Frame puts it; a bar of a graph linked to the selection picks
// its row as Select does, and a title dragged stands where Set Graph Frame puts it; the 3D
// window's tools turn, pan, zoom and pick, and its camera then is the one Set Map3D gives.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "app_support.h"
#include "test_support.h"

namespace {
namespace window_events_launcher_test {

struct Session {
  std::string dir, table;
  explicit Session(const char *name) : dir(cvtest::FreshFolder(name)), table(cvtest::CopyFixtureTable("us/states", dir)) {}

  apptest::ProcessResult Run(const std::string &lines, const std::string &env = "") const {
    return apptest::RunLauncher("-nosplash", "Open Table \"" + table + "\" As states\n" + lines,
                                "HOME='" + dir + "/home' " + env, dir);
  }

  // The events and the statements: both runs print the same and save the same picture
  // (save: the Save Window statement, "@" standing for the file).
  void ExpectSame(const std::string &what, const std::string &events, const std::string &statements,
                  const std::string &save, const std::string &env = "") const {
    auto saving = [&](const std::string &file) {
      std::string statement = save;
      statement.replace(statement.find('@'), 1, "\"" + dir + "/" + file + "\"");
      return statement + "\n";
    };
    const auto a = Run(events + saving("events.png"), env);
    ExpectSameAsEvents(what, a, statements + saving("statements.png"), env);
  }
  // The same for an events run already made (its picture saved as events.png): the
  // statements' run (its picture saved as statements.png) prints and saves the same.
  void ExpectSameAsEvents(const std::string &what, const apptest::ProcessResult &a, const std::string &statements,
                          const std::string &env = "") const {
    const auto b = Run(statements, env);
    EXPECT_EQ(a.status, 0) << what << ": " << a.err;
    EXPECT_EQ(b.status, 0) << what << ": " << b.err;
    EXPECT_EQ(a.out, b.out) << what;
    const std::string pa = cvtest::ReadWhole(dir + "/events.png"), pb = cvtest::ReadWhole(dir + "/statements.png");
    EXPECT_FALSE(pa.empty()) << what;
    EXPECT_TRUE(pa == pb) << what << ": the pictures differ";
  }
};

// A layout at 100 per cent, centred on (4, 4) inches, without rulers: an inch is 96 pixels
// and the page's point (4, 4) is the window's middle (267, 378).
TEST(WindowEvents, ALayoutFrameDraggedMovesAsFarAsThePointer) {
  const Session s("layout_events");
  const std::string layout = "Map From states\nDim m As Integer\nm = FrontWindow()\nLayout\nDim l As Integer\n"
                             "l = FrontWindow()\nSet CoordSys Layout Units \"in\"\n"
                             "Set Layout Window l Ruler Off Center (4, 4) Zoom 100\n";
  const std::string look = "Fetch First From Layout1\nPrint ObjectGeography(Layout1.obj, 1) + \" \" + "
                           "ObjectGeography(Layout1.obj, 2) + \" \" + ObjectGeography(Layout1.obj, 3) + \" \" + "
                           "ObjectGeography(Layout1.obj, 4)\n";
  s.ExpectSame("frame moved",
               layout + "Create Frame Into Window l (1, 1) (5, 4) From Window m\n@drag 300 300 396 348\n@click 500 700\n" + look,
               layout + "Create Frame Into Window l (2, 1.5) (6, 4.5) From Window m\n" + look,
               "Save Window l As @ Type \"PNG\" Resolution 72");
}

// The zoom tools and the wheel in the same layout: a box dragged with the zoom-in tool
// fills the window (534 pixels wide, the box 100 pixels: 534 per cent, centred on the box's
// middle), the zoom-out tool's box takes the whole view back into it, and each notch of
// the wheel doubles (forward) or halves (back) the zoom about the view's centre.
TEST(WindowEvents, TheZoomToolsBoxAndTheWheelZoomALayout) {
  const Session s("layout_zoom_events");
  const std::string view = "Print Mid$(WindowInfo(l, 15), InStr(1, WindowInfo(l, 15), \"Zoom\"), 60)\n";
  const auto r = s.Run("Map From states\nLayout\nDim l As Integer\nl = FrontWindow()\nSet CoordSys Layout Units \"in\"\n"
                       "Set Layout Window l Ruler Off Center (4, 4) Zoom 100\n"
                       "Run Menu Command 1705\n@press 200 300\n@move 230 320\n@move 270 360\n@move 300 400\n"
                       "@release 300 400\n" + view +
                       "Run Menu Command 1706\n@press 200 300\n@move 250 350\n@move 300 400\n@release 300 400\n" +
                       view +
                       "Set Layout Window l Center (4, 4) Zoom 100\n@wheel 2 267 378\n" + view + "@wheel -1 100 100\n" +
                       view);
  ASSERT_EQ(r.status, 0) << r.err;
  struct View {
    double zoom, x, y;
  } expected[] = {
      {534, 4 - 17 / 96.0, 4 - 28 / 96.0},   // the box's middle, pixel (250, 350)
      {100, -1, -1},                          // the centre is kept on the page
      {400, 4, 4},
      {200, 4, 4},
  };
  std::size_t at = 0;
  for (const View &e : expected) {
    at = r.out.find("Zoom ", at);
    ASSERT_NE(at, std::string::npos) << r.out;
    const std::string line = r.out.substr(at, r.out.find('\n', at) - at);
    at += 5;
    View got{0, 0, 0};
    ASSERT_EQ(std::sscanf(line.c_str(), "Zoom %lf Center (%lf,%lf)", &got.zoom, &got.x, &got.y), 3) << line;
    EXPECT_NEAR(got.zoom, e.zoom, 0.01) << line;
    if (e.x >= 0) {
      EXPECT_NEAR(got.x, e.x, 0.002) << line;
      EXPECT_NEAR(got.y, e.y, 0.002) << line;
    }
  }
}

TEST(WindowEvents, ALegendFrameDraggedMovesAsAlterCartographicFramePutsIt) {
  const Session s("legend_events");
  const std::string legend = "Map From states\nCreate Cartographic Legend From Window FrontWindow() Frame From Layer 1 "
                             "Title \"States\"\nDim g As Integer\ng = FrontWindow()\n";
  const std::string look = "Print LegendFrameInfo(g, 1, 4) + \" \" + LegendFrameInfo(g, 1, 5) + \" \" + LegendInfo(g, 2)\n";
  s.ExpectSame("frame moved", legend + "@drag 30 20 70 40\n" + look,
               legend + "Alter Cartographic Frame Window g Id 1 Position (30 + 40 / 96, 570 - 20 / 96)\n" + look,
               "Save Window g As @ Type \"PNG\"");
}

// A graph made with a column template and linked to the selection: its bars stand for the
// rows of the large states (Alaska from x = 105 to 158, California from 212 to 267).
TEST(WindowEvents, GraphItemsArePickedAndMovedAsTheStatementsDoIt) {
  const Session s("graph_events");
  const std::string templates = std::string(CV_BINARY_DIR) + "/share/corvane/GraphTemplates/Column/Clustered.3tf";
  const std::string graph = "Select * From states Where area_sqdeg > 40 Into large\n"
                            "Graph name, area_sqdeg From large Using \"" + templates + "\" Link Selection\n"
                            "Set Graph Title \"Large\"\nRun Menu Command 304\n";
  const std::string save = "Save Window FrontWindow() As @ Type \"PNG\"";
  s.ExpectSame("bars picked", graph + "@click 130 200\n@click 240 290 Shift\nPrint SelectionInfo(3)\n",
               graph + "Select * From states Where name = \"Alaska\" Or name = \"California\"\nPrint SelectionInfo(3)\n",
               save);

  // The title dragged down stands where the chart's template keeps it: the statement that
  // puts it there gives the same graph.
  const auto moved = s.Run(graph + "@drag 245 20 245 320\nSave Workspace As \"" + s.dir + "/g.wor\"\n");
  ASSERT_EQ(moved.status, 0) << moved.err;
  const std::string chart = cvtest::ReadWhole(s.dir + "/g, large Graph.3tf");
  const std::size_t at = chart.find("Frame Title (");
  ASSERT_NE(at, std::string::npos) << chart;
  const std::string frame = chart.substr(at, chart.find('\n', at) - at);
  s.ExpectSame("title moved", graph + "@drag 245 20 245 320\n", graph + "Set Graph " + frame + "\n", save);
  // Where it went: below the middle of the window (world units 0..20000 from the bottom).
  std::istringstream numbers(frame.substr(frame.find('(') + 1));
  double x1 = 0, y1 = 0;
  char comma = 0;
  numbers >> x1 >> comma >> y1;
  EXPECT_LT(y1, 10000) << frame;
}

// The 3D window of the states' prisms: its camera as Set Map3D writes it back.
struct Camera {
  double p[3] = {0, 0, 0}, f[3] = {0, 0, 0};
  std::string clause;  // "Camera Position (...) FocalPoint (...) Orientation (...)"
};

Camera CameraOf(const std::string &out, int which) {
  Camera c;
  std::size_t at = 0;
  for (int i = 0; i <= which; ++i) {
    at = out.find("Camera Position (", i ? at + 1 : 0);
    if (at == std::string::npos) return c;
  }
  c.clause = out.substr(at, out.find('\n', at) - at);
  std::sscanf(c.clause.c_str(), "Camera Position (%lf, %lf, %lf) FocalPoint (%lf, %lf, %lf)", &c.p[0], &c.p[1], &c.p[2],
              &c.f[0], &c.f[1], &c.f[2]);
  return c;
}

double Distance(const Camera &c) {
  return std::sqrt(std::pow(c.p[0] - c.f[0], 2) + std::pow(c.p[1] - c.f[1], 2) + std::pow(c.p[2] - c.f[2], 2));
}

TEST(WindowEvents, ThreeDToolsTurnPanDollyAndPick) {
  const char *display = std::getenv("CV_TEST_DISPLAY");
  ASSERT_TRUE(display && display[0]) << "no test display: start one with scripts/servers/xvfb.sh";
  const Session s("map3d_events");
  const std::string env = "MESA_SHADER_CACHE_DISABLE=true DISPLAY='" + std::string(display) + "'";
  // The camera high over Utah, looking straight down.
  const std::string prisms =
      "Map From states\nCreate PrismMap From Window FrontWindow() states With area_sqdeg\nDim w As Integer\n"
      "w = FrontWindow()\nSet CoordSys Table states\n"
      "Select CentroidX(obj) \"x\", CentroidY(obj) \"y\" From states Where name = \"Utah\" Into u\n"
      "Set Map3D Window w Camera Position (u.x, u.y, 5000000) FocalPoint (u.x, u.y, 0) Orientation (0, 1, 0, 0, 0, 0, 0, 0)\n"
      "Run Menu Command 304\n";
  const std::string camera = "Print \"camera:\"\nPrint WindowInfo(w, 15)\n";
  const struct {
    const char *what;
    std::string events;
  } cases[] = {
      {"turned", "Run Menu Command 1701\n@drag 300 200 340 200\n"},
      {"panned", "Run Menu Command 1702\n@drag 300 200 260 200\n"},
      {"zoomed", "Run Menu Command 1705\n@click 300 200\n"},
  };
  auto saving = [&](const std::string &file) { return "Save Window w As \"" + s.dir + "/" + file + ".png\" Type \"PNG\"\n"; };
  for (const auto &c : cases) {
    // One run of the events reads the camera before and after them and saves the picture
    // they left.
    const auto r = s.Run(prisms + camera + c.events + camera + saving("events"), env);
    ASSERT_EQ(r.status, 0) << c.what << ": " << r.err;
    const Camera before = CameraOf(r.out, 0), after = CameraOf(r.out, 1);
    ASSERT_FALSE(after.clause.empty()) << c.what << ": " << r.out;
    const std::string what = c.what;
    if (what == "turned") {
      // A quarter of a degree a pixel, about the focal point.
      EXPECT_NEAR(Distance(after), Distance(before), 1e-6 * Distance(before));
      const double h[3] = {before.p[0] - before.f[0], before.p[1] - before.f[1], before.p[2] - before.f[2]};
      const double k[3] = {after.p[0] - after.f[0], after.p[1] - after.f[1], after.p[2] - after.f[2]};
      const double cosine = (h[0] * k[0] + h[1] * k[1] + h[2] * k[2]) / (Distance(before) * Distance(after));
      EXPECT_NEAR(std::acos(cosine) * 180 / M_PI, 10, 1e-6);
    } else if (what == "panned") {
      for (int i = 0; i < 3; ++i) EXPECT_NEAR(after.p[i] - before.p[i], after.f[i] - before.f[i], 1e-3);
      EXPECT_GT(std::abs(after.f[0] - before.f[0]), 1);
    } else {
      // A click of the zoom-in tool: the point comes to the middle, 4/3 closer.
      EXPECT_NEAR(Distance(after), Distance(before) / 1.333, 1e-6 * Distance(before));
      EXPECT_GT(std::abs(after.f[0] - before.f[0]) + std::abs(after.f[1] - before.f[1]), 1);
    }
    // The camera the events left is one Set Map3D gives: the statements print what the
    // events' run printed up to its second look at the camera, and save the same picture.
    apptest::ProcessResult events = r;
    events.out.erase(events.out.rfind("camera:\n"));
    s.ExpectSameAsEvents(c.what, events,
                         prisms + camera + "Set Map3D Window w " + after.clause + "\n" + saving("statements"), env);
  }
  // The pick tool selects the row of the prism under the click, as Select does.
  s.ExpectSame("picked", prisms + "Run Menu Command 1707\n@click 320 240\nPrint SelectionInfo(3)\n",
               prisms + "Select * From states Where name = \"Utah\"\nPrint SelectionInfo(3)\n", "Save Window w As @ Type \"PNG\"",
               env);
}

}  // namespace window_events_launcher_test
}  // namespace
