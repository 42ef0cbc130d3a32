// The "CorvanePopupMenu" control. Its items live in a popup menu of its own; the combo-box
// messages fill and read that menu, and a click opens it. An item's id is the item count
// when it was added, and the current selection is the id of the item last chosen: it
// outlives an emptied menu, as a dialog that refills the control expects.
#include "app/popup_menu_control.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "dialogs/dialog_controls.h"
#include "dialogs/dialog_drawing.h"
#include "foundation/message_box.h"
#include "foundation/res_string.h"
#include "dialogs/window_placement.h"
#include "foundation/message_ids.h"
#include "platform/framework/framework_app.h"

namespace cv {

namespace {

constexpr int kMostTextCopied = 256;   // an item's text read back
constexpr int kMostTextPainted = 100;  // the control's own text painted
constexpr unsigned kCtlMsgAnswerOne = 176;

struct MenuItem {
  int id;
  std::string text;
  bool columnBreak;
};

struct PopupMenu {
  std::vector<MenuItem> items;
  bool open = false;
  int x = 0, y = 0;
};

struct PopupMenuState {
  std::int32_t currentSelection = -1;
  PopupMenu *menu = nullptr;
};

int g_itemsPerColumn = 0;
bool g_classesTried = false;
int g_classesUsable = 0;

PopupMenuState *StateOf(FwObject control) { return static_cast<PopupMenuState *>(GetWinData(control)); }

int ItemCount(const PopupMenuState *s) { return s && s->menu ? static_cast<int>(s->menu->items.size()) : 0; }

// A position carried in a message's word: -1 and anything past the items are no position.
bool ValidPosition(const PopupMenuState *s, std::uintptr_t wParam, int *position) {
  const auto signedPosition = static_cast<std::intptr_t>(wParam);
  if (!s || !s->menu || signedPosition < 0 || signedPosition >= ItemCount(s)) return false;
  *position = static_cast<int>(signedPosition);
  return true;
}

void ComputeItemsPerColumn() {
  auto low16 = [](std::intptr_t v) { return static_cast<int>(static_cast<std::int16_t>(v & 0xffff)); };
  int ascent = 0, descent = 0, leading = 0;
  GetDialogFontMetrics(&ascent, &descent, &leading);
  g_itemsPerColumn = ComputePopupMenuItemsPerColumn(low16(GetWinAttr(kFwApplication, kFwAttrScreenHeight)),
                                                    kCaptionHeight, ascent + descent, leading);
}

void NotifyParent(FwObject control) {
  const int id = GetDlgCtlId(control);
  // The frame remembers the last selection change for CheckComboSelChanged.
  NoteComboSelChange(id);
  FwEvent e{kFwEventCommand, static_cast<std::int16_t>(id), kFwNotifySelChange, 0};
  SendWinEvent(GetWinParent(control), &e);
}

std::intptr_t AddItem(PopupMenuState *s, std::intptr_t before, const char *text) {
  if (!s || !s->menu) return -1;
  const int count = ItemCount(s);
  if (before < -1 || before > count) return -1;
  MenuItem item{count, text ? text : "", false};
  if (before == -1) {
    // A new column each time a column is full; the first item never starts one.
    item.columnBreak = count > 0 && g_itemsPerColumn > 0 && count % g_itemsPerColumn == 0;
    s->menu->items.push_back(item);
  } else {
    s->menu->items.insert(s->menu->items.begin() + before, item);
  }
  return count;
}

void OpenMenu(FwObject control, PopupMenuState *s) {
  if (!s || !s->menu) return;
  int r[4] = {0, 0, 0, 0};
  GetWinOuterRect(control, r);
  // At the control's left edge, 2 pixels above its bottom, in screen coordinates.
  int p[2] = {0, (r[3] - r[1]) - 2};
  TranslateWinPoints(control, 0, p, 1);
  s->menu->open = true;
  s->menu->x = p[0];
  s->menu->y = p[1];
}

std::intptr_t Choose(FwObject control, PopupMenuState *s, std::uintptr_t wParam) {
  if (!s || !s->menu || !s->menu->open) return 0;
  s->menu->open = false;
  int position = 0;
  if (!ValidPosition(s, wParam, &position)) return 0;  // dismissed: nothing chosen
  // The menu's command reaches the control as a command without a control handle.
  return PopupMenuCtlProc(control, kFwCtlMsgCommand, static_cast<std::uintptr_t>(s->menu->items[position].id), 0);
}

int DialogTextWidth(const char *text, int length) { return MeasureDialogText(text, length); }

}  // namespace

int ComputePopupMenuItemsPerColumn(int screenHeight, int captionHeight, int fontHeight, int externalLeading) {
  const int row = fontHeight + externalLeading + 2;
  const int rows = row > 0 ? (screenHeight - 2 * captionHeight) / row : 0;
  // A screen too small for one row still holds a column of one item.
  return std::max(1, rows);
}

int GetPopupMenuItemsPerColumn() { return g_itemsPerColumn; }
void SetPopupMenuItemsPerColumn(int items) { g_itemsPerColumn = std::max(0, items); }

std::string FitPopupMenuText(const std::string &text, int available, int (*width)(const char *, int)) {
  std::string shown = text.substr(0, kMostTextPainted);
  if (!width) return shown;
  if (width(shown.data(), static_cast<int>(shown.size())) <= available) return shown;
  const int dots = width("...", 3);
  if (dots > available) return std::string();
  while (!shown.empty() && width(shown.data(), static_cast<int>(shown.size())) > available - dots) shown.pop_back();
  return shown + "...";
}

void PaintPopupMenuControl(FwObject control, DrawSurface *surface) {
  if (!surface) return;
  int outer[4] = {0, 0, 0, 0};
  GetWinOuterRect(control, outer);
  const DrawRect r{0, 0, outer[2] - outer[0] - 2, outer[3] - outer[1] - 2};
  const PenStyle pen = SolidPen(GetInterfaceColour(20));
  const BrushStyle brush = SolidBrush(GetInterfaceColour(15));  // the button face behind the control
  DrawRectangle(surface, r, &pen, &brush);
  // The two-pixel shadow below and to the right.
  DrawLine(surface, r.left + 2, r.bottom, r.right + 2, r.bottom, pen);
  DrawLine(surface, r.left + 2, r.bottom + 1, r.right + 2, r.bottom + 1, pen);
  DrawLine(surface, r.right, r.top + 2, r.right, r.bottom + 2, pen);
  DrawLine(surface, r.right + 1, r.top + 2, r.right + 1, r.bottom + 2, pen);
  // The arrow: six rows, each one pixel lower and two shorter, centred in the inner height.
  const int inner = (r.bottom - r.top) - 4;
  const int arrowTop = r.top + 2 + (inner - 6) / 2;
  for (int row = 0; row < 6; ++row)
    DrawLine(surface, r.right - 18 + row, arrowTop + row, r.right - 8 - row, arrowTop + row, pen);
  char text[kMostTextPainted + 1] = {};
  GetWinText(control, text, sizeof text);
  const std::string shown = FitPopupMenuText(text, r.right - 26 - r.left - 8, DialogTextWidth);
  if (shown.empty()) return;
  int ascent = 0, descent = 0, leading = 0;
  GetDialogFontMetrics(&ascent, &descent, &leading);
  const int top = r.top + 2 + (inner - (ascent + descent)) / 2;
  DrawDialogText(surface, r.left + 8, top + ascent, shown.data(), static_cast<int>(shown.size()), nullptr, 0x000000);
}

std::intptr_t PopupMenuCtlProc(FwObject control, unsigned message, std::uintptr_t wParam, std::intptr_t lParam) {
  PopupMenuState *s = StateOf(control);
  switch (message) {
    case kFwCtlMsgCreate: {
      auto *state = new (std::nothrow) PopupMenuState;
      if (!state) return -1;
      state->menu = new (std::nothrow) PopupMenu;
      if (!state->menu) {
        delete state;
        return -1;
      }
      SetWinData(control, state);
      if (g_itemsPerColumn == 0) ComputeItemsPerColumn();
      return 0;
    }
    case kFwCtlMsgDestroy:
      if (s) {
        delete s->menu;
        delete s;
        SetWinData(control, nullptr);
      }
      return 0;
    case kFwCtlMsgSetText:
      return 0;  // the control keeps the text it was created with
    case kFwCtlMsgPaint:
      PaintPopupMenuControl(control, reinterpret_cast<DrawSurface *>(lParam));
      return 0;
    case kCtlMsgAnswerOne:
      return 1;
    case kFwCtlMsgCommand:
      if (lParam != 0 || !s) return 0;  // only the menu's own commands
      s->currentSelection = static_cast<std::int32_t>(wParam & 0xffff);
      NotifyParent(control);
      return 0;
    case kFwCtlMsgAddString:
      return AddItem(s, -1, reinterpret_cast<const char *>(lParam));
    case kFwCtlMsgInsertString: {
      // Before a position; -1 (no position) adds at the end without starting a column.
      const auto before = static_cast<std::intptr_t>(wParam);
      return AddItem(s, before == -1 ? ItemCount(s) : before, reinterpret_cast<const char *>(lParam));
    }
    case kFwCtlMsgDeleteString: {
      int position = 0;
      if (!ValidPosition(s, wParam, &position)) return -1;
      s->menu->items.erase(s->menu->items.begin() + position);
      return ItemCount(s);
    }
    case kFwCtlMsgGetCount:
      return ItemCount(s);
    case kFwCtlMsgGetCurSel:
      return s ? s->currentSelection : -1;
    case kFwCtlMsgGetLbText:
    case kFwCtlMsgGetLbTextLen: {
      int position = 0;
      if (!ValidPosition(s, wParam, &position)) return -1;
      const std::string &text = s->menu->items[position].text;
      if (message == kFwCtlMsgGetLbTextLen) return static_cast<std::intptr_t>(text.size());
      auto *out = reinterpret_cast<char *>(lParam);
      if (!out) return -1;
      const std::size_t n = std::min<std::size_t>(text.size(), kMostTextCopied);
      std::memcpy(out, text.data(), n);
      out[n] = 0;
      return static_cast<std::intptr_t>(n);
    }
    case kFwCtlMsgResetContent: {
      if (!s) return -1;
      auto *fresh = new (std::nothrow) PopupMenu;
      if (!fresh) return -1;
      delete s->menu;
      s->menu = fresh;
      return 1;  // the current selection stays
    }
    case kFwCtlMsgSetCurSel: {
      // A dialog setting the control's value: the item at that position becomes the
      // current selection (no notification, as for a combo box); -1 clears it.
      if (!s) return -1;
      int position = 0;
      if (!ValidPosition(s, wParam, &position)) {
        s->currentSelection = -1;
        return -1;
      }
      s->currentSelection = s->menu->items[position].id;
      return position;
    }
    case kFwCtlMsgLButtonDown:
      OpenMenu(control, s);
      return 0;
    case kFwCtlMsgMenuChoice:
      return Choose(control, s, wParam);
    default:
      return FwDefControlProc(control, message, wParam, lParam);
  }
}

std::vector<PopupMenuItemView> GetPopupMenuItems(FwObject control) {
  std::vector<PopupMenuItemView> out;
  const PopupMenuState *s = HasFwControlProc(control) ? StateOf(control) : nullptr;
  if (!s || !s->menu) return out;
  for (const MenuItem &i : s->menu->items) out.push_back({i.id, i.text, i.columnBreak});
  return out;
}

bool IsPopupMenuOpen(FwObject control, int *x, int *y) {
  const PopupMenuState *s = HasFwControlProc(control) ? StateOf(control) : nullptr;
  if (!s || !s->menu || !s->menu->open) return false;
  if (x) *x = s->menu->x;
  if (y) *y = s->menu->y;
  return true;
}

int RegisterOwnControlClasses() {
  if (g_classesTried) return g_classesUsable;
  g_classesTried = true;
  // A second instance shares the classes the first registered.
  if (GetWinAttr(kFwApplication, kFwAttrPreviousInstance) != 0) return g_classesUsable = 1;
  // "CVBitmapCtl" is drawn and worked by the dialog layer's bitmap buttons, a class the
  // framework knows; only the popup menu control needs a procedure of its own.
  if (!RegisterFwControlClass(kFwCtlPopupMenuControl, PopupMenuCtlProc)) {
    ShowMessage("%s", LoadResString(kMsgClassFailedPopup));
    return g_classesUsable = 0;
  }
  return g_classesUsable = 1;
}

}  // namespace cv
