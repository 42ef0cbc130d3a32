// The map catalog: the table a server keeps with one row per spatial table of the system,
// saying how the table stores its geometry (its spatial type), its spatial or X and Y
// columns, extents, coordinate system and default styles. These operations make the
// catalog, insert, read, update and delete its rows; every name and value put into their
// statements is quoted for the server.
#pragma once

#include <string>

#include "rect.h"

namespace cv {

struct CoordSys;
struct DbmsConnection;

// One catalog row as read.
struct MapCatalogEntry {
  bool valid = false;
  double spatialNumber = 0;  // SPATIALTYPE as stored
  int spatialType = 0;       // its integer part
  int objectMask = 0;        // 1 points, 2 lines, 4 regions, 8 all, 16 annotation text
  std::string table, owner, spatialColumn, xColumn, yColumn;
  DblRect extents{0, 0, 0, 0};
  std::string coordSys;      // the CoordSys clause without its leading word
  std::string symbol;        // the default styles as clauses
  int renditionType = 0;
  std::string renditionColumn;
  double rows = -1;          // NUMBER_ROWS (-1: not stored)
};

// The catalog's qualified name on the connection ("corvane"."corvane_mapcatalog", or the
// bare table on servers without schemas).
std::string MapCatalogName(const DbmsConnection *c);
bool MapCatalogExists(DbmsConnection *c);
// Creates the catalog (and its schema) when missing; 1 when it is there afterwards.
int CreateMapCatalog(DbmsConnection *c);

// The coordinate system as the catalog keeps it: its CoordSys clause with bounds, without
// the leading word.
std::string CatalogCoordSysText(const CoordSys &cs);

// The mask of a SPATIALTYPE number; 0 for a number that is no catalog type (2.x, 3.x, a
// digit above 3, a type outside 1..16).
int CatalogObjectMask(double spatialNumber);

// Inserts the row of a table (owner may be empty). Fails when the table has a row already
// (message 46740) or the extents are not a rectangle.
int InsertMapCatalogRow(DbmsConnection *c, const MapCatalogEntry &row);
// Whether the catalog has a row of owner.table already (owner empty: the schema the table
// is in), which InsertMapCatalogRow would refuse; posts 46740 when it has.
bool MapCatalogNames(DbmsConnection *c, const std::string &owner, const std::string &table);
// Reads the row of owner.table; false (entry invalid) when there is none or it does not read.
bool ReadMapCatalogEntry(DbmsConnection *c, const std::string &owner, const std::string &table,
                         MapCatalogEntry *entry);
// The extents (and the row count when rows >= 0) of a table's row; 1 when the server took it.
int UpdateMapCatalogBounds(DbmsConnection *c, const std::string &owner, const std::string &table,
                           const DblRect &bounds, double rows);
// The default styles of a table's row; 1 when the server took it.
int SetMapCatalogStyle(DbmsConnection *c, const std::string &owner, const std::string &table,
                       const std::string &symbol);
// Deletes a table's row: 1 when the server deleted one, 0 (message posted) when it failed or
// there was no row.
int DeleteMapCatalogRow(DbmsConnection *c, const std::string &owner, const std::string &table);

}  // namespace cv
