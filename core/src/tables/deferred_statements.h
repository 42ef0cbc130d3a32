// Statements that must wait until the statement in progress has ended: the table engine
// queues "Close Table %s" for a table whose file changed beyond repair, "close table %s"
// for joins whose index is dropped and "Drop Index %s(%s)" for an index its file lost.
// Statements and program messages that other applications send (DDE executes) wait here
// too. The hidden application window's timer runs them quietly, in order, when no modal
// state is active.
#pragma once

namespace cv {

// Queues a copy of the text (window 0: run as a statement). 1 on success.
int QueueDeferredStatement(long window, const char *text);
// Runs the queued statements (those queued while they run wait for the next call); the
// number run.
int RunDeferredStatements();
int DeferredStatementCount();
// The n-th queued text (0 first), null past the end.
const char *DeferredStatementText(int n);
void ClearDeferredStatements();

// A message for a loaded program (a DDE execute on its topic): queued with the statements,
// handed in its turn to the program-message handler (installed by the layer that serves
// programs to other applications), which drops it when the program has ended. 1 queued.
int QueueProgramMessage(void *program, const char *text);
using DeferredProgramHandler = void (*)(void *program, const char *text);
void SetDeferredProgramHandler(DeferredProgramHandler handler);
// A program ends: its waiting messages go (another program may later live at its address).
void DropProgramMessages(void *program);

// A window that takes its statements itself (the window layer installs it).
using DeferredWindowHandler = int (*)(long window, const char *text);
void SetDeferredWindowHandler(DeferredWindowHandler handler);

}  // namespace cv
