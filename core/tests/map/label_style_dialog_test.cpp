// The style dialog of one label answered by scripts: what the user changed becomes an
// edited label of the row (written back with the map), an angle or offset out of range
// keeps the dialog open, Cancel and an unchanged OK leave the layer as it was, and emptying
// the text hides the label but keeps its text. The information tool's pick reaches it by
// a window pixel.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "windows/map/label_placement.h"
#include "windows/map/label_settings.h"
#include "windows/map/label_style_dialog.h"
#include "windows/map/map_labels.h"
#include "map_support.h"
#include "windows/map/map_window.h"
#include "platform/framework/fw_dialogs.h"
#include "windows/registry/window_registry.h"

using namespace maptest;

namespace {

class LabelStyleDialog : public ::testing::Test {
 protected:
  void SetUp() override {
    PrepareDrawing();
    OpenFixtureTables();
    ASSERT_EQ(RunStatement("Map From states"), 1);
    ASSERT_EQ(RunStatement("Set Map Layer 1 Label Auto On"), 1);
    // The first state the window labels.
    const std::vector<cv::PlacedLabel> *labels = cv::GetPlacedLabels(FrontMapRecord(), true);
    ASSERT_TRUE(labels && !labels->empty());
    row_ = labels->front().row;
    object_ = "Label Object " + std::to_string(row_);
  }
  void TearDown() override {
    cv::ClearScriptedDialogs();
    CloseAll();
  }
  // Runs the dialog over the label the window shows for row (1 when shown and run).
  int RunOn(std::int32_t row, const std::vector<cv::FwScriptStep> &steps, int *result) {
    const cv::PlacedLabel *shown = LabelStyleShownRow(row);
    if (!shown) return 0;
    cv::FwDialogScript script{cv::kLabelStyleDialog, steps};
    script.strict = true;
    cv::PushScriptedDialog(script);
    cv::ObjectHandle h = cv::PlacedLabelTextObject(*shown);
    if (!h) return 0;
    cv::ObjectRecord *r = cv::LockObject(h);
    *result = cv::RunLabelStyleDialog(FrontMap(), cv::GetMapLayer(FrontMapRecord(), 0), row, r);
    cv::UnlockObject(h);
    cv::FreeObject(&h);
    EXPECT_EQ(cv::ScriptedDialogsLeft(), 0u) << "the dialog did not open";
    return 1;
  }
  std::int32_t row_ = 0;
  std::string object_;   // "Label Object n" of that row
  static const cv::PlacedLabel *LabelStyleShownRow(std::int32_t row) {
    const std::vector<cv::PlacedLabel> *labels = cv::GetPlacedLabels(FrontMapRecord(), true);
    if (labels)
      for (const auto &l : *labels)
        if (l.row == row) return &l;
    return nullptr;
  }
};

std::string LabelStyleWrittenClause() {
  const std::string text = PrintValue("WindowInfo(" + Id(FrontMap()) + ", 15)");
  const std::size_t at = text.find("    Label");
  return at == std::string::npos ? std::string() : text.substr(at);
}

TEST_F(LabelStyleDialog, ChangesBecomeAnEditedLabelWrittenBackWithTheMap) {
  int result = 0;
  ASSERT_EQ(RunOn(row_,
                  {cv::FwType(20, "Edited \"here\""), cv::FwType(18, "45.5"), cv::FwCheck(10, 1),
                   cv::FwType(19, "12"), cv::FwPress(1)},
                  &result),
            1);
  EXPECT_EQ(result, 1);
  const cv::PlacedLabel *shown = LabelStyleShownRow(row_);
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shown->text, "Edited \"here\"");
  EXPECT_EQ(shown->angle, 455);
  EXPECT_EQ(shown->position, cv::kLabelRight);
  EXPECT_EQ(shown->offset, 12);
  EXPECT_NE(LabelStyleWrittenClause().find(
                object_ + " Text \"Edited \"\"here\"\"\" Angle 45.5 Position Right Offset 12"),
            std::string::npos)
      << LabelStyleWrittenClause();
  // 360 degrees is no turn at all.
  ASSERT_EQ(RunOn(row_, {cv::FwType(18, "360"), cv::FwPress(1)}, &result), 1);
  ASSERT_NE(LabelStyleShownRow(row_), nullptr);
  EXPECT_EQ(LabelStyleShownRow(row_)->angle, 0);
}

TEST_F(LabelStyleDialog, RefusedValuesCancelAndUnchangedOkLeaveTheLayerAsItWas) {
  const std::string before = LabelStyleWrittenClause();
  ASSERT_FALSE(before.empty());
  const std::vector<std::vector<cv::FwScriptStep>> scripts = {
      // An out-of-range value keeps the dialog open: the values before it are not stored.
      {cv::FwType(20, "Lost"), cv::FwType(18, "370"), cv::FwPress(1), cv::FwPress(2)},
      {cv::FwType(20, "Lost"), cv::FwType(18, "-1"), cv::FwPress(1), cv::FwPress(2)},
      {cv::FwCheck(12, 1), cv::FwType(19, "201"), cv::FwPress(1), cv::FwPress(2)},
      {cv::FwCheck(12, 1), cv::FwType(19, "wide"), cv::FwPress(1), cv::FwPress(2)},
      {cv::FwType(20, "Lost"), cv::FwType(19, "30"), cv::FwPress(2)},
      {cv::FwPress(1)},
  };
  for (const auto &steps : scripts) {
    int result = 0;
    ASSERT_EQ(RunOn(row_, steps, &result), 1);
    EXPECT_EQ(result, 1);
    EXPECT_EQ(LabelStyleWrittenClause(), before);
    EXPECT_EQ(cv::CountEditedLabels(cv::GetMapLayer(FrontMapRecord(), 0)->labels), 0);
  }
}

TEST_F(LabelStyleDialog, AnEmptiedTextHidesTheLabelAndKeepsItsText) {
  const cv::PlacedLabel *shown = LabelStyleShownRow(row_);
  ASSERT_NE(shown, nullptr);
  const std::string text = shown->text;
  int result = 0;
  ASSERT_EQ(RunOn(row_, {cv::FwType(20, ""), cv::FwPress(1)}, &result), 1);
  EXPECT_EQ(result, 1);
  EXPECT_EQ(LabelStyleShownRow(row_), nullptr);
  const cv::LabelRowEdit *edit =
      cv::FindLabelRowEdit(cv::GetMapLayer(FrontMapRecord(), 0)->labels, row_);
  ASSERT_NE(edit, nullptr);
  EXPECT_EQ(edit->given, static_cast<std::uint32_t>(cv::kLabelEditVisible));
  EXPECT_EQ(edit->visible, 0);
  EXPECT_NE(LabelStyleWrittenClause().find(object_ + " Visibility Off"), std::string::npos);
  EXPECT_FALSE(text.empty());
}

TEST_F(LabelStyleDialog, APickAtAWindowPixelEditsTheLabelShownThere) {
  const cv::PlacedLabel *shown = LabelStyleShownRow(row_);
  ASSERT_NE(shown, nullptr);
  const cv::DblPoint middle{(shown->bounds.x1 + shown->bounds.x2) / 2,
                            (shown->bounds.y1 + shown->bounds.y2) / 2};
  // Nowhere near a label: no dialog.
  EXPECT_EQ(cv::RunLabelStyleDialogAt(FrontMap(), FrontMapRecord(), cv::DblPoint{-50, -50}), -1);
  cv::FwDialogScript script{cv::kLabelStyleDialog, {cv::FwType(20, "Picked"), cv::FwPress(1)}};
  script.strict = true;
  cv::PushScriptedDialog(script);
  EXPECT_EQ(cv::RunLabelStyleDialogAt(FrontMap(), FrontMapRecord(), middle), 1);
  EXPECT_EQ(cv::ScriptedDialogsLeft(), 0u);
  ASSERT_NE(LabelStyleShownRow(row_), nullptr);
  EXPECT_EQ(LabelStyleShownRow(row_)->text, "Picked");
}

}  // namespace
