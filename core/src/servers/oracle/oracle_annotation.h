// Oracle annotation text: a layer's annotation metadata, and the attribute texts of its
// elements (fontfamily="Arial" fill="rgb(255,0,0)" ...) read into a font and an
// alignment. Values are read whole, whatever their length; a value the font cannot hold
// (a face name longer than its field) is refused and named, never cut.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "rect.h"
#include "render/style_records.h"

namespace cv {

struct DbmsConnection;

struct AnnotationMetadata {
  std::int32_t baseScale = 1;
  std::string textExpression;
  std::string textAttributes;
};
// The layer's row of ALL_ANNOTATION_TEXT_METADATA; false when there is none.
bool ReadAnnotationMetadata(DbmsConnection *c, const std::string &owner, const std::string &table,
                            const std::string &column, AnnotationMetadata *out);

// The keys in their order: fontfamily, fontsize, fontweight, fontstyle, fill,
// horizontalalignment, verticalalignment.
constexpr int kTextAttributeKeys = 7;
struct TextAttributes {
  std::string values[kTextAttributeKeys];
  bool found[kTextAttributeKeys] = {};
};
// Reads the keys of an attribute text (later keys of the same name win).
void ParseTextAttributes(const std::string &text, TextAttributes *out);
// Applies the found keys: face name, point size, fore colour, and the alignment code
// (0..8) when both alignments were found and form a known pair. Keys whose values cannot
// be taken whole are listed in *refused. The number of keys applied.
int ApplyTextAttributes(const TextAttributes &attributes, FontStyle *font, int *alignment,
                        std::vector<std::string> *refused);
// A colour value: a name of the named colours, a hexadecimal RRGGBB (with or without a
// leading #) or rgb(r, g, b). False when it is none of these.
bool AnnotationColour(const std::string &value, std::uint32_t *rgb);

// ---- Placement ----------------------------------------------------------------------------------
// Alignment codes 0..8 (vertical, horizontal): 0 centre/centre, 1 top/end, 2 top/centre,
// 3 top/start, 4 centre/end, 5 centre/start, 6 bottom/end, 7 bottom/centre, 8 bottom/start.
// The text's anchor moved from a point location by the code (text w wide and h high).
DblPoint OffsetTextAnchor(int code, DblPoint p, double w, double h);
// The unrotated box of a text placed along the line from p to q at angle a (radians):
// begun at p (codes 1, 4, 6), ended at q (3, 5, 8) or centred on the midpoint (0, 2, 7).
DblRect ComputeTextBox(int code, double w, double h, double a, DblPoint p, DblPoint q);
// The angle of a text along the line from p to q in tenths of degrees, 0..3599; on a
// longitude/latitude system the x difference shrinks with the mean latitude.
int AnnotationAngleTenths(DblPoint p, DblPoint q, bool longLat);

}  // namespace cv
