// Objects to library geometries and back. Nodes are converted with the coordinate
// system; a region's sections all go to the library at once, which sorts them into
// shells and holes; results come back as points, multipoints, lines, polylines,
// regions or collections with their bounds and a stored centroid inside them.
#include "objects/geometry_conversion.h"

#include <cmath>
#include <vector>

#include "coordsys/coordsys.h"
#include "objects/object_internal.h"

namespace cv {

using namespace geom;

namespace {

s2_coord ToCoord(const IntPoint &p, const CoordSys *cs) {
  DblPoint d;
  IntPointsToCoords(&p, &d, cs, 1);
  return s2_coord(d.x, d.y);
}

// The nodes as coordinates: repeated nodes dropped, closed when asked.
s2_coordList NodeList(const IntPoint *nodes, std::int32_t count, const CoordSys *cs, bool dropRepeats, bool close) {
  s2_coordList l;
  l.reserve(static_cast<std::size_t>(count) + 1);
  for (std::int32_t i = 0; i < count; ++i) {
    s2_coord c = ToCoord(nodes[i], cs);
    if (dropRepeats && !l.empty() && l.back().equalsXY(c)) continue;
    l.push_back(c);
  }
  if (close && !l.empty() && !l.back().equalsXYZM(l[0])) l.push_back(l[0]);
  return l;
}

struct NodeCollector {
  std::vector<IntPoint> nodes;
};
std::uint16_t CollectNode(const IntPoint *p, void *context) {
  static_cast<NodeCollector *>(context)->nodes.push_back(*p);
  return 1;
}

std::vector<IntPoint> ObjectNodes(const ObjectRecord *r) {
  NodeCollector c;
  ForEachObjectNode(r, CollectNode, &c);
  return c.nodes;
}

bool ConvertPoly(const ObjectRecord *r, const CoordSys *cs, s2_geometry *out) {
  const std::int32_t sections = r->u.poly.sectionCount;
  if (sections <= 0 || !r->nodeBlock || objimpl::StoredNodes(r) == 0) {
    *out = s2_geometry();
    return true;
  }
  const ObjectSection *sec = objimpl::Sections(r);
  const bool region = r->type == kObjRegion;
  if (region) {
    std::vector<s2_ring> rings;
    for (std::int32_t i = 0; i < sections; ++i)
      rings.push_back(s2_ring(NodeList(SectionNodes(r->nodeBlock, &sec[i]), sec[i].nodeCount, cs, true, true)));
    if (sections == 1) *out = rings[0];
    else *out = s2_multipolygon(rings);
  } else {
    std::vector<s2_curve> curves;
    for (std::int32_t i = 0; i < sections; ++i)
      curves.push_back(s2_curve(NodeList(SectionNodes(r->nodeBlock, &sec[i]), sec[i].nodeCount, cs, true, false)));
    if (sections == 1) *out = curves[0];
    else *out = s2_multicurve(curves);
  }
  return true;
}

bool Convert(const ObjectRecord *r, const CoordSys *cs, s2_geometry *out);

bool ConvertConverted(const ObjectRecord *r, const CoordSys *cs, int toRegion, s2_geometry *out) {
  ObjectHandle poly = ConvertToPolyObjectDefault(r, toRegion);
  if (!poly) return false;
  bool ok = Convert(poly, cs, out);
  FreeObject(&poly);
  return ok;
}

bool Convert(const ObjectRecord *r, const CoordSys *cs, s2_geometry *out) {
  *out = s2_geometry();
  if (!r) return false;
  switch (r->type) {
    case kObjNone:
      return true;
    case kObjPoint: {
      IntPoint p{r->u.point.x, r->u.point.y};
      *out = s2_point(ToCoord(p, cs));
      return true;
    }
    case kObjLine: {
      std::vector<IntPoint> n = ObjectNodes(r);
      *out = s2_curvesegment(NodeList(n.data(), static_cast<std::int32_t>(n.size()), cs, true, false));
      return true;
    }
    case kObjArc:
      return ConvertConverted(r, cs, 0, out);
    case kObjPolyline:
    case kObjRegion:
      return ConvertPoly(r, cs, out);
    case kObjText:
    case kObjRect: {
      std::vector<IntPoint> n = ObjectNodes(r);
      *out = s2_ring(NodeList(n.data(), static_cast<std::int32_t>(n.size()), cs, true, true));
      return true;
    }
    // Rounded corners, as the ellipse's outline, come as the nodes of the curve resolution.
    case kObjRoundrect:
    case kObjEllipse:
      return ConvertConverted(r, cs, 1, out);
    case kObjMultipoint: {
      std::vector<IntPoint> n = ObjectNodes(r);
      *out = s2_multipoint(NodeList(n.data(), static_cast<std::int32_t>(n.size()), cs, false, false));
      return true;
    }
    case kObjCollection: {
      std::vector<s2_geometry> parts;
      for (int part : {kPartMultipoint, kPartPolyline, kPartRegion}) {
        const ObjectRecord *p = objimpl::Part(r, part);
        if (!p || IsObjectEmpty(p)) continue;
        s2_geometry g;
        if (!Convert(p, cs, &g)) return false;
        if (!g.isEmpty()) parts.push_back(g);
      }
      if (!parts.empty()) *out = s2_multifeaturegeometry(parts);
      return true;
    }
    default:
      return false;
  }
}

// The default symbol of points made from library results: shape 35, black, 12 points.
SymbolStyle ResultSymbol() {
  SymbolStyle s{};
  s.kind = kSymbolVector;
  s.code = 35;
  s.color = 0;
  s.pointSize = 12;
  return s;
}

IntPoint ToInt(const s2_coord &c, const CoordSys *cs) {
  DblPoint d{c.x, c.y};
  IntPoint p;
  CoordsToIntPoints(&d, &p, cs, 1);
  return p;
}

bool FillObject(ObjectHandle *handle, const s2_geometry &g, const CoordSys *cs);

bool FillPoint(ObjectRecord *r, const s2_geometry &g, const CoordSys *cs) {
  const s2_coord c = g.asPoint().getCoord();
  const IntPoint p = ToInt(c, cs);
  const SymbolStyle symbol = ResultSymbol();
  SetPointObject(r, &p, &symbol);
  if (c.hasZ()) {
    r->hasZ = 1;
    r->u.point.z = c.z;
  }
  if (c.hasM()) {
    r->hasM = 1;
    r->u.point.m = c.m;
  }
  return true;
}

bool FillMultipoint(ObjectRecord *r, const s2_geometry &g, const CoordSys *cs) {
  const int n = g.nPoints();
  for (int i = 0; i < n; ++i)
    if (g.getPoint(i).getCoord().hasZ()) r->hasZ = 1;
  for (int i = 0; i < n; ++i)
    if (g.getPoint(i).getCoord().hasM()) r->hasM = 1;
  for (int i = 0; i < n; ++i) {
    const s2_coord c = g.getPoint(i).getCoord();
    const IntPoint p = ToInt(c, cs);
    const double z = c.z, m = c.m;
    if (!AppendMultipointNodes(r, 1, &p, r->hasZ ? &z : nullptr, r->hasM ? &m : nullptr)) return false;
  }
  r->u.multipoint.symbol = ResultSymbol();
  return true;
}

// One section of coordinates (with their z and m when the object has them). A ring's
// closing coordinate is left to the insertion, which closes region sections.
struct PendingSection {
  std::vector<IntPoint> pts;
  std::vector<double> zs, ms;
};

// Twice the signed area a ring's integer nodes enclose (exact).
long double RingArea2(const std::vector<IntPoint> &pts) {
  long double sum = 0;
  const std::size_t n = pts.size();
  for (std::size_t i = 0; i < n; ++i) {
    const IntPoint &a = pts[i];
    const IntPoint &b = pts[(i + 1) % n];
    sum += static_cast<long double>(a.x) * b.y - static_cast<long double>(b.x) * a.y;
  }
  return sum;
}

// A ring as the coordinate system's integer grid keeps it. A ring narrower than one step
// of the grid (a sliver hole left between two regions a union joins) collapses there: its
// nodes repeat and turn back on themselves, (A, A, B, A), and it encloses nothing; a
// reader takes such a ring for a fault of the whole object. Repeated nodes and spikes (a
// node whose neighbours are the same node) are taken out; false when no ring is left.
bool FitRingToGrid(PendingSection *p) {
  const auto same = [p](std::size_t a, std::size_t b) {
    return p->pts[a].x == p->pts[b].x && p->pts[a].y == p->pts[b].y;
  };
  // One pass along the ring: a node equal to the last kept one repeats it; a node equal
  // to the one before the last turns back on a spike, which goes.
  std::vector<std::size_t> keep;
  keep.reserve(p->pts.size());
  bool spiked = false;
  for (std::size_t i = 0; i < p->pts.size(); ++i) {
    if (!keep.empty() && same(keep.back(), i)) continue;
    if (keep.size() >= 2 && same(keep[keep.size() - 2], i)) {
      keep.pop_back();
      spiked = true;
      continue;
    }
    keep.push_back(i);
  }
  // Then where the ring closes: the last nodes against the first ones.
  std::size_t first = 0;
  for (bool changed = true; changed && keep.size() - first >= 2;) {
    changed = false;
    const std::size_t n = keep.size() - first;
    if (same(keep.back(), keep[first])) {
      keep.pop_back();
      changed = true;
    } else if (n >= 3 && same(keep[keep.size() - 2], keep[first])) {
      keep.pop_back();
      spiked = changed = true;
    } else if (n >= 3 && same(keep.back(), keep[first + 1])) {
      ++first;
      spiked = changed = true;
    }
  }
  if (keep.size() - first < 3) return false;
  PendingSection fitted;
  for (std::size_t k = first; k < keep.size(); ++k) {
    fitted.pts.push_back(p->pts[keep[k]]);
    fitted.zs.push_back(p->zs[keep[k]]);
    fitted.ms.push_back(p->ms[keep[k]]);
  }
  if (RingArea2(fitted.pts) == 0) return false;
  // A ring whose nodes only repeat is kept as it came (repeated nodes are harmless).
  if (spiked) *p = std::move(fitted);
  return true;
}

// Converts one list of coordinates into a section to be stored; an empty list gives none,
// and so does a ring that collapses on the integer grid. True when a section was added.
bool AddPending(std::vector<PendingSection> *out, const ObjectRecord *r, const s2_coordList &list,
                const CoordSys *cs) {
  PendingSection p;
  std::size_t n = list.size();
  if (r->type == kObjRegion && n > 1 && list[n - 1].equalsXY(list[0])) --n;
  if (n == 0) return false;
  p.pts.reserve(n);
  for (std::size_t i = 0; i < n; ++i) {
    p.pts.push_back(ToInt(list[i], cs));
    p.zs.push_back(list[i].z);
    p.ms.push_back(list[i].m);
  }
  if (r->type == kObjRegion && !FitRingToGrid(&p)) return false;
  if (r->type == kObjPolyline) {
    // A polyline section that shrinks to one node on the grid has no length left.
    bool moves = false;
    for (std::size_t i = 1; i < p.pts.size() && !moves; ++i)
      moves = p.pts[i].x != p.pts[0].x || p.pts[i].y != p.pts[0].y;
    if (!moves) return false;
  }
  out->push_back(std::move(p));
  return true;
}

// Every section is made before any node is stored: a section made later would move every
// node stored so far, and a result of thousands of pieces would be copied once per piece.
bool StoreSections(ObjectRecord *r, const std::vector<PendingSection> &sections) {
  const std::int32_t first = r->u.poly.sectionCount;
  for (std::size_t i = 0; i < sections.size(); ++i) {
    std::int32_t index = 0;
    if (!AddObjectSection(r, 0, &index)) return false;
  }
  for (std::size_t i = 0; i < sections.size(); ++i) {
    const PendingSection &p = sections[i];
    if (!InsertObjectNodes(r, first + static_cast<std::int32_t>(i), 0, p.pts.data(),
                           static_cast<std::int32_t>(p.pts.size()), r->hasZ ? p.zs.data() : nullptr,
                           r->hasM ? p.ms.data() : nullptr))
      return false;
  }
  return true;
}

void NoteZM(ObjectRecord *r, const s2_geometry &g) {
  for (const s2_coord &c : g.allCoords()) {
    if (c.hasZ()) r->hasZ = 1;
    if (c.hasM()) r->hasM = 1;
  }
}

bool IsTwoPointCurve(const s2_geometry &g) {
  return g.nCurves() == 1 && g.getCurve(0).asLineString().nControlPoints() == 2;
}

bool FillLine(ObjectRecord *r, const s2_geometry &g, const CoordSys *cs) {
  const s2_coordList c = g.getCurve(0).asLineString().controlPoints();
  const IntPoint a = ToInt(c[0], cs), b = ToInt(c[1], cs);
  r->u.line = LineTail{a.x, a.y, b.x, b.y};
  return true;
}

bool FillLinear(ObjectRecord *r, const s2_geometry &g, const CoordSys *cs) {
  const int n = g.nCurves();
  NoteZM(r, g);
  std::vector<PendingSection> sections;
  for (int i = 0; i < n; ++i) AddPending(&sections, r, g.getCurve(i).asLineString().controlPoints(), cs);
  if (!StoreSections(r, sections)) return false;
  IntPoint centroid = ToInt(g.getRepresentativePoint(), cs);
  r->u.poly.centroid = centroid;
  return true;
}

bool FillAreal(ObjectRecord *r, const s2_geometry &g, const CoordSys *cs) {
  NoteZM(r, g);
  const int n = g.nPolygons();
  std::vector<PendingSection> sections;
  for (int i = 0; i < n; ++i) {
    const s2_polygon p = g.getPolygon(i);
    // The holes of a shell that collapsed on the grid lay inside nothing.
    if (!AddPending(&sections, r, p.exterior().controlPoints(), cs)) continue;
    for (int h = 0; h < p.nHoles(); ++h) AddPending(&sections, r, p.hole(h).controlPoints(), cs);
  }
  if (!StoreSections(r, sections)) return false;
  r->u.poly.centroid = ToInt(g.getRepresentativePoint(), cs);
  return true;
}

bool FillCollection(ObjectRecord *r, const s2_geometry &g, const CoordSys *cs) {
  for (const s2_geometry &part : {g.getAllPoints(), g.getAllCurves(), g.getAllPolygons()}) {
    if (part.isEmpty()) continue;
    ObjectHandle temp = nullptr;
    const bool ok = FillObject(&temp, part, cs);
    if (ok && temp && temp->type != kObjNone && !AddToCollection(r, temp, 0)) {
      FreeObject(&temp);
      throw s2_geometryException("a part of a collection could not be added");
    }
    FreeObject(&temp);
    if (!ok) throw s2_geometryException("a part of a collection could not be converted");
  }
  return true;
}

int ObjectTypeOfGeometry(const s2_geometry &g) {
  if (g.isEmpty()) return kObjNone;
  switch (g.getType()) {
    case kS2Point: return kObjPoint;
    case kS2MultiPoint: return kObjMultipoint;
    case kS2CurveSegment: case kS2Curve: case kS2MultiCurve: return IsTwoPointCurve(g) ? kObjLine : kObjPolyline;
    case kS2Polygon: case kS2Ring: case kS2MultiPolygon: return kObjRegion;
    case kS2Mixed: return kObjCollection;
    default: return -1;
  }
}

bool FillObject(ObjectHandle *handle, const s2_geometry &g, const CoordSys *cs) {
  const int type = ObjectTypeOfGeometry(g);
  if (type < 0) return false;
  ObjectRecord *r = nullptr;
  if (!NewObject(handle, &r, type, 0)) return false;
  bool ok = true;
  switch (type) {
    case kObjNone: return true;
    case kObjPoint: ok = FillPoint(r, g, cs); break;
    case kObjMultipoint: ok = FillMultipoint(r, g, cs); break;
    case kObjLine: ok = FillLine(r, g, cs); break;
    case kObjPolyline: ok = FillLinear(r, g, cs); break;
    case kObjRegion: ok = FillAreal(r, g, cs); break;
    case kObjCollection: ok = FillCollection(r, g, cs); break;
    default: ok = false; break;
  }
  if (ok && (type == kObjRegion || type == kObjPolyline) && r->u.poly.sectionCount == 0) {
    // Every section collapsed on the grid: nothing is left of the result.
    FreeObject(handle);
    return NewObject(handle, &r, kObjNone, 0) != 0;
  }
  if (ok) {
    const s2_envelope e = g.getEnvelope();
    DblRect box{e.minX, e.minY, e.maxX, e.maxY};
    IntRect ibox;
    CoordsToIntRect(&box, &ibox, cs);
    NormalizeIntRect(&ibox);
    r->mbr = ibox;
    if (r->type == kObjLine || r->type == kObjPoint) RecomputeObjectMBR(r);
  }
  NormalizeObject(r, 0);
  return ok;
}

}  // namespace

bool ConvertS2Geometry(ObjectToGeometry *holder) {
  if (!holder) return false;
  s2_geometry g;
  bool ok = holder->object && holder->coordSys && Convert(holder->object, holder->coordSys, &g);
  holder->geometry = ok ? g : s2_geometry();
  return ok;
}

bool ObjectFromS2Geometry(GeometryToObject *holder) {
  if (!holder || !holder->coordSys) return false;
  holder->handle = nullptr;
  const bool ok = FillObject(&holder->handle, holder->geometry, holder->coordSys);
  holder->record = nullptr;
  return ok;
}

}  // namespace cv
