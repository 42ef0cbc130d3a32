// The check list: item texts with their boxes, clicks on boxes in a multiple selection,
// dragging rows with the drop position and its marker, cancelling a drag, and the tips of
// its rows.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "dialogs/controls/check_list.h"
#include "dialogs/dialog_drawing.h"
#include "dialogs_support.h"

using namespace cv;

namespace {
namespace check_list_test {

struct Heard {
  std::vector<std::string> events;
};
Heard *g_heard = nullptr;

int OwnerProc(FwObject, FwEvent *e) {
  if (!g_heard) return 0;
  if (e->code == kFwEventCommand) g_heard->events.push_back("command " + std::to_string(e->param));
  else if (e->code == kFwEventUser) g_heard->events.push_back("user " + std::to_string(e->param));
  else if (e->code == kCheckListDragCancelled) g_heard->events.push_back("cancelled");
  return 0;
}

class CheckList : public ::testing::Test {
 protected:
  void SetUp() override {
    g_heard = &heard;
    FwDialogTemplate t;
    t.kind = 9;
    FwControlDef d;
    d.id = 20;
    d.controlClass = kFwCtlListBox;
    d.style = kFwStyleMultiSelect;
    d.rect[2] = 200;
    d.rect[3] = 80;   // five rows of 16 pixels
    t.controls.push_back(d);
    dialog = static_cast<FwObject>(OpenDefinitionDialog(&t, 0, OwnerProc, nullptr));
    list = GetDlgCtl(dialog, 20);
    SetWinAttr(list, 20041, 16);
    ListCheckState states[2];
    InitListChecks(states, 2);
    SetListCheckFlag2(&states[1], 1);
    for (int i = 0; i < 8; ++i) {
      char text[64];
      MakeCheckListItemText(text, sizeof text, states, 2, ("Layer " + std::to_string(i)).c_str());
      AddListItem(list, -1, text);
    }
  }
  void TearDown() override {
    DestroyListControl(list);
    CloseFwWindow(dialog);
    g_heard = nullptr;
  }
  FwObject dialog = 0, list = 0;
  Heard heard;
};

TEST(CheckListText, ItemsEncodeTheirBoxesBeforeTheText) {
  ListCheckState s[3];
  InitListChecks(s, 3);
  SetListCheckEnabled(&s[0], 1);
  SetListCheckFlag2(&s[2], 1);
  char item[64];
  MakeCheckListItemTextBold(item, sizeof item, s, 3, "Roads\tvisible");
  EXPECT_EQ(item[0], '5');   // 3 boxes, bold
  EXPECT_EQ(std::strlen(item), 1u + 9u + 13u);
  ListCheckState back[10];
  bool bold = false;
  ASSERT_EQ(DecodeCheckListItem(item, back, &bold), 3);
  EXPECT_TRUE(bold);
  EXPECT_TRUE(IsListCheckEnabled(&back[0]));
  EXPECT_FALSE(IsListCheckEnabled(&back[1]));
  EXPECT_EQ(back[2].checked, 1);
  EXPECT_EQ(back[1].normal, 1);
  EXPECT_STREQ(CheckListItemDisplayText(item), "Roads\tvisible");
  for (std::size_t i = 0; i < 10; ++i) EXPECT_NE(item[i], 0);   // no NUL among the states
}

TEST(CheckListText, ATooSmallBufferKeepsWholeStatesAndAnEndedText) {
  ListCheckState s[4];
  InitListChecks(s, 4);
  char item[8];
  std::memset(item, 'z', sizeof item);
  MakeCheckListItemText(item, sizeof item, s, 4, "text");
  EXPECT_EQ(item[7], 0);
  EXPECT_EQ(std::strlen(item), 7u);   // the count and two whole states
  EXPECT_STREQ(CheckListItemDisplayText("\x03"), "");   // states missing: no read past the end
}

TEST(CheckListText, IntegerListsFromTexts) {
  int v[20];
  EXPECT_EQ(LoadIntListFromMessage(2022, v, 20), 14);
  EXPECT_EQ(v[0], 6);
  EXPECT_EQ(LoadIntListFromMessage(2022, v, 3), 3);
  EXPECT_EQ(LoadIntListFromMessage(2034, v, 5), 0);   // names: no number
}

TEST_F(CheckList, ADropInTheUpperHalfOfTheTopRowGoesBeforeIt) {
  ASSERT_TRUE(AttachCheckList(list, 100, 12, 1));
  struct Case {
    int top, y, drop, marker;
  } cases[] = {
      {0, 3, -1, 0},      // upper half of the first row at the list's start
      {2, 3, 1, 0},       // the row before the top row
      {0, 12, 0, 16},     // lower half of row 0
      {0, 20, 0, 16},     // upper half of row 1: after row 0
      {0, -10, -1, 0},    // above the list
      {0, 200, 4, 80},    // below the rows: the last visible item
      {4, 200, 7, 64},
  };
  for (const auto &c : cases) {
    SetListTopIndex(list, c.top);
    int drop = -9, marker = -9;
    ComputeDropPosition(list, c.y, &drop, &marker);
    EXPECT_EQ(drop, c.drop) << c.top << " " << c.y;
    EXPECT_EQ(marker, c.marker) << c.top << " " << c.y;
  }
}

TEST_F(CheckList, ADropInsideASelectedBlockGoesToItsNearerEdge) {
  ASSERT_TRUE(AttachCheckList(list, 100, 12, 1));
  for (int i : {1, 2, 3, 4}) SetListSel(list, i, 1);
  int drop, marker;
  ComputeDropPosition(list, 40, &drop, &marker);   // row 2, lower half: after item 2
  EXPECT_EQ(drop, 0);                              // one above, two below: above the block
  ComputeDropPosition(list, 56, &drop, &marker);   // after item 3
  EXPECT_EQ(drop, 4);                              // below it
}

TEST_F(CheckList, AClickOnABoxOfAMultipleSelectionKeepsTheSelection) {
  ASSERT_TRUE(AttachCheckList(list, 100, 12, 0));
  SetListSel(list, 1, 1);
  SetListSel(list, 2, 1);
  // Box 1 of row 2: centre at 100 + 12 + 6 dialog units, in pixels x 6 / 4.
  int x = (100 + 12 + 6) * 6 / 4, y = 2 * 16 + 8;
  EXPECT_EQ(CheckListButtonDown(list, x, y, 0), 0);
  CheckListClick click;
  GetListControlInfo(list, &click);
  EXPECT_EQ(click.item, 2);
  EXPECT_EQ(click.box, 1);
  EXPECT_EQ(click.state.checked, 1);
  CheckListButtonUp(list, x, y);
  EXPECT_EQ(CountSelectedListItems(list), 2);
  EXPECT_EQ(heard.events, (std::vector<std::string>{"command 20"}));
  // The text of a row is no box: the list selects only that row.
  CheckListButtonDown(list, 10, y, 0);
  EXPECT_EQ(CountSelectedListItems(list), 1);
}

TEST_F(CheckList, DraggingRowsReportsStartStepsAndTheDrop) {
  ASSERT_TRUE(AttachCheckList(list, 100, 12, 1));
  SetListSel(list, 1, 1);
  CheckListButtonDown(list, 10, 1 * 16 + 8, 0);
  CheckListMouseMove(list, 10, 1 * 16 + 10);   // the same row: no drag yet
  EXPECT_FALSE(IsCheckListDragging(list));
  CheckListMouseMove(list, 10, 3 * 16 + 12);
  EXPECT_TRUE(IsCheckListDragging(list));
  CheckListMouseMove(list, 10, 4 * 16 + 12);
  CheckListButtonUp(list, 10, 4 * 16 + 12);
  EXPECT_EQ(heard.events, (std::vector<std::string>{"user 108", "user 109", "user 110"}));
  CheckListDrag drag;
  GetListControlDragInfo(list, &drag);
  EXPECT_EQ(drag.dropItem, -1);   // reset once the drop was reported
}

TEST_F(CheckList, SpaceCancelsADragOtherKeysDoNot) {
  ASSERT_TRUE(AttachCheckList(list, 100, 12, 1));
  CheckListButtonDown(list, 10, 8, 0);
  CheckListMouseMove(list, 10, 40);
  ASSERT_TRUE(IsCheckListDragging(list));
  EXPECT_EQ(CheckListKeyDown(list, 'A'), 1);
  EXPECT_TRUE(IsCheckListDragging(list));
  EXPECT_EQ(CheckListKeyDown(list, kFwKeySpace), 0);
  EXPECT_FALSE(IsCheckListDragging(list));
  EXPECT_EQ(heard.events.back(), "cancelled");
}

TEST_F(CheckList, ABlockedDragIsCancelledAsSoonAsItStarts) {
  ASSERT_TRUE(AttachCheckList(list, 100, 12, 1));
  SetCheckListDragBlocked(list, 1);
  CheckListButtonDown(list, 10, 8, 0);
  CheckListMouseMove(list, 10, 40);
  EXPECT_FALSE(IsCheckListDragging(list));
  EXPECT_EQ(heard.events, (std::vector<std::string>{"user 108", "cancelled"}));
}

TEST_F(CheckList, TheTimerScrollsWhileThePointerIsOutsideTheList) {
  ASSERT_TRUE(AttachCheckList(list, 100, 12, 1));
  CheckListButtonDown(list, 10, 8, 0);
  CheckListMouseMove(list, 10, 40);
  CheckListTimerStep(list, 100);
  CheckListTimerStep(list, 100);
  EXPECT_EQ(GetListTopIndex(list), 2);
  CheckListTimerStep(list, 100);
  CheckListTimerStep(list, 100);
  EXPECT_EQ(GetListTopIndex(list), 3);   // the last item is showing: no further
  CheckListTimerStep(list, -5);
  EXPECT_EQ(GetListTopIndex(list), 2);
}

TEST_F(CheckList, ReplacingAnItemKeepsItsSelectionAndTheView) {
  ASSERT_TRUE(AttachCheckList(list, 100, 12, 0));
  SetListSel(list, 5, 1);
  SetListTopIndex(list, 3);
  EXPECT_EQ(ReplaceCheckListItem(list, 5, "\x01\x01\x02\x01new"), 5);
  EXPECT_EQ(CountListItems(list), 8);
  EXPECT_TRUE(IsListItemSelected(list, 5));
  EXPECT_EQ(GetListTopIndex(list), 3);
  char text[64];
  GetListItemText(list, 5, text, sizeof text);
  EXPECT_STREQ(CheckListItemDisplayText(text), "new");
}

// The owner's tip of a row: its number, and for row 6 nothing of its own.
void RowNumberTip(FwObject, int row, char *text, int size) {
  if (row != 6) std::snprintf(text, static_cast<std::size_t>(size), "row %d\r\nfrom here", row);
}

TEST_F(CheckList, TheRowUnderThePointerGivesItsTipAndTheRowsRectangle) {
  ASSERT_TRUE(AttachCheckList(list, 100, 12, 0));
  // Row 5 gets a name that its column (100 units, about 150 pixels) cannot hold: drawn
  // shortened, it shows its whole text in its tip when its owner gives none.
  ListCheckState states[2];
  InitListChecks(states, 2);
  const std::string longName(80, 'W');
  char text[160];
  MakeCheckListItemText(text, sizeof text, states, 2, longName.c_str());
  ReplaceCheckListItem(list, 5, text);
  SetListTopIndex(list, 3);
  auto paint = [&] {
    BitmapHandle bitmap = CreateDialogBitmap(200, 80);
    ASSERT_TRUE(bitmap);
    DrawSurface *surface = BeginDialogDraw(bitmap);
    ASSERT_TRUE(surface);
    for (int i = 3; i < 8; ++i) DrawCheckListItem(list, i, surface, DrawRect{0, (i - 3) * 16, 200, (i - 2) * 16});
    EndDialogDraw(surface);
    DestroyDialogBitmap(bitmap);
  };
  paint();
  struct Case {
    int x, y;
    int length;
    const char *text;
    int top;
  };
  const std::string whole = longName;
  const Case noOwner[] = {
      {10, 35, static_cast<int>(whole.size()), whole.c_str(), 32},  // row 5, shortened
      {10, 20, 0, "", 0},                                           // row 4 fits: no tip
      {10, 79, 0, "", 0},                                           // row 7 fits
      {-1, 35, 0, "", 0},                                           // off the list
      {10, 80, 0, "", 0},
  };
  int rect[4];
  for (const Case &c : noOwner) {
    char tip[256] = "x";
    EXPECT_EQ(GetFwControlTip(list, c.x, c.y, tip, sizeof tip, rect), c.length) << c.x << "," << c.y;
    EXPECT_STREQ(tip, c.text) << c.x << "," << c.y;
    if (c.length) {
      EXPECT_EQ(rect[0], 0);
      EXPECT_EQ(rect[1], c.top);
      EXPECT_EQ(rect[2], 200);
      EXPECT_EQ(rect[3], c.top + 16);
    }
  }
  // A row that fits again once its text changed shows no tip of its own.
  ReplaceCheckListItem(list, 5, "\x01\x01\x02\x01short");
  paint();
  char tip[256];
  EXPECT_EQ(GetFwControlTip(list, 10, 35, tip, sizeof tip, rect), 0);
  // The owner's texts come first; where it gives none, the shortened row's own.
  ReplaceCheckListItem(list, 6, text);
  paint();
  SetCheckListRowTip(list, RowNumberTip);
  // Row 6 writes nothing of its owner's: the whole name it was drawn shortened with.
  const Case owned[] = {
      {10, 20, 16, "row 4\r\nfrom here", 16},
      {199, 47, 16, "row 5\r\nfrom here", 32},
      {10, 50, static_cast<int>(whole.size()), whole.c_str(), 48},
  };
  for (const Case &c : owned) {
    EXPECT_EQ(GetFwControlTip(list, c.x, c.y, tip, sizeof tip, rect), c.length) << c.x << "," << c.y;
    EXPECT_STREQ(tip, c.text) << c.x << "," << c.y;
    EXPECT_EQ(rect[1], c.top) << c.x << "," << c.y;
  }
  // A short buffer ends the text inside it.
  char small[4];
  EXPECT_EQ(GetFwControlTip(list, 10, 20, small, sizeof small, rect), 3);
  EXPECT_STREQ(small, "row");
  // The list gone, its tip went with it.
  DestroyListControl(list);
  EXPECT_EQ(GetFwControlTip(list, 10, 20, tip, sizeof tip, rect), 0);
}

}  // namespace check_list_test
}  // namespace
