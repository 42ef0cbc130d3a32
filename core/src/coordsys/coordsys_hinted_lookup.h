// Looking a coordinate system up in the registry of systems in use when the caller knows
// where it was found last time (a query asks for its table's system once per row).
#pragma once

#include "coordsys/coordsys.h"

namespace cv {

// As FindOrAddCoordSys, trying the record at `hint` first: one comparison instead of a
// search when it still matches.
int FindOrAddCoordSysFrom(int hint, const CoordSys *cs, int *index);

}  // namespace cv
