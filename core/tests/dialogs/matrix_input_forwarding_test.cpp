// What a picker or popup-menu button hands on to its drop-down matrix: the pointer outside
// the pressed button (mapped from the button's own window), the release, and the
// navigation keys with the space bar's and Ctrl's held states; the key table.
#include <gtest/gtest.h>

#include <vector>

#include "dialogs/controls/bitmap_buttons.h"
#include "dialogs/dialog_controls.h"
#include "dialogs_support.h"
#include "dialogs/controls/matrix_input_forwarding.h"
#include "dialogs/controls/matrix_picker.h"
#include "platform/framework/fw_key_state.h"
#include "platform/framework/framework.h"

using namespace cv;

namespace {
namespace matrix_input_forwarding_test {

std::vector<int> *g_notes = nullptr;
int OwnerProc(FwObject, FwEvent *e) {
  if (e->code == kFwEventCommand && g_notes) g_notes->push_back(e->param);
  return 0;
}

constexpr int kButton = 6;
constexpr int kVirtualSpace = 32, kVirtualControl = 17;

class Forwarding : public ::testing::Test {
 protected:
  void SetUp() override {
    dlgtest::ResetDialogState();
    g_notes = &notes;
    FwDialogTemplate t;
    t.kind = 9;
    FwControlDef d;
    d.id = kButton;
    d.controlClass = kFwCtlBitmap;
    d.rect[0] = 30;
    d.rect[1] = 50;
    d.rect[2] = 130;
    d.rect[3] = 76;
    t.controls.push_back(d);
    dialog = static_cast<FwObject>(OpenDefinitionDialog(&t, 0, OwnerProc, nullptr));
  }
  void TearDown() override {
    SetFwKeyHeld(kVirtualSpace, 0);
    SetFwKeyHeld(kVirtualControl, 0);
    ReleaseDialogBitmapButtons(dialog);
    CloseFwWindow(dialog);
    g_notes = nullptr;
  }
  // A 4 by 4 grid of 10-pixel cells behind a button of the given kind (16 picker, else a
  // popup menu).
  MatrixControl *Picker(std::uint32_t kind) {
    MatrixControl d;
    ClearMatrixDescriptor(&d);
    d.rows = 4;
    d.columns = 4;
    d.lastIndex = 15;
    d.cellWidth = d.cellHeight = 10;
    d.frameWidth = 1;
    d.margin = 1;
    BitmapHandle h = CreateDialogBitmap(60, 14);
    BitmapRecord *face = MakeBitmapRecord(&h);
    SetPickerButton(dialog, kButton, &face, kind, &d);
    return FindMatrixControl(dialog, kButton);
  }
  // The centre of a cell in the button control's client pixels.
  void CellInButton(const MatrixControl *m, int row, int column, int *x, int *y) {
    int p[2] = {1 + column * 11 + 5, 1 + row * 11 + 5};
    TranslateWinPoints(m->popup, GetDlgCtl(dialog, kButton), p, 1);
    *x = p[0];
    *y = p[1];
  }
  FwObject dialog = 0;
  std::vector<int> notes;
};

TEST(MatrixKeyTable, NavigationKeysBecomeMatrixCodesOthersKeepTheirLowHalf) {
  const struct {
    std::int32_t virtualKey, code;
  } cases[] = {
      {33, 305}, {34, 306}, {35, 310}, {36, 309}, {37, 304}, {38, 301}, {39, 303}, {40, 302},
      {32, 32},  {41, 41},  {13, 13},  {0, 0},    {0x10026, 0x26}, {0x12345, 0x2345}, {-1, 0xFFFF},
  };
  for (const auto &c : cases) EXPECT_EQ(TranslateMatrixKey(c.virtualKey), c.code) << c.virtualKey;
}

// Keys through the focused button: the held space bar or Ctrl makes the matrix beep
// instead; a closed popup-menu matrix beeps, a closed picker's selection moves as a closed
// list's would.
TEST_F(Forwarding, KeysCarryTheHeldStatesAndReachAClosedPicker) {
  const struct {
    const char *name;
    std::uint32_t kind;
    bool open, space, ctrl;
    int virtualKey, selected, beeps, notes;
  } cases[] = {
      {"open picker, Down", 16, true, false, false, 40, 9, 0, 1},
      {"open picker, End", 16, true, false, false, 35, 15, 0, 1},
      {"open picker, space held", 16, true, true, false, 40, 5, 1, 0},
      {"open picker, Ctrl held", 16, true, false, true, 37, 5, 1, 0},
      {"closed picker, Right", 16, false, false, false, 39, 6, 0, 1},
      {"open menu, Up (told when it closes)", 128, true, false, false, 38, 1, 0, 0},
      {"closed menu, Up", 128, false, false, false, 38, 5, 1, 0},
      {"a key outside the range is the button's", 16, true, false, false, 41, 5, 0, 0},
  };
  for (const auto &c : cases) {
    MatrixControl *m = Picker(c.kind);
    ASSERT_NE(m, nullptr) << c.name;
    if (c.open) ToggleMatrixPopup(dialog, kButton);
    ASSERT_EQ(IsMatrixPopupOpen(dialog, kButton), c.open ? 1 : 0) << c.name;
    m->selected = 5;
    SetFwKeyHeld(kVirtualSpace, c.space);
    SetFwKeyHeld(kVirtualControl, c.ctrl);
    notes.clear();
    const int beeps = GetBeepCount();
    BitmapControlKey(dialog, kButton, c.virtualKey, 1, 0);
    EXPECT_EQ(m->selected, c.selected) << c.name;
    EXPECT_EQ(GetBeepCount() - beeps, c.beeps) << c.name;
    EXPECT_EQ(static_cast<int>(notes.size()), c.notes) << c.name;
    SetFwKeyHeld(kVirtualSpace, 0);
    SetFwKeyHeld(kVirtualControl, 0);
    CloseMatrixPopup(dialog, kButton);
    ReleaseDialogBitmapButtons(dialog);
  }
}

// Pressing the picker opens its matrix; dragging over a cell outside the button selects it
// (the point taken from the button's own window, not the dialog's), and releasing there
// closes the matrix with the choice told to the owner.
TEST_F(Forwarding, ThePressedButtonsPointerDrivesTheOpenMatrix) {
  MatrixControl *m = Picker(16);
  PressBitmapButton(dialog, kButton, 0);
  ASSERT_TRUE(IsMatrixPopupOpen(dialog, kButton));
  int x = 0, y = 0;
  CellInButton(m, 2, 3, &x, &y);
  TrackBitmapButton(dialog, kButton, x, y);
  EXPECT_EQ(m->selected, 11);
  CellInButton(m, 3, 1, &x, &y);
  notes.clear();
  ReleaseBitmapButtonPress(dialog, kButton, x, y);
  EXPECT_FALSE(IsMatrixPopupOpen(dialog, kButton));
  EXPECT_EQ(m->selected, 11);  // the release chooses where the last move selected
  EXPECT_FALSE(notes.empty());
}

TEST_F(Forwarding, NothingReachesAClosedMatrixOrOneThatIsNotThere) {
  MatrixControl *m = Picker(16);
  m->selected = 2;
  int p[2] = {40, 60};
  ForwardMouseMoveToMatrix(GetDlgCtl(dialog, kButton), p[0], p[1], dialog, kButton);
  ForwardMouseUpToMatrix(GetDlgCtl(dialog, kButton), p[0], p[1], dialog, kButton);
  EXPECT_EQ(m->selected, 2);
  const int beeps = GetBeepCount();
  ForwardKeyToMatrix(GetDlgCtl(dialog, kButton), 40, dialog, kButton + 1);  // no matrix
  ForwardMouseMoveToMatrix(GetDlgCtl(dialog, kButton), p[0], p[1], dialog, kButton + 1);
  EXPECT_EQ(GetBeepCount(), beeps);
  EXPECT_EQ(m->selected, 2);
}

}  // namespace matrix_input_forwarding_test
}  // namespace
