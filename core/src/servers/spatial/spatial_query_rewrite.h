// Rewriting the query of a spatial server table for its dialect: the SELECT is split into
// its clauses, the item that stands for the table's object (the object column "obj" or the
// spatial column itself) leaves its place and the column(s) the dialect reads objects from
// go at the end of the select list, and the spatial conditions of the WHERE text become the
// dialect's predicates. The text this gives is the text the caller prepares and runs.
#pragma once

#include <string>
#include <vector>

#include "servers/spatial/spatial_conditions.h"

namespace cv {

struct SpatialSelectParts {
  std::string select, from, where, rest;  // rest: GROUP BY, ORDER BY ... with their words
};

// Splits the text after SELECT; false (message posted) when it has no FROM list.
bool SplitSelectStatement(const std::string &afterSelect, SpatialSelectParts *parts);
// The items of a comma list, brackets and quotes respected.
std::vector<std::string> SplitCommaList(const std::string &list);

// Whether a select item stands for the table's object: "obj", "object", the spatial
// column, or the X, Y or key code column (a table's prefix and quotes aside).
bool IsSpatialSelectItem(const SpatialSearchTable &table, const std::string &item);

// The select item(s) a dialect reads a row's object from: PostGIS the hexadecimal binary
// value of the spatial column; X/Y tables the X and Y columns (and the key code column).
std::vector<std::string> SpatialSelectItems(const SpatialSearchTable &table);

// Rewrites a whole query. A text that is not a SELECT is kept as it is. Fails (message
// posted, *rewritten untouched) when the WHERE text cannot be translated or nothing but the
// object is selected. *spatialColumns: how many trailing items carry the object.
int RewriteSpatialQuery(const SpatialSearchTable &table, const SpatialSearchRegions &regions,
                        const std::string &query, std::string *rewritten, int *spatialColumns);

}  // namespace cv
