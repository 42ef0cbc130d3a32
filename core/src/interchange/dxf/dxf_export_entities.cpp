// Objects as DXF entities: points, lines, arcs (an ARC, or a block of an ARC scaled in y
// for an elliptical arc), ellipses (a CIRCLE, or an insert of the shared unit circle),
// rectangles and polylines and regions (POLYLINE with VERTEX and SEQEND; several parts as
// one block with Preserve MultiPolygonRgns), texts (a TEXT per line). With Preserve
// AttributeData an object's entities go into a block of their own and the row's values
// ride on the INSERT of that block as attributes. From release 13 every entity carries the
// subclass markers of its kind, each group in the part its marker opens: readers that go
// by the markers (an attribute's tag and value, an arc's angles) find them there.
#include "interchange/dxf/dxf_export.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "foundation/error_stack.h"
#include "objects/text_box_rotation.h"
#include "objects/section_order.h"

namespace cv::dxf {

namespace {

constexpr const char *kLayer = "0";

struct Style {
  int colour = 7;
  const char *linetype = "CONTINUOUS";
};

Style PenStyleOf(const PenStyle &pen) { return Style{NearestAciColour(pen.color), PenPatternLinetype(pen.pattern)}; }

bool Header(GroupWriter *w, const char *name, const Style &s, bool linetype = true) {
  return w->Text(0, name) && w->Handle() && w->Subclass("AcDbEntity") && w->Text(8, kLayer) && (!linetype || w->Text(6, s.linetype)) && w->Int(62, s.colour);
}

bool PointEntity(GroupWriter *w, double x, double y, const Style &s) {
  return w->Text(0, "POINT") && w->Handle() && w->Subclass("AcDbEntity") && w->Text(8, kLayer) && w->Int(62, s.colour) &&
         w->Subclass("AcDbPoint") && w->Point(10, x, y, 0);
}

bool LineEntity(GroupWriter *w, double x1, double y1, double x2, double y2, const Style &s) {
  return Header(w, "LINE", s) && w->Subclass("AcDbLine") && w->Point(10, x1, y1, 0) && w->Point(11, x2, y2, 0);
}

bool PolylineStart(GroupWriter *w, const Style &s, int flags, int curveType) {
  return Header(w, "POLYLINE", s) && w->Subclass("AcDb2dPolyline") && w->Int(66, 1) && w->Point(10, 0, 0, 0) && (flags == 0 || w->Int(70, flags)) &&
         (curveType == 0 || w->Int(75, curveType));
}

bool VertexEntity(GroupWriter *w, double x, double y) {
  return w->Text(0, "VERTEX") && w->Handle() && w->Subclass("AcDbEntity") && w->Text(8, kLayer) && w->Subclass("AcDbVertex") &&
         w->Subclass("AcDb2dVertex") && w->Point(10, x, y, 0);
}

bool Seqend(GroupWriter *w, const Style &s) { return w->Text(0, "SEQEND") && w->Handle() && w->Subclass("AcDbEntity") && w->Text(8, kLayer) && w->Int(62, s.colour); }

bool BlockBegin(Exporter *x, GroupWriter *w, const std::string &name, int flags) {
  x->blockNames.push_back(name);
  return w->Text(0, "BLOCK") && w->Handle() && w->Subclass("AcDbEntity") && w->Text(8, kLayer) &&
         w->Subclass("AcDbBlockBegin") && w->Text(2, name) && w->Int(70, flags) && w->Point(10, 0, 0, 0) &&
         w->Text(3, name);
}

bool BlockEnd(GroupWriter *w) {
  return w->Text(0, "ENDBLK") && w->Handle() && w->Subclass("AcDbEntity") && w->Text(8, kLayer) && w->Subclass("AcDbBlockEnd");
}

bool Attdefs(Exporter *x, GroupWriter *w) {
  for (const std::string &name : x->columnNames)
    if (!(w->Text(0, "ATTDEF") && w->Handle() && w->Subclass("AcDbEntity") && w->Text(8, kLayer) && w->Subclass("AcDbText") &&
          w->Point(10, 0, 0, 0) && w->Real(40, 0.2) && w->Text(1, "") && w->Subclass("AcDbAttributeDefinition") &&
          w->Text(3, "") && w->Text(2, name) && w->Int(70, 1)))
      return false;
  return true;
}

bool Attribs(Exporter *x, GroupWriter *w, double px, double py) {
  for (std::size_t k = 0; k < x->columnNames.size(); ++k)
    if (!(w->Text(0, "ATTRIB") && w->Handle() && w->Subclass("AcDbEntity") && w->Text(8, kLayer) && w->Subclass("AcDbText") &&
          w->Point(10, px, py, 0) && w->Real(40, 0.2) && w->Text(1, x->values[k]) && w->Subclass("AcDbAttribute") &&
          w->Text(2, x->columnNames[k]) && w->Int(70, 1)))
      return false;
  return true;
}

// With attribute data: the object's entities go into a block of their own, closed by
// EndWrapped with the INSERT and its ATTRIBs at the anchor.
GroupWriter *BeginWrapped(Exporter *x, std::string *name) {
  if (!x->options->attributeData) return x->entities;
  char b[40];
  std::snprintf(b, sizeof b, "ATTRIB_BLOCK_%d", x->attributeBlocks);
  *name = b;
  return BlockBegin(x, x->blocks, *name, 2) ? x->blocks : nullptr;
}

bool EndWrapped(Exporter *x, const std::string &name, double ax, double ay, const Style &s) {
  if (!x->options->attributeData) return true;
  GroupWriter *e = x->entities;
  const bool ok = Attdefs(x, x->blocks) && BlockEnd(x->blocks) && e->Text(0, "INSERT") && e->Handle() && e->Subclass("AcDbEntity") &&
                  e->Text(8, kLayer) && e->Subclass("AcDbBlockReference") && e->Int(66, 1) && e->Text(2, name) &&
                  e->Point(10, 0, 0, 0) && Attribs(x, e, ax, ay) && Seqend(e, s);
  ++x->attributeBlocks;
  return ok;
}

// An entity that is a block of its own (elliptical arcs, ellipses, multi-part objects)
// is inserted with the attributes when they are kept.
bool InsertBlock(Exporter *x, const std::string &block, double px, double py, const Style &s, double xs, double ys,
                 bool linetype) {
  GroupWriter *e = x->entities;
  const bool attributes = x->options->attributeData;
  bool ok = e->Text(0, "INSERT") && e->Handle() && e->Subclass("AcDbEntity") && e->Text(8, kLayer) &&
            (!linetype || e->Text(6, s.linetype)) && e->Int(62, s.colour) && e->Subclass("AcDbBlockReference") &&
            (!attributes || e->Int(66, 1)) && e->Text(2, block) && e->Point(10, px, py, 0) &&
            (xs == 1 || e->Real(41, xs)) && (ys == 1 || e->Real(42, ys));
  if (ok && attributes) {
    ok = Attribs(x, e, px, py) && Seqend(e, s);
    ++x->attributeBlocks;
  }
  return ok;
}

bool ExportArc(Exporter *x, const ObjectRecord *o) {
  double x1, y1, x2, y2;
  const IntRect &r = o->u.arc.ellipseRect;
  MapExportPoint(x, IntPoint{r.x1, r.y1}, &x1, &y1);
  MapExportPoint(x, IntPoint{r.x2, r.y2}, &x2, &y2);
  const double w = std::fabs(x2 - x1), h = std::fabs(y2 - y1);
  if (w == 0 && h == 0) return true;
  const double cx = (x1 + x2) / 2, cy = (y1 + y2) / 2;
  std::int16_t s16 = o->u.arc.startAngle, e16 = o->u.arc.endAngle;
  MirrorArcAngles(&s16, &e16, x->flipX, x->flipY);
  const double start = s16 / 10.0, end = e16 / 10.0;
  const Style st = PenStyleOf(o->pen);
  if (w == h || w == 0) {
    std::string name;
    GroupWriter *g = BeginWrapped(x, &name);
    if (!g) return false;
    const double radius = (w == 0 ? h : w) / 2;
    const bool ok = Header(g, "ARC", st) && g->Subclass("AcDbCircle") && g->Point(10, cx, cy, 0) && g->Real(40, radius) &&
                    g->Subclass("AcDbArc") && g->Real(50, start) && g->Real(51, end);
    return ok && EndWrapped(x, name, cx, cy, st);
  }
  char b[40];
  std::snprintf(b, sizeof b, "ELLIPTICAL_ARC_%d", x->arcBlocks++);
  GroupWriter *g = x->blocks;
  const bool ok = BlockBegin(x, g, b, x->options->attributeData ? 66 : 64) && Header(g, "ARC", st) &&
                  g->Subclass("AcDbCircle") && g->Point(10, 0, 0, 0) && g->Real(40, w / 2) && g->Subclass("AcDbArc") &&
                  g->Real(50, start) && g->Real(51, end) &&
                  (!x->options->attributeData || Attdefs(x, g)) && BlockEnd(g);
  return ok && InsertBlock(x, b, cx, cy, st, 1, h / w, false);
}

bool ExportEllipse(Exporter *x, const ObjectRecord *o) {
  double x1, y1, x2, y2;
  MapExportPoint(x, IntPoint{o->mbr.x1, o->mbr.y1}, &x1, &y1);
  MapExportPoint(x, IntPoint{o->mbr.x2, o->mbr.y2}, &x2, &y2);
  const double a = std::fabs(x2 - x1) / 2, b = std::fabs(y2 - y1) / 2;
  if (a == 0 && b == 0) return true;
  const double cx = (x1 + x2) / 2, cy = (y1 + y2) / 2;
  const Style st = PenStyleOf(o->pen);
  if (a == b) {
    std::string name;
    GroupWriter *g = BeginWrapped(x, &name);
    if (!g) return false;
    return Header(g, "CIRCLE", st) && g->Subclass("AcDbCircle") && g->Point(10, cx, cy, 0) && g->Real(40, a) &&
           EndWrapped(x, name, cx, cy, st);
  }
  if (!x->unitCircleWritten) {
    GroupWriter *g = x->blocks;
    Style byBlock = st;
    byBlock.linetype = "BYBLOCK";
    byBlock.colour = 0;
    if (!(BlockBegin(x, g, "UNIT_CIRCLE", x->options->attributeData ? 66 : 64) && Header(g, "CIRCLE", byBlock) &&
          g->Subclass("AcDbCircle") && g->Point(10, 0, 0, 0) && g->Real(40, 1) && (!x->options->attributeData || Attdefs(x, g)) && BlockEnd(g)))
      return false;
    x->unitCircleWritten = true;
  }
  return InsertBlock(x, "UNIT_CIRCLE", cx, cy, st, a, b, true);
}

bool ExportRect(Exporter *x, const ObjectRecord *o) {
  double x1, y1, x2, y2;
  MapExportPoint(x, IntPoint{o->mbr.x1, o->mbr.y1}, &x1, &y1);
  MapExportPoint(x, IntPoint{o->mbr.x2, o->mbr.y2}, &x2, &y2);
  const Style st = PenStyleOf(o->pen);
  std::string name;
  GroupWriter *g = BeginWrapped(x, &name);
  if (!g) return false;
  return PolylineStart(g, st, 1, 0) && VertexEntity(g, x1, y1) && VertexEntity(g, x2, y1) && VertexEntity(g, x2, y2) &&
         VertexEntity(g, x1, y2) && Seqend(g, st) && EndWrapped(x, name, x1, y1, st);
}

bool ExportPolyline(Exporter *x, const ObjectRecord *o) {
  const bool region = o->type == kObjRegion;
  const int sections = o->u.poly.sectionCount;
  if (sections < 1) return true;
  const Style st = PenStyleOf(o->pen);
  const int curve = !region && (o->u.poly.polyFlags & 1) ? 5 : 0;
  // Each part's nodes in the drawing's coordinates.
  std::vector<std::vector<std::pair<double, double>>> parts;
  // A polyline's parts go in the order of their sections' nodes, the order the user made
  // them in; a region's rings as their records come.
  const std::vector<std::int32_t> order = SectionWriteOrder(o);
  const auto *sec = static_cast<const ObjectSection *>(o->nodeBlock);
  for (const std::int32_t s : order) {
    const IntPoint *n = SectionNodes(o->nodeBlock, &sec[s]);
    std::vector<IntPoint> nodes(n, n + (sec[s].nodeCount > 0 ? sec[s].nodeCount : 0));
    if (region && nodes.size() > 1 && nodes.front().x == nodes.back().x && nodes.front().y == nodes.back().y)
      nodes.pop_back();
    if (nodes.size() < (region ? 3u : 2u)) continue;
    std::vector<std::pair<double, double>> pts(nodes.size());
    for (std::size_t k = 0; k < nodes.size(); ++k) MapExportPoint(x, nodes[k], &pts[k].first, &pts[k].second);
    parts.push_back(std::move(pts));
  }
  if (parts.empty()) return true;
  auto section = [&](GroupWriter *g, const std::vector<std::pair<double, double>> &pts) {
    bool ok = PolylineStart(g, st, region ? 1 : 0, curve);
    for (std::size_t k = 0; ok && k < pts.size(); ++k) ok = VertexEntity(g, pts[k].first, pts[k].second);
    return ok && Seqend(g, st);
  };
  if (parts.size() > 1 && x->options->multiPolygonRegions) {
    char b[40];
    std::snprintf(b, sizeof b, region ? "MULTI_REGION_%d" : "MULTI_PLINE_%d", x->multiPartBlocks++);
    GroupWriter *g = x->blocks;
    bool ok = BlockBegin(x, g, b, x->options->attributeData ? 66 : 64);
    for (const auto &p : parts) ok = ok && section(g, p);
    ok = ok && (!x->options->attributeData || Attdefs(x, g)) && BlockEnd(g);
    if (!ok) return false;
    GroupWriter *e = x->entities;
    ok = e->Text(0, "INSERT") && e->Handle() && e->Subclass("AcDbEntity") && e->Text(8, kLayer) && e->Int(62, st.colour) &&
         e->Subclass("AcDbBlockReference") && (!x->options->attributeData || e->Int(66, 1)) && e->Text(2, b) &&
         e->Point(10, 0, 0, 0);
    if (ok && x->options->attributeData) {
      ok = Attribs(x, e, parts[0][0].first, parts[0][0].second) && Seqend(e, st);
      ++x->attributeBlocks;
    }
    return ok;
  }
  for (const auto &p : parts) {
    std::string name;
    GroupWriter *g = BeginWrapped(x, &name);
    if (!g || !section(g, p) || !EndWrapped(x, name, p[0].first, p[0].second, st)) return false;
  }
  return true;
}

bool ExportText(Exporter *x, const ObjectRecord *o) {
  char buffer[32768];
  const std::uint16_t got = GetObjectAttr(o, kAttrTextString, buffer);
  (void)got;
  buffer[sizeof buffer - 1] = '\0';
  std::vector<std::string> lines;
  std::string all = buffer, line;
  for (char c : all) {
    if (c == '\n') {
      lines.push_back(line);
      line.clear();
    } else if (c != '\r') {
      line += c;
    }
  }
  lines.push_back(line);
  // The text's box holds the bounds of its turned rectangle; the rectangle itself (its
  // bottom left corner, the one it turns about, and its width) comes back from them, the
  // height of its lines and its angle, in drawing units.
  const IntRect &box = o->u.text.textBox;
  double x1, y1, x2, y2, hx, hy;
  MapExportPoint(x, IntPoint{box.x1, box.y1}, &x1, &y1);
  MapExportPoint(x, IntPoint{box.x2, box.y2}, &x2, &y2);
  const std::int64_t top = static_cast<std::int64_t>(box.y1) + o->u.text.textHeight;
  MapExportPoint(x, IntPoint{box.x1, static_cast<std::int32_t>(std::clamp<std::int64_t>(top, INT32_MIN, INT32_MAX))}, &hx, &hy);
  const double frameHeight = o->u.text.textHeight > 0 ? std::fabs(hy - y1) : std::fabs(y2 - y1);
  (void)hx;
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  // The angle is kept counter-clockwise in the table's coordinates, as DXF counts it,
  // whichever way the table's internal grid runs.
  const int angle = o->u.text.angle % 3600;
  const double degrees = angle / 10.0, theta = degrees * M_PI / 180;
  DblPoint corner{};
  double W = 0;
  UnrotatedTextFrame(DblRect{x1, y1, x2, y2}, frameHeight, degrees, &corner, &W);
  // Each line's box is a quarter descender below its baseline, like the import's; lines
  // are a cap height apart, the last one at the bottom of the rectangle. A rectangle of
  // wider spacing holds more than one line height per line (two lines at double spacing
  // take three): the lines keep their own height and move apart by the spacing's extra.
  const double n = static_cast<double>(lines.size());
  const int spacing = static_cast<int>((o->u.text.textFlags & kTextSpacingMask) >> 3);
  const double extra = spacing == 1 ? 0.5 : spacing == 2 ? 1.0 : 0.0;
  const double lineHeight = frameHeight / (n + extra * (n - 1));
  const double h = lineHeight * 0.75, pitch = h + extra * lineHeight;
  const double ux = -std::sin(theta), uy = std::cos(theta), dx = std::cos(theta), dy = std::sin(theta);
  const int justify = static_cast<int>((o->u.text.textFlags & kTextJustifyMask) >> 1);
  Style st{NearestAciColour(o->u.text.font.foreColor), "CONTINUOUS"};
  // A line's width as the import estimates it from the line's box height; the longest
  // line is stretched to the rectangle's width (group 41), the others by as much.
  const auto estimate = [h](const std::string &t) { return 0.5 * static_cast<double>(t.size()) * h * 4 / 3; };
  double longest = 0;
  for (const std::string &t : lines) longest = std::max(longest, estimate(t));
  double stretch = longest > 0 ? W / longest : 1;
  if (!(stretch > 1e-3 && stretch < 1e3)) stretch = 1;
  const bool stretched = std::fabs(stretch - 1) > 1e-9;
  for (std::size_t i = 1; i <= lines.size(); ++i) {
    const std::string &t = lines[i - 1];
    if (t.empty()) continue;
    const double raise = (n - static_cast<double>(i)) * pitch + h / 3;
    double bx = corner.x + raise * ux, by = corner.y + raise * uy;
    const double tw = estimate(t) * stretch;
    if (justify == 1) bx += (W - tw) / 2 * dx, by += (W - tw) / 2 * dy;
    else if (justify == 2) bx += (W - tw) * dx, by += (W - tw) * dy;
    std::string name;
    GroupWriter *g = BeginWrapped(x, &name);
    if (!g) return false;
    if (!(g->Text(0, "TEXT") && g->Handle() && g->Subclass("AcDbEntity") && g->Text(8, kLayer) && g->Int(62, st.colour) &&
          g->Subclass("AcDbText") && g->Point(10, bx, by, 0) && g->Real(40, h) && g->Text(1, t) &&
          (degrees == 0 || g->Real(50, degrees)) && (!stretched || g->Real(41, stretch)) && ((o->u.text.font.style & 2) == 0 || g->Real(51, 20)) &&
          g->Subclass("AcDbText") && EndWrapped(x, name, bx, y1, st)))
      return false;
  }
  return true;
}

}  // namespace

int NearestAciColour(std::uint32_t rgb) {
  static const std::uint32_t kRefs[] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0x00FFFF, 0xFF00FF, 0x000000, 0xFFFFFF};
  static const int kNumbers[] = {1, 3, 5, 2, 4, 6, 7, 255};
  int best = 7;
  double bestDistance = 1e300;
  for (int k = 0; k < 8; ++k) {
    const double dr = static_cast<double>((rgb >> 16) & 0xff) - ((kRefs[k] >> 16) & 0xff);
    const double dg = static_cast<double>((rgb >> 8) & 0xff) - ((kRefs[k] >> 8) & 0xff);
    const double db = static_cast<double>(rgb & 0xff) - (kRefs[k] & 0xff);
    const double distance = dr * dr + dg * dg + db * db;
    if (distance < bestDistance) {
      bestDistance = distance;
      best = kNumbers[k];
    }
  }
  return best;
}

const char *PenPatternLinetype(int pattern) {
  pattern &= 0x7f;
  if (pattern == 3 || pattern == 4 || pattern == 10) return "DOTTED";
  if ((pattern >= 5 && pattern <= 9) || (pattern >= 11 && pattern <= 13)) return "DASHED";
  return "CONTINUOUS";
}

bool ExportObject(Exporter *x, const ObjectRecord *o) {
  switch (o->type) {
    case kObjPoint: {
      double px, py;
      MapExportPoint(x, IntPoint{o->u.point.x, o->u.point.y}, &px, &py);
      const Style st{NearestAciColour(o->u.point.symbol.color), "CONTINUOUS"};
      std::string name;
      GroupWriter *g = BeginWrapped(x, &name);
      return g && PointEntity(g, px, py, st) && EndWrapped(x, name, px, py, st);
    }
    case kObjLine: {
      double ax, ay, bx, by;
      MapExportPoint(x, IntPoint{o->u.line.x1, o->u.line.y1}, &ax, &ay);
      MapExportPoint(x, IntPoint{o->u.line.x2, o->u.line.y2}, &bx, &by);
      const Style st = PenStyleOf(o->pen);
      std::string name;
      GroupWriter *g = BeginWrapped(x, &name);
      return g && LineEntity(g, ax, ay, bx, by, st) && EndWrapped(x, name, ax, ay, st);
    }
    case kObjArc: return ExportArc(x, o);
    case kObjPolyline: case kObjRegion: return ExportPolyline(x, o);
    case kObjText: return ExportText(x, o);
    case kObjRect: case kObjRoundrect: return ExportRect(x, o);
    case kObjEllipse: return ExportEllipse(x, o);
    case kObjMultipoint:
      ++x->multipointsLeftOut;  // told, with how many, when the drawing is written
      return true;
    case kObjCollection:
      ++x->collectionsLeftOut;
      return true;
    default:
      return true;
  }
}

}  // namespace cv::dxf
