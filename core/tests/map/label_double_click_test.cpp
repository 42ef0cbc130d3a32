// A double-click of the select tool on a label the map shows opens the label's style
// dialog, answered from an answers file as a batch run's are: the change becomes an edited
// label of the row, drawn where the map shows it and written back with the map; with Ctrl
// the double-click goes past the label to the object's own information dialog.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/dialog_answers.h"
#include "windows/map/label_placement.h"
#include "map_support.h"
#include "windows/map/map_tools.h"
#include "windows/map/map_window.h"
#include "test_support.h"
#include "tool_mouse_support.h"

using namespace maptest;
namespace mouse = toolmouse;

namespace {
namespace label_double_click_test {

const cv::PlacedLabel *ShownLabelOf(std::int32_t row) {
  const std::vector<cv::PlacedLabel> *labels = cv::GetPlacedLabels(FrontMapRecord(), true);
  if (labels)
    for (const cv::PlacedLabel &l : *labels)
      if (l.row == row) return &l;
  return nullptr;
}

class LabelDoubleClick : public ::testing::Test {
 protected:
  void SetUp() override {
    PrepareDrawing();
    folder_ = cvtest::FreshFolder("label_double_click");
    ASSERT_EQ(RunStatement("Open Table \"" + cvtest::CopyFixtureTable("us/states", folder_) + "\""), 1);
    ASSERT_EQ(RunStatement("Map From states"), 1);
    ASSERT_EQ(RunStatement("Set Map Center (-96, 38) Zoom 3000 Units \"mi\""), 1);
    ASSERT_EQ(RunStatement("Set Map Layer 1 Label With name Auto On"), 1);
    const std::vector<cv::PlacedLabel> *labels = cv::GetPlacedLabels(FrontMapRecord(), true);
    ASSERT_TRUE(labels && !labels->empty());
    // A label in the middle of the country, away from the window's edges.
    for (const cv::PlacedLabel &l : *labels)
      if (l.text == "Kansas") row_ = l.row;
    ASSERT_NE(row_, 0);
    cv::SetCurrentToolByCommand(1701);
  }
  void TearDown() override {
    cv::ForgetDialogAnswers();
    cv::SetCurrentToolByCommand(1701);
    CloseAll();
  }
  void Answer(const std::string &text) {
    const std::string path = folder_ + "/answers" + std::to_string(++answers_) + ".txt";
    cvtest::WriteWhole(path, text);
    ASSERT_TRUE(cv::LoadDialogAnswersFile(path.c_str()));
  }
  cv::IntPoint Middle() const {
    const cv::PlacedLabel *l = ShownLabelOf(row_);
    if (!l) return cv::IntPoint{-1, -1};
    return cv::IntPoint{static_cast<int>((l->bounds.x1 + l->bounds.x2) / 2),
                        static_cast<int>((l->bounds.y1 + l->bounds.y2) / 2)};
  }
  std::string folder_;
  int answers_ = 0;
  std::int32_t row_ = 0;
  mouse::ToolClock clock_;
};

TEST_F(LabelDoubleClick, TheLabelsStyleDialogEditsItAndCtrlGoesToTheObject) {
  const cv::IntPoint at = Middle();
  ASSERT_GE(at.x, 0);
  ASSERT_NO_FATAL_FAILURE(Answer("dialog 3475\n"
                                 "set 20 \"Sunflower State\"\n"
                                 "set 18 20\n"
                                 "ok\n"));
  mouse::DoubleClick(at);
  EXPECT_EQ(cv::DialogAnswersLeft(), 0u);
  const cv::PlacedLabel *shown = ShownLabelOf(row_);
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shown->text, "Sunflower State");
  EXPECT_EQ(shown->angle, 200);
  EXPECT_TRUE(shown->edited);
  // Kept with the map, not in the table.
  EXPECT_NE(PrintValue("WindowInfo(" + Id(FrontMap()) + ", 15)").find("Label Object " + std::to_string(row_) +
                                                                 " Text \"Sunflower State\" Angle 20"),
            std::string::npos);
  EXPECT_EQ(mouse::EvalOnRow("states", row_, "states.name"), "Kansas");
  const std::string picture = folder_ + "/edited_label.png";
  ASSERT_EQ(RunStatement("Save Window " + Id(FrontMap()) + " As \"" + picture + "\" Type \"PNG\""), 1);
  EXPECT_FALSE(cvtest::ReadWhole(picture).empty());

  // With Ctrl the double-click passes the label: the state's own (read-only) dialog opens.
  const cv::IntPoint again = Middle();
  ASSERT_NO_FATAL_FAILURE(Answer("dialog 4420\ncancel\n"));
  mouse::DoubleClick(again, mouse::kControl);
  EXPECT_EQ(cv::DialogAnswersLeft(), 0u);
  ASSERT_NE(ShownLabelOf(row_), nullptr);
  EXPECT_EQ(ShownLabelOf(row_)->text, "Sunflower State");

  // Cancel leaves the label as it was.
  ASSERT_NO_FATAL_FAILURE(Answer("dialog 3475\nset 20 Other\ncancel\n"));
  mouse::DoubleClick(Middle());
  EXPECT_EQ(cv::DialogAnswersLeft(), 0u);
  EXPECT_EQ(ShownLabelOf(row_)->text, "Sunflower State");
}

}  // namespace label_double_click_test
}  // namespace
