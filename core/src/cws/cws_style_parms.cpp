// Style records turned into the values a CWS document records.
#include "cws/cws_style_parms.h"

#include "cws/cws_document.h"
#include "render/style_entries.h"
#include "render/symbols.h"

namespace cv {

// Turns pen, brush, symbol and font style records into plain value structs, then sets those values
// as attributes of an XML element. The work runs in pairs: a Make function reads the style record,
// and the Write function for the same struct stores it. The Make functions cut colours taken from
// the records to their low 24 bits and turn flag words into bools. For a point symbol, the kind
// answered by ConvertLegacySymbolForCws tells which of the three symbol pairs fits the copy.
CwsPen MakeCwsPen(const PenStyle &pen) {
  CwsPen p;
  // Width codes below 10 are pixels; from 10 on they are tenths of a point above 10.
  p.pixels = pen.lineWidth < 10;
  // Code 3 gives 3 pixels, code 10 gives 0 points and code 25 gives (25 - 10) / 10.0 = 1.5 points.
  // The divisor is a double so that the fraction survives.
  p.width = p.pixels ? pen.lineWidth : (pen.lineWidth - 10) / 10.0;
  p.pattern = pen.pattern;
  p.colour = pen.color & 0xFFFFFF;
  return p;
}

CwsBrush MakeCwsBrush(const BrushStyle &brush) {
  CwsBrush b;
  b.pattern = brush.pattern;
  b.fore = brush.foreColor & 0xFFFFFF;
  b.back = brush.backColor & 0xFFFFFF;
  b.transparent = brush.transparent != 0;
  return b;
}

CwsVectorSymbol MakeCwsVectorSymbol(const SymbolStyle &symbol) {
  return CwsVectorSymbol{symbol.code, symbol.color & 0xFFFFFF, static_cast<double>(symbol.pointSize)};
}

CwsFontSymbol MakeCwsFontSymbol(const SymbolStyle &symbol) {
  CwsFontSymbol s;
  s.face = symbol.font.faceName;
  s.code = symbol.code;
  s.colour = symbol.color & 0xFFFFFF;
  s.size = symbol.pointSize;
  s.bold = (symbol.font.style & kFontBold) != 0;
  // For a symbol, halo comes from the border bit of the font style, and the font's halo field
  // feeds outline below. MakeCwsFont differs: its halo comes from that field.
  s.halo = (symbol.font.style & kFontBorder) != 0;
  s.shadow = (symbol.font.style & kFontShadow) != 0;
  // The symbol's separate outline is drawn white.
  s.outline = symbol.font.halo != 0;
  s.outlineColour = s.outline ? 0xFFFFFF : 0;
  s.rotation = symbol.rotation;
  return s;
}

CwsBitmapSymbol MakeCwsBitmapSymbol(const SymbolStyle &symbol) {
  CwsBitmapSymbol s;
  s.file = symbol.bitmapName;
  s.colour = symbol.color & 0xFFFFFF;
  s.size = symbol.pointSize;
  s.showBackground = (symbol.bitmapFlags & kBitmapShowBackground) != 0;
  s.applyColour = (symbol.bitmapFlags & kBitmapOverrideColor) != 0;
  s.actualSize = (symbol.bitmapFlags & kBitmapNativeSize) != 0;
  return s;
}

CwsFont MakeCwsFont(const FontStyle &font) {
  CwsFont f;
  f.face = font.faceName;
  f.size = font.pointSize;
  f.fore = font.foreColor & 0xFFFFFF;
  f.back = font.backColor & 0xFFFFFF;
  f.bold = (font.style & kFontBold) != 0;
  f.italic = (font.style & kFontItalic) != 0;
  f.background = font.opaque != 0;
  f.halo = font.halo != 0;
  f.allCaps = font.allCaps != 0;
  f.underline = (font.style & kFontUnderline) != 0;
  f.strikeout = (font.style & kFontStrikeout) != 0;
  f.shadow = (font.style & kFontShadow) != 0;
  f.expanded = font.expanded != 0;
  return f;
}

int ConvertLegacySymbolForCws(const SymbolStyle &symbol, SymbolStyle *copy) {
  *copy = symbol;
  // Font and bitmap symbols need no conversion, so the plain copy and its kind are the answer.
  if (symbol.kind != kSymbolVector) return symbol.kind;
  if (IsInvisibleSymbolStyle(&symbol) || CheckSymbolFont()) {
    // The conversion fills a record of its own, so when it fails the plain copy stands and the
    // answer stays kSymbolVector. Callers must go by the returned kind and not count on a font
    // symbol.
    SymbolStyle font{};
    if (LegacySymbolToFontSymbol(&symbol, &font)) *copy = font;
  }
  return copy->kind;
}

void WriteCwsPen(XmlElement *e, const CwsPen &pen) {
  // The number has no unit without the pixels flag written below: 1.5 with the flag off is points,
  // 3 with it on is pixels.
  SetCwsNumber(e, "width", pen.width);
  SetCwsInt(e, "pattern", pen.pattern);
  SetCwsInt(e, "colour", pen.colour);
  SetCwsFlag(e, "pixels", pen.pixels);
}

void WriteCwsBrush(XmlElement *e, const CwsBrush &brush) {
  SetCwsInt(e, "pattern", brush.pattern);
  SetCwsInt(e, "fore", brush.fore);
  SetCwsInt(e, "back", brush.back);
  SetCwsFlag(e, "transparent", brush.transparent);
}

void WriteCwsVectorSymbol(XmlElement *e, const CwsVectorSymbol &symbol) {
  SetCwsText(e, "kind", "vector");
  SetCwsInt(e, "shape", symbol.shape);
  SetCwsInt(e, "colour", symbol.colour);
  SetCwsNumber(e, "size", symbol.size);
}

void WriteCwsFontSymbol(XmlElement *e, const CwsFontSymbol &symbol) {
  SetCwsText(e, "kind", "font");
  SetCwsText(e, "face", symbol.face.c_str());
  SetCwsInt(e, "code", symbol.code);
  SetCwsInt(e, "colour", symbol.colour);
  SetCwsNumber(e, "size", symbol.size);
  SetCwsFlag(e, "bold", symbol.bold);
  SetCwsFlag(e, "halo", symbol.halo);
  SetCwsFlag(e, "outline", symbol.outline);
  SetCwsInt(e, "outlineColour", symbol.outlineColour);
  SetCwsFlag(e, "shadow", symbol.shadow);
  // The struct holds tenths of a degree but the attribute is in degrees: 455 is written as 45.5.
  SetCwsNumber(e, "rotation", symbol.rotation / 10.0);
}

void WriteCwsBitmapSymbol(XmlElement *e, const CwsBitmapSymbol &symbol) {
  SetCwsText(e, "kind", "bitmap");
  SetCwsText(e, "file", symbol.file.c_str());
  SetCwsInt(e, "colour", symbol.colour);
  SetCwsNumber(e, "size", symbol.size);
  SetCwsFlag(e, "showBackground", symbol.showBackground);
  SetCwsFlag(e, "applyColour", symbol.applyColour);
  SetCwsFlag(e, "actualSize", symbol.actualSize);
}

void WriteCwsFont(XmlElement *e, const CwsFont &font) {
  SetCwsText(e, "face", font.face.c_str());
  SetCwsInt(e, "size", font.size);
  SetCwsInt(e, "fore", font.fore);
  SetCwsInt(e, "back", font.back);
  SetCwsFlag(e, "italic", font.italic);
  SetCwsFlag(e, "bold", font.bold);
  SetCwsFlag(e, "background", font.background);
  SetCwsFlag(e, "halo", font.halo);
  SetCwsFlag(e, "allCaps", font.allCaps);
  SetCwsFlag(e, "underline", font.underline);
  SetCwsFlag(e, "strikeout", font.strikeout);
  SetCwsFlag(e, "shadow", font.shadow);
  SetCwsFlag(e, "expanded", font.expanded);
}

}  // namespace cv
