// The terminal's Ctrl+C (SIGINT) in a headless run.
//
// While work runs, the first Ctrl+C is the user's break: the framework records it as Esc
// and Ctrl+Break pressed (the progress meter's button, PollUserBreak); a second Ctrl+C
// during the same work ends the process as the signal does by default. While the terminal
// waits at its prompt, Ctrl+C abandons the line being typed; while a batch run waits for
// input, it ends the process. The handler only sets flags.
#pragma once

#include <cstddef>

namespace cv {

void InstallFwInterruptHandler();
void RemoveFwInterruptHandler();
bool IsFwInterruptHandlerInstalled();
// The terminal waits for input: at a prompt a person types at (prompt true), or for the
// next line of a batch run.
void SetFwWaitingForInput(bool waiting, bool prompt);
// 1 once when Ctrl+C arrived at the prompt.
int TakeFwPromptInterrupt();
// A new piece of work starts: Ctrl+C counts from zero again.
void BeginFwWork();
// The number of Ctrl+C of the work under way (0 or 1: a second ends the process). Safe to
// read from any thread.
int FwWorkInterrupts();

// A request from outside to end the run (SIGTERM, SIGHUP). Work that polls for the user's
// break stops as for Ctrl+C, and keeps stopping: the flag stays until cleared. Raising it
// is safe in a signal handler.
void RaiseFwTermination();
bool IsFwTerminationRaised();
void ClearFwTermination();

// Writes the bytes to a descriptor of the terminal's output (standard output or error),
// waiting while a reader is slow. Once the run is asked to end, a reader that takes
// nothing within a short grace is given up on: false then, as for a failed write (errno
// EINTR), so that a stalled pipe cannot hold the run past the request. Waits are
// interrupted by the request itself, never missed between a check and the wait.
bool FwWriteOutput(int fd, const char *data, std::size_t size);

}  // namespace cv
