// Our small layer over GDAL/OGR's vector drivers: a feature file (GML) opened read-only,
// its layers listed and described (columns, the authority and code of their spatial
// reference), and its features read one at a time as plain values and coordinates. The
// core makes its own tables of them; GDAL is never included elsewhere, and is opened by
// the first reading.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace cv::features {

enum FieldKind : int {
  kFieldInteger = 1,
  kFieldInteger64 = 2,
  kFieldReal = 3,
  kFieldText = 4,
  kFieldDate = 5,
  kFieldDateTime = 6,
  kFieldOther = 7,  // lists, binary, times: read as text
};

struct Field {
  std::string name;
  int kind = kFieldText;
  int width = 0, precision = 0;
};

enum GeometryKind : int {
  kGeomNone = 0,
  kGeomPoint = 1,      // one part of one point
  kGeomMultiPoint = 2, // one part, a point each
  kGeomLines = 3,      // a part per line
  kGeomPolygons = 4,   // a part per ring, outer and inner alike
};

struct Geometry {
  int kind = kGeomNone;
  std::vector<std::vector<std::pair<double, double>>> parts;
};

struct LayerInfo {
  std::string name;
  std::vector<Field> fields;
  std::string authority;  // of the spatial reference ("EPSG"), "" when none
  int code = 0;
  bool hasGeometry = false;
};

class FeatureFile {
 public:
  FeatureFile() = default;
  ~FeatureFile();
  FeatureFile(const FeatureFile &) = delete;
  FeatureFile &operator=(const FeatureFile &) = delete;

  // Opens the file with the named driver ("GML") for reading, never writing beside it.
  // false with why set (the library cannot be loaded, the file is not one of the
  // driver's).
  bool Open(const char *path, const char *driver, std::string *why);
  int LayerCount() const;
  bool Describe(int layer, LayerInfo *out) const;
  // Starts reading a layer's features from the first.
  bool Rewind(int layer);
  // The next feature of the layer being read: the values as text (empty for a null
  // field, flagged in nulls) and the geometry; false at the end.
  bool Next(std::vector<std::string> *values, std::vector<bool> *nulls, Geometry *geometry);

 private:
  void *dataset_ = nullptr;
  void *layer_ = nullptr;
};

// The name of the library that could not be loaded, with why ("" while it could).
const char *FeatureLibraryFailure();

}  // namespace cv::features
