// Custom dialogs of compiled programs: the Dialog statement with its controls, the
// automatic layout, scripted answers setting values and pressing buttons, Into variables
// on OK (and not on Cancel or Dialog Remove), handler procedures with TriggerControl,
// ReadControlValue and Alter Control, Dialog Preserve, and the errors of the statements.
// The listings of the test programs stand beside the tests.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "statements/dialogs/custom_dialogs.h"
#include "dialogs/styles/style_dialogs.h"
#include "foundation/error_stack.h"
#include "language/interpreter/interpreter.h"
#include "foundation/message_ids.h"
#include "lxx_assembler_support.h"
#include "platform/framework/fw_dialogs.h"
#include "language/programs/programs.h"
#include "dialogs/progress_meter.h"
#include "language/statements/statement_files.h"
#include "test_support.h"

namespace {

using namespace cv;

std::vector<std::string> g_lines;
void Capture(const char *text) { g_lines.push_back(text); }

class CustomDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_lines.clear();
    ClearErrors();
    ClearScriptedDialogs();
    previous_ = SetMessageWindowSink(Capture);
  }
  void TearDown() override {
    EndAllPrograms();
    ClearScriptedDialogs();
    SetMessageWindowSink(previous_);
    ClearErrors();
    cvtest::TakeShownMessages();
  }
  // Runs a listing; the lines it printed joined with "|".
  static std::string Run(const char *listing, int *ok) {
    g_lines.clear();
    const std::string path = cvtest::WriteProgram("dialog.lxx", listing);
    *ok = RunStatementQuiet(("Run Application \"" + path + "\"").c_str(), 0);
    std::string out;
    for (const std::string &l : g_lines) out += l + "|";
    return out;
  }
  static std::string Errors() {
    char text[512] = "";
    FetchErrorText(1, text, sizeof text);
    return text;
  }
  MessageWindowSink previous_ = nullptr;
};

DialogControlDef Control(int type, const char *title = nullptr) {
  DialogControlDef c;
  c.type = static_cast<std::uint16_t>(type);
  if (title) {
    c.title = title;
    c.hasTitle = true;
  }
  return c;
}

// Item lists: ";" separates, a final ";" starts no entry.
TEST(CustomDialogItems, EntriesOfItemLists) {
  struct Case {
    const char *text;
    std::vector<std::string> entries;
  } cases[] = {
      {"", {}},
      {"one", {"one"}},
      {"one;", {"one"}},
      {";", {""}},
      {"a;;b", {"a", "", "b"}},
      {"north;south;east;west", {"north", "south", "east", "west"}},
  };
  for (const Case &c : cases) {
    ASSERT_EQ(CountItemListEntries(c.text), static_cast<int>(c.entries.size())) << c.text;
    for (std::size_t k = 0; k < c.entries.size(); ++k) {
      char buffer[16];
      ASSERT_EQ(GetItemListEntry(c.text, static_cast<int>(k), buffer, sizeof buffer), 1);
      EXPECT_EQ(buffer, c.entries[k]) << c.text << " " << k;
    }
    char buffer[16];
    EXPECT_EQ(GetItemListEntry(c.text, static_cast<int>(c.entries.size()), buffer, sizeof buffer), 0);
  }
  // An entry is cut to the buffer.
  char small[4];
  ASSERT_EQ(GetItemListEntry("abcdefgh;x", 0, small, sizeof small), 1);
  EXPECT_STREQ(small, "abc");
  // "&" marks a letter and takes no room; "&&" is one visible "&".
  EXPECT_EQ(TextWidthInDialogUnits("&Save"), TextWidthInDialogUnits("Save"));
  EXPECT_EQ(TextWidthInDialogUnits("A&&B"), TextWidthInDialogUnits("ABC"));
}

TEST(CustomDialogLayout, ControlsWithoutPositions) {
  CustomDialogDef def;
  def.controls.push_back(Control(kCtlStaticText, "Name:"));       // 0
  def.controls.push_back(Control(kCtlEditText));                  // 1
  def.controls.push_back(Control(kCtlGroupBox, "Options"));       // 2
  def.controls.push_back(Control(kCtlCheckBox, "Bold"));          // 3
  def.controls.push_back(Control(kCtlCheckBox, "Italic"));        // 4
  def.controls.push_back(Control(kCtlListBox, "a;b"));            // 5
  def.controls.push_back(Control(kCtlOKButton));                  // 6
  def.controls.push_back(Control(kCtlCancelButton));              // 7
  LayoutCustomDialog(&def);
  const auto &c = def.controls;
  // The edit field sits 4 units right of the text, on its row.
  EXPECT_EQ(c[1].x, c[0].x + c[0].width + 4);
  EXPECT_EQ(c[1].y, c[0].y);
  EXPECT_EQ(c[1].width, 80);
  EXPECT_EQ(c[1].height, 12);
  // The box encloses the two check boxes only; the list comes below it.
  for (int k : {3, 4}) {
    EXPECT_GE(c[k].x, c[2].x);
    EXPECT_GE(c[k].y, c[2].y);
    EXPECT_LE(c[k].x + c[k].width, c[2].x + c[2].width);
    EXPECT_LE(c[k].y + c[k].height, c[2].y + c[2].height);
  }
  EXPECT_GT(c[4].y, c[3].y);
  EXPECT_GE(c[5].y, c[2].y + c[2].height);
  EXPECT_EQ(c[5].width, 80);
  EXPECT_EQ(c[5].height, 70);
  // OK and Cancel share a row at the right: Cancel at the edge, OK 6 units to its left.
  EXPECT_EQ(c[6].caption, "OK");
  EXPECT_EQ(c[7].caption, "Cancel");
  EXPECT_EQ(c[6].width, 38);
  EXPECT_EQ(c[7].width, 38);
  EXPECT_EQ(c[6].y, c[7].y);
  EXPECT_EQ(c[7].x + c[7].width, def.width - 6);
  EXPECT_EQ(c[6].x + c[6].width, c[7].x - 6);
  EXPECT_GE(c[6].y, c[5].y + c[5].height);
  EXPECT_GE(def.height, c[6].y + c[6].height);
  // Given positions and sizes stay; a wide caption widens its button.
  CustomDialogDef given;
  given.width = 300;
  DialogControlDef placed = Control(kCtlButton, "A much longer caption here");
  placed.x = 10;
  placed.y = 20;
  given.controls.push_back(placed);
  LayoutCustomDialog(&given);
  EXPECT_EQ(given.controls[0].x, 10);
  EXPECT_EQ(given.controls[0].y, 20);
  EXPECT_EQ(given.controls[0].width, TextWidthInDialogUnits("A much longer caption here") + 14);
  EXPECT_EQ(given.width, 300);
}

// Framework ids: OK 1, Cancel 2, then 3 and up in order (one per radio button):
// edit 3, check box 4, radio 5..7, list 8, popup 9, multi-list 10.
const char *kValues = R"(
global S char
global B logical
global R smallint
global L smallint
global P smallint
global M smallint
global EP smallint
global ER smallint
proc Main
  code 235 G:S "before" 255
       252 kw:Dialog kw:Title 253 "Values" 255
           kw:Control kw:EditText kw:Value 253 "start" 255 kw:Into G:S
           kw:Control kw:CheckBox kw:Title 253 "Bold" 255 kw:Into G:B
           kw:Control kw:RadioGroup kw:Title 253 "a;b;c" 255 kw:Value 253 #7 255 kw:Into G:R
           kw:Control kw:ListBox kw:Title 253 "x;;z" 255 kw:Into G:L
           kw:Control kw:PopupMenu kw:Title 253 "one;two" 255 kw:Value 253 #2 255 kw:Into G:P
           kw:Control kw:MultiListBox kw:Title 253 "m;n" 255 kw:Into G:M
           kw:Control kw:PopupMenu kw:Title 253 "" 255 kw:Into G:EP
           kw:Control kw:RadioGroup kw:Title 253 "" 255 kw:Into G:ER
           kw:Control kw:OKButton
           kw:Control kw:CancelButton 254
       252 kw:Print 253 G:S 255 254
       252 kw:Print 253 G:B 255 254
       252 kw:Print 253 G:R 255 254
       252 kw:Print 253 G:L 255 254
       252 kw:Print 253 G:P 255 254
       252 kw:Print 253 G:M 255 254
       252 kw:Print 253 G:EP 255 254
       252 kw:Print 253 G:ER 255 254
       252 kw:Print 253 #1 245 fn:CommandInfo 1 255 254
       248
endproc
)";

TEST_F(CustomDialogTest, ScriptedAnswersReachIntoVariablesOnOK) {
  struct Case {
    const char *what;
    std::vector<FwScriptStep> steps;
    const char *printed;
  } cases[] = {
      // Untouched: the check box starts checked, a radio value past its items is 1, the
      // popup keeps its value, the list none; a popup or radio group without items has
      // no item chosen.
      {"defaults", {FwPress(1)}, "start|T|1|0|2|0|0|0|T|"},
      {"changed",
       {FwType(3, "typed"), FwCheck(4, 0), FwCheck(7, 1), FwSelect(8, 1), FwSelect(9, 0),
        FwPress(1)},
       "typed|F|3|2|1|0|0|0|T|"},
      // An answer that sets a check box to the state it has leaves it so.
      {"checked as it was", {FwCheck(4, 1), FwPress(1)}, "start|T|1|0|2|0|0|0|T|"},
      {"clicked twice", {FwPress(4), FwPress(4), FwPress(1)}, "start|T|1|0|2|0|0|0|T|"},
      // Cancel leaves every variable as it was.
      {"cancelled", {FwType(3, "typed"), FwPress(2)}, "before|F|0|0|0|0|0|0|F|"},
      // Nothing scripted: the user closes the dialog.
      {"closed", {}, "before|F|0|0|0|0|0|0|F|"},
  };
  for (const Case &c : cases) {
    if (!c.steps.empty()) PushScriptedDialog(FwDialogScript{0, c.steps});
    int ok = 0;
    EXPECT_EQ(Run(kValues, &ok), c.printed) << c.what;
    EXPECT_EQ(ok, 1) << c.what << ": " << Errors();
    EXPECT_EQ(ScriptedDialogsLeft(), 0u) << c.what;
    EXPECT_EQ(CustomDialogCount(), 0) << c.what;
  }
}

// On OK the values go into the Into variables only when every variable can take its
// value: a text typed for a number that is no number is shown as an error, no variable
// changes (not even those whose values were good) and the dialog stays open, to be mended
// or cancelled. Edit 3 goes into a text, 4 into a Float, 5 into an Integer.
const char *kBadEntries = R"(
global S char
global F float
global I integer
proc Main
  code 235 G:S "old" 255
       235 G:F #1.5 255
       235 G:I #7 255
       252 kw:Dialog kw:Title 253 "Entries" 255
           kw:Control kw:EditText kw:Value 253 G:S 255 kw:Into G:S
           kw:Control kw:EditText kw:Value 253 G:F 255 kw:Into G:F
           kw:Control kw:EditText kw:Value 253 G:I 255 kw:Into G:I
           kw:Control kw:OKButton
           kw:Control kw:CancelButton 254
       252 kw:Print 253 G:S 255 254
       252 kw:Print 253 G:F 255 254
       252 kw:Print 253 G:I 255 254
       252 kw:Print 253 #1 245 fn:CommandInfo 1 255 254
       248
endproc
)";

TEST_F(CustomDialogTest, AValueAVariableCannotTakeKeepsTheDialogOpen) {
  struct Case {
    const char *what;
    std::vector<FwScriptStep> steps;
    const char *printed;
    bool shown;  // the conversion's error was shown
  } cases[] = {
      {"no number, then closed", {FwType(3, "new"), FwType(4, "abc"), FwType(5, "9"), FwPress(1)},
       "old|1.5|7|F|", true},
      {"mended", {FwType(3, "new"), FwType(4, "abc"), FwType(5, "9"), FwPress(1), FwType(4, "2.5"), FwPress(1)},
       "new|2.5|9|T|", true},
      {"no number into the Integer", {FwType(5, "x"), FwPress(1), FwPress(2)}, "old|1.5|7|F|", true},
      {"good values", {FwType(4, "-4"), FwPress(1)}, "old|-4|7|T|", false},
  };
  for (const Case &c : cases) {
    cvtest::TakeShownMessages();
    PushScriptedDialog(FwDialogScript{0, c.steps});
    int ok = 0;
    EXPECT_EQ(Run(kBadEntries, &ok), c.printed) << c.what;
    EXPECT_EQ(ok, 1) << c.what << ": " << Errors();
    EXPECT_EQ(ScriptedDialogsLeft(), 0u) << c.what;
    const std::string shown = cvtest::TakeShownMessages();
    EXPECT_EQ(shown.find("cannot be converted") != std::string::npos, c.shown) << c.what << ": " << shown;
    EXPECT_EQ(CustomDialogCount(), 0) << c.what;
  }
}

// Handlers: the dialog's own runs first; the check box's reads values, alters the edit
// field and disables the list; the button's removes the dialog (no Into stored).
const char *kHandlers = R"(
global S char
global B logical
proc Main
  code 235 G:S "before" 255
       252 kw:Dialog kw:Title 253 "Handlers" 255 kw:Calling 'Opened
           kw:Control kw:EditText kw:ID 253 #10 255 kw:Value 253 "start" 255 kw:Into G:S
           kw:Control kw:CheckBox kw:ID 253 #11 255 kw:Title 253 "Bold" 255 kw:Value 253 #0 255 kw:Into G:B kw:Calling 'Toggled
           kw:Control kw:ListBox kw:ID 253 #12 255 kw:Title 253 "p;q;r" 255 kw:Value 253 #3 255
           kw:Control kw:Button kw:ID 253 #13 255 kw:Title 253 "Remove" 255 kw:Calling 'Removed
           kw:Control kw:OKButton kw:Calling 'Kept 254
       252 kw:Print 253 "after" 255 254
       252 kw:Print 253 G:S 255 254
       252 kw:Print 253 G:B 255 254
       252 kw:Print 253 #1 245 fn:CommandInfo 1 255 254
       248
endproc
proc Opened
  code 252 kw:Print 253 "opened" 255 254
       252 kw:Print 253 #12 245 fn:ReadControlValue 1 255 254
       248
endproc
proc Toggled
  code 252 kw:Print 253 245 fn:TriggerControl 0 255 254
       252 kw:Print 253 #11 245 fn:ReadControlValue 1 255 254
       252 kw:Print 253 #10 245 fn:ReadControlValue 1 255 254
       252 kw:Alter kw:Control 253 #10 255 kw:Value 253 "altered" 255 254
       252 kw:Alter kw:Control 253 #12 255 kw:Disable 254
       248
endproc
proc Removed
  code 252 kw:Print 253 "removed" 255 254
       252 kw:Dialog kw:Remove 254
       248
endproc
proc Kept
  code 252 kw:Print 253 "kept" 255 254
       252 kw:Dialog kw:Preserve 254
       248
endproc
)";

TEST_F(CustomDialogTest, HandlersReadAlterPreserveAndRemove) {
  // Toggle, then OK (kept open by Preserve), then Remove.
  PushScriptedDialog(FwDialogScript{0, {FwPress(4), FwPress(1), FwPress(6)}});
  int ok = 0;
  EXPECT_EQ(Run(kHandlers, &ok),
            "opened|3|11|T|start|kept|removed|after|before|F|F|");
  EXPECT_EQ(ok, 1) << Errors();

  // Toggle, then OK: kept open; the user closes it: nothing stored; OK pressed twice
  // runs the handler twice.
  PushScriptedDialog(FwDialogScript{0, {FwPress(4), FwPress(1), FwPress(1)}});
  EXPECT_EQ(Run(kHandlers, &ok), "opened|3|11|T|start|kept|kept|after|before|F|F|");
  EXPECT_EQ(ok, 1) << Errors();
}

// The altered edit text, the disabled radio group and the popup made active are what
// the dialog shows.
const char *kAlterShown = R"(
global S char
proc Main
  code 252 kw:Dialog
           kw:Control kw:EditText kw:ID 253 #10 255 kw:Value 253 "start" 255 kw:Into G:S
           kw:Control kw:Button kw:ID 253 #13 255 kw:Title 253 "Change" 255 kw:Calling 'Change
           kw:Control kw:RadioGroup kw:ID 253 #14 255 kw:Title 253 "a;b;c" 255
           kw:Control kw:PopupMenu kw:ID 253 #15 255 kw:Title 253 "p;q" 255
           kw:Control kw:OKButton 254
       252 kw:Print 253 G:S 255 254
       248
endproc
proc Change
  code 252 kw:Alter kw:Control 253 #10 255 kw:Value 253 "altered" 255 254
       252 kw:Alter kw:Control 253 #14 255 kw:Value 253 #2 255 kw:Disable 254
       252 kw:Print 253 #14 245 fn:ReadControlValue 1 255 254
       252 kw:Alter kw:Control 253 #15 255 kw:Title 253 "" 255 kw:Active 254
       252 kw:Print 253 #15 245 fn:ReadControlValue 1 255 254
       248
endproc
)";

FwObject g_seenDialog = 0;
int g_radioEnabled = -1, g_radioChecked = -1, g_popupFocused = -1;
int Observe(FwObject dialog) {
  if (FwObject radio = GetDlgCtl(dialog, 6)) {
    g_radioEnabled = IsWinEnabled(radio) ? 1 : 0;
    g_radioChecked = IsCtlChecked(radio);
  }
  g_popupFocused = GetDlgCtl(dialog, 8) && GetFwFocus() == GetDlgCtl(dialog, 8) ? 1 : 0;
  g_seenDialog = dialog;
  return 0;
}

TEST_F(CustomDialogTest, AlterControlChangesTheOpenDialog) {
  // Edit 3, button 4, radio 5..7, popup 8, OK 1.
  SetFwIdleHook(Observe);
  PushScriptedDialog(FwDialogScript{0, {FwPress(4), FwIdle(1), FwPress(1)}});
  int ok = 0;
  EXPECT_EQ(Run(kAlterShown, &ok), "2|0|altered|");
  SetFwIdleHook(ProgressIdleHook);   // the core's own, back
  EXPECT_EQ(ok, 1) << Errors();
  EXPECT_EQ(g_radioEnabled, 0);
  EXPECT_EQ(g_radioChecked, 1);
  // Active gives the control the focus, whatever its kind.
  EXPECT_EQ(g_popupFocused, 1);
}

// A multi-selection list reports one selected item per ReadControlValue, then 0.
const char *kMultiList = R"(
proc Main
  code 252 kw:Dialog
           kw:Control kw:MultiListBox kw:ID 253 #5 255 kw:Title 253 "a;b;c;d;e" 255
           kw:Control kw:Button kw:ID 253 #6 255 kw:Title 253 "Read" 255 kw:Calling 'ReadAll
           kw:Control kw:OKButton 254
       248
endproc
proc ReadAll
  code 252 kw:Print 253 #5 245 fn:ReadControlValue 1 255 254
       252 kw:Print 253 #5 245 fn:ReadControlValue 1 255 254
       252 kw:Print 253 #5 245 fn:ReadControlValue 1 255 254
       248
endproc
)";

int SelectTwoAndFive(FwObject dialog) {
  if (FwObject list = GetDlgCtl(dialog, 3)) {
    SetListSel(list, -1, 0);
    SetListSel(list, 1, 1);
    SetListSel(list, 4, 1);
  }
  return 0;
}

TEST_F(CustomDialogTest, MultiListBoxReportsEachSelectedItem) {
  SetFwIdleHook(SelectTwoAndFive);
  PushScriptedDialog(FwDialogScript{0, {FwIdle(1), FwPress(4), FwPress(1)}});
  int ok = 0;
  EXPECT_EQ(Run(kMultiList, &ok), "2|5|0|");
  SetFwIdleHook(ProgressIdleHook);   // the core's own, back
  EXPECT_EQ(ok, 1) << Errors();
}

// Statements that fail, each with its message; nothing stays open.
TEST_F(CustomDialogTest, StatementErrors) {
  struct Case {
    const char *what;
    const char *code;
    unsigned message;
  } cases[] = {
      {"no control", R"(252 kw:Dialog kw:Title 253 "x" 255 254)", kMsgDialogNeedsControl},
      {"password on a button", "252 kw:Dialog kw:Control kw:Button kw:Password 254",
       kMsgUnknownWordAfter},
      {"title on an edit text", R"(252 kw:Dialog kw:Control kw:EditText kw:Title 253 "t" 255 254)",
       kMsgUnknownWordAfter},
      {"value on a static text", "252 kw:Dialog kw:Control kw:StaticText kw:Value 253 #1 255 254",
       kMsgUnknownWordAfter},
      {"unknown control type", "252 kw:Dialog kw:Control kw:Table 254", kMsgUnknownWordAfter},
      {"unknown handler", "252 kw:Dialog kw:Control kw:Button kw:Calling 'Nowhere 254", 631},
      // Handlers are called without arguments: one that takes a parameter is refused.
      {"dialog handler with a parameter", "252 kw:Dialog kw:Calling 'Takes kw:Control kw:OKButton 254",
       kMsgHandlerTakesParameters},
      {"control handler with a parameter",
       "252 kw:Dialog kw:Control kw:Button kw:Calling 'Takes kw:Control kw:OKButton 254",
       kMsgHandlerTakesParameters},
      {"pen value of a picker that is a brush",
       "252 kw:Dialog kw:Control kw:BrushPicker kw:Value 253 245 fn:CurrentPen 0 255 254", 854},
      {"remove outside a handler", "252 kw:Dialog kw:Remove 254", kMsgNoDialogHandlerRunning},
      {"alter without a dialog", "252 kw:Alter kw:Control 253 #3 255 kw:Hide 254",
       kMsgNoOpenCustomDialog},
  };
  for (const Case &c : cases) {
    ClearErrors();
    const std::string listing = std::string("proc Main\n  code ") + c.code +
                                "\n       248\nendproc\nproc Takes\n  local n smallint byref\n  code 248\nendproc\n";
    // No dialog opens: the answer waiting for one stays.
    PushScriptedDialog(FwDialogScript{0, {FwPress(1)}});
    int ok = 1;
    Run(listing.c_str(), &ok);
    EXPECT_EQ(ok, 0) << c.what;
    EXPECT_TRUE(HasError(c.message)) << c.what << ": " << Errors();
    EXPECT_EQ(CustomDialogCount(), 0) << c.what;
    EXPECT_EQ(ScriptedDialogsLeft(), 1u) << c.what;
    ClearScriptedDialogs();
  }
  // Typed as statements: programs only.
  for (const char *typed : {"Dialog Control OKButton", "Alter Control 3 Hide"}) {
    ClearErrors();
    EXPECT_EQ(RunStatementQuiet(typed, 0), 0) << typed;
    EXPECT_TRUE(HasError(kMsgProgramOnly)) << typed;
  }
}

// Alter Control on a control it cannot change: the message, the earlier changes kept.
const char *kAlterErrors = R"(
proc Main
  code 252 kw:Dialog
           kw:Control kw:RadioGroup kw:ID 253 #4 255 kw:Title 253 "a;b" 255
           kw:Control kw:Button kw:ID 253 #5 255 kw:Calling 'Bad
           kw:Control kw:RadioGroup kw:ID 253 #6 255 kw:Title 253 "" 255
           kw:Control kw:OKButton 254
       248
endproc
proc Bad
  code 252 kw:Alter kw:Control 253 #WHICH 255 CLAUSE 254
       248
endproc
)";

TEST_F(CustomDialogTest, AlterControlErrors) {
  struct Case {
    const char *id;
    const char *clause;
    unsigned message;
  } cases[] = {
      {"4", "kw:Value 253 #3 255", kMsgControlValueOutOfRange},
      // A radio group without items has no button 1.
      {"6", "kw:Value 253 #1 255", kMsgControlValueOutOfRange},
      {"5", "kw:Value 253 #1 255", kMsgControlValueNotAllowed},
      {"4", R"(kw:Title 253 "x" 255)", kMsgControlTitleNotAllowed},
      {"9", "kw:Hide", kMsgNoSuchDialogControl},
      {"4", "kw:Into", kMsgUnknownWordAfter},
  };
  for (const Case &c : cases) {
    std::string listing = kAlterErrors;
    listing.replace(listing.find("WHICH"), 5, c.id);
    listing.replace(listing.find("CLAUSE"), 6, c.clause);
    PushScriptedDialog(FwDialogScript{0, {FwPress(5), FwPress(1)}});
    ClearErrors();
    int ok = 1;
    Run(listing.c_str(), &ok);
    EXPECT_EQ(ok, 0) << c.clause;
    EXPECT_TRUE(HasError(c.message)) << c.clause << ": " << Errors();
    ClearScriptedDialogs();
    EXPECT_EQ(CustomDialogCount(), 0);
  }
}

// Alter Corvanedialog queues changes by dialog id; Default drops them; they are applied
// when that dialog opens.
TEST_F(CustomDialogTest, ApplicationDialogChangesAreQueued) {
  ASSERT_EQ(RunStatementQuiet("Alter Corvanedialog 9100 Control 3 Disable, Value \"given\" "
                              "Control 4 Hide Control 5 Value 1",
                              0),
            1)
      << Errors();
  EXPECT_EQ(QueuedChangeCount(9100), 4);
  // The same kind again replaces the change.
  ASSERT_EQ(RunStatementQuiet("Alter Corvanedialog 9100 Control 3 Value \"again\"", 0), 1);
  EXPECT_EQ(QueuedChangeCount(9100), 4);

  FwDialogTemplate t;
  t.kind = 9;
  t.id = 9100;
  FwControlDef edit;
  edit.id = 3;
  edit.controlClass = kFwCtlEdit;
  FwControlDef hidden;
  hidden.id = 4;
  hidden.controlClass = kFwCtlStatic;
  FwControlDef check;
  check.id = 5;
  check.controlClass = kFwCtlCheckBox;
  t.controls = {edit, hidden, check};
  auto dialog = static_cast<FwObject>(OpenDefinitionDialog(&t, 0, nullptr, nullptr));
  ASSERT_NE(dialog, 0);
  ApplyQueuedDialogChanges(dialog, 9100, 1);
  char text[32] = "";
  GetWinText(GetDlgCtl(dialog, 3), text, sizeof text);
  EXPECT_STREQ(text, "again");
  EXPECT_FALSE(IsWinEnabled(GetDlgCtl(dialog, 3)));
  EXPECT_FALSE(IsWinVisible(GetDlgCtl(dialog, 4)));
  EXPECT_EQ(IsCtlChecked(GetDlgCtl(dialog, 5)), 1);
  CloseFwWindow(dialog);

  ASSERT_EQ(RunStatementQuiet("Alter Corvanedialog 9100 Default", 0), 1);
  EXPECT_EQ(QueuedChangeCount(9100), 0);
  // A statement with a bad change queues nothing, not even the changes before it.
  ClearErrors();
  EXPECT_EQ(RunStatementQuiet("Alter Corvanedialog 9200 Control 1 Hide, Shout", 0), 0);
  EXPECT_EQ(QueuedChangeCount(9200), 0);
  FreeQueuedDialogChanges();
}

// After a command of the dialog (its own procedure may change any control) the values of
// the locked controls come back and those given alone stay as the user left them; Hide
// also disables.
TEST_F(CustomDialogTest, LockedControlsKeepTheirValuesAfterCommands) {
  ASSERT_EQ(RunStatementQuiet("Alter Corvanedialog 9300 Control 3 Value \"locked\", Disable "
                              "Control 4 Value \"free\" Control 5 Hide Control 6 Value 0, Hide",
                              0),
            1)
      << Errors();
  FwDialogTemplate t;
  t.kind = 9;
  t.id = 9300;
  for (auto [id, cls] : {std::pair{3, kFwCtlEdit}, std::pair{4, kFwCtlEdit},
                         std::pair{5, kFwCtlButton}, std::pair{6, kFwCtlCheckBox}}) {
    FwControlDef d;
    d.id = id;
    d.controlClass = cls;
    t.controls.push_back(d);
  }
  auto dialog = static_cast<FwObject>(OpenDefinitionDialog(&t, 0, nullptr, nullptr));
  ASSERT_NE(dialog, 0);
  SetCtlChecked(GetDlgCtl(dialog, 6), 1);
  ApplyQueuedDialogChanges(dialog, 9300, 1);
  auto text = [&](int id) {
    char buffer[32] = "";
    GetWinText(GetDlgCtl(dialog, id), buffer, sizeof buffer);
    return std::string(buffer);
  };
  EXPECT_EQ(text(3), "locked");
  EXPECT_EQ(text(4), "free");
  EXPECT_EQ(IsCtlChecked(GetDlgCtl(dialog, 6)), 0);
  for (int id : {5, 6}) {
    EXPECT_FALSE(IsWinVisible(GetDlgCtl(dialog, id))) << id;
    EXPECT_FALSE(IsWinEnabled(GetDlgCtl(dialog, id))) << id;
  }
  // The dialog's procedure changes the controls; after its command the locked ones are
  // put back.
  SetWinText(GetDlgCtl(dialog, 3), "changed");
  SetWinText(GetDlgCtl(dialog, 4), "changed");
  SetCtlChecked(GetDlgCtl(dialog, 6), 1);
  ApplyQueuedDialogChanges(dialog, 9300, 0);
  EXPECT_EQ(text(3), "locked");
  EXPECT_EQ(text(4), "changed");
  EXPECT_EQ(IsCtlChecked(GetDlgCtl(dialog, 6)), 0);
  CloseFwWindow(dialog);
  FreeQueuedDialogChanges();
}

}  // namespace

// Pickers: a pen from the Value clause, a font from the current style when there is
// none; Alter Control gives a picker a new style of its own kind only.
const char *kPickers = R"(
proc Main
  code 252 kw:Dialog
           kw:Control kw:PenPicker kw:ID 253 #3 255 kw:Value 253 #2 #5 #255 245 fn:MakePen 3 255
           kw:Control kw:FontPicker kw:ID 253 #4 255
           kw:Control kw:Button kw:ID 253 #5 255 kw:Title 253 "Read" 255 kw:Calling 'ReadThem
           kw:Control kw:OKButton 254
       248
endproc
proc ReadThem
  code 252 kw:Print 253 #3 245 fn:ReadControlValue 1 255 254
       252 kw:Print 253 #4 245 fn:ReadControlValue 1 #1 245 fn:StyleAttr 2 255 254
       252 kw:Alter kw:Control 253 #3 255 kw:Value 253 #3 #1 #0 245 fn:MakePen 3 255 254
       252 kw:Print 253 #3 245 fn:ReadControlValue 1 255 254
       252 kw:Alter kw:Control 253 #3 255 kw:Value 253 #2 #0 #0 245 fn:MakeBrush 3 255 254
       248
endproc
)";

TEST_F(CustomDialogTest, PickersKeepStylesOfTheirKind) {
  ASSERT_EQ(RunStatementQuiet("Set Style Font (\"Courier New\", 1, 14, 0)", 0), 1) << Errors();
  // Picker 3 is framework id 3, the font picker 4, the button 5.
  PushScriptedDialog(FwDialogScript{0, {FwPress(5), FwPress(1)}});
  int ok = 1;
  const std::string out = Run(kPickers, &ok);
  std::vector<std::string> lines;
  for (std::size_t at = 0, bar; (bar = out.find('|', at)) != std::string::npos; at = bar + 1)
    lines.push_back(out.substr(at, bar - at));
  ASSERT_EQ(lines.size(), 3u) << out << Errors();
  EXPECT_NE(lines[0].find("2"), std::string::npos) << lines[0];
  EXPECT_NE(lines[0].find("5"), std::string::npos) << lines[0];
  EXPECT_NE(lines[1].find("Courier New"), std::string::npos) << out;
  EXPECT_NE(lines[2], lines[0]);
  EXPECT_NE(lines[2].find("3"), std::string::npos) << lines[2];
  // A brush for a pen picker is refused.
  EXPECT_EQ(ok, 0);
  EXPECT_TRUE(HasError(854)) << Errors();
  RunStatementQuiet("Set Style Font (\"\", 0, 0, 0)", 0);
}

// The font picker runs the text style dialog on its font: OK gives the picker the edited
// font, Cancel keeps the one it had.
const char *kFontPicker = R"(
proc Main
  code 252 kw:Dialog
           kw:Control kw:FontPicker kw:ID 253 #4 255
           kw:Control kw:Button kw:ID 253 #5 255 kw:Title 253 "Read" 255 kw:Calling 'ReadIt
           kw:Control kw:OKButton 254
       248
endproc
proc ReadIt
  code 252 kw:Print 253 #4 245 fn:ReadControlValue 1 #3 245 fn:StyleAttr 2 255 254
       248
endproc
)";

TEST_F(CustomDialogTest, TheFontPickerRunsTheTextStyleDialog) {
  ASSERT_EQ(RunStatementQuiet("Set Style Font (\"Courier New\", 1, 14, 0)", 0), 1) << Errors();
  struct Case {
    int answer;
    const char *size;
  } cases[] = {{1, "22"}, {2, "14"}};
  for (const auto &c : cases) {
    // The picker is framework id 3, the button 4.
    PushScriptedDialog(FwDialogScript{0, {FwPress(3), FwPress(4), FwPress(1)}});
    PushScriptedDialog(FwDialogScript{kTextStyleDialogId, {FwType(5, "22"), FwPress(c.answer)}});
    int ok = 0;
    const std::string out = Run(kFontPicker, &ok);
    EXPECT_EQ(ok, 1) << Errors();
    EXPECT_NE(out.find(c.size), std::string::npos) << out;
    EXPECT_EQ(ScriptedDialogsLeft(), 0u);
  }
  RunStatementQuiet("Set Style Font (\"\", 0, 0, 0)", 0);
}

// The runtime on its own: multi-line edit fields, the radio-button limit, an empty
// definition.
TEST_F(CustomDialogTest, RuntimeBuildsWhatItCanShow) {
  CustomDialogDef def;
  DialogControlDef tall = Control(kCtlEditText);
  tall.height = 20;
  DialogControlDef secret = tall;
  secret.password = 1;
  def.controls = {tall, secret, Control(kCtlEditText), Control(kCtlOKButton)};
  PushScriptedDialog(FwDialogScript{0, {FwPress(1)}});
  ASSERT_EQ(RunCustomDialog(&def), 1) << Errors();
  EXPECT_TRUE(def.controls[0].multiLine);
  EXPECT_FALSE(def.controls[1].multiLine);   // a password field stays on one line
  EXPECT_FALSE(def.controls[2].multiLine);
  EXPECT_EQ(def.accepted, 1);

  CustomDialogDef empty;
  EXPECT_EQ(RunCustomDialog(&empty), 0);

  CustomDialogDef radios;
  std::string items;
  for (int k = 0; k < 99; ++k) items += "r" + std::to_string(k) + ";";
  radios.controls = {Control(kCtlRadioGroup, items.c_str()), Control(kCtlOKButton)};
  ClearErrors();
  EXPECT_EQ(RunCustomDialog(&radios), 0);
  EXPECT_TRUE(HasError(kMsgTooManyRadioButtons));
  EXPECT_EQ(CustomDialogCount(), 0);
  // 98 are shown.
  radios.controls[0].title = items.substr(0, items.rfind("r98;"));
  PushScriptedDialog(FwDialogScript{0, {FwPress(1)}});
  ClearErrors();
  EXPECT_EQ(RunCustomDialog(&radios), 1) << Errors();
}

// Texts at their limits are cut at a character's end, never inside one: the title at 255
// bytes, a list's entries at 255, a radio button's caption at 299 (which it keeps whole).
// Framework ids: list 3, radio 4 and 5, edit 6.
std::string g_cutTitle, g_cutListItem, g_cutRadio, g_cutEdit;
int ObserveCuts(FwObject dialog) {
  std::vector<char> text(40000);
  GetWinText(dialog, text.data(), static_cast<int>(text.size()));
  g_cutTitle = text.data();
  if (FwObject list = GetDlgCtl(dialog, 3)) {
    GetListItemText(list, 0, text.data(), static_cast<int>(text.size()));
    g_cutListItem = text.data();
  }
  if (FwObject radio = GetDlgCtl(dialog, 4)) {
    GetWinText(radio, text.data(), static_cast<int>(text.size()));
    g_cutRadio = text.data();
  }
  // The edit field holds more than ReadControlValue gives, ending in a two-byte letter
  // across the limit.
  if (FwObject edit = GetDlgCtl(dialog, 6)) {
    SetWinText(edit, (std::string(32765, 'e') + "\xc3\xa9").c_str());
    CustomDialogDef *def = NewestCustomDialog(nullptr);
    Value v{};
    if (def && ReadDialogControlValue(def, &def->controls[2], &v)) g_cutEdit = GetValueString(&v);
    FreeValue(&v);
  }
  return 0;
}

TEST_F(CustomDialogTest, TextsAtTheirLimitsKeepWholeCharacters) {
  const std::string e = "\xc3\xa9";   // a two-byte letter
  CustomDialogDef def;
  def.title = std::string(254, 't') + e + "x";
  def.hasTitle = true;
  const std::string radio = std::string(297, 'r') + e + ";s";
  def.controls = {Control(kCtlListBox, (std::string(254, 'l') + e + ";m").c_str()),
                  Control(kCtlRadioGroup, radio.c_str()), Control(kCtlEditText),
                  Control(kCtlOKButton)};
  SetFwIdleHook(ObserveCuts);
  PushScriptedDialog(FwDialogScript{0, {FwIdle(1), FwPress(1)}});
  ASSERT_EQ(RunCustomDialog(&def), 1) << Errors();
  SetFwIdleHook(ProgressIdleHook);   // the core's own, back
  EXPECT_EQ(g_cutTitle, std::string(254, 't'));
  EXPECT_EQ(g_cutListItem, std::string(254, 'l'));
  EXPECT_EQ(g_cutRadio, std::string(297, 'r') + e);
  // What the edit field gives: cut before the letter, not inside it.
  EXPECT_EQ(g_cutEdit.size(), 32765u);
  EXPECT_EQ(g_cutEdit.find_first_not_of('e'), std::string::npos);
}

// An Alter Control that cannot make one of its changes makes none: the title asked with a
// value the control refuses, or with a value beyond the items the new title gives, leaves
// the control as it was. A value within the new title's items is taken with it.
// Framework ids: button 3, list 4.
struct AlterAsked {
  const char *what;
  int id;
  const char *title;
  int value;
  int result;
  unsigned message;
  const char *buttonText;
  std::vector<std::string> items;
  int chosen;   // the list's selected index, -1 none
};
std::vector<AlterAsked> g_alterCases;
std::vector<std::string> g_alterFailures;
int AlterWholeOrNothing(FwObject dialog) {
  for (const AlterAsked &a : g_alterCases) {
    ClearErrors();
    AlterControlRecord change;
    change.id = a.id;
    MakeValue(&change.title, kTagChar, a.title);
    SetValueFromLong(a.value, kTagSmallInt, &change.value);
    const int result = AlterDialogControl(&change, kAlterTitle | kAlterValue);
    FreeValue(&change.title);
    FreeValue(&change.value);
    char text[64] = "";
    GetWinText(GetDlgCtl(dialog, 3), text, sizeof text);
    FwObject list = GetDlgCtl(dialog, 4);
    std::vector<std::string> items;
    for (int k = 0; k < CountListItems(list); ++k) {
      GetListItemText(list, k, text + 32, 32);
      items.emplace_back(text + 32);
    }
    const bool posted = a.message == 0 || HasError(a.message);
    if (result != a.result || !posted || std::string(text) != a.buttonText || items != a.items ||
        GetListSelIndex(list) != a.chosen)
      g_alterFailures.push_back(a.what);
  }
  return 0;
}

TEST_F(CustomDialogTest, AlterControlMakesAllItsChangesOrNone) {
  g_alterCases = {
      {"a value for a button", 20, "New", 1, 0, kMsgControlValueNotAllowed, "Old", {"a", "b"}, 1},
      {"beyond the new items", 21, "x;y;z", 5, 0, kMsgControlValueOutOfRange, "Old", {"a", "b"}, 1},
      {"within the new items", 21, "x;y;z", 3, 1, 0, "Old", {"x", "y", "z"}, 2},
  };
  g_alterFailures.clear();
  CustomDialogDef def;
  def.controls = {Control(kCtlButton, "Old"), Control(kCtlListBox, "a;b"), Control(kCtlOKButton)};
  def.controls[0].id = 20;
  def.controls[1].id = 21;
  def.controls[1].value = 2;
  SetFwIdleHook(AlterWholeOrNothing);
  PushScriptedDialog(FwDialogScript{0, {FwIdle(1), FwPress(1)}});
  ASSERT_EQ(RunCustomDialog(&def), 1) << Errors();
  SetFwIdleHook(ProgressIdleHook);   // the core's own, back
  EXPECT_TRUE(g_alterFailures.empty()) << g_alterFailures.front();
}

// A number put into an edit field keeps every digit: taken back through Into unchanged, it
// is the value it was (the difference printed is 0), and a long number shows whole, also
// when a handler puts it there; a whole Float shows without an exponent. Edit 3 holds F, edit 4 a number written in the statement,
// edit 5 is altered by the dialog's handler.
const char *kNumbersInEdits = R"(
global F float
global S char
global A char
global W float
global T char
proc Main
  code 235 G:F #3.14159265358979 255
       235 G:W #100000 255
       252 kw:Dialog kw:Title 253 "Numbers" 255 kw:Calling 'Opened
           kw:Control kw:EditText kw:Value 253 G:F 255 kw:Into G:F
           kw:Control kw:EditText kw:Value 253 #1234567890123.5 255 kw:Into G:S
           kw:Control kw:EditText kw:ID 253 #7 255 kw:Into G:A
           kw:Control kw:EditText kw:Value 253 G:W 255 kw:Into G:T
           kw:Control kw:OKButton 254
       252 kw:Print 253 G:F #3.14159265358979 13 255 254
       252 kw:Print 253 G:S 255 254
       252 kw:Print 253 G:A 255 254
       252 kw:Print 253 G:T 255 254
       248
endproc
proc Opened
  code 252 kw:Alter kw:Control 253 #7 255 kw:Value 253 #2.71828182845905 255 254
       248
endproc
)";

TEST_F(CustomDialogTest, NumbersInEditFieldsKeepTheirDigits) {
  PushScriptedDialog(FwDialogScript{0, {FwPress(1)}});
  int ok = 0;
  EXPECT_EQ(Run(kNumbersInEdits, &ok), "0|1234567890123.5|2.71828182845905|100000|");
  EXPECT_EQ(ok, 1) << Errors();
}

// End Program in a handler closes the dialog and ends the program: nothing after the
// Dialog statement runs, and the program is gone.
const char *kEndInHandler = R"(
global S char
proc Main
  code 235 G:S "before" 255
       252 kw:Dialog
           kw:Control kw:EditText kw:Into G:S
           kw:Control kw:Button kw:Title 253 "Quit" 255 kw:Calling 'Quit
           kw:Control kw:OKButton 254
       252 kw:Print 253 "not reached" 255 254
       248
endproc
proc Quit
  code 252 kw:Print 253 "quitting" 255 254
       227
       248
endproc
)";

TEST_F(CustomDialogTest, EndProgramInAHandlerEndsTheProgram) {
  PushScriptedDialog(FwDialogScript{0, {FwType(3, "typed"), FwPress(4), FwPress(1)}});
  int ok = 0;
  EXPECT_EQ(Run(kEndInHandler, &ok), "quitting|");
  EXPECT_EQ(LoadedProgramCount(), 0);
  EXPECT_EQ(CustomDialogCount(), 0);
  // The OK step was never needed: the dialog had closed.
  EXPECT_EQ(ScriptedDialogsLeft(), 0u);
}

// A list's handler learns from CommandInfo(1) whether the choice was a double click.
const char *kDoubleClick = R"(
global L smallint
proc Main
  code 252 kw:Dialog
           kw:Control kw:ListBox kw:Title 253 "a;b;c" 255 kw:Into G:L kw:Calling 'Chosen
           kw:Control kw:OKButton 254
       252 kw:Print 253 G:L 255 254
       248
endproc
proc Chosen
  code 252 kw:Print 253 #1 245 fn:CommandInfo 1 255 254
       252 kw:Print 253 245 fn:TriggerControl 0 255 254
       248
endproc
)";

TEST_F(CustomDialogTest, ListHandlerSeesDoubleClicks) {
  // The list is framework id 3.
  PushScriptedDialog(FwDialogScript{
      0, {FwSelect(3, 1), FwNotify(3, kFwNotifyDoubleClick), FwPress(1)}});
  int ok = 0;
  // The list has no ID: TriggerControl gives 0.
  EXPECT_EQ(Run(kDoubleClick, &ok), "F|0|T|0|2|");
  EXPECT_EQ(ok, 1) << Errors();
}

// An Into target inside an array: a handler may resize other arrays, but the target's own
// array keeps its size while the dialog is open (the value is stored into it on OK).
const char *kHeldArray = R"(
global A char[2]
global B char[2]
proc Main
  code 252 kw:Dialog
           kw:Control kw:EditText kw:Into G:A/1 #2 255
           kw:Control kw:Button kw:Title 253 "Other" 255 kw:Calling 'Other
           kw:Control kw:Button kw:Title 253 "Grow" 255 kw:Calling 'Grow
           kw:Control kw:OKButton 254
       252 kw:Print 253 G:A/1 #2 255 255 254
       252 kw:ReDim G:A/1 #40 255 254
       252 kw:Print 253 "resized" 255 254
       248
endproc
proc Other
  code 252 kw:ReDim G:B/1 #40 255 254
       252 kw:Print 253 "other" 255 254
       248
endproc
proc Grow
  code 252 kw:ReDim G:A/1 #40 255 254
       252 kw:Print 253 "grown" 255 254
       248
endproc
)";

TEST_F(CustomDialogTest, IntoTargetsArrayKeepsItsSizeWhileTheDialogIsOpen) {
  // Edit 3, Other 4, Grow 5. Resizing another array is fine; after the dialog the target's
  // array resizes again.
  PushScriptedDialog(FwDialogScript{0, {FwType(3, "typed"), FwPress(4), FwPress(1)}});
  int ok = 0;
  EXPECT_EQ(Run(kHeldArray, &ok), "other|typed|resized|");
  EXPECT_EQ(ok, 1) << Errors();
  // Resizing the target's array from a handler is refused; the program stops there and
  // nothing is written into freed storage.
  ClearErrors();
  PushScriptedDialog(FwDialogScript{0, {FwType(3, "typed"), FwPress(5), FwPress(1)}});
  const std::string printed = Run(kHeldArray, &ok);
  EXPECT_EQ(printed.find("grown"), std::string::npos) << printed;
  EXPECT_EQ(GetErrorStack()->postCount > 0 ? GetErrorStack()->entries[0].id : 0u,
            static_cast<unsigned>(kMsgArrayHeldByDialog))
      << Errors();
  EXPECT_EQ(CustomDialogCount(), 0);
}

