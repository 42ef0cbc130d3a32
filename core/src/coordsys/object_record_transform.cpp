// Converting a spatial object between coordinate systems: which parts of each object
// type are converted, with which slot, and how the bounding rectangle stays right when
// the conversion is not a plain scale and offset.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <vector>

#include "coordsys/coordsys.h"
#include "coordsys/projection_internal.h"
#include "coordsys/object_extent.h"
#include "objects/object_record.h"

namespace cv {

namespace {

struct Slots {
  const CoordTransform *ctx;
  TransformPointsFn P;
  TransformRectFn R;
  // The records the slots convert from and to, where they are known (null otherwise).
  const CoordSys *from = nullptr, *to = nullptr;
};

void ConvertPoints(const Slots &s, IntPoint *pts, int n) {
  if (n > 0) s.P(pts, nullptr, pts, nullptr, s.ctx, n);
}

void ConvertRect(const Slots &s, IntRect *r) {
  IntRect in = *r;
  s.R(&in, nullptr, r, nullptr, s.ctx);
}

bool Linear(const Slots &s) { return (s.ctx->flags & kCtLinear) != 0; }

std::uint16_t SectionCallbackFn(const ObjectSection *section, const IntPoint *nodes, void *context) {
  const Slots &s = *static_cast<const Slots *>(context);
  // The walk hands out the object's own storage; the object is ours to change.
  ConvertPoints(s, const_cast<IntPoint *>(nodes), section->nodeCount);
  if (Linear(s)) ConvertRect(s, &const_cast<ObjectSection *>(section)->sectionMbr);
  return 1;
}

void ConvertCentroid(ObjectRecord *r, const Slots &s) {
  IntPoint c;
  if (GetObjectCentroid(r, &c)) {
    ConvertPoints(s, &c, 1);
    SetObjectCentroid(r, &c, 0);
  }
}

void FinishBounds(ObjectRecord *r, const Slots &s) {
  if (Linear(s))
    ConvertRect(s, &r->mbr);
  else
    RecomputeObjectMBR(r);
}

// ---- One turn of longitude for an object out of a transverse Mercator zone -----------------
//
// A zone beside the antimeridian reaches across it, and its plane is continuous there;
// its inverse gives every place back within -180..180, so the nodes of an object that
// crosses the antimeridian come back on both of its sides, and joined as they stand they
// would run round the world. Such an object keeps its nodes together: each node is taken
// in the turn of the zone's central meridian (the turn the plane has it in: a place
// within reach is less than a quarter turn from that meridian), and the object as a
// whole is then moved by the turns that bring its middle within -180..180. It crosses
// the antimeridian continuously, longitudes past 180 within the one object, as the
// circles and buffers made in longitude and latitude do. An object whose nodes all came
// back in one turn is as the inverse gave it.

bool KeepsObjectsInOneTurn(const CoordSys *from, const CoordSys *to) {
  if (!from || !to) return false;
  if (from->projectionType != kProjTransverseMercator && from->projectionType != kProjTransverseMercatorKruger)
    return false;
  if (to->projectionType != kProjLongLat || to->scaleX == 0) return false;
  return !((from->flags | to->flags) & kCsDisplay) && !(to->flags & kCsHasRecordAffine);
}

std::uint16_t CollectSectionNodeAddresses(const ObjectSection *section, const IntPoint *nodes, void *context) {
  auto &list = *static_cast<std::vector<IntPoint *> *>(context);
  // The walk hands out the object's own storage; the object is ours to change.
  for (std::int32_t i = 0; i < section->nodeCount; ++i) list.push_back(const_cast<IntPoint *>(nodes) + i);
  return 1;
}

void KeepNodesInOneTurn(ObjectRecord *r, const Slots &s) {
  if (!KeepsObjectsInOneTurn(s.from, s.to)) return;
  static thread_local std::vector<IntPoint *> nodes;
  nodes.clear();
  IntPoint lineEnds[2];
  switch (r->type) {
    case kObjLine:
      lineEnds[0] = {r->u.line.x1, r->u.line.y1};
      lineEnds[1] = {r->u.line.x2, r->u.line.y2};
      nodes.push_back(&lineEnds[0]);
      nodes.push_back(&lineEnds[1]);
      break;
    case kObjPolyline:
    case kObjRegion:
      ForEachObjectSection(r, CollectSectionNodeAddresses, &nodes);
      break;
    case kObjMultipoint: {
      auto *block = static_cast<IntPoint *>(r->nodeBlock);
      for (std::int32_t i = 0; block && i < r->u.multipoint.nodeCount; ++i) nodes.push_back(block + i);
      break;
    }
    default:
      return;
  }
  if (nodes.size() < 2) return;
  const CoordSys &to = *s.to;
  const auto degrees = [&to](std::int32_t x) { return (x - to.dispX) / to.scaleX; };
  double lo = HUGE_VAL, hi = -HUGE_VAL;
  for (const IntPoint *p : nodes) {
    const double x = degrees(p->x);
    lo = std::fmin(lo, x);
    hi = std::fmax(hi, x);
  }
  if (!(hi - lo > 180.0)) return;
  const double meridian = s.from->originLongitude;
  const auto zoneTurns = [meridian](double x) { return std::nearbyint((meridian - x) / 360.0); };
  lo = HUGE_VAL, hi = -HUGE_VAL;
  for (const IntPoint *p : nodes) {
    const double x = degrees(p->x);
    const double inZone = x + 360.0 * zoneTurns(x);
    lo = std::fmin(lo, inZone);
    hi = std::fmax(hi, inZone);
  }
  const double whole = -std::nearbyint((lo + hi) / 2 / 360.0);
  const auto move = [&](IntPoint *p) {
    const double turns = zoneTurns(degrees(p->x)) + whole;
    if (turns == 0) return;
    DblPoint d = {p->x + turns * 360.0 * to.scaleX, static_cast<double>(p->y)};
    DblPointsToInt(&d, p, 1);
  };
  for (IntPoint *p : nodes) move(p);
  IntPoint c;
  if (r->type != kObjLine && GetObjectCentroid(r, &c)) {
    move(&c);
    SetObjectCentroid(r, &c, 0);
  }
  if (r->type == kObjLine) {
    r->u.line = LineTail{lineEnds[0].x, lineEnds[0].y, lineEnds[1].x, lineEnds[1].y};
    IntRectFromPoints(&r->mbr, &lineEnds[0], &lineEnds[1]);
  } else {
    RecomputeObjectMBR(r);
  }
}

void Worker(ObjectRecord *r, const Slots &s) {
  switch (r->type) {
    case kObjPoint: {
      ConvertRect(s, &r->mbr);
      IntPoint p = {r->u.point.x, r->u.point.y};
      ConvertPoints(s, &p, 1);
      r->u.point.x = p.x;
      r->u.point.y = p.y;
      break;
    }
    case kObjLine: {
      IntPoint p[2] = {{r->u.line.x1, r->u.line.y1}, {r->u.line.x2, r->u.line.y2}};
      ConvertPoints(s, &p[0], 1);
      ConvertPoints(s, &p[1], 1);
      r->u.line.x1 = p[0].x;
      r->u.line.y1 = p[0].y;
      r->u.line.x2 = p[1].x;
      r->u.line.y2 = p[1].y;
      IntRectFromPoints(&r->mbr, &p[0], &p[1]);
      KeepNodesInOneTurn(r, s);
      break;
    }
    case kObjArc: {
      IntRect &e = r->u.arc.ellipseRect;
      // A step wide enough to stay apart in the other grid, where the rectangle is flat.
      IntPoint c[2], before[2];
      ArcAxisProbe(e, 4096, c);
      before[0] = c[0], before[1] = c[1];
      ConvertPoints(s, c, 2);
      ConvertRect(s, &e);
      // A conversion that reverses an axis turns the arc the other way round.
      MirrorArcAngles(&r->u.arc.startAngle, &r->u.arc.endAngle,
                      (c[1].x < c[0].x) != (before[1].x < before[0].x),
                      (c[1].y < c[0].y) != (before[1].y < before[0].y));
      if (Linear(s))
        ConvertRect(s, &r->mbr);
      else
        ComputeArcBounds(r);
      break;
    }
    case kObjPolyline:
    case kObjRegion:
      ConvertCentroid(r, s);
      ForEachObjectSection(r, SectionCallbackFn, const_cast<Slots *>(&s));
      FinishBounds(r, s);
      KeepNodesInOneTurn(r, s);
      break;
    case kObjText: {
      TextTail &t = r->u.text;
      IntRect h = {t.textBox.x1, t.textBox.y1, t.textBox.x2,
                   static_cast<std::int32_t>(std::min<std::int64_t>(static_cast<std::int64_t>(t.textBox.y1) + t.textHeight,
                                                                    kObjectGridLimit))};
      IntRect ho;
      TransformIntRectCorners(&h, &ho, s.ctx, s.P, s.R);
      t.textHeight = static_cast<std::int32_t>(static_cast<std::int64_t>(ho.y2) - ho.y1);
      IntRect box = t.textBox;
      TransformIntRectCorners(&box, &t.textBox, s.ctx, s.P, s.R);
      r->mbr = t.textBox;
      if (t.textFlags & kTextLabelLineMask) {
        ConvertPoints(s, &t.labelEnd, 1);
        ExtendIntRect(&r->mbr, &t.labelEnd);
      } else {
        IntRectCenterSafe(&t.textBox, &t.labelEnd);
      }
      break;
    }
    case kObjRoundrect: {
      IntRect c = {r->mbr.x1, r->mbr.y1,
                   static_cast<std::int32_t>(std::min<std::int64_t>(static_cast<std::int64_t>(r->mbr.x1) + r->u.roundrect.cornerWidth, INT32_MAX)),
                   static_cast<std::int32_t>(std::min<std::int64_t>(static_cast<std::int64_t>(r->mbr.y1) + r->u.roundrect.cornerHeight, INT32_MAX))};
      ConvertRect(s, &c);
      r->u.roundrect.cornerWidth = static_cast<std::int32_t>(static_cast<std::int64_t>(c.x2) - c.x1);
      r->u.roundrect.cornerHeight = static_cast<std::int32_t>(static_cast<std::int64_t>(c.y2) - c.y1);
      ConvertRect(s, &r->mbr);
      break;
    }
    case kObjMultipoint: {
      ConvertCentroid(r, s);
      std::int32_t n = r->u.multipoint.nodeCount;
      if (n > 0) {
        std::vector<IntPoint> pts(static_cast<size_t>(n));
        if (GetMultipointNodes(r, 0, pts.data(), nullptr, nullptr, n)) {
          ConvertPoints(s, pts.data(), n);
          SetMultipointNodes(r, 0, pts.data(), n);
        }
      }
      FinishBounds(r, s);
      KeepNodesInOneTurn(r, s);
      break;
    }
    case kObjCollection: {
      ObjectRecord *parts[3] = {r->u.collection.regionPart, r->u.collection.polylinePart,
                                r->u.collection.multipointPart};
      for (ObjectRecord *part : parts)
        if (part) Worker(part, s);
      FinishBounds(r, s);
      break;
    }
    default:
      ConvertRect(s, &r->mbr);
      break;
  }
}

// ---- A point converted once -----------------------------------------------------------------
//
// A point object's bounding rectangle is its place. The general rectangle slot converts
// that one-place rectangle through the same stages as the point slot converts the place:
// the scale, affine and unit stages map a rectangle's corners as they map points (four
// equal corners give four equal images), the cylindrical and transverse rectangle families
// convert a rectangle with no width or height by one conversion of its place (nothing lies
// strictly inside it; a type 8 system's, within the bands of its reach), a datum shift moves it by one shift of its place, and the last
// rounding is the points' own. So the image of the place is also its rectangle, which
// needs no conversion of its own, and a place whose image is finite is where the position
// test (ObjectHasPositionIn) finds it. The families with samples of their own (poles,
// apexes, meridians) and any place that is not so plain go the general way.

bool OnePlaceRectIsItsImage(ProjectRectFn inverseRect, ProjectRectFn forwardRect) {
  return (inverseRect == UnprojectRectCylindrical || inverseRect == UnprojectRectTransverse) &&
         (forwardRect == ProjectRectCylindrical || forwardRect == ProjectRectTransverse);
}

// Whether the position test shifts a place between the datums exactly as the point slot
// does: with the ellipsoid the first record's datum names.
bool SameShiftAsPositionTest(const CoordSys *from) {
  EllipsoidConstants named;
  GetEllipsoid(from->params.datum.ellipsoid, &named);
  return named.a == from->ellipsoid.a && named.f == from->ellipsoid.f && named.e2 == from->ellipsoid.e2;
}

// The point slot's stages for a context that reprojects. False, nothing changed, where
// the general way must decide.
bool TransformPointOnce(ObjectRecord *r, const CoordTransform *ctx) {
  if (r->type != kObjPoint) return false;
  const std::int32_t x = r->u.point.x, y = r->u.point.y;
  if (r->mbr.x1 != x || r->mbr.x2 != x || r->mbr.y1 != y || r->mbr.y2 != y) return false;
  constexpr std::uint32_t kAnyEqual = kCtEqualIgnoringAffineUnits | kCtEqual | kCtEqualWithAffine | kCtIdentical;
  if ((ctx->flags & kAnyEqual) || !TransformIsGeneralForward(ctx)) return false;
  const CoordSys *from = &ctx->first, *to = &ctx->second;
  if (!OnePlaceRectIsItsImage(from->inverseRect, to->forwardRect)) return false;
  const bool shift = !(ctx->flags & kCtSameDatum);
  if (shift && !SameShiftAsPositionTest(from)) return false;
  DblPoint p = {static_cast<double>(x), static_cast<double>(y)};
  ScaleFromInternal(&p, &p, from, 1);
  ApplyAffine(&p, &p, from, 1);
  AffineUnitsToProjUnits(&p, &p, from, 1);
  UnprojectPoints(&p, &p, from, 1);
  if (shift) ShiftDatumPoints(&p, &from->params.datum, &from->ellipsoid, &p, &to->params.datum, &to->ellipsoid, 1);
  // A pole is a place the transverse family's rectangle adds of its own; a type 8 system's
  // rectangle converts only the bands within reach of its central meridian.
  if (!(std::fabs(p.y) < 90.0)) return false;
  if (to->forwardRect == ProjectRectTransverse && to->projectionType == kProjTransverseMercator &&
      !TransverseBandsHold(to, p.x))
    return false;
  ProjectPoints(&p, &p, to, 1);
  ProjUnitsToAffineUnits(&p, &p, to, 1);
  if (!std::isfinite(p.x) || !std::isfinite(p.y)) return false;
  ApplyInverseAffine(&p, &p, to, 1);
  ScaleToInternal(&p, &p, to, 1);
  IntPoint q;
  DblPointsToInt(&p, &q, 1);
  r->u.point.x = q.x;
  r->u.point.y = q.y;
  r->mbr = {q.x, q.y, q.x, q.y};
  return true;
}

// ---- Nodes converted once ------------------------------------------------------------------
//
// The position test of a Transverse Mercator target converts every node of a polyline or
// region through the same stages as the point slot, up to the target's coordinates. Those
// images serve both: finite throughout, they are finished onto the target's grid as the
// point slot would finish them, and the object is converted as TransformObject converts it
// (its centroid, then its nodes, then its bounds from them). An object with a node that
// has no image goes the general way, which tells it.

// The point slot's stages up to the second record's coordinates, where the position test
// looks, and from there onto its grid.
void ToSecondCoords(DblPoint *p, int n, const CoordTransform *ctx, bool shift) {
  const CoordSys *from = &ctx->first, *to = &ctx->second;
  ScaleFromInternal(p, p, from, n);
  ApplyAffine(p, p, from, n);
  AffineUnitsToProjUnits(p, p, from, n);
  UnprojectPoints(p, p, from, n);
  if (shift) ShiftDatumPoints(p, &from->params.datum, &from->ellipsoid, p, &to->params.datum, &to->ellipsoid, n);
  ProjectPoints(p, p, to, n);
  ProjUnitsToAffineUnits(p, p, to, n);
}

void OntoSecondGrid(DblPoint *p, int n, const CoordTransform *ctx) {
  ApplyInverseAffine(p, p, &ctx->second, n);
  ScaleToInternal(p, p, &ctx->second, n);
}

struct NodeImages {
  std::vector<DblPoint> images;
  std::size_t next = 0;
};

std::uint16_t CollectSectionNodes(const ObjectSection *section, const IntPoint *nodes, void *context) {
  auto &c = *static_cast<NodeImages *>(context);
  if (section->nodeCount <= 0) return 1;
  const std::size_t at = c.images.size();
  c.images.resize(at + static_cast<std::size_t>(section->nodeCount));
  IntPointsToDbl(nodes, c.images.data() + at, section->nodeCount);
  return 1;
}

std::uint16_t StoreSectionNodes(const ObjectSection *section, const IntPoint *nodes, void *context) {
  auto &c = *static_cast<NodeImages *>(context);
  if (section->nodeCount <= 0) return 1;
  // The walk hands out the object's own storage; the object is ours to change.
  DblPointsToInt(c.images.data() + c.next, const_cast<IntPoint *>(nodes), section->nodeCount);
  c.next += static_cast<std::size_t>(section->nodeCount);
  return 1;
}

bool TransformNodesOnce(ObjectRecord *r, const CoordTransform *ctx) {
  if (r->type != kObjPolyline && r->type != kObjRegion) return false;
  if (ctx->second.projectionType != kProjTransverseMercator) return false;
  constexpr std::uint32_t kAnyEqual =
      kCtEqualIgnoringAffineUnits | kCtEqual | kCtEqualWithAffine | kCtIdentical | kCtLinear;
  if ((ctx->flags & kAnyEqual) || !TransformIsGeneralForward(ctx)) return false;
  const bool shift = !(ctx->flags & kCtSameDatum);
  if (shift && !SameShiftAsPositionTest(&ctx->first)) return false;
  // Asked for every object of a copy: the list keeps its room from one object to the next.
  static thread_local NodeImages c;
  c.images.clear();
  c.next = 0;
  ForEachObjectSection(r, CollectSectionNodes, &c);
  const int n = static_cast<int>(c.images.size());
  if (n > 0) ToSecondCoords(c.images.data(), n, ctx, shift);
  for (const DblPoint &p : c.images)
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) return false;
  if (n > 0) OntoSecondGrid(c.images.data(), n, ctx);
  const Slots s = {ctx, ctx->pointsForward, ctx->rectForward};
  ConvertCentroid(r, s);
  ForEachObjectSection(r, StoreSectionNodes, &c);
  FinishBounds(r, s);
  return true;
}

}  // namespace

bool TransformObjectIfPlaced(ObjectRecord *object, const CoordTransform *ctx) {
  if (!object || (ctx->flags & kCtIdentical)) return true;
  // Beyond an azimuthal system's range the places are laid on its circle: somewhere else.
  if (!ObjectWithinProjectionRange(object, &ctx->first, &ctx->second)) return false;
  // Beyond the second system's bounds the nodes are held on the edge of its grid: the
  // object would stand somewhere else.
  if (TransformPointOnce(object, ctx) || TransformNodesOnce(object, ctx)) return !ObjectReachesGridEdge(object);
  if (!ObjectHasPositionIn(object, &ctx->first, &ctx->second)) return false;
  TransformObject(object, ctx);
  return !ObjectReachesGridEdge(object);
}

void TransformObjectWorker(ObjectRecord *object, const CoordTransform *ctx, TransformPointsFn pointSlot,
                           TransformRectFn rectSlot) {
  if (!object || (ctx->flags & kCtIdentical)) return;
  Slots s = {ctx, pointSlot, rectSlot};
  // Forward converts the record the context was made from into the other; a display
  // context keeps its display record first.
  const CoordSys *made = ctx->swapped ? &ctx->second : &ctx->first;
  const CoordSys *other = ctx->swapped ? &ctx->first : &ctx->second;
  if (pointSlot == ctx->pointsForward) {
    s.from = made;
    s.to = other;
  } else if (pointSlot == ctx->pointsBack) {
    s.from = other;
    s.to = made;
  }
  Worker(object, s);
}

void TransformObject(ObjectRecord *object, const CoordTransform *ctx) {
  TransformObjectWorker(object, ctx, ctx->pointsForward, ctx->rectForward);
}

void TransformObjectBack(ObjectRecord *object, const CoordTransform *ctx) {
  TransformObjectWorker(object, ctx, ctx->pointsBack, ctx->rectBack);
}

void TransformObjectToDisplay(ObjectRecord *object, const CoordTransform *ctx) {
  TransformObjectWorker(object, ctx, ctx->pointsSecondToFirst, ctx->rectSecondToFirst);
}

}  // namespace cv
