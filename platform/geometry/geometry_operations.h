// The geometry operations of our layer over GEOS, on geometry values (s2_geometry.h):
// overlay (union, intersection, difference), buffers with a resolution, convex hull,
// distance and nearest points, validity, polygon formation, noding, shared paths and
// snapping. Each answers a GeomResult: a status and, on success, the geometry.
//
// Inputs are never repaired silently: an areal input that is not valid (rings crossing,
// a shell inside out) gives kInvalidInput with GEOS's reason, so the caller reports it
// instead of receiving a half-made result; a caller that wants the object used anyway
// asks GeomRepairAreas first. Rings that touch themselves at a point (the
// form that cuts a hole from the shell) count as valid, as GEOS's overlay handles them.
//
// Long calls can be stopped: while a GeomInterruptScope is alive, its poll is called
// every interval while GEOS works, and a false answer ends the call with kInterrupted.
// A union of many coordinates is made in a child process, which the poll's stop ends at
// once (GEOS itself does not look for a stop in every step of a union); its result is the
// one GEOS makes in this process, coordinate for coordinate.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/geometry/s2_geometry.h"

namespace cv::geom {

// kOverBound: the work took more memory than it may (an area repaired apart).
enum class GeomStatus { kOk, kInvalidInput, kFailed, kInterrupted, kOverBound };

struct GeomResult {
  GeomStatus status = GeomStatus::kFailed;
  s2_geometry geometry;
  std::string reason;  // for anything but kOk
  bool ok() const { return status == GeomStatus::kOk; }
};

using GeomPoll = bool (*)(void *context);

class GeomInterruptScope {
 public:
  GeomInterruptScope(GeomPoll poll, void *context, double intervalSeconds);
  ~GeomInterruptScope();
  GeomInterruptScope(const GeomInterruptScope &) = delete;
  GeomInterruptScope &operator=(const GeomInterruptScope &) = delete;
  bool interrupted() const;

 private:
  struct Saved;
  Saved *saved_;
};

// An empty string when the geometry may enter an overlay, else why not.
std::string GeomInvalidReason(const s2_geometry &g);
// An empty string when the geometry is valid by GEOS's own rules, its rings taken as they
// are written, as outside readers of our files judge it (a ring that touches itself, or
// collapsed onto fewer than three points or a line, is a fault there), else why not.
std::string GeomStrictInvalidReason(const s2_geometry &g);

// The geometry made fit for overlays: unchanged when it is valid or has no areas;
// otherwise its areas rebuilt from their rings (a ring crossing itself becomes the
// pieces it encloses, overlapping rings are resolved by the alternate rule, as a region
// is filled), its lines and points kept. kInvalidInput when nothing of area is left.
GeomResult GeomRepairAreas(const s2_geometry &g);

GeomResult GeomUnaryUnion(const std::vector<s2_geometry> &inputs);
// The fewest coordinates of a union made in a child process (a smaller union is made here);
// 0 restores the standing number. Returns the number before. For the tests.
int SetUnionApartCoordinates(int coordinates);
GeomResult GeomUnion(const s2_geometry &a, const s2_geometry &b);
GeomResult GeomIntersection(const s2_geometry &a, const s2_geometry &b);
// GeomIntersection of inputs that GeomRepairAreas gave (found fit for overlays already):
// they are not checked again; a pair GEOS still cannot overlay goes the checking way, which
// tells why.
GeomResult GeomIntersectionOfRepaired(const s2_geometry &a, const s2_geometry &b);
GeomResult GeomDifference(const s2_geometry &a, const s2_geometry &b);

// Buffer of the geometry: segments is the number of segments a full circle gets (at
// least 3; GEOS builds quarter circles, so the count is rounded up to a multiple of 4).
// Ends and joins are round.
// xWidth and yWidth differ for a buffer measured in different x and y extents: the
// geometry is scaled to make them equal, buffered, and scaled back.
GeomResult GeomBuffer(const s2_geometry &g, double width, int segments);
GeomResult GeomBufferXY(const s2_geometry &g, double xWidth, double yWidth, int segments);

GeomResult GeomConvexHull(const s2_geometry &g);
// Shortest distance in the plane; false when either is empty or GEOS fails.
bool GeomNearestPoints(const s2_geometry &a, const s2_geometry &b, s2_coord *pa, s2_coord *pb);
// Whether a covers b (every point of b in a, boundary included); intersects likewise.
// -1 when GEOS cannot tell.
int GeomCovers(const s2_geometry &a, const s2_geometry &b);
int GeomIntersects(const s2_geometry &a, const s2_geometry &b);
double GeomArea(const s2_geometry &g);

// A geometry made ready for the tests of many others against it (a join's object against
// each of its candidates): converted to GEOS once, and prepared, GEOS indexing its edges
// and areas at the first test that needs them, so that a test costs about the other's
// size instead of a graph of both built anew. Null when GEOS cannot build it.
class GeomPrepared {
 public:
  ~GeomPrepared();
  GeomPrepared(const GeomPrepared &) = delete;
  GeomPrepared &operator=(const GeomPrepared &) = delete;

 private:
  friend std::unique_ptr<GeomPrepared> GeomPrepare(const s2_geometry &g);
  friend int GeomPreparedIntersects(const GeomPrepared &a, const s2_geometry &b);
  GeomPrepared() = default;
  s2_geometry geometry_;           // as given, for what the prepared form cannot tell
  void *geos_ = nullptr;           // its GEOS geometry
  const void *prepared_ = nullptr;  // and GEOS's prepared form of it
};
std::unique_ptr<GeomPrepared> GeomPrepare(const s2_geometry &g);
// GeomIntersects(a's geometry, b), told by a's prepared form.
int GeomPreparedIntersects(const GeomPrepared &a, const s2_geometry &b);

// Polygons formed by the linework of the inputs (areal inputs give their boundaries).
GeomResult GeomPolygonize(const std::vector<s2_geometry> &inputs);
// All linework of the inputs noded at every crossing, as one multicurve.
GeomResult GeomNode(const std::vector<s2_geometry> &inputs);
// The linework the two share (as a multicurve; empty when they share none).
GeomResult GeomSharedLinework(const s2_geometry &a, const s2_geometry &b);
// The boundary of an areal geometry as a multicurve; a linear one unchanged.
s2_geometry GeomBoundaryCurves(const s2_geometry &g);
// a's vertices moved onto b's vertices and segments within the tolerance.
GeomResult GeomSnap(const s2_geometry &a, const s2_geometry &b, double tolerance);
// Vertices closer than the tolerance to the previous kept vertex are dropped (the
// ends of curves and rings are kept); areal parts that collapse are dropped.
s2_geometry GeomThin(const s2_geometry &g, double tolerance);

}  // namespace cv::geom
