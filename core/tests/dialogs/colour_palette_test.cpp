// The colour palette and the colour control: the palette picture, custom slots recycled by
// age, the nearest basic colour, the low-depth list, and reading a control's colour.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dialogs/controls/bitmap_buttons.h"
#include "dialogs/controls/colour_palette.h"
#include "dialogs/dialog_controls.h"
#include "dialogs_support.h"
#include "foundation/error_stack.h"
#include "foundation/memory_handle.h"
#include "foundation/message_ids.h"
#include "test_support.h"
#include "dialogs/window_painting.h"

using namespace cv;

namespace {

// The palette, its picture, the slot ages, the colour depth and the colour dialog runner are
// shared by the whole program, so each test begins and ends by putting them back.
class Palette : public ::testing::Test {
 protected:
  void SetUp() override {
    dlgtest::ResetDialogState();
    ResetPaletteToBuiltIns();
    SetColourDialogRunner(nullptr);
  }
  void TearDown() override {
    SetColourDialogRunner(nullptr);
    ResetPaletteToBuiltIns();
    // The depth has to be restored before the picture is rebuilt, because the build chooses by it:
    // one bit gives a column of names, 32 bits the grid of colour cells.
    SetColorBits(32);
    // The picture and template a test built from its own colours are built again from the
    // built-in ones, so a control made after it shows the palette it holds.
    if (GetPalettePicture()) BuildColourPalette();
    dlgtest::ResetDialogState();
  }
};

TEST_F(Palette, TheBuiltInPaletteIsTwoRowsWithTheOtherColourCellLast) {
  dlgtest::RecordingDrawing drawing;
  // The 31 colours are 16 built-in ones, at 0 to 15, and 15 custom slots, at 16 to 30. The extra
  // cell at index 31 fills the grid of 2 x 16.
  ASSERT_EQ(GetPaletteCount(), 31);
  BitmapHandle picture = BuildColourPalette();
  ASSERT_NE(picture, 0u);
  const MatrixControl &t = GetPaletteTemplate();
  EXPECT_EQ(t.rows, 2);
  EXPECT_EQ(t.columns, 16);
  EXPECT_EQ(t.lastIndex, 31);
  EXPECT_TRUE(t.flags & kMatrixReferenceGrid);
  int w = 0, h = 0;
  DialogBitmapSize(picture, &w, &h);
  // Cells repeat every 11 pixels, 10 for the colour and 1 between, with 3 more for the edges: 179
  // wide and 25 high.
  EXPECT_EQ(w, 16 * 11 + 3);   // cells of 10 pixels on a 96-dpi screen
  EXPECT_EQ(h, 2 * 11 + 3);
  const auto &calls = drawing.Calls(picture);
  // The background, 31 colour cells, then three small squares in cell 31.
  ASSERT_EQ(calls.size(), 1u + 31u + 3u);
  // Call 0 is the background, so the cell with index i is call 1 + i, and its left edge is 2 + 11
  // x column.
  EXPECT_EQ(calls[1].rect.left, 2);
  EXPECT_EQ(calls[1].brush.foreColor, 0x000000u);
  const auto &red = calls[1 + 2];
  EXPECT_EQ(red.brush.foreColor, 0xFF0000u);
  EXPECT_EQ(red.rect.left, 2 + 2 * 11);
  const auto &slot = calls[1 + 16];   // the first custom slot: row 1, column 0
  EXPECT_EQ(slot.rect.top, 2 + 11);
  EXPECT_EQ(slot.rect.bottom, 2 + 11 + 10);
  // The three squares: side 10 / 3 - 1 = 2, at the bottom of cell (1, 15).
  std::vector<int> lefts;
  // The squares follow the background and the 31 cells, so they are calls 32 to 34. Cell 15 starts
  // at 2 + 165 = 167, which puts them at 168, 171 and 174, one pixel apart.
  for (int i = 32; i < 35; ++i) {
    EXPECT_EQ(calls[static_cast<std::size_t>(i)].rect.bottom, 2 + 11 + 10);
    EXPECT_EQ(calls[static_cast<std::size_t>(i)].rect.right -
                  calls[static_cast<std::size_t>(i)].rect.left, 2);
    lefts.push_back(calls[static_cast<std::size_t>(i)].rect.left);
  }
  int cellLeft = 2 + 15 * 11;
  EXPECT_EQ(lefts, (std::vector<int>{cellLeft + 1, cellLeft + 4, cellLeft + 7}));
}

TEST_F(Palette, APaletteOfCustomSlotsOnlyIsOneRow) {
  std::vector<std::uint32_t> slots(15, 0xFFFFFF);
  ASSERT_TRUE(SetPaletteColours(slots.data(), 15));
  BuildColourPalette();
  // Fifteen slots and the other-colour cell come to 16, exactly one row.
  EXPECT_EQ(GetPaletteTemplate().rows, 1);
  EXPECT_EQ(PaletteIndexOfColour(0x123456), 0);   // the first cell is a custom slot
}

TEST_F(Palette, BuiltInColoursLeaveTheAgesCustomOnesBecomeYoungest) {
  ResetCustomSlotAges();
  // A built-in colour is found without touching any slot, so all ages stay 0.
  EXPECT_EQ(PaletteIndexOfColour(0xFF0000), 2);
  for (int i = 0; i < 15; ++i) EXPECT_EQ(GetCustomSlotAge(i), 0);
  // With all ages equal the first slot is taken and the others grow older by one. The next new
  // colour therefore goes to slot 1, which ages slot 0 to 1.
  int first = PaletteIndexOfColour(0x010203);
  EXPECT_EQ(first, 16);
  int second = PaletteIndexOfColour(0x040506);
  EXPECT_EQ(second, 17);
  EXPECT_EQ(GetCustomSlotAge(0), 1);
  EXPECT_EQ(PaletteIndexOfColour(0x010203), 16);   // found again: youngest now
  EXPECT_EQ(GetCustomSlotAge(0), 0);
  EXPECT_EQ(GetCustomSlotAge(1), 1);
}

TEST_F(Palette, TheSixteenthNewColourTakesTheSlotOfTheFirst) {
  ResetCustomSlotAges();
  std::vector<int> slots;
  // The first 15 colours fill indices 16 to 30. By then slot 0 is the oldest, so the sixteenth,
  // 0x100000 + 16 = 0x100010, overwrites it, and a control still holding index 16 would show the
  // new colour.
  for (std::uint32_t c = 1; c <= 16; ++c) slots.push_back(PaletteIndexOfColour(0x100000 + c));
  EXPECT_EQ(slots[0], 16);
  EXPECT_EQ(slots[14], 30);
  EXPECT_EQ(slots[15], 16);
  EXPECT_EQ(GetPaletteColor(16), 0x100010u);
}

TEST_F(Palette, AgesWrapAfter128UsesAndTheSlotStopsBeingOldest) {
  ResetCustomSlotAges();
  PaletteIndexOfColour(0xABCDEF);   // slot 0
  for (int i = 0; i < 128; ++i) PaletteIndexOfColour(0x000001);   // slot 1, used again and again
  // Slot 0 has been made older 128 times: its age wrapped to a negative number, and the
  // slot just used (age 0) counts as the oldest.
  EXPECT_LT(GetCustomSlotAge(0), 0);
  EXPECT_EQ(GetCustomSlotAge(1), 0);
  // The 13 slots never used aged with each of the 129 lookups, so they have wrapped as well. That
  // leaves the 0 of slot 1 as the highest age, and the pick is 16 + 1 = 17.
  EXPECT_EQ(PickCustomColourSlot(), 17);
}

// These are indices into the list of basic colours, not into the palette: red is 7 here but 2 in
// the palette. On a tie the lower index wins, as for 0x606060, which goes to 1 although 0x808080,
// the colour of entry 2, is only 0x20 away in each channel.
TEST_F(Palette, TheNearestBasicColourPrefersTheFirstOfEqualDistances) {
  struct Case {
    std::uint32_t colour;
    int basic;
  } cases[] = {{0x606060, 1}, {0x000000, 0}, {0xFE0101, 7}, {0xC8C8C8, 3}, {0x00FFFE, 10},
               {0x808080, 2}, {0xFFFF40, 8}, {0xFFFF80, 4}};
  for (const auto &c : cases) EXPECT_EQ(NearestBasicColour(c.colour), c.basic) << std::hex << c.colour;
}

TEST_F(Palette, OnAOneBitDisplayTheColoursAreNamed) {
  dlgtest::RecordingDrawing drawing;
  // The depth must be set before the build, which then makes one column of 11 names in place of
  // the grid.
  SetColorBits(1);
  BitmapHandle picture = BuildColourPalette();
  ASSERT_NE(picture, 0u);
  EXPECT_EQ(GetPaletteTemplate().rows, 11);
  EXPECT_EQ(GetPaletteTemplate().columns, 1);
  EXPECT_STREQ(GetBasicColourName(1), "Dark Gray");
  std::uint32_t c = 0;
  EXPECT_EQ(ResolvePickedColour(7, &c), 1);
  EXPECT_EQ(c, 0xFF0000u);
  // The names end at index 10. Index 11 is still answered with success and gives black,
  // overwriting the red from the call before.
  EXPECT_EQ(ResolvePickedColour(11, &c), 1);
  EXPECT_EQ(c, 0u);
  // A control's face is the name of the nearest basic colour.
  BitmapRecord *face = MakeColourSample(DrawRect{0, 0, 60, 14}, 0x0000F0);
  ASSERT_NE(face, nullptr);
  bool named = false;
  for (const auto &call : drawing.Calls(face->bitmap)) named |= call.op == "text" && call.text == "Blue";
  EXPECT_TRUE(named);
  FreeBitmapRecord(&face);
}

TEST_F(Palette, RunningOutOfMemoryForTheNamesKeepsTheApplicationGoing) {
  dlgtest::RecordingDrawing drawing;
  SetColorBits(1);
  // This first build succeeds and leaves a set of names, so the failing one has something to
  // preserve.
  ASSERT_NE(BuildColourPalette(), 0u);
  SetMemoryFailureInjection(2, 1);
  EXPECT_EQ(BuildColourPalette(), 0u);
  // Injection ends before the checks, so that what they call is not made to fail too.
  SetMemoryFailureInjection(0, 0);
  EXPECT_TRUE(HasError(kMsgColourNamesFailed));
  EXPECT_STREQ(GetBasicColourName(0), "Black");   // the previous names stay
  // Cleared so that the second half begins with an empty error list.
  ClearErrors();
  SetMemoryFailureInjection(0, 1);
  std::uint32_t colours[3] = {1, 2, 3};
  EXPECT_FALSE(SetPaletteColours(colours, 3));
  SetMemoryFailureInjection(0, 0);
  EXPECT_TRUE(HasError(kMsgPaletteFailed));
  // A failed change leaves the old palette whole: still 31 colours, not 3 and not none.
  EXPECT_EQ(GetPaletteCount(), 31);
}

// ---- The colour control -------------------------------------------------------------------

class ColourControl : public Palette {
 protected:
  void SetUp() override {
    // The palette is put back to its built-in colours first, because the controls each test makes
    // take their cells from it.
    Palette::SetUp();
    FwDialogTemplate t;
    t.kind = 9;
    for (int id : {5, 6}) {
      FwControlDef d;
      d.id = id;
      d.controlClass = kFwCtlBitmap;
      d.rect[2] = 60;
      d.rect[3] = 24;
      t.controls.push_back(d);
    }
    dialog = static_cast<FwObject>(OpenDefinitionDialog(&t, 0, [](FwObject, FwEvent *) { return 0; }, nullptr));
  }
  void TearDown() override {
    // The reverse of the set-up: the buttons and the dialog go before the base class rebuilds the
    // picture that the controls show.
    ReleaseDialogBitmapButtons(dialog);
    CloseFwWindow(dialog);
    Palette::TearDown();
  }
  FwObject dialog = 0;
};

std::uint32_t g_dialogAnswer = 0;
int g_dialogRuns = 0;
int AnswerColour(std::uint32_t *c) {
  ++g_dialogRuns;
  // An answer of 0 plays the user cancelling: the colour is left alone and 0 is returned. Black
  // can therefore not be given as an answer in these tests.
  if (!g_dialogAnswer) return 0;
  *c = g_dialogAnswer;
  return 1;
}

TEST_F(ColourControl, PickingACellGivesItsColour) {
  MakeColourControl(dialog, 5, 0x0000FF, 0);
  // Blue is cell 4 of the built-in palette, so the control opens with that cell selected.
  EXPECT_EQ(GetMatrixSelection(dialog, 5), 4);
  PickMatrixCell(dialog, 5, 2);
  std::uint32_t c = 0x0000FF;
  EXPECT_EQ(ReadColourControl(dialog, 5, &c, 0), 1);
  EXPECT_EQ(c, 0xFF0000u);
  EXPECT_EQ(GetLastPickedColour(), 0xFF0000u);
}

TEST_F(ColourControl, TheOtherColourCellRunsTheColourDialogAndStoresANewColourInASlot) {
  SetColourDialogRunner(AnswerColour);
  g_dialogAnswer = 0x123456;
  g_dialogRuns = 0;
  // With the ages equal, the new colour is sure to go to the first slot, index 16.
  ResetCustomSlotAges();
  MakeColourControl(dialog, 5, 0x000000, 0);
  // The palette count, 31, is also the index of the cell after the last colour, the one that asks
  // for another colour.
  PickMatrixCell(dialog, 5, GetPaletteCount());
  std::uint32_t c = 0;
  EXPECT_EQ(ReadColourControl(dialog, 5, &c, 0), 1);
  EXPECT_EQ(g_dialogRuns, 1);
  EXPECT_EQ(c, 0x123456u);
  // The selection must leave the other-colour cell for the slot now holding the colour; otherwise
  // the next read would ask again.
  EXPECT_EQ(GetMatrixSelection(dialog, 5), 16);
  EXPECT_EQ(GetPaletteColor(16), 0x123456u);
}

TEST_F(ColourControl, CancellingTheColourDialogReselectsTheLastColourPicked) {
  MakeColourControl(dialog, 5, 0x000000, 0);
  PickMatrixCell(dialog, 5, 3);   // green becomes the last colour picked
  std::uint32_t c = 0;
  ReadColourControl(dialog, 5, &c, 0);
  SetColourDialogRunner(AnswerColour);
  g_dialogAnswer = 0;
  PickMatrixCell(dialog, 5, GetPaletteCount());
  // A result of 0 tells the caller that nothing was chosen. The selection returns to green, cell
  // 3, and not to the black the control was made with.
  EXPECT_EQ(ReadColourControl(dialog, 5, &c, 0), 0);
  EXPECT_EQ(c, 0x00FF00u);
  EXPECT_EQ(GetMatrixSelection(dialog, 5), 3);
}

TEST_F(ColourControl, WhileThePopupIsOpenTheOtherColourCellWaits) {
  SetColourDialogRunner(AnswerColour);
  g_dialogRuns = 0;
  MakeColourControl(dialog, 5, 0x000000, 0);
  ToggleMatrixPopup(dialog, 5);
  FindMatrixControl(dialog, 5)->selected = GetPaletteCount();
  // The starting value 7 is none of the colours used here, so finding it unchanged shows that the
  // read wrote nothing.
  std::uint32_t c = 7;
  EXPECT_EQ(ReadColourControl(dialog, 5, &c, 0), 0);
  EXPECT_EQ(g_dialogRuns, 0);
  EXPECT_EQ(c, 7u);
}

TEST_F(ColourControl, AColourOutsideThePaletteIsAddedWhenTheControlShowsIt) {
  ResetCustomSlotAges();
  MakeColourControlEx(dialog, 6, 0xABCDEF, 0);
  EXPECT_EQ(GetMatrixSelection(dialog, 6), 16);
  // This grey is the last built-in colour, cell 15, so the control shows it without using up a
  // second slot.
  SetColourControl(dialog, 6, 0x808080);
  EXPECT_EQ(GetMatrixSelection(dialog, 6), 15);
}

}  // namespace
