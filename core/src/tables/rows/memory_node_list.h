// The node list behind tables that live in memory. One list serves two owners: the
// in-memory object store (a node holds a row's object) and the in-memory table source (a
// node holds a row's column values). When a table keeps both its rows and its objects in
// memory, the two share one list, so a row's values and its object sit in the same node.
//
// Nodes that belong to the table source are "shared": the object store only lends and
// empties their objects, and they keep their place in the list until the source lets go.
// The list is counted: each owner holds one reference, and whichever lets go last frees
// the nodes. What each owner frees on the way is its own part of every node (objects or
// values), so neither ever frees what the other still reads.
#pragma once

#include <cstdint>
#include <unordered_map>

#include "objects/object_record.h"
#include "foundation/value.h"

namespace cv {

struct MemoryObjectNode {
  MemoryObjectNode *next = nullptr;
  MemoryObjectNode *prev = nullptr;
  std::uint32_t id = 0;    // the position the row-position callbacks give
  std::uint32_t row = 0;   // the row its object belongs to
  ObjectHandle object = nullptr;  // null: no object (never written, or deleted)
  bool shared = false;     // the node is a row of the table source
  std::int32_t sourceRow = 0;     // the row number the table source gives the node
  std::int32_t valueCount = 0;
  Value *values = nullptr;  // the row's column values (new[]), null: none
};

struct MemoryNodeList {
  MemoryObjectNode *first = nullptr;
  MemoryObjectNode *last = nullptr;
  std::uint32_t nextId = 1;
  int references = 0;
  // The first node (in list order) holding an object of each row. Rows written more than
  // once (a write that is no replace) are counted: only then must a removal look for
  // another node.
  std::unordered_map<std::uint32_t, MemoryObjectNode *> byRow;
  std::uint32_t repeatedRows = 0;
  // The table source's rows by their row number.
  std::unordered_map<std::int32_t, MemoryObjectNode *> bySourceRow;
  std::int32_t highestSourceRow = 0;
  std::int32_t columnCount = 0;
  // Where the last scan of objects stopped: the node at list index scanIndex (null: unknown).
  MemoryObjectNode *scanNode = nullptr;
  std::uint32_t scanIndex = 0;
};

// A new list with one reference; null when memory runs out.
MemoryNodeList *NewMemoryNodeList();
void RetainMemoryNodeList(MemoryNodeList *list);
// Drops one reference; the last frees every node with what it still holds.
void ReleaseMemoryNodeList(MemoryNodeList *list);

// A new node at the end of the list with the next position id; null when memory runs out.
MemoryObjectNode *AppendMemoryNode(MemoryNodeList *list);
// placement: -3..-1 at the end, 0 at the head, n > 0 as the node of index n.
void PlaceMemoryNode(MemoryNodeList *list, MemoryObjectNode *node, int placement);
void UnlinkMemoryNode(MemoryNodeList *list, MemoryObjectNode *node);
// Unlinks (when linked) and frees a node with its object and values.
void FreeMemoryNode(MemoryNodeList *list, MemoryObjectNode *node);
void FreeMemoryNodeValues(MemoryObjectNode *node);

}  // namespace cv
