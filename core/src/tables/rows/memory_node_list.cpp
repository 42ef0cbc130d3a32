// The node list shared by the in-memory object store and the in-memory table source: the
// list's links, its reference count and the freeing of nodes (see memory_node_list.h).
#include "tables/rows/memory_node_list.h"

#include <new>

namespace cv {

MemoryNodeList *NewMemoryNodeList() {
  auto *list = new (std::nothrow) MemoryNodeList;
  if (list) list->references = 1;
  return list;
}

void RetainMemoryNodeList(MemoryNodeList *list) {
  if (list) ++list->references;
}

void ReleaseMemoryNodeList(MemoryNodeList *list) {
  if (!list || --list->references > 0) return;
  while (MemoryObjectNode *n = list->first) FreeMemoryNode(list, n);
  delete list;
}

MemoryObjectNode *AppendMemoryNode(MemoryNodeList *list) {
  auto *node = new (std::nothrow) MemoryObjectNode;
  if (!node) return nullptr;
  node->id = list->nextId++;
  PlaceMemoryNode(list, node, -1);
  return node;
}

void PlaceMemoryNode(MemoryNodeList *list, MemoryObjectNode *node, int placement) {
  list->scanNode = nullptr;
  MemoryObjectNode *before = nullptr;  // the node that will follow it; null: at the end
  if (placement >= 0) {
    before = list->first;
    for (int i = 0; i < placement && before; ++i) before = before->next;
  }
  node->next = before;
  node->prev = before ? before->prev : list->last;
  if (node->prev) node->prev->next = node;
  else list->first = node;
  if (before) before->prev = node;
  else list->last = node;
}

void UnlinkMemoryNode(MemoryNodeList *list, MemoryObjectNode *node) {
  if (node->prev) node->prev->next = node->next;
  else if (list->first == node) list->first = node->next;
  else return;  // not linked
  if (node->next) node->next->prev = node->prev;
  else list->last = node->prev;
  node->next = node->prev = nullptr;
  list->scanNode = nullptr;
}

void FreeMemoryNodeValues(MemoryObjectNode *node) {
  if (node->values)
    for (int i = 0; i < node->valueCount; ++i) FreeValue(&node->values[i]);
  delete[] node->values;
  node->values = nullptr;
  node->valueCount = 0;
}

void FreeMemoryNode(MemoryNodeList *list, MemoryObjectNode *node) {
  UnlinkMemoryNode(list, node);
  FreeObject(&node->object);
  FreeMemoryNodeValues(node);
  delete node;
}

}  // namespace cv
