// Sharing open tables: acquisitions that hold the members' sources and index files open
// while a table is used, the row count of each table shape, and the storage and
// coordinate system of the table's objects.
#include <cstdio>
#include <cstring>

#include "foundation/error_stack.h"
#include "tables/rows/object_store.h"
#include "tables/open_tables.h"
#include "tables/table_hooks.h"
#include "tables/sources/table_source.h"
#include "foundation/message_ids.h"

namespace cv {

namespace {

// Counts the uses of open tables and of the storages beneath them: a storage's source and index
// file are opened by its first use and let go by its last. An acquisition takes the members in
// order and gives back those already taken when one fails, so a successful acquisition needs
// exactly one release and a failed one needs none. The flag below is set while members are being
// taken and turns away an acquisition started from inside another. The remaining functions read
// the same records to find row counts, the storage that holds the objects and its coordinate
// system, or to change its datum.
bool g_acquiring = false;

void PostUnusable(const TableRecord *t) {
  PostError(4, kMsgTableUnusable, t->name[0] ? t->name : "Selection", nullptr);
}

// Undoes one member's use: the source, then the index file.
void ReleaseMember(TableStorage *s) {
  if (!s) return;
  if (s->useCount > 0) --s->useCount;
  if (s->useCount == 0) {
    ReleaseTableSource(&s->source);
    if (s->indexFile && s->indexFile->uses > 0) EndIndexFileUse(s->indexFile);
  }
}

// Only the first use opens the source and index file; later ones just count up, whatever their
// writeMode. The count is set after both are open, so a failed call leaves it at 0 and the source
// released.
int AcquireMember(TableStorage *s, int writeMode) {
  if (s->useCount > 0) {
    ++s->useCount;
    return 1;
  }
  int mode = (s->drilldown || writeMode) ? 2 : 1;
  if (!OpenTableSource(s, &s->source, mode)) return 0;
  if (s->indexFile && !BeginIndexFileUse(s->indexFile, 1)) {
    ReleaseTableSource(&s->source);
    return 0;
  }
  s->useCount = 1;
  return 1;
}

// Row map or join index uses come first, then the table's count, then the members. Each failure
// path has to undo exactly the steps before it and clear g_acquiring, or every later acquisition
// would be refused.
int AcquireTableCore(TableRecord *t, int writeMode) {
  if (!t) return 0;
  if (g_acquiring) return 0;
  if (t->unusable) {
    PostUnusable(t);
    return 0;
  }
  const TableEngineHooks &h = GetTableEngineHooks();
  // A view's row map is opened before the guard: bringing a live view up to date runs its
  // query, which takes the view's own tables into use. A live grouped view (a table of its
  // own rows with the query layer's state) is brought up to date the same way.
  const bool rowsOfQuery = t->storageClass == kClassView || (t->storageClass == kClassBase && t->viewState);
  if (t->useCount == 0 && rowsOfQuery && !h.openRowMap(t)) return 0;
  g_acquiring = true;
  if (t->useCount == 0) {
    if (t->storageClass == kClassJoin && t->joinState && !h.beginJoinIndexUses(t)) {
      g_acquiring = false;
      return 0;
    }
  }
  ++t->useCount;
  int acquired = 0;
  bool ok = true;
  for (int i = 0; i < t->memberCount && i < kMaxTableMembers; ++i) {
    TableStorage *s = t->members[i];
    if (!s) continue;
    if (!AcquireMember(s, writeMode)) {
      ok = false;
      break;
    }
    ++acquired;
    // Taking a member may mark the table unusable. That member is already counted in acquired, so
    // the undo below releases it too.
    if (t->unusable) {
      ok = false;
      break;
    }
  }
  if (!ok) {
    // A reason already posted by the failing step is kept; the general message is only for a
    // failure that posted none.
    if (!GetLastErrorCode()) PostUnusable(t);
    // Null members were skipped when taking and are skipped here without counting. With members A,
    // null, B, C and a failure at C, acquired is 2 and just A and B are released.
    for (int i = 0, n = 0; i < t->memberCount && n < acquired; ++i) {
      if (!t->members[i]) continue;
      ReleaseMember(t->members[i]);
      ++n;
    }
    --t->useCount;
    if (t->useCount == 0) {
      if (t->storageClass == kClassView) h.closeRowMap(t);
      if (t->storageClass == kClassJoin && t->joinState) h.endJoinIndexUses(t);
    }
    g_acquiring = false;
    return 0;
  }
  g_acquiring = false;
  return 1;
}

}  // namespace

int AcquireTable(TableRecord *table) { return AcquireTableCore(table, 0); }
int AcquireTableForWriting(TableRecord *table) { return AcquireTableCore(table, 1); }

namespace {

// Follows the source tables down from u; a table counts as built on itself. The depth limit ends
// the walk should the tables refer to each other in a circle.
bool IsBuiltOn(const TableRecord *u, const TableRecord *t, int depth) {
  if (u == t) return true;
  if (depth > 32) return false;
  for (int i = 0; i < u->sourceTableCount && i < kMaxSourceTables; ++i)
    if (u->sourceTables[i] && IsBuiltOn(u->sourceTables[i], t, depth + 1)) return true;
  return false;
}

}  // namespace

// Looks at scanCount, not useCount: a table that is merely acquired is not in use here. A scan of
// a query built on the table, at any level the walk reaches, counts as use of the table itself.
bool IsTableInUse(const TableRecord *t) {
  if (!t) return false;
  if (t->scanCount > 0) return true;
  for (int special = 0; special < 2; ++special)
    for (const TableRecord *u = FirstOpenTable(special); u; u = u->next)
      if (u->scanCount > 0 && IsBuiltOn(u, t, 0)) return true;
  return false;
}

// A call without a matching acquisition does nothing. Scan state, row map and join index uses last
// until the table's final release, while each member is released every time because its storage
// may be shared with other tables.
void ReleaseTable(TableRecord *t) {
  if (!t || t->useCount <= 0) return;
  for (int i = 0; i < t->memberCount && i < kMaxTableMembers; ++i) ReleaseMember(t->members[i]);
  --t->useCount;
  if (t->useCount == 0) {
    const TableEngineHooks &h = GetTableEngineHooks();
    h.resetScanState(t);
    if (t->storageClass == kClassView) h.closeRowMap(t);
    if (t->storageClass == kClassJoin && t->joinState) h.endJoinIndexUses(t);
  }
}

std::int32_t GetTableRowCount(const TableRecord *t) {
  if (!t) return 0;
  switch (t->storageClass) {
    case kClassBase:
    case kClassAllRows: {
      const TableStorage *s = t->memberCount > 0 ? t->members[0] : nullptr;
      // Appended rows are counted on top of the source's own: 100 rows in the source and 3
      // appended give 103.
      return s ? SourceRowCount(&s->source) + s->appendedRows : 0;
    }
    case kClassView:
      return t->viewRowCount;
    case kClassJoin: {
      // A join has as many rows as its last member, not its first.
      const TableStorage *s = t->memberCount > 0 ? t->members[t->memberCount - 1] : nullptr;
      return s ? SourceRowCount(&s->source) + s->appendedRows : 0;
    }
    default:
      return 0;
  }
}

TableStorage *GetTableSourceRecord(const TableRecord *t) {
  if (!t) return nullptr;
  if (t->tableType == kTableSeamless && t->seamlessState)
    return GetTableEngineHooks().seamlessCurrentStorage(t);
  // objectMember counts from 1, and 0 means the table has no objects, so member 1 is members[0].
  if (t->objectMember < 1 || t->objectMember > t->memberCount) return nullptr;
  return t->members[t->objectMember - 1];
}

int GetBaseTableCoordSys(const TableStorage *storage, CoordSys *cs) {
  if (!storage || !HasObjectStore(&storage->objects)) return 0;
  if (cs) *cs = storage->objects.header.coordSys;
  return 1;
}

int GetTableCoordSys(const TableRecord *table, CoordSys *cs) {
  return GetBaseTableCoordSys(GetTableSourceRecord(table), cs);
}

// Call after a storage gains objects (adding) or when it loses them, so that the tables using it
// point at the right member. Layers are told of a removal before any table's objectMember is
// cleared.
void UpdateObjectMembers(TableStorage *storage, int adding) {
  if (!storage) return;
  const TableEngineHooks &h = GetTableEngineHooks();
  if (!adding) TableEvents().removeStorageLayers.Notify(storage);
  for (int special = 0; special < 2; ++special) {
    for (TableRecord *t = FirstOpenTable(special); t; t = t->next) {
      if (t->special) continue;
      for (int i = 0; i < t->memberCount && i < kMaxTableMembers; ++i) {
        if (t->members[i] != storage) continue;
        // A table that already takes its objects from a member keeps that one.
        if (adding && t->objectMember == 0) t->objectMember = i + 1;
        if (!adding && t->objectMember == i + 1) t->objectMember = 0;
      }
    }
  }
  h.refreshMenus();
}

namespace {

// The checks of a datum change, and the change itself when apply is set: a statement
// checks every setting before it changes any.
int CheckOrSetTableDatum(const char *name, int datum, int apply) {
  TableRecord *t = nullptr;
  if (!FindOpenTable(name, nullptr, &t)) {
    PostTableNotOpen(kMsgTableNotOpen, name ? name : "");
    return 0;
  }
  if (t->access & kAccessNoStructure) {
    PostError(4, kMsgTableCannotChangeThisWay, t->name, nullptr);
    return 0;
  }
  if (t->tableType == kTableSeamless) {
    PostError(4, kMsgTableNotUsable, t->name, nullptr);
    return 0;
  }
  TableStorage *s = GetTableSourceRecord(t);
  if (!s) {
    PostError(4, kMsgTableHasNoStorage, t->name, nullptr);
    return 0;
  }
  if (s->objects.kind != kStoreMapFile || s->dbmsLinked) {
    PostError(4, kMsgTableNotUsable, t->name, nullptr);
    if (s->objects.kind == kStoreRemote || s->dbmsLinked)
      PostError(4, kMsgLinkedOrRemote, nullptr, nullptr);
    return 0;
  }
  // The header is read and changed only between this call and EndObjectStoreUse; a mere check asks
  // for the lower mode.
  if (!BeginObjectStoreUse(&s->objects, apply ? 2 : 1)) return 0;
  CoordSys &cs = s->objects.header.coordSys;
  // Both must hold: the coordinate system has a projection, and the number fits the datum already
  // there.
  const int ok = GetCoordSysProjection(&cs) != 0 && DatumNumberMatches(datum, &cs.params.datum);
  if (ok && apply) {
    cs.params.datum.datumNumber = static_cast<std::uint16_t>(datum);
    s->objects.header.headerChanged = 1;
  }
  EndObjectStoreUse(&s->objects);
  if (!ok) {
    char text[16];
    std::snprintf(text, sizeof text, "%d", datum);
    PostError(4, kMsgInvalidDatum, text, nullptr);
  }
  return ok;
}

}  // namespace

int CheckTableDatum(const char *name, int datum) { return CheckOrSetTableDatum(name, datum, 0); }

int SetTableDatum(const char *name, int datum) { return CheckOrSetTableDatum(name, datum, 1); }

}  // namespace cv
