// Shapefile tables: a shapefile opens as a table whose attributes are its ".dbf" (the
// dBASE source in its shapefile form) and whose objects are built from its ".shp" into
// the table's own map file when the table opens without one. The description of such a
// table is the definition's defaults block (DefinitionDefaults: coordinate system, default
// styles and their flags, the persistent-cache setting), filled by Register Table or by
// the definition file's Type and begin_metadata sections.
//
// With the persistent cache the map file is made beside the .TAB and kept, so the next
// open reads it instead of the shapefile; without it the map file is a temporary file
// that goes when the table closes.
#pragma once

#include <cstdint>

#include "coordsys/coordsys.h"
#include "tables/definition/table_definition.h"
#include "tables/metadata/table_metadata.h"
#include "tables/table_record.h"

namespace cv {

enum ShapefileTableMessage : unsigned {
  kResShapefileStatus = 3291,     // ^0 rows read, ^1 objects, ^2 the kind's word
  kResShapefileCaption = 3292,    // ^0 table
  kResShapefileMultipoints = 3293,
  kResShapefilePolylines = 3294,
  kResShapefileObjects = 3295,
  kResShapefileRegions = 4108,
  kResShapefilePoints = 4110,
};

// The object kind of a shapefile's shape type (1 point, 4 polyline, 5 region, 13
// multipoint, 0 none).
int ShapefileObjectKind(std::int32_t shapeType);
// The object kind of the shapefile at path (its ".shp"); 0 with 923 and 3296 when it
// cannot be read.
int OpenShapefileReader(const char *path, std::uint8_t *kind);
// 1 when the shapefile's type carries Z or M; 0 otherwise (3296 when unreadable).
int ShapefileHasZM(const char *path);
// The shapefile's coordinate system from its ".prj"; 1 when read, 0 otherwise (nothing
// posted).
int ReadShapefileCoordSys(const char *path, CoordSys *cs);
// The character set its ".cpg" names for the shapefile at path (any of its files' paths);
// -1 when it has none or names no set with a converter here (nothing posted).
int ReadShapefileCharset(const char *path);
// Well-known text (a .prj's bytes) as CoordSys clause text; 0 when the system has no
// clause form here.
int SpatialReferenceToClause(const char *wkt, int length, char *clause, int size);

// The shapefile keys of a definition's metadata ("\Shapefile\PersistentCache", the
// coordinate system, the default styles given); "\IsReadOnly" "FALSE" in an empty tree.
int WriteShapefileMetadata(MetadataNode *tree, const DefinitionDefaults *description);
// 1 when "\Shapefile\PersistentCache" is present and not "FALSE" (any case).
int IsShapefilePersistentCache(const MetadataNode *tree);

// Builds the objects of a shapefile table that opened without an object store. 1 when
// built; 0 otherwise (the table stays open without objects).
int OpenShapefileTable(TableRecord *table, const DefinitionDefaults *description);

// Rows read and objects stored by the last build (tests, the status line).
struct ShapefileBuildCounts {
  std::int32_t processed;
  std::int32_t skipped;
};
ShapefileBuildCounts LastShapefileBuildCounts();

void InstallShapefileTables();

}  // namespace cv
