// What the files of the query layer share: the state a view keeps for its rows.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "object_record.h"
#include "platform/geometry/s2_geometry.h"
#include "queries.h"
#include "table_record.h"

namespace cv {

// The row map of a view: one row id per member for every result row, and per member the
// first result row of each of its row ids (made when first asked).
struct QueryViewState {
  int memberCount = 0;
  std::vector<std::int32_t> rowMap;
  std::vector<std::unordered_map<std::int32_t, std::int32_t>> rowNumbers;
  // A live view: what runs its query again, and the change stamps of its members when
  // its rows were last found.
  void *liveParts = nullptr;
  LiveViewRerun rerun = nullptr;
  void (*freeParts)(void *parts) = nullptr;
  std::vector<std::uint32_t> stamps;
};

QueryViewState *ViewStateOf(const TableRecord *table);

// The geographic tests with the first object's geometry made once for many second
// objects (a join's left row against its candidates).
bool ObjectToGridGeometry(const ObjectRecord *object, geom::s2_geometry *out);
int TestSpatialRelationPrepared(const ObjectRecord *a, const geom::s2_geometry *ga,
                                const ObjectRecord *b, unsigned op);
void InstallSpatialRelationHooks();
void InstallQueryRowHooks();
void InstallSelectionHooks();

}  // namespace cv
