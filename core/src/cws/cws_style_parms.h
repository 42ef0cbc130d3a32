// Styles as the plain values a CWS document records: pens, brushes, the three kinds of
// point symbol and fonts, taken from the style records.
#pragma once

#include <cstdint>
#include <string>

#include "render/style_records.h"

namespace cv {

struct XmlElement;

struct CwsPen {
  double width = 1;          // pixels with the pixel flag, else points
  int pattern = 2;
  std::uint32_t colour = 0;
  bool pixels = true;
};
struct CwsBrush {
  int pattern = 2;
  std::uint32_t fore = 0, back = 0;
  bool transparent = false;
};
struct CwsVectorSymbol {
  int shape = 0;
  std::uint32_t colour = 0;
  double size = 0;
};
struct CwsFontSymbol {
  std::string face;
  int code = 0;
  std::uint32_t colour = 0;
  double size = 0;
  bool bold = false, halo = false, outline = false;
  std::uint32_t outlineColour = 0;
  bool shadow = false;
  int rotation = 0;          // tenths of degrees
};
struct CwsBitmapSymbol {
  std::string file;
  std::uint32_t colour = 0;
  double size = 0;
  bool showBackground = false, applyColour = false, actualSize = false;
};
struct CwsFont {
  std::string face;
  int size = 0;
  std::uint32_t fore = 0, back = 0;
  bool bold = false, italic = false, background = false;   // style values 1, 2 and the box
  bool shadow = false, halo = false, underline = false, strikeout = false, allCaps = false,
       expanded = false;
};

CwsPen MakeCwsPen(const PenStyle &pen);
CwsBrush MakeCwsBrush(const BrushStyle &brush);
CwsVectorSymbol MakeCwsVectorSymbol(const SymbolStyle &symbol);
CwsFontSymbol MakeCwsFontSymbol(const SymbolStyle &symbol);
CwsBitmapSymbol MakeCwsBitmapSymbol(const SymbolStyle &symbol);
CwsFont MakeCwsFont(const FontStyle &font);

// A copy of the symbol for the document: an old-style symbol becomes a symbol of the
// symbol font (character = code + 1) when it draws nothing or when that font is
// installed. Answers the copy's kind (0 old-style, 1 font, 2 bitmap).
int ConvertLegacySymbolForCws(const SymbolStyle &symbol, SymbolStyle *copy);

// The values as attributes of an element.
void WriteCwsPen(XmlElement *element, const CwsPen &pen);
void WriteCwsBrush(XmlElement *element, const CwsBrush &brush);
void WriteCwsVectorSymbol(XmlElement *element, const CwsVectorSymbol &symbol);
void WriteCwsFontSymbol(XmlElement *element, const CwsFontSymbol &symbol);
void WriteCwsBitmapSymbol(XmlElement *element, const CwsBitmapSymbol &symbol);
void WriteCwsFont(XmlElement *element, const CwsFont &font);

}  // namespace cv
