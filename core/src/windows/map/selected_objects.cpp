// The selection as the Objects menu commands walk it.
#include "windows/map/selected_objects.h"

#include "object_handle.h"
#include "tables/rows/row_fetch.h"
#include "tables/row_id_list.h"

namespace cv {

int TakeSelectedRows(OperationRows *rows) { return GetSelectedOperationRows(rows); }

// No table or rows gives 0, the same answer as a refusal; rows without any object give 1 with a
// count of 0.
int ForEachSelectedObject(OperationRows *rows, const std::function<int(const ObjectRecord &)> &test,
                          std::int32_t *count) {
  if (count) *count = 0;
  if (!rows || !rows->table || !rows->rows) return 0;
  RowIdCursor c{};
  for (std::int32_t id = RowIdListNext(&rows->rows, 1, &c); id > 0; id = RowIdListNext(&rows->rows, 0, &c)) {
    if (!FetchRowById(rows->table, id)) continue;
    char name[64];
    ObjectHandle copy = nullptr;
    const int has = GetRowObjectTypeName(rows->table, name, sizeof name, &copy);
    if (!has || !copy) {
      if (copy) FreeObject(&copy);
      continue;
    }
    const ObjectRecord *r = LockObject(copy);
    // The record belongs to a copy freed just below, so test must not keep the reference.
    const int ok = r ? test(*r) : 1;
    UnlockObject(copy);
    FreeObject(&copy);
    // Counted before the refusal is acted on: if the third object is refused, the count is 3.
    if (count) ++*count;
    if (!ok) return 0;
  }
  return 1;
}

}  // namespace cv
