// Server geometries: our spatial objects to and from the geometry forms spatial servers
// keep and speak, well-known binary (with the SRID extension PostGIS adds) and
// well-known text. These are the conversions the live and linked server tables call for
// each row: a fetched geometry value becomes the row's object, and an object becomes the
// value text of an INSERT or UPDATE.
//
// Coordinates are doubles in the units of the table's coordinate system, converted from
// and to the object grid with the coordinate system. Server geometries carry no styles:
// objects made from them take the styles the caller keeps for the table.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "objects/object_record.h"

namespace cv {

struct CoordSys;

// What one geometry holds, in the order it lists them: the object type it becomes (0 no
// items, 1 one point, 13 more points, 4 curves only, 5 polygons only, 14 mixed), the
// counts of points, curves and polygons, and its nodes.
struct GeometryCounts {
  int type = 0;
  std::int32_t points = 0, curves = 0, polygons = 0;
  std::int64_t nodes = 0;
};

// The object as well-known binary (little-endian), with the SRID written in the
// extended form when srid > 0. Arcs and ellipses go as the polylines and regions of the
// current curve resolution, rectangles as the ring of their bounds; the holes of a region
// follow the hole counts of its rings (by nesting when no ring has holes), and a ring left
// out for having too few nodes keeps its place in that grouping. Text objects and frames
// have no form here: 0 with an error posted.
int ObjectToWkb(const ObjectRecord *object, const CoordSys *cs, std::int32_t srid, std::vector<std::uint8_t> *out);
// The same as well-known text (coordinates with 17 significant digits).
int ObjectToWkt(const ObjectRecord *object, const CoordSys *cs, std::string *out);

// A binary geometry (plain or extended, either byte order, Z and M values read past) to a
// new object in *out. With `spikes` a ring read as P, Q, P loses the spike Q. Type 0
// for a geometry without items. 0 with an error posted (and *out null) for a damaged value.
int WkbToObject(const std::uint8_t *data, std::size_t length, const CoordSys *cs, const StyleSet *styles,
                ObjectHandle *out, int spikes);
// The same for the hexadecimal text in which PostGIS answers a geometry column.
int HexWkbToObject(const char *hex, const CoordSys *cs, const StyleSet *styles, ObjectHandle *out, int spikes);
// A geometry text (well-known text, optionally led by "SRID=n;") to a new object.
int ParseGeometryText(const char *text, const CoordSys *cs, const StyleSet *styles, ObjectHandle *out);
// What a binary geometry holds (see GeometryCounts); 0 when it is damaged.
int ClassifyWkb(const std::uint8_t *data, std::size_t length, GeometryCounts *counts);

// A geometry text of a query as an object blob (its search object). An empty text gives 1
// and leaves `blob` as it was; otherwise the result is that of the whole conversion, text
// to object to blob, any step failing failing it.
int ParseGeometryToObjectBlob(const char *text, const CoordSys *cs, std::vector<std::uint8_t> *blob);

// Hexadecimal text of bytes (upper case, as PostGIS writes it) and back; false for a text
// of odd length or with a character that is not a hexadecimal digit.
std::string BytesToHex(const std::vector<std::uint8_t> &bytes);
bool HexToBytes(const char *hex, std::vector<std::uint8_t> *out);

}  // namespace cv
