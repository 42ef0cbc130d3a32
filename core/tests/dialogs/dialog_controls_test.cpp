// Dialog control functions: number fields with their range checks, combos with a custom
// item, word insertion into expression fields, placement, and display-quality controls.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "dialogs/dialog_controls.h"
#include "dialogs/dialog_runner.h"
#include "dialogs_support.h"
#include "foundation/error_stack.h"
#include "test_support.h"

using namespace cv;

namespace {

// Opens one dialog with a control of each class the tests need. The controls get no rectangles
// here; a test that depends on positions moves them itself.
class Controls : public ::testing::Test {
 protected:
  void SetUp() override {
    dlgtest::ResetDialogState();
    FwDialogTemplate t;
    t.id = 41599;
    t.kind = 9;
    t.rect[0] = 100;
    t.rect[1] = 100;
    t.rect[2] = 400;
    t.rect[3] = 300;
    struct {
      int id, cls;
    } c[] = {{3, kFwCtlEdit}, {4, kFwCtlComboBox}, {5, kFwCtlComboBox}, {6, kFwCtlListBox},
             {7, kFwCtlEdit}, {8, kFwCtlButton},   {10, kFwCtlCheckBox}, {11, kFwCtlComboBox},
             {12, kFwCtlStatic}, {13, kFwCtlComboBox}, {14, kFwCtlStatic}, {15, kFwCtlComboBox},
             {16, kFwCtlStatic}};
    for (auto x : c) {
      FwControlDef d;
      d.id = x.id;
      d.controlClass = x.cls;
      t.controls.push_back(d);
    }
    dialog = static_cast<FwObject>(OpenDefinitionDialog(&t, 0, [](FwObject, FwEvent *) { return 0; }, nullptr));
    // Taking the messages also clears them, so whatever was shown while the dialog opened cannot
    // mix with the message a test expects.
    cvtest::TakeShownMessages();
  }
  void TearDown() override {
    // Combos are registered under their dialog, so they are taken off the register while its
    // handle is still valid.
    UnregisterDialogCombos(dialog);
    CloseFwWindow(dialog);
    dlgtest::ResetDialogState();
  }
  std::string Text(int id) {
    char buffer[512] = "";
    GetDialogText(dialog, id, buffer, sizeof buffer);
    return buffer;
  }
  void Selection(int id, int *s, int *e) { GetEditSelection(GetDlgCtl(dialog, id), s, e); }
  FwObject dialog = 0;
};

TEST_F(Controls, LongNumbersAreRangeCheckedWithTheirMessage) {
  std::int32_t v = -1;
  SetDialogText(dialog, 3, "10");
  // Both limits belong to the range: 10 is accepted, 11 is not.
  EXPECT_EQ(GetDialogLongInRange(dialog, 3, &v, 1, 10), 1);
  EXPECT_EQ(v, 10);
  SetDialogText(dialog, 3, "11");
  EXPECT_EQ(GetDialogLongInRange(dialog, 3, &v, 1, 10), 0);
  EXPECT_EQ(v, 10);   // unchanged
  EXPECT_EQ(cvtest::TakeShownMessages(), "Enter a whole number from 1 to 10.");
  int s, e;
  Selection(3, &s, &e);
  // A refused number is selected whole, from 0 to its length of 2, so that typing replaces it.
  EXPECT_EQ(s, 0);
  EXPECT_EQ(e, 2);
  SetDialogText(dialog, 3, "abc");
  // Text that is no number leaves the caller's variable as it was, so callers may set their
  // default beforehand.
  std::int32_t keep = 42;
  EXPECT_EQ(ReadDialogLong(dialog, 3, &keep), 0);
  EXPECT_EQ(keep, 42);
}

TEST_F(Controls, DefaultsForEmptyFieldsAndQuietChecks) {
  struct Case {
    const char *text;
    // The first two are the return values of the two functions, the last is what the quiet one
    // stores. They differ in one case: an empty field counts as a good answer for the loud
    // function, while the quiet one returns 0. For bad input the default 7 is stored even though 0
    // is returned, unlike the range check above, which stores nothing.
    unsigned loud, quiet;
    std::int32_t value;
  } cases[] = {
      {"", 1, 0, 7}, {"3", 1, 1, 3}, {"99", 0, 0, 7}, {"x", 0, 0, 7},
  };
  for (const auto &c : cases) {
    SetDialogText(dialog, 3, c.text);
    std::int32_t v = -5, q = -5;
    EXPECT_EQ(GetDialogLongOrDefault(dialog, 3, &v, 1, 10, 7), c.loud) << c.text;
    EXPECT_EQ(GetDialogLongOrDefaultQuiet(dialog, 3, &q, 1, 10, 7), c.quiet) << c.text;
    EXPECT_EQ(q, c.value) << c.text;
  }
  // Drops what the loud calls showed for "99" and "x".
  cvtest::TakeShownMessages();
}

TEST_F(Controls, DoublesAcceptTheEpsilonBeyondTheirLimits) {
  double v = 0;
  // This is the next double above 1, about 2.2e-16 more. It passes as rounding of the limit
  // itself, while 1.001 is a real excess and fails.
  SetDialogText(dialog, 3, "1.0000000000000002");
  EXPECT_EQ(GetDialogDoubleInRange(dialog, 3, &v, 0, 1.0), 1);
  SetDialogText(dialog, 3, "1.001");
  EXPECT_EQ(GetDialogDoubleInRange(dialog, 3, &v, 0, 1.0), 0);
  EXPECT_EQ(cvtest::TakeShownMessages(), "Enter a number from 0 to 1.");
  SetDialogText(dialog, 3, "0");
  EXPECT_EQ(GetDialogPositiveDouble(dialog, 3, &v), 0);
  EXPECT_EQ(cvtest::TakeShownMessages(), "Enter a number greater than zero.");
}

TEST_F(Controls, ValuesOfEveryKindReadFromAField) {
  Value v{};
  SetDialogText(dialog, 3, "yes");
  ASSERT_EQ(GetDialogValue(dialog, 3, kTagLogical, &v), 1);
  EXPECT_EQ(v.u.logical, 1);
  SetDialogText(dialog, 3, "nope");
  // "nope" is read as false, not refused: the call still returns 1, so its result does not tell
  // true from false.
  ASSERT_EQ(GetDialogValue(dialog, 3, kTagLogical, &v), 1);
  EXPECT_EQ(v.u.logical, 0);
  SetDialogText(dialog, 3, "123");
  ASSERT_EQ(GetDialogValue(dialog, 3, kTagSmallInt, &v), 1);
  EXPECT_EQ(v.u.smallInt, 123);
  SetDialogText(dialog, 3, "Paris");
  ASSERT_EQ(GetDialogValue(dialog, 3, kTagChar, &v), 1);
  EXPECT_STREQ(GetValueString(&v), "Paris");
  // A text value owns its string, so it is freed before the same variable is used for the next
  // kind.
  FreeValue(&v);
  SetDialogText(dialog, 3, "not a number");
  EXPECT_EQ(GetDialogValue(dialog, 3, kTagFloat, &v), 0);
  EXPECT_EQ(GetDialogValue(dialog, 3, 30, &v), 0);
}

TEST_F(Controls, ComboSelectionWithoutOneIsTheLastItem) {
  FillComboList(dialog, 4, "a;b;c;d;e", 1);
  EXPECT_EQ(GetComboCount(dialog, 4), 5);
  // Nothing is selected, yet the answer is 5 - 1 = 4 and not -1. A caller that must know whether
  // there is a selection cannot tell it from this index.
  EXPECT_EQ(GetComboSelection(dialog, 4), 4);
  // Of the three parts the separator "(-" is left out, so "three" has index 1 and not 2.
  FillComboList(dialog, 5, "one;(-;three", 1);
  EXPECT_EQ(dlgtest::ItemsOf(GetDlgCtl(dialog, 5)), (std::vector<std::string>{"one", "three"}));
}

TEST_F(Controls, AnItemLongerThanTheComboTakesGoesOnAsTheNextItem) {
  // The 300 characters are split into 256 and 44 with none lost, which also shifts the index of
  // each item after them.
  std::string longItem(300, 'x');
  FillComboList(dialog, 4, (longItem + ";end").c_str(), 1);
  auto items = dlgtest::ItemsOf(GetDlgCtl(dialog, 4));
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(items[0].size(), 256u);
  EXPECT_EQ(items[1].size(), 44u);
  EXPECT_EQ(items[2], "end");
}

TEST_F(Controls, ARegisteredComboKeepsOneCustomItem) {
  RegisterCustomItemCombo(dialog, 4);
  FillComboList(dialog, 4, "A;B;Expression...", 1);
  // The two numbers are the chosen index and the index of the custom entry, and the custom text is
  // used when they match. "Expression..." is at 2, so "first" is put there and pushes it to 3.
  // That is why the next call passes 3, and it replaces "first" instead of adding a fifth item.
  SetComboCustomItem(dialog, 4, 2, 2, "first");
  EXPECT_EQ(IsComboRegistered(dialog, 4), 2);
  SetComboCustomItem(dialog, 4, 3, 3, "second");
  EXPECT_EQ(dlgtest::ItemsOf(GetDlgCtl(dialog, 4)),
            (std::vector<std::string>{"A", "B", "second", "Expression..."}));
  EXPECT_EQ(GetComboSelection(dialog, 4), 2);
  // Index 2 is the place right before "Expression...", where the custom text sits; index 1 is an
  // ordinary item.
  EXPECT_EQ(IsComboItemBeforeCustom(dialog, 4, 2), 1u);
  EXPECT_EQ(IsComboItemBeforeCustom(dialog, 4, 1), 0u);
  // An index other than the custom one only selects.
  SetComboCustomItem(dialog, 4, 0, 3, "ignored");
  EXPECT_EQ(GetComboSelection(dialog, 4), 0);
  EXPECT_EQ(GetComboCount(dialog, 4), 4);
}

TEST_F(Controls, AnUnregisteredComboGetsItsCustomTextOnceTheNotificationIsHandled) {
  FillComboList(dialog, 5, "A;B", 1);
  SetComboSelection(dialog, 5, 0);
  SetComboCustomItem(dialog, 5, 2, 2, "typed text");
  // The old selection goes at once, but the text is set only when pending events are handled. Code
  // that reads the field straight after the call sees it empty. The text never becomes an item, so
  // the count stays 2.
  EXPECT_EQ(GetListSelIndex(GetDlgCtl(dialog, 5)), -1);
  EXPECT_EQ(Text(5), "");
  ProcessPendingEvents();
  EXPECT_EQ(Text(5), "typed text");
  EXPECT_EQ(GetComboCount(dialog, 5), 2);
}

TEST_F(Controls, OnlyTheControlsOwnSelectionChangeCounts) {
  NoteComboSelChange(4);
  // Asking uses up the note even when another control asks, so a handler gets one chance to ask
  // about the right one.
  EXPECT_EQ(CheckComboSelChanged(dialog, 5), 0);
  EXPECT_EQ(CheckComboSelChanged(dialog, 4), 0);   // taken by the first question
  NoteComboSelChange(4);
  EXPECT_EQ(CheckComboSelChanged(dialog, 4), 1);
}

TEST_F(Controls, InsertingAWordIntoAnExpressionField) {
  struct Case {
    const char *text;
    // The comma and space flags add a separator only where the neighbouring text needs one. "Area"
    // gets ", " before the word but "Max(" does not, and in "f(x)" it comes after the word because
    // x follows. The caret offset counts from the end of what was inserted, separator included:
    // "Sum() " is 6 long, so -1 puts the caret at 5.
    int start, end;   // the selection, -1: no focus (the whole text is replaced)
    int comma, space, caretOffset;
    const char *word;
    const char *want;
    int caret;
  } cases[] = {
      {"Max(", 4, 4, 1, 0, 0, "Pop", "Max(Pop", 7},
      {"Area", 4, 4, 1, 0, 0, "Pop", "Area, Pop", 9},
      {"a + b", 3, 3, 0, 1, 0, "x", "a + x b", 5},
      {"ab", 1, 1, 0, 1, 0, "x", "a x b", 4},
      {"", 0, 0, 0, 1, -1, "Sum()", "Sum() ", 5},
      {"old text", -1, -1, 1, 0, 0, "Col", "Col", 3},
      {"f(x)", 2, 2, 1, 0, 0, "y", "f(y, x)", 5},
  };
  for (const auto &c : cases) {
    SetDialogText(dialog, 7, c.text);
    if (c.start >= 0) {
      SetFwFocus(GetDlgCtl(dialog, 7));
      SelectEditText(GetDlgCtl(dialog, 7), c.start, c.end);
    } else {
      // Without the focus there is no caret to insert at, so the word replaces the whole text and
      // the comma flag has no effect.
      SetFwFocus(0);
    }
    InsertTextInEdit(dialog, 7, 256, c.word, c.caretOffset, c.comma, c.space);
    EXPECT_EQ(Text(7), c.want) << c.text;
    int s, e;
    Selection(7, &s, &e);
    EXPECT_EQ(s, c.caret) << c.text;
    EXPECT_EQ(e, c.caret) << c.text;
  }
}

TEST_F(Controls, AWordThatWouldFillTheFieldIsNotInserted) {
  SetDialogText(dialog, 7, "abc");
  SetFwFocus(GetDlgCtl(dialog, 7));
  SelectEditText(GetDlgCtl(dialog, 7), 3, 3);
  // The size counts the closing NUL: six characters need 7 bytes. A word that does not fit is
  // refused whole and not cut.
  InsertTextInEdit(dialog, 7, 6, "xyz", 0, 0, 0);   // "abcxyz" would reach 6 bytes
  EXPECT_EQ(Text(7), "abc");
  InsertTextInEdit(dialog, 7, 7, "xyz", 0, 0, 0);
  EXPECT_EQ(Text(7), "abcxyz");
}

TEST_F(Controls, WindowsAreCentredOverTheirOwnerAndKeptOnScreen) {
  SetWinAttr(kFwApplication, kFwAttrScreenWidth, 1000);
  SetWinAttr(kFwApplication, kFwAttrScreenHeight, 800);
  struct Case {
    // On the 1000 x 800 screen the first window goes to (1000 - 200) / 2 = 400 and (800 - 100) x 2
    // / 5 = 280. The same sums inside the second owner give 100 + 100 and 100 + 80. The third
    // comes out at -80 and is held at 0, and the fourth at 900, 740 is pulled back to 800, 700.
    int w, h;
    int owner[4];
    int x, y;
  } cases[] = {
      {200, 100, {0, 0, 0, 0}, 400, 280},          // over the screen: 2/5 from the top
      {200, 100, {100, 100, 500, 400}, 200, 180},
      {200, 1000, {0, 0, 0, 0}, 400, 0},           // taller than the screen
      {200, 100, {900, 700, 1100, 900}, 800, 700}, // held at the screen's edges
  };
  for (const auto &c : cases) {
    FwObject owner = 0;
    // An empty owner rectangle means no owner, and the window is centred over the screen.
    if (c.owner[2] > c.owner[0]) {
      owner = CreateFwObject(kFwKindWindow, kFwApplication);
      MoveWin(owner, c.owner[0], c.owner[1], c.owner[2], c.owner[3]);
    }
    FwObject w = CreateFwObject(kFwKindWindow, kFwApplication);
    MoveWin(w, 5, 5, 5 + c.w, 5 + c.h);
    CenterWindowOver(w, owner);
    int r[4];
    GetWinOuterRect(w, r);
    EXPECT_EQ(r[0], c.x) << c.w << "x" << c.h;
    EXPECT_EQ(r[1], c.y) << c.w << "x" << c.h;
    EXPECT_EQ(r[2] - r[0], c.w);
    DestroyFwObject(w);
    if (owner) DestroyFwObject(owner);
  }
  // The screen size is kept on the application object, which outlives the test, so it is set again
  // for the tests that follow.
  SetWinAttr(kFwApplication, kFwAttrScreenWidth, 1920);
  SetWinAttr(kFwApplication, kFwAttrScreenHeight, 1080);
}

TEST_F(Controls, ExpandingASectionWidensTheDialogAndRenamesItsButton) {
  // The section is controls 12 to 14, and its last one, 14, reaches furthest both ways, from 310
  // to 390. The widths must therefore come from the whole range of ids. Expanded, the dialog is
  // 390 + 10 = 400 wide; collapsed, it ends where the section begins, at 310.
  MoveWin(GetDlgCtl(dialog, 12), 320, 10, 380, 30);
  MoveWin(GetDlgCtl(dialog, 13), 330, 70, 370, 90);
  MoveWin(GetDlgCtl(dialog, 14), 310, 40, 390, 60);
  MoveWin(dialog, 100, 100, 400, 300);
  ExpandDialogSection(dialog, 12, 14, 8, 1, 0);
  int r[4];
  GetWinOuterRect(dialog, r);
  EXPECT_EQ(r[2] - r[0], 400);
  EXPECT_EQ(Text(8), "<< Less");
  EXPECT_TRUE(IsWinVisible(GetDlgCtl(dialog, 12)));
  ExpandDialogSection(dialog, 12, 14, 8, 0, 0);
  GetWinOuterRect(dialog, r);
  EXPECT_EQ(r[2] - r[0], 310);
  EXPECT_EQ(Text(8), "More >>");
  EXPECT_FALSE(IsWinVisible(GetDlgCtl(dialog, 12)));
  // Hidden controls are disabled too, so being out of sight is not the only thing that keeps them
  // from being used.
  EXPECT_FALSE(IsWinEnabled(GetDlgCtl(dialog, 12)));
}

// The fixture's dialog has no radio buttons, so this test opens one of its own and closes it
// itself.
TEST_F(Controls, RadioGroupsCheckExactlyOne) {
  FwDialogTemplate t;
  t.kind = 9;
  for (int id = 20; id <= 23; ++id) {
    FwControlDef d;
    d.id = id;
    d.controlClass = kFwCtlRadio;
    t.controls.push_back(d);
  }
  auto w = static_cast<FwObject>(OpenDefinitionDialog(&t, 0, [](FwObject, FwEvent *) { return 0; }, nullptr));
  CheckRadioInGroup(w, 22, 20, 23);
  for (int id = 20; id <= 23; ++id) EXPECT_EQ(IsCtlChecked(GetDlgCtl(w, id)), id == 22 ? 1 : 0);
  CloseFwWindow(w);
}

TEST_F(Controls, SmoothingChangesComposeOneSetWindowStatement) {
  // The fields are enhanced, text, image and vector, in that order. The statement holds a clause
  // only for those that differ from the earlier settings, and with no difference the text is
  // empty, so there is nothing to run.
  SmoothingSettings before{1, 0, 0, 0}, after = before;
  char text[256];
  ComposeSmoothingStatement(&after, &before, text, sizeof text);
  EXPECT_STREQ(text, "");
  after.image = 2;
  ComposeSmoothingStatement(&after, &before, text, sizeof text);
  EXPECT_STREQ(text, "Set Window FrontWindow() Smooth Image High ");
  after = SmoothingSettings{0, 1, 1, 1};
  ComposeSmoothingStatement(&after, &before, text, sizeof text);
  EXPECT_STREQ(text, "Set Window FrontWindow() Enhanced Off  Smooth Text Antialias  Smooth Image "
                     "Low  Smooth Vector Antialias ");
}

TEST_F(Controls, WithEnhancedOffTheSmoothingListsAreDisabledButKeepTheirChoice) {
  SmoothingSettings s{0, 1, 2, 0};
  ShowSmoothingOptions(dialog, 10, 11, 12, 13, 14, 15, 16, &s);
  EXPECT_EQ(IsCtlChecked(GetDlgCtl(dialog, 10)), 0);
  for (int id : {11, 12, 13, 14, 15, 16}) EXPECT_FALSE(IsWinEnabled(GetDlgCtl(dialog, id))) << id;
  SmoothingSettings read{};
  // The choice comes back as the return value, and it is read from the disabled list: 2 for the
  // image, 1 for the text.
  EXPECT_EQ(ReadSmoothImageChoice(dialog, 13, &read), 2);
  EXPECT_EQ(ReadSmoothTextChoice(dialog, 11, &read), 1);
  s.enhanced = 1;
  EnableSmoothingControls(&s, dialog, 11, 12, 13, 14, 15, 16);
  for (int id : {11, 12, 13, 14, 15, 16}) EXPECT_TRUE(IsWinEnabled(GetDlgCtl(dialog, id))) << id;
}

TEST_F(Controls, FieldsAreCutToTheirTabStops) {
  // Text 2022 holds the stops 6;8;9;10;12;...: 9, 12, 13, 15, 18 ... pixels with the
  // 6-pixel dialog font. A field must fit its stop less the previous one less 8 pixels.
  char text[64];
  // The first field has 9 - 0 - 8 = 1 pixel and the second 12 - 9 - 8 = -1, both less than one
  // 6-pixel character, so both end up empty. The text after the last tab has no stop to fit and is
  // kept. The result of 2 matches the two fields cut.
  std::strcpy(text, "abcdefghij\tklmnopqrs\ttail");
  EXPECT_EQ(FitTextToTabStops(text, 2022), 2);
  EXPECT_STREQ(text, "\t\ttail");
  std::strcpy(text, "no tabs here");
  EXPECT_EQ(FitTextToTabStops(text, 2022), 0);
  EXPECT_STREQ(text, "no tabs here");
  SetListTabStops(dialog, 6, 2022);
  int stops[20];
  ASSERT_EQ(GetListTabStops(dialog, 6, stops), 14);
  // The stops are read back as the text gives them, 6 and not the 9 pixels used for fitting.
  EXPECT_EQ(stops[0], 6);
  EXPECT_EQ(stops[13], 72);
}

TEST_F(Controls, ListViewNotificationsAndColumns) {
  FwObject list = GetDlgCtl(dialog, 6);
  for (const char *s : {"alpha", "beta"}) AppendListViewItem(dialog, 6, s, -1);
  SelectListViewItem(dialog, 6, 1);
  int item = -1;
  // The event carries the control's id, the notification and, in b, whether the item is now
  // selected. With b at 0 the same notification reports a deselection and must not count.
  FwEvent changed{kFwEventCommand, 6, kListViewItemChanged, 1};
  EXPECT_EQ(IsListViewSelectNotify(dialog, 6, &changed, &item), 1u);
  EXPECT_EQ(item, 1);
  changed.b = 0;
  EXPECT_EQ(IsListViewSelectNotify(dialog, 6, &changed, &item), 0u);   // not selected
  FwEvent del{kFwEventCommand, 6, kListViewKeyDown, 46};
  EXPECT_EQ(IsListViewDeleteKey(dialog, 6, &del), 1u);
  // 46 is the code accepted as the delete key, and its neighbour 45 shows that other keys are not.
  del.b = 45;
  EXPECT_EQ(IsListViewDeleteKey(dialog, 6, &del), 0u);
  // The list needs its size before columns are added: the first column takes its width less one
  // pixel, 149, while the second reads back as -1 and has no pixel width.
  MoveWin(list, 0, 0, 150, 100);
  EXPECT_EQ(AddListViewColumn(dialog, 6, 0, "Name"), 1);
  EXPECT_EQ(GetListViewColumnWidth(dialog, 6, 0), 149);
  EXPECT_EQ(AddListViewColumn(dialog, 6, 1, "Size"), 1);
  EXPECT_EQ(GetListViewColumnWidth(dialog, 6, 1), -1);
  // The edit event names no item, so the one being renamed is taken to be the item with the focus,
  // here 0.
  SetListViewFocus(dialog, 6, 0);
  const char *typed = "  renamed  ";
  // The typed text travels as a pointer inside b, so the string has to stay alive until the event
  // is read. Blanks around it are trimmed.
  FwEvent edited{kFwEventCommand, 6, kListViewEndLabelEdit, reinterpret_cast<std::intptr_t>(typed)};
  char text[32];
  ASSERT_EQ(GetListViewEditText(dialog, 6, &edited, text, sizeof text, &item), 1);
  EXPECT_STREQ(text, "renamed");
  EXPECT_EQ(item, 0);
  const char *blank = "   ";
  edited.b = reinterpret_cast<std::intptr_t>(blank);
  // A name of blanks only is empty after trimming and is reported as no edit.
  EXPECT_EQ(GetListViewEditText(dialog, 6, &edited, text, sizeof text, &item), 0);
  // The search ignores case, and it selects the item it finds.
  EXPECT_EQ(SelectListViewItemByText(dialog, 6, "ALPHA"), 1u);
  EXPECT_EQ(GetListViewSelection(dialog, 6), 0);
  EXPECT_EQ(GetListFirstSelText(list, text, sizeof text), 0);
  EXPECT_STREQ(text, "alpha");
  NamedRecord records[3] = {{1, "one"}, {2, "two"}, {3, "three"}};
  // The filter keeps the records for which it returns non-zero, so key 2 is left out. The fill
  // also clears "alpha" and "beta" first.
  FillListControl(dialog, 6, records, 3, [](const NamedRecord *r) -> std::uint16_t { return r->key != 2; });
  EXPECT_EQ(dlgtest::ItemsOf(list), (std::vector<std::string>{"one", "three"}));
  // After a fill the list must be free to redraw again; a suspension left in place would leave the
  // new items undrawn.
  EXPECT_EQ(IsListRedrawSuspended(list), 0);
}

}  // namespace
