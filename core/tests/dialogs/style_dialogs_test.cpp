// The line, fill and region style dialogs: the point-width field, brush colour separation,
// enabling rules, the pattern pickers and Alter Control values.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "dialogs/controls/bitmap_buttons.h"
#include "dialogs/controls/colour_palette.h"
#include "dialogs/dialog_runner.h"
#include "dialogs_support.h"
#include "dialogs/controls/matrix_picker.h"
#include "dialogs/styles/style_dialogs.h"

using namespace cv;

namespace {

class Styles : public ::testing::Test {
 protected:
  // The built-in palette is restored because scripts pick colours by cell number: cell 2 of the
  // foreground picker has to be red.
  void SetUp() override {
    dlgtest::ResetDialogState();
    ResetPaletteToBuiltIns();
  }
  // The value source is a global function pointer, so it is cleared here even when an assertion
  // ends a test early. Otherwise the pickers in later tests would take its value and open no
  // dialog.
  void TearDown() override {
    SetAlterControlValueSource(nullptr);
    dlgtest::ResetDialogState();
  }
};

// One integer holds both kinds of width. Codes below 10 are pixels; from 10 up the code is 10 plus
// tenths of a point, so 1.5 points is 10 + 15 = 25 and 203.7 points is 2047, the upper limit.
// "500" is cut to 2047 and the field is rewritten, while "-3" is raised to 10. The text "0"
// depends on whether editing is complete: it stays 10 while typing and becomes 11 afterwards.
TEST_F(Styles, ThePointFieldKeepsWidthsWithinTheirCodes) {
  struct Case {
    const char *text;
    int complete;
    int code;
    bool rewrite, sample;
  } cases[] = {
      {"0", 0, 10, false, false},   // exactly 10: kept, no new sample
      {"0", 1, 11, true, true},     // editing complete: 0.1 points
      {"500", 0, 2047, true, true},
      {"-3", 0, 10, true, false},
      {"x", 0, 12, false, true},    // not a number: 0.2 points
      {"1.5", 0, 25, false, true},
      {"203.7", 0, 2047, false, true},
  };
  for (const auto &c : cases) {
    PointWidthResult r = ReadPointWidthField(c.text, c.complete);
    EXPECT_EQ(r.code, c.code) << c.text;
    EXPECT_EQ(r.rewrite, c.rewrite) << c.text;
    EXPECT_EQ(r.redrawSample, c.sample) << c.text;
  }
}

// A pattern drawn in one colour on the same colour can't be seen, so one of the two is moved:
// white gets a black foreground, any other colour gets a white background. The return value names
// the part that was moved. Nothing moves for a solid or transparent brush, for colours that
// already differ, or when the mixed mask holds the foreground bit.
TEST_F(Styles, APatternedBrushOfOneColourGetsItsColoursApart) {
  struct Case {
    BrushStyle before;
    std::uint32_t mixed;
    std::uint32_t parts;
    std::uint32_t fore, back;
  } cases[] = {
      {{5, 0xFFFFFF, 0xFFFFFF, 0}, 0, kBrushForeColour, 0x000000, 0xFFFFFF},
      {{5, 0xFF0000, 0xFF0000, 0}, 0, kBrushBackColour, 0xFF0000, 0xFFFFFF},
      {{2, 0xFF0000, 0xFF0000, 0}, 0, 0, 0xFF0000, 0xFF0000},     // solid
      {{5, 0xFF0000, 0xFF0000, 1}, 0, 0, 0xFF0000, 0xFF0000},     // transparent
      {{5, 0xFF0000, 0xFF0000, 0}, kBrushForeColour, 0, 0xFF0000, 0xFF0000},
      {{5, 0xFF0000, 0x00FF00, 0}, 0, 0, 0xFF0000, 0x00FF00},
  };
  for (const auto &c : cases) {
    // The function edits the brush in place, so each case works on a copy.
    BrushStyle b = c.before;
    EXPECT_EQ(SeparateBrushColours(&b, c.mixed), c.parts);
    EXPECT_EQ(b.foreColor, c.fore);
    EXPECT_EQ(b.backColor, c.back);
  }
}

// The picker skips patterns 9 to 11. Cells 0 to 7 hold patterns 1 to 8, and from cell 8 on the
// pattern is the cell plus 4, so cell 67 holds pattern 71. Pattern 0 goes to cell 0; the skipped
// patterns and 72, which is past the end, fall back to cell 1, the solid one.
TEST_F(Styles, BrushPatternsAndCells) {
  EXPECT_EQ(BrushPatternOfCell(0), 1);
  EXPECT_EQ(BrushPatternOfCell(7), 8);
  EXPECT_EQ(BrushPatternOfCell(8), 12);
  EXPECT_EQ(CountBrushPatterns(), 68);   // 61 pattern bitmaps plus 7
  struct Case {
    int pattern, cell;
  } cases[] = {{1, 0}, {0, 0}, {2, 1}, {8, 7}, {9, 1}, {10, 1}, {11, 1}, {12, 8}, {71, 67}, {72, 1}};
  for (const auto &c : cases) EXPECT_EQ(BrushCellOfPattern(c.pattern), c.cell) << c.pattern;
  // A pixel width is its cell plus one. Cell 9 would give 10, which is already a point code, and
  // the answer is 1 instead.
  EXPECT_EQ(PixelWidthOfCell(6), 7);
  EXPECT_EQ(PixelWidthOfCell(9), 1);
  char text[16];
  // 3 is a pixel code and is printed as it stands; 25 is a point code and prints as (25 - 10) /
  // 10.
  FormatPenWidth(3, text, sizeof text);
  EXPECT_STREQ(text, "3");
  FormatPenWidth(25, text, sizeof text);
  EXPECT_STREQ(text, "1.5");
}

// Reads the state of the dialog while it is open.
struct Snapshot {
  bool taken = false;
  bool backEnabled = true, backgroundChecked = true, backgroundEnabled = true;
  bool pointsEnabled = true, fieldEnabled = true, pixelEnabled = false;
  // The -1 values can't be mistaken for a cell or a count. The two pen values keep it when the
  // dialog has no picker with id 7.
  int brushCell = -1, penCells = -1, penSelected = -1;
  std::string field;
};
// Spy gets nothing but the dialog and the event, so the snapshot reaches it through this global.
// While it is null, Spy just forwards events.
Snapshot *g_snap = nullptr;

int Spy(FwObject dialog, FwEvent *event) {
  // The real procedure runs first, because its handling of the create event sets the controls that
  // are read below.
  int r = StyleDialogProc(dialog, event);
  if (event->code == kFwEventCreate && g_snap) {
    g_snap->taken = true;
    auto on = [&](int id) { return IsWinEnabled(GetDlgCtl(dialog, id)); };
    g_snap->backEnabled = on(6);
    g_snap->backgroundChecked = IsCtlChecked(GetDlgCtl(dialog, 12)) != 0;
    g_snap->backgroundEnabled = on(12);
    g_snap->pointsEnabled = on(20);
    g_snap->fieldEnabled = on(19);
    g_snap->pixelEnabled = on(8);
    g_snap->brushCell = GetMatrixSelection(dialog, 4);
    if (MatrixControl *m = FindMatrixControl(dialog, 7)) {
      // lastIndex counts from zero, so the number of cells is one more.
      g_snap->penCells = m->lastIndex + 1;
      g_snap->penSelected = m->selected;
    }
    char text[64] = "";
    GetWinText(GetDlgCtl(dialog, 19), text, sizeof text);
    g_snap->field = text;
  }
  return r;
}

// Runs a style dialog with Spy in place of the plain procedure. Just the border pen and the brush
// are taken from the caller's set; the other styles are defaults. The callers queue no script, so
// the dialog ends as cancelled and their set stays as it was, ready to be altered for another run.
std::int16_t RunSpied(unsigned tmpl, StyleSet *set, std::uint32_t enable, std::uint32_t mixed,
                      Snapshot *snap) {
  g_snap = snap;
  StyleDialogState state{};
  DefaultStyleSet(&state.styles);
  state.styles.borderPen = set->borderPen;
  state.styles.brush = set->brush;
  state.templateId = tmpl;
  state.enable = enable;
  state.mixed = mixed;
  RunDialog(8, tmpl, kDialogStyle, Spy, &state);
  // The snapshot belongs to the caller and may be gone by the next dialog, so the pointer is
  // dropped at once.
  g_snap = nullptr;
  if (state.ok) *set = state.styles;
  return state.ok;
}

// The background box is the inverse of the transparent flag. It stays enabled while clear, as it
// is the way back to an opaque brush.
TEST_F(Styles, ATransparentBrushShowsItsBackColourDisabledAndTheBoxClear) {
  StyleSet set;
  DefaultStyleSet(&set);
  set.brush = BrushStyle{5, 0x000000, 0xFF0000, 1};
  Snapshot snap;
  RunSpied(kFillStyleDialogId, &set, 0xFFFFFFFF, 0, &snap);
  ASSERT_TRUE(snap.taken);
  EXPECT_FALSE(snap.backEnabled);
  EXPECT_FALSE(snap.backgroundChecked);
  EXPECT_TRUE(snap.backgroundEnabled);
  // Nothing but the flag changes between the two runs, so it alone accounts for both differences.
  set.brush.transparent = 0;
  RunSpied(kFillStyleDialogId, &set, 0xFFFFFFFF, 0, &snap);
  EXPECT_TRUE(snap.backEnabled);
  EXPECT_TRUE(snap.backgroundChecked);
}

TEST_F(Styles, APatternNeverOfferedOpensWithTheSolidCell) {
  StyleSet set;
  DefaultStyleSet(&set);
  // Pattern 10 is one of those without a cell, so the picker has to fall back to cell 1.
  set.brush.pattern = 10;
  Snapshot snap;
  RunSpied(kFillStyleDialogId, &set, 0xFFFFFFFF, 0, &snap);
  EXPECT_EQ(snap.brushCell, 1);
}

TEST_F(Styles, PointWidthsUseTheFieldPixelWidthsThePicker) {
  StyleSet set;
  DefaultStyleSet(&set);
  // The first two values are the width code and the pattern. 25 is a point width, so the field is
  // live and the pixel picker is not.
  set.borderPen = PenStyle{25, 2, 0, 0};
  Snapshot snap;
  RunSpied(kLineStyleDialogId, &set, 0xFFFFFFFF, 0, &snap);
  EXPECT_FALSE(snap.pixelEnabled);
  EXPECT_TRUE(snap.fieldEnabled);
  EXPECT_EQ(snap.field, "1.5");
  set.borderPen = PenStyle{3, 2, 0, 0};
  RunSpied(kLineStyleDialogId, &set, 0xFFFFFFFF, 0, &snap);
  EXPECT_TRUE(snap.pixelEnabled);
  EXPECT_FALSE(snap.fieldEnabled);
  set.borderPen = PenStyle{3, 1, 0, 0};   // no line: no width at all
  RunSpied(kLineStyleDialogId, &set, 0xFFFFFFFF, 0, &snap);
  EXPECT_FALSE(snap.pixelEnabled);
  EXPECT_FALSE(snap.fieldEnabled);
}

// Written by the opening hook in the next test and read after the dialog has closed.
int g_penCells = -1;
bool g_pointsOption = true;

TEST_F(Styles, TheSimpleLinePickerOffersTwoPatternsAndNoPoints) {
  // The dialog is looked at when it has opened (where the alterations of programs apply).
  DialogShellHooks hooks;
  hooks.applyAlterControlChanges = [](FwObject dialog, unsigned, int opening) {
    // The hook is also told about moments other than opening; those are ignored so that the values
    // describe the dialog as first shown.
    if (!opening) return;
    if (MatrixControl *m = FindMatrixControl(dialog, 7)) g_penCells = m->lastIndex + 1;
    g_pointsOption = IsWinEnabled(GetDlgCtl(dialog, 20));
  };
  SetDialogShellHooks(hooks);
  // Starting from the current drawing functions replaces the pattern count and leaves the others
  // in place.
  DialogDrawing drawing = GetDialogDrawing();
  drawing.penPatternCount = [] { return 60; };   // a pattern file of 60 patterns
  SetDialogDrawing(drawing);
  PenStyle pen{2, 2, 0, 0};
  EXPECT_EQ(PickSimpleLineStyle(&pen), 0);   // no script: cancelled, unchanged
  EXPECT_EQ(pen.lineWidth, 2);
  EXPECT_EQ(g_penCells, 2);
  EXPECT_FALSE(g_pointsOption);
  // Points are ruled out just for the simple picker; once it returns they must be allowed again
  // for the full dialog.
  EXPECT_TRUE(ArePointWidthsAllowed());
  // Afterwards the full picture is back: patterns 1 to 59.
  PickLineStyle(&pen, nullptr, 7, 0);
  EXPECT_EQ(g_penCells, 59);
  EXPECT_TRUE(g_pointsOption);
  // The drawing functions go back first, so that the picture is rebuilt with them and not with the
  // count of 60.
  ResetDialogDrawing();
  BuildPenPatternPicture(-1);
  SetDialogShellHooks(DialogShellHooks{});
}

TEST_F(Styles, OkReturnsTheEditedStyleAndTheChangedParts) {
  BrushStyle brush{2, 0xFFFFFF, 0xFFFFFF, 0};
  std::uint32_t changed = 0;
  // Pattern cell 8 (pattern 12), then the foreground colour red (palette cell 2).
  PushScriptedDialog({kFillStyleDialogId, {FwPick(4, 8), FwPick(5, 2), FwPress(1)}});
  ASSERT_EQ(PickBrushStyle(&brush, &changed, 0xFFFFFFFF, 0), 1);
  EXPECT_EQ(brush.pattern, 12);
  EXPECT_EQ(brush.foreColor, 0xFF0000u);
  EXPECT_EQ(brush.backColor, 0xFFFFFFu);
  // The mask limits the check to the two parts the script edited, whatever else is reported.
  EXPECT_EQ(changed & (kBrushPattern | kBrushForeColour), kBrushPattern | kBrushForeColour);
}

// Cell 3 is pattern 4. Going from solid to a hatch would leave white on white, so the foreground
// becomes black, and its bit is reported although the script never touched a colour picker.
TEST_F(Styles, WhiteOnWhiteTurnsItsForegroundBlackWhenAHatchIsChosen) {
  StyleSet set;
  DefaultStyleSet(&set);
  set.brush = BrushStyle{2, 0xFFFFFF, 0xFFFFFF, 0};
  std::uint32_t changed = 0;
  PushScriptedDialog({kRegionStyleDialogId, {FwPick(4, 3), FwPress(1)}});
  ASSERT_EQ(PickRegionStyle(&set, &changed, kRegionEnableMask, 0), 1);
  EXPECT_EQ(set.brush.pattern, 4);
  EXPECT_EQ(set.brush.foreColor, 0x000000u);
  EXPECT_TRUE(changed & kBrushForeColour);
}

// Button 2 cancels. The pick made before it must not reach the pen, and the odd start value 77
// shows that the changed mask isn't written either.
TEST_F(Styles, CancelLeavesTheStyleUntouched) {
  PenStyle pen{3, 5, 0, 0x00FF00};
  PushScriptedDialog({kLineStyleDialogId, {FwPick(7, 1), FwPress(2)}});
  std::uint32_t changed = 77;
  EXPECT_EQ(PickLineStyle(&pen, &changed, 0xFFFFFFFF, 0), 0);
  EXPECT_EQ(pen.pattern, 5);
  EXPECT_EQ(changed, 77u);
}

// The last argument of FwType is the flag word that says whether editing is complete, so "0" gives
// 10 with flag 0 and 11 with flag 1. Each run starts from the pen the previous one left, which is
// always a point width.
TEST_F(Styles, ThePointFieldNotificationsFollowTheirFlagWord) {
  PenStyle pen{25, 2, 0, 0};
  std::uint32_t changed = 0;
  PushScriptedDialog({kLineStyleDialogId, {FwType(19, "0", 0), FwPress(1)}});
  ASSERT_EQ(PickLineStyle(&pen, &changed, 0xFFFFFFFF, 0), 1);
  EXPECT_EQ(pen.lineWidth, 10);
  PushScriptedDialog({kLineStyleDialogId, {FwType(19, "0", 1), FwPress(1)}});
  PickLineStyle(&pen, &changed, 0xFFFFFFFF, 0);
  EXPECT_EQ(pen.lineWidth, 11);
  PushScriptedDialog({kLineStyleDialogId, {FwType(19, "500", 1), FwPress(1)}});
  PickLineStyle(&pen, &changed, 0xFFFFFFFF, 0);
  EXPECT_EQ(pen.lineWidth, 2047);
  EXPECT_TRUE(changed & kLinePenWidth);
}

Value g_alter{};
const Value *AlterSource() { return &g_alter; }

TEST_F(Styles, AnAlterControlValueIsTakenWithoutADialog) {
  PenStyle given{4, 3, 0, 0x0000FF};
  g_alter.tag = kTagPen;
  // The value holds just the address of the pen, so the pen has to outlive the Pick calls below.
  g_alter.u.pen = &given;
  SetAlterControlValueSource(AlterSource);
  PenStyle pen{1, 2, 0, 0};
  std::uint32_t changed = 0;
  EXPECT_EQ(PickLineStyle(&pen, &changed, 7, 0), 1);
  EXPECT_EQ(pen.lineWidth, 4);
  EXPECT_EQ(pen.color, 0x0000FFu);
  // All bits are set although the enable mask was 7: a value taken this way counts as a change of
  // every part.
  EXPECT_EQ(changed, 0xFFFFFFFFu);
  BrushStyle brush{2, 0, 0, 0};
  EXPECT_EQ(PickBrushStyle(&brush, &changed, 7, 0), 0);   // a pen is no brush
  StyleSet set;
  DefaultStyleSet(&set);
  // The region picker accepts a pen or a brush. A pen lands in the border pen, as the pattern 3
  // below shows.
  EXPECT_EQ(PickRegionStyle(&set, &changed, kRegionEnableMask, 0), 1);   // either will do
  EXPECT_EQ(set.borderPen.pattern, 3);
}

}  // namespace
