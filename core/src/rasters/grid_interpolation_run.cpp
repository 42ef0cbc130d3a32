// The run of an interpolation: the plug-in's Preprocess, then its steps under the progress
// meter in slices of at most two seconds, so the meter's Cancel is serviced between them.
// A plug-in of the second interface is also handed the stop request inside each step, so
// that a Cancel, a Ctrl+C or a SIGTERM ends it within its rows, not after its whole block.
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>
#include <type_traits>

#include "rasters/grid_interpolation.h"
#include "windows/lexaform_window.h"
#include "dialogs/progress_meter.h"
#include "foundation/res_string.h"
#include "foundation/system_services.h"
#include "foundation/message_ids.h"
#include "foundation/error_stack.h"
#include "platform/framework/fw_interrupt.h"

namespace cv {
namespace {

constexpr std::uint32_t kSliceHundredths = 199;
// Bit of the "Feedback" setting that asks for the timing lines in the Lexaform window.
constexpr std::uint32_t kFeedbackGridTimings = 0x400000;

bool TimingFeedback() {
  PrepareRegistryRead(kHkeyLocalMachine, kCommonSettingsKey, nullptr, 0, "Feedback", kRegReadNumber);
  return (static_cast<std::uint32_t>(ReadRegistryValue(nullptr, 0)) & kFeedbackGridTimings) != 0;
}

// "<what> took 1.234 second(s)" since the clock started, and the clock restarted.
void TimingLine(const char *what, std::chrono::steady_clock::time_point *clock) {
  const auto now = std::chrono::steady_clock::now();
  const double seconds = std::chrono::duration<double>(now - *clock).count();
  char line[96];
  std::snprintf(line, sizeof line, "%s took %.3f second(s)", what, seconds);
  AppendLexaformWindowText(line);
  *clock = now;
}

// The run: the plug-in, whether one of its steps failed (a step that says the run cannot
// go on before its last one has ended the run without a whole grid) and whether it was
// asked to stop. The context is what a plug-in of the second interface is handed.
struct InterpolationRun {
  CvStepContext context{};   // first: the stop request finds its run from it
  CvInterpolator *object = nullptr;
  const CvInterpolatorOps2 *stoppable = nullptr;   // null: the first interface's plug-in
  ProgressState *state = nullptr;
  std::thread::id meterThread;
  bool interruptedBefore = false;   // a Ctrl+C of this work came before the run
  std::atomic<bool> stop{false};
  bool failed = false;
};

static_assert(std::is_standard_layout_v<InterpolationRun>, "the context is the run's first member");

// The stop request: SIGTERM or SIGHUP, the user's Ctrl+C, or (asked on the meter's thread,
// which then lets the events in) the meter's Cancel and the break queued for it. Any
// thread of the plug-in may ask.
std::int32_t StopRequested(CvStepContext *context) {
  auto *run = reinterpret_cast<InterpolationRun *>(context);
  if (run->stop.load(std::memory_order_relaxed)) return 1;
  bool stop = IsFwTerminationRaised() || (!run->interruptedBefore && FwWorkInterrupts() > 0);
  if (!stop && std::this_thread::get_id() == run->meterThread) stop = PollProgressStop(run->state);
  if (stop) run->stop.store(true, std::memory_order_relaxed);
  return stop ? 1 : 0;
}

std::uint16_t InterpolationStep(ProgressState *state) {
  auto *run = static_cast<InterpolationRun *>(state->operation);
  CvInterpolator *object = run->object;
  const std::uint32_t began = DialogTicks();
  for (;;) {
    std::int16_t finished = 0;
    const bool goesOn = run->stoppable ? run->stoppable->stepWithContext(object, &run->context, &finished) != 0
                                       : object->ops->step(object, &finished) != 0;
    if (!goesOn) {
      // A step that stopped on the request ends the run as cancelled, not as failed.
      if (!finished && !run->stop.load()) run->failed = true;
      if (finished) SetProgressComplete(state, 1);
      break;
    }
    if (finished) {
      SetProgressComplete(state, 1);
      break;
    }
    // The meter's Cancel, come in while the step ran, ends the slice.
    if (!UpdateProgress(state, 1.0, 1, 0)) break;
    if (StopRequested(&run->context) || DialogTicks() - began > kSliceHundredths) break;
  }
  // Stopped: the meter's loop ends the run as cancelled.
  if (run->failed) SetProgressComplete(state, 1);
  return IsProgressComplete(state) || run->stop.load() ? 0 : 1;
}

}  // namespace

bool RunGridInterpolation(CvParameterList *list, CvPointSource *source, CvInterpolator *object,
                          bool *stepFailed) {
  if (stepFailed) *stepFailed = false;
  if (!list || !source || !object) return false;
  const bool feedback = TimingFeedback();
  auto clock = std::chrono::steady_clock::now();
  // A break that comes while the plug-in prepares is this run's: counted from here.
  const bool interruptedBefore = FwWorkInterrupts() > 0;
  // Parameters or points the plug-in cannot take fail the run as a step that fails does.
  if (!object->ops->preprocess(object, list, source)) {
    if (stepFailed) *stepFailed = true;
    return false;
  }
  if (feedback) TimingLine("Preprocessing", &clock);
  // Asked to stop while it prepared: no step runs, nothing is written.
  if (IsFwTerminationRaised() || (!interruptedBefore && FwWorkInterrupts() > 0)) {
    if (!IsProgressBarStatementRunning()) PostError(4, kMsgOperationCancelled, nullptr, nullptr);
    return false;
  }
  const std::int32_t steps = object->ops->beginRun(object);
  char title[256];
  const char *text = LoadResString(kMsgInterpolationTitle);
  std::snprintf(title, sizeof title, "%s", text ? text : "");
  ProgressState state{};
  InterpolationRun run;
  run.context.size = sizeof(CvStepContext);
  run.context.stopRequested = StopRequested;
  run.object = object;
  if (GetInterpolatorVersion(object) >= 2) {
    run.stoppable = reinterpret_cast<const CvInterpolatorOps2 *>(object->ops);
    if (!run.stoppable->stepWithContext) run.stoppable = nullptr;   // steps as the first version's
  }
  run.state = &state;
  run.meterThread = std::this_thread::get_id();
  run.interruptedBefore = interruptedBefore;
  InitProgressState(&state, &run, title, kProgressCancel, steps > 0 ? steps : 1);
  // Without the meter on show the steps run in a plain loop, which says nothing of a stop.
  const bool meterShown = CanShowProgressDialog() != 0;
  RunProgressOperation(&state, InterpolationStep);
  object->ops->endRun(object);
  if (feedback) TimingLine("Interpolation", &clock);
  if (run.failed) {
    if (stepFailed) *stepFailed = true;
    return false;
  }
  // Whole only when the last step said so: a meter that could not open ran none.
  if (IsProgressComplete(&state) && !IsProgressCancelled(&state)) return true;
  if (!IsProgressCancelled(&state)) {
    if (stepFailed) *stepFailed = true;
    return false;
  }
  if (!meterShown && run.stop.load() && !IsProgressBarStatementRunning())
    PostError(4, kMsgOperationCancelled, nullptr, nullptr);
  return false;
}

}  // namespace cv
