// The statements that recreate a 3D window: WindowInfo(w, 15) run again gives a window whose
// own statements are the same text (camera, light, resolution, scale, background and units
// of Set Map3D included); a saved workspace and a window copy pasted bring the window back.
// Set Map3D's camera turns add up, and its light colour splits into red, green and blue.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <regex>
#include <string>
#include <vector>

#include "foundation/error_stack.h"
#include "foundation/message_ids.h"
#include "language/interpreter/interpreter.h"
#include "map3d_support.h"
#include "windows/map3d/map3d_window.h"
#include "test_support.h"
#include "windows/registry/window_registry.h"
#include "windows/workspace_writer.h"

namespace {
namespace map3d_statements_test {

class Map3DStatements : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string why;
    if (!map3dtest::UseTestDisplay(&why)) FAIL() << why;
    map3dtest::PrepareDrawing();
    folder_ = cvtest::FreshFolder("map3d-statements");
  }
  void TearDown() override {
    cv::CloseAllAppWindows();
    map3dtest::Run("Close All");
  }
  // A prism map of four squares and a 3D map of the heights grid, both from maps in front.
  void MakeGrid() {
    for (const char *f : {"heights.asc", "heights.prj"})
      cvtest::WriteWhole(folder_ + "/" + f, cvtest::ReadWhole(std::string(CV_SOURCE_DIR) + "/core/tests/rasters/data/grid/" + f));
    ASSERT_EQ(map3dtest::Run("Register Table \"" + folder_ + "/heights.asc\" Type \"GRID\" Into \"" + folder_ + "/heights.tab\""), 1)
        << map3dtest::LastErrorText();
    ASSERT_EQ(map3dtest::Run("Open Table \"" + folder_ + "/heights.tab\" As heights"), 1) << map3dtest::LastErrorText();
    ASSERT_EQ(map3dtest::Run("Map From heights"), 1);
  }
  std::string folder_;
};

std::string StatementsOf(cv::FwObject w) {
  std::string text;
  EXPECT_EQ(cv::Map3DWindowStatementsText(w, true, &text), 1);
  return text;
}

// The text with its numbers to ten digits: the camera's view-up vector comes back from the
// rendering library normalised again, which may move its last bit.
std::string Rounded(const std::string &text) {
  std::string out;
  for (std::size_t i = 0; i < text.size();) {
    const char ch = text[i];
    if ((ch >= '0' && ch <= '9') || (ch == '-' && i + 1 < text.size() && text[i + 1] >= '0' && text[i + 1] <= '9')) {
      char *end = nullptr;
      const double v = std::strtod(text.c_str() + i, &end);
      char b[40];
      std::snprintf(b, sizeof b, "%.10g", std::fabs(v) < 1e-12 ? 0.0 : v);
      out += b;
      i = static_cast<std::size_t>(end - text.c_str());
    } else {
      out += ch;
      ++i;
    }
  }
  return out;
}

struct RoundTripCase {
  const char *what;
  bool grid;
  const char *create;
  const char *change;   // a Set Map3D on the window made (empty none)
};

TEST_F(Map3DStatements, WindowInfoTextMakesTheSameWindowAgain) {
  const RoundTripCase cases[] = {
      {"a prism map as made", false, "Create PrismMap From Window FrontWindow() blocks With v * 2", ""},
      {"a prism map turned, lit and scaled", false, "Create PrismMap From Window FrontWindow() blocks With v",
       "Set Map3D Window FrontWindow() Camera Pitch 10 Yaw 5 Zoom 1.5 Light Position (10, 20, 3000) Color 255 "
       "Background 1234567 Scale 2.5"},
      {"a 3D map with resolution and units", true,
       "Create Map3D From Window FrontWindow() Resolution (3, 3) Units \"ft\" Scale 2000", ""},
      {"a 3D map moved to a camera", true, "Create Map3D From Window FrontWindow()",
       "Set Map3D Window FrontWindow() Camera Position (11, 40, 3) FocalPoint (11.5, 46, 0) "
       "Orientation (0, 0, 1, 0, 0, 0, 0, 0) Resolution (4, 2)"},
      {"a 3D map made without a resolution", true, "Create Map3D From Window FrontWindow() Scale 3", ""},
  };
  int made = 0;
  for (const RoundTripCase &c : cases) {
    SCOPED_TRACE(c.what);
    if (c.grid) {
      MakeGrid();
    } else {
      // The same name each time in a folder of its own: the statements name the table.
      const std::string folder = folder_ + "/" + std::to_string(++made);
      std::filesystem::create_directories(folder);
      map3dtest::MakeSquares(folder, "blocks", {{0, 0, 50, 10, "a"}, {100, 0, 50, 30, "b"}});
    }
    ASSERT_EQ(map3dtest::Run(c.create), 1) << map3dtest::LastErrorText();
    cv::FwObject first = map3dtest::Front3D();
    ASSERT_NE(first, 0);
    if (c.change[0]) { ASSERT_EQ(map3dtest::Run(c.change), 1) << map3dtest::LastErrorText(); }
    const std::string text = StatementsOf(first);
    // A 3D map made without a Resolution clause samples every cell; its statements say so by
    // leaving the clause out rather than by writing the "every cell" mark as a number.
    if (c.grid) { EXPECT_EQ(text.find("2147483647"), std::string::npos) << text; }
    if (c.grid && !std::strstr(c.create, "Resolution") && !std::strstr(c.change, "Resolution")) {
      EXPECT_EQ(text.find("Resolution"), std::string::npos) << text;
    }
    double p1[3], f1[3], u1[3];
    ASSERT_EQ(cv::GetMap3DCamera(first, p1, f1, u1), 1);
    cv::CloseAppWindow(first);
    ASSERT_EQ(map3dtest::Count3D(), 0);
    ASSERT_EQ(map3dtest::Run(text), 1) << map3dtest::LastErrorText() << "\n" << text;
    cv::FwObject second = map3dtest::Front3D();
    ASSERT_NE(second, 0);
    EXPECT_EQ(Rounded(StatementsOf(second)), Rounded(text));
    double p2[3], f2[3], u2[3];
    ASSERT_EQ(cv::GetMap3DCamera(second, p2, f2, u2), 1);
    for (int k = 0; k < 3; ++k) {
      EXPECT_NEAR(p2[k], p1[k], 1e-6 * (1 + std::fabs(p1[k])));
      EXPECT_NEAR(f2[k], f1[k], 1e-6 * (1 + std::fabs(f1[k])));
    }
    cv::CloseAllAppWindows();
    map3dtest::Run("Close All");
  }
}

TEST_F(Map3DStatements, WorkspaceAndWindowCopyBringTheWindowBack) {
  map3dtest::MakeSquares(folder_, "blocks", {{0, 0, 50, 10, "a"}, {100, 0, 50, 30, "b"}});
  ASSERT_EQ(map3dtest::Run("Create PrismMap From Window FrontWindow() blocks With v Scale 4"), 1)
      << map3dtest::LastErrorText();
  const std::string text = StatementsOf(map3dtest::Front3D());
  // The copy: Copy with the window in front, then Paste.
  ASSERT_EQ(map3dtest::Run("Run Menu Command 203"), 1) << map3dtest::LastErrorText();
  cv::ClearErrors();
  ASSERT_EQ(cv::PasteWindowWorkspace(), 1);
  EXPECT_EQ(map3dtest::Count3D(), 2);
  EXPECT_EQ(StatementsOf(map3dtest::Front3D()), text);
  // The workspace.
  const std::string wor = folder_ + "/scene.wor";
  ASSERT_EQ(map3dtest::Run("Save Workspace As \"" + wor + "\""), 1) << map3dtest::LastErrorText();
  cv::CloseAllAppWindows();
  ASSERT_EQ(map3dtest::Run("Close All"), 1);
  ASSERT_EQ(map3dtest::Run("Run Application \"" + wor + "\""), 1) << map3dtest::LastErrorText() << "\n"
                                                                      << cvtest::ReadWhole(wor);
  EXPECT_EQ(map3dtest::Count3D(), 2);
  EXPECT_EQ(StatementsOf(map3dtest::Front3D()), text);
}

// A map whose statements are longer than one expression holds (a theme of a value for each of
// many squares) comes back from the workspace with the rest: the text goes through a string
// variable, not cut off in the middle of a quoted piece.
TEST_F(Map3DStatements, AWorkspaceBringsBackA3DWindowOverALongMap) {
  std::vector<std::string> names;
  std::vector<map3dtest::Square> squares;
  for (int i = 0; i < 90; ++i) names.push_back("square no " + std::to_string(i));
  for (int i = 0; i < 90; ++i)
    squares.push_back({(i % 10) * 100.0 - 500, (i / 10) * 100.0 - 500, 50, 10.0 + i, names[i].c_str()});
  map3dtest::MakeSquares(folder_, "blocks", squares);
  std::string shade = "Shade 1 With label Values";
  for (int i = 0; i < 90; ++i)
    shade += std::string(i ? "," : "") + " \"" + names[i] + "\" Brush (2," + std::to_string(i * 1000) + ",16777215)";
  ASSERT_EQ(map3dtest::Run(shade), 1) << map3dtest::LastErrorText();
  ASSERT_EQ(map3dtest::Run("Create PrismMap From Window FrontWindow() blocks With v Scale 4"), 1)
      << map3dtest::LastErrorText();
  const std::string text = StatementsOf(map3dtest::Front3D());
  const std::string wor = folder_ + "/long.wor";
  ASSERT_EQ(map3dtest::Run("Save Workspace As \"" + wor + "\""), 1) << map3dtest::LastErrorText();
  cv::CloseAllAppWindows();
  ASSERT_EQ(map3dtest::Run("Close All"), 1);
  ASSERT_EQ(map3dtest::Run("Run Application \"" + wor + "\""), 1) << map3dtest::LastErrorText();
  ASSERT_EQ(map3dtest::Count3D(), 1);
  // The same text but for the variable's name, which the window's number makes.
  const std::regex variable("WorkspaceMapString[0-9]+");
  EXPECT_EQ(std::regex_replace(StatementsOf(map3dtest::Front3D()), variable, "v"), std::regex_replace(text, variable, "v"));
}

TEST_F(Map3DStatements, CameraTurnsAddUpAndTheLightColourSplits) {
  map3dtest::MakeSquares(folder_, "blocks", {{0, 0, 50, 10, "a"}});
  ASSERT_EQ(map3dtest::Run("Create PrismMap From Window FrontWindow() blocks With v Camera Position (25, -500, 300) "
                           "FocalPoint (25, 25, 0) Orientation (0, 0, 1, 0, 0, 0, 0, 0)"),
            1)
      << map3dtest::LastErrorText();
  cv::FwObject w = map3dtest::Front3D();
  auto angleTo = [&](const double a[3], const double b[3]) {
    const double dot = a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
    const double la = std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]);
    const double lb = std::sqrt(b[0] * b[0] + b[1] * b[1] + b[2] * b[2]);
    return std::acos(std::max(-1.0, std::min(1.0, dot / (la * lb)))) * 180 / M_PI;
  };
  const std::string start =
      "Set Map3D Window FrontWindow() Camera Position (25, -500, 300) FocalPoint (25, 25, 0) "
      "Orientation (0, 0, 1, 0, 0, 0, 0, 0)";
  // Each turn starts where the camera is: two of 10 degrees are one of 20.
  for (const char *turn : {"Pitch", "Yaw", "Elevation"}) {
    SCOPED_TRACE(turn);
    ASSERT_EQ(map3dtest::Run(start), 1);
    ASSERT_EQ(map3dtest::Run(std::string("Set Map3D Window FrontWindow() Camera ") + turn + " 20"), 1);
    double pa[3], fa[3], ua[3];
    ASSERT_EQ(cv::GetMap3DCamera(w, pa, fa, ua), 1);
    ASSERT_EQ(map3dtest::Run(start), 1);
    ASSERT_EQ(map3dtest::Run(std::string("Set Map3D Window FrontWindow() Camera ") + turn + " 10"), 1);
    ASSERT_EQ(map3dtest::Run(std::string("Set Map3D Window FrontWindow() Camera ") + turn + " 10"), 1);
    double pb[3], fb[3], ub[3];
    ASSERT_EQ(cv::GetMap3DCamera(w, pb, fb, ub), 1);
    const double da[3] = {fa[0] - pa[0], fa[1] - pa[1], fa[2] - pa[2]};
    const double db[3] = {fb[0] - pb[0], fb[1] - pb[1], fb[2] - pb[2]};
    EXPECT_NEAR(angleTo(da, db), 0, 1e-4);
    const double d0[3] = {25 - 25, 25 + 500, 0 - 300};
    EXPECT_GT(angleTo(d0, db), 1);
  }
  double p1[3], f1[3], u1[3];
  ASSERT_EQ(cv::GetMap3DCamera(w, p1, f1, u1), 1);
  const double d1[3] = {f1[0] - p1[0], f1[1] - p1[1], f1[2] - p1[2]};
  // Zoom is a dolly: the distance to the focal point shrinks by the factor.
  ASSERT_EQ(map3dtest::Run("Set Map3D Window FrontWindow() Camera Zoom 2"), 1);
  double p2[3], f2[3], u2[3];
  ASSERT_EQ(cv::GetMap3DCamera(w, p2, f2, u2), 1);
  const double d2[3] = {f2[0] - p2[0], f2[1] - p2[1], f2[2] - p2[2]};
  auto len = [](const double v[3]) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); };
  EXPECT_NEAR(len(d2), len(d1) / 2, 1e-6 * len(d1));
  ASSERT_EQ(map3dtest::Run("Set Map3D Window FrontWindow() Light Color 255"), 1);
  EXPECT_NE(StatementsOf(w).find("Color 255\n"), std::string::npos) << StatementsOf(w);
  // A camera standing on its focal point looks nowhere, and a view-up of no length or along
  // the line of sight tells no up: refused, the camera kept.
  ASSERT_EQ(map3dtest::Run(start), 1);
  double pk[3], fk[3], uk[3];
  ASSERT_EQ(cv::GetMap3DCamera(w, pk, fk, uk), 1);
  for (const char *degenerate : {"Camera Position (25, 25, 0)", "Camera FocalPoint (25, -500, 300)",
                                 "Camera Pitch 10 Position (1, 1, 1) FocalPoint (1, 1, 1)",
                                 "Camera Orientation (0, 0, 0, 0, 0, 0, 0, 0)",
                                 "Camera Orientation (0, 525, -300, 0, 0, 0, 0, 0)",
                                 "Camera Position (25, 25, 300) Orientation (0, 0, 1, 0, 0, 0, 0, 0)"}) {
    SCOPED_TRACE(degenerate);
    unsigned error = 0;
    EXPECT_EQ(map3dtest::Run(std::string("Set Map3D Window FrontWindow() ") + degenerate, &error), 0);
    EXPECT_EQ(error, static_cast<unsigned>(cv::kMsgValueOutOfRange));
    double pn[3], fn[3], un[3];
    ASSERT_EQ(cv::GetMap3DCamera(w, pn, fn, un), 1);
    for (int k = 0; k < 3; ++k) {
      EXPECT_DOUBLE_EQ(pn[k], pk[k]);
      EXPECT_DOUBLE_EQ(fn[k], fk[k]);
      EXPECT_DOUBLE_EQ(un[k], uk[k]);
    }
  }
  // In compile mode nothing is looked up: no window is needed.
  cv::CloseAllAppWindows();
  EXPECT_EQ(map3dtest::Run("Create PrismMap 1 With v"), 0);
}

}  // namespace map3d_statements_test
}  // namespace

namespace {
namespace map3d_statements_test {

int CountMaps() {
  int n = 0;
  cv::WindowCursor cursor;
  while (cv::AppWindowRecord *r = cv::NextWindowRecord(&cursor)) n += r->type == cv::kWinMap && !r->closing;
  return n;
}

// Refresh draws the textures again from the map the window keeps the statements of: the
// map those statements make goes again, and the surfaces keep their heights.
TEST_F(Map3DStatements, RefreshRedrawsTheTexturesAndLeavesNoMapBehind) {
  MakeGrid();
  ASSERT_EQ(map3dtest::Run("Create Map3D From Window FrontWindow()"), 1) << map3dtest::LastErrorText();
  cv::FwObject grid = map3dtest::Front3D();
  map3dtest::MakeSquares(folder_, "blocks", {{0, 0, 50, 10, "a"}, {100, 0, 50, 30, "b"}});
  ASSERT_EQ(map3dtest::Run("Create PrismMap From Window FrontWindow() blocks With v"), 1) << map3dtest::LastErrorText();
  cv::FwObject prisms = map3dtest::Front3D();
  const int maps = CountMaps();
  for (cv::FwObject w : {grid, prisms}) {
    ASSERT_EQ(map3dtest::Run("Set Map3D Window " + std::to_string(static_cast<long>(w)) + " Refresh"), 1)
        << map3dtest::LastErrorText();
    EXPECT_EQ(CountMaps(), maps);
  }
  double z = 0;
  int row = 0;
  ASSERT_TRUE(map3dtest::PickFromAbove(prisms, 125, 25, &z, &row));
  EXPECT_EQ(row, 2);
  EXPECT_NEAR(z, 30, 1e-2);
  ASSERT_TRUE(map3dtest::PickFromAbove(grid, 10.5, 47, &z, &row, 20));
  EXPECT_NEAR(z, 12 * 2.5 / 9 * 0.25, 1e-4);
}

}  // namespace map3d_statements_test
}  // namespace
