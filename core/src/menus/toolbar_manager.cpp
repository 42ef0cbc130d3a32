// The toolbar manager's rows of docked ButtonPads: docking by row and slot or at a point
// (new rows open above or below a pad dropped on its top or bottom quarter), undocking
// (an emptied row goes and the rows below move up), moving inside the manager, the places
// of the pads in their rows, and the standard pads' positions in the preferences.
#include "menus/toolbar_manager.h"

#include <algorithm>
#include <cstring>

#include "menus/button_pad_windows.h"
#include "byte_order.h"
#include "menus/menus_internal.h"
#include "settings/preferences.h"

namespace cv {

namespace {

// The pads of a row fill its slots from 0 without gaps, so the first null ends the row. Rows 0 to
// rowCount - 1 hold at least one pad and the rest are empty; nearly all the code below depends on
// both. The pads are only pointed to, not owned.
struct Manager {
  ButtonPadRecord *slots[kMaxToolbarRows][kMaxToolbarSlots] = {};
  int rowCount = 0;
};

// The object exists before EnsureMenusBuilt is called, so a call that comes back here while the
// menus are built finds it ready. It is not deleted and so outlasts other static objects at exit.
Manager &Rows() {
  static Manager *m = new Manager;
  EnsureMenusBuilt();
  return *m;
}

int PadsInRow(int row) {
  int n = 0;
  while (n < kMaxToolbarSlots && Rows().slots[row][n]) ++n;
  return n;
}

// Sets row and slot only when it answers true. A pad has one place at most, since docking refuses
// a pad found here.
bool Find(const ButtonPadRecord *pad, int *row, int *slot) {
  Manager &m = Rows();
  for (int r = 0; r < m.rowCount; ++r)
    for (int s = 0; s < kMaxToolbarSlots && m.slots[r][s]; ++s)
      if (m.slots[r][s] == pad) {
        *row = r;
        *slot = s;
        return true;
      }
  return false;
}

// The narrowest laid-out width whose height fits the docked height: one row of buttons.
int DockedWidth(ButtonPadRecord *pad) {
  const ButtonMetrics &m = GetButtonMetrics();
  const int wanted = std::max(ToolbarRowHeight(), m.h + 2 * m.my);
  int probe = MinPadWidth();
  // LayoutPadButtons takes the width to try, changes it to the width it used, and answers the
  // height that results.
  int width = probe;
  int height = LayoutPadButtons(pad, &width, 1);
  // Widens by one button a turn until the buttons fit the height. The guard ends the search for a
  // pad whose height does not come down to the wanted one however wide it gets.
  for (int guard = 0; height > wanted && guard < 4 * kMaxToolbarSlots + 64; ++guard) {
    // Goes on from the larger of the two widths, so the tries keep growing when the layout gives
    // back less. With buttons 20 wide, a try of 30 that came back as 25 is followed by 50.
    probe = std::max(width, probe) + m.w;
    width = probe;
    height = LayoutPadButtons(pad, &width, 1);
  }
  return width;
}

void RowsMoveDown(int from) {
  Manager &m = Rows();
  // Expects rowCount to include the new row already. Copying from the bottom keeps a row from
  // being overwritten before it has moved: with a count of 3 and from 1, row 1 goes to row 2 and
  // row 1 is then cleared.
  for (int r = m.rowCount - 1; r > from; --r) std::memcpy(m.slots[r], m.slots[r - 1], sizeof m.slots[r]);
  std::memset(m.slots[from], 0, sizeof m.slots[from]);
}

// Overwrites the given row with the one below it, and so on to the last. The caller lowers
// rowCount.
void RowsMoveUp(int from) {
  Manager &m = Rows();
  for (int r = from; r + 1 < kMaxToolbarRows; ++r) std::memcpy(m.slots[r], m.slots[r + 1], sizeof m.slots[r]);
  std::memset(m.slots[kMaxToolbarRows - 1], 0, sizeof m.slots[kMaxToolbarRows - 1]);
}

void LayoutAllRows() {
  for (int r = 0; r < Rows().rowCount; ++r) LayoutToolbarRow(r, 0);
}

// Into a row at a slot: beyond half of the pad there, after it; the pads from there shift.
int InsertDocked(ButtonPadRecord *pad, int row, int slot, int x) {
  Manager &m = Rows();
  if (slot >= kMaxToolbarSlots) return 0;
  ButtonPadRecord **line = m.slots[row];
  if (line[slot]) {
    const ButtonPadRecord *there = line[slot];
    // x counts from the pad's left edge. For a pad 40 wide, 20 puts the new pad before it and 21
    // after it.
    if (x > (there->dockRect[2] - there->dockRect[0]) / 2) ++slot;
    const int count = PadsInRow(row);
    // A full row refuses before anything has moved, so a 0 leaves the row as it was.
    if (count >= kMaxToolbarSlots || slot >= kMaxToolbarSlots) return 0;
    // Runs from the end so that no pad is overwritten: with three pads and slot 1, the one at 2
    // goes to 3, then the one at 1 goes to 2.
    for (int k = count; k > slot; --k) line[k] = line[k - 1];
  }
  line[slot] = pad;
  LayoutToolbarRow(row, 0);
  return 1;
}

// The caller sees to it that a row is free and that at is no more than rowCount. The count goes up
// first because RowsMoveDown works from it; all rows are then laid out, as those below have a new
// top.
void OpenRow(ButtonPadRecord *pad, int at) {
  Manager &m = Rows();
  ++m.rowCount;
  RowsMoveDown(at);
  m.slots[at][0] = pad;
  LayoutAllRows();
}

// Takes the pad out of the rows but leaves pad->docked alone. The undock operations clear it
// themselves, while a move and the preferences count on it staying set.
int Undock(ButtonPadRecord *pad) {
  Manager &m = Rows();
  int row = -1, slot = -1;
  if (!Find(pad, &row, &slot)) return 0;
  ButtonPadRecord **line = m.slots[row];
  if (slot == 0 && !line[1]) {
    RowsMoveUp(row);
    --m.rowCount;
    LayoutAllRows();
  } else {
    for (int k = slot; k + 1 < kMaxToolbarSlots; ++k) line[k] = line[k + 1];
    line[kMaxToolbarSlots - 1] = nullptr;
    LayoutToolbarRow(row, 0);
  }
  return 1;
}

// Docks at a point of the manager, or without one at the pad's remembered row and slot. Answers
// the number of rows, which is at least 1 after docking, or 0 when the row had no room.
int Dock(ButtonPadRecord *pad, const int *at) {
  Manager &m = Rows();
  const int r = ToolbarRowHeight();
  int row = 0, slot = 0, point[2] = {1, 1};
  if (at) {
    point[0] = at[0];
    point[1] = at[1];
    // One row past the last is allowed, so a drop below all pads opens a new one: with rows 30
    // high and two of them, y = 75 gives row 2.
    row = std::clamp(point[1] / r, 0, std::min(m.rowCount, kMaxToolbarRows - 1));
    const int count = PadsInRow(row);
    slot = count;
    for (int k = 0; k < count; ++k) {
      const int *d = m.slots[row][k]->dockRect;
      if (point[0] >= d[0] && point[0] < d[2] && point[1] >= d[1] && point[1] < d[3]) {
        slot = k;
        break;
      }
    }
  } else {
    // A pad without a remembered row asks for the last possible one; ClampDockPosition turns that
    // into the first free row while there is one.
    row = pad->toolbarRow < 0 ? kMaxToolbarRows - 1 : pad->toolbarRow;
    slot = pad->toolbarRow < 0 ? 0 : std::max<int>(0, pad->toolbarSlot);
    ClampDockPosition(&row, &slot);
    if (ButtonPadRecord *there = m.slots[row][slot]) {
      // The middle of the pad in the way is taken as the point. It lies in neither the top nor the
      // bottom quarter and not beyond half the width, so the new pad takes that slot and pushes
      // the other one right.
      point[0] = (there->dockRect[0] + there->dockRect[2]) / 2;
      point[1] = (there->dockRect[1] + there->dockRect[3]) / 2;
    }
  }
  ButtonPadRecord *there = m.slots[row][slot];
  if (!there) {
    // A free slot after other pads extends that row; a free slot 0 means the row itself is empty
    // and has to be opened.
    if (slot > 0) {
      if (!InsertDocked(pad, row, slot, 0)) return 0;
    } else {
      OpenRow(pad, row);
    }
  } else {
    const int x = point[0] - there->dockRect[0], y = point[1] - there->dockRect[1];
    // With a row height of 30 a quarter is 7 pixels: y from 0 to 6 is the top one, and from 21 on
    // the bottom one. The rounding would make 28 a fourth step, which the minimum of 3 holds back.
    const int quarter = std::min(3, y / std::max(1, r / 4));
    // When all rows are taken, a drop on the top or bottom quarter goes into the row beside the
    // pad instead.
    if (m.rowCount < kMaxToolbarRows && (quarter == 0 || quarter == 3)) {
      OpenRow(pad, quarter == 0 ? row : row + 1);
    } else if (!InsertDocked(pad, row, slot, x)) {
      return 0;
    }
  }
  pad->docked = 1;
  return m.rowCount;
}

}  // namespace

int ToolbarRowHeight() {
  const ButtonMetrics &m = GetButtonMetrics();
  // The floor of 14 also keeps this from being zero, as docking and moving divide by it.
  return std::max(14, m.h + 2 * m.gy + 2);
}

// Neighbouring rows share a pixel line, so two rows of 30 take 59, not 60. The formula gives 1 for
// no rows, hence the separate case in GetToolbarManagerHeight.
int GetToolbarRowHeight(int rows) { return (ToolbarRowHeight() - 1) * rows + 1; }
int GetToolbarRowCount() { return Rows().rowCount; }
int GetToolbarManagerHeight() { return Rows().rowCount ? GetToolbarRowHeight(Rows().rowCount) : 0; }

ButtonPadRecord *GetDockedPad(int row, int slot) {
  if (row < 0 || row >= kMaxToolbarRows || slot < 0 || slot >= kMaxToolbarSlots) return nullptr;
  return Rows().slots[row][slot];
}

void ClampDockPosition(int *row, int *slot) {
  // A place that holds a pad is kept; another becomes the next free one, so no gap can arise. With
  // two rows and three pads in row 1, row 5 slot 4 becomes row 2 slot 0, and row 1 slot 7 becomes
  // row 1 slot 3.
  Manager &m = Rows();
  *row = std::clamp(*row, 0, kMaxToolbarRows - 1);
  if (!m.slots[*row][0]) *row = std::min(m.rowCount, kMaxToolbarRows - 1);
  *slot = std::clamp(*slot, 0, kMaxToolbarSlots - 1);
  if (!m.slots[*row][*slot]) *slot = std::min(PadsInRow(*row), kMaxToolbarSlots - 1);
}

void LayoutToolbarRow(int row, int fromSlot) {
  Manager &m = Rows();
  if (row < 0 || row >= kMaxToolbarRows) return;
  const int r = ToolbarRowHeight();
  const int top = (r - 1) * row;
  int left = 0;
  for (int k = 0; k < kMaxToolbarSlots && m.slots[row][k]; ++k) {
    ButtonPadRecord *pad = m.slots[row][k];
    // The pads before fromSlot keep their rectangles but are still walked over, because their
    // right edges give the left edge of the next.
    if (k >= fromSlot) {
      pad->dockRect[0] = left;
      pad->dockRect[1] = top;
      // With pads 50 and 30 wide the first spans 0 to 51 and the second 50 to 81.
      pad->dockRect[2] = left + 1 + DockedWidth(pad);
      pad->dockRect[3] = top + r;
      pad->toolbarRow = static_cast<std::int16_t>(row);
      pad->toolbarSlot = static_cast<std::int16_t>(k);
      SyncPadWindows(pad);
    }
    // The next pad overlaps this one's right edge by a pixel.
    left = pad->dockRect[2] - 1;
  }
}

namespace {

int DockOrUndock(ButtonPadRecord *pad, int op, const int *point);

}  // namespace

// The pad's windows follow where it went: the docked one in its row or hidden, the floating
// one hidden or shown.
int DockButtonPad(ButtonPadRecord *pad, int op, const int *point) {
  // The windows are brought in line even when the operation was refused and 0 comes back.
  const int rows = DockOrUndock(pad, op, point);
  SyncPadWindows(pad);
  return rows;
}

namespace {

int DockOrUndock(ButtonPadRecord *pad, int op, const int *point) {
  if (!pad) return 0;
  Manager &m = Rows();
  int row = -1, slot = -1;
  switch (op) {
    case kDock: case kDockHideFloat: case kDockQuiet:
      // A pad that is hidden or already in a row is refused, which keeps a pad from standing in
      // two slots.
      if (!pad->shown || Find(pad, &row, &slot)) return 0;
      return Dock(pad, point);
    case kUndock: case kUndockShowFloat: case kUndockQuiet:
      if (!Undock(pad)) return 0;
      pad->docked = 0;
      // At least 1, so that undocking the last pad, which leaves no rows, is not taken for a
      // refusal.
      return std::max(m.rowCount, 1);
    case kDockMove: {
      if (!Find(pad, &row, &slot) || !point) return 0;
      const int r = ToolbarRowHeight();
      const int target = point[1] / r;
      const bool alone = slot == 0 && !m.slots[row][1];
      // A pad alone in its row and dropped on that row would only be taken out and put back.
      if (alone && target == row) return 0;
      int moved[2] = {point[0], point[1]};
      Undock(pad);
      // Undocking a lone pad removed its row and moved those below up, so the point goes up by a
      // row as well. With rows 30 high, a pad from row 0 dropped at y = 70 aims at row 2, which is
      // now row 1, and 40 / 30 gives 1.
      if (alone && row < target) moved[1] -= r;
      return Dock(pad, moved);
    }
    default: return 0;
  }
}

}  // namespace

// Leaves pad->docked as it is; ApplyButtonPadPreferences calls this on pads it is about to dock
// again.
void RemoveDockedPad(ButtonPadRecord *pad) {
  Undock(pad);
  SyncPadWindows(pad);
}

// Forgets the places only: the pads' own docked flags, rectangles and windows are not touched
// here.
void ClearToolbarManager() {
  Manager &m = Rows();
  std::memset(m.slots, 0, sizeof m.slots);
  m.rowCount = 0;
}

// ---- Preferences of the standard pads -------------------------------------------------------

namespace {

// Byte positions in the general preferences: eight bytes of rectangle, two of width, and four at
// position for the row and then the slot.
struct PadPlace {
  int rect, width, position;
};
// Indexed by pad ID less one. Pad 2 has its rectangle at 40, its width at 74, its row at 84 and
// its slot at 86.
constexpr PadPlace kPlaces[6] = {{32, 72, 80}, {40, 74, 84}, {48, 76, 88},
                                 {56, 78, 92}, {1158, 1166, 1168}, {3812, 3820, 3822}};
constexpr int kShownBits = 64, kDockedBits = 96;
// Kept in the same word as the shown bits, where the pads with IDs 1 to 6 use bits 0 to 5. Without
// it ApplyButtonPadPreferences ignores all the stored values.
constexpr std::uint16_t kPositionsStored = 0x4000;

std::uint16_t ReadU16(int position) {
  unsigned char b[2] = {};
  GetPreference(b, kPrefGeneral, position, 2);
  return GetU16(b);
}

void WriteU16(int position, std::uint16_t value) {
  unsigned char b[2];
  PutU16(b, value);
  SetPreference(b, kPrefGeneral, position, 2);
}

}  // namespace

void SaveButtonPadPreferences() {
  // Starts from the stored bits, so a standard pad that does not exist just now keeps what was
  // saved for it.
  std::uint16_t shown = ReadU16(kShownBits), docked = ReadU16(kDockedBits);
  for (int id = 1; id <= 6; ++id) {
    const ButtonPadRecord *pad = FindButtonPadById(static_cast<std::uint16_t>(id));
    if (!pad) continue;
    const PadPlace &p = kPlaces[id - 1];
    unsigned char rect[8];
    // Stored as top, left, bottom, right, while floatRect runs left, top, right, bottom.
    // ApplyButtonPadPreferences reads the stored order, so the two must change together.
    PutU16(rect, static_cast<std::uint16_t>(pad->floatRect[1]));
    PutU16(rect + 2, static_cast<std::uint16_t>(pad->floatRect[0]));
    PutU16(rect + 4, static_cast<std::uint16_t>(pad->floatRect[3]));
    PutU16(rect + 6, static_cast<std::uint16_t>(pad->floatRect[2]));
    SetPreference(rect, kPrefGeneral, p.rect, 8);
    // The buttons of the longest row the pad shows (what its width says after a sizing): a
    // count from the pixel width would take the separators of a row for one more button.
    WriteU16(p.width, static_cast<std::uint16_t>(std::max<int>(1, pad->width)));
    // A negative row or slot is stored as its 16-bit pattern, -1 as 65535, and turns negative
    // again through the int16_t casts on reading.
    WriteU16(p.position, static_cast<std::uint16_t>(pad->toolbarRow));
    WriteU16(p.position + 2, static_cast<std::uint16_t>(pad->toolbarSlot));
    const std::uint16_t bit = static_cast<std::uint16_t>(1u << (id - 1));
    shown = static_cast<std::uint16_t>(pad->shown ? shown | bit : shown & ~bit);
    docked = static_cast<std::uint16_t>(pad->docked ? docked | bit : docked & ~bit);
  }
  WriteU16(kShownBits, static_cast<std::uint16_t>(shown | kPositionsStored));
  WriteU16(kDockedBits, docked);
}

namespace {
bool g_dockedAtFirst = false;
}  // namespace

void SetStandardPadsDockedAtFirst(bool docked) { g_dockedAtFirst = docked; }

void ApplyButtonPadPreferences() {
  const std::uint16_t shownBits = ReadU16(kShownBits), dockedBits = ReadU16(kDockedBits);
  const bool stored = (shownBits & kPositionsStored) != 0;
  // The docked pads are first gathered by place and docked afterwards. Docking them in the order
  // of the pad list would let an early pad with a high row or slot be pulled into a place that
  // belongs to a later one.
  ButtonPadRecord *grid[kMaxToolbarRows][kMaxToolbarSlots] = {};
  for (int i = 0; i < CountButtonPads(); ++i) {
    ButtonPadRecord *pad = GetButtonPad(i);
    // Pads other than the six standard ones, and all pads when nothing was stored, show as their
    // definition says.
    int shown = pad->initialShow;
    if (stored && pad->id >= 1 && pad->id <= 6) {
      const PadPlace &p = kPlaces[pad->id - 1];
      unsigned char rect[8] = {};
      GetPreference(rect, kPrefGeneral, p.rect, 8);
      // Read as signed, so a position left of or above the origin comes back negative.
      const int top = static_cast<std::int16_t>(GetU16(rect)), left = static_cast<std::int16_t>(GetU16(rect + 2));
      const int width = static_cast<std::int16_t>(ReadU16(p.width));
      const std::uint16_t bit = static_cast<std::uint16_t>(1u << (pad->id - 1));
      RemoveDockedPad(pad);
      pad->docked = (dockedBits & bit) ? 1 : 0;
      pad->toolbarRow = static_cast<std::int16_t>(ReadU16(p.position));
      pad->toolbarSlot = static_cast<std::int16_t>(ReadU16(p.position + 2));
      shown = (shownBits & bit) ? 1 : 0;
      // Only the top left corner of the stored rectangle is used. A stored width of zero or less
      // keeps the pad's own.
      SetButtonPadWidth(pad->title, pad->id, width > 0 ? width : pad->width, left, top, -1, -1);
    }
    if (!stored && g_dockedAtFirst && pad->id >= 1 && pad->id <= 6) pad->docked = 1;
    pad->shown = static_cast<std::uint16_t>(shown);
    if (!shown || !pad->docked) continue;
    // DockButtonPad refuses a pad that is still in a row, so each one leaves its row before the
    // second pass.
    RemoveDockedPad(pad);
    int row = pad->toolbarRow, slot = pad->toolbarSlot;
    // A pad without any place goes to the first free slot of the top row.
    if (row < 0 && slot < 0) {
      row = 0;
      slot = 0;
      while (slot < kMaxToolbarSlots && grid[0][slot]) ++slot;
    }
    row = std::clamp(row, 0, kMaxToolbarRows - 1);
    slot = std::clamp(slot, 0, kMaxToolbarSlots - 1);
    while (slot < kMaxToolbarSlots && grid[row][slot]) ++slot;
    // Two pads stored at the same place do not displace each other: if both say row 0 slot 0, the
    // one later in the list takes slot 1.
    if (slot < kMaxToolbarSlots) grid[row][slot] = pad;
  }
  // Docked in row-major order, each at the place its row and slot come to.
  for (int r = 0; r < kMaxToolbarRows; ++r)
    for (int s = 0; s < kMaxToolbarSlots; ++s)
      if (ButtonPadRecord *pad = grid[r][s]) {
        // Set before docking, since without a point the pad goes to its remembered place. Gaps
        // close on the way: with pads in rows 0 and 3 only, the second finds row 3 empty and opens
        // row 1.
        pad->toolbarRow = static_cast<std::int16_t>(r);
        pad->toolbarSlot = static_cast<std::int16_t>(s);
        DockButtonPad(pad, kDock, nullptr);
      }
}

}  // namespace cv
