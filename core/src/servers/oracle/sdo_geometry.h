// Oracle SDO_GEOMETRY values to and from our spatial objects.
//
// Reading takes the record a driver hands on for a fetched geometry column; writing
// fills a value whose record is bound as a parameter. Two forms of type numbers exist:
// the old form (types 1 to 7, every polygon ring of element type 3) and the new form (the
// dimension count times 1000 added, rings 1003/2003 exterior and interior, with compound
// rings 1005/2005). The reader takes both and says which it read; the writer writes the
// one it is asked for.
//
// Every count and offset of a record is checked against the arrays before it is used:
// a record whose elements point outside its ordinates, announce more points than there
// are, or nest compound elements wrongly is refused as damaged, never read past.
#pragma once

#include <cstdint>

#include "objects/object_record.h"
#include "drivers/server_driver_abi.h"
#include "servers/oracle/sdo_geometry_text.h"

namespace cv {

struct CoordSys;

// The record to a new object in *out (type 0, no object, for an unknown or empty geometry:
// result 1). `record->dimensions` is the old form's dimension count (the layer's DIMINFO
// count) and is replaced by the new form's; *oldForm (when given) says which form was read.
// 0 with kMsgSdoDamaged posted for a damaged record; *out is then null.
int SdoGeometryToObject(SdoGeometry *record, const StyleSet *styles, const CoordSys *cs, ObjectHandle *out,
                        int *oldForm);

// The object as a value: SDO_SRID `srid` (-1 NULL). Points go in SDO_POINT; lines and
// polylines as line strings; regions as polygons whose rings are closed (the first point
// repeated), exterior rings counter-clockwise and holes clockwise in the new form; one
// polygon (with or without holes) is a polygon type, several a multipolygon. Arcs,
// ellipses, rectangles, rounded rectangles, text and frames have no form: they must be
// converted by the caller (CheckObjectForServerColumn); 0 with kMsgSdoNoForm posted, *out
// left empty. No object gives an empty value (type 0) and 1.
int ObjectToSdoGeometry(const ObjectRecord *object, const CoordSys *cs, bool oldForm, std::int32_t srid,
                        SdoValue *out);

// Whether a ring (its first point not repeated at the end) runs counter-clockwise, by its
// signed area; false for fewer than 3 points.
bool IsRingCounterClockwise(const DblPoint *points, std::int32_t count);

}  // namespace cv
