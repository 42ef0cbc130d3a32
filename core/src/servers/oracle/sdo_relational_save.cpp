/*
 * Composes an object's geometry rows as parameterised SQL and runs it on one connection, after
 * checking that the layer can take the object. WriteRow and RemoveRow look up the object id
 * through ObjectId and hand it to Write, which composes the whole statement list before running
 * any of it. Indexed is asked on both the checking and the writing path, and its answer is kept
 * for the life of the saver. CheckObject writes nothing, so a caller can pass every edited object
 * through it before the first write.
 */
#include "servers/oracle/sdo_relational_save.h"

#include <cmath>
#include <cstdio>

#include "foundation/error_stack.h"
#include "objects/object_operations.h"
#include "servers/server_layer.h"
#include "foundation/message_ids.h"
#include "servers/oracle/oracle_relational_layers.h"
#include "servers/oracle/sdo_relational_objects.h"
#include "servers/oracle/server_query.h"

namespace cv {

namespace {
namespace sdo_relational_save {

std::string Quoted(const std::string &quote, const std::string &name) { return QuoteNameWith(quote, name); }

// Owner and table are quoted separately, so the dot stays outside the quotes; an empty owner gives
// the table name alone.
std::string Qualified(const SdoRelationalLayer &layer, const std::string &table) {
  return (layer.owner.empty() ? "" : Quoted(layer.quote, layer.owner) + ".") + Quoted(layer.quote, table);
}

// Seventeen significant digits tell any two different doubles apart in a message, while an id of
// 42 still prints as 42.
std::string IdText(double gid) {
  char text[40];
  std::snprintf(text, sizeof text, "%.17g", gid);
  return text;
}

}  // namespace sdo_relational_save
}  // namespace

namespace srs = sdo_relational_save;

std::string SdoRelationalMainTable(const SdoRelationalLayer &layer) { return srs::Qualified(layer, layer.table); }

// The suffix joins the name before quoting: table ROADS gives the single quoted name
// ROADS_SDOGEOM.
std::string SdoRelationalGeometryTable(const SdoRelationalLayer &layer) {
  return srs::Qualified(layer, layer.table + "_SDOGEOM");
}

std::string SdoRelationalIndexTable(const SdoRelationalLayer &layer) {
  return srs::Qualified(layer, layer.table + "_SDOINDEX");
}

bool SdoRelationalObjectStatements(const SdoRelationalLayer &layer, const CoordSys &cs, double gid,
                                   const ObjectRecord *object, bool fresh, bool indexed,
                                   std::vector<SdoRelationalStatement> *out) {
  out->clear();
  std::vector<SdoRelationalRow> rows;
  // Conversion comes before the first statement is added, so a refused object leaves the list
  // empty. A null object skips it and simply has no rows.
  if (object && object->type != kObjNone && !ObjectToSdoRelationalRows(object, &cs, gid, layer.pairs, &rows))
    return false;
  const std::string id = srs::Quoted(layer.quote, "SDO_GID");
  // The deletes must precede the inserts: both use the same id, so a later delete would remove the
  // new rows.
  if (!fresh) {
    out->push_back({"DELETE FROM " + SdoRelationalGeometryTable(layer) + " WHERE " + id + " = ?",
                    {NumberParameter(gid)}});
    if (indexed)
      out->push_back({"DELETE FROM " + SdoRelationalIndexTable(layer) + " WHERE " + id + " = ?",
                      {NumberParameter(gid)}});
  }
  // A removal ends here with its deletes alone; a fresh id without rows gives an empty list, which
  // is still success.
  if (rows.empty()) return true;
  std::string names = id, markers = "?";
  for (const char *name : {"SDO_ETYPE", "SDO_ESEQ", "SDO_SEQ"}) {
    names += ", " + srs::Quoted(layer.quote, name);
    markers += ", ?";
  }
  // With 2 pairs the list runs SDO_GID, SDO_ETYPE, SDO_ESEQ, SDO_SEQ, SDO_X1, SDO_Y1, SDO_X2,
  // SDO_Y2, against eight markers.
  for (int i = 1; i <= layer.pairs; ++i) {
    names += ", " + srs::Quoted(layer.quote, "SDO_X" + std::to_string(i)) + ", " +
             srs::Quoted(layer.quote, "SDO_Y" + std::to_string(i));
    markers += ", ?, ?";
  }
  const std::string insert =
      "INSERT INTO " + SdoRelationalGeometryTable(layer) + " (" + names + ") VALUES (" + markers + ")";
  for (const SdoRelationalRow &row : rows) {
    // Each row shares the same SQL text and differs only in its parameters. These match the
    // markers by position, so they must be pushed in the order of the column names above.
    SdoRelationalStatement s{insert, {}};
    s.parameters.reserve(4 + row.ordinates.size());
    s.parameters.push_back(NumberParameter(gid));
    s.parameters.push_back(NumberParameter(row.etype));
    s.parameters.push_back(NumberParameter(row.eseq));
    s.parameters.push_back(NumberParameter(row.seq));
    // The unused pairs of an element's last row stay NULL, as the reader expects.
    for (std::size_t i = 0; i < row.ordinates.size(); ++i)
      s.parameters.push_back(NumberParameter(row.ordinates[i], !row.present[i]));
    out->push_back(std::move(s));
  }
  return true;
}

// The member is -1 until a probe succeeds, then 0 or 1. A failed probe leaves it at -1, so the
// next call asks the catalog again.
bool SdoRelationalSave::Indexed(bool *indexed) {
  if (indexed_ < 0) {
    // The catalog says whether the index table is there: a failed probe is a failure,
    // never taken for "no index" (its tiles would go stale).
    const std::string owner = layer_.owner.empty() ? std::string("USER") : QuoteSqlText(c_, layer_.owner);
    std::vector<ServerQueryRow> rows;
    // The names are compared as text values here, so they go in as SQL literals, not as quoted
    // identifiers. Without an owner, the unquoted USER is Oracle's function for the session's
    // user.
    if (!RunServerQuery(c_,
                        "SELECT COUNT(*) FROM ALL_TABLES WHERE OWNER = " + owner +
                            " AND TABLE_NAME = " + QuoteSqlText(c_, layer_.table + "_SDOINDEX"),
                        &rows, false))
      return false;
    // A COUNT(*) gives one numeric row even when nothing matches, so an empty or null answer is an
    // error and not a zero.
    if (rows.empty() || rows[0].empty() || rows[0][0].isNull || !rows[0][0].IsNumeric()) {
      PostError(4, kMsgSdoRelationalDamaged, table_.c_str(), "a catalog that does not count its index table");
      return false;
    }
    indexed_ = rows[0][0].number > 0 ? 1 : 0;
  }
  *indexed = indexed_ == 1;
  return true;
}

// A trial run: the rows are converted with a placeholder id of 1 and thrown away, since only
// success matters. Deletions return before the index is asked about, so they pass on an indexed
// layer too.
bool SdoRelationalSave::CheckObject(const ObjectRecord *object) {
  if (!object || object->type == kObjNone) return true;
  std::vector<SdoRelationalRow> rows;
  if (!ObjectToSdoRelationalRows(object, &cs_, 1, layer_.pairs, &rows)) {
    char kind[64] = "";
    GetObjectTypeName(object, kind, 51);
    PostError(4, kMsgSdoRelationalKind, table_.c_str(), kind);
    return false;
  }
  bool indexed = false;
  if (!Indexed(&indexed)) return false;
  if (indexed) {
    const std::string index = layer_.table + "_SDOINDEX";
    PostError(4, kMsgSdoRelationalIndexed, table_.c_str(), index.c_str());
    return false;
  }
  return true;
}

// Success covers three outcomes: no row, a row with a NULL id, and a row with an id. *gid is set
// only in the last, so callers must test both flags before using it.
bool SdoRelationalSave::ObjectId(const std::string &keyCondition, double *gid, bool *found, bool *hasId) {
  *found = *hasId = false;
  // An empty condition would leave a bare WHERE, so it is refused before any SQL is sent.
  if (keyCondition.empty()) {
    PostError(4, kMsgSdoRelationalNoRow, table_.c_str(), nullptr);
    return false;
  }
  std::vector<ServerQueryRow> rows;
  if (!RunServerQuery(c_,
                      "SELECT " + srs::Quoted(layer_.quote, layer_.column) + " FROM " + SdoRelationalMainTable(layer_) +
                          " WHERE " + keyCondition,
                      &rows, false))
    return false;
  if (rows.empty() || rows[0].empty()) return true;
  *found = true;
  const ServerQueryValue &v = rows[0][0];
  if (v.isNull) return true;
  if (!v.IsNumeric() || !std::isfinite(v.number)) {
    PostError(4, kMsgSdoRelationalNoId, table_.c_str(), layer_.column.c_str());
    return false;
  }
  *gid = v.number;
  *hasId = true;
  return true;
}

// For a row that is not fresh, a missing row is an error even when there is no object to write,
// whereas RemoveRow accepts it.
bool SdoRelationalSave::WriteRow(const std::string &keyCondition, const ObjectRecord *object, bool fresh) {
  const bool none = !object || object->type == kObjNone;
  if (fresh && none) return true;  // a new row without an object has no rows to write
  double gid = 0;
  bool found = false, hasId = false;
  if (!ObjectId(keyCondition, &gid, &found, &hasId)) return false;
  if (!found) {
    PostError(4, kMsgSdoRelationalNoRow, table_.c_str(), nullptr);
    return false;
  }
  if (!hasId) {
    // A row without an id has no rows to remove; an object for it has nowhere to go.
    if (none) return true;
    PostError(4, kMsgSdoRelationalNoId, table_.c_str(), layer_.column.c_str());
    return false;
  }
  return Write(gid, object, fresh);
}

bool SdoRelationalSave::RemoveRow(const std::string &keyCondition) {
  double gid = 0;
  bool found = false, hasId = false;
  if (!ObjectId(keyCondition, &gid, &found, &hasId)) return false;
  // A null object with fresh off makes Write compose deletes only.
  return !found || !hasId || Write(gid, nullptr, false);
}

// Success means the statement executed; the number of rows it touched is not looked at, so a
// delete that matches nothing succeeds.
bool SdoRelationalSave::Run(const SdoRelationalStatement &statement) {
  ServerStatement *st = ServerExecuteBound(c_, statement.sql, statement.parameters);
  if (!st) return false;
  ServerCloseStatement(c_, st);
  return true;
}

// The index test is repeated here because Write can be called directly with an id, without
// CheckObject. A removal passes it and deletes the tiles as well.
bool SdoRelationalSave::Write(double gid, const ObjectRecord *object, bool fresh) {
  if (fresh && (!object || object->type == kObjNone)) return true;
  bool indexed = false;
  if (!Indexed(&indexed)) return false;
  if (indexed && object && object->type != kObjNone) {
    const std::string index = layer_.table + "_SDOINDEX";
    PostError(4, kMsgSdoRelationalIndexed, table_.c_str(), index.c_str());
    return false;
  }
  if (fresh) {
    // A new row's id must be free: rows of that id are another row's object.
    ServerStatement *st = ServerExecuteBound(
        c_, "SELECT COUNT(*) FROM " + SdoRelationalGeometryTable(layer_) + " WHERE " +
                srs::Quoted(layer_.quote, "SDO_GID") + " = ?",
        {NumberParameter(gid)});
    if (!st) return false;
    double count = 0;
    bool isNull = false;
    // The order matters: the column is read only after a fetch that succeeded and did not reach
    // the end.
    bool ok = ServerFetch(c_, st, -1) && !IsStatementAtEnd(st) && GetFetchedColumnDouble(c_, st, 1, &count, &isNull);
    ServerCloseStatement(c_, st);
    if (!ok) {
      // The general message is posted only when no error is set yet, so a more precise one is
      // kept.
      if (!GetErrorCode()) PostError(4, kMsgSdoRelationalDamaged, table_.c_str(), "a count of rows that was not read");
      return false;
    }
    if (count > 0) {
      const std::string id = srs::IdText(gid);
      PostError(4, kMsgSdoRelationalIdTaken, table_.c_str(), id.c_str());
      return false;
    }
  }
  std::vector<SdoRelationalStatement> statements;
  if (!SdoRelationalObjectStatements(layer_, cs_, gid, object, fresh, indexed, &statements)) return false;
  // The first failure stops the run with the earlier statements already executed, possibly the
  // deletes; only the caller's rollback brings the old rows back.
  for (const SdoRelationalStatement &s : statements)
    if (!Run(s)) return false;
  return true;
}

}  // namespace cv
