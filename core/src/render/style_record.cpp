// Operations on the style records themselves: face and bitmap names, the 16-bit style
// words of fonts and font symbols, bitmap symbol flags.
#include <cstring>

#include "foundation/mbstring.h"
#include "render/style_records.h"

namespace cv {

namespace {
// Copies names and translates flags for the style records in memory. Names pass through
// CopyBounded, which ends them with a NUL and zeroes what follows, so equal names also have equal
// bytes. Fonts, font symbols and bitmap symbols each have a pack and unpack pair for their 16-bit
// word. The substitute hook is shared by the whole process; while it is null, stored face names
// are kept unchanged.
FontNameSubstitute gSubstitute = nullptr;

// Copies at most size - 1 bytes, never half a double-byte character, and zeroes the
// rest of the destination.
void CopyBounded(char *dst, const char *src, std::size_t size) {
  // With size 0 there is no room even for the NUL, and size - 1 below would wrap around.
  if (size == 0) return;
  std::size_t n = 0;
  while (src[n]) {
    // A lead byte directly before the NUL counts as one byte, so the scan can't step over the end
    // of the source. With size 32, a pair starting at offset 30 would need 32 bytes; the copy
    // stops at 30.
    std::size_t step = (IsLeadByte(src + n) && src[n + 1]) ? 2 : 1;
    if (n + step > size - 1) break;
    n += step;
  }
  std::memmove(dst, src, n);
  std::memset(dst + n, 0, size - n);
}
}  // namespace

void CopyFontName(const char *source, char destination[kFaceNameSize]) {
  if (!source) {
    std::memset(destination, 0, kFaceNameSize);
    return;
  }
  CopyBounded(destination, source, kFaceNameSize);
}

void SetFontNameSubstitute(FontNameSubstitute substitute) { gSubstitute = substitute; }

void SubstituteStoredFontName(const char *name, char result[kFaceNameSize]) {
  char source[kFaceNameSize];
  CopyFontName(name, source);   // name and result may be the same buffer
  // No face named: nothing to look up.
  if (gSubstitute && source[0]) {
    char substituted[kFaceNameSize];
    // Zeroed first, so a hook that writes nothing yields an empty name and not stack contents.
    std::memset(substituted, 0, sizeof substituted);
    gSubstitute(source, substituted);
    substituted[kFaceNameSize - 1] = 0;
    CopyFontName(substituted, result);
  } else {
    std::memcpy(result, source, kFaceNameSize);
  }
}

// Bold text with a halo gives 1 + 256 = 257. Halo, caps and expanded are reduced to 0 or 1 before
// shifting, so other nonzero values can't spill into neighbouring bits.
std::uint16_t PackFontStyleBits(const FontStyle &font) {
  return static_cast<std::uint16_t>((font.style & 0xFF) | ((font.halo ? 1u : 0u) << 8) |
                                    ((font.allCaps ? 1u : 0u) << 9) |
                                    ((font.expanded ? 1u : 0u) << 10));
}

// Style bits above 7 keep their old value, because the word has no place for them.
int UnpackFontStyleBits(std::uint16_t word, FontStyle *font) {
  font->style = (font->style & ~0xFFu) | (word & 0xFFu);
  font->halo = (word >> 8) & 1;
  font->allCaps = (word >> 9) & 1;
  font->expanded = (word >> 10) & 1;
  return (word >> 10) & 1;
}

// Italic, underline and strikeout are dropped, as are caps and expanded. The four bits used sit
// where PackFontStyleBits puts them.
std::uint16_t PackSymbolFontStyle(const SymbolStyle &symbol) {
  std::uint16_t word = 0;
  if (symbol.font.halo) word |= 256;
  if (symbol.font.style & kFontBorder) word |= 16;
  if (symbol.font.style & kFontShadow) word |= 32;
  if (symbol.font.style & kFontBold) word |= 1;
  return word;
}

void UnpackSymbolFontStyle(FontStyle *symbolFont, std::uint16_t word) {
  symbolFont->style = 0;
  symbolFont->halo = 0;
  symbolFont->allCaps = 0;
  symbolFont->expanded = 0;
  if (word & 256) symbolFont->halo = 1;
  symbolFont->style = word & (kFontBold | kFontBorder | kFontShadow);
}

std::uint16_t GetBitmapSymbolFlags(const SymbolStyle &symbol) {
  std::uint16_t value = 0;
  if (symbol.bitmapFlags & kBitmapShowBackground) value |= 1;
  if (symbol.bitmapFlags & kBitmapOverrideColor) value |= 2;
  if (symbol.bitmapFlags & kBitmapNativeSize) value |= 4;
  return value;
}

// The raster-drawn and custom-size flags are not part of the stored value and survive the call.
// Native size is 4 in the value but 8 in the record: value 5 sets flags 1 and 8, and returns 1.
int SetBitmapSymbolFlags(SymbolStyle *symbol, std::uint16_t value) {
  std::uint32_t flags =
      symbol->bitmapFlags & ~static_cast<std::uint32_t>(kBitmapShowBackground |
                                                        kBitmapOverrideColor |
                                                        kBitmapNativeSize);
  if (value & 1) flags |= kBitmapShowBackground;
  if (value & 2) flags |= kBitmapOverrideColor;
  if (value & 4) flags |= kBitmapNativeSize;
  symbol->bitmapFlags = flags;
  return value & 3;
}

void SetBitmapSymbolName(SymbolStyle *symbol, const char *name) {
  CopyFontName(name, symbol->bitmapName);
  symbol->code = 0;
}

void GetBitmapSymbolName(const SymbolStyle &symbol, char *buffer, int bufferSize) {
  if (!buffer || bufferSize <= 0) return;
  // The extra byte guarantees a NUL even if all 32 bytes of the name are in use.
  char name[kFaceNameSize + 1];
  std::memcpy(name, symbol.bitmapName, kFaceNameSize);
  name[kFaceNameSize] = 0;
  CopyBounded(buffer, name, static_cast<std::size_t>(bufferSize));
}

}  // namespace cv

// The font record is the 64-byte record that font symbols and values carry.
static_assert(sizeof(cv::FontStyle) == 64, "FontStyle keeps its 64-byte layout");
