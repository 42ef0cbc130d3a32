// Intrusive singly linked list with a cached tail. There are no back pointers:
// removals walk from the head to find the predecessor.
#include <cstring>

#include "foundation/linked_list.h"

#include "foundation/memory_handle.h"

namespace cv {

namespace {

// Handles are the addresses of variables of any pointer type (TableRecord *, a window
// record...): their bytes are copied, never read through a ListNode ** lvalue, which the
// optimiser may assume cannot be the caller's variable and so read before it was written.
ListNode *NodeOf(void *handle) {
  if (!handle) return nullptr;
  ListNode *node;
  std::memcpy(&node, handle, sizeof node);
  return node;
}
void Store(void *handle, ListNode *node) {
  if (handle) std::memcpy(handle, &node, sizeof node);
}

// Unlinks `node`, whose predecessor is `prev` (null for the head).
void Unlink(LinkedList *list, ListNode *prev, ListNode *node) {
  if (prev) prev->next = node->next;
  else list->first = node->next;
  if (list->last == node) list->last = prev;
}

}  // namespace

LinkedList *ListInit(LinkedList *list) {
  list->first = nullptr;
  list->last = nullptr;
  return list;
}

int ListIsEmpty(const LinkedList *list) { return list->first == nullptr ? 1 : 0; }

void ListAdd(LinkedList *list, void *nodeHandle, int where) {
  ListNode *node = NodeOf(nodeHandle);
  if (!node) return;
  if (where == 0) {
    node->next = list->first;
    list->first = node;
    if (!list->last) list->last = node;
  } else if (where == 1) {
    node->next = nullptr;
    if (list->last) list->last->next = node;
    else list->first = node;
    list->last = node;
  }
}

void ListInsertSorted(LinkedList *list, void *nodeHandle, ListCompare compare) {
  ListNode *node = NodeOf(nodeHandle);
  if (!node) return;
  ListNode *prev = nullptr;
  for (ListNode *n = list->first; n; prev = n, n = n->next) {
    if (compare(node, n) <= 0) {
      node->next = n;
      if (prev) prev->next = node;
      else list->first = node;
      return;
    }
  }
  ListAdd(list, nodeHandle, 1);
}

void ListInsertAt(LinkedList *list, void *nodeHandle, int n) {
  ListNode *node = NodeOf(nodeHandle);
  if (!node) return;
  if (n <= 0 || !list->first) {
    ListAdd(list, nodeHandle, 0);
    return;
  }
  ListNode *prev = list->first;
  for (int i = 1; i < n && prev->next; ++i) prev = prev->next;
  node->next = prev->next;
  prev->next = node;
  if (list->last == prev) list->last = node;
}

int ListRemoveEnd(LinkedList *list, void *outHandle, int where) {
  ListNode *node = nullptr;
  if (list->first) {
    if (where == 0) {
      node = list->first;
      Unlink(list, nullptr, node);  // keeps its old next pointer
    } else if (where == 1) {
      node = list->last;
      ListNode *prev = nullptr;
      for (ListNode *n = list->first; n != node; n = n->next) prev = n;
      Unlink(list, prev, node);
      if (prev) prev->next = nullptr;
    }
  }
  Store(outHandle, node);
  return node ? 1 : 0;
}

int ListRemove(LinkedList *list, void *nodeHandle) {
  ListNode *target = NodeOf(nodeHandle);
  if (!target) return 0;
  ListNode *prev = nullptr;
  for (ListNode *n = list->first; n; prev = n, n = n->next) {
    if (n == target) {
      Unlink(list, prev, n);
      return 1;
    }
  }
  return 0;
}

int ListRemoveNth(LinkedList *list, void *outHandle, int n) {
  auto *node = static_cast<ListNode *>(ListNth(list, n));
  Store(outHandle, node);
  if (!node) return 0;
  ListRemove(list, &node);
  return 1;
}

void ListFreeAll(LinkedList *list) {
  ListNode *n = list->first;
  while (n) {
    ListNode *next = n->next;
    ffree2(&n);
    n = next;
  }
  ListInit(list);
}

void *ListNth(const LinkedList *list, int n) {
  if (n < 0) return nullptr;
  ListNode *node = list->first;
  for (int i = 0; node && i < n; ++i) node = node->next;
  return node;
}

int ListCount(const LinkedList *list) {
  int count = 0;
  for (ListNode *n = list->first; n; n = n->next) ++count;
  return count;
}

int ListIndexOf(const LinkedList *list, const void *node) {
  int i = 0;
  for (ListNode *n = list->first; n; n = n->next, ++i)
    if (n == node) return i;
  return -1;
}

void ListConcat(LinkedList *dest, const LinkedList *src, int where) {
  if (!src->first) return;
  if (!dest->first) {
    *dest = *src;
    return;
  }
  if (where == 0) {
    src->last->next = dest->first;
    dest->first = src->first;
  } else if (where == 1) {
    dest->last->next = src->first;
    dest->last = src->last;
  }
}

}  // namespace cv
