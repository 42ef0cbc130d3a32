// Our small layer over GDAL/OGR's vector drivers: a data set of any format OGR reads
// (GeoPackage, GeoJSON, KML, GML, CSV, a PostGIS database ...) opened read-only, its
// layers, the attributes and geometry kinds of a layer, its coordinate system as
// well-known text, and its features one after the other: attribute values as UTF-8 text
// in neutral forms and the geometry as ISO well-known binary (little-endian). The core
// turns these into columns, rows and objects; GDAL is never included elsewhere, and is
// opened by the first call.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace cv::vec {

// The kind of an attribute, as the core maps it to a column.
enum class FieldKind : int {
  kText,
  kInteger16,
  kInteger32,
  kInteger64,
  kReal,
  kBoolean,
  kDate,
  kTime,
  kDateTime,
  kBinary,
  kOther,   // lists and other kinds read as their text
};

struct VectorField {
  std::string name;   // UTF-8
  FieldKind kind = FieldKind::kText;
  int width = 0;      // 0 when the format gives none
  int precision = 0;
};

// Geometry kinds a layer declares (bits).
enum VectorGeometryKinds : int {
  kVectorPoints = 1,
  kVectorLines = 2,
  kVectorAreas = 4,
};

struct VectorLayerSchema {
  std::string name;
  std::vector<VectorField> fields;
  int geometryKinds = 0;       // bits above; all three for a layer of mixed geometry
  bool hasGeometry = false;    // the layer has a geometry column at all
  std::string srsWkt;          // "" when the layer names no coordinate system
  // The authority and code the coordinate system is known by ("EPSG", 4326), identified
  // from its definition when the data set names none; "" and 0 when unknown.
  std::string srsAuthority;
  int srsCode = 0;
};

// One feature: its values in the layer's field order (text; dates "YYYYMMDD", times
// "hhmmssfff", datetimes "YYYYMMDDhhmmssfff", reals in C notation), whether each is set,
// and its geometry (empty when it has none).
struct VectorFeature {
  std::vector<std::string> values;
  std::vector<std::uint8_t> present;
  std::vector<std::uint8_t> wkb;
  std::string style;  // the feature's style text in OGR's form ("" when it has none)
};

// What a format is, by its driver's short name ("GPKG", "GeoJSON", "KML", "PostgreSQL").
struct VectorFormatInfo {
  bool known = false;          // a driver of that name exists
  bool vector = false;         // it reads vector data
  bool raster = false;         // it reads raster data
  bool database = false;       // its data sets are connections, not files
  std::string longName;
};

class VectorSource;

// Opens the data set (a path or a connection text, UTF-8) with the driver of the format
// only ("" lets every vector driver try); options are the driver's open options as
// "NAME=VALUE". Null with *error set when it cannot be opened.
VectorSource *OpenVectorSource(const std::string &format, const std::string &dataSet,
                               const std::vector<std::string> &options, std::string *error);
void CloseVectorSource(VectorSource *source);

int VectorLayerCount(VectorSource *source);
std::string VectorLayerName(VectorSource *source, int layer);
// The layer of that name, letter case aside; -1 when none.
int FindVectorLayer(VectorSource *source, const std::string &name);
bool ReadVectorLayerSchema(VectorSource *source, int layer, VectorLayerSchema *out);

// Features of one layer from its first: 1 a feature, 0 the end, -1 a failure (*error).
// A read fails when the library reports a failure while reading a feature, when the end
// comes after the library reported damage to the data set (at open or since), and when
// the end comes short of the count the layer announced before the read (then *error is
// empty and VectorReadShortfall tells the counts).
bool StartVectorRead(VectorSource *source, int layer);
int NextVectorFeature(VectorSource *source, VectorFeature *out, std::string *error);
// True after a read ended short of the announced count, with both counts.
bool VectorReadShortfall(VectorSource *source, std::int64_t *announced, std::int64_t *read);
// The number of features when the driver knows it cheaply, else -1.
std::int64_t VectorFeatureCount(VectorSource *source, int layer);

VectorFormatInfo DescribeVectorFormat(const std::string &format);
// The short names of the drivers that read vector data.
std::vector<std::string> ReadableVectorFormats();
// Why GDAL could not be opened ("" while it could, or before any call).
const char *VectorLibraryFailure();

}  // namespace cv::vec
