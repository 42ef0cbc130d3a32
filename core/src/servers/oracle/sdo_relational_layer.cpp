/*
 * Reads the objects of a table whose geometry is spread over several rows of a second table.
 * Opening a layer finds how many coordinate pairs a row holds; reading builds one joined SELECT
 * and has TakeRow called with its result rows, which are gathered in the assembler of a shared
 * Reading. A change of table row or object id sends the finished object through Emit, which drops
 * it or gives it to the caller's function. This works only while the rows of one object arrive
 * together, which the ORDER BY of the SELECT provides.
 */
#include "servers/oracle/sdo_relational_layer.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "foundation/error_stack.h"
#include "servers/server_layer.h"
#include "foundation/message_ids.h"
#include "servers/live_remote_source.h"
#include "servers/live_table_sql.h"
#include "servers/oracle/oracle_relational_layers.h"
#include "servers/oracle/sdo_relational_objects.h"
#include "foundation/value.h"

namespace cv {

namespace {
namespace sdo_relational_layer {

std::string Quoted(const std::string &quote, const std::string &name) { return QuoteNameWith(quote, name); }

std::string MainTableText(const SdoRelationalLayer &layer) {
  return (layer.owner.empty() ? "" : Quoted(layer.quote, layer.owner) + ".") + Quoted(layer.quote, layer.table);
}

// Result columns: the key, the object id, type, element, sequence, then the coordinates.
constexpr int kFirstOrdinateColumn = 6;

// State kept between the calls of TakeRow during one read. `row` is the table row of the object
// being gathered and `values` is refilled for each result row. The pointers are borrowed from the
// caller of ReadSdoRelationalObjects, so a Reading must not outlive that call.
struct Reading {
  const SdoRelationalLayer *layer;
  const CoordSys *cs;
  const StyleSet *styles;
  const IntRect *rect;
  SdoRelationalObjectTaker take;
  void *context;
  SdoRelationalAssembler assembler;
  std::int32_t row = 0;
  SdoRelationalRow values;
  bool checked = false;
};

// Rectangles that share only an edge or a corner meet. Both need their corners in order (x1 <= x2,
// y1 <= y2), which is why Emit sorts the one asked for.
bool Meets(const IntRect &a, const IntRect &b) {
  return a.x1 <= b.x2 && b.x1 <= a.x2 && a.y1 <= b.y2 && b.y1 <= a.y2;
}

// The object gathered so far handed on (when it has one and it meets the rectangle).
bool Emit(Reading *r) {
  if (!r->assembler.started()) return true;
  ObjectHandle object = nullptr;
  // Finish empties the assembler whether or not it succeeds, so the next row can begin a new
  // object.
  if (!r->assembler.Finish(r->styles, r->cs, &object)) return false;
  // Rows without a usable point make no object; that is skipped and the read goes on.
  if (!object || object->type == kObjNone) {
    FreeObject(&object);
    return true;
  }
  if (r->rect) {
    IntRect want = *r->rect;
    if (want.x1 > want.x2) std::swap(want.x1, want.x2);
    if (want.y1 > want.y2) std::swap(want.y1, want.y2);
    if (!Meets(object->mbr, want)) {
      FreeObject(&object);
      return true;
    }
  }
  // From here the object belongs to take, so it is not freed even when take answers false.
  return r->take(r->row, object, r->context);
}

// The range is tested before the cast, which would be undefined outside it. *out is left alone on
// failure, and TakeRow relies on that for the sequence number.
bool Whole(double v, std::int32_t *out) {
  if (!std::isfinite(v) || v < std::numeric_limits<std::int32_t>::min() ||
      v > std::numeric_limits<std::int32_t>::max() || v != std::floor(v))
    return false;
  *out = static_cast<std::int32_t>(v);
  return true;
}

bool TakeRow(std::int32_t row, DbmsConnection *c, ServerStatement *st, void *context) {
  auto *r = static_cast<Reading *>(context);
  const int pairs = r->layer->pairs;
  if (!r->checked) {
    // With 2 pairs a row the result has 5 + 4 = 9 columns: 1 to 5 describe the row, 6 to 9 hold
    // its coordinates. One test is enough, since all rows of a result have the same columns.
    if (st->columnCount != kFirstOrdinateColumn - 1 + 2 * pairs) {
      PostError(2, kMsgSdoRelationalDamaged, r->layer->table.c_str(), "a result without its coordinate columns");
      return false;
    }
    r->checked = true;
  }
  double gid = 0, etype = 0, eseq = 0, seq = 0;
  bool nullId = false, nullType = false, nullElement = false, nullSeq = false;
  if (!GetFetchedColumnDouble(c, st, 2, &gid, &nullId) || !GetFetchedColumnDouble(c, st, 3, &etype, &nullType) ||
      !GetFetchedColumnDouble(c, st, 4, &eseq, &nullElement) || !GetFetchedColumnDouble(c, st, 5, &seq, &nullSeq))
    return false;
  SdoRelationalRow &v = r->values;
  // A new object begins with another row of the table or another object id.
  if (r->assembler.started() && (row != r->row || gid != r->assembler.gid())) {
    // This must come before Begin, which would discard the rows gathered for the previous object.
    if (!Emit(r)) return false;
  }
  if (!r->assembler.started()) {
    r->assembler.Begin(gid);
    r->row = row;
  }
  if (nullId || nullType || nullElement || !Whole(etype, &v.etype) || !Whole(eseq, &v.eseq)) {
    PostError(2, kMsgSdoRelationalDamaged, std::to_string(row).c_str(),
              "a row without a whole id, element type or element number");
    return false;
  }
  v.gid = gid;
  v.seq = 0;
  // A missing or fractional sequence number stays 0 and is no error: the assembler takes rows in
  // the order they come and does not read seq.
  if (!nullSeq) Whole(seq, &v.seq);
  v.ordinates.assign(2 * static_cast<std::size_t>(pairs), 0.0);
  v.present.assign(2 * static_cast<std::size_t>(pairs), 0);
  for (int i = 0; i < 2 * pairs; ++i) {
    bool isNull = false;
    if (!GetFetchedColumnDouble(c, st, kFirstOrdinateColumn + i, &v.ordinates[static_cast<std::size_t>(i)], &isNull))
      return false;
    v.present[static_cast<std::size_t>(i)] = isNull ? 0 : 1;
  }
  return r->assembler.Add(v);
}

}  // namespace sdo_relational_layer
}  // namespace

using namespace sdo_relational_layer;

bool OpenSdoRelationalLayer(DbmsConnection *c, const std::string &owner, const std::string &table,
                            const std::string &column, SdoRelationalLayer *out, bool *found) {
  *out = SdoRelationalLayer();
  *found = false;
  int pairs = 0;
  // A table without a layer is an answer and not an error: true, with *found still false.
  if (!IsSdoLayerTable(c, owner, table, &pairs)) return true;
  *found = true;
  if (pairs < 1 || pairs > kSdoRelationalMaxPairs) {
    const std::string count = std::to_string(2 * pairs);
    PostError(4, kMsgSdoRelationalPointCount, pairs < 0 ? "?" : count.c_str(), nullptr);
    return false;
  }
  out->owner = owner;
  out->table = table;
  out->column = column;
  out->quote = c->quote;
  out->pairs = pairs;
  return true;
}

bool SdoRelationalObjectsSql(const SdoRelationalLayer &layer, const std::string &query, const std::string &key,
                             const std::string &condition, std::string *sql) {
  const std::string main = MainTableText(layer);
  // The table's own condition stays; its FROM list becomes the table and its geometry table.
  std::string where;
  const std::string from = QueryFromPart(query);
  const std::size_t at = FindSqlToken(from, "WHERE");
  if (at != std::string::npos) {
    std::string own = from.substr(at + 5);
    while (!own.empty() && own.front() == ' ') own.erase(own.begin());
    // Without the parentheses, a condition such as a = 1 OR b = 2 would let rows of its first
    // branch escape the join added next, because AND binds tighter than OR.
    if (!own.empty()) where = "(" + own + ")";
  }
  AddSdoGeometryJoin(&where, main, layer.column, layer.quote);
  if (!condition.empty()) where += " AND (" + condition + ")";
  std::vector<std::string> items{""};
  if (!AddSdoGeometrySelectItems(&items, 0, main, layer.column, layer.quote, layer.pairs)) return false;
  // TakeRow starts a new object at each change of row or id, so rows in any other order would
  // break one object into several.
  std::string order = "ORDER BY " + main + "." + key;
  if (!AddSdoGeometryOrder(&order, main, layer.column, layer.quote)) return false;
  std::string list = main;
  AddSdoGeometryTable(&list, main, layer.quote);
  *sql = "SELECT " + main + "." + key;
  for (const std::string &item : items) *sql += ", " + item;
  *sql += " FROM " + list + " WHERE" + where + " " + order;
  while (!sql->empty() && sql->back() == ' ') sql->pop_back();
  return true;
}

bool ReadSdoRelationalObjects(TableStorage *storage, const SdoRelationalLayer &layer, const CoordSys &cs,
                              const StyleSet &styles, const std::string &condition, const IntRect *rect,
                              SdoRelationalObjectTaker take, void *context) {
  std::string query, key, sql;
  if (!LiveQueryAndKey(storage, &query, &key) || !SdoRelationalObjectsSql(layer, query, key, condition, &sql)) {
    PostError(4, kMsgSdoRelationalDamaged, layer.table.c_str(), "a query whose objects cannot be read");
    return false;
  }
  Reading r{&layer, &cs, &styles, rect, take, context, {}, 0, {}, false};
  // When the read fails, a partly gathered object is dropped and not handed on.
  if (!ForEachLiveRowOfSql(storage, sql, TakeRow, &r)) return false;
  // No further row announces the end of the last object, so it is handed on here. With no rows at
  // all Emit finds nothing started and answers true.
  return Emit(&r);
}

}  // namespace cv
