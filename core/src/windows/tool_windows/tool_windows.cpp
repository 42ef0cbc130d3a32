// The floating tool windows' common behaviour: the shown flag with its notice, hiding and
// re-showing them all with the application, the window codes of Open/Close Window and
// the scrolling of the list-like ones; the window-list enabling around a modeless tool
// window and the reading of a dialog template's layout for one.
#include "windows/tool_windows/tool_windows.h"

#include <cstring>
#include <string>
#include <vector>

#include "windows/lexaform_window.h"
#include "foundation/memory_handle.h"
#include "platform/framework/fw_menus.h"
#include "windows/tool_windows/ruler_window.h"
#include "dialogs/table_lists.h"
#include "windows/tool_windows/info_window.h"
#include "platform/framework/fw_dialogs.h"
#include "windows/registry/window_scrolling.h"
#include "windows/windows_internal.h"

namespace cv {

namespace {

FwObject Frame() { return static_cast<FwObject>(GetWinAttr(kFwApplication, kFwAttrFrame)); }

// The types that are hidden and brought back along with the application. The button pad is listed
// here although ToolWindowCommonOf has no common record for it, so its state is tracked through
// pendingShow alone.
bool IsFloatingToolType(int type) {
  switch (type) {
    case kWinMessage: case kWinRuler: case kWinInfo: case kWinThemeLegend: case kWinStatistics:
    case kWinButtonPad: return true;
    default: return false;
  }
}

// A dialog procedure that handles nothing: the template is only read.
int IgnoreEvents(FwObject, FwEvent *) { return 0; }

int Clamp(int v, int lo, int hi) { return v < lo ? lo : v > hi ? hi : v; }

// Copies the open dialog's layout into two blocks that out then owns: the entries, and one text
// block their text pointers lead into. Entry 0 is the window itself, entries 1 to n are the
// controls by id, and entry n + 1 ends the array; with n = 3 that is five entries. out is written
// only at the very end, so a failure leaves it as the caller set it.
int LoadFromDialog(FwObject dialog, int kind, int n, ToolWindowControls *out) {
  if (n < 0) n = 0;
  ToolWindowControl *entries = nullptr;
  if (!falloc2(static_cast<std::uint32_t>((n + 2) * sizeof(ToolWindowControl)), &entries, nullptr) ||
      !entries)
    return 0;
  // Kind 2 is the default: an id that is skipped, or that comes after the first missing control,
  // keeps it and gets an empty text.
  for (int i = 0; i <= n; ++i) entries[i].kind = 2;
  entries[n + 1].kind = 0;
  std::vector<std::string> texts(static_cast<std::size_t>(n + 1));
  int r[4];
  GetWinOuterRect(dialog, r);
  entries[0].kind = static_cast<std::uint32_t>(kind);
  // The window's own rectangle is moved to the origin, so only its width and height are kept; the
  // controls' rectangles below are stored just as they are read.
  entries[0].rect = IntRect{0, 0, r[2] - r[0], r[3] - r[1]};
  char buffer[256];
  GetWinText(dialog, buffer, sizeof buffer);
  texts[0] = buffer;
  for (int id = 1; id <= n && entries[id].kind != 0; ++id) {
    if (id == 3) continue;  // the template's id 3 is never a control of these windows
    FwObject control = GetDlgCtl(dialog, id);
    // Ids are expected to run without gaps apart from 3: the first missing one ends the reading,
    // which still counts as a success.
    if (!control) break;
    GetWinOuterRect(control, r);
    entries[id].kind = static_cast<std::uint32_t>(GetWinType(control));
    entries[id].rect = IntRect{r[0], r[1], r[2], r[3]};
    entries[id].reserved = 0;
    entries[id].id = static_cast<std::uint32_t>(id);
    GetWinText(control, buffer, sizeof buffer);
    texts[static_cast<std::size_t>(id)] = buffer;
  }
  // Each text takes its length plus a terminator, empty ones included: "OK" and "" need 3 + 1 = 4
  // bytes.
  std::size_t total = 0;
  for (const std::string &t : texts) total += t.size() + 1;
  char *block = nullptr;
  if (!falloc2(static_cast<std::uint32_t>(total), &block, nullptr) || !block) {
    // The entries are still owned here, as out has not received them yet.
    ffree2(&entries);
    return 0;
  }
  char *p = block;
  for (int i = 0; i <= n; ++i) {
    const std::string &t = texts[static_cast<std::size_t>(i)];
    std::memcpy(p, t.c_str(), t.size() + 1);
    entries[i].text = p;
    p += t.size() + 1;
  }
  out->entries = entries;
  // The count takes in entry 0 but not the end marker.
  out->count = n + 1;
  out->texts = block;
  return 1;
}

}  // namespace

// ---- Shown flag, show and hide ----------------------------------------------------------------

ToolWindowCommon *ToolWindowCommonOf(FwObject window) {
  AppWindowRecord *r = window ? GetWindowRecord(window) : nullptr;
  if (!r) return nullptr;
  // The message window's common part comes from its own accessor; for the types below, the type
  // record is read as a ToolWindowCommon, so that must stay the first member of their records, as
  // it is in RulerWindowRecord.
  if (r->type == kWinMessage) return MessageWindowCommon(r);
  switch (r->type) {
    case kWinRuler: case kWinInfo: case kWinThemeLegend: case kWinStatistics:
      return static_cast<ToolWindowCommon *>(r->typeRecord);
    default: return nullptr;
  }
}

// Gives the recorded flag, which SetToolWindowsVisible leaves alone: a tool window hidden along
// with the application still counts as shown. A window without a common record gives 0.
int IsWindowShown(FwObject window) {
  ToolWindowCommon *c = ToolWindowCommonOf(window);
  return c ? c->shown : 0;
}

// show is 1 or 0, and a negative value toggles. A null position or size keeps the present one.
void ShowToolWindow(FwObject window, int show, const IntPoint *position, const IntPoint *size) {
  if (!window || !IsWindowInList(window)) return;
  ToolWindowCommon *c = ToolWindowCommonOf(window);
  int was = c ? c->shown : (IsAppWindowShown(window) ? 1 : 0);
  int now = show >= 0 ? (show != 0) : !was;
  // The notice goes out before anything changes, even when the state will stay the same, and its
  // handler may close the window; hence the second list check.
  SendWindowCommandArg(window, kNoticeToolWindowShown, now);
  if (!IsWindowInList(window)) return;  // the notice closed it
  if (now == was && !position && !size) return;
  if (position || size) {
    int r[4];
    GetWinOuterRect(window, r);
    int x = position ? position->x : r[0], y = position ? position->y : r[1];
    int w = size ? size->x : r[2] - r[0], h = size ? size->y : r[3] - r[1];
    MoveAppWindow(window, x, y, w, h);
  }
  ShowAppWindow(window, now);
  // The common record is looked up again because the window may have changed or gone since the
  // first lookup.
  if ((c = ToolWindowCommonOf(window)) != nullptr) c->shown = static_cast<std::uint16_t>(now);
}

void SetToolWindowsVisible(int show) {
  FwObject frame = Frame();
  if (!show) {
    if (frame && FwObjectExists(frame)) ShowWin(frame, 0);
    WindowCursor cursor;
    while (AppWindowRecord *r = NextWindowRecord(&cursor)) {
      if (!IsFloatingToolType(r->type) || !IsAppWindowShown(r->window)) continue;
      // Only windows on screen now are marked, so one that was already hidden stays hidden when
      // the application returns. A second hide in a row finds them hidden and leaves their marks
      // in place.
      r->pendingShow = 1;
      ShowWin(r->window, 0);
    }
    return;
  }
  WindowCursor cursor;
  while (AppWindowRecord *r = NextWindowRecord(&cursor)) {
    if (!IsFloatingToolType(r->type) || !r->pendingShow) continue;
    r->pendingShow = 0;
    ShowWin(r->window, 1);
  }
  if (frame && FwObjectExists(frame)) ShowWin(frame, 1);
}

// Answers 1 when the code was handled, 0 for an unknown code or a failed creation, and -1 for a
// code that is known but cannot be opened here. The ruler and info windows are created on demand,
// even when the request is to hide them.
int ShowSpecialWindow(int code, FwObject window, int show) {
  switch (code) {
    case kWinMessage: ShowMessageWindow(show); return 1;
    case 10: return 1;  // accepted and ignored
    case kWinRuler:
      if (!window) window = CreateRulerWindow(nullptr);
      if (!window) return 0;
      ShowToolWindow(window, show);
      return 1;
    case kWinInfo:
      if (!window) window = CreateInfoWindow(nullptr);
      if (!window) return 0;
      ShowToolWindow(window, show);
      return 1;
    case kWinThemeLegend: case kWinStatistics:
      if (!window) return -1;  // the window's own layer is not built
      ShowToolWindow(window, show);
      return 1;
    case kWinFrame: SetToolWindowsVisible(show); return 1;
    case kWinReserved29:
      // The table picker: a modal dialog, so there is nothing to close.
      if (show) RunTableListDialog();
      return 1;
    case kWinReserved5: case 9: case kWinStatusBar: case kWinButtonPad: return -1;
    case kWinLexaform: ShowLexaformWindow(show); return 1;
    default: return 0;
  }
}

// ---- Modeless tool windows --------------------------------------------------------------------

FwObject CreateToolWindow(int type, void *typeRecord, const char *title, const int rect[4]) {
  // A window the program named as the application's window parents this one creation.
  const FwObject savedParent = GetNextDocumentParent();
  const auto appWindow = static_cast<FwObject>(GetWinAttr(kFwApplication, kFwAttrActiveState));
  const bool useAppWindow = appWindow != 0 && FwObjectExists(appWindow) && IsWindowInList(appWindow);
  // The parent set here applies beyond this function, so the saved one is put back right after the
  // creation, before the failure check.
  if (useAppWindow) SetNextDocumentParent(appWindow);
  AppWindowCreate a;
  if (rect) std::memcpy(a.rect, rect, sizeof a.rect);
  a.title = title ? title : "";
  a.kind = 7;
  a.document = 0;
  a.styleX = 1;
  a.parent = useAppWindow ? appWindow : Frame();
  a.type = type;
  a.typeRecord = typeRecord;
  FwObject window = CreateAppWindow(&a);
  if (useAppWindow) SetNextDocumentParent(savedParent);
  if (!window) return 0;
  // Only Move and Close are offered, last item first.
  for (int i = GetFwSystemMenuCount(window) - 1; i >= 0; --i) {
    const unsigned command = GetFwSystemMenuCommand(window, i);
    // Deleting an item shifts those after it, so counting down keeps the remaining indexes valid.
    if (command != kFwSysMove && command != kFwSysClose) DeleteFwSystemMenuItem(window, i);
  }
  return window;
}

// ---- Scrolling list windows -------------------------------------------------------------------

void UpdateListWindowScroll(FwObject window, ToolWindowCommon *c) {
  if (!window || !c) return;
  int rect[4];
  GetWindowClientRect(window, rect);
  c->client = IntRect{rect[0], rect[1], rect[2], rect[3]};
  c->viewWidth = rect[2] - rect[0];
  c->viewHeight = rect[3] - rect[1];
  bool moved = false;
  // Pulls the offset back when the view would reach past the content. With content 500, view 200
  // and offset 350, the offset becomes 300; with content 100 it becomes 0.
  if (c->scrollY + c->viewHeight > c->contentHeight) {
    int y = c->contentHeight - c->viewHeight;
    if (y < 0) y = 0;
    if (y != c->scrollY) moved = true;
    c->scrollY = y;
  }
  if (c->scrollX + c->viewWidth > c->contentWidth) {
    int x = c->contentWidth - c->viewWidth;
    if (x < 0) x = 0;
    if (x != c->scrollX) moved = true;
    c->scrollX = x;
  }
  // An offset that was pulled back leaves the drawn content in the wrong place, so everything is
  // repainted.
  if (moved) InvalidateWindow(window, nullptr);
  int maxY = c->contentHeight - c->viewHeight, maxX = c->contentWidth - c->viewWidth;
  // Bar 1 is the vertical one and 0 the horizontal. The range ends at the last offset that still
  // fills the view, or at 0 when the content fits.
  SetWindowScrollRange(window, 1, 0, maxY > 0 ? maxY : 0);
  SetWindowScrollPos(window, 1, c->scrollY);
  SetWindowScrollRange(window, 0, 0, maxX > 0 ? maxX : 0);
  SetWindowScrollPos(window, 0, c->scrollX);
}

void ScrollListWindow(FwObject window, const WindowEvent *event, ToolWindowCommon *c) {
  if (!window || !event || !c) return;
  const bool vertical = event->code == kEvVScroll;
  if (!vertical && event->code != kEvHScroll) return;
  const int view = vertical ? c->viewHeight : c->viewWidth;
  const int content = vertical ? c->contentHeight : c->contentWidth;
  const int now = vertical ? c->scrollY : c->scrollX;
  int last = content - view;
  if (last < 0) last = 0;
  // A page is a tenth short of the view so that some content stays visible: a view of 200 pixels
  // gives lines of 40 and pages of 180.
  const int line = view / 5, page = view * 9 / 10;
  int to = now;
  switch (event->param1) {
    case 1: to = now - line; break;
    case 2: to = now + line; break;
    case 3: to = now - page; break;
    case 4: to = now + page; break;
    case 5: {
      // Positions are 16-bit: a negative one arrives as value + 65536.
      int thumb = static_cast<int>(static_cast<std::uint16_t>(event->param2));
      to = thumb;
      break;
    }
    default: return;
  }
  to = Clamp(to, 0, last);
  if (to == now) return;
  // Pending painting must be done at the old offset, before the pixels are shifted; otherwise
  // content drawn for the new offset would be moved a second time.
  UpdateWindowNow(window);
  if (vertical) c->scrollY = to;
  else c->scrollX = to;
  int rect[4] = {c->client.x1, c->client.y1, c->client.x2, c->client.y2};
  // The shift is opposite to the offset's change: going from 0 to 40 moves the pixels by -40.
  ScrollWindowContents(window, rect, vertical ? 0 : now - to, vertical ? now - to : 0);
  SetWindowScrollPos(window, 0, c->scrollX);
  SetWindowScrollPos(window, 1, c->scrollY);
}

// ---- Enabling around a modeless tool window ---------------------------------------------------

void EnableAllDocWindows() {
  WindowCursor cursor;
  while (AppWindowRecord *r = NextWindowRecord(&cursor)) EnableWin(r->window, 1);
}

void EnableOnlyWindow(FwObject window) {
  // A window that has left the list would match no record and every window would end up disabled,
  // so all are enabled instead.
  if (!IsWindowInList(window)) {
    EnableAllDocWindows();
    return;
  }
  WindowCursor cursor;
  while (AppWindowRecord *r = NextWindowRecord(&cursor)) EnableWin(r->window, r->window == window);
}

// ---- A template's layout ----------------------------------------------------------------------

int LoadToolWindowControls(unsigned templateId, int kind, int controlCount, ToolWindowControls *out) {
  if (!out) return 0;
  *out = ToolWindowControls{};
  FwDialogTemplate definition;
  if (!LoadDialogTemplate(templateId, &definition)) return 0;
  definition.kind = 9;  // instantiated modeless and hidden, never run
  auto dialog = static_cast<FwObject>(OpenDefinitionDialog(&definition, 0, IgnoreEvents, nullptr));
  if (!dialog) return 0;
  ShowWin(dialog, 0);
  int ok = LoadFromDialog(dialog, kind, controlCount, out);
  // The dialog served only to be measured and is closed whether or not the reading worked.
  CloseFwWindow(dialog);
  return ok;
}

// The entries' text pointers lead into the texts block, so copies of them must not be used after
// this.
void FreeToolWindowControls(ToolWindowControls *controls) {
  if (!controls) return;
  ffree2(&controls->entries);
  ffree2(&controls->texts);
  controls->count = 0;
}

}  // namespace cv
