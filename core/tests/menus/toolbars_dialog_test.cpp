// The Toolbars dialog driven as a user would: the selected pad's Show and Float boxes, the
// Alter ButtonPad statements OK runs for the pads that changed (and nothing after Cancel),
// the button options, and a pad title holding a quote staying one string.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/message_ids.h"
#include "menus_test_support.h"
#include "platform/framework/fw_dialogs.h"
#include "foundation/res_string.h"
#include "test_support.h"
#include "menus/toolbars_dialog.h"

namespace {
namespace toolbars_dialog_test {

using namespace cv;
using menus_test_support::MenuStatementFixture;

class ToolbarsDialog : public MenuStatementFixture {
 protected:
  void SetUp() override { ClearScriptedDialogs(); }
  void TearDown() override {
    ClearScriptedDialogs();
    SetButtonTooltipsShown(1);
    MenuStatementFixture::TearDown();
  }
  static FwScriptStep Value(int id, const std::string &text) { return FwValue(id, text); }
  static FwScriptStep Press(int id) { return FwPress(id); }
  static void Script(std::vector<FwScriptStep> steps) {
    FwDialogScript s;
    s.dialogId = kToolbarsDialog;
    s.strict = true;
    s.steps = std::move(steps);
    PushScriptedDialog(s);
  }
  static std::string State(const char *title) {
    const ButtonPadRecord *pad = FindButtonPadByName(title);
    if (!pad) return "none";
    return std::string(pad->shown ? "shown" : "hidden") + (pad->docked ? " docked" : " floating");
  }
};

TEST_F(ToolbarsDialog, ComposedStatementsKeepTheTitleOneString) {
  struct Case {
    const char *title;
    int show, docked;
    const char *statement;
  } cases[] = {
      {"Main", 1, 1, "Alter ButtonPad \"Main\" Show Fixed"},
      {"Tools", 0, 0, "Alter ButtonPad \"Tools\" Hide Float"},
      {"My \"best\" pad", 1, 0, "Alter ButtonPad \"My \"\"best\"\" pad\" Show Float"},
  };
  for (const Case &c : cases) EXPECT_EQ(ComposeAlterPadStatement(c.title, c.show, c.docked), c.statement);
}

TEST_F(ToolbarsDialog, TheBoxesOfEachPadBecomeAlterButtonPadStatements) {
  ASSERT_TRUE(Run("Create ButtonPad \"Tools\" As PushButton Calling 102 Show Fixed"));
  ASSERT_TRUE(Run("Create ButtonPad \"Say \"\"hi\"\"\" As PushButton Calling 103 Hide"));
  ASSERT_EQ(State("Tools"), "shown docked");
  ASSERT_EQ(State("Say \"hi\""), "hidden floating");
  // Tools floats; the hidden pad shows (docked, since floating was not ticked).
  Script({Value(5, "Tools"), Value(11, "on"), Value(5, "Say \"hi\""), Value(10, "on"), Press(1)});
  EXPECT_EQ(RunToolbarsDialog(), 1);
  EXPECT_EQ(State("Tools"), "shown floating");
  EXPECT_EQ(State("Say \"hi\""), "shown floating");
  // Cancel changes nothing.
  Script({Value(5, "Tools"), Value(10, "off"), Press(2)});
  EXPECT_EQ(RunToolbarsDialog(), 1);
  EXPECT_EQ(State("Tools"), "shown floating");
  // Floating is not offered for a pad that is hidden: the strict script is refused and
  // the dialog ends as cancelled.
  Script({Value(5, "Tools"), Value(10, "off"), Value(11, "on"), Press(1)});
  RunToolbarsDialog();
  EXPECT_EQ(State("Tools"), "shown floating");
  // Hiding a pad.
  Script({Value(5, "Tools"), Value(10, "off"), Press(1)});
  EXPECT_EQ(RunToolbarsDialog(), 1);
  EXPECT_EQ(State("Tools").rfind("hidden", 0), 0u) << State("Tools");
}

TEST_F(ToolbarsDialog, ButtonOptionsApplyOnOkOnly) {
  ASSERT_TRUE(Run("Create ButtonPad \"Tools\" As PushButton Calling 102"));
  const int large = ButtonsAreLarge(), tooltips = ButtonTooltipsShown();
  Script({Value(7, large ? "off" : "on"), Value(8, tooltips ? "off" : "on"), Press(2)});
  RunToolbarsDialog();
  EXPECT_EQ(ButtonsAreLarge(), large);
  EXPECT_EQ(ButtonTooltipsShown(), tooltips);
  Script({Value(7, "on"), Value(8, "off"), Press(1)});
  RunToolbarsDialog();
  EXPECT_EQ(ButtonsAreLarge(), 1);
  EXPECT_EQ(ButtonTooltipsShown(), 0);
  EXPECT_EQ(GetButtonMetrics().w > 0, true);
  Script({Value(7, "off"), Press(1)});
  RunToolbarsDialog();
  EXPECT_EQ(ButtonsAreLarge(), 0);
}

TEST_F(ToolbarsDialog, WithoutPadsItSaysSo) {
  cvtest::TakeShownMessages();
  EXPECT_EQ(RunToolbarsDialog(), 0);
  EXPECT_NE(cvtest::TakeShownMessages().find(LoadResString(kMsgNoButtonPads)), std::string::npos);
}

}  // namespace toolbars_dialog_test
}  // namespace
