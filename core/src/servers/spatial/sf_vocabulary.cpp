/*
 * Recognizes the spatial extension's names in SQL text by spelling alone: constant name lists are
 * compared with upper-cased text, and arguments are not parsed. Select items pass through
 * Prepared, which takes the identifier quotes away, while conditions pass through Words, which
 * splits them at white space outside quoted texts. The prefix ZT_ or ST_ picks the list, and Find
 * with Begins compares beginnings, so a name followed by its argument list still matches unless
 * its entry sets a longer length. IsGeometryFunctionItem alone writes to its caller's values;
 * UsesSpatialFunctions passes null pointers there and changes nothing. No state is kept between
 * calls.
 */
#include "servers/spatial/sf_vocabulary.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>

namespace cv {

namespace {
namespace sf_vocabulary {

// A name and the length over which it is compared (0: its own length).
struct Name {
  const char *name;
  // A length below the name's own compares only its first letters; one above it demands that the
  // text end where the name ends.
  std::size_t length;
};

// ZT_IS_ZT_CURVE has 14 letters and the length 15, so the fifteenth place must be the end of the
// text. Entries must be upper case, as the text they meet is upper-cased and the names are not.
const Name kZtPredicates[] = {
    {"ZT_ABOVE", 0}, {"ZT_ASSEMBLED", 0}, {"ZT_AT_END_OF", 0}, {"ZT_AT_START_OF", 0}, {"ZT_BELOW", 0},
    {"ZT_CONNECTED_TO", 0}, {"ZT_IDENTICAL", 0}, {"ZT_IS_BOX", 0}, {"ZT_IS_CIRCLE", 0},
    {"ZT_IS_CIRCULARARC", 0}, {"ZT_IS_CLOSED", 0}, {"ZT_IS_CONTIGUOUS", 0}, {"ZT_IS_CURVE", 0},
    {"ZT_IS_EMPTY", 0}, {"ZT_IS_FORWARD", 0}, {"ZT_IS_ZT_CURVE", 15}, {"ZT_IS_INVALID", 0},
    {"ZT_IS_NULLDIR", 0}, {"ZT_IS_PATH", 0}, {"ZT_IS_POINT", 0}, {"ZT_IS_POLYGON", 0}, {"ZT_IS_POLYLINE", 0},
    {"ZT_IS_QUAD", 0}, {"ZT_IS_REVERSE", 0}, {"ZT_IS_TRIANGLE", 0}, {"ZT_IS_VALID", 0}, {"ZT_IS_ZNULL", 0},
    {"ZT_LEVEL", 0}};
const Name kStPredicates[] = {{"ST_ADJACENT_TO", 0}, {"ST_CONTAINED_BY", 0}, {"ST_CONTAINS", 0},
                              {"ST_EQUALS", 0},      {"ST_MEETS", 0},        {"ST_NOT_EQUALS", 0},
                              {"ST_OUTSIDE", 0},     {"ST_OVERLAPS", 0},     {"ST_WITHIN", 0}};
const Name kStScalars[] = {{"ST_AREA", 0},    {"ST_LENGTH", 0},  {"ST_LENGTH_3D", 0},
                           {"ST_PERIMETER", 0}, {"ST_PERIMETER_3D", 0}, {"ST_SPATIAL", 0},
                           {"ST_X", 0},       {"ST_Y", 0},       {"ST_Z", 0}};
// Some names stand here and in the geometry list too, ZT_CURVE and ZT_POINT among them, so an item
// can pass both tests. ZT_END_ARC_ROT is compared over 13 of its 14 letters.
const Name kZtScalars[] = {
    {"ZT_ASTEXT", 0}, {"ZT_ASBINARY", 0}, {"ZT_AZIMUTH", 0}, {"ZT_AZIMUTH_2PTS", 0}, {"ZT_BEGIN_POINT", 0},
    {"ZT_CEN_X", 0}, {"ZT_CEN_Y", 0}, {"ZT_CENTER_POINT", 0}, {"ZT_CORNER", 0}, {"ZT_CSTRANSFORM", 0},
    {"ZT_CURVE", 0}, {"ZT_DISTANCE", 0}, {"ZT_END_ARC_ROT", 13}, {"ZT_END_POINT", 0}, {"ZT_END_TANGENT", 0},
    {"ZT_END_TANGENT_P", 0}, {"ZT_EXPANDED", 0}, {"ZT_EXTERIOR_PATH", 0}, {"ZT_EXTRACT_AT", 14},
    {"ZT_GETSTRING", 0}, {"ZT_GEOMETRYFROMBINARY", 0}, {"ZT_GEOMETRYFROMTEXT", 0}, {"ZT_GEOMETRYN", 0},
    {"ZT_HEIGHT", 0}, {"ZT_INTERIOR_PATH", 0}, {"ZT_LLB_X", 0}, {"ZT_LLB_Y", 0}, {"ZT_LIB_Z", 0},
    {"ZT_NCOORDS", 0}, {"ZT_NCURVES", 0}, {"ZT_NITEMS", 0}, {"ZT_NPATHS", 0}, {"ZT_NPOLYGONS", 0},
    {"ZT_NSUBCURVES", 0}, {"ZT_ORI_ROTATION", 0}, {"ZT_ORI_X", 0}, {"ZT_ORI_Y", 0}, {"ZT_ORI_Z", 0},
    {"ZT_POINT", 0}, {"ZT_POINTDYN_ORI_X", 0}, {"ZT_POINTDYN_ORI_Y", 0}, {"ZT_POINTDYN_ORI_ROT", 0},
    {"ZT_POINTDYN_ORI_XSCALE", 0}, {"ZT_POINTDYN_ORI_YSCALE", 0}, {"ZT_POINTN", 0}, {"ZT_RADIUS", 0},
    {"ZT_SEPERATION", 0}, {"ZT_SLOPE", 0}, {"ZT_SLOPE_2PTS", 0}, {"ZT_SLOPE_AVG", 0}, {"ZT_SLOPE_MAX", 0},
    {"ZT_SLOPE_MIN", 0}, {"ZT_SPHERICALDIST", 0}, {"ZT_START_ARC_ROT", 0}, {"ZT_START_TANGENT", 0},
    {"ZT_START_TRANGENT_P", 0}, {"ZT_SUBCURVE", 0}, {"ZT_URT_X", 0}, {"ZT_URT_Y", 0}, {"ZT_URT_Z", 0},
    {"ZT_VERSION", 0}, {"ZT_WIDTH", 0}};
// Unlike the lists of Name entries, these words are compared whole: BUFFER matches, BUFFERED does
// not.
const char *const kGeometryWords[] = {"ADJACENT", "BUFFER",   "CONTAIN",  "CENTROID",      "GEOMETRY_UNION",
                                      "MER",      "OVERLAP",  "SKELETON", "SF2_MORPH_OUT", "SF_GEOMETRY"};
const Name kStGeometry[] = {{"ST_ADJACENT", 0}, {"ST_BUFFER", 0},    {"ST_CIRCULARARC", 0}, {"ST_CONTAIN", 0},
                            {"ST_OVERLAP", 0},  {"ST_PATH", 0},      {"ST_POINT", 0},       {"ST_POLYGON", 0},
                            {"ST_POLYLINE", 0}, {"ST_SPATIAL", 0},   {"ST_TRANSFORM", 0},   {"ST_TRANSFORM3D", 0}};
const Name kZtGeometry[] = {
    {"ZT_ADJACENT", 0}, {"ZT_AFFINE", 0}, {"ZT_AFFINE3D", 0}, {"ZT_AGGCONVEX_HULL", 0},
    {"ZT_AGGINTERSECTION", 0}, {"ZT_AGGSPATIAL", 0}, {"ZT_AGGUNION", 0}, {"ZT_AS_CURVES", 0},
    {"ZT_AS_PATHS", 0}, {"ZT_AS_POINTS", 0}, {"ZT_AS_POLYLINES", 0}, {"ZT_ASSEMBLED", 0},
    {"ZT_BEGIN_POINT", 0}, {"ZT_BOUNDARY", 0}, {"ZT_BOUNDING_BOX", 0}, {"ZT_BOX", 0}, {"ZT_BOX_WH", 0},
    {"ZT_BUFFER", 0}, {"ZT_CENTER_IN", 0}, {"ZT_CENTER_IN_3D", 0}, {"ZT_CENTER_OF_GRAV", 0},
    {"ZT_CENTER_POINT", 0}, {"ZT_CENTROID", 0}, {"ZT_CIRCLE", 0}, {"ZT_CIRCULARARC", 0}, {"ZT_CLEAN", 0},
    {"ZT_CLEAN_I", 0}, {"ZT_CLEAN_S", 0}, {"ZT_COMBINE", 0}, {"ZT_CONNECT", 0}, {"ZT_CONTAIN", 0},
    {"ZT_CONVEX_HULL", 0}, {"ZT_CORNER", 0}, {"ZT_CURVE", 0}, {"ZT_DIFFERENCE", 0}, {"ZT_DISSOLVE", 0},
    {"ZT_END_OF", 0}, {"ZT_END_POINT", 0}, {"ZT_END_TANGENT_P", 0}, {"ZT_ENVELOPE", 0}, {"ZT_ERASE", 0},
    {"ZT_ERASE_OUTSIDE", 0}, {"ZT_EXPANDED", 0}, {"ZT_EXTENT", 0}, {"ZT_EXTERIOR_PATH", 0},
    {"ZT_EXTRACT_AT", 0}, {"ZT_FILTER", 0}, {"ZT_FILTER_CURVES", 0}, {"ZT_FILTER_PATHS", 0},
    {"ZT_FILTER_POINTS", 0}, {"ZT_FILTER_POLYGONS", 0}, {"ZT_INTERIOR_PATH", 0}, {"ZT_INTERSECT_IN", 0},
    {"ZT_INTERSECTION", 0}, {"ZT_LL_CIRCLE", 0}, {"ZT_MORPH_OUT", 0}, {"ZT_NODE_INTERSECT", 0},
    {"ZT_OVERLAP", 0}, {"ZT_PATH", 0}, {"ZT_POLYGON", 0}, {"ZT_POLYLINE", 0}, {"ZT_QUAD", 0},
    {"ZT_SP2PATHIN", 0}, {"ZT_SP2PNTIN", 0}, {"ZT_SP2POLYIN", 0}, {"ZT_SP2PSETIN", 0}, {"ZT_SPATIAL", 0},
    {"ZT_SPLIT", 0}, {"ZT_START_OF", 0}, {"ZT_START_TANGENT_P", 0}, {"ZT_SUBCURVE", 0},
    {"ZT_SYM_DIFFERENCE", 0}, {"ZT_TRANSFORM", 0}, {"ZT_TRANSFORMFROM", 0}, {"ZT_TRANSFORMFROM3D", 0},
    {"ZT_TRIANGLE", 0}, {"ZT_UNION", 0}, {"ZT_POINTDYN", 0}, {"ZT_POINT", 0}};

// The cast to unsigned char is needed because toupper is undefined for negative values, which a
// plain char can hold for letters beyond ASCII.
std::string Upper(const std::string &s) {
  std::string out = s;
  for (char &ch : out) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  return out;
}

// A name matches when the text begins with it over its length, letter case aside (a
// text shorter than that length never matches).
bool Begins(const std::string &upperText, const Name &n) {
  // An entry with the length 0 is compared over its own letters, so ST_AREA also matches
  // "ST_AREA(OBJ)". The size test refuses short texts early; the loop itself reads neither string
  // past its end.
  const std::size_t own = std::strlen(n.name);
  const std::size_t len = n.length ? n.length : own;
  if (upperText.size() < std::min(own, len)) return false;
  // Past its end a text and a name read as NUL, so a length one above the name's matches
  // the bare word only.
  for (std::size_t i = 0; i < len; ++i) {
    const char have = i < upperText.size() ? upperText[i] : '\0';
    const char want = i < own ? n.name[i] : '\0';
    if (have != want) return false;
  }
  return true;
}

// The array size is deduced from the list, so a new entry needs no count changed elsewhere. The
// first match is returned, but callers only ask whether there is one, so the order of entries does
// not matter.
template <std::size_t N>
const Name *Find(const std::string &upperText, const Name (&list)[N]) {
  for (const Name &n : list)
    if (Begins(upperText, n)) return &n;
  return nullptr;
}

// The text upper-cased, with the identifier quotes taken away (enclosing quotes dropped,
// doubled ones made single).
std::string Prepared(const std::string &text, const std::string &quote) {
  // Only the first character of `quote` counts, and an empty quote leaves the text merely
  // upper-cased. With the quote ", the text "sf_geometry" becomes SF_GEOMETRY, and "a""b" becomes
  // A"B.
  std::string up = Upper(text);
  if (quote.empty()) return up;
  const char q = quote[0];
  std::string out;
  for (std::size_t i = 0; i < up.size(); ++i) {
    if (up[i] != q) {
      out += up[i];
    } else if (i + 1 < up.size() && up[i + 1] == q) {
      out += q;
      // Steps over the second of the two quotes, which would otherwise be looked at again as a
      // quote of its own.
      ++i;
    }
  }
  return out;
}

// The words of a condition: split at white space, a quoted text kept whole.
std::vector<std::string> Words(const std::string &text) {
  std::vector<std::string> out;
  std::string cur;
  char inQuote = 0;
  for (char ch : text) {
    if (inQuote) {
      cur += ch;
      // A doubled quote inside a text closes it and opens it again at once, so 'it''s here' stays
      // one word. A quote that is never closed takes the rest of the condition into its word.
      if (ch == inQuote) inQuote = 0;
      continue;
    }
    if (ch == '\'' || ch == '"') {
      inQuote = ch;
      cur += ch;
    } else if (ch == ' ' || ch == '\t' || ch == '\r' || ch == '\n') {
      if (!cur.empty()) out.push_back(cur), cur.clear();
    } else {
      cur += ch;
    }
  }
  if (!cur.empty()) out.push_back(cur);
  return out;
}

bool StartsWithText(const std::string &text, const char *prefix) {
  // A text shorter than the prefix compares unequal, so no length test is needed first.
  return text.compare(0, std::strlen(prefix), prefix) == 0;
}

}  // namespace sf_vocabulary
}  // namespace

using namespace sf_vocabulary;

bool HasSpatialPredicate(const std::string &condition) {
  for (const std::string &word : Words(condition)) {
    // "((ST_OVERLAPS(a," is tested from its S on. A word of brackets alone has nothing to test and
    // is passed over. A quoted text still begins with its quote here, so a name inside a literal
    // does not count.
    std::size_t at = word.find_first_not_of('(');
    if (at == std::string::npos) continue;
    const std::string w = Upper(word.substr(at));
    // A word beginning with ZT_ is looked up in the ZT_ list only; any other word must begin with
    // ST_ to be looked up at all.
    if (StartsWithText(w, "ZT_") ? Find(w, kZtPredicates) != nullptr
                                 : StartsWithText(w, "ST_") && Find(w, kStPredicates) != nullptr)
      return true;
  }
  return false;
}

bool IsScalarSpatialFunction(const std::string &expression, const std::string &quote) {
  const std::string t = Prepared(expression, quote);
  if (StartsWithText(t, "ZT_")) return Find(t, kZtScalars) != nullptr;
  if (StartsWithText(t, "ST_")) return Find(t, kStScalars) != nullptr;
  return false;
}

bool IsGeometryFunctionItem(const std::string &item, const std::string &quote, int *geometryClass,
                            double *spatialNumber) {
  // The test is made on the beginning of the whole item, so a function nested inside another call
  // is not seen.
  const std::string t = Prepared(item, quote);
  bool match = false;
  for (const char *word : kGeometryWords) match = match || t == word;
  if (!match && StartsWithText(t, "ZT_")) match = Find(t, kZtGeometry) != nullptr;
  else if (!match && StartsWithText(t, "ST_")) match = Find(t, kStGeometry) != nullptr;
  if (!match) return false;
  // A class of 3 already stands for any geometry and cannot be widened further. Without a class
  // pointer *spatialNumber is left alone too.
  if (geometryClass && *geometryClass != 3) {
    // Stays -1 for functions that are not listed below; those match as geometries but leave the
    // class as it is.
    int result = -1;
    auto begins = [&](const char *p) { return StartsWithText(t, p); };
    if (t == "BUFFER" || t == "MER" || begins("ST_BUFFER") || begins("ZT_UNION") || begins("ST_TRANSFORM") ||
        begins("ZT_ENVELOPE"))
      result = 2;
    else if (begins("ZT_AS_PATHS") || begins("ZT_CONNECT"))
      result = 1;
    else if (t == "CENTROID" || begins("ZT_AS_POINTS") || begins("ZT_CENTER_IN") || begins("ZT_CENTR") ||
             begins("ZT_END_OF") || begins("ZT_START_OF"))
      result = 0;
    // A table of lines (class 1) with ZT_UNION gives 2, which differs, so the class becomes 3.
    // With ST_BUFFER on a table of regions both are 2 and nothing changes.
    if (result >= 0 && result != *geometryClass) {
      *geometryClass = 3;
      // The whole part is kept and the fraction replaced: 5.1 becomes 5.3, not 5.4.
      if (spatialNumber) *spatialNumber = std::floor(*spatialNumber) + 0.3;
    }
  }
  return true;
}

bool UsesSpatialFunctions(const std::vector<std::string> &items, const std::string &condition,
                          const std::string &quote) {
  // The null pointers make this a pure question: the table's class and spatial number stay
  // untouched whatever the items are. The condition is looked at only when no item has matched.
  for (const std::string &item : items)
    if (IsGeometryFunctionItem(item, quote, nullptr, nullptr) || IsScalarSpatialFunction(item, quote)) return true;
  return HasSpatialPredicate(condition);
}

}  // namespace cv
