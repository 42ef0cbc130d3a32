// The in-memory object store (kind 2): one list node per stored object, holding a full
// copy of the row's object, for tables that live only in memory. The list order is the
// order of reading; a write places its node by the placement (-3..-1 at the end, 0 at the
// head, n > 0 as the node of index n).
//
// A read gives the caller a copy with blocks of its own, Z and M values included: an
// object read from here never refers to the blocks of the stored object, or of another.
#include "memory_object_store.h"

#include <cstring>

#include "memory_handle.h"
#include "object_store.h"

namespace cv {

namespace {

struct MemoryObjectNode {
  MemoryObjectNode *next;
  std::uint32_t id;       // the position the row-position callbacks give
  ObjectHandle object;
};

struct MemoryStore {
  MemoryObjectNode *first;
  std::uint32_t nextId;
};

MemoryStore *StoreOf(ObjectStore *s) { return static_cast<MemoryStore *>(s->memoryStore); }

void FreeNode(MemoryObjectNode *n) {
  FreeObject(&n->object);
  ffree2(&n);
}

void Unlink(MemoryStore *m, MemoryObjectNode *node) {
  for (MemoryObjectNode **p = &m->first; *p; p = &(*p)->next) {
    if (*p == node) {
      *p = node->next;
      node->next = nullptr;
      return;
    }
  }
}

void Place(MemoryStore *m, MemoryObjectNode *node, int placement) {
  MemoryObjectNode **p = &m->first;
  if (placement >= 0) {
    for (int i = 0; i < placement && *p; ++i) p = &(*p)->next;
  } else {
    while (*p) p = &(*p)->next;
  }
  node->next = *p;
  *p = node;
}

MemoryObjectNode *FindByRow(MemoryStore *m, std::uint32_t row, int *index) {
  int i = 0;
  for (MemoryObjectNode *n = m ? m->first : nullptr; n; n = n->next, ++i) {
    if (n->object && n->object->rowId == row) {
      if (index) *index = i;
      return n;
    }
  }
  return nullptr;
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
    void *block = nullptr;
    if (!falloc2(sizeof(MemoryStore), &block, nullptr)) return 0;
    s->memoryStore = block;
    StoreOf(s)->nextId = 1;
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
  ffree2(&s->memoryStore);
}

int BeginUse(ObjectStore *, int, int *changed) {
  if (changed) *changed = 0;
  return 1;
}

int EndUse(ObjectStore *) { return 1; }

}  // namespace

int GetMemoryObjectPosition(std::uint32_t row, std::uint32_t *position, void *context) {
  if (position) *position = 0;
  MemoryObjectNode *n = FindByRow(static_cast<MemoryStore *>(context), row, nullptr);
  if (!n) return 0;
  if (position) *position = n->id;
  return 1;
}

int WriteMemoryObject(ObjectStore *s, const ObjectRecord *object, std::uint32_t row, int placement) {
  MemoryStore *m = StoreOf(s);
  if (!m || !object) return 0;
  void *block = nullptr;
  if (!falloc2(sizeof(MemoryObjectNode), &block, nullptr)) return 0;
  auto *node = static_cast<MemoryObjectNode *>(block);
  ObjectRecord *copy = nullptr;
  if (!NewObject(&node->object, &copy, kObjNone, 0) || !CopyObject(object, copy)) {
    FreeNode(node);
    return 0;
  }
  copy->rowId = row;
  node->id = m->nextId++;
  Place(m, node, placement);
  if (s->setPosition && !s->setPosition(row, node->id, s->positionContext)) {
    Unlink(m, node);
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
  int index = -1;
  MemoryObjectNode *node = FindByRow(m, row, &index);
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
    FreeNode(node);
    if (s->setPosition) s->setPosition(row, 0, s->positionContext);
    return 0;
  }
  copy->rowId = row;
  FreeObject(&node->object);
  node->object = fresh;
  if (placement != -2 && placement != index) {
    Unlink(m, node);
    Place(m, node, placement);
  }
  if (s->setPosition) return s->setPosition(row, node->id, s->positionContext);
  return 1;
}

int DeleteMemoryObject(ObjectStore *s, std::uint32_t row, int *hadObject, int *oldType,
                       std::uint16_t *oldMask) {
  if (hadObject) *hadObject = 0;
  MemoryStore *m = StoreOf(s);
  MemoryObjectNode *node = FindByRow(m, row, nullptr);
  if (!node) return 1;
  if (hadObject) *hadObject = 1;
  if (oldType) *oldType = node->object->type;
  if (oldMask) {
    *oldMask = 0;
    if (node->object->type == kObjCollection) GetCollectionPartMask(node->object, oldMask);
  }
  Unlink(m, node);
  FreeNode(node);
  return 1;
}

int ReadNextMemoryObject(ObjectStore *s, std::uint32_t *cursor, MapRectFilter filter,
                         void *filterContext, ObjectRecord *out) {
  MemoryStore *m = StoreOf(s);
  if (!m || !cursor) return 0;
  std::uint32_t i = 0;
  for (MemoryObjectNode *n = m->first; n; n = n->next, ++i) {
    if (i < *cursor) continue;
    *cursor = i + 1;
    if (filter && !filter(&n->object->mbr, 1, filterContext)) continue;
    if (CopyOut(n->object, out)) return 1;
  }
  *cursor = i;
  return 0;
}

int ReadMemoryObjectOfRow(ObjectStore *s, std::uint32_t row, MapRectFilter filter,
                          void *filterContext, ObjectRecord *out) {
  MemoryObjectNode *n = FindByRow(StoreOf(s), row, nullptr);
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
