// Row-id lists: the system's set of row ids (the selection, query results, the rows
// an operation works on, edit targets, browser marks).
//
// One memory block of unsigned 32-bit words: word 0 is N, the number of entry words
// that follow; then the entries, ascending. An entry with bit 31 set is a single id
// (the id is the word without bit 31); an entry with bit 31 clear starts a range and
// is followed by the range's inclusive end. Ids are 0 .. 2^31 - 1.
//
// Every operation keeps the list canonical: entries ascend and neither overlap nor
// touch, a run of two or more ids is a range, a lone id is a single. The block is
// exactly (N + 1) x 4 bytes. The owner frees the handle with ffree2.
#pragma once

#include <cstddef>
#include <cstdint>

#include "foundation/memory_handle.h"

namespace cv {

using RowIdList = MemHandle;

constexpr std::uint32_t kRowIdSingleBit = 0x80000000u;

// Caller-owned iteration cursor: index of the current entry word (from 1) and the
// current id inside a range (-1 when none).
struct RowIdCursor {
  std::int32_t entry = 1;
  std::int32_t current = -1;
};

// Sets the handle to a new empty list (any previous block is not freed).
int RowIdListCreate(RowIdList *list);
// Adds one id; 1 also when it was present; 0 without block, for a negative id, or
// when the block cannot grow (the list is then unchanged).
int RowIdListAdd(RowIdList *list, std::int32_t id);
// Adds every id between the bounds, in either order, inclusive.
int RowIdListAddRange(RowIdList *list, std::int32_t first, std::int32_t last);
// Adds ids given in ascending order (repeats and negative ids are passed over), growing
// the block once: the way to fill a list from many scattered ids. 0 when the block cannot
// grow (the list is then unchanged).
int RowIdListAddAscending(RowIdList *list, const std::int32_t *ids, std::size_t count);
// Removes one id; 1 also when it was not present.
int RowIdListRemove(RowIdList *list, std::int32_t id);
int RowIdListContains(const RowIdList *list, std::int32_t id);
// First and last id, and whether the list is one entry; each output optional.
int RowIdListBounds(const RowIdList *list, std::int32_t *first, std::int32_t *last,
                    int *oneRun);
// The next id ascending, -1 at the end or without block; restart resets the cursor.
std::int32_t RowIdListNext(const RowIdList *list, int restart, RowIdCursor *cursor);
// Number of ids; 0 without block.
std::uint32_t RowIdListCount(const RowIdList *list);
// 0, 1, or 2 for two or more; stops at the second id.
int RowIdListCountCapped(const RowIdList *list);

}  // namespace cv
