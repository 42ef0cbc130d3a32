// Table format versions and the table predicates: the version each feature needs, and what
// each predicate answers for the shapes of tables.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "coordsys/coordsys.h"
#include "objects/object_record.h"
#include "open_table_support.h"
#include "tables/open_tables.h"
#include "tables/table_versions.h"

namespace {

// Holds one set of the three version numbers, in the order that cv::TableVersions is
// brace-initialised, so a case row can state what goes in and what must come out.
struct Versions {
  int table, readEntire, edit;
};

// Starts from an all-zero coordinate system and sets only what the arguments ask for. With the
// defaults, System(8) differs from zero in its projection type alone, so a raised version can be
// traced to one feature.
cv::CoordSys System(int type, int datum = 0, bool affine = false, bool mz = false) {
  cv::CoordSys cs{};
  cs.projectionType = static_cast<std::int16_t>(type);
  cs.params.datum.datumNumber = static_cast<std::uint16_t>(datum);
  if (affine) cs.params.affineFlags = 1;
  if (mz) cs.params.supportMZ = 1;
  return cs;
}

TEST(TableVersions, CoordinateSystemsNeedTheirVersions) {
  struct Case {
    cv::CoordSys cs;
    // System(1, 999) and System(3, 9999) show that the datum number counts on its own: 550 and
    // 700, while plain type 1 raises nothing.
    int need;  // 0: nothing raised
  } cases[] = {
      {System(1), 0},          {System(8), 0},          {System(26), 452},
      {System(27), 550},       {System(28), 600},       {System(29), 650},
      {System(30), 650},       {System(31), 700},       {System(32), 900},
      {System(1, 999), 550},   {System(3, 9999), 700},  {System(1, 0, true), 600},
      {System(1, 0, false, true), 800},                 {System(0, 0, true), 600},
  };
  for (const Case &c : cases) {
    cv::TableVersions out{};
    // Every case starts from 300 in all three versions. Type 26 must give 452 three times and a
    // result of 1; type 8 must give 300 three times and a result of 0.
    int raised = cv::VersionsForCoordSys(cv::TableVersions{300, 300, 300}, &out, &c.cs);
    EXPECT_EQ(raised, c.need > 300) << c.cs.projectionType;
    int expected = c.need > 300 ? c.need : 300;
    // out began as zeros, so finding 300 here proves that the incoming versions are copied even
    // when nothing is raised.
    EXPECT_EQ(out.table, expected) << c.cs.projectionType;
    EXPECT_EQ(out.readEntire, expected);
    EXPECT_EQ(out.edit, expected);
  }
}

TEST(TableVersions, ColumnsAndObjectsNeedTheirVersions) {
  cv::FieldDef fields[3] = {};
  fields[0].type = cv::kTagChar;
  fields[1].type = cv::kTagInteger;
  unsigned type = 1;
  EXPECT_EQ(cv::RequiredTableVersion(fields, 2, &type), 100);
  // type went in as 1, so reading 0 shows that the call itself writes it when no column asks for a
  // newer version.
  EXPECT_EQ(type, 0u);
  // The count passed above was 2, which left the zeroed third column out. Now it takes each newer
  // type in turn, and the call must name that type as the cause of the 900.
  for (unsigned newer : {cv::kTagTime, cv::kTagDateTime, cv::kTagLargeInt}) {
    fields[2].type = newer;
    EXPECT_EQ(cv::RequiredTableVersion(fields, 3, &type), 900);
    EXPECT_EQ(type, newer);
  }
  // Objects in a store of version 450.
  cv::TableStorage storage{};
  cv::SetTableVersions(&storage, 450);
  struct Case {
    int type;
    bool zm;
    // Objects lift the edit version: a multipoint takes 450 to 650, or to 800 with Z. The other
    // two versions rise only to a floor of 300, as in 100, 100, 100 becoming 300, 300, 650. The
    // storage's own 450 does not leak into the result, since a point at 300 stays at 300.
    Versions in;
    Versions out;
  } cases[] = {
      {cv::kObjMultipoint, false, {450, 450, 450}, {450, 450, 650}},
      {cv::kObjMultipoint, true, {450, 450, 450}, {450, 450, 800}},
      {cv::kObjMultipoint, false, {452, 452, 800}, {452, 452, 800}},  // never raised by objects
      {cv::kObjPoint, false, {300, 300, 300}, {300, 300, 300}},
      {cv::kObjReserved11, false, {100, 100, 100}, {300, 300, 300}},
      {cv::kObjMultipoint, false, {100, 100, 100}, {300, 300, 650}},
  };
  for (const Case &c : cases) {
    cv::ObjectRecord *object = nullptr;
    cv::ObjectHandle handle = nullptr;
    ASSERT_TRUE(cv::NewObject(&handle, &object, c.type, 0));
    // Set on the finished record, before the versions are worked out; this flag alone separates
    // the 800 case from the 650 one.
    if (c.zm) object->hasZ = 1;
    cv::TableVersions out{};
    cv::RaiseVersionsForObject(cv::TableVersions{c.in.table, c.in.readEntire, c.in.edit}, &out,
                               object, &storage);
    EXPECT_EQ(out.table, c.out.table) << c.type;
    EXPECT_EQ(out.readEntire, c.out.readEntire) << c.type;
    EXPECT_EQ(out.edit, c.out.edit) << c.type;
    cv::FreeObject(&handle);
  }
}

// Builds a table in memory without opening a file. Each test gets a new fixture object, so t and s
// start zeroed. t points at s, so a change to s shows in later answers about t.
class TablePredicates : public ::testing::Test {
 protected:
  cv::TableRecord t{};
  cv::TableStorage s{};
  void SetUp() override {
    t.memberCount = 1;
    t.members[0] = &s;
    t.storageClass = cv::kClassBase;
    t.objectMember = 1;
    t.columnCount = 1;
    // Static because t keeps a pointer to it after SetUp has returned.
    static cv::ColumnInfo column{};
    column.type = cv::kTagInteger;
    t.columns = &column;
    s.source.kind = cv::kSourceKindNative;
  }
};

TEST_F(TablePredicates, BaseTables) {
  EXPECT_TRUE(cv::IsRegularTable(&t));
  EXPECT_FALSE(cv::IsSpecialTable(&t));
  EXPECT_TRUE(cv::IsBaseTable(&t));
  EXPECT_TRUE(cv::IsNonSeamlessBaseTable(&t));
  EXPECT_TRUE(cv::IsWritableBaseTable(&t));
  EXPECT_TRUE(cv::IsMappableWritableBaseTable(&t));
  EXPECT_TRUE(cv::IsWritableOrRasterTable(&t));
  EXPECT_TRUE(cv::IsWritableLocalBaseTable(&t));
  EXPECT_TRUE(cv::IsPlainBaseDataTable(&t));
  EXPECT_TRUE(cv::IsMapObjectTable(&t));
  EXPECT_TRUE(cv::IsObjectEditableTable(&t));
  EXPECT_TRUE(cv::IsObjectColumnTable(&t));
  EXPECT_TRUE(cv::HasNumericColumn(&t));
  EXPECT_TRUE(cv::IsBrowsableTable(&t));
  EXPECT_TRUE(cv::IsUserClosable(&t));
  EXPECT_FALSE(cv::HasEditStore(&t));
  EXPECT_FALSE(cv::IsDbmsLinkedTable(&t));
  EXPECT_FALSE(cv::IsRasterTable(&t));
  EXPECT_TRUE(cv::IsNotNoSave(&t));
  // Read-only rows.
  t.access = cv::kAccessNoRowEdit;
  EXPECT_FALSE(cv::IsWritableBaseTable(&t));
  EXPECT_FALSE(cv::IsObjectEditableTable(&t));
  EXPECT_TRUE(cv::IsMapObjectTable(&t));
  // Writable again, so that the refusals below come from the lock flags and not from the access
  // mode. The locks themselves stay set as they are added.
  t.access = cv::kAccessWritable;
  // User locks.
  t.noUserClose = 1;
  EXPECT_FALSE(cv::IsUserClosable(&t));
  t.noUserMap = 1;
  EXPECT_FALSE(cv::IsMappableTable(&t));
  EXPECT_FALSE(cv::IsObjectColumnTable(&t));
  t.noUserEdit = 1;
  EXPECT_FALSE(cv::IsWritableBaseTable(&t));
  t.noUserBrowse = 1;
  EXPECT_FALSE(cv::IsBrowsableTable(&t));
  // Internal tables are no map-object tables.
  t.internal = 1;
  EXPECT_FALSE(cv::IsMapObjectTable(&t));
  EXPECT_FALSE(cv::HasNumericColumn(&t));
}

// One table is walked through many shapes. Each step inherits the fields set before it, so
// reordering steps can change what a check proves.
TEST_F(TablePredicates, SpecialSeamlessJoinsAndLinks) {
  t.tableType = cv::kTableCosmetic;
  t.special = 1;
  EXPECT_TRUE(cv::IsSpecialTable(&t));
  EXPECT_FALSE(cv::IsRegularTable(&t));
  EXPECT_FALSE(cv::IsBaseTable(&t));
  t.tableType = cv::kTableSeamless;
  t.special = 0;
  EXPECT_TRUE(cv::IsRegularTable(&t));
  EXPECT_TRUE(cv::IsBaseTable(&t));
  EXPECT_FALSE(cv::IsNonSeamlessBaseTable(&t));
  EXPECT_FALSE(cv::IsWritableBaseTable(&t));
  EXPECT_TRUE(cv::IsBrowsableTable(&t));
  EXPECT_FALSE(cv::IsMapObjectTable(&t));
  t.tableType = cv::kTableOrdinary;
  t.storageClass = cv::kClassJoin;
  EXPECT_TRUE(cv::IsRegularTable(&t));
  EXPECT_FALSE(cv::IsBaseTable(&t));
  t.storageClass = cv::kClassView;
  EXPECT_FALSE(cv::IsRegularTable(&t));
  s.dbmsLinked = 1;
  EXPECT_TRUE(cv::IsDbmsLinkedTable(&t));
  EXPECT_TRUE(cv::IsDbmsLinkedWithoutEditStore(&t));
  EXPECT_TRUE(cv::IsDbmsTable(&t));
  EXPECT_TRUE(cv::IsRemoteLinkedTable(&s));
  // The link checks above ran on a view; the edit store checks run on a base table that is still
  // linked.
  t.storageClass = cv::kClassBase;
  int edits = 0;
  // The address of a local integer serves as a non-null store. It is set back to null further
  // down, before the web source checks.
  s.editStore = &edits;
  EXPECT_TRUE(cv::HasEditStore(&t));
  EXPECT_TRUE(cv::HasEditStoreFlagClear(&t));
  EXPECT_FALSE(cv::IsDbmsLinkedWithoutEditStore(&t));
  // The same linked table answered true before it had an edit store, so the store alone turns this
  // answer round.
  EXPECT_FALSE(cv::IsDbmsTable(&t));
  s.editFlag = 1;
  EXPECT_FALSE(cv::HasEditStoreFlagClear(&t));
  s.editStore = nullptr;
  s.dbmsLinked = 0;
  s.wfsLinked = 1;
  EXPECT_TRUE(cv::IsWfsTable(&t));
  EXPECT_TRUE(cv::IsCleanWfsTable(&t));
  EXPECT_FALSE(cv::IsWritableLocalBaseTable(&t));
  s.wfsLinked = 0;
  s.source.kind = cv::kSourceKindFme;
  EXPECT_TRUE(cv::IsFmeTable(&t));
  s.source.kind = cv::kSourceKindRemote;
  EXPECT_TRUE(cv::IsLiveDbmsTable(&t));
}

TEST_F(TablePredicates, RasterKindsAreMutuallyExclusive) {
  t.tableType = cv::kTableRaster;
  t.storageClass = cv::kClassClosed;
  static int description = 0;
  s.rasterInfo = &description;
  struct Kind {
    int kind;
    bool image, grid, wms;
  } kinds[] = {{0, true, false, false}, {1, false, true, false}, {2, false, false, true}};
  for (const Kind &k : kinds) {
    // Static so that the lambda, which captures nothing, can still name it. The initialiser runs
    // once only, hence the separate assignment on every pass.
    static int current = 0;
    current = k.kind;
    cv::TablePredicateHooks hooks;
    // Stands in for reading a raster description: it ignores the pointer it is given, reports the
    // current kind with a depth of 24, and returns 1. That is why the depth check below holds for
    // all three kinds.
    hooks.rasterFacts = [](const void *, cv::RasterDescriptionFacts *f) {
      f->kind = current;
      f->depth = 24;
      return 1;
    };
    cv::SetTablePredicateHooks(hooks);
    EXPECT_EQ(cv::IsImageRasterTable(&t), k.image) << k.kind;
    EXPECT_EQ(cv::IsGridTable(&t), k.grid) << k.kind;
    EXPECT_EQ(cv::IsWmsTable(&t), k.wms) << k.kind;
    EXPECT_EQ(cv::IsRasterOrGridTable(&t), k.image || k.grid) << k.kind;
    EXPECT_TRUE(cv::IsRasterTable(&t));
    EXPECT_TRUE(cv::IsRasterDepth24Table(&t));
    EXPECT_TRUE(cv::IsWritableOrRasterTable(&t));
    EXPECT_TRUE(cv::IsRegularTable(&t));
  }
  // The hooks are set without naming a table, so they would outlast this test. The checks in the
  // loop are EXPECTs, which do not return early, so a failed one still leads here.
  cv::SetTablePredicateHooks(cv::TablePredicateHooks{});
}

}  // namespace
