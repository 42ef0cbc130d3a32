// The matrix picker: its list of controls, validation, the popup window, keyboard and
// mouse navigation, scrolling and notification of the owner dialog.
#include "dialogs/controls/matrix_picker.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "dialogs/controls/colour_palette.h"
#include "foundation/linked_list.h"
#include "foundation/memory_handle.h"
#include "foundation/message_box.h"
#include "platform/framework/fw_input.h"
#include "dialogs/window_painting.h"

namespace cv {

namespace {

// Keeps drop-down matrices as heap records in one list, found by owner and control id. A record is
// copied from a descriptor, gets its popup window at the first toggle and then shows or hides that
// same window. Popup events enter through HandleMatrixPickerEvent and go on to the key, mouse,
// scroll and timer handlers, which change the selection with SelectMatrixCell and report it with
// NotifyMatrixOwner. Opening and closing go through ShowPopup, which keeps at most one popup open.
LinkedList g_controls{nullptr, nullptr};
MatrixControl *g_open = nullptr;   // the one open popup's control
// Last pointer position seen by MatrixMouseMove, shared between matrices. The start value lies far
// outside a popup, so the first real move is not taken for a repeat.
int g_lastX = -100000, g_lastY = -100000;

// A lastIndex of 0 or less counts as not given and becomes the last cell of the grid: 3 rows of 16
// give 47. The selection is checked second because its range depends on the corrected lastIndex.
void Validate(MatrixControl *c) {
  int cells = c->rows * c->columns;
  if (c->lastIndex <= 0 || c->lastIndex > cells) c->lastIndex = cells - 1;
  if (c->selected < 0 || c->selected > c->lastIndex) c->selected = 0;
}

int ShownRows(const MatrixControl *c) {
  return (c->flags & kMatrixScrollable) ? c->visibleRows : c->rows;
}

bool Inside(const MatrixControl *c, int x, int y) {
  int w, h;
  GetMatrixClientSize(c, &w, &h);
  return x - c->margin >= 0 && x - c->margin <= w && y - c->margin >= 0 && y - c->margin <= h;
}

// The window data is the control itself, so ToggleMatrixPopup must set it before the first event
// is sent.
int PopupProc(FwObject popup, FwEvent *event) {
  auto *control = static_cast<MatrixControl *>(GetWinData(popup));
  return HandleMatrixPickerEvent(popup, event, &control);
}

// Changes the open flag, the window and g_open together. A request for the state already held
// returns at once, so closing a closed popup has no effect.
void ShowPopup(MatrixControl *c, bool show) {
  bool open = (c->flags & kMatrixOpen) != 0;
  if (open == show) return;
  if (show) {
    // The other popup is closed before g_open is overwritten; otherwise it would stay on screen
    // with nothing pointing to it.
    if (g_open && g_open != c) ShowPopup(g_open, false);
    c->flags |= kMatrixOpen;
    c->flags &= ~kMatrixTracking;
    if (c->popup) ShowWin(c->popup, 1);
    // What a user clicks next in the dialog: the cells that dropped down.
    if (c->popup) SetFwDropDown(c->owner, c->popup);
    g_open = c;
  } else {
    c->flags &= ~(kMatrixOpen | kMatrixTracking);
    if (c->popup) ShowWin(c->popup, 0);
    // The owner's drop-down entry is cleared only while it still names this popup, so an entry set
    // for another window survives.
    if (GetFwDropDown(c->owner) == c->popup) SetFwDropDown(c->owner, 0);
    if (g_open == c) g_open = nullptr;
  }
}

void SelectRowColumn(MatrixControl *c, int row, int column) {
  SelectMatrixCell(c, row * c->columns + column);
}

void ScrollToRow(MatrixControl *c, int firstRow) {
  // Caps the first row so that the last page stays full: 20 rows with 8 visible allow at most 12.
  // When all rows fit, the cap is 0.
  int maxFirst = std::max(0, c->rows - c->visibleRows);
  firstRow = std::clamp(firstRow, 0, maxFirst);
  // ScrollMatrixRows subtracts its argument, so going from row 2 to row 5 passes 2 - 5 = -3.
  ScrollMatrixRows(c, c->firstVisible - firstRow);
}

}  // namespace

// ---- Descriptors ----------------------------------------------------------------------------

void FreeMatrixCodeList(MatrixControl *d) {
  if (!d) return;
  std::free(d->codes);
  d->codes = nullptr;
  d->codeCount = 0;
}

// Only wipes the fields. A code list owned by the descriptor must be released with
// FreeMatrixCodeList first, or its block is lost.
void ClearMatrixDescriptor(MatrixControl *d) {
  if (d) std::memset(d, 0, sizeof *d);
}

// Gives dst its own code list but the same picture handle as src. A list dst held before is
// overwritten, not freed.
bool CopyMatrixDescriptor(MatrixControl *dst, const MatrixControl *src) {
  if (!dst || !src) return false;
  *dst = *src;
  // The struct copy also took over the list link and the code pointer. Both are cleared, since a
  // shared code list would be freed twice.
  dst->next = nullptr;
  dst->codes = nullptr;
  if (src->codes && src->codeCount > 0) {
    std::size_t n = sizeof(std::int16_t) * static_cast<std::size_t>(src->codeCount);
    dst->codes = static_cast<std::int16_t *>(std::malloc(n));
    if (!dst->codes) {
      dst->codeCount = 0;
      return false;
    }
    std::memcpy(dst->codes, src->codes, n);
  }
  return true;
}

// ---- The list -----------------------------------------------------------------------------------

std::int16_t CreateMatrixControl(const MatrixControl *descriptor) {
  // Owner and control id form the key of the list, so a second control with the same pair is
  // refused.
  if (!descriptor || FindMatrixControl(descriptor->owner, descriptor->controlId)) return 0;
  MatrixControl *c = nullptr;
  if (!falloc2(sizeof(MatrixControl), &c, nullptr)) return 0;
  if (!CopyMatrixDescriptor(c, descriptor)) {
    ffree2(&c);
    return 0;
  }
  Validate(c);
  // Scrolling is kept only with at least one visible row and no margin; otherwise the popup is
  // sized for all rows.
  if (c->visibleRows < 1 || c->margin != 0) c->flags &= ~kMatrixScrollable;
  c->popup = 0;
  c->firstVisible = 0;
  c->flags &= ~(kMatrixDestroying | kMatrixOpen);
  ListAdd(&g_controls, &c, 0);
  return 1;
}

MatrixControl *FindMatrixControl(FwObject owner, int id) {
  for (ListNode *n = g_controls.first; n; n = n->next) {
    // The list node is the start of the record itself, so this cast depends on the list link
    // staying at the front of MatrixControl.
    auto *c = reinterpret_cast<MatrixControl *>(n);
    if (c->owner == owner && c->controlId == id) return c;
  }
  return nullptr;
}

std::int32_t GetMatrixSelection(FwObject owner, int id) {
  MatrixControl *c = FindMatrixControl(owner, id);
  return c ? c->selected : -1;
}

int IsMatrixPopupOpen(FwObject owner, int id) {
  MatrixControl *c = FindMatrixControl(owner, id);
  return c && (c->flags & kMatrixOpen) ? 1 : 0;
}

std::int16_t UpdateMatrixControl(const MatrixUpdate *u, std::uint32_t mask) {
  if (!u) return 0;
  MatrixControl *c = FindMatrixControl(u->owner, u->controlId);
  if (!c) return 0;
  if (mask & kMatrixSetErase) c->eraseColour = u->eraseColour;
  if (mask & kMatrixSetPicture) {
    // An owned picture is destroyed when it is replaced, but not when the update passes the same
    // handle again, which would leave the control with a dead picture.
    if ((c->flags & kMatrixOwnsPicture) && c->picture && c->picture != u->picture)
      DestroyDialogBitmap(c->picture);
    c->picture = u->picture;
  }
  if (mask & kMatrixSetRows) c->rows = u->rows;
  if (mask & kMatrixSetColumns) c->columns = u->columns;
  if (mask & kMatrixSetCellWidth) c->cellWidth = u->cellWidth;
  if (mask & kMatrixSetCellHeight) c->cellHeight = u->cellHeight;
  if (mask & kMatrixSetMargin) c->margin = u->margin;
  if (mask & kMatrixSetLastIndex) c->lastIndex = u->lastIndex;
  if (mask & kMatrixSetFrameWidth) c->frameWidth = u->frameWidth;
  if (mask & kMatrixSetSelected) c->selected = u->selected;
  if (mask & kMatrixSetVisibleRows) c->visibleRows = u->visibleRows;
  // Runs after all masked fields are in, because rows, columns, lastIndex and selected are checked
  // against each other.
  Validate(c);
  if (c->popup) {
    // The rectangle is computed from a zero anchor just for its width and height; the popup keeps
    // its current top left corner.
    int zero[4] = {0, 0, 0, 0}, r[4];
    ComputeMatrixPopupRect(c, zero, r);
    int own[4];
    GetWinOuterRect(c->popup, own);
    MoveWin(c->popup, own[0], own[1], own[0] + r[2] - r[0], own[1] + r[3] - r[1]);
  }
  return 1;
}

// Switches controls showing oldPicture to the new one and takes the selection again from the
// colour control's current index. An index outside the cells leaves the selection alone. The old
// picture is not destroyed here.
void ReplaceMatrixBitmap(BitmapHandle newPicture, BitmapHandle oldPicture) {
  for (ListNode *n = g_controls.first; n; n = n->next) {
    auto *c = reinterpret_cast<MatrixControl *>(n);
    if (c->picture != oldPicture) continue;
    c->picture = newPicture;
    int index = CurrentColourIndexOfControl(c->owner, c->controlId);
    if (index >= 0 && index <= c->lastIndex) c->selected = index;
  }
}

void DestroyMatrixControl(FwObject owner, int id) {
  MatrixControl *c = FindMatrixControl(owner, id);
  if (!c || (c->flags & kMatrixDestroying)) return;
  // Set before the window goes, so a nested call for the same control during the teardown returns
  // at the check above.
  c->flags |= kMatrixDestroying;
  if (g_open == c) g_open = nullptr;
  if (c->popup) {
    FwObject popup = c->popup;
    // Cleared before the window is destroyed, so code that runs meanwhile finds no popup in the
    // record.
    c->popup = 0;
    ReleaseWinText(popup);
    DestroyFwObject(popup);
  }
  // The record leaves the list before its memory is freed, so no later lookup can reach it.
  ListRemove(&g_controls, &c);
  if ((c->flags & kMatrixOwnsPicture) && c->picture) DestroyDialogBitmap(c->picture);
  FreeMatrixCodeList(c);
  ffree2(&c);
}

// ---- The popup ------------------------------------------------------------------------------

void GetMatrixClientSize(const MatrixControl *c, int *width, int *height) {
  // Each cell brings one frame line and one more closes the grid: 16 columns of 15 pixels with
  // frame 1 and margin 0 give 16 * 16 + 1 = 257.
  int w = (c->cellWidth + c->frameWidth) * c->columns + 2 * c->margin + c->frameWidth;
  int h = (c->cellHeight + c->frameWidth) * ShownRows(c) + 2 * c->margin + c->frameWidth;
  if (width) *width = w;
  if (height) *height = h;
}

void ComputeMatrixPopupRect(const MatrixControl *c, const int rect[4], int out[4]) {
  int w, h;
  GetMatrixClientSize(c, &w, &h);
  // The scroll bar widens the window only; GetMatrixClientSize leaves it out, so hit tests cover
  // just the cells.
  if (c->flags & kMatrixScrollable) w += static_cast<int>(GetScrollBarSize(1));
  int screenH = static_cast<int>(GetWinAttr(kFwApplication, kFwAttrScreenHeight));
  if (screenH <= 0) screenH = 1080;
  out[0] = rect[0] + 1;
  out[1] = rect[3];
  out[2] = out[0] + w;
  out[3] = out[1] + h;
  // Flips the popup above the button when it would pass the bottom of the screen and fits above.
  // With a screen height of 1080, a button from 1000 to 1024 and a popup 200 high, 1224 is too
  // low, so it spans 800 to 1000.
  if (out[3] > screenH && rect[1] - h >= 0) {
    out[1] = rect[1] - h;
    out[3] = rect[1];
  }
}

std::int16_t ToggleMatrixPopup(FwObject owner, int id) {
  MatrixControl *c = FindMatrixControl(owner, id);
  if (!c) return 0;
  if (c->flags & kMatrixOpen) {
    ShowPopup(c, false);
    return 1;
  }
  int rect[4];
  FwObject button = GetDlgCtl(owner, id);
  GetWinOuterRect(button, rect);
  int origin[2] = {0, 0};
  // The owner's origin, translated to window 0, is added to the button's rectangle: origin[0] to
  // the horizontal entries 0 and 2, origin[1] to the vertical entries 1 and 3.
  TranslateWinPoints(owner, 0, origin, 1);
  for (int i = 0; i < 4; ++i) rect[i] += origin[i % 2];
  int r[4];
  ComputeMatrixPopupRect(c, rect, r);
  if (!c->popup) {
    FwObject popup = CreateFwObject(kFwKindWindow, GetWinAttr(kFwApplication, kFwAttrFrame));
    if (!popup) return 0;
    SetWinAttr(popup, kFwAttrWindowType, kWindowTypeMatrixPicker);
    // Data and event procedure must be in place before the create event below, since PopupProc
    // reads the control from the window data.
    SetWinData(popup, c);
    SetWinEventProc(popup, PopupProc);
    c->popup = popup;
    FwEvent create{kFwEventCreate, 0, 0, 0};
    SendWinEvent(popup, &create);
  }
  MoveWin(c->popup, r[0], r[1], r[2], r[3]);
  // The selection may lie outside the shown rows, so its row is brought into view before the popup
  // appears. With rows 0 to 7 shown and the selection in row 10, the first row becomes 10 - 8 + 1
  // = 3.
  if (c->flags & kMatrixScrollable) {
    int row = c->selected / std::max(1, c->columns);
    if (row >= c->firstVisible + c->visibleRows) ScrollToRow(c, row - c->visibleRows + 1);
    else if (row < c->firstVisible) ScrollToRow(c, row);
  }
  ShowPopup(c, true);
  return 1;
}

void CloseMatrixPopup(FwObject owner, int id) {
  if (MatrixControl *c = FindMatrixControl(owner, id)) ShowPopup(c, false);
}

void CloseOpenMatrixPopup() {
  if (g_open) ShowPopup(g_open, false);
}

void CloseMatrixPopupOfWindow(FwObject dialog) {
  if (g_open && g_open->owner == dialog) ShowPopup(g_open, false);
}

int GetOpenMatrixPopupCount() { return g_open ? 1 : 0; }

// ---- Selection --------------------------------------------------------------------------------

void SelectMatrixCell(MatrixControl *c, int index) {
  // An index outside 0 to lastIndex is ignored rather than clamped, and choosing the current cell
  // again does not scroll.
  if (!c || index < 0 || index > c->lastIndex || index == c->selected) return;
  c->selected = index;
  if (c->flags & kMatrixScrollable) {
    int row = index / std::max(1, c->columns);
    // Scrolls just far enough to make the row the last one shown. With first row 2, 5 visible and
    // row 9, the argument is 2 + 5 - 9 - 1 = -3, and rows 5 to 9 show.
    if (row >= c->firstVisible + c->visibleRows)
      ScrollMatrixRows(c, c->firstVisible + c->visibleRows - row - 1);
    else if (row < c->firstVisible)
      ScrollMatrixRows(c, c->firstVisible - row);
  }
}

void MatrixCellOfIndex(const MatrixControl *c, int index, std::int16_t *row, std::int16_t *column) {
  int cols = std::max(1, c->columns);
  if (row) *row = static_cast<std::int16_t>(index / cols);
  if (column) *column = static_cast<std::int16_t>(index % cols);
}

void NotifyMatrixOwner(MatrixControl *c) {
  if (!c) return;
  // With this flag the owner hears nothing while the popup is open. Callers that finish a choice
  // therefore close first and notify afterwards; the reverse order would lose the notification.
  if ((c->flags & kMatrixNotifyAfterClose) && (c->flags & kMatrixOpen)) return;
  FwEvent e{kFwEventCommand, static_cast<std::int16_t>(c->controlId), kFwNotifyClicked, 0};
  SendWinEvent(c->owner, &e);
}

void PickMatrixCell(FwObject owner, int id, int index) {
  MatrixControl *c = FindMatrixControl(owner, id);
  if (!c) return;
  SelectMatrixCell(c, index);
  ShowPopup(c, false);
  NotifyMatrixOwner(c);
}

// Positive counts move towards the first row, negative ones towards the last. Only the lower end
// is limited here; ScrollToRow adds the upper limit.
void ScrollMatrixRows(MatrixControl *c, int rows) {
  if (!c) return;
  c->firstVisible -= rows;
  if (c->firstVisible < 0) c->firstVisible = 0;
}

void ScrollMatrixBar(MatrixControl *c, int action, int position) {
  if (!c) return;
  int fv = c->firstVisible, vr = c->visibleRows, rows = c->rows;
  int target = fv;
  switch (action) {
    case 1: target = std::max(fv - 1, 0); break;
    case 2: target = std::min(fv + 1, rows - vr); break;
    // Actions 3 and 4 move by one row less than a page, so one row stays in view. With 20 rows, 8
    // visible and first row 0, action 4 goes to row 7.
    case 3: target = std::max(fv - vr + 1, 0); break;
    case 4: target = fv + vr - 1 < rows - vr ? fv + vr - 1 : rows - vr; break;
    case 5:
    case 6: target = position; break;
    default: return;
  }
  // With fewer rows than visible ones, rows - vr is negative, so the target is brought back to 0.
  if (target < 0) target = 0;
  ScrollMatrixRows(c, fv - target);
}

// ---- Keys and mouse --------------------------------------------------------------------------

void HandleMatrixKey(FwObject, int key, int modifier1, int modifier2, MatrixControl **pc) {
  MatrixControl *c = pc ? *pc : nullptr;
  if (!c) return;
  // Without kMatrixNotifyAfterClose the keys also work on a closed matrix and change its selection
  // directly.
  if (modifier1 || modifier2 ||
      ((c->flags & kMatrixNotifyAfterClose) && !(c->flags & kMatrixOpen))) {
    SoundBeep();
    return;
  }
  int cols = std::max(1, c->columns);
  int r = c->selected / cols, col = c->selected % cols;
  bool scrollable = (c->flags & kMatrixScrollable) != 0;
  auto indexOf = [&](int row, int column) { return row * cols + column; };
  switch (key) {
    case kFwKeyUp:
      if (r <= 0) return;
      SelectRowColumn(c, r - 1, col);
      break;
    case kFwKeyDown:
      // Tested against lastIndex because the last row may be partly filled: with 16 columns and
      // lastIndex 40, Down from cell 30 would reach 46 and is dropped without a notification.
      if (indexOf(r + 1, col) > c->lastIndex) return;
      SelectRowColumn(c, r + 1, col);
      break;
    case kFwKeyRight:
      if (col + 1 >= cols || indexOf(r, col + 1) > c->lastIndex) return;
      SelectRowColumn(c, r, col + 1);
      break;
    case kFwKeyLeft:
      if (col <= 0) return;
      SelectRowColumn(c, r, col - 1);
      break;
    case kFwKeyPageUp: {
      if (!scrollable) return;
      // The first press goes to the top shown row, the next one a page less one row further. With
      // first row 10 and 8 visible, row 13 goes to 10 and then to 3.
      int t = r != c->firstVisible ? c->firstVisible
                                   : std::max(0, c->firstVisible - c->visibleRows + 1);
      ScrollToRow(c, t);
      SelectMatrixCell(c, std::min(indexOf(t, col), c->lastIndex));
      break;
    }
    case kFwKeyPageDown: {
      if (!scrollable) return;
      int lastVisible = c->firstVisible + c->visibleRows - 1;
      // Mirrors Page Up: with rows 0 to 7 of 20 shown, row 2 goes to 7 and then to 14, which
      // becomes the last row shown.
      int t = r != lastVisible ? lastVisible : std::min(r + c->visibleRows - 1, c->rows - 1);
      t = std::min(t, c->rows - 1);
      ScrollToRow(c, t - c->visibleRows + 1);
      // The same column may not exist in a partly filled last row, so the target falls back to the
      // last cell.
      SelectMatrixCell(c, std::min(indexOf(t, col), c->lastIndex));
      break;
    }
    case kFwKeyHome:
      if (scrollable) ScrollToRow(c, 0);
      SelectMatrixCell(c, 0);
      break;
    case kFwKeyEnd:
      if (scrollable) ScrollToRow(c, c->rows - c->visibleRows);
      SelectMatrixCell(c, c->lastIndex);
      break;
    case kFwKeyEnter:
      // Closing comes before the shared notification at the end, so Enter reports the choice even
      // with kMatrixNotifyAfterClose.
      ShowPopup(c, false);
      break;
    case kFwKeyEsc:
      // Returns without notifying the owner. The selection is not set back to what it was when the
      // popup opened.
      ShowPopup(c, false);
      return;
    default:
      SoundBeep();
      return;
  }
  NotifyMatrixOwner(c);
}

void MatrixMouseDown(MatrixControl **pc, int x, int y, int modifiers) {
  MatrixControl *c = pc ? *pc : nullptr;
  if (!c) return;
  if (!Inside(c, x, y)) {
    ShowPopup(c, false);
    return;
  }
  c->flags |= kMatrixTracking;
  // With a modifier held the press selects nothing, but tracking is already on, so the release
  // still closes the popup.
  if (modifiers & (kFwModCtrl | kFwModShift | kFwModAlt)) return;
  int row = (y - c->margin) / (c->cellHeight + c->frameWidth) + c->firstVisible;
  int column = (x - c->margin) / (c->cellWidth + c->frameWidth);
  // Inside also accepts points on the closing frame line. With 16 columns of 15 pixels, frame 1
  // and no margin, x = 256 gives column 16, which would otherwise count as the first cell of the
  // next row.
  if (row < c->rows && column < c->columns) {
    SelectMatrixCell(c, row * c->columns + column);
    NotifyMatrixOwner(c);
  }
}

void MatrixMouseUp(MatrixControl **pc, int x, int y) {
  MatrixControl *c = pc ? *pc : nullptr;
  // Opening clears the tracking flag, so a release before the pointer has been over the cells
  // leaves the popup open. Once tracking is on, a release outside closes it without notifying.
  if (!c || !(c->flags & kMatrixTracking)) return;
  bool inside = Inside(c, x, y);
  ShowPopup(c, false);
  if (inside) NotifyMatrixOwner(c);
}

void MatrixMouseMove(MatrixControl **pc, int x, int y, int buttonDown) {
  MatrixControl *c = pc ? *pc : nullptr;
  // A repeated move at the same position is dropped, so it does not notify the owner again.
  if (!c || (x == g_lastX && y == g_lastY)) return;
  g_lastX = x;
  g_lastY = y;
  bool inside = Inside(c, x, y);
  if (!(c->flags & kMatrixTracking) && inside) c->flags |= kMatrixTracking;
  if (buttonDown && inside) {
    int row = (y - c->margin) / (c->cellHeight + c->frameWidth) + c->firstVisible;
    int column = (x - c->margin) / (c->cellWidth + c->frameWidth);
    if (row < c->rows && column < c->columns) {
      SelectMatrixCell(c, row * c->columns + column);
      NotifyMatrixOwner(c);
    }
  }
}

// Keeps a drag going while the pointer rests above or below the cells: each step moves the
// selection one row in the same column. A pointer level with the cells is left to MatrixMouseMove.
void MatrixTimerStep(MatrixControl *c, int pointerY, int buttonDown) {
  if (!c || !(c->flags & kMatrixOpen)) return;
  if (!(c->flags & kMatrixTracking) || !buttonDown) return;
  int w, h;
  GetMatrixClientSize(c, &w, &h);
  if (pointerY < 0) {
    if (c->selected - c->columns >= 0) {
      SelectMatrixCell(c, c->selected - c->columns);
      NotifyMatrixOwner(c);
    }
  } else if (pointerY > h) {
    int next = c->selected + c->columns;
    if (next <= c->lastIndex) {
      SelectMatrixCell(c, next);
      NotifyMatrixOwner(c);
    } else if (c->firstVisible < c->rows - c->visibleRows) {
      // No cell lies below in this column, but rows are still hidden, so only the view moves down
      // by one row.
      ScrollMatrixRows(c, -1);
    }
  }
}

int HandleMatrixPickerEvent(FwObject popup, FwEvent *event, MatrixControl **pc) {
  MatrixControl *c = pc ? *pc : nullptr;
  if (!c) {
    ShowErrorMessage("%s", "NULL HANDLE to CVMatrixMain");
    return 0;
  }
  switch (event->code) {
    case kFwEventCreate:
      c->popup = popup;
      c->flags &= ~(kMatrixTracking | kMatrixDestroying);
      break;
    case kMatrixEventActivate:
      if (event->param == 0) ShowPopup(c, false);
      break;
    // The pointer's events carry the framework's input bits (fw_input.h); the cells are
    // the left button's.
    case kMatrixEventPress: {
      if (((event->param >> kFwInputButtonShift) & 3) != kFwButtonLeft) break;
      const int held = event->param;
      // Presses carry input bits while MatrixMouseDown tests the kFwMod flags, so the held keys
      // are translated first.
      const int modifiers = ((held & kFwInputCtrl) ? kFwModCtrl : 0) | ((held & kFwInputShift) ? kFwModShift : 0) |
                            ((held & kFwInputAlt) ? kFwModAlt : 0);
      MatrixMouseDown(pc, static_cast<int>(event->a), static_cast<int>(event->b), modifiers);
      break;
    }
    case kMatrixEventRelease:
      if (((event->param >> kFwInputButtonShift) & 3) != kFwButtonLeft) break;
      MatrixMouseUp(pc, static_cast<int>(event->a), static_cast<int>(event->b));
      break;
    case kMatrixEventMove:
      MatrixMouseMove(pc, static_cast<int>(event->a), static_cast<int>(event->b),
                      (event->param & kFwInputHeld) != 0);
      break;
    case kFwEventKey:
      // Ctrl goes in as the first modifier and Shift or Alt as the second; either one makes
      // HandleMatrixKey beep and ignore the key.
      HandleMatrixKey(popup, event->param, static_cast<int>(event->a & kFwModCtrl),
                      static_cast<int>(event->a & (kFwModShift | kFwModAlt)), pc);
      break;
    case kMatrixEventScroll:
      ScrollMatrixBar(c, event->param, static_cast<int>(event->a));
      break;
    case kMatrixEventTimer:
      MatrixTimerStep(c, static_cast<int>(event->b), (event->param & kMatrixButtonDown) != 0);
      break;
    default:
      break;
  }
  return 0;
}

}  // namespace cv
