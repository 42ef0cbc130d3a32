// The intrusive singly linked list shared by the whole system.
//
// A node is any heap block whose first pointer-sized word is the next pointer; the
// list never allocates. Node arguments are passed the handle way: the address of a
// variable holding the node's address. "Where" is 0 for the head and 1 for the tail.
#pragma once

namespace cv {

struct ListNode {
  ListNode *next;
};

struct LinkedList {
  ListNode *first;
  ListNode *last;
};

using ListCompare = int (*)(const void *newNode, const void *listNode);

LinkedList *ListInit(LinkedList *list);
int ListIsEmpty(const LinkedList *list);
void ListAdd(LinkedList *list, void *nodeHandle, int where);
void ListInsertSorted(LinkedList *list, void *nodeHandle, ListCompare compare);
void ListInsertAt(LinkedList *list, void *nodeHandle, int n);
int ListRemoveEnd(LinkedList *list, void *outHandle, int where);
int ListRemove(LinkedList *list, void *nodeHandle);
int ListRemoveNth(LinkedList *list, void *outHandle, int n);
void ListFreeAll(LinkedList *list);
void *ListNth(const LinkedList *list, int n);
int ListCount(const LinkedList *list);
int ListIndexOf(const LinkedList *list, const void *node);
void ListConcat(LinkedList *dest, const LinkedList *src, int where);

}  // namespace cv
