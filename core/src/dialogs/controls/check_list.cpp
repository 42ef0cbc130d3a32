// The check list: item texts with their boxes, the table of attached lists, hit tests,
// dragging rows with the drop position and marker, and drawing a row.
#include "dialogs/controls/check_list.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "dialogs/dialog_controls.h"
#include "foundation/mbstring.h"
#include "foundation/numbers.h"
#include "foundation/res_string.h"

namespace cv {

namespace {

// Keeps one record for each attached list box and uses it to turn pointer events into clicks,
// selections of several rows and row drags. Attaching comes first, since the pointer, timer and
// drawing functions look the record up and leave the list alone without it. A press hit-tests the
// row and stores the result, a move may turn the press into a drag, and the release can send a
// command or a drop to the parent window, which reads the details back through GetListControlInfo
// and GetListControlDragInfo. The boxes live in the item text itself, so hit tests and drawing
// decode the same bytes and share BoxRect.
constexpr int kAttrItemHeight = 20041;

// The state of one attached list. The control is the key, click holds the result of the last hit
// test, and drag holds the pointer and drop position that the dialog may read while it handles a
// drag message.
struct CheckListRecord {
  FwObject control = 0;
  CheckListClick click{-1, -1, -1, {2, 2, 1}, 0};
  CheckListDrag drag{0, 0, -1, 0, 0};
  bool initialised = false;
  int itemHeight = 16;
  int textWidth = 0;        // dialog units
  int boxColumnWidth = 0;   // dialog units
  int visibleRows = 0;
  // Dialog units become pixels as units * baseUnit / baseDivisor. Attaching replaces the 6 with
  // the average character width, while the divisor stays 4.
  int baseUnit = 6;
  int baseDivisor = 4;
  bool dragEnabled = false;
  bool tabStopsSet = false;
  // Pixel offsets from the row's left edge. An entry of -1 ends the list, and the column that
  // reaches it takes the rest of the text area.
  int tabStops[20];
  bool captured = false;
  // True from a button press on a list with dragging enabled until the release or a cancel. A drag
  // can start only while it is set, and ForgetCheckListClick leaves the click alone meanwhile.
  bool pressed = false;
  bool dragging = false;
  int dragSource = -1;
  bool starting = false;
  bool dragBlocked = false;
  bool timer = false;
  // The row from which a Shift click extends the selection, or -1 before any row has been clicked.
  int anchor = -1;
  CheckListRowTip rowTip = nullptr;
  // The rows drawn shortened when last painted (their texts did not fit).
  std::vector<int> shortened;
};

// The vector is allocated once and not destroyed at exit, so it outlives other static objects.
// Adding or erasing a record can move the others, so a pointer from Find must not be kept across
// AttachCheckList or DestroyListControl.
std::vector<CheckListRecord> &Table() {
  static auto *t = new std::vector<CheckListRecord>;
  return *t;
}

unsigned g_cursorId = 0;

CheckListRecord *Find(FwObject list) {
  for (auto &r : Table())
    if (r.control == list) return &r;
  return nullptr;
}

// The division truncates: 50 units with a base unit of 6 and a divisor of 4 give 75 pixels, and 3
// units give 4.
int Pixels(const CheckListRecord &r, int units) { return units * r.baseUnit / r.baseDivisor; }

void ClientSize(FwObject list, int *w, int *h) {
  int rect[4];
  GetWinOuterRect(list, rect);
  *w = rect[2] - rect[0];
  *h = rect[3] - rect[1];
}

// The first call passes no buffer and asks for the length. The second needs one byte more for the
// terminator, which the final resize drops again. A negative length gives an empty string, which
// decodes as a row without boxes.
std::string ItemText(FwObject list, int index) {
  int n = GetListItemText(list, index, nullptr, 0);
  if (n < 0) return std::string();
  std::string s(static_cast<std::size_t>(n) + 1, '\0');
  GetListItemText(list, index, s.data(), n + 1);
  s.resize(static_cast<std::size_t>(n));
  return s;
}

// The font a row's text is drawn in: the dialog font's size (bold for a bold item).
FontStyle RowFont(bool bold) {
  FontStyle font{};
  font.pointSize = 8;
  if (bold) font.style = kFontBold;
  return font;
}

// A row holds its text whole, measured in the font it is drawn in (the dialog layer's
// measures of the dialog font when they are larger), with two pixels above and below it,
// so that the first row's text stands clear of the list's border.
int RowHeightOfFont() {
  int a = 0, d = 0, l = 0;
  GetDialogFontMetrics(&a, &d, &l);
  int ra = 0, rd = 0, rl = 0;
  const FontStyle font = RowFont(true);
  GetFontMetricsOf(&font, &ra, &rd, &rl);
  return std::max(a + d + l, ra + rd + rl) + 4;
}

// The square of box j in a row whose top is y.
DrawRect BoxRect(const CheckListRecord &r, int j, int rowTop) {
  // The square is two pixels smaller than the row and is centred in its column. With 16-pixel
  // rows, a text area of 150 pixels and box columns of 24, box 1 has its centre at 150 + 24 + 12 =
  // 186 and spans 179 to 193. The x values count from the list's left edge, so drawing has to add
  // the row rectangle's own left.
  int size = r.itemHeight - 2;
  int column = Pixels(r, r.boxColumnWidth);
  int centre = Pixels(r, r.textWidth) + j * column + column / 2;
  int left = centre - size / 2;
  return DrawRect{left, rowTop + 1, left + size, rowTop + 1 + size};
}

// Fills the click record from a point in the list. Everything is reset first, so a point outside
// the list or below the last item leaves row, item and box at -1, and a point beside the boxes
// leaves only box at -1. The modifier is not touched here; the callers set it.
void HitTest(CheckListRecord &r, int x, int y) {
  r.click.row = r.click.item = r.click.box = -1;
  r.click.state = ListCheckState{2, 2, 1};
  int w, h;
  ClientSize(r.control, &w, &h);
  if (x < 0 || y < 0 || x >= w || y >= h) return;
  int row = y / r.itemHeight;
  // The row counts from the top of the visible part and the item from the start of the list: with
  // item 5 at the top, the third visible row is row 2 and item 7.
  int item = GetListTopIndex(r.control) + row;
  if (item >= CountListItems(r.control)) return;
  r.click.row = row;
  r.click.item = item;
  ListCheckState states[kMaxCheckBoxes];
  int n = DecodeCheckListItem(ItemText(r.control, item).c_str(), states, nullptr);
  for (int j = 0; j < n; ++j) {
    DrawRect b = BoxRect(r, j, row * r.itemHeight);
    if (x >= b.left && x < b.right && y >= b.top && y < b.bottom) {
      r.click.box = j;
      r.click.state = states[j];
      return;
    }
  }
}

void SendToDialog(CheckListRecord &r, std::int16_t code, int param) {
  FwEvent e{code, static_cast<std::int16_t>(param), static_cast<std::intptr_t>(r.control), 0};
  SendWinEvent(GetWinParent(r.control), &e);
}

void SendCommand(CheckListRecord &r) {
  FwEvent e{kFwEventCommand, static_cast<std::int16_t>(GetDlgCtlId(r.control)), kFwNotifyClicked, 0};
  SendWinEvent(GetWinParent(r.control), &e);
}

// Ends the press and the drag but keeps the pointer position, the last click and dragBlocked.
// CheckListButtonUp calls it after the drop message, because the dialog still needs dropItem while
// handling that message.
void ResetDrag(CheckListRecord &r) {
  r.drag.dropItem = -1;
  r.drag.markerY = 0;
  r.pressed = r.dragging = r.starting = false;
  r.dragSource = -1;
  r.timer = false;
}

// What the list box itself does with a click: select the row (Ctrl toggles it, Shift
// extends the selection from the last row clicked).
void DefaultClick(CheckListRecord &r, int item, int modifiers) {
  if (item < 0) return;
  if (modifiers & kFwModCtrl) {
    SetListSel(r.control, item, IsListItemSelected(r.control, item) ? 0 : 1);
  } else if ((modifiers & kFwModShift) && r.anchor >= 0) {
    // The old selection is cleared before the range is set, and the anchor stays where it was.
    // After a click on row 3, Shift on 7 selects 3 to 7, and Shift on 1 then selects 1 to 3.
    // Without an anchor, Shift acts as a plain click.
    SetListSel(r.control, -1, 0);
    for (int i = std::min(r.anchor, item); i <= std::max(r.anchor, item); ++i)
      SetListSel(r.control, i, 1);
    return;
  } else {
    SetListSel(r.control, -1, 0);
    SetListSel(r.control, item, 1);
  }
  r.anchor = item;
}

void CancelDrag(CheckListRecord &r) {
  ResetDrag(r);
  r.captured = false;
  // The cancel notice is the event's own code and not a sub-code of kFwEventUser as the other drag
  // messages are. It goes out after the reset, so a dialog that reads the drag record then finds
  // dropItem -1.
  FwEvent e{static_cast<std::int16_t>(kCheckListDragCancelled), 0, 0,
            static_cast<std::intptr_t>(r.control)};
  SendWinEvent(GetWinParent(r.control), &e);
}

}  // namespace

// ---- Item texts ---------------------------------------------------------------------------------

void InitListChecks(ListCheckState *states, int count) {
  for (int i = 0; states && i < count; ++i) states[i] = ListCheckState{2, 2, 1};
}

bool IsListCheckEnabled(const ListCheckState *s) { return s && s->enabled == 1; }
void SetListCheckEnabled(ListCheckState *s, int flag) {
  if (s) s->enabled = flag ? 1 : 2;
}
void SetListCheckFlag2(ListCheckState *s, int flag) {
  if (s) s->checked = flag ? 1 : 2;
}
void SetListCheckFlag3(ListCheckState *s, int flag) {
  if (s) s->normal = flag ? 1 : 2;
}

namespace {
// Writes the count byte, the state bytes and the text. The count byte is passed separately from n
// because a bold row stores n + 50. A buffer under two bytes or a count below 1 gives an empty
// item.
void MakeItem(char *buffer, int size, const ListCheckState *states, int n, const char *text,
              int countByte) {
  if (!buffer || size <= 0) return;
  if (size < 2 || n < 1) {
    buffer[0] = 0;
    return;
  }
  int at = 0;
  buffer[at++] = static_cast<char>(countByte);
  // A box is written only if at least one byte remains after its three. With size 5 and two boxes,
  // the first fills bytes 1 to 3 and the second is left out. The count byte still says 2, but
  // DecodeCheckListItem limits the count by the text's length and answers 1.
  for (int j = 0; j < n && states && size - at > 3; ++j) {
    buffer[at++] = static_cast<char>(states[j].enabled);
    buffer[at++] = static_cast<char>(states[j].checked);
    buffer[at++] = static_cast<char>(states[j].normal);
  }
  strcpyn(buffer + at, text ? text : "", static_cast<std::size_t>(size - at));
}
}  // namespace

void MakeCheckListItemText(char *buffer, int size, const ListCheckState *states, int n,
                           const char *text) {
  MakeItem(buffer, size, states, n, text, n);
}

void MakeCheckListItemTextBold(char *buffer, int size, const ListCheckState *states, int n,
                               const char *text) {
  MakeItem(buffer, size, states, n, text, n + 50);
}

int DecodeCheckListItem(const char *item, ListCheckState *states, bool *bold) {
  if (bold) *bold = false;
  if (!item || !*item) return 0;
  int first = static_cast<unsigned char>(item[0]);
  // Values from 51 up mark a bold row: 53 means three boxes in bold, and 3 means three boxes in
  // plain type.
  int n = first >= 51 ? first - 50 : first;
  if (bold) *bold = first >= 51;
  if (n > kMaxCheckBoxes) n = kMaxCheckBoxes;
  int len = static_cast<int>(std::strlen(item));
  // The count is limited to the triples that the text can hold, so a short or damaged item is not
  // read past its end. A text of 5 bytes has room for (5 - 1) / 3 = 1 box.
  int have = std::max(0, (len - 1) / 3);
  if (n > have) n = have;
  for (int j = 0; states && j < n; ++j) {
    states[j].enabled = static_cast<std::uint8_t>(item[1 + 3 * j]);
    states[j].checked = static_cast<std::uint8_t>(item[2 + 3 * j]);
    states[j].normal = static_cast<std::uint8_t>(item[3 + 3 * j]);
  }
  return n;
}

// The result points into the item, so the item must outlive it. Two boxes put the text at offset 1
// + 6 = 7; an item shorter than its boxes need gives its own terminator, an empty string.
const char *CheckListItemDisplayText(const char *item) {
  if (!item || !*item) return "";
  int first = static_cast<unsigned char>(item[0]);
  int n = first >= 51 ? first - 50 : first;
  std::size_t skip = 1 + 3 * static_cast<std::size_t>(n);
  std::size_t len = std::strlen(item);
  return skip <= len ? item + skip : item + len;
}

int LoadIntListFromMessage(unsigned textId, int *values, int count) {
  std::string text = LoadResString(textId);
  int n = 0;
  std::size_t at = 0;
  while (n < count && at < text.size()) {
    std::size_t semi = text.find(';', at);
    std::string item = text.substr(at, semi == std::string::npos ? std::string::npos : semi - at);
    std::vector<char> copy(item.begin(), item.end());
    copy.push_back('\0');
    std::int32_t v;
    // Reading stops at the first entry that does not parse, and the values before it are kept and
    // counted. A final ';' adds no value, because the loop ends at the end of the text.
    if (!ParseIntEx(copy.data(), &v, 0)) break;
    values[n++] = v;
    if (semi == std::string::npos) break;
    at = semi + 1;
  }
  return n;
}

void SetWaitCursorById(unsigned cursorId) { g_cursorId = cursorId; }
unsigned GetWaitCursorId() { return g_cursorId; }

// ---- Attaching ---------------------------------------------------------------------------------

namespace {

// The framework asks for the tip at a point of the list: the row under it, its owner's text
// for it, else the whole text of a row drawn shortened.
int CheckListTip(FwObject list, int x, int y, char *text, int size, int rect[4]) {
  CheckListRecord *r = Find(list);
  if (!r || r->itemHeight <= 0 || y < 0) return 0;
  const int row = GetListTopIndex(list) + y / r->itemHeight;
  if (row < 0 || row >= CountListItems(list)) return 0;
  int w = 0, h = 0;
  ClientSize(list, &w, &h);
  if (x < 0 || x >= w) return 0;
  // The buffer is emptied first, so a tip source that writes nothing is recognised and the row's
  // own text can take its place. The result is the text's length, and 0 means there is no tip.
  text[0] = 0;
  if (r->rowTip) r->rowTip(list, row, text, size);
  if (!text[0] && std::find(r->shortened.begin(), r->shortened.end(), row) != r->shortened.end()) {
    const std::string item = ItemText(list, row);
    const char *shown = CheckListItemDisplayText(item.c_str());
    std::snprintf(text, static_cast<std::size_t>(size), "%s", shown ? shown : "");
  }
  // The tip belongs to the whole row and not to the point: with rows of 18 pixels, y = 40 lies in
  // the row that starts at 36. The bottom is cut at the list's edge for a row that shows only in
  // part.
  const int top = (y / r->itemHeight) * r->itemHeight;
  rect[0] = 0;
  rect[1] = top;
  rect[2] = w;
  rect[3] = std::min(h, top + r->itemHeight);
  return static_cast<int>(std::strlen(text));
}

}  // namespace

// Attaching a list twice is refused, so the record must be removed with DestroyListControl before
// the widths can be given anew. The widths are in dialog units and are converted each time they
// are used.
bool AttachCheckList(FwObject list, int textWidth, int boxColumnWidth, int dragEnabled) {
  if (!list || !IsFwControl(list) || Find(list)) return false;
  CheckListRecord r;
  r.control = list;
  r.textWidth = textWidth;
  r.boxColumnWidth = boxColumnWidth;
  r.dragEnabled = dragEnabled != 0;
  std::fill(std::begin(r.tabStops), std::end(r.tabStops), -1);
  std::intptr_t h = GetWinAttr(list, kAttrItemHeight);
  if (h <= 0) h = RowHeightOfFont();
  r.itemHeight = static_cast<int>(h);
  int w, ch;
  ClientSize(list, &w, &ch);
  // Counts whole rows only, so 100 pixels with rows of 18 give 5. It is worked out here and not
  // again in the pointer and drawing code, so the list should have its final size before it is
  // attached.
  r.visibleRows = r.itemHeight > 0 ? ch / r.itemHeight : 0;
  r.baseUnit = GetAverageCharWidth();
  r.initialised = true;
  Table().push_back(r);
  SetFwControlTip(list, CheckListTip);
  return true;
}

void SetCheckListRowTip(FwObject list, CheckListRowTip tip) {
  if (CheckListRecord *r = Find(list)) r->rowTip = tip;
}

// Removes the record and the tip function; the list box itself stays. The answer is false when the
// list was not attached.
bool DestroyListControl(FwObject list) {
  auto &t = Table();
  for (auto it = t.begin(); it != t.end(); ++it)
    if (it->control == list) {
      t.erase(it);
      SetFwControlTip(list, nullptr);
      return true;
    }
  return false;
}

bool IsCheckListAttached(FwObject list) { return Find(list) != nullptr; }

int GetCheckListItemHeight(FwObject list) {
  CheckListRecord *r = Find(list);
  return r ? r->itemHeight : 0;
}

void GetListControlInfo(FwObject list, CheckListClick *out) {
  if (CheckListRecord *r = Find(list); r && out) *out = r->click;
}

void ForgetCheckListClick(FwObject list) {
  if (CheckListRecord *r = Find(list); r && !r->pressed) {
    r->click.row = r->click.item = r->click.box = -1;
    r->click.state = ListCheckState{2, 2, 1};
    r->click.modifier = 0;
  }
}

void GetListControlDragInfo(FwObject list, CheckListDrag *out) {
  if (CheckListRecord *r = Find(list); r && out) *out = r->drag;
}

// The flag holds until it is set again, since ending a drag does not clear it. CheckListMouseMove
// reads it right after the drag start message, so a dialog can refuse a drag from inside that
// message.
void SetCheckListDragBlocked(FwObject list, int flag) {
  if (CheckListRecord *r = Find(list)) r->dragBlocked = flag != 0;
}

void GetDropMarkerPoint(FwObject list, const CheckListDrag *drag, int point[2]) {
  int rect[4];
  GetWinOuterRect(list, rect);
  point[0] = rect[0] - 2;
  point[1] = (drag ? drag->markerY : 0) + rect[1];
}

void DrawDropMarker(DrawSurface *surface, const int point[2], int dimmed) {
  std::uint32_t colour = GetInterfaceColour(5);
  // When the dimmed colour is the same as the normal one, black is used instead.
  if (dimmed) colour = GetInterfaceColour(22) == colour ? 0x000000 : GetInterfaceColour(22);
  int x = point[0], y = point[1];
  DrawPoint triangle[3] = {{x, y}, {x - 7, y - 6}, {x - 7, y + 6}};
  BrushStyle fill = SolidBrush(colour);
  DrawPolygon(surface, triangle, 3, nullptr, &fill);
}

void SetCheckListTabStops(FwObject list, const int *stops, int count) {
  CheckListRecord *r = Find(list);
  if (!r) return;
  std::fill(std::begin(r->tabStops), std::end(r->tabStops), -1);
  // The offsets are converted with the base unit found at attach time, so the list must be
  // attached first. Stops after the twentieth are ignored.
  for (int i = 0; i < count && i < 20; ++i) r->tabStops[i] = Pixels(*r, stops[i]);
  r->tabStopsSet = true;
}

std::int16_t ReplaceCheckListItem(FwObject list, int index, const char *text) {
  if (index < 0 || index >= CountListItems(list)) return -1;
  int top = GetListTopIndex(list);
  bool selected = IsListItemSelected(list, index) != 0;
  std::intptr_t data = GetListItemData(list, index);
  // The new text goes in before the old row is removed, which by then has moved to index + 1. The
  // item data, the selection and the scroll position belong to the old row or to the list, so they
  // are saved first and put back afterwards.
  int at = AddListItem(list, index, text);
  RemoveListItem(list, index + 1);
  SetListItemData(list, index, data);
  if (selected) SetListSel(list, index, 1);
  SetListTopIndex(list, top);
  return static_cast<std::int16_t>(at);
}

// ---- Pointer and keys --------------------------------------------------------------------------

void ComputeDropPosition(FwObject list, int y, int *dropItem, int *markerY) {
  CheckListRecord *r = Find(list);
  if (!r) return;
  int w, h;
  ClientSize(list, &w, &h);
  int top = GetListTopIndex(list), count = CountListItems(list);
  int visible = std::max(1, r->visibleRows);
  int lastVisible = std::min(top + visible - 1, count - 1);
  int drop;
  if (y < 0) {
    drop = top - 1;
  } else {
    int row = y / r->itemHeight;
    int item = top + row;
    if (row < visible && item <= lastVisible) {
      drop = (y - row * r->itemHeight) < r->itemHeight / 2 ? item - 1 : item;
    } else {
      drop = lastVisible;
    }
  }
  // Inside a selected block: snap to its nearer edge.
  if (drop >= 0 && drop + 1 < count && IsListItemSelected(list, drop) &&
      IsListItemSelected(list, drop + 1)) {
    // Rows cannot be dropped between two rows of their own block. With 3 to 7 selected, a drop
    // after 4 has one selected row above it and three below, so it moves to 2, just before the
    // block. A drop after 5 has two on each side, and a tie goes to the lower end, 7.
    int a = 0, b = 0;
    for (int i = drop - 1; i >= 0 && IsListItemSelected(list, i); --i) ++a;
    for (int i = drop + 1; i < count && IsListItemSelected(list, i); ++i) ++b;
    if (a < b) drop -= a + 1;
    else drop += b;
  }
  int marker;
  // Snapping can carry the drop out of the visible rows, so the marker is held to the top or
  // bottom edge of the list.
  if (drop < top) marker = 0;
  else if (drop < top + visible) marker = (drop - top + 1) * r->itemHeight;
  else marker = h;
  if (dropItem) *dropItem = drop;
  if (markerY) *markerY = marker;
}

int CheckListButtonDown(FwObject list, int x, int y, int modifiers) {
  CheckListRecord *r = Find(list);
  if (!r) return 1;
  r->click.modifier = (modifiers & (kFwModShift | kFwModCtrl)) ? 1 : 0;
  HitTest(*r, x, y);
  if (r->dragEnabled) {
    r->pressed = true;
    r->dragSource = r->click.item;
  }
  int item = r->click.item;
  if (item < 0) return 1;
  // A click with Ctrl or Shift, or on a row not yet selected, changes the selection at once. A
  // plain press on a selected row needs more care, because it may begin a drag of the whole
  // selection.
  if (r->click.modifier || !IsListItemSelected(list, item)) {
    DefaultClick(*r, item, modifiers);
    return 1;
  }
  // The selection is kept and 0 is returned, so that several selected rows can be dragged
  // together. If no drag follows, CheckListButtonUp reduces the selection to the clicked row.
  if (r->dragEnabled && r->click.box < 0) {
    r->captured = true;
    return 0;
  }
  // A box clicked in one of several selected rows keeps them all selected, so the dialog can apply
  // the click to each of them. The command follows on release.
  if (CountSelectedListItems(list) < 2 || r->click.box < 0) {
    DefaultClick(*r, item, modifiers);
    return 1;
  }
  r->captured = true;
  return 0;
}

int CheckListMouseMove(FwObject list, int x, int y) {
  CheckListRecord *r = Find(list);
  if (!r || !r->dragEnabled || !r->pressed) return 1;
  r->drag.x = x;
  r->drag.y = y;
  if (r->dragging) {
    ComputeDropPosition(list, y, &r->drag.dropItem, &r->drag.markerY);
    SendToDialog(*r, kFwEventUser, kCheckListDragMove);
    return 0;
  }
  int w, h;
  ClientSize(list, &w, &h);
  // A pointer above or below the list counts as row -1. It differs from the source row, so leaving
  // the list starts a drag just as moving to another row does.
  int under = y >= 0 && y < h ? GetListTopIndex(list) + y / r->itemHeight : -1;
  if (r->dragSource >= 0 && under != r->dragSource) {
    r->dragging = true;
    // A drag is no longer a click on a box, so the box is cleared before the dialog hears of it.
    r->click.box = -1;
    r->starting = true;
    r->starting = false;
    r->captured = true;
    // The drop position is worked out before the start message, so the dialog finds valid values
    // in the drag record.
    ComputeDropPosition(list, y, &r->drag.dropItem, &r->drag.markerY);
    SendToDialog(*r, kFwEventUser, kCheckListDragStart);
    if (r->dragBlocked) CancelDrag(*r);
    else r->timer = true;
  }
  return 0;
}

int CheckListButtonUp(FwObject list, int x, int y) {
  CheckListRecord *r = Find(list);
  if (!r) return 1;
  if (!r->dragEnabled) {
    if (r->click.box >= 0 && CountSelectedListItems(list) >= 2 && !r->click.modifier)
      SendCommand(*r);
    r->captured = false;
    return 1;
  }
  if (r->pressed && !r->starting) {
    // The press ends before a message is sent, so ForgetCheckListClick takes effect when the
    // dialog calls it from its handler.
    r->pressed = false;
    r->drag.x = x;
    r->drag.y = y;
    if (r->dragging) {
      r->timer = false;
      r->dragging = false;
      ComputeDropPosition(list, y, &r->drag.dropItem, &r->drag.markerY);
      SendToDialog(*r, kFwEventUser, kCheckListDrop);
    } else if (r->click.item >= 0 && IsListItemSelected(list, r->click.item) &&
               CountSelectedListItems(list) >= 2 && !r->click.modifier) {
      // A click beside the boxes that did not become a drag selects its row alone. The selection
      // is settled before the command goes out, so the dialog sees the final state.
      if (r->click.box < 0) {
        SetListSel(list, -1, 0);
        SetListSel(list, r->click.item, 1);
        r->anchor = r->click.item;
      }
      SendCommand(*r);
    }
  }
  ResetDrag(*r);
  r->captured = false;
  return 1;
}

int CheckListDoubleClick(FwObject list, int x, int y, int modifiers) {
  CheckListRecord *r = Find(list);
  if (!r) return 1;
  r->click.modifier = (modifiers & (kFwModShift | kFwModCtrl)) ? 1 : 0;
  HitTest(*r, x, y);
  return 1;
}

int CheckListKeyDown(FwObject list, int key) {
  CheckListRecord *r = Find(list);
  if (!r) return 1;
  // A key press forgets the last click, so that a selection made with the keyboard is not taken
  // for one. During a press the click is kept, since the release still needs it.
  if (!r->pressed) {
    r->click.row = r->click.item = r->click.box = -1;
    r->click.modifier = 0;
  }
  if (r->dragging && key == kFwKeySpace) {
    CancelDrag(*r);
    return 0;
  }
  return 1;
}

void CheckListTimerStep(FwObject list, int pointerY) {
  CheckListRecord *r = Find(list);
  if (!r || !r->dragging || !r->timer) return;
  int w, h;
  ClientSize(list, &w, &h);
  int top = GetListTopIndex(list), count = CountListItems(list);
  // Scrolls one row per step while the pointer is above or below the list. With 5 visible rows of
  // 8, the top row can go up to 3, where the last item shows.
  if (pointerY < 0) {
    if (top > 0) SetListTopIndex(list, top - 1);
  } else if (pointerY >= h) {
    int lastVisible = top + std::max(1, r->visibleRows) - 1;
    if (lastVisible < count - 1) SetListTopIndex(list, top + 1);
  }
}

bool IsCheckListDragging(FwObject list) {
  CheckListRecord *r = Find(list);
  return r && r->dragging;
}

// ---- Drawing -----------------------------------------------------------------------------------

void DrawCheckListItem(FwObject list, int index, DrawSurface *s, const DrawRect &rect) {
  CheckListRecord *r = Find(list);
  if (!r || !s) return;
  int top = GetListTopIndex(list);
  if (index < top || index >= top + std::max(1, r->visibleRows)) return;
  // The row is taken off the shortened list on each paint and put back only if a part of it is cut
  // again, so a tip does not outlive a text that now fits.
  r->shortened.erase(std::remove(r->shortened.begin(), r->shortened.end(), index), r->shortened.end());
  std::string item = ItemText(list, index);
  ListCheckState states[kMaxCheckBoxes];
  bool bold = false;
  int n = DecodeCheckListItem(item.c_str(), states, &bold);
  bool selected = IsListItemSelected(list, index) != 0;
  std::uint32_t back = GetInterfaceColour(selected ? 8 : 18);
  std::uint32_t fore = GetInterfaceColour(selected ? 9 : 3);
  const FontStyle font = RowFont(bold);
  int textRight = rect.left + Pixels(*r, r->textWidth);
  FillDrawRect(s, DrawRect{rect.left, rect.top, textRight, rect.bottom}, back);
  std::string display = CheckListItemDisplayText(item.c_str());
  int ascent = 0, descent = 0, leading = 0;
  GetFontMetricsOf(&font, &ascent, &descent, &leading);
  // The text's line centred in the row.
  const int baseline = rect.top + std::max(0, (rect.bottom - rect.top - ascent - descent - leading) / 2) + leading + ascent;
  auto drawPart = [&](std::string part, int left, int right, int room) {
    if (part.size() > 255) part.resize(255);
    // A text longer than its column ends in an ellipsis where it is cut, so that it reads
    // as shortened rather than as a different name.
    if (MeasureFontText(&font, part.c_str(), -1) > room) {
      static const char kEllipsis[] = "...";
      // The text is measured together with the dots, and whole characters are removed through
      // PrevChar so that a multibyte one is not split. If nothing fits, the dots stand alone and
      // are clipped to the column.
      while (!part.empty() && MeasureFontText(&font, (part + kEllipsis).c_str(), -1) > room) {
        const char *last = PrevChar(part.c_str(), part.c_str() + part.size());
        part.resize(static_cast<std::size_t>(last - part.c_str()));
      }
      while (!part.empty() && part.back() == ' ') part.pop_back();
      part += kEllipsis;
      if (std::find(r->shortened.begin(), r->shortened.end(), index) == r->shortened.end())
        r->shortened.push_back(index);
    }
    DrawRect clip{left, rect.top, right, rect.bottom};
    SetDrawClip(s, &clip);
    DrawDialogText(s, left, baseline, part.c_str(), -1, &font, fore);
    SetDrawClip(s, nullptr);
  };
  // Without tab stops the row is a single column, and its tabs become spaces.
  if (!r->tabStopsSet) {
    std::string whole = display;
    std::replace(whole.begin(), whole.end(), '\t', ' ');
    drawPart(whole, rect.left, textRight, textRight - rect.left);
  } else {
    int left = rect.left;
    std::size_t at = 0;
    for (int k = 0; left < textRight; ++k) {
      std::size_t tab = display.find('\t', at);
      std::string part = display.substr(at, tab == std::string::npos ? std::string::npos : tab - at);
      // The limit on k is tested before the array is read, so the twenty-first column does not
      // look past the stops.
      bool last = tab == std::string::npos || k >= 20 || r->tabStops[k] < 0;
      int right = last ? textRight : std::min(textRight, rect.left + r->tabStops[k]);
      // The room is one base unit less than the column, which leaves a gap before the next text.
      drawPart(part, left, right, right - left - r->baseUnit);
      if (last) break;
      left = right;
      at = tab + 1;
    }
  }
  for (int j = 0; j < n; ++j) {
    DrawRect b = BoxRect(*r, j, rect.top);
    b.left += rect.left;
    b.right += rect.left;
    bool enabled = states[j].enabled == 1;
    FillDrawRect(s, b, enabled ? 0xFFFFFF : 0xC0C0C0);
    // Boxes of at least 4 pixels get a sunken frame and lose 3 pixels on each side to it, so a
    // 14-pixel box keeps 8 for its mark. Smaller ones stay unframed.
    if (b.bottom - b.top >= 4) {
      PenStyle dark = SolidPen(0x808080), light = SolidPen(
          GetInterfaceColour(18) == 0xFFFFFF ? 0xC0C0C0 : 0xFFFFFF);
      DrawLine(s, b.left, b.bottom - 1, b.left, b.top, dark);
      DrawLine(s, b.left, b.top, b.right - 1, b.top, dark);
      DrawLine(s, b.right - 1, b.top, b.right - 1, b.bottom - 1, light);
      DrawLine(s, b.right - 1, b.bottom - 1, b.left, b.bottom - 1, light);
      b.left += 3;
      b.top += 3;
      b.right -= 3;
      b.bottom -= 3;
    }
    if (states[j].checked != 1) continue;
    std::uint32_t mark = !enabled ? 0x808080 : states[j].normal == 1 ? 0x000000 : 0xFF00FF;
    PenStyle pen = SolidPen(mark);
    int w = b.right - b.left, hh = b.bottom - b.top;
    // An area this low is too small for the check shape, so one short stroke at its centre marks
    // the box.
    if (hh < 4 && w > 0 && hh > 0) {
      DrawLine(s, b.left + w / 2, b.top + hh / 2, b.left + w / 2 + 1, b.top + hh / 2, pen);
      continue;
    }
    // A check: columns (h + 2) / 3 high, falling over the first third, rising after it.
    int columnHeight = (hh + 2) / 3, fall = (w + 2) / 3;
    for (int c = 0; c < w; ++c) {
      // In an 8 by 8 area the columns are 3 high and the fall is 3 wide. Their tops go from 2 in
      // the first column down to 5 in the fourth, then rise to 1 in the last; the clamp keeps them
      // inside the box.
      int offset = c < fall ? c : fall - (c - fall) * (hh - columnHeight) / std::max(1, w - fall);
      int y0 = b.top + std::clamp(hh - columnHeight - (fall - offset), 0, hh - columnHeight);
      DrawLine(s, b.left + c, y0, b.left + c, y0 + columnHeight, pen);
    }
  }
}

}  // namespace cv
