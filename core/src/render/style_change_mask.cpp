// Change-mask merges: a dialog applies only the parts of a style that the user touched,
// and the application's current default styles take the user's choice this way.
#include <cstring>

#include "render/style_clause.h"

namespace cv {

namespace {

// The styles a session starts with; constant-initialised, so they are in force before
// any code of the library runs, whichever layer makes the first object.
constexpr StyleSet MakeInitialStyles() {
  // Value-initialising first matters: whatever is not assigned below, such as lineStyle, the
  // symbol's kind and the whole font, keeps its zero value.
  StyleSet s{};
  s.linePen.lineWidth = 1;
  s.linePen.pattern = 2;   // solid
  s.linePen.color = 0;
  s.borderPen = s.linePen;
  s.brush.pattern = 2;     // solid
  s.brush.foreColor = 0xFFFFFF;
  s.brush.backColor = 0xFFFFFF;
  s.symbol.code = 35;
  s.symbol.color = 0;
  s.symbol.pointSize = 12;
  return s;  // the font stays all zero
}

// A constant copy kept beside the live set, so InitialStyles and ResetCurrentStyleSet still find
// the starting values after gCurrentStyles has been changed.
constexpr StyleSet kInitialStyles = MakeInitialStyles();
constinit StyleSet gCurrentStyles = kInitialStyles;

// Replaces in dest just the bits set in bit and leaves the rest alone: dest 0x5, source 0x2, bit
// 0x2 gives 0x7; with source 0 the same call would clear that bit.
void CopyBit(std::uint32_t *dest, std::uint32_t source, std::uint32_t bit) {
  *dest = (*dest & ~bit) | (source & bit);
}

}  // namespace

// The old pen is kept for the return value, so a mask whose selected parts already match reports
// 0. lineStyle has no mask bit and stays as dest had it.
int ApplyPenStyleChanges(PenStyle *dest, const PenStyle &source, StyleChangeMask mask) {
  const PenStyle old = *dest;
  if (mask & kChangePenWidth) dest->lineWidth = source.lineWidth;
  // Pattern number and interleave flag share one field but change separately. With dest 0x82 and
  // source 0x05, the pattern bit alone gives 0x85, keeping dest's interleave; the interleave bit
  // alone gives 0x02.
  if (mask & kChangePenPattern)
    dest->pattern = (dest->pattern & ~0x7F) | (source.pattern & 0x7F);
  if (mask & kChangePenInterleave)
    dest->pattern = (dest->pattern & ~0x80) | (source.pattern & 0x80);
  if (mask & kChangePenColor) dest->color = source.color;
  return PenStylesEqual(old, *dest) ? 0 : 1;
}

// Unlike the line pen, the border has no interleave bit of its own: its pattern is copied whole,
// bit 7 included, and kChangePenInterleave has no effect here.
int ApplyBorderPenStyleChanges(PenStyle *dest, const PenStyle &source, StyleChangeMask mask) {
  const PenStyle old = *dest;
  if (mask & kChangeBorderWidth) dest->lineWidth = source.lineWidth;
  if (mask & kChangeBorderPattern) dest->pattern = source.pattern;
  if (mask & kChangeBorderColor) dest->color = source.color;
  return PenStylesEqual(old, *dest) ? 0 : 1;
}

int ApplyBrushStyleChanges(BrushStyle *dest, const BrushStyle &source, StyleChangeMask mask) {
  const BrushStyle old = *dest;
  // The three brush bits, 0x8, 0x10 and 0x20, lie in the low byte, so this drops only bits the
  // function does not test.
  mask &= 0xFF;
  // transparent travels with the pattern and with the back colour, since it says whether the back
  // colour counts. A change of fore colour alone leaves it as it was.
  if (mask & kChangeBrushPattern) {
    dest->pattern = source.pattern;
    dest->transparent = source.transparent;
  }
  if (mask & kChangeBrushForeColor) dest->foreColor = source.foreColor;
  if (mask & kChangeBrushBackColor) {
    dest->backColor = source.backColor;
    dest->transparent = source.transparent;
  }
  return BrushStylesEqual(old, *dest) ? 0 : 1;
}

int ApplySymbolStyleChanges(SymbolStyle *dest, const SymbolStyle &source,
                            StyleChangeMask mask) {
  const SymbolStyle old = *dest;
  // Colour and size are merged before the kind can change, so dest->kind here is still the old
  // one. On a bitmap a new colour implies the override flag and a new size ends native size,
  // unless the source's own flags are copied over these further down.
  if (mask & kChangeSymbolColor) {
    dest->color = source.color;
    if (dest->kind == kSymbolBitmap) dest->bitmapFlags |= kBitmapOverrideColor;
  }
  if (mask & kChangeSymbolSize) {
    dest->pointSize = source.pointSize;
    if (dest->kind == kSymbolBitmap) dest->bitmapFlags &= ~kBitmapNativeSize;
  }
  // The source's kind decides which of the remaining mask bits count. A vector source, for
  // example, ignores the rotation, font and bitmap bits even when dest is a font symbol.
  switch (source.kind) {
    case kSymbolVector:
      if (mask & kChangeSymbolKind) dest->kind = kSymbolVector;
      if (mask & kChangeSymbolShape) dest->code = source.code;
      break;
    case kSymbolFont:
      // A symbol that becomes a font symbol starts from style bits 0 and no rotation, so nothing
      // left from its former kind shows through. This must come before the copies below, which
      // then add what the mask selects.
      if ((mask & kChangeSymbolKind) && dest->kind != kSymbolFont) {
        dest->kind = kSymbolFont;
        UnpackFontStyleBits(0, &dest->font);
        dest->rotation = 0;
      }
      if (mask & kChangeSymbolRotation) dest->rotation = source.rotation;
      if (mask & kChangeSymbolFontBold) CopyBit(&dest->font.style, source.font.style, kFontBold);
      if (mask & kChangeSymbolFontBorder) {
        CopyBit(&dest->font.style, source.font.style, kFontBorder);
        dest->font.halo = source.font.halo;
      }
      if (mask & kChangeSymbolFontShadow)
        CopyBit(&dest->font.style, source.font.style, kFontShadow);
      if (mask & kChangeSymbolFontName)
        std::memcpy(dest->font.faceName, source.font.faceName, kFaceNameSize);
      if (mask & kChangeSymbolShape) dest->code = source.code;
      break;
    case kSymbolBitmap:
      if ((mask & kChangeSymbolKind) && dest->kind != kSymbolBitmap) {
        dest->kind = kSymbolBitmap;
        // Clears the three flags for a symbol that was no bitmap before; the copies that follow
        // set again those the mask selects. Done after them, it would wipe the user's choice.
        dest->bitmapFlags &= ~static_cast<std::uint32_t>(
            kBitmapShowBackground | kBitmapOverrideColor | kBitmapNativeSize);
      }
      if (mask & kChangeSymbolOverrideColor)
        CopyBit(&dest->bitmapFlags, source.bitmapFlags, kBitmapOverrideColor);
      if (mask & kChangeSymbolShowBackground)
        CopyBit(&dest->bitmapFlags, source.bitmapFlags, kBitmapShowBackground);
      // This mask bit is 0x1, the same as kChangePenWidth. When a whole StyleSet is merged it
      // selects the line width as well, so the source must hold the wanted value in both places.
      if (mask & kChangeSymbolNativeSize)
        CopyBit(&dest->bitmapFlags, source.bitmapFlags, kBitmapNativeSize);
      // A bitmap's shape is its name, which means nothing under another kind, so this sets the
      // kind even without kChangeSymbolKind. The vector and font cases copy the code and leave the
      // kind alone.
      if (mask & kChangeSymbolShape) {
        SetBitmapSymbolName(dest, source.bitmapName);
        dest->kind = kSymbolBitmap;
      }
      break;
    // For an unknown source kind just the colour and size merged above take effect.
    default:
      break;
  }
  return SymbolStylesEqual(old, *dest) ? 0 : 1;
}

int ApplyFontStyleChanges(FontStyle *dest, const FontStyle &source, StyleChangeMask mask) {
  const FontStyle old = *dest;
  // A new face drops the old size fraction. The size step has to come after this one: with both
  // bits set the fraction ends as the source's, with the name alone it ends as 0.
  if (mask & kChangeFontName) {
    std::memcpy(dest->faceName, source.faceName, kFaceNameSize);
    dest->sizeFraction = 0;
  }
  if (mask & kChangeFontSize) {
    dest->pointSize = source.pointSize;
    dest->sizeFraction = source.sizeFraction;
  }
  if (mask & kChangeFontBold) CopyBit(&dest->style, source.style, kFontBold);
  if (mask & kChangeFontItalic) CopyBit(&dest->style, source.style, kFontItalic);
  if (mask & kChangeFontUnderline) CopyBit(&dest->style, source.style, kFontUnderline);
  if (mask & kChangeFontShadow) CopyBit(&dest->style, source.style, kFontShadow);
  // The halo and the opaque box share backColor, so either bit brings the source's back colour
  // along.
  if (mask & kChangeFontHalo) {
    dest->halo = source.halo;
    dest->backColor = source.backColor;
  }
  if (mask & kChangeFontAllCaps) dest->allCaps = source.allCaps;
  if (mask & kChangeFontExpanded) dest->expanded = source.expanded;
  if (mask & kChangeFontForeColor) dest->foreColor = source.foreColor;
  if (mask & kChangeFontOpaque) {
    dest->opaque = source.opaque;
    dest->backColor = source.backColor;
  }
  return FontStylesEqual(old, *dest) ? 0 : 1;
}

namespace {
// Set while the current styles hold face names as a stored form gave them, not yet put
// through the substitution of faces that are not installed: the text font's and the font
// symbol's, each looked up when first wanted.
bool gStoredTextFacePending = false;
bool gStoredSymbolFacePending = false;

// Looks up the faces asked for that still wait. Each flag drops before its lookup, so a stored
// face is substituted once, and later calls cost just the tests.
void ResolveStoredFaces(bool textFace, bool symbolFace) {
  if (textFace && gStoredTextFacePending) {
    gStoredTextFacePending = false;
    SubstituteStoredFontName(gCurrentStyles.font.faceName, gCurrentStyles.font.faceName);
  }
  if (symbolFace && gStoredSymbolFacePending) {
    gStoredSymbolFacePending = false;
    // The flag is spent even when the symbol is not a font symbol; its face is then left as it
    // stands.
    if (gCurrentStyles.symbol.kind == kSymbolFont)
      SubstituteStoredFontName(gCurrentStyles.symbol.font.faceName, gCurrentStyles.symbol.font.faceName);
  }
}
}  // namespace

// Both faces are settled before the reference is handed out, so a face that a caller writes
// through it is not put through a leftover substitution later.
StyleSet &CurrentStyles() {
  ResolveStoredFaces(true, true);
  return gCurrentStyles;
}

// Refers to the same object as CurrentStyles, so a face left waiting here can still change under
// the reference when someone asks for it later.
const StyleSet &CurrentStylesWithFaces(bool textFace, bool symbolFace) {
  ResolveStoredFaces(textFace, symbolFace);
  return gCurrentStyles;
}

void SetCurrentStylesWithStoredFaces(const StyleSet &styles) {
  gCurrentStyles = styles;
  gStoredTextFacePending = true;
  gStoredSymbolFacePending = true;
}

// The symbol's flag is raised whatever the symbol's kind, so this can be true with no font symbol
// in the set.
bool CurrentStyleFacesPending() { return gStoredTextFacePending || gStoredSymbolFacePending; }

const StyleSet &CurrentStylesAsStored() { return gCurrentStyles; }

const StyleSet &InitialStyles() { return kInitialStyles; }

// Dropping the flags keeps a lookup meant for the replaced styles from running on the initial,
// empty face name.
void ResetCurrentStyleSet() {
  gCurrentStyles = kInitialStyles;
  gStoredTextFacePending = false;
  gStoredSymbolFacePending = false;
}

// Going through CurrentStyles settles waiting faces first; otherwise a face merged here would
// itself be substituted at the next use. All five merges get the full mask and pick out their own
// bits.
void ApplyDefaultStyleChanges(const StyleSet *styles, StyleChangeMask mask) {
  if (!styles || mask == 0) return;
  StyleSet &cur = CurrentStyles();
  ApplyPenStyleChanges(&cur.linePen, styles->linePen, mask);
  ApplyBorderPenStyleChanges(&cur.borderPen, styles->borderPen, mask);
  ApplyBrushStyleChanges(&cur.brush, styles->brush, mask);
  ApplySymbolStyleChanges(&cur.symbol, styles->symbol, mask);
  ApplyFontStyleChanges(&cur.font, styles->font, mask);
}

}  // namespace cv
