// The SQL texts of the spatial server extension's dialect on DB2 and Informix, and of the
// SQL Server extension: the select item of a spatial column, the spatial search condition,
// DB2's R-tree table function and its join, and the Informix table texts. The texts are
// sent as they stand; the callers splice them into their statements.
#pragma once

#include <string>
#include <vector>

namespace cv {

// The names and R-tree facts of one spatial server table, as its map catalog row gives them.
struct SfTableNames {
  std::string owner;
  std::string table;
  std::string spatialColumn;  // empty: the extension's default column SF_GEOMETRY
  std::string keyColumn;      // DB2: the key column joined with the R-tree
  std::string rtreeTable;     // DB2: the R-tree index table; R-trees are used when both are set
};

// Relations of a search: 1 overlaps, 2 contained by, 3 outside.
enum SpatialRelation : int { kRelationOverlaps = 1, kRelationContainedBy = 2, kRelationOutside = 3 };

// ---- DB2 ------------------------------------------------------------------------------------
std::string Db2SelectItem(const SfTableNames *names, const std::string &qualifier, const std::string &quote);
// The condition and its marker. With a bound object (bound) the object condition of the
// relation; the marker becomes the object marker only when R-trees can be used (else it is
// left as it was). Without one, the box condition of the four corner texts and its marker.
// False for a relation that has no condition.
bool MakeDb2SpatialCondition(const SfTableNames &names, const std::string &qualifier, bool bound,
                             const std::string &x1, const std::string &y1, const std::string &x2,
                             const std::string &y2, int relation, std::string *condition, std::string *marker);
// Appends ",table(sf2_rtree(...)) as T_RTREE" to the FROM list once; nothing without R-trees
// or a marker.
void AddDb2RtreeTableFunction(std::string *fromList, const std::string &marker, const SfTableNames &names);
// Puts the join with the R-tree before the WHERE text (joined by " AND ").
void AddDb2RtreeJoin(std::string *where, const SfTableNames &names, const std::string &quote);
std::string Db2RtreeIndexLookup(const SfTableNames &names);
bool CanUseServerRtree(const SfTableNames &names);

// ---- Informix --------------------------------------------------------------------------------
std::string InformixSelectItem(const SfTableNames *names, const std::string &qualifier, const std::string &quote);
// Appends the condition to the output text (no marker on Informix).
bool MakeInformixSpatialCondition(const SfTableNames &names, const std::string &qualifier, bool bound,
                                  const std::string &x1, const std::string &y1, const std::string &x2,
                                  const std::string &y2, int relation, std::string *out);

// One column of a table to create: its name, value tag, width and decimals.
struct ServerColumnSpec {
  std::string name;
  int tag = 0;
  int width = 0;
  int decimals = 0;
};
std::string BuildInformixCreateTable(const std::string &owner, const std::string &table,
                                     const std::vector<ServerColumnSpec> &columns, const std::string &quote);
std::string InformixSpatialIndexText(const std::string &owner, const std::string &table, const std::string &column);
std::string InformixDropTableText(const std::string &owner, const std::string &table, const std::string &quote);
std::string InformixColumnTypeLookup(const std::string &owner, const std::string &table);

// ---- The SQL Server extension -------------------------------------------------------------------
// The select item "alias.SF_GEOMETRY" (quoted) and the search condition: without an object
// the overlap of the closed ring of the rectangle, with one the condition of the relation on
// the bound object ("" for a relation without one).
std::string SqlServerSfSelectItem(const std::string &alias, const std::string &quote);
std::string SqlServerSfCondition(const std::string &alias, const std::string &spatialColumn, bool bound,
                                 const std::string &x1, const std::string &y1, const std::string &x2,
                                 const std::string &y2, int relation);

}  // namespace cv
