// Spatial conditions to server predicates. The WHERE text is walked token by token
// (blanks separate them; brackets are not counted, as a typed condition keeps its own);
// a token naming the object column, an operator and a region make one condition.
#include "servers/spatial/spatial_conditions.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "coordsys/coordsys.h"
#include "foundation/error_stack.h"
#include "foundation/message_ids.h"
#include "servers/spatial/server_geometry.h"
#include "servers/spatial/spatial_key_codes.h"

namespace cv {

namespace {

std::string Upper(std::string s) {
  for (char &c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// Operator codes: 1 intersects, 2 within, 4 contains (the region before the operator).
int OperatorCode(const std::string &token) {
  const std::string t = Upper(token);
  if (t == "WITHIN") return 2;
  if (t == "INTERSECTS") return 1;
  if (t == "CONTAINS") return 4;
  return 0;
}

// Takes off every bracket at either end, balanced or not. It serves the name test alone; the
// translated text gets its brackets from the token itself.
std::string StripBrackets(std::string t) {
  while (!t.empty() && t.front() == '(') t.erase(t.begin());
  while (!t.empty() && t.back() == ')') t.pop_back();
  return t;
}

// "obj", "object" and their qualified forms "t.obj".
bool IsObjectColumnToken(const std::string &token) {
  // The qualifier goes before the quotes, since in t."obj" the quotes enclose only the last part:
  // (t."obj") is read as T."OBJ", then "OBJ", then OBJ.
  std::string t = Upper(StripBrackets(token));
  const std::size_t dot = t.rfind('.');
  if (dot != std::string::npos) t = t.substr(dot + 1);
  if (t.size() >= 2 && t.front() == '"' && t.back() == '"') t = t.substr(1, t.size() - 2);
  return t == "OBJ" || t == "OBJECT";
}

std::string Quoted(const SpatialSearchTable &t, const std::string &name) { return t.quote + name + t.quote; }

std::string Qualified(const SpatialSearchTable &t, const std::string &name) {
  return (t.alias.empty() ? std::string() : t.alias + ".") + Quoted(t, name);
}

// The comparisons are strict, so a point exactly on an edge is not found, and a rectangle without
// width or height finds nothing.
std::string XYRange(const SpatialSearchTable &t, const DblRect &r) {
  const std::string x = Quoted(t, t.xColumn), y = Quoted(t, t.yColumn);
  return x + " > " + SearchNumber(r.x1) + " AND " + x + " < " + SearchNumber(r.x2) + " AND " + y + " > " +
         SearchNumber(r.y1) + " AND " + y + " < " + SearchNumber(r.y2);
}

std::vector<std::string> Tokens(const std::string &text) {
  std::vector<std::string> out;
  std::string current;
  for (char c : text) {
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
      if (!current.empty()) out.push_back(current);
      current.clear();
    } else {
      current.push_back(c);
    }
  }
  if (!current.empty()) out.push_back(current);
  return out;
}

// The rectangle of "RECT(x1,y1,x2,y2)"; false when it is not four numbers.
bool ParseRect(const std::string &region, DblRect *r) {
  const std::size_t open = region.find('(');
  if (open == std::string::npos || region.back() != ')') return false;
  // The text ends in ")" and has a "(" before it, so the length cannot fall below zero. "RECT()"
  // leaves an empty text, which the first strtod refuses.
  const std::string inner = region.substr(open + 1, region.size() - open - 2);
  double v[4];
  const char *p = inner.c_str();
  for (int i = 0; i < 4; ++i) {
    char *end = nullptr;
    v[i] = std::strtod(p, &end);
    // strtod reports no progress when no number stands here, as in "RECT(1,,3,4)".
    if (end == p) return false;
    while (*end == ' ') ++end;
    if (i < 3 && *end != ',') return false;
    // Steps over the comma after the first three numbers only. What follows the fourth must be
    // blanks or the end, so a fifth value is refused. *r is written only after all checks have
    // passed.
    p = end + (i < 3 ? 1 : 0);
  }
  while (*p == ' ') ++p;
  if (*p) return false;
  *r = DblRect{v[0], v[1], v[2], v[3]};
  NormalizeDblRect(r);
  return true;
}

// Written without blanks, so the rectangle stays a single token.
std::string LocalRect(const DblRect &r) {
  return "RECT(" + SearchNumber(r.x1) + "," + SearchNumber(r.y1) + "," + SearchNumber(r.x2) + "," +
         SearchNumber(r.y2) + ")";
}

}  // namespace

// Fixed notation, never an exponent: 1.5 gives 1.50000000, and anything nearer to zero than
// 0.000000005 gives zero. The decimal sign follows the C locale, which must use a point, as a
// comma would split the number in SQL and in RECT(...).
std::string SearchNumber(double v) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.8f", v);
  return buffer;
}

// An empty result means that the dialect has no predicate for this search. `rect` must be filled
// even when an object is given, because the X/Y dialects search by the rectangle alone.
std::string SpatialSearchPredicate(const SpatialSearchTable &t, const DblRect &rect, const ObjectRecord *object,
                                   int relation) {
  const std::string x1 = SearchNumber(rect.x1), y1 = SearchNumber(rect.y1), x2 = SearchNumber(rect.x2),
                    y2 = SearchNumber(rect.y2);
  switch (t.dialect) {
    case kDialectPostgis: {
      std::string shape;
      if (object) {
        std::vector<std::uint8_t> wkb;
        // An object without a binary form ends the search here; its rectangle is not used in its
        // place.
        if (!ObjectToWkb(object, t.cs, t.srid, &wkb)) return std::string();
        shape = "'" + BytesToHex(wkb) + "'::geometry";
      } else {
        shape = "ST_MakeEnvelope(" + x1 + ", " + y1 + ", " + x2 + ", " + y2 + ", " + std::to_string(t.srid) + ")";
      }
      const std::string column = Qualified(t, t.spatialColumn);
      switch (relation) {
        case kRelationOverlaps: return "ST_Intersects(" + column + ", " + shape + ")";
        // ST_CoveredBy also accepts an object lying wholly on the shape's edge, which ST_Within
        // would leave out.
        case kRelationContainedBy: return "ST_CoveredBy(" + column + ", " + shape + ")";
        case kRelationOutside: return "NOT ST_Intersects(" + column + ", " + shape + ")";
        default: return std::string();
      }
    }
    case kDialectXY:
    case kDialectXYKey: {
      std::string test = XYRange(t, rect);
      if (t.dialect == kDialectXYKey) {
        // The key code ranges are added to the coordinate test and do not replace it, so X and Y
        // still decide. Without ranges the plain test remains.
        const std::string ranges = KeyCodeRangeCondition(Quoted(t, t.keyColumn), SpatialKeyRanges(t.keyExtent, rect));
        if (!ranges.empty()) test = "(" + ranges + ") and (" + test + ")";
      }
      // A point is either in the rectangle or not, so overlapping and contained by share one test.
      // The brackets make NOT cover all of it, key ranges included.
      return relation == kRelationOutside ? "NOT (" + test + ")" : test;
    }
    case kDialectDb2Sf: {
      std::string condition, marker;
      // The marker is dropped, so this path gives the condition alone and adds no R-tree to the
      // FROM list.
      if (!MakeDb2SpatialCondition(t.sf, t.alias, object != nullptr, x1, y1, x2, y2, relation, &condition, &marker))
        return std::string();
      return condition;
    }
    case kDialectInformixSf: {
      std::string condition;
      if (!MakeInformixSpatialCondition(t.sf, t.alias, object != nullptr, x1, y1, x2, y2, relation, &condition))
        return std::string();
      return condition;
    }
    case kDialectSqlServerSf:
      return SqlServerSfCondition(t.alias, t.spatialColumn, object != nullptr, x1, y1, x2, y2, relation);
    default:
      return std::string();
  }
}

int TranslateSpatialWhere(const SpatialSearchTable &t, const SpatialSearchRegions &regions, const std::string &where,
                          std::string *serverWhere, std::string *localWhere, int *conditions) {
  // Cleared first and filled only at the end, so after a return of 0 both texts are empty and the
  // count is 0.
  serverWhere->clear();
  localWhere->clear();
  if (conditions) *conditions = 0;
  const std::vector<std::string> tokens = Tokens(where);
  std::string server, local;
  int found = 0;
  auto append = [](std::string *out, const std::string &text) {
    if (!out->empty()) out->push_back(' ');
    *out += text;
  };
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    // Three tokens are needed, with the object column on either side of the operator. Everything
    // else, such as NOT, AND or an ordinary comparison, goes into both texts unchanged.
    const bool condition = i + 2 < tokens.size() && OperatorCode(tokens[i + 1]) &&
                           (IsObjectColumnToken(tokens[i]) || IsObjectColumnToken(tokens[i + 2]));
    if (!condition) {
      append(&server, tokens[i]);
      append(&local, tokens[i]);
      continue;
    }
    const int code = OperatorCode(tokens[i + 1]);
    std::string first = tokens[i];
    std::size_t last = i + 2;
    std::string second = tokens[last];
    // A rectangle written with blanks inside its brackets is one region.
    while (Upper(second).rfind("RECT(", 0) == 0 && second.find(')') == std::string::npos && last + 1 < tokens.size())
      second += tokens[++last];
    // Brackets opened before the condition and closed after it stay around its form.
    std::string prefix, suffix;
    while (!first.empty() && first.front() == '(') {
      prefix.push_back('(');
      first.erase(first.begin());
    }
    // Only surplus closing brackets are moved out. In "(obj within RECT(0,0,10,5))" the last token
    // closes two and opens one, so one goes to the suffix and RECT keeps its own.
    while (!second.empty() && second.back() == ')' &&
           std::count(second.begin(), second.end(), ')') > std::count(second.begin(), second.end(), '(')) {
      suffix.push_back(')');
      second.pop_back();
    }
    // The operator alone decides which side is the region. "obj contains MAPWINDOW" therefore
    // takes "obj" as its region and is refused below.
    std::string region = code == 4 ? first : second;
    // "A contains obj" says the same as "obj within A", so both become contained by, with the
    // object column first in the predicate.
    const int relation = code == 1 ? kRelationOverlaps : kRelationContainedBy;
    DblRect rect{0, 0, 0, 0};
    const ObjectRecord *object = nullptr;
    std::string localForm;
    const std::string keyword = Upper(region.substr(0, region.find('(')));
    // Without a map view the word falls through to the refusal below, as SELECTION does when
    // nothing is selected. The local text gets the window's present numbers instead of the word.
    if (keyword == "MAPWINDOW" && regions.hasMapView) {
      rect = regions.mapView;
      localForm = LocalRect(rect);
    } else if (keyword == "SELECTION" && regions.selection && !IsObjectEmpty(regions.selection)) {
      // The object itself serves the dialects that can compare shapes, its bounds in coordinates
      // the X/Y ones.
      object = regions.selection;
      DblRect bounds;
      IntRectToCoords(&object->mbr, &bounds, t.cs);
      rect = bounds;
      localForm = "SELECTION";
    } else if (keyword == "RECT" && ParseRect(region, &rect)) {
      localForm = LocalRect(rect);
    } else {
      PostError(2, kMsgNoSearchRegion, region.c_str(), nullptr);
      return 0;
    }
    const std::string predicate = SpatialSearchPredicate(t, rect, object, relation);
    if (predicate.empty()) {
      const std::string text = first + " " + tokens[i + 1] + " " + second;
      PostError(2, kMsgNoServerPredicate, text.c_str(), nullptr);
      return 0;
    }
    // The brackets hold the predicate together: after a NOT in the typed text, an X/Y test would
    // otherwise have only its first comparison negated.
    append(&server, prefix + "(" + predicate + ")" + suffix);
    append(&local, prefix + "(OBJECT within " + localForm + ")" + suffix);
    ++found;
    // The loop's own increment then steps past the region, including the tokens joined to a RECT.
    i = last;
  }
  *serverWhere = found ? server : local;
  *localWhere = local;
  if (conditions) *conditions = found;
  return 1;
}

// `select` must not hold a WHERE of its own, as one is added whenever the condition is not empty.
// On failure *query is left as it was, and the message has already been posted.
int ComposeSpatialQuery(const SpatialSearchTable &table, const SpatialSearchRegions &regions,
                        const std::string &select, const std::string &where, std::string *query) {
  std::string server, local;
  if (!TranslateSpatialWhere(table, regions, where, &server, &local, nullptr)) return 0;
  *query = server.empty() ? select : select + " WHERE " + server;
  return 1;
}

}  // namespace cv
