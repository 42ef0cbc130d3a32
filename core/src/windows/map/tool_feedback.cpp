// Outlines drawn with an XOR pen over a map's bitmap: drawing one twice gives the pixels
// back, so a tool erases its feedback by drawing it again before every change.
#include "windows/map/tool_feedback.h"

#include <cmath>

#include "coordsys/display_transform.h"
#include "objects/object_record.h"
#include "platform/graphics/graphics.h"
#include "windows/registry/window_registry.h"

namespace cv {

namespace {

constexpr std::uint32_t kOutlineGrey = 0x808080;
constexpr int kPointHalf = 4;   // the square drawn round a point


}  // namespace

IntPoint WorldToToolPixel(const IntPoint &world, const DisplayContext *ctx) {
  const DblPoint w{static_cast<double>(world.x), static_cast<double>(world.y)};
  DblPoint d{};
  WorldToDisplayPointsF(&w, &d, ctx, 1);
  auto clamp = [](double v) {
    if (!std::isfinite(v)) return 0;
    return static_cast<int>(std::lround(std::fmax(-30000.0, std::fmin(30000.0, v))));
  };
  return IntPoint{clamp(d.x), clamp(d.y)};
}

void ToolOutline::Add(const ObjectRecord *o, const DisplayContext *ctx) {
  if (!o || !ctx) return;
  auto box = [&](const IntRect &r) {
    Ring ring;
    ring.closed = true;
    for (IntPoint c : {IntPoint{r.x1, r.y1}, IntPoint{r.x2, r.y1}, IntPoint{r.x2, r.y2}, IntPoint{r.x1, r.y2}})
      ring.points.push_back(WorldToToolPixel(c, ctx));
    rings.push_back(std::move(ring));
  };
  switch (o->type) {
    case kObjPoint: {
      const IntPoint p = WorldToToolPixel(IntPoint{o->u.point.x, o->u.point.y}, ctx);
      Ring ring;
      ring.closed = true;
      ring.points = {{p.x - kPointHalf, p.y - kPointHalf}, {p.x + kPointHalf, p.y - kPointHalf},
                     {p.x + kPointHalf, p.y + kPointHalf}, {p.x - kPointHalf, p.y + kPointHalf}};
      rings.push_back(std::move(ring));
      return;
    }
    case kObjLine: {
      Ring ring;
      ring.points = {WorldToToolPixel(IntPoint{o->u.line.x1, o->u.line.y1}, ctx),
                     WorldToToolPixel(IntPoint{o->u.line.x2, o->u.line.y2}, ctx)};
      rings.push_back(std::move(ring));
      return;
    }
    case kObjPolyline: case kObjRegion: {
      const int sections = GetObjectSectionCount(o);
      const void *block = GetObjectNodeBlock(o);
      for (int s = 0; s < sections; ++s) {
        Ring ring;
        ring.closed = o->type == kObjRegion;
        const std::int32_t n = GetSectionNodeCount(o, block, s);
        for (std::int32_t i = 0; i < n; ++i) {
          IntPoint node{};
          if (!GetObjectNode(o, block, s, i, &node)) break;
          ring.points.push_back(WorldToToolPixel(node, ctx));
        }
        if (!ring.points.empty()) rings.push_back(std::move(ring));
      }
      return;
    }
    case kObjCollection:
      for (int part : {kPartRegion, kPartPolyline, kPartMultipoint}) {
        ObjectHandle h = CopyCollectionPart(o, part);
        if (!h) continue;
        if (const ObjectRecord *p = LockObject(h); p && !IsObjectEmpty(p)) Add(p, ctx);
        UnlockObject(h);
        FreeObject(&h);
      }
      return;
    default:
      box(o->mbr);
      return;
  }
}

void ToolOutline::Draw(FwObject window) const {
  FwObject target = window ? GetOffscreenTarget(window) : 0;
  if (!target) return;
  FwDrawTools saved{};
  GetDrawTools(target, &saved);
  const int smoothing = SetSmoothingMode(target, 0);
  FwPen pen{1, 2, 0, kOutlineGrey};
  SetPen(target, &pen);
  FwBrush brush{1, 0};
  SetBrush(target, &brush);
  SetRasterOp(target, kRopXorPen);
  std::vector<IntPoint> moved;
  for (const Ring &ring : rings) {
    moved.clear();
    for (std::size_t i = 0; i < ring.points.size(); ++i) {
      const IntPoint &p = ring.points[i];
      const bool stays = i < ring.fixed.size() && ring.fixed[i];
      moved.push_back(stays ? p : IntPoint{p.x + offset.x, p.y + offset.y});
    }
    // Each segment once: a pixel where two segments meet is XORed twice, as every drawing
    // of the outline does, so that the second drawing gives every pixel back.
    if (ring.closed && moved.size() > 1) moved.push_back(moved.front());
    if (moved.size() == 1) moved.push_back(moved.front());
    DrawPolyline(target, moved.data(), static_cast<int>(moved.size()));
  }
  SetSmoothingMode(target, smoothing);
  SetDrawTools(target, &saved);
}

void ToolOutline::Show(FwObject window, IntPoint at) {
  if (drawn && at.x == offset.x && at.y == offset.y) return;
  Erase(window);
  offset = at;
  Draw(window);
  drawn = true;
  // Drawn over the picture the screen shows: the screen takes it as it is (a repaint would
  // draw the window anew and wipe the outline).
  BlitOffscreen(window);
}

void ToolOutline::Erase(FwObject window) {
  if (!drawn) return;
  Draw(window);
  drawn = false;
  BlitOffscreen(window);
}

}  // namespace cv
