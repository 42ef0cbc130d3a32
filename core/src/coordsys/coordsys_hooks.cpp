// Every hook the coordinate-system layer installs: the unit and projection services the
// foundation's unit conversions call, the CoordSys clause builder of the clause parsers
// the Set CoordSys statement's record hand-over and the datum-shift grids offered to
// every datum conversion.
#include "app.h"
#include "coordsys.h"

namespace cv {

void InstallSetCoordSysHook();
void InstallCoordSysClauseBuilder();

void InstallCoordSysHooks() {
  InstallCoordSysUnitHooks();
  InstallCoordSysClauseBuilder();
  InstallSetCoordSysHook();
  SetDatumGridShiftHook(DatumGridShift);
}

}  // namespace cv
