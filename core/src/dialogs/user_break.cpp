// User-break polling and the busy frame: Esc and Ctrl+Break looked at a few times a
// second and only while the application is in front; the frame disabled while a program
// runs, with pending paints let through now and then.
#include "dialogs/dialog_runner.h"
#include "foundation/error_stack.h"
#include "platform/framework/fw_display.h"
#include "platform/framework/fw_interrupt.h"
#include "dialogs/progress_meter.h"

namespace cv {

namespace {

struct BreakState {
  int busyDepth = 0;
  bool busy = false;
  int feedbackHold = 0;
  bool polled = false;
  std::uint32_t lastPoll = 0;
  bool sticky = false;
  bool rowFetched = false;
  bool pendingEvents = false;
  UserBreakHooks hooks;
};

BreakState &Break() {
  static BreakState *s = new BreakState;
  return *s;
}

// At most one look at the keyboard per 0.2 s, shared by both polls.
bool PollDue() {
  auto &b = Break();
  std::uint32_t now = DialogTicks();
  if (b.polled && now - b.lastPoll <= 20) return false;
  b.polled = true;
  b.lastPoll = now;
  return true;
}

}  // namespace

void SetUserBreakHooks(const UserBreakHooks &hooks) { Break().hooks = hooks; }

bool IsWindowBeingDrawn() {
  auto &b = Break();
  return b.hooks.isWindowDrawing && b.hooks.isWindowDrawing();
}

std::int16_t IsFrameActive() {
  return GetWinAttr(kFwApplication, kFwAttrInactive) == 0 ? 1 : 0;
}

std::uint32_t IsAppForeground() {
  return GetWinAttr(kFwApplication, kFwAttrInactive) == 0 ? 1 : 0;
}

void HoldBusyFeedback(int flag) {
  auto &b = Break();
  if (flag) ++b.feedbackHold;
  else if (b.feedbackHold > 0) --b.feedbackHold;
}

void SetFrameBusy(int enter) {
  auto &b = Break();
  if (b.feedbackHold > 0) return;
  FwObject frame = GetWinAttr(kFwApplication, kFwAttrFrame);
  if (enter) {
    if (++b.busyDepth == 1) {
      if (frame) EnableWin(frame, 0);
      b.busy = true;
    }
    return;
  }
  if (b.busyDepth <= 0) return;
  if (b.busyDepth-- == 1) {
    b.busy = false;
    if (frame && GetModalDepth() == 0) EnableWin(frame, 1);
  }
}

bool IsFrameBusy() { return Break().busy; }
int GetBusyDepth() { return Break().busyDepth; }

void NoteRowFetched() { Break().rowFetched = true; }

void ProcessPendingPaints() {
  auto &b = Break();
  if (!b.busy || GetModalDepth() > 0 || IsWaitingForActivation() || b.feedbackHold > 0) return;
  if (b.hooks.isMouseCaptured && b.hooks.isMouseCaptured()) return;
  if (b.hooks.isWindowDrawing && b.hooks.isWindowDrawing()) return;
  b.rowFetched = false;
  b.pendingEvents = true;
  ProcessPendingEvents();
  b.pendingEvents = false;
  ReportErrors(1);
  if (b.rowFetched && b.hooks.restoreProgramRows) b.hooks.restoreProgramRows();
}

std::int16_t CheckUserBreakKey(int which) {
  int key = which == 0 ? 27 : which == 1 ? 3 : 0;
  // On the desktop the key comes with the display's events, looked at now; a dialog of the
  // work's own (the progress meter) handles its keys itself, and a window being drawn is
  // not to see the display's events in the middle of it.
  const bool drawing = IsWindowBeingDrawn();
  if (const CvdOps *display = FwDisplay();
      display && display->pollBreak && key == 27 && GetModalDepth() == 0 && !drawing && display->pollBreak()) {
    GetFwAsyncKeyPressed(key);
    DropFwPendingKeys();
    return 1;
  }
  if (!key || !GetFwAsyncKeyPressed(key) || !IsAppForeground()) return 0;
  DropFwPendingKeys();
  return 1;
}

std::int32_t PollUserBreak() {
  // The run is being ended from outside: every poll stops the work.
  if (IsFwTerminationRaised()) return 1;
  auto &b = Break();
  if (b.hooks.isWideCoordinateDrawing && b.hooks.isWideCoordinateDrawing()) return 0;
  if (!PollDue()) return 0;
  return CheckUserBreakKey(0);
}

std::uint32_t TestUserBreak(int reset) {
  auto &b = Break();
  if (reset) {
    b.sticky = false;
    return 0;
  }
  if (b.sticky) return 1;
  b.sticky = PollUserBreak() != 0;
  return b.sticky ? 1 : 0;
}

std::uint32_t PollCtrlBreak() {
  if (IsFwTerminationRaised()) return 1;
  if (!PollDue()) return 0;
  return CheckUserBreakKey(1) ? 1 : 0;
}

void ResetUserBreakPolls() {
  Break().polled = false;
  Break().sticky = false;
}

}  // namespace cv
