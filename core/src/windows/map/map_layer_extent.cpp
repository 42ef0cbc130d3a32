// The extent of a layer's objects in the map's coordinates, for Zoom Entire and the map's
// first view. A layer in the map's own system answers its table's bounds. A layer
// reprojected on the fly answers the bounds of its objects' converted nodes: the converted
// outline of the table's bounds can be far larger than the objects (a cone's image of a
// longitude/latitude box wraps round its apex, a Mercator image of a box reaching a pole
// is endless), and the view should fit what is drawn. The nodes are what the drawing
// converts too, so this costs no more than one drawing of the layer.
#include <cmath>
#include <vector>

#include "map_window.h"
#include "object_record.h"
#include "row_fetch.h"

namespace cv {

namespace {

// Points along each side of a box whose curve is not stored as nodes (arcs, ellipses,
// rectangles, text): enough that the converted outline bounds the converted curve to well
// under a pixel of a window that fits it.
constexpr int kOutlineSteps = 16;

void AddBoxOutline(const IntRect &r, std::vector<IntPoint> *nodes) {
  const double w = static_cast<double>(r.x2) - r.x1, h = static_cast<double>(r.y2) - r.y1;
  for (int i = 0; i < kOutlineSteps; ++i) {
    const double t = static_cast<double>(i) / kOutlineSteps;
    const auto x = static_cast<std::int32_t>(std::lround(r.x1 + w * t));
    const auto y = static_cast<std::int32_t>(std::lround(r.y1 + h * t));
    const auto xr = static_cast<std::int32_t>(std::lround(r.x2 - w * t));
    const auto yr = static_cast<std::int32_t>(std::lround(r.y2 - h * t));
    nodes->push_back({x, r.y1});
    nodes->push_back({r.x2, y});
    nodes->push_back({xr, r.y2});
    nodes->push_back({r.x1, yr});
  }
}

std::uint16_t AppendNode(const IntPoint *p, void *context) {
  static_cast<std::vector<IntPoint> *>(context)->push_back(*p);
  return 1;
}

void CollectObjectNodes(ObjectRecord *o, std::vector<IntPoint> *nodes) {
  switch (o->type) {
    case kObjPoint:
    case kObjLine:
    case kObjPolyline:
    case kObjRegion:
    case kObjMultipoint:
      ForEachObjectNode(o, AppendNode, nodes);
      return;
    case kObjCollection: {
      ObjectRecord *parts[3] = {o->u.collection.regionPart, o->u.collection.polylinePart,
                                o->u.collection.multipointPart};
      for (ObjectRecord *part : parts)
        if (part) CollectObjectNodes(part, nodes);
      return;
    }
    default:
      AddBoxOutline(o->mbr, nodes);
      return;
  }
}

}  // namespace

bool ReprojectedObjectsExtent(const MapWindowRecord *map, TableRecord *table, const CoordSys *tableCs,
                              DblRect *out) {
  RowCursor cursor;
  if (!table || !RowCursorOpen(&cursor, table)) return false;
  ObjectHandle handle = nullptr;
  ObjectRecord *o = nullptr;
  if (!NewObject(&handle, &o, kObjPoint, 0)) {
    RowCursorClose(&cursor);
    return false;
  }
  DblRect box{};
  SetEmptyDblRect(&box);
  bool found = false;
  std::vector<IntPoint> nodes;
  std::vector<DblPoint> converted;
  while (RowCursorNext(&cursor, 1, o)) {
    nodes.clear();
    CollectObjectNodes(o, &nodes);
    if (nodes.empty()) continue;
    const int n = static_cast<int>(nodes.size());
    converted.resize(nodes.size());
    DatumBlock datum{};
    IntPointsToGeographic(nodes.data(), converted.data(), tableCs, n, &datum);
    GeographicToPreAffine(converted.data(), converted.data(), &map->cs, n, &datum);
    for (const DblPoint &p : converted) {
      if (!std::isfinite(p.x) || !std::isfinite(p.y)) continue;
      ExtendDblRect(&box, &p);
      found = true;
    }
  }
  FreeObject(&handle);
  RowCursorClose(&cursor);
  if (found) *out = box;
  return found;
}

}  // namespace cv
