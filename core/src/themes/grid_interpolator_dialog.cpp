// The interpolator properties dialog of grid themes and the default interpolator of a new
// grid theme.
#include "grid_interpolator_dialog.h"

#include <cmath>

#include "grid_theme_part.h"
#include "theme_record.h"

namespace cv {

void SetDefaultInterpolator(ThemeRecord *theme) {
  GridThemePart *part = GetGridPart(theme);
  if (!part) return;
  part->interpolatorName = "IDW";
  part->interpolatorVersion = "100";
  part->cellMin = 100;
  part->interpolatorParameters["EXPONENT"] = 2;
  part->interpolatorParameters["SEARCH RADIUS"] = 50;
}

void ScaleParameter(CvParameterList *list, const char *name, double cellSize) {
  double v = 0;
  if (list && list->ops->get(list, name, &v)) list->ops->set(list, name, v * cellSize);
}

void UnscaleParameter(CvParameterList *list, const char *name, double cellSize) {
  double v = 0;
  if (!list || !list->ops->get(list, name, &v)) return;
  list->ops->set(list, name, cellSize != 0 ? std::round(v / cellSize) : 0);
}

bool RunGridPropertiesDialog(FwObject, ThemeRecord *) { return false; }

}  // namespace cv
