// The in-memory object store through the object sessions: list order and placement,
// reads by row, counts, and objects read with Z and M blocks of their own, or none.
#include <gtest/gtest.h>

#include <vector>

#include "memory_object_store.h"
#include "object_record.h"
#include "object_session.h"
#include "object_store.h"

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

}  // namespace
