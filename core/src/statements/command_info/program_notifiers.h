// What the running programs' handler procedures hear of the application's events: the
// selection changed, a map window's contents changed, a document window closed or took
// the focus, the application was activated or deactivated. Each notifier does nothing
// while no program is loaded; otherwise it fills the CommandInfo slots the handler reads
// and calls the handlers of its slot (CallProgramHandlers).
//
// Inside the handlers CommandInfo answers:
//   SelChangedHandler            1 SmallInt change (1 one row selected, 2 one row
//                                deselected, 3 several selected, 4 several deselected),
//                                2 Integer the row (0 for several), 3 Logical whether the
//                                last query was interrupted
//   WinChangedHandler,
//   WinClosedHandler,
//   WinFocusChangedHandler       1 the window's id
//   ForegroundTaskSwitchHandler  1 Logical: true when the application was activated
#pragma once

#include <cstdint>

#include "platform/framework/framework_app.h"

namespace cv {

void NotifySelectionChangedHandlers(int code, std::int32_t row);
// For map windows only (their view or contents changed).
void NotifyWindowChanged(FwObject window, int type);
// The window that took the focus, or 0 for none; the same window twice calls once.
void NotifyActiveWindowChange(FwObject window);
void NotifyWindowClosed(FwObject window);
void NotifyApplicationActivated(int active);
// The last window the focus handlers were told of (0: none).
FwObject LastNotifiedActiveWindow();

// Connects the notifiers to their events: the selection's handlers hook, the window
// dispatcher's program hooks (focus, contents changed, closed) and the frame's
// application activation.
void InstallProgramNotifiers();

}  // namespace cv
