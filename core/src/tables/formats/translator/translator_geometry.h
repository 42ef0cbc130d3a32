// The geometry of a translator feature: well-known binary (ISO, with the extended Z/M/SRID
// flags tolerated) read into a small tree in the translator's own terms, which the
// feature conversion turns into an object.
//
// Kinds: 0 none, 1 point, 2 line, 4 polygon (one ring), 8 donut (a polygon with holes:
// its rings are the parts), 512 aggregate (its members are the parts). Polygon rings keep
// their closing point as the binary has it. Coordinates are doubles in the data's own
// units; z values are kept when the binary carries them (dimension 3).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "coordsys/coordsys.h"

namespace cv {

enum TranslatorGeometryKind : int {
  kTrGeometryNone = 0,
  kTrGeometryPoint = 1,
  kTrGeometryLine = 2,
  kTrGeometryPolygon = 4,
  kTrGeometryDonut = 8,
  kTrGeometryAggregate = 512,
};

struct TranslatorGeometry {
  int kind = kTrGeometryNone;
  int dimension = 2;                 // 3 when z values are carried
  std::vector<DblPoint> coords;      // points, lines and one-ring polygons
  std::vector<double> z;             // beside coords when dimension is 3
  std::vector<TranslatorGeometry> parts;  // donut rings, aggregate members
};

// Reads the binary. False (with *why) for bytes that are not a whole geometry: a count
// beyond the bytes there are, an unknown type, nesting deeper than 32, bytes left over.
// Empty geometries read as kind 0 (an empty member of an aggregate is left out).
bool ReadTranslatorGeometry(const std::uint8_t *bytes, std::size_t size, TranslatorGeometry *out,
                            std::string *why);

}  // namespace cv
