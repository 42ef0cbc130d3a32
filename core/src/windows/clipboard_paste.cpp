// Paste of the clipboard's objects: the "CVcs" block gives back the system the objects
// were copied in, the "CVma" records the objects themselves, each checked against the
// bytes it stands in; into a layout they become new objects moved into the layout's
// system, into a map rows of its editable layer moved into the layer's system, and the
// pasted objects are the selection afterwards. Plain text pasted into a map or a layout
// becomes a text object in the middle of the view.
#include <cstring>
#include <string>

#include "byte_order.h"
#include "windows/clipboard_copy.h"
#include "coordsys/display_transform.h"
#include "tables/edits/edit_store.h"
#include "foundation/error_stack.h"
#include "render/fonts.h"
#include "windows/layout/layout_window.h"
#include "tables/map_file/map_file.h"
#include "windows/map/map_tools.h"
#include "windows/map/map_window.h"
#include "objects/object_operations.h"
#include "tables/open_tables.h"
#include "foundation/message_ids.h"
#include "platform/framework/fw_window_services.h"
#include "queries/queries.h"
#include "tables/edits/row_edit.h"
#include "render/text_objects.h"
#include "windows/registry/window_registry.h"

namespace cv {

namespace {

// A pasted text object holds at most this many bytes.
constexpr std::size_t kPastedTextLimit = 2048;

// The clipboard's plain text as a text object keeps it: a carriage return and line feed
// become a line feed, characters that are not printable go, and the text is cut to the
// limit (a line break at its end adds no line).
std::string PastedText() {
  std::size_t size = 0;
  const char *data = static_cast<const char *>(GetClipboardFormatData(kFwClipboardText, nullptr, &size));
  std::string out;
  for (std::size_t i = 0; data && i < size && data[i] && out.size() < kPastedTextLimit; ++i) {
    const auto c = static_cast<unsigned char>(data[i]);
    if (c == '\r' && i + 1 < size && data[i + 1] == '\n') continue;
    if (c == '\n' || (c >= 0x20 && c != 0x7F)) out.push_back(static_cast<char>(c));
  }
  while (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}

// A polyline's or region's node block: whole sections whose nodes lie inside the block.
bool SaneSections(const ObjectRecord *o, const std::uint8_t *data, std::int32_t bytes) {
  const std::int32_t sections = o->u.poly.sectionCount;
  if (sections < 1 || static_cast<std::int64_t>(sections) * kSectionRecordSize > bytes) return false;
  for (std::int32_t i = 0; i < sections; ++i) {
    ObjectSection s;
    std::memcpy(&s, data + i * kSectionRecordSize, sizeof s);
    const std::int64_t end = static_cast<std::int64_t>(s.nodeOffset) + static_cast<std::int64_t>(s.nodeCount) * kNodeSize;
    if (s.nodeCount < 0 || s.nodeOffset < static_cast<std::uint32_t>(sections * kSectionRecordSize) || end > bytes)
      return false;
  }
  return true;
}

// One object: its record, then its coordinate data. *used: the bytes it took.
int ReadOneObject(const std::uint8_t *p, std::size_t left, std::size_t *used, ObjectHandle *out) {
  *out = nullptr;
  if (left < 1) return 0;
  const int code = p[0];
  const int type = MapCodeToObjectType(code);
  if (type == 0 || type == kObjCollection) return 0;
  const int size = MapRecordSize(nullptr, code);
  if (size <= 0 || static_cast<std::size_t>(size) > left) return 0;
  ObjectHandle h = nullptr;
  ObjectRecord *o = nullptr;
  if (!NewObject(&h, &o, type, 0)) return 0;
  if (!ReadStandaloneMapObject(p, size, o)) {
    FreeObject(&h);
    return 0;
  }
  std::int32_t bytes = 0;
  GetObjectDataSizes(o, &bytes, nullptr, nullptr);
  const std::uint8_t *data = p + size;
  const bool fits = bytes >= 0 && static_cast<std::size_t>(bytes) <= left - static_cast<std::size_t>(size);
  bool sane = fits;
  if (sane && (type == kObjPolyline || type == kObjRegion)) sane = SaneSections(o, data, bytes);
  if (sane && type == kObjText) sane = bytes > 0 && data[bytes - 1] == 0;
  if (!sane) {
    FreeObject(&h);
    return 0;
  }
  if (bytes > 0) {
    void *block = o->nodeBlock;
    if (!ResizeObjectBlock(static_cast<std::uint32_t>(bytes), &block, nullptr, 0)) {
      FreeObject(&h);
      return 0;
    }
    o->nodeBlock = block;
    std::memcpy(block, data, static_cast<std::size_t>(bytes));
  }
  *used = static_cast<std::size_t>(size) + static_cast<std::size_t>(bytes);
  *out = h;
  return 1;
}

// A text object of the text in the current text style, anchored at a point of the window
// and its box then centred on that point; 0 when it cannot be made (nothing is kept).
int MakeCentredText(FwObject window, DisplayContext *ctx, const DblPoint &anchor, const std::string &text,
                    ObjectHandle *h, ObjectRecord **o) {
  if (!NewObject(h, o, kObjText, 0)) return 0;
  const FontStyle font = GetCurrentStyles()->font;
  if (!CreateTextObject(GetOffscreenMeasuringSurface(window), *o, ctx, &font, text.c_str(), static_cast<int>(text.size()),
                        &anchor)) {
    FreeObject(h);
    return 0;
  }
  DblPoint centre{};
  TransformPointsForwardF(&anchor, &centre, ctx, 1);
  const IntRect &box = (*o)->u.text.textBox;
  OffsetObject(*o, static_cast<std::int32_t>(centre.x - (static_cast<double>(box.x1) + box.x2) / 2),
               static_cast<std::int32_t>(centre.y - (static_cast<double>(box.y1) + box.y2) / 2));
  return 1;
}

// The map's text object of the clipboard's plain text, in the current text style,
// centred in the window's view; stored into a new row of the layer. *row: that row.
int PasteTextIntoMapLayer(FwObject window, MapWindowRecord *map, LayerRecord *layer, std::int32_t *row) {
  const std::string text = PastedText();
  if (text.empty()) {
    PostError(4, kMsgPasteNoText, nullptr, nullptr);
    return 0;
  }
  int client[4] = {0, 0, 0, 0};
  GetWindowClientRect(window, client);
  DisplayContext ctx;
  InitCoordTransform(&ctx, &map->cs, &layer->tableCs);
  // The text's box is centred on the middle of the view.
  ObjectHandle h = nullptr;
  ObjectRecord *o = nullptr;
  const DblPoint anchor{(client[0] + client[2]) / 2.0, (client[1] + client[3]) / 2.0};
  if (!MakeCentredText(window, &ctx, anchor, text, &h, &o)) return 0;
  const std::int32_t before = GetTableRowCount(layer->table);
  int ok = 0;
  {
    TableOperationScope operation(kOperationNewObject);
    ok = operation.End(StoreRowObject(layer->table, 0, o, kOperationNewObject, nullptr, -1));
  }
  FreeObject(&h);
  const std::int32_t after = GetTableRowCount(layer->table);
  *row = ok && after > before ? after : 0;
  return ok;
}

}  // namespace

int PasteIntoMap(FwObject window, MapWindowRecord *map) {
  if (!map) return 0;
  // Plain text pasted while a text is typed in the map goes into that text.
  if (ClipboardHoldsPlainTextOnly()) {
    const int typed = PasteIntoTypedText(window, PastedText());
    if (typed >= 0) return typed;
  }
  LayerRecord *layer = map->editable && (map->editable->flags & kLayerEditable) ? map->editable : nullptr;
  if (!layer) {
    PostError(4, kMsgPasteNoEditableLayer, nullptr, nullptr);
    return 0;
  }
  const bool cosmetic = (layer->flags & kLayerCosmetic) != 0;
  const bool objects = HasClipboardFormat(kFwClipboardNamed, kClipFormatMapObjects);
  if (objects) {
    // The copied objects are read through before anything changes: damaged ones leave the
    // map as it was (the cosmetic layer not even made).
    CoordSys cs{};
    std::vector<ObjectHandle> read;
    const int readable = ReadClipboardObjects(&read, &cs);
    for (ObjectHandle &h : read)
      if (h) FreeObject(&h);
    if (!readable) return 0;
  }
  if (cosmetic && !layer->table) layer = CreateCosmeticLayer(window, map);
  if (!layer || !layer->table) return 0;
  if (!TableTakesPastedRows(layer->table)) return 0;
  std::vector<std::int32_t> rows;
  int ok = 0;
  if (objects) {
    // Into the cosmetic layer the objects alone; into a table the rows of text too.
    ok = PasteRowsIntoTable(layer->table, cosmetic ? 0 : 1, 1, &rows);
  } else {
    std::int32_t row = 0;
    ok = PasteTextIntoMapLayer(window, map, layer, &row);
    if (ok && row > 0) rows.push_back(row);
  }
  if (ok && !rows.empty()) {
    // The pasted rows are what is selected now, so that they can be moved or cut again.
    ClearSelection();
    for (std::int32_t row : rows) SelectRow(layer->table, row, 1);
  }
  RedrawMapWindow(window);
  if (IsWindowInList(window)) UpdateMapWindowMenus(map, window);
  return ok;
}

int ReadCoordSysChunk(const void *data, std::size_t size, CoordSys *objects) {
  const auto *b = static_cast<const std::uint8_t *>(data);
  if (!b || size < kClipCoordSysSize || GetU16(b) != kClipCoordSysVersion) {
    PostError(4, kMsgCoordSysChunk, nullptr, nullptr);
    return 0;
  }
  CoordSysParams params{};
  DecodeCoordSysParams(b + 72, &params);
  if (!MakeCoordSysScaled(objects, GetI16(b + 2), &params, 1, 1, 0, 0)) {
    if (!GetErrorCode()) PostError(4, kMsgCoordSysChunk, nullptr, nullptr);
    return 0;
  }
  // The block keeps the scale and displacement as the system applies them, signs of its
  // axes included: they go back as they are.
  objects->scaleX = GetDouble(b + 8);
  objects->scaleY = GetDouble(b + 16);
  objects->dispX = GetDouble(b + 24);
  objects->dispY = GetDouble(b + 32);
  if (!(objects->scaleX != 0) || !(objects->scaleY != 0)) {
    PostError(4, kMsgCoordSysChunk, nullptr, nullptr);
    return 0;
  }
  return 1;
}

int ReadObjectChunk(const void *data, std::size_t size, std::vector<ObjectHandle> *objects) {
  const auto *p = static_cast<const std::uint8_t *>(data);
  std::vector<ObjectHandle> read;
  std::size_t at = 0;
  bool ended = false, ok = p != nullptr;
  while (ok && !ended && at < size) {
    const std::uint8_t marker = p[at++];
    if (marker == 2) {
      ended = true;
    } else if (marker == 1) {
      std::size_t used = 0;
      ObjectHandle h = nullptr;
      ok = ReadOneObject(p + at, size - at, &used, &h) != 0;
      if (ok) {
        read.push_back(h);
        at += used;
      }
    } else if (marker == 0) {
      read.push_back(nullptr);
    } else {
      ok = false;
    }
  }
  if (!ok || !ended) {
    for (ObjectHandle &h : read)
      if (h) FreeObject(&h);
    ClearErrors();
    PostError(4, kMsgClipboardObjectsDamaged, nullptr, nullptr);
    return 0;
  }
  objects->insert(objects->end(), read.begin(), read.end());
  return 1;
}

int ReadClipboardObjects(std::vector<ObjectHandle> *objects, CoordSys *cs) {
  if (!HasClipboardFormat(kFwClipboardNamed, kClipFormatMapObjects)) return 0;
  std::size_t csSize = 0, size = 0;
  const void *csBlock = GetClipboardFormatData(kFwClipboardNamed, kClipFormatCoordSys, &csSize);
  if (!ReadCoordSysChunk(csBlock, csSize, cs)) return 0;
  const void *records = GetClipboardFormatData(kFwClipboardNamed, kClipFormatMapObjects, &size);
  return ReadObjectChunk(records, size, objects);
}

int PasteObjectsIntoLayout(FwObject window, LayoutRecord *l) {
  if (!l || !l->table) return 0;
  if (l->table->access == kAccessReadOnly) {
    PostError(4, kMsgTableNotUsable, l->table->name, nullptr);
    return 0;
  }
  CoordSys cs{};
  std::vector<ObjectHandle> objects;
  if (!ReadClipboardObjects(&objects, &cs)) return 0;
  const std::int32_t before = GetTableRowCount(l->table);
  int ok = 1;
  {
    // One operation, which one Undo takes back.
    TableOperationScope operation(kOperationInsert);
    for (ObjectHandle &h : objects) {
      if (ok && h && !AddObjectToLayoutWindow(window, h, &cs)) ok = 0;
      if (h) FreeObject(&h);
    }
    ok = operation.End(ok);
  }
  TableStorage *storage = l->table->memberCount > 0 ? l->table->members[0] : nullptr;
  if (!ok && storage) {
    // An object the layout refused: those added before it go again, so that the paste is
    // whole or nothing.
    SavedErrors saved;
    SaveErrors(&saved);
    if (HasUndoOperation() && UndoTable() == storage) RunUndo();
    RestoreErrors(&saved);
    RedrawLayout(window);
    return 0;
  }
  // The pasted objects are what is selected now, so that they can be moved or cut again.
  const std::int32_t after = GetTableRowCount(l->table);
  if (after > before) {
    ClearSelection();
    for (std::int32_t row = before + 1; row <= after; ++row) SelectRow(l->table, row, 1);
  }
  RedrawLayout(window);
  return ok;
}

int PasteTextIntoLayout(FwObject window, LayoutRecord *l) {
  if (!l || !l->table) return 0;
  const std::string text = PastedText();
  if (text.empty()) {
    PostError(4, kMsgPasteNoText, nullptr, nullptr);
    return 0;
  }
  // Made as the window shows the page: in the current text style, its size following the
  // zoom, then centred in the view.
  const IntRect device = LayoutViewArea(window, l);
  CoordSys display = l->tableCs;
  SetDisplayCoordSys(&display, &device, &l->view);
  DisplayContext ctx;
  InitCoordTransform(&ctx, &display, &l->tableCs);
  ObjectHandle h = nullptr;
  ObjectRecord *o = nullptr;
  const DblPoint anchor{(device.x1 + device.x2) / 2.0, (device.y1 + device.y2) / 2.0};
  const double keptScale = GetDisplayScale();
  SetDisplayScale(l->zoom);
  const int made = MakeCentredText(window, &ctx, anchor, text, &h, &o);
  SetDisplayScale(keptScale);
  if (!made) return 0;
  int ok = 0;
  {
    TableOperationScope operation(kOperationNewObject);
    ok = operation.End(StoreRowObject(l->table, 0, o, kOperationNewObject, nullptr, -1));
  }
  FreeObject(&h);
  if (ok) MarkLayoutChanged(l);
  RedrawLayout(window);
  return ok;
}

}  // namespace cv
