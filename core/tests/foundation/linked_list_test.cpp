/*
 * Exercises the singly linked list through small heap nodes whose values show the order. Each test
 * builds nodes with Make, passes the address of the node pointer to the list calls, and reads the
 * chain back with Values. The first and last pointers are checked beside the order, since a
 * removal or insertion at either end must move them too. Removal only unlinks a node, so a test
 * frees what it took out and leaves the linked ones to ListFreeAll.
 */
#include <gtest/gtest.h>

#include <vector>

#include "foundation/linked_list.h"
#include "foundation/memory_handle.h"

using namespace cv;

namespace {
// next stays the first member, because the tests cast between Item and ListNode pointers and
// follow the chain through it.
struct Item {
  Item *next;
  int value;
};

// Only value is set here; next gets its meaning when a list call links the node.
Item *Make(int v) {
  Item *h = nullptr;
  falloc2(sizeof(Item), &h, nullptr);
  h->value = v;
  return h;
}

// Besides collecting values from first onward, this checks that the node in last ends the chain,
// so every use also tests the tail.
std::vector<int> Values(const LinkedList &l) {
  std::vector<int> out;
  for (auto *n = reinterpret_cast<Item *>(l.first); n; n = n->next) out.push_back(n->value);
  if (l.last) {
    EXPECT_EQ(reinterpret_cast<Item *>(l.last)->next, nullptr);
  }
  return out;
}

// Negative, zero or positive by subtraction, which cannot overflow with the small values used
// here.
int ByValue(const void *a, const void *b) {
  return static_cast<const Item *>(a)->value - static_cast<const Item *>(b)->value;
}
}  // namespace

TEST(LinkedList, AddAndRemoveAtHeadTailAndInside) {
  LinkedList l;
  ListInit(&l);
  EXPECT_TRUE(ListIsEmpty(&l));
  Item *a = Make(1), *b = Make(2), *c = Make(3), *d = Make(0);
  ListAdd(&l, &a, 1);
  ListAdd(&l, &b, 1);
  ListAdd(&l, &c, 1);
  // A last argument of 0 adds at the head and 1 at the tail, so 0 lands before 1, 2, 3.
  ListAdd(&l, &d, 0);
  EXPECT_EQ(Values(l), (std::vector<int>{0, 1, 2, 3}));
  EXPECT_EQ(ListRemove(&l, &b), 1);  // inside
  EXPECT_EQ(Values(l), (std::vector<int>{0, 1, 3}));
  EXPECT_EQ(ListRemove(&l, &c), 1);  // tail: last pointer moves back
  EXPECT_EQ(l.last, reinterpret_cast<ListNode *>(a));
  EXPECT_EQ(ListRemove(&l, &d), 1);  // head
  EXPECT_EQ(Values(l), (std::vector<int>{1}));
  EXPECT_EQ(ListRemove(&l, &b), 0);  // not in the list
  EXPECT_EQ(ListRemove(&l, &a), 1);  // the only node
  EXPECT_EQ(l.first, nullptr);
  EXPECT_EQ(l.last, nullptr);
  for (Item *x : {a, b, c, d}) ffree2(&x);
}

TEST(LinkedList, RemoveEndFromTwoNodes) {
  LinkedList l;
  ListInit(&l);
  Item *a = Make(1), *b = Make(2);
  ListAdd(&l, &a, 1);
  ListAdd(&l, &b, 1);
  Item *out = nullptr;
  // Here 1 takes the tail and 0 the head. The tail's predecessor must become last and lose its
  // next.
  EXPECT_EQ(ListRemoveEnd(&l, &out, 1), 1);
  EXPECT_EQ(out, b);
  EXPECT_EQ(l.first, reinterpret_cast<ListNode *>(a));
  EXPECT_EQ(l.last, reinterpret_cast<ListNode *>(a));
  EXPECT_EQ(a->next, nullptr);
  EXPECT_EQ(ListRemoveEnd(&l, &out, 0), 1);
  EXPECT_EQ(out, a);
  // On an empty list the call returns 0 and also clears out, which still held a.
  EXPECT_EQ(ListRemoveEnd(&l, &out, 0), 0);
  EXPECT_EQ(out, nullptr);
  ffree2(&a);
  ffree2(&b);
}

TEST(LinkedList, InsertAtPositionsAndBeyondCount) {
  LinkedList l;
  ListInit(&l);
  Item *a = Make(1), *b = Make(2), *c = Make(3), *d = Make(4);
  ListInsertAt(&l, &b, 5);  // empty list: head
  ListInsertAt(&l, &a, 0);
  ListInsertAt(&l, &d, 99);  // beyond the count: appended, last updated
  EXPECT_EQ(l.last, reinterpret_cast<ListNode *>(d));
  // The chain is 1, 2, 4 by now, so position 2 puts 3 before the 4.
  ListInsertAt(&l, &c, 2);
  EXPECT_EQ(Values(l), (std::vector<int>{1, 2, 3, 4}));
  EXPECT_EQ(ListNth(&l, -1), nullptr);
  EXPECT_EQ(ListNth(&l, 4), nullptr);
  EXPECT_EQ(ListNth(&l, 2), c);
  EXPECT_EQ(ListCount(&l), 4);
  Item *out = nullptr;
  EXPECT_EQ(ListRemoveNth(&l, &out, 3), 1);
  EXPECT_EQ(out, d);
  EXPECT_EQ(l.last, reinterpret_cast<ListNode *>(c));
  EXPECT_EQ(ListRemoveNth(&l, &out, 7), 0);
  EXPECT_EQ(out, nullptr);
  // d left the list above, so ListFreeAll would not reach it.
  ffree2(&d);
  ListFreeAll(&l);
  EXPECT_TRUE(ListIsEmpty(&l));
}

TEST(LinkedList, SortedInsertPutsTiesFirst) {
  LinkedList l;
  ListInit(&l);
  Item *x = Make(5);
  ListInsertSorted(&l, &x, ByValue);
  EXPECT_EQ(l.first, l.last);
  EXPECT_EQ(x->next, nullptr);
  Item *y = Make(1), *z = Make(9), *tie = Make(5);
  ListInsertSorted(&l, &y, ByValue);
  ListInsertSorted(&l, &z, ByValue);
  ListInsertSorted(&l, &tie, ByValue);
  EXPECT_EQ(Values(l), (std::vector<int>{1, 5, 5, 9}));
  // The newer 5 sits at index 1, ahead of the equal node x.
  EXPECT_EQ(ListNth(&l, 1), tie);
  EXPECT_EQ(l.last, reinterpret_cast<ListNode *>(z));
  ListFreeAll(&l);
}

TEST(LinkedList, ConcatAndIndexOf) {
  LinkedList a, b, other;
  ListInit(&a);
  ListInit(&b);
  ListInit(&other);
  Item *n1 = Make(1), *n2 = Make(2), *n3 = Make(3), *foreign = Make(7);
  ListAdd(&b, &n1, 1);
  ListAdd(&b, &n2, 1);
  ListAdd(&other, &foreign, 1);
  ListConcat(&a, &b, 1);  // empty destination takes the source header
  EXPECT_EQ(a.first, b.first);
  EXPECT_EQ(a.last, b.last);
  // b still points at the nodes a took over. Without a fresh header, adding n3 would go onto that
  // shared chain.
  ListInit(&b);
  ListAdd(&b, &n3, 1);
  ListConcat(&a, &b, 0);  // before: destination's last stays last
  EXPECT_EQ(Values(a), (std::vector<int>{3, 1, 2}));
  EXPECT_EQ(a.last, reinterpret_cast<ListNode *>(n2));
  EXPECT_EQ(ListIndexOf(&a, n2), 2);
  EXPECT_EQ(ListIndexOf(&a, foreign), -1);
  // n1, n2 and n3 all hang from a now, so b gets no free of its own.
  ListFreeAll(&a);
  ListFreeAll(&other);
}
