// Table format versions and the table predicates.
//
// Each storage carries three versions: the table version (the format of the definition
// and data as a whole), the read-entire version (what a reader needs to read every part)
// and the edit version (what a writer needs to change it). A feature a table uses needs
// at least a certain triple; the versions are raised to it when the feature is first
// used, and the .TAB writer prints them.
//
// The predicates are the yes/no questions menus, dialogs and statement handlers ask of a
// table before they offer or run an action.
#pragma once

#include <cstdint>

#include "objects/object_record.h"
#include "tables/table_record.h"

namespace cv {

struct TableVersions {
  std::int32_t table;
  std::int32_t readEntire;
  std::int32_t edit;
};

int TableHasColumnType(unsigned type, const TableRecord *table);
int StorageHasFieldType(unsigned type, const TableStorage *storage);
int FieldListHasType(unsigned type, const FieldDef *fields, int count);

void SetTableVersions(TableStorage *storage, int version);
TableVersions GetStorageVersions(const TableStorage *storage);
void SetStorageVersions(TableStorage *storage, const TableVersions &versions);
int GetTableEditVersion(const TableRecord *table);
void RaiseVersionsFromMembers(TableStorage *storage, const TableRecord *table);
// 900 with a Time, DateTime or LargeInt column (the first found in that order is given
// in *type), else 100.
int RequiredTableVersion(const FieldDef *fields, int count, unsigned *type);
int RequiredTableVersionOfTable(const TableRecord *table, unsigned *type);
// Each answers 1 when it raised a version.
int VersionsForCoordSys(const TableVersions &in, TableVersions *out, const CoordSys *cs);
int RaiseVersionsForObject(const TableVersions &in, TableVersions *out, const ObjectRecord *object,
                           const TableStorage *storage);
int VersionsForStorageLinks(const TableVersions &in, TableVersions *out,
                            const TableStorage *storage);
// Mode 100 tries to make the object fit the current versions instead of raising them.
int RaiseTableVersionsForObject(int mode, ObjectRecord *object, TableStorage *storage);

// A table was opened with the NoSave clause (from then on the NoSave predicates look).
void NoteNoSaveTableOpened();
void ResetNoSaveTableOpened();

// ---- Predicates ----------------------------------------------------------------------------------
int IsRegularTable(const TableRecord *t);
int IsSpecialTable(const TableRecord *t);
int IsMappableTable(const TableRecord *t);
int IsBaseTable(const TableRecord *t);
int IsNonSeamlessBaseTable(const TableRecord *t);
int IsWritableBaseTable(const TableRecord *t);
int IsRasterOrGridTable(const TableRecord *t);
int IsRasterTable(const TableRecord *t);
int IsImageRasterTable(const TableRecord *t);
int IsPlainImageTable(const TableRecord *t);
int IsPlainRasterOrGridTable(const TableRecord *t);
int IsWmsTable(const TableRecord *t);
int IsGridTable(const TableRecord *t);
int IsGridTableFlagClear(const TableRecord *t);
int IsGridTableFlagSet(const TableRecord *t);
int IsRasterDepth24Table(const TableRecord *t);
int HasRasterStyle4(const TableRecord *t);
int HasRasterStyle8(const TableRecord *t);
int IsMappableWritableBaseTable(const TableRecord *t);
int IsUserClosable(const TableRecord *t);
int IsDbmsLinkedTable(const TableRecord *t);
int IsLiveDbmsTable(const TableRecord *t);
int IsWritableOrRasterTable(const TableRecord *t);
int TableHasQueryDefinition(const TableRecord *t);
int IsSelectionInternal();
int HasMapObjects(const TableRecord *t);
int IsVersionedDbmsTable(const TableRecord *t);
int IsShapefileBaseTable(const TableRecord *t);
int IsRemoteLinkedTable(const TableStorage *storage);
int HasEditStore(const TableRecord *t);
int IsWfsTable(const TableRecord *t);
int IsFmeTable(const TableRecord *t);
int HasEditStoreFlagClear(const TableRecord *t);
int IsNotNoSave(const TableRecord *t);
int IsMapObjectNotNoSave(const TableRecord *t);
int IsMapObjectTable(const TableRecord *t);
int IsObjectEditableTable(const TableRecord *t);
int HasNumericColumn(const TableRecord *t);
int IsBrowsableTable(const TableRecord *t);
int IsDbmsLinkedWithoutEditStore(const TableRecord *t);
int IsWritableLocalBaseTable(const TableRecord *t);
int IsWritableWithoutEditFlagClear(const TableRecord *t);
int IsPlainBaseDataTable(const TableRecord *t);
int IsDbmsTable(const TableRecord *t);
int IsCleanWfsTable(const TableRecord *t);
int IsObjectColumnTable(const TableRecord *t);

// What the raster predicates read of a raster description, and what the versioning
// predicate asks of a remote link; the raster and remote layers install them. Without
// them a raster counts as an image of depth 0 without styles, and no link is versioned.
struct RasterDescriptionFacts {
  int kind = -1;          // 0 image, 1 grid, 2 WMS
  int depth = 0;
  int gridFlag = 0;
  int style4 = 0;
  int style8 = 255;
};
struct TablePredicateHooks {
  int (*rasterFacts)(const void *rasterInfo, RasterDescriptionFacts *facts) = nullptr;
  int (*isVersionedLink)(const TableStorage *storage) = nullptr;
  int (*isShapefileStorage)(const TableStorage *storage) = nullptr;
  int (*editStoreHasObjects)(const TableStorage *storage) = nullptr;
};
void SetTablePredicateHooks(const TablePredicateHooks &hooks);
const TablePredicateHooks &GetTablePredicateHooks();

}  // namespace cv
