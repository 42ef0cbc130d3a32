// The styled drawing family: every line, outline and fill of a window. Each call turns the
// pen's width code into pixels for its own duration, decides whether the pattern is a
// complex line style (drawn by the line-style interpreter along the shape's points) or one
// the framework draws itself, fills closed shapes, and gives the window its pen and brush
// back. Long polygons are filled in clipped pieces and outlined in chunks so that no single
// framework call receives an unbounded point list.
#include <algorithm>
#include <cmath>
#include <vector>

#include "render/clipping.h"
#include "foundation/numbers.h"
#include "render/styled_drawing_internal.h"

namespace cv {

namespace {

// Pattern 1 draws nothing, so shapes painted with this pen get their fill and no outline.
constexpr FwPen kNullPen{0, 1, 0, 0};

// "pattern & 127": the stored value above 2 and its pattern number within the set.
bool ComplexMasked(std::int32_t pattern) {
  // Only the comparison drops bit 128: a stored 133 is tested as 5.
  return pattern > 2 && (pattern & ~128) < PenPatternCount();
}
// "as stored": the stored value itself within the set.
bool ComplexStored(std::int32_t pattern) { return pattern > 2 && pattern < PenPatternCount(); }

double OpenMinimumSegment() {
  // The pen is read from the shared copy, so PrepareStyledPen has to run first.
  if (!GetThinNodes()) return 1.0;
  return 2.0 * PenDrawnWidth(&DrawState().copy.pen);
}

void Finish(FwObject target) {
  // The copy still holds the width as a code, while the working pen holds pixels. Handing back the
  // working pen would change what the next drawing call reads from the window.
  StyledDrawState &st = DrawState();
  SetPen(target, &st.copy.pen);
  SetBrush(target, &st.copy.brush);
}

void SelectNullPen(FwObject target) {
  // The working pen is changed together with the window's pen, because DrawPolygonFilled restores
  // the working pen and DrawPolylineChunked tests it. If only the window changed, a long fill
  // would end up with an outline.
  DrawState().workingPen = kNullPen;
  SetPen(target, &kNullPen);
}

void DrawPolylineChunked(FwObject target, const IntPoint *points, int count) {
  const PolygonLimits &limits = ChunkLimits();
  if (DrawState().workingPen.pattern == 1) return;
  // Runs are taken from the tail, and neighbours share one point so that no gap opens between
  // them. With 10 points and a chunk of 4 the runs are points 6-9, 3-6 and 0-3. The chunk size
  // must be at least 2, since with 1 the count would not shrink.
  int c = limits.polylineChunkSize;
  while (count > c) {
    DrawPolyline(target, points + (count - c), c);
    count = count - c + 1;
  }
  DrawPolyline(target, points, count);
}

void DrawPolygonFilled(FwObject target, const IntPoint *points, int count) {
  StyledDrawState &st = DrawState();
  // With both brush and pen at pattern 1 there is nothing to paint, so the direct calls are
  // skipped.
  bool nothing = st.workingBrush.pattern == 1 && st.workingPen.pattern == 1;
  if (GetPolygonMode()) {
    if (count > 1 && !nothing) DrawPolygon(target, points, count);
    return;
  }
  const PolygonLimits &limits = FillLimits();
  // Kept so that the outline gets its pen back after the fill. Under SelectNullPen this is already
  // the null pen.
  FwPen working = st.workingPen;
  if (count > limits.directPolygonLimit) {
    // A long ring: filled whole under the null pen (not at all when it lies outside the
    // clip), its outline drawn in runs.
    if (st.workingBrush.pattern != 1) {
      // The box starts inside out, so the first point sets all four sides.
      IntRect bounds{32767, 32767, -32768, -32768};
      for (int i = 0; i < count; ++i) ExtendIntRect(&bounds, &points[i]);
      IntRect clip, part;
      GetClipRect(target, &clip);
      if (IntersectRects(&part, &bounds, &clip)) {
        SetPen(target, &kNullPen);
        DrawPolygon(target, points, count);
        SetPen(target, &working);
      }
    }
    DrawPolylineChunked(target, points, count);
  } else if (count > 1 && !nothing) {
    DrawPolygon(target, points, count);
  }
}

// Complex closed shapes: the fill under the null pen, then the outline by the interpreter.
void FillThenTrace(FwObject target, const IntPoint *points, int count, const IntRect *rect) {
  // The fill comes first so that the styled outline lies on top of it. When a rectangle is given,
  // it is filled instead of the points. The null pen stays selected until the caller runs Finish.
  StyledDrawState &st = DrawState();
  if (st.copy.brush.pattern != 1) {
    SelectNullPen(target);
    if (rect)
      DrawIntRect(target, rect);
    else
      DrawPolygonFilled(target, points, count);
  }
  DrawStyledPath(target, points, count, 0, 1.0);
}

}  // namespace

// ---- Shape points -------------------------------------------------------------------------------

void EllipsePoints(int count, IntPoint *out, const IntPoint &centre, std::int32_t rx,
                   std::int32_t ry, double start, double step) {
  // Angles run counter-clockwise from the right. Screen y grows downwards, hence the minus on y.
  // Truncation pulls each offset towards the centre, so 9.9 becomes 9 and -9.9 becomes -9. The
  // caller provides room for count points.
  for (int i = 0; i < count; ++i) {
    double a = start + i * step;
    out[i].x = centre.x + static_cast<std::int32_t>(std::trunc(rx * std::cos(a)));
    out[i].y = centre.y - static_cast<std::int32_t>(std::trunc(ry * std::sin(a)));
  }
}

// Takes the vertical part first, positive downwards, then the horizontal part, and returns an
// angle from 0 up to 2π. For example, (-5, 5) points up and right and gives π/4. When both are
// zero the answer is π/2.
double EllipseAngle(double a, double b) {
  if (b == 0) return a <= 0 ? M_PI / 2 : 3 * M_PI / 2;
  if (a == 0) return b > 0 ? 0.0 : M_PI;
  double t = std::atan2(-a, b);
  if (t < 0) t += 2 * M_PI;
  return t;
}

void ArcAngles(const IntPoint &start, std::int32_t rx, std::int32_t ry, const IntPoint &end,
               const IntPoint &centre, double *startAngle, double *endAngle) {
  // Multiplying dy by rx and dx by ry undoes the flattening, which yields the angle EllipsePoints
  // expects. With rx 20 and ry 10, the offset (14, -7) becomes (-140, 140), which is π/4.
  double dx = double(start.x) - centre.x, dy = double(start.y) - centre.y;
  *startAngle = EllipseAngle(double(rx) * dy, double(ry) * dx);
  dx = double(end.x) - centre.x;
  dy = double(end.y) - centre.y;
  // The end angle must lie beyond the start for the arc to run counter-clockwise: a start of 270°
  // and an end of 90° gives 450°. Equal directions give a full turn.
  double e = EllipseAngle(double(rx) * dy, double(ry) * dx);
  while (e <= *startAngle) e += 2 * M_PI;
  *endAngle = e;
}

// Builds a closed ring, clockwise on screen from the left end of the top edge. Each corner has six
// inner points, and the ends of the straight edges supply the other two.
int RoundRectPoints(const IntRect &r, int cornerWidth, int cornerHeight, IntPoint out[33]) {
  IntPoint c;
  IntRectCenter(&r, &c);
  // Corner radii are held to half the rectangle, so oversized corners cannot make opposite arcs
  // overlap.
  std::int32_t a = std::min((r.x2 - r.x1) / 2, cornerWidth / 2);
  std::int32_t b = std::min((r.y2 - r.y1) / 2, cornerHeight / 2);
  std::int32_t x0 = std::min(r.x1 + a, c.x), x1 = std::max(r.x2 - a, c.x);
  std::int32_t y0 = std::min(r.y1 + b, c.y), y1 = std::max(r.y2 - b, c.y);
  // One seventh of a quarter turn, negative for clockwise. The top right corner therefore takes
  // 6π/14 down to π/14, leaving 7π/14 and 0 to the edge ends out[1] and out[8].
  const double step = -M_PI / 14;
  out[0] = {x0, r.y1};
  out[1] = {x1, r.y1};
  EllipsePoints(6, out + 2, IntPoint{x1, y0}, a, b, 6 * M_PI / 14, step);
  out[8] = {r.x2, y0};
  out[9] = {r.x2, y1};
  EllipsePoints(6, out + 10, IntPoint{x1, y1}, a, b, -M_PI / 14, step);
  out[16] = {x1, r.y2};
  out[17] = {x0, r.y2};
  EllipsePoints(6, out + 18, IntPoint{x0, y1}, a, b, 20 * M_PI / 14, step);
  out[24] = {r.x1, y1};
  out[25] = {r.x1, y0};
  EllipsePoints(6, out + 26, IntPoint{x0, y0}, a, b, 13 * M_PI / 14, step);
  out[32] = {x0, r.y1};
  return 33;
}

// ---- The family -------------------------------------------------------------------------------------

void DrawStyledLine(FwObject target, std::int32_t x1, std::int32_t y1, std::int32_t x2,
                    std::int32_t y2) {
  // This must come before the pattern test, because it fills the copy that the test reads.
  PrepareStyledPen(target);
  if (ComplexMasked(DrawState().copy.pen.pattern)) {
    IntPoint pts[2] = {{x1, y1}, {x2, y2}};
    DrawStyledPath(target, pts, 2, 0, 1.0);
  } else {
    DrawLine(target, x1, y1, x2, y2);
  }
  Finish(target);
}

void DrawStyledOpenPath(FwObject target, const IntPoint *points, int count) {
  PrepareStyledPen(target);
  if (ComplexMasked(DrawState().copy.pen.pattern))
    DrawStyledPath(target, points, count, 0, OpenMinimumSegment());
  else
    DrawPolylineChunked(target, points, count);
  Finish(target);
}

void DrawStyledPolyline(FwObject target, const IntPoint *points, int count) {
  DrawStyledOpenPath(target, points, count);
}

void DrawStyledSmoothPath(FwObject target, const IntPoint *points, int count) {
  // Smooth paths go to the interpreter whatever the pattern, even one the framework could draw
  // itself.
  PrepareStyledPen(target);
  DrawStyledPath(target, points, count, 1, OpenMinimumSegment());
  Finish(target);
}

void DrawStyledArc(FwObject target, const IntRect *rect, std::int32_t x1, std::int32_t y1,
                   std::int32_t x2, std::int32_t y2) {
  PrepareStyledPen(target);
  if (ComplexMasked(DrawState().copy.pen.pattern)) {
    IntPoint c;
    IntRectCenter(rect, &c);
    std::int32_t rx = (rect->x2 - rect->x1) / 2, ry = (rect->y2 - rect->y1) / 2;
    double a1, a2;
    // The two points only give directions from the centre; they need not lie on the ellipse.
    ArcAngles(IntPoint{x1, y1}, rx, ry, IntPoint{x2, y2}, c, &a1, &a2);
    IntPoint *pts = PathScratch();
    // 65 points make 64 steps, so both ends of the arc are included.
    EllipsePoints(65, pts, c, rx, ry, a1, (a2 - a1) / 64);
    DrawStyledPath(target, pts, 65, 0, OpenMinimumSegment());
  } else {
    DrawArc(target, rect, x1, y1, x2, y2);
  }
  Finish(target);
}

void DrawStyledRectangle(FwObject target, const IntRect *rect) {
  PrepareStyledPen(target);
  // Closed shapes test the stored value with bit 128 included, unlike lines, open paths and arcs.
  // One pen can therefore take different routes for the two groups.
  if (ComplexStored(DrawState().copy.pen.pattern)) {
    IntPoint *pts = PathScratch();
    pts[0] = {rect->x1, rect->y1};
    pts[1] = {rect->x2, rect->y1};
    pts[2] = {rect->x2, rect->y2};
    pts[3] = {rect->x1, rect->y2};
    // The first corner is repeated so that the interpreter also traces the left side.
    pts[4] = {rect->x1, rect->y1};
    FillThenTrace(target, pts, 5, rect);
  } else {
    DrawIntRect(target, rect);
  }
  Finish(target);
}

void DrawStyledEllipse(FwObject target, const IntRect *rect) {
  PrepareStyledPen(target);
  if (ComplexStored(DrawState().copy.pen.pattern)) {
    IntPoint c;
    IntRectCenter(rect, &c);
    IntPoint *pts = PathScratch();
    // The last point is a full turn from the first and lands on it, which closes the ring.
    EllipsePoints(65, pts, c, (rect->x2 - rect->x1) / 2, (rect->y2 - rect->y1) / 2, 0,
                  2 * M_PI / 64);
    FillThenTrace(target, pts, 65, nullptr);
  } else {
    DrawEllipse(target, rect);
  }
  Finish(target);
}

void DrawStyledRoundRect(FwObject target, const IntRect *rect, int cornerWidth,
                         int cornerHeight) {
  PrepareStyledPen(target);
  if (ComplexStored(DrawState().copy.pen.pattern)) {
    IntPoint *pts = PathScratch();
    RoundRectPoints(*rect, cornerWidth, cornerHeight, pts);
    FillThenTrace(target, pts, 33, nullptr);
  } else {
    DrawRoundRect(target, rect, cornerWidth, cornerHeight);
  }
  Finish(target);
}

void DrawStyledPolygon(FwObject target, const IntPoint *points, int count) {
  PrepareStyledPen(target);
  if (ComplexStored(DrawState().copy.pen.pattern))
    FillThenTrace(target, points, count, nullptr);
  else
    DrawPolygonFilled(target, points, count);
  Finish(target);
}

// lastRing is an index, not a count: 2 means three rings. Their points lie back to back in points,
// with the lengths given by ringCounts.
void DrawStyledPolyPolygon(FwObject target, int lastRing, const int *ringCounts,
                           const IntPoint *points) {
  PrepareStyledPen(target);
  StyledDrawState &st = DrawState();
  if (ComplexStored(st.copy.pen.pattern)) {
    if (st.copy.brush.pattern != 1) {
      SelectNullPen(target);
      // All rings are filled in one call, so that they count as one shape; the outlines are then
      // traced ring by ring.
      DrawPolyPolygon(target, lastRing, ringCounts, points);
    }
    const IntPoint *ring = points;
    for (int i = 0; i <= lastRing; ++i) {
      DrawStyledPath(target, ring, ringCounts[i], 0, 1.0);
      ring += ringCounts[i];
    }
  } else {
    DrawPolyPolygon(target, lastRing, ringCounts, points);
  }
  Finish(target);
}

void DrawLabelLine(FwObject target, std::int32_t x1, std::int32_t y1, std::int32_t x2,
                   std::int32_t y2, std::uint16_t arrowStart, std::uint16_t arrowEnd) {
  StyledDrawState &st = DrawState();
  GetDrawTools(target, &st.copy);
  st.copy.pen.width = std::clamp(st.copy.pen.width, 0, int(kMaxPenWidthCode));
  int scale = PrintScaleFactor();
  double s = (scale ? 3.0 * scale : 3.0) + PenDrawnWidth(&st.copy.pen);
  // A line without length has no direction, and the division by L below would fail.
  if (x1 == x2 && y1 == y2) return;
  double dx = double(x2) - x1, dy = double(y2) - y1;
  double L = std::sqrt(dx * dx + dy * dy);
  // (ax, ay) is a step of length s along the line, and (ay, -ax) is the same step across it. For a
  // line from (0,0) to (100,0) with s = 4, the start head is (0,0), (4,-4), (4,4).
  std::int32_t ax = RoundToInt(s * dx / L), ay = RoundToInt(s * dy / L);
  IntPoint start{x1, y1}, end{x2, y2};
  IntPoint headA[4], headB[4];
  if (arrowStart) {
    headA[0] = {x1, y1};
    headA[1] = {x1 + ax + ay, y1 + ay - ax};
    headA[2] = {x1 + ax - ay, y1 + ay + ax};
    headA[3] = {x1, y1};
    // The line starts at the middle of the head's base, (4,0) in that example, so a thick pen does
    // not blunt the tip.
    MidpointInt(&headA[1], &headA[2], &start);
  }
  if (arrowEnd) {
    headB[0] = {x2, y2};
    headB[1] = {x2 - ax - ay, y2 - ay + ax};
    headB[2] = {x2 - ax + ay, y2 - ay - ax};
    headB[3] = {x2, y2};
    MidpointInt(&headB[1], &headB[2], &end);
  }
  DrawLine(target, start.x, start.y, end.x, end.y);
  if (!arrowStart && !arrowEnd) return;
  // The heads are filled in the line's colour. Pen and brush must be in the window before
  // DrawStyledPolygon runs, because it reads the tools from there into the shared copy again.
  FwPen solid{1, 2, 0, st.copy.pen.color};
  SetPen(target, &solid);
  ApplyBrushStyle(target, BrushStyle{2, st.copy.pen.color, 0xFFFFFF, 0});
  if (arrowStart) DrawStyledPolygon(target, headA, 4);
  if (arrowEnd) DrawStyledPolygon(target, headB, 4);
}

}  // namespace cv
