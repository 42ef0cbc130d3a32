// Walking objects (nodes, segments, sections, smoothed pieces, simple pieces) and
// converting curves, rectangles, polylines and regions into polylines and regions, plus
// the resolution of the 1-based section and node numbers of statements and functions.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "foundation/memory_handle.h"
#include "objects/object_internal.h"
#include "objects/object_record.h"

namespace cv {

using namespace objimpl;

namespace {

// Stays null until SetStatementVersionProvider is called; meanwhile StatementVersion answers 950.
StatementVersionProvider g_versionProvider = nullptr;

// Yields four corners without a closing one, so callers that need a closed ring repeat out[0]
// themselves.
void RectCorners(const IntRect &r, IntPoint out[4]) { IntRectToPolygon(&r, out); }

// Finishing step of a converted object: centroid, styles, normalisation.
int FinishConverted(ObjectRecord *dst, const ObjectRecord *src) {
  bool sameType = src->type == dst->type;
  int force = 1;
  // Only ExtractObjectNodes can arrive here with equal types, because ConvertToPolyObject returns
  // its duplicate early when the type is already the wanted one.
  if (sameType) {
    IntPoint c;
    if (GetObjectAttr(src, kAttrCentroid, &c)) {
      SetObjectAttr(dst, kAttrCentroid, &c);
      force = 0;
    }
  }
  // A source that yields no style leaves the new object with the current styles.
  if (!CopyObjectStyle(dst, src)) SetObjectStyle(dst, GetCurrentStyles());
  // Bit 0 of polyFlags marks a smoothed polyline (ForEachSmoothedPiece tests it). It is carried
  // over only between two polylines, and the other flag bits of dst stay untouched.
  if (src->type == kObjPolyline && dst->type == kObjPolyline) {
    dst->u.poly.polyFlags = (dst->u.poly.polyFlags & ~1u) | (src->u.poly.polyFlags & 1u);
  }
  if (sameType && !force) {
    // The source's centroid is kept as it is, even when it does not lie inside.
    IntPoint keep = dst->u.poly.centroid;
    NormalizeObject(dst, 0);
    // Put back after NormalizeObject, so that whatever normalising does to the centroid has no
    // effect. Using u.poly is valid because both callers pass a polyline or region as dst.
    dst->u.poly.centroid = keep;
  } else {
    NormalizeObject(dst, 1);
  }
  return 1;
}

// Nodes of a sampled ellipse arc from `start` to `end` tenths at resolution res.
bool SampleArc(const IntRect &rect, int start, int end, std::int32_t res,
               std::vector<IntPoint> *out) {
  // A resolution below 2 is refused and one above the maximum is lowered, which also bounds the
  // number of nodes allocated below.
  if (res < 2) return false;
  if (res > kMaxCurveResolution) res = kMaxCurveResolution;
  std::int64_t sweep = static_cast<std::int64_t>(end) - start;
  // An end before the start runs on through the zero angle: from 3000 to 300 gives -2700 + 3600 =
  // 900, a quarter turn. Equal angles sweep nothing and give two coincident nodes.
  if (end < start) sweep += 3600;
  // Angles more than a turn apart backwards (a damaged record) sweep no arc.
  if (sweep < 0) return false;
  // Both ends are nodes, hence the 2; the rest grows with the sweep. At resolution 100 a full turn
  // has 102 nodes and a quarter 2 + 90000 / 3600 = 27. The 64-bit product cannot overflow.
  std::int64_t c = 2 + (sweep * res) / 3600;
  IntPoint centre;
  IntRectCenterSafe(&rect, &centre);
  // The half axes are halved as integers, so a width of 5 gives 2. The subtraction is widened
  // first because the extremes of a 32-bit rectangle would overflow it.
  double a = static_cast<double>((static_cast<std::int64_t>(rect.x2) - rect.x1) / 2);
  double b = static_cast<double>((static_cast<std::int64_t>(rect.y2) - rect.y1) / 2);
  double s = M_PI * start / 1800.0;
  // There are c - 1 steps between c nodes, so the last node falls on the end angle.
  double step = static_cast<double>(sweep) * M_PI / (static_cast<double>(c - 1) * 1800.0);
  try {
    out->resize(static_cast<std::size_t>(c));
  } catch (...) {
    return false;
  }
  // The limit is applied before the cast, since converting a double outside the 32-bit range is
  // undefined. The cast drops the fraction towards zero: 2.9 becomes 2 and -2.9 becomes -2.
  auto clampTrunc = [](double v) {
    if (v > kObjectGridLimit) v = kObjectGridLimit;
    if (v < -kObjectGridLimit) v = -kObjectGridLimit;
    return static_cast<std::int32_t>(v);
  };
  for (std::int64_t k = 0; k < c; ++k) {
    double t = s + static_cast<double>(k) * step;
    (*out)[static_cast<std::size_t>(k)] = {clampTrunc(centre.x + a * std::cos(t)),
                                           clampTrunc(centre.y + b * std::sin(t))};
  }
  return true;
}

// Nodes of a rounded rectangle, closed: each corner a quarter of the ellipse whose width
// and height are the corner sizes (at most the rectangle's own, where the quarters meet
// in the middle of the sides), sampled as an arc at resolution res. Without rounding the
// rectangle's corners.
bool SampleRoundRect(const IntRect &mbr, std::int32_t cornerWidth, std::int32_t cornerHeight, std::int32_t res,
                     std::vector<IntPoint> *out) {
  const std::int64_t w = static_cast<std::int64_t>(mbr.x2) - mbr.x1, h = static_cast<std::int64_t>(mbr.y2) - mbr.y1;
  // Half the corner size, sign ignored, but at most half the side: for a side of 100 and a corner
  // width of 300 it is min(50, 150) = 50.
  const std::int64_t a = std::min<std::int64_t>(w / 2, std::llabs(static_cast<std::int64_t>(cornerWidth)) / 2);
  const std::int64_t b = std::min<std::int64_t>(h / 2, std::llabs(static_cast<std::int64_t>(cornerHeight)) / 2);
  // One flat direction is enough to lose the rounding, and a corner size of 1 already halves to 0.
  // This path never looks at res, so it succeeds even where SampleArc would refuse the resolution.
  if (a <= 0 || b <= 0) {
    IntPoint c[4];
    RectCorners(mbr, c);
    *out = {c[0], c[1], c[2], c[3], c[0]};
    return true;
  }
  // Narrowing loses nothing here: 2 * a and 2 * b never exceed the sides, so each value lies
  // within the rectangle.
  const auto at = [](std::int64_t v) { return static_cast<std::int32_t>(v); };
  // Counter-clockwise from the lower right corner, each quarter's ellipse in its corner.
  const struct {
    IntRect rect;
    int start;
  } corners[4] = {
      {{at(mbr.x2 - 2 * a), mbr.y1, mbr.x2, at(mbr.y1 + 2 * b)}, 2700},
      {{at(mbr.x2 - 2 * a), at(mbr.y2 - 2 * b), mbr.x2, mbr.y2}, 0},
      {{mbr.x1, at(mbr.y2 - 2 * b), at(mbr.x1 + 2 * a), mbr.y2}, 900},
      {{mbr.x1, mbr.y1, at(mbr.x1 + 2 * a), at(mbr.y1 + 2 * b)}, 1800},
  };
  out->clear();
  std::vector<IntPoint> quarter;
  for (const auto &c : corners) {
    if (!SampleArc(c.rect, c.start, c.start + 900, res, &quarter)) return false;
    // Neighbouring quarters can meet in one point when the corners take up a whole side, and
    // truncation can make successive samples equal. Such repeats are dropped.
    for (const IntPoint &p : quarter)
      if (out->empty() || out->back().x != p.x || out->back().y != p.y) out->push_back(p);
  }
  if (out->empty()) return false;
  const IntPoint first = out->front();
  // Whether or not the last quarter came back to the first point, the list ends with exactly one
  // closing copy of it.
  if (out->back().x == first.x && out->back().y == first.y) out->pop_back();
  out->push_back(first);
  return true;
}

// A new polyline or region with one section holding the nodes (not normalised).
ObjectHandle NewPolyWithNodes(const IntPoint *nodes, std::int32_t count, int toRegion) {
  ObjectHandle h = nullptr;
  ObjectRecord *r = nullptr;
  if (!NewObject(&h, &r, toRegion ? kObjRegion : kObjPolyline, 0)) return nullptr;
  // Only x and y are stored; no Z or M values are passed. With a count of 0 nothing is inserted
  // and the object is returned without nodes.
  if (count > 0 && !InsertObjectNodes(r, 0, 0, nodes, count, nullptr, nullptr)) {
    FreeObject(&h);
    return nullptr;
  }
  return h;
}

// Copies sections [first, first + n) of src, as one group, into a new object.
ObjectHandle CopySections(const ObjectRecord *src, std::int32_t first, std::int32_t n) {
  // The caller owns the returned object. Each failure below frees the partly built one before
  // returning null.
  ObjectHandle h = nullptr;
  ObjectRecord *r = nullptr;
  if (!NewObject(&h, &r, src->type, 0)) return nullptr;
  if (src->hasZ) r->hasZ = 1;
  if (src->hasM) r->hasM = 1;
  std::int32_t base = 0;
  // A region's sections are added in one call so that an outer ring and its holes form one group.
  // Polyline sections are independent and added one at a time, with base left at 0.
  if (src->type == kObjRegion) {
    if (!AddObjectSections(r, n, 0, &base)) {
      FreeObject(&h);
      return nullptr;
    }
  } else {
    for (std::int32_t j = 0; j < n; ++j) {
      std::int32_t idx = 0;
      if (!AddObjectSection(r, 0, &idx)) {
        FreeObject(&h);
        return nullptr;
      }
    }
  }
  const ObjectSection *sec = Sections(src);
  for (std::int32_t j = 0; j < n; ++j) {
    const ObjectSection &s = sec[first + j];
    std::int32_t count = s.nodeCount;
    if (src->type == kObjRegion && count > 0) --count;  // insertion restores the closing node
    const IntPoint *nodes = SectionNodes(src->nodeBlock, &s);
    std::int32_t zb = SectionNodeBase(src, &s);
    // Z and M values run parallel to the nodes, so one base index serves both blocks. A flag set
    // without its block passes null.
    const double *z = (src->hasZ && src->zBlock) ? src->zBlock + zb : nullptr;
    const double *m = (src->hasM && src->mBlock) ? src->mBlock + zb : nullptr;
    if (count > 0 && !InsertObjectNodes(r, base + j, 0, nodes, count, z, m)) {
      FreeObject(&h);
      return nullptr;
    }
  }
  CopyObjectStyle(r, src);
  NormalizeGroupedObject(r, 1);
  return h;
}

// Hands each piece to the callback as a new object and never frees it afterwards, so the callback
// takes it over. The result is the callback's last answer, or 0 after a stop or a failure; *failed
// tells the two apart.
std::uint16_t WalkSimple(const ObjectRecord *r, int splitAll, ObjectCallback cb, void *ctx,
                         bool *failed) {
  // Starting at 1 makes a walk that meets no piece count as completed rather than stopped.
  std::uint16_t last = 1;
  switch (r->type) {
    case kObjPoint:
    case kObjLine:
    case kObjArc:
    case kObjRect:
    case kObjRoundrect:
    case kObjEllipse: {
      ObjectHandle h = DuplicateObject(r);
      if (!h) {
        *failed = true;
        return 0;
      }
      return cb(h, ctx);
    }
    case kObjMultipoint: {
      const IntPoint *n = static_cast<const IntPoint *>(r->nodeBlock);
      for (std::int32_t i = 0; i < r->u.multipoint.nodeCount; ++i) {
        ObjectHandle h = nullptr;
        ObjectRecord *p = nullptr;
        if (!NewObject(&h, &p, kObjPoint, 0)) {
          *failed = true;
          return 0;
        }
        SetPointObject(p, &n[i], &r->u.multipoint.symbol);
        last = cb(h, ctx);
        if (!last) return 0;
      }
      return last;
    }
    case kObjCollection:
      // Parts are visited in this fixed order: region, polyline, multipoint. Absent and empty
      // parts are passed over without ending the walk.
      for (int i : {kPartRegion, kPartPolyline, kPartMultipoint}) {
        const ObjectRecord *p = r->partHandles[i];
        if (!p || IsObjectEmpty(p)) continue;
        last = WalkSimple(p, splitAll, cb, ctx, failed);
        if (!last || *failed) return 0;
      }
      return last;
    case kObjPolyline:
    case kObjRegion: {
      const ObjectSection *sec = Sections(r);
      std::int32_t S = r->u.poly.sectionCount;
      for (std::int32_t i = 0; i < S;) {
        std::int32_t n = 1;
        if (!splitAll && r->type == kObjRegion) {
          // An outer ring is followed directly by its holes, so they are taken together: hole
          // counts 2, 0, 0, 1, 0 give the pieces 0 to 2 and 3 to 4. With splitAll each ring, holes
          // included, becomes a region of its own.
          n = 1 + sec[i].holeCount;
          // A hole count running past the last section is cut, so CopySections never reads beyond
          // the section array.
          if (i + n > S) n = S - i;
        }
        ObjectHandle h = CopySections(r, i, n);
        if (!h) {
          *failed = true;
          return 0;
        }
        last = cb(h, ctx);
        if (!last) return 0;
        i += n;
      }
      return last;
    }
    default:
      *failed = true;
      return 0;
  }
}

}  // namespace

// Passing null brings back the default version.
void SetStatementVersionProvider(StatementVersionProvider provider) { g_versionProvider = provider; }

namespace objimpl {
int StatementVersion() { return g_versionProvider ? g_versionProvider() : 950; }
}  // namespace objimpl

// ---- Iterators ---------------------------------------------------------------------------------

namespace {

// Nothing to walk: an empty multi-part object, or one whose counts promise nodes that no
// node block holds (a record read without its coordinates).
bool HasNoNodes(const ObjectRecord *r) {
  // Shapes stored in the record itself, such as lines and rectangles, never count as having
  // nothing to walk; only node-holding types and collections can.
  const bool multi = IsPoly(r) || r->type == kObjMultipoint;
  if (multi && !r->nodeBlock) return true;
  return IsObjectEmpty(r) && (multi || r->type == kObjCollection);
}

}  // namespace

// The callback continues the walk by returning non-zero. The result is its last answer, and 0
// means a stop, a missing argument or nothing to walk. A region's closing node is reported too, so
// its first position comes twice.
std::uint16_t ForEachObjectNode(const ObjectRecord *r, NodeCallback cb, void *ctx) {
  if (!r || !cb) return 0;
  if (HasNoNodes(r)) return 0;
  std::uint16_t last = 1;
  switch (r->type) {
    case kObjPoint: {
      IntPoint p = {r->u.point.x, r->u.point.y};
      return cb(&p, ctx);
    }
    case kObjLine: {
      IntPoint a = {r->u.line.x1, r->u.line.y1}, b = {r->u.line.x2, r->u.line.y2};
      last = cb(&a, ctx);
      if (last) last = cb(&b, ctx);
      return last;
    }
    case kObjPolyline:
    case kObjRegion: {
      const ObjectSection *sec = Sections(r);
      for (std::int32_t i = 0; i < r->u.poly.sectionCount; ++i) {
        // A section without nodes gives 1, so it does not end the walk over the others.
        last = ForEachSectionNode(&sec[i], SectionNodes(r->nodeBlock, &sec[i]), cb, ctx);
        if (!last) return 0;
      }
      return last;
    }
    case kObjText:
    case kObjRect:
    case kObjRoundrect: {
      IntPoint c[4];
      // Text, rectangles and rounded rectangles are represented by the four corners of their
      // bounds; rounding is not sampled, and the first corner is not repeated.
      RectCorners(r->mbr, c);
      for (auto &p : c) {
        last = cb(&p, ctx);
        if (!last) return 0;
      }
      return last;
    }
    case kObjMultipoint: {
      const IntPoint *n = static_cast<const IntPoint *>(r->nodeBlock);
      for (std::int32_t i = 0; i < r->u.multipoint.nodeCount; ++i) {
        last = cb(&n[i], ctx);
        if (!last) return 0;
      }
      return last;
    }
    // Arcs, ellipses and collections end here: the callback is not called and the walk counts as
    // completed.
    default:
      return 1;
  }
}

std::uint16_t ForEachObjectSegment(const ObjectRecord *r, SegmentCallback cb, void *ctx) {
  if (!r || !cb) return 0;
  if (HasNoNodes(r)) return 0;
  std::uint16_t last = 1;
  switch (r->type) {
    case kObjLine: {
      IntPoint a = {r->u.line.x1, r->u.line.y1}, b = {r->u.line.x2, r->u.line.y2};
      return cb(&a, &b, ctx);
    }
    case kObjPolyline:
    case kObjRegion: {
      const ObjectSection *sec = Sections(r);
      for (std::int32_t i = 0; i < r->u.poly.sectionCount; ++i) {
        const IntPoint *n = SectionNodes(r->nodeBlock, &sec[i]);
        for (std::int32_t k = 1; k < sec[i].nodeCount; ++k) {
          // Segments of no length are skipped, so a callback can rely on two different ends.
          // ForEachSectionSegment does not do this and reports them.
          if (n[k].x == n[k - 1].x && n[k].y == n[k - 1].y) continue;
          last = cb(&n[k - 1], &n[k], ctx);
          if (!last) return 0;
        }
      }
      return last;
    }
    case kObjText:
    case kObjRect:
    case kObjRoundrect: {
      IntPoint c[5];
      RectCorners(r->mbr, c);
      // The fifth corner repeats the first, so that the fourth segment closes the outline.
      c[4] = c[0];
      for (int k = 0; k < 4; ++k) {
        last = cb(&c[k], &c[k + 1], ctx);
        if (!last) return 0;
      }
      return last;
    }
    default:
      return 1;
  }
}

std::uint16_t ForEachObjectSection(const ObjectRecord *r, SectionCallback cb, void *ctx) {
  if (!IsPoly(r) || !cb) return 0;
  if (IsObjectEmpty(r)) return 0;
  std::uint16_t last = 1;
  const ObjectSection *sec = Sections(r);
  for (std::int32_t i = 0; i < r->u.poly.sectionCount; ++i) {
    last = cb(&sec[i], SectionNodes(r->nodeBlock, &sec[i]), ctx);
    if (!last) return 0;
  }
  return last;
}

// nodes must point at this section's own first node, as SectionNodes gives it, because the index
// starts at 0 for each section.
std::uint16_t ForEachSectionNode(const ObjectSection *s, const IntPoint *nodes, NodeCallback cb,
                                 void *ctx) {
  if (!s || !cb) return 0;
  std::uint16_t last = 1;
  for (std::int32_t k = 0; k < s->nodeCount; ++k) {
    last = cb(&nodes[k], ctx);
    if (!last) return 0;
  }
  return last;
}

std::uint16_t ForEachSectionSegment(const ObjectSection *s, const IntPoint *nodes,
                                    SegmentCallback cb, void *ctx) {
  if (!s || !cb) return 0;
  std::uint16_t last = 1;
  // A section with fewer than two nodes has no segment and gives 1.
  for (std::int32_t k = 1; k < s->nodeCount; ++k) {
    last = cb(&nodes[k - 1], &nodes[k], ctx);
    if (!last) return 0;
  }
  return last;
}

std::uint16_t ForEachSmoothedPiece(const ObjectRecord *r, CurveCallback cb, void *ctx) {
  // An unsmoothed object is not an error: it has no curve pieces, and 1 tells the caller that
  // nothing stopped the walk.
  if (!r || !cb || r->type != kObjPolyline || !(r->u.poly.polyFlags & 1u)) return 1;
  if (IsObjectEmpty(r)) return 0;
  std::uint16_t last = 1;
  const ObjectSection *sec = Sections(r);
  for (std::int32_t i = 0; i < r->u.poly.sectionCount; ++i) {
    const IntPoint *p = SectionNodes(r->nodeBlock, &sec[i]);
    std::int32_t n = sec[i].nodeCount;
    // One or two nodes make no curve, yet still give one piece, with the middle point on the node
    // or halfway along the segment, so that callbacks always get three points.
    if (n == 1) {
      last = cb(&p[0], &p[0], &p[0], ctx);
    } else if (n == 2) {
      IntPoint mid;
      MidpointIntSafe(&p[0], &p[1], &mid);
      last = cb(&p[0], &mid, &p[1], ctx);
    } else {
      // Each inner node is the control point of one piece, and pieces join halfway between inner
      // nodes. Nodes p0 to p3 give (p0, p1, mid of p1 and p2) and (mid of p1 and p2, p2, p3). Only
      // the outer ends touch the first and last node.
      for (std::int32_t k = 1; k <= n - 2 && last; ++k) {
        IntPoint start = p[0], end = p[n - 1];
        if (k != 1) MidpointIntSafe(&p[k - 1], &p[k], &start);
        if (k != n - 2) MidpointIntSafe(&p[k], &p[k + 1], &end);
        last = cb(&start, &p[k], &end, ctx);
      }
    }
    if (!last) return 0;
  }
  return last;
}

std::uint16_t ForEachSimpleObject(const ObjectRecord *r, int splitAll, ObjectCallback cb,
                                  void *ctx) {
  if (!r || !cb) return 0;
  if (r->type == kObjText || r->type == kObjFrame) return 0;
  if (HasNoNodes(r)) return 0;
  bool failed = false;
  std::uint16_t last = WalkSimple(r, splitAll, cb, ctx, &failed);
  // The caller sees 0 both when a piece could not be made and when its callback stopped the walk.
  return failed ? 0 : last;
}

// ---- Conversions -----------------------------------------------------------------------------

ObjectHandle MakePolyObjectFromNodes(const IntPoint *nodes, std::int32_t count, int toRegion) {
  ObjectHandle h = NewPolyWithNodes(nodes, count, toRegion);
  if (!h) return nullptr;
  // There is no source object to take a style from, so the current styles apply, set before
  // normalising.
  SetObjectStyle(h, GetCurrentStyles());
  NormalizeObject(h, 1);
  return h;
}

ObjectHandle ConvertToPolyObject(const ObjectRecord *r, int toRegion, std::int32_t res) {
  if (!r) return nullptr;
  std::vector<IntPoint> nodes;
  switch (r->type) {
    case kObjLine:
      nodes = {{r->u.line.x1, r->u.line.y1}, {r->u.line.x2, r->u.line.y2}};
      break;
    case kObjRect: {
      IntPoint c[4];
      RectCorners(r->mbr, c);
      // Built closed, as a polyline needs; for a region the closing node is taken off again
      // further down.
      nodes = {c[0], c[1], c[2], c[3], c[0]};
      break;
    }
    case kObjRoundrect:
      if (!SampleRoundRect(r->mbr, r->u.roundrect.cornerWidth, r->u.roundrect.cornerHeight, res, &nodes))
        return nullptr;
      break;
    case kObjArc:
      if (!SampleArc(r->u.arc.ellipseRect, r->u.arc.startAngle, r->u.arc.endAngle, res, &nodes))
        return nullptr;
      break;
    case kObjEllipse:
      if (!SampleArc(r->mbr, 0, 3600, res, &nodes)) return nullptr;
      break;
    case kObjPolyline:
    case kObjRegion: {
      ObjectHandle h = DuplicateObject2(r);
      if (!h) return nullptr;
      int want = toRegion ? kObjRegion : kObjPolyline;
      // Already the wanted type: the copy goes back as it is, with its smoothing and centroid, and
      // res plays no part.
      if (r->type == want) return h;
      if (want == kObjRegion) {
        // Every open section is closed with a copy of its first node.
        for (std::int32_t i = 0; i < h->u.poly.sectionCount; ++i) {
          // Looked up afresh on each pass, since inserting into the previous section may have
          // moved the arrays.
          ObjectSection *s = Sections(h) + i;
          if (s->nodeCount < 1) continue;
          const IntPoint *n = SectionNodes(h->nodeBlock, s);
          // Copied by value, so that the node handed to the insertion does not point into the
          // array being enlarged.
          IntPoint first = n[0], lastNode = n[s->nodeCount - 1];
          if (first.x == lastNode.x && first.y == lastNode.y) continue;
          double z = 0, m = 0;
          std::int32_t base = SectionNodeBase(h, s);
          // The closing node takes the Z and M of the section's first node, as it is the same
          // place.
          if (h->hasZ && h->zBlock) z = h->zBlock[base];
          if (h->hasM && h->mBlock) m = h->mBlock[base];
          if (!InsertObjectNodes(h, i, s->nodeCount, &first, 1, h->hasZ ? &z : nullptr,
                                 h->hasM ? &m : nullptr)) {
            FreeObject(&h);
            return nullptr;
          }
        }
      }
      // The type changes only after the loop, so the closing nodes above are inserted into a
      // polyline. In the other direction this is the whole conversion: each ring, holes included,
      // becomes a closed polyline section.
      h->type = static_cast<std::uint8_t>(want);
      // Smoothing is dropped, and FinishConverted does not bring it back because the types differ
      // here.
      h->u.poly.polyFlags &= ~1u;
      FinishConverted(h, r);
      return h;
    }
    default:
      return nullptr;
  }
  // Inserting into a region adds the closing node itself, so the one already in the list goes: a
  // rectangle's five nodes become four.
  if ((r->type == kObjRect || r->type == kObjRoundrect || r->type == kObjEllipse) && toRegion &&
      !nodes.empty())
    nodes.pop_back();
  ObjectHandle h = NewPolyWithNodes(nodes.data(), static_cast<std::int32_t>(nodes.size()), toRegion);
  if (!h) return nullptr;
  if (toRegion && (r->type == kObjLine || r->type == kObjArc)) {
    // A line or an arc keeps its nodes; insertion of the first node already closed it.
  }
  FinishConverted(h, r);
  return h;
}

ObjectHandle ConvertToPolyObjectDefault(const ObjectRecord *r, int toRegion) {
  return ConvertToPolyObject(r, toRegion, GetCurveResolution());
}

ObjectHandle ExtractObjectNodes(const ObjectRecord *r, std::int32_t i, std::int32_t f,
                                std::int32_t l, int toRegion) {
  if (!IsPoly(r) || i < 0 || i >= r->u.poly.sectionCount || !r->nodeBlock) return nullptr;
  const ObjectSection *s = Sections(r) + i;
  // The number of different nodes: a square region stores 5 and has 4, so position 4 is read as 0
  // below.
  std::int32_t n = s->nodeCount - (r->type == kObjRegion ? 1 : 0);
  // A region's closing position repeats its first node and is taken as that node.
  if (r->type == kObjRegion) {
    if (f == n) f = 0;
    if (l == n) l = 0;
  }
  if (n <= 0 || f < 0 || f >= n || l < 0 || l >= n) return nullptr;
  const IntPoint *src = SectionNodes(r->nodeBlock, s);
  std::vector<IntPoint> run;
  // Positions are 0-based and both ends are included. When l is not after f the run goes on past
  // the section's end to its start: with 5 nodes, f = 3 and l = 1 give 3, 4, 0, 1.
  if (l > f) {
    run.assign(src + f, src + l + 1);
  } else {
    run.assign(src + f, src + n);
    // Equal ends mean the whole ring. With 4 nodes and f = l = 2 a polyline gets 2, 3, 0, 1, 2,
    // while a region gets 2, 3, 0, 1 because insertion closes it.
    std::int32_t stop = (toRegion && f == l) ? l : l + 1;
    run.insert(run.end(), src, src + stop);
  }
  ObjectHandle h = NewPolyWithNodes(run.data(), static_cast<std::int32_t>(run.size()), toRegion);
  if (!h) return nullptr;
  FinishConverted(h, r);
  return h;
}

// ---- Node numbers --------------------------------------------------------------------------------

int ResolveNodeNumbers(const ObjectRecord *r, std::int32_t *section, std::int32_t *node,
                       std::int32_t *endNode, int closed, int mode, std::int32_t *count,
                       std::int32_t *outcome) {
  if (count) *count = 0;
  if (outcome) *outcome = 0;
  // Results: 0 resolved, 2 a bad section or argument, 3 a bad start node, 4 a bad end node.
  if (!IsPoly(r) || !section || !node) return 2;
  bool region = r->type == kObjRegion;
  // Below version 300 the section number given for a polyline is ignored and overwritten with 1.
  if (r->type == kObjPolyline && StatementVersion() < 300) *section = 1;
  std::int32_t S = r->u.poly.sectionCount;
  std::int32_t idx = FindSectionByStorageOrder(*section, r);
  std::int32_t stored = 0;
  if (idx < 0) {
    // Appending may name the section just after the last one. It does not exist yet, so it counts
    // as holding no nodes, and outcome 1 reports this.
    if ((mode & kNodeModeAppend) && *section == S + 1) {
      if (outcome) *outcome = 1;
      idx = *section - 1;
      stored = 0;
    } else {
      return 2;
    }
  } else {
    stored = Sections(r)[idx].nodeCount;
  }
  *section = idx;
  // Appending also allows the position after the last node: with 4 stored nodes, number 5 is
  // accepted.
  std::int32_t addressable = stored + ((mode & kNodeModeAppend) ? 1 : 0);
  std::int32_t start = *node - 1;
  // *section already holds its 0-based index at this point, and *node does too once the end is
  // checked, so after a 3 or 4 the caller must not pass the changed numbers in again.
  if (start < 0 || start > addressable - 1) return 3;
  *node = start;
  if (!(mode & kNodeModeRange)) return 0;
  if (!endNode) return 4;
  std::int32_t end = *endNode - 1;
  if (end < 0 || end > addressable - 1) return 4;
  *endNode = end;
  std::int32_t distinct = region ? stored - 1 : stored;
  std::int32_t n = 0;
  std::int32_t a = start, b = end;
  if (region && !(mode & kNodeModeOutside)) {
    // The closing position stands for the first node: with 5 stored nodes, index 4 becomes 0.
    if (a == stored - 1) a = 0;
    if (b == stored - 1) b = 0;
  }
  if (a == b && region && !(mode & kNodeModeOutside) && start == stored - 1) {
    n = 1;
  } else if (b > a) {
    n = b - a + 1;
  } else {
    std::int32_t last = region ? distinct - 1 : stored - 1;
    // The range wraps round: the nodes from a to the end, then from the start to b. For 5 polyline
    // nodes, a = 3 and b = 1 give 2 + 2 = 4. Equal ends count the starting node twice, and a
    // closed result takes one off, matching the run ExtractObjectNodes builds.
    n = (last - a + 1) + (b + 1);
    if (closed && a == b) n -= 1;
  }
  // Counts what lies outside the range instead. In a region of 5 stored nodes, indexes 1 to 2 make
  // n = 2, leaving 5 - 2 = 3, less the closing node = 2.
  if (mode & kNodeModeOutside) {
    std::int32_t outside = addressable - n;
    if (n == 1) outside -= 1;
    if (region) outside -= 1;
    n = outside;
  }
  // A ring needs three nodes and a line two. Fewer give a count of 0, yet the numbers are valid
  // and the result is still 0, so callers must look at count or outcome as well.
  if ((n < 3 && closed) || n < 2) n = 0;
  if (count) *count = n;
  if (outcome && n == 0) *outcome = (S == 1) ? 3 : 2;
  return 0;
}

int ResolveObjectNodeNumbers(const ObjectRecord *r, std::int32_t *section, std::int32_t *node,
                             int mode, std::int32_t *outcome) {
  if (outcome) *outcome = 0;
  if (!r || !section || !node) return 2;
  if (r->type == kObjMultipoint) {
    // A multipoint has no sections: the section number given is not checked, and comes back as 0.
    std::int32_t addressable = r->u.multipoint.nodeCount + ((mode & kNodeModeAppend) ? 1 : 0);
    std::int32_t k = *node - 1;
    if (k < 0 || k > addressable - 1) return 3;
    *node = k;
    *section = 0;
    return 0;
  }
  // The range bit is masked off because no end node is passed; leaving it on would end in result
  // 4.
  if (IsPoly(r)) return ResolveNodeNumbers(r, section, node, nullptr, 0, mode & ~kNodeModeRange,
                                           nullptr, outcome);
  return 1;
}

int ResolveNodeRange(const ObjectRecord *r, std::int32_t *section, std::int32_t *first,
                     std::int32_t *last, int closed) {
  std::int32_t count = 0;
  // The count is dropped, so a range too short to make an object still returns 0 here.
  return ResolveNodeNumbers(r, section, first, last, closed, 9, &count, nullptr);
}

int GetMiddleSegment(const ObjectRecord *r, IntPoint out[2]) {
  if (!r || !out) return 0;
  if (r->type == kObjLine) {
    out[0] = {r->u.line.x1, r->u.line.y1};
    out[1] = {r->u.line.x2, r->u.line.y2};
    return 1;
  }
  if (r->type != kObjPolyline || !r->nodeBlock) return 0;
  const ObjectSection *sec = Sections(r);
  // Takes the first section with at least two nodes. The middle is found by node count, not by
  // length: 4 or 5 nodes both give p[1] and p[2], and 2 nodes give p[0] and p[1].
  for (std::int32_t i = 0; i < r->u.poly.sectionCount; ++i) {
    std::int32_t n = sec[i].nodeCount;
    if (n <= 1) continue;
    const IntPoint *p = SectionNodes(r->nodeBlock, &sec[i]);
    out[0] = p[n / 2 - 1];
    out[1] = p[n / 2];
    return 1;
  }
  return 0;
}

int GetLineLabelPoint(const ObjectRecord *r, IntPoint *out, IntPoint segment[2]) {
  if (!r || !out) return 0;
  IntPoint seg[2];
  if (GetMiddleSegment(r, seg)) {
    MidpointIntSafe(&seg[0], &seg[1], out);
    if (segment) {
      segment[0] = seg[0];
      segment[1] = seg[1];
    }
    return 1;
  }
  // Without a middle segment the point is still filled in, from the centroid. The result 0 tells
  // the caller that segment was left untouched.
  GetObjectCentroid(r, out);
  return 0;
}

}  // namespace cv
