// The user's break of long work on the desktop (desktop_break_poll.cpp).
#pragma once

class QObject;
class QEvent;

namespace cvd {

// Lets the display's pending events through while the program works, the user's input held
// back from the windows; 1 when Esc was pressed meanwhile (the module's pollBreak).
int PollBreak();
// Whether the display's events are being let through by PollBreak now (the program is in
// the middle of its work).
bool IsPollingBreak();

// Hands the input held while the program worked to its windows, in the order it came; the
// number of events handed over. Called when the program waits for input again.
int ReplayHeldInput();

// Holds one input for the receiver as a poll holds it (the display's test input, standing
// for input that came while the program worked).
void HoldInputFor(QObject *receiver, const QEvent &event);

// Forgets the held input (the desktop is closing).
void DropHeldInput();

}  // namespace cvd
