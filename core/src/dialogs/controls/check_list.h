// The owner-drawn check list: a list box whose rows carry a row of small check boxes in
// front of text columns, and whose rows may be reordered by dragging.
//
// The rows are the list's item texts, which encode the boxes in front of the display
// text: byte 0 the number of boxes n (1..10; n + 50 marks a bold row), then three state
// bytes per box, then the display text with TAB between columns. State bytes are 1 for
// on and 2 for off, so that no byte of an item text is NUL. What a box means, and what a
// drop does, is the dialog's business: the list tells it of clicks (command 15), drag
// starts, drag steps and drops (user event 18 with sub-codes 108, 109, 110).
#pragma once

#include <cstdint>

#include "dialogs/dialog_drawing.h"
#include "platform/framework/fw_dialogs.h"

namespace cv {

constexpr int kMaxCheckBoxes = 10;
constexpr int kCheckListDragStart = 108;
constexpr int kCheckListDragMove = 109;
constexpr int kCheckListDrop = 110;
constexpr int kCheckListDragCancelled = 5027;
constexpr unsigned kCheckListTimer = 348;

// One box: enabled, checked, normal colour (1 on, 2 off each).
struct ListCheckState {
  std::uint8_t enabled;
  std::uint8_t checked;
  std::uint8_t normal;
};

struct CheckListClick {
  std::int32_t row, item, box;
  ListCheckState state;
  std::uint16_t modifier;
};
struct CheckListDrag {
  std::int32_t x, y;
  std::int32_t dropItem;
  std::int32_t reserved;
  std::int32_t markerY;
};

// --- Item texts ---------------------------------------------------------------------------------
void InitListChecks(ListCheckState *states, int count);
bool IsListCheckEnabled(const ListCheckState *state);
void SetListCheckEnabled(ListCheckState *state, int flag);
void SetListCheckFlag2(ListCheckState *state, int flag);
void SetListCheckFlag3(ListCheckState *state, int flag);
void MakeCheckListItemText(char *buffer, int size, const ListCheckState *states, int n,
                           const char *text);
void MakeCheckListItemTextBold(char *buffer, int size, const ListCheckState *states, int n,
                               const char *text);
const char *CheckListItemDisplayText(const char *item);
// The boxes of an item text (at most 10); answers their count; bold comes back when asked.
int DecodeCheckListItem(const char *item, ListCheckState *states, bool *bold);
// Up to count integers of a ';'-separated resource text; answers how many were read.
int LoadIntListFromMessage(unsigned textId, int *values, int count);
void SetWaitCursorById(unsigned cursorId);
unsigned GetWaitCursorId();

// --- The control --------------------------------------------------------------------------------
bool AttachCheckList(FwObject list, int textWidth, int boxColumnWidth, int dragEnabled);
bool DestroyListControl(FwObject list);
// The tip a row shows when the pointer rests on it (its owner's text for the row: a full
// name the row shortens, where it comes from). Without a source, or when the source writes
// nothing, a row whose text did not fit shows its whole display text.
using CheckListRowTip = void (*)(FwObject list, int row, char *text, int size);
void SetCheckListRowTip(FwObject list, CheckListRowTip tip);
bool IsCheckListAttached(FwObject list);
int GetCheckListItemHeight(FwObject list);
void GetListControlInfo(FwObject list, CheckListClick *out);
// The last click is forgotten once its notification was handled (not while the button is
// held), so that a selection made another way (keys, a script) is not taken for a click.
void ForgetCheckListClick(FwObject list);
void GetListControlDragInfo(FwObject list, CheckListDrag *out);
void SetCheckListDragBlocked(FwObject list, int flag);
void GetDropMarkerPoint(FwObject list, const CheckListDrag *drag, int point[2]);
void DrawDropMarker(DrawSurface *surface, const int point[2], int dimmed);
std::int16_t ReplaceCheckListItem(FwObject list, int index, const char *text);
void DrawCheckListItem(FwObject list, int index, DrawSurface *surface, const DrawRect &rect);
// The list's tab stops in dialog units (the dialog's tab-stop message); pixels are kept.
void SetCheckListTabStops(FwObject list, const int *stops, int count);

// Pointer and keys on the list (client coordinates). modifiers: kFwModShift, kFwModCtrl.
// Each answers 1 when the list box's own handling should follow (the event is passed on).
int CheckListButtonDown(FwObject list, int x, int y, int modifiers);
int CheckListMouseMove(FwObject list, int x, int y);
int CheckListButtonUp(FwObject list, int x, int y);
int CheckListDoubleClick(FwObject list, int x, int y, int modifiers);
int CheckListKeyDown(FwObject list, int key);
// The 100 ms step while a drag runs, with the pointer's y in client coordinates.
void CheckListTimerStep(FwObject list, int pointerY);
bool IsCheckListDragging(FwObject list);
// The item after which rows dropped at y go, and the marker's y.
void ComputeDropPosition(FwObject list, int y, int *dropItem, int *markerY);

}  // namespace cv
