// Feature style texts into our styles (see feature_styles.h). The text is read tool by
// tool and parameter by parameter; quoted values may hold commas, semicolons and
// parentheses. Anything not understood is passed over, so a style text never fails a read.
#include "tables/feature_styles.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "foundation/mbstring.h"

namespace cv {

namespace feature_styles {
namespace {

struct Tool {
  std::string name;  // upper case
  std::vector<std::pair<std::string, std::string>> params;  // key (lower case), value unquoted
};

std::string Lower(std::string s) {
  for (char &c : s) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return s;
}

std::string Upper(std::string s) {
  for (char &c : s) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
  return s;
}

// Splits "PEN(c:#ff0000,w:2px);BRUSH(...)" into its tools.
std::vector<Tool> Tools(const char *text) {
  std::vector<Tool> tools;
  const char *p = text;
  while (*p) {
    while (*p == ' ' || *p == ';') ++p;
    const char *name = p;
    while (*p && *p != '(' && *p != ';') ++p;
    if (*p != '(') continue;  // a style table reference ("@name") or noise
    Tool t;
    t.name = Upper(std::string(name, static_cast<std::size_t>(p - name)));
    while (!t.name.empty() && t.name.back() == ' ') t.name.pop_back();
    ++p;
    // Parameters up to the closing parenthesis outside quotes.
    while (*p && *p != ')') {
      while (*p == ' ' || *p == ',') ++p;
      const char *key = p;
      while (*p && *p != ':' && *p != ',' && *p != ')') ++p;
      std::string k = Lower(std::string(key, static_cast<std::size_t>(p - key)));
      std::string v;
      if (*p == ':') {
        ++p;
        if (*p == '"') {
          ++p;
          while (*p && *p != '"') {
            if (*p == '\\' && p[1]) ++p;
            v += *p++;
          }
          if (*p == '"') ++p;
        }
        while (*p && *p != ',' && *p != ')') v += *p++;
      }
      if (!k.empty()) t.params.emplace_back(k, v);
    }
    if (*p == ')') ++p;
    tools.push_back(std::move(t));
  }
  return tools;
}

const std::string *Param(const Tool &t, const char *key) {
  for (const auto &kv : t.params)
    if (kv.first == key) return &kv.second;
  return nullptr;
}

// A length with its unit: "2px", "0.5pt", "1.2mm", "0.3cm", "0.1in", "1.38g". The unit
// is given back ("px" when none is written).
double Length(const std::string &text, std::string *unit) {
  char *end = nullptr;
  const double v = std::strtod(text.c_str(), &end);
  std::string u = end ? Lower(end) : std::string();
  while (!u.empty() && u.back() == ' ') u.pop_back();
  *unit = u.empty() ? "px" : u;
  return std::isfinite(v) ? v : 0;
}

// A length in points; ground units and anything unknown give none (false).
bool Points(const std::string &text, double *points) {
  std::string unit;
  const double v = Length(text, &unit);
  if (unit == "pt") *points = v;
  else if (unit == "px") *points = v * 0.75;  // 96 pixels to the inch
  else if (unit == "mm") *points = v * 72.0 / 25.4;
  else if (unit == "cm") *points = v * 72.0 / 2.54;
  else if (unit == "in") *points = v * 72.0;
  else return false;
  return true;
}

// The number N of the first id "prefix-N" in a list of ids ("mapinfo-pen-2,ogr-pen-0").
bool IdNumber(const std::string *ids, const char *prefix, int *n) {
  if (!ids) return false;
  const std::string want = prefix;
  std::size_t at = 0;
  while (at <= ids->size()) {
    std::size_t end = ids->find(',', at);
    if (end == std::string::npos) end = ids->size();
    std::string id = Lower(ids->substr(at, end - at));
    while (!id.empty() && id.front() == ' ') id.erase(id.begin());
    if (id.compare(0, want.size(), want) == 0 && id.size() > want.size()) {
      char *stop = nullptr;
      const long v = std::strtol(id.c_str() + want.size(), &stop, 10);
      if (stop && *stop == '\0' && v >= 0 && v < 100000) {
        *n = static_cast<int>(v);
        return true;
      }
    }
    at = end + 1;
  }
  return false;
}

void ReadPen(const Tool &t, PenStyle *pen) {
  std::uint32_t c = 0;
  if (const std::string *v = Param(t, "c"); v && ParseStyleColor(v->c_str(), &c)) pen->color = c;
  if (const std::string *v = Param(t, "w")) {
    std::string unit;
    const double w = Length(*v, &unit);
    double pt = 0;
    if (unit == "px" && w >= 0.5 && w <= 7.5) {
      pen->lineWidth = static_cast<std::int16_t>(std::lround(w));
    } else if (unit == "px" && w < 0.5) {
      pen->lineWidth = 1;
    } else if (Points(*v, &pt)) {
      // Widths in points are kept in tenths above 10.
      const long tenths = std::lround(pt * 10.0);
      pen->lineWidth = static_cast<std::int16_t>(tenths < 1 ? 11 : tenths > kMaxPenWidthCode - 10 ? kMaxPenWidthCode : tenths + 10);
    }
  }
  const std::string *ids = Param(t, "id");
  int n = 0;
  if (IdNumber(ids, "mapinfo-pen-", &n) && n >= 1 && n <= 255) {
    pen->pattern = n;
  } else if (IdNumber(ids, "ogr-pen-", &n)) {
    // Solid, none, then the dashed kinds by their nearest pattern.
    static const int kPatterns[] = {2, 1, 5, 3, 10, 3, 14, 17, 3};
    pen->pattern = n < 9 ? kPatterns[n] : 2;
  } else if (Param(t, "p")) {
    pen->pattern = 5;  // a dash pattern of its own: a dashed line
  } else if (ids || Param(t, "c") || Param(t, "w")) {
    pen->pattern = 2;
  }
}

void ReadBrush(const Tool &t, BrushStyle *brush) {
  std::uint32_t c = 0;
  const std::string *fc = Param(t, "fc");
  const std::string *bc = Param(t, "bc");
  if (fc && ParseStyleColor(fc->c_str(), &c)) brush->foreColor = c;
  if (bc && ParseStyleColor(bc->c_str(), &c)) {
    brush->backColor = c;
    // "#rrggbb00": a background that is not there.
    brush->transparent = bc->size() == 9 && bc->compare(7, 2, "00") == 0 ? 1 : 0;
  } else {
    brush->transparent = 1;
  }
  const std::string *ids = Param(t, "id");
  int n = 0;
  if (IdNumber(ids, "mapinfo-brush-", &n) && n >= 1 && n <= 255) {
    brush->pattern = n;
  } else if (IdNumber(ids, "ogr-brush-", &n)) {
    // Solid, none, horizontal, vertical, two diagonals, cross, diagonal cross.
    static const int kPatterns[] = {2, 1, 3, 4, 6, 5, 7, 8};
    brush->pattern = n < 8 ? kPatterns[n] : 2;
  } else {
    brush->pattern = 2;
  }
  // A fill colour that is fully see-through fills nothing.
  if (fc && fc->size() == 9 && fc->compare(7, 2, "00") == 0) brush->pattern = 1;
}

void ReadSymbol(const Tool &t, SymbolStyle *symbol) {
  std::uint32_t c = 0;
  if (const std::string *v = Param(t, "c"); v && ParseStyleColor(v->c_str(), &c)) symbol->color = c;
  double pt = 0;
  if (const std::string *v = Param(t, "s"); v && Points(*v, &pt) && pt > 0)
    symbol->pointSize = static_cast<std::int16_t>(std::lround(pt < 1 ? 1 : pt > 240 ? 240 : pt));
  const std::string *ids = Param(t, "id");
  const std::string *face = Param(t, "f");
  int n = 0;
  if (IdNumber(ids, "font-sym-", &n) && face && !face->empty() && n <= 255) {
    symbol->kind = kSymbolFont;
    symbol->code = static_cast<std::int16_t>(n);
    std::memset(symbol->font.faceName, 0, sizeof symbol->font.faceName);
    strcpyn(symbol->font.faceName, face->c_str(), sizeof symbol->font.faceName);
    symbol->font.foreColor = symbol->color;
    if (const std::string *a = Param(t, "a")) {
      const double deg = std::fmod(std::strtod(a->c_str(), nullptr), 360.0);
      symbol->rotation = static_cast<std::int16_t>(std::lround((deg < 0 ? deg + 360 : deg) * 10.0) % 3600);
    }
    return;
  }
  if (IdNumber(ids, "mapinfo-sym-", &n) && n >= 31 && n <= 255) {
    symbol->kind = kSymbolVector;
    symbol->code = static_cast<std::int16_t>(n);
  } else if (IdNumber(ids, "ogr-sym-", &n)) {
    // Cross, diagonal cross, circle, filled circle, square, filled square, triangle,
    // filled triangle, star, filled star, vertical bar.
    static const int kCodes[] = {49, 50, 40, 34, 38, 32, 42, 36, 41, 35, 49};
    symbol->kind = kSymbolVector;
    symbol->code = static_cast<std::int16_t>(n < 11 ? kCodes[n] : 35);
  }
}

void ReadLabel(const Tool &t, FontStyle *font, FeatureLabel *label) {
  std::uint32_t c = 0;
  if (const std::string *v = Param(t, "c"); v && ParseStyleColor(v->c_str(), &c)) font->foreColor = c;
  if (const std::string *f = Param(t, "f"); f && !f->empty()) {
    // A list of faces: the first is the one meant.
    const std::string face = f->substr(0, f->find(','));
    std::memset(font->faceName, 0, sizeof font->faceName);
    strcpyn(font->faceName, face.c_str(), sizeof font->faceName);
  }
  auto flag = [&t](const char *key) {
    const std::string *v = Param(t, key);
    return v && std::atoi(v->c_str()) != 0;
  };
  std::uint32_t bits = font->style & ~static_cast<std::uint32_t>(kFontBold | kFontItalic | kFontUnderline | kFontStrikeout);
  if (flag("bo")) bits |= kFontBold;
  if (flag("it")) bits |= kFontItalic;
  if (flag("un")) bits |= kFontUnderline;
  if (flag("st")) bits |= kFontStrikeout;
  font->style = bits;
  double pt = 0;
  const std::string *size = Param(t, "s");
  if (size && Points(*size, &pt) && pt > 0) font->pointSize = static_cast<std::int16_t>(std::lround(pt > 999 ? 999 : pt));
  if (!label) return;
  label->present = true;
  if (const std::string *v = Param(t, "t")) label->text = *v;
  if (const std::string *v = Param(t, "a")) label->angle = std::strtod(v->c_str(), nullptr);
  if (size) {
    std::string unit;
    const double h = Length(*size, &unit);
    label->groundUnits = unit == "g";
    label->height = label->groundUnits ? h : pt;
  }
  if (const std::string *v = Param(t, "p")) {
    const int p = std::atoi(v->c_str());
    label->anchor = p >= 1 && p <= 12 ? p : 1;
  }
}

}  // namespace
}  // namespace feature_styles

bool ParseStyleColor(const char *text, std::uint32_t *color) {
  if (!text || text[0] != '#') return false;
  const std::size_t n = std::strlen(text + 1);
  if (n != 6 && n != 8) return false;
  std::uint32_t v = 0;
  for (std::size_t i = 1; i <= 6; ++i) {
    const char ch = text[i];
    int d = ch >= '0' && ch <= '9' ? ch - '0' : ch >= 'a' && ch <= 'f' ? ch - 'a' + 10 : ch >= 'A' && ch <= 'F' ? ch - 'A' + 10 : -1;
    if (d < 0) return false;
    v = v * 16 + static_cast<std::uint32_t>(d);
  }
  *color = v;
  return true;
}

bool ApplyFeatureStyleText(const char *styleText, StyleSet *styles, FeatureLabel *label) {
  using namespace feature_styles;
  if (!styleText || !*styleText || !styles) return false;
  bool understood = false;
  for (const Tool &t : Tools(styleText)) {
    if (t.name == "PEN") {
      // One pen text describes lines and borders alike.
      ReadPen(t, &styles->linePen);
      ReadPen(t, &styles->borderPen);
    } else if (t.name == "BRUSH") {
      ReadBrush(t, &styles->brush);
    } else if (t.name == "SYMBOL") {
      ReadSymbol(t, &styles->symbol);
    } else if (t.name == "LABEL") {
      ReadLabel(t, &styles->font, label);
    } else {
      continue;
    }
    understood = true;
  }
  return understood;
}

}  // namespace cv
