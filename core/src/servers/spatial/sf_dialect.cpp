// The extension's dialect texts. Each is written exactly as the servers expect it, blanks
// included: the DB2 object conditions end with "=" right after the bracket, the box
// condition has a blank on both sides of it.
#include "servers/spatial/sf_dialect.h"

#include <algorithm>
#include <cctype>

#include "foundation/value.h"

namespace cv {

namespace {

// A null `names` and an empty spatial column both give the fallback. The result refers to one of
// the two arguments without copying it, so it must not outlive them; the callers below join it
// into a new text at once.
const std::string &ColumnOr(const SfTableNames *names, const std::string &fallback) {
  return names && !names->spatialColumn.empty() ? names->spatialColumn : fallback;
}

const std::string kDefaultColumn = "SF_GEOMETRY";

// The four corner texts go in unchanged: "0", "0", "10", "5" give
// ZT_BOX(ST_POINT(0,0),ST_POINT(10,5)). DB2 uses the result twice, in the condition and as the
// R-tree marker.
std::string Box(const std::string &x1, const std::string &y1, const std::string &x2, const std::string &y2) {
  return "ZT_BOX(ST_POINT(" + x1 + "," + y1 + "),ST_POINT(" + x2 + "," + y2 + "))";
}

// Null for a number that is not one of the three relations. Both condition builders test for it
// before they write, so a refused relation leaves their outputs as they were.
const char *RelationFunction(int relation) {
  switch (relation) {
    case kRelationOverlaps: return "ST_OVERLAPS";
    case kRelationContainedBy: return "ST_CONTAINED_BY";
    case kRelationOutside: return "ST_OUTSIDE";
    default: return nullptr;
  }
}

}  // namespace

// Both names are needed together: the index table feeds the table function in the FROM list, the
// key column the join in the WHERE text.
bool CanUseServerRtree(const SfTableNames &names) { return !names.keyColumn.empty() && !names.rtreeTable.empty(); }

std::string Db2SelectItem(const SfTableNames *names, const std::string &qualifier, const std::string &quote) {
  return "sf2_morph_out(" + qualifier + "." + quote + ColumnOr(names, kDefaultColumn) + quote + ")";
}

// Both outputs are assigned, not appended to, unlike the Informix counterpart. `relation` is read
// only with a bound object; the box form is an overlap test.
bool MakeDb2SpatialCondition(const SfTableNames &names, const std::string &qualifier, bool bound,
                             const std::string &x1, const std::string &y1, const std::string &x2,
                             const std::string &y2, int relation, std::string *condition, std::string *marker) {
  if (!bound) {
    *condition = "ST_OVERLAPS(" + qualifier + "." + ColumnOr(&names, kDefaultColumn) + ", " + Box(x1, y1, x2, y2) +
                 ") = SF2_TRUE()";
    *marker = Box(x1, y1, x2, y2);
    return true;
  }
  const char *function = RelationFunction(relation);
  if (!function) return false;
  *condition = std::string(function) + "(" + qualifier + "." + ColumnOr(&names, kDefaultColumn) +
               ", SF2_MORPH_IN(CAST(? AS ST_SPATIAL_TYPE)))= sf2_true()";
  // The marker holds its own "?", so a statement that takes both the marker and the condition has
  // two parameters for the object, the one in the FROM list coming first.
  if (CanUseServerRtree(names)) *marker = "SF2_MORPH_IN(CAST(? AS ST_SPATIAL_TYPE))";
  return true;
}

// The added text starts with a comma, so the FROM list must already name a table. An empty marker
// means there is nothing to search the index with, and the list stays as it is.
void AddDb2RtreeTableFunction(std::string *fromList, const std::string &marker, const SfTableNames &names) {
  if (!CanUseServerRtree(names) || marker.empty()) return;
  // AddDb2RtreeJoin spells the same alias on its own; the two must stay alike, or the join names a
  // table the FROM list does not have.
  const std::string alias = names.table + "_RTREE";
  if (fromList->find(alias) != std::string::npos) return;
  *fromList += ",table(sf2_rtree('" + names.owner + "', '" + names.rtreeTable + "', " + marker + ")) as " + alias;
}

// No marker is seen here, so call this only when AddDb2RtreeTableFunction had one to add. With the
// quote ", table ROADS, key ID and the text A = 1 the result is "ROADS"."ID" = ROADS_RTREE.ID AND
// A = 1; an empty text becomes the join alone.
void AddDb2RtreeJoin(std::string *where, const SfTableNames &names, const std::string &quote) {
  if (!CanUseServerRtree(names)) return;
  std::string join = quote + names.table + quote + "." + quote + names.keyColumn + quote + " = " + names.table +
                     "_RTREE.ID";
  if (!where->empty()) join += " AND " + *where;
  *where = join;
}

// The names are compared as string literals here, so they go in without identifier quotes. An
// index counts only when its key column and its geometry column both fit.
std::string Db2RtreeIndexLookup(const SfTableNames &names) {
  return "SELECT INDEX_TABLE FROM SF2SCH.SF2_RTREE WHERE INDEX_SCHEMA = '" + names.owner + "' AND BASE_TABLE = '" +
         names.table + "' AND INDEX_COLUMN = '" + names.keyColumn + "' AND GEOMETRY_COLUMN = '" +
         ColumnOr(&names, kDefaultColumn) + "'";
}

std::string InformixSelectItem(const SfTableNames *names, const std::string &qualifier, const std::string &quote) {
  return qualifier + "." + quote + ColumnOr(names, kDefaultColumn) + quote;
}

bool MakeInformixSpatialCondition(const SfTableNames &names, const std::string &qualifier, bool bound,
                                  const std::string &x1, const std::string &y1, const std::string &x2,
                                  const std::string &y2, int relation, std::string *out) {
  const std::string column = qualifier + "." + ColumnOr(&names, kDefaultColumn);
  if (!bound) {
    *out += "ST_OVERLAPS(" + column + ", " + Box(x1, y1, x2, y2) + ")";
    return true;
  }
  const char *function = RelationFunction(relation);
  // Left before the append, so the caller's text is still whole after a false.
  if (!function) return false;
  *out += std::string(function) + "(" + column + ", ?::ST_SPATIAL)";
  return true;
}

// Owner and table are quoted here, but column names go in as given. Each type text begins with its
// own blank, which parts it from the name.
std::string BuildInformixCreateTable(const std::string &owner, const std::string &table,
                                     const std::vector<ServerColumnSpec> &columns, const std::string &quote) {
  std::string out = "create table " + quote + owner + quote + "." + quote + table + quote + " (";
  for (std::size_t i = 0; i < columns.size(); ++i) {
    const ServerColumnSpec &c = columns[i];
    if (i) out += ",";
    out += c.name;
    switch (c.tag) {
      case kTagChar: out += " varchar(" + std::to_string(c.width) + ")"; break;
      case kTagDecimal: {
        // With decimals the width counts the decimal point, which is no digit to the server: width
        // 10 with 2 decimals gives decimal(9,2), width 10 with none gives decimal(10,0). The test
        // for 0 keeps a missing width from becoming -1.
        const int precision = c.width != 0 && c.decimals > 0 ? c.width - 1 : c.width;
        out += " decimal(" + std::to_string(precision) + "," + std::to_string(c.decimals) + ")";
        break;
      }
      case kTagInteger: out += " integer"; break;
      case kTagSmallInt: out += " smallint"; break;
      case kTagDate: out += " date"; break;
      case kTagLogical: out += " smallint"; break;
      case kTagFloat: out += " float"; break;
      case kTagObject: out += " st_spatial"; break;
      // A table has one primary key, so at most one column may carry this tag.
      case 18: out += " serial primary key"; break;
      case 19: out += " varchar(254)"; break;
      case kTagTime:
      case kTagDateTime: out += " datetime year to fraction(3)"; break;
      default: break;
    }
  }
  return out + ")";
}

// The index name is made from the table name, ZTROADSIND for ROADS, so a table gets one such name
// however many columns it has.
std::string InformixSpatialIndexText(const std::string &owner, const std::string &table, const std::string &column) {
  return "create index " + owner + ".ZT" + table + "IND on " + owner + "." + table + "(" + column +
         " Zt_Ops) using rtree";
}

std::string InformixDropTableText(const std::string &owner, const std::string &table, const std::string &quote) {
  return "drop table " + quote + owner + quote + "." + quote + table + quote;
}

// Built-in types have the extended id 0 and are left out; the result has one row for each column
// of an extended type, and none for a table without one.
std::string InformixColumnTypeLookup(const std::string &owner, const std::string &table) {
  return "select sysxtdtypes.name from syscolumns, systables, sysxtdtypes where syscolumns.tabid = "
         "systables.tabid and syscolumns.extended_id <> 0 and syscolumns.extended_id = sysxtdtypes.extended_id "
         "and systables.owner = '" + owner + "' and systables.tabname = '" + table + "'";
}

std::string SqlServerSfSelectItem(const std::string &alias, const std::string &quote) {
  return alias + "." + quote + "SF_GEOMETRY" + quote;
}

std::string SqlServerSfCondition(const std::string &alias, const std::string &spatialColumn, bool bound,
                                 const std::string &x1, const std::string &y1, const std::string &x2,
                                 const std::string &y2, int relation) {
  if (!bound) {
    auto pt = [](const std::string &x, const std::string &y) { return "ST_POINT(" + x + "," + y + ")"; };
    // The ring runs (x1,y1), (x2,y1), (x2,y2), (x1,y2) and back to (x1,y1); the repeated first
    // point closes it, as a polygon needs.
    return alias + ".SF_GEOMETRY overlaps MER(ST_SpatialObject(ST_POLYGON(ST_POLYLINE(LIST{" + pt(x1, y1) + "," +
           pt(x2, y1) + "," + pt(x2, y2) + "," + pt(x1, y2) + "," + pt(x1, y1) + "} ))))";
  }
  switch (relation) {
    case kRelationOverlaps: return alias + ".SF_GEOMETRY OVERLAPS ?";
    case kRelationContainedBy: return "ST_CONTAINED_BY(" + alias + "." + spatialColumn + ", ?)";
    case kRelationOutside: return "ST_OUTSIDE(" + alias + "." + spatialColumn + ", ?)";
    // The empty text is the only sign of a refused relation; SpatialSearchPredicate hands it on,
    // and TranslateSpatialWhere turns it into a message.
    default: return std::string();
  }
}

}  // namespace cv
