// The GEOS context of the process and the conversions between geometry values and GEOS
// geometries. Everything runs on the one user-interface thread, so one context serves.
#include "platform/geometry/geos_bridge.h"

#include <cstdarg>
#include <cmath>
#include <cstdio>
#include <vector>

namespace cv::geom {

// The table of GEOS entry points that every call below goes through. GeosReady fills it, so
// nothing may call through it before GeosReady has answered true.
GeosFunctions geos;

namespace {

DeferredLibrary geosLibrary(CV_GEOS_SONAME);

// The last error text, kept until TakeGeosError collects it. The handler and the builders here
// overwrite it, so only the latest message survives.
std::string g_lastError;
// Needed because a null from MakeRing also means a degenerate ring that is merely dropped, and
// MakePolygon turns either null into an empty polygon. The flag carries a real failure past that
// to ToGeos.
bool g_buildFailed = false;  // a part could not be built: the whole conversion fails
bool g_ringsAsWritten = false;  // rings are built as written, degenerate ones included

void OnGeosError(const char *message, void *) { g_lastError = message ? message : "GEOS error"; }
void OnGeosNotice(const char *, void *) {}

// Built once, inside GeosHandle. The constructor must use its own handle and not call GeosHandle,
// which would re-enter the static still being initialized.
struct Context {
  GEOSContextHandle_t handle = nullptr;
  Context() {
    handle = geos.GEOS_init_r();
    geos.GEOSContext_setErrorMessageHandler_r(handle, OnGeosError, nullptr);
    geos.GEOSContext_setNoticeMessageHandler_r(handle, OnGeosNotice, nullptr);
    // This registration takes no handle: GEOS keeps one interrupt callback for the whole process,
    // not one for each context.
    geos.GEOS_interruptRegisterCallback(GeosInterruptCheck);
  }
  ~Context() { geos.GEOS_finish_r(handle); }
};

// A single vertex with a z makes the whole sequence three-dimensional; the other vertices then
// pass on whatever z they hold.
bool HasZ(const std::vector<s2_coord> &coords) {
  for (const s2_coord &c : coords)
    if (c.hasZ()) return true;
  return false;
}

GEOSCoordSequence *MakeSequence(const std::vector<s2_coord> &coords) {
  GEOSContextHandle_t h = GeosHandle();
  // Checked before the sequence is created, so the early return has nothing to free.
  for (const s2_coord &c : coords)
    if (!std::isfinite(c.x) || !std::isfinite(c.y)) {
      g_lastError = "a coordinate is not a finite number";
      g_buildFailed = true;
      return nullptr;
    }
  const bool z = HasZ(coords);
  GEOSCoordSequence *seq = geos.GEOSCoordSeq_create_r(h, static_cast<unsigned>(coords.size()), z ? 3 : 2);
  if (!seq) return nullptr;
  for (unsigned i = 0; i < coords.size(); ++i) {
    if (z) geos.GEOSCoordSeq_setXYZ_r(h, seq, i, coords[i].x, coords[i].y, coords[i].z);
    else geos.GEOSCoordSeq_setXY_r(h, seq, i, coords[i].x, coords[i].y);
  }
  return seq;
}

// A closed ring without repeated vertices, or empty when it has no area to carry (fewer
// than three distinct vertices, or all of them on one line).
std::vector<s2_coord> CleanRing(const std::vector<s2_coord> &in) {
  // Example: A, A, B, C, A loses the repeated A and the closing A, leaving A, B, C, and is closed
  // again as A, B, C, A. A ring A, B, A shrinks to two vertices and gives an empty result.
  std::vector<s2_coord> out;
  out.reserve(in.size() + 1);
  for (const s2_coord &c : in)
    if (out.empty() || !out.back().equalsXY(c)) out.push_back(c);
  while (out.size() > 1 && out.back().equalsXY(out.front())) out.pop_back();
  if (out.size() < 3) return {};
  out.push_back(out.front());
  // All on one line?
  bool line = true;
  // Cross product of the first edge with each later vertex, compared with exactly zero: for (0,0),
  // (1,1), (2,2) it is 1*2 - 1*2 = 0, so the ring is dropped, while a sliver that is only nearly
  // flat stays. The first edge has a direction because neighbouring repeats are already gone.
  for (std::size_t i = 2; i < out.size() && line; ++i)
    line = (out[1].x - out[0].x) * (out[i].y - out[0].y) - (out[1].y - out[0].y) * (out[i].x - out[0].x) == 0;
  if (line) return {};
  return out;
}

GEOSGeometry *MakeRing(const std::vector<s2_coord> &coords) {
  std::vector<s2_coord> ring;
  if (g_ringsAsWritten) {
    // Only the closing vertex is added here. Three points A, B, C become four and pass; A, B
    // becomes A, B, A and fails the whole conversion, where CleanRing would have dropped the ring
    // quietly.
    ring = coords;
    if (!ring.empty() && !ring.back().equalsXY(ring.front())) ring.push_back(ring.front());
    if (ring.size() < 4) {
      g_lastError = "Too few points in geometry component";
      g_buildFailed = true;
      return nullptr;
    }
  } else {
    ring = CleanRing(coords);
  }
  // Null without g_buildFailed: the ring has no area, which is not an error.
  if (ring.empty()) return nullptr;
  GEOSCoordSequence *seq = MakeSequence(ring);
  return seq ? geos.GEOSGeom_createLinearRing_r(GeosHandle(), seq) : nullptr;
}

GEOSGeometry *MakePolygon(const s2_geometry::Node &n) {
  GEOSContextHandle_t h = GeosHandle();
  if (n.parts.empty()) return geos.GEOSGeom_createEmptyPolygon_r(h);
  GEOSGeometry *shell = MakeRing(n.parts[0]->coords);
  // Without a shell the holes have nothing to cut, so they are not built. The result is an empty
  // polygon rather than null, and the collection case in Build leaves it out.
  if (!shell) return geos.GEOSGeom_createEmptyPolygon_r(h);
  std::vector<GEOSGeometry *> holes;
  // A degenerate hole is skipped and the polygon kept. A hole with a non-finite coordinate is
  // skipped too, but g_buildFailed makes ToGeos discard the result.
  for (std::size_t i = 1; i < n.parts.size(); ++i)
    if (GEOSGeometry *r = MakeRing(n.parts[i]->coords)) holes.push_back(r);
  // GEOS takes ownership of the shell and the holes, but not of the array that lists them, so the
  // local vector may go.
  return geos.GEOSGeom_createPolygon_r(h, shell, holes.empty() ? nullptr : holes.data(),
                                  static_cast<unsigned>(holes.size()));
}

GEOSGeometry *Build(const s2_geometry::Node *n);

GEOSGeometry *BuildCollection(int type, const std::vector<GEOSGeometry *> &parts) {
  // GEOS wants a writable array, hence the copy. The geometries themselves belong to the new
  // collection afterwards, so callers must not free them.
  std::vector<GEOSGeometry *> v = parts;
  return geos.GEOSGeom_createCollection_r(GeosHandle(), type, v.empty() ? nullptr : v.data(),
                                     static_cast<unsigned>(v.size()));
}

void FreeAll(std::vector<GEOSGeometry *> &parts) {
  for (GEOSGeometry *g : parts) geos.GEOSGeom_destroy_r(GeosHandle(), g);
  parts.clear();
}

// Returns a geometry the caller owns. Null means failure and makes enclosing collections fail as
// well; a part that is merely empty comes back as an empty geometry.
GEOSGeometry *Build(const s2_geometry::Node *n) {
  GEOSContextHandle_t h = GeosHandle();
  if (!n) return geos.GEOSGeom_createEmptyCollection_r(h, GEOS_GEOMETRYCOLLECTION);
  switch (n->type) {
    case kS2Point: {
      if (n->coords.empty()) return geos.GEOSGeom_createEmptyPoint_r(h);
      GEOSCoordSequence *seq = MakeSequence({n->coords[0]});
      return seq ? geos.GEOSGeom_createPoint_r(h, seq) : nullptr;
    }
    case kS2MultiPoint: {
      std::vector<GEOSGeometry *> pts;
      for (const s2_coord &c : n->coords) {
        GEOSCoordSequence *seq = MakeSequence({c});
        GEOSGeometry *p = seq ? geos.GEOSGeom_createPoint_r(h, seq) : nullptr;
        if (!p) {
          // The points made so far belong to no collection yet, so they are freed here.
          FreeAll(pts);
          return nullptr;
        }
        pts.push_back(p);
      }
      return BuildCollection(GEOS_MULTIPOINT, pts);
    }
    case kS2CurveSegment:
    case kS2Curve: {
      if (n->coords.empty()) return geos.GEOSGeom_createEmptyLineString_r(h);
      std::vector<s2_coord> c = n->coords;
      // GEOS refuses a line string of exactly one point, so the point is doubled.
      if (c.size() == 1) c.push_back(c[0]);  // a curve of one point: a point-sized line
      GEOSCoordSequence *seq = MakeSequence(c);
      return seq ? geos.GEOSGeom_createLineString_r(h, seq) : nullptr;
    }
    case kS2Ring: {
      GEOSGeometry *ring = MakeRing(n->coords);
      if (!ring) return geos.GEOSGeom_createEmptyPolygon_r(h);
      return geos.GEOSGeom_createPolygon_r(h, ring, nullptr, 0);
    }
    case kS2Polygon:
      return MakePolygon(*n);
    case kS2MultiCurve:
    case kS2MultiPolygon:
    case kS2Mixed: {
      std::vector<GEOSGeometry *> parts;
      for (const auto &p : n->parts) {
        GEOSGeometry *g = Build(p.get());
        if (!g) {
          FreeAll(parts);
          return nullptr;
        }
        // Empty parts, such as polygons whose shell was degenerate, are destroyed and left out, so
        // they do not appear as members of the collection.
        if (geos.GEOSisEmpty_r(h, g) == 1) {
          geos.GEOSGeom_destroy_r(h, g);
          continue;
        }
        parts.push_back(g);
      }
      // The type follows the node and not its parts, so a node left without parts still becomes an
      // empty collection of its own kind, which Read can recognise.
      int type = n->type == kS2MultiCurve ? GEOS_MULTILINESTRING
                 : n->type == kS2MultiPolygon ? GEOS_MULTIPOLYGON
                                              : GEOS_GEOMETRYCOLLECTION;
      return BuildCollection(type, parts);
    }
    default:
      return geos.GEOSGeom_createEmptyCollection_r(h, GEOS_GEOMETRYCOLLECTION);
  }
}

std::vector<s2_coord> ReadSequence(const GEOSCoordSequence *seq) {
  GEOSContextHandle_t h = GeosHandle();
  std::vector<s2_coord> out;
  // Two dimensions are assumed unless GEOS reports more; z then keeps the default of s2_coord.
  unsigned size = 0, dims = 2;
  if (!seq || !geos.GEOSCoordSeq_getSize_r(h, seq, &size)) return out;
  geos.GEOSCoordSeq_getDimensions_r(h, seq, &dims);
  out.reserve(size);
  for (unsigned i = 0; i < size; ++i) {
    s2_coord c;
    if (dims >= 3) geos.GEOSCoordSeq_getXYZ_r(h, seq, i, &c.x, &c.y, &c.z);
    else geos.GEOSCoordSeq_getXY_r(h, seq, i, &c.x, &c.y);
    out.push_back(c);
  }
  return out;
}

std::shared_ptr<s2_geometry::Node> NewNode(int type) {
  auto n = std::make_shared<s2_geometry::Node>();
  n->type = type;
  return n;
}

// Copies the coordinates out and frees nothing: rings and members fetched from g still belong to
// it. It never returns null, which the collection case relies on when it recurses.
std::shared_ptr<const s2_geometry::Node> Read(const GEOSGeometry *g) {
  GEOSContextHandle_t h = GeosHandle();
  const int t = geos.GEOSGeomTypeId_r(h, g);
  switch (t) {
    case GEOS_POINT: {
      auto n = NewNode(kS2Point);
      if (geos.GEOSisEmpty_r(h, g) != 1) n->coords = ReadSequence(geos.GEOSGeom_getCoordSeq_r(h, g));
      return n;
    }
    case GEOS_LINESTRING:
    case GEOS_LINEARRING: {
      auto n = NewNode(t == GEOS_LINEARRING ? kS2Ring : kS2CurveSegment);
      n->coords = ReadSequence(geos.GEOSGeom_getCoordSeq_r(h, g));
      return n;
    }
    case GEOS_POLYGON: {
      auto n = NewNode(kS2Polygon);
      if (geos.GEOSisEmpty_r(h, g) == 1) return n;
      auto ring = NewNode(kS2Ring);
      ring->coords = ReadSequence(geos.GEOSGeom_getCoordSeq_r(h, geos.GEOSGetExteriorRing_r(h, g)));
      // The shell goes in first and the holes after it, the order MakePolygon reads them in.
      n->parts.push_back(ring);
      const int holes = geos.GEOSGetNumInteriorRings_r(h, g);
      for (int i = 0; i < holes; ++i) {
        auto hole = NewNode(kS2Ring);
        hole->coords = ReadSequence(geos.GEOSGeom_getCoordSeq_r(h, geos.GEOSGetInteriorRingN_r(h, g, i)));
        n->parts.push_back(hole);
      }
      return n;
    }
    default: {
      // Collections: by what they hold.
      const int count = geos.GEOSGetNumGeometries_r(h, g);
      std::vector<std::shared_ptr<const s2_geometry::Node>> parts;
      // The counts pick the kind of the result from the non-empty members, whatever the GEOS type
      // says: a collection of two polygons and an empty line counts polys = 2 and lines = 0 and
      // becomes a kS2MultiPolygon.
      int points = 0, lines = 0, polys = 0, others = 0;
      for (int i = 0; i < count; ++i) {
        auto p = Read(geos.GEOSGetGeometryN_r(h, g, i));
        if (p->type == kS2Mixed && p->parts.empty()) continue;
        switch (p->type) {
          // The continue belongs to the for loop, not the switch, so an empty member is neither
          // counted nor pushed. That is why coords[0] can be read below without a check.
          case kS2Point: if (!p->coords.empty()) ++points; else continue; break;
          case kS2CurveSegment: case kS2Ring:
            if (p->coords.empty()) continue;
            ++lines;
            break;
          case kS2Polygon: if (p->parts.empty()) continue; ++polys; break;
          // Nested collections land here, and a single one is enough to make the result kS2Mixed.
          default: ++others; break;
        }
        parts.push_back(p);
      }
      if (others == 0 && lines == 0 && polys == 0 && points > 0) {
        auto n = NewNode(kS2MultiPoint);
        for (const auto &p : parts) n->coords.push_back(p->coords[0]);
        return n;
      }
      if (others == 0 && points == 0 && polys == 0 && lines > 0) {
        auto n = NewNode(kS2MultiCurve);
        for (const auto &p : parts) {
          // Segments and rings are rewrapped as kS2Curve, so members of a multicurve have one
          // type, unlike a lone line string, which is read as kS2CurveSegment.
          auto c = NewNode(kS2Curve);
          c->coords = p->coords;
          n->parts.push_back(c);
        }
        return n;
      }
      if (others == 0 && points == 0 && lines == 0 && polys > 0) {
        auto n = NewNode(kS2MultiPolygon);
        n->parts = parts;
        return n;
      }
      if (parts.empty()) {
        // An empty collection keeps the kind its GEOS type names.
        return NewNode(t == GEOS_MULTIPOINT ? kS2MultiPoint
                       : t == GEOS_MULTILINESTRING ? kS2MultiCurve
                       : t == GEOS_MULTIPOLYGON ? kS2MultiPolygon
                                                : kS2Mixed);
      }
      // Reached when kinds differ, for example one point beside one polygon, or when a member is
      // itself a collection.
      auto n = NewNode(kS2Mixed);
      n->parts = parts;
      return n;
    }
  }
}

}  // namespace

bool GeosReady() {
  return geosLibrary.Open([](DeferredLibrary &library) { return geos.Fill(library); });
}

const std::string &GeosFailure() {
  // Worked out at the first call and fixed from then on; an empty string means the library is
  // ready.
  static const std::string failure =
      GeosReady() ? std::string() : "Cannot load library " + geosLibrary.failure();
  return failure;
}

GEOSContextHandle_t GeosHandle() {
  // Must come before the static below, whose constructor already calls through the function table.
  if (!GeosReady()) return nullptr;
  static Context context;
  return context.handle;
}

void OnGeosErrorText(const std::string &text) { g_lastError = text; }

std::string TakeGeosError() {
  std::string out;
  // Swapping leaves the stored text empty, so an old message is not taken for the cause of a later
  // failure.
  out.swap(g_lastError);
  return out;
}

bool GeosErrorWasInterrupt(const std::string &text) {
  // The first letter is left out so that both "Interrupted" and "interrupted" match.
  return text.find("nterrupt") != std::string::npos;
}

void GeosDeleter::operator()(GEOSGeometry *g) const {
  if (g) geos.GEOSGeom_destroy_r(GeosHandle(), g);
}

GeosPtr ToGeos(const s2_geometry &g) {
  if (!GeosReady()) {
    g_lastError = GeosFailure();
    return nullptr;
  }
  g_buildFailed = false;
  GeosPtr out(Build(g.node()));
  // Build may hand back a plausible geometry after a failure, such as an empty polygon for a shell
  // with a NaN. Dropping it here keeps callers from taking that for an empty input; the reason
  // stays in g_lastError.
  if (g_buildFailed) {
    out.reset();
    g_buildFailed = false;
  }
  return out;
}

GeosPtr ToGeosAsWritten(const s2_geometry &g) {
  g_ringsAsWritten = true;
  GeosPtr out = ToGeos(g);
  // Left set, it would make later ordinary conversions fail on degenerate rings that they should
  // drop.
  g_ringsAsWritten = false;
  return out;
}

s2_geometry FromGeos(const GEOSGeometry *g) {
  // The caller keeps ownership of g; null gives a default geometry.
  if (!g) return s2_geometry();
  return s2_geometry::fromNode(Read(g));
}

s2_coord RepresentativePoint(const s2_geometry &g) {
  GeosPtr in = ToGeos(g);
  if (!in) return g.allCoords().empty() ? s2_coord() : g.allCoords()[0];
  // GEOS picks a point on the geometry itself, where a centroid could fall outside a concave area
  // or in a hole.
  GeosPtr p(geos.GEOSPointOnSurface_r(GeosHandle(), in.get()));
  if (p && geos.GEOSisEmpty_r(GeosHandle(), p.get()) != 1) {
    std::vector<s2_coord> c = ReadSequence(geos.GEOSGeom_getCoordSeq_r(GeosHandle(), p.get()));
    if (!c.empty()) return c[0];
  }
  // The failure is answered by the first coordinate instead, so its message is thrown away and not
  // left for the next caller of TakeGeosError.
  TakeGeosError();
  std::vector<s2_coord> all = g.allCoords();
  return all.empty() ? s2_coord() : all[0];
}

}  // namespace cv::geom
