// What the query layer installs: the geographic operators' tests and object conversion,
// the rows of views and the selection's answers to the table engine.
#include "app.h"
#include "queries.h"
#include "queries/query_internal.h"

namespace cv {

void InstallQueryHooks() {
  InstallSpatialRelationHooks();
  InstallQueryRowHooks();
  InstallSelectionHooks();
}

}  // namespace cv
