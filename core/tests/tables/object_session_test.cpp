// Object sessions and the row cursor over the fixture tables: rectangle searches return
// exactly the rows whose objects meet the rectangle, scans return every object once, and
// writes keep the counts and bounds and end the scans that were open over the store.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>
#include <set>
#include <vector>

#include "foundation/error_stack.h"
#include "objects/object_record.h"
#include "tables/rows/object_session.h"
#include "tables/rows/object_store.h"
#include "foundation/message_ids.h"
#include "open_table_support.h"
#include "tables/open_tables.h"
#include "rect.h"
#include "tables/rows/row_fetch.h"
#include "test_support.h"
#include "foundation/vfile.h"

namespace {
namespace object_session_test {

struct Owned {
  cv::ObjectHandle handle = nullptr;
  cv::ObjectRecord *object = nullptr;
  explicit Owned(int type = cv::kObjPoint) { cv::NewObject(&handle, &object, type, 0); }
  ~Owned() { cv::FreeObject(&handle); }
};

class ObjectSessions : public ::testing::Test {
 protected:
  void TearDown() override { cvtest::CloseEverything(); }
  cv::TableRecord *Open(const std::string &path, const char *alias) {
    EXPECT_EQ(cvtest::RunText("Open Table \"" + path + "\" As " + alias), 1)
        << cvtest::FirstErrorText();
    return cv::FindTable(alias);
  }
};

struct Bounded {
  std::uint32_t row;
  cv::IntRect mbr;
};

std::vector<Bounded> ScanAll(cv::TableRecord *t, int withData) {
  std::vector<Bounded> out;
  cv::RowCursor c;
  if (!cv::RowCursorOpen(&c, t)) return out;
  Owned o;
  while (cv::RowCursorNext(&c, withData, o.object)) out.push_back({o.object->rowId, o.object->mbr});
  cv::RowCursorClose(&c);
  return out;
}

TEST_F(ObjectSessions, RectangleSearchesMatchABruteForceScan) {
  cv::TableRecord *t = Open(cvtest::FixturePath("us/counties.tab"), "counties");
  ASSERT_NE(t, nullptr);
  const std::vector<Bounded> all = ScanAll(t, 0);
  ASSERT_EQ(all.size(), 3230u);
  std::set<std::uint32_t> distinct;
  for (const Bounded &b : all) distinct.insert(b.row);
  EXPECT_EQ(distinct.size(), all.size()) << "a scan returns every object once";
  cv::ObjectStore *store = &cv::GetTableSourceRecord(t)->objects;
  EXPECT_EQ(cv::GetStoreObjectCount(store), 3230u);
  EXPECT_EQ(cv::GetStoreRegionCount(store), 3230u);
  cv::IntRect bounds{};
  ASSERT_TRUE(cv::GetObjectStoreBounds(store, &bounds));
  for (const Bounded &b : all) {
    EXPECT_TRUE(b.mbr.x1 >= bounds.x1 && b.mbr.x2 <= bounds.x2 && b.mbr.y1 >= bounds.y1 &&
                b.mbr.y2 <= bounds.y2)
        << "row " << b.row;
  }
  const cv::IntRect one = all[100].mbr;
  const std::int32_t midX = (one.x1 + one.x2) / 2, midY = (one.y1 + one.y2) / 2;
  const cv::IntRect rects[] = {
      bounds,                                              // everything
      {midX - 2000000, midY - 1000000, midX + 3000000, midY + 500000},  // a block around one county
      {midX + 500000, midY + 400000, midX - 500000, midY - 400000},      // corners given reversed
      {one.x2, one.y1, one.x2 + 1, one.y1 + 1},            // touching one object's edge
      {midX, bounds.y1 - 10, midX, bounds.y2 + 10},        // a vertical line through the land
      {bounds.x2 + 10, bounds.y2 + 10, bounds.x2 + 20, bounds.y2 + 20},  // outside: nothing
  };
  for (const cv::IntRect &rect : rects) {
    cv::IntRect normal = rect;
    cv::NormalizeIntRect(&normal);
    std::set<std::uint32_t> want;
    for (const Bounded &b : all)
      if (cv::IntRectsOverlap(&b.mbr, &normal)) want.insert(b.row);
    std::set<std::uint32_t> got;
    cv::RowCursor c;
    ASSERT_TRUE(cv::RowCursorOpenSearch(&c, t, &rect));
    Owned o;
    while (cv::RowCursorNext(&c, 1, o.object)) {
      EXPECT_TRUE(got.insert(o.object->rowId).second) << "row " << o.object->rowId << " twice";
    }
    cv::RowCursorClose(&c);
    if (&rect == &rects[0]) {
      EXPECT_EQ(want.size(), all.size());
    } else if (&rect == &rects[1]) {
      EXPECT_TRUE(want.size() > 10 && want.size() < all.size() / 2) << want.size();
    } else if (&rect == &rects[5]) {
      EXPECT_TRUE(want.empty());
    }
    EXPECT_EQ(got, want) << rect.x1 << "," << rect.y1 << " " << rect.x2 << "," << rect.y2;
  }
}

TEST_F(ObjectSessions, RowsWithoutObjectsAndCursorOnTablesWithoutStore) {
  cv::TableRecord *t = Open(cvtest::FixturePath("shapes/shapes.tab"), "shapes");
  ASSERT_NE(t, nullptr);
  cv::RowCursor c;
  ASSERT_TRUE(cv::RowCursorOpen(&c, t));
  EXPECT_TRUE(cv::RowCursorHoldsRegions(&c));
  EXPECT_TRUE(cv::RowCursorHoldsLines(&c));
  EXPECT_TRUE(cv::RowCursorHoldsPoints(&c));
  Owned o;
  int withObject = 0;
  for (std::uint32_t row = 0; row <= 18; ++row) withObject += cv::RowCursorReadRow(&c, row, 1, o.object);
  cv::RowCursorClose(&c);
  // 17 rows, one of them without an object; rows 0 and 18 do not exist.
  EXPECT_EQ(withObject, 16);
  EXPECT_EQ(ScanAll(t, 1).size(), 16u);
  // A closed cursor is all zero and reads nothing.
  EXPECT_EQ(cv::RowCursorNext(&c, 1, o.object), 0);
  cv::RowCursor empty;
  ASSERT_TRUE(cv::RowCursorOpen(&empty, nullptr));
  EXPECT_EQ(cv::RowCursorNext(&empty, 1, o.object), 0);
  EXPECT_EQ(cv::RowCursorReadRow(&empty, 1, 1, o.object), 0);
  cv::RowCursorClose(&empty);
  cv::IntRect extent{};
  ASSERT_TRUE(cv::ComputeObjectStoreExtent(nullptr, &extent));
  EXPECT_EQ(extent.x1, -1000000);
  EXPECT_EQ(extent.y2, 1000000);
}

TEST_F(ObjectSessions, WritesKeepCountsAndEndOpenScans) {
  const std::string folder = cvtest::FreshFolder("object_writes");
  const std::string path = cvtest::CopyFixtureTable("world/places", folder);
  cv::TableRecord *countries = Open(cvtest::FixturePath("world/countries.tab"), "countries");
  cv::TableRecord *places = Open(path, "places");
  ASSERT_TRUE(countries && places);
  // Tanzania's region, to be written over a point.
  Owned region;
  cv::RowCursor c;
  ASSERT_TRUE(cv::RowCursorOpen(&c, countries));
  ASSERT_TRUE(cv::RowCursorReadRow(&c, 2, 1, region.object));
  cv::RowCursorClose(&c);
  ASSERT_EQ(region.object->type, cv::kObjRegion);
  const int sourceNodes = region.object->u.poly.sectionCount;

  cv::ObjectStore *store = &places->members[0]->objects;
  const std::uint32_t points = cv::GetStorePointCount(store);
  ASSERT_EQ(points, 177u);
  ASSERT_TRUE(cv::BeginObjectStoreUse(store, 2));
  cv::ObjectReadSession scan;
  ASSERT_TRUE(cv::BeginObjectRead(&scan, store));
  Owned o;
  ASSERT_TRUE(cv::ReadNextObject(&scan, 1, o.object));
  cv::ObjectWriteSession w;
  ASSERT_TRUE(cv::BeginObjectWrite(&w, store));
  ASSERT_TRUE(cv::ReplaceObject(&w, region.object, 1));
  EXPECT_EQ(cv::ReadNextObject(&scan, 1, o.object), 0) << "a scan ends over a changed store";
  EXPECT_EQ(cv::GetStorePointCount(store), points - 1);
  EXPECT_EQ(cv::GetStoreRegionCount(store), 1u);
  ASSERT_TRUE(cv::DeleteObject(&w, 2));
  EXPECT_FALSE(cv::RowHasStoredObject(store, 2));
  EXPECT_EQ(cv::GetStorePointCount(store), points - 2);
  ASSERT_TRUE(cv::DeleteObject(&w, 2)) << "a row without object deletes nothing";
  EXPECT_EQ(cv::GetStorePointCount(store), points - 2);
  // Empty objects are refused; an empty text is taken and stores nothing.
  Owned emptyRegion(cv::kObjRegion);
  cv::ClearErrors();
  EXPECT_EQ(cv::WriteObject(&w, emptyRegion.object, 2), 0);
  EXPECT_TRUE(cv::HasError(cv::kMsgEmptyObjectRefused));
  cv::ClearErrors();
  Owned text(cv::kObjText);
  EXPECT_EQ(cv::WriteObject(&w, text.object, 2), 1);
  EXPECT_FALSE(cv::RowHasStoredObject(store, 2));
  cv::EndObjectWrite(&w);
  cv::EndObjectRead(&scan);
  ASSERT_TRUE(cv::EndObjectStoreUse(store));

  // The changes are in the files: a new open reads them back.
  ASSERT_EQ(cvtest::RunText("Close Table places"), 1);
  places = Open(path, "places");
  ASSERT_NE(places, nullptr);
  store = &places->members[0]->objects;
  EXPECT_EQ(cv::GetStorePointCount(store), points - 2);
  EXPECT_EQ(cv::GetStoreRegionCount(store), 1u);
  ASSERT_EQ(cvtest::RunText("Fetch Rec 1 From places"), 1);
  cv::ObjectHandle copy = nullptr;
  char name[32];
  ASSERT_TRUE(cv::GetRowObjectTypeName(places, name, sizeof name, &copy));
  EXPECT_STREQ(name, "Region");
  EXPECT_EQ(copy->u.poly.sectionCount, sourceNodes);
  cv::FreeObject(&copy);
  ASSERT_EQ(cvtest::RunText("Fetch Rec 2 From places"), 1);
  EXPECT_FALSE(cv::GetRowObjectTypeName(places, name, sizeof name, nullptr));
  EXPECT_EQ(ScanAll(places, 0).size(), 176u);
}

// Maintenance of a store's files: deletes keep every remaining row's object at its row
// (read back after a new open too); a rename moves both files; a delete removes both and
// leaves the table without objects.
TEST_F(ObjectSessions, RenameAndDeleteOfTheStoreFiles) {
  namespace fs = std::filesystem;
  const std::string folder = cvtest::FreshFolder("object_pack");
  const std::string path = cvtest::CopyFixtureTable("world/countries", folder);
  // The files as they are named in the folder (the store may write them back under the
  // case of its own extensions).
  auto named = [&](const std::string &want) {
    for (const auto &entry : fs::directory_iterator(folder)) {
      std::string name = entry.path().filename().string(), lower = name;
      for (char &ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
      if (lower == want) return folder + "/" + name;
    }
    return std::string();
  };
  const std::string map = named("countries.map"), id = named("countries.id");
  ASSERT_FALSE(map.empty() || id.empty());
  cv::TableRecord *t = Open(path, "countries");
  ASSERT_NE(t, nullptr);
  cv::ObjectStore *store = &t->members[0]->objects;
  std::map<std::uint32_t, cv::IntRect> kept;
  for (const Bounded &b : ScanAll(t, 1)) kept[b.row] = b.mbr;
  ASSERT_EQ(kept.size(), 177u);
  ASSERT_TRUE(cv::BeginObjectStoreUse(store, 2));
  cv::ObjectWriteSession w;
  ASSERT_TRUE(cv::BeginObjectWrite(&w, store));
  for (std::uint32_t row = 2; row <= 160; row += 2) {
    ASSERT_TRUE(cv::DeleteObject(&w, row)) << row;
    kept.erase(row);
  }
  cv::EndObjectWrite(&w);
  ASSERT_TRUE(cv::EndObjectStoreUse(store));
  auto same = [&](cv::TableRecord *table, const char *when) {
    const auto scanned = ScanAll(table, 1);
    ASSERT_EQ(scanned.size(), kept.size()) << when;
    for (const Bounded &b : scanned) {
      auto it = kept.find(b.row);
      ASSERT_NE(it, kept.end()) << when << " row " << b.row;
      EXPECT_TRUE(b.mbr.x1 == it->second.x1 && b.mbr.y1 == it->second.y1 &&
                  b.mbr.x2 == it->second.x2 && b.mbr.y2 == it->second.y2)
          << when << " row " << b.row;
    }
    EXPECT_EQ(cv::GetStoreRegionCount(&table->members[0]->objects), kept.size()) << when;
  };
  same(t, "after the deletes");
  ASSERT_EQ(cvtest::RunText("Close Table countries"), 1);
  t = Open(path, "countries");
  ASSERT_NE(t, nullptr);
  same(t, "after a new open");
  store = &t->members[0]->objects;
  // Rename: both files follow the new base name.
  ASSERT_TRUE(cv::RenameObjectStoreFiles(store, (folder + "/moved.TAB").c_str()));
  EXPECT_TRUE(fs::exists(folder + "/moved.MAP") && fs::exists(folder + "/moved.ID"));
  EXPECT_TRUE(named("countries.map").empty() && named("countries.id").empty());
  same(t, "after the rename");
  // Delete: both files go, the table keeps its rows without objects.
  ASSERT_TRUE(cv::DeleteObjectStoreFiles(store));
  EXPECT_FALSE(fs::exists(folder + "/moved.MAP") || fs::exists(folder + "/moved.ID"));
  EXPECT_FALSE(cv::HasObjectStore(store));
  EXPECT_TRUE(ScanAll(t, 0).empty());
  ASSERT_EQ(cvtest::RunText("Close Table countries"), 1);
  // Nothing was left behind in the folder but the table's own files.
  for (const auto &entry : fs::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    EXPECT_EQ(name.rfind("countries.", 0), 0u) << name;
  }
}

}  // namespace object_session_test
}  // namespace
