// The compact byte forms of the style records, as object files, theme records,
// preferences and workspace chunks keep them. Every field is written byte by byte in
// file order; colours are three bytes R, G, B.
#include <cstring>

#include "byte_order.h"
#include "render/style_records.h"

namespace cv {

namespace {

// Converts each style record to and from a fixed run of bytes. Small helpers on raw byte pointers
// do the work, and the public functions wrap them, so a pen or brush has the same bytes alone as
// inside a style set. PackStyleSet puts the parts at fixed offsets and marks all of them present,
// while unpacking touches only the marked ones. Readers and writers share these offsets and must
// change together.
void PutRgb(std::uint8_t *p, std::uint32_t color) {
  p[0] = static_cast<std::uint8_t>((color >> 16) & 0xFF);
  p[1] = static_cast<std::uint8_t>((color >> 8) & 0xFF);
  p[2] = static_cast<std::uint8_t>(color & 0xFF);
}

std::uint32_t GetRgb(const std::uint8_t *p) {
  return (static_cast<std::uint32_t>(p[0]) << 16) | (static_cast<std::uint32_t>(p[1]) << 8) |
         p[2];
}

// A 32-byte name field of a stored form may fill all 32 bytes without a NUL.
void ReadNameField(const std::uint8_t *p, char out[kFaceNameSize]) {
  char name[kFaceNameSize + 1];
  std::memcpy(name, p, kFaceNameSize);
  name[kFaceNameSize] = 0;
  CopyFontName(name, out);
}

// Width codes below 10 are pixels and go into byte 0 alone. Larger codes store code - 10, with the
// low byte in byte 2 and the upper three bits in byte 0, flagged by bit 3. Code 310 gives 300, so
// byte 2 is 44 and byte 0 is 1 | 8 = 9. Code 30 gives byte 2 = 20 and byte 0 = 1.
void PenBytes(const PenStyle &pen, std::uint8_t *b) {
  int code = pen.lineWidth;
  if (code < 10) {
    b[0] = static_cast<std::uint8_t>(code & 7);
    b[2] = 0;
  } else {
    int v = code - 10;
    b[2] = static_cast<std::uint8_t>(v & 0xFF);
    if ((v >> 8) != 0)
      b[0] = static_cast<std::uint8_t>(((v >> 8) & 7) | 8);
    else
      b[0] = 1;  // readers that know only pixel widths see 1 pixel
  }
  b[1] = static_cast<std::uint8_t>(pen.pattern & 0xFF);
  PutRgb(b + 3, pen.color);
}

// Bit 3 must be tested as well as byte 2, because a value such as 256 has a zero low byte. For
// bytes 9 and 44 the result is 10 + (44 | 256) = 310.
int PenWidthCodeOf(const std::uint8_t *b) {
  if (b[2] == 0 && (b[0] & 8) == 0) return b[0] & 7;
  if (b[0] & 8) return 10 + (b[2] | ((b[0] & 7) << 8));
  return 10 + b[2];
}

void PenFromBytes(const std::uint8_t *b, PenStyle *pen) {
  pen->lineWidth = static_cast<std::int16_t>(PenWidthCodeOf(b));
  pen->pattern = b[1];
  pen->lineStyle = 0;
  pen->color = GetRgb(b + 3);
}

void BrushBytes(const BrushStyle &brush, std::uint8_t *b) {
  b[0] = static_cast<std::uint8_t>(brush.pattern & 0xFF);
  b[1] = brush.transparent;
  PutRgb(b + 2, brush.foreColor);
  PutRgb(b + 5, brush.backColor);
}

void BrushFromBytes(const std::uint8_t *b, BrushStyle *brush) {
  brush->pattern = b[0];
  brush->transparent = b[1];
  brush->foreColor = GetRgb(b + 2);
  brush->backColor = GetRgb(b + 5);
}

void SymbolHeadBytes(const SymbolStyle &s, std::uint8_t *b) {
  PutU16(b, static_cast<std::uint16_t>(s.code));
  PutU16(b + 2, static_cast<std::uint16_t>(s.pointSize));
  // Byte 4 carries nothing: it is written as zero and skipped on reading.
  b[4] = 0;
  PutRgb(b + 5, s.color);
}

// Kind is not touched here; it lies outside these eight bytes, and SymbolFromBytes reads it
// separately.
void SymbolHeadFromBytes(const std::uint8_t *b, SymbolStyle *s) {
  s->code = static_cast<std::int16_t>(GetU16(b));
  s->pointSize = static_cast<std::int16_t>(GetU16(b + 2));
  s->color = GetRgb(b + 5);
}

void FontFlagBytes(const FontStyle &f, std::uint8_t *b) {
  b[0] = static_cast<std::uint8_t>(f.style & 0xFF);
  std::uint8_t effects = 0;
  if (f.opaque) effects |= kStoredFontOpaque;
  if (f.halo) effects |= kStoredFontHalo;
  if (f.allCaps) effects |= kStoredFontAllCaps;
  if (f.expanded) effects |= kStoredFontExpanded;
  b[1] = effects;
  PutRgb(b + 2, f.foreColor);
  PutRgb(b + 5, f.backColor);
}

void FontFlagsFromBytes(const std::uint8_t *b, FontStyle *f) {
  // Only the low eight style bits come from the file; higher bits already in the record are kept.
  f->style = (f->style & ~0xFFu) | b[0];
  f->opaque = (b[1] & kStoredFontOpaque) ? 1 : 0;
  f->halo = (b[1] & kStoredFontHalo) ? 1 : 0;
  f->allCaps = (b[1] & kStoredFontAllCaps) ? 1 : 0;
  f->expanded = (b[1] & kStoredFontExpanded) ? 1 : 0;
  f->foreColor = GetRgb(b + 2);
  f->backColor = GetRgb(b + 5);
  // This form has no size, so any earlier size is cleared. FontFromBytes therefore has to set the
  // size after this call.
  f->pointSize = 0;
  f->sizeFraction = 0;
}

// The size byte keeps the low 8 bits, which is all that readers of the original form
// know. A size above 255 also puts its high byte into byte 9 (never written before)
// and marks that with bit 7 of the effects byte, so the size reads back whole here.
void FontBytes(const FontStyle &f, std::uint8_t *b) {
  // This has to come first, since it assigns the effects byte to which the size mark is added
  // below.
  FontFlagBytes(f, b);
  b[8] = static_cast<std::uint8_t>(f.pointSize & 0xFF);
  b[9] = 0;
  // Size 300 is 0x12C: byte 8 gets 44, byte 9 gets 1 and the mark is set. Sizes up to 255 leave
  // byte 9 zero and the mark clear.
  if (f.pointSize > 255) {
    b[1] |= kStoredFontSizeHigh;
    b[9] = static_cast<std::uint8_t>((f.pointSize >> 8) & 0xFF);
  }
  std::memcpy(b + 10, f.faceName, kFaceNameSize);
}

// substitute false keeps the stored face name as it stands (resolved later, when the face
// is first wanted).
void FontFromBytes(const std::uint8_t *b, FontStyle *f, bool substitute = true) {
  *f = FontStyle{};
  FontFlagsFromBytes(b, f);
  int size = b[8];
  // Byte 9 counts only when the mark is set. Masking it to seven bits keeps the size at 32767 or
  // less, so it fits the signed 16-bit field: 44 | (1 << 8) gives 300.
  if (b[1] & kStoredFontSizeHigh) size |= (b[9] & 0x7F) << 8;
  f->pointSize = static_cast<std::int16_t>(size);
  char name[kFaceNameSize];
  ReadNameField(b + 10, name);
  if (substitute)
    SubstituteStoredFontName(name, f->faceName);
  else
    CopyFontName(name, f->faceName);
}

void SymbolBytes(const SymbolStyle &s, std::uint8_t *b) {
  // Clearing all 46 bytes first gives the unused ones a fixed value. A vector symbol fills only
  // the head and kind, and the same offsets mean different things for fonts and bitmaps.
  std::memset(b, 0, 46);
  SymbolHeadBytes(s, b);
  b[8] = s.kind;
  if (s.kind == kSymbolFont) {
    PutU16(b + 10, static_cast<std::uint16_t>(s.rotation));
    std::memcpy(b + 12, s.font.faceName, kFaceNameSize);
    PutU16(b + 44, PackSymbolFontStyle(s));
  } else if (s.kind == kSymbolBitmap) {
    std::memcpy(b + 10, s.bitmapName, kFaceNameSize);
    PutU16(b + 42, GetBitmapSymbolFlags(s));
  }
}

void SymbolFromBytes(const std::uint8_t *b, SymbolStyle *s, bool substitute = true) {
  *s = SymbolStyle{};
  SymbolHeadFromBytes(b, s);
  s->kind = b[8];
  if (s->kind == kSymbolFont) {
    // The general font unpacker serves here because bold, border, shadow and halo have the same
    // bits in both words.
    UnpackFontStyleBits(GetU16(b + 44), &s->font);
    char name[kFaceNameSize];
    ReadNameField(b + 12, name);
    if (substitute)
      SubstituteStoredFontName(name, s->font.faceName);
    else
      CopyFontName(name, s->font.faceName);
    s->rotation = static_cast<std::int16_t>(GetU16(b + 10));
  } else if (s->kind == kSymbolBitmap) {
    char name[kFaceNameSize];
    ReadNameField(b + 10, name);
    // Setting the name also resets the code to 0, so a bitmap symbol doesn't keep the code read
    // from the head. Custom size and folder have no place in this form and stay zero.
    SetBitmapSymbolName(s, name);
    SetBitmapSymbolFlags(s, GetU16(b + 42));
  }
}

}  // namespace

void PackPen(const PenStyle &pen, StoredPen *out) { PenBytes(pen, out->bytes); }
void UnpackPen(const StoredPen &in, PenStyle *pen) { PenFromBytes(in.bytes, pen); }

// Both tests are needed: a point width whose low byte is zero is recognised only by bit 3 of byte
// 0.
bool IsStoredPenInPixels(const StoredPen &in) {
  return in.bytes[2] == 0 && (in.bytes[0] & 8) == 0;
}
int StoredPenPixelWidth(const StoredPen &in) { return in.bytes[0] & 7; }
int StoredPenWidthCode(const StoredPen &in) { return PenWidthCodeOf(in.bytes); }

void PackBrush(const BrushStyle &brush, StoredBrush *out) { BrushBytes(brush, out->bytes); }
void UnpackBrush(const StoredBrush &in, BrushStyle *brush) { BrushFromBytes(in.bytes, brush); }

void PackSymbolHead(const SymbolStyle &symbol, StoredSymbolHead *out) {
  SymbolHeadBytes(symbol, out->bytes);
}
void UnpackSymbolHead(const StoredSymbolHead &in, SymbolStyle *symbol) {
  SymbolHeadFromBytes(in.bytes, symbol);
}

void PackFontFlags(const FontStyle &font, StoredFontFlags *out) {
  FontFlagBytes(font, out->bytes);
}
void UnpackFontFlags(const StoredFontFlags &in, FontStyle *font) {
  FontFlagsFromBytes(in.bytes, font);
}

void PackFont(const FontStyle &font, StoredFont *out) { FontBytes(font, out->bytes); }
void UnpackFont(const StoredFont &in, FontStyle *font) { FontFromBytes(in.bytes, font); }

void PackSymbol(const SymbolStyle &symbol, StoredSymbol *out) {
  SymbolBytes(symbol, out->bytes);
}
void UnpackSymbol(const StoredSymbol &in, SymbolStyle *symbol) {
  SymbolFromBytes(in.bytes, symbol);
}

// The symbol takes bytes 0-45, the brush 46-53, the border pen 54-59, the line pen 60-65 and the
// font 66-107, which leaves byte 108 for the presence bits.
void PackStyleSet(const StyleSet &set, StoredStyleSet *out) {
  std::uint8_t *b = out->bytes;
  SymbolBytes(set.symbol, b);
  BrushBytes(set.brush, b + 46);
  PenBytes(set.borderPen, b + 54);
  PenBytes(set.linePen, b + 60);
  FontBytes(set.font, b + 66);
  b[108] = kStoredAllStyles;
}

namespace {
// A part whose bit is clear keeps what the caller had in the set, so the set should hold sensible
// defaults beforehand. The substitute flag matters only for the symbol and the font, the two parts
// that carry face names.
void UnpackStyleSetParts(const StoredStyleSet &in, StyleSet *set, bool substitute) {
  const std::uint8_t *b = in.bytes;
  std::uint8_t present = b[108];
  if (present & kStoredSymbol) SymbolFromBytes(b, &set->symbol, substitute);
  if (present & kStoredLinePen) PenFromBytes(b + 60, &set->linePen);
  if (present & kStoredBrush) BrushFromBytes(b + 46, &set->brush);
  if (present & kStoredBorderPen) PenFromBytes(b + 54, &set->borderPen);
  if (present & kStoredFont) FontFromBytes(b + 66, &set->font, substitute);
}
}  // namespace

void UnpackStyleSet(const StoredStyleSet &in, StyleSet *set) { UnpackStyleSetParts(in, set, true); }

// The names kept here can still be resolved later by passing them to SubstituteStoredFontName,
// which accepts the same buffer as input and result.
void UnpackStyleSetKeepingFaces(const StoredStyleSet &in, StyleSet *set) {
  UnpackStyleSetParts(in, set, false);
}

}  // namespace cv
