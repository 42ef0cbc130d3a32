/*
 * Converts between the written form of an annotation value, an AnnotationElement and a text
 * object. Parsing peels the nested calls from the outside in and keeps the first element; building
 * an object then settles text, location, font and size in that order, lays out an unturned box in
 * the layer's units, moves it to the integer grid and turns it last. The way back undoes those
 * steps, so both directions must agree on the 1.2 height factor, the base scale and the alignment
 * codes. Malformed values go through Damaged, which posts the message and gives the caller its
 * failure result.
 */
#include "servers/oracle/annotation_text_object.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "foundation/charset.h"
#include "coordsys/coordsys.h"
#include "foundation/error_stack.h"
#include "render/fonts.h"
#include "foundation/message_ids.h"
#include "platform/graphics/text.h"
#include "render/style_clause.h"
#include "objects/text_box_rotation.h"
#include "foundation/units.h"

namespace cv {

namespace {
namespace annotation_text_object {

constexpr double kPi = 3.14159265358979323846;
// Metres a degree of latitude: how a height in points becomes degrees on a longitude/
// latitude layer.
constexpr double kMetresPerDegree = 111319.49079327357;
// Used when neither the layer nor the element gives an alignment: row 3 of the table below, which
// puts the text above and to the right of a point.
constexpr int kDefaultAlignment = 3;

// The row number is the alignment code stored in a text object, each row being (vertical,
// horizontal). The rows must keep the order of kAlignments in oracle_annotation.cpp, which turns
// the words written here back into codes.
const char *const kAlignmentWords[9][2] = {{"center", "center"}, {"top", "end"},      {"top", "center"},
                                           {"top", "start"},     {"center", "end"},   {"center", "start"},
                                           {"bottom", "end"},    {"bottom", "center"}, {"bottom", "start"}};

// The result is false on every call, so a bool function can return it directly and an int function
// writes "return Damaged(...), 0".
bool Damaged(const char *why) {
  PostError(2, kMsgAnnotationDamaged, why, nullptr);
  return false;
}

// Works byte by byte and keeps the length, so that offsets found in the upper-case copy also hold
// in the original; CallArguments relies on this. The cast matters because toupper is undefined for
// negative char values.
std::string Upper(std::string s) {
  for (char &ch : s) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  return s;
}

std::string Trim(const std::string &s) {
  std::size_t b = 0, e = s.size();
  while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
  while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
  return s.substr(b, e - b);
}

// The text inside the brackets that follow the word `word` at `at` (letter case and an
// "MDSYS." prefix aside): false when the text there is not that call.
bool CallArguments(const std::string &text, const char *word, std::string *inside) {
  std::string t = Trim(text);
  std::string up = Upper(t);
  if (up.rfind("MDSYS.", 0) == 0) {
    t = t.substr(6);
    up = up.substr(6);
  }
  const std::size_t n = std::strlen(word);
  // A match on the leading characters is not enough: ST_ANNOT_TEXTELEMENT also begins
  // ST_ANNOT_TEXTELEMENT_ARRAY. There the remainder starts with "_ARRAY", so the test for an
  // opening bracket turns it down.
  if (up.compare(0, n, word) != 0) return false;
  std::string rest = Trim(t.substr(n));
  if (rest.size() < 2 || rest.front() != '(' || rest.back() != ')') return false;
  *inside = rest.substr(1, rest.size() - 2);
  return true;
}

// The comma-separated arguments of a call: brackets and quoted literals kept whole.
bool Arguments(const std::string &inside, std::vector<std::string> *out) {
  // Splits at commas that lie outside brackets and quotes: 'a,b', F(1,2), NULL gives three
  // arguments. Empty input gives one empty argument, not none, which is how ParseAnnotationText
  // recognizes an array without elements.
  out->clear();
  int depth = 0;
  bool quoted = false;
  std::string cur;
  for (std::size_t i = 0; i < inside.size(); ++i) {
    const char ch = inside[i];
    if (quoted) {
      cur += ch;
      if (ch == '\'') {
        // A doubled quote is copied whole and the literal goes on; both quotes stay in the
        // argument for Literal to undouble.
        if (i + 1 < inside.size() && inside[i + 1] == '\'') cur += inside[++i];
        else quoted = false;
      }
      continue;
    }
    if (ch == '\'') quoted = true;
    else if (ch == '(') ++depth;
    else if (ch == ')' && --depth < 0) return false;
    if (ch == ',' && depth == 0) {
      out->push_back(Trim(cur));
      cur.clear();
    } else {
      cur += ch;
    }
  }
  // An unclosed quote or bracket makes the whole list invalid, since the last comma found may then
  // have been in the wrong place.
  if (quoted || depth != 0) return false;
  out->push_back(Trim(cur));
  return true;
}

// A literal ('...' with doubled quotes) or NULL.
bool Literal(const std::string &arg, std::string *out, bool *present) {
  if (Upper(arg) == "NULL") {
    *present = false;
    out->clear();
    return true;
  }
  if (arg.size() < 2 || arg.front() != '\'' || arg.back() != '\'') return false;
  out->clear();
  // Runs between the outer quotes: 'it''s' yields it's, and '' yields an empty text that still
  // counts as present, unlike NULL.
  for (std::size_t i = 1; i + 1 < arg.size(); ++i) {
    *out += arg[i];
    if (arg[i] == '\'') ++i;  // the second quote of a doubled one
  }
  *present = true;
  return true;
}

// The inverse of Literal: each quote inside the text is doubled.
std::string QuoteLiteral(const std::string &text) {
  std::string out = "'";
  for (char ch : text) {
    out += ch;
    if (ch == '\'') out += '\'';
  }
  return out + "'";
}

bool IsLongLat(const CoordSys *cs) { return cs && CoordSysUnits(cs) == kUnitDegree; }

// A height in points as a length in the layer's units.
double PointsToUnits(double points, const CoordSys *cs) {
  // Goes through metres, the common step for both kinds of layer. At 72 points to the inch, 120000
  // points are 42.33 m, or about 0.00038 degrees on a longitude/latitude layer.
  double metres = 0;
  ConvertUnits(&metres, kUnitMeter, points, kUnitPoint);
  if (IsLongLat(cs)) return metres / kMetresPerDegree;
  double out = 0;
  ConvertUnits(&out, CoordSysUnits(cs), metres, kUnitMeter);
  return out;
}

// The width of the text at height h: its extent in the font over the font's full height,
// measured by our text layer.
double MeasuredWidth(const FontStyle &font, const std::string &text, double h) {
  // Nothing is drawn on this target; it exists to have a font selected and measured, so its size
  // is of no account. Without it the width is 0.
  FwObject device = CreateImageDrawTarget(8, 8);
  if (!device) return 0;
  FontStyle sized = font;
  sized.pointSize = 72;  // large enough that whole pixels do not matter
  SelectFontStyleUnscaled(device, &sized);
  const std::string utf8 = SystemToUtf8(text.c_str());
  int width = 0, height = 0, leading = 0, ascent = 0, descent = 0;
  GetWinTextExtent(device, utf8.c_str(), static_cast<int>(utf8.size()), &width, &height);
  GetWinFontMetrics(device, &leading, &ascent, &descent);
  DestroyDrawTarget(device);
  const int full = leading + ascent + descent;
  // Only the ratio of width to full height counts, so the measuring size cancels out: 360 wide and
  // 90 high at h = 2 gives 8.
  return full > 0 ? h * width / full : 0;
}

// Four bits can hold 0 to 15 while the tables have rows 0 to 8, so cap the result before using it
// as an index.
int AlignmentOf(const ObjectRecord *o) { return static_cast<int>((o->u.text.textFlags >> 9) & 0xF); }

}  // namespace annotation_text_object
}  // namespace

using namespace annotation_text_object;

// A false result has two meanings: with *isNull set there is no element and no message was posted,
// otherwise the value is damaged. Elements after the first are split off but not looked into.
bool ParseAnnotationText(const std::string &text, AnnotationElement *first, bool *isNull) {
  *first = AnnotationElement();
  if (isNull) *isNull = false;
  if (Upper(Trim(text)) == "NULL") {
    if (isNull) *isNull = true;
    return false;
  }
  std::string list, elements, element;
  std::vector<std::string> items, args;
  if (!CallArguments(text, "ST_ANNOTATION_TEXT", &list) || !CallArguments(list, "ST_ANNOT_TEXTELEMENT_ARRAY", &elements) ||
      !Arguments(elements, &items))
    return Damaged("not an ST_ANNOTATION_TEXT value");
  if (items.size() == 1 && items[0].empty()) {
    if (isNull) *isNull = true;
    return false;
  }
  if (!CallArguments(items[0], "ST_ANNOT_TEXTELEMENT", &element) || !Arguments(element, &args) || args.size() != 4)
    return Damaged("an element that is not a text, a location, a leader and attributes");
  if (!Literal(args[0], &first->text, &first->hasText) || !Literal(args[3], &first->attributes, &first->hasAttributes))
    return Damaged("a text or attributes that are not a literal");
  // Measured after the doubled quotes are undone, so it is the stored length in bytes that counts.
  if (first->text.size() > kAnnotationTextLimit || first->attributes.size() > kAnnotationTextLimit)
    return Damaged("a text longer than an element holds");
  bool locationNull = false;
  if (!ParseSdoGeometryText(args[1], &first->location, &locationNull))
    return Damaged(locationNull ? "an element without a location" : "a location that is not a geometry");
  bool leaderNull = false;
  // The leader may be NULL, so a failed parse is an error only when leaderNull stays false; the
  // location above has no such exception.
  first->hasLeader = ParseSdoGeometryText(args[2], &first->leader, &leaderNull);
  if (!first->hasLeader && !leaderNull) return Damaged("a leader that is not a geometry");
  return true;
}

std::string FormatAnnotationText(const AnnotationElement &e) {
  return "ST_ANNOTATION_TEXT(ST_ANNOT_TEXTELEMENT_ARRAY(ST_ANNOT_TEXTELEMENT(" +
         (e.hasText ? QuoteLiteral(e.text) : std::string("NULL")) + ", " + FormatSdoGeometryText(e.location) + ", " +
         (e.hasLeader ? FormatSdoGeometryText(e.leader) : std::string("NULL")) + ", " +
         (e.hasAttributes ? QuoteLiteral(e.attributes) : std::string("NULL")) + ")))";
}

int MakeAnnotationTextObject(const AnnotationMetadata &metadata, const AnnotationElement &element, const CoordSys *cs,
                             ObjectHandle *out) {
  *out = nullptr;
  // The layer's default serves for a NULL text alone, and is taken as it stands. An element whose
  // text is present but empty is refused below.
  const std::string &text = element.hasText ? element.text : metadata.textExpression;
  if (text.empty()) return Damaged("an element without a text"), 0;
  if (text.size() > kAnnotationTextLimit) return Damaged("a text longer than an element holds"), 0;
  // The location: a point (SDO_POINT or the first ordinates) or the first two points of a line.
  const SdoValue &loc = element.location;
  // The last three digits of the type give the kind and the thousands the dimensions: 2001 is a
  // point, 3002 a line with three ordinates a point.
  const int kind = loc.gtype % 1000;
  DblPoint p{0, 0}, q{0, 0};
  if (kind == 1) {
    if (loc.ordinates.size() >= 2) p = DblPoint{loc.ordinates[0], loc.ordinates[1]};
    else if (loc.hasPoint) p = DblPoint{loc.pointX, loc.pointY};
    else return Damaged("a point location without coordinates"), 0;
  } else if (kind == 2) {
    // The second point starts d ordinates after the first: for 3002 its x and y are ordinates 3
    // and 4, so at least five are needed.
    const int d = loc.gtype >= 1000 ? std::max(2, loc.gtype / 1000) : 2;
    if (loc.ordinates.size() < static_cast<std::size_t>(d + 2)) return Damaged("a line location of one point"), 0;
    p = DblPoint{loc.ordinates[0], loc.ordinates[1]};
    q = DblPoint{loc.ordinates[static_cast<std::size_t>(d)], loc.ordinates[static_cast<std::size_t>(d) + 1]};
  } else {
    return Damaged("a location that is neither a point nor a line"), 0;
  }
  if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(q.x) || !std::isfinite(q.y))
    return Damaged("a location that is not a number"), 0;
  // The font: the system's, then the layer's attributes, then the element's own.
  FontStyle font = CurrentStyles().font;
  int alignment = kDefaultAlignment;
  TextAttributes layer, own;
  // Each text overrides just those settings for which it holds a usable value; the rest stay as
  // the step before left them.
  ParseTextAttributes(metadata.textAttributes, &layer);
  ApplyTextAttributes(layer, &font, &alignment, nullptr);
  if (element.hasAttributes) {
    ParseTextAttributes(element.attributes, &own);
    ApplyTextAttributes(own, &font, &alignment, nullptr);
  }
  const double scale = std::max<std::int32_t>(1, metadata.baseScale);
  // A 10 point font at a base scale of 1000 gives 12000 points, about 4.23 m.
  // TextObjectToAnnotationElement divides by the same factors to find the point size again.
  const double h = PointsToUnits(scale * 1.2 * font.pointSize, cs);
  const double w = MeasuredWidth(font, text, h);
  DblRect box{0, 0, 0, 0};
  int angle = 0;
  if (kind == 1) {
    const DblPoint at = OffsetTextAnchor(alignment, p, w, h);
    box = DblRect{at.x - w / 2, at.y - h / 2, at.x + w / 2, at.y + h / 2};
  } else {
    angle = AnnotationAngleTenths(p, q, IsLongLat(cs));
    // The angle is in tenths of a degree, hence 1800 for half a turn. The box is still unturned
    // here.
    box = ComputeTextBox(alignment, w, h, angle * kPi / 1800, p, q);
  }
  ObjectRecord *r = nullptr;
  if (!NewObject(out, &r, kObjText, 0)) return 0;
  r->u.text.font = font;
  r->pen = PenStyle{1, 2, 0, 0};
  if (!SetTextObjectString(r, text.c_str())) {
    FreeObject(out);
    return 0;
  }
  // Clears the low 13 bits, the alignment's bits 9 to 12 among them, before setting the code: 3
  // becomes 0x600. AlignmentOf reads it with the same shift.
  r->u.text.textFlags = (r->u.text.textFlags & ~0x1FFFu) | (static_cast<std::uint32_t>(alignment) << 9);
  CoordsToIntRect(&box, &r->u.text.textBox, cs);
  NormalizeIntRect(&r->u.text.textBox);
  // Must be taken before the turn, which replaces textBox by the bounds of the turned text. The
  // way back needs this height together with the angle to recover the unturned box.
  r->u.text.textHeight = r->u.text.textBox.y2 - r->u.text.textBox.y1;
  r->u.text.angle = static_cast<std::int16_t>(angle);
  // Turned as the text is drawn: counter-clockwise as seen, in the units of the system,
  // whichever way and at whatever scales the grid runs its axes.
  RotateTextBoundsAsSeen(&r->u.text.textBox, angle, cs);
  r->mbr = r->u.text.textBox;
  // The label's end rests at the centre of the text unless a usable leader moves it below.
  IntRectCenterSafe(&r->mbr, &r->u.text.labelEnd);
  // The leader's last point is the end of the text's label line.
  if (element.hasLeader) {
    const SdoValue &leader = element.leader;
    if (leader.gtype % 1000 == 2 && leader.ordinates.size() >= 2 &&
        std::isfinite(leader.ordinates[leader.ordinates.size() - 2]) && std::isfinite(leader.ordinates.back())) {
      const DblPoint end{leader.ordinates[leader.ordinates.size() - 2], leader.ordinates.back()};
      CoordsToIntPoints(&end, &r->u.text.labelEnd, cs, 1);
      r->u.text.textFlags = (r->u.text.textFlags & ~kTextLabelLineMask) | (1u << 5);
      // The bounds were set from the text alone, so they are widened to take in the label's end.
      const IntRect point{r->u.text.labelEnd.x, r->u.text.labelEnd.y, r->u.text.labelEnd.x, r->u.text.labelEnd.y};
      UnionIntRect(&r->mbr, &point);
    } else {
      // A leader that is no line, or whose end is not finite, costs the text its label line but
      // does not fail the conversion.
      r->u.text.textFlags &= ~kTextLabelLineMask;
    }
  }
  return 1;
}

int TextObjectToAnnotationElement(const ObjectRecord *o, const AnnotationMetadata &metadata, const CoordSys *cs,
                                  AnnotationElement *out) {
  *out = AnnotationElement();
  if (!o || o->type != kObjText) {
    return Damaged("an object that is not a text"), 0;
  }
  const char *text = GetTextObjectString(o);
  out->hasText = true;
  out->text = text ? text : "";
  // The unturned box, and the line along the text that gives it back at its alignment.
  const IntRect unturned = UnrotatedTextBoxAsSeen(o->u.text.textBox, o->u.text.textHeight, o->u.text.angle, cs);
  DblRect box{0, 0, 0, 0};
  IntRectToCoords(&unturned, &box, cs);
  // In the units as seen, whichever way the grid runs.
  box = DblRect{std::min(box.x1, box.x2), std::min(box.y1, box.y2), std::max(box.x1, box.x2), std::max(box.y1, box.y2)};
  const double w = box.x2 - box.x1, h = box.y2 - box.y1;
  const double a = o->u.text.angle * kPi / 1800;
  const DblPoint u{std::cos(a), std::sin(a)}, n{-std::sin(a), std::cos(a)};
  const int code = std::min(AlignmentOf(o), 8);
  // The distance from the text's upper edge to the location line: all of h for the top codes, half
  // for the centre ones, 0 for the bottom ones. It reverses the offsets along n in ComputeTextBox.
  const double down = code == 1 || code == 2 || code == 3 ? h : code == 0 || code == 4 || code == 5 ? h / 2 : 0;
  const DblPoint k{box.x1, box.y2};
  const DblPoint p{k.x - down * n.x, k.y - down * n.y};
  // The line is exactly as long as the text, so starting at p, centring on the middle and ending
  // at q all lead ComputeTextBox to the same corner.
  const DblPoint q{p.x + w * u.x, p.y + w * u.y};
  out->location.gtype = 2002;
  // One element from ordinate 1, a line (2) of straight segments (1).
  out->location.elements = {1, 2, 1};
  out->location.ordinates = {p.x, p.y, q.x, q.y};
  if (o->u.text.textFlags & kTextLabelLineMask) {
    DblPoint end{0, 0};
    IntPointsToCoords(&o->u.text.labelEnd, &end, cs, 1);
    const DblPoint centre{(p.x + q.x) / 2, (p.y + q.y) / 2};
    out->hasLeader = true;
    out->leader.gtype = 2002;
    out->leader.elements = {1, 2, 1};
    out->leader.ordinates = {centre.x, centre.y, end.x, end.y};
  }
  // The point size that makes the text's height at the layer's base scale.
  const double scale = std::max<std::int32_t>(1, metadata.baseScale);
  const double onePoint = PointsToUnits(scale * 1.2, cs);
  // The height over that of a one point font: 4.23 m over 0.423 m at scale 1000 gives 10.
  const long size = onePoint > 0 ? std::lround(h / onePoint) : o->u.text.font.pointSize;
  const FontStyle &font = o->u.text.font;
  char attributes[512];
  // The keys and words are those ParseTextAttributes and ApplyTextAttributes accept. The colour
  // has no blanks, so it remains one token, and a result too long for the buffer is cut.
  std::snprintf(attributes, sizeof attributes,
                "fontfamily=\"%s\" fontsize=\"%ld\" fill=\"rgb(%u,%u,%u)\" horizontalalignment=\"%s\" "
                "verticalalignment=\"%s\"",
                font.faceName, size, (font.foreColor >> 16) & 0xFF, (font.foreColor >> 8) & 0xFF, font.foreColor & 0xFF,
                kAlignmentWords[code][1], kAlignmentWords[code][0]);
  out->hasAttributes = true;
  out->attributes = attributes;
  return 1;
}

}  // namespace cv
