// Every hook the coordinate-system layer installs: the unit and projection services the
// foundation's unit conversions call, the CoordSys clause builder of the clause parsers
// and the Set CoordSys statement's record hand-over.
#include "app.h"
#include "coordsys.h"

namespace cv {

void InstallSetCoordSysHook();
void InstallCoordSysClauseBuilder();

void InstallCoordSysHooks() {
  InstallCoordSysUnitHooks();
  InstallCoordSysClauseBuilder();
  InstallSetCoordSysHook();
}

}  // namespace cv
