// Dialogs that watch a device (the digitizer tablet) poll it: the procedure asks for a
// poll, and the next idle moment of the dialog's loop sends it command kDialogPollCommand,
// once per request (the procedure asks again for the next one).
//
// Without a display the loop is idle only when the dialog waits for input, and time does
// not pass: a poll then goes out on the dialog's first request and afterwards only when the
// device's input changed (NoteDialogDeviceInput), so a dialog that waits for a device that
// says nothing more is left to its close box instead of polling for ever.
#pragma once

#include "platform/framework/framework_app.h"

namespace cv {

constexpr int kDialogPollCommand = 8999;

void RequestDialogPoll(FwObject dialog);
void CancelDialogPoll(FwObject dialog);
// The device's input changed (a new puck position or button state).
void NoteDialogDeviceInput();
// The idle moment of a dialog: sends the poll it asked for; 1 when it did.
int DeliverDialogPoll(FwObject dialog);
// The dialog toolkit's idle hook: the progress meter's step, else a poll.
int DialogIdleHook(FwObject dialog);

}  // namespace cv
