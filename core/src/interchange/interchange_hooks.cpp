// Everything the interchange layer installs: the object build and metadata keys of
// shapefile tables, and the tables read through the translator.
#include "install_hooks.h"
#include "tables/formats/shapefile/shapefile_tables.h"
#include "tables/formats/translator/translator_tables.h"

namespace cv {

void InstallInterchangeHooks() {
  InstallShapefileTables();
  InstallTranslatorTables();
}

}  // namespace cv
