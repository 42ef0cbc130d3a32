// What the Objects menu commands ask of the selection: its base table and rows, and a walk
// over the selected objects that stops at the first one a test refuses.
#pragma once

#include <cstdint>
#include <functional>

#include "objects/object_processing.h"
#include "objects/object_record.h"

namespace cv {

// The selected rows (their base table); 0 when nothing is selected.
int TakeSelectedRows(OperationRows *rows);
// Calls test with each selected row's object (rows without one are passed over); 0 as
// soon as a test answers 0. *count (when given) receives the number of objects tested.
int ForEachSelectedObject(OperationRows *rows, const std::function<int(const ObjectRecord &)> &test,
                          std::int32_t *count = nullptr);

}  // namespace cv
