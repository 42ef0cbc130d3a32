// The one event procedure of every window: normalises the event (program events, menu
// picks, resizes, scroll-bar notifications), applies the rules that hold for all windows
// (painting in a modal state, closing guards, command enabling, program hooks,
// activation), then calls the handler of the window's type. Types without a handler,
// the frame and events without a window go to the default handler.
#include "render/drawing.h"
#include "foundation/error_stack.h"
#include "platform/framework/fw_window_services.h"
#include "windows/windows_internal.h"

namespace cv {

namespace {

WindowHandler g_handlers[kWindowTypeCount] = {};
WindowDispatchHooks g_hooks;
bool g_modal = false;
int g_drawNesting = 0;

FwObject Frame() { return static_cast<FwObject>(GetWinAttr(kFwApplication, kFwAttrFrame)); }

bool ProgramsLoaded() { return g_hooks.programsLoaded && g_hooks.programsLoaded(); }

}  // namespace

WindowHandler SetWindowTypeHandler(int type, WindowHandler handler) {
  if (type < 0 || type >= kWindowTypeCount) return nullptr;
  WindowHandler old = g_handlers[type];
  g_handlers[type] = handler;
  return old;
}

void SetWindowDispatchHooks(const WindowDispatchHooks &hooks) { g_hooks = hooks; }
const WindowDispatchHooks &GetWindowDispatchHooks() { return g_hooks; }
void SetModalState(bool on) {
  bool was = g_modal;
  g_modal = on;
  if (was && !on) RepaintDeferredWindows();
}
bool IsModalState() { return g_modal; }
int GetDrawNesting() { return g_drawNesting; }

int DispatchWindowEvent(FwObject window, WindowEvent *event) {
  if (!event) return 0;
  // 1. Program events travel as code 18 with the program code in the first word.
  if (event->code == kEvProgram) event->code = static_cast<std::uint32_t>(event->param1);
  // A close posted while a dialog ran arrives at the frame once the dialog has unwound.
  if (event->code == kEvDeferredClose) {
    RunDeferredClose(static_cast<FwObject>(event->param2));
    return 0;
  }
  const bool paint = event->code == kEvPaint;
  struct NestingGuard {
    bool on;
    ~NestingGuard() {
      if (on) --g_drawNesting;
    }
  } guard{paint};
  if (paint) {
    ++g_drawNesting;
    LoadPolygonMode();
  }
  // 3. The frame's own handler first.
  if (window != 0 && window == Frame() && g_hooks.frameEvent) g_hooks.frameEvent(window, event);
  // 4. Only the left, right and middle buttons.
  if ((event->code == kEvMouseDown || event->code == kEvMouseUp || event->code == kEvDoubleClick) &&
      (event->button & 0xFFFF) > 2)
    return 0;
  // 5. A menu pick becomes a command.
  std::uint32_t command = 0;
  if (event->code == kEvMenuPick) {
    std::int16_t itemNumber = 0;
    int translated = g_hooks.menuItemToCommand
                         ? g_hooks.menuItemToCommand(event->param1, &itemNumber)
                         : static_cast<int>(event->param1);
    command = static_cast<std::uint32_t>(translated);
    event->code = kEvCommand;
    event->param1 = kEvCommand;
    event->param2 = reinterpret_cast<std::uintptr_t>(&command);
  }
  // 6. Disabled commands reach nobody.
  if (event->code == kEvCommand && event->param2 && g_hooks.isCommandEnabled &&
      !g_hooks.isCommandEnabled(*reinterpret_cast<std::uint32_t *>(event->param2)))
    return 0;
  // 7. The window's type.
  if (window == 0) window = GetFrontWindow();
  int type = 0;
  void *typeRecord = nullptr;
  if (window != 0 && event->code != kEvAppEnd && event->code != kEvDestroyed &&
      event->code != kEvFont)
    GetWindowTypeAndData(window, &type, &typeRecord);
  // 8. Resizes: minimised windows are skipped; the handler gets the client size less bars.
  if (event->code == kEvResize) {
    if (GetAppWindowShowState(window) == 1) return 0;
    if (type != kWinTextAlt) {
      LayoutScrollBars(window, nullptr);
      int c[4];
      GetWindowClientRect(window, c);
      event->param1 = static_cast<std::uintptr_t>(c[3] - c[1]);
      event->param2 = static_cast<std::uintptr_t>(c[2] - c[0]);
    }
  }
  // 9. The window's own scroll bars.
  WindowEvent scroll{};
  if (event->code == kEvControl && (event->param1 == 1 || event->param1 == 2)) {
    if (event->button == 6 && type != kWinMatrixPicker) return 0;
    scroll.code = event->param1 == 1 ? kEvHScroll : kEvVScroll;
    scroll.param1 = event->button;
    scroll.param2 = event->position;
    event = &scroll;
  }
  // 10. In a modal state a paint only shows the background and marks the window.
  if (paint && (g_modal || IsDeferredDrawing())) {
    if (AppWindowRecord *r = GetWindowRecord(window)) r->flags |= kWinFlagRepaintPending;
    return 0;
  }
  // 11. A close of a window already closing is ignored.
  if (event->code == kEvClose) {
    if (IsWindowClosing(window, false)) return 0;
    if (ProgramsLoaded() && g_hooks.activeWindowChanged) g_hooks.activeWindowChanged(0);
  }
  // 12. Loaded programs may take the event.
  if ((ProgramsLoaded() || event->code == kEvCommand) && g_hooks.offerToPrograms &&
      g_hooks.offerToPrograms(window, event))
    return 0;
  // 13. Activation bookkeeping.
  if (event->code == kEvActivate && event->param1 != 0 && type != kWinStatusBar) {
    OnWindowActivated(window, type);
    SetFrontWin(window);
  }
  // 15-17. The handler, timed for draw-time capture.
  std::uint32_t start = DrawTimeStart(window, event);
  WindowHandler handler = type > 0 && type < kWindowTypeCount ? g_handlers[type] : nullptr;
  if (handler) handler(window, event, &typeRecord);
  else DocWindowDefaultEvent(window, event, nullptr);
  DrawTimeEnd(window, event, start);
  // 18. Programs learn which window is active.
  if (handler && type != kWinToolbarManager && ProgramsLoaded() && event->code == kEvActivate &&
      event->param1 != 0 && g_hooks.activeWindowChanged)
    g_hooks.activeWindowChanged(window);
  // 19. Errors of user input and commands are shown now.
  switch (event->code) {
    case kEvMouseDown: case kEvMouseUp: case kEvMouseMove: case kEvDoubleClick:
    case kEvKey: case kEvControl: case kEvCommand:
      ReportErrors(1);
      break;
    default:
      break;
  }
  return 0;
}

int DocWindowDefaultEvent(FwObject window, WindowEvent *event, void **) {
  if (!event) return 0;
  if (event->code == kEvProgram) event->code = static_cast<std::uint32_t>(event->param1);
  switch (event->code) {
    case kEvDestroyed:
      if (window) UnregisterWindow(window);
      break;
    case kEvAppEnd:
      if (g_hooks.requestExit) g_hooks.requestExit(event);
      break;
    case kEvNotification: {
      auto *n = reinterpret_cast<WindowNotification *>(event->param2);
      if (n && n->notice == kNoticeRefreshMenus && GetWindowRegistryHooks().noWindowLeft)
        GetWindowRegistryHooks().noWindowLeft();
      break;
    }
    case kEvCommand: {
      FwObject front = GetFrontWindow();
      if (front && front != window) {
        DispatchWindowEvent(front, event);
      } else if (g_hooks.runMenuCommand && event->param2) {
        g_hooks.runMenuCommand(*reinterpret_cast<std::uint32_t *>(event->param2));
      }
      break;
    }
    default:
      break;
  }
  return 0;
}

int DispatchFrameworkEvent(FwObject window, FwEvent *fe) {
  if (!fe) return 0;
  // The user closed a document window (its close box, Ctrl+F4, its menu's Close): closed as
  // Close Window Interactive closes it, with the questions of what it would lose.
  if (fe->code == kFwEventClose && CloseDocumentWindow(window, true, true)) return 1;
  // The keyboard leaving a window: a tool window (the Info window's boxes) is deactivated,
  // writing what was typed into it; a document window stays the active one until another
  // takes its place, whatever holds the keyboard meanwhile (the menus, a ButtonPad).
  if (fe->code == kFwEventActivate && fe->param == 0 && (!GetWindowRecord(window) || IsActivationWindow(window)))
    return 0;
  WindowEvent e{};
  e.code = static_cast<std::uint32_t>(static_cast<std::uint16_t>(fe->code));
  if (e.code == kEvProgram) {
    // The framework's program events carry the program code and its payload.
    e.param1 = static_cast<std::uintptr_t>(fe->a);
    e.param2 = static_cast<std::uintptr_t>(fe->b);
  } else {
    e.param1 = static_cast<std::uintptr_t>(fe->a);
    e.param2 = static_cast<std::uintptr_t>(fe->b);
    if (e.code == kEvActivate || e.code == kEvAppActivate)
      e.param1 = static_cast<std::uintptr_t>(fe->param);
    // A key event carries the key in its parameter and the modifiers in its first word
    // (bit 0 Shift, bit 1 Control).
    if (e.code == kEvKey) {
      e.param1 = static_cast<std::uintptr_t>(static_cast<std::uint16_t>(fe->param));
      e.param2 = static_cast<std::uintptr_t>(fe->a);
      e.shift = static_cast<std::uint16_t>(fe->a & 1);
      e.control = static_cast<std::uint16_t>((fe->a >> 1) & 1);
    }
    // A mouse event carries the client point in its two words and the modifiers (bit 0
    // Shift, bit 1 Control) and the button (bits 8 and 9: 0 left, 1 right, 2 middle) in its
    // parameter; the tools read the point packed as the window events carry it.
    if (e.code == kEvMouseDown || e.code == kEvMouseUp || e.code == kEvMouseMove ||
        e.code == kEvDoubleClick) {
      const auto flags = static_cast<std::uint16_t>(fe->param);
      e.shift = static_cast<std::uint16_t>(flags & 1);
      e.control = static_cast<std::uint16_t>((flags >> 1) & 1);
      e.button = static_cast<std::uint32_t>((flags >> 8) & 3);
      e.position = (static_cast<std::uint32_t>(static_cast<std::uint16_t>(fe->b)) << 16) |
                   static_cast<std::uint32_t>(static_cast<std::uint16_t>(fe->a));
    }
  }
  return DispatchWindowEvent(window, &e);
}

}  // namespace cv
