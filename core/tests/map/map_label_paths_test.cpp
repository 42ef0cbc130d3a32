// Labels that follow their lines (Follow Path) and labels of objects the view shows only in
// part (PartialSegments), as a user sets them with Set Map Layer ... Label.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "coordsys/display_transform.h"
#include "windows/map/label_placement.h"
#include "map_support.h"
#include "windows/map/map_window.h"
#include "platform/graphics/graphics.h"
#include "test_support.h"
#include "windows/registry/window_registry.h"

using namespace maptest;

namespace {

class MapLabelPaths : public ::testing::Test {
 protected:
  void SetUp() override {
    PrepareDrawing();
    OpenFixtureTables();
  }
  void TearDown() override { CloseAll(); }

  // A table of named polylines (lon/lat) in the test's folder, shown in a 6 x 4 inch map.
  void MakeRivers(const std::vector<std::pair<std::string, std::vector<std::pair<double, double>>>> &rivers) {
    const std::string folder = cvtest::FreshFolder("label_paths");
    RunStatement("Dim labelPathLine As Object");   // kept from an earlier test when there was one
    ASSERT_EQ(RunStatement("Create Table rivers (name Char(40)) File \"" + folder + "/rivers.tab\""), 1);
    ASSERT_EQ(RunStatement("Create Map For rivers CoordSys Earth Projection 1, 104"), 1);
    for (const auto &[name, nodes] : rivers) {
      std::string create = "Create Pline Into Variable labelPathLine " + std::to_string(nodes.size());
      for (const auto &[x, y] : nodes)
        create += " (" + std::to_string(x) + ", " + std::to_string(y) + ")";
      ASSERT_EQ(RunStatement(create), 1) << create;
      ASSERT_EQ(RunStatement("Insert Into rivers (name, obj) Values (\"" + name + "\", labelPathLine)"), 1);
    }
    ASSERT_EQ(RunStatement("Commit Table rivers"), 1);
    ASSERT_EQ(RunStatement("Map From rivers Width 6 Units \"in\" Height 4 Units \"in\""), 1);
  }
};

const std::vector<cv::PlacedLabel> &LabelPathsShown() {
  static const std::vector<cv::PlacedLabel> none;
  const std::vector<cv::PlacedLabel> *labels = cv::GetPlacedLabels(FrontMapRecord(), true);
  return labels ? *labels : none;
}

std::set<std::string> LabelPathsTexts() {
  std::set<std::string> texts;
  for (const auto &l : LabelPathsShown()) texts.insert(l.text);
  return texts;
}

std::vector<std::pair<double, double>> LabelPathsMeander(double x0, double x1, double y, double amplitude,
                                                         double period, int nodes) {
  std::vector<std::pair<double, double>> out;
  for (int i = 0; i < nodes; ++i) {
    const double x = x0 + (x1 - x0) * i / (nodes - 1);
    out.emplace_back(x, y + amplitude * std::sin((x - x0) / period * 2 * 3.14159265358979));
  }
  return out;
}

// The window's bitmap against a committed reference (CV_REGENERATE_REFERENCES writes it):
// how many pixels differ.
long LabelPathsPictureDiffers(cv::FwObject target, const std::string &name, bool regenerate) {
  const std::string ref = std::string(CV_SOURCE_DIR) + "/core/tests/map/data/" + name;
  if (regenerate && std::getenv("CV_REGENERATE_REFERENCES")) {
    EXPECT_EQ(cv::WriteDrawTargetPng(target, ref.c_str()), 1);
  }
  cv::WriteDrawTargetPng(target, (cvtest::TempDir() + "/" + (regenerate ? "" : "other_") + name).c_str());
  cv::FwObject expected = cv::LoadPngDrawTarget(ref.c_str());
  EXPECT_NE(expected, 0) << ref;
  if (!expected) return 1L << 30;
  int w = 0, h = 0, tw = 0, th = 0;
  cv::GetDrawTargetSize(expected, &w, &h);
  cv::GetDrawTargetSize(target, &tw, &th);
  EXPECT_EQ(w, tw);
  EXPECT_EQ(h, th);
  long differing = 0;
  for (int y = 0; y < h && y < th; ++y)
    for (int x = 0; x < w && x < tw; ++x)
      if (cv::GetDrawPixel(target, x, y) != cv::GetDrawPixel(expected, x, y)) ++differing;
  cv::DestroyDrawTarget(expected);
  return differing;
}

// A gently winding river takes its name along its bends; a zigzag whose corners would break
// the name and a brook shorter than its name get none. Parallel labels (straight) show all
// three, so it is the path that refuses them.
TEST_F(MapLabelPaths, NamesFollowWindingLinesAndAreRefusedOnSharpBendsAndShortLines) {
  std::vector<std::pair<double, double>> zigzag;
  for (int i = 0; i <= 12; ++i) zigzag.emplace_back(-110 + i * 1.2, 33 + (i % 2) * 1.2);
  MakeRivers({{"Long Winding River", LabelPathsMeander(-112, -88, 41, 1.5, 12, 80)},
              {"Zigzag Creek", zigzag},
              {"A Brook With A Long Name", {{-94, 34}, {-93.4, 34.3}}}});
  ASSERT_EQ(RunStatement("Set Map Layer 1 Display Global Global Pen (2, 2, 255)"), 1);
  ASSERT_EQ(RunStatement("Set Map Layer 1 Label Auto On Follow Path Font (\"Arial\", 1, 12, 0)"), 1);
  EXPECT_EQ(LabelPathsTexts(), std::set<std::string>{"Long Winding River"});
  ASSERT_EQ(LabelPathsShown().size(), 1u);
  const cv::PlacedLabel &river = LabelPathsShown().front();
  EXPECT_TRUE(river.curved);
  EXPECT_EQ(river.orientation, 2);
  ASSERT_GT(river.outline.size(), 8u);
  // The name climbs and falls with the river: its outline is much taller than one line.
  EXPECT_GT(river.bounds.y2 - river.bounds.y1, 40);
  const cv::FwObject bitmap = cv::GetOffscreenTarget(FrontMap());
  ASSERT_NE(bitmap, 0);
  int w = 0, h = 0;
  cv::GetDrawTargetSize(bitmap, &w, &h);
  EXPECT_LT(LabelPathsPictureDiffers(bitmap, "curved_labels.png", true), long(w) * h / 200);

  ASSERT_EQ(RunStatement("Set Map Layer 1 Label Parallel On"), 1);
  EXPECT_EQ(LabelPathsTexts().size(), 3u);
  for (const auto &l : LabelPathsShown()) EXPECT_FALSE(l.curved) << l.text;
  EXPECT_GT(LabelPathsPictureDiffers(bitmap, "curved_labels.png", false), 500);
}

// A name reads left to right where it lies, whichever way the rest of its line runs: a
// line that runs right overall but leftward under its name (a hairpin, or a country's
// outline) still gets the name upright. The row of most ink of "TTTT" is its crossbars:
// at the top of its ink when upright, at the bottom when upside down.
TEST_F(MapLabelPaths, NamesReadUprightWhereTheyLie) {
  const struct {
    const char *what;
    std::vector<std::pair<double, double>> nodes;
  } cases[] = {
      // Right 12, up, left 10 (the middle, under the name), up, right 12.
      {"hairpin", {{-110, 36}, {-98, 36}, {-98, 38}, {-108, 38}, {-108, 40}, {-96, 40}}},
      // The same drawn from its other end: mostly leftward, rightward under the name.
      {"hairpin backwards", {{-96, 40}, {-108, 40}, {-108, 38}, {-98, 38}, {-98, 36}, {-110, 36}}},
      // Plain lines either way.
      {"eastward", {{-110, 38}, {-96, 38}}},
      {"westward", {{-96, 38}, {-110, 38}}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    MakeRivers({{"TTTT", c.nodes}});
    // The line itself is not drawn: only the name's ink is counted.
    ASSERT_EQ(RunStatement("Set Map Layer 1 Display Global Global Line (1, 1, 0)"), 1);
    ASSERT_EQ(RunStatement("Set Map Layer 1 Label Auto On Follow Path Font (\"Arial\", 1, 16, 0)"), 1);
    ASSERT_EQ(LabelPathsShown().size(), 1u);
    const cv::PlacedLabel &l = LabelPathsShown().front();
    EXPECT_TRUE(l.curved);
    const cv::FwObject bitmap = cv::GetOffscreenTarget(FrontMap());
    ASSERT_NE(bitmap, 0);
    int top = 1 << 30, bottom = -1, densest = -1, most = 0;
    for (int y = static_cast<int>(l.bounds.y1); y <= static_cast<int>(l.bounds.y2); ++y) {
      int ink = 0;
      for (int x = static_cast<int>(l.bounds.x1); x <= static_cast<int>(l.bounds.x2); ++x)
        if ((cv::GetDrawPixel(bitmap, x, y) & 0xFFFFFF) != 0xFFFFFF) ++ink;
      if (ink == 0) continue;
      top = std::min(top, y);
      bottom = std::max(bottom, y);
      if (ink > most) most = ink, densest = y;
    }
    ASSERT_GT(bottom, top + 8);
    EXPECT_LT(densest - top, bottom - densest) << "ink rows " << top << ".." << bottom << ", most at " << densest;
    CloseAll();
    OpenFixtureTables();
  }
}

// Curved labels keep Overlap Off: two close rivers with the same bends get one name when
// their names would meet, both with Overlap On.
TEST_F(MapLabelPaths, CurvedNamesDoNotMeetWithOverlapOff) {
  MakeRivers({{"First Winding River", LabelPathsMeander(-112, -88, 40, 1.5, 12, 80)},
              {"Second Winding River", LabelPathsMeander(-112, -88, 40.3, 1.5, 12, 80)},
              {"Far Winding River", LabelPathsMeander(-112, -88, 35, 1.5, 12, 80)}});
  ASSERT_EQ(RunStatement("Set Map Layer 1 Label Auto On Follow Path Overlap Off"), 1);
  EXPECT_EQ(LabelPathsTexts(), (std::set<std::string>{"First Winding River", "Far Winding River"}));
  ASSERT_EQ(RunStatement("Set Map Layer 1 Label Overlap On"), 1);
  EXPECT_EQ(LabelPathsTexts().size(), 3u);
}

// PartialSegments: an object whose labelling point lies outside the view is labelled on the
// part the view shows; without it, not at all. Lines and regions alike.
TEST_F(MapLabelPaths, PartialSegmentsLabelTheVisiblePartOfObjects) {
  const struct {
    const char *table;   // "rivers": the line below; else a fixture table
    const char *view;
    const char *expected;   // a label only PartialSegments shows
  } cases[] = {
      {"rivers", "Set Map Center (-112, 40) Zoom 800 Units \"mi\"", "Cut River"},
      {"states", "Set Map Center (-101, 29) Zoom 300 Units \"mi\"", "Texas"},
  };
  for (const auto &c : cases) {
    if (std::string(c.table) == "rivers") {
      // Six nodes: the middle segment (nodes 3 and 4) lies far to the east of the view.
      MakeRivers({{"Cut River", {{-125, 40}, {-115, 40.4}, {-100, 40}, {-90, 40.3}, {-85, 40}, {-80, 40.2}}}});
    } else {
      ASSERT_EQ(RunStatement(std::string("Map From ") + c.table + " Width 6 Units \"in\" Height 4 Units \"in\""), 1);
    }
    ASSERT_EQ(RunStatement(c.view), 1) << c.view;
    ASSERT_EQ(RunStatement("Set Map Layer 1 Label Auto On Overlap On PartialSegments Off"), 1);
    EXPECT_EQ(LabelPathsTexts().count(c.expected), 0u) << c.table;
    ASSERT_EQ(RunStatement("Set Map Layer 1 Label PartialSegments On"), 1);
    EXPECT_EQ(LabelPathsTexts().count(c.expected), 1u) << c.table;
    cv::DisplayContext ctx;
    for (const auto &l : LabelPathsShown()) {
      cv::InitCoordTransform(&ctx, &FrontMapRecord()->cs, &l.layer->tableCs);
      cv::DblPoint at{};
      cv::IntPointsToDisplay(&l.anchor, &at, &ctx, 1);
      EXPECT_TRUE(at.x >= 0 && at.x <= 576 && at.y >= 0 && at.y <= 384) << l.text;
    }
    CloseAll();
    OpenFixtureTables();
  }
}

// Auto Retry with curved labels: a name blocked where the layer puts it tries the other
// places along its line (start, end, above, below) before it is given up; the names still
// never meet.
TEST_F(MapLabelPaths, CurvedNamesTryOtherPlacesAlongTheirLineWithAutoRetry) {
  MakeRivers({{"First Winding River", LabelPathsMeander(-112, -88, 40, 1.5, 12, 80)},
              {"Second Winding River", LabelPathsMeander(-112, -88, 40.3, 1.5, 12, 80)}});
  ASSERT_EQ(RunStatement("Set Map Layer 1 Label Auto On Follow Path Overlap Off Auto Retry Off"), 1);
  EXPECT_EQ(LabelPathsTexts(), std::set<std::string>{"First Winding River"});
  ASSERT_EQ(RunStatement("Set Map Layer 1 Label Auto Retry On"), 1);
  EXPECT_EQ(LabelPathsTexts(),
            (std::set<std::string>{"First Winding River", "Second Winding River"}));
  const auto &shown = LabelPathsShown();
  for (const auto &l : shown) EXPECT_TRUE(l.curved) << l.text;
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_FALSE(cv::PlacedLabelsOverlap(shown[0], shown[1]));
  EXPECT_NE(shown[1].position, 0);
}

// An edited label of a Follow Path layer keeps following its line's shape: moved, the
// whole curve moves with it; written back, it comes back the same. Given an angle, it is a
// straight label at that angle.
TEST_F(MapLabelPaths, EditedLabelsKeepTheirCurveWhenMovedAndWrittenBack) {
  MakeRivers({{"Long Winding River", LabelPathsMeander(-112, -88, 38, 1.5, 12, 80)}});
  ASSERT_EQ(RunStatement("Set Map Layer 1 Label Auto Off Follow Path Font (\"Arial\", 1, 12, 0)"), 1);
  ASSERT_EQ(RunStatement("Set Map Layer 1 Label Object 1 Text \"Edited River\""), 1);
  ASSERT_EQ(LabelPathsShown().size(), 1u);
  const cv::PlacedLabel inPlace = LabelPathsShown().front();
  EXPECT_TRUE(inPlace.edited);
  EXPECT_TRUE(inPlace.curved);
  EXPECT_GT(inPlace.bounds.y2 - inPlace.bounds.y1, 40);
  // Moved north: the same curve, higher up the window.
  ASSERT_EQ(RunStatement("Set Map Layer 1 Label Object 1 Anchor (-100, 40)"), 1);
  ASSERT_EQ(LabelPathsShown().size(), 1u);
  const cv::PlacedLabel moved = LabelPathsShown().front();
  EXPECT_TRUE(moved.curved);
  EXPECT_NEAR(moved.bounds.y2 - moved.bounds.y1, inPlace.bounds.y2 - inPlace.bounds.y1, 1.5);
  EXPECT_LT(moved.bounds.y2, inPlace.bounds.y2 - 10);
  // Written back and read into a new window, the label comes back where it was.
  const std::string text = PrintValue("WindowInfo(" + Id(FrontMap()) + ", 15)");
  const std::size_t at = text.find("    Label");
  ASSERT_NE(at, std::string::npos);
  std::string clause = text.substr(at);
  EXPECT_NE(clause.find("Label Object 1 Anchor ("), std::string::npos) << clause;
  EXPECT_NE(clause.find(") Text \"Edited River\""), std::string::npos) << clause;
  ASSERT_EQ(RunStatement("Map From rivers Width 6 Units \"in\" Height 4 Units \"in\""), 1);
  std::string statement = "Set Map Window " + Id(FrontMap()) + " Layer 1 " + clause;
  for (char &c : statement)
    if (c == '\n') c = ' ';
  ASSERT_EQ(RunStatement(statement), 1) << statement;
  ASSERT_EQ(LabelPathsShown().size(), 1u);
  EXPECT_TRUE(LabelPathsShown().front().curved);
  EXPECT_NEAR(LabelPathsShown().front().bounds.x1, moved.bounds.x1, 0.5);
  EXPECT_NEAR(LabelPathsShown().front().bounds.y1, moved.bounds.y1, 0.5);
  // An angle given makes it straight.
  ASSERT_EQ(RunStatement("Set Map Layer 1 Label Object 1 Angle 10"), 1);
  ASSERT_EQ(LabelPathsShown().size(), 1u);
  EXPECT_FALSE(LabelPathsShown().front().curved);
  EXPECT_EQ(LabelPathsShown().front().angle, 100);
}

// A curved edited label moved away from its line draws its call-out back to the line, as a
// straight one does: the pen's red runs between the label and its anchor only when the
// layer's labels have a call-out line.
TEST_F(MapLabelPaths, MovedCurvedLabelsDrawTheirCallout) {
  MakeRivers({{"Long Winding River", LabelPathsMeander(-112, -88, 36, 1.5, 12, 80)}});
  ASSERT_EQ(RunStatement("Set Map Layer 1 Display Global Global Pen (1, 2, 255)"), 1);
  ASSERT_EQ(RunStatement("Set Map Layer 1 Label Auto Off Follow Path Font (\"Arial\", 0, 10, 0) Pen (2, 2, 16711680)"), 1);
  ASSERT_EQ(RunStatement("Set Map Layer 1 Label Object 1 Anchor (-100, 41)"), 1);
  const cv::FwObject bitmap = cv::GetOffscreenTarget(FrontMap());
  ASSERT_NE(bitmap, 0);
  auto red = [&]() {
    int w = 0, h = 0, n = 0;
    cv::GetDrawTargetSize(bitmap, &w, &h);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        if ((cv::GetDrawPixel(bitmap, x, y) & 0xFFFFFF) == 0xFF0000) ++n;
    return n;
  };
  struct Case {
    const char *line;
    bool drawn;
  } cases[] = {{"None", false}, {"Simple", true}, {"Arrow", true}};
  int simple = 0;
  for (const Case &c : cases) {
    ASSERT_EQ(RunStatement(std::string("Set Map Layer 1 Label Line ") + c.line), 1) << c.line;
    ASSERT_EQ(LabelPathsShown().size(), 1u);
    ASSERT_TRUE(LabelPathsShown().front().curved);
    const int n = red();
    // A call-out from 41 N down to the river near 36 N is well over a hundred pixels.
    if (c.drawn) EXPECT_GT(n, 100) << c.line;
    else EXPECT_EQ(n, 0) << c.line;
    if (std::string(c.line) == "Simple") simple = n;
    if (std::string(c.line) == "Arrow") { EXPECT_GT(n, simple) << "the arrowhead"; }
  }
}

}  // namespace
