// Label geometry in display pixels. The visible part of an object is cut with the view's
// rectangle directly in pixels (Liang-Barsky for paths, Sutherland-Hodgman for rings): the
// label only needs where that part lies on screen, never the cut object itself. Curved
// labels go through the text-along-path layout of the drawing layer.
#include "windows/map/label_geometry.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "coordsys/display_transform.h"
#include "render/fonts.h"
#include "render/guide_path.h"
#include "render/text_output.h"

namespace cv {

namespace {

// Used by the bend test in LayDirected, which folds the difference of two glyph angles into 0 to
// pi.
constexpr double kLabelGeometryPi = 3.14159265358979323846;

// Puts the smaller coordinates in x1 and y1. The overlap and containment tests in
// CutLabelObjectToView compare sides in that order and would go wrong on a rectangle whose corners
// come out swapped.
DblRect NormalisedRect(const DblRect &r) {
  return DblRect{std::min(r.x1, r.x2), std::min(r.y1, r.y2), std::max(r.x1, r.x2),
                 std::max(r.y1, r.y2)};
}

// Liang-Barsky: the part of segment a-b inside view as parameters t0..t1; false when none.
bool ClipSegmentToView(DblPoint a, DblPoint b, const DblRect &view, double *t0, double *t1) {
  const double dx = b.x - a.x, dy = b.y - a.y;
  // One entry per side: left, right, top, bottom. At parameter t the point is inside a side while
  // p * t <= q. For a = (-10,5), b = (30,5) and a view of 0..20 by 0..10, the left side gives
  // -10/-40 = 0.25 and the right 30/40 = 0.75, so the part from x = 0 to x = 20 remains.
  const double p[4] = {-dx, dx, -dy, dy};
  const double q[4] = {a.x - view.x1, view.x2 - a.x, a.y - view.y1, view.y2 - a.y};
  *t0 = 0;
  *t1 = 1;
  for (int i = 0; i < 4; ++i) {
    // A segment parallel to this side never crosses it, and dividing by p would be a division by
    // zero. It is rejected only when it lies beyond the side; one lying exactly on the side (q is
    // 0) is kept.
    if (p[i] == 0) {
      if (q[i] < 0) return false;
      continue;
    }
    const double t = q[i] / p[i];
    // Negative p means the segment runs inward across this side, so the crossing can only raise
    // the start; positive p means it runs outward and can only lower the end.
    if (p[i] < 0) *t0 = std::max(*t0, t);
    else *t1 = std::min(*t1, t);
    if (*t0 > *t1) return false;
  }
  return true;
}

// The first visible piece of a path (two points or more).
std::vector<DblPoint> FirstVisiblePiece(const std::vector<DblPoint> &path, const DblRect &view) {
  std::vector<DblPoint> piece;
  for (std::size_t i = 1; i < path.size(); ++i) {
    const DblPoint a = path[i - 1], b = path[i];
    double t0 = 0, t1 = 1;
    if (!ClipSegmentToView(a, b, view, &t0, &t1)) {
      if (piece.size() >= 2) return piece;
      piece.clear();
      continue;
    }
    const DblPoint p{a.x + (b.x - a.x) * t0, a.y + (b.y - a.y) * t0};
    const DblPoint q{a.x + (b.x - a.x) * t1, a.y + (b.y - a.y) * t1};
    // A segment extends the piece when its visible start is the piece's last point; otherwise a
    // new piece begins there.
    if (piece.empty() || piece.back().x != p.x || piece.back().y != p.y) {
      if (piece.size() >= 2) return piece;   // the path left the view and came back
      piece.assign(1, p);
    }
    piece.push_back(q);
    // The end was cut off, so the path leaves the view here and the piece is complete. With a view
    // of 0..20 across, the path x = -10, 10, 30 at one height gives x = 0, 10, 20.
    if (t1 < 1 && piece.size() >= 2) return piece;
  }
  return piece.size() >= 2 ? piece : std::vector<DblPoint>{};
}

// Sutherland-Hodgman against one edge of the view.
template <typename Inside, typename Cross>
std::vector<DblPoint> ClipRingEdge(const std::vector<DblPoint> &ring, Inside inside, Cross cross) {
  std::vector<DblPoint> out;
  if (ring.empty()) return out;
  // Starting from the last point makes the closing edge the first one tested, so the ring need not
  // repeat its first point.
  DblPoint prev = ring.back();
  bool prevIn = inside(prev);
  for (const DblPoint &p : ring) {
    const bool in = inside(p);
    // The crossing goes in before the point itself, which keeps the ring in order. cross is called
    // only when the two ends lie on different sides, so the divisions in atX and atY never have a
    // zero divisor.
    if (in != prevIn) out.push_back(cross(prev, p));
    if (in) out.push_back(p);
    prev = p;
    prevIn = in;
  }
  return out;
}

// Each pass cuts the result of the one before. A ring wholly outside comes out empty. One that
// leaves the view and returns stays a single ring joined along the view's side; such joins enclose
// nothing and leave the area and moments right.
std::vector<DblPoint> ClipRingToView(std::vector<DblPoint> ring, const DblRect &v) {
  auto atX = [](DblPoint a, DblPoint b, double x) {
    return DblPoint{x, a.y + (b.y - a.y) * (x - a.x) / (b.x - a.x)};
  };
  auto atY = [](DblPoint a, DblPoint b, double y) {
    return DblPoint{a.x + (b.x - a.x) * (y - a.y) / (b.y - a.y), y};
  };
  ring = ClipRingEdge(ring, [&](DblPoint p) { return p.x >= v.x1; },
                      [&](DblPoint a, DblPoint b) { return atX(a, b, v.x1); });
  ring = ClipRingEdge(ring, [&](DblPoint p) { return p.x <= v.x2; },
                      [&](DblPoint a, DblPoint b) { return atX(a, b, v.x2); });
  ring = ClipRingEdge(ring, [&](DblPoint p) { return p.y >= v.y1; },
                      [&](DblPoint a, DblPoint b) { return atY(a, b, v.y1); });
  ring = ClipRingEdge(ring, [&](DblPoint p) { return p.y <= v.y2; },
                      [&](DblPoint a, DblPoint b) { return atY(a, b, v.y2); });
  return ring;
}

// Adds a ring's area and area moments (the area taken positive, whichever way it runs).
void AddRingMoments(const std::vector<DblPoint> &ring, double *area, double *mx, double *my) {
  // Shoelace sums: a is twice the signed area, cx and cy six times the signed moments. The square
  // (0,0) (2,0) (2,2) (0,2) gives a = 8 and cx = 24, so area 4 and moment 4, which puts its centre
  // at x = 1.
  double a = 0, cx = 0, cy = 0;
  for (std::size_t i = 0; i < ring.size(); ++i) {
    const DblPoint &p = ring[i], &q = ring[(i + 1) % ring.size()];
    const double cross = p.x * q.y - q.x * p.y;
    a += cross;
    cx += (p.x + q.x) * cross;
    cy += (p.y + q.y) * cross;
  }
  // An empty or flat ring adds nothing.
  if (a == 0) return;
  const double sign = a < 0 ? -1 : 1;
  *area += std::fabs(a) / 2;
  *mx += sign * cx / 6;
  *my += sign * cy / 6;
}

// Touching counts as crossing, whether an end lies on the other segment or the two overlap on one
// line.
bool SegmentsCross(DblPoint a, DblPoint b, DblPoint c, DblPoint d) {
  auto side = [](DblPoint p, DblPoint q, DblPoint r) {
    const double v = (q.x - p.x) * (r.y - p.y) - (q.y - p.y) * (r.x - p.x);
    return v > 0 ? 1 : v < 0 ? -1 : 0;
  };
  // Tests only the box around p-q, so it means "on the segment" only for a point already known to
  // lie on that line (side gave 0).
  auto within = [](DblPoint p, DblPoint q, DblPoint r) {
    return std::min(p.x, q.x) <= r.x && r.x <= std::max(p.x, q.x) && std::min(p.y, q.y) <= r.y &&
           r.y <= std::max(p.y, q.y);
  };
  const int d1 = side(c, d, a), d2 = side(c, d, b), d3 = side(a, b, c), d4 = side(a, b, d);
  if (d1 * d2 < 0 && d3 * d4 < 0) return true;
  return (d1 == 0 && within(c, d, a)) || (d2 == 0 && within(c, d, b)) ||
         (d3 == 0 && within(a, b, c)) || (d4 == 0 && within(a, b, d));
}

// Counts the ring's edges to the right of the point; an odd count means inside. The strict test on
// one end's y and not the other counts a node shared by two edges once, and skips level edges,
// which would divide by zero.
bool PointInRing(DblPoint p, const std::vector<DblPoint> &ring) {
  bool in = false;
  for (std::size_t i = 0, j = ring.size() - 1; i < ring.size(); j = i++) {
    const DblPoint &a = ring[i], &b = ring[j];
    if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x)
      in = !in;
  }
  return in;
}

}  // namespace

bool LabelPathOfObject(const ObjectRecord *o, const DisplayContext *ctx,
                       std::vector<DblPoint> *path) {
  path->clear();
  if (!o || !IsLinearObject(o->type)) return false;
  IntPoint *nodes = nullptr;
  int count = 0;
  if (!GetGuideLineNodes(o, &nodes, &count, 0)) return false;
  path->resize(static_cast<std::size_t>(count));
  IntPointsToDisplay(nodes, path->data(), ctx, count);
  // The node array is handed over by GetGuideLineNodes and released here once converted.
  std::free(nodes);
  // A path of a single point may be left behind on false, so callers go by the result and not by
  // whether path is empty.
  return path->size() >= 2;
}

// False covers several cases: the object misses the view, lies wholly inside it so that nothing is
// cut, is of a type not handled here, or leaves no usable part. In the first two, out is not
// touched.
bool CutLabelObjectToView(const ObjectRecord *o, const DisplayContext *ctx, const DblRect &view,
                          LabelViewCut *out) {
  if (!o) return false;
  DblRect box{};
  IntRectToDisplay(&o->mbr, &box, ctx);
  box = NormalisedRect(box);
  const bool meets = box.x1 <= view.x2 && view.x1 <= box.x2 && box.y1 <= view.y2 && view.y1 <= box.y2;
  const bool inside = box.x1 >= view.x1 && box.x2 <= view.x2 && box.y1 >= view.y1 && box.y2 <= view.y2;
  if (!meets || inside) return false;
  *out = LabelViewCut{};
  if (IsLinearObject(o->type)) {
    std::vector<DblPoint> path;
    if (!LabelPathOfObject(o, ctx, &path)) return false;
    out->path = FirstVisiblePiece(path, view);
    const std::size_t n = out->path.size();
    if (n < 2) return false;
    // The middle segment by node count, not by length: 5 points give points 1 and 2, 2 points give
    // 0 and 1.
    out->segment[0] = out->path[n / 2 - 1];
    out->segment[1] = out->path[n / 2];
    out->anchor = DblPoint{(out->segment[0].x + out->segment[1].x) / 2,
                           (out->segment[0].y + out->segment[1].y) / 2};
    out->haveSegment = true;
    return true;
  }
  double area = 0, mx = 0, my = 0;
  if (o->type == kObjRegion) {
    const void *block = GetObjectNodeBlock(o);
    for (int s = 0; s < GetObjectSectionCount(o); ++s) {
      const std::int32_t n = GetSectionNodeCount(o, block, s);
      // Fewer than three nodes enclose no area.
      if (n < 3) continue;
      std::vector<IntPoint> nodes(static_cast<std::size_t>(n));
      if (GetObjectNodes(o, s, 0, nodes.data(), n, nullptr, nullptr) <= 0) continue;
      std::vector<DblPoint> ring(nodes.size());
      IntPointsToDisplay(nodes.data(), ring.data(), ctx, n);
      AddRingMoments(ClipRingToView(std::move(ring), view), &area, &mx, &my);
    }
  } else if (o->type == kObjRect || o->type == kObjRoundrect || o->type == kObjEllipse) {
    // Rounded rectangles and ellipses are treated as their bounding box. Moments are area times
    // centre, so the division below serves these and regions alike: a cut of 0..10 by 0..4 has
    // area 40 and mx 200, anchor x 5.
    const DblRect cut{std::max(box.x1, view.x1), std::max(box.y1, view.y1),
                      std::min(box.x2, view.x2), std::min(box.y2, view.y2)};
    area = (cut.x2 - cut.x1) * (cut.y2 - cut.y1);
    mx = area * (cut.x1 + cut.x2) / 2;
    my = area * (cut.y1 + cut.y2) / 2;
  } else {
    return false;
  }
  // Written as a negation so that a NaN area is refused along with zero, before it is divided by.
  if (!(area > 0)) return false;
  out->anchor = DblPoint{mx / area, my / area};
  return true;
}

// The run owns its text object: laying again frees the former one, and this frees the last.
LabelPathRun::~LabelPathRun() { FreeObject(&text_); }

bool LabelPathRun::Lay(FwObject target, const std::vector<DblPoint> &pathIn,
                       const DisplayContext *ctx, const char *text, const FontStyle &font,
                       int position, int offset, int percentOver) {
  // The former result goes first, so a failed call leaves no old text to draw or outline to test.
  FreeObject(&text_);
  outline_.clear();
  if (pathIn.size() < 2 || !text || !*text) return false;
  // The text reads left to right: a path that runs mostly leftward is taken backwards.
  double right = 0, left = 0;
  for (std::size_t i = 1; i < pathIn.size(); ++i) {
    const double length = std::hypot(pathIn[i].x - pathIn[i - 1].x, pathIn[i].y - pathIn[i - 1].y);
    (pathIn[i - 1].x < pathIn[i].x ? right : left) += length;
  }
  // Vertical segments count as leftward and a tie also reverses. A path going 30 pixels right and
  // then 50 left is taken backwards.
  const bool reversed = !(right > left);
  // What counts is the part under the text: a line that runs one way overall may run the
  // other way there (a hairpin, an outline), and the text laid that way would stand upside
  // down. It is laid again along the path taken the other way.
  if (!LayDirected(target, pathIn, reversed, ctx, text, font, position, offset, percentOver)) return false;
  if (!ReadsLeftward()) return true;
  // The second attempt replaces the first and its result stands, even when it fails and leaves no
  // text.
  return LayDirected(target, pathIn, !reversed, ctx, text, font, position, offset, percentOver);
}

bool LabelPathRun::ReadsLeftward() const {
  if (!text_) return false;
  ObjectRecord *t = LockObject(text_);
  const GuidePathRecord *guide = GetGuidePathRecord(t);
  // Sums how far the glyphs carry the text to the right. Each counts for at least one pixel, so
  // glyphs without advance still have a say. One glyph of advance 10 at angle 0 and two at angle
  // pi give 10 - 20 = -10: leftward.
  double along = 0;
  if (guide)
    for (int i = 0; i < guide->glyphs.glyphCount; ++i)
      along += std::cos(double(guide->glyphs.glyphs[i].angle)) * std::max(1.0f, guide->glyphs.glyphs[i].advance);
  UnlockObject(text_);
  return along < 0;
}

bool LabelPathRun::LayDirected(FwObject target, const std::vector<DblPoint> &pathIn, bool reversed,
                               const DisplayContext *ctx, const char *text, const FontStyle &font,
                               int position, int offset, int percentOver) {
  FreeObject(&text_);
  outline_.clear();
  std::vector<DblPoint> path = pathIn;
  if (reversed) std::reverse(path.begin(), path.end());
  const int n = static_cast<int>(path.size());
  auto *nodes = static_cast<IntPoint *>(std::malloc(sizeof(IntPoint) * path.size()));
  auto *guide = static_cast<GuidePathRecord *>(std::calloc(1, sizeof(GuidePathRecord)));
  ObjectRecord *t = nullptr;
  // The text object is made only when both allocations succeeded. If t was set, the object is
  // locked and must be unlocked before it is freed.
  if (!nodes || !guide || !NewObject(&text_, &t, kObjText, 0) || !t) {
    std::free(nodes);
    std::free(guide);
    if (t) UnlockObject(text_);
    FreeObject(&text_);
    return false;
  }
  DisplayDblToWorldIntPoints(path.data(), nodes, ctx, n);
  guide->nodes = nodes;
  guide->nodeCount = n;
  guide->reversed = reversed ? 1 : 0;
  guide->overhang = static_cast<std::uint16_t>(std::clamp(percentOver, 1, 100));
  SetTextObjectString(t, text);
  TextTail &tail = t->u.text;
  tail.font = font;
  // The old bits are cleared before the new ones are added, since OR alone would mix two
  // positions. The position takes four bits from bit 9: position 5 becomes 5 << 9 = 2560.
  tail.textFlags &= ~static_cast<std::uint32_t>(kTextBits9to12 | kTextJustifyMask | kTextLabelLineMask |
                                                kTextStoredBox | kTextBit13);
  tail.textFlags |= kTextCurved | static_cast<std::uint32_t>((position & 15) << 9);
  tail.value278 = 2;
  tail.value274 = static_cast<std::uint16_t>(offset);
  tail.textBox = IntRect{nodes[0].x, nodes[0].y, nodes[0].x, nodes[0].y};
  // From here the guide and its nodes hang on the text object, so a failure below frees text_ and
  // not them.
  tail.curvedPath = guide;
  bool ok = LayoutGuidePathText(target, t, ctx, nullptr) != 0 && IsGuidePathLaidOut(t);
  const FwGlyphBlock &run = guide->glyphs;
  // Refuses a path that bends too sharply between neighbouring glyphs. The difference is folded to
  // the shorter way round: angles 3.1 and -3.1 differ by 6.2, yet the turn is only about 0.08.
  for (int i = 1; ok && i < run.glyphCount; ++i) {
    double turn = std::fabs(double(run.glyphs[i].angle) - run.glyphs[i - 1].angle);
    turn = std::fmod(turn, 2 * kLabelGeometryPi);
    if (turn > kLabelGeometryPi) turn = 2 * kLabelGeometryPi - turn;
    if (turn > kLabelPathMostBend) ok = false;
  }
  if (ok) {
    // Outline and bounds are copied out so they can be read without locking the object. Both are
    // filled only on success.
    outline_.reserve(static_cast<std::size_t>(run.outlineCount));
    for (int i = 0; i < run.outlineCount; ++i)
      outline_.push_back(DblPoint{double(run.outline[i].x), double(run.outline[i].y)});
    bounds_ = NormalisedRect(DblRect{double(run.bounds.x1), double(run.bounds.y1),
                                     double(run.bounds.x2), double(run.bounds.y2)});
  }
  UnlockObject(text_);
  if (!ok) FreeObject(&text_);
  return ok;
}

void LabelPathRun::Draw(FwObject target, const FontStyle &font) const {
  if (!text_) return;
  ObjectRecord *t = LockObject(text_);
  const GuidePathRecord *guide = GetGuidePathRecord(t);
  if (guide) {
    // A copy, because SelectFontStyle takes a pointer it may write through and font is const. The
    // glyphs are drawn as Lay placed them; nothing is laid out again.
    FontStyle f = font;
    SelectFontStyle(target, &f);
    FwTextEffects effects;
    BuildTextEffects(&effects, target, &f);
    DrawGlyphPath(target, &guide->glyphs, &effects, GetDrawAlpha(target));
  }
  UnlockObject(text_);
}

bool LabelOutlinesMeet(const std::vector<DblPoint> &a, const std::vector<DblPoint> &b) {
  // An outline left empty by a failed Lay meets nothing.
  if (a.size() < 3 || b.size() < 3) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    for (std::size_t j = 0; j < b.size(); ++j)
      if (SegmentsCross(a[i], a[(i + 1) % a.size()], b[j], b[(j + 1) % b.size()])) return true;
  // With no edges crossing, the outlines are either apart or one lies wholly within the other, so
  // one point of each settles it.
  return PointInRing(a[0], b) || PointInRing(b[0], a);
}

}  // namespace cv
