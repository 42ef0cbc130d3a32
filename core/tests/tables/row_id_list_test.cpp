// Row-id lists: the canonical run-encoded form after every operation.
#include "tables/row_id_list.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <random>
#include <set>
#include <vector>

#include "foundation/memory_handle.h"

namespace {
namespace row_id_list_test {

using cv::RowIdList;

// The first word counts the words after it, so the copy takes w[0] + 1 words and {2, 5, 6} reads
// as two words of entries. The result is a copy, so it can still be compared after the list
// changes. The list must not be null.
std::vector<std::uint32_t> Words(RowIdList list) {
  auto *w = static_cast<std::uint32_t *>(list);
  return std::vector<std::uint32_t>(w, w + w[0] + 1);
}

// The top bit marks a word as a single id, while a range is two plain words, its first and last
// id. Ids never go past 0x7FFFFFFF, so the bit is free: S(5) is 0x80000005.
constexpr std::uint32_t S(std::uint32_t id) { return id | 0x80000000u; }

// Owns one list and frees it in the destructor, so a failed ASSERT that returns early from a test
// still releases the block.
struct ListGuard {
  RowIdList list = nullptr;
  ListGuard() { EXPECT_EQ(cv::RowIdListCreate(&list), 1); }
  ~ListGuard() { ffree2(&list); }
};

// Operations of a case: positive id adds, ~id removes, a pair {lo, hi} adds a range.
struct Op {
  char kind;  // 'a' add, 'r' remove, 'g' add range, 's' add the ascending ids
  // Only 'g' reads b; 's' reads neither and takes its input from ids.
  std::int32_t a, b;
  std::vector<std::int32_t> ids = {};
};

struct Case {
  const char *name;
  std::vector<Op> ops;
  // The whole expected block, count word first.
  std::vector<std::uint32_t> words;
};

TEST(RowIdList, CanonicalFormCases) {
  // Each case starts from an empty list. In "a gap filled", 3 is a single and 5 to 9 a range;
  // adding 4 touches both, so everything merges into the one range 3 to 9, written {2, 3, 9}. Two
  // neighbours are also written as a range, never as two singles, although both forms take two
  // words.
  const std::vector<Case> cases = {
      {"two neighbours make a range", {{'a', 5, 0}, {'a', 6, 0}}, {2, 5, 6}},
      {"range grows at its end", {{'a', 5, 0}, {'a', 6, 0}, {'a', 7, 0}}, {2, 5, 7}},
      {"removing the middle of three leaves singles",
       {{'a', 5, 0}, {'a', 6, 0}, {'a', 7, 0}, {'r', 6, 0}},
       {2, S(5), S(7)}},
      {"a gap filled joins a single and a range",
       {{'a', 3, 0}, {'g', 5, 9}, {'a', 4, 0}},
       {2, 3, 9}},
      {"a range joins singles it touches", {{'a', 9, 0}, {'a', 21, 0}, {'g', 10, 20}}, {2, 9, 21}},
      {"a reversed range", {{'g', 20, 10}}, {2, 10, 20}},
      {"equal bounds act as one id", {{'g', 4, 4}}, {1, S(4)}},
      {"removing an absent id changes nothing", {{'a', 4, 0}, {'r', 5, 0}}, {1, S(4)}},
      {"id 0 is an id", {{'a', 0, 0}}, {1, S(0)}},
      {"id 0 removed", {{'a', 0, 0}, {'r', 0, 0}}, {0}},
      {"remove a range start", {{'g', 1, 3}, {'r', 1, 0}}, {2, 2, 3}},
      {"remove a range end leaves a single", {{'g', 1, 2}, {'r', 2, 0}}, {1, S(1)}},
      {"adding inside a range", {{'g', 1, 9}, {'a', 5, 0}}, {2, 1, 9}},
      {"a range swallowing everything", {{'a', 2, 0}, {'g', 5, 7}, {'a', 12, 0}, {'g', 0, 20}},
       {2, 0, 20}},
      {"a range bridging two ranges", {{'g', 1, 3}, {'g', 7, 9}, {'g', 4, 6}}, {2, 1, 9}},
      {"a single below the first entry", {{'a', 10, 0}, {'a', 2, 0}}, {2, S(2), S(10)}},
      {"top id", {{'a', 0x7FFFFFFF, 0}, {'a', 0x7FFFFFFE, 0}}, {2, 0x7FFFFFFE, 0x7FFFFFFF}},
      {"ascending ids onto an empty list", {{'s', 0, 0, {1, 2, 3, 7, 9, 10}}}, {5, 1, 3, S(7), 9, 10}},
      {"ascending ids past the last range", {{'g', 1, 3}, {'s', 0, 0, {5, 6, 8}}}, {5, 1, 3, 5, 6, S(8)}},
      {"ascending ids past a last single", {{'a', 3, 0}, {'s', 0, 0, {5}}}, {2, S(3), S(5)}},
      {"ascending ids touching the last range", {{'g', 1, 3}, {'s', 0, 0, {4, 5, 9}}}, {3, 1, 5, S(9)}},
      {"ascending ids touching a last single", {{'a', 4, 0}, {'s', 0, 0, {5, 6}}}, {2, 4, 6}},
      {"ascending ids among the entries", {{'a', 5, 0}, {'a', 20, 0}, {'s', 0, 0, {1, 4, 6, 19, 21}}},
       {5, S(1), 4, 6, 19, 21}},
      {"ascending ids below every entry", {{'g', 10, 12}, {'s', 0, 0, {1, 2}}}, {4, 1, 2, 10, 12}},
      {"repeated and negative ids are passed over", {{'s', 0, 0, {-3, -1, 2, 2, 3, 3}}}, {2, 2, 3}},
      {"no ascending ids", {{'a', 4, 0}, {'s', 0, 0, {}}}, {1, S(4)}},
  };
  for (const Case &c : cases) {
    ListGuard g;
    for (const Op &op : c.ops) {
      // Any letter other than 'a', 'r' or 's' runs as a range add.
      int r = op.kind == 'a'   ? cv::RowIdListAdd(&g.list, op.a)
              : op.kind == 'r' ? cv::RowIdListRemove(&g.list, op.a)
              : op.kind == 's' ? cv::RowIdListAddAscending(&g.list, op.ids.data(), op.ids.size())
                               : cv::RowIdListAddRange(&g.list, op.a, op.b);
      // An operation that changes nothing, such as removing an absent id or adding no ids, must
      // also return 1; the result tells success, not change.
      EXPECT_EQ(r, 1) << c.name;
    }
    EXPECT_EQ(Words(g.list), c.words) << c.name;
    // The block may be larger than its contents but never smaller: {2, 5, 6} needs at least 12
    // bytes.
    EXPECT_EQ(cv::HandleSize(&g.list) >= c.words.size() * 4, true) << c.name;
  }
}

TEST(RowIdList, RefusesNegativeIdsAndMissingBlock) {
  ListGuard g;
  EXPECT_EQ(cv::RowIdListAdd(&g.list, -1), 0);
  // A range that starts below zero is refused whole, not cut to 0 to 4, so the list must still be
  // empty afterwards.
  EXPECT_EQ(cv::RowIdListAddRange(&g.list, -3, 4), 0);
  EXPECT_EQ(Words(g.list), std::vector<std::uint32_t>{0});
  // A null list differs from an empty one: adding and removing fail on it, though both count 0 ids
  // and have no bounds.
  RowIdList none = nullptr;
  EXPECT_EQ(cv::RowIdListAdd(&none, 1), 0);
  EXPECT_EQ(cv::RowIdListRemove(&none, 1), 0);
  EXPECT_EQ(cv::RowIdListContains(&none, 1), 0);
  EXPECT_EQ(cv::RowIdListCount(&none), 0u);
  EXPECT_EQ(cv::RowIdListCount(&g.list), 0u);
  EXPECT_EQ(cv::RowIdListBounds(&none, nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(cv::RowIdListBounds(&g.list, nullptr, nullptr, nullptr), 0);
  cv::RowIdCursor cur;
  // -1 marks the end of the ids and cannot be mistaken for one, since negative ids are refused.
  EXPECT_EQ(cv::RowIdListNext(&none, 1, &cur), -1);
}

TEST(RowIdList, BoundsNextAndCounts) {
  ListGuard g;
  cv::RowIdListAddRange(&g.list, 4, 8);
  std::int32_t first = 0, last = 0;
  // Starts at a value that is neither 0 nor 1, so the check below proves that the call wrote it.
  int one = -1;
  ASSERT_EQ(cv::RowIdListBounds(&g.list, &first, &last, &one), 1);
  EXPECT_EQ(first, 4);
  EXPECT_EQ(last, 8);
  EXPECT_EQ(one, 1);
  // The capped count stops at 2, which means two or more: 4 to 8 holds five ids.
  EXPECT_EQ(cv::RowIdListCountCapped(&g.list), 2);

  ListGuard h;
  cv::RowIdListAdd(&h.list, 4);
  EXPECT_EQ(cv::RowIdListCountCapped(&h.list), 1);
  cv::RowIdListAdd(&h.list, 8);
  ASSERT_EQ(cv::RowIdListBounds(&h.list, &first, &last, &one), 1);
  EXPECT_EQ(first, 4);
  EXPECT_EQ(last, 8);
  // The bounds are 4 and 8 as before, but 5 to 7 are absent, so only this flag tells the two lists
  // apart.
  EXPECT_EQ(one, 0);
  EXPECT_EQ(cv::RowIdListCountCapped(&h.list), 2);

  ListGuard k;
  cv::RowIdListAdd(&k.list, 2);
  cv::RowIdListAddRange(&k.list, 5, 7);
  cv::RowIdCursor cur;
  std::vector<std::int32_t> seen;
  // Passing 1 starts the walk and sets up the cursor; passing 0 continues from it.
  for (std::int32_t id = cv::RowIdListNext(&k.list, 1, &cur); id != -1;
       id = cv::RowIdListNext(&k.list, 0, &cur))
    seen.push_back(id);
  EXPECT_EQ(seen, (std::vector<std::int32_t>{2, 5, 6, 7}));
  // Asking again after the end still gives -1.
  EXPECT_EQ(cv::RowIdListNext(&k.list, 0, &cur), -1);
  EXPECT_EQ(cv::RowIdListCount(&k.list), 4u);
}

TEST(RowIdList, GrowthFailureLeavesListUnchanged) {
  ListGuard g;
  cv::RowIdListAdd(&g.list, 1);
  cv::RowIdListAdd(&g.list, 10);
  auto before = Words(g.list);
  cv::SetMemoryFailureInjection(0, 1);
  // 5 touches neither 1 nor 10, so it needs a word of its own and the block has to grow.
  EXPECT_EQ(cv::RowIdListAdd(&g.list, 5), 0);
  // Injection is switched off before anything else runs, so only the call under test meets the
  // failure.
  cv::SetMemoryFailureInjection(-1, 0);
  EXPECT_EQ(Words(g.list), before);
  cv::SetMemoryFailureInjection(0, 1);
  EXPECT_EQ(cv::RowIdListAddRange(&g.list, 3, 5), 0);  // a new range needs two more words
  cv::SetMemoryFailureInjection(-1, 0);
  EXPECT_EQ(Words(g.list), before);
}

// Random operations against std::set: membership, counts, iteration and the canonical
// form (ascending, never touching, ranges of two or more).
TEST(RowIdList, MatchesASetUnderRandomOperations) {
  // The fixed seed makes every run repeat the same operations, so a failing step can be
  // reproduced.
  std::mt19937 rng(1234);
  ListGuard g;
  std::set<std::int32_t> model;
  for (int step = 0; step < 20000; ++step) {
    int kind = static_cast<int>(rng() % 3);
    // Ids stay below 400, so 20000 steps often hit ids already present, neighbours and gaps.
    std::int32_t a = static_cast<std::int32_t>(rng() % 400);
    if (kind == 0) {
      ASSERT_EQ(cv::RowIdListAdd(&g.list, a), 1);
      model.insert(a);
    } else if (kind == 1) {
      ASSERT_EQ(cv::RowIdListRemove(&g.list, a), 1);
      model.erase(a);
    } else if (step % 7 == 0) {
      std::int32_t b = a + static_cast<std::int32_t>(rng() % 15);
      // The bounds go in reversed, larger first, and are equal when the random width is 0. The
      // model loop needs them in ascending order.
      ASSERT_EQ(cv::RowIdListAddRange(&g.list, b, a), 1);
      for (std::int32_t i = a; i <= b; ++i) model.insert(i);
    }
  }
  auto w = Words(g.list);
  // With -2 the first entry may start at id 0, because the check below then asks for 0 > -1.
  std::int64_t prevEnd = -2;
  for (std::size_t i = 1; i < w.size();) {
    std::int64_t s, e;
    if (w[i] & 0x80000000u) {
      s = e = w[i] & 0x7FFFFFFF;
      i += 1;
    } else {
      ASSERT_LT(i + 1, w.size());
      s = w[i];
      e = w[i + 1];
      // A range of one id must be stored as a single, so equal ends fail here.
      ASSERT_LT(s, e);
      i += 2;
    }
    // At least one absent id must lie between entries: after 1 to 3, an entry starting at 4 fails
    // because it should have been merged.
    ASSERT_GT(s, prevEnd + 1);
    prevEnd = e;
  }
  EXPECT_EQ(cv::RowIdListCount(&g.list), model.size());
  // Ranges reach at most 399 + 14 = 413, so the loop also checks ids that were never added.
  for (std::int32_t i = 0; i < 420; ++i)
    ASSERT_EQ(cv::RowIdListContains(&g.list, i), model.count(i) ? 1 : 0) << i;
  cv::RowIdCursor cur;
  std::vector<std::int32_t> seen;
  for (std::int32_t id = cv::RowIdListNext(&g.list, 1, &cur); id != -1;
       id = cv::RowIdListNext(&g.list, 0, &cur))
    seen.push_back(id);
  // The set iterates in ascending order without repeats, so this checks the order of the walk as
  // well as its ids.
  EXPECT_EQ(seen, std::vector<std::int32_t>(model.begin(), model.end()));
}

}  // namespace row_id_list_test
}  // namespace
