// The entity parsers. Every parser stores the common groups (handle, line type, layer,
// visibility, colour) and its own; groups it does not know are read and passed over.
#include "interchange/dxf/dxf_entities.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "foundation/charset.h"
#include "foundation/mbstring.h"
#include "language/lexer/token.h"

namespace cv::dxf {

// Turns the groups of one DXF entity into an Entity. ParseEntity picks the parser by keyword, and
// a parser reads groups from the shared GroupReader until a group with code 0, which belongs to
// the next entity and is pushed back for the caller. Arcs given as bulges and hatch arc edges are
// broken into straight segments on the way, as fine as segmentsPerCircle of the ParseContext asks.
// That context also supplies the layer lookup and carries warnings back. Old and lightweight
// polylines become the same kind, so what follows need not tell them apart.
int EntityKindOfKeyword(unsigned keyword) {
  switch (keyword) {
    case kKwLine: return kEntLine;
    case kKwPoint: return kEntPoint;
    case kKwCircle: return kEntCircle;
    case kKwArc: return kEntArc;
    case kKwTrace: return kEntTrace;
    case kKwSolid: return kEntSolid;
    case kKwText: return kEntText;
    case kKwInsert: return kEntInsert;
    case kKwAttdef: return kEntAttdef;
    case kKwAttrib: return kEntAttrib;
    case kKwPolyline: case kKwLwpolyline: return kEntPolyline;
    case kKw3dface: return kEnt3dFace;
    case kKwEllipse: return kEntEllipse;
    case kKwMtext: return kEntMtext;
    case kKwRay: return kEntRay;
    case kKwSpline: return kEntSpline;
    case kKwXline: return kEntXline;
    case kKwHatch: return kEntHatch;
    default: return kEntNone;
  }
}

// Resolves the %% codes of a text. The underline flag is only ever set here, never cleared, so the
// caller must initialise it; this lets the pieces of one MTEXT share a flag.
std::string DecodeText(const char *text, bool *underline) {
  std::string out;
  const std::size_t n = std::strlen(text);
  for (std::size_t i = 0; i < n; ++i) {
    // A code needs a third character: a text that ends in "%%" fails this test and its signs are
    // copied one by one.
    if (text[i] == '%' && i + 2 < n && text[i + 1] == '%') {
      const char c = text[i + 2];
      if (c == '%') {
        out += '%';
        i += 2;
        continue;
      }
      if (c == 'u') {
        *underline = true;
        i += 2;
        continue;
      }
      if (c == 'd' || c == 'p') {
        // The degree and plus-minus signs as Windows Latin-1 bytes. They are converted to the
        // system's character set, and the raw byte is kept when that gives nothing.
        const char sign = c == 'd' ? '\xb0' : '\xb1';
        std::string converted;
        if (ConvertCharsetCopy(kCharsetWindowsLatin1, SystemCharset(), &sign, 1, &converted) && !converted.empty())
          out += converted;
        else
          out += sign;
        i += 2;
        continue;
      }
      // An unknown code stays in the text. Only the two percent signs are consumed here, so the
      // character after them is copied by the next pass.
      out += "%%";
      ++i;
      continue;
    }
    out += text[i];
  }
  return out;
}

// The bulge is the tangent of a quarter of the arc's angle, positive for counterclockwise. The
// centre lies on the chord's perpendicular bisector, k chord lengths from its middle. From (0,0)
// to (2,0) with bulge 0.5, k is 0.75 / 2 = 0.375 and the centre is (1, 0.75).
void BulgeArcCentre(double x1, double y1, double x2, double y2, double bulge, double *cx, double *cy) {
  // A bulge of almost nothing would divide by zero; k = 0 then yields the middle of the chord.
  const double k = std::fabs(bulge) < 1e-14 ? 0 : (1 - bulge * bulge) / (4 * bulge);
  *cx = (x1 + x2) / 2 - (y2 - y1) * k;
  *cy = (y1 + y2) / 2 + (x2 - x1) * k;
}

// Appends only the points between the two ends; the caller stores the ends itself. With bulge 1
// and 32 segments per circle the angle is pi, n is 16, and 15 points are added.
void AppendBulgeArcPoints(const Vertex &from, double x2, double y2, int segmentsPerCircle,
                          std::vector<Vertex> *out) {
  const double angle = 4 * std::atan(from.bulge);
  const double n = std::round(std::fabs(angle / (2 * M_PI)) * segmentsPerCircle);
  const int count = static_cast<int>(n) - 1;
  // Also keeps n = 0 away from the division below: an arc that rounds to no segment or one stays a
  // straight line.
  if (count < 1) return;
  double cx = 0, cy = 0;
  BulgeArcCentre(from.x, from.y, x2, y2, from.bulge, &cx, &cy);
  // The step keeps the sign of the bulge, so a negative one turns clockwise. Each point is the
  // previous one rotated about the centre, which needs sine and cosine just once.
  const double step = angle / n, c = std::cos(step), s = std::sin(step);
  double x = from.x, y = from.y;
  for (int i = 0; i < count; ++i) {
    const double nx = cx + (x - cx) * c - (y - cy) * s;
    const double ny = cy + (x - cx) * s + (y - cy) * c;
    x = nx;
    y = ny;
    // The copy hands the start vertex's other values, such as its widths, to the inserted points.
    Vertex v = from;
    v.x = x;
    v.y = y;
    v.z = 0;
    out->push_back(v);
  }
}

namespace {

// The common groups; true when the group was one of them.
bool CommonGroup(const Group &g, Entity *e, ParseContext *cx) {
  switch (g.code) {
    case 5:
      e->handle = std::string(g.text).substr(0, 31);
      return true;
    case 6:
      e->linetype = LinetypeCode(g.text);
      return true;
    case 8:
      e->layer = cx->layerIndex ? cx->layerIndex(g.text) : 0;
      // Marks a line type not given so far. A group 6 read earlier is kept, and one that comes
      // later overwrites the -1.
      if (e->linetype == 0) e->linetype = -1;
      return true;
    case 60:
      e->visibility = static_cast<int>(g.i);
      return true;
    case 62:
      // Other colour numbers are dropped and leave the field as it was; 256, for example, changes
      // nothing.
      if (g.i >= 0 && g.i <= 7) e->colour = static_cast<int>(g.i);
      return true;
    case 420:
      e->trueColour = static_cast<int>(g.i & 0xFFFFFF);
      return true;
    default:
      return false;
  }
}

// x, y, z of point k from codes 10+k, 20+k, 30+k.
bool PointGroup(const Group &g, Point3 *points, int count) {
  // Point k takes its codes from one series each: a LINE's end point, codes 11, 21 and 31, lands
  // in points[1]. The array must hold count points.
  if (g.kind != kValueReal) return false;
  for (int k = 0; k < count; ++k) {
    if (g.code == 10 + k) return points[k][0] = g.d, true;
    if (g.code == 20 + k) return points[k][1] = g.d, true;
    if (g.code == 30 + k) return points[k][2] = g.d, true;
  }
  return false;
}

bool ExtrusionGroup(const Group &g, Entity *e) {
  if (g.code == 210) return e->extrusion[0] = g.d, true;
  if (g.code == 220) return e->extrusion[1] = g.d, true;
  if (g.code == 230) return e->extrusion[2] = g.d, true;
  return false;
}

// A warning: the rest of the entity is passed over, the next code-0 group pushed back.
bool Warn(GroupReader *r, ParseContext *cx, int code, int line) {
  // The false returned here looks like a failed read; the nonzero warning is what tells the two
  // apart.
  cx->warning = code;
  cx->warningLine = line;
  Group g;
  r->SkipToNextEntity(&g);
  return false;
}

bool ParseSimple(GroupReader *r, Entity *e, ParseContext *cx) {
  Group g;
  for (;;) {
    if (!r->Read(&g)) return false;
    if (g.code == 0) {
      // The group names the next entity, so it must be there again for whoever reads on.
      r->PushBack();
      return true;
    }
    const bool attribute = e->kind == kEntAttdef || e->kind == kEntAttrib;
    if (attribute ? (g.code == 5 || g.code == 8 || g.code == 62 || g.code == 420 || g.code == 6 || g.code == 60) && CommonGroup(g, e, cx)
                  : CommonGroup(g, e, cx))
      continue;
    switch (e->kind) {
      case kEntLine: case kEntRay: case kEntXline: PointGroup(g, e->p, 2); break;
      case kEntPoint: PointGroup(g, e->p, 1); break;
      case kEntCircle: case kEntArc:
        if (PointGroup(g, e->p, 1) || ExtrusionGroup(g, e)) break;
        if (g.code == 40) e->radius = g.d;
        if (g.code == 50) e->angle1 = g.d;
        if (g.code == 51) e->angle2 = g.d;
        break;
      case kEntTrace: case kEntSolid: PointGroup(g, e->p, 4); break;
      case kEnt3dFace:
        if (PointGroup(g, e->p, 4)) break;
        if (g.code == 70) e->flags = static_cast<int>(g.i);
        break;
      case kEntEllipse:
        if (PointGroup(g, e->p, 2) || ExtrusionGroup(g, e)) break;
        if (g.code == 40) e->ratio = g.d;
        // DXF writes these ellipse parameters in radians, whereas groups 50 and 51 of an arc are
        // in degrees. Both are stored as read, so the unit of angle1 and angle2 depends on the
        // kind.
        if (g.code == 41) e->angle1 = g.d;
        if (g.code == 42) e->angle2 = g.d;
        break;
      case kEntText:
        // Must come before PointGroup, which consumes code 11 and leaves the case.
        if (g.code == 11 && g.kind == kValueReal) e->alignGiven = true;
        if (PointGroup(g, e->p, 2)) break;
        if (g.code == 1) e->text = DecodeText(g.text, &e->underline);
        if (g.code == 40) e->height = g.d;
        if (g.code == 41) e->widthFactor = g.d;
        if (g.code == 50) e->rotation = g.d;
        if (g.code == 51) e->oblique = g.d;
        if (g.code == 72) e->hjust = static_cast<int>(g.i);
        if (g.code == 73) e->vjust = static_cast<int>(g.i);
        break;
      case kEntMtext:
        if (PointGroup(g, e->p, 3)) break;
        // A long MTEXT arrives as several groups 3 and a closing group 1, so the pieces are
        // appended in file order, where TEXT simply assigns.
        if (g.code == 1 || g.code == 3) e->text += DecodeText(g.text, &e->underline);
        if (g.code == 40) e->height = g.d;
        if (g.code == 41) e->widthFactor = g.d;
        if (g.code == 50) e->rotation = g.d;
        if (g.code == 71) e->attachment = static_cast<int>(g.i);
        break;
      case kEntInsert:
        if (PointGroup(g, e->p, 1)) break;
        if (g.code == 2) {
          std::string name = g.text;
          while (!name.empty() && name.front() == ' ') name.erase(name.begin());
          while (!name.empty() && name.back() == ' ') name.pop_back();
          e->blockName = name.substr(0, 31);
        }
        if (g.code == 41) e->xscale = g.d;
        if (g.code == 42) e->yscale = g.d;
        if (g.code == 50) e->rotation = g.d;
        break;
      case kEntAttdef: case kEntAttrib: {
        if (PointGroup(g, e->p, 1)) break;
        // Group 1 of an ATTDEF is a default value, not an attribute's content, and is therefore
        // left out.
        if (g.code == 1 && e->kind == kEntAttrib) e->text = std::string(g.text).substr(0, 250);
        if (g.code == 2) {
          // MakeValidName works in place on a character buffer, hence the detour through an array.
          char tag[40];
          strcpyn(tag, g.text, 32);
          MakeValidName(tag);
          e->tag = tag;
        }
        if (g.code == 73) e->fieldLength = static_cast<int>(g.i);
        if (g.code == 40) e->height = g.d;
        break;
      }
      default:
        break;
    }
  }
}

// One VERTEX, its name group read; done is set at SEQEND. false for anything else.
bool ParseVertex(GroupReader *r, Vertex *v, bool *done, bool *faceRecord) {
  Group g;
  *faceRecord = false;
  for (;;) {
    if (!r->Read(&g)) return false;
    if (g.code == 0) {
      // The name group of the following VERTEX is consumed, so the next call starts right inside
      // that vertex. Flag 128 without 64 marks a face record of a polyface mesh: 128 is one, 192
      // is a mesh vertex with a position.
      const unsigned id = KeywordId(g);
      if (id == kKwSeqend) *done = true;
      *faceRecord = (v->flags & 128) && !(v->flags & 64);
      if (id == kKwVertex || id == kKwSeqend) return true;
      // Another entity began before SEQEND: its name goes back to the reader and the polyline
      // fails.
      r->PushBack();
      return false;
    }
    switch (g.code) {
      case 10: v->x = g.d; break;
      case 20: v->y = g.d; break;
      case 30: v->z = g.d; break;
      case 40: v->startWidth = g.d; break;
      case 41: v->endWidth = g.d; break;
      case 42: v->bulge = g.d; break;
      case 70: v->flags = static_cast<int>(g.i); break;
      default: break;
    }
  }
}

bool ParsePolyline(GroupReader *r, Entity *e, ParseContext *cx) {
  Group g;
  for (;;) {
    if (!r->Read(&g)) return false;
    if (g.code == 0) break;
    if (CommonGroup(g, e, cx)) continue;
    if (g.code == 66 && g.i != 1) return Warn(r, cx, 1, e->line);
    if (g.code == 70) e->flags = static_cast<int>(g.i);
    if (g.code == 75) e->curveType = static_cast<int>(g.i);
  }
  // The first code-0 group is normally the first VERTEX.
  if (KeywordId(g) == kKwSeqend) {
    // SEQEND can have groups of its own, such as a layer, which must not be taken for the next
    // entity's.
    r->SkipToNextEntity(&g);
    return true;
  }
  if (KeywordId(g) != kKwVertex) {
    r->PushBack();
    return true;  // a polyline without vertices: nothing to convert
  }
  bool done = false, face = false;
  Vertex first{}, previous{};
  if (!ParseVertex(r, &previous, &done, &face)) return false;
  // A face record has no position of its own, so it can serve neither as the previous nor as the
  // first vertex; the loop then looks for the first real one.
  bool havePrevious = !face, haveFirst = !face;
  first = previous;
  while (!done) {
    Vertex next{};
    if (!ParseVertex(r, &next, &done, &face)) return false;
    // ParseVertex has already updated done, so a face record just before SEQEND still ends the
    // loop.
    if (face) continue;
    if (!havePrevious) {
      previous = first = next;
      havePrevious = haveFirst = true;
      continue;
    }
    // Vertices are stored one step late, because the arc that starts at a vertex needs the
    // position of the next.
    e->vertices.push_back(previous);
    if (std::fabs(previous.bulge) > 1e-6)
      AppendBulgeArcPoints(previous, next.x, next.y, cx->segmentsPerCircle, &e->vertices);
    previous = next;
  }
  if (havePrevious) {
    // The last vertex is still pending here. Only a closed polyline (flag 1) has an arc from it
    // back to the first; the first vertex itself is not repeated.
    e->vertices.push_back(previous);
    if ((e->flags & 1) && haveFirst && std::fabs(previous.bulge) > 1e-6)
      AppendBulgeArcPoints(previous, first.x, first.y, cx->segmentsPerCircle, &e->vertices);
  }
  // The skip also fails when the input ends here, which still counts as a complete polyline.
  return r->SkipToNextEntity(&g) || r->Error() == kErrEndOfFile;
}

// The lightweight polyline of newer files: its vertices are groups of the entity.
bool ParseLwPolyline(GroupReader *r, Entity *e, ParseContext *cx) {
  Group g;
  std::vector<Vertex> raw;
  for (;;) {
    if (!r->Read(&g)) return false;
    if (g.code == 0) {
      r->PushBack();
      break;
    }
    if (CommonGroup(g, e, cx)) continue;
    switch (g.code) {
      case 70: e->flags = static_cast<int>(g.i) & 1; break;
      // Group 10 opens a vertex and the groups after it fill the latest one; those before the
      // first group 10 are ignored.
      case 10: raw.push_back(Vertex{}); raw.back().x = g.d; break;
      case 20: if (!raw.empty()) raw.back().y = g.d; break;
      case 42: if (!raw.empty()) raw.back().bulge = g.d; break;
      case 40: if (!raw.empty()) raw.back().startWidth = g.d; break;
      case 41: if (!raw.empty()) raw.back().endWidth = g.d; break;
      default: break;
    }
  }
  // Arcs wait until all vertices are read, since each needs its successor. The bulge of the last
  // vertex counts only when the polyline is closed.
  for (std::size_t k = 0; k < raw.size(); ++k) {
    e->vertices.push_back(raw[k]);
    const bool last = k + 1 == raw.size();
    if (std::fabs(raw[k].bulge) <= 1e-6 || (last && !(e->flags & 1))) continue;
    const Vertex &to = last ? raw[0] : raw[k + 1];
    AppendBulgeArcPoints(raw[k], to.x, to.y, cx->segmentsPerCircle, &e->vertices);
  }
  return true;
}

bool ParseSpline(GroupReader *r, Entity *e, ParseContext *cx) {
  Group g;
  for (;;) {
    if (!r->Read(&g)) return false;
    if (g.code == 0) {
      r->PushBack();
      return true;
    }
    if (CommonGroup(g, e, cx)) continue;
    switch (g.code) {
      case 70: e->flags = static_cast<int>(g.i); e->rational = (g.i & 4) != 0; break;
      case 71: e->degree = static_cast<int>(g.i); break;
      case 72: e->knotCount = static_cast<int>(g.i); break;
      case 73: e->controlCount = static_cast<int>(g.i); break;
      case 74: e->fitCount = static_cast<int>(g.i); break;
      case 40:
        // Values beyond the announced count raise warning 12, so the counts in groups 72 to 74
        // have to precede the lists they describe.
        if (static_cast<int>(e->knots.size()) >= e->knotCount) return Warn(r, cx, 12, e->line);
        e->knots.push_back(g.d);
        break;
      case 10:
        if (static_cast<int>(e->control.size()) >= e->controlCount) return Warn(r, cx, 12, e->line);
        // A new control point starts with y and z at 0; groups 20 and 30 fill them in.
        e->control.push_back({g.d, 0, 0});
        break;
      case 20: if (!e->control.empty()) e->control.back()[1] = g.d; break;
      case 30: if (!e->control.empty()) e->control.back()[2] = g.d; break;
      case 11:
        if (static_cast<int>(e->fit.size()) >= e->fitCount) return Warn(r, cx, 12, e->line);
        e->fit.push_back({g.d, 0, 0});
        break;
      case 21: if (!e->fit.empty()) e->fit.back()[1] = g.d; break;
      case 31: if (!e->fit.empty()) e->fit.back()[2] = g.d; break;
      default: break;
    }
  }
}

// The points of an arc edge of a hatch boundary, its end points included.
void ArcEdgePoints(double cx, double cy, double rx, double ry, double axisAngle, double start, double end, bool ccw,
                   int segmentsPerCircle, std::vector<Vertex> *out) {
  double s = start * M_PI / 180, e = end * M_PI / 180;
  // A clockwise edge has its angles measured the other way round, so both are negated.
  if (!ccw) s = -s, e = -e;
  double sweep = e - s;
  // Forces the sweep into the edge's direction: counterclockwise from 270 to 90 gives -180, plus
  // 360 makes 180. Equal angles become a full turn.
  if (ccw && sweep <= 0) sweep += 2 * M_PI;
  if (!ccw && sweep >= 0) sweep -= 2 * M_PI;
  // At least one step, so even a tiny arc yields both its ends. A quarter turn at 64 segments per
  // circle gives 16 steps and 17 points.
  const int n = std::max(1, static_cast<int>(std::lround(std::fabs(sweep) / (2 * M_PI) * segmentsPerCircle)));
  const double ca = std::cos(axisAngle), sa = std::sin(axisAngle);
  for (int i = 0; i <= n; ++i) {
    const double a = s + sweep * i / n;
    const double x = rx * std::cos(a), y = ry * std::sin(a);
    Vertex v;
    v.x = cx + x * ca - y * sa;
    v.y = cy + x * sa + y * ca;
    out->push_back(v);
  }
}

// A hatch: its boundary paths (polylines with bulges, or edges of lines, arcs,
// elliptical arcs and splines by their control points) become rings; the fill pattern
// and the seed points that follow are passed over. A group out of the expected order
// ends the boundary reading, and the rest of the entity is skipped.
bool ParseHatch(GroupReader *r, Entity *e, ParseContext *cx) {
  Group g;
  // Reads one group and accepts it only with the expected code; any other is pushed back. This
  // serves required groups, whose absence ends the reading, and optional ones, where the next call
  // simply tries another code.
  auto next = [&](int code) {
    if (!r->Read(&g)) return false;
    if (g.code == code) return true;
    r->PushBack();
    return false;
  };
  // Up to the count of boundary paths.
  for (;;) {
    if (!r->Read(&g)) return false;
    if (g.code == 0) {
      r->PushBack();
      return true;
    }
    if (CommonGroup(g, e, cx)) continue;
    if (g.code == 91) break;
  }
  const std::int64_t paths = g.i;
  for (std::int64_t p = 0; p < paths && p < 100000; ++p) {
    if (!next(92)) break;
    const std::int64_t type = g.i;
    std::vector<Vertex> ring;
    bool ok = true;
    // Bit 2 of the path type marks a polyline path; otherwise the path is a list of edges.
    if (type & 2) {
      bool bulges = false;
      if (next(72)) bulges = g.i != 0;
      // The closed flag is read only to get past it, as a boundary is treated as closed anyway.
      if (next(73)) {
      }
      ok = next(93);
      const std::int64_t n = ok ? g.i : 0;
      std::vector<Vertex> raw;
      for (std::int64_t k = 0; ok && k < n && k < 10000000; ++k) {
        Vertex v;
        ok = next(10);
        v.x = g.d;
        ok = ok && next(20);
        v.y = g.d;
        if (ok && bulges && next(42)) v.bulge = g.d;
        if (ok) raw.push_back(v);
      }
      for (std::size_t k = 0; k < raw.size(); ++k) {
        ring.push_back(raw[k]);
        if (std::fabs(raw[k].bulge) > 1e-6) {
          // The modulo leads the last vertex back to the first: with four vertices, k = 3
          // continues to vertex 0.
          const Vertex &to = raw[(k + 1) % raw.size()];
          AppendBulgeArcPoints(raw[k], to.x, to.y, cx->segmentsPerCircle, &ring);
        }
      }
    } else {
      ok = next(93);
      const std::int64_t edges = ok ? g.i : 0;
      for (std::int64_t k = 0; ok && k < edges && k < 10000000; ++k) {
        if (!(ok = next(72))) break;
        const std::int64_t edge = g.i;
        double v[8] = {};
        if (edge == 1) {
          // Every next() overwrites g, so the comma expressions save each value before the
          // following read; the last value is saved on the line after.
          ok = next(10) && (v[0] = g.d, next(20)) && (v[1] = g.d, next(11)) && (v[2] = g.d, next(21));
          v[3] = g.d;
          if (ok) {
            // Only the first edge adds its start point; later ones begin where the ring already
            // ends.
            if (ring.empty()) ring.push_back(Vertex{v[0], v[1]});
            ring.push_back(Vertex{v[2], v[3]});
          }
        } else if (edge == 2 || edge == 3) {
          ok = next(10) && (v[0] = g.d, next(20));
          v[1] = g.d;
          double rx = 0, ry = 0, axis = 0;
          if (ok && edge == 2) {
            ok = next(40);
            rx = ry = g.d;
          } else if (ok) {
            // Group 11/21 is the major axis as a vector from the centre, group 40 the ratio of the
            // minor axis to it. The vector (3,4) with ratio 0.5 gives rx 5 and ry 2.5.
            ok = next(11) && (v[2] = g.d, next(21)) && (v[3] = g.d, next(40));
            rx = std::hypot(v[2], v[3]);
            ry = rx * g.d;
            axis = std::atan2(v[3], v[2]);
          }
          ok = ok && next(50) && (v[4] = g.d, next(51)) && (v[5] = g.d, next(73));
          if (ok) ArcEdgePoints(v[0], v[1], rx, ry, axis, v[4], v[5], g.i != 0, cx->segmentsPerCircle, &ring);
        } else if (edge == 4) {
          // A spline edge: its control points stand for it.
          std::int64_t knots = 0, controls = 0;
          // Degree and the two flags are passed over; g holds the knot count of group 95 once the
          // chain succeeds.
          ok = next(94) && next(73) && next(74) && next(95);
          knots = g.i;
          ok = ok && next(96);
          controls = g.i;
          for (std::int64_t j = 0; ok && j < knots; ++j) ok = next(40);
          for (std::int64_t j = 0; ok && j < controls; ++j) {
            Vertex c;
            ok = next(10) && (c.x = g.d, next(20));
            c.y = g.d;
            if (ok) {
              // A weight may follow a control point; it is read past and not used.
              next(42);
              ring.push_back(c);
            }
          }
          if (ok && next(97)) {
            const std::int64_t fit = g.i;
            for (std::int64_t j = 0; ok && j < fit; ++j) ok = next(11) && next(21);
            if (fit > 0) {
              if (next(12)) next(22);
              if (next(13)) next(23);
            }
          }
        } else {
          // The groups of an unknown edge type cannot be told apart, so the reading ends here.
          ok = false;
        }
      }
    }
    // The handles of the boundary's source objects have to be consumed, or the next path's group
    // 92 would not be found.
    if (next(97)) {
      const std::int64_t sources = g.i;
      for (std::int64_t k = 0; k < sources && next(330); ++k) {
      }
    }
    // Fewer than three points enclose no area. The test comes before the one on ok, so points
    // gathered before an unexpected group can still form a ring.
    if (ring.size() >= 3) e->rings.push_back(std::move(ring));
    if (!ok) break;
  }
  return r->SkipToNextEntity(&g) || r->Error() == kErrEndOfFile;
}

}  // namespace

// On false, a nonzero cx->warning means the entity was passed over and reading can go on; zero
// means the parser itself failed. Keywords without an entity kind go through ParseSimple too,
// which reads them to their end.
bool ParseEntity(unsigned keyword, GroupReader *r, Entity *e, ParseContext *cx) {
  // Must be set before the dispatch, because ParseSimple chooses its groups by e->kind.
  e->kind = EntityKindOfKeyword(keyword);
  e->line = r->Line();
  cx->warning = 0;
  switch (keyword) {
    case kKwPolyline: return ParsePolyline(r, e, cx);
    case kKwLwpolyline: return ParseLwPolyline(r, e, cx);
    case kKwSpline: return ParseSpline(r, e, cx);
    case kKwHatch: return ParseHatch(r, e, cx);
    default: return ParseSimple(r, e, cx);
  }
}

}  // namespace cv::dxf
