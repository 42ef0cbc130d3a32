// Dot density drawing. Dots are tried at random points of an object's (or polygon's)
// bounding box and kept when they fall inside; every placed dot allows 100 more tries, so
// a sliver of a polygon can end with fewer dots than asked rather than loop for long, and
// an area gets at most four dots for each of its pixels on the output.
#include "themes/dot_density.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "coordsys/display_transform.h"
#include "render/drawing.h"
#include "foundation/numbers.h"
#include "render/object_drawing.h"
#include "objects/object_record.h"
#include "themes/theme_record.h"
#include "dialogs/progress_meter.h"
#include "foundation/value.h"

namespace cv {

namespace {

// Twice the signed area of a ring (grid units).
double RingArea2(const IntPoint *nodes, int count) {
  double a = 0;
  for (int i = 0; i + 1 < count; ++i)
    a += static_cast<double>(nodes[i].x) * nodes[i + 1].y - static_cast<double>(nodes[i + 1].x) * nodes[i].y;
  if (count > 1)
    a += static_cast<double>(nodes[count - 1].x) * nodes[0].y - static_cast<double>(nodes[0].x) * nodes[count - 1].y;
  return a;
}

struct DotArea {
  IntRect box;
  const IntPoint *ring = nullptr;   // null: the whole object
  int ringCount = 0;
};

bool PendingBreak() { return PollUserBreak() != 0; }

// The dots of one area; answers how many were placed inside it.
int DrawRandomDots(FwObject target, const ObjectRecord *object, const DotArea &area, const DisplayContext *ctx,
                   const ThemeRecord *theme, int count, std::int32_t rowId, FwRegion clip) {
  if (count <= 0) return 0;
  const std::uint32_t colour = theme->dotColor & 0xFFFFFF;
  ApplyBrushStyle(target, BrushStyle{2, colour, 0xFFFFFF, 1});
  const FwPen pen = theme->dotShape == 0 ? FwPen{1, 2, 0, colour} : FwPen{1, 1, 0, colour};
  SetPen(target, &pen);
  DotRandom random((colour + static_cast<std::uint32_t>(rowId)) & 0xFFFF);
  // More dots than four for each pixel the area covers on the output only paint the same
  // pixels again (at four a pixel all but every one of them is covered): a value per dot
  // far too small for the data draws the area full of dots instead of trying billions.
  {
    const IntPoint corners[2] = {{area.box.x1, area.box.y1}, {area.box.x2, area.box.y2}};
    IntPoint shown[2]{};
    WorldToDisplayPoints(corners, shown, ctx, 2);
    const double pixels = (std::fabs(static_cast<double>(shown[1].x) - shown[0].x) + 1) *
                          (std::fabs(static_cast<double>(shown[1].y) - shown[0].y) + 1);
    const double most = 4 * pixels;
    if (count > most) count = static_cast<int>(most);
  }
  const double width = static_cast<double>(area.box.x2) - area.box.x1;
  const double height = static_cast<double>(area.box.y2) - area.box.y1;
  int placed = 0, attempts = 0, limit = 100;
  const int size = theme->dotSize > 0 ? static_cast<int>(theme->dotSize) : 1;
  while (attempts <= limit && placed < count) {
    ++attempts;
    if ((attempts & 0x3F) == 0 && PendingBreak()) break;
    const IntPoint p{area.box.x1 + static_cast<std::int32_t>(random.Next() * width / 32767),
                     area.box.y1 + static_cast<std::int32_t>(random.Next() * height / 32767)};
    if (area.ring && !IsPointInRing(&p, area.ring, area.ringCount)) continue;
    if (!IsPointInObject(&p, object)) continue;
    ++placed;
    limit += 100;
    if (clip) {
      IntPoint d{};
      WorldToDisplayPoints(&p, &d, ctx, 1);
      if (!PtInRegion(clip, d.x, d.y)) continue;
    }
    DrawDotAtPoint(target, &p, ctx, theme->dotShape == 1 ? 1 : 0, size);
  }
  return placed;
}

}  // namespace

int ComputeDotCount(const ThemeRecord *theme, const ObjectRecord *object, const Value *value) {
  if (!theme || !object || !value) return 0;
  BrushStyle brush{};
  if (!GetObjectBrush(object, &brush)) return 0;
  if (!IsNumberTag(value->tag)) return 0;
  double v = 0;
  if (!ValueToDouble(value, &v) || !(theme->dotValue > 0)) return 0;
  const double dots = std::trunc(v / theme->dotValue);
  if (!(dots > 0)) return 0;
  return dots > 2147483647.0 ? 2147483647 : static_cast<int>(dots);
}

int DrawDotDensity(FwObject target, const ObjectRecord *object, const DisplayContext *ctx, const ThemeRecord *theme,
                   int count, std::int32_t rowId, FwRegion clip) {
  if (!target || !object || !ctx || !theme || count <= 0) return 0;
  const int sections = object->type == kObjRegion ? GetObjectSectionCount(object) : 0;
  if (sections <= 1) {
    DotArea whole;
    whole.box = object->mbr;
    return DrawRandomDots(target, object, whole, ctx, theme, count, rowId, clip);
  }
  // Shared out over the polygons by area: each outer ring with the holes that follow it.
  auto *mutableObject = const_cast<ObjectRecord *>(object);
  ObjectSection *table = LockObjectSections(mutableObject, 0);
  if (!table) return 0;
  const void *block = GetObjectNodeBlock(object);
  struct Polygon {
    int section;
    double area;
  };
  std::vector<Polygon> polygons;
  double total = 0;
  for (int i = 0; i < sections; ++i) {
    const ObjectSection &s = table[i];
    double area = std::fabs(RingArea2(SectionNodes(block, &s), s.nodeCount));
    const int holes = s.holeCount > 0 ? std::min(s.holeCount, sections - 1 - i) : 0;
    for (int h = 1; h <= holes; ++h)
      area -= std::fabs(RingArea2(SectionNodes(block, &table[i + h]), table[i + h].nodeCount));
    if (area < 0) area = 0;
    polygons.push_back(Polygon{i, area});
    total += area;
    i += holes;
  }
  int placed = 0;
  for (const Polygon &p : polygons) {
    if (!(total > 0)) break;
    const ObjectSection &s = table[p.section];
    const int dots = static_cast<int>(RoundToMultiple(p.area / total * count, 1.0));
    DotArea area;
    area.box = s.sectionMbr;
    area.ring = SectionNodes(block, &s);
    area.ringCount = s.nodeCount;
    placed += DrawRandomDots(target, object, area, ctx, theme, dots, rowId, clip);
  }
  UnlockObjectSections(mutableObject, 0);
  return placed;
}

void DrawDotSwatch(FwObject target, const IntRect *rect, const ThemeRecord *theme) {
  if (!target || !rect || !theme || rect->x2 <= rect->x1 || rect->y2 <= rect->y1) return;
  const FwPen frame{1, 2, 0, 0x000000};
  SetPen(target, &frame);
  ApplyBrushStyle(target, BrushStyle{2, 0xFFFFFF, 0xFFFFFF, 1});
  DrawStyledRectangle(target, rect);
  const IntRect inner{rect->x1 + 1, rect->y1 + 1, rect->x2 - 1, rect->y2 - 1};
  if (inner.x2 <= inner.x1 || inner.y2 <= inner.y1) return;
  FwClipState saved{};
  GetClipState(target, &saved);
  IntRect clip{};
  GetClipRect(target, &clip);
  IntRect both{};
  if (!IntersectRects(&both, &clip, &inner)) both = IntRect{0, 0, 0, 0};
  SetClipRect(target, &both);
  const std::uint32_t colour = theme->dotColor & 0xFFFFFF;
  ApplyBrushStyle(target, BrushStyle{2, colour, 0xFFFFFF, 1});
  const FwPen pen = theme->dotShape == 0 ? FwPen{1, 2, 0, colour} : FwPen{1, 1, 0, colour};
  SetPen(target, &pen);
  const int size = theme->dotSize > 0 ? static_cast<int>(theme->dotSize) : 1;
  const double width = rect->x2 - rect->x1, height = rect->y2 - rect->y1;
  // A generator of its own, seeded per draw: the same theme shows the same dots, and
  // nothing else that draws random numbers is disturbed.
  DotRandom random(colour & 0xFFFF);
  for (int i = 0; i < 26; ++i) {
    const int p = random.Next(), q = random.Next();
    const std::int32_t x = rect->x1 + static_cast<std::int32_t>(p * width / 32767);
    const std::int32_t y = rect->y1 + static_cast<std::int32_t>(q * height / 32767);
    const IntRect dot{x, y, x + size, y + size};
    if (theme->dotShape == 1) DrawStyledRectangle(target, &dot);
    else DrawStyledEllipse(target, &dot);
  }
  SetClipState(target, &saved);
}

}  // namespace cv
