// The shapefile reader: the geometry of an ESRI shapefile, its main file (".shp") and its
// index (".shx"), read through the virtual file layer. The attributes (".dbf") are the
// table engine's dBASE source. Coordinates are delivered as stored; record n is counted
// from 1. A reader is made with OpenShapefile (null when a file is missing or its header
// is not a shapefile header: message 923 names the file) and freed with CloseShapefile.
//
// Every record is checked against the file before anything is allocated for it: counts
// that the record's bytes cannot hold, part starts that are not increasing from 0 inside
// the point count, and types that cannot be read make the read fail, never a read outside
// the buffers.
#pragma once

#include <cstdint>
#include <vector>

#include "rect.h"

namespace cv {

enum ShapeType : std::int32_t {
  kShapeNull = 0,
  kShapePoint = 1,
  kShapePolyLine = 3,
  kShapePolygon = 5,
  kShapeMultiPoint = 8,
  kShapePointZ = 11,
  kShapePolyLineZ = 13,
  kShapePolygonZ = 15,
  kShapeMultiPointZ = 18,
  kShapePointM = 21,
  kShapePolyLineM = 23,
  kShapePolygonM = 25,
  kShapeMultiPointM = 28,
  kShapeMultiPatch = 31,
};

// Whether a shape type code is one of the known codes (MultiPatch included).
bool ValidateShapeType(std::int32_t type);
// Whether the type carries Z or M values.
bool ShapeTypeHasZM(std::int32_t type);

// M values below this are "no data" in the shapefile standard.
constexpr double kShapeNoDataLimit = -1e38;

struct ShapefileHeader {
  std::int32_t fileCode;
  std::int32_t fileLength;  // 16-bit words
  std::int32_t version;
  std::int32_t shapeType;
  double xMin, yMin, xMax, yMax;
  double zMin, zMax, mMin, mMax;
};

// Decodes the 100-byte header shared by the main file and the index; false when the
// shape type is unknown.
bool DecodeShapefileHeader(const std::uint8_t bytes[100], ShapefileHeader *out);

// One decoded record; the caller keeps one and passes it for every read (its arrays only
// grow).
struct ShapeRecord {
  std::int32_t recordNumber;
  std::int32_t contentLength;  // 16-bit words
  std::int32_t shapeType;
  double x, y, z, m;           // point shapes
  DblRect box;                 // the other shapes
  std::int32_t partCount;      // multipoints: the point count
  std::int32_t pointCount;
  std::vector<std::int32_t> partStarts;
  std::vector<std::int32_t> partCounts;
  std::vector<DblPoint> points;
  std::vector<double> zValues;
  std::vector<double> mValues;
  double zRange[2];
  double mRange[2];
  bool hasM;                   // the record carries its optional M block
};

struct Shapefile;

// Makes the reader for the path (".shp" and ".shx" are forced onto it); null with
// message 923 when either file cannot be opened or its header read.
Shapefile *OpenShapefile(const char *path);
void CloseShapefile(Shapefile *file);
// Reads record n (1-based); false, posting nothing, when the record cannot be read.
bool ReadShape(Shapefile *file, std::int32_t n, ShapeRecord *record);
std::int32_t GetShapeType(const Shapefile *file);
const ShapefileHeader &GetShapefileHeader(const Shapefile *file);
std::int32_t GetShapeRecordCount(const Shapefile *file);
// The records the index names that the main file cannot hold (a file cut short): those
// whose offset and length from the index reach past the main file's end, and those the
// index's header counts but neither the index itself, cut short, nor the walk of the
// main file past it could place.
std::int32_t CountShapeRecordsMissing(Shapefile *file);
// The records past the end of an index cut short that were found by walking the main
// file (ReadShape reads them as any other).
std::int32_t CountShapeRecordsWalked(const Shapefile *file);

}  // namespace cv
