// Cartographic legends of live server tables: a frame that takes its styles from the map
// catalog lists the catalog's default styles of the table, which every object of the table
// is drawn with, without reading the table's rows.
#include "themes/cart_legend.h"
#include "servers/spatial/live_objects.h"
#include "tables/table_record.h"

namespace cv {

namespace {

bool CatalogStylesOfTable(TableRecord *table, StyleSet *styles, int *objectMask) {
  if (!table || table->memberCount != 1 || !table->members[0]) return false;
  return LiveCatalogStyles(table->members[0], styles, objectMask);
}

}  // namespace

void InstallLiveCatalogLegend() { SetCartCatalogStylesSource(CatalogStylesOfTable); }

}  // namespace cv
