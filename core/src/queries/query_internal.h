// What the files of the query layer share: the state a view keeps for its rows.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "table_record.h"

namespace cv {

// The row map of a view: one row id per member for every result row, and per member the
// first result row of each of its row ids (made when first asked).
struct QueryViewState {
  int memberCount = 0;
  std::vector<std::int32_t> rowMap;
  std::vector<std::unordered_map<std::int32_t, std::int32_t>> rowNumbers;
};

QueryViewState *ViewStateOf(const TableRecord *table);
void InstallSpatialRelationHooks();
void InstallQueryRowHooks();
void InstallSelectionHooks();
void InstallSubqueryHooks();

}  // namespace cv
