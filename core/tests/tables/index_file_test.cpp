// Index files: the on-disk layout, splits and merges, equal keys, the three search
// modes, slots, and a property test against std::multimap.
#include "tables/index_file.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "foundation/error_stack.h"
#include "foundation/file_kinds.h"
#include "foundation/paths.h"
#include "foundation/message_ids.h"
#include "test_support.h"
#include "foundation/charset.h"
#include "foundation/vfile.h"

namespace {
namespace index_file_test {

std::string TempPath(const std::string &name) { return cvtest::TempDir() + "/" + name; }

std::vector<std::uint8_t> FileBytes(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

std::uint32_t Le32(const std::vector<std::uint8_t> &b, std::size_t at) {
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<std::uint32_t>(b[at + 3]) << 24);
}

// A key of width 4 that sorts like the number (big-endian).
std::array<std::uint8_t, 4> Key4(std::uint32_t v) {
  return {static_cast<std::uint8_t>(v >> 24), static_cast<std::uint8_t>(v >> 16),
          static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v)};
}

struct OpenIndex {
  cv::IndexFile *f = nullptr;
  std::string path;
  explicit OpenIndex(const std::string &name, int temporary = 0) {
    path = TempPath(name);
    std::remove(path.c_str());
    int h = cv::NewVFileHandle(path.c_str(), cv::kKindIndex);
    EXPECT_GT(h, 0);
    EXPECT_EQ(cv::CreateIndexFile(h, temporary, &f), 1);
    if (f) {
      EXPECT_EQ(cv::BeginIndexFileUse(f, 2), 1);
    }
  }
  ~OpenIndex() {
    if (!f) return;
    cv::EndIndexFileUse(f);
    cv::CloseIndexFile(f);
  }
  void Flush() { cv::VFileFlushBlocks(f->file); }
  std::vector<std::pair<std::uint32_t, std::uint32_t>> Scan(int slot) {
    std::vector<std::pair<std::uint32_t, std::uint32_t>> out;
    cv::SeekIndexStart(f, slot);
    std::uint8_t key[256];
    std::uint32_t v;
    while (cv::StepIndex(f, slot, +1, key, &v))
      out.emplace_back((key[0] << 24) | (key[1] << 16) | (key[2] << 8) | key[3], v);
    return out;
  }
};

TEST(IndexFile, NewFileHeaderAndSlot) {
  OpenIndex ix("header.IND");
  ASSERT_TRUE(ix.f);
  int slot = 0;
  ASSERT_EQ(cv::AddIndexSlot(ix.f, 4, &slot), 1);
  EXPECT_EQ(slot, 1);
  ix.Flush();
  auto b = FileBytes(ix.path);
  ASSERT_EQ(b.size(), 1024u);  // header block and the empty root
  EXPECT_EQ(b[0], 0xF8);
  EXPECT_EQ(b[1], 0xE8);
  EXPECT_EQ(b[2], 0x71);
  EXPECT_EQ(b[3], 0x01);
  EXPECT_EQ(b[4] | (b[5] << 8), 100);
  EXPECT_EQ(b[6] | (b[7] << 8), 512);
  EXPECT_EQ(Le32(b, 8), 0u);           // no free block
  EXPECT_EQ(b[12] | (b[13] << 8), 1);  // one slot
  for (int i = 20; i < 48; ++i) EXPECT_EQ(b[i], 0) << i;
  EXPECT_EQ(Le32(b, 48), 512u);              // root
  EXPECT_EQ(b[52] | (b[53] << 8), 61);       // (512 - 12) / 8 = 62, made odd
  EXPECT_EQ(b[54], 1);                       // depth
  EXPECT_EQ(b[55], 4);                       // width
}

TEST(IndexFile, RefusesForeignFiles) {
  struct Bad {
    const char *name;
    std::vector<std::uint8_t> bytes;
  };
  std::vector<std::uint8_t> good(512, 0);
  good[0] = 0xF8, good[1] = 0xE8, good[2] = 0x71, good[3] = 0x01, good[4] = 100, good[7] = 2;
  std::vector<Bad> cases = {{"short.IND", {1, 2, 3}}, {"magic.IND", good}, {"version.IND", good},
                            {"slots.IND", good}};
  cases[1].bytes[0] = 0xF9;
  cases[2].bytes[4] = 101;
  cases[3].bytes[12] = 40;  // 40 slots do not fit a 512-byte header block
  for (const Bad &c : cases) {
    std::string p = TempPath(c.name);
    std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char *>(c.bytes.data()),
                                             static_cast<std::streamsize>(c.bytes.size()));
    cv::ClearErrors();
    int h = cv::NewVFileHandle(p.c_str(), cv::kKindIndex);
    cv::IndexFile *f = nullptr;
    EXPECT_EQ(cv::LoadIndexFile(h, 0, &f), 0) << c.name;
    EXPECT_EQ(f, nullptr);
    EXPECT_TRUE(cv::HasError(cv::kMsgIndexBadFile)) << c.name;
  }
  cv::ClearErrors();
}

TEST(IndexFile, SixtySecondKeySplitsIntoTwoHalves) {
  OpenIndex ix("split.IND");
  int slot = 0;
  ASSERT_EQ(cv::AddIndexSlot(ix.f, 4, &slot), 1);
  for (std::uint32_t i = 1; i <= 61; ++i)
    ASSERT_EQ(cv::InsertIndexEntry(ix.f, slot, Key4(i * 10).data(), i, 0), 1);
  EXPECT_EQ(ix.f->slots[0].depth, 1);
  ASSERT_EQ(cv::InsertIndexEntry(ix.f, slot, Key4(5).data(), 62, 0), 1);
  EXPECT_EQ(ix.f->slots[0].depth, 2);
  ix.Flush();
  auto b = FileBytes(ix.path);
  std::uint32_t root = Le32(b, 48);
  EXPECT_EQ(Le32(b, root), 2u);
  std::uint32_t left = Le32(b, root + 12 + 4), right = Le32(b, root + 12 + 8 + 4);
  EXPECT_EQ(Le32(b, left), 31u);
  EXPECT_EQ(Le32(b, right), 31u);
  EXPECT_EQ(Le32(b, left + 8), right);  // level links both ways
  EXPECT_EQ(Le32(b, right + 4), left);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(b[root + 12 + i], 0);  // first key of a new root
  // The separator is the new block's first key.
  EXPECT_TRUE(std::equal(b.begin() + right + 12, b.begin() + right + 16, b.begin() + root + 20));
  std::uint32_t n = 0;
  EXPECT_EQ(cv::CheckIndexTree(ix.f, slot, &n), 1);
  EXPECT_EQ(n, 62u);
}

TEST(IndexFile, EqualKeysAndTheThreeSearchModes) {
  OpenIndex ix("equal.IND");
  int slot = 0;
  ASSERT_EQ(cv::AddIndexSlot(ix.f, 4, &slot), 1);
  for (std::uint32_t row : {1u, 2u, 3u}) ASSERT_EQ(cv::InsertIndexEntry(ix.f, slot, Key4(7).data(), row, 0), 1);
  ASSERT_EQ(cv::InsertIndexEntry(ix.f, slot, Key4(3).data(), 10, 0), 1);
  ASSERT_EQ(cv::InsertIndexEntry(ix.f, slot, Key4(9).data(), 11, 0), 1);
  auto scan = ix.Scan(slot);
  std::vector<std::pair<std::uint32_t, std::uint32_t>> want = {{3, 10}, {7, 2}, {7, 3}, {7, 1}, {9, 11}};
  EXPECT_EQ(scan, want);

  auto k = Key4(7);
  std::uint32_t v = 0;
  EXPECT_EQ(cv::SearchIndex(ix.f, slot, k.data(), cv::kSearchFirst, &v), 1);
  EXPECT_EQ(v, 2u);
  EXPECT_EQ(cv::SearchIndex(ix.f, slot, k.data(), cv::kSearchLast, &v), 1);
  EXPECT_EQ(v, 1u);
  v = 3;
  EXPECT_EQ(cv::SearchIndex(ix.f, slot, k.data(), cv::kSearchExact, &v), 1);
  EXPECT_EQ(v, 3u);
  v = 99;
  EXPECT_EQ(cv::SearchIndex(ix.f, slot, k.data(), cv::kSearchExact, &v), 0);
  // An absent key: result 0, the next greater entry and its key are given.
  auto absent = Key4(8);
  EXPECT_EQ(cv::SearchIndex(ix.f, slot, absent.data(), cv::kSearchFirst, &v), 0);
  EXPECT_EQ(v, 11u);
  EXPECT_EQ(absent, Key4(9));
  std::uint8_t key[4];
  ASSERT_EQ(cv::StepIndex(ix.f, slot, +1, key, &v), 0);  // 9 was the last one
  auto beyond = Key4(100);
  EXPECT_EQ(cv::SearchIndex(ix.f, slot, beyond.data(), cv::kSearchFirst, &v), 0);
  EXPECT_EQ(v, 0u);
  // A unique insert of a present key is refused and changes nothing.
  EXPECT_EQ(cv::InsertIndexEntry(ix.f, slot, Key4(9).data(), 12, 1), 2);
  EXPECT_EQ(ix.Scan(slot), want);
}

TEST(IndexFile, EqualKeysAcrossLeaves) {
  OpenIndex ix("equal_many.IND");
  int slot = 0;
  ASSERT_EQ(cv::AddIndexSlot(ix.f, 4, &slot), 1);
  ASSERT_EQ(cv::InsertIndexEntry(ix.f, slot, Key4(1).data(), 1000, 0), 1);
  for (std::uint32_t row = 1; row <= 300; ++row)
    ASSERT_EQ(cv::InsertIndexEntry(ix.f, slot, Key4(5).data(), row, 0), 1);
  ASSERT_GE(ix.f->slots[0].depth, 2);
  auto k = Key4(5);
  std::uint32_t v = 0;
  EXPECT_EQ(cv::SearchIndex(ix.f, slot, k.data(), cv::kSearchFirst, &v), 1);
  EXPECT_EQ(v, 2u);  // the second inserted stands first
  EXPECT_EQ(cv::SearchIndex(ix.f, slot, k.data(), cv::kSearchLast, &v), 1);
  EXPECT_EQ(v, 1u);  // the first inserted stays last
  v = 150;
  EXPECT_EQ(cv::SearchIndex(ix.f, slot, k.data(), cv::kSearchExact, &v), 1);
  for (std::uint32_t row = 2; row <= 300; row += 2)
    ASSERT_EQ(cv::DeleteIndexEntry(ix.f, slot, Key4(5).data(), row), 1) << row;
  EXPECT_EQ(cv::SearchIndex(ix.f, slot, k.data(), cv::kSearchFirst, &v), 1);
  EXPECT_EQ(v, 3u);
  std::uint32_t n = 0;
  EXPECT_EQ(cv::CheckIndexTree(ix.f, slot, &n), 1);
  EXPECT_EQ(n, 151u);
}

TEST(IndexFile, SlotsFillBlockZeroAndRemovingTheLastCutsTheFile) {
  OpenIndex ix("slots.IND");
  for (int i = 1; i <= 29; ++i) {
    int slot = 0;
    ASSERT_EQ(cv::AddIndexSlot(ix.f, 4, &slot), 1) << i;
    EXPECT_EQ(slot, i);
  }
  cv::ClearErrors();
  int slot = 0;
  EXPECT_EQ(cv::AddIndexSlot(ix.f, 4, &slot), 0);
  EXPECT_TRUE(cv::HasError(cv::kMsgTableFilesUnusable));
  cv::ClearErrors();
  // A freed slot is taken again.
  ASSERT_EQ(cv::RemoveIndexSlot(ix.f, 7), 1);
  ASSERT_EQ(cv::AddIndexSlot(ix.f, 8, &slot), 1);
  EXPECT_EQ(slot, 7);
  for (int i = 1; i <= 29; ++i) ASSERT_EQ(cv::RemoveIndexSlot(ix.f, i), 1) << i;
  ix.Flush();
  EXPECT_EQ(FileBytes(ix.path).size(), 512u);
}

TEST(IndexFile, RemovedIndexBlocksAreReused) {
  OpenIndex ix("reuse.IND");
  int a = 0, b = 0;
  ASSERT_EQ(cv::AddIndexSlot(ix.f, 4, &a), 1);
  ASSERT_EQ(cv::AddIndexSlot(ix.f, 4, &b), 1);
  for (std::uint32_t i = 0; i < 500; ++i) {
    ASSERT_EQ(cv::InsertIndexEntry(ix.f, a, Key4(i).data(), i + 1, 0), 1);
  }
  for (std::uint32_t i = 0; i < 50; ++i)
    ASSERT_EQ(cv::InsertIndexEntry(ix.f, b, Key4(i).data(), i + 1, 0), 1);
  std::int32_t length = cv::VFileLength(ix.f->file);
  ASSERT_EQ(cv::RemoveIndexSlot(ix.f, a), 1);
  EXPECT_NE(ix.f->freeHead, 0u);
  for (std::uint32_t i = 0; i < 500; ++i)
    ASSERT_EQ(cv::InsertIndexEntry(ix.f, b, Key4(1000 + i).data(), i + 1, 0), 1);
  EXPECT_EQ(cv::VFileLength(ix.f->file), length);  // no growth: the freed blocks served
  std::uint32_t n = 0;
  EXPECT_EQ(cv::CheckIndexTree(ix.f, b, &n), 1);
  EXPECT_EQ(n, 550u);
}

TEST(IndexFile, ReopensWithItsContents) {
  std::string path;
  {
    OpenIndex ix("reopen.IND");
    path = ix.path;
    int slot = 0;
    ASSERT_EQ(cv::AddIndexSlot(ix.f, 4, &slot), 1);
    for (std::uint32_t i = 0; i < 1000; ++i)
      ASSERT_EQ(cv::InsertIndexEntry(ix.f, slot, Key4(i * 7 % 1000).data(), i + 1, 0), 1);
  }
  int h = cv::NewVFileHandle(path.c_str(), cv::kKindIndex);
  cv::IndexFile *f = nullptr;
  ASSERT_EQ(cv::LoadIndexFile(h, 0, &f), 1);
  ASSERT_EQ(cv::BeginIndexFileUse(f, 1), 1);
  std::uint32_t n = 0;
  EXPECT_EQ(cv::CheckIndexTree(f, 1, &n), 1);
  EXPECT_EQ(n, 1000u);
  auto k = Key4(700);
  std::uint32_t v = 0;
  EXPECT_EQ(cv::SearchIndex(f, 1, k.data(), cv::kSearchFirst, &v), 1);
  EXPECT_EQ(v, 101u);  // row i + 1 holds key i x 7 mod 1000
  // Version 200 files are read but never changed.
  f->version = cv::kIndexVersionReadOnly;
  EXPECT_EQ(cv::InsertIndexEntry(f, 1, k.data(), 5000, 0), 0);
  cv::ClearErrors();
  cv::EndIndexFileUse(f);
  cv::CloseIndexFile(f);
}

// A random mix of inserts and deletes over many equal keys, checked against a model in
// which every key keeps its rows in index order: a new row goes before the last one.
TEST(IndexFile, MatchesAMultimapOverRandomInsertsAndDeletes) {
  OpenIndex ix("property.IND");
  int slot = 0;
  ASSERT_EQ(cv::AddIndexSlot(ix.f, 4, &slot), 1);
  std::mt19937 rng(42);
  std::map<std::uint32_t, std::vector<std::uint32_t>> model;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> live;  // (key, row) to pick deletes
  std::uint32_t nextRow = 1;
  const int kOps = 100000;
  for (int op = 0; op < kOps; ++op) {
    bool insert = live.empty() || rng() % 100 < 70;
    if (insert) {
      std::uint32_t key = rng() % 20000;
      std::uint32_t row = nextRow++;
      ASSERT_EQ(cv::InsertIndexEntry(ix.f, slot, Key4(key).data(), row, 0), 1) << op;
      auto &rows = model[key];
      rows.insert(rows.empty() ? rows.end() : rows.end() - 1, row);
      live.emplace_back(key, row);
    } else {
      std::size_t at = rng() % live.size();
      auto [key, row] = live[at];
      live[at] = live.back();
      live.pop_back();
      ASSERT_EQ(cv::DeleteIndexEntry(ix.f, slot, Key4(key).data(), row), 1) << op;
      auto &rows = model[key];
      rows.erase(std::find(rows.begin(), rows.end(), row));
      if (rows.empty()) model.erase(key);
    }
    if (op % 25000 == 24999) {
      std::uint32_t n = 0;
      ASSERT_EQ(cv::CheckIndexTree(ix.f, slot, &n), 1) << op;
      ASSERT_EQ(n, live.size());
    }
  }
  std::vector<std::pair<std::uint32_t, std::uint32_t>> want;
  for (auto &[key, rows] : model)
    for (std::uint32_t r : rows) want.emplace_back(key, r);
  EXPECT_EQ(ix.Scan(slot), want);
  // Lookups of every present key and of absent ones.
  std::uint32_t v = 0;
  for (std::uint32_t key = 0; key < 20000; key += 37) {
    auto k = Key4(key);
    auto it = model.lower_bound(key);
    int r = cv::SearchIndex(ix.f, slot, k.data(), cv::kSearchFirst, &v);
    if (it != model.end() && it->first == key) {
      ASSERT_EQ(r, 1);
      ASSERT_EQ(v, it->second.front());
      ASSERT_EQ(cv::SearchIndex(ix.f, slot, k.data(), cv::kSearchLast, &v), 1);
      ASSERT_EQ(v, it->second.back());
    } else {
      ASSERT_EQ(r, 0);
      ASSERT_EQ(v, it == model.end() ? 0u : it->second.front());
    }
  }
  // Deleting everything brings the tree back to an empty root leaf.
  for (auto [key, row] : live) ASSERT_EQ(cv::DeleteIndexEntry(ix.f, slot, Key4(key).data(), row), 1);
  EXPECT_EQ(ix.f->slots[0].depth, 1);
  EXPECT_TRUE(ix.Scan(slot).empty());
}

// A slot filled from the leaves up holds what inserting the same entries one at a time
// holds, in the same order, as a sound tree (every node but the root more than half
// full) that searches, inserts and deletes go on working in: counts from none to a tree
// three levels deep, with runs of equal keys across leaves, beside another slot; in a
// new file, and in one whose free list holds the scattered blocks of a removed slot, so
// that the new tree's nodes lie out of order and apart.
TEST(IndexFile, AFilledSlotIsTheTreeOfItsEntriesAndTakesEdits) {
  const std::uint32_t kCounts[] = {0, 1, 2, 61, 62, 122, 123, 3782, 3783, 20000};
  for (bool reuse : {false, true})
  for (std::uint32_t count : kCounts) {
    SCOPED_TRACE(count);
    SCOPED_TRACE(reuse ? "over freed blocks" : "in a new file");
    OpenIndex ix("fill.IND");
    int other = 0, slot = 0, reference = 0;
    ASSERT_EQ(cv::AddIndexSlot(ix.f, 4, &other), 1);
    ASSERT_EQ(cv::InsertIndexEntry(ix.f, other, Key4(7).data(), 1, 0), 1);
    ASSERT_EQ(cv::AddIndexSlot(ix.f, 4, &slot), 1);
    ASSERT_EQ(cv::AddIndexSlot(ix.f, 4, &reference), 1);
    // Entries in the tree's order: by key, and among equal keys every later row before
    // the first one, as inserts leave them.
    std::mt19937 rng(count);
    std::vector<std::uint32_t> keys(count);
    for (std::uint32_t &k : keys) k = rng() % (count / 8 + 1);
    for (std::uint32_t row = 1; row <= count; ++row)
      ASSERT_EQ(cv::InsertIndexEntry(ix.f, reference, Key4(keys[row - 1]).data(), row, 0), 1);
    std::vector<std::pair<std::uint32_t, std::uint32_t>> want = ix.Scan(reference);
    std::vector<std::uint8_t> entries;
    for (auto [key, row] : want) {
      auto k = Key4(key);
      entries.insert(entries.end(), k.begin(), k.end());
      for (int i = 0; i < 4; ++i) entries.push_back(static_cast<std::uint8_t>(row >> (8 * i)));
    }
    if (reuse) {
      // Keys inserted out of order split leaves all over the file; removed, the slot's
      // blocks go onto the free list in the order of its tree, not of their places.
      int removed = 0;
      ASSERT_EQ(cv::AddIndexSlot(ix.f, 4, &removed), 1);
      std::mt19937 shuffle(7);
      for (std::uint32_t row = 1; row <= 3000; ++row)
        ASSERT_EQ(cv::InsertIndexEntry(ix.f, removed, Key4(shuffle() % 100000).data(), row, 0), 1);
      ASSERT_EQ(cv::RemoveIndexSlot(ix.f, removed), 1);
      ASSERT_NE(ix.f->freeHead, 0u);
    }
    const std::uint8_t *next = entries.data();
    ASSERT_EQ(cv::FillIndexSlotFrom(ix.f, slot, count, [](void *context, std::uint8_t *entry, std::uint32_t n) {
      auto *at = static_cast<const std::uint8_t **>(context);
      std::memcpy(entry, *at, n * 8u);
      *at += n * 8u;
      return 1;
    }, &next), 1);
    std::uint32_t n = 0;
    ASSERT_EQ(cv::CheckIndexTree(ix.f, slot, &n), 1);
    EXPECT_EQ(n, count);
    EXPECT_EQ(ix.Scan(slot), want);
    EXPECT_EQ(ix.Scan(other), (std::vector<std::pair<std::uint32_t, std::uint32_t>>{{7, 1}}));
    // The file read again gives the same tree.
    ix.Flush();
    cv::EndIndexFileUse(ix.f);
    ASSERT_EQ(cv::BeginIndexFileUse(ix.f, 2), 1);
    EXPECT_EQ(ix.Scan(slot), want);
    // Lookups of the first and last of each key.
    std::uint32_t v = 0;
    for (std::size_t i = 0; i < want.size(); i += 97) {
      auto k = Key4(want[i].first);
      ASSERT_EQ(cv::SearchIndex(ix.f, slot, k.data(), cv::kSearchFirst, &v), 1);
      std::size_t first = i;
      while (first > 0 && want[first - 1].first == want[i].first) --first;
      EXPECT_EQ(v, want[first].second);
    }
    // Edits on the filled tree keep it the same as the inserted one.
    for (std::uint32_t row = count + 1; row <= count + 300; ++row) {
      std::uint32_t key = rng() % (count / 8 + 2);
      ASSERT_EQ(cv::InsertIndexEntry(ix.f, slot, Key4(key).data(), row, 0), 1);
      ASSERT_EQ(cv::InsertIndexEntry(ix.f, reference, Key4(key).data(), row, 0), 1);
    }
    for (std::uint32_t row = 1; row <= count; row += 3) {
      ASSERT_EQ(cv::DeleteIndexEntry(ix.f, slot, Key4(keys[row - 1]).data(), row), 1);
      ASSERT_EQ(cv::DeleteIndexEntry(ix.f, reference, Key4(keys[row - 1]).data(), row), 1);
    }
    ASSERT_EQ(cv::CheckIndexTree(ix.f, slot, &n), 1);
    EXPECT_EQ(ix.Scan(slot), ix.Scan(reference));
    // Removing the slot frees its blocks for the next.
    ASSERT_EQ(cv::RemoveIndexSlot(ix.f, reference), 1);
    ASSERT_EQ(cv::RemoveIndexSlot(ix.f, slot), 1);
    EXPECT_EQ(ix.Scan(other), (std::vector<std::pair<std::uint32_t, std::uint32_t>>{{7, 1}}));
  }
}

}  // namespace index_file_test
}  // namespace

namespace {
namespace index_file_test {

TEST(IndexFile, FailedWritesAreReportedAndTheTreeStaysReadable) {
  OpenIndex ix("readonly.IND");
  int slot = 0;
  ASSERT_EQ(cv::AddIndexSlot(ix.f, 4, &slot), 1);
  for (std::uint32_t i = 0; i < 61; ++i)
    ASSERT_EQ(cv::InsertIndexEntry(ix.f, slot, Key4(i).data(), i + 1, 0), 1);
  auto before = ix.Scan(slot);
  // Reopen for reading only: every write fails.
  cv::EndIndexFileUse(ix.f);
  cv::VFileFlushBlocks(ix.f->file);
  ASSERT_EQ(cv::BeginIndexFileUse(ix.f, 1), 1);
  cv::ClearErrors();
  EXPECT_EQ(cv::InsertIndexEntry(ix.f, slot, Key4(100).data(), 100, 0), 0);  // would split
  EXPECT_TRUE(cv::HasError(cv::kMsgIndexWriteFailed));
  EXPECT_EQ(cv::DeleteIndexEntry(ix.f, slot, Key4(5).data(), 6), 0);
  cv::ClearErrors();
  std::uint32_t n = 0;
  EXPECT_EQ(cv::CheckIndexTree(ix.f, slot, &n), 1);
  EXPECT_EQ(n, 61u);
  EXPECT_EQ(ix.Scan(slot), before);
  cv::EndIndexFileUse(ix.f);
  ASSERT_EQ(cv::BeginIndexFileUse(ix.f, 2), 1);
}

}  // namespace index_file_test
}  // namespace

namespace {
namespace index_file_test {

TEST(IndexFile, RefusesKeysOfAnotherNormalisationTable) {
  std::string path;
  {
    OpenIndex ix("norm.IND");
    path = ix.path;
    int slot = 0;
    ASSERT_EQ(cv::AddIndexSlot(ix.f, 4, &slot), 1);
    ix.f->normId = 1234;  // a table that is not loaded here
    ix.f->normId2 = 999;
    ix.f->charset = static_cast<std::uint16_t>(cv::SystemCharset());
    ASSERT_EQ(cv::WriteIndexHeader(ix.f), 1);
  }
  cvtest::TakeShownMessages();
  int h = cv::NewVFileHandle(path.c_str(), cv::kKindIndex);
  cv::IndexFile *f = nullptr;
  EXPECT_EQ(cv::LoadIndexFile(h, 0, &f), 0);
  std::string shown = cvtest::TakeShownMessages();
  char err[512] = "";
  cv::FetchErrorText(1, err, sizeof err);
  EXPECT_NE(shown.find("norm.IND"), std::string::npos) << shown << " / " << err;
  cv::ClearErrors();
}

}  // namespace index_file_test
}  // namespace

namespace {
namespace index_file_test {

// A small one-slot index written to disk, then damaged byte by byte and loaded again:
// every scan and search must stop with an error instead of reading past a node or
// walking links without end.
struct DamagedIndex {
  std::string path;
  cv::IndexFile *f = nullptr;
  explicit DamagedIndex(const std::string &name, int keys) {
    OpenIndex ix(name);
    path = ix.path;
    int slot = 0;
    EXPECT_EQ(cv::AddIndexSlot(ix.f, 4, &slot), 1);
    for (int i = 0; i < keys; ++i)
      EXPECT_EQ(cv::InsertIndexEntry(ix.f, slot, Key4(static_cast<std::uint32_t>(i)).data(),
                                     static_cast<std::uint32_t>(i + 1), 0),
                1);
    ix.Flush();
  }
  void Patch(std::size_t at, const std::vector<std::uint8_t> &bytes) {
    std::FILE *out = std::fopen(path.c_str(), "r+b");
    ASSERT_TRUE(out);
    std::fseek(out, static_cast<long>(at), SEEK_SET);
    std::fwrite(bytes.data(), 1, bytes.size(), out);
    std::fclose(out);
  }
  bool Load() {
    int h = cv::NewVFileHandle(path.c_str(), cv::kKindIndex);
    return cv::LoadIndexFile(h, 0, &f) == 1 && cv::BeginIndexFileUse(f, 1) == 1;
  }
  ~DamagedIndex() {
    if (!f) return;
    cv::EndIndexFileUse(f);
    cv::CloseIndexFile(f);
  }
};

TEST(IndexFile, DamagedCountsAndLinksStopScansWithAnError) {
  struct Case {
    const char *name;
    int keys;
    // byte patches as (offset, bytes)
    std::vector<std::pair<std::size_t, std::vector<std::uint8_t>>> patches;
  };
  // One leaf at 512 with 3 keys: the slot's depth (byte 54) set to 2 makes the leaf an
  // inner node, whose count then names entries far beyond the block.
  const std::vector<Case> cases = {
      {"depth 2 and a count of 0x64", 3, {{54, {2}}, {512, {0x64, 0, 0, 0}}}},
      {"count of 2^31", 3, {{512, {0, 0, 0, 0x80}}}},
      {"count of 2^32 - 1", 3, {{512, {0xFF, 0xFF, 0xFF, 0xFF}}}},
      // Root leaf at 512 emptied and linked to an empty block at 1024 linked back.
      {"two empty leaves linked to each other",
       3,
       {{512, {0, 0, 0, 0, 0, 4, 0, 0, 0, 4, 0, 0}},
        {1024, {0, 0, 0, 0, 0, 2, 0, 0, 0, 2, 0, 0}}}},
      {"a leaf linked to itself", 3, {{512 + 8, {0, 2, 0, 0}}}},
  };
  for (const Case &c : cases) {
    DamagedIndex d(std::string("damaged") + std::to_string(&c - cases.data()) + ".IND", c.keys);
    // The second block exists for the cases that link to it.
    d.Patch(1024, std::vector<std::uint8_t>(512, 0));
    for (const auto &[at, bytes] : c.patches) d.Patch(at, bytes);
    cv::ClearErrors();
    if (!d.Load()) continue;  // refused at load: as good
    const auto started = std::chrono::steady_clock::now();
    std::uint8_t key[256];
    std::uint32_t value = 0;
    int steps = 0;
    if (cv::SeekIndexEnd(d.f, 1))
      while (steps < 10 && cv::StepIndex(d.f, 1, -1, key, &value)) ++steps;
    if (cv::SeekIndexStart(d.f, 1))
      while (steps < 20 && cv::StepIndex(d.f, 1, +1, key, &value)) ++steps;
    std::memcpy(key, Key4(7).data(), 4);
    value = 0;
    cv::SearchIndex(d.f, 1, key, cv::kSearchFirst, &value);
    std::uint32_t entries = 0;
    EXPECT_EQ(cv::CheckIndexTree(d.f, 1, &entries), 0) << c.name;
    EXPECT_LT(steps, 20) << c.name;
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(1)) << c.name;
    cv::ClearErrors();
  }
}

}  // namespace index_file_test
}  // namespace
