// The run of an interpolation: the plug-in's Preprocess, then its steps under the progress
// meter in slices of at most two seconds, so the meter's Cancel is serviced between them.
#include <cstring>

#include "grid_interpolation.h"
#include "progress_meter.h"
#include "res_string.h"

namespace cv {
namespace {

constexpr std::uint32_t kSliceHundredths = 199;

std::uint16_t InterpolationStep(ProgressState *state) {
  auto *object = static_cast<CvInterpolator *>(state->operation);
  const std::uint32_t began = DialogTicks();
  for (;;) {
    std::int16_t finished = 0;
    if (!object->ops->step(object, &finished)) {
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

bool RunGridInterpolation(CvParameterList *list, CvPointSource *source, CvInterpolator *object) {
  if (!list || !source || !object) return false;
  if (!object->ops->preprocess(object, list, source)) return false;
  const std::int32_t steps = object->ops->beginRun(object);
  char title[256];
  const char *text = LoadResString(kMsgInterpolationTitle);
  std::snprintf(title, sizeof title, "%s", text ? text : "");
  ProgressState state{};
  InitProgressState(&state, object, title, kProgressCancel, steps > 0 ? steps : 1);
  RunProgressOperation(&state, InterpolationStep);
  object->ops->endRun(object);
  return !IsProgressCancelled(&state);
}

}  // namespace cv
