// Everything the interchange layer installs: the object build and metadata keys of
// shapefile tables.
#include "app.h"
#include "shapefile_tables.h"

namespace cv {

void InstallInterchangeHooks() { InstallShapefileTables(); }

}  // namespace cv
