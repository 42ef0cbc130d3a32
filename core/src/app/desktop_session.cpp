// The desktop session: whether a run opens the desktop, and the host table the display
// backend follows and calls back: the scene (frame, windows, menu bar, ButtonPads, status
// bar) as text, each window's picture, and what the user does, delivered as the headless
// framework delivers it (the window's events, the menu commands, the pads' buttons, lines of
// the statement window).
#include "app/desktop_session.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/app.h"
#include "menus/button_images.h"
#include "menus/button_pad_windows.h"
#include "menus/button_pads.h"
#include "foundation/charset.h"
#include "tables/deferred_statements.h"
#include "app/desktop_dialogs.h"
#include "app/dialog_answers.h"
#include "menus/digitizer.h"
#include "foundation/error_stack.h"
#include "menus/menu_records.h"
#include "foundation/mbstring.h"
#include "foundation/message_ids.h"
#include "platform/framework/framework.h"
#include "menus/toolbar_manager.h"
#include "platform/framework/framework_app.h"
#include "platform/framework/fw_dialogs.h"
#include "platform/framework/fw_display.h"
#include "platform/framework/fw_input.h"
#include "platform/framework/fw_interrupt.h"
#include "platform/framework/fw_menus.h"
#include "platform/framework/fw_window_services.h"
#include "platform/graphics/graphics.h"
#include "foundation/res_string.h"
#include "language/interpreter/interpreter.h"
#include "menus/shortcut_menus.h"
#include "menus/toolbars_dialog.h"
#include "app/startup_documents.h"
#include "language/statements/statement_files.h"
#include "windows/lexaform_window.h"
#include "windows/tool_windows/status_bar.h"
#include "windows/registry/window_registry.h"
#include "windows/tool_windows/info_window.h"
#include "windows/statistics/statistics_window.h"
#include "windows/registry/window_scrolling.h"

namespace cv {

namespace {

bool g_active = false;
std::string g_scene;
std::string g_windowText;
std::string g_statementLog;   // the lines run from the statement window, and those echoed
StatementEchoSink g_previousEcho = nullptr;
std::vector<std::uint32_t> g_icon;
std::vector<std::string> g_clipNames;
std::vector<FwClipboardFormat> g_offered;
WindowRegistryHooks g_previousRegistryHooks;

// The statement window of the desktop: at the frame's foot, the face of the program's
// statement window (Options > Hide and Show Lexaform Window, Open and Close Window).
constexpr CvdWindow kStatementDock = 7;
bool g_dockShown = true;
int g_dockFocus = 0;   // counts the showings: each gives the dock's statement line the focus

bool IsStatementDockShown() { return g_dockShown; }
void ShowStatementDock(bool on) {
  if (on) ++g_dockFocus;
  g_dockShown = on;
}

// Texts cross to the display in UTF-8, one line a field: no tab or line end of their own.
std::string Field(const char *systemText) {
  std::string out = SystemToUtf8(systemText ? systemText : "");
  for (char &c : out)
    if (c == '\t' || c == '\n' || c == '\r') c = ' ';
  return out;
}

// The pointer shapes of the program's cursor numbers (desktop_abi.h).
int ShapeOfCursor(int cursor) {
  if (GetWaitCursorDepth() > 0) return 3;
  switch (cursor) {
    case 0: return 0;
    case 131: case 32642: case 32643: case 32644: case 32645: return 6;
    case 135: return 4;
    case 129: return 7;
    case 130: return 8;
    case 132: return 5;
    case 142: case 143: case 162: case 163: return 2;
    default: return 1;
  }
}

const char *PlaceOf(int type) {
  switch (type) {
    case kWinMessage: case kWinLexaform: return "text";
    case kWinStatusBar: case kWinHidden: case kWinFrame: case kWinStatusPopup: case kWinButtonPad:
    case kWinDockedButtonPad: case kWinToolbarManager: case kWinMatrixPicker: case kWinGridPicker:
      return nullptr;
    default:
      return IsDocumentWindowType(type) ? "doc" : "tool";
  }
}

void Describe(std::string *out) {
  std::string &s = *out;
  s.clear();
  char title[512];
  const FwObject frame = GetFwFrame();
  GetWinText(frame, title, sizeof title);
  s += "frame\t" + Field(title) + "\n";
  // The bar shows its message across its width, or, once the panes are painted again, the
  // panes alone: a hint never stays beside them.
  std::string status;
  if (!AreStatusPanesShown()) {
    status = Field(GetStatusBarMessage());
  } else {
    for (int pane = 0; pane < 8; ++pane)
      if (IsStatusPaneVisible(pane) && GetStatusPaneText(pane) && *GetStatusPaneText(pane))
        status += (status.empty() ? "" : "   |   ") + Field(GetStatusPaneText(pane));
  }
  s += "status\t" + status + "\n";
  // Whether the ButtonPads' buttons show their tooltips (the Toolbars dialog's setting).
  s += std::string("tips\t") + (ButtonTooltipsShown() ? "1" : "0") + "\n";
  s += std::string("statusbar\t") + (IsStatusBarShown() ? "1" : "0") + "\n";
  s += "front\t" + std::to_string(static_cast<long long>(GetFrontWindow())) + "\n";
  // How the document windows are stacked: several brought forward by one run of statements
  // (a workspace's windows) stand in that order, not in the order they were made.
  s += "stack";
  for (FwObject w : GetWindowActivationOrder()) s += "\t" + std::to_string(static_cast<long long>(w));
  s += "\n";
  // Window > Arrange Icons: the display's document area lines up its icons.
  s += "icons\t" + std::to_string(IconArrangements()) + "\n";
  // The run was asked to end (SIGTERM, SIGHUP): the boxes and menus open close, and the
  // loop's wait returns, so that the end is taken at the next tick.
  if (IsFwTerminationRaised()) s += "ending\t1\n";
  // The statement window.
  s += "window\t" + std::to_string(kStatementDock) + "\t7\ttext\t0\t0\t0\t0\t" + (g_dockShown ? "1" : "0") +
       "\t0\t0\t" + Field(LoadResString(kMsgDesktopStatementsTitle)) + "\n";
  s += "statementfocus\t" + std::to_string(g_dockFocus) + "\n";
  WindowCursor cursor;
  while (AppWindowRecord *r = NextWindowRecord(&cursor)) {
    const char *place = PlaceOf(r->type);
    if (!place || r->type == kWinLexaform) continue;
    // A tool window with no picture of its own has nothing to show.
    if (std::strcmp(place, "tool") == 0 && !r->hasOffscreen) continue;
    int rect[4];
    GetWinOuterRect(r->window, rect);
    char text[256];
    if (!GetWinText(r->window, text, sizeof text)) GetWindowTitle(r->type, r->window, text, sizeof text);
    s += "window\t" + std::to_string(static_cast<long long>(r->window)) + "\t" + std::to_string(r->type) + "\t" +
         place + "\t" + std::to_string(rect[0]) + "\t" + std::to_string(rect[1]) + "\t" +
         std::to_string(rect[2] - rect[0]) + "\t" + std::to_string(rect[3] - rect[1]) + "\t" +
         (IsAppWindowShown(r->window) ? "1" : "0") + "\t" + std::to_string(GetAppWindowShowState(r->window)) + "\t" +
         std::to_string(ShapeOfCursor(GetWinCursor(r->window))) + "\t" + Field(text) + "\n";
    // The Info window's lines scroll by a vertical bar when they do not all fit: the first
    // line shown of the lines there are, a page of the lines shown.
    if (r->type == kWinInfo && r->window == GetInfoWindow()) {
      const InfoWindowRecord *info = GetInfoRecord();
      const bool list = info && info->listMode;
      const int limit = info && (info->table || list) ? InfoScrollLimit() : 0;
      const int first = list ? info->firstHit : limit > 0 ? info->firstRow : 0;
      const int page = list ? static_cast<int>(info->hits.size()) - limit : std::max(1, static_cast<int>(info ? info->rowsShown : 0));
      s += "bars\t" + std::to_string(static_cast<long long>(r->window)) + "\t0\t0\t0\t0\t0\t0\t" +
           std::to_string(limit) + "\t" + std::to_string(limit > 0 ? first : 0) + "\t" +
           std::to_string(limit > 0 ? std::max(1, page) : 0) + "\t" + (limit > 0 ? "1" : "0") + "\n";
    }
    // The statistics window's figures scroll by its bars while they do not all fit: each
    // bar's range over the content, the position, a page of the view.
    if (r->type == kWinStatistics) {
      if (const StatisticsRecord *st = GetStatisticsRecord(r->window)) {
        const ToolWindowCommon &c = st->common;
        s += "bars\t" + std::to_string(static_cast<long long>(r->window));
        for (const int *v : {&c.contentWidth, &c.contentHeight}) {
          const bool across = v == &c.contentWidth;
          const int view = across ? c.viewWidth : c.viewHeight, last = std::max(0, *v - view);
          for (int n : {0, last, last > 0 ? (across ? c.scrollX : c.scrollY) : 0, last > 0 ? std::max(1, view) : 0,
                        last > 0 ? 1 : 0})
            s += "\t" + std::to_string(n);
        }
        s += "\n";
      }
    }
    // The scroll bars of a browser or a map (the kinds that scroll by their bars' actions):
    // each bar's range, position, page and whether it shows.
    if ((r->type == kWinBrowser || r->type == kWinMap) && (r->hScrollBar || r->vScrollBar)) {
      s += "bars\t" + std::to_string(static_cast<long long>(r->window));
      for (int bar = 0; bar < 2; ++bar) {
        const FwObject control = bar == 0 ? r->hScrollBar : r->vScrollBar;
        const bool hidden = (r->flags & (bar == 0 ? kWinFlagHBarHidden : kWinFlagVBarHidden)) != 0;
        int lo = 0, hi = 0;
        GetWindowScrollRange(r->window, bar, &lo, &hi);
        const int page = control && FwObjectExists(control) ? GetScrollBarPage(control, kFwBarControl) : 0;
        for (int v : {lo, hi, GetWindowScrollPos(r->window, bar), page, control && !hidden ? 1 : 0})
          s += "\t" + std::to_string(v);
      }
      s += "\n";
    }
  }
  for (const MenuBarEntry &e : ListMenuBar()) {
    s += "menu\t" + std::to_string(e.depth) + "\t" + (e.subMenu ? "sub" : e.separator ? "sep" : "item") + "\t" +
         std::to_string(e.command) + "\t" + std::to_string(e.itemId) + "\t" + (e.enabled ? "1" : "0") + "\t" +
         (e.checked ? "1" : "0") + "\t" + (e.checkable ? "1" : "0") + "\t" + Field(e.text.c_str()) + "\t" + e.keys +
         "\n";
  }
  const int pads = CountButtonPads();
  for (int i = 0; i < pads; ++i) {
    const ButtonPadRecord *pad = GetButtonPad(i);
    if (!pad) continue;
    s += "pad\t" + std::to_string(i) + "\t" + (pad->shown ? "1" : "0") + "\t" + (pad->docked ? "1" : "0") + "\t" +
         std::to_string(pad->floatRect[0]) + "\t" + std::to_string(pad->floatRect[1]) + "\t" + Field(pad->title) +
         "\t" + std::to_string(static_cast<long long>(GetPadWindow(pad))) + "\t" +
         std::to_string(pad->floatRect[2] - pad->floatRect[0]) + "\t" + std::to_string(pad->floatRect[3] - pad->floatRect[1]) +
         "\n";
    const FwObject padWindow = GetPadWindow(pad);
    for (std::size_t b = 0; b < pad->buttons.size(); ++b) {
      const PadButtonRecord &button = pad->buttons[b];
      // The help text: the status-bar part, "\n", the tooltip part.
      std::string help = button.helpText;
      std::string tip = help, statusPart = help;
      const std::size_t cut = help.find("\\n");
      if (cut != std::string::npos) {
        statusPart = help.substr(0, cut);
        tip = help.substr(cut + 2);
      }
      const bool enabled = button.enabled && (button.command == 65535 || button.command >= 32000 ||
                                              IsMenuCommandShownEnabled(button.command));
      s += "button\t" + std::to_string(i) + "\t" + std::to_string(b) + "\t" + std::to_string(button.kind) + "\t" +
           std::to_string(button.icon) + "\t" + (enabled ? "1" : "0") + "\t" + (button.checked ? "1" : "0") + "\t" +
           Field(tip.c_str()) + "\t" + Field(statusPart.c_str());
      // Where the button stands in the pad's window: the display's clicks on it go there.
      int r[4] = {0, 0, 0, 0};
      if (padWindow) GetShownPadButtonRect(pad, padWindow, static_cast<int>(b), r);
      for (int v : r) s.append("\t").append(std::to_string(v));
      s += "\n";
    }
  }
}

// ---- The host's operations ------------------------------------------------------------------------

const char *HostDescribe() {
  Describe(&g_scene);
  return g_scene.c_str();
}

int HostPixels(CvdWindow window, CvdPixels *out) {
  BringWindowPictureUpToDate(static_cast<FwObject>(window));
  AppWindowRecord *r = GetWindowRecord(static_cast<FwObject>(window));
  if (!r || !r->hasOffscreen || !out) return 0;
  bool opaque = true;
  if (!GetDrawTargetPixels(r->bitmap, &out->data, &out->width, &out->height, &out->stride, &opaque)) return 0;
  out->serial = r->screenCopies;
  return 1;
}

void HostPaint(CvdWindow window) {
  const FwObject w = static_cast<FwObject>(window);
  if (!GetWindowRecord(w) || !IsAppWindowShown(w) || GetOffscreenDrawDepth() > 0) return;
  if (GetPendingUpdate(w, nullptr)) PaintWindowNow(w);
}

// The display's pointer and keys enter as every input does, through the framework's one
// door: the capture, the held keys and buttons, the accelerators, the raw window procedure
// (the wheel, middle-button scrolling, a ButtonPad's border) and then the window's events.
int HostInput(CvdWindow window, const CvdInput *input) {
  if (!input || !FwObjectExists(static_cast<FwObject>(window))) return 0;
  if (input->kind == CVD_TABLET) {
    // The tablet drives the map digitizing is bound to, wherever the stylus is over.
    BeginFwWork();
    const int taken = DeliverTabletEvent(input->x, input->y, static_cast<std::uint32_t>(input->held),
                                         input->shift, input->ctrl);
    ReportErrors(1);
    return taken;
  }
  FwInput in;
  switch (input->kind) {
    case CVD_PRESS: in.kind = kFwInputPress; break;
    case CVD_RELEASE: in.kind = kFwInputRelease; break;
    case CVD_MOVE: in.kind = kFwInputMove; break;
    case CVD_DOUBLE_CLICK: in.kind = kFwInputDoubleClick; break;
    case CVD_WHEEL: in.kind = kFwInputWheel; break;
    case CVD_KEY: in.kind = kFwInputKey; break;
    default: return 0;
  }
  in.x = input->x;
  in.y = input->y;
  in.button = input->button == 1 ? kFwButtonRight : input->button == 2 ? kFwButtonMiddle : kFwButtonLeft;
  in.held = input->held != 0;
  in.shift = input->shift != 0;
  in.ctrl = input->ctrl != 0;
  in.alt = input->alt != 0;
  in.key = input->key;
  in.delta = input->delta;
  EndDocumentAreaFitting();
  BeginFwWork();
  const int taken = DeliverFwInput(static_cast<FwObject>(window), in);
  ReportErrors(1);
  return taken;
}

void HostPlaced(CvdWindow window, int x, int y, int width, int height) {
  if (window == CVD_FRAME_ON_SCREEN) {
    SetFwFrameOnScreen(IntRect{x, y, x + width, y + height});
    return;
  }
  if (window == 0) {
    // The frame's document area: at the origin of the program's own coordinates, wherever
    // it stands on the screen.
    SetFwDocumentAreaOnScreen(IntPoint{x, y});
    int rect[4] = {0, 0, 0, 0};
    const FwObject frame = GetFwFrame();
    if (frame) GetWinOuterRect(frame, rect);
    if (frame && (rect[0] != 0 || rect[1] != 0 || rect[2] != width || rect[3] != height))
      MoveWin(frame, 0, 0, width, height);
    DocumentAreaPlaced();
    return;
  }
  const FwObject w = static_cast<FwObject>(window);
  if (!GetWindowRecord(w)) return;
  // A maximised window fills the area the display gives it, which may have grown since it
  // was maximised (a workspace reopened while the frame was still being laid out).
  if (GetAppWindowShowState(w) == 2) {
    FitMaximisedWindow(w, width, height);
    return;
  }
  if (GetAppWindowShowState(w) != 0) return;
  int rect[4];
  GetWinOuterRect(w, rect);
  if (rect[0] == x && rect[1] == y && rect[2] - rect[0] == width && rect[3] - rect[1] == height) return;
  MoveAppWindow(w, x, y, width, height);
}

void HostShowState(CvdWindow window, int state) {
  const FwObject w = static_cast<FwObject>(window);
  if (GetWindowRecord(w)) SetAppWindowShowState(w, state);
}

void HostClose(CvdWindow window) {
  FwEvent close{kFwEventClose, 0, 0, 0};
  if (window == 0) {
    if (FwObject frame = GetFwFrame()) SendWinEvent(frame, &close);
    return;
  }
  if (window == kStatementDock) return;  // the statement window stays with the frame
  const FwObject w = static_cast<FwObject>(window);
  if (GetWindowRecord(w)) SendWinEvent(w, &close);
  ReportErrors(1);
}

namespace {

// The tool window whose picture had the keyboard last (the Info window's boxes): it takes
// no activation of its own, but hears when the user goes to another window.
FwObject g_focusedToolWindow = 0;

}  // namespace

// The keyboard left a window's picture: a tool window is deactivated, the Info window
// writing what was typed into its boxes (before the menu command, the statement or the
// other window the user went to).
void HostFocusLost(CvdWindow window) {
  const FwObject w = static_cast<FwObject>(window);
  if (w == g_focusedToolWindow) g_focusedToolWindow = 0;
  if (window == kStatementDock || !GetWindowRecord(w)) return;
  BeginFwWork();
  DeliverFwFocusLost(w);
  ReportErrors(1);
}

void HostActivate(CvdWindow window) {
  const FwObject w = static_cast<FwObject>(window);
  if (g_focusedToolWindow && g_focusedToolWindow != w) HostFocusLost(static_cast<CvdWindow>(g_focusedToolWindow));
  if (!GetWindowRecord(w)) return;
  if (!IsActivationWindow(w)) {
    g_focusedToolWindow = w;
    return;
  }
  if (GetFrontWindow() == w) return;
  // The user's click: an icon clicked (or the start of its drag) stays an icon.
  if (IsActivationWindow(w)) ActivateAppWindowAsShown(w);
}

void HostCommand(unsigned command, unsigned itemId) {
  // As a click on the item: a greyed command does nothing.
  if (command < 32000 && !IsMenuCommandShownEnabled(command)) return;
  EndDocumentAreaFitting();
  const ProgramControlHooks hooks = GetProgramControlHooks();
  BeginFwWork();
  if (hooks.runMenuCommand) hooks.runMenuCommand(static_cast<long>(command));
  ReportErrors(1);
  (void)itemId;
}

// A menu item highlighted or the menus closed: delivered as the headless framework's menu
// highlight, to the frame's procedure.
void HostMenuSelect(unsigned command, unsigned flags) {
  SelectFwMenuItem(command, flags);
  ReportErrors(1);
}

void HostButton(int padIndex, int index) {
  ButtonPadRecord *pad = GetButtonPad(padIndex);
  if (!pad || index < 0 || index >= static_cast<int>(pad->buttons.size())) return;
  EndDocumentAreaFitting();
  int result = 0;
  BeginFwWork();
  PressPadButton(pad, index, &result);
  ReportErrors(1);
}

void HostPadShown(int padIndex, int shown) {
  ButtonPadRecord *pad = GetButtonPad(padIndex);
  if (pad && (pad->shown != 0) != (shown != 0)) ShowButtonPad(pad->title, pad->id, shown);
}

// A line of the statement window's text (UTF-8), the oldest lines dropped past 64 KB.
void AppendStatementLog(const std::string &utf8) {
  std::size_t end = utf8.size();
  while (end > 0 && (utf8[end - 1] == '\r' || utf8[end - 1] == '\n')) --end;  // one line break after it
  for (std::size_t i = 0; i < end; ++i)
    if (utf8[i] != '\r') g_statementLog += utf8[i];
  g_statementLog += "\n";
  if (g_statementLog.size() > 65535) g_statementLog.erase(0, g_statementLog.size() - 65535);
}

// The statements the menus, tools and dialogs compose and run are shown in the statement
// window as the typed ones are, so that what a dialog did can be read, copied and typed
// again.
void EchoToStatementLog(const char *text) {
  if (text) AppendStatementLog(SystemToUtf8(text));
  if (g_previousEcho) g_previousEcho(text);
}

void HostTyped(const char *line) {
  if (!line) return;
  AppendStatementLog(line);
  RunStatementWindowLine(line);
}

void HostOpenFile(const char *path) {
  if (!path || !*path) return;
  OpenDroppedFile(Utf8ToSystem(path).c_str());
  RunDeferredStatements();
  ReportErrors(1);
}

int HostIcon(int n, CvdIcon *out) {
  int first = 0;
  const IconStrip *strip = FindIconStrip(n, &first);
  if (!strip || !out || strip->count <= 0 || strip->small.width <= 0) return 0;
  const int cell = strip->small.width / strip->count, h = strip->small.height, at = n - first;
  if (at < 0 || at >= strip->count || cell <= 0) return 0;
  g_icon.assign(static_cast<std::size_t>(cell) * static_cast<std::size_t>(h), 0);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < cell; ++x)
      g_icon[static_cast<std::size_t>(y) * static_cast<std::size_t>(cell) + static_cast<std::size_t>(x)] =
          strip->small.At(at * cell + x, y);
  out->pixels = g_icon.data();
  out->width = cell;
  out->height = h;
  out->ground = kIconGround;
  return 1;
}

const char *HostWindowText(CvdWindow window) {
  if (window == kStatementDock) return g_statementLog.c_str();
  int type = 0;
  GetWindowTypeAndData(static_cast<FwObject>(window), &type, nullptr);
  g_windowText = type == kWinMessage ? SystemToUtf8(GetMessageWindowText()) : std::string();
  return g_windowText.c_str();
}

int HostClipboardFormats(const char **names, int *kinds, int max) {
  const std::vector<FwClipboardFormat> formats = FwClipboardFormats();
  g_clipNames.clear();
  for (const FwClipboardFormat &f : formats) g_clipNames.push_back(f.name);
  int n = 0;
  for (std::size_t i = 0; i < formats.size() && n < max; ++i, ++n) {
    names[n] = g_clipNames[i].c_str();
    kinds[n] = formats[i].kind;
  }
  return n;
}

const void *HostClipboardData(int kind, const char *name, std::size_t *size) {
  for (const FwClipboardFormat &f : FwClipboardFormats()) {
    if (f.kind != kind || (kind == kFwClipboardNamed && f.name != (name ? name : ""))) continue;
    static std::string bytes;
    bytes = f.bytes;
    if (kind == kFwClipboardText) bytes = SystemToUtf8(bytes.c_str());
    *size = bytes.size();
    return bytes.data();
  }
  *size = 0;
  return nullptr;
}

void HostClipboardOffer(int kind, const char *name, const void *data, std::size_t size, int last) {
  if (kind >= 0) {
    FwClipboardFormat f;
    f.kind = kind;
    f.name = name ? name : "";
    f.bytes.assign(static_cast<const char *>(data), size);
    if (kind == kFwClipboardText) f.bytes = Utf8ToSystem(f.bytes.c_str());
    g_offered.push_back(std::move(f));
  }
  if (!last) return;
  ReplaceFwClipboard(g_offered);
  g_offered.clear();
}

void ClipboardClaimed() {
  if (const CvdOps *display = FwDisplay()) display->clipboardClaimed();
}

// A right-click's shortcut menu: shown at the pointer, its item run when one is chosen.
void ShowShortcutMenuOnDesktop(FwObject window) {
  const CvdOps *display = FwDisplay();
  const std::vector<ShortcutEntry> *entries = ShowShortcutMenu(window);
  if (!display || !entries || entries->empty()) return;
  std::vector<std::string> texts;
  texts.reserve(entries->size());
  for (const ShortcutEntry &e : *entries) texts.push_back(SystemToUtf8(e.text.c_str()));
  std::vector<CvdMenuEntry> shown;
  for (std::size_t i = 0; i < entries->size(); ++i) {
    const ShortcutEntry &e = (*entries)[i];
    shown.push_back({e.popupItemId, e.depth, texts[i].c_str(), e.enabled ? 1 : 0, e.checked ? 1 : 0,
                     e.separator ? 1 : 0, e.subMenu ? 1 : 0});
  }
  const int chosen = display->popupMenu(shown.data(), static_cast<int>(shown.size()));
  if (chosen <= 0) {
    // Dismissed (Esc, a click elsewhere): nothing of it can be chosen any more.
    DismissShortcutMenu();
    return;
  }
  BeginFwWork();
  ChooseShortcutItem(chosen);
  ReportErrors(1);
}

// The file dialogs on the desktop: the desktop's own chooser, unless answers wait for them.
int ChooseFileOnDesktop(const CvdFileQuestion *question, std::string *chosen, int *filterIndex) {
  const CvdOps *display = FwDisplay();
  if (!display || DialogAnswersLeft() > 0 || ScriptedDialogsLeft() > 0) return -1;
  std::vector<char> out(65536, 0);
  if (!display->chooseFile(question, out.data(), static_cast<int>(out.size()), filterIndex)) return 0;
  *chosen = out.data();
  return 1;
}

void HostModal(int on) {
  if (on) EnterFwDisplayModal();
  else LeaveFwDisplayModal();
}

int HostEnding() { return IsFwTerminationRaised() ? 1 : 0; }

void HostScrolled(CvdWindow window, int vertical, int action, int position) {
  const FwObject w = static_cast<FwObject>(window);
  if (!GetWindowRecord(w)) return;
  BeginFwWork();
  DeliverScrollBarAction(w, vertical, action, position);
  ReportErrors(1);
}

const CvdHost kHost = {
    CVD_ABI_VERSION, HostDescribe,  HostPixels,    HostPaint,      HostInput,  HostPlaced,
    HostShowState,   HostClose,     HostActivate,  HostCommand,    HostButton, HostPadShown,
    HostTyped,       HostOpenFile,  HostIcon,      HostWindowText, HostClipboardFormats,
    HostClipboardData, HostClipboardOffer, DescribeDesktopDialogs, DeliverDesktopDialogInput,
    PaintDesktopDialogControl, DesktopTooltip, HostModal, ServeReadyFwWatches, HostScrolled,
    HostMenuSelect,  HostEnding, DesktopControlTip, HostFocusLost,
};

bool Switch(const char *argument, const char *word) {
  return argument && (argument[0] == '-' || argument[0] == '/') && StringsEqualNoCase(argument + 1, word + 1);
}

// Standard input that is a terminal, or that is at its end at once: the null device (what a
// desktop launcher gives), a pipe or socket closed with nothing in it.
bool InputLeavesTheDesktop(int fd) {
  if (::isatty(fd)) return true;
  struct stat st {};
  if (::fstat(fd, &st) != 0) return true;  // no input at all
  if (S_ISCHR(st.st_mode)) {
    struct stat null {};
    return ::stat("/dev/null", &null) == 0 && null.st_rdev == st.st_rdev;
  }
  if (S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode)) {
    pollfd p{fd, POLLIN, 0};
    int waiting = 0;
    return ::poll(&p, 1, 0) == 1 && (p.revents & POLLHUP) && ::ioctl(fd, FIONREAD, &waiting) == 0 && waiting == 0;
  }
  return false;
}

}  // namespace

bool IsDesktopAsked(int argumentCount, char **argumentVector) {
  for (int i = 1; i < argumentCount && argumentVector; ++i)
    if (argumentVector[i] && std::strcmp(argumentVector[i], "--desktop") == 0) return true;
  return false;
}

bool IsDesktopRequested(int argumentCount, char **argumentVector) {
  for (int i = 1; i < argumentCount && argumentVector; ++i) {
    const char *a = argumentVector[i];
    if (Switch(a, "-server") || Switch(a, "-Automation") || Switch(a, "-Embedding")) return false;
  }
  if (IsDesktopAsked(argumentCount, argumentVector)) return true;
  // A run whose input a program gives (the tests' in-process runs) stays headless.
  if (IsTerminalInputGiven()) return false;
  const char *display = std::getenv("DISPLAY"), *wayland = std::getenv("WAYLAND_DISPLAY");
  if (!(display && *display) && !(wayland && *wayland)) return false;
  return InputLeavesTheDesktop(GetTerminalInputFd());
}

bool StartDesktopSession(bool asked) {
  if (g_active) return true;
  std::string why;
  if (!StartFwDisplay(&kHost, &why)) {
    // Asked for, it is an error of the run; found by itself, the run goes on headless.
    PostError(asked ? 4 : kSeverityWarning, kMsgDesktopNotOpened, why.c_str(), nullptr);
    ReportErrors(1);
    if (asked) NoteAppError();
    return false;
  }
  g_active = true;
  g_previousEcho = SetStatementEchoSink(&EchoToStatementLog);
  g_previousRegistryHooks = GetWindowRegistryHooks();
  WindowRegistryHooks hooks = g_previousRegistryHooks;
  hooks.showShortcutMenu = &ShowShortcutMenuOnDesktop;
  SetWindowRegistryHooks(hooks);
  SetFwFileChooser(&ChooseFileOnDesktop);
  g_dockShown = true;
  g_dockFocus = 0;
  LexaformWindowFace face;
  face.isShown = &IsStatementDockShown;
  face.show = &ShowStatementDock;
  SetLexaformWindowFace(face);
  FwClipboardExchange exchange;
  exchange.claimed = &ClipboardClaimed;
  SetFwClipboardExchange(exchange);
  // Tile and Cascade place the windows' frames: the display's borders and title bars count.
  int borders[4] = {0, 0, 0, 0};
  if (const CvdOps *display = FwDisplay(); display && display->windowBorders) display->windowBorders(borders);
  SetWinAttr(kFwApplication, kFwAttrDocumentFrameWidth, borders[0] + borders[2]);
  SetWinAttr(kFwApplication, kFwAttrDocumentFrameHeight, borders[1] + borders[3]);
  StartDesktopDialogs();
  EndDocumentAreaFitting(false);
  // The frame's tool bar area holds the standard pads until the user places them.
  SetStandardPadsDockedAtFirst(true);
  return true;
}

void StopDesktopSession() {
  SetStandardPadsDockedAtFirst(false);
  if (!g_active) return;
  g_active = false;
  SetLexaformWindowFace(LexaformWindowFace{});
  StopDesktopDialogs();
  StopFwDisplay();
  SetWinAttr(kFwApplication, kFwAttrDocumentFrameWidth, 0);
  SetWinAttr(kFwApplication, kFwAttrDocumentFrameHeight, 0);
  WindowRegistryHooks hooks = GetWindowRegistryHooks();
  hooks.showShortcutMenu = g_previousRegistryHooks.showShortcutMenu;
  SetWindowRegistryHooks(hooks);
  SetFwFileChooser(nullptr);
  SetFwClipboardExchange(FwClipboardExchange{});
  SetStatementEchoSink(g_previousEcho);
  g_previousEcho = nullptr;
  g_statementLog.clear();
  g_scene.clear();
}

bool IsDesktopSessionActive() { return g_active; }

std::string DescribeDesktopScene() {
  std::string out;
  Describe(&out);
  return out;
}

}  // namespace cv
