// Table format versions: the version triple each feature needs, and the raises applied to
// a storage when a feature is first used.
#include "tables/table_versions.h"

#include "tables/rows/object_store.h"
#include "tables/sources/table_source.h"

namespace cv {

namespace {

// Lifts each of the three versions on its own and does not lower any. Raising {300, 300, 300} to
// {100, 300, 650} gives {300, 300, 650} and answers true because one number moved.
bool Raise(TableVersions *v, int table, int readEntire, int edit) {
  bool raised = false;
  if (v->table < table) { v->table = table; raised = true; }
  if (v->readEntire < readEntire) { v->readEntire = readEntire; raised = true; }
  if (v->edit < edit) { v->edit = edit; raised = true; }
  return raised;
}

// The class of a system beyond its projection type: what its parameters use that older
// files could not carry. 5: Z and M values; 4: a datum of its own given by ten values;
// 2: an affine transformation; 1: a datum given by its own numbers; 0: nothing.
int CoordSysClass(const CoordSys *cs) {
  const CoordSysParams &p = cs->params;
  // The tests run from the highest class down, so a system with several of these features is given
  // the strongest one. One with an affine transformation and datum 999 is class 2, not 1.
  if (p.supportMZ) return 5;
  if (cs->projectionType != 0 && p.datum.datumNumber == 9999) return 4;
  if (p.affineFlags & 1) return 2;
  if (cs->projectionType != 0 && p.datum.datumNumber == 999) return 1;
  return 0;
}

int NeedForCoordSys(const CoordSys *cs) {
  // A projection type listed here settles the need by itself; the parameters are looked at only
  // for the other types. A result of 0 means the system asks for no particular version.
  switch (cs->projectionType) {
    case 26: return 452;
    case 27: return 550;
    case 28: return 600;
    case 29:
    case 30: return 650;
    case 31: return 700;
    case 32: return 900;
    default: break;
  }
  switch (CoordSysClass(cs)) {
    case 1: return 550;
    case 2:
    case 3: return 600;
    case 4: return 700;
    case 5: return 800;
    default: return 0;
  }
}

bool g_noSaveOpened = false;

}  // namespace

int FieldListHasType(unsigned type, const FieldDef *fields, int count) {
  if (!fields) return 0;
  for (int i = 0; i < count; ++i)
    if (fields[i].type == type) return 1;
  return 0;
}

int StorageHasFieldType(unsigned type, const TableStorage *storage) {
  return storage ? FieldListHasType(type, storage->fields, storage->fieldCount) : 0;
}

int TableHasColumnType(unsigned type, const TableRecord *table) {
  if (!table || !table->columns) return 0;
  for (int i = 0; i < table->columnCount; ++i)
    if (table->columns[i].type == type) return 1;
  return 0;
}

TableVersions GetStorageVersions(const TableStorage *s) {
  return TableVersions{s->tableVersion, s->readEntireVersion, s->editVersion};
}

void SetStorageVersions(TableStorage *s, const TableVersions &v) {
  s->tableVersion = v.table;
  s->readEntireVersion = v.readEntire;
  s->editVersion = v.edit;
}

// Unlike the raises, this overwrites all three versions and can lower them.
void SetTableVersions(TableStorage *storage, int version) {
  if (!storage) return;
  storage->tableVersion = storage->readEntireVersion = storage->editVersion = version;
}

// Gives the highest edit version among the members, as a writer has to satisfy the most demanding
// one. A null table or one without members gives 0.
int GetTableEditVersion(const TableRecord *table) {
  int best = 0;
  if (!table) return 0;
  for (int i = 0; i < table->memberCount && i < kMaxTableMembers; ++i)
    if (table->members[i] && table->members[i]->editVersion > best)
      best = table->members[i]->editVersion;
  return best;
}

void RaiseVersionsFromMembers(TableStorage *storage, const TableRecord *table) {
  if (!storage || !table) return;
  // Each version becomes the maximum over the storage and the members separately, so the triple
  // may match no single one of them. A storage at {300, 300, 300} with members at {100, 300, 650}
  // and {450, 450, 450} ends at {450, 450, 650}.
  TableVersions v = GetStorageVersions(storage);
  for (int i = 0; i < table->memberCount && i < kMaxTableMembers; ++i) {
    const TableStorage *m = table->members[i];
    if (m) Raise(&v, m->tableVersion, m->readEntireVersion, m->editVersion);
  }
  SetStorageVersions(storage, v);
}

int RequiredTableVersion(const FieldDef *fields, int count, unsigned *type) {
  static const unsigned kNewer[] = {kTagTime, kTagDateTime, kTagLargeInt};
  for (unsigned t : kNewer) {
    if (FieldListHasType(t, fields, count)) {
      if (type) *type = t;
      return 900;
    }
  }
  if (type) *type = 0;
  return 100;
}

int RequiredTableVersionOfTable(const TableRecord *table, unsigned *type) {
  static const unsigned kNewer[] = {kTagTime, kTagDateTime, kTagLargeInt};
  for (unsigned t : kNewer) {
    if (TableHasColumnType(t, table)) {
      if (type) *type = t;
      return 900;
    }
  }
  if (type) *type = 0;
  return 100;
}

int VersionsForCoordSys(const TableVersions &in, TableVersions *out, const CoordSys *cs) {
  // Working on a copy lets a caller pass the same triple as input and output, as
  // RaiseVersionsForObject does. The output is written even when nothing was raised.
  TableVersions v = in;
  bool raised = false;
  if (cs) {
    int need = NeedForCoordSys(cs);
    if (need) raised = Raise(&v, need, need, need);
  }
  if (out) *out = v;
  return raised ? 1 : 0;
}

int RaiseVersionsForObject(const TableVersions &in, TableVersions *out, const ObjectRecord *object,
                           const TableStorage *storage) {
  TableVersions v = in;
  // Written at once, so the early returns below still leave the caller a valid triple, equal to
  // the input.
  if (out) *out = v;
  if (!object) return 0;
  if (v.table > 451 && v.edit >= 800) return 0;
  if (storage && HasObjectStore(&storage->objects) &&
      VersionsForCoordSys(v, &v, &storage->objects.header.coordSys)) {
    if (out) *out = v;
    return 1;
  }
  bool raised = false;
  int kind = 1;
  if (object->type == kObjMultipoint || object->type == kObjCollection) {
    GetObjectStorageKind(object, &kind, 0);
    // Kind 2 needs a lower edit version than the other kinds, 650 against 800. From {100, 100,
    // 100} a kind 2 object gives {100, 300, 650}, which the last step then lifts to {300, 300,
    // 650}.
    raised |= kind == 2 ? Raise(&v, 100, 300, 650) : Raise(&v, 100, 300, 800);
  }
  if (!(v.table >= 800 && v.edit >= 800)) {
    if (UsesPointPenWidth(object)) raised |= Raise(&v, 450, 450, 450);
    if (object->type == kObjPolyline || object->type == kObjRegion) {
      GetObjectStorageKind(object, &kind, 0);
      if (kind == 2) {
        raised |= Raise(&v, 100, 300, 450);
      } else if (kind == 3) {
        raised |= Raise(&v, 100, 300, 800);
      } else {
        // Size matters only below table version 300: an object with 70000 bytes of data needs a
        // raise at version 100 but none at 300.
        bool bigOld = v.table < 300 && object->u.poly.dataSize > 65000;
        bool sections = object->type == kObjPolyline && object->u.poly.sectionCount > 1;
        bool unordered = object->type == kObjRegion && !IsSectionStorageOrdered(object);
        if (bigOld || sections || unordered) raised |= Raise(&v, 100, 300, 300);
      }
    }
    if (object->type == kObjReserved11 || object->type == kObjReserved12)
      raised |= Raise(&v, 100, 300, 300);
  }
  // Once something was raised and the edit version is at least 300, the table version may not stay
  // below 300. A polyline with two sections, of neither kind 2 nor 3, takes {100, 100, 100} to
  // {100, 300, 300} and this makes it {300, 300, 300}.
  if (raised && v.edit >= 300) Raise(&v, 300, 300, 0);
  if (out) *out = v;
  return raised ? 1 : 0;
}

// The needs add up, and because a raise cannot lower a version their order does not affect the
// result. A storage at {300, 300, 300} with a DateTime field ends at {900, 900, 900}, or at {950,
// 950, 950} if the last WFS condition holds as well.
int VersionsForStorageLinks(const TableVersions &in, TableVersions *out,
                            const TableStorage *storage) {
  TableVersions v = in;
  bool raised = false;
  if (storage) {
    if (storage->wfsLinked && TableHasIndexedColumns(storage)) raised |= Raise(&v, 800, 800, 800);
    if (storage->wfsLinked && storage->wfsRuntime) raised |= Raise(&v, 950, 950, 950);
    if (RequiredTableVersion(storage->fields, storage->fieldCount, nullptr) == 900)
      raised |= Raise(&v, 900, 900, 900);
  }
  if (out) *out = v;
  return raised ? 1 : 0;
}

// Answers 1 when the object can go into the table, either because the versions suffice, because
// they were raised, or because the object was compacted to fit. A 0 means it cannot, and the
// storage's versions are then unchanged.
int RaiseTableVersionsForObject(int mode, ObjectRecord *object, TableStorage *storage) {
  if (!storage || !object) return 0;
  TableVersions now = GetStorageVersions(storage);
  TableVersions need;
  if (!RaiseVersionsForObject(now, &need, object, storage)) return 1;
  if (mode == 100 && need.edit > 100) {
    // Make the object fit the versions the table has instead.
    TableVersions cs = now;
    int csNeed = 0;
    if (HasObjectStore(&storage->objects)) {
      // Starting from zeros yields what the coordinate system needs by itself: 800 for one with Z
      // or M values, 0 for one without special needs. If that exceeds the storage's edit version,
      // no change to the object could help.
      VersionsForCoordSys(TableVersions{0, 0, 0}, &cs, &storage->objects.header.coordSys);
      csNeed = cs.edit;
    }
    if (csNeed > storage->editVersion) return 0;
    if ((object->type == kObjRegion || object->type == kObjPolyline) &&
        object->u.poly.dataSize > 65000)
      return 0;
    // Only a region with unordered sections can be made to fit, by compacting its nodes. For a
    // storage at {100, 100, 100} the versions stay there and the result of the compaction is the
    // answer; other objects are refused.
    if (object->type == kObjRegion && !IsSectionStorageOrdered(object)) {
      return CompactNodeStorage(object, nullptr) ? 1 : 0;
    }
    return 0;
  }
  SetStorageVersions(storage, need);
  return 1;
}

void NoteNoSaveTableOpened() { g_noSaveOpened = true; }
void ResetNoSaveTableOpened() { g_noSaveOpened = false; }
bool NoSaveTableWasOpened() { return g_noSaveOpened; }

}  // namespace cv
