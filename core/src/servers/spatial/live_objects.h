// The objects of live server tables: the remote object store (kind 4) that reads them
// from the rows on the server, as the map catalog says the table keeps them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "objects/object_record.h"

#include "coordsys/coordsys.h"
#include "rect.h"
#include "servers/oracle/oracle_annotation.h"
#include "servers/oracle/sdo_relational_layer.h"
#include "servers/spatial/spatial_conditions.h"
#include "render/style_records.h"

namespace cv {

struct DbmsConnection;
struct TableStorage;
struct ServerStatement;
struct ObjectRecord;
struct MapCatalogEntry;
struct ServerParameter;

// How a live table keeps its objects on the server.
enum LiveGeometryStorage : int {
  kLiveGeometryNone = 0,
  kLiveGeometryPostgis = 1,  // a PostGIS geometry column
  kLiveGeometryBlob = 2,     // a column of object blobs
  kLiveGeometryXY = 3,       // X and Y columns
  kLiveGeometryXYKey = 4,    // X and Y columns and a spatial key code column
  kLiveGeometrySdoRelational = 5,  // rows of an Oracle relational SDO layer's geometry table
  kLiveGeometrySdo = 6,      // an Oracle SDO_GEOMETRY column (values bound as parameters)
  kLiveGeometryAnnotation = 7,  // an Oracle ST_ANNOTATION_TEXT column (text objects)
};

struct LiveGeometry {
  int storage = kLiveGeometryNone;
  std::string column, xColumn, yColumn, keyColumn;
  std::string quote = "\"";
  int srid = 0;               // PostGIS; Oracle (-1: NULL)
  int dimensions = 2;         // Oracle: the layer's DIMINFO count
  DblRect keyExtent{0, 0, 0, 0};
};

// The objects of a server table as its map catalog row describes them: how the rows keep
// them, their coordinate system and their default styles.
struct ServerObjects {
  LiveGeometry geometry;
  CoordSys cs{};
  StyleSet styles{};
  SdoRelationalLayer sdo;         // a relational SDO layer's (storage kLiveGeometrySdoRelational)
  AnnotationMetadata annotation;  // an annotation layer's (storage kLiveGeometryAnnotation)
};

// The objects of owner.table; *mappable false (and true answered) when the catalog has no
// row for it or describes a storage whose objects cannot be read here. False (message
// posted) when the server fails or the row's coordinate system does not read.
bool DescribeServerObjects(DbmsConnection *c, const std::string &owner, const std::string &table, ServerObjects *out,
                           MapCatalogEntry *entry, bool *mappable);
// The object of a fetched row from the select items of LiveGeometryItems, starting at
// result column `first`; *out stays null for a row without one.
bool ServerRowObject(const ServerObjects &objects, DbmsConnection *c, ServerStatement *st, int first,
                     ObjectHandle *out);
// An object (null: none) as the columns and values the table's storage keeps it in.
bool ServerObjectSqlParts(const ServerObjects &objects, const ObjectRecord *object, std::vector<std::string> *columns,
                          std::vector<std::string> *values, std::vector<ServerParameter> *parameters = nullptr);
// The edited object of a row (the edit store's object of the row; null when written is
// false or the store has none for the row).
bool EditedRowObject(TableStorage *storage, std::uint32_t row, bool written, ObjectHandle *out);
// The edited object of a row as "column = value" pairs of an UPDATE, and as the columns
// and values of an INSERT, for a table whose objects `objects` describes.
bool ServerObjectSqlSet(const ServerObjects &objects, TableStorage *storage, std::uint32_t row, bool written,
                        std::string *set, std::vector<ServerParameter> *parameters = nullptr);
bool ServerObjectSqlValues(const ServerObjects &objects, TableStorage *storage, std::uint32_t row, bool written,
                           std::string *columns, std::string *values,
                           std::vector<ServerParameter> *parameters = nullptr);
// The description of a live table's objects (null when its rows carry none).
const ServerObjects *LiveServerObjects(TableStorage *storage);

// The storage a catalog row describes on the connection (kLiveGeometryNone: no objects the
// table's rows can give).
bool DescribeLiveGeometry(const DbmsConnection *c, const MapCatalogEntry &entry, LiveGeometry *out);
// The search description of a storage (its dialect, columns and SRID).
SpatialSearchTable LiveSearchTable(const LiveGeometry &g);
// The select items a row's object is made from.
std::vector<std::string> LiveGeometryItems(const LiveGeometry &g);
// The server condition of the rows whose objects' bounds meet a rectangle of the table's
// coordinates ("" when the server cannot tell: every row is read and tested here).
std::string LiveRectangleCondition(const LiveGeometry &g, const DblRect &rect);
// The catalog's default style clauses into a style set (a clause that does not read keeps
// the styles it would have set).
void ParseCatalogStyles(const std::string &text, StyleSet *styles);

// Whether a live table's rows carry objects (its store is a remote one).
bool HasLiveObjects(TableStorage *storage);
// The default styles the map catalog gives a live table's objects and the kinds of objects
// the catalog says it holds; false for a table without a remote store.
bool LiveCatalogStyles(TableStorage *storage, StyleSet *styles, int *objectMask);
// The geometry of an edited row's object (the edit store's object of the row; written
// false: the object was deleted, the geometry becomes NULL) as "column = value" pairs of
// an UPDATE, and as the columns and values of an INSERT. A value that travels as a bound
// parameter is a "?" in the text and its value is appended to *parameters (in marker
// order; without it such a value is refused). False (message posted) for an object the
// table's geometry cannot hold.
bool LiveObjectSqlSet(TableStorage *storage, std::uint32_t row, bool written, std::string *set,
                      std::vector<ServerParameter> *parameters = nullptr);
bool LiveObjectSqlValues(TableStorage *storage, std::uint32_t row, bool written, std::string *columns,
                         std::string *values, std::vector<ServerParameter> *parameters = nullptr);

// A table's objects copied to a new server table: the geometry column's definition for
// the connection (a PostGIS geometry of the system's SRID, else a BLOB of object blobs;
// "" when the server keeps neither), each object's value, and afterwards the column's
// spatial index and the map catalog row that makes the table mappable, with the table's
// coordinate system, bounds and default styles.
struct CopiedGeometry {
  std::string column = "geom";
  int srid = 0;
  bool postgis = false;
};
bool CopiedGeometryColumn(DbmsConnection *c, const CoordSys &cs, CopiedGeometry *g, std::string *definition);
bool CopiedGeometryValue(const CopiedGeometry &g, const ObjectRecord *object, const CoordSys &cs, std::string *value);
bool RegisterCopiedGeometry(DbmsConnection *c, const CopiedGeometry &g, const std::string &owner,
                            const std::string &table, const CoordSys &cs, const DblRect &bounds, int objectMask,
                            const StyleSet &styles);

// The map catalog row of a new server table that keeps points in X and Y columns (of the
// table's coordinate system), in the same transaction as the table.
bool RegisterCopiedPoints(DbmsConnection *c, const std::string &owner, const std::string &table,
                          const std::string &xColumn, const std::string &yColumn, const CoordSys &cs,
                          const DblRect &bounds, const StyleSet &styles);

void InstallLiveObjects();

}  // namespace cv
