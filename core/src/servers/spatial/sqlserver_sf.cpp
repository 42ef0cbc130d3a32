/*
 * Builds the SQL for tables that use the spatial extension on SQL Server and runs the procedures
 * that set up or remove their spatial columns. A search condition takes one of two forms: a join
 * with the layer's index function, looked up on the server, or a direct ST_Overlaps call when no
 * function is found. The join form needs two steps, since BuildSfSpatialCondition writes the
 * condition and fills the layer's function name, and AddSfIndexFunctionToFrom then puts that
 * function into the FROM list. The query state passed along carries the chosen form and what is to
 * be bound.
 */
#include "servers/spatial/sqlserver_sf.h"

#include "foundation/error_stack.h"
#include "servers/server_layer.h"
#include "foundation/message_ids.h"
#include "servers/oracle/server_query.h"

namespace cv {

namespace {
namespace sqlserver_sf {

std::string Quoted(const std::string &quote, const std::string &name) { return QuoteNameWith(quote, name); }

std::string BoxText(const std::string &x1, const std::string &y1, const std::string &x2, const std::string &y2) {
  return "ZT_Box(ST_Point(" + x1 + "," + y1 + "),ST_Point(" + x2 + "," + y2 + "))";
}

}  // namespace sqlserver_sf
}  // namespace

using namespace sqlserver_sf;

// Moves the item at the index to the end of the list, so the items after it move up one place and
// indexes the caller holds for them change. Without replace the item keeps its text; with it, the
// layer's column or SF_GEOMETRY takes its place. An index past the end returns false and leaves
// the list alone.
bool AddSfGeometrySelectItem(std::vector<std::string> *items, std::size_t index, const std::string &alias,
                             const std::string &quote, const SfLayer *layer, bool replace) {
  if (!items || index >= items->size()) return false;
  std::string item = (*items)[index];
  items->erase(items->begin() + static_cast<std::ptrdiff_t>(index));
  if (replace) {
    if (!layer) item = Quoted(quote, "SF_GEOMETRY");
    else if (alias.empty()) item = Quoted(quote, layer->column);
    else item = alias + "." + Quoted(quote, layer->column);
  }
  items->push_back(item);
  return true;
}

bool FindSfIndexFunction(DbmsConnection *c, SfLayer *layer, const std::string &typeLetter) {
  std::vector<ServerQueryRow> rows;
  const std::string sql = "select id_column, udf_name from fn_sf_udfs(" + QuoteSqlText(c, layer->owner) + ", " +
                          QuoteSqlText(c, layer->table) + ", " + QuoteSqlText(c, layer->column) +
                          ") where udf_type = " + QuoteSqlText(c, typeLetter);
  // The layer is written only after all checks, so a failed lookup leaves its earlier function and
  // ID column in place. Only the first row counts.
  if (!RunServerQuery(c, sql, &rows, true) || rows.empty() || rows[0].size() < 2) return false;
  if (!rows[0][0].IsText() || !rows[0][1].IsText()) return false;
  const std::string q = c->quote;
  const std::string sep = c->qualifierSeparator[0] ? c->qualifierSeparator : ".";
  layer->idColumn = rows[0][0].text;
  layer->indexFunction =
      Quoted(q, c->catalog) + sep + Quoted(q, layer->owner) + sep + Quoted(q, rows[0][1].text);
  return true;
}

void BuildSfSpatialCondition(DbmsConnection *c, SfQueryState *query, SfLayer *layer, const std::string &alias,
                             bool searchObject, bool textObject, const std::string &x1, const std::string &y1,
                             const std::string &x2, const std::string &y2, std::string *destination) {
  // In window mode no condition text is written; the destination stays as it was.
  if (query->windowMode) {
    query->extensionSyntax = true;
    return;
  }
  const std::string q = c->quote;
  if (!query->extensionSyntax && FindSfIndexFunction(c, layer, "p")) {
    if (searchObject) {
      // The result is not checked: when there is no "s" function, the layer keeps the "p" function
      // just found, and the condition is built with that.
      FindSfIndexFunction(c, layer, "s");
      // A text has no geometry the index function could take.
      query->objectParameter = !textObject;
    } else {
      query->boxParameter = "ST_Spatial(" + BoxText(x1, y1, x2, y2) + ")";
    }
    const bool quotedName = !layer->indexFunction.empty() && layer->indexFunction[0] == '"';
    // FindSfIndexFunction has already quoted each part of the name. A name that begins with a
    // double quote is therefore not quoted again, which would turn its three parts into one wrong
    // name.
    const std::string q2 = quotedName ? "" : q;
    *destination += alias + "." + Quoted(q, layer->idColumn) + " = " + q2 + layer->indexFunction + q2 + "." +
                    Quoted(q, "member");
    return;
  }
  if (searchObject) query->holderHasObject = true;
  *destination += "ST_Overlaps(" + alias + "." + Quoted(q, layer->column) + ", " + SfBoxParameter(x1, y1, x2, y2);
  // Set for the whole query: later conditions built with the same state skip the lookup and use
  // ST_Overlaps as well.
  query->extensionSyntax = true;
}

void AddSfIndexFunctionToFrom(std::string *from, const std::string &condition, const SfLayer &layer) {
  // The function is joined once, however many conditions use it. Each copy would bring another "?"
  // that needs a value bound to it.
  if (condition.empty() || layer.indexFunction.empty() || from->find(layer.indexFunction) != std::string::npos)
    return;
  *from += "," + layer.indexFunction + "(?, 'ST_Overlaps', 1)";
}

std::string SfBoxParameter(const std::string &x1, const std::string &y1, const std::string &x2,
                           const std::string &y2) {
  // The last bracket closes the "ST_Overlaps(" that BuildSfSpatialCondition opens, so this text is
  // not complete on its own.
  return "ST_Spatial('" + BoxText(x1, y1, x2, y2) + "'))";
}

std::string SfProcedureText(DbmsConnection *c, const char *procedure, const SfLayer &layer, bool rtreeDefaults) {
  return std::string(procedure) + " " + QuoteSqlText(c, layer.owner) + ", " + QuoteSqlText(c, layer.table) + "," +
         QuoteSqlText(c, layer.column) + ", " + QuoteSqlText(c, layer.keyColumn) +
         (rtreeDefaults ? ", null, null, null" : "");
}

int MakeSfTableSpatial(DbmsConnection *c, const SfLayer &layer) {
  if (!RunServerCommand(c, SfProcedureText(c, "exec sp_sf_spatialize_column", layer, false), false)) {
    PostError(4, kMsgSfSpatializeFailed, nullptr, nullptr);
    return 0;
  }
  if (!RunServerCommand(c, SfProcedureText(c, "exec sp_sf_create_rtree", layer, true), false)) {
    // The column was made spatial by the step before; without an index that step is undone, so
    // that the failure does not leave the table half set up. The result of the undo does not
    // change the 0 returned.
    RunServerCommand(c, SfProcedureText(c, "exec sp_sf_despatialize_column", layer, false), true);
    PostError(4, kMsgSfRtreeFailed, nullptr, nullptr);
    return 0;
  }
  return 1;
}

int DropSfTable(DbmsConnection *c, const SfLayer &layer) {
  if (!layer.column.empty() && !layer.keyColumn.empty()) {
    // The index goes first, then the column's spatial registration, then the table, the reverse of
    // MakeSfTableSpatial. Failures of the first two are passed over, and the result tells only
    // whether the table was dropped.
    RunServerCommand(c, SfProcedureText(c, "exec sp_sf_drop_rtree", layer, false), true);
    RunServerCommand(c, SfProcedureText(c, "exec sp_sf_despatialize_column", layer, false), true);
  }
  const std::string q = c->quote;
  return RunServerCommand(c, "drop table " + Quoted(q, layer.owner) + "." + Quoted(q, layer.table), false) ? 1 : 0;
}

bool IsIdentityKeyColumn(DbmsConnection *c, const std::string &owner, const std::string &table,
                         const std::string &keyColumn) {
  if (!c || keyColumn.empty()) return false;
  std::vector<ServerQueryRow> rows;
  const std::string sql = "exec sp_columns @table_name = " + QuoteSqlText(c, table) +
                          ", @table_owner = " + QuoteSqlText(c, owner) + ", @column_name = " + QuoteSqlText(c, keyColumn);
  // The sixth column of sp_columns is the type name. A failed query or an unknown column also
  // gives false, so false does not prove that the caller must number the keys.
  if (!RunServerQuery(c, sql, &rows, true) || rows.empty() || rows[0].size() < 6 || !rows[0][5].IsText()) return false;
  // The type name: "int identity" for a column the server numbers itself.
  return rows[0][5].text.find("identity") != std::string::npos;
}

}  // namespace cv
