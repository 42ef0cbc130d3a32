// Oracle relational SDO layers: the older layout where a table T keeps its geometry in
// T_SDOGEOM (rows of ordinates per object, element and sequence) described by T_SDOLAYER.
// Reading such a table rewrites the user's query: the geometry table joins by SDO_GID,
// rows come ordered by object, element and sequence, and the geometry item becomes the
// id, type, element, sequence and ordinate columns. The server filters nothing ("1=1");
// objects are tested against the query rectangle on the client.
#pragma once

#include <string>
#include <vector>

namespace cv {

struct DbmsConnection;

inline constexpr const char *kOracleSdoServerName = "Oracle SDO Server";

// Whether owner.table has a layer table; *pointsPerRow (when given) gets SDO_ORDCNT / 2,
// or -1 when SDO_ORDCNT is NULL, no number or out of range.
bool IsSdoLayerTable(DbmsConnection *c, const std::string &owner, const std::string &table, int *pointsPerRow);
// The geometry table's quoted name, from the main table's quoted name.
std::string SdoGeometryTableText(const std::string &quotedTable, const std::string &quote);
// ",T_SDOGEOM" after the FROM list.
void AddSdoGeometryTable(std::string *from, const std::string &quotedTable, const std::string &quote);
// The join on SDO_GID, " AND "-joined after the WHERE text.
void AddSdoGeometryJoin(std::string *where, const std::string &quotedTable, const std::string &column,
                        const std::string &quote);
// The ordering by object, element and sequence, kept before a FOR tail and after an
// ORDER BY of the user's; false (clause unchanged) for a clause with GROUP BY.
bool AddSdoGeometryOrder(std::string *clause, const std::string &quotedTable, const std::string &column,
                         const std::string &quote);
// Replaces select item `index` by the id, SDO_ETYPE, SDO_ESEQ, SDO_SEQ and the ordinate items.
bool AddSdoGeometrySelectItems(std::vector<std::string> *items, std::size_t index, const std::string &alias,
                               const std::string &column, const std::string &quote, int pointsPerRow);

}  // namespace cv
