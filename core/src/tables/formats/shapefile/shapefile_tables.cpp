// Shapefile tables: the object build of a shapefile table that opened without objects,
// the shapefile keys of its metadata and the kind of objects a shapefile holds.
//
// The build writes into a map file made for the table (beside the .TAB with the
// persistent cache, a temporary file otherwise), record r of the shapefile as the object
// of row r. A record that cannot be read, a null shape and an empty shape leave their row
// without an object (counted as skipped); one shape record, one integer-point buffer and
// one object serve every row, so the build allocates only when a record is larger than
// any before it.
#include "tables/formats/shapefile/shapefile_tables.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/error_stack.h"
#include "foundation/file_kinds.h"
#include "foundation/mbstring.h"
#include "objects/object_record.h"
#include "tables/rows/object_session.h"
#include "tables/rows/object_store.h"
#include "tables/open_tables.h"
#include "foundation/paths.h"
#include "tables/formats/shapefile/shapefile.h"
#include "tables/table_hooks.h"
#include "foundation/vfile.h"
#include "foundation/message_ids.h"

namespace cv {

namespace {

ShapefileBuildCounts g_lastCounts{};

// The build of one table.
struct BuildContext {
  TableRecord *table = nullptr;
  TableStorage *storage = nullptr;
  CoordSys cs{};
  StyleSet styles{};
  Shapefile *file = nullptr;
  ObjectWriteSession write{};
  ShapeRecord record{};
  std::vector<IntPoint> points;
  std::vector<double> zOpen, mOpen;
  std::int32_t rows = 0;     // rows to visit
  std::int32_t next = 1;     // the next row
  ShapefileBuildCounts counts{};
  std::int32_t unread = 0;   // records that did not read (cut off or damaged)
  bool failed = false;
};

// The shapefile's path (".shp" forced) from the storage's data file.
bool ShapefilePathOf(const TableStorage *s, char *out) {
  if (!s || !s->source.file || VFileGetPath(s->source.file, out) < 0) return false;
  SetKindExtension(out, out, kKindShape);
  char found[kMaxPath];
  if (CheckFileAccess(out, 0) != 0 && FindPathIgnoringCase(out, found, kMaxPath))
    strcpyn(out, found, kMaxPath);
  return true;
}

// Converts the record's points from..from+count into the integer buffer.
const IntPoint *Convert(BuildContext *c, std::int32_t from, std::int32_t count) {
  if (c->points.size() < static_cast<std::size_t>(count)) c->points.resize(static_cast<std::size_t>(count));
  CoordsToIntPoints(c->record.points.data() + from, c->points.data(), &c->cs, count);
  return c->points.data();
}

// Builds the object of the current record into *handle (null for none).
bool BuildObject(BuildContext *c, ObjectHandle *handle) {
  const ShapeRecord &r = c->record;
  const int kind = ShapefileObjectKind(r.shapeType);
  if (kind == kObjNone) return true;
  ObjectRecord *o = nullptr;
  if (!NewObject(handle, &o, kind, 0)) return false;
  const bool hasZ = r.shapeType == kShapePointZ || r.shapeType == kShapeMultiPointZ ||
                    r.shapeType == kShapePolyLineZ || r.shapeType == kShapePolygonZ;
  const bool zm = c->cs.params.supportMZ != 0;
  o->hasZ = zm && hasZ ? 1 : 0;
  o->hasM = zm && r.hasM ? 1 : 0;
  switch (kind) {
    case kObjPoint: {
      const DblPoint at{r.x, r.y};
      IntPoint grid{};
      CoordsToIntPoints(&at, &grid, &c->cs, 1);
      const IntPoint *p = &grid;
      o->u.point.x = p->x;
      o->u.point.y = p->y;
      o->u.point.symbol = c->styles.symbol;
      o->u.point.z = r.z;
      o->u.point.m = r.m;
      SetIntRect(&o->mbr, p->x, p->y, p->x, p->y);
      return true;
    }
    case kObjMultipoint: {
      o->u.multipoint.symbol = c->styles.symbol;
      if (r.pointCount > 0 &&
          !AppendMultipointNodes(o, r.pointCount, Convert(c, 0, r.pointCount),
                                 o->hasZ ? r.zValues.data() : nullptr,
                                 o->hasM ? r.mValues.data() : nullptr))
        return false;
      break;
    }
    case kObjPolyline:
    case kObjRegion: {
      if (kind == kObjPolyline) {
        o->pen = c->styles.linePen;
      } else {
        o->pen = c->styles.borderPen;
        o->brush = c->styles.brush;
      }
      std::int32_t section = 0;
      for (std::int32_t i = 0; i < r.partCount; ++i) {
        const std::int32_t first = r.partStarts[i];
        std::int32_t n = r.partCounts[i];
        if (n <= 0) continue;
        const IntPoint *p = Convert(c, first, n);
        // A ring stored closed loses its repeated point once it is on the grid.
        if (kind == kObjRegion && n > 1 && p[0].x == p[n - 1].x && p[0].y == p[n - 1].y) --n;
        if (!InsertObjectNodes(o, section, 0, p, n, o->hasZ ? r.zValues.data() + first : nullptr,
                               o->hasM ? r.mValues.data() + first : nullptr))
          return false;
        ++section;
      }
      break;
    }
    default:
      break;
  }
  NormalizeObject(o, 1);
  return true;
}

// One time slice of the build: 1 while rows remain, 0 when done, -1 on failure.
int BuildStep(void *context) {
  auto *c = static_cast<BuildContext *>(context);
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  while (c->next <= c->rows) {
    const std::int32_t row = c->next++;
    ObjectHandle object = nullptr;
    bool stored = false;
    // A record that does not read leaves its row without an object: never the object
    // of the row before.
    if (ReadShape(c->file, row, &c->record)) {
      if (!BuildObject(c, &object)) {
        FreeObject(&object);
        c->failed = true;
        return -1;
      }
      if (object) {
        ObjectRecord *o = LockObject(object);
        if (o && !IsObjectEmpty(o)) {
          if (!WriteObject(&c->write, o, static_cast<std::uint32_t>(row))) {
            UnlockObject(object);
            FreeObject(&object);
            c->failed = true;
            return -1;
          }
          stored = true;
        }
        UnlockObject(object);
        FreeObject(&object);
      }
    } else {
      ++c->unread;
    }
    ++c->counts.processed;
    if (!stored) ++c->counts.skipped;
    if (std::chrono::steady_clock::now() >= end) break;
  }
  return c->next <= c->rows ? 1 : 0;
}

}  // namespace

int ShapefileObjectKind(std::int32_t type) {
  switch (type) {
    case kShapePoint: case kShapePointZ: case kShapePointM:
      return kObjPoint;
    case kShapePolyLine: case kShapePolyLineZ: case kShapePolyLineM:
      return kObjPolyline;
    case kShapePolygon: case kShapePolygonZ: case kShapePolygonM:
      return kObjRegion;
    case kShapeMultiPoint: case kShapeMultiPointZ: case kShapeMultiPointM:
      return kObjMultipoint;
    default:
      return kObjNone;
  }
}

namespace {

// A main file cut short opens all the same, its rows past the cut without objects; the
// user learns how many (a warning: the rest of the table is sound).
void TellMissingRecords(Shapefile *f, const char *path) {
  if (const std::int32_t walked = CountShapeRecordsWalked(f)) {
    char index[kMaxPath];
    strcpyn(index, path, sizeof index);
    SetKindExtension(index, index, kKindShapeIndex);
    PostError(kSeverityWarning, kMsgShapefileIndexShort, index, std::to_string(walked).c_str());
  }
  const std::int32_t missing = CountShapeRecordsMissing(f);
  if (missing <= 0) return;
  char counts[64];
  std::snprintf(counts, sizeof counts, "%d of its %d", static_cast<int>(missing),
                static_cast<int>(GetShapeRecordCount(f)));
  PostError(kSeverityWarning, kMsgShapefileRecordsMissing, path, counts);
}

}  // namespace

int OpenShapefileReader(const char *path, std::uint8_t *kind) {
  Shapefile *f = OpenShapefile(path);
  if (!f) {
    PostError(4, kMsgShapefileUnusable, path, nullptr);
    return 0;
  }
  // Multipatch records are surfaces that no map object holds: the table registers with its
  // rows and no objects, and the user is told why.
  if (GetShapeType(f) == kShapeMultiPatch) PostError(kSeverityWarning, kMsgShapefileMultipatch, path, nullptr);
  TellMissingRecords(f, path);
  if (kind) *kind = static_cast<std::uint8_t>(ShapefileObjectKind(GetShapeType(f)));
  CloseShapefile(f);
  return 1;
}

int ShapefileHasZM(const char *path) {
  Shapefile *f = OpenShapefile(path);
  if (!f) {
    PostError(4, kMsgShapefileUnusable, path, nullptr);
    return 0;
  }
  const int zm = ShapeTypeHasZM(GetShapeType(f)) ? 1 : 0;
  CloseShapefile(f);
  return zm;
}

int WriteShapefileMetadata(MetadataNode *tree, const DefinitionDefaults *d) {
  if (!tree) return 0;
  if (IsMetadataEmpty(tree)) SetMetadataKeyPath(tree, "\\IsReadOnly", "FALSE");
  SetMetadataKeyPath(tree, "\\Shapefile\\PersistentCache", d && d->persistentCache ? "TRUE" : "FALSE");
  if (!d) return 1;
  if (d->coordSysSet) WriteMetadataCoordSys(tree, &d->coordSys);
  if (d->styleFlags) WriteDefaultStylesMetadata(tree, &d->styles, d->styleFlags);
  return 1;
}

int IsShapefilePersistentCache(const MetadataNode *tree) {
  if (!tree || IsMetadataEmpty(tree)) return 0;
  char value[64];
  if (GetMetadataValue(tree, "\\Shapefile\\PersistentCache", value, sizeof value) <= 0) return 0;
  if (!*value) return 0;
  return StringsEqualNoCase(value, "FALSE") ? 0 : 1;
}

ShapefileBuildCounts LastShapefileBuildCounts() { return g_lastCounts; }

int OpenShapefileTable(TableRecord *table, const DefinitionDefaults *d) {
  g_lastCounts = {};
  if (!table || !d) return 0;
  // The one base member (the storage record of a table without objects yet).
  TableStorage *s = table->memberCount == 1 ? table->members[0] : nullptr;
  char path[kMaxPath];
  if (!s || HasObjectStore(&s->objects) || !ShapefilePathOf(s, path)) return 0;
  const std::uint8_t access = table->access;
  table->access = kAccessNoRowEdit;
  auto *c = new BuildContext;
  c->table = table;
  c->storage = s;
  c->styles = d->styles;
  c->file = OpenShapefile(path);
  if (!c->file) {
    PostError(4, kMsgShapefileUnusable, path, nullptr);
    delete c;
    return 0;
  }
  TellMissingRecords(c->file, path);
  const bool multipatch = GetShapeType(c->file) == kShapeMultiPatch;
  // A multipatch table's rows open without objects, the user told why.
  if (multipatch) PostError(kSeverityWarning, kMsgShapefileMultipatch, path, nullptr);
  if (d->coordSysSet) c->cs = d->coordSys;
  else if (!ReadShapefileCoordSys(path, &c->cs)) SetDefaultLongLat(&c->cs);
  if (ShapeTypeHasZM(GetShapeType(c->file))) c->cs.params.supportMZ = 1;
  // The map file: kept beside the .TAB with the persistent cache, else temporary.
  char temp[kMaxPath] = "";
  const bool persistent = d->persistentCache != 0;
  if (!persistent && !MakeTempFileNameExt(temp, nullptr, ".MAP")) temp[0] = 0;
  bool ok = (persistent || temp[0]) &&
            InitObjectStore(&s->objects, kStoreMapFile, s, &c->cs, persistent ? 0 : 1, 1,
                            persistent ? nullptr : temp);
  if (!ok && temp[0]) RemoveFile(temp);
  if (ok) {
    table->objectMember = 1;
    ok = AcquireTable(table) != 0;
    if (ok) {
      ObjectStore *store = &s->objects;
      if (!BeginObjectStoreUse(store, 2)) {
        ok = false;
      } else {
        if (!BeginObjectWrite(&c->write, store)) {
          ok = false;
        } else {
          const std::int32_t rowCount = GetTableRowCount(table);
          const std::int32_t records = GetShapeRecordCount(c->file);
          c->rows = rowCount < records ? rowCount : records;
          const int done = GetTableEngineHooks().runProgress(kResShapefileCaption, table->name, BuildStep, c);
          if (!done || c->failed) ok = false;
          EndObjectWrite(&c->write);
        }
        if (!EndObjectStoreUse(store)) ok = false;
      }
      ReleaseTable(table);
    }
  }
  // Records inside the file that do not read (counts of parts or points that do not fit
  // the record, a shape of another type) are named, as the records cut off are above.
  const std::int32_t damaged = multipatch ? 0 : c->unread - CountShapeRecordsMissing(c->file);
  if (ok && damaged > 0) {
    char counts[64];
    std::snprintf(counts, sizeof counts, "%d of its %d", static_cast<int>(damaged),
                  static_cast<int>(GetShapeRecordCount(c->file)));
    PostError(kSeverityWarning, kMsgShapefileRecordsDamaged, path, counts);
  }
  g_lastCounts = c->counts;
  CloseShapefile(c->file);
  delete c;
  table->access = ok ? static_cast<std::uint8_t>(kAccessReadOnly) : access;
  return ok ? 1 : 0;
}

namespace {

int LoadShapefileObjects(TableRecord *table, void *state) {
  return OpenShapefileTable(table, static_cast<const DefinitionDefaults *>(state));
}

void WriteShapefileKeys(MetadataNode *tree, void *state) {
  WriteShapefileMetadata(tree, static_cast<const DefinitionDefaults *>(state));
}

}  // namespace

void InstallShapefileTables() {
  SetForeignObjectsLoader(kForeignShapefile, LoadShapefileObjects);
  TabMetadataWriters w = GetTabMetadataWriters();
  w.shapefile = WriteShapefileKeys;
  SetTabMetadataWriters(w);
}

}  // namespace cv
