// Selected labels: a click of the select tool on a label selects it (LabelInfo 19 and 20
// answer it, a redraw keeps it), toggling adds and removes labels, a click beside every
// label empties the selection, Clear hides the selected labels; and the AutoLabel menu
// command labels as the last AutoLabel did.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "windows/map/label_placement.h"
#include "map_support.h"
#include "windows/map/map_tools.h"
#include "windows/map/map_window.h"
#include "platform/framework/fw_menus.h"
#include "tool_mouse_support.h"
#include "windows/registry/window_registry.h"

using namespace maptest;

namespace {

class MapLabelSelection : public ::testing::Test {
 protected:
  void SetUp() override {
    PrepareDrawing();
    OpenFixtureTables();
  }
  void TearDown() override { CloseAll(); }
};

const std::vector<cv::PlacedLabel> &LabelSelectionShown() {
  static const std::vector<cv::PlacedLabel> none;
  const std::vector<cv::PlacedLabel> *labels = cv::GetPlacedLabels(FrontMapRecord(), true);
  return labels ? *labels : none;
}

cv::DblPoint LabelSelectionMiddle(const cv::PlacedLabel &l) {
  return cv::DblPoint{(l.corners[0].x + l.corners[2].x) / 2, (l.corners[0].y + l.corners[2].y) / 2};
}

// LabelInfo 19 and 20 of a row's label.
std::string LabelSelectionInfo(std::int32_t row) {
  const std::string w = Id(FrontMap());
  if (PrintValue("LabelFindByID(" + w + ", 1, " + std::to_string(row) + ", \"\", 0)") != "T") return "none";
  return PrintValue("LabelInfo(" + w + ", 1, 19)") + PrintValue("LabelInfo(" + w + ", 1, 20)");
}

TEST_F(MapLabelSelection, ClicksSelectLabelsAndTheLabelFunctionsSeeThem) {
  ASSERT_EQ(RunStatement("Map From states"), 1);
  ASSERT_EQ(RunStatement("Set Map Layer 1 Label Auto On"), 1);
  ASSERT_GT(LabelSelectionShown().size(), 3u);
  const cv::PlacedLabel a = LabelSelectionShown()[0], b = LabelSelectionShown()[1];
  cv::MapWindowRecord *map = FrontMapRecord();
  EXPECT_EQ(LabelSelectionInfo(a.row), "FF");

  EXPECT_EQ(cv::SelectMapLabelAt(FrontMap(), map, LabelSelectionMiddle(a), false), 1);
  EXPECT_EQ(LabelSelectionInfo(a.row), "TT");
  EXPECT_EQ(LabelSelectionInfo(b.row), "FF");
  // A redraw keeps the selection.
  cv::PaintMapWindow(FrontMap());
  EXPECT_EQ(LabelSelectionInfo(a.row), "TT");

  const struct {
    const cv::PlacedLabel *label;   // null: a click beside every label
    bool toggle;
    const char *a, *b;
    int selected;
  } clicks[] = {
      {&b, true, "TT", "TT", 2},     // toggle adds
      {&a, true, "FF", "TT", 1},     // toggle removes
      {&a, false, "TT", "FF", 1},    // a plain click selects that label alone
      {&a, false, "TT", "FF", 1},    // and again keeps it
      {nullptr, true, "TT", "FF", 1},   // toggle beside the labels keeps the selection
      {nullptr, false, "FF", "FF", 0},  // a plain click there empties it
  };
  for (const auto &c : clicks) {
    const cv::DblPoint at = c.label ? LabelSelectionMiddle(*c.label) : cv::DblPoint{-50, -50};
    cv::SelectMapLabelAt(FrontMap(), map, at, c.toggle);
    EXPECT_EQ(LabelSelectionInfo(a.row), c.a);
    EXPECT_EQ(LabelSelectionInfo(b.row), c.b);
    EXPECT_EQ(cv::CountSelectedMapLabels(map), c.selected);
  }
  // Selecting rows ends the label selection.
  ASSERT_EQ(cv::SelectMapLabelAt(FrontMap(), map, LabelSelectionMiddle(a), false), 1);
  ASSERT_EQ(RunStatement("Select * From states Where name = \"Texas\""), 1);
  EXPECT_EQ(LabelSelectionInfo(a.row), "FF");
  EXPECT_EQ(cv::CountSelectedMapLabels(map), 0);
  // Clear hides the selected label as an edited label, written back with the map.
  ASSERT_EQ(cv::SelectMapLabelAt(FrontMap(), map, LabelSelectionMiddle(b), false), 1);
  EXPECT_EQ(cv::HideSelectedMapLabels(FrontMap(), map), 1);
  // Hidden, it is no longer selected; the functions still find it, an edited label.
  EXPECT_EQ(LabelSelectionInfo(b.row), "FT");
  EXPECT_EQ(PrintValue("LabelInfo(" + Id(FrontMap()) + ", 1, 9)"), "T");
  for (const cv::PlacedLabel &l : LabelSelectionShown()) EXPECT_NE(l.row, b.row);
  EXPECT_EQ(cv::CountSelectedMapLabels(map), 0);
  const std::string written = PrintValue("WindowInfo(" + Id(FrontMap()) + ", 15)");
  EXPECT_NE(written.find("Label Object " + std::to_string(b.row) + " Visibility Off"), std::string::npos)
      << written;
}

// The same with the select tool's mouse and the menu commands: a click on a label selects
// it (Shift adds another), Get Info is enabled for one label, a drag of a selected label
// moves it by as much as the pointer moved, and Clear (the menu command) hides the
// selected labels while the rows stay.
TEST_F(MapLabelSelection, TheSelectToolAndTheClearCommandActOnLabels) {
  toolmouse::ToolClock clock;
  ASSERT_EQ(RunStatement("Set Drag Threshold 0.5"), 1);
  ASSERT_EQ(RunStatement("Map From states"), 1);
  ASSERT_EQ(RunStatement("Set Map Layer 1 Label Auto On"), 1);
  cv::SetCurrentMapTool(0);
  ASSERT_GT(LabelSelectionShown().size(), 3u);
  const cv::PlacedLabel a = LabelSelectionShown()[0], b = LabelSelectionShown()[1];
  auto pixel = [](const cv::PlacedLabel &l) {
    const cv::DblPoint m = LabelSelectionMiddle(l);
    return cv::IntPoint{static_cast<int>(m.x), static_cast<int>(m.y)};
  };
  cv::MapWindowRecord *map = FrontMapRecord();
  toolmouse::Click(pixel(a));
  EXPECT_EQ(LabelSelectionInfo(a.row), "TT");
  EXPECT_EQ(cv::CountSelectedMapLabels(map), 1);
  EXPECT_TRUE(cv::IsFwMenuCommandEnabled(205));
  EXPECT_TRUE(cv::IsFwMenuCommandEnabled(207));

  // A drag of the selected label moves it by the pointer's movement.
  const cv::IntPoint from = pixel(a), to{from.x + 40, from.y + 25};
  toolmouse::Drag(from, to);
  const cv::PlacedLabel *moved = nullptr;
  for (const cv::PlacedLabel &l : LabelSelectionShown())
    if (l.layer == a.layer && l.row == a.row) moved = &l;
  ASSERT_NE(moved, nullptr);
  EXPECT_TRUE(moved->edited);
  EXPECT_NEAR(LabelSelectionMiddle(*moved).x - LabelSelectionMiddle(a).x, 40, 2);
  EXPECT_NEAR(LabelSelectionMiddle(*moved).y - LabelSelectionMiddle(a).y, 25, 2);
  EXPECT_EQ(LabelSelectionInfo(a.row), "TT");

  toolmouse::Click(pixel(b), toolmouse::kShift);
  EXPECT_EQ(cv::CountSelectedMapLabels(map), 2);
  EXPECT_FALSE(cv::IsFwMenuCommandEnabled(207));
  const std::string rowsBefore = PrintValue("TableInfo(states, 8)");
  ASSERT_EQ(RunStatement("Run Menu Command 205"), 1);
  // Hidden: neither is shown nor selected any more; the functions find them as hidden.
  EXPECT_EQ(LabelSelectionInfo(a.row), "FT");
  EXPECT_EQ(PrintValue("LabelInfo(" + Id(FrontMap()) + ", 1, 9)"), "T");
  EXPECT_EQ(LabelSelectionInfo(b.row), "FT");
  EXPECT_EQ(PrintValue("LabelInfo(" + Id(FrontMap()) + ", 1, 9)"), "T");
  for (const cv::PlacedLabel &l : LabelSelectionShown()) {
    EXPECT_NE(l.row, a.row);
    EXPECT_NE(l.row, b.row);
  }
  EXPECT_EQ(PrintValue("TableInfo(states, 8)"), rowsBefore);
  // A click beside every label empties the label selection.
  toolmouse::Click(pixel(LabelSelectionShown()[2]));
  ASSERT_EQ(cv::CountSelectedMapLabels(map), 1);
  toolmouse::Click(cv::IntPoint{2, 2});
  EXPECT_EQ(cv::CountSelectedMapLabels(map), 0);
}

TEST_F(MapLabelSelection, TheAutoLabelCommandLabelsAsTheLastAutoLabelDid) {
  ASSERT_EQ(RunStatement("Map From states"), 1);
  ASSERT_EQ(RunStatement("Set Map Center (-100, 40) Zoom 1200 Units \"mi\""), 1);
  // Large names, so that labels of neighbouring states meet.
  ASSERT_EQ(RunStatement("Set Map Layer 1 Label Font (\"Arial\", 1, 28, 0)"), 1);
  const std::string w = Id(FrontMap());
  const std::string count = "TableInfo(WindowInfo(" + w + ", 10), 8)";
  // Without an AutoLabel before it, overlaps and duplicates are not allowed.
  ASSERT_EQ(RunStatement("Run Menu Command 814"), 1);
  const int strict = std::stoi(PrintValue(count));
  EXPECT_GT(strict, 3);
  ASSERT_EQ(RunStatement("AutoLabel Window " + w + " Overlap On Duplicates On"), 1);
  const int loose = std::stoi(PrintValue(count)) - strict;
  EXPECT_GT(loose, strict);
  ASSERT_EQ(RunStatement("Run Menu Command 814"), 1);
  EXPECT_EQ(std::stoi(PrintValue(count)), strict + 2 * loose);
}

}  // namespace
