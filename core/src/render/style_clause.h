// Style clauses (the statement text of a style, "Pen (1,2,0) "), the equality rules of
// each style, the change-mask merges through which a dialog applies only the parts of a
// style the user touched, and the application's current default styles.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "render/style_records.h"

namespace cv {

// Large enough for any clause a writer produces.
constexpr std::size_t kStyleClauseSize = 192;

// ---- Change masks ----
using StyleChangeMask = std::uint32_t;

enum StyleChangeBits : std::uint32_t {
  kChangePenWidth = 0x1,            // line pen width; also NativeSize of a bitmap symbol
  kChangeSymbolNativeSize = 0x1,
  kChangePenPattern = 0x2,          // pattern bits 0-6
  kChangePenColor = 0x4,
  kChangeBrushPattern = 0x8,        // pattern and transparent
  kChangeBrushForeColor = 0x10,
  kChangeBrushBackColor = 0x20,     // backColor and transparent
  kChangeSymbolShape = 0x40,
  kChangeSymbolColor = 0x80,
  kChangeSymbolSize = 0x100,
  kChangeFontName = 0x200,
  kChangeFontSize = 0x400,
  kChangeFontBold = 0x800,
  kChangeFontItalic = 0x1000,
  kChangeFontUnderline = 0x2000,
  kChangePenInterleave = 0x4000,    // pattern bit 7
  kChangeFontShadow = 0x8000,
  kChangeFontHalo = 0x10000,        // halo and backColor
  kChangeFontAllCaps = 0x20000,
  kChangeFontExpanded = 0x40000,
  kChangeFontForeColor = 0x80000,
  kChangeFontOpaque = 0x100000,     // opaque and backColor
  kChangeBorderWidth = 0x200000,
  kChangeBorderPattern = 0x400000,
  kChangeBorderColor = 0x800000,
  kChangeSymbolRotation = 0x1000000,
  kChangeSymbolFontName = 0x2000000,
  kChangeSymbolFontBold = 0x4000000,
  kChangeSymbolFontBorder = 0x8000000,   // style bit 4 and halo
  kChangeSymbolFontShadow = 0x10000000,
  kChangeSymbolOverrideColor = 0x20000000,
  kChangeSymbolShowBackground = 0x40000000,
  kChangeSymbolKind = 0x80000000,
};

// Masks that whole commands and writers pass.
constexpr StyleChangeMask kChangeWholeLinePen = 0x7;
constexpr StyleChangeMask kChangeWholeBorderPen = 0xE00000;
constexpr StyleChangeMask kChangeWholeBrush = 0x38;
constexpr StyleChangeMask kChangeWholeSymbol = 0xFF0001C1;
constexpr StyleChangeMask kChangeRegionStyle = 0xE00038;
constexpr StyleChangeMask kChangeTextStyle = 0x1FBE00;

// ---- Clause writers ----
// Each writes its clause into buffer (at most size bytes, NUL included) and returns the
// clause's length; a clause that does not fit is cut (never half a character) and the
// full length is still returned, as snprintf does. Colours are written as 24 bits.
int FormatPenClause(const PenStyle &pen, char *buffer, std::size_t size);    // "Pen (w,p,c) "
int FormatLineClause(const PenStyle &pen, char *buffer, std::size_t size);   // "Line (...) "
int FormatBrushClause(const BrushStyle &brush, char *buffer, std::size_t size);
int FormatSymbolClause(const SymbolStyle &symbol, char *buffer, std::size_t size);
int FormatFontClause(const FontStyle &font, char *buffer, std::size_t size); // ends with ")"
// The same clauses as strings, for writers that compose statement text.
std::string PenClauseText(const PenStyle &pen);
std::string LineClauseText(const PenStyle &pen);
std::string BrushClauseText(const BrushStyle &brush);
std::string SymbolClauseText(const SymbolStyle &symbol);
int FormatLabelPosition(int position, char *buffer, std::size_t size);       // " Position Above"
int FormatAlphaClause(std::int16_t alpha, char *buffer, std::size_t size);   // " Alpha n"
int FormatLabelAlphaClause(std::int16_t alpha, char *buffer, std::size_t size);

// ---- Clause text parsers ----
// Parse the literal form of a clause, "Pen (1,2,0)", from plain text: the clause word
// (case-insensitive), "(", number tokens and strings separated by commas, ")". Leading
// blanks are skipped. On success they return 1 and, with end, where the clause stopped
// (after ")"); on failure they post an error, return 0 and leave the result untouched.
// The expression forms of the language (a clause word followed by a variable) are the
// language's own. The ranges and defaults are those of the language's clause parsers.
// ParsePenClause reads Pen and Line clauses (of four numbers the fourth is the colour;
// lineStyle is always 0, as in every pen made from a clause); the back colour of a Brush or Font clause without one
// is backDefault (the interface's window colour).
int ParsePenClause(const char *text, PenStyle *out, const char **end = nullptr);
int ParseBrushClause(const char *text, BrushStyle *out, const char **end = nullptr,
                     std::uint32_t backDefault = 0xFFFFFF);
int ParseSymbolClause(const char *text, SymbolStyle *out, const char **end = nullptr);
int ParseFontClause(const char *text, FontStyle *out, const char **end = nullptr,
                    std::uint32_t backDefault = 0xFFFFFF);

// ---- Comparisons ----
bool PenStylesEqual(const PenStyle &a, const PenStyle &b);
bool PenStylesMatch(const PenStyle &a, const PenStyle &b);   // pattern bit 7 ignored
bool BrushStylesEqual(const BrushStyle &a, const BrushStyle &b);
bool SymbolStylesEqual(const SymbolStyle &a, const SymbolStyle &b);
bool FontStylesEqual(const FontStyle &a, const FontStyle &b);

// ---- Change-mask merges ----
// Each changes dest in place from source by the mask and returns 1 when dest differs
// afterwards from what it was, else 0.
int ApplyPenStyleChanges(PenStyle *dest, const PenStyle &source, StyleChangeMask mask);
int ApplyBorderPenStyleChanges(PenStyle *dest, const PenStyle &source, StyleChangeMask mask);
int ApplyBrushStyleChanges(BrushStyle *dest, const BrushStyle &source, StyleChangeMask mask);
int ApplySymbolStyleChanges(SymbolStyle *dest, const SymbolStyle &source,
                            StyleChangeMask mask);
int ApplyFontStyleChanges(FontStyle *dest, const FontStyle &source, StyleChangeMask mask);

// The application's current default styles, from which new objects take theirs. They
// start as InitialStyles: line and border pen width 1, solid, black; brush solid, white
// on white; symbol 35, black, 12 points; the font all zero (the shell gives it the base
// default font at start-up).
// Face names that a stored form gave (SetCurrentStylesWithStoredFaces) are put through the
// substitution of faces that are not installed when the current styles are first asked for
// after it, not before.
StyleSet &CurrentStyles();
// The current styles with only the faces asked for looked up (the text font's, the font
// symbol's); the others wait on. What an object takes that shows no face of them.
const StyleSet &CurrentStylesWithFaces(bool textFace, bool symbolFace);
// Makes styles the current ones, their font and font-symbol faces as stored.
void SetCurrentStylesWithStoredFaces(const StyleSet &styles);
// True while those faces wait for their first use.
bool CurrentStyleFacesPending();
// The current styles as they stand, faces waiting for their first use left as stored.
const StyleSet &CurrentStylesAsStored();
const StyleSet &InitialStyles();
// Puts the current styles back to InitialStyles.
void ResetCurrentStyleSet();
// Merges the parts of styles selected by mask into CurrentStyles (line pen, border pen,
// brush, symbol, font); nothing happens with a null set or a zero mask.
void ApplyDefaultStyleChanges(const StyleSet *styles, StyleChangeMask mask);

// Thickness in pixels of a docked ButtonPad strip: button size + 2 x gap + 2, at least 14
// (30 for small buttons, 22 and 3; 42 for large ones, 30 and 5).
int ButtonPadStripThickness(int buttonSize, int buttonGap);

}  // namespace cv
