// The equality rules of each style: what makes two pens, brushes, symbols or fonts the
// same for style lists, theme bins, the information dialogs and change detection.
#include <cstring>

#include "render/style_clause.h"

namespace cv {

namespace {

// Style equality here leaves out whatever a style does not show, such as the colours of an
// invisible pattern or the back colour of a font with neither box nor halo. The tests read their
// two records and change nothing, and they share one colour helper that drops the top byte. Pens
// have a strict and a loose test, which differ just in the pattern bits they look at.
constexpr std::uint32_t kRgbMask = 0xFFFFFF;

// The top byte plays no part: 0x01FF0000 and 0x00FF0000 count as the same colour.
bool SameRgb(std::uint32_t a, std::uint32_t b) { return (a & kRgbMask) == (b & kRgbMask); }

bool PensEqualOn(const PenStyle &a, const PenStyle &b, std::int32_t patternMask) {
  if ((a.pattern & patternMask) != (b.pattern & patternMask)) return false;
  if ((a.pattern & patternMask) == 1) return true;   // both invisible
  return a.lineStyle == b.lineStyle && a.lineWidth == b.lineWidth && SameRgb(a.color, b.color);
}

// Byte-wise case-insensitive comparison of two 32-byte names (ASCII letters fold).
bool SameNameNoCase(const char *a, const char *b) {
  // The loop ends at the first zero byte, so bytes after the terminator do not count. A name that
  // fills all 32 bytes needs no terminator.
  for (int i = 0; i < kFaceNameSize; ++i) {
    char x = a[i], y = b[i];
    if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 32);
    if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 32);
    if (x != y) return false;
    if (x == 0) return true;
  }
  return true;
}

}  // namespace

bool PenStylesEqual(const PenStyle &a, const PenStyle &b) { return PensEqualOn(a, b, -1); }

// Bit 7 of the pattern is ignored: 130 and 2 match here (130 & 0x7F is 2) but differ in
// PenStylesEqual, whose mask of -1 keeps every bit.
bool PenStylesMatch(const PenStyle &a, const PenStyle &b) { return PensEqualOn(a, b, 0x7F); }

bool BrushStylesEqual(const BrushStyle &a, const BrushStyle &b) {
  if (a.pattern != b.pattern) return false;
  if (a.pattern == 1) return true;
  if (!SameRgb(a.foreColor, b.foreColor)) return false;
  // With pattern 2 the back colour and the transparent flag are not compared.
  if (a.pattern == 2) return true;
  if ((a.transparent != 0) != (b.transparent != 0)) return false;
  return a.transparent || SameRgb(a.backColor, b.backColor);
}

bool SymbolStylesEqual(const SymbolStyle &a, const SymbolStyle &b) {
  if (a.kind != b.kind) return false;
  switch (a.kind) {
    case kSymbolVector:
      return a.code == b.code && a.pointSize == b.pointSize && SameRgb(a.color, b.color);
    case kSymbolFont:
      // Unlike a vector symbol, the colour is compared with its top byte, and the face name over
      // all 32 bytes with case significant.
      return a.code == b.code && a.pointSize == b.pointSize && a.color == b.color &&
             a.font.style == b.font.style && a.font.halo == b.font.halo &&
             a.font.allCaps == b.font.allCaps && a.font.expanded == b.font.expanded &&
             std::memcmp(a.font.faceName, b.font.faceName, kFaceNameSize) == 0 &&
             a.rotation == b.rotation;
    case kSymbolBitmap: {
      constexpr std::uint32_t kCompared =
          kBitmapShowBackground | kBitmapOverrideColor | kBitmapNativeSize;
      return a.pointSize == b.pointSize && a.color == b.color &&
             SameNameNoCase(a.bitmapName, b.bitmapName) &&
             (a.bitmapFlags & kCompared) == (b.bitmapFlags & kCompared);
    }
    default:
      return false;   // a kind that draws nothing equals nothing
  }
}

bool FontStylesEqual(const FontStyle &a, const FontStyle &b) {
  if (a.style != b.style || a.halo != b.halo || a.allCaps != b.allCaps ||
      a.expanded != b.expanded ||
      std::memcmp(a.faceName, b.faceName, kFaceNameSize) != 0 || a.pointSize != b.pointSize ||
      a.sizeFraction != b.sizeFraction || a.opaque != b.opaque ||
      !SameRgb(a.foreColor, b.foreColor))
    return false;
  // Both flags were found equal above, so testing those of a is enough.
  if (a.opaque || a.halo) return SameRgb(a.backColor, b.backColor);
  return true;
}

}  // namespace cv
