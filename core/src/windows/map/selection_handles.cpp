// The handles of the selected objects of a map's editable layer: black squares at the
// corners of each object's box on the screen (a line's two ends) that resize it, and one
// an eighth of an inch beyond the top right corner that turns it; the geometry of a resize
// from a corner and of a turn about a centre; and the edit that applies either to every
// selected object when the drag ends, as one undo step.
#include <algorithm>
#include <cmath>

#include "coordsys/display_transform.h"
#include "tables/edits/edit_store.h"
#include "render/fonts.h"
#include "windows/map/map_tools.h"
#include "objects/object_operations.h"
#include "objects/object_processing.h"
#include "objects/object_record.h"
#include "platform/graphics/graphics.h"
#include "tables/rows/row_fetch.h"
#include "tables/row_id_list.h"
#include "windows/map/tool_feedback.h"
#include "windows/registry/window_registry.h"

namespace cv {

namespace {

bool CanRotate(int type) { return type != kObjPoint && type != kObjMultipoint && type != kObjText && type != kObjFrame; }

IntRect PixelBox(const ObjectRecord *o, const DisplayContext *ctx) {
  IntRect r{30000, 30000, -30000, -30000};
  auto add = [&](IntPoint w) {
    const IntPoint p = WorldToToolPixel(w, ctx);
    r.x1 = std::min(r.x1, p.x);
    r.y1 = std::min(r.y1, p.y);
    r.x2 = std::max(r.x2, p.x);
    r.y2 = std::max(r.y2, p.y);
  };
  // Shown in another projection than its table's, an object's box on the screen is not its
  // stored box's corners (those stand away from a region drawn in a conic map over a table
  // in degrees): the handles go round the object's own nodes on the screen.
  const bool nodes = o->type == kObjRegion || o->type == kObjPolyline;
  if (nodes && !TransformIsLinear(ctx)) {
    const void *block = GetObjectNodeBlock(o);
    const int sections = std::max(1, GetObjectSectionCount(o));
    bool any = false;
    for (int s = 0; s < sections; ++s) {
      const std::int32_t n = GetSectionNodeCount(o, block, s);
      for (std::int32_t i = 0; i < n; ++i) {
        IntPoint w{};
        if (!GetObjectNode(o, block, s, i, &w)) break;
        add(w);
        any = true;
      }
    }
    if (any) return r;
  }
  add(IntPoint{o->mbr.x1, o->mbr.y1});
  add(IntPoint{o->mbr.x2, o->mbr.y2});
  add(IntPoint{o->mbr.x1, o->mbr.y2});
  add(IntPoint{o->mbr.x2, o->mbr.y1});
  return r;
}

IntRect Unite(const IntRect &a, const IntRect &b) {
  return IntRect{std::min(a.x1, b.x1), std::min(a.y1, b.y1), std::max(a.x2, b.x2), std::max(a.y2, b.y2)};
}

}  // namespace

int EighthInchPixels() { return std::max(1, static_cast<int>(std::lround(ScreenResolutionX())) / 8); }

int ComputeObjectHandles(const ObjectRecord *o, const DisplayContext *ctx, std::vector<SelectionHandle> *out) {
  if (!o || !ctx || !out) return 0;
  const std::size_t before = out->size();
  if (o->type == kObjPoint) {
    out->push_back({5, WorldToToolPixel(IntPoint{o->u.point.x, o->u.point.y}, ctx)});
    return 1;
  }
  const IntRect box = PixelBox(o, ctx);
  if (o->type == kObjLine) {
    const IntPoint a = WorldToToolPixel(IntPoint{o->u.line.x1, o->u.line.y1}, ctx);
    const IntPoint b = WorldToToolPixel(IntPoint{o->u.line.x2, o->u.line.y2}, ctx);
    // Kinds 0 and 3 for a line from the top left to the bottom right of its box, else 1 and 2.
    const bool falling = (a.x <= b.x) == (a.y <= b.y);
    const IntPoint topLeftEnd = (a.x <= b.x) ? a : b, other = (a.x <= b.x) ? b : a;
    if (falling) {
      out->push_back({0, topLeftEnd});
      out->push_back({3, other});
    } else {
      out->push_back({2, topLeftEnd});
      out->push_back({1, other});
    }
  } else {
    out->push_back({0, IntPoint{box.x1, box.y1}});
    out->push_back({1, IntPoint{box.x2, box.y1}});
    out->push_back({3, IntPoint{box.x2, box.y2}});
    out->push_back({2, IntPoint{box.x1, box.y2}});
  }
  if (CanRotate(o->type)) {
    const int e = EighthInchPixels();
    out->push_back({6, IntPoint{box.x2 + e, box.y1 - e}});
  }
  return static_cast<int>(out->size() - before);
}

IntRect HandleHitRect(const SelectionHandle &h, int size) {
  const int half = size / 2;
  IntRect r{h.device.x - half, h.device.y - half, h.device.x + half, h.device.y + half};
  if (size % 2) {
    // The odd pixel goes outward from the object.
    if (h.kind == 2 || h.kind == 3) --r.y1; else ++r.y2;
    if (h.kind == 1 || h.kind == 3) --r.x1; else ++r.x2;
  }
  return r;
}

int GetSelectionHandles(FwObject window, std::vector<SelectionHandle> *handles, IntRect *pixelRect,
                        int *objectType) {
  MapWindowRecord *map = GetMapRecord(window);
  LayerRecord *layer = SelectionEditLayer(window);
  if (!map || !layer || IsReshapeMode(map)) return 0;
  DisplayContext ctx;
  InitCoordTransform(&ctx, &map->cs, &layer->tableCs);
  IntRect all{30000, 30000, -30000, -30000};
  int type = 0;
  const int count = ForEachSelectedObject(SelectionEditLayer(window), [&](const ObjectRecord *o, std::int32_t) {
    if (handles) ComputeObjectHandles(o, &ctx, handles);
    all = Unite(all, PixelBox(o, &ctx));
    type = o->type;
    return true;
  });
  if (pixelRect) *pixelRect = all;
  if (objectType) *objectType = count == 1 ? type : 0;
  return count;
}

int HitSelectionHandle(FwObject window, IntPoint p, SelectionHandle *out) {
  std::vector<SelectionHandle> handles;
  if (!GetSelectionHandles(window, &handles, nullptr, nullptr)) return 0;
  const int size = GetPickAperturePixels();
  for (const SelectionHandle &h : handles) {
    const IntRect r = HandleHitRect(h, size);
    if (p.x >= r.x1 && p.x <= r.x2 && p.y >= r.y1 && p.y <= r.y2) {
      if (out) *out = h;
      return 1;
    }
  }
  return 0;
}

void DrawSelectionHandles(FwObject window, FwObject target) {
  if (!target) return;
  std::vector<SelectionHandle> handles;
  if (!GetSelectionHandles(window, &handles, nullptr, nullptr)) return;
  const int size = GetPickAperturePixels();
  FwDrawTools saved{};
  GetDrawTools(target, &saved);
  FwPen none{1, 1, 0, 0};
  SetPen(target, &none);
  FwBrush black{2, 0};
  SetBrush(target, &black);
  for (const SelectionHandle &h : handles) {
    IntRect r = HandleHitRect(h, size - 2);
    ++r.x2;
    ++r.y2;
    DrawIntRect(target, &r);
  }
  SetDrawTools(target, &saved);
}

int ResizeRectFromHandle(const IntRect &r, int handle, IntPoint p, int mx, int my, int keepProportions,
                         int fromCentre, IntPoint *fixedOut, IntPoint *pointerOut) {
  if (handle < 0 || handle > 3) return 0;
  const long long W = static_cast<long long>(r.x2) - r.x1, H = static_cast<long long>(r.y2) - r.y1;
  const bool left = (handle == 0 || handle == 2) && W != 0;
  const bool top = (handle == 0 || handle == 1) && H != 0;
  long long fx = left ? r.x2 : r.x1, fy = top ? r.y2 : r.y1;
  const long long sx = left ? -1 : 1, sy = top ? -1 : 1;
  // The extents from the fixed corner to where the grabbed corner is now (negative past
  // the fixed corner: the rectangle mirrors); about the centre the movement counts twice.
  long long ex = sx * (static_cast<long long>(p.x) - mx - fx);
  long long ey = sy * (static_cast<long long>(p.y) - my - fy);
  if (fromCentre) {
    ex = 2 * ex - W;
    ey = 2 * ey - H;
  }
  auto roundHalfAway = [](double v) { return static_cast<long long>(std::llround(v)); };
  if (keepProportions) {
    if (W == 0) {
      ex = 0;
    } else if (H == 0) {
      ey = 0;
    } else if (std::llabs(ey * W) <= std::llabs(ex * H)) {
      const long long v = roundHalfAway(static_cast<double>(std::llabs(ex * H)) / static_cast<double>(W));
      ey = ey < 0 ? -v : v;
    } else {
      const long long v = roundHalfAway(static_cast<double>(std::llabs(ey * W)) / static_cast<double>(H));
      ex = ex < 0 ? -v : v;
    }
  }
  if (fromCentre) {
    // The same centre: an extent keeps the parity of the old one.
    if (std::llabs(ex) % 2 != W % 2) ex += ex >= 0 ? 1 : -1;
    if (std::llabs(ey) % 2 != H % 2) ey += ey >= 0 ? 1 : -1;
    fx = (static_cast<long long>(r.x1) + r.x2 - sx * ex) / 2;
    fy = (static_cast<long long>(r.y1) + r.y2 - sy * ey) / 2;
  }
  const long long px = fx + sx * ex, py = fy + sy * ey;
  auto clamp = [](long long v) { return static_cast<int>(std::max(-1000000000LL, std::min(1000000000LL, v))); };
  if (fixedOut) *fixedOut = IntPoint{clamp(fx), clamp(fy)};
  if (pointerOut) *pointerOut = IntPoint{clamp(px), clamp(py)};
  return 1;
}

int ComputeDragRotation(DblPoint c, IntPoint pointer, IntPoint grab, int start, int snap) {
  double a = 0;
  const bool onCentre = (pointer.x == c.x && pointer.y == c.y) || (grab.x == c.x && grab.y == c.y);
  if (!onCentre) a = std::atan2(c.y - pointer.y, pointer.x - c.x) - std::atan2(c.y - grab.y, grab.x - c.x);
  long long angle = std::llround(a * 180.0 / M_PI * 10.0) + start;
  angle %= 3600;
  if (angle < 0) angle += 3600;
  if (snap) angle = ((angle + 225) / 450) * 450 % 3600;
  return static_cast<int>(angle);
}

int ApplySelectionResize(FwObject window, IntPoint p1, IntPoint p2, IntPoint p3, IntPoint p4) {
  MapWindowRecord *map = GetMapRecord(window);
  LayerRecord *layer = SelectionEditLayer(window);
  if (!map || !layer) return 0;
  DisplayContext ctx;
  InitCoordTransform(&ctx, &map->cs, &layer->tableCs);
  IntPoint px[4] = {p1, p2, p3, p4}, w[4];
  DisplayToWorldPointsCopy(px, w, &ctx, 4);
  // Corner to corner without normalising: a handle dragged past the fixed corner mirrors.
  const IntRect from{w[0].x, w[0].y, w[2].x, w[2].y};
  const IntRect to{w[1].x, w[1].y, w[3].x, w[3].y};
  CoordTransform mapping;
  InitRectMappingTransform(&mapping, &from, &to);
  const bool flat = w[0].x == w[2].x || w[0].y == w[2].y || w[1].x == w[3].x || w[1].y == w[3].y;
  TableOperationScope operation(kOperationEdit);
  int ok = 1;
  const int count = ForEachSelectedObject(SelectionEditLayer(window), [&](const ObjectRecord *o, std::int32_t) {
    ObjectHandle copy = DuplicateObject(o);
    if (!copy) return (ok = 0) != 0;
    ObjectRecord *r = LockObject(copy);
    if (o->type == kObjPolyline || o->type == kObjRegion || !flat) {
      TransformObject(r, &mapping);
    } else if (r->type == kObjLine) {
      // A line of no width or height: the grabbed end goes to the pointer.
      auto far = [&](std::int32_t x, std::int32_t y) {
        return std::fabs(static_cast<double>(x) - w[0].x) + std::fabs(static_cast<double>(y) - w[0].y);
      };
      const bool startGrabbed = far(r->u.line.x1, r->u.line.y1) <= far(r->u.line.x2, r->u.line.y2);
      IntPoint a = startGrabbed ? w[1] : w[3], b = startGrabbed ? w[3] : w[1];
      r->u.line.x1 = a.x;
      r->u.line.y1 = a.y;
      r->u.line.x2 = b.x;
      r->u.line.y2 = b.y;
      r->mbr = IntRect{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
    } else if (r->type == kObjPoint) {
      r->u.point.x = w[1].x;
      r->u.point.y = w[1].y;
      r->mbr = IntRect{w[1].x, w[1].y, w[1].x, w[1].y};
    } else {
      r->mbr = IntRect{std::min(w[1].x, w[3].x), std::min(w[1].y, w[3].y), std::max(w[1].x, w[3].x),
                       std::max(w[1].y, w[3].y)};
    }
    NormalizeObject(r, 0);
    ok = StoreWindowObject(window, r, layer, kOperationEdit);
    UnlockObject(copy);
    FreeObject(&copy);
    return ok != 0;
  });
  ok = operation.End(ok && count > 0);
  RedrawMapWindow(window);
  return ok;
}

int ApplySelectionRotation(FwObject window, IntPoint centre, int angle) {
  MapWindowRecord *map = GetMapRecord(window);
  LayerRecord *layer = SelectionEditLayer(window);
  if (!map || !layer) return 0;
  if (angle % 3600 == 0) return 0;
  DisplayContext ctx;
  InitCoordTransform(&ctx, &map->cs, &layer->tableCs);
  IntPoint c{};
  DisplayToWorldPointsCopy(&centre, &c, &ctx, 1);
  TableOperationScope operation(kOperationEdit);
  int ok = 1;
  const int count = ForEachSelectedObject(SelectionEditLayer(window), [&](const ObjectRecord *o, std::int32_t) {
    ObjectHandle copy = DuplicateObject(o);
    if (!copy) return (ok = 0) != 0;
    ObjectRecord *r = LockObject(copy);
    RotateObjectNodes(r, &layer->tableCs, &c, angle);
    ok = StoreWindowObject(window, r, layer, kOperationEdit);
    UnlockObject(copy);
    FreeObject(&copy);
    return ok != 0;
  });
  ok = operation.End(ok && count > 0);
  RedrawMapWindow(window);
  return ok;
}

}  // namespace cv
