// Map-file record codes: the one-byte code at the start of every object record of a
// table's map file (and of the clipboard's in-memory record form). It tells the object
// type, the storage kind and how coordinates and styles are kept.
//
// Codes come in triples from a base code b (1 more than a multiple of 3):
//   b      compressed coordinates (16-bit offsets from a centre), styles by index
//   b + 1  full 32-bit coordinates, styles by index
//   b + 2  full 32-bit coordinates, styles inline (no style tables needed)
#pragma once

#include <cstdint>

#include "rect.h"

namespace cv {

struct ObjectRecord;

// Object types of the record codes.
enum MapObjectType : int {
  kMapObjectNone = 0,
  kMapObjectPoint = 1,
  kMapObjectLine = 2,
  kMapObjectArc = 3,
  kMapObjectPolyline = 4,
  kMapObjectRegion = 5,
  kMapObjectText = 6,
  kMapObjectRect = 7,
  kMapObjectRoundRect = 8,
  kMapObjectEllipse = 9,
  kMapObjectFrame = 10,
  kMapObjectType11 = 11,
  kMapObjectType12 = 12,
  kMapObjectMultipoint = 13,
  kMapObjectCollection = 14,
};

// What the code choice needs to know of an object. The object layer fills it from the
// object record; storageKind is GetObjectStorageKind's answer under the same legacy flag
// that is passed to the code functions.
struct MapRecordObjectInfo {
  int type = 0;             // MapObjectType
  int storageKind = 1;      // 1, 2 or other (polylines, regions, multipoints, collections)
  int sectionCount = 0;     // polylines
  int symbolKind = 0;       // points: 0 vector, 1 TrueType font, 2 bitmap
  bool hasZ = false;        // points, polylines, regions, multipoints, collections
  bool hasM = false;
  IntRect bounds{};         // x1 left, y1 top, x2 right, y2 bottom
  IntRect ellipse{};        // arcs: the ellipse rectangle
};

// The base code of the object, 0 for a type without one. legacy 0 allows the extended
// forms (points with Z or M values).
std::uint8_t BaseMapRecordCode(const MapRecordObjectInfo &object, std::uint16_t legacy);

// The code to write: 0 stays 0; without compress the inline-style variant b + 2; with
// compress, ChooseMapRecordVariant decides between b and b + 1. centre may be null.
std::uint8_t MapRecordCodeFor(const MapRecordObjectInfo &object, std::uint16_t compress,
                              const IntPoint *centre, std::uint16_t legacy);

// Turns a base code into b (compressed) or b + 1 (full) by the object's extent; 0 and
// the b + 2 variants are left alone.
void ChooseMapRecordVariant(std::uint8_t *code, const MapRecordObjectInfo &object,
                            const IntPoint *centre);

// The object type a record code stands for; 0 for a code without one.
int ObjectTypeOfMapRecordCode(std::uint8_t code);

// Extra section-table bytes of a polyline, region or collection record (4 per section
// for the oldest codes) and the two layout flags (either out may be null).
int MapRecordSectionLayout(int sectionCount, std::uint8_t code, std::uint16_t *firstFlag,
                           std::uint16_t *secondFlag);

// The code of a record held in memory (the window clipboard form): the base code with
// legacy set, plus 2 for inline styles; 0 for a type without one.
std::uint8_t InMemoryMapRecordCode(const MapRecordObjectInfo &object);

// A single object in the record form held in memory: the code of InMemoryMapRecordCode,
// full coordinates and inline styles, so no map file or style table stands behind it.
// Only the record is written and read: the object's coordinate data (sections and nodes,
// the text string, per-node values, collection parts' nodes) travels beside the record in
// the caller's own form, and a read leaves the object's node, Z and M blocks as they were.
// capacity and length are the bytes of the buffer; *size (may be null) receives the
// record's size. Results are 1 for success, 0 with an entry on the error stack for an
// object without a record form, a buffer too small, or a record that is short, damaged or
// not of the inline family. (The work is done by the map-file record codec.)
int WriteObjectToMapRecord(const ObjectRecord *object, std::uint8_t *record, int capacity,
                           int *size);
int ReadObjectFromMapRecord(const std::uint8_t *record, int length, ObjectRecord *object);

}  // namespace cv
