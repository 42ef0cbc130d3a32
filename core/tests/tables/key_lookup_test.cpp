// Key lookups by the three methods and the twelve index operations.
#include "tables/key_lookup.h"
#include "tables/column_key.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/file_kinds.h"
#include "foundation/paths.h"
#include "test_support.h"
#include "foundation/vfile.h"

namespace {

// Row ids of the index become row numbers ten times larger; through the "view" the odd
// row ids have no row.
std::int32_t TimesTen(void *, void *, std::int32_t rowId) { return rowId * 10; }
std::int32_t EvenOnly(void *, void *, std::int32_t rowId) { return rowId % 2 ? 0 : rowId * 10; }

struct Lookup {
  cv::IndexFile *f = nullptr;
  cv::IndexRecord rec{};
  cv::KeyLookup l{};
  explicit Lookup(const char *name) {
    std::string path = cvtest::TempDir() + "/" + name;
    EXPECT_EQ(cv::CreateIndexFile(cv::NewVFileHandle(path.c_str(), cv::kKindIndex), 0, &f), 1);
    EXPECT_EQ(cv::BeginIndexFileUse(f, 2), 1);
    EXPECT_EQ(cv::AddIndexToFile(f, &rec, cv::kTagInteger, 0, 0), 1);
    cv::IndexKey k{};
    cv::InitIndexKey(&k, cv::kTagInteger, 0);
    // key: row ids in index order  --  5: 1   7: 3 4 2 (inserted 2, 3, 4)   9: 6 5
    const std::pair<int, int> rows[] = {{5, 1}, {7, 2}, {7, 3}, {7, 4}, {9, 5}, {9, 6}};
    for (auto [key, row] : rows) {
      k.value.u.integer = key;
      k.rowId = row;
      EXPECT_EQ(cv::InsertIndexKey(f, &rec, &k), 1);
    }
    cv::FreeIndexKey(&k);
    cv::EndIndexFileUse(f);
    l.file = f;
    l.record = &rec;
  }
  ~Lookup() {
    cv::FreeKeyLookup(&l);
    cv::FreeIndexRecord(&rec);
    cv::CloseIndexFile(f);
  }
};

constexpr int kOwnSearchKey = -1;  // the lookup's own search key, as a search left it

struct Step {
  int op;
  int key;          // search value for the operations that take one, or kOwnSearchKey
  std::int32_t row; // expected result
};

void RunSteps(Lookup &lk, const std::vector<Step> &steps, const char *what) {
  cv::IndexKey search{}, out{};
  cv::InitColumnIndexKey(&lk.l, &search);
  cv::InitColumnIndexKey(&lk.l, &out);
  ASSERT_EQ(cv::BeginIndexUse(&lk.l), 1);  // one use for the whole series
  int i = 0;
  for (const Step &s : steps) {
    search.value.u.integer = s.key;
    const cv::IndexKey *key = s.key == kOwnSearchKey ? &lk.l.search : &search;
    EXPECT_EQ(cv::LookupRowsByKey(&lk.l, s.op, key, &out), s.row) << what << " step " << i;
    ++i;
  }
  EXPECT_EQ(cv::EndIndexUse(&lk.l), 1);
  EXPECT_EQ(lk.l.uses, 0);
  cv::FreeIndexKey(&search);
  cv::FreeIndexKey(&out);
}

TEST(KeyLookup, TemporaryIndexGivesRowIdsAsRows) {
  Lookup lk("m1.IND");
  lk.l.method = cv::kLookupTemporary;
  RunSteps(lk,
      {{cv::kOpFindFirst, 7, 3}, {cv::kOpNextEqual, 7, 4}, {cv::kOpNextEqual, 7, 2},
       {cv::kOpNextEqual, 7, 0},  // the next entry holds 9
       {cv::kOpFindLast, 7, 2}, {cv::kOpPrevEqual, 7, 4}, {cv::kOpPrevDistinct, 0, 1},
       {cv::kOpFirst, 0, 1}, {cv::kOpLast, 0, 5}, {cv::kOpPrev, 0, 6},
       {cv::kOpBeforeFirst, 0, 0}, {cv::kOpNext, 0, 1}, {cv::kOpNextDistinct, 0, 3},
       {cv::kOpAfterLast, 0, 0}, {cv::kOpPrev, 0, 5}, {cv::kOpFindFirst, 8, 0},
       {cv::kOpFindFirst, 9, 6}},
      "method 1");
  EXPECT_EQ(cv::CountLookupRows(&lk.l), 6);
}

TEST(KeyLookup, ColumnIndexMapsRowIds) {
  Lookup lk("m2.IND");
  lk.l.method = cv::kLookupColumnIndex;
  lk.l.mapRowId = TimesTen;
  RunSteps(lk, {{cv::kOpFindFirst, 7, 30}, {cv::kOpNext, 0, 40}, {cv::kOpFindLast, 9, 50}}, "method 2");
}

TEST(KeyLookup, ViewSkipsRowsItLacks) {
  Lookup lk("m3.IND");
  lk.l.method = cv::kLookupViewIndex;
  lk.l.mapRowId = EvenOnly;
  RunSteps(lk,
      {{cv::kOpFindFirst, 7, 40},  // row id 3 is not in the view: on to 4
       {cv::kOpNextEqual, 7, 20}, {cv::kOpNextEqual, 7, 0},  // row 6 holds 9, not 7
       {cv::kOpFindFirst, 5, 0},   // row id 1 is not in the view, and 7 is not 5
       {cv::kOpFindLast, 9, 60},  // row id 5 stands last but is not in the view
       {cv::kOpPrev, 0, 20}, {cv::kOpFirst, 0, 40},
       {cv::kOpLast, 0, 60}},
      "method 3");
  EXPECT_EQ(cv::CountLookupRows(&lk.l), 3);
}

// The steps through a run of equal entries may name the key the search before prepared
// (the lookup's own): they go as with the key itself, and stop where its run ends; before
// any search has prepared it, it finds nothing.
TEST(KeyLookup, TheOwnSearchKeyIsTheLastSearchedOne) {
  Lookup lk("m4.IND");
  lk.l.method = cv::kLookupTemporary;
  RunSteps(lk,
      {{cv::kOpNextEqual, kOwnSearchKey, 0}, {cv::kOpFindFirst, kOwnSearchKey, 0},
       {cv::kOpFindFirst, 7, 3}, {cv::kOpNextEqual, kOwnSearchKey, 4}, {cv::kOpNextEqual, kOwnSearchKey, 2},
       {cv::kOpNextEqual, kOwnSearchKey, 0},  // the next entry holds 9
       {cv::kOpFindLast, 9, 5}, {cv::kOpPrevEqual, kOwnSearchKey, 6}, {cv::kOpPrevEqual, kOwnSearchKey, 0},
       {cv::kOpFindFirst, 8, 0}, {cv::kOpNextEqual, kOwnSearchKey, 0}},
      "own key");
}

// The rest of a run of equal keys in one pass: the row ids in the index's order, the record
// left on the entry that ends the run (decoded, as a step leaves it), or on none past the
// last entry.
TEST(KeyLookup, TheRestOfARunOfEqualKeysInOnePass) {
  Lookup lk("m5.IND");
  lk.l.method = cv::kLookupTemporary;
  cv::IndexKey search{};
  cv::InitColumnIndexKey(&lk.l, &search);
  ASSERT_EQ(cv::BeginIndexUse(&lk.l), 1);
  const struct {
    int key;
    std::int32_t first;
    std::vector<std::int32_t> rest;
    std::int32_t after;  // the row id of the entry the record is left on, 0 none
    int afterKey;
  } cases[] = {
      {5, 1, {}, 3, 7},
      {7, 3, {4, 2}, 6, 9},
      {9, 6, {5}, 0, 0},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.key);
    search.value.u.integer = c.key;
    ASSERT_EQ(cv::LookupRowsByKey(&lk.l, cv::kOpFindFirst, &search, nullptr), c.first);
    std::vector<std::int32_t> rows = {99};
    EXPECT_EQ(cv::NextEqualIndexRows(lk.l.fileInUse, lk.l.recordInUse, &rows), static_cast<int>(c.rest.size()));
    std::vector<std::int32_t> expected = {99};
    expected.insert(expected.end(), c.rest.begin(), c.rest.end());
    EXPECT_EQ(rows, expected);
    EXPECT_EQ(lk.rec.current.rowId, c.after);
    if (c.after) { EXPECT_EQ(lk.rec.current.value.u.integer, c.afterKey); }
  }
  // Without a current entry there is no run.
  std::vector<std::int32_t> none;
  EXPECT_EQ(cv::NextEqualIndexRows(lk.l.fileInUse, lk.l.recordInUse, &none), 0);
  EXPECT_TRUE(none.empty());
  EXPECT_EQ(cv::EndIndexUse(&lk.l), 1);
  cv::FreeIndexKey(&search);
}

TEST(KeyLookup, NotReadyWithoutMethod) {
  Lookup lk("m0.IND");
  EXPECT_EQ(cv::IsKeyLookupReady(&lk.l), 0);
  EXPECT_EQ(cv::BeginIndexUse(&lk.l), 0);
  cv::IndexKey k{};
  cv::InitColumnIndexKey(&lk.l, &k);
  k.value.u.integer = 7;
  EXPECT_EQ(cv::LookupRowsByKey(&lk.l, cv::kOpFindFirst, &k, nullptr), 0);
  cv::FreeIndexKey(&k);
}

}  // namespace

namespace {

// An index of the names of the fixture's countries, built from its native data file.
TEST(KeyLookup, BuildsAnIndexFromADataFile) {
  cv::DbfColumn cols[6] = {};
  const struct { const char *name; unsigned type; int width; } defs[] = {
      {"code", cv::kTagInteger, 0}, {"name", cv::kTagChar, 40}, {"area_deg", cv::kTagFloat, 0},
      {"parts", cv::kTagInteger, 0}, {"founded", cv::kTagDate, 0}, {"updated", cv::kTagDateTime, 0}};
  for (int i = 0; i < 6; ++i) {
    std::snprintf(cols[i].name, sizeof cols[i].name, "%s", defs[i].name);
    cols[i].type = defs[i].type;
    cols[i].width = defs[i].width;
  }
  cv::DbfSource src{};
  src.file = cv::NewVFileHandle(cvtest::FixturePath("world/countries.dat").c_str(), 0);
  ASSERT_EQ(cv::OpenDbfSource(&src, cols, 6), 1);
  ASSERT_EQ(cv::UseDbfSource(&src, 1, 0), 1);

  std::string path = cvtest::TempDir() + "/countries.IND";
  cv::IndexFile *f = nullptr;
  ASSERT_EQ(cv::CreateIndexFile(cv::NewVFileHandle(path.c_str(), cv::kKindIndex), 0, &f), 1);
  ASSERT_EQ(cv::BeginIndexFileUse(f, 2), 1);
  cv::IndexRecord rec{};
  ASSERT_EQ(cv::AddIndexToFile(f, &rec, cv::kTagChar, 40, 0), 1);
  cv::IndexBuild build{};
  build.file = f;
  build.record = &rec;
  build.source = &src;
  build.columns = cols;
  build.column = 1;
  build.readRow = cv::ReadDbfSourceRecord;
  build.decimals = -1;
  build.nextRow = 1;
  build.total = src.recordCount;
  int r;
  while ((r = cv::BuildIndexStep(&build)) == 1) {
  }
  EXPECT_EQ(r, 0);
  cv::FreeIndexBuild(&build);
  cv::EndIndexFileUse(f);

  cv::KeyLookup l{};
  l.method = cv::kLookupTemporary;
  l.file = f;
  l.record = &rec;
  EXPECT_EQ(cv::CountLookupRows(&l), 177);
  cv::IndexKey key{};
  cv::InitColumnIndexKey(&l, &key);
  cv::Value text{};
  cv::MakeValue(&text, cv::kTagChar, "Tanzania");
  cv::MakeKeyValue(&text, &key, -1, 0);
  cv::FreeValue(&text);
  EXPECT_EQ(cv::LookupRowsByKey(&l, cv::kOpFindFirst, &key, nullptr), 2);
  // The names in index order never go down.
  cv::IndexKey prev{}, cur{};
  cv::InitColumnIndexKey(&l, &prev);
  cv::InitColumnIndexKey(&l, &cur);
  int n = 0;
  for (std::int32_t row = cv::LookupRowsByKey(&l, cv::kOpFirst, nullptr, &cur); row;
       row = cv::LookupRowsByKey(&l, cv::kOpNext, nullptr, &cur)) {
    cv::EncodeIndexKey(&cur, nullptr);
    if (n++) {
      EXPECT_LE(std::memcmp(prev.bytes, cur.bytes, 40), 0);
    }
    cv::CopyIndexKey(&prev, &cur, nullptr);
  }
  EXPECT_EQ(n, 177);
  cv::FreeIndexKey(&prev);
  cv::FreeIndexKey(&cur);
  cv::FreeIndexKey(&key);
  cv::FreeKeyLookup(&l);
  cv::FreeIndexRecord(&rec);
  cv::CloseIndexFile(f);
  cv::CloseDbfSource(&src);
  cv::FreeDbfSource(&src);
  cv::FreeDbfColumns(cols, 6);
  cv::VFileFree(src.file);
}

}  // namespace
