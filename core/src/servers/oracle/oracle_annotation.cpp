/*
 * Supplies what annotation text needs besides its geometry value: the layer's metadata, the
 * settings held in an attribute text, and the arithmetic that places and turns the text box. An
 * attribute text is cut into tokens, gathered into one slot a key by ParseTextAttributes, then
 * checked and copied to a font and an alignment code by ApplyTextAttributes, with AnnotationColour
 * resolving the fill. That code then chooses the case in OffsetTextAnchor for a point or
 * ComputeTextBox for a line. The functions share constant tables but no changing state.
 */
#include "servers/oracle/oracle_annotation.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "foundation/mbstring.h"
#include "servers/server_layer.h"
#include "servers/oracle/server_query.h"

namespace cv {

namespace {
namespace oracle_annotation {

// The position of a key here is its slot in TextAttributes and its value in the enum below, so the
// two lists must change together.
const char *const kKeys[kTextAttributeKeys] = {"fontfamily", "fontsize", "fontweight", "fontstyle",
                                               "fill", "horizontalalignment", "verticalalignment"};
enum { kFamily, kSize, kWeight, kStyle, kFill, kHorizontal, kVertical };

struct NamedColour {
  const char *name;
  // Serves for matching only; the colour handed out is rgb, even where the two differ: 9370D8
  // gives 9370DB.
  const char *hex;
  std::uint32_t rgb;
};

// The eleven basic names first (so green is 00FF00 and darkgray 404040), then the colour
// keywords of SVG. Two rows carry a hexadecimal text other than their value, as the
// server's own table does.
const NamedColour kColours[] = {
    {"red", "FF0000", 0xFF0000}, {"green", "00FF00", 0x00FF00}, {"blue", "0000FF", 0x0000FF},
    {"cyan", "00FFFF", 0x00FFFF}, {"magenta", "FF00FF", 0xFF00FF}, {"yellow", "FFFF00", 0xFFFF00},
    {"black", "000000", 0x000000}, {"darkgray", "404040", 0x404040}, {"gray", "808080", 0x808080},
    {"lightgray", "C0C0C0", 0xC0C0C0}, {"white", "FFFFFF", 0xFFFFFF},
    {"aliceblue", "F0F8FF", 0xF0F8FF}, {"antiquewhite", "FAEBD7", 0xFAEBD7}, {"aqua", "00FFFF", 0x00FFFF},
    {"aquamarine", "7FFFD4", 0x7FFFD4}, {"azure", "F0FFFF", 0xF0FFFF}, {"beige", "F5F5DC", 0xF5F5DC},
    {"bisque", "FFE4C4", 0xFFE4C4}, {"blanchedalmond", "FFEBCD", 0xFFEBCD}, {"blueviolet", "8A2BE2", 0x8A2BE2},
    {"brown", "A52A2A", 0xA52A2A}, {"burlywood", "DEB887", 0xDEB887}, {"cadetblue", "5F9EA0", 0x5F9EA0},
    {"chartreuse", "7FFF00", 0x7FFF00}, {"chocolate", "D2691E", 0xD2691E}, {"coral", "FF7F50", 0xFF7F50},
    {"cornflowerblue", "6495ED", 0x6495ED}, {"cornsilk", "FFF8DC", 0xFFF8DC}, {"crimson", "DC143C", 0xDC143C},
    {"darkblue", "00008B", 0x00008B}, {"darkcyan", "008B8B", 0x008B8B}, {"darkgoldenrod", "B8860B", 0xB8860B},
    {"darkgray", "A9A9A9", 0xA9A9A9}, {"darkgreen", "006400", 0x006400}, {"darkgrey", "A9A9A9", 0xA9A9A9},
    {"darkkhaki", "BDB76B", 0xBDB76B}, {"darkmagenta", "8B008B", 0x8B008B}, {"darkolivegreen", "556B2F", 0x556B2F},
    {"darkorange", "FF8C00", 0xFF8C00}, {"darkorchid", "9932CC", 0x9932CC}, {"darkred", "8B0000", 0x8B0000},
    {"darksalmon", "E9967A", 0xE9967A}, {"darkseagreen", "8FBC8F", 0x8FBC8F}, {"darkslateblue", "483D8B", 0x483D8B},
    {"darkslategray", "2F4F4F", 0x2F4F4F}, {"darkslategrey", "2F4F4F", 0x2F4F4F}, {"darkturquoise", "00CED1", 0x00CED1},
    {"darkviolet", "9400D3", 0x9400D3}, {"deeppink", "FF1493", 0xFF1493}, {"deepskyblue", "00BFFF", 0x00BFFF},
    {"dimgray", "696969", 0x696969}, {"dimgrey", "696969", 0x696969}, {"dodgerblue", "1E90FF", 0x1E90FF},
    {"firebrick", "B22222", 0xB22222}, {"floralwhite", "FFFAF0", 0xFFFAF0}, {"forestgreen", "228B22", 0x228B22},
    {"fuchsia", "FF00FF", 0xFF00FF}, {"gainsboro", "DCDCDC", 0xDCDCDC}, {"ghostwhite", "F8F8FF", 0xF8F8FF},
    {"gold", "FFD700", 0xFFD700}, {"goldenrod", "DAA520", 0xDAA520}, {"grey", "808080", 0x808080},
    {"greenyellow", "ADFF2F", 0xADFF2F}, {"honeydew", "F0FFF0", 0xF0FFF0}, {"hotpink", "FF69B4", 0xFF69B4},
    {"indianred", "CD5C5C", 0xCD5C5C}, {"indigo", "4B0082", 0x4B0082}, {"ivory", "FFFFF0", 0xFFFFF0},
    {"khaki", "F0E68C", 0xF0E68C}, {"lavender", "E6E6FA", 0xE6E6FA}, {"lavenderblush", "FFF0F5", 0xFFF0F5},
    {"lawngreen", "7CFC00", 0x7CFC00}, {"lemonchiffon", "FFFACD", 0xFFFACD}, {"lightblue", "ADD8E6", 0xADD8E6},
    {"lightcoral", "F08080", 0xF08080}, {"lightcyan", "E0FFFF", 0xE0FFFF},
    {"lightgoldenrodyellow", "FAFAD2", 0xFAFAD2}, {"lightgray", "D3D3D3", 0xD3D3D3},
    {"lightgreen", "90EE90", 0x90EE90}, {"lightgrey", "D3D3D3", 0xD3D3D3}, {"lightpink", "FFB6C1", 0xFFB6C1},
    {"lightsalmon", "FFA07A", 0xFFA07A}, {"lightseagreen", "20B2AA", 0x20B2AA}, {"lightskyblue", "87CEFA", 0x87CEFA},
    {"lightslategray", "778899", 0x778899}, {"lightslategrey", "778899", 0x778899},
    {"lightsteelblue", "B0C4DE", 0xB0C4DE}, {"lightyellow", "FFFFE0", 0xFFFFE0}, {"lime", "00FF00", 0x00FF00},
    {"limegreen", "32CD32", 0x32CD32}, {"linen", "FAF0E6", 0xFAF0E6}, {"maroon", "800000", 0x800000},
    {"mediumaquamarine", "66CDAA", 0x66CDAA}, {"mediumblue", "0000CD", 0x0000CD},
    {"mediumorchid", "BA55D3", 0xBA55D3}, {"mediumpurple", "9370D8", 0x9370DB},
    {"mediumseagreen", "3CB371", 0x3CB371}, {"mediumslateblue", "7B68EE", 0x7B68EE},
    {"mediumspringgreen", "00FA9A", 0x00FA9A}, {"mediumturquoise", "48D1CC", 0x48D1CC},
    {"mediumvioletred", "C71585", 0xC71585}, {"midnightblue", "191970", 0x191970}, {"mintcream", "F5FFFA", 0xF5FFFA},
    {"mistyrose", "FFE4E1", 0xFFE4E1}, {"moccasin", "FFE4B5", 0xFFE4B5}, {"navajowhite", "FFDEAD", 0xFFDEAD},
    {"navy", "000080", 0x000080}, {"oldlace", "FDF5E6", 0xFDF5E6}, {"olive", "808000", 0x808000},
    {"olivedrab", "6B8E23", 0x6B8E23}, {"orange", "FFA500", 0xFFA500}, {"orangered", "FF4500", 0xFF4500},
    {"orchid", "DA70D6", 0xDA70D6}, {"palegoldenrod", "EEE8AA", 0xEEE8AA}, {"palegreen", "98FB98", 0x98FB98},
    {"paleturquoise", "AFEEEE", 0xAFEEEE}, {"palevioletred", "D87093", 0xDB7093}, {"papayawhip", "FFEFD5", 0xFFEFD5},
    {"peachpuff", "FFDAB9", 0xFFDAB9}, {"peru", "CD853F", 0xCD853F}, {"pink", "FFC0CB", 0xFFC0CB},
    {"plum", "DDA0DD", 0xDDA0DD}, {"powderblue", "B0E0E6", 0xB0E0E6}, {"purple", "800080", 0x800080},
    {"rosybrown", "BC8F8F", 0xBC8F8F}, {"royalblue", "4169E1", 0x4169E1}, {"saddlebrown", "8B4513", 0x8B4513},
    {"salmon", "FA8072", 0xFA8072}, {"sandybrown", "F4A460", 0xF4A460}, {"seagreen", "2E8B57", 0x2E8B57},
    {"seashell", "FFF5EE", 0xFFF5EE}, {"sienna", "A0522D", 0xA0522D}, {"silver", "C0C0C0", 0xC0C0C0},
    {"skyblue", "87CEEB", 0x87CEEB}, {"slateblue", "6A5ACD", 0x6A5ACD}, {"slategray", "708090", 0x708090},
    {"slategrey", "708090", 0x708090}, {"snow", "FFFAFA", 0xFFFAFA}, {"springgreen", "00FF7F", 0x00FF7F},
    {"steelblue", "4682B4", 0x4682B4}, {"tan", "D2B48C", 0xD2B48C}, {"teal", "008080", 0x008080},
    {"thistle", "D8BFD8", 0xD8BFD8}, {"tomato", "FF6347", 0xFF6347}, {"turquoise", "40E0D0", 0x40E0D0},
    {"violet", "EE82EE", 0xEE82EE}, {"wheat", "F5DEB3", 0xF5DEB3}, {"whitesmoke", "F5F5F5", 0xF5F5F5},
    {"yellowgreen", "9ACD32", 0x9ACD32},
};

// (vertical, horizontal) by alignment code.
const char *const kAlignments[9][2] = {{"center", "center"}, {"top", "end"},      {"top", "center"},
                                       {"top", "start"},     {"center", "end"},   {"center", "start"},
                                       {"bottom", "end"},    {"bottom", "center"}, {"bottom", "start"}};

// Quotes and commas are not separators, so fontsize="10" splits into fontsize and "10" with its
// quotes still on. Angle brackets and slashes are, so attributes written inside a tag split the
// same way.
bool IsSeparator(char ch) {
  return ch == ' ' || ch == '=' || ch == '<' || ch == '>' || ch == '/' || ch == '\n' || ch == '\r' || ch == '\t';
}

// Runs of separators count as one, so no token is empty.
std::vector<std::string> Tokens(const std::string &text) {
  std::vector<std::string> out;
  std::string cur;
  for (char ch : text) {
    if (IsSeparator(ch)) {
      if (!cur.empty()) out.push_back(cur), cur.clear();
    } else {
      cur += ch;
    }
  }
  if (!cur.empty()) out.push_back(cur);
  return out;
}

}  // namespace oracle_annotation
}  // namespace

using namespace oracle_annotation;

bool ReadAnnotationMetadata(DbmsConnection *c, const std::string &owner, const std::string &table,
                            const std::string &column, AnnotationMetadata *out) {
  std::vector<ServerQueryRow> rows;
  const std::string sql =
      "select MAP_BASE_SCALE ,TEXT_EXPRESSION, TEXT_ATTRIBUTES from ALL_ANNOTATION_TEXT_METADATA where owner = " +
      QuoteSqlText(c, owner) + " and table_name = " + QuoteSqlText(c, table) +
      " and column_name = " + QuoteSqlText(c, column);
  // *out is left untouched when the query fails, finds no row or returns too few columns. Only the
  // first row is used.
  if (!RunServerQuery(c, sql, &rows, false) || rows.empty() || rows[0].size() < 3) return false;
  *out = AnnotationMetadata();
  // A scale out of any sensible range is no scale (and is never cast as it stands).
  const double scale = rows[0][0].number;
  // The upper bound of 1e9 fits a 32-bit integer, so the cast cannot overflow; a fraction is
  // dropped, 2500.7 becoming 2500. NULL, text and values out of range give 1.
  out->baseScale = rows[0][0].IsNumeric() && !rows[0][0].isNull && scale >= 1 && scale <= 1e9
                       ? static_cast<std::int32_t>(scale)
                       : 1;
  out->textExpression = rows[0][1].text;
  out->textAttributes = rows[0][2].text;
  return true;
}

// Slots for keys the text does not name are not reset, so pass a fresh TextAttributes. When a key
// appears twice the later value replaces the earlier one.
void ParseTextAttributes(const std::string &text, TextAttributes *out) {
  const std::vector<std::string> tokens = Tokens(text);
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    for (int k = 0; k < kTextAttributeKeys; ++k) {
      const std::size_t n = std::strlen(kKeys[k]);
      // Compares only the first n characters, in any letter case, so a longer token that starts
      // with a key's name counts as that key.
      if (tokens[i].size() < n || !StringsEqualNoCaseN(tokens[i].c_str(), kKeys[k], static_cast<int>(n))) continue;
      // The value: the following tokens up to the one that closes its quote (one token
      // when it is not quoted), joined by single blanks.
      std::string value;
      std::size_t j = i + 1;
      // A key with nothing after it is still recorded as found, with an empty value.
      if (j < tokens.size()) {
        std::string t = tokens[j];
        const bool quoted = !t.empty() && t[0] == '"';
        // The opening quote goes first, so that a token of one lone quote is not also taken for
        // the closing one.
        if (quoted) t.erase(0, 1);
        // "Times New Roman" arrives as three tokens and is put together again with the quotes
        // gone. Since separators were lost in splitting, a run of blanks or a slash inside the
        // quotes comes back as one blank.
        for (;;) {
          const bool closes = !t.empty() && t.back() == '"';
          if (closes) t.pop_back();
          if (!value.empty()) value += ' ';
          value += t;
          // An unquoted value ends after one token; a quoted one whose closing quote never comes
          // runs to the end of the text.
          if (!quoted || closes || j + 1 >= tokens.size()) break;
          t = tokens[++j];
        }
      }
      out->values[k] = value;
      out->found[k] = true;
    }
  }
}

// Accepts rgb(r, g, b), a colour name or a hexadecimal text, and leaves *rgb alone when it returns
// false.
bool AnnotationColour(const std::string &value, std::uint32_t *rgb) {
  std::string lower;
  for (char ch : value) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  // A value starting with rgb is settled in this branch and never reaches the table.
  if (lower.compare(0, 3, "rgb") == 0) {
    int r = -1, g = -1, b = -1;
    const char *p = lower.c_str() + 3;
    while (*p == ' ') ++p;
    // Blanks in the format match any number of blanks, none included, so rgb(1,2,3) and rgb( 1 , 2
    // , 3 ) both pass.
    if (*p != '(' || std::sscanf(p, "( %d , %d , %d", &r, &g, &b) != 3) return false;
    // Each part has to fit its byte, or it would spill into its neighbour when shifted: 255, 128,
    // 0 gives 0xFF8000.
    if (r < 0 || r > 255 || g < 0 || g > 255 || b < 0 || b > 255) return false;
    *rgb = static_cast<std::uint32_t>(r) << 16 | static_cast<std::uint32_t>(g) << 8 | static_cast<std::uint32_t>(b);
    return true;
  }
  // The first matching row wins, so the order of the table matters: lightgray gives C0C0C0 from
  // the basic names, not the later D3D3D3.
  for (const NamedColour &c : kColours) {
    // Hexadecimal digits count only when they equal some row's text. The last test skips one
    // leading character, such as #, and its length check keeps the pointer inside the string.
    if (StringsEqualNoCase(value.c_str(), c.name) || StringsEqualNoCase(value.c_str(), c.hex) ||
        (value.size() > 1 && StringsEqualNoCase(value.c_str() + 1, c.hex))) {
      *rgb = c.rgb;
      return true;
    }
  }
  return false;
}

// Each setting stands by itself: a refused one leaves the font as it was and the others still
// apply. The result counts the attributes used, and refused may be null when the caller does not
// want the list.
int ApplyTextAttributes(const TextAttributes &a, FontStyle *font, int *alignment, std::vector<std::string> *refused) {
  int applied = 0;
  auto refuse = [&](int key) {
    if (refused) refused->push_back(std::string(kKeys[key]) + "=" + a.values[key]);
  };
  if (a.found[kFamily]) {
    // A name as long as the array is refused too, because one byte must remain for the terminating
    // zero.
    if (a.values[kFamily].empty() || a.values[kFamily].size() >= sizeof font->faceName) {
      refuse(kFamily);
    } else {
      // Clearing the whole array supplies that zero and removes what is left of a longer earlier
      // name.
      std::memset(font->faceName, 0, sizeof font->faceName);
      std::memcpy(font->faceName, a.values[kFamily].data(), a.values[kFamily].size());
      ++applied;
    }
  }
  if (a.found[kSize]) {
    char *end = nullptr;
    const long size = std::strtol(a.values[kSize].c_str(), &end, 10);
    // Only a value without leading digits fails to parse, so 12pt counts as 12. The range also
    // keeps the size within the 16-bit field.
    if (end == a.values[kSize].c_str() || size < 1 || size > 999) {
      refuse(kSize);
    } else {
      font->pointSize = static_cast<std::int16_t>(size);
      ++applied;
    }
  }
  if (a.found[kFill]) {
    std::uint32_t rgb = 0;
    if (AnnotationColour(a.values[kFill], &rgb)) {
      font->foreColor = rgb;
      ++applied;
    } else {
      refuse(kFill);
    }
  }
  // The two words make one code, so both must come from the same attribute text; one alone changes
  // nothing. A pair found in no row leaves the alignment as it was.
  if (a.found[kHorizontal] && a.found[kVertical] && alignment) {
    for (int code = 0; code < 9; ++code) {
      if (StringsEqualNoCase(a.values[kVertical].c_str(), kAlignments[code][0]) &&
          StringsEqualNoCase(a.values[kHorizontal].c_str(), kAlignments[code][1])) {
        *alignment = code;
        // One code stands for two attributes, hence two are counted.
        applied += 2;
        break;
      }
    }
  }
  return applied;
}

// Returns the centre of the text, with y growing upwards. For code 3, the point (10, 10) and a
// text 4 by 2 give (12, 11), so the box reaches from (10, 10) to (14, 12). Code 0 keeps the point
// as the centre.
DblPoint OffsetTextAnchor(int code, DblPoint p, double w, double h) {
  if (code == 1 || code == 2 || code == 3) p.y += h / 2;
  if (code == 6 || code == 7 || code == 8) p.y -= h / 2;
  if (code == 1 || code == 4 || code == 6) p.x -= w / 2;
  if (code == 3 || code == 5 || code == 8) p.x += w / 2;
  return p;
}

// Finds k, the text's upper left corner when turned by a (in radians), then hangs the unturned box
// from it; turning is left to the caller.
DblRect ComputeTextBox(int code, double w, double h, double a, DblPoint p, DblPoint q) {
  // u runs along the text and n is u turned a quarter counter-clockwise, towards the text's upper
  // edge.
  const DblPoint u{std::cos(a), std::sin(a)}, n{-std::sin(a), std::cos(a)};
  const DblPoint m{(p.x + q.x) / 2, (p.y + q.y) / 2};
  auto at = [](DblPoint base, double su, DblPoint uu, double sn, DblPoint nn) {
    return DblPoint{base.x + su * uu.x + sn * nn.x, base.y + su * uu.y + sn * nn.y};
  };
  DblPoint k{};
  switch (code) {
    // Codes 0, 2 and 7 centre the text on the line's middle, 1, 4 and 6 start it at p, and 3, 5
    // and 8 end it at q. The share of h along n puts it above, across or below the line.
    case 0: k = at(m, -w / 2, u, h / 2, n); break;
    case 1: k = at(p, 0, u, h, n); break;
    case 2: k = at(m, -w / 2, u, h, n); break;
    case 3: k = at(q, -w, u, h, n); break;
    case 4: k = at(p, 0, u, h / 2, n); break;
    case 5: k = at(q, -w, u, h / 2, n); break;
    case 6: k = p; break;
    // With p (0, 0), q (10, 0) and a text 4 by 2 at angle 0, k is (3, 0) and the box runs from (3,
    // -2) to (7, 0), under the line.
    case 7: k = at(m, -w / 2, u, 0, n); break;
    case 8: k = at(q, -w, u, 0, n); break;
    default: k = p; break;
  }
  return DblRect{k.x, k.y - h, k.x + w, k.y};
}

// The result lies between 0 and 3599, counter-clockwise from the x axis. Two equal points give 0.
int AnnotationAngleTenths(DblPoint p, DblPoint q, bool longLat) {
  double dx = q.x - p.x;
  const double dy = q.y - p.y;
  if (longLat) {
    // A degree of longitude shrinks with the cosine of the latitude, so dx is scaled to match dy:
    // from (0, 59.5) to (2, 60.5) it halves to 1 and the angle is 450, not 266. The clamp keeps
    // the cosine from nearing zero at the poles, where every line would look upright.
    const double lat = std::clamp((p.y + q.y) / 2, -80.0, 80.0);
    dx *= std::cos(lat * 3.14159265358979323846 / 180);
  }
  double degrees = std::fmod(std::atan2(dy, dx) * 180 / 3.14159265358979323846, 360.0);
  int tenths = static_cast<int>(std::lround(degrees * 10));
  // atan2 gives negative angles below the x axis: -450 becomes 3150.
  if (tenths < 0) tenths += 3600;
  return tenths % 3600;
}

}  // namespace cv
