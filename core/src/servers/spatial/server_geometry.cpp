// Objects to and from well-known binary and text. Both directions go through one small
// tree of the geometry's parts (points, line strings, polygons with their rings, and the
// multi and collection kinds over them), so the text and binary forms share the rules of
// how an object's sections become parts and back.
#include "servers/spatial/server_geometry.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "byte_order.h"
#include "coordsys/coordsys.h"
#include "foundation/error_stack.h"
#include "foundation/message_ids.h"
#include "servers/spatial/object_blob.h"
#include "objects/section_order.h"

namespace cv {

namespace {

enum GeomKind : std::uint32_t {
  kGeomPoint = 1,
  kGeomLineString = 2,
  kGeomPolygon = 3,
  kGeomMultiPoint = 4,
  kGeomMultiLineString = 5,
  kGeomMultiPolygon = 6,
  kGeomCollection = 7,
};

using Ring = std::vector<DblPoint>;

struct Geom {
  std::uint32_t kind = kGeomCollection;
  Ring points;               // point (one or none), line string
  std::vector<Ring> rings;   // polygon: the outer ring, then its holes
  std::vector<Geom> parts;   // multi kinds and collections
};

// Collections nest; a value nested deeper than this is refused rather than followed.
constexpr int kMaxNesting = 32;
constexpr double kSameCoordinate = 1e-10;
constexpr std::uint32_t kEwkbZ = 0x80000000u;
constexpr std::uint32_t kEwkbM = 0x40000000u;
constexpr std::uint32_t kEwkbSrid = 0x20000000u;

// ---- Objects to geometries --------------------------------------------------------------

DblPoint ToDbl(IntPoint p, const CoordSys *cs) {
  DblPoint d;
  IntPointsToCoords(&p, &d, cs, 1);
  // A node on an axis is written as 0, never as the -0 the conversion may give.
  if (d.x == 0) d.x = 0;
  if (d.y == 0) d.y = 0;
  return d;
}

// A section's nodes as coordinates, a node within 1e-10 of the one before left out;
// rings are closed.
Ring SectionCoords(const IntPoint *nodes, std::int32_t count, const CoordSys *cs, bool ring) {
  Ring out;
  out.reserve(static_cast<std::size_t>(std::max(0, count)) + 1);
  for (std::int32_t i = 0; i < count; ++i) {
    const DblPoint d = ToDbl(nodes[i], cs);
    if (!out.empty() && std::fabs(d.x - out.back().x) < kSameCoordinate &&
        std::fabs(d.y - out.back().y) < kSameCoordinate)
      continue;
    out.push_back(d);
  }
  if (ring && !out.empty() && (out.back().x != out.front().x || out.back().y != out.front().y))
    out.push_back(out.front());
  return out;
}

bool GeomFromObject(const ObjectRecord *r, const CoordSys *cs, Geom *out);

bool GeomFromPolyline(const ObjectRecord *r, const CoordSys *cs, Geom *out) {
  out->kind = kGeomMultiLineString;
  const std::int32_t n = r->u.poly.sectionCount;
  if (n <= 0 || !r->nodeBlock) return true;
  ObjectRecord *mr = const_cast<ObjectRecord *>(r);
  // The parts go in the order of the sections' nodes, the order the user made them in;
  // the longest section's record sits at the front in memory.
  const std::vector<std::int32_t> order = SectionWriteOrder(r);
  const ObjectSection *sec = LockObjectSections(mr, 0);
  for (const std::int32_t i : order) {
    Geom line;
    line.kind = kGeomLineString;
    line.points = SectionCoords(SectionNodes(r->nodeBlock, &sec[i]), sec[i].nodeCount, cs, false);
    if (line.points.size() >= 2) out->parts.push_back(std::move(line));
  }
  UnlockObjectSections(mr, 0);
  if (out->parts.size() == 1) {
    Geom one = std::move(out->parts[0]);
    *out = std::move(one);
  }
  return true;
}

bool RingUsable(const ObjectSection &s, const Ring &ring) {
  return s.sectionMbr.x1 < s.sectionMbr.x2 && s.sectionMbr.y1 < s.sectionMbr.y2 && ring.size() >= 4;
}

// Rings grouped by their hole counts: a ring with k holes is followed by them. A ring
// too small to stay is left out without moving the grouping: a left-out hole still counts
// as one of its ring's holes, and the holes of a left-out outer ring go with it.
void GroupRings(const ObjectRecord *r, const CoordSys *cs, Geom *out) {
  const std::int32_t n = r->u.poly.sectionCount;
  ObjectRecord *mr = const_cast<ObjectRecord *>(r);
  const ObjectSection *sec = LockObjectSections(mr, 0);
  for (std::int32_t i = 0; i < n;) {
    const std::int32_t holes = std::clamp(sec[i].holeCount, 0, n - 1 - i);
    Geom polygon;
    polygon.kind = kGeomPolygon;
    Ring outer = SectionCoords(SectionNodes(r->nodeBlock, &sec[i]), sec[i].nodeCount, cs, true);
    const bool kept = RingUsable(sec[i], outer);
    if (kept) polygon.rings.push_back(std::move(outer));
    for (std::int32_t h = i + 1; h <= i + holes; ++h) {
      if (!kept) continue;
      Ring hole = SectionCoords(SectionNodes(r->nodeBlock, &sec[h]), sec[h].nodeCount, cs, true);
      if (RingUsable(sec[h], hole)) polygon.rings.push_back(std::move(hole));
    }
    if (kept) out->parts.push_back(std::move(polygon));
    i += 1 + holes;
  }
  UnlockObjectSections(mr, 0);
}

bool GeomFromRegion(const ObjectRecord *r, const CoordSys *cs, Geom *out) {
  out->kind = kGeomMultiPolygon;
  const std::int32_t n = r->u.poly.sectionCount;
  if (n <= 0 || !r->nodeBlock || IsIntRectEmpty(&r->mbr)) return true;
  bool grouped = false;
  {
    ObjectRecord *mr = const_cast<ObjectRecord *>(r);
    const ObjectSection *sec = LockObjectSections(mr, 0);
    for (std::int32_t i = 0; i < n && !grouped; ++i) grouped = sec[i].holeCount > 0;
    UnlockObjectSections(mr, 0);
  }
  if (grouped || n == 1) {
    GroupRings(r, cs, out);
  } else {
    // No ring says it has holes: they are found by nesting, on a copy.
    ObjectHandle copy = DuplicateObject(r);
    if (!copy) return false;
    NormalizeObject(copy, 0);
    GroupRings(copy, cs, out);
    FreeObject(&copy);
  }
  if (out->parts.size() == 1) {
    Geom one = std::move(out->parts[0]);
    *out = std::move(one);
  }
  return true;
}

bool GeomFromConverted(const ObjectRecord *r, int toRegion, const CoordSys *cs, Geom *out) {
  ObjectHandle poly = ConvertToPolyObjectDefault(r, toRegion);
  if (!poly) return false;
  const bool ok = GeomFromObject(poly, cs, out);
  FreeObject(&poly);
  return ok;
}

bool GeomFromObject(const ObjectRecord *r, const CoordSys *cs, Geom *out) {
  *out = Geom();
  switch (r->type) {
    case kObjNone:
      out->kind = kGeomCollection;
      return true;
    case kObjPoint:
      out->kind = kGeomPoint;
      out->points.push_back(ToDbl(IntPoint{r->u.point.x, r->u.point.y}, cs));
      return true;
    case kObjLine:
      out->kind = kGeomLineString;
      out->points.push_back(ToDbl(IntPoint{r->u.line.x1, r->u.line.y1}, cs));
      out->points.push_back(ToDbl(IntPoint{r->u.line.x2, r->u.line.y2}, cs));
      return true;
    case kObjArc:
      return GeomFromConverted(r, 0, cs, out);
    case kObjEllipse:
      return GeomFromConverted(r, 1, cs, out);
    case kObjPolyline:
      return GeomFromPolyline(r, cs, out);
    case kObjRegion:
      return GeomFromRegion(r, cs, out);
    case kObjRect:
    case kObjRoundrect: {
      // The corner rounding has no form: the ring of the bounds goes.
      const IntRect &b = r->mbr;
      const IntPoint ring[5] = {{b.x1, b.y1}, {b.x2, b.y1}, {b.x2, b.y2}, {b.x1, b.y2}, {b.x1, b.y1}};
      out->kind = kGeomPolygon;
      out->rings.push_back(SectionCoords(ring, 5, cs, true));
      return true;
    }
    case kObjMultipoint: {
      out->kind = kGeomMultiPoint;
      const std::int32_t n = std::max(0, r->u.multipoint.nodeCount);
      std::vector<IntPoint> nodes(static_cast<std::size_t>(n));
      if (n && !GetMultipointNodes(r, 0, nodes.data(), nullptr, nullptr, n)) return false;
      for (const IntPoint &p : nodes) {
        Geom point;
        point.kind = kGeomPoint;
        point.points.push_back(ToDbl(p, cs));
        out->parts.push_back(std::move(point));
      }
      return true;
    }
    case kObjCollection: {
      out->kind = kGeomCollection;
      for (int part : {kPartRegion, kPartPolyline, kPartMultipoint}) {
        const ObjectRecord *p = r->partHandles[part];
        if (!p || IsObjectEmpty(p)) continue;
        Geom g;
        if (!GeomFromObject(p, cs, &g)) return false;
        out->parts.push_back(std::move(g));
      }
      return true;
    }
    default: {
      const std::string type = std::to_string(r->type);
      PostError(2, kMsgGeometryNoForm, type.c_str(), nullptr);
      return false;
    }
  }
}

// ---- Binary form ----------------------------------------------------------------------------

void PutWkbU32(std::vector<std::uint8_t> *out, std::uint32_t v) {
  const std::size_t at = out->size();
  out->resize(at + 4);
  PutU32(out->data() + at, v);
}
void PutWkbPoint(std::vector<std::uint8_t> *out, DblPoint p) {
  const std::size_t at = out->size();
  out->resize(at + 16);
  PutDouble(out->data() + at, p.x);
  PutDouble(out->data() + at + 8, p.y);
}

void WriteWkb(const Geom &g, std::int32_t srid, std::vector<std::uint8_t> *out) {
  out->push_back(1);
  PutWkbU32(out, g.kind | (srid > 0 ? kEwkbSrid : 0));
  if (srid > 0) PutWkbU32(out, static_cast<std::uint32_t>(srid));
  switch (g.kind) {
    case kGeomPoint:
      if (g.points.empty()) PutWkbPoint(out, DblPoint{std::nan(""), std::nan("")});
      else PutWkbPoint(out, g.points[0]);
      break;
    case kGeomLineString:
      PutWkbU32(out, static_cast<std::uint32_t>(g.points.size()));
      for (const DblPoint &p : g.points) PutWkbPoint(out, p);
      break;
    case kGeomPolygon:
      PutWkbU32(out, static_cast<std::uint32_t>(g.rings.size()));
      for (const Ring &ring : g.rings) {
        PutWkbU32(out, static_cast<std::uint32_t>(ring.size()));
        for (const DblPoint &p : ring) PutWkbPoint(out, p);
      }
      break;
    default:
      PutWkbU32(out, static_cast<std::uint32_t>(g.parts.size()));
      for (const Geom &part : g.parts) WriteWkb(part, 0, out);
      break;
  }
}

class WkbReader {
 public:
  WkbReader(const std::uint8_t *data, std::size_t length) : data_(data), length_(length) {}
  bool ok() const { return ok_; }
  std::size_t Left() const { return length_ - pos_; }
  bool Need(std::uint64_t n) {
    if (!ok_ || n > Left()) ok_ = false;
    return ok_;
  }
  std::uint8_t U8() { return Need(1) ? data_[pos_++] : 0; }
  std::uint32_t U32(bool little) {
    if (!Need(4)) return 0;
    const std::uint8_t *p = data_ + pos_;
    pos_ += 4;
    return little ? GetU32(p)
                  : (static_cast<std::uint32_t>(p[0]) << 24 | static_cast<std::uint32_t>(p[1]) << 16 |
                     static_cast<std::uint32_t>(p[2]) << 8 | p[3]);
  }
  double F64(bool little) {
    if (!Need(8)) return 0;
    std::uint8_t b[8];
    for (int i = 0; i < 8; ++i) b[i] = data_[pos_ + (little ? i : 7 - i)];
    pos_ += 8;
    return GetDouble(b);
  }
  void Fail() { ok_ = false; }

 private:
  const std::uint8_t *data_;
  std::size_t length_;
  std::size_t pos_ = 0;
  bool ok_ = true;
};

// One coordinate of `dims` values (x, y, then Z and M, which are read past).
DblPoint ReadCoord(WkbReader *in, bool little, int dims) {
  DblPoint p;
  p.x = in->F64(little);
  p.y = in->F64(little);
  for (int i = 2; i < dims; ++i) in->F64(little);
  return p;
}

bool ReadCoords(WkbReader *in, bool little, int dims, Ring *out) {
  const std::uint32_t n = in->U32(little);
  // The count is checked against what is left before anything is reserved for it.
  if (!in->Need(static_cast<std::uint64_t>(n) * 8 * static_cast<std::uint64_t>(dims))) return false;
  out->reserve(n);
  for (std::uint32_t i = 0; i < n; ++i) out->push_back(ReadCoord(in, little, dims));
  return in->ok();
}

bool ReadWkb(WkbReader *in, Geom *out, int depth) {
  if (depth > kMaxNesting) return false;
  const std::uint8_t order = in->U8();
  if (!in->ok() || order > 1) return false;
  const bool little = order == 1;
  std::uint32_t type = in->U32(little);
  int dims = 2;
  if (type & kEwkbZ) ++dims;
  if (type & kEwkbM) ++dims;
  if (type & kEwkbSrid) in->U32(little);
  type &= 0x0FFFFFFFu;
  // The ISO forms: 1000 Z, 2000 M, 3000 ZM.
  if (type >= 1000 && type < 4000) {
    dims += type / 1000 == 3 ? 2 : 1;
    type %= 1000;
  }
  if (!in->ok()) return false;
  out->kind = type;
  switch (type) {
    case kGeomPoint: {
      DblPoint p = ReadCoord(in, little, dims);
      if (!in->ok()) return false;
      if (!std::isnan(p.x) && !std::isnan(p.y)) out->points.push_back(p);
      return true;
    }
    case kGeomLineString:
      return ReadCoords(in, little, dims, &out->points);
    case kGeomPolygon: {
      const std::uint32_t rings = in->U32(little);
      if (!in->Need(static_cast<std::uint64_t>(rings) * 4)) return false;
      out->rings.resize(rings);
      for (Ring &ring : out->rings)
        if (!ReadCoords(in, little, dims, &ring)) return false;
      return true;
    }
    case kGeomMultiPoint:
    case kGeomMultiLineString:
    case kGeomMultiPolygon:
    case kGeomCollection: {
      const std::uint32_t parts = in->U32(little);
      // Every part takes at least its order byte and type.
      if (!in->Need(static_cast<std::uint64_t>(parts) * 5)) return false;
      out->parts.resize(parts);
      for (Geom &part : out->parts) {
        if (!ReadWkb(in, &part, depth + 1)) return false;
        const bool fits = type == kGeomCollection || (type == kGeomMultiPoint && part.kind == kGeomPoint) ||
                          (type == kGeomMultiLineString && part.kind == kGeomLineString) ||
                          (type == kGeomMultiPolygon && part.kind == kGeomPolygon);
        if (!fits) return false;
      }
      return true;
    }
    default: {
      const std::string t = std::to_string(type);
      PostError(2, kMsgGeometryKind, t.c_str(), nullptr);
      in->Fail();
      return false;
    }
  }
}

// ---- Text form ------------------------------------------------------------------------------

void AppendNumber(std::string *out, double v) {
  char buffer[32];
  auto res = std::to_chars(buffer, buffer + sizeof buffer, v);
  out->append(buffer, res.ptr);
}

void AppendCoords(std::string *out, const Ring &ring) {
  out->push_back('(');
  for (std::size_t i = 0; i < ring.size(); ++i) {
    if (i) out->push_back(',');
    AppendNumber(out, ring[i].x);
    out->push_back(' ');
    AppendNumber(out, ring[i].y);
  }
  out->push_back(')');
}

void AppendBody(std::string *out, const Geom &g) {
  switch (g.kind) {
    case kGeomPoint:
    case kGeomLineString:
      if (g.points.empty()) out->append(" EMPTY");
      else AppendCoords(out, g.points);
      return;
    case kGeomPolygon:
      if (g.rings.empty()) {
        out->append(" EMPTY");
        return;
      }
      out->push_back('(');
      for (std::size_t i = 0; i < g.rings.size(); ++i) {
        if (i) out->push_back(',');
        AppendCoords(out, g.rings[i]);
      }
      out->push_back(')');
      return;
    default:
      break;
  }
  if (g.parts.empty()) {
    out->append(" EMPTY");
    return;
  }
  out->push_back('(');
  for (std::size_t i = 0; i < g.parts.size(); ++i) {
    if (i) out->push_back(',');
    if (g.kind == kGeomCollection) {
      static const char *const kNames[] = {"", "POINT", "LINESTRING", "POLYGON", "MULTIPOINT",
                                           "MULTILINESTRING", "MULTIPOLYGON", "GEOMETRYCOLLECTION"};
      out->append(kNames[g.parts[i].kind]);
    }
    AppendBody(out, g.parts[i]);
  }
  out->push_back(')');
}

class WktParser {
 public:
  explicit WktParser(const char *text) : p_(text) {}
  bool Parse(Geom *out) {
    Skip();
    // An SRID prefix says nothing the table's coordinate system does not.
    if (strncasecmp(p_, "SRID=", 5) == 0) {
      const char *semi = std::strchr(p_, ';');
      if (!semi) return false;
      p_ = semi + 1;
    }
    if (!Tagged(out, 0)) return false;
    Skip();
    return *p_ == 0;
  }

 private:
  void Skip() {
    while (*p_ && std::isspace(static_cast<unsigned char>(*p_))) ++p_;
  }
  std::string Word() {
    Skip();
    std::string w;
    while (std::isalpha(static_cast<unsigned char>(*p_))) w.push_back(static_cast<char>(std::toupper(*p_++)));
    return w;
  }
  bool Take(char c) {
    Skip();
    if (*p_ != c) return false;
    ++p_;
    return true;
  }
  bool Peek(char c) {
    Skip();
    return *p_ == c;
  }
  bool Number(double *v) {
    Skip();
    char *end = nullptr;
    *v = std::strtod(p_, &end);
    if (end == p_ || !std::isfinite(*v)) return false;
    p_ = end;
    return true;
  }
  // "EMPTY" or the dimension words, then whether a body follows.
  bool Dimensions(bool *empty) {
    *empty = false;
    const char *save = p_;
    std::string w = Word();
    if (w == "Z" || w == "M") dims_ = 3;
    else if (w == "ZM") dims_ = 4;
    else p_ = save;
    save = p_;
    if (Word() == "EMPTY") *empty = true;
    else p_ = save;
    return true;
  }
  bool Coord(DblPoint *pt) {
    double extra;
    if (!Number(&pt->x) || !Number(&pt->y)) return false;
    for (int i = 2; i < dims_; ++i)
      if (!Number(&extra)) return false;
    // A third or fourth number without a dimension word (PostGIS writes "1 2 3").
    while (!Peek(',') && !Peek(')') && *p_ && (dims_ == 2 || dims_ == 3) && Number(&extra)) {
    }
    return true;
  }
  bool Coords(Ring *out) {
    if (!Take('(')) return false;
    do {
      DblPoint pt;
      if (!Coord(&pt)) return false;
      out->push_back(pt);
    } while (Take(','));
    return Take(')');
  }
  bool Polygon(Geom *g) {
    g->kind = kGeomPolygon;
    if (!Take('(')) return false;
    do {
      Ring ring;
      if (!Coords(&ring)) return false;
      g->rings.push_back(std::move(ring));
    } while (Take(','));
    return Take(')');
  }
  bool Body(Geom *g, std::uint32_t kind, int depth) {
    g->kind = kind;
    switch (kind) {
      case kGeomPoint: {
        if (!Take('(')) return false;
        DblPoint pt;
        if (!Coord(&pt)) return false;
        g->points.push_back(pt);
        return Take(')');
      }
      case kGeomLineString:
        return Coords(&g->points);
      case kGeomPolygon:
        return Polygon(g);
      case kGeomMultiPoint:
        if (!Take('(')) return false;
        do {
          Geom pt;
          pt.kind = kGeomPoint;
          DblPoint c;
          // Points with or without their own brackets.
          const bool bracket = Take('(');
          if (!Coord(&c) || (bracket && !Take(')'))) return false;
          pt.points.push_back(c);
          g->parts.push_back(std::move(pt));
        } while (Take(','));
        return Take(')');
      case kGeomMultiLineString:
      case kGeomMultiPolygon:
        if (!Take('(')) return false;
        do {
          Geom part;
          if (!Body(&part, kind == kGeomMultiLineString ? kGeomLineString : kGeomPolygon, depth + 1)) return false;
          g->parts.push_back(std::move(part));
        } while (Take(','));
        return Take(')');
      case kGeomCollection:
        if (!Take('(')) return false;
        do {
          Geom part;
          if (!Tagged(&part, depth + 1)) return false;
          g->parts.push_back(std::move(part));
        } while (Take(','));
        return Take(')');
      default:
        return false;
    }
  }
  bool Tagged(Geom *g, int depth) {
    if (depth > kMaxNesting) return false;
    static const struct {
      const char *name;
      std::uint32_t kind;
    } kWords[] = {{"POINT", kGeomPoint},           {"LINESTRING", kGeomLineString},
                  {"POLYGON", kGeomPolygon},       {"MULTIPOINT", kGeomMultiPoint},
                  {"MULTILINESTRING", kGeomMultiLineString}, {"MULTIPOLYGON", kGeomMultiPolygon},
                  {"GEOMETRYCOLLECTION", kGeomCollection}};
    std::string w = Word();
    std::uint32_t kind = 0;
    for (const auto &k : kWords)
      if (w == k.name) kind = k.kind;
    // "POINTZ", "POINTM" and "POINTZM" written as one word.
    for (const auto &k : kWords) {
      const std::string name = k.name;
      if (kind == 0 && w.size() > name.size() && w.compare(0, name.size(), name) == 0) {
        const std::string rest = w.substr(name.size());
        if (rest == "Z" || rest == "M") dims_ = 3, kind = k.kind;
        else if (rest == "ZM") dims_ = 4, kind = k.kind;
      }
    }
    if (kind == 0) return false;
    bool empty = false;
    Dimensions(&empty);
    g->kind = kind;
    if (empty) return true;
    return Body(g, kind, depth);
  }

  const char *p_;
  int dims_ = 2;
};

// ---- Geometries to objects ------------------------------------------------------------------

void Count(const Geom &g, GeometryCounts *c) {
  switch (g.kind) {
    case kGeomPoint:
      if (!g.points.empty()) ++c->points, ++c->nodes;
      break;
    case kGeomLineString:
      if (!g.points.empty()) ++c->curves, c->nodes += static_cast<std::int64_t>(g.points.size());
      break;
    case kGeomPolygon:
      if (!g.rings.empty()) {
        ++c->polygons;
        for (const Ring &r : g.rings) c->nodes += static_cast<std::int64_t>(r.size());
      }
      break;
    default:
      for (const Geom &p : g.parts) Count(p, c);
      break;
  }
}

void Classify(GeometryCounts *c) {
  const bool points = c->points > 0, curves = c->curves > 0, polygons = c->polygons > 0;
  if (!points && !curves && !polygons) c->type = kObjNone;
  else if (points && !curves && !polygons) c->type = c->points == 1 ? kObjPoint : kObjMultipoint;
  else if (curves && !points && !polygons) c->type = kObjPolyline;
  else if (polygons && !points && !curves) c->type = kObjRegion;
  else c->type = kObjCollection;
}

void Collect(const Geom &g, std::uint32_t kind, std::vector<const Geom *> *out) {
  if (g.kind == kind) out->push_back(&g);
  else if (g.kind >= kGeomMultiPoint)
    for (const Geom &p : g.parts) Collect(p, kind, out);
}

IntPoint ToInt(DblPoint d, const CoordSys *cs) {
  IntPoint p{0, 0};
  CoordsToIntPoints(&d, &p, cs, 1);
  return p;
}

// A ring or line's coordinates as nodes: a node equal to the one before is skipped; a
// ring's closing coordinate is left to the insertion (which closes region sections), and
// with `spikes` a node equal to the one two places back removes the one between.
std::vector<IntPoint> SectionNodesOf(const Ring &ring, const CoordSys *cs, bool closed, bool spikes) {
  std::vector<IntPoint> out;
  out.reserve(ring.size());
  for (std::size_t i = 0; i < ring.size(); ++i) {
    const IntPoint p = ToInt(ring[i], cs);
    if (!out.empty() && p.x == out.back().x && p.y == out.back().y) continue;
    if (closed && i + 1 == ring.size() && !out.empty() && p.x == out.front().x && p.y == out.front().y) continue;
    if (closed && spikes && out.size() >= 2 && p.x == out[out.size() - 2].x && p.y == out[out.size() - 2].y) {
      out.pop_back();
      continue;
    }
    out.push_back(p);
  }
  return out;
}

struct PendingSection {
  std::vector<IntPoint> nodes;
  std::int32_t holes = 0;
};

bool StoreSections(ObjectRecord *r, const std::vector<PendingSection> &sections) {
  if (sections.size() > static_cast<std::size_t>(kMaxSections)) return false;
  for (std::size_t i = 0; i < sections.size(); ++i) {
    std::int32_t index = 0;
    if (!AddObjectSection(r, 0, &index)) return false;
  }
  for (std::size_t i = 0; i < sections.size(); ++i)
    if (!InsertObjectNodes(r, static_cast<std::int32_t>(i), 0, sections[i].nodes.data(),
                           static_cast<std::int32_t>(sections[i].nodes.size()), nullptr, nullptr))
      return false;
  if (r->type == kObjRegion && !sections.empty()) {
    ObjectSection *sec = LockObjectSections(r, 0);
    for (std::size_t i = 0; i < sections.size(); ++i) sec[i].holeCount = sections[i].holes;
    UnlockObjectSections(r, 0);
  }
  return true;
}

bool FillPolyline(ObjectRecord *r, const Geom &g, const CoordSys *cs, const StyleSet *s) {
  std::vector<const Geom *> lines;
  Collect(g, kGeomLineString, &lines);
  std::vector<PendingSection> sections;
  for (const Geom *line : lines) {
    PendingSection p;
    p.nodes = SectionNodesOf(line->points, cs, false, false);
    if (p.nodes.size() >= 2) sections.push_back(std::move(p));
  }
  r->pen = s->linePen;
  r->u.poly.polyFlags &= ~1u;
  if (!StoreSections(r, sections)) return false;
  if (r->u.poly.sectionCount > 0) NormalizeObject(r, 1);
  return true;
}

// Each polygon's outer ring and holes; a ring that keeps fewer than 3 nodes is removed,
// and the holes of a removed outer ring go with it.
bool FillRegion(ObjectRecord *r, const Geom &g, const CoordSys *cs, const StyleSet *s, bool spikes) {
  std::vector<const Geom *> polygons;
  Collect(g, kGeomPolygon, &polygons);
  std::vector<PendingSection> sections;
  for (const Geom *polygon : polygons) {
    if (polygon->rings.empty()) continue;
    PendingSection outer;
    outer.nodes = SectionNodesOf(polygon->rings[0], cs, true, spikes);
    if (outer.nodes.size() < 3) continue;
    const std::size_t at = sections.size();
    sections.push_back(std::move(outer));
    for (std::size_t h = 1; h < polygon->rings.size(); ++h) {
      PendingSection hole;
      hole.nodes = SectionNodesOf(polygon->rings[h], cs, true, spikes);
      if (hole.nodes.size() < 3) continue;
      sections.push_back(std::move(hole));
      ++sections[at].holes;
    }
  }
  r->pen = s->borderPen;
  r->brush = s->brush;
  r->u.poly.polyFlags &= ~1u;
  if (!StoreSections(r, sections)) return false;
  if (r->u.poly.sectionCount > 0) NormalizeGroupedObject(r, 1);
  return true;
}

bool FillMultipoint(ObjectRecord *r, const Geom &g, const CoordSys *cs, const StyleSet *s) {
  std::vector<const Geom *> points;
  Collect(g, kGeomPoint, &points);
  std::vector<IntPoint> nodes;
  for (const Geom *p : points)
    if (!p->points.empty()) nodes.push_back(ToInt(p->points[0], cs));
  r->u.multipoint.symbol = s->symbol;
  if (!nodes.empty() &&
      !AppendMultipointNodes(r, static_cast<std::int32_t>(nodes.size()), nodes.data(), nullptr, nullptr))
    return false;
  NormalizeObject(r, 1);
  return true;
}

bool FillObject(const Geom &g, const CoordSys *cs, const StyleSet *styles, int spikes, ObjectHandle *out) {
  GeometryCounts counts;
  Count(g, &counts);
  Classify(&counts);
  ObjectRecord *r = nullptr;
  if (!NewObject(out, &r, counts.type, 0)) return false;
  bool ok = true;
  switch (counts.type) {
    case kObjNone:
      break;
    case kObjPoint: {
      std::vector<const Geom *> points;
      Collect(g, kGeomPoint, &points);
      for (const Geom *p : points) {
        if (p->points.empty()) continue;
        IntPoint at = ToInt(p->points[0], cs);
        SetPointObject(r, &at, &styles->symbol);
        break;
      }
      break;
    }
    case kObjMultipoint:
      ok = FillMultipoint(r, g, cs, styles);
      break;
    case kObjPolyline:
      ok = FillPolyline(r, g, cs, styles);
      break;
    case kObjRegion:
      ok = FillRegion(r, g, cs, styles, spikes != 0);
      break;
    case kObjCollection: {
      struct PartFill {
        int type;
        std::int32_t count;
      } const parts[] = {{kObjMultipoint, counts.points}, {kObjPolyline, counts.curves}, {kObjRegion, counts.polygons}};
      for (const PartFill &p : parts) {
        if (p.count == 0 || !ok) continue;
        ObjectHandle part = nullptr;
        ObjectRecord *pr = nullptr;
        ok = NewObject(&part, &pr, p.type, 0) != 0;
        if (ok) {
          if (p.type == kObjMultipoint) ok = FillMultipoint(pr, g, cs, styles);
          else if (p.type == kObjPolyline) ok = FillPolyline(pr, g, cs, styles);
          else ok = FillRegion(pr, g, cs, styles, spikes != 0);
        }
        if (ok && !IsObjectEmpty(pr)) ok = AddToCollection(r, pr, 1) != 0;
        FreeObject(&part);
      }
      if (ok) NormalizeObject(r, 1);
      break;
    }
    default:
      ok = false;
      break;
  }
  // Sections that all fell away on the grid leave no object.
  if (ok && (r->type == kObjPolyline || r->type == kObjRegion) && r->u.poly.sectionCount == 0) {
    FreeObject(out);
    return NewObject(out, nullptr, kObjNone, 0) != 0;
  }
  if (!ok) FreeObject(out);
  return ok;
}

const StyleSet *StylesOrCurrent(const StyleSet *styles) { return styles ? styles : GetCurrentStyles(); }

}  // namespace

int ObjectToWkb(const ObjectRecord *object, const CoordSys *cs, std::int32_t srid, std::vector<std::uint8_t> *out) {
  if (!object || !out) return 0;
  out->clear();
  Geom g;
  if (!GeomFromObject(object, cs, &g)) return 0;
  WriteWkb(g, srid, out);
  return 1;
}

int ObjectToWkt(const ObjectRecord *object, const CoordSys *cs, std::string *out) {
  if (!object || !out) return 0;
  out->clear();
  Geom g;
  if (!GeomFromObject(object, cs, &g)) return 0;
  static const char *const kNames[] = {"", "POINT", "LINESTRING", "POLYGON", "MULTIPOINT",
                                       "MULTILINESTRING", "MULTIPOLYGON", "GEOMETRYCOLLECTION"};
  out->append(kNames[g.kind]);
  AppendBody(out, g);
  return 1;
}

int ClassifyWkb(const std::uint8_t *data, std::size_t length, GeometryCounts *counts) {
  if (!counts) return 0;
  *counts = GeometryCounts();
  WkbReader in(data, data ? length : 0);
  Geom g;
  if (!ReadWkb(&in, &g, 0)) return 0;
  Count(g, counts);
  Classify(counts);
  return 1;
}

int WkbToObject(const std::uint8_t *data, std::size_t length, const CoordSys *cs, const StyleSet *styles,
                ObjectHandle *out, int spikes) {
  if (!out) return 0;
  *out = nullptr;
  WkbReader in(data, data ? length : 0);
  Geom g;
  if (!ReadWkb(&in, &g, 0)) {
    if (!HasError(kMsgGeometryKind)) PostError(2, kMsgGeometryDamaged, nullptr, nullptr);
    return 0;
  }
  return FillObject(g, cs, StylesOrCurrent(styles), spikes, out) ? 1 : 0;
}

bool HexToBytes(const char *hex, std::vector<std::uint8_t> *out) {
  out->clear();
  if (!hex) return false;
  const std::size_t n = std::strlen(hex);
  if (n % 2) return false;
  out->reserve(n / 2);
  auto digit = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  for (std::size_t i = 0; i < n; i += 2) {
    const int hi = digit(hex[i]), lo = digit(hex[i + 1]);
    if (hi < 0 || lo < 0) return false;
    out->push_back(static_cast<std::uint8_t>(hi << 4 | lo));
  }
  return true;
}

std::string BytesToHex(const std::vector<std::uint8_t> &bytes) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(bytes.size() * 2);
  for (std::uint8_t b : bytes) {
    out.push_back(kDigits[b >> 4]);
    out.push_back(kDigits[b & 15]);
  }
  return out;
}

int HexWkbToObject(const char *hex, const CoordSys *cs, const StyleSet *styles, ObjectHandle *out, int spikes) {
  if (!out) return 0;
  *out = nullptr;
  std::vector<std::uint8_t> bytes;
  if (!HexToBytes(hex, &bytes)) {
    PostError(2, kMsgGeometryHex, nullptr, nullptr);
    return 0;
  }
  return WkbToObject(bytes.data(), bytes.size(), cs, styles, out, spikes);
}

int ParseGeometryText(const char *text, const CoordSys *cs, const StyleSet *styles, ObjectHandle *out) {
  if (!out) return 0;
  *out = nullptr;
  Geom g;
  WktParser parser(text ? text : "");
  if (!parser.Parse(&g)) {
    std::string shown = text ? std::string(text).substr(0, 60) : std::string();
    PostError(2, kMsgGeometryText, shown.c_str(), nullptr);
    return 0;
  }
  return FillObject(g, cs, StylesOrCurrent(styles), 0, out) ? 1 : 0;
}

int ParseGeometryToObjectBlob(const char *text, const CoordSys *cs, std::vector<std::uint8_t> *blob) {
  if (!blob) return 0;
  if (!text || !*text) return 1;
  ObjectHandle object = nullptr;
  if (!ParseGeometryText(text, cs, nullptr, &object)) return 0;
  std::vector<std::uint8_t> made;
  const int ok = ObjectToBlob(object, cs, &made);
  FreeObject(&object);
  if (!ok) return 0;
  *blob = std::move(made);
  return 1;
}

}  // namespace cv
