// The default styles of a table kept below "\DefaultStyles", and its coordinate system kept
// as clause text below "\Spatial Reference\Geographic\Projection\Clause".
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "foundation/mbstring.h"
#include "tables/table_hooks.h"
#include "tables/metadata/table_metadata.h"

namespace cv {

namespace {

// Moves a table's default styles and coordinate system between the metadata tree and the style and
// coordinate records. The text, long and bool helpers put kBase in front of a relative key, and
// the pen and font helpers use them with a group name such as "\Pen". Reading styles replaces just
// the fields whose keys are present and reports the groups found as flag bits; writing takes the
// same bits to choose the groups. Both writers give an empty tree its "\IsReadOnly" key before
// their own.
constexpr const char kBase[] = "\\DefaultStyles";
constexpr const char kClauseKey[] = "\\Spatial Reference\\Geographic\\Projection\\Clause";

// A key with an empty value still counts as read, since GetMetadataValue gives 0 for it and -1 for
// an absent key. A null tree also gives 0 and leaves out untouched, so the tree must be checked
// before this is called.
bool ReadText(const MetadataNode *tree, const char *key, char *out, int size) {
  char path[kMetadataNameSize];
  std::snprintf(path, sizeof path, "%s%s", kBase, key);
  return GetMetadataValue(tree, path, out, size) >= 0;
}

// Text that does not start with a number, an empty value included, comes out as 0 and still counts
// as found.
bool ReadLong(const MetadataNode *tree, const char *key, long *out) {
  char text[64];
  if (!ReadText(tree, key, text, sizeof text)) return false;
  *out = std::strtol(text, nullptr, 10);
  return true;
}

// Any text other than TRUE, in whatever case, reads as false; the result just tells whether the
// key was there.
bool ReadBool(const MetadataNode *tree, const char *key, bool *out) {
  char text[16];
  if (!ReadText(tree, key, text, sizeof text)) return false;
  *out = StringsEqualNoCase(text, "TRUE") != 0;
  return true;
}

// SetMetadataKeyPath creates the missing nodes on the way and gives exactly 0 or 1, which lets the
// callers combine results with &=.
int WriteText(MetadataNode *tree, const char *key, const char *value) {
  char path[kMetadataNameSize];
  std::snprintf(path, sizeof path, "%s%s", kBase, key);
  return SetMetadataKeyPath(tree, path, value);
}

int WriteLong(MetadataNode *tree, const char *key, long value) {
  char text[32];
  std::snprintf(text, sizeof text, "%ld", value);
  return WriteText(tree, key, text);
}

int WriteBool(MetadataNode *tree, const char *key, bool value) {
  return WriteText(tree, key, value ? "TRUE" : "FALSE");
}

// A pen group: LineWidth, LineStyle, Color, Pattern.
bool ReadPen(const MetadataNode *tree, const char *group, PenStyle *pen) {
  // Fields are replaced one by one: a group holding Color alone changes the color, leaves width,
  // style and pattern as the caller had them, and still gives true.
  char key[64];
  long v = 0;
  bool any = false;
  std::snprintf(key, sizeof key, "%s\\LineWidth", group);
  if (ReadLong(tree, key, &v)) { pen->lineWidth = static_cast<std::int16_t>(v); any = true; }
  std::snprintf(key, sizeof key, "%s\\LineStyle", group);
  if (ReadLong(tree, key, &v)) { pen->lineStyle = static_cast<std::uint32_t>(v); any = true; }
  std::snprintf(key, sizeof key, "%s\\Color", group);
  if (ReadLong(tree, key, &v)) { pen->color = static_cast<std::uint32_t>(v); any = true; }
  std::snprintf(key, sizeof key, "%s\\Pattern", group);
  if (ReadLong(tree, key, &v)) { pen->pattern = static_cast<std::int32_t>(v); any = true; }
  return any;
}

int WritePen(MetadataNode *tree, const char *group, const PenStyle &pen) {
  char key[64];
  int ok = 1;
  std::snprintf(key, sizeof key, "%s\\LineWidth", group);
  ok &= WriteLong(tree, key, pen.lineWidth);
  std::snprintf(key, sizeof key, "%s\\LineStyle", group);
  // Where long has 32 bits, a value above 0x7FFFFFFF is stored as a negative number: 0xFFFFFFFF
  // becomes "-1", which the cast in ReadPen turns back into 0xFFFFFFFF.
  ok &= WriteLong(tree, key, static_cast<long>(pen.lineStyle));
  std::snprintf(key, sizeof key, "%s\\Color", group);
  ok &= WriteLong(tree, key, static_cast<long>(pen.color));
  std::snprintf(key, sizeof key, "%s\\Pattern", group);
  ok &= WriteLong(tree, key, pen.pattern);
  return ok;
}

// The font keys of a group (Description, Style and ExtStyle, Forecolor, Backcolor,
// Opaque; Pointsize for the font group).
bool ReadFont(const MetadataNode *tree, const char *group, FontStyle *font, bool withSize) {
  char key[64];
  long v = 0;
  bool any = false;
  char text[kMetadataNameSize];
  std::snprintf(key, sizeof key, "%s\\Description", group);
  if (ReadText(tree, key, text, sizeof text)) {
    strcpyn(font->faceName, text, sizeof font->faceName);
    any = true;
  }
  // A symbol passes false here, because its size is kept in "\Symbol\Pointsize" and not with its
  // font.
  if (withSize) {
    std::snprintf(key, sizeof key, "%s\\Pointsize", group);
    if (ReadLong(tree, key, &v)) { font->pointSize = static_cast<std::int16_t>(v); any = true; }
  }
  long style = 0, ext = 0;
  std::snprintf(key, sizeof key, "%s\\Style", group);
  bool hasStyle = ReadLong(tree, key, &style);
  std::snprintf(key, sizeof key, "%s\\ExtStyle", group);
  bool hasExt = ReadLong(tree, key, &ext);
  if (hasStyle || hasExt) {
    // ExtStyle is the high byte and Style the low byte of one word: ExtStyle 2 and Style 1 give 2
    // * 256 + 1 = 513. A missing half counts as 0.
    UnpackFontStyleBits(static_cast<std::uint16_t>((ext & 0xFF) * 256 + (style & 0xFF)), font);
    any = true;
  }
  std::snprintf(key, sizeof key, "%s\\Forecolor", group);
  if (ReadLong(tree, key, &v)) { font->foreColor = static_cast<std::uint32_t>(v); any = true; }
  std::snprintf(key, sizeof key, "%s\\Backcolor", group);
  if (ReadLong(tree, key, &v)) { font->backColor = static_cast<std::uint32_t>(v); any = true; }
  bool b = false;
  std::snprintf(key, sizeof key, "%s\\Opaque", group);
  if (ReadBool(tree, key, &b)) { font->opaque = b ? 1 : 0; any = true; }
  return any;
}

int WriteFont(MetadataNode *tree, const char *group, const FontStyle &font, bool withSize) {
  char key[64];
  int ok = 1;
  std::snprintf(key, sizeof key, "%s\\Description", group);
  ok &= WriteText(tree, key, font.faceName);
  if (withSize) {
    std::snprintf(key, sizeof key, "%s\\Pointsize", group);
    ok &= WriteLong(tree, key, font.pointSize);
  }
  // Split the way ReadFont joins it, so 513 is stored as Style 1 and ExtStyle 2.
  std::uint16_t bits = PackFontStyleBits(font);
  std::snprintf(key, sizeof key, "%s\\Style", group);
  ok &= WriteLong(tree, key, bits & 0xFF);
  std::snprintf(key, sizeof key, "%s\\ExtStyle", group);
  ok &= WriteLong(tree, key, (bits >> 8) & 0xFF);
  std::snprintf(key, sizeof key, "%s\\Forecolor", group);
  ok &= WriteLong(tree, key, static_cast<long>(font.foreColor));
  std::snprintf(key, sizeof key, "%s\\Backcolor", group);
  ok &= WriteLong(tree, key, static_cast<long>(font.backColor));
  std::snprintf(key, sizeof key, "%s\\Opaque", group);
  ok &= WriteBool(tree, key, font.opaque != 0);
  return ok;
}

}  // namespace

// With an empty tree or null styles this returns before flags is touched, so the byte keeps what
// the caller put in it. Otherwise it is overwritten, with 0 when no style key was found.
void ReadDefaultStylesMetadata(const MetadataNode *tree, StyleSet *styles, std::uint8_t *flags) {
  if (IsMetadataEmpty(tree) || !styles) return;
  std::uint8_t got = 0;
  if (ReadPen(tree, "\\LinePen", &styles->linePen)) got |= kDefaultLinePen;
  if (ReadPen(tree, "\\Pen", &styles->borderPen)) got |= kDefaultRegionPen;
  long v = 0;
  if (ReadLong(tree, "\\Brush\\Pattern", &v)) {
    styles->brush.pattern = static_cast<std::int32_t>(v);
    got |= kDefaultBrush;
  }
  if (ReadLong(tree, "\\Brush\\Forecolor", &v)) {
    styles->brush.foreColor = static_cast<std::uint32_t>(v);
    got |= kDefaultBrush;
  }
  if (ReadLong(tree, "\\Brush\\Backcolor", &v)) {
    styles->brush.backColor = static_cast<std::uint32_t>(v);
    got |= kDefaultBrush;
  }
  SymbolStyle &sym = styles->symbol;
  if (ReadLong(tree, "\\Symbol\\Type", &v)) {
    sym.kind = static_cast<std::uint8_t>(v);
    got |= kDefaultSymbol;
  }
  if (ReadLong(tree, "\\Symbol\\Pointsize", &v)) {
    sym.pointSize = static_cast<std::int16_t>(v);
    got |= kDefaultSymbol;
  }
  if (ReadLong(tree, "\\Symbol\\Color", &v)) {
    sym.color = static_cast<std::uint32_t>(v);
    got |= kDefaultSymbol;
  }
  if (ReadLong(tree, "\\Symbol\\Code", &v)) {
    sym.code = static_cast<std::int16_t>(v);
    got |= kDefaultSymbol;
  }
  if (ReadFont(tree, "\\Symbol\\Font", &sym.font, false)) got |= kDefaultSymbol;
  char text[64];
  if (ReadText(tree, "\\Symbol\\Font\\Rotation", text, sizeof text)) {
    // The remainder keeps the tenths of a degree between -3600 and 3600, which fits 16 bits:
    // "405.5" becomes 45.5 and is stored as 455, "-45" as -450.
    double degrees = std::fmod(std::strtod(text, nullptr), 360.0);
    sym.rotation = static_cast<std::int16_t>(std::lround(degrees * 10.0));
    got |= kDefaultSymbol;
  }
  if (ReadText(tree, "\\Symbol\\Bitmap\\Name", text, sizeof text)) {
    strcpyn(sym.bitmapName, text, sizeof sym.bitmapName);
    got |= kDefaultSymbol;
  }
  bool b = false;
  if (ReadBool(tree, "\\Symbol\\Bitmap\\OverrideColor", &b)) {
    sym.bitmapFlags = b ? (sym.bitmapFlags | kBitmapOverrideColor) : (sym.bitmapFlags & ~kBitmapOverrideColor);
    got |= kDefaultSymbol;
  }
  if (ReadBool(tree, "\\Symbol\\Bitmap\\Transparent", &b)) {
    // Transparent is the opposite of the show-background bit, so TRUE clears the bit and FALSE
    // sets it. The writer inverts it in the same way.
    sym.bitmapFlags = b ? (sym.bitmapFlags & ~kBitmapShowBackground) : (sym.bitmapFlags | kBitmapShowBackground);
    got |= kDefaultSymbol;
  }
  if (ReadBool(tree, "\\Symbol\\Bitmap\\NativeSize", &b)) {
    sym.bitmapFlags = b ? (sym.bitmapFlags | kBitmapNativeSize) : (sym.bitmapFlags & ~kBitmapNativeSize);
    got |= kDefaultSymbol;
  }
  if (ReadFont(tree, "\\Font", &styles->font, true)) got |= kDefaultFont;
  if (flags) *flags = got;
}

// A group without its bit in flags keeps whatever the tree already holds. A failed key does not
// stop the others, so a result of 0 can leave the tree partly updated.
int WriteDefaultStylesMetadata(MetadataNode *tree, const StyleSet *styles, std::uint8_t flags) {
  if (!tree || !styles) return 0;
  // This has to come before the first style key: a tree with entries but no "\IsReadOnly" counts
  // as read-only, and after one write it would no longer be empty. SetMetadataValueChecked refuses
  // this key, hence the plain setter.
  if (IsMetadataEmpty(tree) && !SetMetadataKeyPath(tree, "\\IsReadOnly", "FALSE")) return 0;
  int ok = 1;
  if (flags & kDefaultSymbol) {
    const SymbolStyle &sym = styles->symbol;
    ok &= WriteLong(tree, "\\Symbol\\Type", sym.kind);
    ok &= WriteLong(tree, "\\Symbol\\Pointsize", sym.pointSize);
    ok &= WriteLong(tree, "\\Symbol\\Color", static_cast<long>(sym.color));
    // Code, font and bitmap keys depend on the symbol's kind. Keys left in the tree by an earlier
    // kind are not removed.
    if (sym.kind == kSymbolVector || sym.kind == kSymbolFont)
      ok &= WriteLong(tree, "\\Symbol\\Code", sym.code);
    if (sym.kind == kSymbolFont) {
      ok &= WriteFont(tree, "\\Symbol\\Font", sym.font, false);
      char text[32];
      // Tenths back to degrees: 455 gives "45.5" and 900 gives "90".
      std::snprintf(text, sizeof text, "%g", sym.rotation / 10.0);
      ok &= WriteText(tree, "\\Symbol\\Font\\Rotation", text);
    } else if (sym.kind == kSymbolBitmap) {
      ok &= WriteText(tree, "\\Symbol\\Bitmap\\Name", sym.bitmapName);
      ok &= WriteBool(tree, "\\Symbol\\Bitmap\\OverrideColor", (sym.bitmapFlags & kBitmapOverrideColor) != 0);
      ok &= WriteBool(tree, "\\Symbol\\Bitmap\\Transparent", (sym.bitmapFlags & kBitmapShowBackground) == 0);
      ok &= WriteBool(tree, "\\Symbol\\Bitmap\\NativeSize", (sym.bitmapFlags & kBitmapNativeSize) != 0);
    }
  }
  if (flags & kDefaultLinePen) ok &= WritePen(tree, "\\LinePen", styles->linePen);
  if (flags & kDefaultRegionPen) ok &= WritePen(tree, "\\Pen", styles->borderPen);
  if (flags & kDefaultBrush) {
    ok &= WriteLong(tree, "\\Brush\\Pattern", styles->brush.pattern);
    ok &= WriteLong(tree, "\\Brush\\Forecolor", static_cast<long>(styles->brush.foreColor));
    ok &= WriteLong(tree, "\\Brush\\Backcolor", static_cast<long>(styles->brush.backColor));
  }
  if (flags & kDefaultFont) ok &= WriteFont(tree, "\\Font", styles->font, true);
  return ok;
}

int WriteMetadataCoordSys(MetadataNode *tree, const CoordSys *cs) {
  if (!tree || !cs) return 0;
  const TableEngineHooks &h = GetTableEngineHooks();
  char text[300];
  // Converting before the tree is touched keeps an empty tree empty when the conversion fails.
  if (!h.coordSysToText(cs, text, sizeof text)) return 0;
  if (IsMetadataEmpty(tree) && !SetMetadataKeyPath(tree, "\\IsReadOnly", "FALSE")) return 0;
  // The text can have up to 299 bytes, of which SetMetadataKeyPath would keep at most 239; the
  // checked setter splits it into chunks instead.
  return SetMetadataValueChecked(tree, kClauseKey, text);
}

// An absent key, an empty value and the word FALSE all give 0 and leave cs untouched.
int ReadMetadataCoordSys(const MetadataNode *tree, CoordSys *cs) {
  if (IsMetadataEmpty(tree) || !cs) return 0;
  char text[kMetadataNameSize * 4];
  if (GetMetadataValue(tree, kClauseKey, text, sizeof text) <= 0) return 0;
  if (StringsEqualNoCase(text, "FALSE")) return 0;
  return GetTableEngineHooks().coordSysFromText(text, cs);
}

}  // namespace cv
