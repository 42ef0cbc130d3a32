// The one road to creating and closing program windows, and the small services over the
// framework's window calls: activation, show state, client rectangles less scroll bars,
// invalidation and immediate repaint, moving.
//
// A close asked for while a modal dialog runs would pull the window from under the
// dialog's loop: the dialog is cancelled and the close is posted to the frame, to run
// once the loop has unwound. The posted id is checked against the window list when it
// arrives, since the window may have been closed by another road meanwhile.
#include <cstring>

#include "app/close_prompts.h"
#include "dialogs/dialog_runner.h"
#include "windows/layout/layout_window.h"
#include "foundation/mbstring.h"
#include "foundation/memory_handle.h"
#include "language/statements/statement_files.h"
#include "dialogs/window_painting.h"
#include "platform/framework/fw_window_services.h"
#include "windows/windows_internal.h"

namespace cv {

namespace {

FwObject Frame() { return static_cast<FwObject>(GetWinAttr(kFwApplication, kFwAttrFrame)); }

void ResetCreationValues() {
  for (int key : {kFwAttrClassCode, 10018, 10033, kFwAttrNextDocParent, kFwAttrNextDocStyle})
    SetWinAttr(kFwApplication, key, 0);
}

bool HasRecordKind(FwObject window) {
  if (!FwObjectExists(window)) return false;
  int k = GetWinType(window);
  return k == 1 || k == 2 || k == 7;
}

// The creation steps the framework's creation callback runs for the new window.
bool FinishCreation(FwObject window, AppWindowRecord *r) {
  bool hadParent = GetNextDocumentParent() != 0;
  ResetCreationValues();
  r->window = window;
  SetWinData(window, r);
  if (r->flags & kWinFlagHBarWanted) {
    r->hScrollBar = CreateFwObject(kFwKindHScrollBar, window);
    MoveWin(r->hScrollBar, -100, -100, -50, -50);
  }
  if (r->flags & kWinFlagVBarWanted) {
    r->vScrollBar = CreateFwObject(kFwKindVScrollBar, window);
    MoveWin(r->vScrollBar, -100, -100, -50, -50);
  }
  if (((r->flags & kWinFlagHBarWanted) && !r->hScrollBar) ||
      ((r->flags & kWinFlagVBarWanted) && !r->vScrollBar))
    return false;
  AppendWindowRecord(r);
  if (!GetWinAttr(kFwApplication, kFwAttrNoActivation)) {
    OnWindowActivated(window, r->type);
    SetFrontWin(window);
  }
  LayoutScrollBars(window, nullptr);
  int rect[4];
  GetWinOuterRect(window, rect);
  r->restoreX = rect[0];
  r->restoreY = rect[1];
  r->restoreWidth = rect[2] - rect[0];
  r->restoreHeight = rect[3] - rect[1];
  SetWinEventProc(window, DispatchFrameworkEvent);
  WindowEvent created{};
  created.code = kEvCreated;
  DispatchWindowEvent(window, &created);
  if (hadParent && FwObjectExists(window)) {
    WindowEvent activate{};
    activate.code = kEvActivate;
    activate.param1 = 1;
    DispatchWindowEvent(window, &activate);
  }
  return true;
}

}  // namespace

FwObject CreateAppWindow(AppWindowCreate *a) {
  if (!a) return 0;
  std::intptr_t style = GetNextDocumentStyle();
  FwObject parent = a->parent ? a->parent : Frame();
  // Styles 2 and 3 (a window styled by its parent program) take the ordinary road here:
  // the framework has no foreign parent windows to style against.
  style &= 0x3FFF;
  int kind = a->kind, document = a->document, styleX = a->styleX;
  FwObject nextParent = GetNextDocumentParent();
  if (style == 1) {
    SetWinAttr(kFwApplication, 10033, 1);
    kind = 7;
    document = 0;
    styleX = 0;
    if (nextParent) {
      int pr[4] = {0, 0, 0, 0};
      GetWinOuterRect(nextParent, pr);
      int w = pr[2] - pr[0], h = pr[3] - pr[1];
      if (w > 0 && h > 0 && w <= 32767 && h <= 32767) {
        a->rect[0] = 0;
        a->rect[1] = 0;
        a->rect[2] = w;
        a->rect[3] = h;
      } else {
        a->rect[0] = 0;
        a->rect[1] = 0;
        a->rect[2] = 160;
        a->rect[3] = 120;
      }
    }
  }
  (void)styleX;
  AppWindowRecord *r = nullptr;
  if (!falloc2(sizeof(AppWindowRecord), &r, nullptr) || !r) {
    ResetCreationValues();
    SetLastCreatedWindow(0);
    return 0;
  }
  SetWinAttr(kFwApplication, kFwAttrClassCode, GetClassCodeOfType(a->type));
  r->type = a->type;
  r->typeRecord = a->typeRecord;
  if (document) r->flags |= kWinFlagDocument;
  if (a->horizontal) r->flags |= kWinFlagHBarWanted;
  if (a->vertical) r->flags |= kWinFlagVBarWanted;
  if (a->horizontal == -1) r->flags |= kWinFlagHBarHidden;
  if (a->vertical == -1) r->flags |= kWinFlagVBarHidden;
  r->background = a->background;
  r->closable = 1;
  if (nextParent) r->flags |= kWinFlagNextDocParent;
  strcpyn(r->title, a->title ? a->title : "", sizeof r->title);
  FwObject window = CreateFwObject(kind, parent);
  if (!window) {
    ffree2(&r);
    ResetCreationValues();
    SetLastCreatedWindow(0);
    return 0;
  }
  const bool fitted = FitNewWindowInDocumentArea(a->rect, IsActivationType(a->type) && parent == Frame());
  // A workspace from a larger screen places no window beyond this one's document area.
  if (!fitted && IsLoadingWorkspace() && parent == Frame()) BringIntoDocumentArea(a->rect);
  MoveWin(window, a->rect[0], a->rect[1], a->rect[2], a->rect[3]);
  if (fitted) KeepFittingDocumentArea(window);
  SetWinText(window, r->title);
  SetWinAttr(window, kFwAttrVisible, 1);
  SetWinAttr(window, kFwAttrEnabled, 1);
  if (!FinishCreation(window, r)) {
    // The framework's destroyed callback frees a record the window still carries.
    if (!IsWindowInList(window)) {
      SetWinData(window, nullptr);
      ffree2(&r);
    } else {
      UnregisterWindow(window);
    }
    if (FwObjectExists(window)) DestroyFwObject(window);
    SetLastCreatedWindow(0);
    return 0;
  }
  SetLastCreatedWindow(window);
  AppWindowRecord *now = GetWindowRecord(window);
  if (now && (now->flags & kWinFlagRefused)) {
    WindowEvent close{};
    close.code = kEvClose;
    DispatchWindowEvent(window, &close);
    // A handler that refused its window and did not close it: closed here.
    if (IsWindowInList(window)) CloseAppWindow(window);
    SetLastCreatedWindow(0);
    return 0;
  }
  // A new document window created active takes the focus: the programs hear of it as
  // of any other activation.
  const WindowDispatchHooks &hooks = GetWindowDispatchHooks();
  if (now && IsFrontDocumentType(now->type) && GetFrontWindow() == window &&
      hooks.programsLoaded && hooks.programsLoaded() && hooks.activeWindowChanged)
    hooks.activeWindowChanged(window);
  return window;
}

bool CloseDocumentWindow(FwObject window, bool interactive, bool byUser) {
  int type = 0;
  if (!GetWindowRecord(window)) return false;
  GetWindowTypeAndData(window, &type, nullptr);
  switch (type) {
    case kWinMap: case kWinBrowser: case kWinLayout: case kWinGraph: case kWinCartLegend: case kWin3DMap: break;
    default: return false;
  }
  // Set Window SysMenuClose Off keeps the window from the user's close.
  if (byUser && IsWindowClosable(window) != 1) return true;
  // Interactive: the user is warned about work the window would lose and may keep it.
  const ClosePromptHooks &prompts = GetClosePromptHooks();
  if (interactive && prompts.confirmWindowClose && !prompts.confirmWindowClose(window)) return true;
  if (!IsWindowInList(window)) return true;
  // Asked once (interactive) or not at all: the layout's own close does not ask again.
  if (type == kWinLayout) SetLayoutCloseWithoutAsking(window);
  EnableWindowSystemClose(window, 1);
  WindowEvent e{};
  e.code = kEvClose;
  DispatchWindowEvent(window, &e);
  // A type whose handler is not built leaves the close to us.
  if (IsWindowInList(window) && !IsWindowClosing(window, false)) CloseAppWindow(window);
  return true;
}

void CloseAppWindow(FwObject window) {
  if (window == 0 || !FwObjectExists(window)) return;
  if (!HasRecordKind(window)) {
    DestroyFwObject(window);
    return;
  }
  int type = 0;
  GetWindowTypeAndData(window, &type, nullptr);
  // Headless, the application is always the active one: a frame is enough.
  FwObject frame = Frame();
  if (frame && IsActivationType(type) && GetModalDepth() > 0 && CancelCurrentDialog()) {
    FwEvent e{};
    e.code = kEvProgram;
    e.param = 0;
    e.a = kEvDeferredClose;
    e.b = window;
    PostWinEvent(frame, e);
    return;
  }
  AppWindowRecord *r = GetWindowRecord(window);
  // A close asked for again while the window closes (from a handler its closing ran)
  // is the close under way.
  if (r && r->closeStarted) return;
  if (r) {
    r->closeStarted = 1;
    NotifyWindowClosing(window);
    r = GetWindowRecord(window);
    if (r) {
      r->hScrollBar = 0;
      r->vScrollBar = 0;
    }
  }
  UnregisterWindow(window);
  if (FwObjectExists(window)) DestroyFwObject(window);
}

void RunDeferredClose(FwObject window) {
  // The window may have been closed (and its id even reused by a new framework object
  // of another kind) since the close was posted: only a registered window is closed.
  if (!IsWindowInList(window)) return;
  CloseAppWindow(window);
}

int ActivateAppWindow(FwObject window) {
  if (!FwObjectExists(window)) return 0;
  if (GetAppWindowShowState(window) == 1) SetAppWindowShowState(window, 0);
  return ActivateAppWindowAsShown(window);
}

int ActivateAppWindowAsShown(FwObject window) {
  if (!FwObjectExists(window)) return 0;
  WindowEvent e{};
  e.code = kEvActivate;
  e.param1 = 1;
  DispatchWindowEvent(window, &e);
  return 1;
}

int GetAppWindowShowState(FwObject window) {
  return FwObjectExists(window) ? static_cast<int>(GetWinAttr(window, kFwAttrShowState)) : 0;
}

void SetAppWindowShowState(FwObject window, int state) {
  if (!FwObjectExists(window)) return;
  AppWindowRecord *r = GetWindowRecord(window);
  int old = GetAppWindowShowState(window);
  if (old == state) return;
  if (r && old == 0) {
    int rect[4];
    GetWinOuterRect(window, rect);
    r->restoreX = rect[0];
    r->restoreY = rect[1];
    r->restoreWidth = rect[2] - rect[0];
    r->restoreHeight = rect[3] - rect[1];
  }
  SetWinAttr(window, kFwAttrShowState, state);
  if (state == 2) {
    int area[4];
    GetDocumentArea(area);
    MoveWin(window, 0, 0, area[2] - area[0], area[3] - area[1]);
  } else if (state == 0 && r) {
    MoveWin(window, r->restoreX, r->restoreY, r->restoreX + r->restoreWidth,
            r->restoreY + r->restoreHeight);
  }
  if (state != 1 && r) {
    int rect[4];
    GetWindowClientRect(window, rect);
    WindowEvent e{};
    e.code = kEvResize;
    DispatchWindowEvent(window, &e);
  }
}

void FitMaximisedWindow(FwObject window, int width, int height) {
  if (!FwObjectExists(window) || !GetWindowRecord(window) || GetAppWindowShowState(window) != 2) return;
  if (width <= 0 || height <= 0) return;
  int rect[4];
  GetWinOuterRect(window, rect);
  if (rect[0] == 0 && rect[1] == 0 && rect[2] == width && rect[3] == height) return;
  MoveWin(window, 0, 0, width, height);
  WindowEvent e{};
  e.code = kEvResize;
  DispatchWindowEvent(window, &e);
}

void ShowAppWindow(FwObject window, int command) {
  if (!FwObjectExists(window)) return;
  FwObject frame = Frame();
  AppWindowRecord *r = GetWindowRecord(window);
  if (r && frame && GetAppWindowShowState(frame) == 1 && GetWinParent(window) == frame) {
    r->pendingShow = static_cast<std::uint16_t>(command);
    return;
  }
  ShowWin(window, command);
}

bool IsAppWindowShown(FwObject window) {
  return FwObjectExists(window) && GetWinAttr(window, kFwAttrVisible) != 0;
}

void GetAppClientRect(FwObject window, int rect[4]) {
  AppWindowRecord *r = GetWindowRecord(window);
  if (r && GetAppWindowShowState(window) == 1) {
    rect[0] = 0;
    rect[1] = 0;
    rect[2] = r->restoreWidth;
    rect[3] = r->restoreHeight;
    return;
  }
  int outer[4] = {0, 0, 0, 0};
  if (FwObjectExists(window)) GetWinOuterRect(window, outer);
  rect[0] = 0;
  rect[1] = 0;
  rect[2] = outer[2] - outer[0];
  rect[3] = outer[3] - outer[1];
}

void GetWindowClientRect(FwObject window, int rect[4]) {
  GetAppClientRect(window, rect);
  AppWindowRecord *r = GetWindowRecord(window);
  if (!r) return;
  if (r->hScrollBar && !(r->flags & kWinFlagHBarHidden))
    rect[3] -= static_cast<int>(GetScrollBarSize(0));
  if (r->vScrollBar && !(r->flags & kWinFlagVBarHidden))
    rect[2] -= static_cast<int>(GetScrollBarSize(1));
  if (rect[2] < rect[0]) rect[2] = rect[0];
  if (rect[3] < rect[1]) rect[3] = rect[1];
}

void LayoutScrollBars(FwObject window, const int *given) {
  AppWindowRecord *r = GetWindowRecord(window);
  if (!r) return;
  int c[4];
  if (given) std::memcpy(c, given, sizeof c);
  else GetAppClientRect(window, c);
  int hs = static_cast<int>(GetScrollBarSize(0)), vs = static_cast<int>(GetScrollBarSize(1));
  bool hVisible = r->hScrollBar && !(r->flags & kWinFlagHBarHidden);
  bool vVisible = r->vScrollBar && !(r->flags & kWinFlagVBarHidden);
  if (r->hScrollBar) {
    int top = c[3] - hs;
    r->hBarTop = hVisible ? top : 0;
    int right = vVisible ? c[2] - (vs - 1) : c[2] + 1;
    if (hVisible) MoveWin(r->hScrollBar, c[0] - 1, top, right, c[3] + 1);
    ShowWin(r->hScrollBar, hVisible ? 1 : 0);
  }
  if (r->vScrollBar) {
    int left = c[2] - vs;
    r->vBarLeft = vVisible ? left : 0;
    int bottom = hVisible ? c[3] - (hs - 1) : c[3] + 1;
    if (vVisible) MoveWin(r->vScrollBar, left, c[1] - 1, c[2] + 1, bottom);
    ShowWin(r->vScrollBar, vVisible ? 1 : 0);
  }
}

void InvalidateWindow(FwObject window, const int *rect) {
  if (!FwObjectExists(window)) return;
  if (HasRecordKind(window)) AddPendingUpdate(window, rect);
}

void UpdateWindowNow(FwObject window) {
  if (AreWindowPicturesOnDemand()) {
    AppWindowRecord *r = GetWindowRecord(window);
    if (r && r->type == kWinMap) {
      r->pictureOutOfDate = true;
      return;
    }
  }
  PaintWindowNow(window);
}

void PaintWindowNow(FwObject window) {
  if (AppWindowRecord *r = GetWindowRecord(window)) r->pictureOutOfDate = false;
  bool deferred = IsDeferredDrawing();
  SetDeferredDrawing(false);
  if (FwObjectExists(window)) {
    WindowEvent e{};
    e.code = kEvPaint;
    DispatchWindowEvent(window, &e);
  }
  SetDeferredDrawing(deferred);
}

void MoveAppWindow(FwObject window, int left, int top, int width, int height) {
  if (!FwObjectExists(window)) return;
  if (width < 0) width = 0;
  if (height < 0) height = 0;
  MoveWin(window, left, top, left + width, top + height);
  AppWindowRecord *r = GetWindowRecord(window);
  if (!r) return;
  if (GetAppWindowShowState(window) == 0) {
    r->restoreX = left;
    r->restoreY = top;
    r->restoreWidth = width;
    r->restoreHeight = height;
  }
  WindowEvent e{};
  e.code = kEvResize;
  DispatchWindowEvent(window, &e);
}

}  // namespace cv
