// The label options dialog answered by scripts: OK runs the Label clause of the values
// chosen (read back from what the window writes), an OK that cannot be taken keeps the
// dialog open, and neither it nor Cancel changes the layer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "windows/map/label_settings.h"
#include "map_support.h"
#include "windows/map/map_window.h"
#include "platform/framework/fw_dialogs.h"
#include "windows/registry/window_registry.h"

using namespace maptest;

namespace {

constexpr unsigned kLabelOptionsDlg = 5031;

class LabelOptionsDialog : public ::testing::Test {
 protected:
  void SetUp() override {
    PrepareDrawing();
    OpenFixtureTables();
    ASSERT_EQ(RunStatement("Map From states"), 1);
  }
  void TearDown() override {
    cv::ClearScriptedDialogs();
    CloseAll();
  }
  int Run(const std::vector<cv::FwScriptStep> &steps) {
    cv::FwDialogScript script{kLabelOptionsDlg, steps};
    script.strict = true;
    cv::PushScriptedDialog(script);
    const int result = cv::RunLabelOptionsDialog(FrontMap(), FrontMapRecord(), 0);
    EXPECT_EQ(cv::ScriptedDialogsLeft(), 0u) << "the dialog did not open";
    return result;
  }
};

std::string LabelOptionsClause() {
  const std::string text = PrintValue("WindowInfo(" + Id(FrontMap()) + ", 15)");
  const std::size_t at = text.find("    Label");
  return at == std::string::npos ? std::string() : text.substr(at);
}

TEST_F(LabelOptionsDialog, OkRunsTheClauseOfTheChosenValues) {
  ASSERT_EQ(Run({cv::FwType(5, "name + \"!\""), cv::FwCheck(12, 0), cv::FwCheck(48, 1),
                 cv::FwCheck(54, 1), cv::FwCheck(45, 1), cv::FwCheck(13, 1), cv::FwCheck(35, 1),
                 cv::FwCheck(25, 1), cv::FwType(40, "7"), cv::FwType(16, "40"),
                 cv::FwType(62, "60"), cv::FwType(58, "20"), cv::FwCheck(9, 1),
                 cv::FwType(10, "100"), cv::FwType(11, "5000"), cv::FwPress(1)}),
            1);
  const std::string clause = LabelOptionsClause();
  for (const char *part : {"Line Simple", "Position Right", "With name+\"!\"", "Follow Path",
                           "Percent Over 60", "Auto On", "Overlap On", "PartialSegments On",
                           "Duplicates On", "Offset 7", "Max 40", "Visibility Zoom (100, 5000)",
                           "LabelAlpha 204"})
    EXPECT_NE(clause.find(part), std::string::npos) << part << " in " << clause;
  // The dialog opens on what the layer holds: OK at once changes nothing.
  ASSERT_EQ(Run({cv::FwPress(1)}), 1);
  EXPECT_EQ(LabelOptionsClause(), clause);
}

TEST_F(LabelOptionsDialog, FailedOkAndCancelLeaveTheLayerAsItWas) {
  const std::string before = LabelOptionsClause();
  ASSERT_FALSE(before.empty());
  const std::vector<std::vector<cv::FwScriptStep>> scripts = {
      // A bad value keeps the dialog open, with the values before it not stored.
      {cv::FwCheck(12, 0), cv::FwType(40, "7"), cv::FwType(5, "nosuchcolumn"), cv::FwPress(1),
       cv::FwPress(2)},
      {cv::FwCheck(12, 0), cv::FwType(40, "300"), cv::FwPress(1), cv::FwPress(2)},
      {cv::FwCheck(12, 0), cv::FwType(16, "0"), cv::FwPress(1), cv::FwPress(2)},
      {cv::FwCheck(12, 0), cv::FwCheck(48, 1), cv::FwPress(2)},
  };
  for (const auto &steps : scripts) {
    EXPECT_EQ(Run(steps), 1);
    EXPECT_EQ(LabelOptionsClause(), before);
  }
}

// Layer Control's Label button: the dialog edits the working layer's settings in place,
// and the clause Layer Control writes for it carries only what changed.
TEST_F(LabelOptionsDialog, TheWorkingLayerEntryKeepsOkAndTheClauseCarriesOnlyChanges) {
  cv::LayerRecord *working = cv::GetMapLayer(FrontMapRecord(), 0);
  ASSERT_NE(working, nullptr);
  cv::LabelSettings *before = cv::CopyLabelSettings(working->labels);
  ASSERT_NE(before, nullptr);
  auto open = [&](const std::vector<cv::FwScriptStep> &steps) {
    cv::FwDialogScript script{kLabelOptionsDlg, steps};
    script.strict = true;
    cv::PushScriptedDialog(script);
    bool accepted = false;
    EXPECT_EQ(cv::OpenLabelOptionsForLayer(FrontMap(), FrontMapRecord(), working, &accepted), 1);
    EXPECT_EQ(cv::ScriptedDialogsLeft(), 0u);
    return accepted;
  };
  // Cancel, and an OK that cannot be taken, keep the working layer as it was.
  EXPECT_FALSE(open({cv::FwType(40, "7"), cv::FwPress(2)}));
  EXPECT_FALSE(open({cv::FwCheck(48, 1), cv::FwType(40, "300"), cv::FwPress(1), cv::FwPress(2)}));
  EXPECT_EQ(cv::LabelClauseChanges(before, working->labels, FrontMapRecord()), "");
  EXPECT_TRUE(open({cv::FwType(40, "7"), cv::FwCheck(48, 1), cv::FwPress(1)}));
  EXPECT_EQ(cv::LabelClauseChanges(before, working->labels, FrontMapRecord()),
            " Label Follow Path Offset 7\n");
  // Without a source every item is written, as the window writes them.
  const std::string full = cv::LabelClauseChanges(nullptr, working->labels, FrontMapRecord());
  EXPECT_EQ(cv::LabelClauseText(working->labels, FrontMapRecord()).rfind(full, 0), 0u);
  cv::FreeLabelSettings(&before);
}

}  // namespace
