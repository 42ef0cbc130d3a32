// The framework's text services: the logical font selected into a drawing target, text
// output and measuring, the installed faces, text with effects on antialiased surfaces,
// shaping of complex scripts and glyph runs laid along a path.
//
// Fonts are found by fontconfig and read by FreeType; Pango lays text out and shapes it
// (HarfBuzz, with FriBidi ordering right-to-left runs); Cairo draws. Texts cross this
// boundary as UTF-8: the callers convert from the system character set. Positions are
// device pixels, y downwards; a text's position is the top-left corner of its cell (the
// baseline lies `ascent` below it); angles are tenths of a degree counter-clockwise on the
// screen, about that corner. Metrics are kept unhinted, so the width a text reports is
// the width it draws at every size.
#pragma once

#include <cstdint>

#include "platform/graphics/graphics.h"

namespace cv {

// The logical font (the 60-byte LOGFONT record that styles and stored fonts carry, field by field).
struct FwLogFont {
  std::int32_t height;       // negative: character height in pixels; positive: cell height
  std::int32_t width;        // 0: the face's own proportions
  std::int32_t escapement;   // tenths of a degree
  std::int32_t orientation;
  std::int32_t weight;       // 400 normal, 700 bold
  std::uint8_t italic, underline, strikeOut, charSet;
  std::uint8_t outPrecision, clipPrecision, quality, pitchAndFamily;
  char faceName[32];
};

// Selects a font and its colours into a target. opaque: the text's cell is filled with the
// back colour first (through the text-box filler below when one is installed).
void SelectWinFont(FwObject target, const FwLogFont *font, std::uint32_t textColor,
                   std::uint32_t backColor, int opaque);
// The font last selected (false when none has been).
bool GetWinFont(FwObject target, FwLogFont *font, std::uint32_t *textColor,
                std::uint32_t *backColor, int *opaque);

// Metrics of the selected font in pixels: leading (the extra line gap), ascent, descent.
int GetWinFontMetrics(FwObject target, int *leading, int *ascent, int *descent);
// Width (and cell height) of a UTF-8 text in the selected font.
int GetWinTextExtent(FwObject target, const char *utf8, int length, int *width, int *height);
// Draws a UTF-8 text with its cell's top-left corner at (x, y), rotated by the font's
// escapement about that corner.
void DrawWinText(FwObject target, std::int32_t x, std::int32_t y, const char *utf8, int length);
// Plain text output with three options (ignored here beyond what DrawWinText does).
void DrawWinTextOpts(FwObject target, std::int32_t x, std::int32_t y, const char *utf8,
                     int length, int option1, int option2, int option3);
// The colour the target really shows for a requested colour (image surfaces show every
// 24-bit colour).
std::uint32_t GetDrawableColour(FwObject target, std::uint32_t color);

// Text effects for antialiased output (the 48-byte effects record, field by field).
struct FwTextEffects {
  std::uint16_t haloOn;
  std::int32_t haloWidth;
  std::uint32_t haloColor;
  std::uint16_t shadowOn;
  std::int32_t shadowDx, shadowDy;
  std::uint32_t shadowColor;
  std::uint16_t boxOn;
  std::int32_t boxMargin;
  std::uint32_t boxColor;
};
// Draws box, shadow, halo and text in one go (the antialiased path).
void DrawWinTextEffects(FwObject target, std::int32_t x, std::int32_t y, const char *utf8,
                        int length, int flags, const FwTextEffects *effects);

// The callback that paints the box behind opaque text: the text cell's rectangle, the angle
// (tenths of a degree) and the back colour.
using FwTextBoxFiller = void (*)(FwObject target, const IntRect *rect, int angle,
                                 std::uint32_t color);
void SetTextBoxFiller(FwTextBoxFiller filler);

// ---- Installed faces ------------------------------------------------------------------------

// Font type bits of the enumeration.
enum FwFontType : std::uint32_t { kFwRasterFont = 1, kFwDeviceFont = 2, kFwTrueTypeFont = 4 };
struct FwFaceInfo {
  char faceName[64];
  std::uint32_t fontType;   // FwFontType bits
  int symbolCharset;        // the face has no Latin letters (a symbol face)
  int scalable;
};
using FwFaceCallback = int (*)(const FwFaceInfo *face, void *context);   // 0 stops
// Every installed family, once, sorted by name.
int EnumWinFonts(FwFaceCallback callback, void *context);
// The family fontconfig really uses for a requested face. The requested name itself when
// the face is installed or stands for an installed family bound to it as a metric equal
// (Arial -> Liberation Sans); otherwise the family of the fallback. 1 when the face is
// realised as asked.
int RealizeFaceName(const char *requested, char *out, int outSize);
// The installed family that draws a requested face (Liberation Sans for Arial).
int ResolveFaceFamily(const char *requested, char *out, int outSize);
// The PANOSE serif style of a face (0 when unknown).
int GetFacePanoseSerif(const char *face);
// Whether the installed family that draws the face has a glyph for the character.
int FaceHasChar(const char *face, std::uint32_t codepoint);
// Whether the face's glyphs are outlines (scalable and rotatable).
int IsOutlineFace(const char *face);

// ---- Glyph runs -----------------------------------------------------------------------------

// One glyph (28 bytes): the glyph of its font, the font's index in the run's font list and
// flags, advance, angle (radians, device), font size (pixels), position of its baseline
// origin (x at byte 20, y at byte 24).
struct FwGlyphRecord {
  std::uint32_t glyph;
  std::uint16_t font;
  std::uint16_t flags;
  float advance;
  float angle;
  float size;
  float x;
  float y;
};
struct FwGlyphFonts;   // the fonts of a run (owned by the block)
struct FwGlyphBlock {
  FwGlyphRecord *glyphs;
  std::int32_t glyphCount;
  IntPoint *outline;
  std::int32_t outlineCount;
  IntRect bounds;
  std::uint16_t objectCoords;
  std::uint16_t shaped;
  FwGlyphFonts *fonts;
};
// A point of the path a run is laid along: position, running length, angle (radians).
struct FwPathPoint {
  double x, y, length, angle;
};

// Shapes a UTF-8 text in the selected font (itemised, ordered by levels, shaped): glyphs in
// visual order go into the block (replacing what it held). baseLevel 1: right to left.
int ShapeWinText(FwObject target, const char *utf8, int length, int baseLevel,
                 FwGlyphBlock *block);
// Lays a run along the points: the UTF-8 text's characters (each shaped alone) when the
// block holds no shaped glyphs, else the block's glyphs. Each glyph sits at the running
// length, turned by its segment's angle. The outline (the run's upper edge then its lower
// edge back) and bounds are filled. 1 on success.
int LayoutGlyphsAlongPath(FwObject target, const char *utf8, int length, const FwPathPoint *points,
                          int count, int reversed, FwGlyphBlock *block);
// Draws a laid-out run with effects (halo, shadow, box as in DrawWinTextEffects).
void DrawGlyphPath(FwObject target, const FwGlyphBlock *block, const FwTextEffects *effects,
                   int opacity);
// Copies a block (deep); releases what a block holds (the block itself is the caller's).
int CopyGlyphBlock(const FwGlyphBlock *from, FwGlyphBlock *to);
void ReleaseGlyphBlock(FwGlyphBlock *block);
// Reverses the order of the glyph records.
void ReverseGlyphRecords(FwGlyphBlock *block);

// Complex-script test of a UTF-8 text: a character of a script that shapes or runs right to
// left (Arabic, Hebrew, Syriac, Thaana, Indic, Thai...).
bool IsComplexUtf8(const char *utf8, int length);

// The itemisation of a text into runs of one script and direction: at most capacity items;
// -1 (with *needed) when the array is too small, 0 on failure, 1 on success. Each item:
// byte offset, byte length, embedding level.
struct FwTextItem {
  std::int32_t offset, length, level;
};
int ItemizeWinText(const char *utf8, int length, int baseLevel, FwTextItem *items, int capacity,
                   int *count);

}  // namespace cv
