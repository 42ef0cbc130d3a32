// The in-memory object store (kind 2): one list node per stored object, holding a full
// copy of the row's object, for tables that live only in memory and for the objects of a
// table's pending edits. The list order is the order of reading; a write places its node
// by the placement (-3..-1 at the end, 0 at the head, n > 0 as the node of index n).
//
// A table whose rows live in memory too (source kind 11) shares its node list with the
// store: the store attaches to the source's list, its writes for a row of the source land
// in that row's node (placement -3 by row number, -4 by index), and a delete only empties
// such a node, which keeps its place for the source. The list itself (links, reference
// count) is memory_node_list.h's.
//
// The list is doubly linked with its last node known, the first node of each row is found
// through an index, and a scan remembers where it stopped: appending, finding a row,
// removing a node and reading in order cost the same however many objects the store
// holds (a large Insert before Commit stays linear).
//
// A read gives the caller a copy with blocks of its own, Z and M values included: an
// object read from here never refers to the blocks of the stored object, or of another.
#include "tables/rows/memory_object_store.h"

#include <cstring>
#include <new>

#include "foundation/memory_handle.h"
#include "tables/rows/object_store.h"
#include "tables/rows/memory_node_list.h"

namespace cv {

namespace {

struct MemoryStore {
  MemoryNodeList *list = nullptr;
};

MemoryNodeList *ListOf(ObjectStore *s) {
  auto *m = static_cast<MemoryStore *>(s ? s->memoryStore : nullptr);
  return m ? m->list : nullptr;
}

// The index of a node in list order (a walk: only the rare placements by index need it).
int IndexOf(const MemoryNodeList *m, const MemoryObjectNode *node) {
  int i = 0;
  for (const MemoryObjectNode *n = m->first; n; n = n->next, ++i)
    if (n == node) return i;
  return -1;
}

MemoryObjectNode *NodeAt(MemoryNodeList *m, std::int64_t index) {
  if (index < 0) return nullptr;
  MemoryObjectNode *n = m->first;
  for (std::int64_t i = 0; n && i < index; ++i) n = n->next;
  return n;
}

// After a node of the row lost its object, left the list or moved: the row's first node
// holding an object found again.
void ReindexRow(MemoryNodeList *m, std::uint32_t row) {
  auto it = m->byRow.find(row);
  if (m->repeatedRows == 0) {
    if (it != m->byRow.end()) m->byRow.erase(it);
    return;
  }
  MemoryObjectNode *found = nullptr;
  for (MemoryObjectNode *n = m->first; n && !found; n = n->next)
    if (n->object && n->row == row) found = n;
  if (found) {
    m->byRow[row] = found;
  } else if (it != m->byRow.end()) {
    m->byRow.erase(it);
  }
}

// A node that just took an object: it becomes its row's first node when it stands before
// the one known.
void IndexPlaced(MemoryNodeList *m, MemoryObjectNode *node, bool alreadyHadRow) {
  auto it = m->byRow.find(node->row);
  if (it == m->byRow.end()) {
    m->byRow.emplace(node->row, node);
    return;
  }
  if (it->second == node) return;
  if (alreadyHadRow) ++m->repeatedRows;
  // Which of the two comes first: a node at the end never does.
  if (node == m->last) return;
  for (MemoryObjectNode *n = node->next; n; n = n->next) {
    if (n == it->second) {
      it->second = node;
      return;
    }
  }
}

MemoryObjectNode *FindByRow(MemoryNodeList *m, std::uint32_t row) {
  if (!m) return nullptr;
  auto it = m->byRow.find(row);
  return it == m->byRow.end() ? nullptr : it->second;
}

// A copy of the object with blocks of its own, its row id set; null when it failed.
ObjectHandle CopyIn(const ObjectRecord *object, std::uint32_t row) {
  ObjectHandle fresh = nullptr;
  ObjectRecord *copy = nullptr;
  if (!NewObject(&fresh, &copy, kObjNone, 0) || !CopyObject(object, copy)) {
    FreeObject(&fresh);
    return nullptr;
  }
  copy->rowId = row;
  return fresh;
}

// A copy with blocks of its own over the caller's object.
int CopyOut(const ObjectRecord *stored, ObjectRecord *out) {
  ReleaseObjectParts(out);
  std::memset(out, 0, sizeof *out);
  if (!CopyObject(stored, out)) {
    ReleaseObjectParts(out);
    std::memset(out, 0, sizeof *out);
    return 0;
  }
  return out->type != kObjNone;
}

void ReportOld(const MemoryObjectNode *node, int *oldType, std::uint16_t *oldMask) {
  if (oldType) *oldType = node->object->type;
  if (oldMask) {
    *oldMask = 0;
    if (node->object->type == kObjCollection) GetCollectionPartMask(node->object, oldMask);
  }
}

// A node's object goes: a row of the table source keeps its node (emptied), any other node
// leaves the list.
void DropObject(MemoryNodeList *m, MemoryObjectNode *node) {
  std::uint32_t row = node->row;
  if (node->shared) {
    FreeObject(&node->object);
    m->scanNode = nullptr;
  } else {
    FreeMemoryNode(m, node);
  }
  ReindexRow(m, row);
}

// The store is its storage's own object store and the storage keeps its rows in memory.
bool SharesOwnersRows(const ObjectStore *s) {
  const TableStorage *owner = s->owner;
  return owner && s == &owner->objects && owner->source.kind == kSourceKindMemory &&
         owner->source.kindState;
}

int Init(ObjectStore *s, const CoordSys *cs) {
  if (!s->memoryStore) {
    auto *m = new (std::nothrow) MemoryStore;
    if (!m) return 0;
    // The rows of a table kept in memory lend their nodes: the storage's own store keeps
    // that list (never another store of the storage, such as its pending edits' objects).
    if (SharesOwnersRows(s)) {
      TableStorage *owner = s->owner;
      m->list = static_cast<MemoryNodeList *>(owner->source.kindState);
      RetainMemoryNodeList(m->list);
    } else {
      m->list = NewMemoryNodeList();
    }
    if (!m->list) {
      delete m;
      return 0;
    }
    s->memoryStore = m;
  }
  if (cs) s->header.coordSys = *cs;
  if (!s->getPosition) {
    s->getPosition = GetMemoryObjectPosition;
    s->setPosition = nullptr;
    s->positionContext = s->memoryStore;
  }
  return 1;
}

int Open(ObjectStore *s) {
  // An in-memory store cannot be opened from files; it can only attach to the rows of a
  // table kept in memory.
  std::memset(&s->header, 0, sizeof s->header);
  return SharesOwnersRows(s) ? Init(s, nullptr) : 0;
}

void Free(ObjectStore *s) {
  auto *m = static_cast<MemoryStore *>(s->memoryStore);
  if (!m) return;
  if (MemoryNodeList *list = m->list) {
    // The store's own nodes go; the source's rows only lose their objects.
    MemoryObjectNode *n = list->first;
    while (n) {
      MemoryObjectNode *next = n->next;
      if (n->shared) FreeObject(&n->object);
      else FreeMemoryNode(list, n);
      n = next;
    }
    list->byRow.clear();
    list->repeatedRows = 0;
    list->scanNode = nullptr;
    ReleaseMemoryNodeList(list);
  }
  delete m;
  s->memoryStore = nullptr;
}

int BeginUse(ObjectStore *, int, int *changed) {
  if (changed) *changed = 0;
  return 1;
}

int EndUse(ObjectStore *) { return 1; }

}  // namespace

int MemoryStoreSharesRows(const ObjectStore *store) {
  const auto *m = static_cast<const MemoryStore *>(store ? store->memoryStore : nullptr);
  return m && m->list && m->list->references > 1;
}

int GetMemoryObjectPosition(std::uint32_t row, std::uint32_t *position, void *context) {
  if (position) *position = 0;
  auto *m = static_cast<MemoryStore *>(context);
  MemoryObjectNode *n = FindByRow(m ? m->list : nullptr, row);
  if (!n) return 0;
  if (position) *position = n->id;
  return 1;
}

int WriteMemoryObject(ObjectStore *s, const ObjectRecord *object, std::uint32_t row, int placement) {
  MemoryNodeList *m = ListOf(s);
  if (!m || !object) return 0;
  // Into the node of a row of the table source: by its row number (-3) or index (-4).
  MemoryObjectNode *target = nullptr;
  if (placement == -3) {
    auto it = m->bySourceRow.find(static_cast<std::int32_t>(row));
    if (it != m->bySourceRow.end()) target = it->second;
  } else if (placement == -4) {
    target = NodeAt(m, static_cast<std::int64_t>(row) - 1);
  }
  if (target) {
    std::uint32_t nodeRow = target->shared ? static_cast<std::uint32_t>(target->sourceRow) : row;
    ObjectHandle fresh = CopyIn(object, nodeRow);
    if (!fresh) return 0;
    bool hadObject = target->object != nullptr;
    std::uint32_t oldRow = target->row;
    FreeObject(&target->object);
    target->object = fresh;
    target->row = nodeRow;
    m->scanNode = nullptr;
    if (hadObject && oldRow != nodeRow) ReindexRow(m, oldRow);
    const bool hadRow = FindByRow(m, nodeRow) != nullptr;
    IndexPlaced(m, target, hadRow);
    return 1;
  }
  auto *node = new (std::nothrow) MemoryObjectNode;
  if (!node) return 0;
  node->object = CopyIn(object, row);
  if (!node->object) {
    delete node;
    return 0;
  }
  node->row = row;
  node->id = m->nextId++;
  const bool hadRow = FindByRow(m, row) != nullptr;
  PlaceMemoryNode(m, node, placement);
  IndexPlaced(m, node, hadRow);
  if (s->setPosition && !s->setPosition(row, node->id, s->positionContext)) {
    UnlinkMemoryNode(m, node);
    ReindexRow(m, row);
    FreeMemoryNode(m, node);
    return 0;
  }
  return 1;
}

int ReplaceMemoryObject(ObjectStore *s, const ObjectRecord *object, std::uint32_t row,
                        int placement, int *hadObject, int *oldType, std::uint16_t *oldMask) {
  if (hadObject) *hadObject = 0;
  MemoryNodeList *m = ListOf(s);
  if (!m || !object) return 0;
  MemoryObjectNode *node = FindByRow(m, row);
  if (!node) return WriteMemoryObject(s, object, row, placement);
  if (hadObject) *hadObject = 1;
  ReportOld(node, oldType, oldMask);
  ObjectHandle fresh = CopyIn(object, row);
  if (!fresh) {
    DropObject(m, node);
    if (s->setPosition) s->setPosition(row, 0, s->positionContext);
    return 0;
  }
  FreeObject(&node->object);
  node->object = fresh;
  m->scanNode = nullptr;
  // Moved unless it keeps its place or already stands where the placement puts it
  // (a placement at the end always moves it there, as before).
  if (placement != -2 && (placement < 0 || placement != IndexOf(m, node))) {
    UnlinkMemoryNode(m, node);
    PlaceMemoryNode(m, node, placement);
    if (m->repeatedRows) ReindexRow(m, row);
  }
  if (s->setPosition) return s->setPosition(row, node->id, s->positionContext);
  return 1;
}

int DeleteMemoryObject(ObjectStore *s, std::uint32_t row, int *hadObject, int *oldType,
                       std::uint16_t *oldMask) {
  if (hadObject) *hadObject = 0;
  MemoryNodeList *m = ListOf(s);
  MemoryObjectNode *node = FindByRow(m, row);
  if (!node) return 1;
  if (hadObject) *hadObject = 1;
  ReportOld(node, oldType, oldMask);
  DropObject(m, node);
  return 1;
}

int ReadNextMemoryObject(ObjectStore *s, std::uint32_t *cursor, MapRectFilter filter,
                         void *filterContext, ObjectRecord *out) {
  MemoryNodeList *m = ListOf(s);
  if (!m || !cursor) return 0;
  // Go on from where the last scan stopped when the cursor is there, else walk to it.
  std::uint32_t i = 0;
  MemoryObjectNode *n = m->first;
  if (m->scanNode && m->scanIndex <= *cursor) {
    i = m->scanIndex;
    n = m->scanNode;
  }
  for (; n && i < *cursor; n = n->next) ++i;
  for (; n; n = n->next, ++i) {
    *cursor = i + 1;
    if (!n->object) continue;  // a row of the table source without an object
    if (filter && !filter(&n->object->mbr, 1, filterContext)) continue;
    if (CopyOut(n->object, out)) {
      m->scanNode = n->next;
      m->scanIndex = i + 1;
      return 1;
    }
  }
  m->scanNode = nullptr;
  *cursor = i;
  return 0;
}

int ReadMemoryObjectOfRow(ObjectStore *s, std::uint32_t row, MapRectFilter filter,
                          void *filterContext, ObjectRecord *out) {
  MemoryObjectNode *n = FindByRow(ListOf(s), row);
  if (!n) return 0;
  if (filter && !filter(&n->object->mbr, 1, filterContext)) return 0;
  return CopyOut(n->object, out);
}

void InstallMemoryObjectStore() {
  ObjectStoreKindOps ops;
  ops.init = Init;
  ops.open = Open;
  ops.free = Free;
  ops.beginUse = BeginUse;
  ops.endUse = EndUse;
  SetObjectStoreKindOps(kStoreMemory, ops);
}

}  // namespace cv
