// The run of an interpolation: the plug-in's Preprocess, then its steps under the progress
// meter in slices of at most two seconds, so the meter's Cancel is serviced between them.
#include <chrono>
#include <cstdio>
#include <cstring>

#include "rasters/grid_interpolation.h"
#include "windows/lexaform_window.h"
#include "dialogs/progress_meter.h"
#include "foundation/res_string.h"
#include "foundation/system_services.h"
#include "foundation/message_ids.h"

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

// The plug-in and whether one of its steps failed: a step that says the run cannot go on
// before its last one has ended the run without a whole grid.
struct InterpolationRun {
  CvInterpolator *object = nullptr;
  bool failed = false;
};

std::uint16_t InterpolationStep(ProgressState *state) {
  auto *run = static_cast<InterpolationRun *>(state->operation);
  CvInterpolator *object = run->object;
  const std::uint32_t began = DialogTicks();
  for (;;) {
    std::int16_t finished = 0;
    if (!object->ops->step(object, &finished)) {
      if (!finished) run->failed = true;
      SetProgressComplete(state, 1);
      break;
    }
    UpdateProgress(state, 1.0, 1, 0);
    if (finished) {
      SetProgressComplete(state, 1);
      break;
    }
    if (DialogTicks() - began > kSliceHundredths) break;
  }
  return IsProgressComplete(state) ? 0 : 1;
}

}  // namespace

bool RunGridInterpolation(CvParameterList *list, CvPointSource *source, CvInterpolator *object,
                          bool *stepFailed) {
  if (stepFailed) *stepFailed = false;
  if (!list || !source || !object) return false;
  const bool feedback = TimingFeedback();
  auto clock = std::chrono::steady_clock::now();
  if (!object->ops->preprocess(object, list, source)) return false;
  if (feedback) TimingLine("Preprocessing", &clock);
  const std::int32_t steps = object->ops->beginRun(object);
  char title[256];
  const char *text = LoadResString(kMsgInterpolationTitle);
  std::snprintf(title, sizeof title, "%s", text ? text : "");
  ProgressState state{};
  InterpolationRun run{object, false};
  InitProgressState(&state, &run, title, kProgressCancel, steps > 0 ? steps : 1);
  RunProgressOperation(&state, InterpolationStep);
  object->ops->endRun(object);
  if (feedback) TimingLine("Interpolation", &clock);
  if (run.failed) {
    if (stepFailed) *stepFailed = true;
    return false;
  }
  return !IsProgressCancelled(&state);
}

}  // namespace cv
