// The windows of the ButtonPads: each pad's floating and docked window made with the pad,
// placed, titled and shown as its record says, and closed with it; the toolbar manager's
// strip that holds the docked windows; painting the buttons in their looks; pressing a
// button with the mouse; and sizing a floating pad by dragging its border, the outline
// snapping to whole buttons (a wanted width keeps the narrowest width of the same height,
// a wanted height the narrowest width that fits it) and the buttons wrapping to it.
#include "menus/button_pad_windows.h"

#include <algorithm>
#include <cstring>

#include "menus/button_images.h"
#include "menus/menu_records.h"
#include "dialogs/dialog_controls.h"
#include "dialogs/dialog_drawing.h"
#include "foundation/mbstring.h"
#include "foundation/res_string.h"
#include "platform/framework/fw_menus.h"
#include "platform/framework/fw_window_services.h"
#include "windows/tool_windows/status_bar.h"
#include "menus/toolbar_manager.h"
#include "menus/toolbars_dialog.h"
#include "dialogs/tooltip_window.h"
#include "windows/registry/window_registry.h"

namespace cv {

namespace {

constexpr int kManagerDefaultWidth = 640;
constexpr int kRightButton = 1;

// While the windows are made to follow a record, the events they send back (their size)
// are theirs, not the user's.
int g_syncing = 0;
FwObject g_manager = 0;

struct SyncGuard {
  SyncGuard() { ++g_syncing; }
  ~SyncGuard() { --g_syncing; }
  SyncGuard(const SyncGuard &) = delete;
  SyncGuard &operator=(const SyncGuard &) = delete;
};

// A press held on a button: the window and the button; the pad is looked up again at the
// release, since the command of another button may have destroyed it meanwhile.
struct Press {
  FwObject window = 0;
  int index = -1;
  bool off = false;  // the pointer has left the held button: it shows unpressed until back
};
Press g_press;

struct Sizing {
  int active = 0;
  FwObject window = 0;
  int hit = 0;
  int anchor = 0;
  int frame[4] = {};
  int savedCursor = 0;
};
Sizing g_sizing;

struct Drag {
  int active = 0;
  FwObject window = 0;     // the pad window the drag began on
  int zone[4] = {};        // the strip, and half a row below it while another row fits
  int start[4] = {};       // the window's rectangle when the drag began
  int dockedLook[2] = {};  // the sizes the outline takes in and out of the zone
  int floatLook[2] = {};
  int grab[2] = {};        // the pointer's offset from the outline's corner
  int frame[4] = {};       // the outline
  bool inZone = false;
  bool wasDocked = false;
};
Drag g_drag;

constexpr unsigned kTextSizingPad = 2132;
constexpr unsigned kTextIdle = 2133;

// The button whose status text the bar shows (-1: the idle text), and its window.
struct Hover {
  FwObject window = 0;
  int index = -1;
};
Hover g_hover;

// A button's help text is "status\ntooltip": the status part.
void ShowButtonStatus(const PadButtonRecord *b) {
  char status[128] = "";
  if (b) {
    strcpyn(status, b->helpText, sizeof status);
    if (char *cut = std::strstr(status, "\\n")) *cut = 0;
  }
  if (status[0]) SetStatusBarText(status);
  else SetStatusBarText(LoadResString(kTextIdle));
}

FwObject Frame() { return static_cast<FwObject>(GetWinAttr(kFwApplication, kFwAttrFrame)); }

// A window of the type that still carries the record (a closed window's id may be taken
// again by another window).
bool IsLiveWindowOf(FwObject window, int type, const void *record) {
  if (!window || !IsWindowInList(window)) return false;
  int t = 0;
  void *data = nullptr;
  GetWindowTypeAndData(window, &t, &data);
  return t == type && data == record;
}

void Rect(FwObject window, int r[4]) {
  r[0] = r[1] = r[2] = r[3] = 0;
  if (window && FwObjectExists(window)) GetWinOuterRect(window, r);
}

// A window made for the pads changes neither the window in front nor what the program
// asked of its next document window.
FwObject MakeWindow(AppWindowCreate *a) {
  const std::intptr_t noActivation = GetWinAttr(kFwApplication, kFwAttrNoActivation);
  const std::intptr_t style = GetNextDocumentStyle();
  const FwObject parent = GetNextDocumentParent();
  SetWinAttr(kFwApplication, kFwAttrNoActivation, 1);
  SetNextDocumentStyle(0);
  SetNextDocumentParent(0);
  const FwObject window = CreateAppWindow(a);
  SetWinAttr(kFwApplication, kFwAttrNoActivation, noActivation);
  SetNextDocumentStyle(style);
  SetNextDocumentParent(parent);
  if (window) {
    ShowWin(window, 0);
    EnableOffscreenDrawing(window);
  }
  return window;
}

FwObject EnsureManager() {
  if (IsLiveWindowOf(g_manager, kWinToolbarManager, nullptr)) return g_manager;
  SyncGuard guard;
  int frame[4];
  Rect(Frame(), frame);
  AppWindowCreate a;
  a.rect[2] = frame[2] > frame[0] ? frame[2] - frame[0] : kManagerDefaultWidth;
  a.rect[3] = ToolbarRowHeight() / 2 + 1;
  a.title = "toolbarMgr";
  a.kind = 2;
  a.document = 0;
  a.type = kWinToolbarManager;
  g_manager = MakeWindow(&a);
  return g_manager;
}

void SyncManager() {
  if (!EnsureManager()) return;
  int r[4];
  Rect(g_manager, r);
  const int height = GetToolbarManagerHeight();
  if (height > 0 && r[3] - r[1] != height) MoveAppWindow(g_manager, r[0], r[1], r[2] - r[0], height);
  const bool show = GetToolbarRowCount() > 0;
  if (IsAppWindowShown(g_manager) != show) ShowAppWindow(g_manager, show ? 1 : 0);
}

FwObject EnsureFloat(ButtonPadRecord *pad) {
  if (IsLiveWindowOf(pad->floatWindow, kWinButtonPad, pad)) return pad->floatWindow;
  AppWindowCreate a;
  std::memcpy(a.rect, pad->floatRect, sizeof a.rect);
  a.title = pad->title;
  a.kind = 7;
  a.document = 0;
  a.type = kWinButtonPad;
  a.typeRecord = pad;
  pad->floatWindow = MakeWindow(&a);
  return pad->floatWindow;
}

FwObject EnsureDocked(ButtonPadRecord *pad) {
  if (IsLiveWindowOf(pad->dockedWindow, kWinDockedButtonPad, pad)) return pad->dockedWindow;
  const FwObject manager = EnsureManager();
  if (!manager) return 0;
  AppWindowCreate a;
  std::memcpy(a.rect, pad->dockRect, sizeof a.rect);
  a.title = "toolbar";
  a.kind = 2;
  a.document = 0;
  a.parent = manager;
  a.type = kWinDockedButtonPad;
  a.typeRecord = pad;
  pad->dockedWindow = MakeWindow(&a);
  return pad->dockedWindow;
}

bool IsDockedInManager(const ButtonPadRecord *pad) {
  return pad->docked && GetDockedPad(pad->toolbarRow, pad->toolbarSlot) == pad;
}

// Places a window at a rectangle and shows or hides it; a new size gets a new bitmap and
// a repaint.
void Follow(FwObject window, const int rect[4], bool show) {
  int r[4];
  Rect(window, r);
  if (std::memcmp(r, rect, sizeof r) != 0) {
    MoveAppWindow(window, rect[0], rect[1], rect[2] - rect[0], rect[3] - rect[1]);
    ResizeOffscreenBitmap(window);
    InvalidateWindow(window, nullptr);
  }
  if (IsAppWindowShown(window) != show) ShowAppWindow(window, show ? 1 : 0);
}

void CloseIfLive(FwObject *window, int type, const void *record) {
  const FwObject w = *window;
  *window = 0;
  if (g_press.window == w) g_press = Press{};
  if (g_sizing.active && g_sizing.window == w) CancelPadSizing();
  if (IsLiveWindowOf(w, type, record)) CloseAppWindow(w);
}

// The buttons as the window shows them: the floating layout, or one row for the docked
// window (its width less the one-pixel edge the row layout adds).
std::vector<PadButtonRecord> ShownButtons(FwObject window, const ButtonPadRecord *pad) {
  if (window != pad->dockedWindow) return pad->buttons;
  ButtonPadRecord row;
  row.buttons = pad->buttons;
  int width = pad->dockRect[2] - pad->dockRect[0] - 1;
  LayoutPadButtons(&row, &width, 0);
  return row.buttons;
}

int ButtonState(const PadButtonRecord &b) {
  const bool checked = b.checked && (b.kind == kPadToggleButton || b.kind == kPadToolButton);
  if (b.enabled) return checked ? kButtonStateChecked : kButtonStateNormal;
  return checked ? kButtonStateCheckedDisabled : kButtonStateDisabled;
}

// One drawing of the pad's picture, copied to the screen at its end: the display shows a
// window's picture anew only once it hears of such a copy, so a button pressed, checked or
// changed would otherwise wait for another drawing to be seen.
void PaintPad(FwObject window, const ButtonPadRecord *pad) {
  ResizeOffscreenBitmap(window);
  const FwObject target = GetOffscreenTarget(window);
  if (!target) return;
  LoadStartupIconStrips();
  if (!BeginOffscreenDraw(window, 0)) return;
  DrawSurface *s = BeginDialogDraw(static_cast<BitmapHandle>(target));
  if (!s) {
    EndOffscreenDraw(window, 0);
    return;
  }
  int client[4];
  GetWindowClientRect(window, client);
  const DrawRect all{client[0], client[1], client[2], client[3]};
  FillDrawRect(s, all, GetInterfaceColour(0));
  if (window == pad->dockedWindow && !pad->buttons.empty()) OutlineDrawRect(s, all, 0x000000, 1);
  const std::vector<PadButtonRecord> shown = ShownButtons(window, pad);
  for (std::size_t i = 0; i < shown.size(); ++i) {
    const PadButtonRecord &b = shown[i];
    if (b.kind == kPadSeparator) continue;
    const bool pressed = g_press.window == window && g_press.index == static_cast<int>(i) && !g_press.off;
    DrawButtonImage(s, b.rect[0], b.rect[1], static_cast<int>(b.icon), pressed ? kButtonStatePressed : ButtonState(b));
  }
  EndDialogDraw(s);
  EndOffscreenDraw(window, 1);
}

// Buttons pressed with the mouse: a press on a button that is enabled, and whose command
// is, holds it; its release over the same button does what Run Menu Command ID does.
void MouseDown(FwObject window, ButtonPadRecord *pad, const WindowEvent *e) {
  if ((e->button & 0xFFFF) == kRightButton) return;
  const int x = static_cast<std::int16_t>(e->position & 0xFFFF), y = static_cast<std::int16_t>(e->position >> 16);
  const std::vector<PadButtonRecord> shown = ShownButtons(window, pad);
  ButtonPadRecord probe;
  probe.buttons = shown;
  const int index = HitTestPadButton(&probe, x, y);
  if (index < 0) return;
  const PadButtonRecord &b = pad->buttons[static_cast<std::size_t>(index)];
  const bool commandEnabled = b.command == 65535 || IsMenuCommandShownEnabled(b.command);
  if (!b.enabled || !commandEnabled) {
    SoundBeep();
    return;
  }
  g_press.window = window;
  g_press.index = index;
  if (b.helpText[0]) {
    ShowButtonStatus(&b);
    // The pad's text is in the bar: the pointer leaving the pad takes it away again.
    g_hover.window = window;
    g_hover.index = index;
  }
  CaptureMouseToWindow(window);
  InvalidateWindow(window, nullptr);
}

void MouseUp(FwObject window, ButtonPadRecord *pad, const WindowEvent *e) {
  if (g_press.window != window) {
    if ((e->button & 0xFFFF) == kRightButton && !g_press.window && !g_sizing.active) RunToolbarsDialog();
    return;
  }
  const int index = g_press.index;
  g_press = Press{};
  if (GetMouseCaptureWindow() == window) ReleaseMouseCapture();
  const int x = static_cast<std::int16_t>(e->position & 0xFFFF), y = static_cast<std::int16_t>(e->position >> 16);
  ButtonPadRecord probe;
  probe.buttons = ShownButtons(window, pad);
  InvalidateWindow(window, nullptr);
  if (HitTestPadButton(&probe, x, y) != index) return;  // released elsewhere: nothing
  int result = 1;
  PressPadButton(pad, index, &result);
}

// The status bar names the button under the mouse on a floating pad, and says the idle
// text over its face; nothing changes while a button is held, a pad dragged or sized.
void HoverOver(FwObject window, ButtonPadRecord *pad, const WindowEvent *e) {
  const int x = static_cast<std::int16_t>(e->position & 0xFFFF), y = static_cast<std::int16_t>(e->position >> 16);
  if (g_press.window == window) {
    // A held button shows unpressed while the pointer is off it, pressed again once back.
    ButtonPadRecord probe;
    probe.buttons = ShownButtons(window, pad);
    const bool off = HitTestPadButton(&probe, x, y) != g_press.index;
    if (off != g_press.off) {
      g_press.off = off;
      InvalidateWindow(window, nullptr);
    }
    return;
  }
  if (g_press.window || g_sizing.active || g_drag.active) return;
  int width = pad->floatRect[2] - pad->floatRect[0], height = pad->floatRect[3] - pad->floatRect[1];
  if (window != pad->floatWindow) {
    int r[4] = {0, 0, 0, 0};
    GetWindowClientRect(window, r);
    width = r[2] - r[0];
    height = r[3] - r[1];
  }
  if (x < 0 || y < 0 || x >= width || y >= height) {
    // Off the pad (the pointer left it): the text this pad put in the status bar goes and
    // the panes are painted again, as when a button's tooltip goes; so too from a docked
    // pad whose button was pressed.
    if (g_hover.window != window) return;
    g_hover = Hover{};
    HideTooltip();
    PaintStatusBar(0);
    return;
  }
  // Over a docked pad the display names the buttons itself.
  if (window != pad->floatWindow) return;
  const int index = HitTestPadButton(pad, x, y);
  if (g_hover.window == window && g_hover.index == index) return;
  const bool wasOnButton = g_hover.window == window && g_hover.index >= 0;
  g_hover.window = window;
  g_hover.index = index;
  const PadButtonRecord *b = index >= 0 ? &pad->buttons[static_cast<std::size_t>(index)] : nullptr;
  ShowButtonStatus(b);
  // The tooltip part of the help text comes up over the button after the usual rest, at
  // once when another button's tip was showing.
  const char *tip = b ? std::strstr(b->helpText, "\\n") : nullptr;
  if (tip && tip[2] && ButtonTooltipsShown()) ShowTooltip(window, tip + 2, b->rect, wasOnButton ? 1 : 0);
  else HideTooltip();
}

// ---- Sizing by the border -----------------------------------------------------------------

int AnchorOfHit(int hit) {
  switch (hit) {
    case kPadHitLeft: case kPadHitTop: case kPadHitTopLeft: return 1;
    case kPadHitTopRight: return 3;
    case kPadHitBottomLeft: return 2;
    default: return 0;
  }
}

int CursorOfHit(int hit) {
  switch (hit) {
    case kPadHitLeft: case kPadHitRight: return kCursorSizeWE;
    case kPadHitTop: case kPadHitBottom: return kCursorSizeNS;
    case kPadHitTopLeft: case kPadHitBottomRight: return kCursorSizeNWSE;
    default: return kCursorSizeNESW;
  }
}

// A rectangle of a new size keeping the corner of the anchor: 0 top-left, 1 bottom-right,
// 2 top-right, 3 bottom-left.
void Resize(int r[4], int width, int height, int anchor) {
  if (anchor == 1 || anchor == 2) r[0] = r[2] - width;
  else r[2] = r[0] + width;
  if (anchor == 1 || anchor == 3) r[1] = r[3] - height;
  else r[3] = r[1] + height;
}

ButtonPadRecord *SizedPad() {
  ButtonPadRecord *pad = GetPadOfWindow(g_sizing.window);
  return pad && g_sizing.window == pad->floatWindow && !pad->docked ? pad : nullptr;
}

int BeginSizing(FwObject window, std::uintptr_t wParam, std::intptr_t lParam) {
  ButtonPadRecord *pad = GetPadOfWindow(window);
  if (!pad || window != pad->floatWindow || pad->docked) return 0;
  CancelPadSizing();
  const int edge = static_cast<int>(wParam & 0xF);
  const int x = static_cast<std::int16_t>(lParam & 0xFFFF), y = static_cast<std::int16_t>((lParam >> 16) & 0xFFFF);
  const int hit = edge >= 1 && edge <= 8 ? edge + 9 : PadBorderHitTest(window, x, y);
  if (hit < kPadHitLeft || hit > kPadHitBottomRight) return 1;  // not on the border: nothing
  g_sizing.active = 1;
  g_sizing.window = window;
  g_sizing.hit = hit;
  g_sizing.anchor = AnchorOfHit(hit);
  Rect(window, g_sizing.frame);
  g_sizing.savedCursor = GetWinCursor(window);
  SetWinCursor(window, CursorOfHit(hit));
  SetStatusBarText(LoadResString(kTextSizingPad));
  CaptureMouseToWindow(window);
  return 1;
}

// The outline follows the pointer in whole buttons.
void TrackSizing(int x, int y) {
  ButtonPadRecord *pad = SizedPad();
  if (!pad) {
    CancelPadSizing();
    return;
  }
  int *f = g_sizing.frame;
  int width = 0, height = 0;
  switch (g_sizing.hit) {
    case kPadHitLeft: case kPadHitTopLeft: case kPadHitBottomLeft:
      width = f[2] - x;
      height = FitPadWidth(pad, &width);
      break;
    case kPadHitRight: case kPadHitTopRight: case kPadHitBottomRight:
      width = x - f[0];
      height = FitPadWidth(pad, &width);
      break;
    case kPadHitTop:
      height = f[3] - y;
      width = FitPadHeight(pad, &height);
      break;
    default:
      height = y - f[1];
      width = FitPadHeight(pad, &height);
      break;
  }
  if (width != f[2] - f[0] || height != f[3] - f[1]) Resize(f, width, height, g_sizing.anchor);
}

// The layout for a client width, the corner of the anchor kept; the pad's width in buttons
// is then the longest row it shows.
void ApplyWidth(ButtonPadRecord *pad, int width, int anchor) {
  int laid = width;
  const int height = LayoutPadButtons(pad, &laid, 0);
  int r[4];
  std::memcpy(r, pad->floatRect, sizeof r);
  Resize(r, laid, height, anchor);
  std::memcpy(pad->floatRect, r, sizeof r);
  pad->width = static_cast<std::int16_t>(LongestPadRow(*pad));
  SyncPadWindows(pad);
  if (pad->floatWindow) InvalidateWindow(pad->floatWindow, nullptr);
}

void EndSizing() {
  const FwObject window = g_sizing.window;
  ButtonPadRecord *pad = SizedPad();
  int frame[4];
  std::memcpy(frame, g_sizing.frame, sizeof frame);
  const int anchor = g_sizing.anchor;
  CancelPadSizing();
  if (!pad) return;
  int r[4];
  Rect(window, r);
  if (std::memcmp(r, frame, sizeof r) != 0) ApplyWidth(pad, frame[2] - frame[0], anchor);
}

// The sizing message: the proposed rectangle snapped in place and applied at once.
int SizeToProposal(FwObject window, std::uintptr_t edge, std::intptr_t lParam) {
  auto *proposed = reinterpret_cast<int *>(lParam);
  if (!proposed || edge < 1 || edge > 8) return 0;
  if (!BeginSizing(window, edge, 0) || !g_sizing.active) return 0;
  const int hit = g_sizing.hit;
  // The dragged edge of the proposal is where the pointer is.
  const int x = hit == kPadHitLeft || hit == kPadHitTopLeft || hit == kPadHitBottomLeft ? proposed[0] : proposed[2];
  const int y = hit == kPadHitTop || hit == kPadHitTopLeft || hit == kPadHitTopRight ? proposed[1] : proposed[3];
  TrackSizing(x, y);
  std::memcpy(proposed, g_sizing.frame, 4 * sizeof(int));
  EndSizing();
  return 1;
}

// ---- Dragging a pad between floating and docked --------------------------------------------
// Points are in the frame's client space, as the windows' outer rectangles; a docked window's
// rectangle is its place in the strip, so the strip's corner is added.


bool PointIn(const int r[4], int x, int y) { return x >= r[0] && x < r[2] && y >= r[1] && y < r[3]; }

// The rectangle of a pad's current window in the frame's client space.
void CurrentPadRect(const ButtonPadRecord *pad, int r[4]) {
  if (pad->docked) {
    int m[4];
    Rect(g_manager, m);
    r[0] = m[0] + pad->dockRect[0];
    r[1] = m[1] + pad->dockRect[1];
    r[2] = m[0] + pad->dockRect[2];
    r[3] = m[1] + pad->dockRect[3];
  } else {
    std::memcpy(r, pad->floatRect, 4 * sizeof(int));
  }
}

int BeginDrag(FwObject window, int x, int y) {
  ButtonPadRecord *pad = GetPadOfWindow(window);
  if (!pad || g_sizing.active || g_drag.active) return 0;
  int r[4];
  CurrentPadRect(pad, r);
  // A press on a button presses it; only the pad's face between them drags. A docked pad
  // shows its buttons in one row, where the floating one may wrap them.
  ButtonPadRecord probe;
  probe.buttons = ShownButtons(window, pad);
  if (HitTestPadButton(&probe, x - r[0], y - r[1]) >= 0) return 0;
  g_drag = Drag{};
  g_drag.active = 1;
  g_drag.window = window;
  g_drag.wasDocked = pad->docked != 0;
  const int row = ToolbarRowHeight();
  EnsureManager();
  Rect(g_manager, g_drag.zone);
  // An empty strip still takes a pad dropped on the frame's top edge.
  if (GetToolbarRowCount() == 0) g_drag.zone[3] = g_drag.zone[1];
  if (GetToolbarRowCount() < kMaxToolbarRows) g_drag.zone[3] += row / 2;
  else g_drag.zone[3] -= 1;
  // The looks: the docked window one row high (as wide as when it was last docked), the
  // floating one as it is or was. The outline only shows them; docking lays the row out.
  const int dockedWidth = pad->dockRect[2] - pad->dockRect[0];
  g_drag.dockedLook[0] = dockedWidth > 0 ? dockedWidth : pad->floatRect[2] - pad->floatRect[0];
  g_drag.dockedLook[1] = row;
  g_drag.floatLook[0] = pad->floatRect[2] - pad->floatRect[0];
  g_drag.floatLook[1] = pad->floatRect[3] - pad->floatRect[1];
  std::memcpy(g_drag.start, r, sizeof r);
  std::memcpy(g_drag.frame, r, sizeof r);
  g_drag.grab[0] = x - r[0];
  g_drag.grab[1] = y - r[1];
  g_drag.inZone = PointIn(g_drag.zone, x, y);
  CaptureMouseToWindow(window);
  return 1;
}

// The outline takes the docked size over the strip and the floating one elsewhere; where
// it changes look the pointer holds it a quarter in (a sixteenth down, floating).
void TrackDrag(int x, int y) {
  const bool in = PointIn(g_drag.zone, x, y);
  const int *look = in ? g_drag.dockedLook : g_drag.floatLook;
  if (in != g_drag.inZone) {
    g_drag.grab[0] = look[0] >> 2;
    g_drag.grab[1] = in ? look[1] >> 2 : look[1] >> 4;
  }
  g_drag.inZone = in;
  g_drag.frame[0] = x - g_drag.grab[0];
  g_drag.frame[1] = y - g_drag.grab[1];
  g_drag.frame[2] = g_drag.frame[0] + look[0];
  g_drag.frame[3] = g_drag.frame[1] + look[1];
}

void CancelDrag() {
  const FwObject window = g_drag.window;
  g_drag = Drag{};
  if (window && GetMouseCaptureWindow() == window) ReleaseMouseCapture();
}

void EndDrag(int x, int y) {
  TrackDrag(x, y);
  const Drag d = g_drag;
  CancelDrag();
  ButtonPadRecord *pad = GetPadOfWindow(d.window);
  if (!pad) return;
  int type = 0;
  void *data = nullptr;
  GetWindowTypeAndData(d.window, &type, &data);
  // A docked pad let go where it was is a click on its face.
  if (type == kWinDockedButtonPad && PointIn(d.start, x, y)) return;
  int m[4];
  Rect(g_manager, m);
  const int inStrip[2] = {x - m[0], y - m[1]};
  if (d.wasDocked) {
    if (d.inZone) {
      DockButtonPad(pad, kDockMove, inStrip);
      return;
    }
    DockButtonPad(pad, kUndock, nullptr);
    std::memcpy(pad->floatRect, d.frame, sizeof d.frame);
    ApplyWidth(pad, d.frame[2] - d.frame[0], 0);
    return;
  }
  if (d.inZone) {
    DockButtonPad(pad, kDockHideFloat, inStrip);
    return;
  }
  if (std::memcmp(d.frame, pad->floatRect, sizeof d.frame) != 0) {
    std::memcpy(pad->floatRect, d.frame, sizeof d.frame);
    SyncPadWindows(pad);
    if (pad->floatWindow) InvalidateWindow(pad->floatWindow, nullptr);
  }
}

}  // namespace

// ---- Windows following the records --------------------------------------------------------

void SyncPadWindows(ButtonPadRecord *pad) {
  if (!pad || g_syncing) return;
  SyncGuard guard;
  SyncManager();
  if (const FwObject f = EnsureFloat(pad)) {
    char caption[128] = "";
    GetWinText(f, caption, sizeof caption);
    if (std::strcmp(caption, pad->title) != 0) {
      SetWinText(f, pad->title);
      if (AppWindowRecord *r = GetWindowRecord(f)) strcpyn(r->title, pad->title, sizeof r->title);
    }
    Follow(f, pad->floatRect, pad->shown && !pad->docked);
  }
  if (const FwObject d = EnsureDocked(pad)) Follow(d, pad->dockRect, pad->shown && IsDockedInManager(pad));
}

void ClosePadWindows(ButtonPadRecord *pad) {
  if (!pad) return;
  SyncGuard guard;
  CloseIfLive(&pad->floatWindow, kWinButtonPad, pad);
  CloseIfLive(&pad->dockedWindow, kWinDockedButtonPad, pad);
}

void CloseToolbarManagerWindow() {
  SyncGuard guard;
  CloseIfLive(&g_manager, kWinToolbarManager, nullptr);
}

FwObject GetPadFloatWindow(const ButtonPadRecord *pad) {
  return pad && IsLiveWindowOf(pad->floatWindow, kWinButtonPad, pad) ? pad->floatWindow : 0;
}

FwObject GetPadDockedWindow(const ButtonPadRecord *pad) {
  return pad && IsLiveWindowOf(pad->dockedWindow, kWinDockedButtonPad, pad) ? pad->dockedWindow : 0;
}

FwObject GetPadWindow(const ButtonPadRecord *pad) {
  if (!pad) return 0;
  return pad->docked ? GetPadDockedWindow(pad) : GetPadFloatWindow(pad);
}

FwObject GetToolbarManagerWindow() {
  return IsLiveWindowOf(g_manager, kWinToolbarManager, nullptr) ? g_manager : 0;
}

ButtonPadRecord *GetPadOfWindow(FwObject window) {
  if (!window || !IsWindowInList(window)) return nullptr;
  int type = 0;
  void *data = nullptr;
  GetWindowTypeAndData(window, &type, &data);
  if (type != kWinButtonPad && type != kWinDockedButtonPad) return nullptr;
  // Only a pad that still exists answers.
  for (int i = 0; i < CountButtonPads(); ++i)
    if (GetButtonPad(i) == data) return static_cast<ButtonPadRecord *>(data);
  return nullptr;
}

bool IsButtonPadWindow(FwObject window) {
  return window && (IsWindowType(window, kWinButtonPad) || IsWindowType(window, kWinDockedButtonPad));
}

// ---- Widths -------------------------------------------------------------------------------

int PadWidthToButtons(int clientWidth) {
  const ButtonMetrics &m = GetButtonMetrics();
  const int inner = clientWidth - 2 * m.mx;
  return inner <= 0 ? 0 : (inner + m.w - 1) / m.w;
}

int FitPadWidth(ButtonPadRecord *pad, int *width) {
  const ButtonMetrics &m = GetButtonMetrics();
  int target = *width;
  const int targetHeight = LayoutPadButtons(pad, &target, 1);
  int probe = MinPadWidth();
  // Each step widens the probe by at least a button: the loop ends by the target's width.
  for (;;) {
    if (target < probe) {
      *width = target;
      break;
    }
    int probeWidth = probe;
    const int probeHeight = LayoutPadButtons(pad, &probeWidth, 1);
    if (probeHeight == targetHeight) {
      *width = probeWidth;
      break;
    }
    probe += std::max(m.w, ((target - probeWidth) / m.w / 2) * m.w);
  }
  return targetHeight;
}

int FitPadHeight(ButtonPadRecord *pad, int *height) {
  const ButtonMetrics &m = GetButtonMetrics();
  const int wanted = std::max(*height, m.h + 2 * m.my);
  int probe = MinPadWidth();
  int width = probe;
  int laid = LayoutPadButtons(pad, &width, 1);
  // All buttons on one row is as low as a pad gets: the loop ends there at the latest.
  const int widest = MinPadWidth() + static_cast<int>(pad->buttons.size()) * (m.w + m.s + 1);
  while (laid > wanted && probe < widest) {
    probe = std::max(width, probe) + m.w;
    width = probe;
    laid = LayoutPadButtons(pad, &width, 1);
  }
  *height = laid;
  return width;
}

int HitTestPadButton(const ButtonPadRecord *pad, int x, int y) {
  if (!pad) return -1;
  int found = -1;
  for (std::size_t i = 0; i < pad->buttons.size(); ++i) {
    const PadButtonRecord &b = pad->buttons[i];
    if (b.kind == kPadSeparator) continue;
    const IntRect r{b.rect[0], b.rect[1], b.rect[2], b.rect[3]};
    if (IsPointInRect(&r, IntPoint{x, y})) found = static_cast<int>(i);
  }
  return found;
}

bool GetShownPadButtonRect(const ButtonPadRecord *pad, FwObject window, int index, int rect[4]) {
  if (!pad || index < 0 || index >= static_cast<int>(pad->buttons.size())) return false;
  const std::vector<PadButtonRecord> shown = ShownButtons(window, pad);
  const PadButtonRecord &b = shown[static_cast<std::size_t>(index)];
  if (b.kind == kPadSeparator) return false;
  for (int i = 0; i < 4; ++i) rect[i] = b.rect[i];
  return true;
}

int PadBorderHitTest(FwObject window, int x, int y) {
  int r[4];
  Rect(window, r);
  const int b = kPadSizingBorder;
  if (x < r[0] - b || x >= r[2] + b || y < r[1] - b || y >= r[3] + b) return 0;
  const bool left = x < r[0] + b, right = x >= r[2] - b, top = y < r[1] + b, bottom = y >= r[3] - b;
  if (top && left) return kPadHitTopLeft;
  if (top && right) return kPadHitTopRight;
  if (bottom && left) return kPadHitBottomLeft;
  if (bottom && right) return kPadHitBottomRight;
  if (left) return kPadHitLeft;
  if (right) return kPadHitRight;
  if (top) return kPadHitTop;
  if (bottom) return kPadHitBottom;
  return 0;
}

// The border part of a press on the pad's own outermost pixels (0 inside them).
static int PadEdgeHit(FwObject window, int x, int y) {
  int r[4];
  Rect(window, r);
  if (x < r[0] || x >= r[2] || y < r[1] || y >= r[3]) return 0;
  const int b = kPadEdgeBorder;
  if (x >= r[0] + b && x < r[2] - b && y >= r[1] + b && y < r[3] - b) return 0;
  return PadBorderHitTest(window, x, y);
}

// ---- Events -------------------------------------------------------------------------------

// Keys and commands belong to the document window in front.
static int PassToFrontDocument(FwObject window, WindowEvent *event) {
  const FwObject front = GetFrontDocWindow();
  if (front && front != window) return DispatchWindowEvent(front, event);
  return DocWindowDefaultEvent(0, event, nullptr);
}

int HandleButtonPadEvent(FwObject window, WindowEvent *event, void **) {
  if (!event) return 0;
  ButtonPadRecord *pad = GetPadOfWindow(window);
  switch (event->code) {
    case kEvPaint:
      if (pad) PaintPad(window, pad);
      return 1;
    case kEvResize:
      // Sized from outside (not by the pad's own record): the buttons wrap to the new width.
      if (pad && !g_syncing && window == pad->floatWindow && !pad->docked) {
        int r[4];
        Rect(window, r);
        const int *f = pad->floatRect;
        int width = r[2] - r[0], height = r[3] - r[1];
        const bool sameWidth = width == f[2] - f[0], sameHeight = height == f[3] - f[1];
        if (!sameWidth || !sameHeight) {
          // Only the height changed: the narrowest width that fits it; else the width's.
          if (sameWidth) width = FitPadHeight(pad, &height);
          else FitPadWidth(pad, &width);
          std::memcpy(pad->floatRect, r, sizeof r);
          ApplyWidth(pad, width, 0);
        }
      }
      return 1;
    case kEvClose:
      // The floating window's own close only hides the pad; the docked window has none.
      // Nothing is made again here: at exit every window gets this event in turn.
      if (pad && window == pad->floatWindow) {
        pad->shown = 0;
        ShowAppWindow(window, 0);
      }
      return 1;
    case kEvMouseDown:
      if (pad) MouseDown(window, pad, event);
      return 1;
    case kEvMouseUp:
      if (pad) MouseUp(window, pad, event);
      return 1;
    case kEvMouseMove:
      if (pad) HoverOver(window, pad, event);
      return 1;
    case kEvDoubleClick:
      return 1;
    case kEvKey: case kEvCommand:
      return PassToFrontDocument(window, event);
    default:
      return DocWindowDefaultEvent(window, event, nullptr);
  }
}

int HandleToolbarManagerEvent(FwObject window, WindowEvent *event, void **) {
  if (!event) return 0;
  switch (event->code) {
    case kEvClose:
      return 1;  // the strip lives as long as the pads; it shows while a row is in use
    case kEvMouseUp:
      if ((event->button & 0xFFFF) == kRightButton) RunToolbarsDialog();
      return 1;
    case kEvKey: case kEvCommand:
      return PassToFrontDocument(window, event);
    default:
      return DocWindowDefaultEvent(window, event, nullptr);
  }
}

std::intptr_t HandleButtonPadMouse(FwObject window, unsigned message, std::uintptr_t wParam,
                                   std::intptr_t lParam) {
  int x = static_cast<std::int16_t>(lParam & 0xFFFF), y = static_cast<std::int16_t>((lParam >> 16) & 0xFFFF);
  // The mouse's messages carry the pad's client pixels; a drag and a sizing follow the
  // pointer where the pad stands, in its parent's pixels.
  if (message == kPadMsgLButtonDown || message == kPadMsgMouseMove || message == kPadMsgLButtonUp) {
    int r[4] = {0, 0, 0, 0};
    GetWinOuterRect(window, r);
    x += r[0];
    y += r[1];
  }
  switch (message) {
    case kPadMsgSysCommand:
      if ((wParam & 0xFFF0) != kFwSysSize) return 0;
      return BeginSizing(window, wParam, lParam);
    case kPadMsgLButtonDown: {
      // The outermost pixels of a floating pad are its frame's border, which sizes it as
      // the sizing border of a display's frame does; its face between them and the
      // buttons drags it.
      ButtonPadRecord *pad = GetPadOfWindow(window);
      const int hit = pad && window == pad->floatWindow && !pad->docked && !g_drag.active ? PadEdgeHit(window, x, y) : 0;
      if (hit >= kPadHitLeft && hit <= kPadHitBottomRight)
        return BeginSizing(window, kFwSysSize + static_cast<std::uintptr_t>(hit - 9), 0);
      return BeginDrag(window, x, y);
    }
    case kPadMsgMouseMove:
      if (g_drag.active) {
        TrackDrag(x, y);
        return 1;
      }
      if (!g_sizing.active) return 0;
      TrackSizing(x, y);
      return 1;
    case kPadMsgLButtonUp:
      if (g_drag.active) {
        EndDrag(x, y);
        return 1;
      }
      if (!g_sizing.active) return 0;
      EndSizing();
      return 1;
    case kPadMsgSetCursor:
      if (!g_sizing.active) return 0;
      SetWinCursor(g_sizing.window, CursorOfHit(g_sizing.hit));
      return 1;
    case kPadMsgHitTest: {
      ButtonPadRecord *pad = GetPadOfWindow(window);
      return pad && window == pad->floatWindow && !pad->docked ? PadBorderHitTest(window, x, y) : 0;
    }
    case kPadMsgSizing: return SizeToProposal(window, wParam, lParam);
    default: return 0;
  }
}

bool IsPadSizing() { return g_sizing.active != 0; }
bool IsPadDragging() { return g_drag.active != 0; }

void CancelPadSizing() {
  if (g_drag.active) CancelDrag();
  if (!g_sizing.active) return;
  const FwObject window = g_sizing.window;
  const int cursor = g_sizing.savedCursor;
  g_sizing = Sizing{};
  SetStatusBarText(LoadResString(kTextIdle));
  if (window && FwObjectExists(window)) SetWinCursor(window, cursor);
  if (GetMouseCaptureWindow() == window) ReleaseMouseCapture();
}

void InstallButtonPadWindows() {
  SetWindowTypeHandler(kWinButtonPad, HandleButtonPadEvent);
  SetWindowTypeHandler(kWinDockedButtonPad, HandleButtonPadEvent);
  SetWindowTypeHandler(kWinToolbarManager, HandleToolbarManagerEvent);
}

}  // namespace cv
