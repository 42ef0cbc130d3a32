// Check marks of toggle buttons and checkable menu items: set by Alter Button and Alter
// Menu Item, flipped by clicks (Run Menu Command ID of a button or an item), and following
// the command-state rules (command 616 shows or hides the status bar and its check mark
// follows the bar), in every pad and item that shows them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "menus/button_pads.h"
#include "menus_test_support.h"
#include "platform/framework/fw_menus.h"
#include "windows/tool_windows/status_bar.h"

namespace {
namespace toggle_checks_test {

using namespace cv;

class ToggleChecks : public menus_test_support::MenuStatementFixture {
 protected:
  void SetUp() override {
    FreeButtonPads();
    FreeMenus();
    ResetFwMenuState();
    ClearErrors();
    ASSERT_EQ(CreateStatusBar(), 1);
    ShowStatusBar(1);
  }
  void TearDown() override {
    DestroyStatusBar();
    MenuStatementFixture::TearDown();
  }
  static int Checked(const char *pad, int index) {
    const ButtonPadRecord *p = FindButtonPadByName(pad);
    return p && index < static_cast<int>(p->buttons.size()) ? p->buttons[static_cast<std::size_t>(index)].checked : -1;
  }
  // The check marks as "buttons | items": the status-bar button (616, ID 51), the two
  // buttons of ID 53 (one in each pad), the button of 1500 (ID 54); the status-bar item
  // (ID 41) and the item of 1500 (ID 42).
  static std::string Marks() {
    std::string out = std::to_string(Checked("Checks", 0)) + std::to_string(Checked("Checks", 1)) +
                      std::to_string(Checked("Other", 0)) + std::to_string(Checked("Checks", 2)) + " | ";
    out += Eval("MenuItemInfoByID(41, 2)") + Eval("MenuItemInfoByID(42, 2)");
    return out;
  }
};

TEST_F(ToggleChecks, StatementsClicksAndCommandStatesSetTheMarks) {
  ASSERT_TRUE(Run("Create Menu \"Options\" As \"!Status Bar\" ID 41 Calling 616, \"!Grid^No Grid\" ID 42 Calling 1500"));
  ASSERT_TRUE(Run("Create ButtonPad \"Checks\" As ToggleButton Calling 616 ID 51 ToggleButton ID 53 "
                  "ToggleButton Calling 1500 ID 54"));
  ASSERT_TRUE(Run("Create ButtonPad \"Other\" As ToggleButton ID 53"));
  struct Step {
    const char *statement;
    const char *marks;
  } steps[] = {
      // The status bar is shown: its button starts checked, as its item shows.
      {"", "1000 | TF"},
      {"Run Menu Command 616", "0000 | FF"},
      // A click on the button flips it and runs 616: the bar comes back, and both follow it.
      {"Run Menu Command ID 51", "1000 | TF"},
      // A click on the item runs 616 alone: the bar goes, and the button follows.
      {"Run Menu Command ID 41", "0000 | FF"},
      // By button id: every button of the id, in every pad.
      {"Alter Button ID 53 Check", "0110 | FF"},
      {"Run Menu Command ID 53", "0000 | FF"},
      {"Run Menu Command ID 53", "0110 | FF"},
      {"Alter Button ID 53 Uncheck", "0000 | FF"},
      // An item's check is its command's: the buttons of the command show it too.
      {"Alter Menu Item ID 42 Check", "0001 | FT"},
      {"Alter Menu Item 1500 Uncheck", "0000 | FF"},
      {"Alter Menu Item 1500 Check", "0001 | FT"},
      // A button's check is the button's own: the command's items keep theirs.
      {"Alter Button 1500 Uncheck", "0000 | FT"},
      {"Alter Button 616 Check", "1000 | FT"},
      {"Run Menu Command 616", "1000 | TT"},
      {"Run Menu Command 616", "0000 | FT"},
  };
  for (const Step &s : steps) {
    if (*s.statement) {
      EXPECT_TRUE(Run(s.statement)) << s.statement;
    }
    EXPECT_EQ(Marks(), s.marks) << s.statement;
  }
}

// A command's state given in the framework alone (as windows give theirs) reaches the
// buttons of the command: checked, enabled, and nothing while updates are held.
TEST_F(ToggleChecks, ButtonsFollowStatesGivenToTheFramework) {
  ASSERT_TRUE(Run("Create ButtonPad \"Checks\" As ToggleButton Calling 815 ToolButton Calling 1702 PushButton Calling 309"));
  const ButtonPadRecord *pad = FindButtonPadByName("Checks");
  ASSERT_NE(pad, nullptr);
  CheckFwMenuCommand(815, 1);
  CheckFwMenuCommand(1702, 1);
  EXPECT_EQ(pad->buttons[0].checked, 1);
  EXPECT_EQ(pad->buttons[1].checked, 1);
  CheckFwMenuCommand(815, 0);
  EXPECT_EQ(pad->buttons[0].checked, 0);
  EnableFwMenuCommand(309, 0);
  EXPECT_EQ(pad->buttons[2].enabled, 0);
  // Held: the change waits for the release, which brings every built-in button up to date.
  HoldPadUpdates(1);
  EnableFwMenuCommand(309, 1);
  EXPECT_EQ(pad->buttons[2].enabled, 0);
  HoldPadUpdates(0);
  EXPECT_EQ(pad->buttons[2].enabled, 1);
  // A push button never shows a check mark.
  CheckFwMenuCommand(309, 1);
  EXPECT_EQ(pad->buttons[2].checked, 0);
}

}  // namespace toggle_checks_test
}  // namespace
