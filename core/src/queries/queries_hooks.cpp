// What the query layer installs: the geographic operators' tests and object conversion,
// the rows of views, the selection's answers to the table engine, and subqueries.
#include "app.h"
#include "queries.h"
#include "queries/query_internal.h"

namespace cv {

void InstallQueryHooks() {
  InstallSpatialRelationHooks();
  InstallQueryRowHooks();
  InstallSelectionHooks();
  InstallSubqueryHooks();
}

}  // namespace cv
