// The objects of live server tables (object store kind 4). A table the server's map
// catalog describes gets a remote store: its coordinate system, bounds and default styles
// come from the catalog row, and its objects from the rows themselves, made from the
// geometry the table keeps (a PostGIS geometry column, an object blob column, X and Y
// columns). A search reads the rows of its rectangle with the server's own spatial
// condition, so the server's index chooses them and only they cross the connection; the
// objects of the rectangle asked last are kept, so a map redrawn over the same view reads
// nothing again. A row's object is read with those of the rows numbered after it.
#include "servers/spatial/live_objects.h"

#include <cstring>
#include <map>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "coordsys/coordsys.h"
#include "foundation/error_stack.h"
#include "tables/map_file/map_file.h"
#include "objects/object_record.h"
#include "tables/rows/object_session.h"
#include "tables/rows/object_store.h"
#include "tables/open_tables.h"
#include "servers/server_layer.h"
#include "foundation/message_ids.h"
#include "servers/live_remote_source.h"
#include "servers/live_table_sql.h"
#include "servers/spatial/linked_objects.h"
#include "servers/oracle/annotation_text_object.h"
#include "servers/oracle/oracle_relational_layers.h"
#include "servers/oracle/oracle_spatial.h"
#include "servers/oracle/sdo_geometry.h"
#include "servers/server_parameters.h"
#include "servers/spatial/linked_objects.h"
#include "servers/oracle/sdo_relational_layer.h"
#include "servers/oracle/sdo_relational_objects.h"
#include "servers/spatial/map_catalog.h"
#include "servers/spatial/object_blob.h"
#include "servers/spatial/server_geometry.h"
#include "servers/spatial/spatial_conditions.h"
#include "servers/spatial/spatial_query_rewrite.h"
#include "servers/spatial/server_table_texts.h"
#include "tables/edits/edit_store.h"
#include "render/style_clause.h"
#include "foundation/value.h"

namespace cv {

namespace {

// Rows whose objects are read with the row asked for.
constexpr std::int32_t kObjectRowBlock = 50;
// Objects of single rows kept beyond the rectangle's.
constexpr std::size_t kRowObjectsKept = 5000;

struct ObjectList {
  std::vector<std::pair<std::int32_t, ObjectHandle>> objects;  // in key order
  bool partial = false;  // rows whose geometry no object holds were left out (a map's read)
  ~ObjectList() {
    for (auto &entry : objects) FreeObject(&entry.second);
  }
};

struct SessionRead {
  std::shared_ptr<ObjectList> list;
  std::size_t next = 0;
};

struct RemoteObjects : ServerObjects {
  int objectMask = 0;  // the catalog's kinds of objects
  std::uint32_t generation = 0;
  // The rectangle asked last (whole: every row) and its objects.
  bool haveList = false, listWhole = false;
  IntRect listRect{0, 0, 0, 0};
  std::shared_ptr<ObjectList> list;
  std::map<std::int32_t, ObjectHandle> rows;  // objects of single rows
  std::map<const ObjectReadSession *, SessionRead> sessions;
  bool toldLeftOut = false;  // a map was told of the rows it leaves out, since the last change

  ~RemoteObjects() { DropRows(); }
  void DropRows() {
    for (auto &entry : rows) FreeObject(&entry.second);
    rows.clear();
  }
};

RemoteObjects *Objects(const ObjectStore *store) {
  return store && store->kind == kStoreRemote ? static_cast<RemoteObjects *>(store->secondary) : nullptr;
}

// What was read before a save or refresh of the table is stale.
void CheckGeneration(RemoteObjects *r, TableStorage *owner) {
  const std::uint32_t now = LiveGeneration(owner);
  if (now == r->generation) return;
  r->generation = now;
  r->haveList = false;
  r->list.reset();
  r->DropRows();
  r->toldLeftOut = false;
}

// The object of a fetched row from its geometry columns, starting at result column
// `first`; *out stays null for a row without one.
bool MakeRowObject(const ServerObjects *r, DbmsConnection *c, ServerStatement *st, int first, ObjectHandle *out) {
  *out = nullptr;
  switch (r->geometry.storage) {
    case kLiveGeometryPostgis:
    case kLiveGeometryBlob: {
      const ResultColumn &col = st->columns[first - 1];
      if (col.length == -1) return true;
      if (col.length == -2) {
        PostError(4, kMsgLiveGeometryCut, nullptr, nullptr);
        return false;
      }
      if (r->geometry.storage == kLiveGeometryPostgis) {
        const std::string hex(col.data, static_cast<std::size_t>(col.length));
        return HexWkbToObject(hex.c_str(), &r->cs, &r->styles, out, 0) != 0;
      }
      return BlobToObject(reinterpret_cast<const std::uint8_t *>(col.data), static_cast<std::size_t>(col.length),
                          &r->styles, &r->cs, out, 1) != 0;
    }
    case kLiveGeometryAnnotation: {
      const ResultColumn &col = st->columns[first - 1];
      if (col.length == -1) return true;
      if (col.length == -2) {
        PostError(4, kMsgLiveGeometryCut, nullptr, nullptr);
        return false;
      }
      AnnotationElement element;
      bool isNull = false;
      if (!ParseAnnotationText(std::string(col.data, static_cast<std::size_t>(col.length)), &element, &isNull))
        return isNull;
      return MakeAnnotationTextObject(r->annotation, element, &r->cs, out) != 0;
    }
    case kLiveGeometrySdo: {
      const ResultColumn &col = st->columns[first - 1];
      if (col.length == -1) return true;
      if (col.type != kServerTypeSdoGeometry && col.type != kServerTypeNamedObject) {
        PostError(4, kMsgSdoDamaged, "a geometry column that holds no SDO_GEOMETRY", nullptr);
        return false;
      }
      SdoGeometry record{};
      std::memcpy(&record, col.data, sizeof record);
      record.dimensions = r->geometry.dimensions;
      return SdoGeometryToObject(&record, &r->styles, &r->cs, out, nullptr) != 0;
    }
    case kLiveGeometryXY:
    case kLiveGeometryXYKey: {
      DblPoint p{0, 0};
      bool nullX = false, nullY = false;
      if (!GetFetchedColumnDouble(c, st, first, &p.x, &nullX) ||
          !GetFetchedColumnDouble(c, st, first + 1, &p.y, &nullY))
        return false;
      if (nullX || nullY) return true;
      IntPoint at{0, 0};
      CoordsToIntPoints(&p, &at, &r->cs, 1);
      ObjectRecord *o = nullptr;
      if (!NewObject(out, &o, kObjPoint, 0)) return false;
      if (!SetPointObject(o, &at, &r->styles.symbol)) {
        FreeObject(out);
        return false;
      }
      return true;
    }
    default:
      return true;
  }
}

struct Collect {
  const RemoteObjects *r;
  std::vector<std::pair<std::int32_t, ObjectHandle>> *into;
  // A map window's read passes over a row whose object cannot be made (its reason taken
  // off the error stack and kept here), so that one row does not stop the whole map.
  bool passOver = false;
  int passedOver = 0;
  std::string firstReason;
};

bool CollectObject(std::int32_t row, ObjectHandle h, void *context) {
  auto *k = static_cast<Collect *>(context);
  h->rowId = static_cast<std::uint32_t>(row);
  k->into->emplace_back(row, h);
  return true;
}

// The objects of the rows meeting a condition ("" every row), those meeting `rect` (null:
// all) collected.
bool CollectObjects(const RemoteObjects *r, TableStorage *owner, const std::string &condition, const IntRect *rect,
                    Collect *k);

bool CollectRow(std::int32_t row, DbmsConnection *c, ServerStatement *st, void *context) {
  auto *k = static_cast<Collect *>(context);
  ObjectHandle h = nullptr;
  SavedErrors saved{};
  if (k->passOver) SaveErrors(&saved);
  const std::uint16_t stored = GetErrorStack() ? GetErrorStack()->postCount : 0;
  if (!MakeRowObject(k->r, c, st, 2, &h)) {
    FreeObject(&h);
    if (!k->passOver) return false;
    if (k->firstReason.empty()) {
      const ErrorStack *stack = GetErrorStack();
      if (stack && stack->postCount > stored) k->firstReason = FormatErrorEntry(&stack->entries[stored]);
    }
    RestoreErrors(&saved);
    ++k->passedOver;
    return true;
  }
  if (!h) return true;
  if (h->type == kObjNone) {
    FreeObject(&h);
    return true;
  }
  h->rowId = static_cast<std::uint32_t>(row);
  k->into->emplace_back(row, h);
  return true;
}

// The objects of a rectangle of the grid (whole: every row). A map window's read
// (forMap) leaves out the rows whose object cannot be made and tells so once; every other
// reader fails on them, and never takes a list that left rows out.
std::shared_ptr<ObjectList> RectangleObjects(RemoteObjects *r, TableStorage *owner, const IntRect *rect,
                                             bool forMap) {
  CheckGeneration(r, owner);
  const bool whole = rect == nullptr;
  if (r->haveList && r->listWhole == whole && (forMap || !r->list->partial) &&
      (whole || std::memcmp(&r->listRect, rect, sizeof *rect) == 0))
    return r->list;
  std::string condition;
  if (!whole) {
    DblRect d{0, 0, 0, 0};
    IntRectToCoords(rect, &d, &r->cs);
    condition = LiveRectangleCondition(r->geometry, d);
  }
  auto list = std::make_shared<ObjectList>();
  Collect k{r, &list->objects, false, 0, {}};
  k.passOver = forMap;
  if (!CollectObjects(r, owner, condition, rect, &k)) return nullptr;
  list->partial = k.passedOver > 0;
  if (list->partial && !r->toldLeftOut) {
    r->toldLeftOut = true;
    PostError(kSeverityWarning, kMsgMapLeavesOutRows, owner ? owner->name : "", k.firstReason.c_str());
  }
  r->haveList = true;
  r->listWhole = whole;
  if (rect) r->listRect = *rect;
  r->list = list;
  return list;
}

bool CollectObjects(const RemoteObjects *r, TableStorage *owner, const std::string &condition, const IntRect *rect,
                    Collect *k) {
  // The rows of a relational layer's object are read by a query of their own and tested
  // against the rectangle here: the server has no spatial condition for them.
  if (r->geometry.storage == kLiveGeometrySdoRelational)
    return ReadSdoRelationalObjects(owner, r->sdo, r->cs, r->styles, condition, rect, CollectObject, k);
  return ForEachLiveRowWhere(owner, condition, LiveGeometryItems(r->geometry), CollectRow, k);
}

// A copy of a kept object into the caller's record; 0 when the filter refuses it.
int CopyOut(const ObjectRecord *stored, MapRectFilter filter, void *context, ObjectRecord *out) {
  if (filter && !filter(&stored->mbr, 1, context)) return 0;
  ReleaseObjectParts(out);
  std::memset(out, 0, sizeof *out);
  if (!CopyObject(stored, out)) {
    ReleaseObjectParts(out);
    std::memset(out, 0, sizeof *out);
    return 0;
  }
  out->rowId = stored->rowId;
  return out->type != kObjNone;
}

// ---- The members of object store kind 4 ---------------------------------------------------

// A remote store stands only behind a live table that the map catalog describes: any
// other making or opening of one says it is not available.
int RemoteNotAvailable(const ObjectStore *store) {
  PostError(4, kMsgTableKindNotAvailable, store && store->owner ? store->owner->name : "", "remote objects");
  return 0;
}

int RemoteInit(ObjectStore *store, const CoordSys *) { return RemoteNotAvailable(store); }

// The state of the store being opened, handed over by OpenObjects.
RemoteObjects *g_opening = nullptr;

int RemoteOpen(ObjectStore *store) {
  store->secondary = g_opening;
  g_opening = nullptr;
  return store->secondary ? 1 : RemoteNotAvailable(store);
}

void RemoteFree(ObjectStore *store) {
  delete Objects(store);
  store->secondary = nullptr;
}

int RemoteBeginUse(ObjectStore *, int, int *changed) {
  if (changed) *changed = 0;
  return 1;
}

int RemoteEndUse(ObjectStore *) { return 1; }

int RemoteReadNext(ObjectReadSession *session, int, ObjectRecord *object) {
  RemoteObjects *r = Objects(session->store);
  if (!r) return 0;
  auto it = r->sessions.find(session);
  if (it == r->sessions.end()) {
    const bool forMap = ReadingForMapDrawing();
    std::shared_ptr<ObjectList> list =
        RectangleObjects(r, session->store->owner, session->search ? &session->search->rect : nullptr, forMap);
    if (!list) return 0;
    it = r->sessions.emplace(session, SessionRead{list, 0}).first;
  }
  SessionRead &read = it->second;
  while (read.next < read.list->objects.size()) {
    const ObjectRecord *o = read.list->objects[read.next++].second;
    if (CopyOut(o, session->filter, session->filterContext, object)) return 1;
  }
  return 0;
}

int RemoteReadRow(ObjectReadSession *session, std::uint32_t row, int, ObjectRecord *object) {
  RemoteObjects *r = Objects(session->store);
  TableStorage *owner = session->store->owner;
  if (!r) return 0;
  CheckGeneration(r, owner);
  const auto at = static_cast<std::int32_t>(row);
  auto found = r->rows.find(at);
  if (found == r->rows.end() && r->list) {
    for (const auto &entry : r->list->objects)
      if (entry.first == at) return CopyOut(entry.second, session->filter, session->filterContext, object);
  }
  if (found == r->rows.end()) {
    std::int32_t last = 0;
    const std::string condition = LiveRowsCondition(owner, at, kObjectRowBlock, &last);
    if (condition.empty()) return 0;
    if (r->rows.size() > kRowObjectsKept) r->DropRows();
    std::vector<std::pair<std::int32_t, ObjectHandle>> read;
    Collect k{r, &read, false, 0, {}};
    const bool ok = CollectObjects(r, owner, condition, nullptr, &k);
    for (auto &entry : read) {
      auto slot = r->rows.find(entry.first);
      if (slot != r->rows.end()) FreeObject(&slot->second);
      r->rows[entry.first] = entry.second;
    }
    if (!ok) return 0;
    // Rows of the block without an object are known to have none.
    for (std::int32_t k2 = at; k2 <= last; ++k2) r->rows.emplace(k2, nullptr);
    found = r->rows.find(at);
    if (found == r->rows.end()) return 0;
  }
  return found->second ? CopyOut(found->second, session->filter, session->filterContext, object) : 0;
}

void RemoteEndRead(ObjectReadSession *session) {
  if (RemoteObjects *r = Objects(session->store)) r->sessions.erase(session);
}

// The SRID of a PostGIS column: the one its type names (geometry(Point, 4326)), else the
// one a check constraint of the table's own holds (the older form, "st_srid(geom) = 4326").
// The table is the one the server finds by that name (with its schema when one is given,
// else on the search path). Not read from the server's geometry_columns view: that view
// decompiles every constraint of the database, and a table another session drops meanwhile
// fails the query ("cache lookup failed for index ..."), which failed the opening of a
// table that had nothing to do with the one dropped.
bool ColumnSrid(DbmsConnection *c, const std::string &owner, const std::string &table, const std::string &column,
                int *srid) {
  const std::string qualified =
      (owner.empty() ? std::string() : QuoteNameWith("\"", owner) + ".") + QuoteNameWith("\"", table);
  const std::string sql =
      "SELECT COALESCE(NULLIF(postgis_typmod_srid(a.atttypmod), 0), (SELECT replace(replace(split_part("
      "pg_catalog.pg_get_constraintdef(k.oid), ' = ', 2), ')', ''), '(', '')::integer FROM pg_catalog.pg_constraint k "
      "WHERE k.conrelid = a.attrelid AND k.contype = 'c' AND a.attnum = ANY (k.conkey) AND "
      "pg_catalog.pg_get_constraintdef(k.oid) ILIKE '%srid(% = %' LIMIT 1), 0) FROM pg_catalog.pg_attribute a "
      "WHERE a.attrelid = pg_catalog.to_regclass(" + QuoteSqlText(c, qualified) + ") AND a.attname = " +
      QuoteSqlText(c, column) + " AND NOT a.attisdropped";
  ServerStatement *st = ServerExecuteFew(c, sql);
  if (!st) return false;
  *srid = 0;
  if (ServerFetch(c, st, -1) && !IsStatementAtEnd(st)) {
    double v = 0;
    bool isNull = false;
    if (GetFetchedColumnDouble(c, st, 1, &v, &isNull) && !isNull) *srid = static_cast<int>(v);
  }
  ServerCloseStatement(c, st);
  return true;
}

bool OpenObjects(TableStorage *storage, DbmsConnection *c, const std::string &query, const LinkedObjects *described) {
  std::string owner, table;
  if (!QueryServerTable(query, &owner, &table)) return true;
  MapCatalogEntry entry;
  auto r = std::make_unique<RemoteObjects>();
  bool mappable = false;
  // The objects the opening's column query read (of the same table) are not read again.
  if (described && described->owner == owner && described->table == table) {
    static_cast<ServerObjects &>(*r) = described->objects;
    entry = described->entry;
    mappable = described->mappable;
  } else if (!DescribeServerObjects(c, owner, table, r.get(), &entry, &mappable)) {
    return false;
  }
  if (!mappable) return true;
  r->objectMask = entry.objectMask;
  r->generation = LiveGeneration(storage);
  ObjectStore *store = &storage->objects;
  // OpenObjectStore clears the record first: the state goes in through the kind's open.
  RemoteObjects *state = r.release();
  g_opening = state;
  const int opened = OpenObjectStore(store, kStoreRemote, storage, 0, nullptr);
  if (g_opening) {  // the store failed before it took the state
    delete g_opening;
    g_opening = nullptr;
  }
  if (!opened) return false;
  store->header.coordSys = state->cs;
  IntRect bounds{0, 0, 0, 0};
  CoordsToIntRect(&entry.extents, &bounds, &state->cs);
  NormalizeIntRect(&bounds);
  store->header.bounds = bounds;
  store->header.extent = bounds;
  const int mask = entry.objectMask;
  store->header.pointCount = (mask & 1) || (mask & 8) || !mask ? 1 : 0;
  store->header.lineCount = (mask & 2) || (mask & 8) || !mask ? 1 : 0;
  store->header.closedCount = (mask & 4) || (mask & 8) || !mask ? 1 : 0;
  store->header.otherCount = (mask & 16) ? 1 : 0;
  store->header.headerChanged = 0;
  return true;
}

}  // namespace

bool DescribeServerObjects(DbmsConnection *c, const std::string &owner, const std::string &table, ServerObjects *out,
                           MapCatalogEntry *entry, bool *mappable) {
  *mappable = false;
  if (!ReadMapCatalogEntry(c, owner, table, entry) || !entry->valid) return true;  // not mappable
  if (!DescribeLiveGeometry(c, *entry, &out->geometry)) return false;
  if (out->geometry.storage == kLiveGeometryNone) return true;
  if (out->geometry.storage == kLiveGeometryPostgis &&
      !ColumnSrid(c, owner, table, entry->spatialColumn, &out->geometry.srid))
    return false;
  if (out->geometry.storage == kLiveGeometrySdo) {
    // The layer's SRID goes with every value written, its dimensions read the old form.
    OracleLayer layer;
    layer.owner = owner;
    layer.table = table;
    layer.column = entry->spatialColumn;
    ProbeOracleLayer(c, &layer);
    out->geometry.srid = layer.sridNull ? -1 : layer.srid;
    out->geometry.dimensions = layer.dimensions >= 2 && layer.dimensions <= 4 ? layer.dimensions : 2;
  }
  if (out->geometry.storage == kLiveGeometryAnnotation) {
    // Texts are made with the layer's base scale and default text and attributes; a layer
    // without them has no objects to make.
    const int before = GetErrorCode();
    if (!ReadAnnotationMetadata(c, owner, table, entry->spatialColumn, &out->annotation))
      return GetErrorCode() == before;
  }
  if (out->geometry.storage == kLiveGeometrySdoRelational) {
    bool layer = false;
    if (!OpenSdoRelationalLayer(c, owner, table, entry->spatialColumn, &out->sdo, &layer)) return false;
    if (!layer) return true;  // the catalog names a layer table the server does not have
  }
  if (!CoordSysFromClauseText(&out->cs, entry->coordSys.c_str(), 1)) {
    PostError(4, kMsgLiveCatalogCoordSys, table.c_str(), nullptr);
    return false;
  }
  out->styles = InitialStyles();
  ParseCatalogStyles(entry->symbol, &out->styles);
  *mappable = true;
  return true;
}

bool ServerRowObject(const ServerObjects &objects, DbmsConnection *c, ServerStatement *st, int first,
                     ObjectHandle *out) {
  return MakeRowObject(&objects, c, st, first, out);
}

const ServerObjects *LiveServerObjects(TableStorage *storage) {
  return storage ? Objects(&storage->objects) : nullptr;
}

namespace {

bool RectangleKeys(TableStorage *storage, DbmsConnection *, double x1, double y1, double x2, double y2,
                   std::string *condition) {
  RemoteObjects *r = Objects(&storage->objects);
  if (!r) {
    PostError(4, kMsgLiveNotMappable, storage->name, nullptr);
    return false;
  }
  *condition = LiveRectangleCondition(r->geometry, DblRect{x1, y1, x2, y2});
  // Every row, when the server cannot tell: its objects are tested by whoever asked.
  if (condition->empty()) *condition = "1=1";
  return true;
}

}  // namespace

bool DescribeLiveGeometry(const DbmsConnection *c, const MapCatalogEntry &entry, LiveGeometry *out) {
  *out = LiveGeometry{};
  std::string quote = "\"";
  out->quote = quote;
  switch (entry.spatialType) {
    case 1:
      out->storage = kLiveGeometryXYKey;
      break;
    case 2: case 3: case 4: case 6: case 9: case 10:
      out->storage = kLiveGeometryXY;
      break;
    case 16:
      if (IsOracleSpatialServer(c)) out->storage = kLiveGeometryAnnotation;
      break;
    case 5: case 7: case 11: case 12: case 13: case 14:
      if (entry.spatialType == 13 && IsOracleSpatialServer(c)) out->storage = kLiveGeometrySdo;
      else if (IsPostgisConnection(c)) out->storage = kLiveGeometryPostgis;
      else if (IsSqliteConnection(c)) out->storage = kLiveGeometryBlob;
      break;
    case 8:
      if (std::strcmp(c->dbmsName, kOracleSdoServerName) == 0) out->storage = kLiveGeometrySdoRelational;
      break;
    default:
      break;
  }
  out->column = entry.spatialColumn;
  out->xColumn = entry.xColumn;
  out->yColumn = entry.yColumn;
  out->keyExtent = entry.extents;
  if (out->storage == kLiveGeometryXYKey) out->keyColumn = entry.spatialColumn;
  if ((out->storage == kLiveGeometryXY || out->storage == kLiveGeometryXYKey) &&
      (out->xColumn.empty() || out->yColumn.empty()))
    out->storage = kLiveGeometryNone;
  if ((out->storage == kLiveGeometryPostgis || out->storage == kLiveGeometryBlob ||
       out->storage == kLiveGeometrySdoRelational || out->storage == kLiveGeometrySdo ||
       out->storage == kLiveGeometryAnnotation) &&
      out->column.empty())
    out->storage = kLiveGeometryNone;
  return true;
}

namespace {

std::string Quoted(const LiveGeometry &g, const std::string &name) {
  std::string out = g.quote;
  for (char ch : name) {
    if (std::string(1, ch) == g.quote) out += ch;
    out += ch;
  }
  return out + g.quote;
}

}  // namespace

SpatialSearchTable LiveSearchTable(const LiveGeometry &g) {
  SpatialSearchTable t;
  t.dialect = g.storage == kLiveGeometryXYKey ? kDialectXYKey : g.storage == kLiveGeometryXY ? kDialectXY
                                                                                              : kDialectPostgis;
  t.spatialColumn = g.column;
  t.quote = g.quote;
  t.srid = g.srid;
  t.xColumn = g.xColumn;
  t.yColumn = g.yColumn;
  t.keyExtent = g.keyExtent;
  t.keyColumn = g.keyColumn;
  return t;
}

std::vector<std::string> LiveGeometryItems(const LiveGeometry &g) {
  switch (g.storage) {
    case kLiveGeometryPostgis:
    case kLiveGeometryXY:
    case kLiveGeometryXYKey: {
      std::vector<std::string> items = SpatialSelectItems(LiveSearchTable(g));
      if (g.storage == kLiveGeometryXYKey && items.size() > 2) items.resize(2);
      return items;
    }
    case kLiveGeometryBlob:
    case kLiveGeometrySdo:
    case kLiveGeometryAnnotation:
      return {Quoted(g, g.column)};
    default:
      return {};
  }
}

std::string LiveRectangleCondition(const LiveGeometry &g, const DblRect &rect) {
  DblRect r = rect;
  if (r.x1 > r.x2) std::swap(r.x1, r.x2);
  if (r.y1 > r.y2) std::swap(r.y1, r.y2);
  switch (g.storage) {
    case kLiveGeometryPostgis:
      // The bounding boxes meet: what a search of the grid asks, and what the column's
      // spatial index answers alone.
      return Quoted(g, g.column) + " && ST_MakeEnvelope(" + SearchNumber(r.x1) + ", " + SearchNumber(r.y1) + ", " +
             SearchNumber(r.x2) + ", " + SearchNumber(r.y2) + ", " + std::to_string(g.srid) + ")";
    case kLiveGeometryXY:
    case kLiveGeometryXYKey:
      return SpatialSearchPredicate(LiveSearchTable(g), r, nullptr, kRelationOverlaps);
    case kLiveGeometrySdo: {
      // The window as an optimized rectangle in the layer's SRID: the primary filter the
      // layer's spatial index answers (its candidates are tested here against the window).
      const std::string srid = g.srid < 0 ? "NULL" : std::to_string(g.srid);
      const std::string box = g.dimensions == 3 ? SearchNumber(r.x1) + "," + SearchNumber(r.y1) + ",NULL," +
                                                      SearchNumber(r.x2) + "," + SearchNumber(r.y2) + ",NULL"
                                                : SearchNumber(r.x1) + "," + SearchNumber(r.y1) + "," +
                                                      SearchNumber(r.x2) + "," + SearchNumber(r.y2);
      return "mdsys.sdo_filter(" + Quoted(g, g.column) + ", mdsys.sdo_geometry(" +
             (g.dimensions == 3 ? "3003" : "2003") + "," + srid +
             ",NULL,mdsys.sdo_elem_info_array(1,1003,3),mdsys.sdo_ordinate_array(" + box +
             ")), 'querytype=WINDOW') = 'TRUE'";
    }
    default:
      return "";  // blobs are not searched by the server: their bounds are tested here
  }
}

void ParseCatalogStyles(const std::string &text, StyleSet *styles) {
  const char *p = text.c_str();
  bool sawPen = false;
  while (*p) {
    while (*p == ' ') ++p;
    if (!*p) break;
    const char *end = nullptr;
    if (strncasecmp(p, "Symbol", 6) == 0) {
      SymbolStyle s{};
      if (!ParseSymbolClause(p, &s, &end) || !end || end == p) return;
      styles->symbol = s;
    } else if (strncasecmp(p, "Pen", 3) == 0 || strncasecmp(p, "Line", 4) == 0) {
      PenStyle pen{};
      if (!ParsePenClause(p, &pen, &end) || !end || end == p) return;
      // A pen alone is the lines' pen; one followed by a brush is the regions' border.
      const char *after = end;
      while (*after == ' ') ++after;
      if (strncasecmp(after, "Brush", 5) == 0) styles->borderPen = pen;
      else if (!sawPen) styles->linePen = pen;
      else styles->borderPen = pen;
      sawPen = true;
    } else if (strncasecmp(p, "Brush", 5) == 0) {
      BrushStyle b{};
      if (!ParseBrushClause(p, &b, &end) || !end || end == p) return;
      styles->brush = b;
    } else {
      return;  // a clause of no style keeps the defaults for the rest
    }
    p = end;
  }
}

bool HasLiveObjects(TableStorage *storage) { return storage && Objects(&storage->objects) != nullptr; }

bool LiveCatalogStyles(TableStorage *storage, StyleSet *styles, int *objectMask) {
  const RemoteObjects *r = storage ? Objects(&storage->objects) : nullptr;
  if (!r) return false;
  *styles = r->styles;
  *objectMask = r->objectMask;
  return true;
}

bool EditedRowObject(TableStorage *storage, std::uint32_t row, bool written, ObjectHandle *out) {
  *out = nullptr;
  if (!written) return true;
  EditStore *es = GetEditStore(storage);
  ObjectStore *store = es ? EditStoreObjects(es) : nullptr;
  if (!store) return true;
  ObjectReadSession session;
  if (!BeginObjectRead(&session, store)) return false;
  ObjectRecord *o = nullptr;
  bool ok = NewObject(out, &o, kObjPoint, 0) != 0;
  if (ok && ReadObjectOfRow(&session, row, 1, o) != 1) FreeObject(out);
  EndObjectRead(&session);
  return ok;
}

bool ServerObjectSqlParts(const ServerObjects &objects, const ObjectRecord *o, std::vector<std::string> *columns,
                          std::vector<std::string> *values, std::vector<ServerParameter> *parameters) {
  const ServerObjects *r = &objects;
  const LiveGeometry &g = r->geometry;
  switch (g.storage) {
    case kLiveGeometryAnnotation: {
      // The text goes back as an element in Oracle's constructor form: its texts are
      // quoted literals, its numbers our own.
      columns->push_back(Quoted(g, g.column));
      if (!o || o->type == kObjNone) {
        values->push_back("NULL");
        return true;
      }
      AnnotationElement element;
      if (!TextObjectToAnnotationElement(o, r->annotation, &r->cs, &element)) return false;
      if (element.text.size() > kAnnotationTextLimit) {
        PostError(4, kMsgAnnotationDamaged, "a text longer than an element holds", nullptr);
        return false;
      }
      values->push_back(FormatAnnotationText(element));
      return true;
    }
    case kLiveGeometrySdo: {
      columns->push_back(Quoted(g, g.column));
      if (!o || o->type == kObjNone) {
        values->push_back("NULL");
        return true;
      }
      // The value goes as an SDO_GEOMETRY parameter: no text of it is ever composed.
      if (!parameters) {
        PostError(4, kMsgServerText, "An Oracle geometry value can only be sent as a parameter.", nullptr);
        return false;
      }
      ServerParameter p;
      p.type = kServerTypeSdoGeometry;
      if (!ObjectToSdoGeometry(o, &r->cs, false, g.srid, &p.sdo)) return false;
      values->push_back("?");
      parameters->push_back(std::move(p));
      return true;
    }
    case kLiveGeometryPostgis: {
      std::string value;
      if (!PostgisGeometryValue(o, &r->cs, g.srid, &value)) return false;
      columns->push_back(Quoted(g, g.column));
      values->push_back(value);
      return true;
    }
    case kLiveGeometryBlob: {
      std::string value = "NULL";
      if (o && o->type != kObjNone) {
        std::vector<std::uint8_t> blob;
        if (!ObjectToBlob(o, &r->cs, &blob)) return false;
        value = "X'" + BytesToHex(blob) + "'";
      }
      columns->push_back(Quoted(g, g.column));
      values->push_back(value);
      return true;
    }
    case kLiveGeometryXY:
    case kLiveGeometryXYKey: {
      std::string names, texts;
      if (!BuildXYInsertValues(g.xColumn, g.yColumn, g.keyColumn, g.keyExtent, g.quote,
                               o && o->type != kObjNone ? o : nullptr, &r->cs, &names, &texts))
        return false;
      // Both lists are plain comma lists of names and of numbers or quoted codes.
      std::vector<std::string> n = SplitCommaList(names), v = SplitCommaList(texts);
      for (auto &item : n) {
        while (!item.empty() && item.front() == ' ') item.erase(item.begin());
        columns->push_back(item);
      }
      for (auto &item : v) {
        while (!item.empty() && item.front() == ' ') item.erase(item.begin());
        values->push_back(item);
      }
      return columns->size() == values->size();
    }
    case kLiveGeometrySdoRelational:
      // Its objects live in rows of another table, which only a live table's save writes:
      // an edited object is refused here, never dropped.
      if (!o || o->type == kObjNone) return true;
      PostError(4, kMsgSdoRelationalNoSave, r->sdo.table.c_str(), nullptr);
      return false;
    default:
      return true;
  }
}

namespace {

bool RowGeometryParts(const ServerObjects &objects, TableStorage *storage, std::uint32_t row, bool written,
                      std::vector<std::string> *columns, std::vector<std::string> *values,
                      std::vector<ServerParameter> *parameters) {
  if (objects.geometry.storage == kLiveGeometrySdoRelational) {
    // Its objects live in rows of another table: an edit is refused, never dropped.
    PostError(4, kMsgSdoRelationalNoSave, storage->name, nullptr);
    return false;
  }
  ObjectHandle h = nullptr;
  if (!EditedRowObject(storage, row, written, &h)) return false;
  const bool ok = ServerObjectSqlParts(objects, h, columns, values, parameters);
  FreeObject(&h);
  return ok;
}

}  // namespace

bool ServerObjectSqlSet(const ServerObjects &objects, TableStorage *storage, std::uint32_t row, bool written,
                        std::string *set, std::vector<ServerParameter> *parameters) {
  std::vector<std::string> columns, values;
  set->clear();
  if (!RowGeometryParts(objects, storage, row, written, &columns, &values, parameters)) return false;
  for (std::size_t k = 0; k < columns.size(); ++k) *set += (k ? ", " : "") + columns[k] + " = " + values[k];
  return true;
}

bool ServerObjectSqlValues(const ServerObjects &objects, TableStorage *storage, std::uint32_t row, bool written,
                           std::string *columns, std::string *values, std::vector<ServerParameter> *parameters) {
  std::vector<std::string> c, v;
  columns->clear();
  values->clear();
  if (!RowGeometryParts(objects, storage, row, written, &c, &v, parameters)) return false;
  for (std::size_t k = 0; k < c.size(); ++k) {
    *columns += (k ? ", " : "") + c[k];
    *values += (k ? ", " : "") + v[k];
  }
  return true;
}

bool LiveObjectSqlSet(TableStorage *storage, std::uint32_t row, bool written, std::string *set,
                      std::vector<ServerParameter> *parameters) {
  set->clear();
  const RemoteObjects *r = Objects(&storage->objects);
  return !r || ServerObjectSqlSet(*r, storage, row, written, set, parameters);
}

bool LiveObjectSqlValues(TableStorage *storage, std::uint32_t row, bool written, std::string *columns,
                         std::string *values, std::vector<ServerParameter> *parameters) {
  columns->clear();
  values->clear();
  const RemoteObjects *r = Objects(&storage->objects);
  return !r || ServerObjectSqlValues(*r, storage, row, written, columns, values, parameters);
}

bool CopiedGeometryColumn(DbmsConnection *c, const CoordSys &cs, CopiedGeometry *g, std::string *definition) {
  definition->clear();
  g->postgis = IsPostgisConnection(c);
  g->srid = SridOfCoordSys(cs);
  std::string quoted;
  if (!QuoteSqlIdentifier(c, g->column, &quoted)) return false;
  if (g->postgis) *definition = quoted + " geometry(Geometry, " + std::to_string(g->srid) + ")";
  else if (IsSqliteConnection(c)) *definition = quoted + " blob";
  return true;
}

bool CopiedGeometryValue(const CopiedGeometry &g, const ObjectRecord *object, const CoordSys &cs, std::string *value) {
  if (!object || object->type == kObjNone) {
    *value = "NULL";
    return true;
  }
  if (g.postgis) return PostgisGeometryValue(object, &cs, g.srid, value) != 0;
  std::vector<std::uint8_t> blob;
  if (!ObjectToBlob(object, &cs, &blob)) return false;
  *value = "X'" + BytesToHex(blob) + "'";
  return true;
}

bool RegisterCopiedGeometry(DbmsConnection *c, const CopiedGeometry &g, const std::string &owner,
                            const std::string &table, const CoordSys &cs, const DblRect &bounds, int objectMask,
                            const StyleSet &styles) {
  if (g.postgis) {
    const std::string index = PostgisSpatialIndexText(owner, table, g.column);
    ServerStatement *st = ServerExecute(c, index.c_str());
    if (!st) return false;
    ServerCloseStatement(c, st);
  }
  MapCatalogEntry row;
  // The kind of a column of the server's own geometry (read as PostGIS geometry or as
  // object blobs, by the connection), and the object kinds the table holds.
  const int kinds = objectMask == 1 ? 0 : objectMask == 2 ? 1 : objectMask == 4 ? 2 : 3;
  row.spatialNumber = 13 + 0.1 * kinds;
  row.owner = owner;
  row.table = table;
  row.spatialColumn = g.column;
  row.extents = bounds;
  row.coordSys = CatalogCoordSysText(cs);
  auto trimmed = [](std::string t) {
    while (!t.empty() && t.back() == ' ') t.pop_back();
    return t;
  };
  switch (kinds) {
    case 0: row.symbol = trimmed(SymbolClauseText(styles.symbol)); break;
    case 1: row.symbol = trimmed(PenClauseText(styles.linePen)); break;
    case 2: row.symbol = trimmed(PenClauseText(styles.borderPen)) + " " + trimmed(BrushClauseText(styles.brush)); break;
    default:
      row.symbol = trimmed(SymbolClauseText(styles.symbol)) + " " + trimmed(PenClauseText(styles.linePen)) + " " +
                   trimmed(PenClauseText(styles.borderPen)) + " " + trimmed(BrushClauseText(styles.brush));
  }
  return CreateMapCatalog(c) && InsertMapCatalogRow(c, row);
}

bool RegisterCopiedPoints(DbmsConnection *c, const std::string &owner, const std::string &table,
                          const std::string &xColumn, const std::string &yColumn, const CoordSys &cs,
                          const DblRect &bounds, const StyleSet &styles) {
  MapCatalogEntry row;
  row.spatialNumber = 4;  // X and Y columns: points
  row.owner = owner;
  row.table = table;
  row.xColumn = xColumn;
  row.yColumn = yColumn;
  row.extents = bounds;
  row.coordSys = CatalogCoordSysText(cs);
  row.symbol = SymbolClauseText(styles.symbol);
  while (!row.symbol.empty() && row.symbol.back() == ' ') row.symbol.pop_back();
  return CreateMapCatalog(c) && InsertMapCatalogRow(c, row);
}

void InstallLiveObjects() {
  ObjectStoreKindOps ops;
  ops.init = RemoteInit;
  ops.open = RemoteOpen;
  ops.free = RemoteFree;
  ops.beginUse = RemoteBeginUse;
  ops.endUse = RemoteEndUse;
  ops.readNext = RemoteReadNext;
  ops.readRow = RemoteReadRow;
  ops.endRead = RemoteEndRead;
  SetObjectStoreKindOps(kStoreRemote, ops);
  LiveObjectHooks hooks;
  hooks.rectangleCondition = RectangleKeys;
  hooks.openObjects = OpenObjects;
  hooks.columnsQuery = LiveColumnsQuery;
  SetLiveObjectHooks(hooks);
}

}  // namespace cv
