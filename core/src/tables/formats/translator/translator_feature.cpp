// A translator feature's geometry as an object of the table: points, lines, polygons
// (rings without their closing point; holes are further sections of the region) and
// aggregates, which become a multipoint, a polyline or a region when all their parts are
// of one kind and a collection otherwise. The objects take the table's default styles.
// Z values come along when every part of the geometry has them; a collection keeps none,
// because its parts cannot say which of them had heights.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "tables/formats/translator/translator_tables.h"

namespace cv {

namespace {

struct PartKinds {
  bool points = false, lines = false, areas = false;
  int count() const { return (points ? 1 : 0) + (lines ? 1 : 0) + (areas ? 1 : 0); }
};

void Analyse(const TranslatorGeometry &g, PartKinds *k) {
  switch (g.kind) {
    case kTrGeometryPoint: k->points = true; break;
    case kTrGeometryLine: k->lines = true; break;
    case kTrGeometryPolygon:
    case kTrGeometryDonut: k->areas = true; break;
    case kTrGeometryAggregate:
      for (const TranslatorGeometry &p : g.parts) Analyse(p, k);
      break;
    default: break;
  }
}

// Every coordinate of every part carries a Z value.
bool AllZ(const TranslatorGeometry &g) {
  switch (g.kind) {
    case kTrGeometryPoint:
    case kTrGeometryLine:
    case kTrGeometryPolygon:
      return g.dimension == 3 && g.z.size() == g.coords.size();
    case kTrGeometryDonut:
    case kTrGeometryAggregate:
      if (g.parts.empty()) return false;
      for (const TranslatorGeometry &p : g.parts)
        if (!AllZ(p)) return false;
      return true;
    default:
      return false;
  }
}

class Builder {
 public:
  Builder(const CoordSys *cs, const StyleSet &styles) : cs_(cs), styles_(styles) {}

  // Whether the parts filled from now on bring their Z values.
  void WantZ(bool on) { z_ = on; }

  const double *Heights(const TranslatorGeometry &g) const {
    return z_ && g.z.size() == g.coords.size() && !g.z.empty() ? g.z.data() : nullptr;
  }

  const IntPoint *Convert(const std::vector<DblPoint> &coords, std::size_t n) {
    if (grid_.size() < n) grid_.resize(n);
    if (n) CoordsToIntPoints(coords.data(), grid_.data(), cs_, static_cast<int>(n));
    return grid_.data();
  }

  // One ring or line as the next section of a polyline or region.
  bool Section(ObjectRecord *o, const TranslatorGeometry &g, bool ring) {
    std::size_t n = g.coords.size();
    if (n == 0) return true;
    const IntPoint *p = Convert(g.coords, n);
    // A ring stored closed loses its repeated point.
    if (ring && n > 1 && p[0].x == p[n - 1].x && p[0].y == p[n - 1].y) --n;
    if (ring && n < 3) return true;   // no area left on the grid
    if (!ring && n < 2) return true;
    const std::int32_t section = o->u.poly.sectionCount;
    // A dropped closing point is the last one, so the first n heights belong to the nodes kept.
    return InsertObjectNodes(o, section, 0, p, static_cast<std::int32_t>(n), Heights(g), nullptr) != 0;
  }

  // Puts the parts of the kinds wanted into the object (a polyline, region or multipoint).
  bool Fill(ObjectRecord *o, const TranslatorGeometry &g) {
    switch (g.kind) {
      case kTrGeometryPoint:
        if (o->type != kObjMultipoint) return true;
        return AppendMultipointNodes(o, 1, Convert(g.coords, 1), Heights(g), nullptr) != 0;
      case kTrGeometryLine:
        return o->type == kObjPolyline ? Section(o, g, false) : true;
      case kTrGeometryPolygon:
        return o->type == kObjRegion ? Section(o, g, true) : true;
      case kTrGeometryDonut:
        if (o->type != kObjRegion) return true;
        for (const TranslatorGeometry &ring : g.parts)
          if (!Section(o, ring, true)) return false;
        return true;
      case kTrGeometryAggregate:
        for (const TranslatorGeometry &p : g.parts)
          if (!Fill(o, p)) return false;
        return true;
      default:
        return true;
    }
  }

  void Style(ObjectRecord *o) {
    switch (o->type) {
      case kObjPolyline: o->pen = styles_.linePen; break;
      case kObjRegion:
        o->pen = styles_.borderPen;
        o->brush = styles_.brush;
        break;
      case kObjMultipoint: o->u.multipoint.symbol = styles_.symbol; break;
      default: break;
    }
  }

  // A new object of the type holding the geometry's parts of that type; null when
  // nothing of it is left.
  bool Make(int type, const TranslatorGeometry &g, ObjectHandle *out) {
    *out = nullptr;
    ObjectRecord *o = nullptr;
    if (!NewObject(out, &o, type, 0)) return false;
    Style(o);
    // The Z flag is set before the nodes go in, so that every node gets its height.
    if (z_) o->hasZ = 1;
    if (!Fill(o, g)) return false;
    if (IsObjectEmpty(o)) {
      FreeObject(out);
      return true;
    }
    NormalizeObject(o, 1);
    return true;
  }

 private:
  const CoordSys *cs_;
  StyleSet styles_;
  std::vector<IntPoint> grid_;
  bool z_ = false;
};

}  // namespace

int ConvertTranslatorGeometry(const TranslatorGeometry &g, const CoordSys *cs, const StyleSet &styles,
                              ObjectHandle *object) {
  if (!cs || !object) return 0;
  *object = nullptr;
  Builder b(cs, styles);
  if (g.kind == kTrGeometryPoint) {
    ObjectRecord *o = nullptr;
    if (!NewObject(object, &o, kObjPoint, 0)) return 0;
    IntPoint p{};
    CoordsToIntPoints(&g.coords[0], &p, cs, 1);
    o->u.point.x = p.x;
    o->u.point.y = p.y;
    o->u.point.symbol = styles.symbol;
    SetIntRect(&o->mbr, p.x, p.y, p.x, p.y);
    if (AllZ(g)) {
      o->u.point.z = g.z[0];
      o->hasZ = 1;
    }
    return 1;
  }
  PartKinds k;
  Analyse(g, &k);
  if (k.count() == 0) return 1;
  if (k.count() == 1) {
    const int type = k.points ? kObjMultipoint : k.lines ? kObjPolyline : kObjRegion;
    b.WantZ(AllZ(g));
    if (!b.Make(type, g, object)) {
      FreeObject(object);
      return 0;
    }
    return 1;
  }
  ObjectRecord *c = nullptr;
  if (!NewObject(object, &c, kObjCollection, 0)) return 0;
  for (int type : {kObjMultipoint, kObjPolyline, kObjRegion}) {
    ObjectHandle part = nullptr;
    bool ok = b.Make(type, g, &part);
    if (ok && part) ok = AddToCollection(c, part, 0) != 0;
    FreeObject(&part);
    if (!ok) {
      FreeObject(object);
      return 0;
    }
  }
  if (IsObjectEmpty(c)) FreeObject(object);
  else NormalizeObject(c, 1);
  return 1;
}

int ConvertTranslatorText(const TranslatorGeometry &g, const std::string &text, double height, double angle,
                          int anchor, const CoordSys *cs, const FontStyle &font, ObjectHandle *object) {
  if (!cs || !object) return 0;
  *object = nullptr;
  if (g.kind != kTrGeometryPoint || g.coords.empty() || text.empty() || !(height > 0)) return 1;
  // The box in the data's units: its height the text's, its width estimated from the
  // characters (no display measures it here; drawing fits the font to the box).
  const DblPoint a = g.coords[0];
  const double h = height;
  const double w = h * 0.6 * static_cast<double>(text.size());
  const int column = (anchor - 1) % 3, row = (anchor - 1) / 3;  // left/centre/right; bottom, centre, top, baseline
  const double x0 = a.x - (column == 1 ? w / 2 : column == 2 ? w : 0);
  const double y0 = a.y - (row == 1 ? h / 2 : row == 2 ? h : 0);
  // The corners turned about the anchor by the angle.
  const double rad = angle * 3.14159265358979323846 / 180.0, c = std::cos(rad), sn = std::sin(rad);
  DblPoint corners[4] = {{x0, y0}, {x0 + w, y0}, {x0 + w, y0 + h}, {x0, y0 + h}};
  for (DblPoint &p : corners) {
    const double dx = p.x - a.x, dy = p.y - a.y;
    p = DblPoint{a.x + dx * c - dy * sn, a.y + dx * sn + dy * c};
  }
  IntPoint grid[4];
  CoordsToIntPoints(corners, grid, cs, 4);
  IntRect box{grid[0].x, grid[0].y, grid[0].x, grid[0].y};
  for (const IntPoint &p : grid) {
    box.x1 = std::min(box.x1, p.x);
    box.y1 = std::min(box.y1, p.y);
    box.x2 = std::max(box.x2, p.x);
    box.y2 = std::max(box.y2, p.y);
  }
  DblPoint up[2] = {a, {a.x, a.y + h}};
  IntPoint upGrid[2];
  CoordsToIntPoints(up, upGrid, cs, 2);
  ObjectRecord *o = nullptr;
  if (!NewObject(object, &o, kObjText, 0)) return 0;
  std::string shown = text.size() > 32000 ? text.substr(0, 32000) : text;
  if (!SetObjectAttr(o, kAttrTextString, shown.c_str())) {
    FreeObject(object);
    return 0;
  }
  o->u.text.font = font;
  const double tenths = std::fmod(angle, 360.0) * 10.0;
  o->u.text.angle = static_cast<std::int16_t>((std::lround(tenths) + 3600) % 3600);
  o->u.text.textHeight = std::abs(upGrid[1].y - upGrid[0].y);
  o->u.text.textBox = box;
  o->mbr = box;
  return 1;
}

std::uint32_t ParseFmeColor(const char *text) {
  if (!text) return 0;
  std::uint32_t channels[3] = {0, 0, 0};
  const char *p = text;
  for (int i = 0; i < 3 && *p; ++i) {
    char *end = nullptr;
    const double f = std::strtod(p, &end);
    if (end == p) break;
    channels[i] = static_cast<std::uint32_t>(static_cast<long long>(std::trunc(f * 255.0))) & 0xFFu;
    p = end;
    while (*p == ' ') ++p;
    if (*p != ',') break;
    ++p;
  }
  return channels[0] * 65536u + channels[1] * 256u + channels[2];
}

}  // namespace cv
