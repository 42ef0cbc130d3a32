// The program's dialogs on the display: each dialog the host describes as a window of real
// widgets laid out at its template's rectangles, kept agreeing with the dialog's controls,
// the user's doing handed back to the host (desktop_dialog.cpp).
#pragma once

#include <string>

namespace cvd {

// Makes the dialog windows agree with the dialogs the host describes.
void SyncDialogs();
// The dialog windows and their widgets as lines of text (the tests read them).
std::string DumpDialogs();
// The tests' input to a dialog window ("dialog ..."), see desktop_dialog.cpp; false when the
// words name nothing.
bool TriggerDialog(const std::string &what);
// Closes every dialog window (the display stops).
void DropDialogs();

}  // namespace cvd
