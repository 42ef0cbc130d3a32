// Object records of the map file: the 72 record codes, their layouts, the choice of a
// code for an object, and the conversion between records and object records. The
// coordinate data that goes with a record is in map_object_data.cpp.
#include <cstdint>
#include <cstring>

#include "foundation/charset.h"
#include "tables/map_file/map_file.h"
#include "tables/map_file/map_file_internal.h"
#include "tables/map_file/map_object_internal.h"
#include "map_record_codes.h"
#include "foundation/mbstring.h"
#include "foundation/memory_handle.h"
#include "render/style_records.h"

namespace cv {

using namespace mapimpl;

namespace {

// Writing and reading context of one record.
struct Rec {
  // May be null when no map file stands behind the record; ZMFlags, CodePairs and FrameTitle test
  // for that and skip what depends on the file.
  MapFileState *st;
  std::uint8_t *w;        // record being written (null when reading)
  const std::uint8_t *r;  // record being read
  IntPoint base;
  int variant;  // 0 compressed, 1 full, 2 inline
  int refs;     // count (write) or release (read) references
  // Cleared when a style or name table call fails. The codec carries on, so the offsets stay right
  // and the remaining fields are still handled, and CodeRecord returns this value at the end.
  int ok = 1;

  // -- points and rectangles
  void PutPt(int off, IntPoint p) {
    PutU32(w + off, static_cast<std::uint32_t>(p.x));
    PutU32(w + off + 4, static_cast<std::uint32_t>(p.y));
  }
  // Stores the offset from base as two 16-bit values, so it reads back right only when each
  // difference lies in -32768..32767. With base.x 1000000 and p.x 999000 the difference is -1000,
  // stored as 0xFC18, and GetCpt turns it back into 999000.
  void PutCpt(int off, IntPoint p) {
    PutU16(w + off, static_cast<std::uint32_t>(p.x - base.x) & 0xFFFF);
    PutU16(w + off + 2, static_cast<std::uint32_t>(p.y - base.y) & 0xFFFF);
  }
  IntPoint GetPt(int off) const { return IntPoint{GetI32(r + off), GetI32(r + off + 4)}; }
  IntPoint GetCpt(int off) const {
    // The sum is formed in 64 bits because base may lie near the end of the 32-bit range, where
    // adding a signed offset in int would overflow.
    return IntPoint{static_cast<std::int32_t>(static_cast<std::int64_t>(base.x) + GetI16(r + off)),
                    static_cast<std::int32_t>(static_cast<std::int64_t>(base.y) + GetI16(r + off + 2))};
  }
  // Point in the variant's form; returns the offset after it.
  int Point(int off, IntPoint *p) {
    // A non-null w is what selects writing throughout this struct. The returned offset depends on
    // the variant alone, so one sequence of calls describes the layout for both directions.
    if (w) {
      if (variant == 0) PutCpt(off, *p); else PutPt(off, *p);
    } else {
      *p = variant == 0 ? GetCpt(off) : GetPt(off);
    }
    return off + (variant == 0 ? 4 : 8);
  }
  // Two points in a row, x1/y1 then x2/y2: 8 bytes when compressed, 16 otherwise. The corners pass
  // through local copies, and rc is changed only when reading.
  int Rect(int off, IntRect *rc) {
    IntPoint a{rc->x1, rc->y1}, b{rc->x2, rc->y2};
    int next = Point(off, &a);
    next = Point(next, &b);
    if (!w) *rc = IntRect{a.x, a.y, b.x, b.y};
    return next;
  }
  // Takes 8 bytes in every variant. It serves for base points, which cannot themselves be relative
  // to a base.
  int FullPoint(int off, IntPoint *p) {
    if (w) PutPt(off, *p); else *p = GetPt(off);
    return off + 8;
  }
  // -- styles
  int Pen(int off, PenStyle *pen) {
    // The inline variant holds the packed style itself in 6 bytes and needs no table of the file.
    // The other two hold a one-byte index into the file's pen table, and refs tells the table call
    // whether to adjust the reference count. Brush and Symbol work the same way with 8 inline
    // bytes.
    if (variant == 2) {
      StoredPen sp;
      if (w) {
        PackPen(*pen, &sp);
        std::memcpy(w + off, sp.bytes, 6);
      } else {
        std::memcpy(sp.bytes, r + off, 6);
        UnpackPen(sp, pen);
      }
      return off + 6;
    }
    if (w) {
      std::uint8_t i = 0;
      // On failure the index byte is still written with whatever i holds; only ok tells the caller
      // that the record cannot be used.
      if (!PutPen(st, *pen, &i, refs)) ok = 0;
      w[off] = i;
    } else if (!GetPen(st, r[off], pen, refs)) {
      ok = 0;
    }
    return off + 1;
  }
  int Brush(int off, BrushStyle *brush) {
    if (variant == 2) {
      StoredBrush sb;
      if (w) {
        PackBrush(*brush, &sb);
        std::memcpy(w + off, sb.bytes, 8);
      } else {
        std::memcpy(sb.bytes, r + off, 8);
        UnpackBrush(sb, brush);
      }
      return off + 8;
    }
    if (w) {
      std::uint8_t i = 0;
      if (!PutBrush(st, *brush, &i, refs)) ok = 0;
      w[off] = i;
    } else if (!GetBrush(st, r[off], brush, refs)) {
      ok = 0;
    }
    return off + 1;
  }
  int Symbol(int off, SymbolStyle *s) {
    if (variant == 2) {
      StoredSymbolHead sh;
      if (w) {
        PackSymbolHead(*s, &sh);
        std::memcpy(w + off, sh.bytes, 8);
      } else {
        std::memcpy(sh.bytes, r + off, 8);
        UnpackSymbolHead(sh, s);
      }
      return off + 8;
    }
    if (w) {
      std::uint8_t i = 0;
      if (!PutSymbol(st, *s, &i, refs)) ok = 0;
      w[off] = i;
    } else if (!GetSymbol(st, r[off], s, refs)) {
      ok = 0;
    }
    return off + 1;
  }
  // Font names (bitmap false) or bitmap file names.
  int Name(int off, char *name, bool bitmap) {
    if (variant == 2) {
      if (w) {
        char tmp[kFaceNameSize];
        CopyFontName(name, tmp);
        std::memcpy(w + off, tmp, 32);
      } else {
        // The stored name fills up to 32 bytes and may lack a terminator, hence the 33rd byte that
        // is set to zero before the string is used.
        char tmp[33];
        std::memcpy(tmp, r + off, 32);
        tmp[32] = 0;
        // Only font names go through substitution on reading. The name of a bitmap file has to
        // stay as stored, since it identifies the file.
        if (bitmap) CopyFontName(tmp, name); else SubstituteStoredFontName(tmp, name);
      }
      return off + 32;
    }
    if (w) {
      std::uint8_t i = 0;
      if (!(bitmap ? PutSymbolFileName(st, name, &i, refs) : PutFontName(st, name, &i, refs))) ok = 0;
      w[off] = i;
    } else if (!(bitmap ? GetSymbolFileName(st, r[off], name, refs)
                        : GetFontName(st, r[off], name, refs))) {
      ok = 0;
    }
    return off + 1;
  }
  // -- plain values
  std::int32_t I16(int off, std::int32_t v) {
    if (w) PutU16(w + off, static_cast<std::uint32_t>(v) & 0xFFFF);
    // When writing, the caller's value comes back unshortened, although only its low 16 bits reach
    // the record. When reading, v is ignored and the stored value comes back sign-extended.
    return w ? v : GetI16(r + off);
  }
  std::uint32_t U16(int off, std::uint32_t v) {
    if (w) PutU16(w + off, v & 0xFFFF);
    return w ? v : GetU16(r + off);
  }
  std::uint32_t U32(int off, std::uint32_t v) {
    if (w) PutU32(w + off, v);
    return w ? v : GetU32(r + off);
  }
  std::uint8_t U8(int off, std::uint32_t v) {
    if (w) w[off] = static_cast<std::uint8_t>(v);
    return w ? static_cast<std::uint8_t>(v) : r[off];
  }
  double F64(int off, double v) {
    if (w) PutF64(w + off, v);
    return w ? v : GetF64(r + off);
  }
};

// The 15-byte symbol part of multipoints, collections and Z/M points.
void SymbolPart(Rec &c, int off, SymbolStyle *s) {
  if (c.w) {
    std::memset(c.w + off, 0, 15);
    c.w[off] = s->kind;
    if (s->kind == kSymbolFont) {
      c.w[off + 1] = static_cast<std::uint8_t>(s->code);
      c.w[off + 2] = static_cast<std::uint8_t>(s->pointSize);
      // The packed flags take their colour from the font, while a symbol keeps its own in color.
      // The colour is put into a copy so that the symbol being written stays as it is; reading
      // copies it back the other way.
      FontStyle f = s->font;
      f.foreColor = s->color;
      StoredFontFlags ff;
      PackFontFlags(f, &ff);
      std::memcpy(c.w + off + 3, ff.bytes, 8);
      PutU16(c.w + off + 11, static_cast<std::uint32_t>(s->rotation) & 0xFFFF);
    } else if (s->kind == kSymbolBitmap) {
      std::uint32_t b = s->bitmapFlags;
      // Bits 0 and 1 keep their places and bit 3 moves down to bit 2. Flags 9 are stored as 1 | 4
      // = 5 and read back as 1 | 8 = 9.
      c.w[off + 14] = static_cast<std::uint8_t>((b & 3) | ((b & 8) ? 4 : 0));
    }
    return;
  }
  const std::uint8_t *p = c.r + off;
  // A kind above 2 is read as 0, so a damaged or foreign byte cannot select a symbol form the rest
  // of the code does not handle.
  s->kind = p[0] <= 2 ? p[0] : 0;
  if (s->kind == kSymbolFont) {
    s->code = p[1];
    s->pointSize = p[2];
    StoredFontFlags ff;
    std::memcpy(ff.bytes, p + 3, 8);
    UnpackFontFlags(ff, &s->font);
    s->color = s->font.foreColor;
    s->rotation = GetI16(p + 11);
  } else if (s->kind == kSymbolBitmap) {
    s->code = 0;
    s->bitmapFlags = (p[14] & 3u) | ((p[14] & 4u) ? 8u : 0u);
  }
}

// Styles of a symbol part by its kind: the symbol for vector and bitmap symbols, the
// font name of font symbols and the file name of bitmap symbols.
int SymbolStyles(Rec &c, int off, SymbolStyle *s) {
  const int nameAt = c.variant == 2 ? off + 8 : off + 1;
  const int end = c.variant == 2 ? off + 40 : off + 2;
  const int nameSize = c.variant == 2 ? 32 : 1;
  if (s->kind != kSymbolFont) {
    c.Symbol(off, s);
    // The symbol style just read also fills in a code, which has no meaning for a bitmap symbol,
    // so it is set back to 0 as SymbolPart left it.
    if (!c.w && s->kind == kSymbolBitmap) s->code = 0;
  } else if (c.w) {
    std::memset(c.w + off, 0, static_cast<std::size_t>(nameAt - off));
  }
  if (s->kind == kSymbolFont) c.Name(nameAt, s->font.faceName, false);
  else if (s->kind == kSymbolBitmap) c.Name(nameAt, s->bitmapName, true);
  else if (c.w) std::memset(c.w + nameAt, 0, static_cast<std::size_t>(nameSize));
  return end;
}

// Bit 0 stands for Z and bit 1 for M; extra is added on top and must leave those two bits clear,
// as the values 8 and 28 used here do. Z alone with extra 28 gives 29. Without a file that has Z/M
// the whole byte is 0, extra included.
std::uint8_t ZMFlags(const MapFileState *st, bool z, bool m, int extra) {
  if (!st || !st->zm) return 0;
  return static_cast<std::uint8_t>((m ? 2 : 0) + (z ? 1 : 0) + extra);
}

// The Z and M pairs of codes 61-69: written only with a map file behind the record
// (kept values as they were read, else the range of the values), read for the flag bits
// that are set.
void CodePairs(Rec &c, int zAt, int mAt, ObjectRecord *o, ZMPairs *pairs, std::uint8_t flags);

// Minimum and maximum of the node values. Both stay 0 when the object has no block or no nodes, so
// the caller can store the pair without further checks.
void ZRange(const ObjectRecord *o, const double *block, double out[2]) {
  out[0] = out[1] = 0;
  std::int32_t n = MapObjectZMCount(o);
  if (!block || n <= 0) return;
  out[0] = out[1] = block[0];
  for (std::int32_t i = 1; i < n; ++i) {
    if (block[i] < out[0]) out[0] = block[i];
    if (block[i] > out[1]) out[1] = block[i];
  }
}

void CodePairs(Rec &c, int zAt, int mAt, ObjectRecord *o, ZMPairs *pairs, std::uint8_t flags) {
  if (c.w) {
    // Without a file the 32 bytes stay as they are; WriteMapObject has already zeroed them.
    if (!c.st) return;
    double z[2], m[2];
    // Pairs read from a record are written back unchanged instead of being worked out again, so a
    // read and a write in turn keep the stored range.
    if (pairs->kept) {
      std::memcpy(z, pairs->z, sizeof z);
      std::memcpy(m, pairs->m, sizeof m);
    } else {
      ZRange(o, o->hasZ ? o->zBlock : nullptr, z);
      ZRange(o, o->hasM ? o->mBlock : nullptr, m);
    }
    c.F64(zAt, z[0]);
    c.F64(zAt + 8, z[1]);
    c.F64(mAt, m[0]);
    c.F64(mAt + 8, m[1]);
    return;
  }
  *pairs = ZMPairs{};
  // A pair whose flag bit is clear is not taken from the record, whatever bytes stand there, and
  // keeps its default from the reset above.
  if (flags & 1) {
    pairs->z[0] = GetF64(c.r + zAt);
    pairs->z[1] = GetF64(c.r + zAt + 8);
  }
  if (flags & 2) {
    pairs->m[0] = GetF64(c.r + mAt);
    pairs->m[1] = GetF64(c.r + mAt + 8);
  }
  pairs->kept = (flags & 3) ? 1 : 0;
}

// Size word of a polyline or region by its code.
std::uint32_t PolySizeWord(const ObjectRecord *o, int code) {
  std::int64_t d = o->u.poly.dataSize;
  std::int64_t v;
  if (code >= 7 && code <= 9) {
    v = d - 28;
    if (code == 7) v /= 2;
  } else if (code == 13 || code == 37) {
    // The bytes the compressed sections and nodes take in the file.
    const std::int64_t s = o->u.poly.sectionCount;
    // Compressed sections count 16 bytes and nodes 4. Two sections with 10 nodes have dataSize 56
    // + 80 = 136 and give 32 + 40 = 72.
    v = 16 * s + (d - 28 * s) / 2;
  } else if ((code >= 13 && code <= 15) || (code >= 37 && code <= 39)) {
    v = d - 4 * static_cast<std::int64_t>(o->u.poly.sectionCount);
  } else {
    v = d;
  }
  if (v < 0) v = 0;
  // The size has the low 30 bits and bit 31 carries the first flag of a polyline, so a larger size
  // would lose its upper bits here.
  std::uint32_t w = static_cast<std::uint32_t>(v) & 0x3FFFFFFF;
  if (o->type == kObjPolyline && (o->u.poly.polyFlags & 1)) w |= 0x80000000u;
  return w;
}

// Outside codes 7 to 9, which imply one section, sectionCount must already be set, because the
// size cannot be worked out without it. For code 13 with 2 sections the word 72 becomes 56 + 2 *
// (72 - 32) = 136.
void PolyFromSizeWord(ObjectRecord *o, int code, std::uint32_t word) {
  std::int64_t v = word & 0x3FFFFFFF;
  if (code >= 7 && code <= 9) {
    o->u.poly.sectionCount = 1;
    v = (code == 7 ? 2 * v : v) + 28;
  } else if (code == 13 || code == 37) {
    const std::int64_t s = o->u.poly.sectionCount;
    v = 28 * s + 2 * (v - 16 * s);
  } else if ((code >= 13 && code <= 15) || (code >= 37 && code <= 39)) {
    v += 4 * static_cast<std::int64_t>(o->u.poly.sectionCount);
  }
  // Doubling a compressed size can pass the 30 bits the word allows, so the result is capped
  // before it is narrowed to 32 bits.
  o->u.poly.dataSize = v > 0x3FFFFFFF ? 0x3FFFFFFF : static_cast<std::int32_t>(v);
  // The flag is only ever set here, never cleared, which relies on the object's fields having been
  // zeroed before the record is read.
  if (o->type == kObjPolyline && (word & 0x80000000u)) o->u.poly.polyFlags |= 1;
}

// Frame titles: 60 bytes, zero-terminated, in the file's charset when a file stands
// behind the record. The window layer, once it keeps windows, names the window shown.
void FrameTitle(Rec &c, ObjectRecord *o) {
  FrameTail &f = o->u.frame;
  if (c.w) {
    char title[61];
    std::memset(title, 0, sizeof title);
    const MapFrameHooks *hooks = GetMapFrameHooks();
    // A title supplied by the window layer takes precedence over the stored one. If there is no
    // hook, no window or no answer, f.title is used.
    if (!(hooks && hooks->getTitle && f.frameWindow && hooks->getTitle(f.frameWindow, title)))
      std::memcpy(title, f.title, sizeof f.title);
    title[59] = 0;
    if (c.st) ConvertCharset(title, SystemCharset(), MapFileTextSet(c.st, title, std::strlen(title)));
    std::memcpy(c.w + 9, title, 60);
    return;
  }
  char title[61];
  std::memcpy(title, c.r + 9, 60);
  title[60] = 0;
  // Conversion to the system charset has to come before the hook below is asked, since it looks
  // the window up by the converted title.
  if (c.st) ConvertCharset(title, MapFileTextSet(c.st, title, std::strlen(title)), SystemCharset());
  std::memset(f.title, 0, sizeof f.title);
  strcpyn(f.title, title, sizeof f.title);
  const MapFrameHooks *hooks = GetMapFrameHooks();
  if (hooks && hooks->findByTitle) hooks->findByTitle(f.title, &f.frameWindow, &f.frameValue513);
}

// Part records of a collection, made when reading.
ObjectRecord *EnsurePart(ObjectRecord *o, int index, int type) {
  ObjectRecord *p = o->partHandles[index];
  if (!p) {
    ObjectHandle h = nullptr;
    if (!NewObject(&h, &p, type, 0)) return nullptr;
    o->partHandles[index] = h;
  } else {
    ObjectStorageSnapshot snap;
    SaveObjectStorage(p, &snap);
    std::memset(p, 0, sizeof *p);
    RestoreObjectStorage(p, &snap);
    p->type = static_cast<std::uint8_t>(type);
  }
  p->type = static_cast<std::uint8_t>(type);
  // The collection tail repeats the three part handles, so both have to be brought into line
  // whenever a slot may have changed.
  o->u.collection.regionPart = o->partHandles[kPartRegion];
  o->u.collection.polylinePart = o->partHandles[kPartPolyline];
  o->u.collection.multipointPart = o->partHandles[kPartMultipoint];
  return p;
}

// Codes come in threes, one family per layout: code 15 gives family 13 and variant 2. Each call on
// c either writes a field or reads it, so the order of calls is the record layout itself, and a
// change to it also changes what existing records mean. MapRecordBounds repeats the mbr offsets
// and must be kept in step. Returns 0 for an unknown family, a failed part or a failed style.
int CodeRecord(Rec &c, int code, ObjectRecord *o, std::uint32_t *dataAddress) {
  const int family = code - (code - 1) % 3;
  const int v = c.variant;
  const bool writing = c.w != nullptr;
  auto addr = [&](int off) {
    // A null dataAddress writes 0 and drops the value read.
    std::uint32_t a = c.U32(off, dataAddress ? *dataAddress : 0);
    if (!writing && dataAddress) *dataAddress = a;
  };
  switch (family) {
    case 1: {  // point, legacy symbol
      // The coordinates pass through a local point, as the tail keeps x and y as separate fields;
      // they go back only when reading.
      IntPoint p{o->u.point.x, o->u.point.y};
      int next = c.Point(5, &p);
      if (!writing) o->u.point.symbol.kind = kSymbolVector;
      c.Symbol(next, &o->u.point.symbol);
      if (!writing) { o->u.point.x = p.x; o->u.point.y = p.y; }
      break;
    }
    case 4: {  // line
      IntPoint a{o->u.line.x1, o->u.line.y1}, b{o->u.line.x2, o->u.line.y2};
      int next = c.Point(5, &a);
      next = c.Point(next, &b);
      c.Pen(next, &o->pen);
      if (!writing) o->u.line = LineTail{a.x, a.y, b.x, b.y};
      break;
    }
    case 7: {  // polyline of one section
      addr(5);
      std::uint32_t size = c.U32(9, writing ? PolySizeWord(o, code) : 0);
      int next;
      if (v == 0) {
        // The base point at 17 must be handled before the centroid at 13 and the mbr at 25,
        // because both are stored relative to it. When writing it is the centre of the mbr, which
        // keeps the offsets small; when reading, this first value is replaced by the stored one.
        IntPoint base = CenterSafe(o->mbr);
        c.FullPoint(17, &base);
        c.base = base;
        next = c.Point(13, &o->u.poly.centroid);
        next = c.Rect(25, &o->mbr);
      } else {
        next = c.Point(13, &o->u.poly.centroid);
        next = c.Rect(next, &o->mbr);
      }
      c.Pen(next, &o->pen);
      if (!writing) PolyFromSizeWord(o, code, size);
      break;
    }
    case 10: {  // arc
      o->u.arc.startAngle = static_cast<std::int16_t>(c.I16(5, o->u.arc.startAngle));
      o->u.arc.endAngle = static_cast<std::int16_t>(c.I16(7, o->u.arc.endAngle));
      int next = c.Rect(9, &o->u.arc.ellipseRect);
      next = c.Rect(next, &o->mbr);
      c.Pen(next, &o->pen);
      if (!writing) {
        // Angles as other programs may have stored them, many turns apart: the start is
        // taken within one turn and the end past it, at most one turn on, as the
        // statements and the import make them. An arc spanning many turns would have
        // every operation trace all of them; what is written back reads the same again.
        const std::int32_t s = (o->u.arc.startAngle % 3600 + 3600) % 3600;
        std::int32_t e = (o->u.arc.endAngle % 3600 + 3600) % 3600;
        // An end not past the start moves on by one turn, so equal angles make a full turn. Stored
        // angles -100 and 7300 become 3500 and 100, and the end then 3700. The largest possible
        // end, 7199, still fits 16 bits.
        if (e <= s) e += 3600;
        o->u.arc.startAngle = static_cast<std::int16_t>(s);
        o->u.arc.endAngle = static_cast<std::int16_t>(e);
      }
      break;
    }
    case 13: case 46: case 37: case 49: {  // regions and polylines
      const bool brush = family == 13 || family == 46;
      addr(5);
      std::uint32_t size = c.U32(9, writing ? PolySizeWord(o, code) : 0);
      std::int32_t sections = c.I16(13, o->u.poly.sectionCount);
      // I16 extends the sign, so a count of 40000 arrives as -25536; the cast to 16 unsigned bits
      // restores it. It has to be stored before PolyFromSizeWord uses it below.
      if (!writing) o->u.poly.sectionCount = static_cast<std::uint16_t>(sections);
      int next;
      if (v == 0) {
        // Same scheme as for single-section polylines: the base at 19 comes first, then the
        // centroid at 15 and the mbr at 27 that depend on it.
        IntPoint base = CenterSafe(o->mbr);
        c.FullPoint(19, &base);
        c.base = base;
        c.Point(15, &o->u.poly.centroid);
        next = c.Rect(27, &o->mbr);
      } else {
        next = c.Point(15, &o->u.poly.centroid);
        next = c.Rect(next, &o->mbr);
      }
      next = c.Pen(next, &o->pen);
      if (brush) c.Brush(next, &o->brush);
      if (!writing) PolyFromSizeWord(o, code, size);
      break;
    }
    case 16: {  // text
      addr(5);
      TextTail &t = o->u.text;
      // Bits 0 to 22 hold the length, bit 23 the text flag 0x100 and bits 24 to 31 the low eight
      // flags. A length of 5 with flags 0x102 gives 0x02800005. Reading keeps only 16 bits of the
      // length.
      std::uint32_t word = writing ? ((t.textLength & 0x7FFFFFu) | ((t.textFlags & 0x100u) ? 0x800000u : 0u) |
                                      ((t.textFlags & 0xFFu) << 24))
                                   : 0;
      word = c.U32(9, word);
      std::int32_t angle = c.I16(13, t.angle);
      StoredFontFlags ff;
      if (writing) {
        PackFontFlags(t.font, &ff);
        std::memcpy(c.w + 15, ff.bytes, 8);
      } else {
        std::memcpy(ff.bytes, c.r + 15, 8);
        UnpackFontFlags(ff, &t.font);
      }
      int next = c.Point(23, &t.labelEnd);
      // Flag 0x100 decides whether the one height field holds the font's point size or a text
      // height. When reading, the value picked here is not used; the choice is made again below,
      // once the flags are known.
      std::int32_t height = (t.textFlags & 0x100u) ? t.font.pointSize : t.textHeight;
      if (v == 0) {
        height = static_cast<std::int32_t>(c.U16(next, static_cast<std::uint32_t>(height)));
        next += 2;
      } else {
        height = static_cast<std::int32_t>(c.U32(next, static_cast<std::uint32_t>(height)));
        next += 4;
      }
      next = c.Name(next, t.font.faceName, false);
      next = c.Rect(next, &t.textBox);
      c.Pen(next, &o->pen);
      if (!writing) {
        t.textLength = static_cast<std::uint16_t>(word & 0xFFFF);
        t.textFlags = ((word >> 24) & 0xFFu) | ((word & 0x800000u) ? 0x100u : 0u);
        // Texts longer than 255 characters are read without rotation, whatever angle the record
        // holds.
        t.angle = t.textLength > 255 ? 0 : static_cast<std::int16_t>(angle);
        if (t.textFlags & 0x100u) {
          t.font.pointSize = static_cast<std::int16_t>(height);
          t.textHeight = 0;
        } else {
          t.textHeight = height;
        }
        // The record has no separate mbr for texts: it is the text box, extended to the end of the
        // label line if the flags call for one. MapRecordBounds builds the same rectangle.
        o->mbr = t.textBox;
        if (t.textFlags & kTextLabelLineMask) ExtendIntRect(&o->mbr, &t.labelEnd);
      }
      break;
    }
    case 19: case 25: {  // rectangle, ellipse
      int next = c.Rect(5, &o->mbr);
      next = c.Pen(next, &o->pen);
      c.Brush(next, &o->brush);
      break;
    }
    case 22: {  // rounded rectangle
      int next;
      // Corner sizes take 2 bytes each when compressed and 4 otherwise, so the rectangle starts at
      // 9 or 13.
      if (v == 0) {
        o->u.roundrect.cornerWidth = static_cast<std::int32_t>(c.U16(5, static_cast<std::uint32_t>(o->u.roundrect.cornerWidth)));
        o->u.roundrect.cornerHeight = static_cast<std::int32_t>(c.U16(7, static_cast<std::uint32_t>(o->u.roundrect.cornerHeight)));
        next = 9;
      } else {
        o->u.roundrect.cornerWidth = static_cast<std::int32_t>(c.U32(5, static_cast<std::uint32_t>(o->u.roundrect.cornerWidth)));
        o->u.roundrect.cornerHeight = static_cast<std::int32_t>(c.U32(9, static_cast<std::uint32_t>(o->u.roundrect.cornerHeight)));
        next = 13;
      }
      next = c.Rect(next, &o->mbr);
      next = c.Pen(next, &o->pen);
      c.Brush(next, &o->brush);
      break;
    }
    case 28: {  // frame: its flag and the title of the window it shows
      o->u.frame.frameFlags = c.U32(5, o->u.frame.frameFlags & 1u) & 1u;
      FrameTitle(c, o);
      int next = c.Rect(69, &o->mbr);
      next = c.Pen(next, &o->pen);
      c.Brush(next, &o->brush);
      break;
    }
    case 31: case 34: {  // object types 11 and 12: carried as laid out, not interpreted
      addr(5);
      ReservedTail &t = o->u.reserved;
      int rectAt;
      if (family == 31) {
        t.flag = static_cast<std::uint8_t>(c.U8(9, t.flag & 1u) & 1u);
        t.nodeUnits = c.U8(10, t.nodeUnits);
        t.values[0] = c.U32(11, t.values[0]);
        t.values[1] = c.U32(15, t.values[1]);
        // This family stores two values only, so the third is set to 0 when reading.
        if (!writing) t.values[2] = 0;
        rectAt = 19;
      } else {
        t.values[0] = c.U32(9, t.values[0]);
        t.flag = static_cast<std::uint8_t>(c.U8(13, t.flag & 1u) & 1u);
        t.nodeUnits = c.U8(14, t.nodeUnits);
        t.values[1] = c.U32(15, t.values[1]);
        t.values[2] = c.U32(19, t.values[2]);
        rectAt = 23;
      }
      int next = c.Rect(rectAt, &o->mbr);
      c.Pen(next, &o->pen);
      break;
    }
    case 40: {  // TrueType symbol point
      SymbolStyle &s = o->u.point.symbol;
      s.code = static_cast<std::int16_t>(c.U8(5, static_cast<std::uint32_t>(s.code)));
      s.pointSize = static_cast<std::int16_t>(c.U8(6, static_cast<std::uint32_t>(s.pointSize)));
      StoredFontFlags ff;
      if (writing) {
        FontStyle f = s.font;
        f.foreColor = s.color;
        PackFontFlags(f, &ff);
        std::memcpy(c.w + 7, ff.bytes, 8);
      } else {
        std::memcpy(ff.bytes, c.r + 7, 8);
        UnpackFontFlags(ff, &s.font);
        s.color = s.font.foreColor;
        s.kind = kSymbolFont;
      }
      s.rotation = static_cast<std::int16_t>(c.I16(15, s.rotation));
      IntPoint p{o->u.point.x, o->u.point.y};
      int next = c.Point(17, &p);
      c.Name(next, s.font.faceName, false);
      if (!writing) { o->u.point.x = p.x; o->u.point.y = p.y; }
      break;
    }
    case 43: {  // bitmap symbol point
      SymbolStyle &s = o->u.point.symbol;
      std::uint32_t b = s.bitmapFlags;
      std::uint8_t flags = c.U8(6, (b & 3) | ((b & 8) ? 4u : 0u));
      if (writing) c.w[5] = 0;
      IntPoint p{o->u.point.x, o->u.point.y};
      int next = c.Point(7, &p);
      // The symbol slot goes through a copy, because reading it fills in a whole style. Only the
      // point size and colour are taken over; the flags and name come from their own fields.
      SymbolStyle tmp = s;
      next = c.Symbol(next, &tmp);
      c.Name(next, s.bitmapName, true);
      if (!writing) {
        o->u.point.x = p.x;
        o->u.point.y = p.y;
        s.kind = kSymbolBitmap;
        s.code = 0;
        s.bitmapFlags = (flags & 3u) | ((flags & 4u) ? 8u : 0u);
        s.pointSize = tmp.pointSize;
        s.color = tmp.color;
      }
      break;
    }
    case 52: case 67: {  // multipoints
      addr(5);
      MultipointTail &mt = o->u.multipoint;
      mt.nodeCount = static_cast<std::int32_t>(c.U32(9, static_cast<std::uint32_t>(mt.nodeCount)));
      int next = 13;
      if (family == 67) {
        bool z = o->hasZ, m = o->hasM;
        std::uint8_t f = c.U8(13, ZMFlags(c.st, z, m, 8));
        // The two pairs take 32 bytes, 14 to 45, which is why the symbol part starts at 46 here
        // and at 13 in the family without Z and M.
        CodePairs(c, 14, 30, o, &mt.pairs, f);
        if (!writing) { o->hasZ = f & 1; o->hasM = (f >> 1) & 1; }
        next = 46;
      }
      SymbolPart(c, next, &mt.symbol);
      next = SymbolStyles(c, next + 15, &mt.symbol);
      if (v == 0) {
        IntPoint base = CenterSafe(o->mbr);
        // The base lies 4 bytes on, behind the compressed centroid, but must be handled before it.
        // For code 52 the symbol fields end at 30, so the centroid is at 30, the base at 34 and
        // the mbr at 42.
        c.FullPoint(next + 4, &base);
        c.base = base;
        c.Point(next, &mt.centroid);
        c.Rect(next + 12, &o->mbr);
      } else {
        next = c.Point(next, &mt.centroid);
        c.Rect(next, &o->mbr);
      }
      break;
    }
    case 55: case 70: {  // collections
      addr(5);
      const bool zm = family == 70;
      ObjectRecord *reg = writing ? o->partHandles[kPartRegion] : nullptr;
      ObjectRecord *pl = writing ? o->partHandles[kPartPolyline] : nullptr;
      ObjectRecord *mp = writing ? o->partHandles[kPartMultipoint] : nullptr;
      // A part may exist and still count as absent; its counts and sizes are then written as 0,
      // and reading such a record drops the part.
      const bool hasReg = writing ? CollectionRegionPresent(o) : false;
      const bool hasPl = writing ? CollectionPolylinePresent(o) : false;
      const bool hasMp = writing ? CollectionMultipointPresent(o) : false;
      // The part sizes use the codes of these families, for which the size word is dataSize itself
      // without conversion, whatever variant the collection has.
      const int partFamilyReg = zm ? 61 : 46, partFamilyPl = zm ? 64 : 49;
      std::uint32_t mpCount = c.U32(9, hasMp ? static_cast<std::uint32_t>(mp->u.multipoint.nodeCount) : 0);
      std::uint32_t regSize = c.U32(13, hasReg ? PolySizeWord(reg, partFamilyReg) : 0);
      std::uint32_t plSize = c.U32(17, hasPl ? PolySizeWord(pl, partFamilyPl) : 0);
      std::uint32_t regSect, plSect;
      int next;
      if (!zm) {
        regSect = static_cast<std::uint32_t>(c.U16(21, hasReg ? static_cast<std::uint32_t>(reg->u.poly.sectionCount) : 0));
        plSect = static_cast<std::uint32_t>(c.U16(23, hasPl ? static_cast<std::uint32_t>(pl->u.poly.sectionCount) : 0));
        next = 25;
      } else {
        regSect = c.U32(21, hasReg ? static_cast<std::uint32_t>(reg->u.poly.sectionCount) : 0);
        plSect = c.U32(25, hasPl ? static_cast<std::uint32_t>(pl->u.poly.sectionCount) : 0);
        std::uint8_t f = 0;
        if (c.st && c.st->zm) {
          // The byte combines the flags of all parts present, so a Z or M bit means that at least
          // one of them has such values.
          f = 4;
          if (hasMp) f |= ZMFlags(c.st, mp->hasZ, mp->hasM, 8);
          if (hasPl) f |= ZMFlags(c.st, pl->hasZ, pl->hasM, 28);
          if (hasReg) f |= ZMFlags(c.st, reg->hasZ, reg->hasM, 28);
        }
        c.U8(29, f);
        next = 30;
      }
      if (!writing) {
        // A count of 0 means the record lacks that part. No part is made for it, and ReadMapObject
        // later frees one left over from the previous object.
        if (regSect > 0 && !(reg = EnsurePart(o, kPartRegion, kObjRegion))) return 0;
        if (plSect > 0 && !(pl = EnsurePart(o, kPartPolyline, kObjPolyline))) return 0;
        if (mpCount > 0 && !(mp = EnsurePart(o, kPartMultipoint, kObjMultipoint))) return 0;
        if (reg) {
          // The section count goes in before the size word is applied, as PolyFromSizeWord may
          // depend on it.
          reg->u.poly.sectionCount = static_cast<std::int32_t>(regSect);
          PolyFromSizeWord(reg, partFamilyReg, regSize);
        }
        if (pl) {
          pl->u.poly.sectionCount = static_cast<std::int32_t>(plSect);
          PolyFromSizeWord(pl, partFamilyPl, plSize);
        }
        if (mp) mp->u.multipoint.nodeCount = static_cast<std::int32_t>(mpCount);
      }
      SymbolStyle dummySym{};
      PenStyle dummyPen{};
      BrushStyle dummyBrush{};
      // The record has room for the styles of all three parts even when some are absent. The
      // defaults fill those places when writing and take up the unused values when reading.
      DefaultMapSymbol(&dummySym);
      DefaultMapPen(&dummyPen);
      DefaultMapBrush(&dummyBrush);
      SymbolStyle *sym = mp ? &mp->u.multipoint.symbol : &dummySym;
      SymbolPart(c, next, sym);
      next = SymbolStyles(c, next + 15, sym);
      next = c.Pen(next, reg ? &reg->pen : &dummyPen);
      next = c.Pen(next, pl ? &pl->pen : &dummyPen);
      next = c.Brush(next, reg ? &reg->brush : &dummyBrush);
      if (v == 0) {
        IntPoint base = CenterSafe(o->mbr);
        // The styles end at 45 for code 55, so the base is at 45 and the mbr at 53; for code 70
        // they are at 50 and 58.
        c.FullPoint(next, &base);
        c.base = base;
        c.Rect(next + 8, &o->mbr);
      } else if (v == 1) {
        c.Rect(next, &o->mbr);
      } else {
        c.Rect(next, &o->mbr);
      }
      break;
    }
    case 58: {  // point with Z and M
      bool z = o->hasZ, m = o->hasM;
      std::uint8_t f = c.U8(5, ZMFlags(c.st, z, m, 8));
      o->u.point.z = c.F64(6, o->u.point.z);
      o->u.point.m = c.F64(14, o->u.point.m);
      SymbolStyle &s = o->u.point.symbol;
      SymbolPart(c, 22, &s);
      // The symbol part from 22 ends at 37. The location follows the styles, at 39 with table
      // indexes and at 77 inline.
      int next = SymbolStyles(c, 37, &s);
      IntPoint p{o->u.point.x, o->u.point.y};
      c.Point(next, &p);
      if (!writing) {
        o->u.point.x = p.x;
        o->u.point.y = p.y;
        o->hasZ = f & 1;
        o->hasM = (f >> 1) & 1;
      }
      break;
    }
    case 61: case 64: {  // regions and polylines with Z and M
      const bool brush = family == 61;
      addr(5);
      std::uint32_t size = c.U32(9, writing ? PolySizeWord(o, code) : 0);
      // Section counts take 32 bits in this family, so the fields after them lie further on than
      // in families 46 and 49.
      o->u.poly.sectionCount = static_cast<std::int32_t>(c.U32(13, static_cast<std::uint32_t>(o->u.poly.sectionCount)));
      std::uint8_t f = c.U8(17, ZMFlags(c.st, o->hasZ, o->hasM, 28));
      CodePairs(c, 18, 34, o, &o->u.poly.pairs, f);
      int next;
      if (v == 0) {
        IntPoint base = CenterSafe(o->mbr);
        // The Z and M pairs end at 50. The base at 54 is again handled before the centroid at 50
        // and the mbr at 62.
        c.FullPoint(54, &base);
        c.base = base;
        c.Point(50, &o->u.poly.centroid);
        next = c.Rect(62, &o->mbr);
      } else {
        next = c.Point(50, &o->u.poly.centroid);
        next = c.Rect(next, &o->mbr);
      }
      next = c.Pen(next, &o->pen);
      if (brush) c.Brush(next, &o->brush);
      if (!writing) {
        PolyFromSizeWord(o, code, size);
        o->hasZ = f & 1;
        o->hasM = (f >> 1) & 1;
      }
      break;
    }
    default:
      return 0;
  }
  // Points take their location as mbr, lines the rectangle of their ends.
  if (!writing) {
    if (o->type == kObjPoint) {
      o->mbr = IntRect{o->u.point.x, o->u.point.y, o->u.point.x, o->u.point.y};
    } else if (o->type == kObjLine) {
      IntPoint a{o->u.line.x1, o->u.line.y1}, b{o->u.line.x2, o->u.line.y2};
      IntRectFromPoints(&o->mbr, &a, &b);
    }
  }
  return c.ok;
}

}  // namespace

namespace {
// Held by value, with its members empty until hooks are set.
MapFrameHooks g_frameHooks{};
}  // namespace

// The table is copied, so the caller need not keep it; null takes all hooks away again.
void SetMapFrameHooks(const MapFrameHooks *hooks) { g_frameHooks = hooks ? *hooks : MapFrameHooks{}; }
// The pointer itself is never null; callers have to test the single members.
const MapFrameHooks *GetMapFrameHooks() { return &g_frameHooks; }

// For polylines and regions the count is for all sections together: what dataSize holds beyond 28
// bytes per section, divided by 8. With dataSize 136 and 2 sections that is 80 / 8 = 10 nodes.
// Other types, and sizes too small for their sections, give 0.
std::int32_t MapObjectZMCount(const ObjectRecord *o) {
  if (o->type == kObjMultipoint) return o->u.multipoint.nodeCount;
  if (o->type == kObjPolyline || o->type == kObjRegion) {
    std::int64_t d = static_cast<std::int64_t>(o->u.poly.dataSize) - 28ll * o->u.poly.sectionCount;
    return d > 0 ? static_cast<std::int32_t>(d / 8) : 0;
  }
  return 0;
}

// Clears the top two bits and sets bit 30, leaving the lower 30 as they were: 0x80000123 becomes
// 0x40000123. Marking a field twice changes nothing more.
std::uint32_t MarkRecordDeleted(std::uint32_t field) { return (field & 0x3FFFFFFFu) | 0x40000000u; }

// The value 0 means that the code is unknown; ReadMapObject and MapRecordBounds reject a record on
// it.
int MapCodeToObjectType(int code) {
  if (code < 1 || code > 72) return 0;
  return ObjectTypeOfMapRecordCode(static_cast<std::uint8_t>(code));
}

// These are the compressed codes for which CodeRecord stores a base point in the record. The other
// compressed codes count from the leaf's base, so they cannot be read without the same leafBase
// they were written with.
bool MapCodeCarriesBase(int code) {
  switch (code) {
    case 7: case 13: case 37: case 46: case 49: case 52: case 55: case 61: case 64: case 67: case 70:
      return true;
    default:
      return false;
  }
}

int SelectMapRecordCode(const MapFileState *st, const ObjectRecord *o, const IntPoint *leafBase) {
  // Without a file, or with one that has no Z/M, the object is classed as if it had no such
  // values, and no code with Z and M is asked for.
  const bool ignoreZM = !st || !st->zm;
  MapRecordObjectInfo info;
  info.type = o->type;
  int kind = 1;
  if (o->type == kObjPolyline || o->type == kObjRegion || o->type == kObjMultipoint ||
      o->type == kObjCollection)
    GetObjectStorageKind(o, &kind, ignoreZM ? 1 : 0);
  info.storageKind = kind;
  info.sectionCount = (o->type == kObjPolyline || o->type == kObjRegion) ? o->u.poly.sectionCount : 0;
  if (o->type == kObjPoint) {
    info.symbolKind = o->u.point.symbol.kind;
    info.hasZ = o->hasZ;
    info.hasM = o->hasM;
  }
  // Texts are judged by their text box, because that is the rectangle written to the record; their
  // mbr may also take in the label line.
  info.bounds = o->type == kObjText ? o->u.text.textBox : o->mbr;
  if (o->type == kObjArc) info.ellipse = o->u.arc.ellipseRect;
  return MapRecordCodeFor(info, st ? 1 : 0, leafBase, ignoreZM ? 1 : 0);
}

// The code should come from SelectMapRecordCode with the same leafBase, since the compressed forms
// do not check that offsets fit 16 bits. The buffer must hold MapRecordSize bytes for the code.
// Returns 0 for a code outside 1 to 72 or when a style could not be stored; the buffer may be
// partly filled in the latter case.
int WriteMapObject(MapFileState *st, const ObjectRecord *r, int code, std::uint8_t *record,
                   std::uint32_t dataAddress, const IntPoint *leafBase, int countRefs) {
  if (code < 1 || code > 72) return 0;
  const int size = MapRecordSize(st, code);
  // Zeroing first gives defined contents to bytes the codec does not write, such as the unused
  // byte of a symbol part or the Z/M pairs without a file.
  std::memset(record, 0, static_cast<std::size_t>(size));
  // The record codec reads the fields it writes from a scratch copy (text boxes stand
  // in for the mbr of texts); the object itself is not changed.
  ObjectRecord o = *r;
  if (o.type == kObjText) o.mbr = o.u.text.textBox;
  // Writing also sets r to the record, though a non-null w is what decides the direction.
  Rec c{st, record, record, leafBase ? *leafBase : IntPoint{0, 0}, (code - 1) % 3, countRefs};
  record[0] = static_cast<std::uint8_t>(code);
  PutU32(record + 1, r->rowId);
  std::uint32_t a = dataAddress;
  return CodeRecord(c, code, &o, &a);
}

int ReadMapObject(MapFileState *st, const std::uint8_t *record, ObjectRecord *r,
                  std::uint32_t *dataAddress, const IntPoint *leafBase, int releaseRefs) {
  const int code = record[0];
  const int type = MapCodeToObjectType(code);
  // An unknown code is refused before r is touched, so the object keeps its former contents.
  if (type == 0) return 0;
  ObjectStorageSnapshot snap;
  // The object is refilled in place. Its storage is put aside, the fields are zeroed and the
  // storage is put back, so that buffers can be used again and no value of the previous object
  // shows through. Several reading steps rely on those zeros.
  SaveObjectStorage(r, &snap);
  if (type != kObjCollection || r->type != kObjCollection) {
    // Parts survive only from one collection to the next.
    for (auto &part : snap.partHandles) FreeObject(&part);
  }
  const std::uint8_t oldType = r->type;
  std::memset(r, 0, sizeof *r);
  // The old type is put back for the restore, so that the storage goes in under the type it was
  // saved from; the new type is set only afterwards.
  r->type = oldType;
  RestoreObjectStorage(r, &snap);
  r->type = static_cast<std::uint8_t>(type);
  if (type == kObjCollection) {
    // Parts present in the record are re-filled; others go.
    r->u.collection.regionPart = r->partHandles[kPartRegion];
    r->u.collection.polylinePart = r->partHandles[kPartPolyline];
    r->u.collection.multipointPart = r->partHandles[kPartMultipoint];
  }
  r->rowId = GetU32(record + 1);
  // The null w makes every call in CodeRecord read. The base matters only for compressed codes
  // without a base point of their own.
  Rec c{st, nullptr, record, leafBase ? *leafBase : IntPoint{0, 0}, (code - 1) % 3, releaseRefs};
  std::uint32_t a = 0;
  int ok = CodeRecord(c, code, r, &a);
  if (type == kObjCollection) {
    // Parts the record does not have are dropped.
    const std::uint32_t mpCount = GetU32(record + 9);
    std::uint32_t regSect, plSect;
    // Codes 55 to 57 hold the section counts in 16 bits at 21 and 23, codes 70 to 72 in 32 bits at
    // 21 and 25, as CodeRecord lays them out.
    if (code <= 57) {
      regSect = GetU16(record + 21);
      plSect = GetU16(record + 23);
    } else {
      regSect = GetU32(record + 21);
      plSect = GetU32(record + 25);
    }
    if (!regSect) FreeObject(&r->partHandles[kPartRegion]);
    if (!plSect) FreeObject(&r->partHandles[kPartPolyline]);
    if (!mpCount) FreeObject(&r->partHandles[kPartMultipoint]);
    // Taken over once more after the freeing above, so that the tail does not keep handles of
    // parts that are gone.
    r->u.collection.regionPart = r->partHandles[kPartRegion];
    r->u.collection.polylinePart = r->partHandles[kPartPolyline];
    r->u.collection.multipointPart = r->partHandles[kPartMultipoint];
  }
  if (dataAddress) *dataAddress = a;
  return ok;
}

}  // namespace cv

namespace cv {

namespace {

// Reads a point as Rec does, but straight from the bytes, so that bounds can be had without an
// object or a style table.
IntPoint BoundsPoint(const std::uint8_t *r, int off, bool compressed, IntPoint base) {
  if (compressed)
    return IntPoint{static_cast<std::int32_t>(static_cast<std::int64_t>(base.x) + GetI16(r + off)),
                    static_cast<std::int32_t>(static_cast<std::int64_t>(base.y) + GetI16(r + off + 2))};
  return IntPoint{GetI32(r + off), GetI32(r + off + 4)};
}

IntRect BoundsRect(const std::uint8_t *r, int off, bool compressed, IntPoint base) {
  const IntPoint a = BoundsPoint(r, off, compressed, base);
  const IntPoint b = BoundsPoint(r, off + (compressed ? 4 : 8), compressed, base);
  return IntRect{a.x, a.y, b.x, b.y};
}

}  // namespace

// Finds the mbr from fixed offsets without decoding the rest of the record, so no object is filled
// and no reference count changes. Each offset below must match what CodeRecord arrives at for the
// same code. Returns 0 and leaves out alone for an unknown code.
int MapRecordBounds(const MapFileState *st, const std::uint8_t *r, const IntPoint *leafBase,
                    IntRect *out) {
  (void)st;
  const int code = r[0];
  if (MapCodeToObjectType(code) == 0) return 0;
  const int v = (code - 1) % 3;
  const int family = code - v;
  const bool cmp = v == 0;
  IntPoint base = leafBase ? *leafBase : IntPoint{0, 0};
  // Codes that carry their own base point keep it at a fixed place before the mbr.
  auto own = [&](int at) { base = IntPoint{GetI32(r + at), GetI32(r + at + 4)}; };
  auto point = [&](int at) {
    const IntPoint p = BoundsPoint(r, at, cmp, base);
    *out = IntRect{p.x, p.y, p.x, p.y};
  };
  switch (family) {
    case 1: point(5); break;
    case 40: point(17); break;
    case 43: point(7); break;
    // The location comes after the symbol styles, whose inline form is 38 bytes longer: 39 + 38 =
    // 77.
    case 58: point(v == 2 ? 77 : 39); break;
    case 4: {
      const IntPoint a = BoundsPoint(r, 5, cmp, base);
      const IntPoint b = BoundsPoint(r, cmp ? 9 : 13, cmp, base);
      IntRectFromPoints(out, &a, &b);
      break;
    }
    case 7:
      // The own base replaces the leaf's and must be loaded before the rectangle is read, here and
      // in the other families that have one.
      if (cmp) own(17);
      *out = BoundsRect(r, cmp ? 25 : 21, cmp, base);
      break;
    // The ellipse rectangle comes first, at 9; the mbr follows 8 or 16 bytes later.
    case 10: *out = BoundsRect(r, cmp ? 17 : 25, cmp, base); break;
    case 13: case 37: case 46: case 49:
      if (cmp) own(19);
      *out = BoundsRect(r, cmp ? 27 : 23, cmp, base);
      break;
    case 16: {
      *out = BoundsRect(r, v == 0 ? 30 : v == 1 ? 36 : 67, cmp, base);
      // The top byte of the word at 9 holds the low eight text flags, among them those for the
      // label line; its end at 23 then belongs to the bounds as well.
      const std::uint32_t flags = GetU32(r + 9) >> 24;
      if (flags & kTextLabelLineMask) {
        const IntPoint end = BoundsPoint(r, 23, cmp, base);
        ExtendIntRect(out, &end);
      }
      break;
    }
    case 19: case 25: *out = BoundsRect(r, 5, cmp, base); break;
    case 22: *out = BoundsRect(r, cmp ? 9 : 13, cmp, base); break;
    case 28: *out = BoundsRect(r, 69, cmp, base); break;
    case 31: *out = BoundsRect(r, 19, cmp, base); break;
    case 34: *out = BoundsRect(r, 23, cmp, base); break;
    case 52:
      if (cmp) own(34);
      *out = BoundsRect(r, v == 0 ? 42 : v == 1 ? 38 : 76, cmp, base);
      break;
    case 67:
      if (cmp) own(67);
      *out = BoundsRect(r, v == 0 ? 75 : v == 1 ? 71 : 109, cmp, base);
      break;
    case 55:
      if (cmp) own(45);
      *out = BoundsRect(r, v == 0 ? 53 : v == 1 ? 45 : 100, cmp, base);
      break;
    case 70:
      if (cmp) own(50);
      *out = BoundsRect(r, v == 0 ? 58 : v == 1 ? 50 : 105, cmp, base);
      break;
    case 61: case 64:
      if (cmp) own(54);
      *out = BoundsRect(r, cmp ? 62 : 58, cmp, base);
      break;
    default:
      return 0;
  }
  return 1;
}

}  // namespace cv
