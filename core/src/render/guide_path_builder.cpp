// GuidePathBuilder: the point list a text's characters are laid along. It measures the
// guide line, finds where the text starts from its anchor and justification (pulled back
// when the text would run too far past the end), cuts the line there, moves it sideways by
// the text's vertical offset (corners joined where the moved segments cross), and hands out
// the points with running lengths and directions.
#include <cmath>

#include "coordsys/display_transform.h"
#include "render/guide_path.h"

namespace cv {

namespace {
// IndexAtDistance returns this when no node lies beyond the asked distance. It differs from -1,
// which stands for a negative distance, and PointAtDistance maps it to the last node.
constexpr int kNoIndex = 0x7FFFFFFF;

// The tolerance scales with the larger value, so at 1000 a difference of about 1e-11 still
// matches. Near zero it all but vanishes: 0 and 1e-20 count as different.
bool NearlyEqual14(double a, double b) {
  if (a == b) return true;
  double scale = std::max(std::fabs(a), std::fabs(b));
  return std::fabs(a - b) <= scale * 1e-14;
}

// Crossing of segments p1-p2 and p3-p4; false when parallel or apart.
bool IntersectSegments(double x1, double y1, double x2, double y2, double x3, double y3, double x4,
                       double y4, double *x, double *y) {
  double d = (x2 - x1) * (y4 - y3) - (y2 - y1) * (x4 - x3);
  if (d == 0) return false;
  double t = ((x3 - x1) * (y4 - y3) - (y3 - y1) * (x4 - x3)) / d;
  double u = ((x3 - x1) * (y2 - y1) - (y3 - y1) * (x2 - x1)) / d;
  if (t < 0 || t > 1 || u < 0 || u > 1) return false;
  *x = x1 + t * (x2 - x1);
  *y = y1 + t * (y2 - y1);
  return true;
}
}  // namespace

GuidePathBuilder::GuidePathBuilder() = default;

GuidePathBuilder::~GuidePathBuilder() {
  ClearSegments();
  ClearMoved();
}

void GuidePathBuilder::ClearSegments() {
  for (PathSegment *s : segments_) delete s;
  segments_.clear();
}
void GuidePathBuilder::ClearMoved() {
  for (ParallelSegment *s : moved_) delete s;
  moved_.clear();
}

double GuidePathBuilder::SegmentLength(double x1, double y1, double x2, double y2) {
  return std::hypot(x2 - x1, y2 - y1);
}

// Each node stores its distance from the first along the line: (0,0), (3,4), (3,10) get 0, 5 and
// 11. A null or empty list leaves the previous path in place. The anchor has to be set after this,
// since SetAnchorPoint looks its node up among these.
void GuidePathBuilder::BuildFromPoints(int count, const DblPoint *p) {
  if (count < 1 || !p) return;
  ClearSegments();
  double run = 0;
  for (int i = 0; i < count; ++i) {
    auto *s = new PathSegment;
    s->x = p[i].x;
    s->y = p[i].y;
    if (i > 0) run += SegmentLength(p[i - 1].x, p[i - 1].y, p[i].x, p[i].y);
    s->length = run;
    segments_.push_back(s);
  }
  total_ = run;
}

void GuidePathBuilder::BuildFromNodes(int count, const IntPoint *nodes, const DisplayContext *ctx,
                                      const DisplayContext *second) {
  if (count < 1 || !nodes) return;
  std::vector<DblPoint> p(static_cast<std::size_t>(count));
  IntPointsToDisplay(nodes, p.data(), ctx, count);
  if (second) DisplayToWorldPointsF(p.data(), p.data(), second, count);
  BuildFromPoints(count, p.data());
}

int GuidePathBuilder::FindNode(double x, double y) {
  for (std::size_t i = 0; i < segments_.size(); ++i)
    if (NearlyEqual14(segments_[i]->x, x) && NearlyEqual14(segments_[i]->y, y)) return static_cast<int>(i);
  return -1;
}

void GuidePathBuilder::SetAnchorPoint(const DblPoint &anchor, const DblPoint &node) {
  if (!(total_ > 0)) return;
  int i = FindNode(node.x, node.y);
  if (i < 0) return;
  anchorNode_ = static_cast<std::uint32_t>(i);
  anchorX_ = anchor.x;
  anchorY_ = anchor.y;
  anchorSet_ = 1;
  // The straight stretch from node to anchor is added to the node's running length. That is a
  // distance along the path provided the anchor lies on the segment that starts at this node.
  anchorDistance_ = segments_[static_cast<std::size_t>(i)]->length +
                    SegmentLength(node.x, node.y, anchor.x, anchor.y);
}

void GuidePathBuilder::SetAnchor(const IntPoint *anchor, const IntPoint *node, const DisplayContext *ctx,
                                 const DisplayContext *second) {
  if (!(total_ > 0)) return;
  DblPoint a, n;
  IntPointsToDisplay(anchor, &a, ctx, 1);
  IntPointsToDisplay(node, &n, ctx, 1);
  // Anchor and node go through the same conversions as the nodes in BuildFromNodes; otherwise
  // FindNode would not match the node within its tight tolerance.
  if (second) {
    DisplayToWorldPointsF(&a, &a, second, 1);
    DisplayToWorldPointsF(&n, &n, second, 1);
  }
  SetAnchorPoint(a, n);
}

// Finds the node that ends the segment holding d. With running lengths 0, 5 and 11, d = 0 gives 1,
// d = 5 gives 2 and d = 11 gives kNoIndex, because the comparison is strict.
int GuidePathBuilder::IndexAtDistance(double d) {
  if (d < 0) {
    error_ = -1;
    return -1;
  }
  for (std::size_t i = 0; i < segments_.size(); ++i)
    if (segments_[i]->length > d) return static_cast<int>(i);
  return kNoIndex;
}

bool GuidePathBuilder::PointAtDistance(double d, int index, double *x, double *y) {
  if (segments_.empty()) {
    error_ = -1;
    return false;
  }
  if (total_ == 0) {
    if (d != 0) {
      error_ = -1;
      return false;
    }
    *x = segments_[0]->x;
    *y = segments_[0]->y;
    return true;
  }
  if (index == 0) {
    *x = segments_[0]->x;
    *y = segments_[0]->y;
    return true;
  }
  if (index == kNoIndex) {
    *x = segments_.back()->x;
    *y = segments_.back()->y;
    return true;
  }
  if (index == -1) index = 1;
  if (index < 1 || index >= static_cast<int>(segments_.size())) {
    error_ = -1;
    return false;
  }
  const PathSegment *a = segments_[static_cast<std::size_t>(index - 1)];
  const PathSegment *b = segments_[static_cast<std::size_t>(index)];
  double span = b->length - a->length;
  double t = span > 0 ? (d - a->length) / span : 0;
  *x = a->x + (b->x - a->x) * t;
  *y = a->y + (b->y - a->y) * t;
  return true;
}

void GuidePathBuilder::StartPosition(double L, std::uint32_t justification, double *sOut, int *iOut,
                                     double *x, double *y) {
  double s = 0;
  int i = -2;   // no index
  // The code decides which part of the text sits on the anchor: 0 its end, 1 its middle, 2 its
  // start. Without an anchor, 0 starts at the beginning of the path, 1 centres the text, and 2
  // sets reversed_ so that GetPathPoints reads the points from the far end.
  switch (justification) {
    case 0:
      if (anchorSet_) {
        s = anchorDistance_ - L;
        i = IndexAtDistance(s);
      } else {
        s = 0;
        i = 1;
      }
      reversed_ = 0;
      break;
    case 1:
      s = anchorSet_ ? anchorDistance_ - L / 2 : (total_ - L) / 2;
      i = IndexAtDistance(s);
      reversed_ = 0;
      break;
    case 2:
      if (anchorSet_) {
        s = anchorDistance_;
        i = static_cast<int>(anchorNode_) + 1;
      } else {
        s = 0;
        i = 1;
        reversed_ = 1;
      }
      break;
    default:
      break;
  }
  // Keeps at least ratio_ text lengths of path after the start. With total 100, L 80 and ratio
  // 0.5, a start at 70 leaves 30/80 = 0.375, so it moves back to 100 - 40 = 60.
  if (L > 0 && (total_ - s) / L < ratio_) {
    s = total_ - L * ratio_;
    i = IndexAtDistance(s);
  }
  int count = static_cast<int>(segments_.size());
  bool valid = s >= 0 && ((i >= 0 && i < count) || i == kNoIndex);
  if (valid && PointAtDistance(s, i, x, y)) {
    if (i == kNoIndex) i = count - 1;
  } else {
    i = 1;
    *x = segments_[0]->x;
    *y = segments_[0]->y;
  }
  *sOut = s;
  *iOut = i;
}

void GuidePathBuilder::AddPathPoint(double x, double y) { points_.push_back(OutPoint{x, y, 0, 0}); }

void GuidePathBuilder::OffsetSegment(double px, double py, double qx, double qy, double offset,
                                     ParallelSegment *out) {
  out->x1 = px;
  out->y1 = py;
  out->x2 = qx;
  out->y2 = qy;
  if (offset == 0) return;
  double dx = qx - px, dy = qy - py;
  double len = std::hypot(dx, dy);
  if (len == 0) return;
  // A positive offset moves along (dy, -dx): a segment running from (0,0) to (10,0) with offset 2
  // lands at y = -2.
  double nx = offset > 0 ? dy : -dy, ny = offset > 0 ? -dx : dx;
  double m = std::fabs(offset) / len;
  out->x1 += nx * m;
  out->y1 += ny * m;
  out->x2 += nx * m;
  out->y2 += ny * m;
}

// For the path (0,0), (10,0), (10,10), offset -2 makes the moved segments cross at (8,2), giving
// (0,2), (8,2), (8,10). Offset 2 moves them apart, so both ends (10,-2) and (12,0) are kept and a
// short straight piece bridges the corner.
void GuidePathBuilder::JoinParallelSegments() {
  if (moved_.empty()) return;
  if (moved_.size() == 1) {
    AddPathPoint(moved_[0]->x1, moved_[0]->y1);
    AddPathPoint(moved_[0]->x2, moved_[0]->y2);
    return;
  }
  double bx = moved_[0]->x1, by = moved_[0]->y1, ex = moved_[0]->x2, ey = moved_[0]->y2;
  double cx1 = bx, cy1 = by;   // the current segment's own ends, for the crossing test
  bool crossed = false;
  const ParallelSegment *n = nullptr;
  for (std::size_t k = 1; k < moved_.size(); ++k) {
    n = moved_[k];
    AddPathPoint(bx, by);
    double x, y;
    // The test uses the segment's full moved start, not the point where the previous join trimmed
    // it.
    crossed = IntersectSegments(cx1, cy1, ex, ey, n->x1, n->y1, n->x2, n->y2, &x, &y);
    if (crossed) {
      AddPathPoint(x, y);
      bx = x;
      by = y;
    } else {
      AddPathPoint(ex, ey);
      bx = n->x1;
      by = n->y1;
    }
    cx1 = n->x1;
    cy1 = n->y1;
    ex = n->x2;
    ey = n->y2;
  }
  if (crossed) {
    AddPathPoint(ex, ey);
  } else {
    AddPathPoint(n->x1, n->y1);
    AddPathPoint(n->x2, n->y2);
  }
}

int GuidePathBuilder::BuildOffsetPath(double L, std::uint32_t justification, double offset) {
  justification_ = justification;
  double s, px, py;
  int i;
  StartPosition(L, justification, &s, &i, &px, &py);
  if (offset != 0) ClearMoved();
  points_.clear();
  // i is the end node of the segment holding the start, so the first piece runs from the start
  // point to that node and the following ones from node to node.
  for (std::size_t k = static_cast<std::size_t>(i < 0 ? 1 : i); k < segments_.size(); ++k) {
    const PathSegment *node = segments_[k];
    if (offset == 0) {
      AddPathPoint(px, py);
    } else {
      auto *m = new ParallelSegment;
      OffsetSegment(px, py, node->x, node->y, offset, m);
      moved_.push_back(m);
    }
    px = node->x;
    py = node->y;
  }
  if (offset == 0)
    AddPathPoint(px, py);
  else
    JoinParallelSegments();
  return static_cast<int>(points_.size());
}

int GuidePathBuilder::Layout(double L, std::uint32_t justification, double offset, double percent) {
  error_ = 0;
  if (!(total_ > 0) || !(L > 0)) {
    error_ = -1;
    return 0;
  }
  // With a path of 100 and a text of 200 the path covers 50 percent, so asking for 60 fails with
  // -2. Passing this test also keeps the pulled-back start in StartPosition from going negative,
  // rounding aside.
  if (percent > total_ / L * 100.0) {
    error_ = -2;
    return 0;
  }
  ratio_ = percent / 100.0;
  return BuildOffsetPath(L, justification, offset);
}

bool GuidePathBuilder::GetPathPoints(PathPointRecord *out, int n, std::uint8_t *reversed) {
  if (!out || n < 1 || n > static_cast<int>(points_.size())) return false;
  double run = 0;
  for (int k = 0; k < n; ++k) {
    // Lengths and angles are computed after the order is chosen, so reversed points get directions
    // for the reversed travel. Each angle is that of the piece leading to the point; the first
    // point has 0.
    std::size_t src = reversed_ ? points_.size() - 1 - static_cast<std::size_t>(k) : static_cast<std::size_t>(k);
    const OutPoint &p = points_[src];
    if (k == 0) {
      out[k] = PathPointRecord{p.x, p.y, 0, 0};
      continue;
    }
    const PathPointRecord &prev = out[k - 1];
    run += SegmentLength(prev.x, prev.y, p.x, p.y);
    out[k] = PathPointRecord{p.x, p.y, run, std::atan2(p.y - prev.y, p.x - prev.x)};
  }
  if (reversed) *reversed = reversed_;
  return true;
}

}  // namespace cv
