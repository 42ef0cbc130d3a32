// The draw stream of a map window (draw_stream.h). One stream lives inside one drawing:
// opened in place of the labels, fed the objects of each accepted layer as they are read,
// flushed layer by layer and closed at the end of the drawing. A layer's styles and
// encoded objects stay in memory until the layer is flushed; its names go to the name
// table (draw_stream_names.h), which keeps them on a temporary file.
#include "windows/map/draw_stream.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include <unistd.h>

#include "coordsys/coordsys.h"
#include "windows/map/draw_stream_names.h"
#include "foundation/error_stack.h"
#include "windows/map/map_window.h"
#include "objects/object_record.h"
#include "tables/rows/object_store.h"
#include "tables/open_tables.h"
#include "foundation/paths.h"
#include "tables/rows/row_fetch.h"
#include "render/style_clause.h"
#include "tables/table_record.h"
#include "tables/table_versions.h"
#include "foundation/value.h"
#include "foundation/vfile.h"
#include "foundation/message_ids.h"

namespace cv {

// A named namespace: DrawStreamContext, which a header declares, holds these.
namespace draw_stream_parts {

// Object codes of the file.
enum StreamObjectCode : std::uint8_t { kCodePoint = 1, kCodeLine = 2, kCodePolyline = 3, kCodeRegion = 4 };
// Style kinds of the file.
enum StreamStyleKind : std::uint8_t { kStyleSymbol = 1, kStylePen = 2, kStylePenBrush = 3 };

// The kind says which members count: symbol alone for kStyleSymbol, pen for kStylePen, pen and
// brush for kStylePenBrush. The rest keep their defaults and are neither compared nor written.
struct StreamStyleEntry {
  std::uint8_t kind = 0;
  PenStyle pen{};
  BrushStyle brush{};
  SymbolStyle symbol{};
};

// Big-endian bytes of one block, handed to the file whole.
struct BlockBytes {
  std::vector<std::uint8_t> b;
  void U8(unsigned v) { b.push_back(static_cast<std::uint8_t>(v)); }
  // The high byte goes first, and U8 keeps the low eight bits of what it gets, so 0x1234 becomes
  // 12 34.
  void U16(unsigned v) {
    U8(v >> 8);
    U8(v);
  }
  void U32(std::uint32_t v) {
    U16(v >> 16);
    U16(v & 0xFFFF);
  }
  void I32(std::int32_t v) { U32(static_cast<std::uint32_t>(v)); }
  // The bits are copied as they stand and written high word first: 1.0 gives 3F F0 and six zero
  // bytes.
  void F64(double d) {
    std::uint64_t v = 0;
    std::memcpy(&v, &d, 8);
    U32(static_cast<std::uint32_t>(v >> 32));
    U32(static_cast<std::uint32_t>(v));
  }
  // Four bytes: a fixed FF, then bits 16-23, 8-15 and 0-7. 0x112233 gives FF 11 22 33; whatever
  // the top byte of the argument held is dropped.
  void Colour(std::uint32_t rgb) {
    U8(0xFF);
    U8(rgb >> 16);
    U8(rgb >> 8);
    U8(rgb);
  }
  // A 16-bit length and the bytes, without a terminator: "ab" gives 00 02 61 62. A longer text is
  // cut before the length is written, so the two agree.
  void String(const char *text, std::size_t n) {
    if (n > 32767) n = 32767;
    U16(static_cast<unsigned>(n));
    b.insert(b.end(), text, text + n);
  }
  void String(const char *text) { String(text, std::strlen(text)); }
};

// One state serves the layers in turn. FreeLayerState empties the lists but leaves layerNumber
// alone, so the number goes on counting through the stream.
struct StreamLayerState {
  // Set once by DrawStreamOpen; until then DrawStreamClose leaves the layer state alone.
  bool initialised = false;
  std::uint16_t layerNumber = 0;
  char layerName[kTableNameSize] = {};
  IntRect bounds{};
  std::uint8_t display = 0;
  double zoomMin = 0, zoomMax = 0;
  bool globalStyles = false;
  std::vector<StreamStyleEntry> styles;
  std::uint32_t objectCount = 0;
  std::vector<std::uint8_t> objects;   // the object blocks, encoded as they come
  DrawStreamNames names;
};

}  // namespace draw_stream_parts

using namespace draw_stream_parts;

// Owned by the map window's drawStream pointer: made by DrawStreamOpen, deleted by
// DrawStreamClose.
struct DrawStreamContext {
  std::uint8_t headerBytes[3] = {1, 0, 0};
  std::uint16_t coordMode = 0;
  std::uint32_t value = 0;
  IntRect view{};
  double zoom = 0;
  std::uint16_t unit = 0;
  StreamLayerState layer;
  CoordSys layerCs{};
  // From layerCs to streamCs. DrawStreamBeginLayerObjects sets it for each layer, so it must run
  // before that layer's objects are added.
  CoordTransform transform{};
  CoordSys streamCs{};
  TableRecord *table = nullptr;   // the table the current layer's names are read from
  SavedRow savedRow{};            // that table's current row, given back at the layer's end
  bool rowSaved = false;
  std::FILE *file = nullptr;
  std::string path, tempPath;
};

namespace {

// Posts the message only when nothing is posted yet: the first failure is the one told.
int Fail(unsigned id, const char *arg = nullptr) {
  // The answer is 0 so that a caller can return the call itself. Where a helper has posted the
  // exact cause, the caller's broader message after it is dropped.
  if (GetLastErrorCode() == 0) PostError(4, id, arg, nullptr);
  return 0;
}

void MakeStreamCoordSys(CoordSys *cs) {
  CoordSysParams p;
  SetDefaultCoordSysParams(&p);
  p.longLatQuadrant = 1;
  // A scale of a million on both axes and no offset: a longitude of 12.5 degrees becomes 12500000,
  // and even 180 degrees fits a signed 32-bit integer.
  MakeCoordSysScaled(cs, kProjLongLat, &p, 1000000.0, 1000000.0, 0, 0);
}

// Appends whatever the file position was. An empty block succeeds, which a layer without styles
// relies on. No message is posted here; the caller knows which part failed.
int WriteBlock(DrawStreamContext *ds, const BlockBytes &block) {
  if (!ds->file || std::fseek(ds->file, 0, SEEK_END) != 0) return 0;
  return std::fwrite(block.b.data(), 1, block.b.size(), ds->file) == block.b.size() ? 1 : 0;
}

// 0 stands for a type the stream does not carry; DrawStreamAddObject skips such an object and
// still reports success.
StreamObjectCode CodeOf(int type) {
  switch (type) {
    case kObjPoint: return kCodePoint;
    case kObjLine: return kCodeLine;
    case kObjPolyline: return kCodePolyline;
    case kObjRegion: return kCodeRegion;
    default: return static_cast<StreamObjectCode>(0);
  }
}

StreamStyleKind KindOf(StreamObjectCode code) {
  return code == kCodePoint ? kStyleSymbol : code == kCodeRegion ? kStylePenBrush : kStylePen;
}

// Compares only the members the kind uses, so leftovers in the others cannot make two equal styles
// differ.
bool SameStyle(const StreamStyleEntry &a, const StreamStyleEntry &b) {
  if (a.kind != b.kind) return false;
  if (a.kind == kStyleSymbol) return SymbolStylesEqual(a.symbol, b.symbol);
  if (!PenStylesEqual(a.pen, b.pen)) return false;
  return a.kind != kStylePenBrush || BrushStylesEqual(a.brush, b.brush);
}

void EncodeStyle(const StreamStyleEntry &e, BlockBytes *out) {
  out->U8(kStreamTagStyle);
  out->U8(e.kind);
  if (e.kind == kStyleSymbol) {
    const SymbolStyle &s = e.symbol;
    out->U8(s.kind);
    // The symbol's own kind, written just before, decides which fields follow; a kind other than
    // 0, 1 or 2 has none.
    if (s.kind == 0) {
      out->U16(static_cast<std::uint16_t>(s.code));
      out->U16(static_cast<std::uint16_t>(s.pointSize));
      out->Colour(s.color);
    } else if (s.kind == 1) {
      const FontStyle &f = s.font;
      const bool halo = f.halo != 0, border = (f.style & 0x10) != 0;
      // The array's size bounds the length, so a name that fills it without a terminator is not
      // read past its end.
      out->String(f.faceName, strnlen(f.faceName, sizeof f.faceName));
      out->U16(static_cast<std::uint16_t>(s.code));
      out->U16(static_cast<std::uint16_t>(s.pointSize));
      // The style bits are repacked: 1 stays, a halo gives 2, 0x10 becomes 4 and 0x20 becomes 8.
      // Style 0x31 without a halo gives 1 + 4 + 8 = 13.
      out->U8((f.style & 1) | (halo ? 2 : 0) | (border ? 4 : 0) | ((f.style & 0x20) ? 8 : 0));
      out->Colour(s.color);
      // A halo wins over a border: white with a halo, black with a border alone, the font's own
      // background colour with neither.
      out->Colour(halo ? 0xFFFFFF : border ? 0 : f.backColor);
      out->U16(static_cast<std::uint16_t>(s.rotation));
    } else if (s.kind == 2) {
      out->String(s.bitmapName, strnlen(s.bitmapName, sizeof s.bitmapName));
      out->U16(static_cast<std::uint16_t>(s.pointSize));
      out->Colour(s.color);
      // Bits 1 and 2 keep their places and 8 moves down to 4, so flags 0x0B are written as 7. A 4
      // in the source is not passed on.
      out->U8((s.bitmapFlags & 1) | (s.bitmapFlags & 2) | ((s.bitmapFlags & 8) ? 4 : 0));
    }
    return;
  }
  out->U8(static_cast<unsigned>(e.pen.pattern) & 0xFF);
  out->U16(static_cast<std::uint16_t>(e.pen.lineWidth));
  out->Colour(e.pen.color);
  if (e.kind == kStylePenBrush) {
    out->U8(static_cast<unsigned>(e.brush.pattern) & 0xFF);
    out->Colour(e.brush.foreColor);
    out->Colour(e.brush.backColor);
    out->U8(e.brush.transparent);
  }
}

// Turns a failed allocation into a posted message and 0; the styles already held stay as they
// were.
int AppendStyle(StreamLayerState *layer, const StreamStyleEntry &e) {
  try {
    layer->styles.push_back(e);
  } catch (const std::bad_alloc &) {
    return Fail(kMsgStreamStyleMemory);
  }
  return 1;
}

// The object's style index: with the layer's global styles by its kind; else its place in
// the layer's styles, a new style added while fewer than 255 are held, the first style of
// its kind past that (0 when there is none).
int StyleIndexOf(StreamLayerState *layer, const ObjectRecord *o, StreamObjectCode code, int *index) {
  const StreamStyleKind kind = KindOf(code);
  // The kind can serve as the index because DrawStreamBeginLayer appends the three global styles
  // in the order of the kind values 1, 2 and 3.
  if (layer->globalStyles) {
    *index = kind;
    return 1;
  }
  StreamStyleEntry key;
  key.kind = kind;
  if (kind == kStyleSymbol) GetObjectSymbol(o, &key.symbol);
  else if (kind == kStylePen) GetObjectLinePen(o, &key.pen);
  else {
    GetObjectBorderPen(o, &key.pen);
    GetObjectBrush(o, &key.brush);
  }
  // Indexes count from 1, so styles[0] is index 1. The object block holds the index in a single
  // byte, which is why the list has to stay short.
  for (std::size_t i = 0; i < layer->styles.size(); ++i)
    if (SameStyle(layer->styles[i], key)) {
      *index = static_cast<int>(i) + 1;
      return 1;
    }
  if (layer->styles.size() < static_cast<std::size_t>(kStreamMaxStyles)) {
    if (!AppendStyle(layer, key)) return 0;
    *index = static_cast<int>(layer->styles.size());
    return 1;
  }
  *index = 0;
  for (std::size_t i = 0; i < layer->styles.size(); ++i)
    if (layer->styles[i].kind == kind) {
      *index = static_cast<int>(i) + 1;
      break;
    }
  return 1;
}

// The object's name: its row's first column as text, at most 254 bytes, trailing blanks
// dropped (as a Char(254) field gives it back).
int ReadObjectName(DrawStreamContext *ds, std::uint32_t rowId, std::string *name) {
  // Fetching moves the table's current row to the object's row. DrawStreamBeginLayerObjects must
  // therefore have set the table and saved its row first.
  TableRecord *t = ds->table;
  if (!t || !t->columns || t->columnCount < 1) return Fail(kMsgStreamNameRead);
  if (!FetchRowById(t, static_cast<std::int32_t>(rowId))) return Fail(kMsgStreamNameRead);
  Value v{};
  if (!EvaluateColumnExpression(&t->columns[0], &v)) return Fail(kMsgStreamNameRead);
  char text[kStreamNameWidth + 2];
  const int decimals = t->columns[0].type == kTagDecimal ? t->columns[0].decimals : -1;
  ValueToText(&v, text, sizeof text, decimals);
  FreeValue(&v);
  // The text is cut to the width first and trimmed after, so blanks left at the cut go too. A name
  // of blanks only becomes empty, which is not an error.
  std::size_t n = strnlen(text, kStreamNameWidth);
  while (n > 0 && text[n - 1] == ' ') --n;
  name->assign(text, n);
  return 1;
}

// The coordinates of a polyline or region: the section count, the centroid and each
// section's stored points. 0 when a count does not fit the file's 16 bits.
int EncodePolyData(const ObjectRecord *o, BlockBytes *out) {
  // On 0 the output may already hold part of the object, so the caller must throw the block away.
  // No sections at all is valid: a count of 0 and the centroid are written.
  const std::int32_t sections = o->u.poly.sectionCount;
  if (sections < 0 || sections > 0xFFFF || (sections > 0 && !o->nodeBlock)) return 0;
  out->U16(static_cast<unsigned>(sections));
  out->I32(o->u.poly.centroid.x);
  out->I32(o->u.poly.centroid.y);
  const auto *block = static_cast<const std::uint8_t *>(o->nodeBlock);
  for (std::int32_t s = 0; s < sections; ++s) {
    ObjectSection section;
    // Section records stand at the start of the node block, kSectionRecordSize bytes apart. They
    // are copied out byte by byte, so the block needs no particular alignment.
    std::memcpy(&section, block + static_cast<std::size_t>(s) * kSectionRecordSize, sizeof section);
    if (section.nodeCount < 0 || section.nodeCount > 0xFFFF) return 0;
    out->U16(static_cast<unsigned>(section.nodeCount));
    // The offset counts from the start of the whole block, not from the section's record.
    const std::uint8_t *nodes = block + section.nodeOffset;
    for (std::int32_t i = 0; i < section.nodeCount; ++i) {
      IntPoint p;
      std::memcpy(&p, nodes + static_cast<std::size_t>(i) * kNodeSize, sizeof p);
      out->I32(p.x);
      out->I32(p.y);
    }
  }
  return 1;
}

// Drops what the last layer gathered, flushed or not. It runs when the next layer begins and when
// the stream closes.
void FreeLayerState(DrawStreamContext *ds) {
  StreamLayerState &l = ds->layer;
  l.styles.clear();
  l.styles.shrink_to_fit();
  l.objects.clear();
  l.objects.shrink_to_fit();
  l.objectCount = 0;
  l.names.Close();
}

// Gives the names' table back the row it stood on before the layer was read.
void ReleaseLayerSource(DrawStreamContext *ds) {
  // The flag makes the call repeatable: the row is restored once, and later calls only clear the
  // table pointer.
  if (ds->rowSaved) RestoreCurrentRow(&ds->savedRow);
  ds->rowSaved = false;
  ds->table = nullptr;
}

// Writes 35 bytes at the very start of the file, so it has to run before the first layer is
// appended. The fields it reads from the context must be filled in by then.
int WriteHeader(DrawStreamContext *ds) {
  BlockBytes h;
  h.U8(kStreamTagHeader);
  for (std::uint8_t b : ds->headerBytes) h.U8(b);
  h.U16(ds->coordMode);
  h.U32(ds->value);
  h.I32(ds->view.x1);
  h.I32(ds->view.y1);
  h.I32(ds->view.x2);
  h.I32(ds->view.y2);
  h.F64(ds->zoom);
  h.U8(ds->unit & 0xFF);
  if (!ds->file || std::fseek(ds->file, 0, SEEK_SET) != 0) return 0;
  return std::fwrite(h.b.data(), 1, h.b.size(), ds->file) == h.b.size() ? 1 : 0;
}

// The order is the layer block, its styles, its objects, then its names. No counts of styles,
// objects or names are written; the tag that opens each record tells where one group ends and the
// next begins.
int FlushLayer(DrawStreamContext *ds) {
  StreamLayerState &l = ds->layer;
  BlockBytes block;
  block.U8(kStreamTagLayer);
  block.U16(l.layerNumber);
  block.String(l.layerName);
  block.U8(0);
  block.I32(l.bounds.x1);
  block.I32(l.bounds.y1);
  block.I32(l.bounds.x2);
  block.I32(l.bounds.y2);
  block.U8(l.display);
  block.F64(l.zoomMin);
  block.F64(l.zoomMax);
  if (!WriteBlock(ds, block)) return Fail(kMsgStreamLayerWrite);
  // The buffer is used again for the styles, which are encoded together and written in one go.
  block.b.clear();
  for (const StreamStyleEntry &e : l.styles) EncodeStyle(e, &block);
  if (!WriteBlock(ds, block)) return Fail(kMsgStreamStylesWrite);
  if (!l.objects.empty() &&
      (std::fseek(ds->file, 0, SEEK_END) != 0 ||
       std::fwrite(l.objects.data(), 1, l.objects.size(), ds->file) != l.objects.size()))
    return Fail(kMsgStreamObjectsWrite);
  std::string name;
  // Names are read back by number from 1 and written in that order, since the objects refer to
  // them by number. They pass through one at a time, so the whole list is never gathered here.
  for (std::uint32_t n = 1; n <= l.names.Count(); ++n) {
    block.b.clear();
    if (!l.names.Read(n, &name)) return Fail(kMsgStreamNamesWrite);
    block.U8(kStreamTagName);
    block.String(name.data(), name.size());
    if (!WriteBlock(ds, block)) return Fail(kMsgStreamNamesWrite);
  }
  return 1;
}

}  // namespace

// Only notes the request on the window; DrawStreamOpen makes the file later. A path that would not
// fit with its terminator is refused, not cut. The coordinate mode is not checked until the stream
// opens.
int RequestDrawStream(MapWindowRecord *map, const char *path, int coordMode, std::uint32_t value,
                      std::uint8_t byte) {
  if (!map || !path || std::strlen(path) >= sizeof map->drawStreamPath) return 0;
  std::snprintf(map->drawStreamPath, sizeof map->drawStreamPath, "%s", path);
  map->drawStreamCoordMode = static_cast<std::int16_t>(coordMode);
  map->drawStreamValue = value;
  map->drawStreamByte = byte;
  map->drawStreamRequested = 1;
  return 1;
}

int IsDrawStreamRequested(const MapWindowRecord *map) { return map && map->drawStreamRequested ? 1 : 0; }

// Leaves out the cosmetic layer (known by pointer or by flag), themes, raster, grid and WMS
// tables, and tables without an object column. The map must not be null, as it is read without a
// check.
bool DrawStreamAcceptsLayer(const MapWindowRecord *map, const LayerRecord *layer) {
  if (!layer || !layer->table || layer == map->cosmetic || (layer->flags & kLayerCosmetic)) return false;
  if (layer->theme) return false;
  if (IsRasterOrGridTable(layer->table) || IsWmsTable(layer->table)) return false;
  return layer->table->objectMember > 0;
}

int DrawStreamOpen(MapWindowRecord *map) {
  if (!map) return 0;
  // A stream still open from before is abandoned and its partial file removed.
  if (map->drawStream) DrawStreamClose(map, false);
  auto *ds = new (std::nothrow) DrawStreamContext;
  if (!ds) {
    map->drawStreamRequested = 0;
    return Fail(kMsgStreamLayerState);
  }
  // Hung on the window before the steps that can fail, so that each failure below can clean up
  // through DrawStreamClose.
  map->drawStream = ds;
  ds->coordMode = static_cast<std::uint16_t>(map->drawStreamCoordMode);
  // Longitude/latitude is the one mode written; a request for another ends here, before a file is
  // made.
  if (map->drawStreamCoordMode != kStreamCoordLongLat) {
    DrawStreamClose(map, false);
    return Fail(kMsgStreamLayerState);
  }
  MakeStreamCoordSys(&ds->streamCs);
  ds->layer.initialised = true;

  // Written under a name of its own beside the file, renamed onto it at the end.
  const std::string partial = std::string(map->drawStreamPath) + ".partial";
  char os[4 * kMaxPath];
  // A path that cannot be converted leaves its string empty. The file is then not opened, and the
  // failure is reported as one of opening.
  if (PathToOs(map->drawStreamPath, os, sizeof os)) ds->path = os;
  if (PathToOs(partial.c_str(), os, sizeof os)) ds->tempPath = os;
  if (!ds->path.empty() && !ds->tempPath.empty()) ds->file = std::fopen(ds->tempPath.c_str(), "w+b");
  if (!ds->file) {
    DrawStreamClose(map, false);
    return Fail(kMsgStreamFileOpen, map->drawStreamPath);
  }

  ds->headerBytes[2] = map->drawStreamByte;
  ds->value = map->drawStreamValue;
  CoordSys plain;
  MapCoordSysForText(map, &plain);
  DblPoint corners[2] = {{map->view.x1, map->view.y1}, {map->view.x2, map->view.y2}};
  // The view's two corners are scaled in place to the map's internal coordinates, then carried
  // into the stream's, so the header gives the view in the same units as the objects.
  ScaleToInternal(corners, corners, &plain, 2);
  CoordTransform toStream;
  InitCoordTransform(&toStream, &plain, &ds->streamCs);
  DblPoint out[2];
  TransformPointsForwardF(corners, out, &toStream, 2);
  const DblRect viewRect{out[0].x, out[0].y, out[1].x, out[1].y};
  DblRectToIntRect(&viewRect, &ds->view);
  // A format without significant digits (no preferences read) rounds nothing: rounded to
  // no digits at all every zoom would read 0.
  ds->zoom = map->distanceFormat.significant > 0 ? RoundToPrecision(map->zoom, &map->distanceFormat) : map->zoom;
  ds->unit = map->distanceFormat.unit;
  if (!WriteHeader(ds)) {
    DrawStreamClose(map, false);
    return Fail(kMsgStreamHeaderWrite);
  }
  return 1;
}

// Must be paired with DrawStreamEndLayer: the previous layer's styles, objects and names are
// dropped here, so a layer not flushed by then is lost.
int DrawStreamBeginLayer(MapWindowRecord *map, LayerRecord *layer) {
  DrawStreamContext *ds = map ? map->drawStream : nullptr;
  if (!ds || !layer || !layer->table) return Fail(kMsgStreamLayerBegin);
  StreamLayerState &l = ds->layer;
  ReleaseLayerSource(ds);
  if (l.initialised) FreeLayerState(ds);
  ++l.layerNumber;
  std::snprintf(l.layerName, sizeof l.layerName, "%s", layer->table->name);
  // Stays all zero when the table has no usable object store or its bounds are inverted.
  l.bounds = IntRect{0, 0, 0, 0};
  TableRecord *t = layer->table;
  // objectMember counts from 1, hence the minus one in the index; 0 means there is none.
  if (t->objectMember > 0 && t->objectMember <= t->memberCount && t->members[t->objectMember - 1]) {
    const ObjectStore *store = &t->members[t->objectMember - 1]->objects;
    IntRect r{};
    // The bounds are those of the table's whole object store, not of the objects that will be
    // added.
    if (GetObjectStoreBounds(store, &r) && r.x1 <= r.x2 && r.y1 <= r.y2) {
      CoordTransform toStream;
      InitCoordTransform(&toStream, &layer->tableCs, &ds->streamCs);
      const IntPoint in[2] = {{r.x1, r.y1}, {r.x2, r.y2}};
      IntPoint out[2];
      TransformPointsForward(in, out, &toStream, 2);
      l.bounds = IntRect{out[0].x, out[0].y, out[1].x, out[1].y};
    }
  }
  // 0 when the layer's display is off, whatever its zoom layering says; otherwise 2 with zoom
  // layering and 1 without.
  l.display = layer->displayMode == kLayerDisplayOff ? 0 : (layer->flags & kLayerZoomLayering) ? 2 : 1;
  l.zoomMin = layer->zoomMin;
  l.zoomMax = layer->zoomMax;
  l.globalStyles = layer->displayMode == kLayerDisplayGlobal;
  if (l.globalStyles) {
    StreamStyleEntry symbol, line, area;
    symbol.kind = kStyleSymbol;
    symbol.symbol = layer->global.symbol;
    line.kind = kStylePen;
    line.pen = layer->global.linePen;
    area.kind = kStylePenBrush;
    area.pen = layer->global.borderPen;
    area.brush = layer->global.brush;
    for (const StreamStyleEntry *e : {&symbol, &line, &area})
      if (!AppendStyle(&l, *e)) break;
  }
  if (!l.names.Create()) {
    Fail(kMsgStreamNameTable);
    return Fail(kMsgStreamLayerBegin);
  }
  return 1;
}

// Comes after DrawStreamBeginLayer, which clears the table pointer again, and before the first
// DrawStreamAddObject.
int DrawStreamBeginLayerObjects(MapWindowRecord *map, LayerRecord *layer) {
  DrawStreamContext *ds = map ? map->drawStream : nullptr;
  if (!ds || !layer || !layer->table) return Fail(kMsgStreamSourceOpen);
  ds->layerCs = layer->tableCs;
  InitCoordTransform(&ds->transform, &ds->layerCs, &ds->streamCs);
  ReleaseLayerSource(ds);
  ds->table = layer->table;
  // Saved before any object's name is read, while the table still stands on the caller's row.
  SaveCurrentRow(&ds->savedRow, ds->table);
  ds->rowSaved = true;
  return 1;
}

// Answers 1 for an object it leaves out as well, so 0 always means a failure. The caller's record
// is changed: it comes back in the stream's coordinates.
int DrawStreamAddObject(MapWindowRecord *map, ObjectRecord *object) {
  DrawStreamContext *ds = map ? map->drawStream : nullptr;
  if (!ds || !object) return Fail(kMsgStreamObjectAdd);
  const StreamObjectCode code = CodeOf(object->type);
  if (!code) return 1;
  StreamLayerState &l = ds->layer;
  TransformObject(object, &ds->transform);
  int style = 0;
  if (!StyleIndexOf(&l, object, code, &style)) return 0;
  std::string name;
  if (!ReadObjectName(ds, object->rowId, &name)) return Fail(kMsgStreamObjectAdd);
  std::uint32_t number = 0;
  if (!l.names.Lookup(name, &number)) {
    Fail(kMsgStreamNameLookup);
    return Fail(kMsgStreamObjectAdd);
  }
  // The object is built apart and joined to the layer only when complete, so one given up halfway
  // leaves no bytes among the objects. A point takes 19 bytes: 11 common to all codes and 8 of
  // coordinates.
  BlockBytes block;
  try {
    block.U8(kStreamTagObject);
    block.U8(code);
    block.U8(static_cast<unsigned>(style));
    block.U32(number);
    block.U32(object->rowId);
    if (code == kCodePoint) {
      block.I32(object->u.point.x);
      block.I32(object->u.point.y);
    } else if (code == kCodeLine) {
      block.I32(object->u.line.x1);
      block.I32(object->u.line.y1);
      block.I32(object->u.line.x2);
      block.I32(object->u.line.y2);
    } else if (!EncodePolyData(object, &block)) {
      // More sections or points than the file's counts hold: left out, so that every
      // count of the file matches the points that follow it.
      return 1;
    }
    l.objects.insert(l.objects.end(), block.b.begin(), block.b.end());
  } catch (const std::bad_alloc &) {
    Fail(kMsgStreamObjectMemory);
    return Fail(kMsgStreamObjectAdd);
  }
  ++l.objectCount;
  return 1;
}

int DrawStreamEndLayer(MapWindowRecord *map) {
  DrawStreamContext *ds = map ? map->drawStream : nullptr;
  if (!ds) return Fail(kMsgStreamLayerFlush);
  // The row goes back before anything is written, so the table gets it even when the flush fails.
  ReleaseLayerSource(ds);
  if (!FlushLayer(ds)) return Fail(kMsgStreamLayerFlush);
  return 1;
}

// Without keep the partial file is removed and the answer is 0; with it, 1 means the file stands
// under its final name. With no stream open there is nothing to do and the answer is 1.
int DrawStreamClose(MapWindowRecord *map, bool keep) {
  if (!map) return 0;
  DrawStreamContext *ds = map->drawStream;
  // Cleared even when no stream is open, so one request serves one drawing at most.
  map->drawStreamRequested = 0;
  if (!ds) return 1;
  int ok = 0;
  if (ds->file) {
    const std::uint8_t end = kStreamTagEnd;
    // The end tag is written, flushed and synced to the disk before the rename below, so the final
    // name is not given to a file whose end is missing. The first step that fails skips the rest.
    ok = keep && std::fseek(ds->file, 0, SEEK_END) == 0 && std::fwrite(&end, 1, 1, ds->file) == 1 &&
         std::fflush(ds->file) == 0 && fsync(fileno(ds->file)) == 0;
    if (std::fclose(ds->file) != 0) ok = 0;
    ds->file = nullptr;
    // The rename replaces a file already at that path; until then an earlier one stays untouched.
    if (ok && std::rename(ds->tempPath.c_str(), ds->path.c_str()) != 0) ok = 0;
    // Taken now because the remove below can change errno.
    const int err = errno;
    if (!ok) std::remove(ds->tempPath.c_str());
    // The blocks went to the file's buffer whole, but the disk would not take them.
    if (keep && !ok && GetLastErrorCode() == 0) PostWriteError(map->drawStreamPath, err ? err : EIO);
  }
  ReleaseLayerSource(ds);
  if (ds->layer.initialised) FreeLayerState(ds);
  delete ds;
  // Later calls test this pointer, and find no stream instead of a deleted one.
  map->drawStream = nullptr;
  return ok;
}

}  // namespace cv
