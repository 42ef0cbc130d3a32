// The styles a feature read through the vector-source layer carries: its style text in
// GDAL/OGR's form (tools such as PEN(c:#ff0000,w:2px), BRUSH(fc:..,bc:..,id:".."),
// SYMBOL(id:"..",c:..,s:12pt,a:..) and LABEL(t:"..",f:"..",s:..,a:..,c:..,p:..), joined
// by ";") read into our five styles, and the label a text feature carries. Ids of the
// form "mapinfo-pen-N", "mapinfo-brush-N", "mapinfo-sym-N" and "font-sym-N" (written by
// drivers of our own table format) give the pattern or symbol code itself; the generic
// "ogr-pen-N", "ogr-brush-N" and "ogr-sym-N" ids are mapped to their nearest look.
#pragma once

#include <cstdint>
#include <string>

#include "render/style_records.h"

namespace cv {

// The text of a LABEL tool: what a point feature that stands for a text says.
struct FeatureLabel {
  bool present = false;
  std::string text;       // UTF-8, as the style text has it
  double angle = 0;       // degrees, counter-clockwise
  double height = 0;      // in the data's ground units when groundUnits, else points
  bool groundUnits = false;
  int anchor = 1;         // 1..12 as the style text numbers them (1: left baseline)
};

// Reads the style text into *styles (the tools it has replace the parts they describe;
// the rest stay as given) and, when label is given, the LABEL tool into it. True when at
// least one tool was understood. A text that is no style text changes nothing.
bool ApplyFeatureStyleText(const char *styleText, StyleSet *styles, FeatureLabel *label = nullptr);

// "#RRGGBB" or "#RRGGBBAA" as 0xRRGGBB; false for anything else.
bool ParseStyleColor(const char *text, std::uint32_t *color);

}  // namespace cv
