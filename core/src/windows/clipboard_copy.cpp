// Copy of the selection to the clipboard: the selected rows as text (plain text and
// "CVte", the same bytes) and their objects as "CVma" records with the "CVcs" block of
// their coordinate system; from a layout, its selected objects. Pictures of the objects
// are not drawn.
#include "windows/clipboard_copy.h"

#include <algorithm>
#include <cstring>

#include "windows/browser/browser_row_commands.h"
#include "byte_order.h"
#include "foundation/error_stack.h"
#include "windows/layout/layout_window.h"
#include "tables/map_file/map_file.h"
#include "windows/map/map_window.h"
#include "tables/open_tables.h"
#include "foundation/message_ids.h"
#include "platform/framework/fw_window_services.h"
#include "queries/queries.h"
#include "tables/rows/row_fetch.h"
#include "windows/registry/window_registry.h"

namespace cv {

namespace {

// Objects with their own storage, freed together.
struct HeldObjects {
  std::vector<ObjectHandle> handles;
  std::vector<const ObjectRecord *> objects;  // null for a row without object
  ~HeldObjects() {
    for (ObjectHandle &h : handles) FreeObject(&h);
  }
};

void AddBounds(IntRect *bounds, bool *any, const ObjectRecord *o) {
  const IntRect &r = o->type == kObjText ? o->u.text.textBox : o->mbr;
  const IntRect n{std::min(r.x1, r.x2), std::min(r.y1, r.y2), std::max(r.x1, r.x2), std::max(r.y1, r.y2)};
  if (!*any) {
    *bounds = n;
    *any = true;
    return;
  }
  bounds->x1 = std::min(bounds->x1, n.x1);
  bounds->y1 = std::min(bounds->y1, n.y1);
  bounds->x2 = std::max(bounds->x2, n.x2);
  bounds->y2 = std::max(bounds->y2, n.y2);
}

// The objects of the selected rows, in the order of the selection.
int ReadSelectedObjects(TableRecord *t, HeldObjects *held) {
  const std::int32_t rows = GetTableRowCount(t);
  for (std::int32_t row = 1; row <= rows; ++row) {
    if (!FetchRow(t, kFetchRow, row)) {
      ClearErrors();
      continue;
    }
    char name[32];
    ObjectHandle copy = nullptr;
    if (GetRowObjectTypeName(t, name, sizeof name, &copy) && copy) {
      held->handles.push_back(copy);
      held->objects.push_back(copy);
    } else {
      if (copy) FreeObject(&copy);
      held->objects.push_back(nullptr);
    }
  }
  return 1;
}

// The objects of the layout's selected rows, in row order.
int ReadLayoutObjects(const LayoutRecord *l, HeldObjects *held) {
  const std::vector<std::int32_t> rows = SelectedLayoutRows(l);
  RowCursor cursor;
  if (!RowCursorOpen(&cursor, l->table)) return 0;
  int ok = 1;
  for (std::int32_t row : rows) {
    ObjectHandle h = nullptr;
    ObjectRecord *o = nullptr;
    if (!NewObject(&h, &o, kObjPoint, 0)) {
      ok = 0;
      break;
    }
    held->handles.push_back(h);
    held->objects.push_back(RowCursorReadRow(&cursor, static_cast<std::uint32_t>(row), 1, o) ? o : nullptr);
  }
  RowCursorClose(&cursor);
  return ok;
}

void PutObjects(const HeldObjects &held, const CoordSys &cs, const CoordSys &display) {
  IntRect bounds{};
  bool any = false;
  for (const ObjectRecord *o : held.objects)
    if (o) AddBounds(&bounds, &any, o);
  const std::string records = ComposeObjectChunk(held.objects);
  SetClipboardFormatData(kFwClipboardNamed, kClipFormatMapObjects, records.data(), records.size());
  const std::string block = ComposeCoordSysChunk(cs, display, bounds);
  SetClipboardFormatData(kFwClipboardNamed, kClipFormatCoordSys, block.data(), block.size());
}

// The selected rows of the selection's table: their text, then their objects.
int CopySelection(unsigned mask, const MapWindowRecord *map) {
  TableRecord *t = ResolveSelectionTable();
  if (!t || SelectedRowCount() == 0) {
    PostError(4, kMsgNothingSelectedToCopy, nullptr, nullptr);
    return 0;
  }
  std::string text;
  if ((mask & kCopyTextFormats) && !ComposeSelectedRowsText(&text)) return 0;
  HeldObjects held;
  CoordSys cs{};
  const bool objects = (mask & kCopyObjectFormats) && GetTableCoordSys(t, &cs);
  if (objects && !ReadSelectedObjects(t, &held)) return 0;
  EmptyFwClipboard();
  if (mask & kCopyTextRows)
    SetClipboardFormatData(kFwClipboardNamed, kClipFormatTextObjects, text.c_str(), text.size() + 1);
  if (mask & kCopyPlainText) SetClipboardFormatData(kFwClipboardText, nullptr, text.c_str(), text.size() + 1);
  if (objects) PutObjects(held, cs, map ? map->cs : cs);
  return 1;
}

int CopyLayoutSelection(unsigned mask, const LayoutRecord *l) {
  if (!l->table || !TableHoldsSelection(l->table) || SelectedRowCount() == 0) {
    PostError(4, kMsgNothingSelectedToCopy, nullptr, nullptr);
    return 0;
  }
  if (!(mask & kCopyObjectFormats)) return 1;
  HeldObjects held;
  if (!ReadLayoutObjects(l, &held)) return 0;
  EmptyFwClipboard();
  PutObjects(held, l->tableCs, l->tableCs);
  return 1;
}

// The coordinate data of an object as it keeps it: sections and nodes, a text's
// characters, a multipoint's nodes. Z and M values have no place in the record form.
void AppendData(const ObjectRecord *o, std::string *out) {
  std::int32_t nodeBytes = 0;
  if (!GetObjectDataSizes(o, &nodeBytes, nullptr, nullptr) || nodeBytes <= 0) return;
  const void *block = GetObjectNodeBlock(o);
  if (!block) return;
  out->append(static_cast<const char *>(block), static_cast<std::size_t>(nodeBytes));
}

}  // namespace

std::string ComposeObjectChunk(const std::vector<const ObjectRecord *> &objects) {
  std::string out;
  for (const ObjectRecord *o : objects) {
    const int size = o && o->type != kObjCollection ? StandaloneMapRecordSize(o) : 0;
    std::vector<std::uint8_t> record(static_cast<std::size_t>(std::max(size, 1)));
    int written = 0;
    if (size <= 0 || !WriteStandaloneMapObject(o, record.data(), size, &written)) {
      ClearErrors();
      out.push_back('\0');
      continue;
    }
    out.push_back('\1');
    out.append(reinterpret_cast<const char *>(record.data()), static_cast<std::size_t>(written));
    AppendData(o, &out);
  }
  out.push_back('\2');
  return out;
}

std::string ComposeCoordSysChunk(const CoordSys &objects, const CoordSys &display, const IntRect &bounds) {
  std::uint8_t b[kClipCoordSysSize] = {};
  PutU16(b, kClipCoordSysVersion);
  PutU16(b + 2, static_cast<std::uint16_t>(objects.projectionType));
  PutU16(b + 4, static_cast<std::uint16_t>(display.projectionType));
  PutDouble(b + 8, objects.scaleX);
  PutDouble(b + 16, objects.scaleY);
  PutDouble(b + 24, objects.dispX);
  PutDouble(b + 32, objects.dispY);
  const std::int32_t box[4] = {bounds.x1, bounds.y1, bounds.x2, bounds.y2};
  for (int i = 0; i < 4; ++i) PutU32(b + 40 + 4 * i, static_cast<std::uint32_t>(box[i]));
  // The display rectangle: the objects' extent, a point's widened by 10 units each way.
  std::int32_t shown[4] = {bounds.x1, bounds.y1, bounds.x2, bounds.y2};
  if (bounds.x1 == bounds.x2 && bounds.y1 == bounds.y2) {
    shown[0] -= 10;
    shown[1] -= 10;
    shown[2] += 10;
    shown[3] += 10;
  }
  for (int i = 0; i < 4; ++i) PutU32(b + 56 + 4 * i, static_cast<std::uint32_t>(shown[i]));
  EncodeCoordSysParams(&objects.params, b + 72);
  EncodeCoordSysParams(&display.params, b + 320);
  return std::string(reinterpret_cast<const char *>(b), sizeof b);
}

int CopyToClipboard(unsigned mask) {
  const FwObject front = GetFrontWindow();
  if (LayoutRecord *l = GetLayoutRecord(front)) return CopyLayoutSelection(mask, l);
  return CopySelection(mask, GetMapRecord(front));
}

}  // namespace cv
