// Spatial search conditions of queries on server tables. A WHERE text may restrict the
// rows in the system's own terms: the object column within, intersecting or containing a
// region (the map window's view, the selection, a rectangle written out, or a bound
// object "?"). Each such condition is replaced by the predicate of the table's spatial
// dialect, so that the server finds the rows with its spatial index; the rest of the text
// stays as written.
//
// The texts grow as needed: a condition is never left out for want of room, and a
// condition whose dialect has no predicate fails the whole translation (nothing of it is
// run), instead of the query running without its spatial restriction.
#pragma once

#include <string>

#include "objects/object_record.h"
#include "rect.h"
#include "servers/spatial/sf_dialect.h"

namespace cv {

struct CoordSys;

// How a table keeps its geometry on the server.
enum SpatialDialect : int {
  kDialectPostgis = 1,       // a geometry column of PostGIS
  kDialectXY = 2,            // X and Y columns
  kDialectXYKey = 3,         // X and Y columns and a spatial key code column
  kDialectDb2Sf = 4,         // the extension on DB2
  kDialectInformixSf = 5,    // the extension on Informix
  kDialectSqlServerSf = 6,   // the extension on SQL Server
};

struct SpatialSearchTable {
  int dialect = kDialectPostgis;
  std::string alias;          // the qualifier of the table's columns in the query
  std::string spatialColumn;  // PostGIS and the extensions
  std::string quote = "\"";   // the server's identifier quote
  int srid = 0;               // PostGIS: the column's SRID
  std::string xColumn, yColumn, keyColumn;  // X/Y tables
  DblRect keyExtent{0, 0, 0, 0};            // the frame of the key codes
  SfTableNames sf;                          // the extension tables' names
  const CoordSys *cs = nullptr;             // the table's coordinate system
};

// The regions a condition may name, as the caller knows them (in the table's coordinate
// system): the map window's current view, and the selection's combined object.
struct SpatialSearchRegions {
  bool hasMapView = false;
  DblRect mapView{0, 0, 0, 0};
  const ObjectRecord *selection = nullptr;  // null: no selection
};

// The server predicate of one relation (1 intersects, 2 within, 3 outside) against a
// rectangle, or against an object when one is given (written into the text for PostGIS,
// bound as "?" for the extensions). "" when the dialect has no form for it.
std::string SpatialSearchPredicate(const SpatialSearchTable &table, const DblRect &rect,
                                   const ObjectRecord *object, int relation);

// Translates the spatial conditions of a WHERE text. serverWhere receives the text to send,
// localWhere the text with each condition in its local form "(OBJECT within RECT(...))",
// and conditions their number. Result 1, or 0 with an error posted (and both outputs
// empty) when a condition names a region that cannot be worked out or has no server form.
int TranslateSpatialWhere(const SpatialSearchTable &table, const SpatialSearchRegions &regions,
                          const std::string &where, std::string *serverWhere, std::string *localWhere,
                          int *conditions);

// The whole query text sent for a spatial search: the select text with " WHERE " and the
// translated condition appended. The text this gives is the one prepared and the one run.
int ComposeSpatialQuery(const SpatialSearchTable &table, const SpatialSearchRegions &regions,
                        const std::string &select, const std::string &where, std::string *query);

// Numbers as the search texts write them ("%.8f").
std::string SearchNumber(double v);

}  // namespace cv
