// The matrix picker: validation of its descriptor, keys, mouse, scrolling, the popup's
// place and the notifications its owner gets.
#include <gtest/gtest.h>

#include <vector>

#include "dialogs_support.h"
#include "dialogs/controls/matrix_picker.h"
#include "platform/framework/fw_dialogs.h"

using namespace cv;

namespace {
namespace matrix_picker_test {

// Drives one matrix control through its public calls and checks the selection, the scroll
// position, the open state and the command events its owner receives. The fixture opens a dialog
// with one bitmap button, number 9; Make attaches a matrix to it, and the tests open that matrix
// with ToggleMatrixPopup before sending keys or pointer positions. OwnerProc appends the param of
// a command event to the vector behind g_notes, so the size of notes is the number of
// notifications. The pointer is set only between SetUp and TearDown, because the vector lives in
// the fixture.
std::vector<int> *g_notes = nullptr;
int OwnerProc(FwObject, FwEvent *e) {
  if (e->code == kFwEventCommand && g_notes) g_notes->push_back(e->param);
  return 0;
}

class Matrix : public ::testing::Test {
 protected:
  void SetUp() override {
    dlgtest::ResetDialogState();
    g_notes = &notes;
    FwDialogTemplate t;
    t.kind = 9;
    t.rect[0] = 100;
    t.rect[1] = 100;
    t.rect[2] = 500;
    t.rect[3] = 400;
    FwControlDef b;
    b.id = 9;
    b.controlClass = kFwCtlBitmap;
    b.rect[0] = 10;
    b.rect[1] = 10;
    b.rect[2] = 80;
    b.rect[3] = 36;
    t.controls.push_back(b);
    owner = static_cast<FwObject>(OpenDefinitionDialog(&t, 0, OwnerProc, nullptr));
  }
  void TearDown() override {
    // The matrix goes before its owner window, and g_notes is cleared last, so a command sent
    // while closing still finds a live vector.
    DestroyMatrixControl(owner, 9);
    CloseFwWindow(owner);
    g_notes = nullptr;
  }
  // Returns the control found by lookup, not the local descriptor, so tests see the corrected
  // values. Button 9 holds one matrix at a time: destroy the first before calling this again in
  // the same test.
  MatrixControl *Make(int rows, int columns, int last, std::uint32_t flags = 0, int visible = 0,
                      int margin = 1, int selected = 0) {
    MatrixControl d;
    ClearMatrixDescriptor(&d);
    d.owner = owner;
    d.controlId = 9;
    d.rows = rows;
    d.columns = columns;
    d.cellWidth = 10;
    d.cellHeight = 10;
    d.margin = margin;
    d.frameWidth = 1;
    d.lastIndex = last;
    d.selected = selected;
    d.visibleRows = visible;
    d.flags = flags;
    EXPECT_EQ(CreateMatrixControl(&d), 1);
    return FindMatrixControl(owner, 9);
  }
  void Key(MatrixControl *m, int key, int mods = 0) {
    // The handler gets the address of this method's own copy of m, so a change it makes to the
    // pointer does not reach the test.
    HandleMatrixKey(m->popup, key, mods & kFwModCtrl, mods & kFwModShift, &m);
  }
  FwObject owner = 0;
  std::vector<int> notes;
};

TEST_F(Matrix, DescriptorsAreCorrectedNotRefused) {
  // A last index of 0 is replaced by the grid's last cell, 2 x 16 - 1 = 31, and a selection of 40,
  // beyond that, falls back to 0.
  MatrixControl *m = Make(2, 16, 0, 0, 0, 1, 40);
  EXPECT_EQ(m->lastIndex, 31);
  EXPECT_EQ(m->selected, 0);
  MatrixControl second;
  ClearMatrixDescriptor(&second);
  second.owner = owner;
  second.controlId = 9;
  second.rows = 9;
  EXPECT_EQ(CreateMatrixControl(&second), 0);   // the first stays
  EXPECT_EQ(FindMatrixControl(owner, 9)->rows, 2);
  DestroyMatrixControl(owner, 9);
  m = Make(20, 1, 19, kMatrixScrollable, 5, 1);
  EXPECT_FALSE(m->flags & kMatrixScrollable);   // a margin makes it a plain grid
}

TEST_F(Matrix, ArrowKeysStopAtTheGridsEdgesAndTheLastIndex) {
  MatrixControl *m = Make(2, 16, 31);
  ToggleMatrixPopup(owner, 9);
  // Moves do not wrap: 15 ends the first row, so Right stays there instead of going on to 16. Down
  // adds a row of 16, which takes 3 to 19. A key that moves nothing sends no notification.
  struct Case {
    int from, key, to, notified;
  } cases[] = {
      {16, kFwKeyDown, 16, 0},  {15, kFwKeyRight, 15, 0}, {0, kFwKeyUp, 0, 0},
      {0, kFwKeyLeft, 0, 0},    {3, kFwKeyDown, 19, 1},   {19, kFwKeyUp, 3, 1},
      {3, kFwKeyRight, 4, 1},   {4, kFwKeyLeft, 3, 1},    {5, 'x', 5, 0},
  };
  for (const auto &c : cases) {
    m->selected = c.from;
    notes.clear();
    Key(m, c.key);
    EXPECT_EQ(m->selected, c.to) << c.from << " key " << c.key;
    EXPECT_EQ(static_cast<int>(notes.size()), c.notified) << c.from << " key " << c.key;
  }
}

TEST_F(Matrix, MovesOntoCellsPastTheLastIndexAreRefused) {
  MatrixControl *m = Make(3, 4, 9);   // the last row holds two cells
  ToggleMatrixPopup(owner, 9);
  // Cell 7 is row 1, column 3; the cell below would be 11, past 9, so Down is refused. From 5 the
  // same key reaches 9, which is still allowed.
  m->selected = 7;
  Key(m, kFwKeyDown);
  EXPECT_EQ(m->selected, 7);
  m->selected = 9;
  Key(m, kFwKeyRight);
  EXPECT_EQ(m->selected, 9);
  m->selected = 5;
  Key(m, kFwKeyDown);
  EXPECT_EQ(m->selected, 9);
}

TEST_F(Matrix, HomeAndEndScrollAScrollingGrid) {
  // The margin is 0 because a margin would drop the scrolling flag. With 20 rows and 5 visible,
  // the top row can be at most 15, which is where End leaves it.
  MatrixControl *m = Make(20, 4, 79, kMatrixScrollable, 5, 0);
  ToggleMatrixPopup(owner, 9);
  Key(m, kFwKeyEnd);
  EXPECT_EQ(m->selected, 79);
  EXPECT_EQ(m->firstVisible, 15);
  Key(m, kFwKeyHome);
  EXPECT_EQ(m->selected, 0);
  EXPECT_EQ(m->firstVisible, 0);
  Key(m, kFwKeyPageDown);
  EXPECT_EQ(m->selected / 4, 4);      // to the last visible row
  Key(m, kFwKeyPageDown);
  EXPECT_EQ(m->selected / 4, 8);      // then a page further
  // Rows 4 to 8 now show: a page moves by one row less than is visible, so one row stays in view.
  EXPECT_EQ(m->firstVisible, 4);
  Key(m, kFwKeyPageUp);
  EXPECT_EQ(m->selected / 4, 4);      // to the first visible row
  EXPECT_EQ(m->firstVisible, 4);
}

TEST_F(Matrix, EnterClosesAndNotifiesEscClosesQuietlyModifiersBeep) {
  MatrixControl *m = Make(2, 16, 31);
  ToggleMatrixPopup(owner, 9);
  Key(m, kFwKeyEnter);
  EXPECT_FALSE(IsMatrixPopupOpen(owner, 9));
  // Enter notifies even though the selection never moved from 0.
  EXPECT_EQ(notes.size(), 1u);
  ToggleMatrixPopup(owner, 9);
  Key(m, kFwKeyEsc);
  EXPECT_FALSE(IsMatrixPopupOpen(owner, 9));
  EXPECT_EQ(notes.size(), 1u);
  ToggleMatrixPopup(owner, 9);
  int beeps = GetBeepCount();
  Key(m, kFwKeyDown, kFwModCtrl);
  EXPECT_EQ(GetBeepCount(), beeps + 1);
  EXPECT_EQ(m->selected, 0);
}

TEST_F(Matrix, APressOutsideClosesWithoutNotifyingAndAReleaseInsideNotifiesOnce) {
  MatrixControl *m = Make(2, 16, 31);
  ToggleMatrixPopup(owner, 9);
  MatrixMouseDown(&m, -5, 200, 0);
  EXPECT_FALSE(IsMatrixPopupOpen(owner, 9));
  EXPECT_TRUE(notes.empty());
  ToggleMatrixPopup(owner, 9);
  // Cell (1, 2): x = 1 + 2 x 11 + 5, y = 1 + 11 + 5.
  MatrixMouseDown(&m, 28, 17, 0);
  EXPECT_EQ(m->selected, 18);
  // The press alone selects 1 x 16 + 2 = 18 and notifies, while the popup stays open; the release
  // then closes it and sends the second notification.
  EXPECT_EQ(notes.size(), 1u);
  MatrixMouseUp(&m, 28, 17);
  EXPECT_FALSE(IsMatrixPopupOpen(owner, 9));
  EXPECT_EQ(notes.size(), 2u);
  MatrixMouseUp(&m, 28, 17);      // no press: nothing
  EXPECT_EQ(notes.size(), 2u);
}

TEST_F(Matrix, NotifyAfterClosingIgnoresKeysWhileClosedAndWaitsForTheClose) {
  MatrixControl *m = Make(2, 16, 31, kMatrixNotifyAfterClose);
  int beeps = GetBeepCount();
  Key(m, kFwKeyDown);
  EXPECT_EQ(GetBeepCount(), beeps + 1);
  EXPECT_EQ(m->selected, 0);
  ToggleMatrixPopup(owner, 9);
  Key(m, kFwKeyDown);
  EXPECT_EQ(m->selected, 16);
  // The move from 0 to 16 took effect at once, but the owner hears of it only when Enter closes
  // the popup.
  EXPECT_TRUE(notes.empty());
  Key(m, kFwKeyEnter);
  EXPECT_EQ(notes.size(), 1u);
}

TEST_F(Matrix, ThePopupOpensBelowItsButtonOrAboveWhenThereIsNoRoom) {
  MatrixControl *m = Make(10, 10, 99);
  int below[4] = {100, 100, 170, 126}, r[4];
  ComputeMatrixPopupRect(m, below, r);
  EXPECT_EQ(r[0], 101);
  EXPECT_EQ(r[1], 126);
  // Ten cells of 10 pixels, each with a 1-pixel margin, make 110, and 3 more pixels bring each
  // side to 113.
  EXPECT_EQ(r[2] - r[0], 11 * 10 + 2 + 1);
  EXPECT_EQ(r[3] - r[1], 11 * 10 + 2 + 1);
  // Below this button the popup would end at 1026 + 113 = 1139, which does not fit, so its bottom
  // edge meets the button's top.
  int low[4] = {100, 1000, 170, 1026};
  ComputeMatrixPopupRect(m, low, r);
  EXPECT_EQ(r[3], 1000);
  // Above this button it would start at 50 - 113 = -63, so it goes below after all, although it
  // does not fit there either.
  int tiny[4] = {100, 50, 170, 1026};   // no room above either
  ComputeMatrixPopupRect(m, tiny, r);
  EXPECT_EQ(r[1], 1026);
}

TEST_F(Matrix, ScrollBarActions) {
  MatrixControl *m = Make(20, 1, 19, kMatrixScrollable, 5, 0);
  // With 5 of 20 rows visible the top row stays within 0 to 15. Actions 1 and 2 move one row, 3
  // and 4 move four, and 5 goes to the given position: from 13, action 4 would reach 17 and is
  // held at 15. Action 7 changes nothing.
  struct Case {
    int from, action, position, to;
  } cases[] = {{0, 1, 0, 0}, {3, 1, 0, 2}, {15, 2, 0, 15}, {3, 2, 0, 4}, {2, 3, 0, 0},
               {8, 3, 0, 4}, {3, 4, 0, 7}, {13, 4, 0, 15}, {0, 5, 9, 9}, {4, 7, 0, 4}};
  for (const auto &c : cases) {
    m->firstVisible = c.from;
    ScrollMatrixBar(m, c.action, c.position);
    EXPECT_EQ(m->firstVisible, c.to) << c.from << " action " << c.action;
  }
}

TEST_F(Matrix, AScriptedPickSelectsClosesAndNotifies) {
  Make(2, 16, 31);
  ToggleMatrixPopup(owner, 9);
  PickMatrixCell(owner, 9, 20);
  EXPECT_EQ(GetMatrixSelection(owner, 9), 20);
  EXPECT_FALSE(IsMatrixPopupOpen(owner, 9));
  EXPECT_EQ(notes, (std::vector<int>{9}));
}

TEST_F(Matrix, UpdatesApplyOnlyTheMaskedFields) {
  Make(2, 16, 31);
  MatrixUpdate u{};
  u.owner = owner;
  u.controlId = 9;
  u.rows = 5;
  u.columns = 99;
  u.selected = 70;
  // The mask leaves out the columns, so 99 is ignored. Five rows of 16 would have room for 70, but
  // more rows alone do not raise the last index from 31, so the selection is corrected.
  EXPECT_EQ(UpdateMatrixControl(&u, kMatrixSetRows | kMatrixSetSelected), 1);
  MatrixControl *m = FindMatrixControl(owner, 9);
  EXPECT_EQ(m->rows, 5);
  EXPECT_EQ(m->columns, 16);
  EXPECT_EQ(m->selected, 0);   // beyond the last index: corrected
  u.controlId = 8;
  EXPECT_EQ(UpdateMatrixControl(&u, kMatrixSetRows), 0);
}

}  // namespace matrix_picker_test
}  // namespace
