// Style records: the look of every drawable thing (pens, brushes, point symbols, fonts),
// and the compact byte forms in which object files, theme records, preferences and
// workspace chunks keep them.
//
// The records are plain values copied by assignment; nothing is owned. Colours are
// 0x00RRGGBB (red in bits 16-23); the drawing layer swaps red and blue at its own
// boundary. The stored forms are byte arrays in file order, written and read field by
// field: never copy a record to or from them as a block.
#pragma once

#include <cstdint>

namespace cv {

constexpr int kFaceNameSize = 32;    // face names and bitmap symbol names, NUL included
constexpr int kMaxPenWidthCode = 2047;

// Font style bits (FontStyle::style).
enum FontStyleBits : std::uint32_t {
  kFontBold = 0x01,
  kFontItalic = 0x02,
  kFontUnderline = 0x04,
  kFontStrikeout = 0x08,
  kFontBorder = 0x10,    // used by font symbols
  kFontShadow = 0x20,
};

// Symbol kinds (SymbolStyle::kind).
enum SymbolKind : std::uint8_t {
  kSymbolVector = 0,
  kSymbolFont = 1,
  kSymbolBitmap = 2,
};

// BitmapSymbolFlags (SymbolStyle::bitmapFlags).
enum BitmapSymbolFlags : std::uint32_t {
  kBitmapShowBackground = 0x01,
  kBitmapOverrideColor = 0x02,
  kBitmapRasterDrawn = 0x04,
  kBitmapNativeSize = 0x08,
  kBitmapCustomSize = 0x10,
};

// Line style.
struct PenStyle {
  std::int16_t lineWidth;   // 0..7 pixels (0 drawn as 1); 10+ = (code-10) tenths of a point
  std::int32_t pattern;     // 0..255; 1 none, 2 solid; bit 7 the interleave flag
  std::uint32_t lineStyle;  // handed unchanged to the framework pen; 0 from clauses/stored forms
  std::uint32_t color;      // 0xRRGGBB
};

// Fill style.
struct BrushStyle {
  std::int32_t pattern;     // 0..255; 1 no fill, 2 solid
  std::uint32_t foreColor;
  std::uint32_t backColor;
  std::uint8_t transparent; // 1: no background colour, backColor ignored
};

// Text style (64 bytes in memory).
struct FontStyle {
  std::uint32_t style;      // FontStyleBits; only bits 0-7 are ever stored
  std::uint16_t halo;
  std::uint16_t allCaps;
  std::uint16_t expanded;
  char faceName[kFaceNameSize];   // NUL-terminated, rest zero
  std::int16_t pointSize;
  std::uint32_t foreColor;
  std::uint32_t backColor;  // halo or box colour
  std::uint8_t opaque;      // text stands on a box of backColor
  double sizeFraction;      // carried with pointSize; no stored form keeps it
};

// Point symbol. The font part (kind 1) and the bitmap part (kind 2) are separate
// members here; only the one that `kind` selects has meaning, the other stays zero in
// records built by the stored-form and clause operations.
struct SymbolStyle {
  std::int16_t code;
  std::uint32_t color;
  std::int16_t pointSize;
  std::uint8_t kind;        // SymbolKind; any other value draws nothing
  // kind 1: TrueType font symbol
  FontStyle font;           // faceName, style bits 0/4/5 and halo are the effects
  std::int16_t rotation;    // tenths of a degree
  // kind 2: bitmap symbol
  char bitmapName[kFaceNameSize];
  std::uint32_t bitmapFlags;      // BitmapSymbolFlags
  std::int16_t customWidth;
  std::int16_t customHeight;
  std::uint16_t folderId;
};

// The five styles of an object or of the current defaults.
struct StyleSet {
  PenStyle linePen;
  PenStyle borderPen;
  BrushStyle brush;
  FontStyle font;
  SymbolStyle symbol;
};

// ---- Stored forms (bytes in file order) ----

struct StoredPen { std::uint8_t bytes[6]; };
struct StoredBrush { std::uint8_t bytes[8]; };
struct StoredSymbolHead { std::uint8_t bytes[8]; };
struct StoredFontFlags { std::uint8_t bytes[8]; };
struct StoredFont { std::uint8_t bytes[42]; };
struct StoredSymbol { std::uint8_t bytes[46]; };
struct StoredStyleSet { std::uint8_t bytes[109]; };

// Presence bits of StoredStyleSet (byte 108).
enum StoredStylePresence : std::uint8_t {
  kStoredBrush = 1,
  kStoredBorderPen = 2,
  kStoredLinePen = 4,
  kStoredSymbol = 8,
  kStoredFont = 16,
  kStoredAllStyles = 31,
};

// Effects byte of StoredFontFlags (byte 1). Bit 7 is our own: the StoredFont's byte 9
// holds the high byte of a point size above 255 (readers that do not know it still see
// the low byte in byte 8, as before).
enum StoredFontEffects : std::uint8_t {
  kStoredFontOpaque = 0x01,
  kStoredFontHalo = 0x02,
  kStoredFontAllCaps = 0x04,
  kStoredFontExpanded = 0x08,
  kStoredFontSizeHigh = 0x80,
};

void PackPen(const PenStyle &pen, StoredPen *out);
void UnpackPen(const StoredPen &in, PenStyle *pen);        // lineStyle becomes 0
bool IsStoredPenInPixels(const StoredPen &in);
int StoredPenPixelWidth(const StoredPen &in);
int StoredPenWidthCode(const StoredPen &in);               // width code of any stored pen

void PackBrush(const BrushStyle &brush, StoredBrush *out);
void UnpackBrush(const StoredBrush &in, BrushStyle *brush);

// Code, size and colour only; kind and the variant part are left alone.
void PackSymbolHead(const SymbolStyle &symbol, StoredSymbolHead *out);
void UnpackSymbolHead(const StoredSymbolHead &in, SymbolStyle *symbol);

// UnpackFontFlags replaces only style bits 0-7, sets the flags and colours, and sets
// pointSize and sizeFraction to 0.
void PackFontFlags(const FontStyle &font, StoredFontFlags *out);
void UnpackFontFlags(const StoredFontFlags &in, FontStyle *font);

// UnpackFont clears the destination and substitutes a face that is not installed.
void PackFont(const FontStyle &font, StoredFont *out);
void UnpackFont(const StoredFont &in, FontStyle *font);

void PackSymbol(const SymbolStyle &symbol, StoredSymbol *out);
void UnpackSymbol(const StoredSymbol &in, SymbolStyle *symbol);

// PackStyleSet writes all five parts (presence 31); UnpackStyleSet fills only the parts
// whose presence bit is set.
void PackStyleSet(const StyleSet &set, StoredStyleSet *out);
void UnpackStyleSet(const StoredStyleSet &in, StyleSet *set);
// The same, but the font and font-symbol face names are kept as stored: asking whether a
// face is installed reads the machine's whole font set-up, which a caller that may never
// draw text (the start-up) leaves to the first use (see SetCurrentStylesWithStoredFaces).
void UnpackStyleSetKeepingFaces(const StoredStyleSet &in, StyleSet *set);

// FontStyleWord: style bits 0-7, halo bit 8, allCaps bit 9, expanded bit 10.
std::uint16_t PackFontStyleBits(const FontStyle &font);
int UnpackFontStyleBits(std::uint16_t word, FontStyle *font);   // returns bit 10 (0/1)

// SymbolFontStyleWord: 1 bold, 16 border, 32 shadow, 256 halo.
std::uint16_t PackSymbolFontStyle(const SymbolStyle &symbol);
void UnpackSymbolFontStyle(FontStyle *symbolFont, std::uint16_t word);

// Stored bitmap flag value: 1 ShowBackground, 2 OverrideColor, 4 NativeSize.
std::uint16_t GetBitmapSymbolFlags(const SymbolStyle &symbol);
int SetBitmapSymbolFlags(SymbolStyle *symbol, std::uint16_t value);   // returns value & 3
void SetBitmapSymbolName(SymbolStyle *symbol, const char *name);      // also sets code 0
void GetBitmapSymbolName(const SymbolStyle &symbol, char *buffer, int bufferSize);

// Bounded copy of a 32-byte face name (never splits a double-byte character; the rest
// of the destination is zeroed).
void CopyFontName(const char *source, char destination[kFaceNameSize]);

// Face-name substitution used when fonts are read from stored forms. The font list
// installs its SubstituteFontName here; without one the name is kept.
using FontNameSubstitute = void (*)(const char *name, char result[kFaceNameSize]);
void SetFontNameSubstitute(FontNameSubstitute substitute);
void SubstituteStoredFontName(const char *name, char result[kFaceNameSize]);

}  // namespace cv
