// Building a column index from the rows of a data source, in time slices.
#include "foundation/error_stack.h"
#include "tables/key_lookup.h"
#include "foundation/numbers.h"

namespace cv {

int BuildIndexStep(IndexBuild *b) {
  if (!b || !b->file || !b->record || !b->source || !b->columns || !b->readRow) return -1;
  IndexRecord *rec = b->record;
  if (!b->key.bytes && !InitIndexKey(&b->key, rec->current.value.tag, rec->current.width))
    return -1;
  std::uint32_t start = GetTickHundredths();
  while (b->nextRow <= b->total) {
    std::uint32_t row = b->nextRow++;
    if (b->readRow(b->source, row, b->columns)) {
      if (!MakeKeyValue(&b->columns[b->column].value, &b->key, b->decimals, b->normalizationId))
        continue;  // a value that makes no key is left out
      b->key.rowId = static_cast<std::int32_t>(row);
      if (!InsertIndexKey(b->file, rec, &b->key)) return -1;
    }
    if (GetTickHundredths() - start >= 200) return b->nextRow <= b->total ? 1 : 0;
  }
  return 0;
}

void FreeIndexBuild(IndexBuild *b) {
  if (!b) return;
  FreeIndexKey(&b->key);
}

}  // namespace cv
