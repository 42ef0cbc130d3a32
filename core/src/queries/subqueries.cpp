// Subqueries in conditions: not built yet.
#include "queries/query_internal.h"

namespace cv {

void InstallSubqueryHooks() {}

}  // namespace cv
