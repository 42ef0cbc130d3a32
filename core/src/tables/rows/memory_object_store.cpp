// The in-memory object store (kind 2): one list node per stored object, holding a full
// copy of the row's object, for tables that live only in memory and for the objects of a
// table's pending edits. The list order is the order of reading; a write places its node
// by the placement (-3..-1 at the end, 0 at the head, n > 0 as the node of index n).
//
// The list is doubly linked with its last node known, the first node of each row is found
// through an index, and a scan remembers where it stopped: appending, finding a row,
// removing a node and reading in order cost the same however many objects the store
// holds (a large Insert before Commit stays linear).
//
// A read gives the caller a copy with blocks of its own, Z and M values included: an
// object read from here never refers to the blocks of the stored object, or of another.
#include "memory_object_store.h"

#include <cstring>
#include <new>
#include <unordered_map>

#include "memory_handle.h"
#include "object_store.h"

namespace cv {

namespace {

struct MemoryObjectNode {
  MemoryObjectNode *next = nullptr;
  MemoryObjectNode *prev = nullptr;
  std::uint32_t id = 0;   // the position the row-position callbacks give
  std::uint32_t row = 0;  // the row it was written for
  ObjectHandle object = nullptr;
};

struct MemoryStore {
  MemoryObjectNode *first = nullptr;
  MemoryObjectNode *last = nullptr;
  std::uint32_t nextId = 1;
  // The first node (in list order) of each row. Rows written more than once (a write
  // that is no replace) are counted: only then must a removal look for another node.
  std::unordered_map<std::uint32_t, MemoryObjectNode *> byRow;
  std::uint32_t sharedRows = 0;
  // Where the last scan stopped: the node at list index scanIndex (null: unknown).
  MemoryObjectNode *scanNode = nullptr;
  std::uint32_t scanIndex = 0;
};

MemoryStore *StoreOf(ObjectStore *s) { return static_cast<MemoryStore *>(s->memoryStore); }

void FreeNode(MemoryObjectNode *n) {
  FreeObject(&n->object);
  delete n;
}

// The index of a node in list order (a walk: only the rare placements by index need it).
int IndexOf(const MemoryStore *m, const MemoryObjectNode *node) {
  int i = 0;
  for (const MemoryObjectNode *n = m->first; n; n = n->next, ++i)
    if (n == node) return i;
  return -1;
}

// After a node of the row left the list or moved: the row's first node found again.
void ReindexRow(MemoryStore *m, std::uint32_t row) {
  auto it = m->byRow.find(row);
  if (m->sharedRows == 0) {
    if (it != m->byRow.end()) m->byRow.erase(it);
    return;
  }
  MemoryObjectNode *found = nullptr;
  for (MemoryObjectNode *n = m->first; n && !found; n = n->next)
    if (n->row == row) found = n;
  if (found) {
    m->byRow[row] = found;
  } else if (it != m->byRow.end()) {
    m->byRow.erase(it);
  }
}

void Unlink(MemoryStore *m, MemoryObjectNode *node) {
  if (node->prev) node->prev->next = node->next;
  else m->first = node->next;
  if (node->next) node->next->prev = node->prev;
  else m->last = node->prev;
  node->next = node->prev = nullptr;
  m->scanNode = nullptr;
}

void Place(MemoryStore *m, MemoryObjectNode *node, int placement) {
  m->scanNode = nullptr;
  MemoryObjectNode *before = nullptr;  // the node that will follow it; null: at the end
  if (placement >= 0) {
    before = m->first;
    for (int i = 0; i < placement && before; ++i) before = before->next;
  }
  node->next = before;
  node->prev = before ? before->prev : m->last;
  if (node->prev) node->prev->next = node;
  else m->first = node;
  if (before) before->prev = node;
  else m->last = node;
}

// A node just placed: it becomes its row's first node when it stands before the one known.
void IndexPlaced(MemoryStore *m, MemoryObjectNode *node, bool alreadyHadRow) {
  auto it = m->byRow.find(node->row);
  if (it == m->byRow.end()) {
    m->byRow.emplace(node->row, node);
    return;
  }
  if (alreadyHadRow) ++m->sharedRows;
  // Which of the two comes first: a node at the end never does.
  if (node == m->last) return;
  for (MemoryObjectNode *n = node->next; n; n = n->next) {
    if (n == it->second) {
      it->second = node;
      return;
    }
  }
}

MemoryObjectNode *FindByRow(MemoryStore *m, std::uint32_t row) {
  if (!m) return nullptr;
  auto it = m->byRow.find(row);
  return it == m->byRow.end() ? nullptr : it->second;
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

int Init(ObjectStore *s, const CoordSys *cs) {
  if (!s->memoryStore) {
    auto *m = new (std::nothrow) MemoryStore;
    if (!m) return 0;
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
  // An in-memory store cannot be opened from files.
  std::memset(&s->header, 0, sizeof s->header);
  return 0;
}

void Free(ObjectStore *s) {
  MemoryStore *m = StoreOf(s);
  if (!m) return;
  while (MemoryObjectNode *n = m->first) {
    m->first = n->next;
    FreeNode(n);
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

int GetMemoryObjectPosition(std::uint32_t row, std::uint32_t *position, void *context) {
  if (position) *position = 0;
  MemoryObjectNode *n = FindByRow(static_cast<MemoryStore *>(context), row);
  if (!n) return 0;
  if (position) *position = n->id;
  return 1;
}

int WriteMemoryObject(ObjectStore *s, const ObjectRecord *object, std::uint32_t row, int placement) {
  MemoryStore *m = StoreOf(s);
  if (!m || !object) return 0;
  auto *node = new (std::nothrow) MemoryObjectNode;
  if (!node) return 0;
  ObjectRecord *copy = nullptr;
  if (!NewObject(&node->object, &copy, kObjNone, 0) || !CopyObject(object, copy)) {
    FreeNode(node);
    return 0;
  }
  copy->rowId = row;
  node->row = row;
  node->id = m->nextId++;
  const bool hadRow = FindByRow(m, row) != nullptr;
  Place(m, node, placement);
  IndexPlaced(m, node, hadRow);
  if (s->setPosition && !s->setPosition(row, node->id, s->positionContext)) {
    Unlink(m, node);
    ReindexRow(m, row);
    FreeNode(node);
    return 0;
  }
  return 1;
}

int ReplaceMemoryObject(ObjectStore *s, const ObjectRecord *object, std::uint32_t row,
                        int placement, int *hadObject, int *oldType, std::uint16_t *oldMask) {
  if (hadObject) *hadObject = 0;
  MemoryStore *m = StoreOf(s);
  if (!m || !object) return 0;
  MemoryObjectNode *node = FindByRow(m, row);
  if (!node) return WriteMemoryObject(s, object, row, placement);
  if (hadObject) *hadObject = 1;
  if (oldType) *oldType = node->object->type;
  if (oldMask) {
    *oldMask = 0;
    if (node->object->type == kObjCollection) GetCollectionPartMask(node->object, oldMask);
  }
  ObjectHandle fresh = nullptr;
  ObjectRecord *copy = nullptr;
  if (!NewObject(&fresh, &copy, kObjNone, 0) || !CopyObject(object, copy)) {
    FreeObject(&fresh);
    Unlink(m, node);
    ReindexRow(m, row);
    FreeNode(node);
    if (s->setPosition) s->setPosition(row, 0, s->positionContext);
    return 0;
  }
  copy->rowId = row;
  FreeObject(&node->object);
  node->object = fresh;
  // Moved unless it keeps its place or already stands where the placement puts it
  // (a placement at the end always moves it there, as before).
  if (placement != -2 && (placement < 0 || placement != IndexOf(m, node))) {
    Unlink(m, node);
    Place(m, node, placement);
    if (m->sharedRows) ReindexRow(m, row);
  }
  if (s->setPosition) return s->setPosition(row, node->id, s->positionContext);
  return 1;
}

int DeleteMemoryObject(ObjectStore *s, std::uint32_t row, int *hadObject, int *oldType,
                       std::uint16_t *oldMask) {
  if (hadObject) *hadObject = 0;
  MemoryStore *m = StoreOf(s);
  MemoryObjectNode *node = FindByRow(m, row);
  if (!node) return 1;
  if (hadObject) *hadObject = 1;
  if (oldType) *oldType = node->object->type;
  if (oldMask) {
    *oldMask = 0;
    if (node->object->type == kObjCollection) GetCollectionPartMask(node->object, oldMask);
  }
  Unlink(m, node);
  ReindexRow(m, row);
  FreeNode(node);
  return 1;
}

int ReadNextMemoryObject(ObjectStore *s, std::uint32_t *cursor, MapRectFilter filter,
                         void *filterContext, ObjectRecord *out) {
  MemoryStore *m = StoreOf(s);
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
  MemoryObjectNode *n = FindByRow(StoreOf(s), row);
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
