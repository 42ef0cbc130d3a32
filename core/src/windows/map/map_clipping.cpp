// The clip of a map window: a region set by Set Map Clipping Object, whether clipping is on,
// and how it applies while the map paints: Display All clips the whole paint to the
// region's outline in the target's pixels; Display PolyObj clips each object that way but
// draws a point only when it lies inside and a text whole; Overlay draws, for each object,
// its overlap with the region, computed in the layer's own system (points inside, texts
// whole). The outline becomes a device region by filling it scan line by scan line.
#include <algorithm>
#include <cmath>
#include <vector>

#include "coordsys/display_transform.h"
#include "windows/map/map_clipping.h"
#include "render/object_drawing.h"
#include "objects/object_operations.h"
#include "objects/text_box_rotation.h"
#include "foundation/error_stack.h"
#include "foundation/rect_regions.h"

namespace cv {

namespace {

bool CanClipWith(int type) {
  return type == kObjRegion || type == kObjRect || type == kObjRoundrect || type == kObjEllipse ||
         type == kObjText;
}

struct Ring {
  std::vector<DblPoint> points;
};

std::uint16_t CollectRing(const ObjectSection *section, const IntPoint *nodes, void *context) {
  auto *rings = static_cast<std::vector<Ring> *>(context);
  Ring ring;
  ring.points.reserve(static_cast<std::size_t>(section->nodeCount));
  for (int i = 0; i < section->nodeCount; ++i)
    ring.points.push_back(DblPoint{static_cast<double>(nodes[i].x), static_cast<double>(nodes[i].y)});
  rings->push_back(std::move(ring));
  return 1;
}

// The rings' inside (even-odd) within rect as a region of whole pixels: a pixel belongs
// when its centre does. Rows with the same runs are joined into one rectangle.
FwRegion FillRings(const std::vector<Ring> &rings, const IntRect *rect) {
  double top = HUGE_VAL, bottom = -HUGE_VAL;
  for (const Ring &r : rings)
    for (const DblPoint &p : r.points) {
      top = std::min(top, p.y);
      bottom = std::max(bottom, p.y);
    }
  FwRegion region = CreateRectRgn(0, 0, 0, 0);
  if (!region || !(top <= bottom)) return region;
  const int y1 = std::max(rect->y1, static_cast<int>(std::floor(top)));
  const int y2 = std::min(rect->y2, static_cast<int>(std::ceil(bottom)) + 1);
  std::vector<double> crossings;
  std::vector<std::pair<int, int>> runs, previous;
  int previousStart = y1;
  auto flush = [&](int y) {
    for (const auto &run : previous) {
      const IntRect r{run.first, previousStart, run.second, y};
      region = AddRectToRegion(region, &r);
    }
  };
  for (int y = y1; y < y2; ++y) {
    const double cy = y + 0.5;
    crossings.clear();
    for (const Ring &r : rings) {
      const std::size_t n = r.points.size();
      for (std::size_t i = 0; i < n; ++i) {
        const DblPoint &a = r.points[i], &b = r.points[(i + 1) % n];
        if ((a.y <= cy) == (b.y <= cy)) continue;
        crossings.push_back(a.x + (cy - a.y) * (b.x - a.x) / (b.y - a.y));
      }
    }
    std::sort(crossings.begin(), crossings.end());
    runs.clear();
    for (std::size_t i = 0; i + 1 < crossings.size(); i += 2) {
      // Pixels whose centres lie between the two crossings.
      int xa = static_cast<int>(std::ceil(crossings[i] - 0.5));
      int xb = static_cast<int>(std::ceil(crossings[i + 1] - 0.5));
      xa = std::max(xa, rect->x1);
      xb = std::min(xb, rect->x2);
      if (xb > xa) runs.emplace_back(xa, xb);
    }
    if (runs != previous) {
      flush(y);
      previous = runs;
      previousStart = y;
    }
  }
  flush(y2);
  return region;
}

// The clip object's outline through the display transform, as a region of target pixels.
FwRegion BuildClipRegion(const MapWindowRecord *map, const CoordSys *display, const IntRect *rect) {
  ObjectHandle copy = DuplicateObject(map->clip.object);
  if (!copy) return nullptr;
  DisplayContext ctx;
  InitCoordTransform(&ctx, display, &map->clip.cs);
  std::vector<Ring> rings;
  ForEachObjectSection(copy, CollectRing, &rings);
  FreeObject(&copy);
  for (Ring &r : rings) {
    std::vector<DblPoint> device(r.points.size());
    std::vector<IntPoint> in(r.points.size());
    for (std::size_t i = 0; i < in.size(); ++i)
      in[i] = IntPoint{static_cast<std::int32_t>(r.points[i].x), static_cast<std::int32_t>(r.points[i].y)};
    if (!in.empty()) IntPointsToDisplay(in.data(), device.data(), &ctx, static_cast<int>(in.size()));
    r.points = std::move(device);
  }
  return FillRings(rings, rect);
}

bool PointInClip(const ObjectRecord *o, const DisplayContext *ctx, const MapClipPaint *clip) {
  if (!clip->region) return false;
  const IntPoint p{o->u.point.x, o->u.point.y};
  DblPoint d{};
  IntPointsToDisplay(&p, &d, ctx, 1);
  if (!std::isfinite(d.x) || !std::isfinite(d.y) || std::fabs(d.x) > 1e9 || std::fabs(d.y) > 1e9)
    return false;
  return PtInRegion(clip->region, static_cast<std::int32_t>(std::floor(d.x)),
                    static_cast<std::int32_t>(std::floor(d.y)));
}

// The clip object in the system of the layer's table, made once per layer and paint.
const ObjectRecord *ClipInLayer(const MapWindowRecord *map, const LayerRecord *layer,
                                MapClipPaint *clip) {
  if (clip->copyLayer == layer && clip->layerCopy) return clip->layerCopy;
  if (clip->layerCopy) FreeObject(&clip->layerCopy);
  clip->copyLayer = layer;
  clip->layerCopy = DuplicateObject(map->clip.object);
  if (!clip->layerCopy) return nullptr;
  CoordTransform t;
  InitCoordTransform(&t, &map->clip.cs, &layer->tableCs);
  TransformObject(clip->layerCopy, &t);
  return clip->layerCopy;
}

}  // namespace

namespace {

// A text's box as a region: the rectangle of the text's height whose bounds, turned by the
// text's angle about its first corner as seen, are the text's bounds.
ObjectRecord *TextBoxRegion(const ObjectRecord *text, const CoordSys *cs) {
  const TextTail &t = text->u.text;
  IntPoint corners[4];
  TextFrameCornersAsSeen(t.textBox, t.textHeight, t.angle, cs, corners);
  return MakePolyObjectFromNodes(corners, 4, 1);
}

}  // namespace

ObjectRecord *MakeMapClipRegion(const ObjectRecord *object, const CoordSys *cs) {
  if (!object || !CanClipWith(object->type)) return nullptr;
  if (object->type == kObjText) return TextBoxRegion(object, cs);
  return object->type == kObjRegion ? DuplicateObject(object) : ConvertToPolyObjectDefault(object, 1);
}

void SetMapClipRegion(MapWindowRecord *map, ObjectRecord *region, const CoordSys *cs) {
  if (!map || !region || !cs) {
    if (region) FreeObject(&region);
    return;
  }
  if (map->clip.object) FreeObject(&map->clip.object);
  map->clip.object = region;
  map->clip.cs = *cs;
  map->clip.on = 1;
}

int SetMapClipObject(MapWindowRecord *map, const ObjectRecord *object, const CoordSys *cs) {
  if (!map || !cs) return 0;
  ObjectHandle region = MakeMapClipRegion(object, cs);
  if (!region) return 0;
  SetMapClipRegion(map, region, cs);
  return 1;
}

int GetMapClipObject(const MapWindowRecord *map, const ObjectRecord **object, CoordSys *cs) {
  if (!map || !map->clip.object) return 0;
  if (object) *object = map->clip.object;
  if (cs) *cs = map->clip.cs;
  return 1;
}

int SetMapClippingOn(MapWindowRecord *map, int on) {
  if (!map || !map->clip.object) return 0;
  map->clip.on = static_cast<std::int16_t>(on ? 1 : 0);
  return 1;
}

int IsMapClippingOn(const MapWindowRecord *map) { return map && map->clip.object && map->clip.on; }

void SetMapClipMode(MapWindowRecord *map, int mode) {
  if (map && mode >= kClipDisplayAll && mode <= kClipOverlay) map->clip.mode = static_cast<std::int16_t>(mode);
}

void FreeMapClipRecord(MapWindowRecord *map) {
  if (map && map->clip.object) FreeObject(&map->clip.object);
}

void BeginMapClipping(MapWindowRecord *map, FwObject target, const IntRect *rect,
                      const CoordSys *display, MapClipPaint *clip) {
  *clip = MapClipPaint{};
  if (!IsMapClippingOn(map)) return;
  clip->on = true;
  clip->mode = map->clip.mode;
  // Overlay cuts geometrically; its region only tells whether points lie inside.
  clip->region = BuildClipRegion(map, display, rect);
  if (clip->mode == kClipDisplayAll) SelectMapClip(target, clip);
}

void SelectMapClip(FwObject target, const MapClipPaint *clip) {
  if (clip->on && clip->mode == kClipDisplayAll && clip->region) SetClipRegion(target, clip->region);
}

void EndMapClipping(FwObject target, const IntRect *rect, MapClipPaint *clip) {
  if (!clip->on) return;
  SetClipRegion(target, nullptr);
  SetClipRect(target, rect);
  if (clip->region) DeleteObject(clip->region);
  if (clip->layerCopy) FreeObject(&clip->layerCopy);
  *clip = MapClipPaint{};
}

int DrawObjectClipped(FwObject target, const ObjectRecord *o, const LayerRecord *layer,
                      const DisplayContext *ctx, const StyleSet *styles, MapClipPaint *clip) {
  const int arrows = (layer->flags & kLayerArrows) != 0, centroids = (layer->flags & kLayerCentroids) != 0,
            nodes = (layer->flags & kLayerNodes) != 0;
  if (!clip || !clip->on || clip->mode == kClipDisplayAll || o->type == kObjText)
    return DrawObject(target, o, ctx, styles, arrows, centroids, nodes, 0);
  if (o->type == kObjPoint) {
    if (!PointInClip(o, ctx, clip)) return 0;
    return DrawObject(target, o, ctx, styles, arrows, centroids, nodes, 0);
  }
  if (clip->mode == kClipDisplayPolyObj) {
    if (!clip->region) return 0;
    FwClipState saved{};
    GetClipState(target, &saved);
    SetClipRegion(target, clip->region);
    const int drawn = DrawObject(target, o, ctx, styles, arrows, centroids, nodes, 0);
    SetClipState(target, &saved);
    return drawn;
  }
  // Overlay: the part of the object inside the clip object, cut in the layer's system.
  const ObjectRecord *inLayer = ClipInLayer(layer->owner, layer, clip);
  if (!inLayer) return 0;
  const IntRect &a = o->mbr, &b = inLayer->mbr;
  if (a.x1 > b.x2 || b.x1 > a.x2 || a.y1 > b.y2 || b.y1 > a.y2) return 0;
  ObjectHandle overlap = OverlapObjects(o, inLayer, &layer->tableCs);
  if (!overlap) {
    ClearErrors();
    return 0;
  }
  int drawn = 0;
  if (overlap->type != kObjNone) drawn = DrawObject(target, overlap, ctx, styles, arrows, centroids, nodes, 0);
  FreeObject(&overlap);
  return drawn;
}

ObjectHandle ClipObjectForLabels(const MapWindowRecord *map, const LayerRecord *layer) {
  if (!IsMapClippingOn(map) || !layer || map->clip.mode == kClipDisplayAll) return nullptr;
  ObjectHandle copy = DuplicateObject(map->clip.object);
  if (!copy) return nullptr;
  CoordTransform t;
  InitCoordTransform(&t, &map->clip.cs, &layer->tableCs);
  TransformObject(copy, &t);
  return copy;
}

bool IsClippedAwayByCentroid(const ObjectRecord *o, const ObjectRecord *clipInLayer) {
  if (!o || !clipInLayer || o->type == kObjText) return false;
  IntPoint c{};
  if (!GetObjectCentroid(o, &c)) return false;
  return !IsPointInObject(&c, clipInLayer);
}

}  // namespace cv
