// The pointer and the keys of a batch run on a dialog's lists: a list box or list view that
// has no procedure of its own takes them as the desktop's list does. A press on an item
// chooses it (in a list of several selections Ctrl toggles the item and Shift chooses the
// run from the last item clicked), a double click chooses it and tells the dialog of the
// double click; Up, Down, Home, End, Page Up and Page Down move the choice of the list that
// has the focus, and a drop-down list with the focus takes them too. A press on a drop-down
// list (a combo, a program's PopupMenu) shows its items below it, in rows as high as a
// list's, up to ten; the next press chooses the item it falls on, and any press closes
// them. What is chosen reaches the dialog as the desktop's choice does.
#pragma once

#include "platform/framework/framework.h"
#include "platform/framework/framework_app.h"

namespace cv {

// Answers whether the event (a press, a double click or a key the dialog was sent) was
// such input of one of the dialog's lists, which then took it.
bool DeliverDialogListInput(FwObject dialog, const FwEvent *event);
// Forgets what the lists of a dialog that is going away remember (the item clicked last).
void ForgetDialogListInput(FwObject dialog);

}  // namespace cv
