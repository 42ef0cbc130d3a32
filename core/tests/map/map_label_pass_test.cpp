// Labels of map layers as a user sets them with Set Map Layer ... Label: the settings read
// back with LayerInfo and written back with the window's statements, refused clauses that
// leave the layer as it was, the labels the window draws (no two boxes meet with Overlap
// Off, the same labels every time, Max, Duplicates, the visibility range), edited labels
// kept and written back, and the label functions answering what the map shows.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "coordsys/display_transform.h"
#include "windows/map/label_placement.h"
#include "windows/map/label_settings.h"
#include "map_support.h"
#include "windows/map/map_window.h"
#include "platform/graphics/graphics.h"
#include "test_support.h"
#include "windows/registry/window_registry.h"

using namespace maptest;

namespace {

class MapLabelPass : public ::testing::Test {
 protected:
  void SetUp() override {
    PrepareDrawing();
    OpenFixtureTables();
  }
  void TearDown() override { CloseAll(); }
};

std::string LabelPassInfo(int code) {
  return PrintValue("LayerInfo(" + Id(FrontMap()) + ", 1, " + std::to_string(code) + ")");
}

const std::vector<cv::PlacedLabel> &LabelPassShown() {
  static const std::vector<cv::PlacedLabel> none;
  const std::vector<cv::PlacedLabel> *labels = cv::GetPlacedLabels(FrontMapRecord(), true);
  return labels ? *labels : none;
}

// The axis-aligned boxes of two labels meet (their corners' bounds, edges included).
bool LabelPassBoxesMeet(const cv::PlacedLabel &a, const cv::PlacedLabel &b) {
  auto bounds = [](const cv::PlacedLabel &l) {
    cv::DblRect r{l.corners[0].x, l.corners[0].y, l.corners[0].x, l.corners[0].y};
    for (const cv::DblPoint &p : l.corners) {
      r.x1 = std::min(r.x1, p.x);
      r.y1 = std::min(r.y1, p.y);
      r.x2 = std::max(r.x2, p.x);
      r.y2 = std::max(r.y2, p.y);
    }
    return r;
  };
  const cv::DblRect ra = bounds(a), rb = bounds(b);
  return ra.x1 <= rb.x2 && rb.x1 <= ra.x2 && ra.y1 <= rb.y2 && rb.y1 <= ra.y2;
}

int LabelPassMeetingPairs() {
  const auto &labels = LabelPassShown();
  int pairs = 0;
  for (std::size_t i = 0; i < labels.size(); ++i)
    for (std::size_t j = i + 1; j < labels.size(); ++j)
      if (LabelPassBoxesMeet(labels[i], labels[j])) ++pairs;
  return pairs;
}

// Only the part after "    Label" of the window's statements.
std::string LabelPassWrittenClause() {
  const std::string text = PrintValue("WindowInfo(" + Id(FrontMap()) + ", 15)");
  const std::size_t at = text.find("    Label");
  return at == std::string::npos ? std::string() : text.substr(at);
}

TEST_F(MapLabelPass, NewLayerSettingsSuitTheKindOfObjects) {
  ASSERT_EQ(RunStatement("Map From states"), 1);
  // Regions: centred, no call-out, parallel, overlap and duplicates not allowed, not Auto.
  EXPECT_EQ(LabelPassInfo(15), "name");
  EXPECT_EQ(LabelPassInfo(16), "0");
  EXPECT_EQ(LabelPassInfo(20), "0");
  EXPECT_EQ(LabelPassInfo(28), "F");
  EXPECT_EQ(LabelPassInfo(29), "F");
  EXPECT_EQ(LabelPassInfo(25), "3");
  EXPECT_EQ(LabelPassInfo(31), "2");
  EXPECT_EQ(LabelPassInfo(32), "2,147,483,647");
  EXPECT_EQ(LabelPassInfo(41), "255");
  ASSERT_EQ(RunStatement("Map From places"), 1);
  // Points: to the right, with an arrow call-out.
  EXPECT_EQ(LabelPassInfo(20), "5");
  EXPECT_EQ(LabelPassInfo(16), "2");
}

TEST_F(MapLabelPass, ClausesSetWhatLayerInfoReadsAndTheWriterWritesBack) {
  ASSERT_EQ(RunStatement("Map From states"), 1);
  ASSERT_EQ(RunStatement("Set Map Layer 1 Label With name + \"!\" Auto On Overlap On Duplicates On "
                   "Position Above Right Offset 7 Max 40 Line Simple Pen (2, 2, 255) "
                   "Font (\"Arial\", 257, 10, 255, 16777215) Parallel Off PartialSegments On "
                   "Percent Over 60 Auto Retry On LabelAlpha 200 "
                   "Visibility Zoom (5000, 100) Units \"mi\""),
            1);
  const struct {
    int code;
    const char *value;
  } expected[] = {
      {15, "name+\"!\""}, {16, "1"}, {19, "F"}, {20, "3"}, {25, "2"}, {26, "100"},
      {27, "5,000"},        {28, "T"}, {29, "T"}, {30, "T"}, {31, "7"}, {32, "40"},
      {33, "T"},           {38, "0"}, {41, "200"},
  };
  for (const auto &e : expected) EXPECT_EQ(LabelPassInfo(e.code), e.value) << e.code;
  const std::string clause = LabelPassWrittenClause();
  ASSERT_FALSE(clause.empty());
  // Read back into a second map of the same table, the clause is written the same.
  ASSERT_EQ(RunStatement("Map From states"), 1);
  std::string statement = "Set Map Window " + Id(FrontMap()) + " Layer 1 " + clause;
  std::replace(statement.begin(), statement.end(), '\n', ' ');
  ASSERT_EQ(RunStatement(statement), 1) << statement;
  EXPECT_EQ(LabelPassWrittenClause(), clause);
  for (const auto &e : expected) EXPECT_EQ(LabelPassInfo(e.code), e.value) << e.code;
}

// A clause about one label changes that label alone: its LabelAlpha (read, checked) leaves
// the opacity of the layer's labels as it was.
TEST_F(MapLabelPass, AnEditedLabelsClauseLeavesTheLayersOpacity) {
  ASSERT_EQ(RunStatement("Map From states"), 1);
  ASSERT_EQ(RunStatement("Set Map Layer 1 Label Auto On LabelAlpha 200"), 1);
  ASSERT_EQ(RunStatement("Set Map Layer 1 Label Object 5 Text \"One\" LabelAlpha 100"), 1);
  EXPECT_EQ(LabelPassInfo(41), "200");
  const std::string clause = LabelPassWrittenClause();
  EXPECT_NE(clause.find("LabelAlpha 200"), std::string::npos) << clause;
  EXPECT_EQ(clause.find("LabelAlpha 100"), std::string::npos) << clause;
  EXPECT_NE(clause.find("Label Object 5 Text \"One\""), std::string::npos) << clause;
  unsigned error = 0;
  EXPECT_EQ(RunStatement("Set Map Layer 1 Label Object 5 Text \"Two\" LabelAlpha 256", &error), 0);
  EXPECT_EQ(error, 644u);
  EXPECT_EQ(LabelPassWrittenClause(), clause);
}

TEST_F(MapLabelPass, RefusedClausesLeaveTheLayerAsItWas) {
  ASSERT_EQ(RunStatement("Map From states"), 1);
  const std::string before = LabelPassWrittenClause();
  const struct {
    const char *clause;
    unsigned error;
  } cases[] = {
      {"Label Auto On Offset 201", 1318},
      {"Label Auto On Percent Over 101", 1706},
      {"Label Auto On LabelAlpha 256", 644},
      {"Label Auto On Text \"x\"", 1319},
      {"Label Object 1 Auto On", 1319},
      {"Label", 1319},
      {"Label Auto On With nosuchcolumn", 0},
      {"Label Auto On Display Sideways", 608},
  };
  for (const auto &c : cases) {
    unsigned error = 0;
    EXPECT_EQ(RunStatement(std::string("Set Map Layer 1 ") + c.clause, &error), 0) << c.clause;
    if (c.error) {
      EXPECT_EQ(error, c.error) << c.clause;
    }
    EXPECT_NE(error, 0u) << c.clause;
    EXPECT_EQ(LabelPassWrittenClause(), before) << c.clause;
    EXPECT_EQ(LabelPassInfo(28), "F") << c.clause;
  }
}

TEST_F(MapLabelPass, CountyLabelsNeverMeetAndComeOutTheSameEveryTime) {
  ASSERT_EQ(RunStatement("Open Table \"" + cvtest::FixturePath("us/counties.tab") + "\""), 1);
  ASSERT_EQ(RunStatement("Map From counties Width 8 Units \"in\" Height 6 Units \"in\""), 1);
  ASSERT_EQ(RunStatement("Set Map Layer 1 Label Auto On Overlap Off Duplicates On"), 1);
  const char *views[] = {
      "Set Map Zoom Entire",
      "Set Map Center (-98, 39) Zoom 1500 Units \"mi\"",
      "Set Map Center (-84, 36) Zoom 400 Units \"mi\"",
  };
  for (const char *view : views) {
    ASSERT_EQ(RunStatement(view), 1) << view;
    const std::size_t count = LabelPassShown().size();
    EXPECT_GT(count, 10u) << view;
    EXPECT_EQ(LabelPassMeetingPairs(), 0) << view;
    // The same map drawn again places the same labels.
    std::vector<std::int32_t> rows;
    for (const auto &l : LabelPassShown()) rows.push_back(l.row);
    cv::PaintMapWindow(FrontMap());
    std::vector<std::int32_t> again;
    for (const auto &l : LabelPassShown()) again.push_back(l.row);
    EXPECT_EQ(rows, again) << view;
  }
  // Overlap On shows more labels, and some of them do meet at this zoom: the walk above
  // would have seen a placement that let them.
  const std::size_t kept = LabelPassShown().size();
  ASSERT_EQ(RunStatement("Set Map Layer 1 Label Overlap On"), 1);
  EXPECT_GT(LabelPassShown().size(), kept);
  EXPECT_GT(LabelPassMeetingPairs(), 0);
}

// With Overlap Off the pass keeps, in row order, each label whose box meets none kept
// before it: the labels Overlap On shows (every label in view, each with its own box), sifted
// that way, are exactly the ones Overlap Off shows, with the same boxes. Crowded views turn
// most labels away, so this also holds the labels that are turned away before their text is
// measured to the answer measuring them gives.
TEST_F(MapLabelPass, OverlapOffKeepsEachLabelThatMeetsNoneKeptBefore) {
  ASSERT_EQ(RunStatement("Open Table \"" + cvtest::FixturePath("us/counties.tab") + "\""), 1);
  ASSERT_EQ(RunStatement("Map From counties Width 8 Units \"in\" Height 6 Units \"in\""), 1);
  const char *views[] = {
      "Set Map Zoom Entire",
      "Set Map Center (-84, 36) Zoom 300 Units \"mi\"",
  };
  const char *settings[] = {
      "Position Center",
      "Position Above Right Offset 6",
      "Position Below Font (\"Arial\", 1, 7, 0)",
      // Two lines: the box is higher than one line of the font.
      "Position Left Offset 2 With name + Chr$(10) + state_fips",
  };
  for (const char *view : views) {
    ASSERT_EQ(RunStatement(view), 1) << view;
    for (const char *setting : settings) {
      const std::string label = std::string("Set Map Layer 1 Label Auto On Duplicates On ") + setting;
      ASSERT_EQ(RunStatement(label + " Overlap On"), 1) << label;
      const std::vector<cv::PlacedLabel> every = LabelPassShown();
      ASSERT_GT(every.size(), 10u) << view << " " << setting;
      std::vector<const cv::PlacedLabel *> kept;
      for (const cv::PlacedLabel &l : every) {
        bool meets = false;
        for (const cv::PlacedLabel *k : kept) meets = meets || cv::PlacedLabelsOverlap(*k, l);
        if (!meets) kept.push_back(&l);
      }
      ASSERT_EQ(RunStatement("Set Map Layer 1 Label Overlap Off"), 1);
      const std::vector<cv::PlacedLabel> &shown = LabelPassShown();
      ASSERT_EQ(shown.size(), kept.size()) << view << " " << setting;
      ASSERT_LT(shown.size(), every.size()) << view << " " << setting;
      for (std::size_t i = 0; i < shown.size(); ++i) {
        EXPECT_EQ(shown[i].row, kept[i]->row) << view << " " << setting << " label " << i;
        EXPECT_EQ(shown[i].text, kept[i]->text);
        for (int k = 0; k < 4; ++k) {
          EXPECT_EQ(shown[i].corners[k].x, kept[i]->corners[k].x) << view << " " << setting;
          EXPECT_EQ(shown[i].corners[k].y, kept[i]->corners[k].y) << view << " " << setting;
        }
      }
    }
  }
}

// Where a label hangs is read from its object's record for most kinds and from the whole
// object for polylines (the middle of their middle segment) and collections; labels on the
// visible part of their objects read every object whole. With every object in view, both
// must hang each kind's label at the same place.
TEST_F(MapLabelPass, EveryKindOfObjectIsLabelledWhereItsWholeObjectSays) {
  ASSERT_EQ(RunStatement("Import \"" + cvtest::FixturePath("shapes/shapes.cvf") + "\" Into \"" +
                   cvtest::TempDir() + "/label_kinds.tab\""),
            1);
  ASSERT_EQ(RunStatement("Map From label_kinds"), 1);
  ASSERT_EQ(RunStatement("Set Map Layer 1 Label Auto On Overlap On Duplicates On With Str$(RowID)"), 1);
  const std::vector<cv::PlacedLabel> fromRecords = LabelPassShown();
  ASSERT_EQ(RunStatement("Set Map Layer 1 Label PartialSegments On"), 1);
  const std::vector<cv::PlacedLabel> &whole = LabelPassShown();
  // Every row with an object but the text is labelled: polylines and a collection among them.
  std::set<std::string> kinds;
  for (const cv::PlacedLabel &l : whole) {
    ASSERT_EQ(RunStatement("Fetch Rec " + std::to_string(l.row) + " From label_kinds"), 1);
    kinds.insert(PrintValue("ObjectInfo(label_kinds.obj, 1)"));
  }
  ASSERT_EQ(whole.size(), 12u);
  EXPECT_TRUE(kinds.count("4")) << "a polyline";
  EXPECT_TRUE(kinds.count("12")) << "a collection";
  EXPECT_TRUE(kinds.count("11")) << "a multipoint";
  EXPECT_TRUE(kinds.count("7")) << "a region";
  ASSERT_EQ(fromRecords.size(), whole.size());
  for (std::size_t i = 0; i < whole.size(); ++i) {
    EXPECT_EQ(fromRecords[i].row, whole[i].row);
    EXPECT_EQ(fromRecords[i].anchor.x, whole[i].anchor.x) << "row " << whole[i].row;
    EXPECT_EQ(fromRecords[i].anchor.y, whole[i].anchor.y) << "row " << whole[i].row;
    EXPECT_EQ(fromRecords[i].angle, whole[i].angle) << "row " << whole[i].row;
    for (int k = 0; k < 4; ++k) {
      EXPECT_EQ(fromRecords[i].corners[k].x, whole[i].corners[k].x) << "row " << whole[i].row;
      EXPECT_EQ(fromRecords[i].corners[k].y, whole[i].corners[k].y) << "row " << whole[i].row;
    }
  }
}

TEST_F(MapLabelPass, MaxDuplicatesAndVisibilityDecideWhatIsShown) {
  ASSERT_EQ(RunStatement("Open Table \"" + cvtest::FixturePath("us/counties.tab") + "\""), 1);
  ASSERT_EQ(RunStatement("Map From counties Width 8 Units \"in\" Height 6 Units \"in\""), 1);
  ASSERT_EQ(RunStatement("Set Map Center (-90, 38) Zoom 1200 Units \"mi\""), 1);
  ASSERT_EQ(RunStatement("Set Map Layer 1 Label Auto On Overlap On Duplicates On"), 1);
  const std::size_t all = LabelPassShown().size();
  std::multiset<std::string> texts;
  for (const auto &l : LabelPassShown()) texts.insert(l.text);
  std::set<std::string> distinct(texts.begin(), texts.end());
  ASSERT_LT(distinct.size(), texts.size());   // county names repeat across states

  ASSERT_EQ(RunStatement("Set Map Layer 1 Label Duplicates Off"), 1);
  std::set<std::string> shown;
  for (const auto &l : LabelPassShown()) EXPECT_TRUE(shown.insert(l.text).second) << l.text;
  EXPECT_EQ(shown.size(), distinct.size());

  const struct {
    const char *clause;
    std::size_t most, least;
  } cases[] = {
      {"Label Duplicates On Max 7", 7, 7},
      {"Label Max", all, all},
      {"Label Visibility Zoom (0, 100) Units \"mi\"", 0, 0},
      {"Label Visibility Zoom (1000, 1300) Units \"mi\"", all, all},
      // a zoom equal to either end of the range is inside it
      {"Label Visibility Zoom (1200, 1300) Units \"mi\"", all, all},
      {"Label Visibility Zoom (1000, 1200) Units \"mi\"", all, all},
      {"Label Visibility Zoom (1.7, 2) Units \"km\"", 0, 0},
      {"Label Visibility Off", 0, 0},
      {"Label Visibility On Auto Off", 0, 0},
  };
  for (const auto &c : cases) {
    ASSERT_EQ(RunStatement(std::string("Set Map Layer 1 ") + c.clause), 1) << c.clause;
    EXPECT_LE(LabelPassShown().size(), c.most) << c.clause;
    EXPECT_GE(LabelPassShown().size(), c.least) << c.clause;
  }
}

TEST_F(MapLabelPass, PositionAndOffsetMoveTheBoxFromItsAnchor) {
  ASSERT_EQ(RunStatement("Map From places"), 1);
  const struct {
    const char *clause;
    int dx, dy;   // where the box lies from the anchor: -1 before, 0 around, 1 after
  } cases[] = {
      {"Position Right Offset 10", 1, 0},
      {"Position Left Offset 10", -1, 0},
      {"Position Above Offset 10", 0, -1},
      {"Position Below Left Offset 10", -1, 1},
      {"Position Center", 0, 0},
  };
  for (const auto &c : cases) {
    ASSERT_EQ(RunStatement(std::string("Set Map Layer 1 Label Auto On ") + c.clause), 1) << c.clause;
    ASSERT_FALSE(LabelPassShown().empty()) << c.clause;
    const cv::PlacedLabel &l = LabelPassShown().front();
    cv::DisplayContext ctx;
    cv::InitCoordTransform(&ctx, &FrontMapRecord()->cs, &l.layer->tableCs);
    cv::DblPoint at{};
    cv::IntPointsToDisplay(&l.anchor, &at, &ctx, 1);
    auto side = [](double lo, double hi, double v) { return v < lo ? 1 : v > hi ? -1 : 0; };
    EXPECT_EQ(side(l.bounds.x1, l.bounds.x2, at.x), c.dx) << c.clause;
    EXPECT_EQ(side(l.bounds.y1, l.bounds.y2, at.y), c.dy) << c.clause;
  }
}

TEST_F(MapLabelPass, EditedLabelsAreKeptShownAndWrittenBack) {
  ASSERT_EQ(RunStatement("Map From states"), 1);
  const std::string w = Id(FrontMap());
  ASSERT_EQ(RunStatement("Set Map Layer 1 Label Auto Off"), 1);
  EXPECT_TRUE(LabelPassShown().empty());
  ASSERT_EQ(RunStatement("Set Map Layer 1 Label Object 5 Text \"Edited\" Angle 30 Position Right"), 1);
  ASSERT_EQ(LabelPassShown().size(), 1u);
  EXPECT_EQ(LabelPassShown().front().text, "Edited");
  EXPECT_EQ(LabelPassShown().front().angle, 300);
  EXPECT_EQ(PrintValue("LabelFindByID(" + w + ", 1, 5, \"\", 1)"), "T");
  EXPECT_EQ(PrintValue("LabelInfo(" + w + ", 1, 6)"), "5");
  EXPECT_EQ(PrintValue("LabelInfo(" + w + ", 1, 8)"), "T");
  EXPECT_EQ(PrintValue("LabelInfo(" + w + ", 1, 14)"), "T");
  EXPECT_EQ(PrintValue("LabelInfo(" + w + ", 1, 16)"), "T");
  EXPECT_EQ(PrintValue("LabelInfo(" + w + ", 1, 12)"), "F");
  EXPECT_EQ(PrintValue("ObjectInfo(LabelInfo(" + w + ", 1, 1), 3)"), "Edited");
  EXPECT_EQ(PrintValue("LabelFindNext(" + w + ", 1)"), "F");
  // The edit is written with the map and read back.
  const std::string clause = LabelPassWrittenClause();
  EXPECT_NE(clause.find("Label Object 5 Text \"Edited\" Angle 30 Position Right"),
            std::string::npos)
      << clause;
  ASSERT_EQ(RunStatement("Map From states"), 1);
  std::string statement = "Set Map Window " + Id(FrontMap()) + " Layer 1 " + clause;
  std::replace(statement.begin(), statement.end(), '\n', ' ');
  ASSERT_EQ(RunStatement(statement), 1) << statement;
  EXPECT_EQ(LabelPassWrittenClause(), clause);
  // Automatic labels give way to the edited one, and never label its row again.
  ASSERT_EQ(RunStatement("Set Map Layer 1 Label Auto On"), 1);
  int edited = 0;
  for (const auto &l : LabelPassShown()) edited += l.row == 5 ? 1 : 0;
  EXPECT_EQ(edited, 1);
  // Hidden, the label is gone from the window; the functions still find it, and tell that
  // it is hidden, so that a program can show it again.
  ASSERT_EQ(RunStatement("Set Map Layer 1 Label Object 5 Visibility Off"), 1);
  for (const auto &l : LabelPassShown()) EXPECT_NE(l.row, 5);
  const std::string m = Id(FrontMap());
  EXPECT_EQ(PrintValue("LabelFindByID(" + m + ", 1, 5, \"\", 0)"), "T");
  EXPECT_EQ(PrintValue("LabelInfo(" + m + ", 1, 6)"), "5");
  EXPECT_EQ(PrintValue("LabelInfo(" + m + ", 1, 9)"), "T");
  EXPECT_EQ(PrintValue("LabelInfo(" + m + ", 1, 14)"), "T");
  EXPECT_EQ(PrintValue("ObjectInfo(LabelInfo(" + m + ", 1, 1), 3)"), "Edited");
  bool walked = false;
  for (std::string found = PrintValue("LabelFindFirst(" + m + ", 1, 1)"); found == "T";
       found = PrintValue("LabelFindNext(" + m + ", 1)"))
    walked = walked || PrintValue("LabelInfo(" + m + ", 1, 6)") == "5";
  EXPECT_TRUE(walked);
  // Shown again, it keeps its other edits.
  ASSERT_EQ(RunStatement("Set Map Layer 1 Label Object 5 Visibility On"), 1);
  EXPECT_EQ(PrintValue("LabelFindByID(" + m + ", 1, 5, \"\", 1)"), "T");
  EXPECT_EQ(PrintValue("LabelInfo(" + m + ", 1, 9)"), "F");
  EXPECT_EQ(PrintValue("LabelInfo(" + m + ", 1, 8)"), "T");
  int shown = 0;
  for (const auto &l : LabelPassShown()) shown += l.row == 5 ? 1 : 0;
  EXPECT_EQ(shown, 1);
}

TEST_F(MapLabelPass, LabelFunctionsWalkTheShownLabelsAndCheckTheirArguments) {
  ASSERT_EQ(RunStatement("Map From states"), 1);
  const std::string w = Id(FrontMap());
  EXPECT_EQ(PrintValue("LabelFindFirst(" + w + ", 1, 0)"), "F");
  EXPECT_EQ(PrintValue("LabelInfo(" + w + ", 1, 7)"), "error 1344");
  ASSERT_EQ(RunStatement("Set Map Layer 1 Label Auto On"), 1);
  std::size_t walked = 0;
  for (std::string found = PrintValue("LabelFindFirst(" + w + ", 1, 0)"); found == "T";
       found = PrintValue("LabelFindNext(" + w + ", 1)")) {
    EXPECT_EQ(PrintValue("LabelInfo(" + w + ", 1, 7)"), "states");
    ++walked;
  }
  EXPECT_EQ(walked, LabelPassShown().size());
  EXPECT_GT(walked, 10u);
  EXPECT_EQ(PrintValue("LabelFindByID(" + w + ", 1, 0, \"\", 0)"), "error 1345");
  EXPECT_EQ(PrintValue("LabelInfo(" + w + ", 1, 22)"), "error 305");
  EXPECT_EQ(PrintValue("LabelFindFirst(" + w + ", 9, 0)"), "error 644");
}

}  // namespace

namespace {

// The window's bitmap against a committed reference (CV_REGENERATE_REFERENCES writes it):
// the pixels that differ, and those that are not background.
struct LabelPictureCounts {
  long differing = 0, inked = 0;
};

LabelPictureCounts LabelPictureCompare(cv::FwObject target, const std::string &name,
                                       bool regenerate = true) {
  LabelPictureCounts c;
  const std::string ref = std::string(CV_SOURCE_DIR) + "/core/tests/map/data/" + name;
  if (regenerate && std::getenv("CV_REGENERATE_REFERENCES")) {
    EXPECT_EQ(cv::WriteDrawTargetPng(target, ref.c_str()), 1);
  }
  cv::WriteDrawTargetPng(target, (cvtest::TempDir() + "/" + (regenerate ? "" : "plain_") + name).c_str());
  cv::FwObject expected = cv::LoadPngDrawTarget(ref.c_str());
  EXPECT_NE(expected, 0) << ref;
  if (!expected) return LabelPictureCounts{1 << 30, 0};
  int w = 0, h = 0, tw = 0, th = 0;
  cv::GetDrawTargetSize(expected, &w, &h);
  cv::GetDrawTargetSize(target, &tw, &th);
  EXPECT_EQ(w, tw);
  EXPECT_EQ(h, th);
  for (int y = 0; y < h && y < th; ++y)
    for (int x = 0; x < w && x < tw; ++x) {
      const std::uint32_t a = cv::GetDrawPixel(target, x, y);
      if (a != 0xFFFFFF) ++c.inked;
      if (a != cv::GetDrawPixel(expected, x, y)) ++c.differing;
    }
  cv::DestroyDrawTarget(expected);
  return c;
}

// Labelled states on a filled layer: white names with a black halo, one label moved away from
// its state with an arrow call-out, one turned; then the labels without their halo differ.
TEST_F(MapLabelPass, LabelledStatesWithHalosAndCalloutsMatchTheirPicture) {
  ASSERT_EQ(RunStatement("Map From states Width 6 Units \"in\" Height 4 Units \"in\""), 1);
  ASSERT_EQ(RunStatement("Set Map Center (-100, 40) Zoom 1800 Units \"mi\""), 1);
  ASSERT_EQ(RunStatement("Set Map Layer 1 Display Global Global Pen (1, 2, 8421504) "
                   "Brush (2, 11065568, 16777215)"),
            1);
  ASSERT_EQ(RunStatement("Set Map Layer 1 Label Auto On Font (\"Arial\", 257, 10, 16777215, 0)"), 1);
  ASSERT_FALSE(LabelPassShown().empty());
  const cv::PlacedLabel first = LabelPassShown().front();
  ASSERT_EQ(RunStatement("Set CoordSys Window " + Id(FrontMap())), 1);
  const std::string row = std::to_string(first.row);
  ASSERT_EQ(PrintValue("LabelFindByID(" + Id(FrontMap()) + ", 1, " + row + ", \"\", 0)"), "T");
  const double x = std::stod(PrintValue("Format$(LabelInfo(" + Id(FrontMap()) + ", 1, 3), \"0\")"));
  const double y = std::stod(PrintValue("Format$(LabelInfo(" + Id(FrontMap()) + ", 1, 4), \"0\")"));
  ASSERT_EQ(RunStatement("Set Map Layer 1 Label Object " + row + " Anchor (" +
                   std::to_string(x + 250000) + ", " + std::to_string(y - 250000) +
                   ") Line Arrow Pen (2, 2, 255) Text \"Call-out\""),
            1);
  const cv::FwObject bitmap = cv::GetOffscreenTarget(FrontMap());
  ASSERT_NE(bitmap, 0);
  int w = 0, h = 0;
  cv::GetDrawTargetSize(bitmap, &w, &h);
  const LabelPictureCounts c = LabelPictureCompare(bitmap, "states_labels.png");
  EXPECT_LT(c.differing, long(w) * h / 200);
  EXPECT_GT(c.inked, long(w) * h / 4);
  // The halo is part of the picture: labels without it differ from the reference.
  ASSERT_EQ(RunStatement("Set Map Layer 1 Label Font (\"Arial\", 1, 10, 16777215)"), 1);
  const LabelPictureCounts plain = LabelPictureCompare(bitmap, "states_labels.png", false);
  EXPECT_GT(plain.differing, c.differing + 200);
}

}  // namespace

namespace {

// AutoLabel makes a text object of the cosmetic layer for every label the map would place
// with the statement's rules; with Selection, only for the selected rows. The texts already
// in the cosmetic layer count as placed labels: an AutoLabel run again lays no label over
// them, and with Duplicates off repeats none of their texts.
TEST_F(MapLabelPass, AutoLabelMakesCosmeticTextsOfTheLabels) {
  ASSERT_EQ(RunStatement("Map From states"), 1);
  const std::string w = Id(FrontMap());
  ASSERT_EQ(RunStatement("Set Map Layer 1 Label Auto On Overlap Off Duplicates Off"), 1);
  const std::size_t shown = LabelPassShown().size();
  ASSERT_GT(shown, 10u);
  std::set<std::string> texts;
  for (const auto &l : LabelPassShown()) texts.insert(l.text);
  ASSERT_EQ(texts.count("Texas"), 1u);
  // A label reaching out of the window is drawn, but AutoLabel makes no text of it.
  const cv::MapWindowRecord *m = FrontMapRecord();
  std::size_t inside = 0;
  for (const auto &l : LabelPassShown())
    inside += l.bounds.x1 >= 0 && l.bounds.y1 >= 0 && l.bounds.x2 <= m->clientWidth && l.bounds.y2 <= m->clientHeight;
  ASSERT_LT(inside, shown);
  ASSERT_EQ(RunStatement("Set Map Layer 1 Label Auto Off"), 1);
  auto count = [&] { return std::stoul(PrintValue("TableInfo(WindowInfo(" + w + ", 10), 8)")); };
  ASSERT_EQ(RunStatement("AutoLabel Window " + w), 1);
  EXPECT_EQ(count(), inside);
  const struct {
    const char *statement;
    std::size_t more;  // texts added
  } cases[] = {
      {"AutoLabel Window %s", 0},
      {"Select * From states Where name = \"Texas\"", 0},
      {"AutoLabel Window %s Selection Overlap On", 0},   // Texas is there already
      {"AutoLabel Window %s Selection Overlap On Duplicates On", 1},
  };
  for (const auto &c : cases) {
    const std::size_t before = count();
    std::string statement = c.statement;
    if (const std::size_t at = statement.find("%s"); at != std::string::npos) statement.replace(at, 2, w);
    ASSERT_EQ(RunStatement(statement), 1) << statement;
    EXPECT_EQ(count(), before + c.more) << statement;
  }
  unsigned error = 0;
  EXPECT_EQ(RunStatement("AutoLabel Window " + w + " Layer 5", &error), 0);
  EXPECT_NE(error, 0u);
}

// A label that cannot be evaluated for a row (a division by zero, an attribute its object
// lacks) leaves that row unlabelled, as an empty text does: the other rows keep their labels,
// and neither the statement that set the label nor a Save Window that draws it fails.
TEST_F(MapLabelPass, ARowWhoseLabelCannotBeEvaluatedGetsNoneAndTheMapStillDraws) {
  const std::string folder = cvtest::FreshFolder("label-row-fails");
  ASSERT_EQ(RunStatement("Map From states"), 1);
  ASSERT_EQ(RunStatement("Set Map Center (-98, 39) Zoom 3000 Units \"mi\""), 1);
  ASSERT_EQ(RunStatement("Select RowID \"r\" From states Where fips = 49 Into utah NoSelect"), 1);
  ASSERT_EQ(RunStatement("Fetch First From utah"), 1);
  const std::int32_t utah = std::atoi(PrintValue("utah.r").c_str());
  ASSERT_GT(utah, 0);
  ASSERT_EQ(RunStatement("Set Map Layer 1 Label Auto On Overlap On Duplicates On"), 1);
  // Each failing label beside one that gives the other rows the same texts (Utah, fips 49,
  // fails: a division by zero; attribute 31, the nodes of a tenth polygon it lacks).
  const struct {
    const char *failing;
    const char *same;
  } cases[] = {
      {"name + Str$(100 / (fips - 49))", "name + Str$(100 / (fips - 49 + 1 - Abs(Sgn(fips - 49))))"},
      {"name + Str$(ObjectInfo(obj, 1 + 30 * (1 - Abs(Sgn(fips - 49)))))", "name + Str$(ObjectInfo(obj, 1))"},
  };
  // The rows labelled in a Save Window of the map with a label expression.
  auto labelled = [&](const char *expression) {
    unsigned error = 0;
    std::string text;
    std::set<std::int32_t> rows;
    EXPECT_EQ(RunStatement(std::string("Set Map Layer 1 Label With ") + expression, &error, &text), 1);
    EXPECT_EQ(error, 0u) << text;
    EXPECT_EQ(RunStatement("Save Window " + Id(FrontMap()) + " As \"" + folder + "/labels.png\" Type \"PNG\"",
                           &error, &text),
              1);
    EXPECT_EQ(error, 0u) << text;
    for (const auto &l : LabelPassShown()) rows.insert(l.row);
    return rows;
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.failing);
    std::set<std::int32_t> every = labelled(c.same);
    ASSERT_TRUE(every.count(utah));
    every.erase(utah);
    EXPECT_EQ(labelled(c.failing), every);
  }
}

}  // namespace
