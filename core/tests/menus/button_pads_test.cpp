// ButtonPads through their statements and records: buttons and their clauses, the checks
// made before a pad is made or changed, the order Alter ButtonPad applies its clauses in,
// separators tidied as buttons go, the layout in rows, button states shared with the
// commands, pressing buttons (Run Menu Command ID), and ButtonPadInfo.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "menus/button_pads.h"
#include "foundation/error_stack.h"
#include "language/expressions/expression.h"
#include "language/interpreter/interpreter.h"
#include "foundation/memory_handle.h"
#include "menus/menu_records.h"
#include "language/expressions/name_binding.h"
#include "foundation/message_ids.h"
#include "platform/framework/fw_menus.h"
#include "language/statements/statement_files.h"
#include "menus_test_support.h"
#include "test_support.h"

namespace {
namespace button_pads_test {

using namespace cv;

std::vector<long> g_sent;
int RecordSent(long id) {
  g_sent.push_back(id);
  return 1;
}

class ButtonPads : public menus_test_support::MenuStatementFixture {
 protected:
  void SetUp() override {
    FreeButtonPads();
    FreeMenus();
    ResetFwMenuState();
    ClearErrors();
    g_sent.clear();
  }
  // The pad's buttons as their commands, separators as "|".
  static std::string Layout(const char *title) {
    const ButtonPadRecord *pad = FindButtonPadByName(title);
    if (!pad) return "<none>";
    std::string out;
    for (const PadButtonRecord &b : pad->buttons) out += b.kind == kPadSeparator ? "|" : std::to_string(b.command) + " ";
    return out;
  }
};

TEST_F(ButtonPads, ButtonsTakeTheirClausesAndDefaults) {
  EnableFwMenuCommand(102, 0);
  ASSERT_TRUE(Run("Create ButtonPad \"Tools\" As "
                  "PushButton Calling 102 ID 5 Icon 7 HelpMsg \"Opens\\nOpen\" "
                  "ToggleButton Calling 103 Check "
                  "Separator "
                  "ToolButton Calling 1701 "
                  "ToolButton Calling 1702 Cursor 3 DrawMode 21 ModifierKeys On Disable "
                  "Width 3 Hide"));
  const ButtonPadRecord *pad = FindButtonPadByName("tools");
  ASSERT_NE(pad, nullptr);
  ASSERT_EQ(pad->buttons.size(), 5u);
  const PadButtonRecord &push = pad->buttons[0];
  EXPECT_EQ(push.enabled, 0);  // its built-in command is disabled
  EXPECT_EQ(push.buttonId, 5);
  EXPECT_EQ(push.icon, 7u);
  EXPECT_STREQ(push.helpText, "Opens\\nOpen");
  EXPECT_EQ(pad->buttons[1].checked, 1);
  EXPECT_EQ(pad->buttons[2].kind, kPadSeparator);
  const PadButtonRecord &tool = pad->buttons[3];
  EXPECT_EQ(tool.cursorId, 65535);
  EXPECT_EQ(tool.drawMode, 34);
  EXPECT_NE(tool.toolNumber, 65535);
  const PadButtonRecord &drawing = pad->buttons[4];
  EXPECT_EQ(drawing.cursorId, 3);
  EXPECT_EQ(drawing.drawMode, 21);
  EXPECT_EQ(drawing.modifierKeys, 1);
  EXPECT_EQ(drawing.enabled, 0);
  EXPECT_NE(drawing.toolNumber, tool.toolNumber);
  EXPECT_EQ(pad->width, 3);
  EXPECT_EQ(pad->shown, 0);
}

TEST_F(ButtonPads, RefusedStatementsMakeAndChangeNothing) {
  const std::string bmp = cvtest::FreshFolder("pads") + "/broken.bmp";
  // A BMP header whose pixel rows lie past the end of the file.
  std::string bytes = "BM";
  bytes += std::string("\x46\x00\x00\x00\x00\x00\x00\x00\x36\x00\x00\x00\x28\x00\x00\x00", 16);
  bytes += std::string("\x10\x00\x00\x00\x10\x00\x00\x00\x01\x00\x18\x00\x00\x00\x00\x00", 16);
  bytes += std::string(20, '\0');
  cvtest::WriteWhole(bmp, bytes);
  ASSERT_TRUE(Run("Create ButtonPad \"Keep\" As PushButton Calling 5"));
  struct Case {
    std::string text;
    unsigned error;
  } cases[] = {
      {"Create ButtonPad ID 8 As PushButton Calling 5", 1251},
      {"Create ButtonPad \"New\" As PushButton Calling 5 Width 0", 602},
      {"Create ButtonPad \"New\" As Separator Calling 5", 301},
      {"Create ButtonPad \"New\" As RoundButton Calling 5", 1200},
      {"Create ButtonPad \"New\" As PushButton Icon 3 File \"" + bmp + "\"", 983},
      {"Create ButtonPad \"New\" As PushButton Calling 5 Destroy", 301},
      {"Alter ButtonPad \"Keep\" Add PushButton Calling 6 Width 0", 602},
      {"Alter ButtonPad \"Nowhere\" Add PushButton Calling 6", 981},
  };
  for (const Case &c : cases) {
    EXPECT_FALSE(Run(c.text)) << c.text;
    EXPECT_EQ(FirstError(), c.error) << c.text;
    EXPECT_EQ(CountButtonPads(), 1) << c.text;
    EXPECT_EQ(Layout("Keep"), "5 ") << c.text;
  }
}

TEST_F(ButtonPads, RemovingButtonsTidiesSeparators) {
  ASSERT_TRUE(Run("Create ButtonPad \"P\" As PushButton Calling 1 Separator PushButton Calling 2 ID 9 "
                  "Separator PushButton Calling 4 Separator PushButton Calling 2"));
  // By command: every button of the command goes.
  ASSERT_TRUE(Run("Alter ButtonPad \"P\" Remove 2"));
  EXPECT_EQ(Layout("P"), "1 |4 ");
  ASSERT_TRUE(Run("Create ButtonPad \"Q\" As PushButton Calling 1 Separator Separator PushButton Calling 3 "
                  "PushButton Calling 3 ID 7"));
  // By button id: only the button with that id.
  ASSERT_TRUE(Run("Alter ButtonPad \"Q\" Remove ID 7"));
  EXPECT_EQ(Layout("Q"), "1 |3 ");
  // A pair of separators left at the start both go.
  ASSERT_TRUE(Run("Create ButtonPad \"R\" As PushButton Calling 1 Separator Separator PushButton Calling 3 "
                  "Separator"));
  ASSERT_TRUE(Run("Alter ButtonPad \"R\" Remove 1"));
  EXPECT_EQ(Layout("R"), "3 ");
}

TEST_F(ButtonPads, AlterButtonPadOrderAndReplacement) {
  ASSERT_TRUE(Run("Create ButtonPad \"P\" As PushButton Calling 1"));
  ASSERT_TRUE(Run("Alter ButtonPad \"P\" Hide Show Title \"Renamed\" Fixed"));
  const ButtonPadRecord *pad = FindButtonPadByName("Renamed");
  ASSERT_NE(pad, nullptr);
  EXPECT_EQ(pad->shown, 1);  // the last of Hide and Show holds
  EXPECT_EQ(pad->docked, 1);
  ASSERT_TRUE(Run("Alter ButtonPad \"Renamed\" Show Hide"));
  EXPECT_EQ(FindButtonPadByName("Renamed")->shown, 0);
  // A pad of the same title is replaced, not doubled.
  ASSERT_TRUE(Run("Create ButtonPad \"renamed\" As PushButton Calling 2"));
  EXPECT_EQ(CountButtonPads(), 1);
  EXPECT_EQ(Layout("Renamed"), "2 ");
  ASSERT_TRUE(Run("Alter ButtonPad \"Renamed\" Destroy"));
  EXPECT_EQ(CountButtonPads(), 0);
}

TEST_F(ButtonPads, NinetySixPadsAtMost) {
  for (int i = 0; i < kMaxButtonPads; ++i) {
    ButtonPadSettings s;
    s.buttons.push_back(NewPadButton(kPadPushButton));
    ASSERT_NE(CreateButtonPad(("Pad " + std::to_string(i)).c_str(), kNoPadId, s), nullptr);
  }
  EXPECT_FALSE(Run("Create ButtonPad \"One more\" As PushButton Calling 1"));
  EXPECT_EQ(FirstError(), static_cast<unsigned>(kMsgTooManyButtonPads));
  // Replacing an existing pad is still allowed; destroying one makes room.
  EXPECT_TRUE(Run("Create ButtonPad \"Pad 3\" As PushButton Calling 1"));
  ASSERT_TRUE(Run("Alter ButtonPad \"Pad 0\" Destroy"));
  EXPECT_TRUE(Run("Create ButtonPad \"One more\" As PushButton Calling 1"));
  EXPECT_EQ(CountButtonPads(), kMaxButtonPads);
}

TEST_F(ButtonPads, ButtonsWrapIntoRows) {
  ASSERT_TRUE(Run("Create ButtonPad \"P\" As PushButton Calling 1 PushButton Calling 2 PushButton Calling 3 "
                  "PushButton Calling 4 PushButton Calling 5 Width 2"));
  const ButtonPadRecord *pad = FindButtonPadByName("P");
  const ButtonMetrics &m = GetButtonMetrics();
  struct Expect {
    int left, top;
  } expected[] = {{m.mx, m.my}, {m.mx + m.w, m.my}, {m.mx, m.my + m.h}, {m.mx + m.w, m.my + m.h}, {m.mx, m.my + 2 * m.h}};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(pad->buttons[i].rect[0], expected[i].left) << i;
    EXPECT_EQ(pad->buttons[i].rect[1], expected[i].top) << i;
    EXPECT_EQ(pad->buttons[i].rect[2] - pad->buttons[i].rect[0], m.w) << i;
  }
  EXPECT_EQ(LongestPadRow(*pad), 2);
  ASSERT_TRUE(Run("Alter ButtonPad \"P\" Width 5"));
  EXPECT_EQ(LongestPadRow(*FindButtonPadByName("P")), 5);
  // A separator whose following run does not fit breaks the row, with a gap above.
  ASSERT_TRUE(Run("Create ButtonPad \"S\" As PushButton Calling 1 PushButton Calling 2 Separator "
                  "PushButton Calling 3 PushButton Calling 4 Width 2"));
  const ButtonPadRecord *s = FindButtonPadByName("S");
  EXPECT_EQ(s->buttons[3].rect[0], m.mx);
  EXPECT_EQ(s->buttons[3].rect[1], m.my + m.h + m.gy);
  EXPECT_EQ(s->buttons[4].rect[1], m.my + m.h + m.gy);
}

TEST_F(ButtonPads, ButtonStatesFollowCommandsAndIds) {
  ASSERT_TRUE(Run("Create ButtonPad \"A\" As ToggleButton Calling 10 ID 3 PushButton Calling 11"));
  ASSERT_TRUE(Run("Create ButtonPad \"B\" As ToggleButton Calling 12 ID 3"));
  // Pressing a toggle with an id flips every button of that id, in every pad.
  std::uint16_t command = 0;
  ASSERT_EQ(PerformButtonAction(FindButtonPadByName("A"), 0, &command), 1);
  EXPECT_EQ(command, 10);
  EXPECT_EQ(FindButtonPadByName("B")->buttons[0].checked, 1);
  ASSERT_TRUE(Run("Alter Button ID 3 Uncheck"));
  EXPECT_EQ(FindButtonPadByName("A")->buttons[0].checked, 0);
  ASSERT_TRUE(Run("Alter Button 11 Disable Enable Disable"));
  EXPECT_EQ(FindButtonPadByName("A")->buttons[1].enabled, 0);
  // Held updates change nothing; the release brings built-in commands' buttons up to date.
  HoldPadUpdates(1);
  EnablePadButtonsByCommand(11, 1);
  EXPECT_EQ(FindButtonPadByName("A")->buttons[1].enabled, 0);
  HoldPadUpdates(0);
  EXPECT_EQ(FindButtonPadByName("A")->buttons[1].enabled, 1);
  // A menu command disabled disables its buttons too.
  EnableMenuCommand(11, 0);
  EXPECT_EQ(FindButtonPadByName("A")->buttons[1].enabled, 0);
}

TEST_F(ButtonPads, PressingButtonsSendsTheirCommands) {
  ProgramControlHooks saved = GetProgramControlHooks();
  ProgramControlHooks hooks = saved;
  hooks.runMenuCommand = RecordSent;
  SetProgramControlHooks(hooks);
  ASSERT_TRUE(Run("Create ButtonPad \"T\" As PushButton Calling 301 ID 51 ToolButton Calling 1710 ID 52 "
                  "PushButton Calling 302 ID 53 Disable"));
  EXPECT_TRUE(Run("Run Menu Command ID 51"));
  EXPECT_TRUE(Run("Run Menu Command ID 52"));
  EXPECT_TRUE(Run("Run Menu Command ID 52"));  // the tool is in use: nothing is sent again
  EXPECT_TRUE(Run("Run Menu Command ID 53"));  // disabled: nothing
  SetProgramControlHooks(saved);
  EXPECT_EQ(g_sent, (std::vector<long>{301, 1710}));
  EXPECT_EQ(FindButtonPadByName("T")->buttons[1].checked, 1);
}

TEST_F(ButtonPads, ButtonPadInfoAnswers) {
  ASSERT_TRUE(Run("Create ButtonPad \"Info\" As PushButton Calling 1 Separator PushButton Calling 2 "
                  "PushButton Calling 3 Width 3 Position (1, 2) Units \"in\""));
  struct Case {
    const char *expression;
    const char *value;
  } cases[] = {
      {"ButtonPadInfo(\"Info\", 1)", "T"},
      {"ButtonPadInfo(\"Info\", 3)", "3"},
      {"ButtonPadInfo(\"Info\", 2)", "3"},
      {"ButtonPadInfo(\"Info\", 4)", "1"},
      {"ButtonPadInfo(\"Info\", 5)", "2"},
      {"ButtonPadInfo(\"Nowhere\", 1)", "<error 590>"},
      {"ButtonPadInfo(\"Info\", 7)", "<error 644>"},
  };
  for (const Case &c : cases) EXPECT_EQ(Eval(c.expression), c.value) << c.expression;
  // Docked, the pad answers the slot and row it sits in: the rows are compact, so a position
  // past the rows in use is the first free place (the only pad: row 0, slot 0).
  ASSERT_TRUE(Run("Alter ButtonPad \"Info\" Fixed ToolbarPosition (1, 4)"));
  EXPECT_EQ(Eval("ButtonPadInfo(\"Info\", 1)"), "F");
  EXPECT_EQ(Eval("ButtonPadInfo(\"Info\", 4)"), "0");
  EXPECT_EQ(Eval("ButtonPadInfo(\"Info\", 5)"), "0");
}

}  // namespace button_pads_test
}  // namespace
