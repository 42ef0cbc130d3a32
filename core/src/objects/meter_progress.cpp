// The progress meter of the dialogs layer as the progress of a geometry operation: the
// topology sessions add to the meter's count as they go, the library's monitors put the
// bar at a position of their own scale. Either answers 0 when the user stopped the meter,
// and the operation then ends with its inputs as they were.
#include <cmath>

#include "dialogs/progress_meter.h"
#include "objects/topology_session.h"

namespace cv {

namespace {

int MeterUpdate(void *context, double value, std::int32_t step) {
  return UpdateProgress(static_cast<ProgressState *>(context), value, step, 0) ? 1 : 0;
}

int MeterSetPosition(void *context, double done, double total) {
  ProgressState *s = static_cast<ProgressState *>(context);
  if (total > 0 && std::isfinite(done) && std::isfinite(total)) {
    const double share = done < 0 ? 0 : done > total ? 1 : done / total;
    s->done = static_cast<std::int32_t>(std::lround(share * static_cast<double>(s->total)));
  }
  // No items added: the meter shows the new position at its next tick.
  return UpdateProgress(s, 0, 0, 0) ? 1 : 0;
}

}  // namespace

OperationProgress MeterOperationProgress(ProgressState *state) {
  return OperationProgress{MeterUpdate, MeterSetPosition, state};
}

}  // namespace cv
