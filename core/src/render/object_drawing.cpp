// Object drawing: whole objects by type, and the display-context primitives. Every node run
// is converted to device pixels into a scratch of this file (the caller's object is never
// touched), decided by its bounds first (wholly outside: nothing; wholly inside: a copy that
// drops repeated pixels; crossing: clipped to the device range) and handed to the styled
// drawing family. Regions with holes are filled by one of three methods: all rings at once
// (poly-polygon), one path whose holes are joined to the first point (single path, split into
// quadrants above 8192 points), or keyholes cut from the outer ring to each hole.
#include "render/object_drawing.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <vector>

#include "render/clipping.h"
#include "coordsys/coordsys.h"
#include "coordsys/display_transform.h"
#include "render/drawing.h"
#include "foundation/numbers.h"
#include "foundation/mbstring.h"
#include "objects/object_geometry.h"

namespace cv {

namespace {

ObjectDrawHooks g_hooks{};
bool g_imageExport = false;
int g_holeMethod = kHoleFillAuto;

// Scratch buffers, grown on demand and reused.
std::vector<IntPoint> g_convert;      // converted nodes of one run
std::vector<IntPoint> g_line;         // clipped device points of one run
std::vector<IntPoint> g_region;       // rings of a section
std::vector<int> g_ringCounts;
std::vector<int> g_ringStarts;

constexpr FwPen kNullPen{0, 1, 0, 0};
constexpr BrushStyle kHollowBrush{1, 0, 0xFFFFFF, 0};

IntPoint *Grow(std::vector<IntPoint> &v, std::size_t n) {
  if (v.size() < n) v.resize(n);
  return v.data();
}

void SelectPen(FwObject target, const PenStyle &pen) {
  FwPen p = PenStyleToFwPen(pen);
  SetPen(target, &p);
}

const ObjectSection *SectionsOf(const ObjectRecord *r) {
  return static_cast<const ObjectSection *>(r->nodeBlock);
}

// Converts and clips one run into out (room capacity); answers the count kept, 0 on failure.
int ConvertRun(const IntRect *clip, const IntPoint *nodes, int count, const IntRect *bounds,
               const DisplayContext *ctx, IntPoint *out, int capacity) {
  if (count <= 0) return 0;
  IntPoint *conv = Grow(g_convert, std::size_t(count));
  WorldToDisplayPoints(nodes, conv, ctx, count);
  IntRect range = clip ? *clip : DeviceRange();
  if (bounds) {
    IntRect dev;
    WorldToDisplayRect(bounds, &dev, ctx);
    NormalizeIntRect(&dev);
    if (!IntRectsOverlap(&dev, &range)) return 0;
    if (IsIntRectInside(&dev, &range)) {
      if (count > capacity) return 0;
      int kept = count;
      ClampIntPointsToDevice(conv, out, count, &kept, PrintPageActive() ? 1 : 0);
      return kept;
    }
  }
  int n = count;
  if (!ClipRunToRect(conv, out, &range, &n, capacity)) return 0;
  return n;
}

}  // namespace

void SetObjectDrawHooks(const ObjectDrawHooks *hooks) { g_hooks = hooks ? *hooks : ObjectDrawHooks{}; }
void SetWindowImageExport(bool on) { g_imageExport = on; }
bool WindowImageExportActive() { return g_imageExport; }
void SetHoleFillMethod(int method) { g_holeMethod = method; }

bool ToDevicePointsClipped(const IntRect *clip, int *count, const IntPoint *nodes, IntPoint *out,
                           const IntRect *bounds, const DisplayContext *ctx) {
  int n = ConvertRun(clip, nodes, *count, bounds, ctx, out, 2 * *count);
  *count = n;
  return n > 1;
}

void FreeRegionScratch() {
  std::vector<IntPoint>().swap(g_region);
  std::vector<int>().swap(g_ringCounts);
  std::vector<int>().swap(g_ringStarts);
}

void FreeLineScratch() {
  std::vector<IntPoint>().swap(g_line);
  std::vector<IntPoint>().swap(g_convert);
}

// ---- Simple shapes --------------------------------------------------------------------------------

int DrawDisplaySegment(FwObject target, const IntPoint *a, const IntPoint *b,
                       const DisplayContext *ctx) {
  IntPoint in[2] = {*a, *b}, dev[2], out[2];
  WorldToDisplayPoints(in, dev, ctx, 2);
  IntRect range = DeviceRange();
  if (!ClipSegmentToRect(dev, out, &range)) return 0;
  DrawStyledLine(target, out[0].x, out[0].y, out[1].x, out[1].y);
  return 1;
}

int DrawLineInDisplay(FwObject target, std::int32_t x1, std::int32_t y1, std::int32_t x2,
                      std::int32_t y2, const DisplayContext *ctx) {
  IntPoint a{x1, y1}, b{x2, y2};
  return DrawDisplaySegment(target, &a, &b, ctx);
}

int DrawRectangleInDisplay(FwObject target, const IntRect *rect, const DisplayContext *ctx) {
  IntRect dev;
  WorldToDisplayRectClamped(rect, &dev, ctx);
  NormalizeIntRect(&dev);
  DrawStyledRectangle(target, &dev);
  return 1;
}

int DrawRoundRectInDisplay(FwObject target, const IntRect *rect, std::int32_t cornerWidth,
                           std::int32_t cornerHeight, const DisplayContext *ctx) {
  IntRect dev;
  WorldToDisplayRectClamped(rect, &dev, ctx);
  NormalizeIntRect(&dev);
  std::int32_t w = std::max(1, std::abs(WorldDistanceToDisplayX(cornerWidth, ctx)));
  std::int32_t h = std::max(1, std::abs(WorldDistanceToDisplayY(cornerHeight, ctx)));
  DrawStyledRoundRect(target, &dev, w, h);
  return 1;
}

int DrawEllipseInDisplay(FwObject target, const IntRect *rect, const DisplayContext *ctx,
                         const StyleSet *styles) {
  IntRect dev;
  WorldToDisplayRect(rect, &dev, ctx);
  NormalizeIntRect(&dev);
  IntRect range = DeviceRange();
  if (IsIntRectInside(&dev, &range)) {
    DrawStyledEllipse(target, &dev);
    return 1;
  }
  if (!IntRectsOverlap(&dev, &range)) return 0;
  // Straddling the device range: drawn as a region of device points, clipped like any ring.
  ObjectHandle h = nullptr;
  ObjectRecord *e = nullptr;
  if (!NewObject(&h, &e, kObjEllipse, 1)) return 0;
  e->mbr = dev;
  ObjectHandle poly = ConvertToPolyObjectDefault(e, 1);
  FreeObject(&h);
  if (!poly) return 0;
  DisplayContext identity;
  InitIdentityTransform(&identity);
  int drawn = DrawRegionObject(target, poly, &identity, styles);
  FreeObject(&poly);
  return drawn;
}

int DrawArcInDisplay(FwObject target, const IntRect *ellipseRect, std::int16_t startAngle,
                     std::int16_t endAngle, const DisplayContext *ctx) {
  IntRect dev;
  WorldToDisplayRect(ellipseRect, &dev, ctx);
  NormalizeIntRect(&dev);
  IntRect range = DeviceRange();
  if (IsIntRectInside(&dev, &range)) {
    IntRect clamped;
    ClampIntRectToDevice(&dev, &clamped, PrintPageActive() ? 1 : 0);
    IntPoint ends[2], devEnds[2];
    GetArcEndPoints(ellipseRect, startAngle, endAngle, ends);
    WorldToDisplayPointsClamped(ends, devEnds, ctx, 2);
    if (std::abs(devEnds[0].x - devEnds[1].x) <= 1 && std::abs(devEnds[0].y - devEnds[1].y) <= 1) {
      int sweep = std::abs(int(endAngle) - int(startAngle));
      if (sweep >= 1800) {
        ApplyBrushStyle(target, kHollowBrush);
        DrawStyledEllipse(target, &clamped);
      } else {
        DrawStyledLine(target, devEnds[0].x, devEnds[0].y, devEnds[1].x, devEnds[1].y);
      }
      return 1;
    }
    // Arcs run counter-clockwise; a display that mirrors one axis (longitude/latitude grids
    // run x the other way) shows them clockwise, so the ends change places on the screen.
    IntPoint corners[2] = {{ellipseRect->x1, ellipseRect->y1}, {ellipseRect->x2, ellipseRect->y2}};
    IntPoint devCorners[2];
    WorldToDisplayPointsClamped(corners, devCorners, ctx, 2);
    bool mirrorX = devCorners[0].x > devCorners[1].x, mirrorY = devCorners[0].y < devCorners[1].y;
    if (mirrorX != mirrorY) std::swap(devEnds[0], devEnds[1]);
    DrawStyledArc(target, &clamped, devEnds[0].x, devEnds[0].y, devEnds[1].x, devEnds[1].y);
    return 1;
  }
  if (!IntRectsOverlap(&dev, &range)) return 0;
  std::int16_t s = startAngle, e = endAngle;
  AdjustArcAnglesForDisplay(ctx, &s, &e, ellipseRect);
  MirrorArcAngles(&s, &e, 0, 1);
  ObjectHandle h = nullptr;
  ObjectRecord *arc = nullptr;
  if (!NewObject(&h, &arc, kObjArc, 1)) return 0;
  arc->u.arc.ellipseRect = dev;
  arc->u.arc.startAngle = s;
  arc->u.arc.endAngle = e;
  ComputeArcBounds(arc);
  ObjectHandle poly = ConvertToPolyObjectDefault(arc, 0);
  FreeObject(&h);
  if (!poly) return 0;
  DisplayContext identity;
  InitIdentityTransform(&identity);
  int drawn = DrawPolylineObject(target, poly, &identity);
  FreeObject(&poly);
  return drawn;
}

int DrawPieInDisplay(FwObject target, const IntRect *rect, std::int32_t x1, std::int32_t y1,
                     std::int32_t x2, std::int32_t y2, const DisplayContext *ctx,
                     std::uint16_t skipWhenDegenerate) {
  IntRect dev;
  WorldToDisplayRectClamped(rect, &dev, ctx);
  NormalizeIntRect(&dev);
  IntPoint pts[2] = {{x1, y1}, {x2, y2}}, d[2];
  WorldToDisplayPointsClamped(pts, d, ctx, 2);
  if (d[0].x != d[1].x || d[0].y != d[1].y) {
    DrawPie(target, &dev, d[0].x, d[0].y, d[1].x, d[1].y);
    return 1;
  }
  if (skipWhenDegenerate) return 0;
  FwDrawTools saved;
  GetDrawTools(target, &saved);
  FwPen pen = saved.pen;
  if (pen.pattern != 1) {
    pen.pattern = 2;
    pen.style = 0;
  }
  SetPen(target, &pen);
  DrawStyledEllipse(target, &dev);
  DrawStyledLine(target, (dev.x1 + dev.x2) / 2, (dev.y1 + dev.y2) / 2, d[0].x, d[0].y);
  SetDrawTools(target, &saved);
  return 1;
}

// ---- Node runs -------------------------------------------------------------------------------------

namespace {

int DrawRun(FwObject target, const IntPoint *nodes, const IntRect *bounds,
            const DisplayContext *ctx, int count, int kind) {
  if (count <= 0) return 0;
  IntPoint *out = Grow(g_line, std::size_t(count) * 2);
  int n = ConvertRun(nullptr, nodes, count, bounds, ctx, out, count * 2);
  if (n <= 1) return 0;
  switch (kind) {
    case 0: DrawStyledOpenPath(target, out, n); break;
    case 1: DrawStyledSmoothPath(target, out, n); break;
    default: DrawStyledPolygon(target, out, n); break;
  }
  return 1;
}

}  // namespace

int DrawPolylineInDisplay(FwObject target, const IntPoint *nodes, const IntRect *bounds,
                          const DisplayContext *ctx, int count) {
  return DrawRun(target, nodes, bounds, ctx, count, 0);
}

int DrawSmoothPolylineInDisplay(FwObject target, const IntPoint *nodes, const IntRect *bounds,
                                const DisplayContext *ctx, int count) {
  return DrawRun(target, nodes, bounds, ctx, count, 1);
}

int DrawPolygonInDisplay(FwObject target, const IntPoint *nodes, const IntRect *bounds,
                         const DisplayContext *ctx, int count) {
  return DrawRun(target, nodes, bounds, ctx, count, 2);
}

// ---- Regions --------------------------------------------------------------------------------------

namespace {

struct Section {
  const ObjectRecord *r;
  const ObjectSection *sec;  // first ring
  int rings;                 // 1 + holes
};

const IntPoint *RingNodes(const Section &s, int k) { return SectionNodes(s.r->nodeBlock, &s.sec[k]); }

int OutlineRingsIn(FwObject target, const Section &s, const DisplayContext *ctx,
                   const StyleSet *styles) {
  if (styles->borderPen.pattern == 1) return 0;
  SelectPen(target, styles->borderPen);
  ApplyBrushStyle(target, kHollowBrush);
  int drawn = 0;
  for (int k = 0; k < s.rings; ++k)
    drawn |= DrawPolygonInDisplay(target, RingNodes(s, k), &s.sec[k].sectionMbr, ctx, s.sec[k].nodeCount);
  ApplyBrushStyle(target, styles->brush);
  return drawn;
}

int TotalNodes(const Section &s) {
  std::int64_t total = 0;
  for (int k = 0; k < s.rings; ++k) total += std::max(0, s.sec[k].nodeCount);
  return int(std::min<std::int64_t>(total, INT_MAX / 4));
}

int DrawSectionPolyPolygon(FwObject target, const Section &s, const DisplayContext *ctx) {
  int total = TotalNodes(s);
  IntPoint *buf = Grow(g_region, std::size_t(total) * 2 + 4 * s.rings + 5);
  if (g_ringCounts.size() < std::size_t(s.rings)) g_ringCounts.resize(s.rings);
  int used = 0, kept = 0;
  int room = int(g_region.size());
  for (int k = 0; k < s.rings; ++k) {
    int n = ConvertRun(nullptr, RingNodes(s, k), s.sec[k].nodeCount, &s.sec[k].sectionMbr, ctx,
                       buf + used, room - used);
    if (n > 3) {
      g_ringCounts[kept++] = n;
      used += n;
    }
  }
  if (!kept) return 0;
  DrawStyledPolyPolygon(target, kept - 1, g_ringCounts.data(), g_region.data());
  return 1;
}

// Fills the section (its outer ring and holes as one path, each hole joined back to the outer
// ring's first point) clipped to clip. The path is filled whole, however many nodes it has:
// a fill cut into abutting pieces shows hairline seams where the pieces meet in every
// anti-aliasing viewer.
bool FillSectionInRect(FwObject target, const Section &s, const DisplayContext *ctx, const IntRect &clip) {
  SetPen(target, &kNullPen);
  int total = TotalNodes(s);
  std::size_t room = std::size_t(total) * 2 + 4 * std::size_t(s.rings) + 5;
  Grow(g_region, room);
  int used = 0;
  for (int k = 0; k < s.rings; ++k) {
    int n = ConvertRun(&clip, RingNodes(s, k), s.sec[k].nodeCount, nullptr, ctx,
                       g_region.data() + used, int(room) - used - (k > 0 ? 1 : 0));
    if (n <= 3) {
      if (k == 0) return false;
      continue;
    }
    used += n;
    if (k > 0) g_region[used++] = g_region[0];
  }
  DrawStyledPolygon(target, g_region.data(), used);
  return true;
}

int DrawSectionSinglePath(FwObject target, const Section &s, const DisplayContext *ctx,
                          const StyleSet *styles) {
  IntRect dev, range = DeviceRange(), clip;
  WorldToDisplayRect(&s.sec[0].sectionMbr, &dev, ctx);
  NormalizeIntRect(&dev);
  if (IsIntRectInside(&dev, &range))
    clip = dev;
  else
    ClampIntRectToDevice(&range, &clip, PrintPageActive() ? 1 : 0);
  bool filled = FillSectionInRect(target, s, ctx, clip);
  int outlined = OutlineRingsIn(target, s, ctx, styles);
  return (filled || outlined) ? 1 : 0;
}

// The crossing of the segment start-target with the ring's edges nearest to start.
bool FindNearestRingCrossing(const IntPoint &start, const IntPoint &targetPt, const IntPoint *ring,
                             int n, IntPoint *best, int *edge, std::int64_t *bestDist) {
  bool found = false;
  DblPoint S{double(start.x), double(start.y)}, T{double(targetPt.x), double(targetPt.y)};
  for (int k = 1; k < n; ++k) {
    DblPoint a{double(ring[k - 1].x), double(ring[k - 1].y)}, b{double(ring[k].x), double(ring[k].y)};
    DblPoint P;
    if (!IntersectSegments(&S, &T, &a, &b, &P)) continue;
    IntPoint Pi{RoundToInt(P.x), RoundToInt(P.y)};
    std::int64_t dx = std::int64_t(Pi.x) - start.x, dy = std::int64_t(Pi.y) - start.y;
    std::int64_t d = dx * dx + dy * dy;
    if (d < *bestDist) {
      *bestDist = d;
      *best = Pi;
      *edge = k;
      found = true;
    }
  }
  return found;
}

int DrawSectionKeyholed(FwObject target, const Section &s, const DisplayContext *ctx,
                        const StyleSet *styles) {
  SetPen(target, &kNullPen);
  // Every ring converted and clipped, in a buffer of its own (the object is not touched).
  std::vector<std::vector<IntPoint>> rings(s.rings);
  for (int k = 0; k < s.rings; ++k) {
    int cnt = s.sec[k].nodeCount;
    rings[k].resize(std::size_t(std::max(cnt, 0)) * 2 + 2);
    int n = ConvertRun(nullptr, RingNodes(s, k), cnt, &s.sec[k].sectionMbr, ctx, rings[k].data(),
                       int(rings[k].size()));
    rings[k].resize(n);
  }
  int drawn = 0;
  if (rings[0].size() < 2) {
    if (!rings[0].empty()) DrawStyledPolygon(target, rings[0].data(), int(rings[0].size()));
  } else {
    std::vector<IntPoint> work(rings[0]);
    std::vector<bool> pending(s.rings, false);
    for (int k = 1; k < s.rings; ++k) pending[k] = rings[k].size() > 1;
    int j = 1;
    int guard = 0;
    while (j < s.rings && guard++ < 4 * s.rings + 4) {
      if (!pending[j]) {
        ++j;
        continue;
      }
      IntPoint A = rings[j][0];
      IntPoint X{};
      int edge = 0;
      std::int64_t best = INT64_MAX;
      if (!FindNearestRingCrossing(A, work[0], work.data(), int(work.size()), &X, &edge, &best)) {
        pending[j] = false;  // cannot be joined: left out of the fill
        continue;
      }
      IntPoint Y = A;
      int hole = j, hedge = 0;
      std::int64_t bestY = INT64_MAX;
      for (int h = j; h < s.rings; ++h) {
        if (!pending[h]) continue;
        IntPoint y;
        int e;
        std::int64_t d = bestY;
        if (FindNearestRingCrossing(X, A, rings[h].data(), int(rings[h].size()), &y, &e, &d)) {
          bestY = d;
          Y = y;
          hole = h;
          hedge = e;
        }
      }
      const std::vector<IntPoint> &H = rings[hole];
      std::vector<IntPoint> insert;
      insert.reserve(H.size() + 4);
      insert.push_back(X);
      insert.push_back(Y);
      for (std::size_t q = hedge; q < H.size(); ++q) insert.push_back(H[q]);
      for (int q = 0; q < hedge; ++q) insert.push_back(H[q]);
      insert.push_back(Y);
      insert.push_back(X);
      work.insert(work.begin() + edge, insert.begin(), insert.end());
      pending[hole] = false;
    }
    DrawStyledPolygon(target, work.data(), int(work.size()));
    drawn = 1;
  }
  if (styles->borderPen.pattern != 1) {
    SelectPen(target, styles->borderPen);
    ApplyBrushStyle(target, kHollowBrush);
    for (int k = 0; k < s.rings; ++k)
      if (rings[k].size() > 1) {
        DrawStyledPolygon(target, rings[k].data(), int(rings[k].size()));
        drawn = 1;
      }
    ApplyBrushStyle(target, styles->brush);
  }
  return drawn;
}

int ChooseHoleMethod(FwObject target) {
  if (g_holeMethod != kHoleFillAuto) return g_holeMethod;
  if (GetPolygonMode() && !(g_hooks.toolsNeedSinglePath && g_hooks.toolsNeedSinglePath(target)))
    return kHoleFillPolyPolygon;
  if (g_imageExport ||
      (PrintPageActive() && g_hooks.deviceNeedsKeyhole && g_hooks.deviceNeedsKeyhole(target)))
    return kHoleFillKeyhole;
  return kHoleFillSinglePath;
}

// ---- Regions across the 180th meridian -----------------------------------------------------
//
// A region of a longitude/latitude table may have rings that step from near +180 to near
// -180 (an island astride the meridian, the far east of a country cut there), and rings cut
// along the meridian itself. Drawn as stored, such a step is an edge across the whole map. A
// step between two nodes within 10 degrees of the meridian whose shorter way across it is
// under 10 degrees counts as crossing it. A ring whose crossings turn it back where it began
// is drawn continuous, the shorter way across, and again one turn of the earth east and west
// so that each side of the meridian shows its part; on a projected map each copy is cut at
// the meridian. A ring that goes once round the earth (about a pole, as Antarctica's does)
// is filled as stored: its edge along the meridian is the edge of what it encloses; so is a
// ring that would have no area continuous (a box of the whole world). No outline is drawn
// along the cuts: an edge along the meridian, or from +180 to -180 along a parallel.

struct Meridian {
  std::int64_t zero = 0;   // longitude 0 in the object's grid
  std::int64_t turn = 0;   // 360 degrees of longitude in the object's grid
  // A projected map's central meridian in the object's grid: the map is cut at the meridian
  // opposite it. Equal to zero where that cut is the 180th meridian itself.
  std::int64_t centre = 0;
  // Whether the map folds longitudes into the half turn about its central meridian, and so
  // is cut at the meridian opposite it (the 180th meridian itself when centre is zero).
  bool folds = false;
  bool CutElsewhere() const { return turn && centre != zero; }
  // Whether the short step from a to b passes the projection's cut (away from the 180th
  // meridian, where the stored longitudes step round instead).
  bool PassesCut(std::int32_t a, std::int32_t b) const {
    if (!CutElsewhere() || std::llabs(std::int64_t(b) - a) >= turn / 2) return false;
    std::int64_t c = centre + turn / 2;
    c = zero + (((c - zero) % turn + turn + turn / 2) % turn) - turn / 2;
    return (a < c) != (b < c);
  }
  // Whether the short step from a to b runs on past the cut of a conic map about 0, the
  // 180th meridian itself, as an object stored past 180 does (170 to 190); a step that only ends on
  // it, as a ring cut along the meridian does, runs on past nothing.
  bool RunsPastTheMeridian(std::int32_t a, std::int32_t b) const {
    if (!turn || !foldsItself || CutElsewhere() || std::llabs(std::int64_t(b) - a) >= turn / 2) return false;
    const std::int64_t lo = std::min<std::int64_t>(a, b), hi = std::max<std::int64_t>(a, b);
    const std::int64_t slack = 2 * std::max<std::int64_t>(1, turn / 36000000) + 1;
    const std::int64_t first = zero + turn / 2, d = hi - first;
    const std::int64_t c = first + (d >= 0 ? d / turn : -((-d + turn - 1) / turn)) * turn;
    return lo < c - slack && hi > c + slack;
  }
  // Whether the map's projection folds longitudes into the half turn about its central
  // meridian by itself (the conics). The cylinders and pseudo-cylinders draw longitudes as
  // they run: a node a turn away is drawn a turn's width off the map unless it is moved.
  bool foldsItself = false;
  // The turn about the central meridian (0 the map's own, 1 the next east ...) x lies in.
  std::int64_t TurnOf(std::int64_t x) const {
    const std::int64_t d = x - (centre - turn / 2);
    return d >= 0 ? d / turn : -((-d + turn - 1) / turn);
  }
  // Whether x lies outside the turn about the central meridian on a map that draws
  // longitudes as they run, so that it has to be moved a turn or more to show on the map.
  bool OffTheMap(std::int64_t x) const {
    if (!folds || foldsItself) return false;
    const std::int64_t slack = std::max<std::int64_t>(1, turn / 36000000);
    return x < centre - turn / 2 - slack || x > centre + turn / 2 + slack;
  }
  // On a Mercator map, which cannot hold the poles, the grid's y of the parallels where the
  // map's height equals its width (about 85.08 degrees on WGS 84): the map ends there, and
  // what lies poleward of them is left out. lowY == highY where the map holds every latitude.
  std::int64_t lowY = 0, highY = 0;
  bool EndsAtParallels() const { return lowY < highY; }
  bool PastTheParallels(std::int64_t y) const { return EndsAtParallels() && (y < lowY || y > highY); }
  // Whether the step from a to b crosses the 180th meridian.
  bool Crosses(std::int32_t a, std::int32_t b) const {
    const std::int64_t dx = std::int64_t(b) - a;
    if (std::llabs(dx) <= turn / 2 || std::llabs(dx) <= turn - turn / 36) return false;
    const std::int64_t near = turn * 170 / 360;
    return std::llabs(a - zero) > near && std::llabs(b - zero) > near;
  }
};

// Whether a projection folds longitudes into the half turn either side of its central
// meridian, as the conics do: their cone is cut at the meridian opposite it.
bool FoldsItself(std::int16_t type) {
  return type == kProjLambertConic || type == kProjEquidistantConic || type == kProjAlbersConic ||
         type == kProjLambertConicBelgium;
}

// Whether a world map in a projection is cut at the meridian opposite its central one: the
// conics, and the cylinders and pseudo-cylinders (Mercator, Miller, Gall, the equal-area
// cylinder, Robinson, Mollweide, the Eckerts, the sinusoidal), whose maps span one turn
// about the central meridian. The others are periodic in longitude all round (the azimuthal
// and transverse ones) and have no such cut.
bool FoldsAboutItsOrigin(std::int16_t type) {
  if (FoldsItself(type)) return true;
  switch (type) {
    case kProjCylEqualArea:
    case kProjMercator:
    case kProjMercatorTrueScale:
    case kProjMiller:
    case kProjGall:
    case kProjRobinson:
    case kProjMollweide:
    case kProjEckertIV:
    case kProjEckertVI:
    case kProjSinusoidal: return true;
    default: return false;
  }
}

// The latitude (degrees) whose Mercator northing is half a turn of the equator, so that the
// map of the world between it and its southern twin is square: the isometric latitude is pi,
// the conformal one atan(sinh pi), and the geodetic one follows on the ellipsoid of
// eccentricity squared e2.
double MercatorSquareLatitude(double e2) {
  constexpr double kPi = 3.14159265358979323846;
  const double chi = std::atan(std::sinh(kPi));
  const double e = std::sqrt(std::max(0.0, e2));
  double phi = chi;
  for (int k = 0; k < 12; ++k) {
    const double es = e * std::sin(phi);
    phi = 2 * std::atan(std::tan(kPi / 4 + chi / 2) * std::pow((1 + es) / (1 - es), e / 2)) - kPi / 2;
  }
  return phi * 180 / kPi;
}

// The meridian in the object's grid when the object is in longitude and latitude, whatever
// the map's system; a turn of 0 otherwise.
Meridian ObjectMeridianOf(const DisplayContext *ctx, bool *displayLongLat) {
  Meridian m;
  const bool firstIsDisplay = (ctx->first.flags & kCsDisplay) != 0;
  const CoordSys *display = firstIsDisplay ? &ctx->first : &ctx->second;
  const CoordSys *object = firstIsDisplay ? &ctx->second : &ctx->first;
  *displayLongLat = display->projectionType == kProjLongLat;
  if (!(display->flags & kCsDisplay) || (object->flags & kCsDisplay)) return m;
  if (object->projectionType != kProjLongLat) return m;
  const DblPoint degrees[2] = {{0, 0}, {90, 0}};
  IntPoint grid[2];
  CoordsToIntPoints(degrees, grid, object, 2);
  const std::int64_t turn = 4 * std::llabs(std::int64_t(grid[1].x) - grid[0].x);
  if (turn > 0) {
    m.zero = grid[0].x;
    m.turn = turn;
    m.centre = m.zero;
    m.folds = !*displayLongLat && FoldsAboutItsOrigin(display->projectionType);
    m.foldsItself = m.folds && FoldsItself(display->projectionType);
    const double lon0 = std::remainder(display->originLongitude, 360.0);
    if (m.folds && std::isfinite(lon0) && std::fabs(lon0) > 1e-9)
      // The grid may run west: the central meridian lies the way 90 degrees east does.
      m.centre = m.zero + std::llround(lon0 / 90.0 * double(std::int64_t(grid[1].x) - grid[0].x));
    if (m.folds && (display->projectionType == kProjMercator || display->projectionType == kProjMercatorTrueScale)) {
      const double limit = MercatorSquareLatitude(display->ellipsoid.e2);
      const DblPoint parallels[2] = {{0, -limit}, {0, limit}};
      IntPoint rows[2];
      CoordsToIntPoints(parallels, rows, object, 2);
      m.lowY = std::min(rows[0].y, rows[1].y);
      m.highY = std::max(rows[0].y, rows[1].y);
    }
  }
  return m;
}

// The nearness (grid units) within which a node counts as lying on the 180th meridian: a
// hundred-thousandth of a degree, at least one unit.
std::int64_t MeridianSlack(const Meridian &m) { return std::max<std::int64_t>(1, m.turn / 36000000); }

// Whether x lies on the 180th meridian, any number of turns away.
bool OnMeridian(std::int64_t x, const Meridian &m) {
  const std::int64_t d = ((x - m.zero) % m.turn + m.turn) % m.turn;
  return std::llabs(d - m.turn / 2) <= 2 * MeridianSlack(m) + 1;
}

// Whether the edge from a to b is a cut at the 180th meridian rather than a coast or a
// border: it runs along the meridian, or steps from +180 to -180 along a parallel.
bool IsMeridianCut(std::int64_t ax, std::int64_t bx, const Meridian &m) {
  return OnMeridian(ax, m) && OnMeridian(bx, m);
}

// Whether x lies past the 180th meridian east or west, where a turn away is within it.
bool PastTheMeridian(std::int64_t x, const Meridian &m) {
  return std::llabs(x - m.zero) > m.turn / 2 + 2 * MeridianSlack(m) + 1;
}

// The turns a ring's crossings add up to (0 for a ring that comes back), and whether it has any.
int RingTurns(const IntPoint *nodes, int count, const Meridian &m, bool *crosses) {
  std::int64_t offset = 0;
  *crosses = false;
  for (int k = 0; k < count; ++k) {
    const IntPoint &a = nodes[k], &b = nodes[(k + 1) % count];
    if (!m.Crosses(a.x, b.x)) continue;
    *crosses = true;
    offset += b.x > a.x ? -m.turn : m.turn;
  }
  return int(offset / m.turn);
}

// The longitudes (in the object's grid, which a continuous ring may leave) of a ring that is
// drawn continuous across the meridian; empty when the ring is drawn as stored: it crosses
// nothing, goes round the earth, or would have no area continuous.
std::vector<std::int64_t> ContinuousRing(const IntPoint *nodes, int count, const Meridian &m) {
  std::vector<std::int64_t> xs;
  bool crosses = false;
  if (count < 3 || RingTurns(nodes, count, m, &crosses) != 0 || !crosses) return xs;
  xs.resize(static_cast<std::size_t>(count));
  std::int64_t offset = 0;
  for (int k = 0; k < count; ++k) {
    if (k > 0 && m.Crosses(nodes[k - 1].x, nodes[k].x)) offset += nodes[k].x > nodes[k - 1].x ? -m.turn : m.turn;
    xs[std::size_t(k)] = nodes[k].x + offset;
  }
  double area = 0;
  for (int k = 0; k < count; ++k) {
    const int j = (k + 1) % count;
    area += double(xs[std::size_t(k)]) * nodes[j].y - double(xs[std::size_t(j)]) * nodes[k].y;
  }
  if (std::fabs(area) < 1.0) xs.clear();
  return xs;
}

// Whether an outer ring or one of its holes meets the 180th meridian: an edge cut along it
// or a step across it.
bool GroupMeetsMeridian(const ObjectRecord *r, const ObjectSection *first, int rings, const Meridian &m,
                        bool displayLongLat) {
  for (int k = 0; k < rings; ++k) {
    const IntPoint *nodes = SectionNodes(r->nodeBlock, &first[k]);
    const int n = first[k].nodeCount;
    for (int j = 0; j < n; ++j) {
      const IntPoint &a = nodes[j], &b = nodes[(j + 1) % n];
      if (IsMeridianCut(a.x, b.x, m) || m.Crosses(a.x, b.x) || m.PassesCut(a.x, b.x) ||
          (!displayLongLat && m.RunsPastTheMeridian(a.x, b.x)))
        return true;
      // On a cylinder or a pseudo-cylinder a ring past its cut is moved onto the map; on a
      // Mercator one reaching towards a pole is cut where the map ends.
      if (m.OffTheMap(a.x) || m.PastTheParallels(a.y)) return true;
      // On a map of the degrees a ring stored across the meridian with longitudes past 180
      // shows its part past it on the other side too.
      if (displayLongLat && PastTheMeridian(a.x, m)) return true;
    }
  }
  return false;
}

struct GridPoint {
  std::int64_t x, y;
};

// A ring cut to the longitudes lo..hi (a polygon clipped by two vertical half-planes).
std::vector<GridPoint> ClipRingToBand(const std::vector<GridPoint> &ring, std::int64_t lo, std::int64_t hi) {
  auto clip = [](const std::vector<GridPoint> &in, std::int64_t edge, bool keepBelow) {
    std::vector<GridPoint> out;
    const std::size_t n = in.size();
    auto inside = [&](const GridPoint &p) { return keepBelow ? p.x <= edge : p.x >= edge; };
    for (std::size_t k = 0; k < n; ++k) {
      const GridPoint &a = in[k], &b = in[(k + 1) % n];
      const bool ia = inside(a), ib = inside(b);
      if (ia) out.push_back(a);
      if (ia != ib) {
        const double t = double(edge - a.x) / double(b.x - a.x);
        out.push_back({edge, a.y + std::llround(t * double(b.y - a.y))});
      }
    }
    return out;
  };
  std::vector<GridPoint> r = clip(ring, hi, true);
  if (r.size() >= 3) r = clip(r, lo, false);
  return r;
}

// A ring cut to the rows lo..hi of the grid.
std::vector<GridPoint> ClipRingToRows(std::vector<GridPoint> ring, std::int64_t lo, std::int64_t hi) {
  for (GridPoint &p : ring) std::swap(p.x, p.y);
  ring = ClipRingToBand(ring, lo, hi);
  for (GridPoint &p : ring) std::swap(p.x, p.y);
  return ring;
}

// The nodes of a ring (closed) or a run (open) with their long edges followed a degree at a
// time, at most 720 steps an edge, so that they bend as a projected map bends its meridians
// and parallels.
std::vector<GridPoint> Densified(const std::vector<GridPoint> &points, const Meridian &m, bool closed) {
  const std::int64_t degree = std::max<std::int64_t>(1, m.turn / 360);
  std::vector<GridPoint> out;
  const std::size_t n = points.size();
  for (std::size_t k = 0; k < n; ++k) {
    const GridPoint &a = points[k];
    out.push_back(a);
    if (!closed && k + 1 == n) break;
    const GridPoint &b = points[(k + 1) % n];
    const std::int64_t span = std::max(std::llabs(b.x - a.x), std::llabs(b.y - a.y));
    const std::int64_t steps = std::min<std::int64_t>(span / degree, 720);
    for (std::int64_t j = 1; j < steps; ++j) {
      const double t = double(j) / double(steps);
      out.push_back({a.x + std::llround(t * double(b.x - a.x)), a.y + std::llround(t * double(b.y - a.y))});
    }
  }
  return out;
}

// An outer ring and its holes that meet the 180th meridian of a longitude/latitude object.
// Rings that cross it and come back are drawn continuous, at their place and a turn east
// and west (on a map of the degrees a part cut along the meridian too); on a projected map each of those is cut at the meridian (a hair inside it, so
// that no node is projected to the far side of the map). The fill is the rings', the outline
// leaves out the cuts: no edge along the meridian or across it from +180 to -180 is stroked.
int DrawGroupAtMeridian(FwObject target, const ObjectRecord *r, const ObjectSection *first, int rings,
                        const DisplayContext *ctx, const Meridian &m, bool displayLongLat,
                        const StyleSet *styles) {
  std::vector<std::vector<GridPoint>> base(static_cast<std::size_t>(rings));
  bool continuous = false, crossing = false, runsPast = false;
  for (int k = 0; k < rings; ++k) {
    const IntPoint *nodes = SectionNodes(r->nodeBlock, &first[k]);
    const int n = std::max(0, first[k].nodeCount);
    for (int j = 0; j < n && !displayLongLat && !runsPast; ++j)
      runsPast = m.RunsPastTheMeridian(nodes[j].x, nodes[(j + 1) % n].x);
    const std::vector<std::int64_t> xs = ContinuousRing(nodes, n, m);
    if (!xs.empty()) continuous = true;
    bool crosses = false;
    RingTurns(nodes, n, m, &crosses);
    if (crosses) crossing = true;
    auto &ring = base[std::size_t(k)];
    for (int j = 0; j < n; ++j) ring.push_back({xs.empty() ? nodes[j].x : xs[std::size_t(j)], nodes[j].y});
  }
  const std::int64_t slack = MeridianSlack(m);
  // A projected map whose cut is not the 180th meridian is cut at its own: every copy is
  // clipped to the turn about its central meridian, and the edges the clip and the stored
  // rings leave long (along the cut, along a pole) are followed a degree at a time, so that
  // they bend as the map bends its meridians and parallels.
  // So is a conic map about 0 where a ring runs on past the 180th meridian (a region
  // 170..190): its part past the meridian is drawn at the other side of the cone.
  const bool ownCut = !displayLongLat && (m.CutElsewhere() || (m.folds && !m.foldsItself) || runsPast);
  const std::int64_t middle = ownCut ? m.centre : m.zero;
  const std::int64_t lo = middle - m.turn / 2 + slack, hi = middle + m.turn / 2 - slack;
  std::vector<std::int64_t> shifts{0};
  // On a map of the degrees a part cut along the meridian shows beside the other side's
  // part where the map reaches past 180 (a ring round the pole stays where it is).
  if (continuous || ownCut || (displayLongLat && !crossing)) shifts = {0, m.turn, -m.turn};
  auto densify = [&m](const std::vector<GridPoint> &ring) { return Densified(ring, m, true); };
  // An edge the clip made along the cut: not a coast or a border.
  // Nor one along the parallel where a Mercator map ends.
  auto onCut = [ownCut, lo, hi, &m](const IntPoint &a, const IntPoint &b) {
    return (ownCut && ((a.x == lo && b.x == lo) || (a.x == hi && b.x == hi))) ||
           (m.EndsAtParallels() && ((a.y == m.lowY && b.y == m.lowY) || (a.y == m.highY && b.y == m.highY)));
  };
  int drawn = 0;
  std::vector<std::vector<IntPoint>> pieces;
  std::vector<IntPoint> points, out;
  std::vector<int> counts;
  for (std::int64_t shift : shifts) {
    pieces.clear();
    for (int k = 0; k < rings; ++k) {
      std::vector<GridPoint> ring = base[std::size_t(k)];
      for (GridPoint &p : ring) p.x += shift;
      if (!displayLongLat) ring = ClipRingToBand(ring, lo, hi);
      if (m.EndsAtParallels() && ring.size() >= 3) ring = ClipRingToRows(std::move(ring), m.lowY, m.highY);
      if (ownCut && (m.CutElsewhere() || runsPast) && ring.size() >= 3) ring = densify(ring);
      std::vector<IntPoint> grid;
      bool fits = ring.size() >= 3;
      for (const GridPoint &p : ring) {
        if (p.x < INT32_MIN || p.x > INT32_MAX || p.y < INT32_MIN || p.y > INT32_MAX) fits = false;
        grid.push_back({std::int32_t(p.x), std::int32_t(p.y)});
      }
      if (!fits) {
        if (k == 0) break;
        continue;
      }
      pieces.push_back(std::move(grid));
    }
    if (pieces.empty()) continue;
    // The fill, without a pen.
    if (styles->brush.pattern != 1) {
      points.clear();
      counts.clear();
      for (const std::vector<IntPoint> &piece : pieces) {
        out.resize(piece.size() * 2 + 4);
        const int n = ConvertRun(nullptr, piece.data(), int(piece.size()), nullptr, ctx, out.data(), int(out.size()));
        if (n <= 3) {
          if (counts.empty()) break;
          continue;
        }
        points.insert(points.end(), out.begin(), out.begin() + std::min<std::size_t>(std::size_t(n), out.size()));
        counts.push_back(n);
      }
      if (!counts.empty()) {
        SetPen(target, &kNullPen);
        DrawStyledPolyPolygon(target, int(counts.size()) - 1, counts.data(), points.data());
        drawn = 1;
      }
    }
    // The outline, in runs that end at each cut.
    if (styles->borderPen.pattern != 1) {
      SelectPen(target, styles->borderPen);
      for (const std::vector<IntPoint> &piece : pieces) {
        const std::size_t n = piece.size();
        std::size_t start = 0;
        for (std::size_t j = 0; j < n; ++j)
          if (IsMeridianCut(piece[j].x, piece[(j + 1) % n].x, m) || onCut(piece[j], piece[(j + 1) % n])) {
            start = (j + 1) % n;
            break;
          }
        std::vector<IntPoint> run;
        for (std::size_t step = 0; step < n; ++step) {
          const IntPoint &a = piece[(start + step) % n], &b = piece[(start + step + 1) % n];
          if (run.empty()) run.push_back(a);
          if (IsMeridianCut(a.x, b.x, m) || onCut(a, b)) {
            if (run.size() >= 2) drawn |= DrawPolylineInDisplay(target, run.data(), nullptr, ctx, int(run.size()));
            run.clear();
            continue;
          }
          run.push_back(b);
        }
        if (run.size() >= 2) drawn |= DrawPolylineInDisplay(target, run.data(), nullptr, ctx, int(run.size()));
      }
    }
  }
  SelectPen(target, styles->borderPen);
  return drawn;
}

// ---- Lines across a conic's cut

// The meridian of a longitude/latitude object on a map that folds longitudes about its
// central meridian (the conics), where node runs passing the cut opposite it are drawn in
// pieces; false on every other map, whose runs are drawn node by node.
bool FoldingMeridianOf(const DisplayContext *ctx, Meridian *m) {
  const CoordSys *display = (ctx->first.flags & kCsDisplay) ? &ctx->first : &ctx->second;
  if (!FoldsAboutItsOrigin(display->projectionType)) return false;
  bool displayLongLat = false;
  *m = ObjectMeridianOf(ctx, &displayLongLat);
  return m->turn > 0 && m->folds;
}

// A run's nodes with the steps its stored longitudes make round the 180th meridian taken
// across it, so that the run is continuous in longitude.
std::vector<GridPoint> ContinuousRun(const IntPoint *nodes, int count, const Meridian &m) {
  std::vector<GridPoint> run;
  run.reserve(std::size_t(std::max(0, count)));
  std::int64_t offset = 0;
  for (int k = 0; k < count; ++k) {
    if (k > 0 && m.Crosses(nodes[k - 1].x, nodes[k].x)) offset += nodes[k].x > nodes[k - 1].x ? -m.turn : m.turn;
    run.push_back({nodes[k].x + offset, nodes[k].y});
  }
  return run;
}

// The turns about the central meridian (0 the map's own, 1 the next east ...) that a run
// spanning the longitudes lo..hi reaches into, first and last; first > last when the run
// stays within one, passing no cut.
void TurnsReached(std::int64_t lo, std::int64_t hi, const Meridian &m, std::int64_t *first, std::int64_t *last) {
  const double west = double(m.centre) - double(m.turn) / 2;
  *first = std::int64_t(std::floor((double(lo) - west) / double(m.turn)));
  *last = std::int64_t(std::floor((double(hi) - west) / double(m.turn)));
  // A run that only reaches the cut and stays on one side of it passes none.
  auto cut = [&](std::int64_t k) { return west + double(k) * double(m.turn); };
  if (*last > *first && double(hi) <= cut(*last)) --*last;
  if (*first == *last) *last = *first - 1;
}

// The parts of an open run within the longitudes lo..hi, each a run of its own.
std::vector<std::vector<GridPoint>> ClipRunToBand(const std::vector<GridPoint> &run, std::int64_t lo, std::int64_t hi) {
  std::vector<std::vector<GridPoint>> pieces;
  std::vector<GridPoint> piece;
  auto flush = [&] {
    if (piece.size() >= 2) pieces.push_back(piece);
    piece.clear();
  };
  auto at = [lo, hi](const GridPoint &a, const GridPoint &b, double t) {
    GridPoint p{a.x + std::llround(t * double(b.x - a.x)), a.y + std::llround(t * double(b.y - a.y))};
    p.x = std::clamp(p.x, lo, hi);
    return p;
  };
  for (std::size_t k = 0; k + 1 < run.size(); ++k) {
    const GridPoint &a = run[k], &b = run[k + 1];
    double t0 = 0, t1 = 1;
    if (a.x == b.x) {
      if (a.x < lo || a.x > hi) {
        flush();
        continue;
      }
    } else {
      double ta = double(lo - a.x) / double(b.x - a.x), tb = double(hi - a.x) / double(b.x - a.x);
      if (ta > tb) std::swap(ta, tb);
      t0 = std::max(0.0, ta);
      t1 = std::min(1.0, tb);
      if (t0 > t1) {
        flush();
        continue;
      }
    }
    if (piece.empty() || t0 > 0) {
      flush();
      piece.push_back(t0 > 0 ? at(a, b, t0) : a);
    }
    piece.push_back(t1 < 1 ? at(a, b, t1) : b);
    if (t1 < 1) flush();
  }
  flush();
  return pieces;
}

// The parts of an open run within the rows lo..hi of the grid.
std::vector<std::vector<GridPoint>> ClipRunToRows(std::vector<GridPoint> run, std::int64_t lo, std::int64_t hi) {
  for (GridPoint &p : run) std::swap(p.x, p.y);
  std::vector<std::vector<GridPoint>> pieces = ClipRunToBand(run, lo, hi);
  for (std::vector<GridPoint> &piece : pieces)
    for (GridPoint &p : piece) std::swap(p.x, p.y);
  return pieces;
}

// A node run of a longitude/latitude object on a folding map that passes the map's cut: cut
// there (a hair inside it, so that no node is projected to the far side of the map), each
// piece drawn at its side of the map with its edges followed a degree at a time. Answers
// -1 when the run passes no cut and is drawn node by node as stored: it lies in the map's
// own turn, or the map's projection folds it there itself.
int DrawRunAcrossCut(FwObject target, const IntPoint *nodes, int count, const DisplayContext *ctx,
                     const Meridian &m, bool smooth) {
  if (count < 2) return -1;
  // On a Mercator map a run reaching towards a pole (a meridian of a graticule) ends where
  // the map does; each part within it is drawn as any run.
  bool pastTheParallels = false;
  for (int k = 0; k < count && !pastTheParallels; ++k) pastTheParallels = m.PastTheParallels(nodes[k].y);
  if (pastTheParallels) {
    int drawn = 0;
    std::vector<IntPoint> grid;
    for (const std::vector<GridPoint> &piece : ClipRunToRows(ContinuousRun(nodes, count, m), m.lowY, m.highY)) {
      grid.clear();
      bool fits = true;
      for (const GridPoint &p : piece) {
        fits = fits && p.x >= INT32_MIN && p.x <= INT32_MAX && p.y >= INT32_MIN && p.y <= INT32_MAX;
        grid.push_back({std::int32_t(p.x), std::int32_t(p.y)});
      }
      if (!fits || grid.size() < 2) continue;
      const int n = int(grid.size());
      const int cut = DrawRunAcrossCut(target, grid.data(), n, ctx, m, smooth);
      drawn |= cut >= 0 ? cut
               : smooth ? DrawSmoothPolylineInDisplay(target, grid.data(), nullptr, ctx, n)
                        : DrawPolylineInDisplay(target, grid.data(), nullptr, ctx, n);
    }
    return drawn;
  }
  const std::vector<GridPoint> run = ContinuousRun(nodes, count, m);
  std::int64_t lo = run[0].x, hi = run[0].x;
  for (const GridPoint &p : run) {
    lo = std::min(lo, p.x);
    hi = std::max(hi, p.x);
  }
  const std::int64_t slack = MeridianSlack(m);
  if (!m.foldsItself) {
    // On a cylinder a run ending within a hair of the cut (the 180th meridian stored as
    // -180, rounded in the grid) ends on it, on its side of the map.
    const std::int64_t west = m.centre - m.turn / 2;
    auto onCut = [&](std::int64_t x) {
      const double k = std::round(double(x - west) / double(m.turn));
      const std::int64_t c = west + std::int64_t(k) * m.turn;
      return std::llabs(x - c) <= 2 * slack + 1 ? c : x;
    };
    lo = onCut(lo);
    hi = onCut(hi);
  }
  std::int64_t first = 0, last = 0;
  TurnsReached(lo, hi, m, &first, &last);
  // A run along the cut east of the map's turn (the 180th meridian stored as 180 on a map
  // about 0) is the map's east edge, not moved to its west one: it lies in the turn before,
  // and passes no cut there either.
  if (!m.foldsItself && first > last && first >= 1 && hi == m.centre - m.turn / 2 + first * m.turn) {
    --first;
    --last;
  }
  std::vector<IntPoint> grid;
  if (first > last) {
    // Within one turn: on the map's own, or on a map that folds longitudes itself, node by
    // node; on a cylinder or a pseudo-cylinder a turn away, moved back onto the map.
    // A run stored with steps round the 180th meridian is drawn continuous.
    bool stepsRound = false;
    for (int k = 0; k < count; ++k) stepsRound = stepsRound || run[std::size_t(k)].x != nodes[k].x;
    if (m.foldsItself || (first == 0 && !stepsRound)) return -1;
    for (const GridPoint &p : run) {
      const std::int64_t x = p.x - first * m.turn;
      if (x < INT32_MIN || x > INT32_MAX) return 0;
      grid.push_back({std::int32_t(x), std::int32_t(p.y)});
    }
    return smooth ? DrawSmoothPolylineInDisplay(target, grid.data(), nullptr, ctx, int(grid.size()))
                  : DrawPolylineInDisplay(target, grid.data(), nullptr, ctx, int(grid.size()));
  }
  int drawn = 0;
  for (std::int64_t k = first; k <= last; ++k) {
    const std::int64_t middle = m.centre + k * m.turn;
    for (std::vector<GridPoint> &piece : ClipRunToBand(run, middle - m.turn / 2 + slack, middle + m.turn / 2 - slack)) {
      grid.clear();
      bool fits = true;
      for (const GridPoint &p : Densified(piece, m, false)) {
        const std::int64_t x = p.x - k * m.turn;
        if (x < INT32_MIN || x > INT32_MAX || p.y < INT32_MIN || p.y > INT32_MAX) fits = false;
        grid.push_back({std::int32_t(x), std::int32_t(p.y)});
      }
      if (!fits) continue;
      drawn |= smooth ? DrawSmoothPolylineInDisplay(target, grid.data(), nullptr, ctx, int(grid.size()))
                      : DrawPolylineInDisplay(target, grid.data(), nullptr, ctx, int(grid.size()));
    }
  }
  return drawn;
}

// A node run of a longitude/latitude object on a map of the degrees, drawn again a turn
// west where it reaches past the 180th meridian east (and a turn east where it reaches past
// it west), so that its part past the meridian shows on the other side too.
int DrawRunTurnAway(FwObject target, const IntPoint *nodes, int count, const IntRect &box,
                    const DisplayContext *ctx, const Meridian &m, bool smooth) {
  if (count < 2 || m.turn <= 0) return 0;
  int drawn = 0;
  std::vector<IntPoint> shifted;
  const std::int32_t west = std::min(box.x1, box.x2), east = std::max(box.x1, box.x2);
  for (const std::int64_t shift : {-m.turn, m.turn}) {
    const std::int32_t edge = shift < 0 ? east : west;
    if (!PastTheMeridian(edge, m) || (shift < 0) != (edge > m.zero)) continue;
    shifted.clear();
    bool fits = true;
    for (int j = 0; j < count; ++j) {
      const std::int64_t x = nodes[j].x + shift;
      fits = fits && x >= INT32_MIN && x <= INT32_MAX;
      shifted.push_back({std::int32_t(x), nodes[j].y});
    }
    if (!fits) continue;
    drawn |= smooth ? DrawSmoothPolylineInDisplay(target, shifted.data(), nullptr, ctx, count)
                    : DrawPolylineInDisplay(target, shifted.data(), nullptr, ctx, count);
  }
  return drawn;
}

}  // namespace

bool MapMovesObjectsOntoItsTurn(std::int16_t projectionType) {
  return FoldsAboutItsOrigin(projectionType) && !FoldsItself(projectionType);
}

IntPoint NodeOnTheMapsTurn(const DisplayContext *ctx, const IntPoint &node) {
  Meridian m;
  if (!ctx || !FoldingMeridianOf(ctx, &m) || !m.OffTheMap(node.x)) return node;
  const std::int64_t x = node.x - m.TurnOf(node.x) * m.turn;
  if (x < INT32_MIN || x > INT32_MAX) return node;
  return {std::int32_t(x), node.y};
}

bool SectionLongitudesAsDrawn(const DisplayContext *ctx, const IntPoint *nodes, int count, bool ring,
                              std::vector<std::int64_t> *xs) {
  Meridian m;
  if (!ctx || !nodes || !xs || count < 2 || !FoldingMeridianOf(ctx, &m) || m.foldsItself) return false;
  if (ring) {
    *xs = ContinuousRing(nodes, count, m);
    return !xs->empty();
  }
  const std::vector<GridPoint> run = ContinuousRun(nodes, count, m);
  bool steps = false;
  for (int k = 0; k < count; ++k) steps = steps || run[std::size_t(k)].x != nodes[k].x;
  if (!steps) return false;
  xs->clear();
  for (const GridPoint &p : run) xs->push_back(p.x);
  return true;
}

int DrawPolylineObject(FwObject target, const ObjectRecord *r, const DisplayContext *ctx) {
  if (!r || (r->type != kObjPolyline && r->type != kObjRegion) || !r->nodeBlock) return 0;
  bool smooth = r->type == kObjPolyline && (r->u.poly.polyFlags & 1);
  // A polyline of a longitude/latitude table on a conic map is cut where it passes the cone's
  // cut, as the regions' rings are.
  // On a map of the degrees one stored across the 180th meridian, with longitudes past 180,
  // shows its part past it on the other side too.
  Meridian m;
  const bool folding = r->type == kObjPolyline && FoldingMeridianOf(ctx, &m);
  bool displayLongLat = false;
  if (r->type == kObjPolyline && !folding) m = ObjectMeridianOf(ctx, &displayLongLat);
  const bool wraps = displayLongLat && m.turn > 0;
  const ObjectSection *sec = SectionsOf(r);
  int drawn = 0;
  for (std::int32_t i = 0; i < r->u.poly.sectionCount; ++i) {
    const IntPoint *nodes = SectionNodes(r->nodeBlock, &sec[i]);
    const int n = sec[i].nodeCount;
    if (folding) {
      const int cut = DrawRunAcrossCut(target, nodes, n, ctx, m, smooth);
      if (cut >= 0) {
        drawn |= cut;
        continue;
      }
    }
    drawn |= smooth ? DrawSmoothPolylineInDisplay(target, nodes, &sec[i].sectionMbr, ctx, n)
                    : DrawPolylineInDisplay(target, nodes, &sec[i].sectionMbr, ctx, n);
    if (wraps) drawn |= DrawRunTurnAway(target, nodes, n, sec[i].sectionMbr, ctx, m, smooth);
  }
  return drawn;
}

int DrawRegionObject(FwObject target, const ObjectRecord *r, const DisplayContext *ctx,
                     const StyleSet *styles) {
  if (!r || r->type != kObjRegion || !r->nodeBlock || !styles) return 0;
  bool displayLongLat = false;
  const Meridian m = ObjectMeridianOf(ctx, &displayLongLat);
  const ObjectSection *sec = SectionsOf(r);
  int count = r->u.poly.sectionCount;
  int drawn = 0;
  for (int i = 0; i < count;) {
    int h = std::max(0, sec[i].holeCount);
    // An outer ring (with its holes) that meets the 180th meridian of a longitude/latitude
    // object is drawn without its cuts there; the other rings as stored.
    if (m.turn) {
      const int rings = (h == 0 || std::int64_t(i) + h >= count) ? 1 : h + 1;
      if (GroupMeetsMeridian(r, sec + i, rings, m, displayLongLat)) {
        drawn |= DrawGroupAtMeridian(target, r, sec + i, rings, ctx, m, displayLongLat, styles);
        i += h + 1;
        continue;
      }
    }
    if (h == 0 || std::int64_t(i) + h >= count) {
      drawn |= DrawPolygonInDisplay(target, SectionNodes(r->nodeBlock, &sec[i]), &sec[i].sectionMbr,
                                    ctx, sec[i].nodeCount);
      // A hole count pointing past the last section: the first ring alone.
      i += h + 1;
      continue;
    }
    Section s{r, sec + i, h + 1};
    if (styles->brush.pattern == 1) {
      for (int k = 0; k <= h; ++k)
        drawn |= DrawPolygonInDisplay(target, RingNodes(s, k), &s.sec[k].sectionMbr, ctx,
                                      s.sec[k].nodeCount);
    } else {
      switch (ChooseHoleMethod(target)) {
        case kHoleFillPolyPolygon: drawn |= DrawSectionPolyPolygon(target, s, ctx); break;
        case kHoleFillKeyhole: drawn |= DrawSectionKeyholed(target, s, ctx, styles); break;
        default: drawn |= DrawSectionSinglePath(target, s, ctx, styles); break;
      }
    }
    i += h + 1;
  }
  return drawn;
}

// ---- Dots, text, update area ----------------------------------------------------------------------

int DrawDotAtPoint(FwObject target, const IntPoint *point, const DisplayContext *ctx,
                   std::uint16_t square, int size) {
  IntPoint d;
  WorldToDisplayPointsClamped(point, &d, ctx, 1);
  int scale = PrintScaleFactor();
  int side = scale ? size * scale : size;
  IntRect r{d.x, d.y, d.x + side, d.y + side};
  if (square)
    DrawStyledRectangle(target, &r);
  else
    DrawStyledEllipse(target, &r);
  return 1;
}

int DrawTextInDisplay(FwObject target, std::int32_t x, std::int32_t y, const DisplayContext *ctx,
                      const char *text, int length) {
  if (!g_hooks.textOut || !text) return 0;
  IntPoint p{x, y}, d;
  WorldToDisplayPointsClamped(&p, &d, ctx, 1);
  return g_hooks.textOut(target, d.x, d.y, text, length);
}

int DrawStackedTextInDisplay(FwObject target, std::int32_t x, std::int32_t y,
                             const DisplayContext *ctx, const char *text, int maxChars) {
  if (!g_hooks.textOut || !g_hooks.textExtent || !g_hooks.fontMetrics || !text) return 0;
  IntPoint p{x, y}, d;
  WorldToDisplayPointsClamped(&p, &d, ctx, 1);
  int leading = 0, ascent = 0, descent = 0;
  g_hooks.fontMetrics(target, &leading, &ascent, &descent);
  std::int32_t cy = d.y;
  int drawn = 0;
  for (const char *c = text; *c && drawn < maxChars; ++drawn) {
    int len = (IsLeadByte(c) && c[1]) ? 2 : 1;
    int w = 0, h = 0;
    g_hooks.textExtent(target, c, len, &w, &h);
    g_hooks.textOut(target, d.x - w / 2, cy, c, len);
    cy += ascent + descent;
    c += len;
  }
  return drawn > 0 ? 1 : 0;
}

bool IsRectInUpdateArea(FwObject target, const IntRect *rect, const DisplayContext *ctx) {
  IntRect dev;
  WorldToDisplayRectClamped(rect, &dev, ctx);
  NormalizeIntRect(&dev);
  return IsUpdateNeeded(target, &dev);
}

// ---- Whole objects --------------------------------------------------------------------------------

namespace {

// A shape given by its box (a rectangle, a rounded rectangle, an ellipse, an arc's ellipse)
// moved by whole turns as its middle is onto a world map's turn (a box at 185..195 E shows at
// 175..165 W on a map about 0); as it is elsewhere.
IntRect BoxOnTheMapsTurn(const DisplayContext *ctx, const IntRect &box) {
  const IntPoint middle{std::int32_t((std::int64_t(box.x1) + box.x2) / 2),
                        std::int32_t((std::int64_t(box.y1) + box.y2) / 2)};
  const std::int64_t dx = std::int64_t(NodeOnTheMapsTurn(ctx, middle).x) - middle.x;
  const std::int64_t x1 = box.x1 + dx, x2 = box.x2 + dx;
  if (dx == 0 || std::min(x1, x2) < INT32_MIN || std::max(x1, x2) > INT32_MAX) return box;
  return {std::int32_t(x1), box.y1, std::int32_t(x2), box.y2};
}

}  // namespace

int DrawObject(FwObject target, const ObjectRecord *r, const DisplayContext *ctx,
               const StyleSet *styles, std::uint16_t showDirection, std::uint16_t showCentroid,
               std::uint16_t showNodes, std::uint8_t partMask) {
  if (!r || !styles) return 0;
  if (r->type != kObjCollection) {
    if (!IsLineOrPolyline(r)) showDirection = 0;
    if (r->type != kObjRegion) showCentroid = 0;
    if (r->type == kObjPoint || r->type == kObjText || r->type == kObjArc) showNodes = 0;
  }
  bool legend = g_hooks.isLegendWindow && g_hooks.isLegendWindow(target);
  int drawn = 0;
  switch (r->type) {
    case kObjPoint:
      if (g_hooks.drawSymbol) {
        IntPoint p{r->u.point.x, r->u.point.y};
        drawn = g_hooks.drawSymbol(target, &p, ctx, &styles->symbol, legend ? 0 : 1);
      }
      break;
    case kObjLine: {
      SelectPen(target, styles->linePen);
      const IntPoint ends[2] = {{r->u.line.x1, r->u.line.y1}, {r->u.line.x2, r->u.line.y2}};
      // A line of a longitude/latitude table passing a conic map's cut is cut there.
      // On a map of the degrees one past the 180th meridian shows that part on the other side too.
      Meridian m;
      const bool folding = FoldingMeridianOf(ctx, &m);
      const int cut = folding ? DrawRunAcrossCut(target, ends, 2, ctx, m, false) : -1;
      drawn = cut >= 0 ? cut : DrawDisplaySegment(target, &ends[0], &ends[1], ctx);
      bool displayLongLat = false;
      if (!folding) m = ObjectMeridianOf(ctx, &displayLongLat);
      if (displayLongLat && m.turn > 0) {
        const IntRect box{std::min(ends[0].x, ends[1].x), 0, std::max(ends[0].x, ends[1].x), 0};
        drawn |= DrawRunTurnAway(target, ends, 2, box, ctx, m, false);
      }
      break;
    }
    case kObjArc: {
      SelectPen(target, styles->linePen);
      const IntRect box = BoxOnTheMapsTurn(ctx, r->u.arc.ellipseRect);
      drawn = DrawArcInDisplay(target, &box, r->u.arc.startAngle, r->u.arc.endAngle, ctx);
      break;
    }
    case kObjPolyline:
      SelectPen(target, styles->linePen);
      drawn = DrawPolylineObject(target, r, ctx);
      break;
    case kObjRegion:
      SelectPen(target, styles->borderPen);
      ApplyBrushStyle(target, styles->brush);
      drawn = DrawRegionObject(target, r, ctx, styles);
      break;
    case kObjText: {
      std::uint32_t lineKind = r->u.text.textFlags & kTextLabelLineMask;
      if ((lineKind == 0x20 || lineKind == 0x40) && !(r->u.text.textFlags & kTextCurved) &&
          g_hooks.getTextLabelLineStart) {
        IntPoint start, pts[2], dev[2];
        if (g_hooks.getTextLabelLineStart(r, ctx, &start)) {
          pts[0] = start;
          pts[1] = r->u.text.labelEnd;
          WorldToDisplayPointsClamped(pts, dev, ctx, 2);
          if (std::abs(dev[0].x - dev[1].x) > 8 || std::abs(dev[0].y - dev[1].y) > 8) {
            SelectPen(target, styles->linePen);
            DrawLabelLine(target, dev[0].x, dev[0].y, dev[1].x, dev[1].y, 0, lineKind == 0x40);
          }
        }
      }
      if (g_hooks.drawTextObject) drawn = g_hooks.drawTextObject(target, r, ctx, &styles->font);
      break;
    }
    case kObjRect:
    case kObjFrame: {
      SelectPen(target, styles->borderPen);
      ApplyBrushStyle(target, styles->brush);
      const IntRect box = r->type == kObjRect ? BoxOnTheMapsTurn(ctx, r->mbr) : r->mbr;
      drawn = DrawRectangleInDisplay(target, &box, ctx);
      break;
    }
    case kObjRoundrect: {
      SelectPen(target, styles->borderPen);
      ApplyBrushStyle(target, styles->brush);
      const IntRect box = BoxOnTheMapsTurn(ctx, r->mbr);
      drawn = DrawRoundRectInDisplay(target, &box, r->u.roundrect.cornerWidth,
                                     r->u.roundrect.cornerHeight, ctx);
      break;
    }
    case kObjEllipse: {
      SelectPen(target, styles->borderPen);
      ApplyBrushStyle(target, styles->brush);
      const IntRect box = BoxOnTheMapsTurn(ctx, r->mbr);
      drawn = DrawEllipseInDisplay(target, &box, ctx, styles);
      break;
    }
    case kObjMultipoint:
      if (g_hooks.drawSymbolsAtNodes)
        drawn = g_hooks.drawSymbolsAtNodes(target, r, ctx, &styles->symbol, legend ? 0 : 1);
      break;
    case kObjCollection: {
      const ObjectRecord *parts[3] = {r->u.collection.regionPart, r->u.collection.polylinePart,
                                      r->u.collection.multipointPart};
      const int skipBits[3] = {2, 4, 1};
      for (int k = 0; k < 3; ++k)
        if (parts[k] && !(partMask & skipBits[k]))
          drawn |= DrawObject(target, parts[k], ctx, styles, showDirection, showCentroid,
                              showNodes, 0);
      return drawn;
    }
    default:
      return 0;
  }
  if (showDirection) DrawLineDirectionMarker(target, ctx, r, &styles->linePen);
  if (showCentroid && g_hooks.drawCentroidMark) g_hooks.drawCentroidMark(target, r, ctx);
  if (showNodes && g_hooks.drawNodeMarks) g_hooks.drawNodeMarks(target, r, ctx);
  return drawn;
}

}  // namespace cv
