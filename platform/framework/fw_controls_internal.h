// What the framework's dialog, control and loop files share among themselves.
#pragma once

#include "platform/framework/framework.h"

namespace cv {

bool IsFwControl(FwObject window);
// Changes the kind an object answers (a control made into a popup-menu button).
void ChangeFwObjectKind(FwObject obj, int kind);
void DestroyFwControl(FwObject control);
// Destroys every control of a dialog.
void DestroyDialogControls(FwObject dialog);
void ShutdownFwControls();
// Runs the idle hook for a posted idle notice; answers what the hook answered.
int RunFwIdleNotice(FwObject dialog);
// A window text given to a control of an own class goes to its procedure (true); the
// framework stores texts with StoreFwWinText.
bool RouteFwControlText(FwObject window, const char *text);
void StoreFwWinText(FwObject window, const char *text);
// A key typed in a dialog, as the dialog manager hands it on: the key filter first, Esc as
// the Cancel command, every other key as a key event (modifiers: the kFwMod... bits).
void DeliverFwDialogKey(FwObject dialog, int key, int modifiers);
// The shown push button of a dialog that its template marks as the default; 0 when none.
FwObject FindFwDefaultButton(FwObject dialog);

}  // namespace cv
