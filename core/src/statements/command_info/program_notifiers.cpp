// The notifiers that hand the application's events to the running programs' handler
// procedures, with the CommandInfo slots each handler reads. They sit with the slots:
// the events come from the layers below (the selection, the window dispatcher, the
// frame), which reach them through hooks installed here.
//
// An event may arrive while a handler runs (a selection handler that zooms a map calls
// the window-changed handlers): the slots that event fills are given back afterwards,
// so the outer handler goes on reading its own event's values.
#include "statements/command_info/program_notifiers.h"

#include <cstdint>

#include "statements/command_info/command_info.h"
#include "language/programs/programs.h"
#include "queries/queries.h"
#include "foundation/value.h"
#include "windows/registry/window_registry.h"

namespace cv {

namespace {

FwObject g_lastActive = 0;
int g_depth = 0;   // notifications in progress (handlers running)

// Slots 0..count-1 set aside while a nested notification fills them.
struct SavedSlots {
  static constexpr int kCount = 4;
  Value values[kCount]{};
  int set[kCount] = {};
  bool saved = false;
  explicit SavedSlots(bool save) : saved(save) {
    if (!saved) return;
    for (int i = 0; i < kCount; ++i) set[i] = GetCommandInfo(&values[i], i);
  }
  ~SavedSlots() {
    if (!saved) return;
    for (int i = 0; i < kCount; ++i) {
      if (set[i]) SetCommandInfoValue(i, &values[i]);
      else ClearCommandInfoSlot(i);
      FreeValue(&values[i]);
    }
  }
  SavedSlots(const SavedSlots &) = delete;
  SavedSlots &operator=(const SavedSlots &) = delete;
};

// A window id in slot 1: an Integer while it fits, else a LargeInt (ids are pointer-wide).
void SetWindowSlot(FwObject window) {
  const auto id = static_cast<std::int64_t>(window);
  if (id >= INT32_MIN && id <= INT32_MAX) SetCommandInfo(1, kTagInteger, static_cast<int>(id));
  else SetCommandInfo(1, kTagLargeInt, id);
}

// Fills the slots by fill and runs the handlers of slot.
template <typename Fill>
void Notify(int slot, Fill fill) {
  if (LoadedProgramCount() == 0) return;
  SavedSlots saved(g_depth > 0);
  ++g_depth;
  fill();
  SetCommandInfo(0, kTagInteger, 0);
  CallProgramHandlers(slot);
  --g_depth;
}

bool ProgramsLoaded() { return LoadedProgramCount() > 0; }

void ActiveWindowChangedHook(FwObject window) { NotifyActiveWindowChange(window); }

void WindowClosedHook(FwObject window) { NotifyWindowClosed(window); }

// The frame's events: the application's activation is told to the programs after the
// shell's own handling.
void FrameEventHook(FwObject frame, WindowEvent *event) {
  if (event && event->code == kEvAppActivate) NotifyApplicationActivated(event->param1 != 0);
}

}  // namespace

void NotifySelectionChangedHandlers(int code, std::int32_t row) {
  Notify(kSelChangedHandlerSlot, [&] {
    SetCommandInfo(1, kTagSmallInt, code);
    SetCommandInfo(2, kTagInteger, static_cast<int>(row));
    SetCommandInfo(3, kTagLogical, WasQueryInterrupted() ? 1 : 0);
  });
}

void NotifyWindowChanged(FwObject window, int type) {
  // The layers installed before (the legend windows) hear of it too.
  if (type != kWinMap || !window) return;
  Notify(kWinChangedHandlerSlot, [&] { SetWindowSlot(window); });
}

void NotifyActiveWindowChange(FwObject window) {
  if (window == g_lastActive) return;
  g_lastActive = window;
  if (!window) return;
  Notify(kWinFocusChangedHandlerSlot, [&] { SetWindowSlot(window); });
}

void NotifyWindowClosed(FwObject window) {
  if (window == g_lastActive) g_lastActive = 0;
  Notify(kWinClosedHandlerSlot, [&] { SetWindowSlot(window); });
}

void NotifyApplicationActivated(int active) {
  Notify(kForegroundTaskSwitchHandlerSlot, [&] { SetCommandInfo(1, kTagLogical, active ? 1 : 0); });
}

FwObject LastNotifiedActiveWindow() { return g_lastActive; }

void InstallProgramNotifiers() {
  SetSelectionHandlersHook(NotifySelectionChangedHandlers);
  WindowEvents().windowChanged.Add(NotifyWindowChanged);
  WindowDispatchHooks h = GetWindowDispatchHooks();
  h.programsLoaded = ProgramsLoaded;
  h.activeWindowChanged = ActiveWindowChangedHook;
  h.windowClosed = WindowClosedHook;
  h.frameEvent = FrameEventHook;
  SetWindowDispatchHooks(h);
}

}  // namespace cv
