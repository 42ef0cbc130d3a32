// The progress meter and user-break polling.
//
// Long operations run as a sequence of steps under the progress meter: a modal dialog
// (4000) with a message, a second text line, a bar and a Cancel or Stop button. The
// operation hands the meter a step function, and the meter calls it again each time the
// dialog's loop has run dry, until it says it is done or the user stops it. Inside a step
// the operation reports how far it got with UpdateProgress, which lets waiting events
// through at most every two seconds so that the button can be pressed (a meter on the
// desktop's display is drawn then and its button's click comes in). When no dialog
// may be shown, the same step function runs in a plain loop under the busy cursor.
//
// On a terminal the meter also draws a one-line bar on standard error (title, percent,
// elapsed time), a few times a second at most, erased at the end; with standard error
// not a terminal nothing is drawn. The user's Ctrl+C is Esc and Ctrl+Break: it presses
// the meter's button, and PollUserBreak reports it to loops that poll.
#pragma once

#include <cstdint>

#include "platform/framework/fw_dialogs.h"

namespace cv {

struct BitmapRecord;
struct ProgressState;

using ProgressStepFunction = std::uint16_t (*)(ProgressState *state);
using ProgressTextFunction = const char *(*)(ProgressState *state, char *buffer);

enum ProgressButtonKind : std::uint32_t { kProgressNoButton = 0, kProgressCancel = 1, kProgressStop = 2 };

struct ProgressState {
  void *operation;
  std::int32_t done;        // hundredths of items
  std::int32_t total;       // items times 100
  const char *message;
  ProgressStepFunction step;
  ProgressTextFunction text;
  std::uint16_t cancelled;
  std::uint16_t complete;
  std::uint32_t buttonKind;
  std::uint16_t firstCall;
  std::int32_t depth;
  std::int32_t stopRequested;
  std::uint16_t liveUpdates;
  std::uint32_t lastUpdate;
  std::uint16_t tickDeferred;
  std::uint16_t messageChanged;
};

constexpr int kProgressTickCommand = 8999;
constexpr int kFwAttrProgressDisplay = 10039;   // of the application: 2 or 3 hide the meter

// What the meter needs of the layers above; every hook may be null.
struct ProgressHooks {
  // The current program context switched progress bars off (Set ProgressBars Off).
  bool (*progressBarsOff)() = nullptr;
  void (*repaintHeldWindows)() = nullptr;
  void (*disableDialogClose)(FwObject dialog) = nullptr;
};
void SetProgressHooks(const ProgressHooks &hooks);
// A ProgressBar statement drives the meter (it reports the outcome itself).
void SetProgressBarStatementRunning(bool running);
bool IsProgressBarStatementRunning();
// The time in hundredths of a second the meter and the polls use (tests install a clock).
using TickSource = std::uint32_t (*)();
void SetDialogTickSource(TickSource source);
std::uint32_t DialogTicks();

void InitProgressState(ProgressState *state, void *operation, const char *message,
                       std::uint32_t buttonKind, std::int32_t itemTotal);
std::uint32_t RunProgressOperation(ProgressState *state, ProgressStepFunction step);
std::uint32_t RunWithProgress(ProgressState *state);
std::int16_t UpdateProgress(ProgressState *state, double fraction, std::int32_t count,
                            std::uint16_t force);
// For a step busy with work that cannot report progress yet: lets waiting events in (the
// queued break, the meter's button on the display) at most every tenth of a second while
// the meter is shown; true once the user asked the operation to stop. Only on the thread
// that runs the meter.
bool PollProgressStop(ProgressState *state);
void AddProgressQuiet(ProgressState *state, double fraction, std::int32_t count);
void ReduceProgressTotal(ProgressState *state, std::int32_t n);
std::uint16_t IsProgressCancelled(const ProgressState *state);
void SetProgressCancelled(ProgressState *state, std::uint16_t flag);
std::uint16_t IsProgressComplete(const ProgressState *state);
void SetProgressComplete(ProgressState *state, std::uint16_t flag);
// Replaces the message; the next tick shows it.
void SetProgressMessage(ProgressState *state, const char *message);
std::uint32_t CanShowProgressDialog();
std::uint16_t IsProgressMeterRunning();
void ScheduleProgressTick(FwObject dialog);
bool IsProgressTickPending();
// The idle hook of the modal loops: the pending tick reaches the meter's dialog.
int ProgressIdleHook(FwObject dialog);
int ProgressDialogProc(FwObject dialog, FwEvent *event);
void RefreshProgressDisplay(ProgressState *state, FwObject dialog);
BitmapRecord *DrawProgressBar(FwObject dialog, int id, std::int32_t done, std::int32_t total);
// The whole-number percentage (100 when the total is 0) and the bar's right edge.
int ProgressPercent(std::int32_t done, std::int32_t total);
int ProgressBarRight(std::int32_t done, std::int32_t total, int width);

// --- The bar on the terminal ---------------------------------------------------------------------
// -1: standard error decides (a terminal draws); 0 never; 1 always (tests).
void SetTerminalProgressMode(int mode);
void TerminalProgressBegin(const char *title);
void TerminalProgressUpdate(int percent, int force);
void TerminalProgressEnd();
bool IsTerminalProgressShown();
// The line for a title, a percentage and elapsed seconds in a terminal of the width.
void FormatTerminalProgressLine(const char *title, int percent, long seconds, int width,
                                char *out, int size);

// --- User break ------------------------------------------------------------------------------------
struct UserBreakHooks {
  bool (*isWideCoordinateDrawing)() = nullptr;
  bool (*isMouseCaptured)() = nullptr;
  bool (*isWindowDrawing)() = nullptr;
  void (*restoreProgramRows)() = nullptr;
};
void SetUserBreakHooks(const UserBreakHooks &hooks);
std::int16_t IsFrameActive();
std::uint32_t IsAppForeground();
void HoldBusyFeedback(int flag);
void SetFrameBusy(int enter);
bool IsFrameBusy();
int GetBusyDepth();
void ProcessPendingPaints();
void NoteRowFetched();
std::int16_t CheckUserBreakKey(int which);
std::int32_t PollUserBreak();
std::uint32_t TestUserBreak(int reset);
std::uint32_t PollCtrlBreak();
// A window is being drawn now (the display's events are not to come in the middle of it).
bool IsWindowBeingDrawn();
// Forgets the last poll time (tests).
void ResetUserBreakPolls();

}  // namespace cv
