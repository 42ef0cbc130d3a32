// Edit boxes, the tooltip window, the palette editor, text in boxes, window placement
// and the reference grid.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dialogs/controls/colour_palette.h"
#include "dialogs/dialog_runner.h"
#include "platform/framework/fw_dialogs.h"
#include "dialogs_support.h"
#include "dialogs/edit_box.h"
#include "dialogs/palette_editor.h"
#include "dialogs/reference_grid.h"
#include "dialogs/tooltip_window.h"
#include "dialogs/window_painting.h"
#include "dialogs/window_placement.h"

using namespace cv;

namespace {

// Exercises small dialog helpers, most of them against a plain parent window that the fixture
// opens for each test and closes afterwards. Events are handed straight to a handler, sent to a
// window, or queued as a script before a call that runs a dialog. Drawing is checked through the
// recorded calls, not through pixels. The palette, the hooks and the font charset source outlive a
// single test, so a test that replaces one of them puts it back before it ends.
class Windows : public ::testing::Test {
 protected:
  void SetUp() override {
    dlgtest::ResetDialogState();
    FwDialogTemplate t;
    t.kind = 9;
    parent = static_cast<FwObject>(OpenDefinitionDialog(&t, 0, [](FwObject, FwEvent *) { return 0; }, nullptr));
  }
  void TearDown() override { CloseFwWindow(parent); }
  FwObject parent = 0;
};

// ---- Edit boxes ---------------------------------------------------------------------------------

std::string TextOf(EditBox *box) {
  // One extra character leaves room for the terminating zero, which is cut off again below.
  std::string s(static_cast<std::size_t>(GetEditBoxTextLength(box)) + 1, '\0');
  GetEditBoxText(box, s.data(), static_cast<int>(s.size()));
  s.resize(s.size() - 1);
  return s;
}

TEST_F(Windows, EditBoxesPutTheCaretAtTheEndAndUndoOnce) {
  int rect[4] = {0, 0, 200, 20};
  EditBox *box = CreateEditBox(rect, nullptr, parent, 30, 0);
  ASSERT_NE(box, nullptr);
  // A new box stays hidden until PlaceEditBox shows it and gives it the focus.
  EXPECT_FALSE(IsWinVisible(box->control));
  PlaceEditBox(box, rect, 0);
  EXPECT_TRUE(IsWinVisible(box->control));
  EXPECT_EQ(GetFwFocus(), box->control);
  SetEditBoxText(box, "hello");
  // The pair -1, -1 stands for the end of the text, here position 5.
  SetEditBoxSelection(box, -1, -1);
  int first, last;
  GetEditBoxSelection(box, &first, &last);
  EXPECT_EQ(first, 5);
  EXPECT_EQ(last, 5);
  // The toggle changes only when an undo really did something, so it is compared before and after.
  // Setting the text by program leaves nothing to undo.
  std::uint16_t toggle = GetEditUndoToggle();
  EXPECT_EQ(EditBoxUndo(box), 0);   // nothing to undo
  EXPECT_EQ(GetEditUndoToggle(), toggle);
  // An end position far beyond the text selects all of it.
  SetEditBoxSelection(box, 0, 0x7fffffff);
  EditBoxCut(box);
  EXPECT_EQ(TextOf(box), "");
  EXPECT_EQ(EditBoxUndo(box), 1);
  EXPECT_EQ(TextOf(box), "hello");
  EXPECT_NE(GetEditUndoToggle(), toggle);
  AppendEditBoxText(box, " world");
  EXPECT_EQ(TextOf(box), "hello world");
  // Takes the pointer's address so that it can set the caller's pointer to null.
  DestroyEditBox(&box);
  EXPECT_EQ(box, nullptr);
}

TEST_F(Windows, EditBoxesTakeLongTextsWhole) {
  int rect[4] = {0, 0, 200, 20};
  EditBox *box = CreateEditBox(rect, nullptr, parent, 31, 1);
  // Longer than 65535, the most a 16-bit length can hold; such a length would wrap to 70000 -
  // 65536 = 4464. The different last character shows that the end arrived too.
  std::string big(70000, 'q');
  big.back() = 'z';
  SetEditBoxText(box, big.c_str());
  EXPECT_EQ(GetEditBoxTextLength(box), 70000);
  EXPECT_EQ(TextOf(box).back(), 'z');
  DestroyEditBox(&box);
}

TEST_F(Windows, AHebrewFontMakesAPlainBoxReadRightToLeft) {
  // Without the library the box is created as a plain one, the kind whose reading direction is
  // checked here.
  UnloadRichEditLibrary();
  SetFontCharsetSource([](const FontStyle *f) { return f->pointSize == 9 ? 177 : 0; });
  int rect[4] = {0, 0, 200, 20};
  EditBox *box = CreateEditBox(rect, nullptr, parent, 32, 0);
  FontStyle hebrew{};
  hebrew.pointSize = 9;
  SetEditBoxFont(parent, box, &hebrew);
  EXPECT_EQ(GetWinAttr(box->control, kFwAttrRightToLeft), 1);
  FontStyle latin{};
  latin.pointSize = 10;
  SetEditBoxFont(parent, box, &latin);
  // The direction follows the font both ways: a Latin font takes the attribute off again.
  EXPECT_EQ(GetWinAttr(box->control, kFwAttrRightToLeft), 0);
  DestroyEditBox(&box);
  SetFontCharsetSource(nullptr);
  // Loaded again for later tests; the same creation call now yields a rich box.
  LoadRichEditLibrary();
  EditBox *rich = CreateEditBox(rect, nullptr, parent, 33, 0);
  EXPECT_TRUE(IsRichEditBox(rich));
  DestroyEditBox(&rich);
}

TEST_F(Windows, EditCommandsAndKeys) {
  int rect[4] = {0, 0, 200, 20};
  EditBox *box = CreateEditBox(rect, nullptr, parent, 34, 1);
  SetEditBoxText(box, "ab");
  SetEditBoxSelection(box, 1, 1);
  FwEvent tab{kFwEventKey, kFwKeyTab, 0, 0};
  // The handler inserts the tab itself and still returns 0, so a 0 does not mean that the text is
  // unchanged.
  EXPECT_EQ(HandleEditBoxKeys(parent, box, &tab), 0);
  EXPECT_EQ(TextOf(box), "a\tb");
  std::int32_t paste = kEditPaste;
  SetClipboardText("XY");
  // The event carries a pointer to the command number, not the number itself, so the variable has
  // to live until the event is handled.
  FwEvent command{kFwEventMenuCommand, 0, reinterpret_cast<std::intptr_t>(&paste), 0};
  EXPECT_EQ(HandleEditBoxKeys(parent, box, &command), 1);
  // The caret stood after the inserted tab, so the pasted text lands between the tab and the b.
  EXPECT_EQ(TextOf(box), "a\tXYb");
  std::int32_t other = 999;
  FwEvent unknown{kFwEventMenuCommand, 0, reinterpret_cast<std::intptr_t>(&other), 0};
  EXPECT_EQ(HandleEditBoxKeys(parent, box, &unknown), 0);
  DestroyEditBox(&box);
  // Both calls accept a null box and answer 0.
  EXPECT_EQ(HandleEditBoxKeys(parent, nullptr, &command), 0);
  EXPECT_EQ(GetEditBoxTextLength(nullptr), 0);
}

// ---- Tooltips ---------------------------------------------------------------------------------

TEST_F(Windows, ATooltipComesUpAfterItsDelayAndGoesWhenThePointerLeaves) {
  int tool[4] = {0, 0, 40, 20};
  int origin[2] = {0, 0};
  TranslateWinPoints(parent, 0, origin, 1);   // the pointer is in screen coordinates
  // This call only arms the tooltip; the first timer step after the delay makes it visible.
  ASSERT_TRUE(ShowTooltip(parent, "Zoom In", tool, 0));
  EXPECT_EQ(GetTooltipInterval(), kTooltipDelay);
  EXPECT_FALSE(IsTooltipVisible());
  // A timer step returns the interval until the next one, and 0 when the timer is no longer
  // needed.
  EXPECT_EQ(TooltipTimerStep(origin[0] + 10, origin[1] + 10), kTooltipWatch);
  EXPECT_TRUE(IsTooltipVisible());
  // Quick: a tooltip was visible, so the next one comes sooner.
  ASSERT_TRUE(ShowTooltip(parent, "Zoom Out", tool, 1));
  EXPECT_EQ(GetTooltipInterval(), kTooltipQuickDelay);
  // 50 lies beyond the tool's width of 40, so the tooltip is dropped.
  EXPECT_EQ(TooltipTimerStep(origin[0] + 50, origin[1] + 10), 0);   // the pointer left
  EXPECT_FALSE(IsTooltipArmed());
}

TEST_F(Windows, ATwoLineTooltipIsAsWideAsItsWiderLine) {
  int w, h;
  MeasureTooltipText("ab\nabcd", &w, &h);
  int a, d, l;
  GetDialogFontMetrics(&a, &d, &l);
  // The wider line sets the width, with one space added on each side.
  EXPECT_EQ(w, MeasureDialogText("abcd", 4) + 2 * MeasureDialogText(" ", 1));
  EXPECT_EQ(h, 2 * (a + d + l) + 2);
  int x, y;
  // 1900 + 60 would pass the right edge at 1920, so the tooltip is moved left to 1860, while y is
  // simply 21 below the pointer.
  PlaceTooltip(1900, 100, 60, 20, 1920, 1080, &x, &y);
  EXPECT_EQ(x + 60, 1920);   // ends exactly at the screen's edge
  EXPECT_EQ(y, 100 + 21);
  // 1075 + 21 + 20 is 1116, past the bottom at 1080, so y is held at 1060.
  PlaceTooltip(10, 1075, 60, 20, 1920, 1080, &x, &y);
  EXPECT_EQ(y + 20, 1080);
}

TEST_F(Windows, LeftButtonsAndKeysHideTheTooltipRightButtonsDoNot) {
  int tool[4] = {0, 0, 40, 20};
  ShowTooltip(parent, "tip", tool, 0);
  EXPECT_EQ(TooltipMessageFilter(0x0204), 0);   // right button down
  EXPECT_TRUE(IsTooltipArmed());
  EXPECT_EQ(TooltipMessageFilter(0x0201), 1);   // left button down
  EXPECT_FALSE(IsTooltipArmed());
  // Armed again, since the left button has just taken the first one away; otherwise the key would
  // have nothing to hide.
  ShowTooltip(parent, "tip", tool, 0);
  EXPECT_EQ(TooltipMessageFilter(0x0100), 1);   // a key
  SetTooltipsEnabled(0);
  EXPECT_FALSE(ShowTooltipWithCallback(parent, "x", tool, 0, [](char *b, int) { b[0] = 'x'; return 1; }));
  // The switch is global and would keep tooltips off in later tests.
  SetTooltipsEnabled(1);
}

TEST_F(Windows, NoTooltipWhileAnotherApplicationIsInFront) {
  int tool[4] = {0, 0, 40, 20};
  SetWinAttr(kFwApplication, kFwAttrInactive, 1);
  EXPECT_FALSE(ShowTooltip(parent, "tip", tool, 0));
  SetWinAttr(kFwApplication, kFwAttrInactive, 0);
  HideTooltip();
}

// ---- The palette editor ----------------------------------------------------------------------

TEST_F(Windows, ThePaletteEditorShowsTheRegularColoursAndMovesAroundThem) {
  ResetPaletteToBuiltIns();
  FwObject w = OpenPaletteEditor();
  ASSERT_TRUE(w);
  EXPECT_EQ(OpenPaletteEditor(), w);   // only one
  auto *d = static_cast<PaletteEditorData *>(GetWinData(w));
  EXPECT_EQ(PaletteEditorColourCount(), 16);
  // One row of 16 cells: down from a cell comes back to it.
  d->selected = 6;
  EXPECT_EQ(HandlePaletteEditorKey(kFwKeyDown, 0, d), 6);
  IntRect c = PaletteEditorCellRect(d, 5);
  EXPECT_EQ(HitTestPaletteEditor(d, c.x1 + 1, c.y1 + 1), 5);
  // The grid's right edge itself still belongs to the last cell; one pixel further hits nothing
  // and gives -1.
  EXPECT_EQ(HitTestPaletteEditor(d, d->grid.x2, d->grid.y1 + 2), 15);   // the right edge
  EXPECT_EQ(HitTestPaletteEditor(d, d->grid.x2 + 1, d->grid.y1 + 2), -1);
  // Command 7 cancels: it closes the window, and the editor then has no window to report.
  FwEvent cancel{kFwEventCommand, 7, 0, 0};
  SendWinEvent(w, &cancel);
  EXPECT_EQ(GetPaletteEditorWindow(), 0);
}

TEST_F(Windows, TwentyRegularColoursMakeTwoRowsToWalk) {
  std::vector<std::uint32_t> colours(35, 0x808080);
  SetPaletteColours(colours.data(), 35);
  // The layout and the key handling need only this data, so no editor window is opened.
  PaletteEditorData d{};
  InitPaletteEditorLayout(&d, IntRect{0, 0, 400, 100});
  // The cells are 0 to 15 and 16 to 19. Left and Right wrap within a row: 15 goes to 0, and 16 to
  // 19. Up and Down wrap between the two rows, but only columns 0 to 3 exist in both, so 6 stays
  // where it is.
  struct Case {
    int from, key, to;
  } cases[] = {{6, kFwKeyDown, 6},  {16, kFwKeyLeft, 19}, {19, kFwKeyRight, 16},
               {2, kFwKeyUp, 18},   {6, kFwKeyUp, 6},     {3, kFwKeyDown, 19},
               {15, kFwKeyRight, 0}};
  for (const auto &c : cases) {
    d.selected = c.from;
    EXPECT_EQ(HandlePaletteEditorKey(c.key, 0, &d), c.to) << c.from << " key " << c.key;
  }
  ResetPaletteToBuiltIns();
}

int g_saves = 0;

TEST_F(Windows, OkWithTheSaveBoxWritesTheColourFileCancelChangesNothing) {
  ResetPaletteToBuiltIns();
  ColourFileHooks files;
  files.save = [] {
    ++g_saves;
    return 1;
  };
  SetColourFileHooks(files);
  // Stands in for the system's colour dialog: it stores a colour and returns 1 as if the user had
  // accepted it.
  SetColourDialogRunner([](std::uint32_t *c) {
    *c = 0x123456;
    return 1;
  });
  g_saves = 0;
  FwObject w = OpenPaletteEditor();
  FwEvent edit{kFwEventCommand, 5, 0, 0};
  SendWinEvent(w, &edit);   // cell 0 becomes 0x123456 in the working copy
  FwEvent cancel{kFwEventCommand, 7, 0, 0};
  SendWinEvent(w, &cancel);
  // Cancelling dropped the working copy, so the palette still has its black.
  EXPECT_EQ(GetPaletteColor(0), 0x000000u);
  w = OpenPaletteEditor();
  // The edit has to be repeated, because the first window's change went away with it.
  SendWinEvent(w, &edit);
  // The save box clicked as a user clicks it: the box turns on, then the editor hears it.
  ASSERT_EQ(DeliverFwDialogStep(w, FwPress(4)), kFwFaultNone);
  FwEvent ok{kFwEventCommand, 6, 0, 0};
  SendWinEvent(w, &ok);
  EXPECT_EQ(GetPaletteColor(0), 0x123456u);
  // Of the two windows, only the one closed with OK and the save box on wrote the file.
  EXPECT_EQ(g_saves, 1);
  SetColourFileHooks(ColourFileHooks{});
  SetColourDialogRunner(nullptr);
  // The accepted colour is in the shared palette and has to be taken out again.
  ResetPaletteToBuiltIns();
}

// ---- Text in boxes ---------------------------------------------------------------------------

TEST_F(Windows, WrappedTextBreaksAtWordsAndCutsALongWord) {
  dlgtest::RecordingDrawing drawing;
  BitmapHandle b = CreateDialogBitmap(100, 100);
  DrawSurface *s = BeginDialogDraw(b);
  DrawRect r{0, 0, 60, 100};   // ten characters of 6 pixels
  // "one two three" needs 13 characters, so it breaks after "one two"; "three four" is exactly 10
  // and fits. The carriage return forces the last break.
  DrawWrappedText(s, &r, nullptr, "one two three four\rnext");
  std::vector<std::string> lines;
  for (const auto &c : drawing.Calls(b))
    if (c.op == "text") lines.push_back(c.text);
  EXPECT_EQ(lines, (std::vector<std::string>{"one two", "three four", "next"}));
  // The rectangle is passed by address, and its top moves down as lines are drawn.
  EXPECT_GT(r.top, 0);
  // 30 pixels hold five characters, so the twelve letters split into 5, 5 and 2.
  DrawRect r2{0, 0, 30, 100};
  DrawWrappedText(s, &r2, nullptr, "abcdefghijkl");
  lines.clear();
  for (const auto &c : drawing.Calls(b))
    if (c.op == "text") lines.push_back(c.text);
  // A word longer than the box is cut where the next character no longer fits.
  ASSERT_GE(lines.size(), 3u);
  // The recorder keeps the lines of the first text as well, so only the last three are compared.
  EXPECT_EQ(std::vector<std::string>(lines.end() - 3, lines.end()),
            (std::vector<std::string>{"abcde", "fghij", "kl"}));
  DestroyDialogBitmap(b);
}

TEST_F(Windows, AnEmptyTextDrawsNothingAndLeavesNoClip) {
  dlgtest::RecordingDrawing drawing;
  BitmapHandle b = CreateDialogBitmap(50, 50);
  DrawTextInBox(BeginDialogDraw(b), DrawRect{0, 0, 50, 50}, nullptr, "", 1);
  // Not even a clip is recorded, so there is none to remove.
  EXPECT_TRUE(drawing.Calls(b).empty());
  DrawTextInBox(BeginDialogDraw(b), DrawRect{0, 0, 50, 50}, nullptr, "abc", 1);
  const auto &calls = drawing.Calls(b);
  ASSERT_GE(calls.size(), 3u);
  // The text is drawn between setting the clip and removing it; a clip call without a brush is the
  // removal. A clip left behind would limit later drawing on the same surface.
  EXPECT_EQ(calls.front().op, "clip");
  EXPECT_EQ(calls.back().op, "clip");
  EXPECT_FALSE(calls.back().hasBrush);   // the clip removed
  DestroyDialogBitmap(b);
}

int g_painted = 0, g_children = 0;

TEST_F(Windows, RedrawModesAndTheScrollCorner) {
  WindowPaintHooks hooks;
  hooks.getInfo = [](FwObject, WindowPaintInfo *info) {
    info->hasPaintHook = true;
    info->hasHorizontalBar = true;
    info->hasVerticalBar = false;
    return true;
  };
  hooks.callPaintHook = [](FwObject, const int *) { ++g_painted; };
  hooks.updateChildren = [](FwObject) { ++g_children; };
  SetWindowPaintHooks(hooks);
  g_painted = g_children = 0;
  // Mode 0 updates the children without calling the paint hook; mode 2 does both.
  RedrawWindowRect(parent, 0, nullptr);
  EXPECT_EQ(g_painted, 0);
  EXPECT_EQ(g_children, 1);
  RedrawWindowRect(parent, 2, nullptr);
  EXPECT_EQ(g_painted, 1);
  EXPECT_EQ(g_children, 2);
  PaintScrollCorner(parent);   // one bar: nothing to paint, and no surface asked for
  SetWindowPaintHooks(WindowPaintHooks{});
}

// ---- Window placement ------------------------------------------------------------------------

TEST_F(Windows, PlacementByWindowType) {
  WindowPlacementHooks hooks;
  // The rectangle is in pixels and includes an offset of 4 on the left and 4 + 19 at the top. The
  // placement takes these off and divides by 96, so 48 becomes 0.5 and 192 becomes 2.0.
  hooks.toolWindowRect = [](FwObject, int r[4]) {
    r[0] = 4 + 96;
    r[1] = 4 + 19 + 48;
    r[2] = r[0] + 192;
    r[3] = r[1] + 96;
    return true;
  };
  hooks.lexaformPlacement = [](DblPoint *p, double *w, double *h) {
    *p = DblPoint{1, 2};
    *w = 3;
    *h = 4;
    return true;
  };
  hooks.lexaformExists = [] { return false; };
  SetWindowPlacementHooks(hooks);
  // Starting values of 9 show whether the call really filled each result.
  DblPoint p{9, 9};
  double w = 9, h = 9;
  GetWindowPlacementByType(parent, 10, &p, &w, &h);
  EXPECT_DOUBLE_EQ(p.x, 1.0);
  EXPECT_DOUBLE_EQ(p.y, 0.5);
  EXPECT_DOUBLE_EQ(w, 2.0);
  EXPECT_DOUBLE_EQ(h, 1.0);
  // This type's window does not exist, as lexaformExists says, so the size comes from the
  // lexaformPlacement hook.
  GetWindowPlacementByType(parent, 7, &p, &w, &h);   // closed: as it was last open
  EXPECT_DOUBLE_EQ(w, 3.0);
  EXPECT_FALSE(IsWindowShownByType(parent, 7));
  // An unknown type yields zeros rather than leaving the earlier results, yet it is reported as
  // shown.
  GetWindowPlacementByType(parent, 99, &p, &w, &h);
  EXPECT_DOUBLE_EQ(p.x, 0);
  EXPECT_DOUBLE_EQ(w, 0);
  EXPECT_TRUE(IsWindowShownByType(parent, 99));
  SetWindowPlacementHooks(WindowPlacementHooks{});
}

// ---- The reference grid ----------------------------------------------------------------------

TEST_F(Windows, TheGridNamesColumnsWithLettersAndRowsFromOne) {
  std::string names;
  for (int c = 0; c < 16; ++c) names += ReferenceGridColumnName(c);
  EXPECT_EQ(names, "ABCDEFGHIJKLMNOP");
  EXPECT_EQ(ReferenceGridCellTip(1, 2), "B3");
  MatrixControl m{};
  m.cellWidth = 15;
  m.cellHeight = 10;
  m.margin = 1;
  m.frameWidth = 1;
  // The arguments are column 2 and row 1. A step is the cell plus its margin, 16 across and 11
  // down, and frame and margin add 2, so the cell starts at 34, 13.
  DrawRect r = ReferenceGridSourceRect(&m, 2, 1);
  EXPECT_EQ(r.left, 2 * 16 + 2);
  EXPECT_EQ(r.top, 11 + 2);
  // The modifiers matter: F1 alone gives 1, with Shift it gives 0, as an arrow key does. Esc is
  // the one key here that gives 2.
  struct Case {
    int key, mods, action;
  } cases[] = {{kFwKeyEsc, 0, 2},        {kFwKeyEnter, 0, 1}, {kFwKeyF1, 0, 1},
               {kFwKeyF1, kFwModShift, 0}, {kFwKeyDown, 0, 0}, {'x', 0, 1}};
  for (const auto &c : cases) EXPECT_EQ(ReferenceGridKeyAction(c.key, c.mods), c.action) << c.key;
}

// The owner's handler captures nothing, so it reaches the test's vector through this pointer.
std::vector<int> *g_picked = nullptr;

TEST_F(Windows, APickerShownAsAGridSelectsTheChosenCell) {
  std::vector<int> notes;
  g_picked = &notes;
  FwDialogTemplate t;
  t.kind = 9;
  FwControlDef b;
  b.id = 9;
  b.controlClass = kFwCtlBitmap;
  b.rect[2] = 60;
  b.rect[3] = 20;
  t.controls.push_back(b);
  auto owner = static_cast<FwObject>(OpenDefinitionDialog(&t, 0, [](FwObject, FwEvent *e) {
    if (e->code == kFwEventCommand && g_picked) g_picked->push_back(e->param);
    return 0;
  }, nullptr));
  MatrixControl d;
  ClearMatrixDescriptor(&d);
  d.owner = owner;
  d.controlId = 9;
  d.rows = 2;
  d.columns = 16;
  d.cellWidth = d.cellHeight = 10;
  d.margin = 1;
  d.frameWidth = 1;
  d.selected = 20;
  d.flags = kMatrixReferenceGrid;
  CreateMatrixControl(&d);
  SetReferenceGridActive(1);
  EXPECT_TRUE(IsReferenceGridFor(owner, 9));
  // Queued first, because OpenReferenceGrid returns only after the grid has closed.
  PushScriptedDialog({kReferenceGridDialogId, {FwKey(kFwKeyEsc)}});
  EXPECT_FALSE(OpenReferenceGrid(owner, 9));
  EXPECT_EQ(GetMatrixSelection(owner, 9), 20);   // Esc leaves the selection
  // Left moves from 20 to 19, and Enter accepts that cell.
  PushScriptedDialog({kReferenceGridDialogId, {FwKey(kFwKeyLeft), FwKey(kFwKeyEnter)}});
  EXPECT_TRUE(OpenReferenceGrid(owner, 9));
  EXPECT_EQ(GetMatrixSelection(owner, 9), 19);
  // One entry for two openings: Esc sent the owner nothing, the accepted choice told it once.
  EXPECT_EQ(notes, (std::vector<int>{9}));
  PushScriptedDialog({kReferenceGridDialogId, {FwSelect(1, 31), FwPress(1)}});
  EXPECT_TRUE(OpenReferenceGrid(owner, 9));
  EXPECT_EQ(GetMatrixSelection(owner, 9), 31);
  SetReferenceGridActive(0);
  // The matrix still has its reference grid flag, so the flag alone is not enough; the global
  // switch has to be on as well.
  EXPECT_FALSE(IsReferenceGridFor(owner, 9));
  PenStyle pen;
  GetPickerDrawTools(kMatrixReferenceGrid, &pen, nullptr, 0xFFFFFF);
  EXPECT_EQ(pen.pattern, 2);   // with the grid off, cells have their black outline
  DestroyMatrixControl(owner, 9);
  CloseFwWindow(owner);
  // Cleared after the window has closed, since the vector is local and ends with the test.
  g_picked = nullptr;
}

}  // namespace
