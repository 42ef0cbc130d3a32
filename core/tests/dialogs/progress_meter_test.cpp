// The progress meter: steps driven by the dialog's idle moments, the button between
// steps and during one, the plain loop, progress accounting, the bar and its terminal
// line; and the user-break polls.
#include <gtest/gtest.h>

#include <string>

#include "dialogs/controls/bitmap_buttons.h"
#include "dialogs/dialog_controls.h"
#include "dialogs/dialog_runner.h"
#include "dialogs_support.h"
#include "foundation/error_stack.h"
#include "foundation/message_box.h"
#include "dialogs/progress_meter.h"
#include "foundation/message_ids.h"

using namespace cv;

namespace {

// Runs small step functions through RunProgressOperation and checks how the run ends: by
// completion, by giving up, by the meter's button or by Ctrl+C. A step returns 1 to be called
// again and 0 to end, and reaches its test's own data through the state's operation pointer. Time
// comes from g_now, which the tests and CountingStep advance by hand, so nothing depends on real
// time. Scripted button presses have to be queued before the run starts. The other tests check the
// progress arithmetic, the drawn and the terminal bar, the break polls and the busy frame.
std::uint32_t g_now = 0;
std::uint32_t FakeClock() { return g_now; }

class Progress : public ::testing::Test {
 protected:
  void SetUp() override {
    dlgtest::ResetDialogState();
    g_now = 1000;
    SetDialogTickSource(FakeClock);
  }
  void TearDown() override {
    // Two tests switch the user interface off and never back on, so they rely on this reset. The
    // progress hooks are put back separately.
    dlgtest::ResetDialogState();
    SetProgressHooks(ProgressHooks{});
  }
};

// Counts to its total, one item per step; `stopAt` presses the meter's button from inside
// a step (the user's Ctrl+C while the step runs).
struct Job {
  int steps = 0;
  int total = 10;
  // Compared after steps has been raised, so the first step is 1 and the default of -1 never
  // matches.
  int interruptAt = -1;
  // Counts the updates that were refused because a stop had been asked for.
  int updatesAfterStop = 0;
};

std::uint16_t CountingStep(ProgressState *s) {
  auto *job = static_cast<Job *>(s->operation);
  ++job->steps;
  // Raised before the update below, so the same step already learns of it there.
  if (job->steps == job->interruptAt) RaiseFwInterrupt();
  g_now += 300;   // each step takes long enough for the display to be refreshed
  // A zero result means the user wants to stop; the step then ends without marking the operation
  // complete.
  if (!UpdateProgress(s, 1.0, 1, 0)) {
    ++job->updatesAfterStop;
    return 0;
  }
  if (job->steps >= job->total) {
    // Has to come before the final 0, since a step that returns 0 without it counts as cancelled.
    SetProgressComplete(s, 1);
    return 0;
  }
  return 1;
}

TEST_F(Progress, AnOperationRunsStepByStepToItsEnd) {
  Job job;
  ProgressState s;
  InitProgressState(&s, &job, "Counting", kProgressCancel, job.total);
  RunProgressOperation(&s, CountingStep);
  EXPECT_EQ(job.steps, 10);
  EXPECT_EQ(s.cancelled, 0);
  EXPECT_EQ(s.complete, 1);
  // Progress is kept in hundredths: 10 steps of 1.0 make 1000.
  EXPECT_EQ(s.done, 1000);
  EXPECT_FALSE(HasError(kMsgOperationCancelled));
  EXPECT_EQ(IsProgressMeterRunning(), 0);
}

TEST_F(Progress, TheButtonBetweenStepsEndsTheOperationAtOnce) {
  Job job;
  ProgressState s;
  InitProgressState(&s, &job, "Counting", kProgressStop, job.total);
  // Each idle moment runs one step, so three have run when button 2 is pressed.
  PushScriptedDialog({kProgressDialogId, {FwIdle(3), FwPress(2)}});
  RunProgressOperation(&s, CountingStep);
  EXPECT_EQ(job.steps, 3);
  EXPECT_EQ(s.cancelled, 1);
  EXPECT_TRUE(HasError(kMsgOperationCancelled));
}

TEST_F(Progress, CtrlCDuringAStepStopsItAtItsNextUpdate) {
  Job job;
  job.interruptAt = 4;
  ProgressState s;
  InitProgressState(&s, &job, "Counting", kProgressStop, job.total);
  RunProgressOperation(&s, CountingStep);
  EXPECT_EQ(job.steps, 4);
  // The fourth step was not cut short from outside: it ran up to its own UpdateProgress call,
  // which refused, and then returned.
  EXPECT_EQ(job.updatesAfterStop, 1);
  EXPECT_EQ(s.cancelled, 1);
  EXPECT_EQ(s.stopRequested, 1);
  EXPECT_TRUE(HasError(kMsgOperationCancelled));
}

TEST_F(Progress, AProgressBarStatementReportsTheOutcomeItself) {
  Job job;
  ProgressState s;
  InitProgressState(&s, &job, "Counting", kProgressCancel, job.total);
  PushScriptedDialog({kProgressDialogId, {FwIdle(1), FwPress(2)}});
  // While this flag is set a cancelled run still marks its state but posts no error.
  SetProgressBarStatementRunning(true);
  RunProgressOperation(&s, CountingStep);
  SetProgressBarStatementRunning(false);
  EXPECT_EQ(s.cancelled, 1);
  EXPECT_FALSE(HasError(kMsgOperationCancelled));
}

// Returns 1 on the first two calls and 0 on the third, without ever reporting completion.
std::uint16_t GivesUp(ProgressState *s) { return ++*static_cast<int *>(s->operation) < 3; }

TEST_F(Progress, AnOperationThatStopsWithoutCompletingCountsAsCancelledInBothModes) {
  int calls = 0;
  ProgressState s;
  InitProgressState(&s, &calls, "Trying", kProgressCancel, 5);
  RunProgressOperation(&s, GivesUp);
  EXPECT_EQ(calls, 3);
  EXPECT_EQ(s.cancelled, 1);
  // An error left by the first run would make the last check fail.
  ClearErrors();
  calls = 0;
  SetUserInterfaceSuppressed(true);
  // Setting up the state again clears the first run's cancelled mark, so the second check shows
  // what the plain loop did.
  InitProgressState(&s, &calls, "Trying", kProgressCancel, 5);
  RunProgressOperation(&s, GivesUp);
  EXPECT_EQ(calls, 3);
  EXPECT_EQ(s.cancelled, 1);
  EXPECT_FALSE(HasError(kMsgOperationCancelled));   // the plain loop posts nothing
}

TEST_F(Progress, WithDialogsSuppressedThePlainLoopRunsToTheEnd) {
  SetUserInterfaceSuppressed(true);
  Job job;
  ProgressState s;
  InitProgressState(&s, &job, "Counting", kProgressStop, job.total);
  RunProgressOperation(&s, CountingStep);
  EXPECT_EQ(job.steps, 10);
  EXPECT_EQ(s.complete, 1);
  EXPECT_EQ(s.cancelled, 0);
  EXPECT_EQ(s.liveUpdates, 0);
  // The wait cursor is released as often as it was taken.
  EXPECT_EQ(GetWaitCursorDepth(), 0);
}

// The defaults are the opposite of the expected results, so the test fails if the outer step never
// runs.
struct Nested {
  std::uint32_t liveInner = 99;
  bool shownInner = true;
};

std::uint16_t InnerStep(ProgressState *s) {
  SetProgressComplete(s, 1);
  return 0;
}

std::uint16_t OuterStep(ProgressState *s) {
  auto *n = static_cast<Nested *>(s->operation);
  ProgressState inner;
  InitProgressState(&inner, nullptr, "Inner", kProgressCancel, 1);
  // Asked while the outer meter is still running, and the whole inner operation takes place within
  // this one outer step.
  n->shownInner = CanShowProgressDialog() != 0;
  RunProgressOperation(&inner, InnerStep);
  n->liveInner = inner.liveUpdates;
  SetProgressComplete(s, 1);
  return 0;
}

TEST_F(Progress, AMeterInsideARunningMeterRunsAsThePlainLoop) {
  Nested n;
  ProgressState s;
  InitProgressState(&s, &n, "Outer", kProgressCancel, 1);
  RunProgressOperation(&s, OuterStep);
  EXPECT_FALSE(n.shownInner);
  EXPECT_EQ(n.liveInner, 0u);
  EXPECT_EQ(s.complete, 1);
}

// The hook's lambda captures nothing, so it hands the window over through this variable.
FwObject g_closeDisabledFor = 0;

TEST_F(Progress, WithoutAButtonTheButtonIsHiddenAndTheCloseItemGreyed) {
  ProgressHooks hooks;
  hooks.disableDialogClose = [](FwObject d) { g_closeDisabledFor = d; };
  SetProgressHooks(hooks);
  g_closeDisabledFor = 0;
  struct Probe {
    bool hidden = false;
  } probe;
  ProgressState s;
  InitProgressState(&s, &probe, "Quiet", kProgressNoButton, 1);
  RunProgressOperation(&s, [](ProgressState *st) -> std::uint16_t {
    // The button has to be looked at from inside a step, while the meter is the current dialog;
    // the result leaves through the operation pointer.
    FwObject d = GetCurrentDialogWindow();
    static_cast<Probe *>(st->operation)->hidden = !IsWinVisible(GetDlgCtl(d, 2));
    SetProgressComplete(st, 1);
    return 0;
  });
  EXPECT_TRUE(probe.hidden);
  EXPECT_NE(g_closeDisabledFor, 0);
}

TEST_F(Progress, ProgressAddsHundredthsWithHalvesRoundingDown) {
  ProgressState s;
  InitProgressState(&s, nullptr, "x", kProgressCancel, 100);
  EXPECT_EQ(s.total, 10000);
  // The amount per item is multiplied by the count before rounding: 0.5 x 3 is 1.5, stored as 150
  // hundredths.
  UpdateProgress(&s, 0.5, 3, 0);
  EXPECT_EQ(s.done, 150);
  UpdateProgress(&s, 0.005, 1, 0);      // 0.5 hundredths: down
  EXPECT_EQ(s.done, 150);
  UpdateProgress(&s, 0.0051, 1, 0);     // 0.51 hundredths: up
  EXPECT_EQ(s.done, 151);
  UpdateProgress(&s, 0, 1000, 0);
  EXPECT_EQ(s.done, 151);
  AddProgressQuiet(&s, 0.019, 1);       // 1.9 hundredths, cut to 1
  EXPECT_EQ(s.done, 152);
  // The reduction is given in whole units: 10 units take 1000 from 10000.
  ReduceProgressTotal(&s, 10);
  EXPECT_EQ(s.total, 9000);
}

TEST_F(Progress, PercentagesAndTheBarsRightEdge) {
  // A zero total counts as finished, which also avoids a division by zero.
  EXPECT_EQ(ProgressPercent(0, 0), 100);
  EXPECT_EQ(ProgressPercent(50, 200), 25);
  EXPECT_EQ(ProgressPercent(2000000000, 2100000000), 95);   // no overflow on big totals
  // A zero total gives the full width. Otherwise the edge is 1 plus the share of the width less 2,
  // so 50 of 100 in a width of 202 gives 1 + 100 = 101.
  EXPECT_EQ(ProgressBarRight(0, 0, 200), 200);
  EXPECT_EQ(ProgressBarRight(0, 100, 200), 1);
  EXPECT_EQ(ProgressBarRight(50, 100, 202), 101);
  EXPECT_EQ(ProgressBarRight(100, 100, 202), 201);
}

TEST_F(Progress, TheBarIsDrawnWithItsTicksAndTheRedPart) {
  dlgtest::RecordingDrawing drawing;
  FwDialogTemplate t;
  t.kind = 9;
  FwControlDef bar;
  bar.id = 5;
  bar.controlClass = kFwCtlBitmap;
  bar.rect[2] = 200;
  bar.rect[3] = 20;
  t.controls.push_back(bar);
  auto d = static_cast<FwObject>(OpenDefinitionDialog(&t, 0, [](FwObject, FwEvent *) { return 0; }, nullptr));
  BitmapRecord *r = DrawProgressBar(d, 5, 25, 100);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->width, 200);
  const auto &calls = drawing.Calls(r->bitmap);
  // One outlined rectangle, five ticks and the red part, in this order.
  ASSERT_EQ(calls.size(), 7u);
  EXPECT_EQ(calls[0].op, "rect");
  EXPECT_TRUE(calls[0].hasPen);
  std::vector<int> ticks;
  for (int i = 1; i <= 5; ++i) ticks.push_back(calls[static_cast<std::size_t>(i)].rect.left);
  // The ticks are compared in drawing order: both ends, the middle, then the quarters.
  EXPECT_EQ(ticks, (std::vector<int>{0, 200, 100, 50, 150}));
  const auto &red = calls[6];
  EXPECT_FALSE(red.hasPen);
  EXPECT_EQ(red.brush.foreColor, 0xFF0000u);
  EXPECT_EQ(red.rect.left, 1);
  EXPECT_EQ(red.rect.top, 5);
  EXPECT_EQ(red.rect.right, 50);   // 25 / 100 of 198, plus 1
  EXPECT_EQ(red.rect.bottom, 15);
  // The caller owns the returned record and frees it.
  FreeBitmapRecord(&r);
  CloseFwWindow(d);
}

TEST_F(Progress, TheTerminalLineHasTitleBarPercentAndTime) {
  char line[200];
  FormatTerminalProgressLine("Packing", 42, 75, 60, line, sizeof line);
  std::string s = line;
  // A match at position 0 means the line starts with this text.
  EXPECT_EQ(s.rfind("Packing [", 0), 0u) << s;
  EXPECT_NE(s.find("]  42%  1:15"), std::string::npos) << s;
  // The line stays one character short of the width of 60.
  EXPECT_LE(s.size(), 59u);
  std::size_t open = s.find('['), close = s.find(']');
  std::string bar = s.substr(open + 1, close - open - 1);
  // The first dash marks the end of the filled part, 42 percent of the bar's length, rounded down.
  EXPECT_EQ(bar.find('-'), bar.size() * 42 / 100);
  FormatTerminalProgressLine("A title far too long for a narrow terminal line", 100, 5, 40, line,
                             sizeof line);
  s = line;
  EXPECT_LE(s.size(), 39u);
  // When the line is too narrow the title gives way, while the percentage and the time stay whole.
  EXPECT_NE(s.find("100%  0:05"), std::string::npos) << s;
}

// ---- User break ----------------------------------------------------------------------------------

TEST_F(Progress, PollsLookAtTheKeysAtMostEveryFifthOfASecond) {
  PressFwKey(27);
  EXPECT_EQ(PollUserBreak(), 1);
  PressFwKey(27);
  g_now += 10;
  EXPECT_EQ(PollUserBreak(), 0);   // too soon: the key waits
  g_now += 15;
  EXPECT_EQ(PollUserBreak(), 1);
  // Both polls share the time.
  PressFwKey(3);
  // Only 5 ticks have passed since PollUserBreak last looked, so this other poll refuses too,
  // although it has not been called before. The key is still there 30 ticks later.
  g_now += 5;
  EXPECT_EQ(PollCtrlBreak(), 0);
  g_now += 30;
  EXPECT_EQ(PollCtrlBreak(), 1);
}

TEST_F(Progress, EscWhileAnotherApplicationIsInFrontIsNoBreak) {
  SetWinAttr(kFwApplication, kFwAttrInactive, 1);
  PressFwKey(27);
  EXPECT_EQ(PollUserBreak(), 0);
  // Put back because the attribute belongs to the application, not to this test.
  SetWinAttr(kFwApplication, kFwAttrInactive, 0);
}

TEST_F(Progress, TestUserBreakStaysOnUntilReset) {
  EXPECT_EQ(TestUserBreak(0), 0u);
  g_now += 50;
  PressFwKey(27);
  EXPECT_EQ(TestUserBreak(0), 1u);
  // No new key is pressed here: the second 1 comes from the remembered break. An argument of 1
  // forgets it.
  g_now += 50;
  EXPECT_EQ(TestUserBreak(0), 1u);
  EXPECT_EQ(TestUserBreak(1), 0u);
  g_now += 50;
  EXPECT_EQ(TestUserBreak(0), 0u);
}

TEST_F(Progress, NestedBusyPeriodsKeepTheFrameDisabledUntilTheLast) {
  FwObject frame = CreateFwObject(kFwKindWindow, kFwApplication);
  SetWinAttr(kFwApplication, kFwAttrFrame, frame);
  EnableWin(frame, 1);
  SetFrameBusy(1);
  // Busy periods are counted, so after two starts the first end leaves the frame disabled.
  SetFrameBusy(1);
  EXPECT_FALSE(IsWinEnabled(frame));
  SetFrameBusy(0);
  EXPECT_FALSE(IsWinEnabled(frame));
  EXPECT_TRUE(IsFrameBusy());
  SetFrameBusy(0);
  EXPECT_TRUE(IsWinEnabled(frame));
  EXPECT_FALSE(IsFrameBusy());
  HoldBusyFeedback(1);
  SetFrameBusy(1);   // held: nothing
  EXPECT_TRUE(IsWinEnabled(frame));
  HoldBusyFeedback(0);
  // The application must stop naming the frame before the frame is destroyed.
  SetWinAttr(kFwApplication, kFwAttrFrame, 0);
  DestroyFwObject(frame);
}

}  // namespace
