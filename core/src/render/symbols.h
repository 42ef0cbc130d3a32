// Point symbols: vector symbols stroked from the vector symbol file (.FNT), TrueType
// symbols drawn as one character of a font, bitmap symbols drawn from the custom symbol
// table; the sizes used for layout and hit testing.
//
// The vector symbol file (little-endian): bytes 0..30 not read; byte 31 the symbol count N
// (0 read as 95); at 32 + 5i the u32 offset of the strokes of symbol 32 + i, for i = 0..N
// (entry N ends the last symbol); stroke data are byte pairs (see DrawVectorSymbol).
// Offsets must lie inside the file and never decrease; a file that breaks that is refused.
#pragma once

#include <cstdint>

#include "coordsys/coordsys.h"
#include "objects/object_record.h"
#include "platform/graphics/graphics.h"
#include "render/style_records.h"

namespace cv {

constexpr int kVectorSymbolFileKind = 13;
constexpr int kVectorSymbolPoints = 200;
constexpr int kDefaultVectorSymbolCode = 32;
constexpr const char *kSymbolFontFace = "Corvane Symbols";

// ---- The vector symbol set ---------------------------------------------------------------------
int LoadVectorSymbols();
// The same, with the file only found now and read when a symbol is first drawn or measured.
int DeferVectorSymbols();
int ReadVectorSymbolFile(const char *path);
// The same from bytes in memory (a copy is kept); name is used in the message.
int LoadVectorSymbolBytes(const std::uint8_t *bytes, int length, const char *name);
int SetDefaultVectorSymbols();
void FreeVectorSymbols();
void FreeVectorSymbolBuffer();
int VectorSymbolCount();

void VectorSymbolScale(int size, int *width, int *height, double scale);
void DrawVectorSymbol(FwObject window, int code, std::uint32_t colour, std::int32_t x,
                      std::int32_t y, int width, int height);
// Bounds of the scaled points about the centre: left = smallest x, top = largest y,
// right = largest x, bottom = smallest y.
void VectorSymbolExtent(int code, IntRect *rect, int width, int height);

// ---- Any symbol -----------------------------------------------------------------------------------
int DrawSymbolAtPoint(FwObject window, const IntPoint *point, const SymbolStyle *symbol);
int DrawSymbolStyle(FwObject window, const IntRect *rect, const SymbolStyle *symbol);
int DrawSymbolInDisplay(FwObject window, const IntPoint *world, const DisplayContext *ctx,
                        const SymbolStyle *symbol, int raise);
int DrawSymbolsAtNodes(FwObject window, const ObjectRecord *r, const DisplayContext *ctx,
                       const SymbolStyle *symbol, int raise);
void SymbolPixelSize(FwObject window, const SymbolStyle *symbol, int *height, int *width);
void SymbolHalfExtent(const SymbolStyle *symbol, int *halfWidth, int *halfHeight);
// The window measurements are taken on (the hidden application window; tests give one).
void SetSymbolMeasureWindow(FwObject window);

bool CheckSymbolFont();
// The preference that asks for the symbol font instead of vector symbols.
void SetSymbolFontPreferred(bool on);
void ResetSymbolFontCheck();
bool LegacySymbolToFontSymbol(const SymbolStyle *vector, SymbolStyle *font);
bool IsSymbolFontName(const char name[kFaceNameSize]);
void SymbolFontToFontStyle(FontStyle *font, const SymbolStyle *symbol);
void GetFontSymbolMetrics(FwObject window, const FontStyle *font, std::uint8_t character,
                          int *ascent, int *descent, int *width);
bool IsFontRealized(FwObject window, const FontStyle *font);
void SetSymbolRaise(bool on);

// The text of one symbol character for the drawing layer: symbol faces take the character
// from their private range.
void SymbolCharToUtf8(const char *face, std::uint8_t character, char out[8]);

}  // namespace cv
