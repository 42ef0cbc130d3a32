// The geometry library's value types: coordinates with optional z and m, and geometries
// (points, multipoints, curves, rings, polygons and their collections) held by value.
//
// A geometry is an immutable tree shared between copies, so copying and assigning are
// cheap and assignment replaces the geometry held. Coordinates are doubles in the units
// of whatever coordinate system the caller works in; the library never converts them.
// The operations (platform/geometry/geometry_operations.h) run on GEOS; these types
// do not, so z and m values survive wherever an operation keeps a vertex.
//
// Type codes (getType): 0 point, 1 multipoint, 2 curve segment (a plain line string),
// 11 curve, 12 multicurve, 3 polygon, 10 ring, 13 multipolygon, 4 mixed (a collection
// of several kinds). Codes 2, 11 and 12 are the linear kinds, 3, 10 and 13 the areal.
#pragma once

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace cv::geom {

struct s2_coord {
  static const double NaN;
  double x = 0, y = 0, z = NaN, m = NaN;
  s2_coord() = default;
  s2_coord(double xx, double yy, double zz = NaN, double mm = NaN) : x(xx), y(yy), z(zz), m(mm) {}
  bool hasZ() const { return z == z; }
  bool hasM() const { return m == m; }
  bool equalsXY(const s2_coord &o) const { return x == o.x && y == o.y; }
  // NaN equals NaN here: a missing value equals a missing value.
  bool equalsXYZM(const s2_coord &o) const;
};

class s2_coordList {
 public:
  s2_coordList() = default;
  void push_back(const s2_coord &c) { v_.push_back(c); }
  std::size_t size() const { return v_.size(); }
  bool empty() const { return v_.empty(); }
  const s2_coord &operator[](std::size_t i) const { return v_[i]; }
  s2_coord &operator[](std::size_t i) { return v_[i]; }
  const s2_coord &back() const { return v_.back(); }
  void reserve(std::size_t n) { v_.reserve(n); }
  const std::vector<s2_coord> &coords() const { return v_; }
  std::vector<s2_coord> &coords() { return v_; }

 private:
  std::vector<s2_coord> v_;
};

enum s2_typeCode : int {
  kS2Point = 0,
  kS2MultiPoint = 1,
  kS2CurveSegment = 2,
  kS2Polygon = 3,
  kS2Mixed = 4,
  kS2Ring = 10,
  kS2Curve = 11,
  kS2MultiCurve = 12,
  kS2MultiPolygon = 13,
  kS2Empty = -1,
};

struct s2_envelope {
  double minX, minY, maxX, maxY;
};

// Failures of the library; s2_geometryUserAbort is what a progress monitor throws when
// the user stops a long operation.
class s2_geometryException : public std::runtime_error {
 public:
  s2_geometryException() : std::runtime_error("s2_geometryException") {}
  explicit s2_geometryException(const std::string &what) : std::runtime_error(what) {}
};
class s2_geometryUserAbort : public s2_geometryException {
 public:
  s2_geometryUserAbort() : s2_geometryException("s2_geometryUserAbort") {}
};
// An input the library refuses (a region whose rings cross); what() says why.
class s2_geometryInvalidInput : public s2_geometryException {
 public:
  explicit s2_geometryInvalidInput(const std::string &why) : s2_geometryException(why) {}
};

class s2_point;
class s2_curve;
class s2_polygon;

class s2_geometry {
 public:
  struct Node;
  s2_geometry() = default;
  virtual ~s2_geometry() = default;
  s2_geometry(const s2_geometry &) = default;
  s2_geometry &operator=(const s2_geometry &) = default;

  bool isEmpty() const;
  int getType() const;  // s2_typeCode; -1 for an empty geometry made by default
  s2_envelope getEnvelope() const;
  // A point of the geometry: inside a polygon, on a curve, one of the points.
  s2_coord getRepresentativePoint() const;

  s2_point asPoint() const;
  int nPoints() const;        // points of a point or multipoint
  s2_point getPoint(int i) const;
  s2_geometry getAllPoints() const;   // every point part, as one multipoint
  int nCurves() const;        // curves of a linear geometry
  s2_curve getCurve(int i) const;
  s2_geometry getAllCurves() const;   // every linear part, as one multicurve
  int nPolygons() const;      // polygons of an areal geometry
  s2_polygon getPolygon(int i) const;
  s2_geometry getAllPolygons() const; // every areal part, as one multipolygon

  // Every vertex in order (parts depth first).
  std::vector<s2_coord> allCoords() const;
  std::size_t vertexCount() const;
  // The parts of a collection kind (multi* and mixed), each as a geometry.
  std::vector<s2_geometry> parts() const;

  const Node *node() const { return node_.get(); }
  const std::shared_ptr<const Node> &sharedNode() const { return node_; }
  static s2_geometry fromNode(std::shared_ptr<const Node> n);

 protected:
  std::shared_ptr<const Node> node_;
};

struct s2_geometry::Node {
  int type = kS2Empty;
  std::vector<s2_coord> coords;                       // point, multipoint, curves, ring
  std::vector<std::shared_ptr<const Node>> parts;     // polygon rings, multi parts, mixed
};

class s2_point : public s2_geometry {
 public:
  s2_point() = default;
  explicit s2_point(const s2_coord &c);
  s2_coord getCoord() const;
};

class s2_multipoint : public s2_geometry {
 public:
  explicit s2_multipoint(const s2_coordList &list);
};

class s2_curvesegment : public s2_geometry {
 public:
  s2_curvesegment() = default;
  explicit s2_curvesegment(const s2_coordList &list);
  int nControlPoints() const;
  s2_coordList controlPoints() const;
};

class s2_curve : public s2_geometry {
 public:
  s2_curve() = default;
  explicit s2_curve(const s2_coordList &list);
  s2_curvesegment asLineString() const;
};

class s2_ring : public s2_geometry {
 public:
  s2_ring() = default;
  explicit s2_ring(const s2_coordList &list);  // closed by the caller
  s2_curve curve() const;
  s2_coordList controlPoints() const;
};

class s2_polygon : public s2_geometry {
 public:
  s2_polygon() = default;
  // A shell and its holes as given (no sorting).
  s2_polygon(const s2_ring &exterior, const std::vector<s2_ring> &holes);
  s2_ring exterior() const;
  int nHoles() const;
  s2_ring hole(int i) const;
};

class s2_multicurve : public s2_geometry {
 public:
  explicit s2_multicurve(const std::vector<s2_curve> &curves);
};

class s2_multipolygon : public s2_geometry {
 public:
  // Rings in any order and orientation: each ring's nesting depth among the others
  // decides whether it is a shell (even depth) or a hole of the ring around it.
  explicit s2_multipolygon(const std::vector<s2_ring> &rings);
  explicit s2_multipolygon(const std::vector<s2_polygon> &polygons);
};

class s2_multifeaturegeometry : public s2_geometry {
 public:
  explicit s2_multifeaturegeometry(const std::vector<s2_geometry> &geometries);
};

// What operations return.
class s2_featuregeometry : public s2_geometry {
 public:
  s2_featuregeometry() = default;
  explicit s2_featuregeometry(const s2_geometry &g) : s2_geometry(g) {}
};

// The signed area of a closed ring (positive counter-clockwise).
double SignedRingArea(const std::vector<s2_coord> &ring);
// Even-odd test of a point against a closed ring: 1 inside, 0 outside, -1 on it.
int PointInRingXY(double x, double y, const std::vector<s2_coord> &ring);

}  // namespace cv::geom
