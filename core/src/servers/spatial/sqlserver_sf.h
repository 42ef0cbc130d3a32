// Tables of the spatial extension on SQL Server: the geometry select item, the spatial
// condition (through the column's index function when the extension lists one, else
// through ST_Overlaps with a box literal), the index function's FROM entry, the box bound
// in place of a parameter, and the stored procedures that make a column spatial, build or
// drop its R-tree, and drop a spatial table. Names and values put into these texts are
// quoted: identifiers with the connection's quote, procedure arguments as text literals.
#pragma once

#include <string>
#include <vector>

namespace cv {

struct DbmsConnection;

struct SfLayer {
  std::string owner, table, column, keyColumn;
  std::string indexFunction;   // the three-part name of the index function (filled here)
  std::string idColumn;        // the column it returns
};

// Moves item `index` to the end of the list; with `replace` it becomes the (quoted)
// geometry column "alias.column" (SF_GEOMETRY without a layer). False for an index
// outside the list.
bool AddSfGeometrySelectItem(std::vector<std::string> *items, std::size_t index, const std::string &alias,
                             const std::string &quote, const SfLayer *layer, bool replace);
// Asks fn_sf_udfs for the layer's index function of type "p" or "s"; true (the layer's
// function and id column filled) when one is listed. Its failures stay off the stack.
bool FindSfIndexFunction(DbmsConnection *c, SfLayer *layer, const std::string &typeLetter);

// What the condition builder learns and sets of a query.
struct SfQueryState {
  bool windowMode = false;       // the read session filters through the extension itself
  bool extensionSyntax = false;  // the query uses the extension's functions already
  bool objectParameter = false;  // the search object goes as the statement's parameter
  std::string boxParameter;      // a box text the extension parses into that parameter
  bool holderHasObject = false;
};
// Appends the spatial condition of the rectangle x1..y2 (texts) or of a bound search
// object to *destination.
void BuildSfSpatialCondition(DbmsConnection *c, SfQueryState *query, SfLayer *layer, const std::string &alias,
                             bool searchObject, bool textObject, const std::string &x1, const std::string &y1,
                             const std::string &x2, const std::string &y2, std::string *destination);
// The index function's FROM entry, once, when a condition was written.
void AddSfIndexFunctionToFrom(std::string *from, const std::string &condition, const SfLayer &layer);
// The box literal bound in place of the statement's first "?".
std::string SfBoxParameter(const std::string &x1, const std::string &y1, const std::string &x2,
                           const std::string &y2);

// The procedure texts, owner, table, spatial column and key column as text literals.
std::string SfProcedureText(DbmsConnection *c, const char *procedure, const SfLayer &layer, bool rtreeDefaults);
// Makes the column of a new table spatial and builds its R-tree: 1, or 0 with 1947 (the
// column) or 1946 (the R-tree; the column is made plain again) posted.
int MakeSfTableSpatial(DbmsConnection *c, const SfLayer &layer);
// Drops the R-tree and the spatial column's registration (when a key column is given;
// their failures are absorbed), then the table: 1 when the server dropped the table, 0
// with its message posted.
int DropSfTable(DbmsConnection *c, const SfLayer &layer);

// Whether the key column of owner.table is an identity column (the server then makes its
// values), asked of sp_columns on the connection; false when the server cannot say.
bool IsIdentityKeyColumn(DbmsConnection *c, const std::string &owner, const std::string &table,
                         const std::string &keyColumn);

}  // namespace cv
