// Objects of a layout: what the Create statements draw into the window becomes a new row
// of its Layout table (converted into the layout's twips), and the arrangement of chosen
// objects: aligned to each other or to the layout, or spread evenly.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numeric>

#include "coordsys/coordsys.h"
#include "coordsys/display_transform.h"
#include "foundation/error_stack.h"
#include "foundation/message_ids.h"
#include "windows/layout/layout_window.h"
#include "object_handle.h"
#include "objects/object_record.h"
#include "platform/graphics/graphics.h"
#include "render/text_objects.h"
#include "rect.h"
#include "tables/edits/row_edit.h"
#include "tables/rows/row_fetch.h"

namespace cv {

// Whether the corners of the object's extent, converted from its own system, land on the
// layout's grid: those that do not are pinned to its edge (longitude and latitude read as
// lengths lie far off the page), every corner on one spot. Posts the refusal with the
// first corner that lands off it, in the object's own units.
int ObjectLiesOnLayoutPage(FwObject window, const ObjectRecord *object, const CoordSys *cs) {
  const LayoutRecord *l = GetLayoutRecord(window);
  if (!l || !object || !cs) return 0;
  const IntRect &r = object->mbr;
  const IntPoint corners[4] = {{r.x1, r.y1}, {r.x2, r.y2}, {r.x1, r.y2}, {r.x2, r.y1}};
  IntPoint page[4];
  CoordTransform t;
  InitCoordTransform(&t, cs, &l->tableCs);
  TransformPointsForward(corners, page, &t, 4);
  for (int i = 0; i < 4; ++i) {
    const IntPoint &p = page[i];
    if (p.x > -kObjectGridLimit && p.x < kObjectGridLimit && p.y > -kObjectGridLimit && p.y < kObjectGridLimit) continue;
    DblPoint own{};
    IntPointsToCoords(&corners[i], &own, cs, 1);
    char a[40], b[40];
    std::snprintf(a, sizeof a, "%g", own.x);
    std::snprintf(b, sizeof b, "%g", own.y);
    PostError(4, kMsgObjectOffLayoutPage, a, b);
    return 0;
  }
  return 1;
}

int AddObjectToLayoutWindow(FwObject window, const ObjectRecord *object, const CoordSys *cs) {
  LayoutRecord *l = GetLayoutRecord(window);
  if (!l || !l->table || !object) return 0;
  ObjectHandle copy = DuplicateObject(object);
  if (!copy) return 0;
  ObjectRecord *o = LockObject(copy);
  if (cs) {
    CoordTransform t;
    InitCoordTransform(&t, cs, &l->tableCs);
    TransformObject(o, &t);
  }
  const int ok = StoreRowObject(l->table, 0, o, 1, nullptr, 0);
  UnlockObject(copy);
  FreeObject(&copy);
  if (ok) MarkLayoutChanged(l);
  return ok;
}

IntRect LayoutObjectShownBox(const LayoutRecord *l, const ObjectRecord *o, FwObject measure) {
  const IntRect &m = o->mbr;
  const IntRect r{std::min(m.x1, m.x2), std::min(m.y1, m.y2), std::max(m.x1, m.x2), std::max(m.y1, m.y2)};
  if (o->type != kObjText || !measure || l->width <= 0 || l->height <= 0) return r;
  // The page at a fine resolution, so that a pixel is a few twips.
  constexpr double kPixelsPerInch = 288;
  const double inchesWide = static_cast<double>(l->width) / kTwipsPerInch;
  const double inchesHigh = static_cast<double>(l->height) / kTwipsPerInch;
  const IntRect device{0, 0, static_cast<std::int32_t>(std::lround(inchesWide * kPixelsPerInch)),
                       static_cast<std::int32_t>(std::lround(inchesHigh * kPixelsPerInch))};
  const DblRect world{0, 0, inchesWide, inchesHigh};
  CoordSys display = l->tableCs;
  SetDisplayCoordSys(&display, &device, &world);
  DisplayContext ctx;
  InitCoordTransform(&ctx, &display, &l->tableCs);
  DblRect shown{};
  MeasureTextObject(measure, o, &ctx, &shown, 1);
  const auto twips = [](double pixels) {
    return static_cast<std::int32_t>(std::lround(pixels / kPixelsPerInch * kTwipsPerInch));
  };
  const IntRect box{twips(std::min(shown.x1, shown.x2)), twips(std::min(shown.y1, shown.y2)),
                    twips(std::max(shown.x1, shown.x2)), twips(std::max(shown.y1, shown.y2))};
  // A measure that found nothing (no font to fit) keeps the object's own rectangle.
  if (box.x2 <= box.x1 || box.y2 <= box.y1) return r;
  return box;
}

namespace {

struct Arranged {
  std::int32_t row = 0;
  IntRect rect{};
};

// Moves the objects along one axis: positions are the objects' lower edges, sizes their
// extents along the axis; the answer is each object's shift.
std::vector<std::int64_t> Shifts(const std::vector<std::int64_t> &low, const std::vector<std::int64_t> &size,
                                 int action, std::int64_t refLow, std::int64_t refHigh, int reference,
                                 const std::vector<std::size_t> &order) {
  const std::size_t n = low.size();
  std::vector<std::int64_t> shift(n, 0);
  if (action == 4) {
    const std::int64_t total = std::accumulate(size.begin(), size.end(), std::int64_t{0});
    const std::int64_t free = (refHigh - refLow) - total;
    std::int64_t gap = 0, position = refLow;
    if (reference == 1) {
      gap = free / static_cast<std::int64_t>(n + 1);
      position = refLow + gap;
    } else {
      gap = n > 2 ? free / static_cast<std::int64_t>(n - 1) : free;
    }
    for (std::size_t k : order) {
      shift[k] = position - low[k];
      position += size[k] + gap;
    }
    return shift;
  }
  for (std::size_t k = 0; k < n; ++k) {
    const std::int64_t high = low[k] + size[k];
    switch (action) {
      case 1: shift[k] = refLow - low[k]; break;
      case 2: shift[k] = (refLow + refHigh) / 2 - (low[k] + high) / 2; break;
      case 3: shift[k] = refHigh - high; break;
      default: break;
    }
  }
  return shift;
}

void MoveObject(ObjectRecord *o, std::int32_t dx, std::int32_t dy) {
  CoordTransform t;
  const IntRect from{0, 0, 1000000, 1000000};
  const IntRect to{dx, dy, dx + 1000000, dy + 1000000};
  InitRectMappingTransform(&t, &from, &to);
  TransformObject(o, &t);
}

}  // namespace

int AlignLayoutObjects(FwObject window, LayoutRecord *l, const std::vector<std::int32_t> &rows, int hAction,
                       int hReference, int vAction, int vReference) {
  if (!l || !l->table || rows.empty()) return 0;
  std::vector<Arranged> items;
  {
    RowCursor cursor;
    if (!RowCursorOpen(&cursor, l->table)) return 0;
    ObjectHandle handle = nullptr;
    ObjectRecord *o = nullptr;
    FwObject measure = CreateImageDrawTarget(16, 16);
    if (NewObject(&handle, &o, kObjPoint, 0)) {
      for (std::int32_t row : rows)
        if (RowCursorReadRow(&cursor, static_cast<std::uint32_t>(row), 1, o))
          items.push_back({row, LayoutObjectShownBox(l, o, measure)});
      FreeObject(&handle);
    }
    if (measure) DestroyDrawTarget(measure);
    RowCursorClose(&cursor);
  }
  if (items.empty()) return 0;
  const std::size_t n = items.size();
  IntRect extent = items[0].rect;
  for (const Arranged &a : items) {
    extent.x1 = std::min(extent.x1, a.rect.x1);
    extent.y1 = std::min(extent.y1, a.rect.y1);
    extent.x2 = std::max(extent.x2, a.rect.x2);
    extent.y2 = std::max(extent.y2, a.rect.y2);
  }
  const LayoutPageMetrics &p = l->page;
  const std::int64_t rightMargin = p.pageWidth - p.printableWidth - p.leftMargin;
  const std::int64_t bottomMargin = p.pageHeight - p.printableHeight - p.topMargin;
  auto reference = [&](bool horizontal, int ref, int action, std::int64_t *lo, std::int64_t *hi) {
    if (ref == 1 && action == 2) {
      *lo = 0;
      *hi = horizontal ? l->width : l->height;
    } else if (ref == 1) {
      *lo = horizontal ? p.leftMargin : p.topMargin;
      *hi = horizontal ? l->width - rightMargin : l->height - bottomMargin;
    } else {
      *lo = horizontal ? extent.x1 : extent.y1;
      *hi = horizontal ? extent.x2 : extent.y2;
    }
  };
  std::vector<std::int64_t> xl(n), xs(n), yl(n), ys(n);
  for (std::size_t k = 0; k < n; ++k) {
    xl[k] = items[k].rect.x1;
    xs[k] = items[k].rect.x2 - items[k].rect.x1;
    yl[k] = items[k].rect.y1;
    ys[k] = items[k].rect.y2 - items[k].rect.y1;
  }
  std::vector<std::size_t> byX(n), byY(n);
  std::iota(byX.begin(), byX.end(), std::size_t{0});
  std::iota(byY.begin(), byY.end(), std::size_t{0});
  std::stable_sort(byX.begin(), byX.end(), [&](std::size_t a, std::size_t b) { return xl[a] * 2 + xs[a] < xl[b] * 2 + xs[b]; });
  std::stable_sort(byY.begin(), byY.end(), [&](std::size_t a, std::size_t b) { return yl[a] * 2 + ys[a] < yl[b] * 2 + ys[b]; });
  // Both directions spread: the horizontal order serves for both.
  if (hAction == 4 && vAction == 4) byY = byX;
  std::int64_t lo = 0, hi = 0;
  reference(true, hReference, hAction, &lo, &hi);
  const std::vector<std::int64_t> dx = Shifts(xl, xs, hAction, lo, hi, hReference, byX);
  reference(false, vReference, vAction, &lo, &hi);
  const std::vector<std::int64_t> dy = Shifts(yl, ys, vAction, lo, hi, vReference, byY);
  int ok = 1;
  // The first object stored opens the one undo step of the arrangement, whichever it is
  // (the first of the selection may already stand where it belongs).
  bool first = true;
  for (std::size_t k = 0; k < n && ok; ++k) {
    if (dx[k] == 0 && dy[k] == 0) continue;
    RowCursor cursor;
    if (!RowCursorOpen(&cursor, l->table)) return 0;
    ObjectHandle handle = nullptr;
    ObjectRecord *o = nullptr;
    ok = NewObject(&handle, &o, kObjPoint, 0) &&
         RowCursorReadRow(&cursor, static_cast<std::uint32_t>(items[k].row), 1, o);
    RowCursorClose(&cursor);
    if (ok) {
      MoveObject(o, static_cast<std::int32_t>(dx[k]), static_cast<std::int32_t>(dy[k]));
      ok = StoreRowObject(l->table, items[k].row, o, first ? 1 : 0, nullptr, 0);
      first = false;
    }
    if (handle) FreeObject(&handle);
  }
  MarkLayoutChanged(l);
  RedrawLayout(window);
  return ok;
}

}  // namespace cv
