// Bitmap buttons: the registry, button states and looks, popup-menu buttons with their
// lists, the samples, and the pointer and keys of the "CVBitmapCtl" class.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dialogs/controls/bitmap_buttons.h"
#include "dialogs/dialog_controls.h"
#include "dialogs_support.h"
#include "dialogs/controls/matrix_picker.h"

using namespace cv;

namespace {

// OwnerProc is a plain function with no way to the fixture object, so the running test lends it
// its command list through this pointer. It is null between tests, and events that arrive then are
// dropped.
std::vector<int> *g_commands = nullptr;
int OwnerProc(FwObject, FwEvent *e) {
  if (e->code == kFwEventCommand && g_commands) g_commands->push_back(e->param);
  return 0;
}

// Opens a dialog with four bitmap controls, 4 to 7, and gathers the ids of the commands its owner
// procedure hears. The tests drive the button functions directly with positions and key codes, so
// no real pointer or keyboard is needed.
class Buttons : public ::testing::Test {
 protected:
  void SetUp() override {
    dlgtest::ResetDialogState();
    // Set before the dialog opens, so a command sent while it is being built already finds a list.
    g_commands = &commands;
    FwDialogTemplate t;
    t.kind = 9;
    for (int id : {4, 5, 6, 7}) {
      FwControlDef d;
      d.id = id;
      d.controlClass = kFwCtlBitmap;
      d.rect[0] = 10;
      // Edges are left, top, right, bottom. Ids 4 to 7 get tops 10, 50, 90 and 130 and a height of
      // 26, which leaves 14 units between neighbours so that no two overlap.
      d.rect[1] = 10 + 40 * (id - 4);
      d.rect[2] = 110;
      d.rect[3] = 36 + 40 * (id - 4);
      t.controls.push_back(d);
    }
    dialog = static_cast<FwObject>(OpenDefinitionDialog(&t, 0, OwnerProc, nullptr));
  }
  void TearDown() override {
    // Buttons are looked up by their dialog, so they are released while the dialog still exists.
    // The command list is let go last because closing may still reach OwnerProc.
    ReleaseDialogBitmapButtons(dialog);
    CloseFwWindow(dialog);
    g_commands = nullptr;
  }
  // The returned record is owned by the caller until SetButtonBitmap or SetPickerButton takes it
  // over, which is why the tests that register a picture do not free it.
  BitmapRecord *Picture(int w, int h) {
    BitmapHandle b = CreateDialogBitmap(w, h);
    return MakeBitmapRecord(&b);
  }
  FwObject dialog = 0;
  std::vector<int> commands;
};

TEST_F(Buttons, TwoRegistrationsOfOneControlAreBothFreedAndTheNewerIsUsed) {
  BitmapRecord *a = Picture(20, 10), *b = Picture(30, 12);
  SetButtonBitmap(dialog, 4, &a, 0, 0, 0);
  // A second registration does not replace the first: both are counted, and the lookup returns the
  // newer one, recognised by its x of 2.
  SetButtonBitmap(dialog, 4, &b, 2, 3, 0);
  EXPECT_EQ(a, nullptr);   // taken over
  EXPECT_EQ(CountBitmapButtons(dialog, 4), 2);
  EXPECT_EQ(FindBitmapButton(dialog, 4)->x, 2);
  ReleaseDialogBitmapButtons(dialog);
  EXPECT_EQ(CountBitmapButtons(dialog, 4), 0);
  // A null picture registers nothing. The list was emptied just before, so a lookup that finds a
  // button here could only mean an empty one had been added.
  BitmapRecord *none = nullptr;
  SetButtonBitmap(dialog, 4, &none, 0, 0, 0);
  EXPECT_EQ(FindBitmapButton(dialog, 4), nullptr);
}

TEST_F(Buttons, CheckButtonsToggleAndKeepTheirCheckWhenDisabled) {
  BitmapRecord *a = Picture(16, 16), *b = Picture(16, 16);
  // The last argument picks the kind: 8 makes a check button, 4 a push button and 0 a plain
  // picture.
  SetButtonBitmap(dialog, 4, &a, 0, 0, 8);
  SetButtonBitmap(dialog, 5, &b, 0, 0, 4);
  BitmapButton *check = FindBitmapButton(dialog, 4);
  EXPECT_EQ(check->kind, kButtonCheck);
  // The 16-pixel picture gains 6 pixels in width as a button, while the stacked image holds the
  // bare looks: 4 x 16 = 64 high.
  EXPECT_EQ(check->width, 22);
  EXPECT_EQ(check->image->height, 64);   // four looks stacked
  PressBitmapButton(dialog, 4, 0);
  // The toggle and the command both belong to a full click, press then release inside. Two clicks
  // go from normal to checked and back, and send one command each.
  ReleaseBitmapButtonPress(dialog, 4, 5, 5);
  EXPECT_EQ(check->state, kButtonChecked);
  PressBitmapButton(dialog, 4, 0);
  ReleaseBitmapButtonPress(dialog, 4, 5, 5);
  EXPECT_EQ(check->state, kButtonNormal);
  EXPECT_EQ(commands, (std::vector<int>{4, 4}));
  CheckBitmapButton(dialog, 4, 1);
  EnableBitmapButton(dialog, 4, 0);
  // Checked and disabled is a state of its own, which is how enabling the button again can bring
  // back the check instead of the normal state.
  EXPECT_EQ(check->state, kButtonCheckedDisabled);
  EnableBitmapButton(dialog, 4, 1);
  EXPECT_EQ(check->state, kButtonChecked);
  CheckBitmapButton(dialog, 5, 1);   // a push button has no check
  EXPECT_EQ(FindBitmapButton(dialog, 5)->state, kButtonNormal);
}

TEST_F(Buttons, APressDraggedOutsideSendsNoCommandUnlessItComesBack) {
  BitmapRecord *a = Picture(16, 16);
  SetButtonBitmap(dialog, 5, &a, 0, 0, 4);
  PressBitmapButton(dialog, 5, 0);
  // An x of 50 is past the 16-pixel picture but still within the 100-unit control of the template,
  // so the pointer is judged against the button and not the control around it.
  TrackBitmapButton(dialog, 5, 50, 5);
  EXPECT_FALSE(IsBitmapButtonPressed(dialog, 5));
  ReleaseBitmapButtonPress(dialog, 5, 50, 5);
  EXPECT_TRUE(commands.empty());
  PressBitmapButton(dialog, 5, 0);
  TrackBitmapButton(dialog, 5, 50, 5);
  // Leaving the button only suspends the press. Coming back before the release makes it pressed
  // again, and the release then sends the command.
  TrackBitmapButton(dialog, 5, 5, 5);
  EXPECT_TRUE(IsBitmapButtonPressed(dialog, 5));
  ReleaseBitmapButtonPress(dialog, 5, 5, 5);
  EXPECT_EQ(commands, (std::vector<int>{5}));
  ReleaseBitmapButtonPress(dialog, 5, 5, 5);   // no press: nothing
  EXPECT_EQ(commands.size(), 1u);
}

TEST_F(Buttons, TheSpaceKeyPressesAndReleasesOnce) {
  BitmapRecord *a = Picture(16, 16);
  SetButtonBitmap(dialog, 4, &a, 0, 0, 8);
  // The last two arguments are key down and auto-repeat. A repeat taken as a second press would
  // show up twice over: in the command count, and in the state, since a second toggle returns it
  // to normal.
  BitmapControlKey(dialog, 4, ' ', 1, 0);
  BitmapControlKey(dialog, 4, ' ', 1, 1);   // auto-repeat
  BitmapControlKey(dialog, 4, ' ', 0, 0);
  EXPECT_EQ(FindBitmapButton(dialog, 4)->state, kButtonChecked);
  EXPECT_EQ(commands.size(), 1u);
}

TEST_F(Buttons, LooksByStateAndPress) {
  struct Case {
    std::uint32_t state;
    // The last three numbers are the expected results. A press moves the picture by one in state
    // 2, but in states 11 and 13 the offset of 1 belongs to the button at rest and the press
    // removes it. State 4 swaps look 2 for look 0 and does not move.
    int pressed, frame, look, offset;
  } cases[] = {{2, 0, 0, 0, 0},  {2, 1, 1, 0, 1},  {4, 0, 0, 2, 0}, {4, 1, 1, 0, 0},
               {11, 0, 3, 1, 1}, {11, 1, 0, 0, 0}, {13, 0, 3, 3, 1}, {13, 1, 0, 0, 0}};
  for (const auto &c : cases) {
    // Left without values on purpose of the call: ButtonImageState has to write all three results
    // for each state.
    int f, l, o;
    ButtonImageState(c.state, c.pressed, &f, &l, &o);
    EXPECT_EQ(f, c.frame) << c.state << "/" << c.pressed;
    EXPECT_EQ(l, c.look) << c.state << "/" << c.pressed;
    EXPECT_EQ(o, c.offset) << c.state << "/" << c.pressed;
  }
}

// A push button given a face (a program's picker, a font button) shows that face in each of
// its four looks, not a blank: the looks are copies of the face, one above the other, each
// in a frame of its own.
TEST_F(Buttons, APushButtonShowsItsFaceInEveryLook) {
  // Recording must start before the button is registered, because the looks and their frames are
  // drawn during SetButtonBitmap and read back afterwards from each bitmap's calls.
  dlgtest::RecordingDrawing drawing;
  BitmapRecord *face = Picture(20, 10);
  SetButtonBitmap(dialog, 5, &face, 0, 0, 4);
  BitmapButton *b = FindBitmapButton(dialog, 5);
  ASSERT_NE(b, nullptr);
  ASSERT_NE(b->image, nullptr);
  std::vector<int> tops;
  for (const auto &c : drawing.Calls(b->image->bitmap))
    if (c.op == "bitmap") tops.push_back(c.rect.top);
  // The face is 10 pixels high, so the copies start at multiples of 10 with no gap between them.
  EXPECT_EQ(tops, (std::vector<int>{0, 10, 20, 30}));
  ASSERT_NE(b->frames, nullptr);
  int framed = 0;
  for (const auto &c : drawing.Calls(b->frames->bitmap)) framed += c.op == "rect" ? 1 : 0;
  // A lower bound, since one frame may take more than a single rectangle.
  EXPECT_GE(framed, 4);
}

TEST_F(Buttons, PopupListsSkipSeparatorsAndScrollPastTenItems) {
  FillPopupList(dialog, 6, "One;(-;Three", 0);
  EXPECT_EQ(GetPopupCount(dialog, 6), 2);
  EXPECT_EQ(GetWinType(GetDlgCtl(dialog, 6)), kFwCtlPopupMenuButton);
  // With a last argument of 0 the items are added to those already there, so two items become
  // four. The 1 used further down clears the list first, which is why it ends with 15 rows and not
  // 19.
  FillPopupList(dialog, 6, "One;(-;Three", 0);
  EXPECT_EQ(GetPopupCount(dialog, 6), 4);
  char text[32];
  GetPopupItemText(dialog, 6, 1, text, sizeof text);
  EXPECT_STREQ(text, "Three");
  // An index past the end must empty the buffer, which still holds "Three" from the call before.
  GetPopupItemText(dialog, 6, 9, text, sizeof text);
  EXPECT_STREQ(text, "");
  std::string fifteen;
  // The text ends in a semicolon, and that closing separator must not make an empty sixteenth
  // item.
  for (int i = 0; i < 15; ++i) fifteen += "item" + std::to_string(i) + ";";
  FillPopupList(dialog, 6, fifteen.c_str(), 1);
  MatrixControl *m = FindMatrixControl(dialog, 6);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->rows, 15);
  EXPECT_EQ(m->visibleRows, 10);
  EXPECT_TRUE(m->flags & kMatrixScrollable);
  EXPECT_TRUE(m->flags & kMatrixNotifyAfterClose);
}

TEST_F(Buttons, PopupMenuButtonsStandInForCombos) {
  MakePopupMenuButton(dialog, 6, "Colour");
  FillComboList(dialog, 6, "Red;Green;Blue", 1);
  EXPECT_EQ(GetComboCount(dialog, 6), 3);
  SetComboSelection(dialog, 6, 2);
  EXPECT_EQ(GetComboSelection(dialog, 6), 2);
  char text[32];
  GetComboText(dialog, 6, text, sizeof text);
  EXPECT_STREQ(text, "Blue");
  // The change is reported here without the test calling NoteComboSelChange, which the ordinary
  // combos rely on.
  EXPECT_EQ(CheckComboSelChanged(dialog, 6), 1);
  NameArray names{nullptr, 0, 0};
  AppendNameToArray(&names, "only");
  // Filling from an array replaces the three colours and takes the names' memory, so the test has
  // nothing to free.
  FillComboFromArray(dialog, 6, &names);
  EXPECT_EQ(names.names, nullptr);   // taken over
  EXPECT_EQ(GetComboCount(dialog, 6), 1);
}

TEST_F(Buttons, AltDownOpensAndClosesAPickerAndArrowsMoveItsSelection) {
  MatrixControl d;
  ClearMatrixDescriptor(&d);
  d.rows = 4;
  d.columns = 4;
  d.cellWidth = d.cellHeight = 10;
  d.frameWidth = 1;
  d.margin = 1;
  BitmapRecord *face = Picture(60, 14);
  SetPickerButton(dialog, 7, &face, 16, &d);
  BitmapControlSysKey(dialog, 7, 40);
  EXPECT_TRUE(IsMatrixPopupOpen(dialog, 7));
  // Down moves by one row of four columns, so the index goes from 0 to 4, and later from 4 to 8
  // with the popup closed.
  BitmapControlKey(dialog, 7, 40, 1, 0);   // Down
  EXPECT_EQ(GetMatrixSelection(dialog, 7), 4);
  BitmapControlSysKey(dialog, 7, 40);
  EXPECT_FALSE(IsMatrixPopupOpen(dialog, 7));
  BitmapControlKey(dialog, 7, 40, 1, 0);   // closed: the picker's selection moves as a closed list's
  EXPECT_EQ(GetMatrixSelection(dialog, 7), 8);
  EXPECT_FALSE(IsMatrixPopupOpen(dialog, 7));
  BitmapControlSysKey(dialog, 7, 38);
  BitmapControlFocus(dialog, 7, 0);   // losing the focus closes the popup
  EXPECT_FALSE(IsMatrixPopupOpen(dialog, 7));
}

TEST_F(Buttons, PlainPicturesAreTransparentToThePointer) {
  BitmapRecord *a = Picture(16, 16), *b = Picture(16, 16);
  SetButtonBitmap(dialog, 4, &a, 0, 0, 0);
  SetButtonBitmap(dialog, 5, &b, 0, 0, 4);
  EXPECT_EQ(BitmapControlHitTest(dialog, 4), -1);
  EXPECT_EQ(BitmapControlHitTest(dialog, 5), 1);
}

TEST_F(Buttons, SamplesAreDrawnWhereTheyBelong) {
  dlgtest::RecordingDrawing drawing;
  FontStyle big{};
  big.pointSize = 72;
  BitmapRecord *r = MakeFontSample(&big, DrawRect{0, 0, 100, 30}, 15);
  // The size is limited to the range 8 to 18 and written back into the caller's style: 72 comes
  // back as 18, and 4 as 8. A caller that must keep its own size has to pass a copy.
  EXPECT_EQ(big.pointSize, 18);
  FreeBitmapRecord(&r);
  FontStyle small{};
  small.pointSize = 4;
  r = MakeFontSample(&small, DrawRect{0, 0, 100, 30}, 15);
  EXPECT_EQ(small.pointSize, 8);
  FreeBitmapRecord(&r);
  StyleSet set{};
  set.borderPen = PenStyle{1, 2, 0, 0};
  set.brush = BrushStyle{2, 0xFF0000, 0, 0};
  r = MakeRegionSample(&set, DrawRect{0, 0, 80, 40}, 1, 0xC0C0C0);
  ASSERT_NE(r, nullptr);
  const dlgtest::DrawCall *polygon = nullptr;
  for (const auto &c : drawing.Calls(r->bitmap))
    if (c.op == "polygon") polygon = &c;
  ASSERT_NE(polygon, nullptr);
  ASSERT_EQ(polygon->points.size(), 6u);
  EXPECT_EQ(polygon->points[0].x, 11);   // 80 / 8 + 1
  EXPECT_EQ(polygon->points[0].y, 6);    // 40 / 8 + 1
  // The right side mirrors the left inset of 11: 80 - 11 = 69.
  EXPECT_EQ(polygon->points[2].x, 69);
  EXPECT_EQ(polygon->points[4].x, 33);
  EXPECT_EQ(polygon->brush.foreColor, 0xFF0000u);
  FreeBitmapRecord(&r);
}


// The pass hook below captures nothing, so it logs to a global. That outlives a test, hence the
// clearing before use.
std::vector<int> g_passLog;

TEST_F(Buttons, AnInterleavedPenIsSampledPassByPass) {
  dlgtest::RecordingDrawing drawing;
  // Starts from the drawing functions in force once the recorder exists and swaps just the two
  // pass hooks, so the lines are still recorded.
  DialogDrawing d = GetDialogDrawing();
  d.penPassCount = [](int) { return 2; };
  d.setInterleavePass = [](int pass) { g_passLog.push_back(pass); };
  SetDialogDrawing(d);
  g_passLog.clear();
  PenStyle pen{2, 128 | 5, 0, 0};
  BitmapRecord *r = MakeLineSample(dialog, 4, &pen, DrawRect{0, 0, 64, 32});
  int lines = 0;
  for (const auto &c : drawing.Calls(r->bitmap)) lines += c.op == "line";
  EXPECT_EQ(lines, 4);
  // Both passes are selected in order, and a final -1 follows them so that the last pass does not
  // stay selected for later drawing.
  EXPECT_EQ(g_passLog, (std::vector<int>{0, 1, -1}));
  FreeBitmapRecord(&r);
}

}  // namespace
