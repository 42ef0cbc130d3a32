// The in-memory object store through the object sessions: list order and placement,
// reads by row, counts, and objects read with Z and M blocks of their own, or none.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "foundation/error_stack.h"
#include "tables/rows/memory_object_store.h"
#include "tables/open_tables.h"
#include "objects/object_record.h"
#include "tables/rows/object_session.h"
#include "tables/rows/object_store.h"
#include "tables/sources/table_source.h"
#include "foundation/value.h"
#include "foundation/message_ids.h"

namespace {

struct Owned {
  cv::ObjectHandle handle = nullptr;
  cv::ObjectRecord *object = nullptr;
  explicit Owned(int type = cv::kObjPoint) { cv::NewObject(&handle, &object, type, 0); }
  ~Owned() { cv::FreeObject(&handle); }
};

// A three-node polyline starting at x, with Z values z, z+1, z+2 when withZ.
void MakeLine(Owned *o, int x, bool withZ, double z) {
  o->object->hasZ = withZ ? 1 : 0;
  std::int32_t section = 0;
  ASSERT_TRUE(cv::AddObjectSection(o->object, 3, &section));
  const cv::IntPoint pts[3] = {{x, 0}, {x + 10, 5}, {x + 20, 0}};
  const double zs[3] = {z, z + 1, z + 2};
  ASSERT_TRUE(cv::InsertObjectNodes(o->object, section, 0, pts, 3, withZ ? zs : nullptr, nullptr));
  o->object->mbr = cv::IntRect{x, 0, x + 20, 5};
}

class MemoryStore : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(cv::InitObjectStore(&store, cv::kStoreMemory, nullptr, nullptr, 0, 0, nullptr));
    ASSERT_TRUE(cv::BeginObjectStoreUse(&store, 2));
  }
  void TearDown() override {
    cv::EndObjectStoreUse(&store);
    cv::FreeObjectStore(&store);
  }
  std::vector<std::uint32_t> ReadOrder() {
    std::vector<std::uint32_t> rows;
    cv::ObjectReadSession r;
    if (!cv::BeginObjectRead(&r, &store)) return rows;
    Owned o;
    while (cv::ReadNextObject(&r, 1, o.object)) rows.push_back(o.object->rowId);
    cv::EndObjectRead(&r);
    return rows;
  }
  cv::ObjectStore store{};
};

TEST_F(MemoryStore, OrderPlacementAndCounts) {
  cv::ObjectWriteSession w;
  ASSERT_TRUE(cv::BeginObjectWrite(&w, &store));
  for (std::uint32_t row = 1; row <= 3; ++row) {
    Owned line(cv::kObjPolyline);
    MakeLine(&line, static_cast<int>(row) * 100, false, 0);
    ASSERT_TRUE(cv::WriteObject(&w, line.object, row));
  }
  EXPECT_EQ(ReadOrder(), (std::vector<std::uint32_t>{1, 2, 3}));
  EXPECT_EQ(cv::GetStoreLineCount(&store), 3u);
  cv::IntRect bounds{};
  ASSERT_TRUE(cv::GetObjectStoreBounds(&store, &bounds));
  EXPECT_EQ(bounds.x1, 100);
  EXPECT_EQ(bounds.x2, 320);
  Owned point(cv::kObjPoint);
  point.object->u.point.x = 7;
  point.object->u.point.y = 8;
  point.object->mbr = cv::IntRect{7, 8, 7, 8};
  ASSERT_TRUE(cv::ReplaceObject(&w, point.object, 2));
  EXPECT_EQ(ReadOrder(), (std::vector<std::uint32_t>{1, 2, 3})) << "a replace keeps the place";
  EXPECT_EQ(cv::GetStoreLineCount(&store), 2u);
  EXPECT_EQ(cv::GetStorePointCount(&store), 1u);
  ASSERT_TRUE(cv::DeleteObject(&w, 1));
  ASSERT_TRUE(cv::DeleteObject(&w, 1));
  EXPECT_EQ(ReadOrder(), (std::vector<std::uint32_t>{2, 3}));
  EXPECT_EQ(cv::GetStoreObjectCount(&store), 2u);
  EXPECT_TRUE(cv::RowHasStoredObject(&store, 3));
  EXPECT_FALSE(cv::RowHasStoredObject(&store, 1));
  cv::EndObjectWrite(&w);
  // Placement 0 puts a node first.
  Owned line(cv::kObjPolyline);
  MakeLine(&line, 0, false, 0);
  ASSERT_TRUE(cv::WriteMemoryObject(&store, line.object, 4, 0));
  EXPECT_EQ(ReadOrder(), (std::vector<std::uint32_t>{4, 2, 3}));
  // A search sees only what meets its rectangle.
  cv::ObjectReadSession r;
  const cv::IntRect rect{290, 0, 400, 10};
  ASSERT_TRUE(cv::BeginObjectSearch(&r, &store, &rect));
  Owned o;
  std::vector<std::uint32_t> found;
  while (cv::ReadNextObject(&r, 1, o.object)) found.push_back(o.object->rowId);
  cv::EndObjectRead(&r);
  EXPECT_EQ(found, (std::vector<std::uint32_t>{3}));
}

TEST_F(MemoryStore, ObjectsReadCarryTheirOwnZAndMBlocksOrNone) {
  cv::ObjectWriteSession w;
  ASSERT_TRUE(cv::BeginObjectWrite(&w, &store));
  Owned withZ(cv::kObjPolyline), withoutZ(cv::kObjPolyline);
  MakeLine(&withZ, 0, true, 50.0);
  MakeLine(&withoutZ, 100, false, 0);
  ASSERT_TRUE(cv::WriteObject(&w, withZ.object, 1));
  ASSERT_TRUE(cv::WriteObject(&w, withoutZ.object, 2));
  cv::ObjectReadSession r;
  ASSERT_TRUE(cv::BeginObjectRead(&r, &store));
  Owned out;
  ASSERT_TRUE(cv::ReadObjectOfRow(&r, 1, 1, out.object));
  ASSERT_TRUE(out.object->hasZ);
  ASSERT_NE(out.object->zBlock, nullptr);
  EXPECT_NE(out.object->zBlock, withZ.object->zBlock);
  // The stored object goes; the copy read before keeps its values.
  cv::EndObjectRead(&r);
  ASSERT_TRUE(cv::ReplaceObject(&w, withoutZ.object, 1));
  double z[3] = {};
  cv::IntPoint pts[3];
  ASSERT_TRUE(cv::GetObjectNodes(out.object, 0, 0, pts, 3, z, nullptr));
  EXPECT_EQ(z[0], 50.0);
  EXPECT_EQ(z[2], 52.0);
  // Reading an object without Z over a record that had Z leaves it none.
  ASSERT_TRUE(cv::BeginObjectRead(&r, &store));
  ASSERT_TRUE(cv::ReadObjectOfRow(&r, 2, 1, out.object));
  EXPECT_EQ(out.object->hasZ, 0);
  EXPECT_EQ(out.object->zBlock, nullptr);
  EXPECT_EQ(out.object->mBlock, nullptr);
  cv::EndObjectRead(&r);
  cv::EndObjectWrite(&w);
  // An in-memory store cannot be opened from files.
  cv::ObjectStore other{};
  EXPECT_FALSE(cv::OpenObjectStore(&other, cv::kStoreMemory, nullptr, 0, nullptr));
}

// Thousands of writes (at the end, the head, by index, twice for one row), replaces that
// keep or move their node, deletes and reads by row, mixed with scans that stop half way,
// against a plain list of the rows in order: the store's index and scan position must
// never disagree with the list.
TEST_F(MemoryStore, LongSequencesAgreeWithAPlainList) {
  std::vector<std::uint32_t> model;  // rows in list order
  std::uint32_t seed = 12345;
  const auto next = [&seed](std::uint32_t n) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 8) % n;
  };
  const auto firstOf = [&model](std::uint32_t row) {
    return std::find(model.begin(), model.end(), row);
  };
  Owned point(cv::kObjPoint);
  for (int step = 0; step < 3000; ++step) {
    const std::uint32_t row = 1 + next(400);
    point.object->u.point.x = static_cast<int>(row);
    point.object->mbr = cv::IntRect{static_cast<int>(row), 0, static_cast<int>(row), 0};
    switch (next(6)) {
      case 0:
      case 1:  // at the end (rows may be written twice)
        ASSERT_TRUE(cv::WriteMemoryObject(&store, point.object, row, -1));
        model.push_back(row);
        break;
      case 2: {  // at the head or at an index
        const int at = model.empty() || next(2) == 0 ? 0 : static_cast<int>(next(static_cast<std::uint32_t>(model.size())));
        ASSERT_TRUE(cv::WriteMemoryObject(&store, point.object, row, at));
        model.insert(model.begin() + std::min<std::size_t>(static_cast<std::size_t>(at), model.size()), row);
        break;
      }
      case 3: {  // replace: keeps the place (-2) or goes to the end (-1)
        const bool keep = next(2) == 0;
        int had = 0;
        ASSERT_TRUE(cv::ReplaceMemoryObject(&store, point.object, row, keep ? -2 : -1, &had, nullptr, nullptr));
        auto it = firstOf(row);
        EXPECT_EQ(had != 0, it != model.end()) << "step " << step;
        if (it == model.end()) {
          model.push_back(row);
        } else if (!keep) {
          model.erase(it);
          model.push_back(row);
        }
        break;
      }
      case 4: {  // delete the row's first node
        int had = 0;
        ASSERT_TRUE(cv::DeleteMemoryObject(&store, row, &had, nullptr, nullptr));
        auto it = firstOf(row);
        EXPECT_EQ(had != 0, it != model.end()) << "step " << step;
        if (it != model.end()) model.erase(it);
        break;
      }
      default: {  // read by row, and part of a scan
        Owned out;
        const bool found = cv::ReadMemoryObjectOfRow(&store, row, nullptr, nullptr, out.object) != 0;
        EXPECT_EQ(found, firstOf(row) != model.end()) << "step " << step;
        std::uint32_t position = 0;
        EXPECT_EQ(cv::GetMemoryObjectPosition(row, &position, store.memoryStore) != 0, found);
        std::uint32_t cursor = 0;
        const std::size_t part = next(static_cast<std::uint32_t>(model.size() + 1));
        for (std::size_t i = 0; i < part; ++i) {
          ASSERT_TRUE(cv::ReadNextMemoryObject(&store, &cursor, nullptr, nullptr, out.object));
          EXPECT_EQ(out.object->rowId, model[i]) << "step " << step << " index " << i;
        }
        break;
      }
    }
  }
  EXPECT_EQ(ReadOrder(), model);
}

// A table whose rows live in memory (source kind 11) and whose objects live in memory
// (store kind 2) keeps both in one node list: an object written for a row of the source
// goes into that row's node, a deleted object leaves the row, a deleted row keeps the node
// while its object is there, and each object read keeps Z and M blocks of its own. Both
// orders of release are run under the sanitizers: neither frees what the other still holds.
TEST(SharedMemoryStore, RowsAndObjectsShareTheirNodes) {
  for (int storeFirst = 0; storeFirst < 2; ++storeFirst) {
    SCOPED_TRACE(storeFirst ? "store released first" : "rows released first");
    auto storage = std::make_unique<cv::TableStorage>();
    cv::FieldDef columns[1] = {};
    std::strcpy(columns[0].name, "n");
    columns[0].type = cv::kTagInteger;
    ASSERT_TRUE(cv::CreateTableSource(0, nullptr, -1, 0, &storage->source, cv::kSourceKindMemory,
                                      1, columns, nullptr, 0));
    for (int i = 1; i <= 4; ++i) {
      cv::FreeValue(&columns[0].value);
      cv::MakeValue(&columns[0].value, cv::kTagInteger, i * 10);
      std::int32_t row = 0;
      ASSERT_TRUE(cv::AppendSourceRecord(&storage->source, columns, &row));
    }
    cv::ObjectStore &store = storage->objects;
    ASSERT_TRUE(cv::InitObjectStore(&store, cv::kStoreMemory, storage.get(), nullptr, 0, 0, nullptr));
    ASSERT_TRUE(cv::MemoryStoreSharesRows(&store));
    {
      // Another store of the same storage (the objects of its pending edits) keeps a list
      // of its own: its writes never land in the table's rows.
      cv::ObjectStore pending{};
      ASSERT_TRUE(cv::InitObjectStore(&pending, cv::kStoreMemory, storage.get(), nullptr, 0, 0, nullptr));
      EXPECT_FALSE(cv::MemoryStoreSharesRows(&pending));
      cv::FreeObjectStore(&pending);
    }
    ASSERT_TRUE(cv::BeginObjectStoreUse(&store, 2));
    auto readOrder = [&store]() {
      std::vector<std::uint32_t> rows;
      cv::ObjectReadSession r;
      if (!cv::BeginObjectRead(&r, &store)) return rows;
      Owned o;
      while (cv::ReadNextObject(&r, 1, o.object)) rows.push_back(o.object->rowId);
      cv::EndObjectRead(&r);
      return rows;
    };
    auto readZ = [&store](std::uint32_t row, double *z0) {
      cv::ObjectReadSession r;
      Owned o;
      int ok = cv::BeginObjectRead(&r, &store) && cv::ReadObjectOfRow(&r, row, 1, o.object);
      cv::EndObjectRead(&r);
      if (!ok) return -1;
      if (!o.object->hasZ) return o.object->zBlock == nullptr ? 0 : -2;
      double z[3] = {};
      cv::IntPoint pts[3];
      if (!cv::GetObjectNodes(o.object, 0, 0, pts, 3, z, nullptr)) return -3;
      *z0 = z[0];
      return 1;
    };
    cv::ObjectWriteSession w;
    ASSERT_TRUE(cv::BeginObjectWrite(&w, &store));
    {
      Owned a(cv::kObjPolyline), b(cv::kObjPolyline), c(cv::kObjPolyline);
      MakeLine(&a, 400, true, 40.0);
      MakeLine(&b, 200, true, 20.0);
      MakeLine(&c, 900, false, 0);
      // Written out of order: the source's row order is the reading order; row 9 is no
      // row of the source and gets a node of its own at the end.
      ASSERT_TRUE(cv::WriteObject(&w, a.object, 4));
      ASSERT_TRUE(cv::WriteObject(&w, c.object, 9));
      ASSERT_TRUE(cv::WriteObject(&w, b.object, 2));
    }
    EXPECT_EQ(readOrder(), (std::vector<std::uint32_t>{2, 4, 9}));
    double z0 = 0;
    EXPECT_EQ(readZ(4, &z0), 1);
    EXPECT_EQ(z0, 40.0);
    EXPECT_EQ(readZ(2, &z0), 1);
    EXPECT_EQ(z0, 20.0);
    EXPECT_EQ(readZ(9, &z0), 0);
    {
      // Replacing row 2 by an object without Z: read back with none.
      Owned flat(cv::kObjPolyline);
      MakeLine(&flat, 250, false, 0);
      ASSERT_TRUE(cv::ReplaceObject(&w, flat.object, 2));
    }
    EXPECT_EQ(readZ(2, &z0), 0);
    EXPECT_EQ(readOrder(), (std::vector<std::uint32_t>{2, 4, 9})) << "a replace keeps the place";
    // The object of row 2 goes: the row and its values stay.
    ASSERT_TRUE(cv::DeleteObject(&w, 2));
    EXPECT_EQ(readOrder(), (std::vector<std::uint32_t>{4, 9}));
    ASSERT_TRUE(cv::ReadSourceRecord(&storage->source, columns, 2));
    EXPECT_EQ(columns[0].value.u.integer, 20);
    // Row 4 goes from the source: its object stays readable; row 1 (no object) goes whole.
    ASSERT_TRUE(cv::DeleteSourceRecord(&storage->source, 4));
    ASSERT_TRUE(cv::DeleteSourceRecord(&storage->source, 1));
    EXPECT_FALSE(cv::ReadSourceRecord(&storage->source, columns, 4));
    EXPECT_FALSE(cv::ReadSourceRecord(&storage->source, columns, 1));
    EXPECT_EQ(readZ(4, &z0), 1);
    EXPECT_EQ(z0, 40.0);
    EXPECT_EQ(readOrder(), (std::vector<std::uint32_t>{4, 9}));
    // A row appended later takes its object into its own node, which stands after row 9's:
    // the reading order is the list's.
    cv::FreeValue(&columns[0].value);
    cv::MakeValue(&columns[0].value, cv::kTagInteger, 50);
    std::int32_t row5 = 0;
    ASSERT_TRUE(cv::AppendSourceRecord(&storage->source, columns, &row5));
    EXPECT_EQ(row5, 5);
    {
      Owned p(cv::kObjPolyline);
      MakeLine(&p, 500, true, 5.0);
      ASSERT_TRUE(cv::WriteObject(&w, p.object, 5));
    }
    EXPECT_EQ(readOrder(), (std::vector<std::uint32_t>{4, 9, 5}));
    cv::EndObjectWrite(&w);
    cv::EndObjectStoreUse(&store);
    if (storeFirst) {
      cv::FreeObjectStore(&store);
      ASSERT_TRUE(cv::ReadSourceRecord(&storage->source, columns, 3));
      EXPECT_EQ(columns[0].value.u.integer, 30);
      cv::FreeSourceHeader(&storage->source, columns, 1);
    } else {
      cv::FreeSourceHeader(&storage->source, columns, 1);
      // The objects outlive the rows' values.
      EXPECT_EQ(readOrder(), (std::vector<std::uint32_t>{4, 9, 5}));
      EXPECT_EQ(readZ(5, &z0), 1);
      EXPECT_EQ(z0, 5.0);
      cv::FreeObjectStore(&store);
    }
    cv::ClearErrors();
  }
}

// A store on its own never shares, and cannot be opened from files.
TEST(SharedMemoryStore, AStoreWithoutRowsInMemoryOwnsItsList) {
  cv::ObjectStore store{};
  ASSERT_TRUE(cv::InitObjectStore(&store, cv::kStoreMemory, nullptr, nullptr, 0, 0, nullptr));
  EXPECT_FALSE(cv::MemoryStoreSharesRows(&store));
  cv::FreeObjectStore(&store);
}

// No remote object store is built yet: making or opening one says so and fails, and
// leaves no store behind.
TEST(RemoteStore, SaysNotAvailableYet) {
  for (int open = 0; open < 2; ++open) {
    SCOPED_TRACE(open ? "open" : "init");
    cv::ClearErrors();
    cv::ObjectStore remote{};
    const int ok = open ? cv::OpenObjectStore(&remote, cv::kStoreRemote, nullptr, 0, nullptr)
                        : cv::InitObjectStore(&remote, cv::kStoreRemote, nullptr, nullptr, 0, 0, nullptr);
    EXPECT_EQ(ok, 0);
    EXPECT_TRUE(cv::HasError(cv::kMsgTableKindNotAvailable));
    EXPECT_EQ(remote.memoryStore, nullptr);
    cv::FreeObjectStore(&remote);
    cv::ClearErrors();
  }
}

}  // namespace
