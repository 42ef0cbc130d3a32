// Arranging the selected objects of a layout in depth: brought to the front or sent to the
// back, and given drop shadows. The Layout table's row order is its drawing order (the
// first row at the back), so an object changes depth by moving to another row: the
// objects are written back into the rows in their new order, as one step the user can
// undo, and the selection moves with them.
#include <algorithm>
#include <memory>
#include <vector>

#include "foundation/error_stack.h"
#include "windows/layout/layout_window.h"
#include "object_handle.h"
#include "objects/object_operations.h"
#include "objects/object_record.h"
#include "platform/graphics/graphics.h"
#include "queries/queries.h"
#include "tables/edits/row_edit.h"
#include "tables/rows/row_fetch.h"

namespace cv {

namespace {

struct HeldObject {
  std::int32_t row = 0;
  ObjectHandle handle = nullptr;
};

// Every object of the layout in row order, as copies the caller frees.
struct HeldObjects {
  std::vector<HeldObject> items;
  HeldObjects() = default;
  HeldObjects(const HeldObjects &) = delete;
  HeldObjects &operator=(const HeldObjects &) = delete;
  ~HeldObjects() {
    for (HeldObject &h : items)
      if (h.handle) FreeObject(&h.handle);
  }
  bool Read(TableRecord *table) {
    RowCursor cursor;
    if (!RowCursorOpen(&cursor, table)) return false;
    ObjectHandle scratch = nullptr;
    ObjectRecord *o = nullptr;
    bool ok = NewObject(&scratch, &o, kObjPoint, 0) != 0;
    while (ok && RowCursorNext(&cursor, 1, o)) {
      HeldObject h;
      h.row = static_cast<std::int32_t>(o->rowId);
      h.handle = DuplicateObject(o);
      if (!h.handle) ok = false;
      else items.push_back(h);
    }
    if (scratch) FreeObject(&scratch);
    RowCursorClose(&cursor);
    return ok;
  }
};

// Writes the objects back so that row k holds the object that was at order[k]; the rows
// whose object moved are stored, the first one starting the undo step unless an earlier
// store of the same command did. The selection
// follows the objects. 1 when every store succeeded.
int WriteInOrder(FwObject window, LayoutRecord *l, HeldObjects &held, const std::vector<std::size_t> &order,
                 bool startsStep) {
  const std::size_t n = held.items.size();
  std::vector<bool> wasSelected(n, false);
  for (std::size_t k = 0; k < n; ++k) wasSelected[k] = IsRowSelected(l->table, held.items[k].row) != 0;
  int ok = 1;
  bool first = startsStep;
  for (std::size_t k = 0; k < n && ok; ++k) {
    if (order[k] == k) continue;
    ObjectRecord *o = LockObject(held.items[order[k]].handle);
    ok = StoreRowObject(l->table, held.items[k].row, o, first ? 1 : 0, nullptr, 0);
    UnlockObject(held.items[order[k]].handle);
    first = false;
  }
  for (std::size_t k = 0; k < n; ++k) {
    const bool want = wasSelected[order[k]];
    if (want != wasSelected[k]) SelectRow(l->table, held.items[k].row, want ? 1 : 0);
  }
  MarkLayoutChanged(l);
  RedrawLayout(window);
  return ok;
}

bool IsFilled(const ObjectRecord *o) { return o->brush.pattern != 1; }

// The shadow of one object, or null when the object casts none (multipoints, collections;
// a shadow that would be drawn with no pen and no fill).
ObjectHandle MakeShadow(const LayoutRecord *l, const ObjectRecord *o, std::int32_t dx, std::int32_t dy,
                        FwObject measure) {
  const PenStyle pen{1, 2, 0, 0x000000};
  const BrushStyle brush{2, 0x000000, 0xFFFFFF, 0};
  const PenStyle none{1, 1, 0, 0x000000};
  ObjectHandle shadow = nullptr;
  ObjectRecord *s = nullptr;
  auto box = [&](const IntRect &r) -> ObjectHandle {
    if (!NewObject(&shadow, &s, kObjRect, 0)) return nullptr;
    SetObjectType(s, kObjRect);
    s->mbr = IntRect{std::min(r.x1, r.x2), std::min(r.y1, r.y2), std::max(r.x1, r.x2), std::max(r.y1, r.y2)};
    s->pen = none;
    s->brush = brush;
    OffsetObject(s, dx, dy);
    return shadow;
  };
  switch (o->type) {
    case kObjFrame:
      // The frame's content area: a filled box without border.
      return box(o->mbr);
    case kObjText:
      // The box the text's letters fill as drawn, not the wider one it was made in.
      if (o->u.text.font.opaque) return box(LayoutObjectShownBox(l, o, measure));
      break;
    case kObjPoint: case kObjLine: case kObjArc: case kObjPolyline: case kObjRegion: case kObjRect:
    case kObjRoundrect: case kObjEllipse:
      break;
    default:
      return nullptr;
  }
  shadow = DuplicateObject(o);
  if (!shadow) return nullptr;
  s = LockObject(shadow);
  switch (o->type) {
    case kObjPoint: s->u.point.symbol.color = brush.foreColor; break;
    case kObjText: s->u.text.font.foreColor = brush.foreColor; break;
    case kObjLine: case kObjArc: case kObjPolyline: s->pen = pen; break;
    default:
      if (IsFilled(o)) {
        s->pen = none;
        s->brush = brush;
      } else {
        s->pen = pen;
      }
      break;
  }
  OffsetObject(s, dx, dy);
  UnlockObject(shadow);
  return shadow;
}

}  // namespace

std::vector<std::int32_t> SelectedLayoutRows(const LayoutRecord *l) {
  std::vector<std::int32_t> rows;
  if (!l || !l->table || SelectedRowCount() == 0) return rows;
  RowCursor cursor;
  if (!RowCursorOpen(&cursor, l->table)) return rows;
  ObjectHandle handle = nullptr;
  ObjectRecord *o = nullptr;
  if (NewObject(&handle, &o, kObjPoint, 0)) {
    while (RowCursorNext(&cursor, 0, o))
      if (IsRowSelected(l->table, static_cast<std::int32_t>(o->rowId))) rows.push_back(static_cast<std::int32_t>(o->rowId));
    FreeObject(&handle);
  }
  RowCursorClose(&cursor);
  return rows;
}

int ReorderLayoutObjects(FwObject window, LayoutRecord *l, const std::vector<std::int32_t> &rows, bool toFront) {
  if (!l || !l->table || rows.empty()) return 0;
  HeldObjects held;
  if (!held.Read(l->table)) return 0;
  const std::size_t n = held.items.size();
  std::vector<std::size_t> moved, kept;
  for (std::size_t k = 0; k < n; ++k)
    (std::find(rows.begin(), rows.end(), held.items[k].row) != rows.end() ? moved : kept).push_back(k);
  std::vector<std::size_t> order;
  order.reserve(n);
  const std::vector<std::size_t> &firstPart = toFront ? kept : moved;
  const std::vector<std::size_t> &secondPart = toFront ? moved : kept;
  order.insert(order.end(), firstPart.begin(), firstPart.end());
  order.insert(order.end(), secondPart.begin(), secondPart.end());
  return WriteInOrder(window, l, held, order, true);
}

int CreateLayoutDropShadows(FwObject window, LayoutRecord *l, const std::vector<std::int32_t> &rows,
                            std::int32_t dx, std::int32_t dy) {
  if (!l || !l->table || rows.empty()) return 0;
  HeldObjects held;
  if (!held.Read(l->table)) return 0;
  // The objects in their new drawing order: each shadow just behind its object.
  std::vector<ObjectHandle> shadows;
  std::vector<std::size_t> sequence;   // indexes into held (< n) or shadows (>= n)
  const std::size_t n = held.items.size();
  // A surface to measure texts on, gone with the pass.
  struct Measure {
    FwObject target = CreateImageDrawTarget(16, 16);
    ~Measure() {
      if (target) DestroyDrawTarget(target);
    }
  } measure;
  for (std::size_t k = 0; k < n; ++k) {
    if (std::find(rows.begin(), rows.end(), held.items[k].row) != rows.end()) {
      ObjectRecord *o = LockObject(held.items[k].handle);
      ObjectHandle s = MakeShadow(l, o, dx, dy, measure.target);
      UnlockObject(held.items[k].handle);
      if (s) {
        sequence.push_back(n + shadows.size());
        shadows.push_back(s);
      }
    }
    sequence.push_back(k);
  }
  int ok = 1;
  if (!shadows.empty()) {
    // New rows at the end for the shadows, then every object written where it now stands.
    bool first = true;
    for (ObjectHandle s : shadows) {
      if (!ok) break;
      ObjectRecord *o = LockObject(s);
      ok = StoreRowObject(l->table, 0, o, first ? 1 : 0, nullptr, 0);
      UnlockObject(s);
      first = false;
    }
    if (ok) {
      HeldObjects now;
      ok = now.Read(l->table) ? 1 : 0;
      // Rows n.. hold the shadows in the order made; now.items has n + shadows rows.
      if (ok && now.items.size() == n + shadows.size()) {
        std::vector<std::size_t> order(sequence.begin(), sequence.end());
        ok = WriteInOrder(window, l, now, order, false);
      } else if (ok) {
        ok = 0;
      }
    }
  }
  for (ObjectHandle &s : shadows) FreeObject(&s);
  MarkLayoutChanged(l);
  RedrawLayout(window);
  return ok;
}

}  // namespace cv
