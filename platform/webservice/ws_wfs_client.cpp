// The WFS client: capabilities, feature-type descriptions, GetFeature answers in GML 2 and
// GML 3 read into (id, properties, WKB geometry) features, and transactions posted whole.
#include <libxml/parser.h>
#include "platform/webservice/ws_xml_document.h"
#include <libxml/tree.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <new>
#include <string>
#include <vector>

#include "platform/webservice/web_service_abi.h"
#include "ws_client_base.h"
#include "ws_errors.h"
#include "ws_http.h"
#include "ws_wfs_answers.h"

namespace cvws {

namespace {

// A feature with more properties than this is damage, not data.
constexpr std::size_t kMostProperties = 4096;
// Bounds recursion over documents from outside, which could otherwise nest deep enough to exhaust
// the stack. Walk simply goes no deeper and reports nothing.
constexpr int kMostDepth = 64;

// The caller's callback is kept here rather than in the HTTP settings, which hold RelayProgress
// and this client instead; WFS_SetProgress keeps the two in step.
struct WfsClient : ClientBase {
  WfsClient() : ClientBase(ClientKind::kWfs) {}
  CvWfsProgressFn progressFn = nullptr;  // the caller's, relayed from the exchanges
  void *progressUser = nullptr;
};

// Splits at newlines and drops empty lines, so a trailing or doubled newline adds no entry. A
// carriage return stays part of its line, and the text must not be null.
std::vector<std::string> Lines(const char *text) {
  std::vector<std::string> out;
  std::string line;
  for (const char *p = text; *p; ++p) {
    if (*p == '\n') {
      if (!line.empty()) out.push_back(line);
      line.clear();
    } else {
      line += *p;
    }
  }
  // The last line may come without a newline.
  if (!line.empty()) out.push_back(line);
  return out;
}

// Working character by character keeps the ampersands it writes from being escaped again. The
// quote is escaped too, because the result also goes into an attribute value (srsName).
std::string XmlText(const std::string &s) {
  std::string out;
  for (char ch : s) {
    switch (ch) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += ch;
    }
  }
  return out;
}

// The OGC filter of the rows "property TAB operator TAB value" (operators = <> < > <= >=
// like; like takes * and ? as wild cards), all of which must hold, and of the extent when
// one is given (in the system asked for, east first). False for a row it cannot read.
bool FilterDocument(const char *rows, const double *box, const std::string &srsName, const std::string &geometry,
                    std::string *out) {
  static const std::pair<const char *, const char *> kOperators[] = {
      {"=", "PropertyIsEqualTo"},        {"<>", "PropertyIsNotEqualTo"},        {"<", "PropertyIsLessThan"},
      {">", "PropertyIsGreaterThan"},    {"<=", "PropertyIsLessThanOrEqualTo"}, {">=", "PropertyIsGreaterThanOrEqualTo"},
      {"like", "PropertyIsLike"}};
  std::vector<std::string> parts;
  for (const std::string &line : Lines(rows)) {
    // Only the first two tabs separate, so a value may itself contain tabs.
    const auto t1 = line.find('\t');
    const auto t2 = t1 == std::string::npos ? std::string::npos : line.find('\t', t1 + 1);
    // Both tabs and a property name are required; an empty value is accepted and gives an empty
    // literal.
    if (t2 == std::string::npos || t1 == 0) return false;
    const std::string name = line.substr(0, t1), op = line.substr(t1 + 1, t2 - t1 - 1), value = line.substr(t2 + 1);
    const char *element = nullptr;
    for (const auto &o : kOperators)
      if (op == o.first) element = o.second;
    // The operator must match the table exactly, without blanks around it and with "like" in lower
    // case.
    if (!element) return false;
    std::string e = std::string("<") + element;
    // With the backslash as escape character, a value can ask for a literal star or question mark
    // by putting a backslash before it.
    if (op == "like") e += " wildCard=\"*\" singleChar=\"?\" escapeChar=\"\\\"";
    e += "><PropertyName>" + XmlText(name) + "</PropertyName><Literal>" + XmlText(value) + "</Literal></" + element + ">";
    parts.push_back(e);
  }
  if (box) {
    // An EPSG system in the form whose axes are always east, north: the servers read a
    // box in it alike whatever the version.
    std::string srs = srsName;
    // "EPSG:4326" becomes the epsg.xml form ending in "#4326". A name in another form passes
    // unchanged.
    if (srs.rfind("EPSG:", 0) == 0) srs = "http://www.opengis.net/gml/srs/epsg.xml#" + srs.substr(5);
    // Ten significant digits need at most 17 characters a number, so four of them and their
    // separators fit well within the buffer.
    char b[200];
    std::snprintf(b, sizeof b, "%.10g,%.10g %.10g,%.10g", box[0], box[1], box[2], box[3]);
    std::string e = "<BBOX>";
    // Without a geometry name the box names no property, and which geometry it applies to is left
    // to the server.
    if (!geometry.empty()) e += "<PropertyName>" + XmlText(geometry) + "</PropertyName>";
    e += "<gml:Box" + (srs.empty() ? std::string() : " srsName=\"" + XmlText(srs) + "\"") + "><gml:coordinates>" + b +
         "</gml:coordinates></gml:Box>";
    parts.push_back(e + "</BBOX>");
  }
  std::string body;
  for (const std::string &p : parts) body += p;
  // The And element takes two conditions or more, so a single condition stands alone in the
  // filter.
  if (parts.size() > 1) body = "<And>" + body + "</And>";
  *out = "<Filter xmlns=\"http://www.opengis.net/ogc\" xmlns:gml=\"http://www.opengis.net/gml\">" + body + "</Filter>";
  // Rows of blank lines with no box give no condition, which counts as failure: an empty filter is
  // not a filter to send.
  return !parts.empty();
}

// Calls progressFn without a null check: WFS_SetProgress installs this relay only together with a
// callback.
int RelayProgress(void *user, long long received, long long expected) {
  const auto *c = static_cast<const WfsClient *>(user);
  return c->progressFn(c->progressUser, received, expected) != 0;
}

// A null node gives an empty name, so error messages can be built even for a document without a
// root.
const char *LocalName(const xmlNode *n) { return n && n->name ? reinterpret_cast<const char *>(n->name) : ""; }

// libxml2 keeps the prefix apart from the name, so "gml:Point" and "Point" both match "Point". The
// namespace itself is not compared.
bool Is(const xmlNode *n, const char *name) { return n && n->type == XML_ELEMENT_NODE && !std::strcmp(LocalName(n), name); }

// Joins the text of all descendants, not just the node's own. A null node gives an empty string,
// which callers use for optional children such as a missing Title. The buffer libxml2 returns is
// the caller's to free.
std::string Text(const xmlNode *n) {
  xmlChar *t = xmlNodeGetContent(n);
  std::string s = t ? reinterpret_cast<const char *>(t) : "";
  xmlFree(t);
  return s;
}

// Matched by local name, so "gml:id" answers to "id". The node must be a non-null element, because
// properties is read without a check.
std::string Attr(const xmlNode *n, const char *name) {
  for (const xmlAttr *a = n->properties; a; a = a->next)
    if (!std::strcmp(reinterpret_cast<const char *>(a->name), name)) {
      xmlChar *v = xmlNodeListGetString(n->doc, a->children, 1);
      std::string s = v ? reinterpret_cast<const char *>(v) : "";
      xmlFree(v);
      return s;
    }
  return {};
}

// Passes over the white space and comments between elements. Null in gives null out, so it can be
// wrapped around Child without a check in between.
const xmlNode *FirstElement(const xmlNode *n) {
  for (const xmlNode *c = n ? n->children : nullptr; c; c = c->next)
    if (c->type == XML_ELEMENT_NODE) return c;
  return nullptr;
}

// Looks at direct children only; a deeper element of the same name is not found.
const xmlNode *Child(const xmlNode *n, const char *name) {
  for (const xmlNode *c = n ? n->children : nullptr; c; c = c->next)
    if (Is(c, name)) return c;
  return nullptr;
}

std::string Trim(const std::string &s) {
  const auto b = s.find_first_not_of(" \t\r\n");
  if (b == std::string::npos) return {};
  return s.substr(b, s.find_last_not_of(" \t\r\n") - b + 1);
}

using Points = std::vector<double>;  // x, y pairs

// An SRS whose axes come north first: the URN and URL forms of the geographic EPSG codes.
bool NorthFirst(const std::string &srs) {
  // The short form "EPSG:4326" stops here and counts as east first.
  if (srs.find("urn:") == std::string::npos && srs.find("opengis.net/def/crs") == std::string::npos) return false;
  // Takes the digits at the end of the name: "urn:ogc:def:crs:EPSG::4326" gives 4326 and is north
  // first, while the same form with 25832 is not. A name that ends in no digit gives false.
  const auto end = srs.find_last_not_of("0123456789");
  if (end == std::string::npos || end + 1 >= srs.size()) return false;
  const long code = std::strtol(srs.c_str() + end + 1, nullptr, 10);
  return code >= 4000 && code < 5000;
}

// Turns one GML geometry into WKB by appending to wkb as it walks. Set swap before calling
// Geometry, and use a fresh reader for each geometry. When Geometry returns false, wkb may hold a
// half-written value and must be thrown away, as ReadFeature does.
struct GeometryReader {
  bool swap = false;
  std::string wkb;
  int depth = 0;

  void U8(unsigned v) { wkb.push_back(static_cast<char>(v)); }
  // Shifting out the low byte first gives little-endian order whatever the machine's own order is:
  // 1000 is written as the bytes E8 03 00 00.
  void U32(std::uint32_t v) {
    for (int k = 0; k < 4; ++k) wkb.push_back(static_cast<char>((v >> (8 * k)) & 0xff));
  }
  void F64(double d) {
    std::uint64_t v;
    // The bits are copied because reading a double through an integer pointer is undefined in C++.
    std::memcpy(&v, &d, 8);
    for (int k = 0; k < 8; ++k) wkb.push_back(static_cast<char>((v >> (8 * k)) & 0xff));
  }
  // The leading 1 declares little-endian order to the reader of the WKB. Members of a
  // multi-geometry carry this header too, not just the outermost value.
  void Header(std::uint32_t type) {
    U8(1);
    U32(type);
  }

  // The positions of an element: GML 2 coordinates (with its separators), GML 3 posList or
  // pos elements, or coord elements.
  bool Read(const xmlNode *n, Points *out) {
    // Callers reuse one list for several elements, so old positions must go first. An element
    // without any position still returns true with an empty list; the callers check the count
    // themselves.
    out->clear();
    if (const xmlNode *c = Child(n, "coordinates")) {
      // The separators may be set by attributes: "cs" between the numbers of a tuple, "ts" between
      // tuples, "decimal" for the decimal sign. Only the first character of each is used.
      std::string cs = Attr(c, "cs"), ts = Attr(c, "ts"), dec = Attr(c, "decimal");
      const char csep = cs.empty() ? ',' : cs[0];
      const char tsep = ts.empty() ? ' ' : ts[0];
      std::string text = Text(c);
      // Replaced before the text is split, as strtod is meant to see a point. With decimal "," and
      // cs ";", the tuple "1,5;2,5" becomes "1.5;2.5" and gives 1.5 and 2.5.
      if (!dec.empty() && dec[0] != '.')
        for (char &ch : text)
          if (ch == dec[0]) ch = '.';
      std::string tuple;
      // Ends one tuple: an empty one, as between two blanks, is skipped, fewer than two numbers
      // refuse the element, and numbers after the second, such as a height, are checked but
      // dropped.
      auto flush = [&]() -> bool {
        const std::string t = Trim(tuple);
        tuple.clear();
        if (t.empty()) return true;
        std::vector<double> v;
        std::size_t at = 0;
        // The end position itself is allowed, so a trailing separator yields one more, empty part:
        // "1,2," is refused rather than read as "1,2".
        while (at <= t.size()) {
          const auto next = t.find(csep, at);
          const std::string part = Trim(t.substr(at, next == std::string::npos ? std::string::npos : next - at));
          char *end = nullptr;
          const double d = std::strtod(part.c_str(), &end);
          // The whole part must be a number; "12abc" leaves the end pointer on "a" and is refused.
          if (part.empty() || *end || !std::isfinite(d)) return false;
          v.push_back(d);
          if (next == std::string::npos) break;
          at = next + 1;
        }
        if (v.size() < 2) return false;
        out->push_back(v[0]);
        out->push_back(v[1]);
        return true;
      };
      for (char ch : text) {
        const bool space = ch == ' ' || ch == '\t' || ch == '\n' || ch == '\r';
        // With the default separator any white space ends a tuple, so coordinates broken over
        // lines are read. With another separator, white space stays in the tuple and is trimmed
        // around each number.
        if (ch == tsep || (tsep == ' ' && space)) {
          if (!flush()) return false;
        } else {
          tuple += ch;
        }
      }
      // The last tuple has no separator after it.
      return flush();
    }
    // Reads numbers parted by white space. strtod skips leading blanks by itself, so a failure on
    // a blank means only trailing white space is left; any other character, a comma included,
    // refuses the text.
    auto numbers = [](const std::string &t, std::vector<double> *v) {
      const char *p = t.c_str();
      while (*p) {
        char *end = nullptr;
        const double d = std::strtod(p, &end);
        if (end == p) {
          if (std::strchr(" \t\r\n", *p)) {
            ++p;
            continue;
          }
          return false;
        }
        v->push_back(d);
        p = end;
      }
      return true;
    };
    if (const xmlNode *c = Child(n, "posList")) {
      std::vector<double> v;
      if (!numbers(Text(c), &v)) return false;
      const std::string dim = Attr(c, "srsDimension");
      // Without the attribute a position has two numbers. A text that is no number becomes 0, and
      // a negative one a huge unsigned value; the range check below refuses both, and it runs
      // before the remainder, so there is no division by zero.
      const std::size_t d = dim.empty() ? 2 : static_cast<std::size_t>(std::atoi(dim.c_str()));
      if (d < 2 || d > 4 || v.size() % d) return false;
      // With srsDimension 3, the six numbers 1 2 9 3 4 9 give the points (1, 2) and (3, 4); the
      // third number of each is dropped.
      for (std::size_t k = 0; k < v.size(); k += d) {
        out->push_back(v[k]);
        out->push_back(v[k + 1]);
      }
    } else {
      // Positions are gathered in document order from the direct children, and other elements are
      // passed over.
      for (const xmlNode *c = n->children; c; c = c->next) {
        if (Is(c, "pos")) {
          std::vector<double> v;
          if (!numbers(Text(c), &v) || v.size() < 2) return false;
          out->push_back(v[0]);
          out->push_back(v[1]);
        } else if (Is(c, "coord")) {
          const xmlNode *x = Child(c, "X"), *y = Child(c, "Y");
          if (!x || !y) return false;
          std::vector<double> v;
          if (!numbers(Text(x), &v) || !numbers(Text(y), &v) || v.size() != 2) return false;
          out->insert(out->end(), v.begin(), v.end());
        }
      }
    }
    // A position is finite numbers (as the coordinates above): strtod takes "nan", "inf"
    // and numbers past a double's range (as infinities) as readily as digits.
    for (double d : *out)
      if (!std::isfinite(d)) return false;
    // Done once at the end so that it covers all the notations above: latitude, longitude leaves
    // here as x, y.
    if (swap)
      for (std::size_t k = 0; k + 1 < out->size(); k += 2) std::swap((*out)[k], (*out)[k + 1]);
    return true;
  }

  // The count is in points, half the numbers held: a list of 8 doubles is written with count 4.
  void PutPoints(const Points &p) {
    U32(static_cast<std::uint32_t>(p.size() / 2));
    for (double d : p) F64(d);
  }

  // A ring element (LinearRing, or a Ring of curve members).
  bool Ring(const xmlNode *holder, std::vector<Points> *rings) {
    const xmlNode *r = FirstElement(holder);
    if (!r) return false;
    Points p;
    if (Is(r, "LinearRing")) {
      if (!Read(r, &p)) return false;
    } else if (Is(r, "Ring")) {
      // The members are joined end to end, so a point that ends one curve and starts the next is
      // kept twice.
      for (const xmlNode *m = r->children; m; m = m->next) {
        if (!Is(m, "curveMember")) continue;
        Points part;
        // An empty curveMember gives a null element, which Line refuses, and with it the whole
        // ring.
        if (!Line(FirstElement(m), &part)) return false;
        p.insert(p.end(), part.begin(), part.end());
      }
    } else {
      return false;
    }
    // A ring without a position refuses its polygon.
    if (p.size() < 2) return false;
    rings->push_back(std::move(p));
    return true;
  }

  // A LineString, or a Curve of LineStringSegments.
  bool Line(const xmlNode *n, Points *p) {
    // Four numbers are two points, the least a line can have.
    if (Is(n, "LineString")) return Read(n, p) && p->size() >= 4;
    if (Is(n, "Curve")) {
      p->clear();
      // Starts at the first segment and follows its siblings, appending the positions of each;
      // where two segments meet, the shared point is kept twice.
      for (const xmlNode *s = FirstElement(Child(n, "segments")); s; s = s->next) {
        if (s->type != XML_ELEMENT_NODE) continue;
        Points part;
        if (!Read(s, &part)) return false;
        p->insert(p->end(), part.begin(), part.end());
      }
      return p->size() >= 4;
    }
    return false;
  }

  bool PolygonRings(const xmlNode *n, std::vector<Points> *rings) {
    if (Is(n, "Surface")) {
      const xmlNode *patch = FirstElement(Child(n, "patches"));
      return patch && PolygonRings(patch, rings);
    }
    if (!Is(n, "Polygon") && !Is(n, "PolygonPatch")) return false;
    // The outer ring is read in a pass of its own because WKB puts it first, whatever order the
    // document has. A second outer ring refuses the polygon.
    for (const xmlNode *c = n->children; c; c = c->next) {
      if (Is(c, "outerBoundaryIs") || Is(c, "exterior")) {
        if (!rings->empty() || !Ring(c, rings)) return false;
      }
    }
    if (rings->empty()) return false;
    for (const xmlNode *c = n->children; c; c = c->next)
      if ((Is(c, "innerBoundaryIs") || Is(c, "interior")) && !Ring(c, rings)) return false;
    return true;
  }

  // Writes its own header, so the same call serves a lone polygon and a member of a multi-polygon.
  void PutPolygon(const std::vector<Points> &rings) {
    Header(3);
    U32(static_cast<std::uint32_t>(rings.size()));
    for (const Points &r : rings) PutPoints(r);
  }

  // The members of a multi-geometry: every element child of each member element (the
  // GML 3 plural members hold several).
  std::vector<const xmlNode *> Members(const xmlNode *n) {
    // Three member elements with one Point each and a single plural member with three Points give
    // the same list. The names of the member elements are not tested; the callers test the
    // geometries inside.
    std::vector<const xmlNode *> out;
    for (const xmlNode *m = n->children; m; m = m->next) {
      if (m->type != XML_ELEMENT_NODE) continue;
      for (const xmlNode *g = m->children; g; g = g->next)
        if (g->type == XML_ELEMENT_NODE) out.push_back(g);
    }
    return out;
  }

  // Writes one geometry, header first, and returns false for a kind it does not know. The header
  // numbers are the WKB types: 1 point, 2 line, 3 polygon, 4 to 6 their multi forms, 7 a
  // collection.
  bool Geometry(const xmlNode *n) {
    if (++depth > kMostDepth) return false;
    Points p;
    if (Is(n, "Point")) {
      if (!Read(n, &p) || p.size() != 2) return false;
      // A point carries no count, so it is 21 bytes: 5 of header and two doubles.
      Header(1);
      F64(p[0]);
      F64(p[1]);
      return true;
    }
    if (Is(n, "LineString") || Is(n, "Curve")) {
      if (!Line(n, &p)) return false;
      Header(2);
      PutPoints(p);
      return true;
    }
    if (Is(n, "Polygon") || Is(n, "Surface")) {
      std::vector<Points> rings;
      if (!PolygonRings(n, &rings)) return false;
      PutPolygon(rings);
      return true;
    }
    const auto members = Members(n);
    if (Is(n, "MultiPoint")) {
      Header(4);
      // The count is written before the members are read, so a member that fails must fail the
      // whole geometry; skipping it would leave the count too high for what follows.
      U32(static_cast<std::uint32_t>(members.size()));
      for (const xmlNode *m : members) {
        if (!Is(m, "Point") || !Read(m, &p) || p.size() != 2) return false;
        Header(1);
        F64(p[0]);
        F64(p[1]);
      }
      return true;
    }
    if (Is(n, "MultiLineString") || Is(n, "MultiCurve")) {
      Header(5);
      U32(static_cast<std::uint32_t>(members.size()));
      for (const xmlNode *m : members) {
        // Line starts its list afresh on each of its successful paths, so p can be shared by the
        // members.
        if (!Line(m, &p)) return false;
        Header(2);
        PutPoints(p);
      }
      return true;
    }
    if (Is(n, "MultiPolygon") || Is(n, "MultiSurface")) {
      Header(6);
      U32(static_cast<std::uint32_t>(members.size()));
      for (const xmlNode *m : members) {
        std::vector<Points> rings;
        if (!PolygonRings(m, &rings)) return false;
        PutPolygon(rings);
      }
      return true;
    }
    if (Is(n, "MultiGeometry")) {
      Header(7);
      U32(static_cast<std::uint32_t>(members.size()));
      // Members may be of mixed kinds, so each goes back through Geometry, which writes its own
      // header.
      for (const xmlNode *m : members)
        if (!Geometry(m)) return false;
      return true;
    }
    return false;
  }
};

// Keep this list in step with the branches of GeometryReader::Geometry: a name listed here without
// a branch there makes ReadFeature refuse the feature. Null is accepted, since ReadFeature passes
// what FirstElement found.
bool IsGeometryElement(const xmlNode *n) {
  static const char *const kNames[] = {"Point", "LineString", "Curve", "Polygon", "Surface", "MultiPoint",
                                      "MultiLineString", "MultiCurve", "MultiPolygon", "MultiSurface",
                                      "MultiGeometry"};
  if (!n || n->type != XML_ELEMENT_NODE) return false;
  for (const char *k : kNames)
    if (Is(n, k)) return true;
  return false;
}

// Follows the first element at each level down, so a multi-geometry without a name takes the one
// on its first member, and a boundedBy the one on the box inside it. A null start gives an empty
// name.
std::string SrsOf(const xmlNode *n) {
  for (; n; n = FirstElement(n)) {
    const std::string s = Attr(n, "srsName");
    if (!s.empty()) return s;
  }
  return {};
}

// One feature element to the callback; false when it is damaged or the callback stops.
bool ReadFeature(const xmlNode *f, const std::string &documentSrs, bool northFirst, CvWfsFeatureFn fn, void *user,
                 bool *stopped) {
  // GML 3 names a feature by gml:id, GML 2 by fid. A feature with neither has an empty id.
  std::string fid = Attr(f, "id");
  if (fid.empty()) fid = Attr(f, "fid");
  std::vector<std::string> names, values;
  std::string wkb;
  bool geometrySeen = false;
  for (const xmlNode *p = f->children; p; p = p->next) {
    if (p->type != XML_ELEMENT_NODE) continue;
    // The name element of GML itself is left out, but a property called "name" in the type's own
    // namespace is kept.
    const bool gmlOwn = p->ns && p->ns->href && std::strstr(reinterpret_cast<const char *>(p->ns->href), "opengis.net/gml");
    if (Is(p, "boundedBy") || (gmlOwn && Is(p, "name"))) continue;
    const xmlNode *g = FirstElement(p);
    // A property is taken as a geometry by its first child element, not by its own name, which
    // differs from one feature type to another.
    if (IsGeometryElement(g)) {
      if (geometrySeen) continue;  // the first geometry is the feature's
      geometrySeen = true;
      GeometryReader r;
      // The geometry's own system comes before the collection's. When northFirst is set neither
      // matters, as the request fixed the axis order.
      std::string srs = SrsOf(g);
      if (srs.empty()) srs = documentSrs;
      r.swap = northFirst || NorthFirst(srs);
      if (!r.Geometry(g)) {
        StoreError(CV_WS_ERR_BAD_ANSWER, fid, "unreadable geometry");
        return false;
      }
      wkb = std::move(r.wkb);
      continue;
    }
    // Tested before adding, so exactly kMostProperties are still accepted. Geometries and skipped
    // elements do not count.
    if (names.size() >= kMostProperties) {
      StoreError(CV_WS_ERR_BAD_ANSWER, fid, "too many properties");
      return false;
    }
    names.emplace_back(LocalName(p));
    // A property holding elements keeps its name but is given an empty value, rather than the
    // run-together text of its parts.
    values.push_back(g ? std::string() : Text(p));
  }
  // The pointers are taken only now that both lists are complete: a string added later could move
  // the others and leave earlier pointers dangling.
  std::vector<const char *> n, v;
  for (std::size_t k = 0; k < names.size(); ++k) {
    n.push_back(names[k].c_str());
    v.push_back(values[k].c_str());
  }
  // All pointers are valid only during the call, so the callback must copy what it keeps. A
  // feature without geometry arrives with a WKB size of 0.
  if (!fn(user, fid.c_str(), static_cast<int32_t>(names.size()), n.data(), v.data(),
          reinterpret_cast<const uint8_t *>(wkb.data()), static_cast<int32_t>(wkb.size()))) {
    *stopped = true;
    return false;
  }
  return true;
}

// The caller owns the document and must free it with xmlFreeDoc. On null the error is already
// stored, so callers just return their failure value.
xmlDoc *Parse(const char *data, std::size_t size, const std::string &where) {
  if (size > static_cast<std::size_t>(INT32_MAX)) {
    StoreError(CV_WS_ERR_BAD_ANSWER, where, "answer too large");
    return nullptr;
  }
  // NONET keeps the parser from fetching anything over the network, and HUGE lifts libxml2's
  // built-in size limits, which a large feature collection can pass. The parser's own messages are
  // silenced because the error store reports the failure.
  xmlDoc *doc = cvws::ReadXmlDocument(data, size, XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_HUGE);
  if (!doc) {
    // The start of the text goes into the error, since an answer that is no XML is often a plain
    // message that explains itself.
    std::string start(data, size < 200 ? size : 200);
    StoreError(CV_WS_ERR_BAD_ANSWER, where, start);
  }
  return doc;
}

// A server's exception report stored with its text; true when the document is one.
bool StoreException(const xmlNode *root, const std::string &where) {
  // Null is accepted and gives false, so a document without a root passes on to the caller's own
  // test.
  if (!Is(root, "ExceptionReport") && !Is(root, "ServiceExceptionReport")) return false;
  StoreError(CV_WS_ERR_BAD_ANSWER, where, Trim(Text(root)));
  return true;
}

// northFirst: the positions come north first whatever the SRS names say (a WFS 1.1 answer
// in a geographic system asked for in the URN form).
int32_t WalkFeatures(xmlDoc *doc, const std::string &where, bool northFirst, CvWfsFeatureFn fn, void *user) {
  const xmlNode *root = xmlDocGetRootElement(doc);
  // Must come before the test for a collection, or the server's explanation would be replaced by
  // "no feature collection".
  if (StoreException(root, where)) return 0;
  if (!Is(root, "FeatureCollection")) {
    StoreError(CV_WS_ERR_BAD_ANSWER, where, std::string("no feature collection: ") + LocalName(root));
    return 0;
  }
  // The system for geometries that name none, taken from the collection's extent; empty when there
  // is no extent.
  const std::string srs = SrsOf(Child(root, "boundedBy"));
  bool stopped = false;
  for (const xmlNode *m = root->children; m; m = m->next) {
    if (!Is(m, "featureMember") && !Is(m, "featureMembers") && !Is(m, "member")) continue;
    for (const xmlNode *f = m->children; f; f = f->next) {
      if (f->type != XML_ELEMENT_NODE) continue;
      // The first failure ends the walk, though features before it have already reached the
      // callback. The result is 0 both for a damaged feature, with an error stored, and for a
      // callback that stopped, without one.
      if (!ReadFeature(f, srs, northFirst, fn, user, &stopped)) return 0;
    }
  }
  return 1;
}

// Joins a query to an address that may already have one: "wfs" gets "?", "wfs?map=a" gets "&", and
// "wfs?" or "wfs?map=a&" gets nothing more.
std::string Request(const std::string &address, const std::string &query) {
  std::string url = address;
  const char last = url.empty() ? '?' : url.back();
  if (url.find('?') == std::string::npos)
    url += '?';
  else if (last != '?' && last != '&')
    url += '&';
  return url + query;
}

// WFS_GetFeaturesQuery compares the result with "1.0.0", so a request without a version also keeps
// the short system names and the east-first order.
std::string Version(const char *v) { return v && *v ? v : "1.0.0"; }

// The number in the text of a summary's element (totalInserted ...), -1 when it has none.
long SummaryCount(const xmlNode *summary, const char *name) {
  const xmlNode *n = summary ? Child(summary, name) : nullptr;
  if (!n) return -1;
  const std::string t = Trim(Text(n));
  // Nine digits at most, so the number fits a long of 32 bits. Anything but digits counts as no
  // number, and ReadWfsTransactionAnswer then leaves that count out.
  if (t.empty() || t.find_first_not_of("0123456789") != std::string::npos || t.size() > 9) return -1;
  return std::atol(t.c_str());
}

// Visits a node, then its descendants, then its following siblings, in document order. Started at
// an element's children it stays within that element. The visitor cannot end the walk; callers
// keep a flag for that.
void Walk(const xmlNode *n, int depth, const std::function<void(const xmlNode *)> &visit) {
  if (depth > kMostDepth) return;
  for (; n; n = n->next) {
    if (n->type != XML_ELEMENT_NODE) continue;
    visit(n);
    Walk(n->children, depth + 1, visit);
  }
}

}  // namespace

// The answers of a WFS server, read apart from the exchanges that bring them
// (ws_wfs_answers.h).

namespace {

// A declared length or digit count; 0 (none) for a text that is no number a column could
// hold, negative or past what an int holds.
int32_t LengthValue(const std::string &text) {
  // "254" gives 254; "-1", "unbounded" and an empty text give 0.
  char *end = nullptr;
  const long v = std::strtol(text.c_str(), &end, 10);
  if (end == text.c_str() || v < 0 || v > INT32_MAX) return 0;
  return static_cast<int32_t>(v);
}

}  // namespace

int32_t ReadWfsDescribeAnswer(const std::string &url, const std::string &body, CvWfsPropertyFn fn, void *user) {
  // From here on there is no early return: failures set ok, so the one xmlFreeDoc at the end is
  // reached.
  xmlDoc *doc = cvws::Parse(body.data(), body.size(), url);
  if (!doc) return 0;
  const xmlNode *root = xmlDocGetRootElement(doc);
  int32_t ok = 1;
  if (cvws::StoreException(root, url)) {
    ok = 0;
  } else {
    // The elements of the type's sequence: name and type (the part after any prefix), or
    // the base of a simple type's restriction with its maxLength.
    std::vector<const xmlNode *> elements;
    cvws::Walk(root, 0, [&](const xmlNode *n) {
      // These nodes belong to the document, so the list must be used before it is freed.
      if (cvws::Is(n, "element") && n->parent && cvws::Is(n->parent, "sequence")) elements.push_back(n);
    });
    for (const xmlNode *e : elements) {
      const std::string name = cvws::Attr(e, "name");
      std::string type = cvws::Attr(e, "type");
      int32_t length = 0;
      // A type declared in place has no type attribute. A restriction of xsd:string with maxLength
      // 40 is reported as "string" with length 40; totalDigits fills the same number for numeric
      // types.
      if (type.empty()) {
        cvws::Walk(e->children, 0, [&](const xmlNode *n) {
          if (cvws::Is(n, "restriction")) type = cvws::Attr(n, "base");
          if (cvws::Is(n, "maxLength") || cvws::Is(n, "totalDigits"))
            length = LengthValue(cvws::Attr(n, "value"));
        });
      }
      // "xsd:string" becomes "string" and "gml:PointPropertyType" becomes "PointPropertyType",
      // whatever prefix the server chose.
      const auto colon = type.rfind(':');
      if (colon != std::string::npos) type = type.substr(colon + 1);
      if (name.empty()) continue;
      if (!fn(user, name.c_str(), type.c_str(), length)) {
        ok = 0;
        break;
      }
    }
  }
  xmlFreeDoc(doc);
  return ok;
}

int32_t ReadWfsCapabilitiesAnswer(const std::string &url, const std::string &body, CvWfsTypeFn fn, void *user) {
  xmlDoc *doc = cvws::Parse(body.data(), body.size(), url);
  // Failure is -1 because 0 is a valid result: a server whose capabilities offer no transactions.
  if (!doc) return -1;
  const xmlNode *root = xmlDocGetRootElement(doc);
  int32_t flags = 0;
  // A refusal in the server's words, or a document of another kind, each stored once.
  if (!cvws::Is(root, "WFS_Capabilities") && !cvws::Is(root, "WFSCapabilities")) {
    if (!cvws::StoreException(root, url))
      cvws::StoreError(CV_WS_ERR_BAD_ANSWER, url, std::string("no capabilities: ") + cvws::LocalName(root));
    xmlFreeDoc(doc);
    return -1;
  }
  // A walk of its own, so the flags are complete even when the callback stops early or none is
  // given.
  cvws::Walk(root, 0, [&](const xmlNode *n) {
    // WFS 1.0 names the Transaction request; 1.1 lists it as an operation.
    if (cvws::Is(n, "Transaction") && n->parent && cvws::Is(n->parent, "Request")) flags |= CV_WFS_TRANSACTIONAL;
    if (cvws::Is(n, "Operation") && cvws::Attr(n, "name") == "Transaction") flags |= CV_WFS_TRANSACTIONAL;
  });
  bool stop = false;
  cvws::Walk(root, 0, [&](const xmlNode *n) {
    // Once stop is set, the remaining visits return at once, because Walk cannot be broken off.
    if (stop || !fn || !cvws::Is(n, "FeatureType")) return;
    // The element is called SRS in WFS 1.0, DefaultSRS in 1.1 and DefaultCRS in 2.0.
    const xmlNode *srs = cvws::Child(n, "SRS");
    if (!srs) srs = cvws::Child(n, "DefaultSRS");
    if (!srs) srs = cvws::Child(n, "DefaultCRS");
    const std::string name = cvws::Trim(cvws::Text(cvws::Child(n, "Name")));
    const std::string title = cvws::Trim(cvws::Text(cvws::Child(n, "Title")));
    const std::string s = srs ? cvws::Trim(cvws::Text(srs)) : std::string();
    if (!fn(user, name.c_str(), title.c_str(), s.c_str())) stop = true;
  });
  xmlFreeDoc(doc);
  return flags;
}

int32_t ReadWfsTransactionAnswer(const std::string &address, const std::string &answer, long status,
                                 const long asked[3], CvWfsInsertedFn fn, void *user) {
  const bool statusOk = status >= 200 && status < 300;
  // Read directly rather than through Parse, which would store an error of its own; here the HTTP
  // status must be reported before an unreadable body.
  xmlDoc *doc = answer.empty() ? nullptr
                               : cvws::ReadXmlDocument(answer.data(), std::min<std::size_t>(answer.size(), INT32_MAX), XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
  const xmlNode *root = doc ? xmlDocGetRootElement(doc) : nullptr;
  // A refusal as the server words it: its exception report, whatever the status.
  if (root && (cvws::Is(root, "ExceptionReport") || cvws::Is(root, "ServiceExceptionReport"))) {
    cvws::StoreError(CV_WS_ERR_WFS_REFUSED, address, cvws::Trim(cvws::Text(root)).substr(0, 1000));
    xmlFreeDoc(doc);
    return 0;
  }
  if (!statusOk) {
    cvws::StoreError(CV_WS_ERR_HTTP_STATUS, address, std::to_string(status));
    if (doc) xmlFreeDoc(doc);
    return 0;
  }
  if (!doc) {
    cvws::StoreError(CV_WS_ERR_BAD_ANSWER, address, answer.substr(0, 200));
    return 0;
  }
  int32_t ok = 1;
  // WFS 1.0: a TransactionResult with a Status of SUCCESS, FAILED or PARTIAL and a Message,
  // InsertResult FeatureIds; 1.1: TransactionSummary with the counts done, InsertResults /
  // Feature / FeatureId, and TransactionResults whose Actions say what failed.
  std::vector<std::pair<std::string, std::string>> ids;  // handle, id
  bool failed = false;
  std::string why;
  // Collects the distinct reasons, parted by "; ". The repeat test matters because Walk reaches an
  // Action first and its Message afterwards, so the same text arrives twice.
  auto because = [&why](const std::string &text) {
    if (text.empty() || why.find(text) != std::string::npos) return;
    why += why.empty() ? text : "; " + text;
  };
  cvws::Walk(root, 0, [&](const xmlNode *n) {
    // PARTIAL counts as failure, since 1 promises that the whole transaction was made.
    if (cvws::Is(n, "FAILED") || cvws::Is(n, "PARTIAL")) failed = true;
    if (cvws::Is(n, "Action") && n->parent && cvws::Is(n->parent, "TransactionResults")) {
      failed = true;
      const xmlNode *m = cvws::Child(n, "Message");
      because(cvws::Trim(cvws::Text(m ? m : n)));
    } else if (cvws::Is(n, "Message")) {
      because(cvws::Trim(cvws::Text(n)));
    }
    if (cvws::Is(n, "FeatureId")) {
      // The handle sits on the Feature around the id; an id found elsewhere gets an empty handle.
      const std::string handle = n->parent && cvws::Is(n->parent, "Feature") ? cvws::Attr(n->parent, "handle") : "";
      ids.emplace_back(handle, cvws::Attr(n, "fid"));
    }
  });
  // A successful status with some other document is no proof that anything was changed, so it
  // counts as failure and its text serves as the reason.
  if (!cvws::Is(root, "WFS_TransactionResponse") && !cvws::Is(root, "TransactionResponse")) {
    failed = true;
    if (why.empty()) why = cvws::Trim(cvws::Text(root)).substr(0, 300);
  }
  // A summary that counts fewer changes than were asked: some were not made (an update
  // or delete of a feature the server no longer has changes nothing, and says nothing).
  if (!failed) {
    const xmlNode *summary = cvws::Child(root, "TransactionSummary");
    const char *const names[3] = {"totalInserted", "totalUpdated", "totalDeleted"};
    long done = 0, sent = 0;
    bool fewer = false;
    for (int k = 0; k < 3; ++k) {
      const long n = cvws::SummaryCount(summary, names[k]);
      // A count the server leaves out is not held against it. An answer without a summary, as in
      // WFS 1.0, therefore passes this check whole.
      if (n < 0) continue;
      done += n;
      sent += asked[k];
      // Asked for 1 insert and 5 updates and told 1 and 3, this stores "4 / 6" and returns 0. More
      // than asked is fine, because one update element can change many features.
      if (n < asked[k]) fewer = true;
    }
    if (fewer) {
      cvws::StoreError(CV_WS_ERR_WFS_NOT_ALL, address, std::to_string(done) + " / " + std::to_string(sent));
      xmlFreeDoc(doc);
      return 0;
    }
  }
  if (failed) {
    if (why.empty()) {
      cvws::StoreError(CV_WS_ERR_BAD_ANSWER, address, "the transaction failed");
    } else {
      cvws::StoreError(CV_WS_ERR_WFS_REFUSED, address, why.substr(0, 1000));
    }
    ok = 0;
  } else if (fn) {
    // A callback that stops ends the listing but not the success: the server has already made the
    // changes.
    for (const auto &[handle, fid] : ids)
      if (!fn(user, handle.c_str(), fid.c_str())) break;
  }
  xmlFreeDoc(doc);
  return ok;
}

}  // namespace cvws

extern "C" {

void *WFSClient_Create(const char *supportFile) {
  auto *c = new (std::nothrow) cvws::WfsClient();
  if (!c) {
    cvws::StoreError(CV_WS_ERR_NO_MEMORY, "", "");
    return nullptr;
  }
  c->supportFile = supportFile ? supportFile : "";
  return c;
}

void WFSClient_Destroy(void **object) {
  if (!object || !*object) return;
  delete static_cast<cvws::WfsClient *>(*object);
  *object = nullptr;
}

// A null callback takes the progress report off again. The client is handed to the HTTP settings
// as the relay's user pointer, and RelayProgress passes the caller's own pointer on.
void WFS_SetProgress(void *client, CvWfsProgressFn fn, void *user) {
  if (!client) return;
  auto *c = static_cast<cvws::WfsClient *>(client);
  c->progressFn = fn;
  c->progressUser = user;
  c->http.progress = fn ? cvws::RelayProgress : nullptr;
  c->http.progressUser = fn ? c : nullptr;
}

int32_t WFS_ReadFeatures(const char *document, int32_t size, CvWfsFeatureFn fn, void *user) {
  if (!document || size < 0 || !fn) {
    cvws::StoreError(CV_WS_ERR_BAD_ARGUMENT, "", "");
    return 0;
  }
  xmlDoc *doc = cvws::Parse(document, static_cast<std::size_t>(size), "GML");
  if (!doc) return 0;
  // There is no request behind this document, so the axis order comes from the system names in it
  // alone, and "GML" takes the place of the address in errors.
  const int32_t ok = cvws::WalkFeatures(doc, "GML", false, fn, user);
  xmlFreeDoc(doc);
  return ok;
}

int32_t WFS_GetFeatures(void *client, const char *address, const char *version, const char *typeName,
                        const char *srs, int32_t maxFeatures, const double *bbox, CvWfsFeatureFn fn, void *user) {
  return WFS_GetFeaturesQuery(client, address, version, typeName, srs, maxFeatures, bbox, nullptr, nullptr, nullptr,
                              fn, user);
}

// Builds the GetFeature address, fetches it and hands the features to the callback. The axis order
// chosen for the request is carried through to the reading, so the callback receives x, y order
// either way.
int32_t WFS_GetFeaturesQuery(void *client, const char *address, const char *version, const char *typeName,
                             const char *srs, int32_t maxFeatures, const double *bbox, const char *geometryName,
                             const char *properties, const char *filter, CvWfsFeatureFn fn, void *user) {
  if (!client || !address || !typeName || !*typeName || !fn) {
    cvws::StoreError(CV_WS_ERR_BAD_ARGUMENT, address ? address : "", "");
    return 0;
  }
  auto *c = static_cast<cvws::WfsClient *>(client);
  const std::string v = cvws::Version(version);
  std::string q = "SERVICE=WFS&VERSION=" + cvws::UrlEscape(v) + "&REQUEST=GetFeature&TYPENAME=" +
                  cvws::UrlEscape(typeName);
  // From version 1.1 on, a geographic system is asked for in its URN form, whose axes come
  // north first: the servers then agree on the order (the short form is read either way).
  std::string srsName = srs ? srs : "";
  bool northFirst = false;
  if (v != "1.0.0" && !srsName.empty() && srsName.rfind("EPSG:", 0) == 0) {
    const std::string urn = "urn:ogc:def:crs:EPSG::" + srsName.substr(5);
    // With version 1.1.0, "EPSG:4326" is sent as the URN and marked north first, while
    // "EPSG:25832" keeps its short form and east-first order.
    if (cvws::NorthFirst(urn)) {
      srsName = urn;
      northFirst = true;
    }
  }
  if (!srsName.empty()) q += "&SRSNAME=" + cvws::UrlEscape(srsName);
  // Zero or a negative number asks for no limit of ours.
  if (maxFeatures > 0) q += "&MAXFEATURES=" + std::to_string(maxFeatures);
  if (properties && *properties) {
    // The names come one to a line and are sent as a list parted by commas, escaped as a whole.
    std::string names;
    for (const std::string &n : cvws::Lines(properties)) names += (names.empty() ? "" : ",") + n;
    q += "&PROPERTYNAME=" + cvws::UrlEscape(names);
  }
  // The extent is in the system asked for, named after it (in its axis order) so that no
  // server takes it for the type's own system.
  double box[4] = {0, 0, 0, 0};
  if (bbox) {
    // The caller's extent is west, south, east, north. With northFirst, 5, 50, 6, 51 becomes 50,
    // 5, 51, 6.
    const int x = northFirst ? 1 : 0, y = northFirst ? 0 : 1;
    box[0] = bbox[x];
    box[1] = bbox[y];
    box[2] = bbox[2 + x];
    box[3] = bbox[2 + y];
  }
  // A WFS request takes either FILTER or BBOX, not both, so with a filter the extent goes inside
  // it. The caller's own bbox and srs are passed on, as FilterDocument writes the box east first
  // in its own form of the name.
  if (filter && *filter) {
    std::string f;
    // A row that cannot be read refuses the call before anything is sent; leaving the row out
    // would return more features than were asked for.
    if (!cvws::FilterDocument(filter, bbox, srs ? srs : "", geometryName ? geometryName : "", &f)) {
      cvws::StoreError(CV_WS_ERR_BAD_ARGUMENT, address, filter);
      return 0;
    }
    q += "&FILTER=" + cvws::UrlEscape(f);
  } else if (bbox) {
    char b[200];
    std::snprintf(b, sizeof b, "%.10g,%.10g,%.10g,%.10g", box[0], box[1], box[2], box[3]);
    std::string text = b;
    if (!srsName.empty()) text += "," + srsName;
    q += "&BBOX=" + cvws::UrlEscape(text);
  }
  const std::string url = cvws::Request(address, q);
  cvws::HttpAnswer answer;
  if (!cvws::HttpGet(c->http, url, answer)) return 0;
  xmlDoc *doc = cvws::Parse(answer.body.data(), answer.body.size(), url);
  if (!doc) return 0;
  const int32_t ok = cvws::WalkFeatures(doc, url, northFirst, fn, user);
  xmlFreeDoc(doc);
  return ok;
}

int32_t WFS_DescribeFeatureType(void *client, const char *address, const char *version, const char *typeName,
                                CvWfsPropertyFn fn, void *user) {
  // Unlike WFS_GetFeaturesQuery, an empty type name is let through here; only null is refused.
  if (!client || !address || !typeName || !fn) {
    cvws::StoreError(CV_WS_ERR_BAD_ARGUMENT, address ? address : "", "");
    return 0;
  }
  auto *c = static_cast<cvws::WfsClient *>(client);
  const std::string url = cvws::Request(address, "SERVICE=WFS&VERSION=" + cvws::UrlEscape(cvws::Version(version)) +
                                                     "&REQUEST=DescribeFeatureType&TYPENAME=" +
                                                     cvws::UrlEscape(typeName));
  cvws::HttpAnswer answer;
  if (!cvws::HttpGet(c->http, url, answer)) return 0;
  return cvws::ReadWfsDescribeAnswer(url, answer.body, fn, user);
}

// The callback may be null when just the flags are wanted. Failure is -1, as in
// ReadWfsCapabilitiesAnswer.
int32_t WFS_Capabilities(void *client, const char *address, const char *version, CvWfsTypeFn fn, void *user) {
  if (!client || !address) {
    cvws::StoreError(CV_WS_ERR_BAD_ARGUMENT, address ? address : "", "");
    return -1;
  }
  auto *c = static_cast<cvws::WfsClient *>(client);
  const std::string url = cvws::Request(
      address, "SERVICE=WFS&VERSION=" + cvws::UrlEscape(cvws::Version(version)) + "&REQUEST=GetCapabilities");
  cvws::HttpAnswer answer;
  if (!cvws::HttpGet(c->http, url, answer)) return -1;
  return cvws::ReadWfsCapabilitiesAnswer(url, answer.body, fn, user);
}

int32_t WFS_Transaction(void *client, const char *address, const char *document, CvWfsInsertedFn fn, void *user) {
  if (!client || !address || !document) {
    cvws::StoreError(CV_WS_ERR_BAD_ARGUMENT, address ? address : "", "");
    return 0;
  }
  // What the transaction asks, by action, for the server's summary to answer for.
  long asked[3] = {0, 0, 0};  // inserts, updates, deletes
  // Only the root's direct children count as actions. A document that does not parse leaves the
  // counts at 0, so the summary cannot fall short, and the text is posted as it stands for the
  // server to judge.
  if (xmlDoc *ours = cvws::ReadXmlDocument(document, std::strlen(document), XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING)) {
    for (const xmlNode *n = xmlDocGetRootElement(ours) ? xmlDocGetRootElement(ours)->children : nullptr; n; n = n->next) {
      if (cvws::Is(n, "Insert")) ++asked[0];
      if (cvws::Is(n, "Update")) ++asked[1];
      if (cvws::Is(n, "Delete")) ++asked[2];
    }
    xmlFreeDoc(ours);
  }
  auto *c = static_cast<cvws::WfsClient *>(client);
  cvws::HttpAnswer answer;
  if (!cvws::HttpPostXml(c->http, address, document, answer)) return 0;
  return cvws::ReadWfsTransactionAnswer(address, answer.body, answer.status, asked, fn, user);
}

}
