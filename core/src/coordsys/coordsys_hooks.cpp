// Every hook the coordinate-system layer installs: the unit and projection services the
// foundation's unit conversions call, the CoordSys clause builder of the clause parsers,
// the Set CoordSys statement's record hand-over, the datum-shift grids offered to every
// datum conversion and the reader of the NTv2 grid list, the clause text the table
// layer writes into table information and metadata and reads back from them, and the
// Choose Projection and NonEarth bounds dialogs the projection picker runs.
#include "install_hooks.h"
#include "coordsys/coordsys.h"
#include "tables/table_hooks.h"

namespace cv {

void InstallSetCoordSysHook();
void InstallCoordSysClauseBuilder();
void InstallCoordSysFunctions();

void InstallCoordSysHooks() {
  InstallCoordSysUnitHooks();
  InstallCoordSysClauseBuilder();
  InstallSetCoordSysHook();
  InstallCoordSysFunctions();
  InstallProjectionPickerDialogs();
  SetDatumGridShiftHook(DatumGridShift);
  SetNTv2ListReaderHook(ReadNTv2GridList);
  TableEngineHooks tables = GetTableEngineHooks();
  tables.coordSysToText = [](const CoordSys *cs, char *text, int size) {
    return CoordSysToText(cs, text, size, 1);
  };
  tables.coordSysFromText = [](const char *text, CoordSys *cs) {
    return CoordSysFromClauseText(cs, text, 1);
  };
  SetTableEngineHooks(tables);
}

}  // namespace cv
