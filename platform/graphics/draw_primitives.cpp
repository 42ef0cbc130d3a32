// The drawing primitives: lines, polylines, polygons, rectangles, ellipses, arcs, pies and
// rounded rectangles, filled with the brush and outlined with the pen, in the raster
// operation in force.
#include <algorithm>
#include <vector>
#include <climits>
#include <cmath>

#include "platform/graphics/graphics_internal.h"
#include "platform/graphics/pie_shapes.h"

namespace cv {

namespace {

// The framework's own dashes for pattern numbers that no line style program draws, in pen
// widths: on, off, on, off.
constexpr double kDashes[8][4] = {
    {1, 1, 1, 1}, {2, 2, 2, 2}, {4, 2, 4, 2}, {6, 3, 6, 3},
    {8, 4, 8, 4}, {1, 2, 1, 2}, {8, 3, 2, 3}, {12, 4, 12, 4},
};

// Patterns 0 and 1 leave no outline; 2 is a solid line and anything above it is dashed in
// SetStrokeStyle.
bool PenDraws(const FwPen &pen) { return pen.pattern != 1 && pen.pattern != 0; }
bool BrushFills(const FwBrush &brush) { return brush.pattern != 1 && brush.pattern != 0; }

// Zero and negative widths count as one pixel. StrokeOffset applies the same floor, so the line
// width and the half-pixel shift stay in step.
double PenPixels(const FwPen &pen) { return pen.width < 1 ? 1.0 : double(pen.width); }

// Sets width, dashes, cap and join on whatever context s->cr holds at the moment; PaintPath relies
// on this when it puts a mask context in its place.
void SetStrokeStyle(DrawSurface *s) {
  const FwPen &pen = s->tools.pen;
  double w = PenPixels(pen);
  Cairo().cairo_set_line_width(s->cr, w);
  // A thin line defaults to square caps so that its end pixels are covered: from x 0 to 3 it is
  // built from 0.5 to 3.5, and the caps stretch it to 0 to 4, four whole pixels. The pen's style
  // bits override this default.
  cairo_line_cap_t cap = w <= 1 ? CAIRO_LINE_CAP_SQUARE : CAIRO_LINE_CAP_ROUND;
  switch (pen.style & kFwCapMask) {
    case kFwCapRound: cap = CAIRO_LINE_CAP_ROUND; break;
    case kFwCapSquare: cap = CAIRO_LINE_CAP_SQUARE; break;
    case kFwCapFlat: cap = CAIRO_LINE_CAP_BUTT; break;
    default: break;
  }
  cairo_line_join_t join = w <= 1 ? CAIRO_LINE_JOIN_MITER : CAIRO_LINE_JOIN_ROUND;
  switch (pen.style & kFwJoinMask) {
    case kFwJoinRound: join = CAIRO_LINE_JOIN_ROUND; break;
    case kFwJoinBevel: join = CAIRO_LINE_JOIN_BEVEL; break;
    case kFwJoinMiter: join = CAIRO_LINE_JOIN_MITER; break;
    default: break;
  }
  if (pen.pattern > 2) {
    // Pattern 3 takes the first row, 10 the last, and 11 starts over. Lengths grow with the pen:
    // pattern 5 at width 3 gives 12 on, 6 off.
    const double *d = kDashes[(pen.pattern - 3) % 8];
    double dashes[4] = {d[0] * w, d[1] * w, d[2] * w, d[3] * w};
    Cairo().cairo_set_dash(s->cr, dashes, 4, 0);
    // Dashes take flat caps whatever the pen asks for. Round or square caps add half a width at
    // both ends of a dash, which would close the one-width gaps of the first row.
    cap = CAIRO_LINE_CAP_BUTT;
  } else {
    Cairo().cairo_set_dash(s->cr, nullptr, 0, 0);
  }
  Cairo().cairo_set_line_cap(s->cr, cap);
  Cairo().cairo_set_line_join(s->cr, join);
}

// An odd pen width runs through pixel centres.
double StrokeOffset(const FwPen &pen) {
  // A width of 1 at x 10 is stroked around 10.5 and covers 10 to 11; a width of 2 is stroked
  // around 10 and covers 9 to 11. Both have their edges on pixel boundaries.
  int w = pen.width < 1 ? 1 : pen.width;
  return (w & 1) ? 0.5 : 0.0;
}

// Size of a brush pattern's tile, shared by all surfaces and read each time a pattern is made, so
// a change affects later fills only.
double g_patternScale = 1.0;

// Makes a repeating 8 by 8 tile, one byte a row with the high bit leftmost: 0x80 sets only the
// left pixel. Set bits take the fore colour; clear bits take the back colour or stay transparent.
// With invert the roles swap, which lets a caller paint just the clear bits in a colour of their
// own. The caller owns the returned pattern and must destroy it.
cairo_pattern_t *MakeBitsPattern(const std::uint8_t bits[8], std::uint32_t fore,
                                 std::uint32_t back, bool withBack, bool invert) {
  cairo_surface_t *tile = Cairo().cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 8, 8);
  Cairo().cairo_surface_flush(tile);
  unsigned char *data = Cairo().cairo_image_surface_get_data(tile);
  int stride = Cairo().cairo_image_surface_get_stride(tile);
  for (int y = 0; y < 8; ++y) {
    auto *row = reinterpret_cast<std::uint32_t *>(data + y * stride);
    for (int x = 0; x < 8; ++x) {
      bool on = ((bits[y] >> (7 - x)) & 1) != 0;
      if (invert) on = !on;
      if (on)
        row[x] = 0xFF000000u | (fore & 0xFFFFFF);
      else
        row[x] = withBack ? (0xFF000000u | (back & 0xFFFFFF)) : 0;
    }
  }
  // The pixels were written behind Cairo's back, so it has to be told before the tile is used as a
  // source.
  Cairo().cairo_surface_mark_dirty(tile);
  cairo_pattern_t *pattern = Cairo().cairo_pattern_create_for_surface(tile);
  // The pattern holds its own reference, so the tile lives until the pattern goes.
  Cairo().cairo_surface_destroy(tile);
  Cairo().cairo_pattern_set_extend(pattern, CAIRO_EXTEND_REPEAT);
  Cairo().cairo_pattern_set_filter(pattern, CAIRO_FILTER_NEAREST);
  if (g_patternScale != 1.0) {
    cairo_matrix_t m;
    // A pattern matrix maps drawing coordinates to tile coordinates, hence the inverse: at a scale
    // of 2, 16 units of drawing span the 8 pixels of the tile.
    Cairo().cairo_matrix_init_scale(&m, 1.0 / g_patternScale, 1.0 / g_patternScale);
    Cairo().cairo_pattern_set_matrix(pattern, &m);
  }
  return pattern;
}

// Either the surface's own background mode or the application-wide attribute is enough to leave
// the clear bits of a pattern unpainted.
bool FillTransparent(DrawSurface *s) {
  return s->tools.backMode == kBackTransparent || GetWinAttr(kFwApplication, kFwAttrFillTransparent);
}

// The result may be empty or even inverted when the clip lies off the surface; callers must test
// x1 >= x2 and y1 >= y2 before using it.
IntRect ClipBounds(DrawSurface *s) {
  IntRect r{0, 0, s->width, s->height};
  if (s->hasClip) {
    r.x1 = std::max(r.x1, s->clip.x1);
    r.y1 = std::max(r.y1, s->clip.y1);
    r.x2 = std::min(r.x2, s->clip.x2);
    r.y2 = std::min(r.y2, s->clip.y2);
  }
  return r;
}

}  // namespace

// Returns false when there is nothing to paint. An opaque pattern normally carries both colours in
// one source; forBackground asks for the clear bits alone. When a pattern meets an alpha below
// 255, this returns with a Cairo group open, and the caller must fill, pop the group and paint it
// with the alpha, as FillWithBrush does.
bool SetBrushSource(DrawSurface *s, bool forBackground) {
  const FwBrush &brush = s->tools.brush;
  if (!BrushFills(brush)) return false;
  std::uint8_t bits[8];
  if (brush.pattern == 2 || !GetBrushPatternBits(brush.pattern, bits)) {
    if (forBackground) return false;
    SetSourceColor(s, brush.color);
    return true;
  }
  bool transparent = FillTransparent(s);
  cairo_pattern_t *pattern;
  if (forBackground) {
    if (transparent) return false;
    pattern = MakeBitsPattern(bits, s->tools.backColor, 0, false, true);
  } else {
    pattern = MakeBitsPattern(bits, brush.color, s->tools.backColor, !transparent, false);
  }
  Cairo().cairo_set_source(s->cr, pattern);
  Cairo().cairo_pattern_destroy(pattern);
  if (s->alpha < 255) {
    // Opacity of a pattern fill goes through a group.
    cairo_pattern_t *src = Cairo().cairo_get_source(s->cr);
    // cairo_get_source only lends the pattern. The extra reference keeps it alive across the push
    // until the group's state has taken its own.
    Cairo().cairo_pattern_reference(src);
    Cairo().cairo_push_group(s->cr);
    Cairo().cairo_set_source(s->cr, src);
    Cairo().cairo_pattern_destroy(src);
  }
  return true;
}

// Fills the current path with the brush (and, for the software raster path, the caller
// paints the mask). Keeps the path.
static void FillWithBrush(DrawSurface *s) {
  if (!SetBrushSource(s, false)) return;
  // This test must match the conditions under which SetBrushSource opened a group. If they drift
  // apart, a group is left open or one is popped that was never pushed.
  if (s->alpha < 255 && s->tools.brush.pattern != 2 &&
      GetBrushPatternBits(s->tools.brush.pattern, nullptr)) {
    Cairo().cairo_fill_preserve(s->cr);
    Cairo().cairo_pop_group_to_source(s->cr);
    Cairo().cairo_paint_with_alpha(s->cr, s->alpha / 255.0);
    return;
  }
  Cairo().cairo_fill_preserve(s->cr);
}

// Draws one figure, fill first so that the outline lies on top. The builder may be called several
// times, on different contexts and with different offsets, so it must begin a new path each time
// and depend on its context argument alone. Any raster operation but a plain copy goes through
// masks on an image surface; the rest is drawn by Cairo directly.
void PaintPath(DrawSurface *s, PathBuilder build, const void *context, int paint) {
  const FwPen &pen = s->tools.pen;
  bool fill = (paint & kPaintFill) && BrushFills(s->tools.brush);
  bool stroke = (paint & kPaintStroke) && PenDraws(pen);
  if (!fill && !stroke) return;
  int rop = s->tools.rasterOp;
  if (rop == kRopNop) return;
  // Only an image has pixels to tell apart: elsewhere the contrasting mark is a plain copy.
  if (rop == kRopContrastPen && s->kind != kSurfaceImage) rop = kRopCopyPen;
  cairo_t *cr = s->cr;
  cairo_fill_rule_t rule =
      s->tools.fillMode == kFillWinding ? CAIRO_FILL_RULE_WINDING : CAIRO_FILL_RULE_EVEN_ODD;

  if (rop != kRopCopyPen && s->kind == kSurfaceImage) {
    // Software path: each part of the figure through an alpha mask.
    IntRect bounds = ClipBounds(s);
    if (bounds.x1 >= bounds.x2 || bounds.y1 >= bounds.y2) return;
    if (fill) {
      std::uint8_t bits[8];
      bool patterned = s->tools.brush.pattern != 2 &&
                       GetBrushPatternBits(s->tools.brush.pattern, bits);
      // ApplyRasterOp takes one colour for a mask, so a pattern needs two passes: the set bits in
      // the brush colour, then the clear bits in the back colour. A transparent background ends
      // the loop after the first.
      for (int pass = 0; pass < (patterned ? 2 : 1); ++pass) {
        if (pass == 1 && FillTransparent(s)) break;
        cairo_t *m = BeginMaskDraw(s, bounds);
        build(m, context, 0.0);
        Cairo().cairo_set_fill_rule(m, rule);
        if (patterned) {
          cairo_pattern_t *p = MakeBitsPattern(bits, 0, 0, false, pass == 1);
          Cairo().cairo_set_source(m, p);
          Cairo().cairo_pattern_destroy(p);
        } else {
          Cairo().cairo_set_source_rgba(m, 0, 0, 0, 1);
        }
        Cairo().cairo_fill(m);
        Cairo().cairo_destroy(m);
        ApplyRasterOp(s, rop, pass == 0 ? s->tools.brush.color : s->tools.backColor, bounds);
      }
    }
    if (stroke) {
      cairo_t *m = BeginMaskDraw(s, bounds);
      // SetStrokeStyle works on s->cr, so the mask context stands in for it during the call. The
      // second swap must follow, or the surface's own context would be the one destroyed below.
      std::swap(m, s->cr);
      SetStrokeStyle(s);
      std::swap(m, s->cr);
      build(m, context, StrokeOffset(pen));
      Cairo().cairo_set_source_rgba(m, 0, 0, 0, 1);
      Cairo().cairo_stroke(m);
      Cairo().cairo_destroy(m);
      ApplyRasterOp(s, rop, pen.color, bounds);
    }
    return;
  }

  // Keeps the operator, source, fill rule, dashes and line settings from leaking into later
  // drawing.
  Cairo().cairo_save(cr);
  if (rop != kRopCopyPen) {
    // Vector surfaces have no pixels to combine: inversions show as a difference.
    Cairo().cairo_set_operator(cr, CAIRO_OPERATOR_DIFFERENCE);
  }
  // One path serves both the fill and the outline: an outline runs through pixel centres,
  // and a fill of the same path half a pixel over covers the same pixels of integer edges.
  bool shared = fill && stroke && rop == kRopCopyPen;
  if (fill) {
    build(cr, context, shared ? StrokeOffset(pen) : 0.0);
    Cairo().cairo_set_fill_rule(cr, rule);
    if (rop != kRopCopyPen) {
      // White under the difference operator inverts what lies beneath: a channel of 0.2 becomes
      // 0.8. The brush's colour and pattern play no part here.
      Cairo().cairo_set_source_rgb(cr, 1, 1, 1);
      Cairo().cairo_fill(cr);
    } else {
      FillWithBrush(s);
      // The fill kept its path. Cairo does not save the path with the rest of the state, so
      // without this it would outlive the restore.
      if (!shared) Cairo().cairo_new_path(cr);
    }
  }
  if (stroke) {
    if (!shared) build(cr, context, StrokeOffset(pen));
    SetStrokeStyle(s);
    if (rop != kRopCopyPen)
      Cairo().cairo_set_source_rgb(cr, 1, 1, 1);
    else
      SetSourceColor(s, pen.color);
    Cairo().cairo_stroke(cr);
  }
  Cairo().cairo_restore(cr);
}

// ---- Path builders -------------------------------------------------------------------------------

namespace {

// Borrows the caller's points, which must stay valid until PaintPath returns. BuildPoints reads
// the first one untested, so count must be at least 1.
struct PointsPath {
  const IntPoint *points;
  int count;
  bool close;
};

void BuildPoints(cairo_t *cr, const void *context, double off) {
  const auto *p = static_cast<const PointsPath *>(context);
  Cairo().cairo_new_path(cr);
  Cairo().cairo_move_to(cr, p->points[0].x + off, p->points[0].y + off);
  for (int i = 1; i < p->count; ++i) Cairo().cairo_line_to(cr, p->points[i].x + off, p->points[i].y + off);
  if (p->close) Cairo().cairo_close_path(cr);
}

struct RingsPath {
  int rings;
  const int *counts;
  const IntPoint *points;
};

// All rings go into one path, so the fill rule decides what is a hole: under even-odd, a ring
// inside another is left open.
void BuildRings(cairo_t *cr, const void *context, double off) {
  const auto *r = static_cast<const RingsPath *>(context);
  Cairo().cairo_new_path(cr);
  const IntPoint *p = r->points;
  for (int i = 0; i < r->rings; ++i) {
    int n = r->counts[i];
    if (n > 0) {
      Cairo().cairo_move_to(cr, p[0].x + off, p[0].y + off);
      for (int k = 1; k < n; ++k) Cairo().cairo_line_to(cr, p[k].x + off, p[k].y + off);
      Cairo().cairo_close_path(cr);
    }
    // The rings' points lie end to end, and a ring with a zero or negative count takes up none:
    // counts of 3, 0 and 4 start the drawn rings at points 0 and 3.
    p += std::max(n, 0);
  }
}

// Rectangle-based shapes: the figure lies inside the rectangle; an outline runs half its
// width inside the edges, as the framework draws the outlines of closed figures.
struct ShapePath {
  // Must be normalised, since AddShape takes its width and height as x2 - x1 and y2 - y1.
  IntRect rect;
  int kind;  // 0 rectangle, 1 ellipse, 2 rounded rectangle, 3 arc, 4 pie
  double cornerW, cornerH;
  double a1, a2;  // arc angles (Cairo's: clockwise on the screen from +x)
};

void AddShape(cairo_t *cr, const ShapePath *sh, double off);

void BuildShape(cairo_t *cr, const void *context, double off) {
  Cairo().cairo_new_path(cr);
  AddShape(cr, static_cast<const ShapePath *>(context), off);
}

// Adds the figure to the current path, as a figure of its own.
void AddShape(cairo_t *cr, const ShapePath *sh, double off) {
  // Without a fresh sub-path, cairo_arc would draw a line to its start from the end of the
  // previous figure in a list.
  Cairo().cairo_new_sub_path(cr);
  double x1 = sh->rect.x1, y1 = sh->rect.y1, x2 = sh->rect.x2, y2 = sh->rect.y2;
  if (off > 0) {
    // Outline: pixel centres of the outermost row and column.
    x1 += off;
    y1 += off;
    // The far edges move inwards: 10 to 20 becomes 10.5 to 19.5, and a one-pixel outline then
    // covers exactly 10 to 20.
    x2 -= off;
    y2 -= off;
  }
  double w = x2 - x1, h = y2 - y1;
  switch (sh->kind) {
    case 0:
      Cairo().cairo_rectangle(cr, x1, y1, w, h);
      break;
    case 2: {
      // The corner sizes are full diameters, limited to the rectangle: a corner of 20 on a width
      // of 12 gets a radius of 6, not 10.
      double rx = std::min(sh->cornerW / 2, w / 2), ry = std::min(sh->cornerH / 2, h / 2);
      if (rx <= 0 || ry <= 0) {
        Cairo().cairo_rectangle(cr, x1, y1, w, h);
        break;
      }
      Cairo().cairo_save(cr);
      Cairo().cairo_translate(cr, x1, y1);
      Cairo().cairo_scale(cr, rx, ry);
      // Lengths are now in corner radii: a width of 100 with a radius of 10 gives W = 10, with arc
      // centres at 1 and 9. cairo_arc joins each arc to the one before, which makes the straight
      // sides.
      double W = w / rx, H = h / ry;
      Cairo().cairo_arc(cr, W - 1, 1, 1, -M_PI / 2, 0);
      Cairo().cairo_arc(cr, W - 1, H - 1, 1, 0, M_PI / 2);
      Cairo().cairo_arc(cr, 1, H - 1, 1, M_PI / 2, M_PI);
      Cairo().cairo_arc(cr, 1, 1, 1, M_PI, 3 * M_PI / 2);
      Cairo().cairo_close_path(cr);
      // Undoing the scale before the stroke keeps the pen's width even; the path already holds its
      // transformed points.
      Cairo().cairo_restore(cr);
      break;
    }
    default: {
      double cx = (x1 + x2) / 2, cy = (y1 + y2) / 2;
      double rx = w / 2, ry = h / 2;
      // A scale of 0 would put the context into an error state. A rectangle one pixel wide gets
      // there at an offset of 0.5, so it becomes a line between its corners.
      if (rx <= 0 || ry <= 0) {
        Cairo().cairo_move_to(cr, x1, y1);
        Cairo().cairo_line_to(cr, x2, y2);
        break;
      }
      Cairo().cairo_save(cr);
      Cairo().cairo_translate(cr, cx, cy);
      Cairo().cairo_scale(cr, rx, ry);
      if (sh->kind == 1) {
        Cairo().cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
        Cairo().cairo_close_path(cr);
      } else {
        // Starting at the centre makes the arc call add the first radius and the close add the
        // second. An arc has neither.
        if (sh->kind == 4) Cairo().cairo_move_to(cr, 0, 0);
        Cairo().cairo_arc_negative(cr, 0, 0, 1, sh->a1, sh->a2);
        if (sh->kind == 4) Cairo().cairo_close_path(cr);
      }
      Cairo().cairo_restore(cr);
      break;
    }
  }
}

IntRect Normalised(const IntRect &r) {
  IntRect n = r;
  if (n.x1 > n.x2) std::swap(n.x1, n.x2);
  if (n.y1 > n.y2) std::swap(n.y1, n.y2);
  return n;
}

// Angle (Cairo's sense) of the ray from the ellipse centre towards a point, on the unit
// circle the ellipse is scaled from.
double RayAngle(const IntRect &r, std::int32_t x, std::int32_t y) {
  // Widening to double before the sum avoids integer overflow, and the floor of 1 on the radii
  // avoids a division by zero for flat rectangles.
  double cx = (double(r.x1) + r.x2) / 2, cy = (double(r.y1) + r.y2) / 2;
  double rx = std::max(1.0, (double(r.x2) - r.x1) / 2), ry = std::max(1.0, (double(r.y2) - r.y1) / 2);
  return std::atan2((y - cy) / ry, (x - cx) / rx);
}

// Turns the two rays into angles for cairo_arc_negative, with a2 below a1. Rays to the right (0)
// and straight down (half pi) give an end of -1.5 pi: three quarters of a turn over the top. The
// other way round, half pi to 0 stays a quarter.
ShapePath ArcShape(const IntRect *rect, std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2,
                   int kind) {
  ShapePath sh{Normalised(*rect), kind, 0, 0, 0, 0};
  sh.a1 = RayAngle(sh.rect, x1, y1);
  sh.a2 = RayAngle(sh.rect, x2, y2);
  // Counter-clockwise on the screen is decreasing Cairo angle; equal rays make a full turn.
  if (sh.a2 >= sh.a1) sh.a2 -= 2 * M_PI;
  return sh;
}

void DrawArcShape(FwObject target, const IntRect *rect, std::int32_t x1, std::int32_t y1,
                  std::int32_t x2, std::int32_t y2, int kind, const char *op) {
  DrawSurface *s = FindDrawSurface(target);
  if (!s || !rect) return;
  // The recording gets the rectangle as the caller gave it, before its corners are put in order.
  RecordCall(s, op, {rect->x1, rect->y1, rect->x2, rect->y2, x1, y1, x2, y2});
  const ShapePath sh = ArcShape(rect, x1, y1, x2, y2, kind);
  PaintPath(s, BuildShape, &sh, kind == 4 ? kPaintBoth : kPaintStroke);
}

struct ShapeList {
  std::vector<ShapePath> shapes;
};

// One path for all the figures means one fill and one outline, so a raster operation or an opacity
// is applied once where figures meet.
void BuildShapeList(cairo_t *cr, const void *context, double off) {
  Cairo().cairo_new_path(cr);
  for (const ShapePath &sh : static_cast<const ShapeList *>(context)->shapes) AddShape(cr, &sh, off);
}

}  // namespace

void DrawLine(FwObject target, std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2) {
  DrawSurface *s = FindDrawSurface(target);
  if (!s) return;
  RecordCall(s, "DrawLine", {x1, y1, x2, y2});
  IntPoint pts[2] = {{x1, y1}, {x2, y2}};
  PointsPath p{pts, 2, false};
  PaintPath(s, BuildPoints, &p, kPaintStroke);
}

void DrawPolyline(FwObject target, const IntPoint *points, int count) {
  DrawSurface *s = FindDrawSurface(target);
  if (!s || !points || count < 1) return;
  RecordCall(s, "DrawPolyline", {count}, points, count);
  // A single point is recorded but draws nothing.
  if (count < 2) return;
  PointsPath p{points, count, false};
  PaintPath(s, BuildPoints, &p, kPaintStroke);
}

void DrawPolygon(FwObject target, const IntPoint *points, int count) {
  DrawSurface *s = FindDrawSurface(target);
  if (!s || !points || count < 1) return;
  RecordCall(s, "DrawPolygon", {count}, points, count);
  if (count < 2) return;
  PointsPath p{points, count, true};
  PaintPath(s, BuildPoints, &p, kPaintBoth);
}

// lastRing is an index, not a count: 0 means one ring. ringCounts must hold lastRing + 1 entries
// and points their sum.
void DrawPolyPolygon(FwObject target, int lastRing, const int *ringCounts, const IntPoint *points) {
  DrawSurface *s = FindDrawSurface(target);
  if (!s || !ringCounts || !points || lastRing < 0) return;
  if (s->recording) {
    FwDrawCall dummy;
    int total = 0;
    std::vector<std::int32_t> args{lastRing};
    for (int i = 0; i <= lastRing; ++i) {
      args.push_back(ringCounts[i]);
      total += std::max(ringCounts[i], 0);
    }
    RecordCall(s, "DrawPolyPolygon", {}, points, total);
    // The ring counts vary in number, so they are put in front of the arguments of the call just
    // recorded: two rings of 4 and 3 points give 1, 4, 3 along with 7 points.
    auto &rec = s->record.back().args;
    rec.insert(rec.begin(), args.begin(), args.end());
  }
  RingsPath r{lastRing + 1, ringCounts, points};
  PaintPath(s, BuildRings, &r, kPaintBoth);
}

void DrawIntRect(FwObject target, const IntRect *rect) {
  DrawSurface *s = FindDrawSurface(target);
  if (!s || !rect) return;
  RecordCall(s, "DrawRect", {rect->x1, rect->y1, rect->x2, rect->y2});
  ShapePath sh{Normalised(*rect), 0, 0, 0, 0, 0};
  PaintPath(s, BuildShape, &sh, kPaintBoth);
}

void DrawEllipse(FwObject target, const IntRect *rect) {
  DrawSurface *s = FindDrawSurface(target);
  if (!s || !rect) return;
  RecordCall(s, "DrawEllipse", {rect->x1, rect->y1, rect->x2, rect->y2});
  ShapePath sh{Normalised(*rect), 1, 0, 0, 0, 0};
  PaintPath(s, BuildShape, &sh, kPaintBoth);
}

// A corner size of zero or less gives a plain rectangle.
void DrawRoundRect(FwObject target, const IntRect *rect, int cornerWidth, int cornerHeight) {
  DrawSurface *s = FindDrawSurface(target);
  if (!s || !rect) return;
  RecordCall(s, "DrawRoundRect", {rect->x1, rect->y1, rect->x2, rect->y2, cornerWidth, cornerHeight});
  ShapePath sh{Normalised(*rect), 2, double(cornerWidth), double(cornerHeight), 0, 0};
  PaintPath(s, BuildShape, &sh, kPaintBoth);
}

void DrawArc(FwObject target, const IntRect *rect, std::int32_t x1, std::int32_t y1,
             std::int32_t x2, std::int32_t y2) {
  DrawArcShape(target, rect, x1, y1, x2, y2, 3, "DrawArc");
}

void DrawPie(FwObject target, const IntRect *rect, std::int32_t x1, std::int32_t y1,
             std::int32_t x2, std::int32_t y2) {
  DrawArcShape(target, rect, x1, y1, x2, y2, 4, "DrawPie");
}

void DrawPieShapes(FwObject target, const FwPieShape *shapes, int count) {
  DrawSurface *s = FindDrawSurface(target);
  if (!s || !shapes || count < 1) return;
  if (s->recording) {
    // A recording keeps the figures one by one, as a player knows them.
    for (int i = 0; i < count; ++i) {
      const FwPieShape &f = shapes[i];
      if (f.ellipse) DrawEllipse(target, &f.rect);
      else DrawPie(target, &f.rect, f.x1, f.y1, f.x2, f.y2);
    }
    // DrawEllipse and DrawPie have painted as well as recorded the figures, so going on would draw
    // them twice.
    return;
  }
  ShapeList list;
  list.shapes.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    const FwPieShape &f = shapes[i];
    if (f.ellipse) list.shapes.push_back(ShapePath{Normalised(f.rect), 1, 0, 0, 0, 0});
    else list.shapes.push_back(ArcShape(&f.rect, f.x1, f.y1, f.x2, f.y2, 4));
  }
  PaintPath(s, BuildShapeList, &list, kPaintBoth);
}

// ---- Framework rectangles -----------------------------------------------------------------------

bool IntersectRects(IntRect *out, const IntRect *a, const IntRect *b) {
  // Rectangles that only touch do not intersect: 0 to 10 and 10 to 20 give an empty span, false
  // and a zeroed result. Working in a local lets out be the same rectangle as a or b.
  IntRect r{std::max(a->x1, b->x1), std::max(a->y1, b->y1), std::min(a->x2, b->x2),
            std::min(a->y2, b->y2)};
  bool any = r.x1 < r.x2 && r.y1 < r.y2;
  *out = any ? r : IntRect{0, 0, 0, 0};
  return any;
}

IntRect MakeRect(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2) {
  // Coordinates are limited to the signed 16-bit range, so 40000 becomes 32767 instead of
  // wrapping.
  auto clamp16 = [](std::int32_t v) { return std::clamp(v, -32768, 32767); };
  return IntRect{clamp16(x1), clamp16(y1), clamp16(x2), clamp16(y2)};
}

// Returns the scale it replaces so that a caller can put it back afterwards. A factor of zero or
// less resets it to 1, which keeps the division in MakeBitsPattern valid.
double SetBrushPatternScale(double factor) {
  const double previous = g_patternScale;
  g_patternScale = factor > 0 ? factor : 1.0;
  return previous;
}

}  // namespace cv
