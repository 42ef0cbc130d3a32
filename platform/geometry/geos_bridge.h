// Inside the geometry layer only: the GEOS context of the process, conversions between
// our geometry values and GEOS geometries, and the interrupt poll that lets a caller
// stop a long GEOS call. Nothing outside platform/geometry includes GEOS.
#pragma once

#include <memory>
#include <string>

#include <geos_c.h>

#include "platform/geometry/s2_geometry.h"

namespace cv::geom {

GEOSContextHandle_t GeosHandle();
// The text of the last error GEOS reported (cleared by the call).
std::string TakeGeosError();
bool GeosErrorWasInterrupt(const std::string &text);

struct GeosDeleter {
  void operator()(GEOSGeometry *g) const;
};
using GeosPtr = std::unique_ptr<GEOSGeometry, GeosDeleter>;

// Null when the geometry cannot be built (a curve of one point, say); degenerate rings
// (fewer than three distinct vertices, or all on one line) carry no area and are left
// out.
GeosPtr ToGeos(const s2_geometry &g);
// The geometry with its rings as they are written (only closed, no vertex dropped), as a
// reader of the file they are stored in meets them: a ring that collapsed into fewer than
// three distinct vertices or onto a line is kept, for a validity test to find. Null when
// a ring has too few points to be built at all.
GeosPtr ToGeosAsWritten(const s2_geometry &g);
s2_geometry FromGeos(const GEOSGeometry *g);
s2_coord RepresentativePoint(const s2_geometry &g);

}  // namespace cv::geom
