// The termination handshake: a request to end the application from outside (the desktop
// ending the session, a kill with SIGTERM or SIGHUP) is taken at the next idle tick. While
// a dialog runs, the dialog is cancelled and the request waits for the next tick; once none
// runs, the application exits as an unasked exit does, saving the session.
#pragma once

namespace cv {

// Marks the request (safe to call from a signal handler).
void RequestTermination();
bool IsTerminationRequested();
// The name of the signal that asked ("SIGTERM", "SIGHUP"); "" for a request from the code.
const char *TerminationSignalName();
// The idle tick's part: 1 when the exit was started.
int HandleTerminationRequest();
// Catches SIGTERM and SIGHUP for the run (Restore puts back what was there).
void InstallTerminationSignals();
void RestoreTerminationSignals();
// Whether the terminal session has input it has not run yet (a line taken but not run, or
// one waiting to be read): the run a request ends then fails.
bool IsTerminalInputLeft();

}  // namespace cv
