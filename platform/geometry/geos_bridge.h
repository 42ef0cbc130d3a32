// Inside the geometry layer only: the GEOS functions the layer calls (GEOS is opened the
// first time an operation needs it, not at start-up), the GEOS context of the process,
// conversions between our geometry values and GEOS geometries, and the interrupt poll
// that lets a caller stop a long GEOS call. Nothing outside platform/geometry includes
// GEOS.
#pragma once

#include <memory>
#include <string>

#include <geos_c.h>

#include "platform/deferred_libraries/deferred_library.h"
#include "platform/geometry/s2_geometry.h"

namespace cv::geom {

#define CV_GEOS_FUNCTIONS(X)                                                                  \
  X(GEOSArea_r) X(GEOSBufferParams_create_r) X(GEOSBufferParams_destroy_r)                    \
  X(GEOSBufferParams_setEndCapStyle_r) X(GEOSBufferParams_setJoinStyle_r)                     \
  X(GEOSBufferParams_setQuadrantSegments_r) X(GEOSBufferWithParams_r) X(GEOSClipByRect_r)     \
  X(GEOSContext_setErrorMessageHandler_r) X(GEOSContext_setNoticeMessageHandler_r)            \
  X(GEOSConvexHull_r) X(GEOSCoordSeq_create_r) X(GEOSCoordSeq_destroy_r)                      \
  X(GEOSCoordSeq_getDimensions_r) X(GEOSCoordSeq_getSize_r) X(GEOSCoordSeq_getXYZ_r)          \
  X(GEOSCoordSeq_getXY_r) X(GEOSCoordSeq_setXYZ_r) X(GEOSCoordSeq_setXY_r) X(GEOSCovers_r)    \
  X(GEOSDifference_r) X(GEOSFree_r) X(GEOSGeomGetX_r) X(GEOSGeomGetY_r) X(GEOSGeomTypeId_r)   \
  X(GEOSGeom_clone_r) X(GEOSGeom_createCollection_r) X(GEOSGeom_createEmptyCollection_r)      \
  X(GEOSGeom_createEmptyLineString_r) X(GEOSGeom_createEmptyPoint_r)                          \
  X(GEOSGeom_createEmptyPolygon_r) X(GEOSGeom_createLineString_r)                             \
  X(GEOSGeom_createLinearRing_r) X(GEOSGeom_createPointFromXY_r) X(GEOSGeom_createPoint_r)    \
  X(GEOSGeom_createPolygon_r) X(GEOSGeom_createRectangle_r) X(GEOSGeom_destroy_r)             \
  X(GEOSGeom_getCoordSeq_r) X(GEOSGeom_getXMax_r) X(GEOSGeom_getXMin_r)                       \
  X(GEOSGeom_getYMax_r) X(GEOSGeom_getYMin_r) X(GEOSGetCentroid_r) X(GEOSGetExteriorRing_r)   \
  X(GEOSGetGeometryN_r) X(GEOSGetInteriorRingN_r) X(GEOSGetNumGeometries_r)                   \
  X(GEOSGetNumInteriorRings_r) X(GEOSIntersection_r) X(GEOSIntersects_r) X(GEOSLineMerge_r)   \
  X(GEOSMakeValid_r) X(GEOSNearestPoints_r) X(GEOSNode_r) X(GEOSPointOnSurface_r)             \
  X(GEOSPolygonize_r) X(GEOSPrepare_r) X(GEOSPreparedContains_r) X(GEOSPreparedCovers_r)      \
  X(GEOSPreparedGeom_destroy_r) X(GEOSPreparedIntersects_r) X(GEOSSnap_r)                     \
  X(GEOSUnaryUnion_r) X(GEOSUnion_r) X(GEOSVoronoiDiagram_r) X(GEOS_finish_r)                 \
  X(GEOS_init_r) X(GEOS_interruptCancel) X(GEOS_interruptRegisterCallback)                    \
  X(GEOS_interruptRequest) X(GEOSisEmpty_r) X(GEOSisValidDetail_r) X(GEOSGetNumCoordinates_r)  \
  X(GEOSWKBReader_create_r) X(GEOSWKBReader_destroy_r) X(GEOSWKBReader_read_r)                \
  X(GEOSWKBWriter_create_r) X(GEOSWKBWriter_destroy_r) X(GEOSWKBWriter_setOutputDimension_r)   \
  X(GEOSWKBWriter_write_r)
CV_DEFERRED_FUNCTIONS(GeosFunctions, CV_GEOS_FUNCTIONS);

// Filled when GeosReady first answers true.
extern GeosFunctions geos;

// Whether GEOS is open (opened by the first call); when it cannot be, every operation
// fails with GeosFailure as its reason.
bool GeosReady();
// "Cannot load library ...: why" ("" while GEOS can be used).
const std::string &GeosFailure();

// The context (null while GEOS cannot be opened).
GEOSContextHandle_t GeosHandle();
// The text of the last error GEOS reported (cleared by the call).
std::string TakeGeosError();
// Sets the error the next TakeGeosError gives, as GEOS's own handler does (the reason of
// work done apart).
void OnGeosErrorText(const std::string &text);
bool GeosErrorWasInterrupt(const std::string &text);
// GEOS's interrupt check (geometry_operations.cpp): asks the poll of the GeomInterruptScope
// alive, and stops the GEOS call under way when it says stop. Installed with the context.
void GeosInterruptCheck();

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
