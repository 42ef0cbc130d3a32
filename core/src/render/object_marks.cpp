// Marks drawn on objects: the direction arrowhead of lines and polylines, the centroid and
// node marks of layers that show them, and the edit handles of a selected object.
#include <algorithm>
#include <cmath>
#include <vector>

#include "coordsys/display_transform.h"
#include "render/drawing.h"
#include "render/fonts.h"
#include "render/object_drawing.h"
#include "foundation/numbers.h"
#include "objects/object_geometry.h"

namespace cv {

namespace {

// Turns nodes, centroids and handle points into device pixels through WorldToDisplayPointsClamped,
// then draws marks whose size is set in pixels, so they do not grow with the map's zoom. The
// arrowhead goes on one sufficiently long segment. Centroid and node marks gather their points in
// a list that one shared routine paints. Edit handles come from a provider that has to be
// installed first. That provider and its aperture are the only state kept here, and the drawing
// routines select their own pen and brush without restoring the previous ones.
ObjectHandleProvider g_handleProvider = nullptr;
// Distance from a handle's centre to each edge, not its full side: 3 gives a square from d - 3 to
// d + 3.
int g_aperture = 3;

// A segment long enough for the marker, in display pixels: from the middle outwards.
bool PickPolylineSegment(const ObjectRecord *r, const DisplayContext *ctx, double w, DblPoint seg[2]) {
  if (!r->nodeBlock || r->u.poly.sectionCount < 1) return false;
  const auto *sec = static_cast<const ObjectSection *>(r->nodeBlock);
  // Only the first section is searched; a long segment in a later section does not bring an
  // arrowhead.
  int n = sec[0].nodeCount;
  if (n < 2) return false;
  std::vector<IntPoint> nodes(n);
  WorldToDisplayPointsClamped(SectionNodes(r->nodeBlock, &sec[0]), nodes.data(), ctx, n);
  bool smooth = (r->u.poly.polyFlags & 1) != 0;
  // The cap matters for two nodes, where n / 2 would be 1 and no segment starts there. With five
  // nodes the search starts at segment 2 and goes on to 1, 3 and 0; indexes outside the line are
  // skipped.
  int mid = std::min(n / 2, n - 2);
  for (int step = 0; step < n; ++step) {
    int k = (step % 2 == 0) ? mid + step / 2 : mid - (step + 1) / 2;
    if (k < 0 || k + 1 >= n) continue;
    DblPoint a{double(nodes[k].x), double(nodes[k].y)}, b{double(nodes[k + 1].x), double(nodes[k + 1].y)};
    if (smooth && n > 2) {
      // The curve leaves the end segments: shorten them to where it runs.
      double f = n == 3 ? 0.5 : 0.25;
      if (k == 0) b = DblPoint{a.x + (b.x - a.x) * 0.5, a.y + (b.y - a.y) * 0.5};
      if (k + 1 == n - 1) a = DblPoint{a.x + (b.x - a.x) * (1 - f), a.y + (b.y - a.y) * (1 - f)};
    }
    double len = std::hypot(b.x - a.x, b.y - a.y);
    if (len > 3 * w) {
      // Kept in stored node order, since the arrowhead points from seg[0] to seg[1].
      seg[0] = a;
      seg[1] = b;
      return true;
    }
  }
  return false;
}

}  // namespace

int DrawLineDirectionMarker(FwObject target, const DisplayContext *ctx, const ObjectRecord *r,
                            const PenStyle *pen) {
  if (!IsLineOrPolyline(r)) return 0;
  // The arrowhead is 3 points wider than the line's pen, so that it shows on a thin line
  // (a head as wide as a 1-pixel pen was a dot on the line).
  const double penPixels = std::max<int>(1, PenWidthToPixels(pen ? pen->lineWidth : 1));
  // At 96 dpi, 30 tenths of a point are 4 pixels, so a 1-pixel pen gives w = 5 and the segment
  // must be longer than 15 pixels.
  const double w = std::round(TenthsPointsToPixels(30)) + penPixels;
  DblPoint seg[2];
  if (r->type == kObjLine) {
    IntPoint ends[2] = {{r->u.line.x1, r->u.line.y1}, {r->u.line.x2, r->u.line.y2}}, d[2];
    WorldToDisplayPointsClamped(ends, d, ctx, 2);
    double dx = double(d[1].x) - d[0].x, dy = double(d[1].y) - d[0].y;
    // The same limit as for polylines, compared in squares: a line of exactly 3 * w gets no
    // arrowhead.
    if (dx * dx + dy * dy <= 9 * w * w) return 0;
    seg[0] = DblPoint{double(d[0].x), double(d[0].y)};
    seg[1] = DblPoint{double(d[1].x), double(d[1].y)};
  } else if (!PickPolylineSegment(r, ctx, w, seg)) {
    return 0;
  }
  double dx = seg[1].x - seg[0].x, dy = seg[1].y - seg[0].y;
  double len = std::hypot(dx, dy);
  // len cannot be zero here: both branches accept only lengths above 3 * w, and w is at least 1.
  double ux = dx / len, uy = dy / len;
  double mx = (seg[0].x + seg[1].x) / 2, my = (seg[0].y + seg[1].y) / 2;
  // A triangle of w along and across, centred on the segment's midpoint, pointing along.
  IntPoint tri[4] = {
      {RoundToInt(mx + ux * w / 2), RoundToInt(my + uy * w / 2)},
      {RoundToInt(mx - ux * w / 2 + uy * w / 2), RoundToInt(my - uy * w / 2 - ux * w / 2)},
      {RoundToInt(mx - ux * w / 2 - uy * w / 2), RoundToInt(my - uy * w / 2 + ux * w / 2)},
      {RoundToInt(mx + ux * w / 2), RoundToInt(my + uy * w / 2)}};
  FwPen p{1, 2, 0, 255};
  SetPen(target, &p);
  ApplyBrushStyle(target, BrushStyle{2, 255, 255, 0});
  DrawStyledPolygon(target, tri, 4);
  return 1;
}

int MarkAperturePixels() {
  const int perInch = static_cast<int>(std::lround(ScreenResolutionX()));
  // Five points in pixels, rounded to nearest: at 96 per inch (480 + 36) / 72 gives 7. The lower
  // bound keeps the mark at 5 pixels on coarser screens.
  const int aperture = std::max(5, (perInch * 5 + 36) / 72);
  const int scale = PrintScaleFactor();
  // A factor of 0 or 1 leaves the size alone; a factor of 4 turns 7 into 28.
  return scale > 1 ? aperture * scale : aperture;
}

namespace {

// Two passes over the points (device pixels): a white square of the aperture, then a red one
// two pixels smaller, both without an outline.
int DrawMarkSquares(FwObject target, const std::vector<IntPoint> &points) {
  if (points.empty()) return 0;
  const int side = MarkAperturePixels();
  FwPen none{1, 1, 0, 0};
  SetPen(target, &none);
  // All white squares go down before the first red one, so the white of a close neighbour cannot
  // cover a red centre.
  for (int pass = 0; pass < 2; ++pass) {
    const std::uint32_t colour = pass == 0 ? 0xFFFFFFu : 0xFF0000u;
    ApplyBrushStyle(target, BrushStyle{2, colour, colour, 0});
    const int s = pass == 0 ? side : std::max(1, side - 2);
    for (const IntPoint &p : points) {
      // With side 7 the white square runs from p - 3 to p + 4 and the red one from p - 2 to p + 3,
      // leaving one pixel of white all round.
      IntRect sq{p.x - s / 2, p.y - s / 2, p.x - s / 2 + s, p.y - s / 2 + s};
      DrawStyledRectangle(target, &sq);
    }
  }
  return 1;
}

void AppendDevicePoints(const IntPoint *world, int n, const DisplayContext *ctx, std::vector<IntPoint> *out) {
  if (!world || n <= 0) return;
  const std::size_t at = out->size();
  out->resize(at + static_cast<std::size_t>(n));
  // The address is taken after the resize, which may have moved the storage; the points already
  // gathered stay in front.
  WorldToDisplayPointsClamped(world, out->data() + at, ctx, n);
}

}  // namespace

int DrawCentroidMark(FwObject target, const ObjectRecord *r, const DisplayContext *ctx) {
  if (!r || r->type != kObjRegion || !r->nodeBlock || r->u.poly.sectionCount < 1) return 0;
  std::vector<IntPoint> points;
  // Uses the centroid stored in the record; nothing is computed from the nodes.
  AppendDevicePoints(&r->u.poly.centroid, 1, ctx, &points);
  return DrawMarkSquares(target, points);
}

int DrawNodeMarks(FwObject target, const ObjectRecord *r, const DisplayContext *ctx) {
  if (!r) return 0;
  // Nodes of all sections are collected before anything is drawn, so the white-then-red order
  // holds across the whole object. Other object types leave the list empty and the answer is 0.
  std::vector<IntPoint> points;
  if (r->type == kObjLine) {
    const IntPoint ends[2] = {{r->u.line.x1, r->u.line.y1}, {r->u.line.x2, r->u.line.y2}};
    AppendDevicePoints(ends, 2, ctx, &points);
  } else if ((r->type == kObjPolyline || r->type == kObjRegion) && r->nodeBlock) {
    const auto *sections = static_cast<const ObjectSection *>(r->nodeBlock);
    for (int i = 0; i < r->u.poly.sectionCount; ++i)
      AppendDevicePoints(SectionNodes(r->nodeBlock, &sections[i]), sections[i].nodeCount, ctx, &points);
  } else if (r->type == kObjMultipoint && r->nodeBlock) {
    AppendDevicePoints(static_cast<const IntPoint *>(r->nodeBlock), r->u.multipoint.nodeCount, ctx, &points);
  }
  return DrawMarkSquares(target, points);
}

// A null provider turns handle drawing off; an aperture of zero or less falls back to 3.
void SetObjectHandleProvider(ObjectHandleProvider provider, int aperture) {
  g_handleProvider = provider;
  g_aperture = aperture > 0 ? aperture : 3;
}

int DrawObjectHandles(FwObject target, const ObjectRecord *r, const DisplayContext *ctx) {
  if (!g_handleProvider || !r) return 0;
  ObjectHandlePoint handles[256];
  int n = g_handleProvider(r, handles, 256);
  // Keeps the loop inside the array whatever count the provider answers, negative or above 256.
  n = std::clamp(n, 0, 256);
  FwPen pen = GetSmoothingMode(target) == 2 ? FwPen{1, 2, 0, 0xFFFFFF} : FwPen{1, 1, 0, 0};
  SetPen(target, &pen);
  FwBrush black{2, 0};
  SetBrush(target, &black);
  std::vector<IntRect> done;
  for (int i = 0; i < n; ++i) {
    IntPoint d;
    WorldToDisplayPointsClamped(&handles[i].point, &d, ctx, 1);
    IntRect sq{d.x - g_aperture, d.y - g_aperture, d.x + g_aperture, d.y + g_aperture};
    IntRect clamped;
    ClampIntRectToDevice(&sq, &clamped, 0);
    // Squares are compared after clamping, so handles landing on the same pixels are drawn once.
    // The first one wins, and its kind decides the shape.
    bool seen = false;
    for (const IntRect &q : done)
      if (q.x1 == clamped.x1 && q.y1 == clamped.y1 && q.x2 == clamped.x2 && q.y2 == clamped.y2) seen = true;
    if (seen) continue;
    done.push_back(clamped);
    if (handles[i].kind == 6) {
      // One pixel larger on each side than the square; the list of drawn handles keeps the ungrown
      // rectangle, so both kinds compare alike.
      IntRect grown{clamped.x1 - 1, clamped.y1 - 1, clamped.x2 + 1, clamped.y2 + 1};
      DrawStyledEllipse(target, &grown);
    } else {
      DrawStyledRectangle(target, &clamped);
    }
  }
  // Answers 1 even when the provider gave no handles; 0 means there was no provider or no object.
  return 1;
}

}  // namespace cv
