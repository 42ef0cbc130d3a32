// The in-memory object store (object store kind 2): objects of tables that live only in
// memory, one full copy per row. The object sessions dispatch to these operations; the
// store's creation, use and release are installed as the kind's ObjectStoreKindOps.
#pragma once

#include <cstdint>

#include "tables/map_file/map_file.h"
#include "objects/object_record.h"
#include "tables/table_record.h"

namespace cv {

// The row-position callback of a store without a row-position file (context: the
// store's kind state): the position of the row's first node, 0 when none.
int GetMemoryObjectPosition(std::uint32_t row, std::uint32_t *position, void *context);
// Nonzero when the store's node list is shared with the rows of a table kept in memory
// (source kind 11): a row's object then belongs in the row's own node.
int MemoryStoreSharesRows(const ObjectStore *store);
// placement: -3..-1 at the end, 0 at the head, n > 0 as the node of index n; -3 and -4
// first look for the table source's node of that row number (-3) or index row - 1 (-4)
// and put the object there.
int WriteMemoryObject(ObjectStore *store, const ObjectRecord *object, std::uint32_t row,
                      int placement);
// placement -2 keeps the node's place.
int ReplaceMemoryObject(ObjectStore *store, const ObjectRecord *object, std::uint32_t row,
                        int placement, int *hadObject, int *oldType, std::uint16_t *oldMask);
int DeleteMemoryObject(ObjectStore *store, std::uint32_t row, int *hadObject, int *oldType,
                       std::uint16_t *oldMask);
// Reads into the caller's object a copy with blocks of its own (Z and M included).
// *cursor: the index of the next node to look at.
int ReadNextMemoryObject(ObjectStore *store, std::uint32_t *cursor, MapRectFilter filter,
                         void *filterContext, ObjectRecord *object);
int ReadMemoryObjectOfRow(ObjectStore *store, std::uint32_t row, MapRectFilter filter,
                          void *filterContext, ObjectRecord *object);
void InstallMemoryObjectStore();

}  // namespace cv
