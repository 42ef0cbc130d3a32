// The table predicates: what a table allows, asked by menus, dialogs, table pickers and
// statement handlers before they offer or run an action.
#include "tables/rows/object_store.h"
#include "tables/open_tables.h"
#include "tables/table_hooks.h"
#include "tables/table_versions.h"

namespace cv {

bool NoSaveTableWasOpened();

namespace {

// Each hook is tested for null before it is called, so a predicate whose hook is not set falls
// back to a plainer answer instead of calling through null.
TablePredicateHooks g_hooks;

// Gives null for a null record as well as for one without members. Callers rely on this, since
// many of them fetch the member before they test the record itself.
const TableStorage *Member1(const TableRecord *t) {
  return t && t->memberCount > 0 ? t->members[0] : nullptr;
}

// False for a null record, so callers may dereference the record after this test in the same &&
// chain.
bool Base(const TableRecord *t) { return t && t->storageClass == kClassBase && !t->special; }

// Leaves the facts at their defaults when the table is not a raster, or when no storage or raster
// description is found. Callers therefore test IsRasterTable first, so that a default is not taken
// for the answer about another kind of table.
RasterDescriptionFacts Facts(const TableRecord *t) {
  RasterDescriptionFacts f;
  if (!t || t->tableType != kTableRaster) return f;
  const TableStorage *s = GetTableSourceRecord(t);
  if (!s) s = Member1(t);
  if (!s || !s->rasterInfo) return f;
  if (g_hooks.rasterFacts) {
    g_hooks.rasterFacts(s->rasterInfo, &f);
  } else {
    // Without the rasterFacts hook only the kind is filled in; depth, styles and grid flag keep
    // their defaults.
    f.kind = GetTableEngineHooks().rasterKind(s->rasterInfo);
  }
  return f;
}

// Dereferences the record unchecked: callers must have ruled out null first.
bool HasColumns(const TableRecord *t) { return t->columns != nullptr || t->columnCount > 0; }

// The order matters. An internal table is refused first; then, if no NoSave table was opened, the
// answer is true without reading any flag. An ordinary table with several sources is judged by
// those sources and its own noSave is not read: with two sources, the second having noSave 1, the
// result is false. Other tables answer by their own flag.
bool NoSaveClear(const TableRecord *t) {
  if (t->internal) return false;
  if (!NoSaveTableWasOpened()) return true;
  if (t->tableType == kTableOrdinary && t->sourceTableCount > 1) {
    // The second bound keeps the index inside the sourceTables array; null entries are passed
    // over.
    for (int i = 0; i < t->sourceTableCount && i < kMaxSourceTables; ++i)
      if (t->sourceTables[i] && t->sourceTables[i]->noSave) return false;
    return true;
  }
  return t->noSave == 0;
}

}  // namespace

void SetTablePredicateHooks(const TablePredicateHooks &hooks) { g_hooks = hooks; }
const TablePredicateHooks &GetTablePredicateHooks() { return g_hooks; }

int IsSpecialTable(const TableRecord *t) {
  return t && (t->tableType == kTableCosmetic || t->tableType == kTableLayout ||
               t->tableType == kTableThematic);
}

// Raster and seamless tables pass whatever their storage class. An ordinary table must be a base
// table or a join, so class kClassView gives 0.
int IsRegularTable(const TableRecord *t) {
  if (!t || t->special) return 0;
  if (t->tableType == kTableRaster || t->tableType == kTableSeamless) return 1;
  return t->tableType == kTableOrdinary &&
         (t->storageClass == kClassBase || t->storageClass == kClassJoin);
}

int IsMappableTable(const TableRecord *t) { return t && t->objectMember && !t->noUserMap; }
int IsBaseTable(const TableRecord *t) { return Base(t); }
int IsNonSeamlessBaseTable(const TableRecord *t) { return Base(t) && t->tableType != kTableSeamless; }

// Access must equal 0, so a table with only kAccessNoStructure set is refused too, unlike in
// IsObjectEditableTable.
int IsWritableBaseTable(const TableRecord *t) {
  return Base(t) && t->access == kAccessWritable && !t->noUserEdit &&
         t->tableType != kTableSeamless;
}

int IsRasterTable(const TableRecord *t) { return t && t->tableType == kTableRaster; }

// Kinds 0 (image) and 1 (grid) pass; kind 2, which IsWmsTable accepts, does not.
int IsRasterOrGridTable(const TableRecord *t) {
  if (!IsRasterTable(t)) return 0;
  int k = Facts(t).kind;
  return k == 0 || k == 1;
}

int IsImageRasterTable(const TableRecord *t) { return IsRasterTable(t) && Facts(t).kind == 0; }
int IsWmsTable(const TableRecord *t) { return IsRasterTable(t) && Facts(t).kind == 2; }
int IsGridTable(const TableRecord *t) { return IsRasterTable(t) && Facts(t).kind == 1; }

int IsPlainImageTable(const TableRecord *t) {
  return IsImageRasterTable(t) && t->access == kAccessWritable && !t->noUserEdit;
}

int IsPlainRasterOrGridTable(const TableRecord *t) {
  return IsRasterOrGridTable(t) && t->access == kAccessWritable && !t->noUserEdit;
}

// Not the negation of IsGridTableFlagSet: a table that is no grid gets 0 from both.
int IsGridTableFlagClear(const TableRecord *t) { return IsGridTable(t) && !Facts(t).gridFlag; }
int IsGridTableFlagSet(const TableRecord *t) { return IsGridTable(t) && Facts(t).gridFlag; }
int IsRasterDepth24Table(const TableRecord *t) { return IsRasterTable(t) && Facts(t).depth == 24; }
int HasRasterStyle4(const TableRecord *t) { return IsRasterTable(t) && Facts(t).style4; }
int HasRasterStyle8(const TableRecord *t) { return IsRasterTable(t) && Facts(t).style8 < 255; }

int IsMappableWritableBaseTable(const TableRecord *t) {
  return IsWritableBaseTable(t) && IsMappableTable(t);
}

int IsUserClosable(const TableRecord *t) { return t && !t->noUserClose; }

int IsDbmsLinkedTable(const TableRecord *t) {
  const TableStorage *s = Member1(t);
  return t && !t->special && (t->storageClass == kClassBase || t->storageClass == kClassView) && s &&
         s->dbmsLinked;
}

int IsLiveDbmsTable(const TableRecord *t) {
  const TableStorage *s = Member1(t);
  return t && !t->special && (t->storageClass == kClassBase || t->storageClass == kClassView) && s &&
         s->source.kind == kSourceKindRemote;
}

int IsWritableOrRasterTable(const TableRecord *t) {
  if (!t) return 0;
  const TableStorage *s = Member1(t);
  // A linked base table is decided here by a looser test: access 1 or 2 still passes and only 255
  // is refused, while an unlinked base table needs access 0 further down.
  if ((t->storageClass == kClassBase || t->storageClass == kClassView) && !t->special && s &&
      s->dbmsLinked && t->storageClass != kClassView)
    return t->access != kAccessReadOnly && !t->noUserEdit;
  if (!(t->tableType == kTableRaster || t->tableType == kTableSeamless ||
        (t->tableType == kTableOrdinary &&
         (t->storageClass == kClassBase || t->storageClass == kClassJoin))))
    return 0;
  if (t->special) return 0;
  if (Base(t) && t->access == kAccessWritable && !t->noUserEdit && t->tableType != kTableSeamless)
    return 1;
  // What remains passes only as a raster, whatever its access code or noUserEdit says.
  return t->tableType == kTableRaster;
}

int TableHasQueryDefinition(const TableRecord *t) { return t && t->query.text != nullptr; }

int IsSelectionInternal() {
  TableRecord *s = GetTableEngineHooks().selectionTable();
  return s && s->internal;
}

int HasMapObjects(const TableRecord *t) {
  if (!IsMappableTable(t)) return 0;
  const TableStorage *s = GetTableSourceRecord(t);
  if (!s) return 0;
  // Stored objects are counted first. Only when there are none is the edit store asked, and
  // without the hook pending objects do not count.
  if (GetStoreObjectCount(&s->objects) > 0) return 1;
  return s->editStore && g_hooks.editStoreHasObjects && g_hooks.editStoreHasObjects(s);
}

int IsVersionedDbmsTable(const TableRecord *t) {
  const TableStorage *s = Member1(t);
  if (!Base(t) || !s || !(s->dbmsLinked || s->source.kind == kSourceKindRemote)) return 0;
  return g_hooks.isVersionedLink ? g_hooks.isVersionedLink(s) : 0;
}

int IsShapefileBaseTable(const TableRecord *t) {
  const TableStorage *s = Member1(t);
  if (!t || t->hidden || !s) return 0;
  // The hook's answer is final; the source kind and its alternate format are looked at only when
  // no hook is set.
  if (g_hooks.isShapefileStorage) return g_hooks.isShapefileStorage(s);
  return s->source.kind == kSourceKindDbase && s->source.options.alternateFormat;
}

int IsRemoteLinkedTable(const TableStorage *s) { return s && (s->dbmsLinked || s->wfsLinked); }

int HasEditStore(const TableRecord *t) {
  const TableStorage *s = Member1(t);
  return Base(t) && s && s->editStore;
}

int IsWfsTable(const TableRecord *t) {
  const TableStorage *s = Member1(t);
  return Base(t) && s && s->wfsLinked;
}

int IsFmeTable(const TableRecord *t) {
  const TableStorage *s = Member1(t);
  return Base(t) && s && s->source.kind == kSourceKindFme;
}

int HasEditStoreFlagClear(const TableRecord *t) {
  const TableStorage *s = Member1(t);
  // HasEditStore must stay first: it succeeds only if the member exists, which allows the
  // dereference after it.
  return HasEditStore(t) && !s->editFlag;
}

int IsNotNoSave(const TableRecord *t) { return t && NoSaveClear(t); }

int IsMapObjectNotNoSave(const TableRecord *t) {
  return t && NoSaveClear(t) && HasColumns(t) && t->tableType != kTableRaster &&
         t->tableType != kTableSeamless;
}

int IsMapObjectTable(const TableRecord *t) {
  return t && HasColumns(t) && t->tableType != kTableRaster && t->tableType != kTableSeamless &&
         !t->internal;
}

// Tests bit 0 of the access code: access 2 passes, while 1 and 255 fail.
int IsObjectEditableTable(const TableRecord *t) {
  return IsMapObjectTable(t) && !(t->access & kAccessNoRowEdit) && !t->noUserEdit;
}

int HasNumericColumn(const TableRecord *t) {
  // The columns pointer is tested here because a positive columnCount alone does not prove that
  // the array exists.
  if (!t || t->internal || IsGridTable(t) || !t->columns) return 0;
  for (int i = 0; i < t->columnCount; ++i) {
    unsigned type = t->columns[i].type;
    if (type == kTagDecimal || type == kTagFloat || type == kTagSmallInt || type == kTagInteger ||
        type == kTagLargeInt)
      return 1;
  }
  return 0;
}

int IsBrowsableTable(const TableRecord *t) {
  if (!t) return 0;
  // A seamless table skips the column and internal tests, but noUserBrowse still rules it out.
  bool kind = t->tableType == kTableSeamless ||
              (HasColumns(t) && t->tableType != kTableRaster && !t->internal);
  return kind && !t->noUserBrowse;
}

int IsDbmsLinkedWithoutEditStore(const TableRecord *t) {
  const TableStorage *s = Member1(t);
  if (!t || t->special || !(t->storageClass == kClassBase || t->storageClass == kClassView) || !s ||
      !s->dbmsLinked)
    return 0;
  // An edit store disqualifies a base table only; a linked view passes either way.
  return t->storageClass == kClassBase ? s->editStore == nullptr : 1;
}

int IsWritableLocalBaseTable(const TableRecord *t) {
  const TableStorage *s = Member1(t);
  return IsWritableBaseTable(t) && s && !s->dbmsLinked && !s->wfsLinked;
}

// A table without an edit store is not held back, because HasEditStoreFlagClear gives 0 for it.
// Only an edit store whose editFlag is 0 turns a writable table down.
int IsWritableWithoutEditFlagClear(const TableRecord *t) {
  return IsWritableOrRasterTable(t) && !HasEditStoreFlagClear(t);
}

int IsPlainBaseDataTable(const TableRecord *t) {
  return Base(t) && HasColumns(t) && t->tableType != kTableRaster &&
         t->tableType != kTableSeamless && !t->internal;
}

// Either route suffices. A linked base table with an edit store fails the first, yet still passes
// if its source kind is remote. Unlike IsDbmsLinkedTable, this does not look at the special flag.
int IsDbmsTable(const TableRecord *t) {
  const TableStorage *s = Member1(t);
  if (!t || !s) return 0;
  bool linked = ((t->storageClass == kClassBase && !s->editStore) || t->storageClass == kClassView) &&
                s->dbmsLinked;
  bool live = (t->storageClass == kClassBase || t->storageClass == kClassView) &&
              s->source.kind == kSourceKindRemote;
  return linked || live;
}

int IsCleanWfsTable(const TableRecord *t) {
  const TableStorage *s = Member1(t);
  return Base(t) && s && s->wfsLinked && !s->editStore;
}

// Holds exactly when both IsMappableTable and IsMapObjectTable do; a change to either rule needs
// repeating here.
int IsObjectColumnTable(const TableRecord *t) {
  return t && t->objectMember && !t->noUserMap && HasColumns(t) && t->tableType != kTableRaster &&
         t->tableType != kTableSeamless && !t->internal;
}

}  // namespace cv
