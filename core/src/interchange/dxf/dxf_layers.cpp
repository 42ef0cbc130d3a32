// What the import reads before the blocks: the header variables, the layer table of the
// TABLES section; the layers by name; the attribute columns collected from ATTRIB tags;
// and the mapping of drawing points into the target table's coordinates.
#include "interchange/dxf/dxf_reader.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>

#include "foundation/mbstring.h"
#include "foundation/value.h"

namespace cv::dxf {

namespace {

std::string Upper(const std::string &s) {
  std::string u = s;
  for (char &c : u) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return u;
}

bool LayerLess(const Layer &a, const Layer &b) { return Upper(a.name) < Upper(b.name); }

// Reads a header variable's groups up to the next code-0 or code-9 group (pushed back).
template <typename F>
bool ReadVariable(Reader *r, F take) {
  Group g;
  for (;;) {
    if (!r->groups.Read(&g)) return false;
    if (g.code == 0 || g.code == 9) {
      r->groups.PushBack();
      return true;
    }
    take(g);
  }
}

}  // namespace

bool ReadHeaderSection(Reader *r) {
  Group g;
  if (!r->groups.Read(&g)) return false;
  if (g.code != 0 || KeywordId(g) != kKwSection) return true;  // consumed, nothing else
  if (!r->groups.Read(&g)) return false;
  double limits[4] = {0, 0, 1, 1};
  bool limitsSeen = false, extentsValid = false;
  if (g.code == 2 && KeywordId(g) == kKwHeader) {
    r->headerSeen = true;
    for (;;) {
      if (!r->groups.Read(&g)) return false;
      if (g.code == 0 && KeywordId(g) == kKwEndsec) break;
      if (g.code != 9) continue;
      const unsigned id = KeywordId(g);
      bool ok = true;
      switch (id) {
        case kKwExtmin: case kKwExtmax: {
          double *xy = id == kKwExtmin ? &r->extents[0] : &r->extents[2];
          ok = ReadVariable(r, [&](const Group &v) {
            if (v.code == 10) xy[0] = v.d;
            if (v.code == 20) xy[1] = v.d;
          });
          r->extentsRead = r->extentsRead || ok;
          extentsValid = std::fabs(r->extents[0]) < 1e18 && std::fabs(r->extents[1]) < 1e18;
          break;
        }
        case kKwLimmin: case kKwLimmax: {
          double *xy = id == kKwLimmin ? &limits[0] : &limits[2];
          ok = ReadVariable(r, [&](const Group &v) {
            if (v.code == 10) xy[0] = v.d;
            if (v.code == 20) xy[1] = v.d;
          });
          limitsSeen = true;
          r->extentsRead = r->extentsRead || ok;
          break;
        }
        case kKwPdmode:
          ok = ReadVariable(r, [&](const Group &v) {
            if (v.code == 70) r->pdmode = static_cast<int>(v.i);
          });
          break;
        case kKwAcadver:
          ok = ReadVariable(r, [&](const Group &v) {
            if (v.code != 1) return;
            const std::string s = Upper(v.text);
            r->version = s == "AC1006" ? 10 : s == "AC1009" ? 12 : s >= "AC1012" ? 13 : r->version;
          });
          break;
        default:
          ok = ReadVariable(r, [](const Group &) {});
          break;
      }
      if (!ok) return false;
    }
  } else {
    r->groups.PushBack();
    r->code = kWarnNoHeader;
    return true;
  }
  r->extentsValid = extentsValid;
  if (!extentsValid && limitsSeen) std::copy(limits, limits + 4, r->extents);
  if (r->extents[0] > r->extents[2]) std::swap(r->extents[0], r->extents[2]);
  if (r->extents[1] > r->extents[3]) std::swap(r->extents[1], r->extents[3]);
  for (double &v : r->extents)
    if (!std::isfinite(v)) v = 0;
  return true;
}

bool MeasureEntityExtents(Reader *r) {
  const GroupReader::Mark back = r->groups.Where();
  Group g;
  // A file without a header stands after its first SECTION, its name still to read.
  bool inEntities = false, sectionNamed = true, any[2] = {false, false};
  double low[2] = {0, 0}, high[2] = {0, 0}, pad = 0;
  while (r->groups.Read(&g)) {
    if (g.code == 0) {
      const unsigned id = KeywordId(g);
      if (id == kKwEof || (inEntities && id == kKwEndsec)) break;
      sectionNamed = id == kKwSection;
      continue;
    }
    if (sectionNamed) {
      sectionNamed = false;
      if (g.code == 2) inEntities = KeywordId(g) == kKwEntities;
      continue;
    }
    if (!inEntities || !std::isfinite(g.d) || std::fabs(g.d) >= 1e18) continue;
    // Codes 10-18 are x values of points, 20-28 their y values; 40 a radius, a height or
    // a width.
    if (g.code == 40) {
      pad = std::max(pad, std::fabs(g.d));
      continue;
    }
    const int axis = g.code >= 10 && g.code <= 18 ? 0 : g.code >= 20 && g.code <= 28 ? 1 : -1;
    if (axis < 0) continue;
    if (!any[axis]) low[axis] = high[axis] = g.d;
    low[axis] = std::min(low[axis], g.d);
    high[axis] = std::max(high[axis], g.d);
    any[axis] = true;
  }
  // What stopped the pass (a damaged group, the end of the file) is the reading's to meet
  // again in its place.
  r->groups.ClearError();
  if (!r->groups.GoTo(back)) return false;
  if (any[0] && any[1]) {
    r->extents[0] = low[0] - pad;
    r->extents[1] = low[1] - pad;
    r->extents[2] = high[0] + pad;
    r->extents[3] = high[1] + pad;
  }
  return true;
}

bool SkipClassesSection(Reader *r) {
  Group g;
  const GroupReader::Mark m = r->groups.Where();
  // The end of the file before any class is the entities' reading to report; a damaged
  // group is not.
  auto back = [&]() {
    if (r->groups.Error() != 0 && r->groups.Error() != kErrEndOfFile) return false;
    r->groups.GoTo(m);
    r->groups.ClearError();
    return true;
  };
  if (!r->groups.Read(&g)) return back();
  if (g.code == 0 && KeywordId(g) == kKwSection) {
    if (!r->groups.Read(&g)) return back();
    if (g.code == 2 && KeywordId(g) == kKwClasses) {
      // A class list cut short or damaged is a damaged file, never an empty one.
      for (;;) {
        if (!r->groups.Read(&g)) return false;
        if (g.code == 0 && KeywordId(g) == kKwEndsec) return true;
      }
    }
  }
  r->groups.GoTo(m);
  return true;
}

bool ReadTablesSection(Reader *r, bool choosing) {
  Group g;
  const GroupReader::Mark m = r->groups.Where();
  bool ok = r->groups.Read(&g);
  if (ok && g.code == 0 && KeywordId(g) == kKwSection) ok = r->groups.Read(&g);
  if (!ok || g.code != 2 || KeywordId(g) != kKwTables) {
    r->groups.GoTo(m);
    r->groups.ClearError();
    if (r->code == 0) r->code = kWarnNoTables;
  } else {
    r->tablesSeen = true;
    bool inLayers = false;
    Layer layer;
    bool haveLayer = false;
    auto keep = [&]() {
      if (haveLayer) r->layers.push_back(layer);
      haveLayer = false;
    };
    for (;;) {
      if (!r->groups.Read(&g)) return false;
      if (g.code == 0) {
        const unsigned id = KeywordId(g);
        keep();
        if (id == kKwEndsec) break;
        if (id == kKwTable) {
          if (!r->groups.Read(&g)) return false;
          inLayers = g.code == 2 && KeywordId(g) == kKwLayer;
          continue;
        }
        if (id == kKwEndtab) {
          inLayers = false;
          continue;
        }
        if (inLayers && id == kKwLayer) {
          layer = Layer{};
          haveLayer = true;
          continue;
        }
        continue;  // an entry of another table, or a layer's end
      }
      if (!haveLayer) continue;
      if (g.code == 2) layer.name = std::string(g.text).substr(0, 31);
      if (g.code == 6) layer.linetype = LinetypeCode(g.text);
      if (g.code == 62) layer.colour = static_cast<int>(g.i) & 0xff;
      if (g.code == 420) layer.trueColour = static_cast<int>(g.i & 0xFFFFFF);
      if (g.code == 70) layer.frozen = (g.i & 1) != 0;
    }
  }
  // Names compare without regard to case: later duplicates are one layer.
  std::stable_sort(r->layers.begin(), r->layers.end(), LayerLess);
  r->layers.erase(std::unique(r->layers.begin(), r->layers.end(),
                              [](const Layer &a, const Layer &b) { return Upper(a.name) == Upper(b.name); }),
                  r->layers.end());
  r->defaultLayer = -1;
  for (std::size_t k = 0; k < r->layers.size(); ++k)
    if (r->layers[k].name == "0") r->defaultLayer = static_cast<int>(k);
  // A listing shows the file's own layers under their own names (a drawing of one layer
  // keeps its name); the default layer is added for a file that names none, and for an
  // import, whose entities on layers the table lacks fall to it.
  if (r->defaultLayer < 0 && (choosing || r->layers.empty())) {
    Layer zero;
    zero.name = "0";
    r->layers.push_back(zero);
    std::stable_sort(r->layers.begin(), r->layers.end(), LayerLess);
    for (std::size_t k = 0; k < r->layers.size(); ++k)
      if (r->layers[k].name == "0") r->defaultLayer = static_cast<int>(k);
  }
  return true;
}

int LayerIndex(Reader *r, const char *name) {
  const std::string key = Upper(std::string(name).substr(0, 31));
  std::size_t lo = 0, hi = r->layers.size();
  while (lo < hi) {
    const std::size_t mid = (lo + hi) / 2;
    const std::string m = Upper(r->layers[mid].name);
    if (m == key) return static_cast<int>(mid);
    if (m < key) lo = mid + 1;
    else hi = mid;
  }
  // A name the layer table does not hold is the default layer's.
  return r->defaultLayer >= 0 ? r->defaultLayer : 0;
}

double ArcTolerance(const Reader *r) {
  return (std::fabs(r->extents[2] - r->extents[0]) + std::fabs(r->extents[3] - r->extents[1])) * 0.0001;
}

void InsertLevelsPoint(const Reader *r, double *px, double *py) {
  double x = *px, y = *py;
  for (std::size_t k = r->levels.size(); k-- > 0;) {
    const InsertLevel &l = r->levels[k];
    x = x - l.baseX + l.x;
    y = y - l.baseY + l.y;
    if (l.xscale != 1) x = (x - l.x) * l.xscale + l.x;
    if (l.yscale != 1) y = (y - l.y) * l.yscale + l.y;
    if (l.cosine != 0 || l.sine != 0) {
      const double dx = x - l.x, dy = y - l.y;
      x = l.cosine * dx - l.sine * dy + l.x;
      y = l.cosine * dy + l.sine * dx + l.y;
    }
  }
  *px = x;
  *py = y;
}

LevelsLinear InsertLevelsLinear(const Reader *r) {
  LevelsLinear m;
  for (std::size_t k = r->levels.size(); k-- > 0;) {
    const InsertLevel &l = r->levels[k];
    // Scaled, then turned: the level's matrix times what the deeper levels made.
    const double a = l.cosine * l.xscale, b = -l.sine * l.yscale, c = l.sine * l.xscale, d = l.cosine * l.yscale;
    const LevelsLinear in = m;
    m.xx = a * in.xx + b * in.yx;
    m.xy = a * in.xy + b * in.yy;
    m.yx = c * in.xx + d * in.yx;
    m.yy = c * in.xy + d * in.yy;
  }
  return m;
}

bool TransformPoint(Reader *r, double x, double y, IntPoint *out) {
  InsertLevelsPoint(r, &x, &y);
  return MapDrawingPoint(r, x, y, out);
}

bool MapDrawingPoint(Reader *r, double x, double y, IntPoint *out) {
  const double sw = r->source[2] - r->source[0], sh = r->source[3] - r->source[1];
  double X = sw != 0 ? (x - r->source[0]) * (r->dest[2] - r->dest[0]) / sw + r->dest[0] : x;
  double Y = sh != 0 ? (y - r->source[1]) * (r->dest[3] - r->dest[1]) / sh + r->dest[1] : y;
  if (r->mirror) X = r->dest[2] + r->dest[0] - X;
  DblPoint d{X, Y};
  CoordsToIntPoints(&d, out, &r->cs, 1);
  if (!std::isfinite(X) || !std::isfinite(Y) || std::abs(static_cast<long long>(out->x)) >= 1000000000LL ||
      std::abs(static_cast<long long>(out->y)) >= 1000000000LL) {
    r->code = kWarnOutOfRange;
    r->codeLine = r->groups.Line();
    return false;
  }
  return true;
}

namespace {

// The type a value gives its column, and its decimals.
void AttrValueType(const Reader *r, const std::string &text, unsigned *type, int *decimals) {
  *decimals = 0;
  const char *p = text.c_str();
  char *end = nullptr;
  bool integer = false, real = false;
  if (!text.empty()) {
    std::strtoll(p, &end, 10);
    integer = end && *end == '\0' && end != p;
    if (!integer) {
      std::strtod(p, &end);
      real = end && *end == '\0' && end != p && text.find_first_of("xXnN") == std::string::npos;
    }
  }
  if (integer) {
    const long long v = std::strtoll(p, nullptr, 10);
    *type = v >= -32767 && v <= 32767 ? kTagSmallInt : v >= -2147483647LL && v <= 2147483647LL ? kTagInteger
                                                                                                : kTagFloat;
    if (!r->options->integerAsDecimal) return;
    *type = kTagDecimal;
    return;
  }
  if (real) {
    *type = kTagFloat;
    if (!r->options->floatAsDecimal && !r->options->integerAsDecimal) return;
    const std::size_t dot = text.find('.');
    *decimals = dot == std::string::npos ? 0 : static_cast<int>(text.size() - dot - 1);
    *type = kTagDecimal;
    return;
  }
  *type = kTagChar;
}

}  // namespace

void AddAttrColumn(Reader *r, const std::string &tag, const std::string *value, int width) {
  AttrColumn n;
  n.name = tag.substr(0, 31);
  if (value) {
    AttrValueType(r, *value, &n.type, &n.decimals);
    n.width = std::max(width, static_cast<int>(value->size()));
    n.typed = true;
  } else {
    n.width = width;
  }
  for (AttrColumn &e : r->attrColumns) {
    if (!StringsEqualNoCase(e.name.c_str(), n.name.c_str())) continue;
    e.width = std::max(e.width, n.width);
    e.decimals = std::max(e.decimals, n.decimals);
    if (!n.typed) return;
    if (!e.typed) {
      e.type = n.type;
      e.typed = true;
      return;
    }
    switch (n.type) {
      case kTagInteger:
        if (e.type != kTagChar && e.type != kTagFloat) e.type = kTagInteger;
        break;
      case kTagSmallInt:
        if (e.type != kTagChar && e.type != kTagFloat && e.type != kTagInteger) e.type = kTagSmallInt;
        break;
      case kTagFloat:
        if (e.type != kTagChar) e.type = kTagFloat;
        break;
      case kTagChar:
        e.type = kTagChar;
        break;
      default:
        if (e.type != kTagChar) e.type = n.type;
        break;
    }
    return;
  }
  r->attrColumns.push_back(n);
}

}  // namespace cv::dxf
