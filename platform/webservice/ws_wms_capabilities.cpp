// Reading a WMS capabilities document (ws_wms_capabilities.h) with libxml2: names are
// compared without their namespace prefixes, so 1.1.1 (no namespace) and 1.3.0 (the WMS
// namespace) read alike; the document is never allowed to fetch anything or expand entities.
#include "platform/webservice/ws_wms_capabilities.h"

#include <libxml/parser.h>
#include "platform/webservice/ws_xml_document.h"
#include <libxml/tree.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace cvws {

namespace {

// A null node is accepted and never matches, so callers can pass the result of a failed lookup
// straight in. Comments and text nodes between elements fail the type test.
bool Is(const xmlNode *n, const char *name) {
  return n && n->type == XML_ELEMENT_NODE && n->name && std::strcmp(reinterpret_cast<const char *>(n->name), name) == 0;
}

// Finds the first direct child only, not deeper descendants. Null in gives null out, which lets
// calls be nested, as in Child(Child(d, "HTTP"), "Get"), without a check at each step.
const xmlNode *Child(const xmlNode *n, const char *name) {
  for (const xmlNode *c = n ? n->children : nullptr; c; c = c->next)
    if (Is(c, name)) return c;
  return nullptr;
}

// Gathers the text of the node and everything below it, then trims blanks at both ends. A missing
// node, an empty one and one holding only blanks all give an empty string.
std::string Text(const xmlNode *n) {
  if (!n) return {};
  xmlChar *t = xmlNodeGetContent(n);
  std::string s = t ? reinterpret_cast<const char *>(t) : "";
  // libxml2 allocated the buffer, so it goes back through xmlFree once the string has its own
  // copy.
  xmlFree(t);
  const auto first = s.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return {};
  const auto last = s.find_last_not_of(" \t\r\n");
  return s.substr(first, last - first + 1);
}

// Since only the local name is compared, "href" also finds an xlink:href. A missing attribute and
// an empty one look the same to the caller.
std::string Attribute(const xmlNode *n, const char *name) {
  if (!n) return {};
  for (const xmlAttr *a = n->properties; a; a = a->next) {
    if (a->name && std::strcmp(reinterpret_cast<const char *>(a->name), name) == 0) {
      xmlChar *v = xmlNodeListGetString(n->doc, a->children, 1);
      std::string s = v ? reinterpret_cast<const char *>(v) : "";
      xmlFree(v);
      return s;
    }
  }
  return {};
}

// The whole text has to be a number: "12.5" passes, "12.5m" and "" fail. The v == v test turns
// away NaN. *out is left untouched on failure.
bool Number(const std::string &text, double *out) {
  if (text.empty()) return false;
  char *end = nullptr;
  const double v = std::strtod(text.c_str(), &end);
  if (!end || *end || !(v == v)) return false;
  *out = v;
  return true;
}

// Owns the parsed tree for one scope. Each node pointer taken from Root() dies with this object,
// so results must be copied into strings before it goes. With an empty or oversized input, doc
// stays null and Root() returns null.
struct XmlDoc {
  xmlDocPtr doc = nullptr;
  XmlDoc(const char *data, std::size_t size) {
    if (size > 0 && size < 0x7fffffff)
      doc = cvws::ReadXmlDocument(data, size, XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
  }
  ~XmlDoc() { xmlFreeDoc(doc); }
  const xmlNode *Root() const { return doc ? xmlDocGetRootElement(doc) : nullptr; }
};

// The address of an operation's HTTP GET (DCPType/HTTP/Get/OnlineResource).
std::string GetAddress(const xmlNode *operation) {
  // An operation may have several DCPType elements; one without a usable Get address is passed
  // over, and the first that has one wins.
  for (const xmlNode *d = operation ? operation->children : nullptr; d; d = d->next) {
    if (!Is(d, "DCPType")) continue;
    const xmlNode *get = Child(Child(d, "HTTP"), "Get");
    std::string href = Attribute(Child(get, "OnlineResource"), "href");
    if (!href.empty()) return href;
  }
  return {};
}

void Formats(const xmlNode *operation, std::vector<std::string> *out) {
  for (const xmlNode *c = operation ? operation->children : nullptr; c; c = c->next)
    if (Is(c, "Format")) {
      std::string f = Text(c);
      if (!f.empty()) out->push_back(f);
    }
}

void AddUnique(std::vector<std::string> *list, const std::string &s) {
  if (!s.empty() && std::find(list->begin(), list->end(), s) == list->end()) list->push_back(s);
}

// Returns false unless the SRS and all four numbers are present. box->srs is already written by
// then, so a caller must drop the box on false.
bool ReadBox(const xmlNode *n, bool v13, WmsBoundingBox *box) {
  box->srs = Attribute(n, v13 ? "CRS" : "SRS");
  double a, b, c, d;
  if (!Number(Attribute(n, "minx"), &a) || !Number(Attribute(n, "miny"), &b) || !Number(Attribute(n, "maxx"), &c) ||
      !Number(Attribute(n, "maxy"), &d) || box->srs.empty())
    return false;
  // Such boxes arrive as latitude, longitude and are stored x first. For EPSG:4326 in 1.3.0,
  // minx=35 miny=-10 maxx=60 maxy=30 becomes x1=-10 y1=35 x2=30 y2=60.
  if (v13 && SrsHasLatitudeFirst(box->srs)) {
    std::swap(a, b);
    std::swap(c, d);
  }
  box->x1 = a;
  box->y1 = b;
  box->x2 = c;
  box->y2 = d;
  return true;
}

// Bounds the recursion of ReadLayer: depths 0 to 63 are read, and a layer nested deeper is dropped
// with its whole subtree.
const int kMaxDepth = 64;

// Builds one layer from its parent's values, applies its own elements, then recurses. Ownership
// goes to *into, while caps->layers keeps a flat list of plain pointers, parents before children,
// valid only as long as the owning tree lives.
void ReadLayer(const xmlNode *n, const WmsLayerInfo *parent, bool v13, int depth, WmsCapabilities *caps,
               std::vector<std::unique_ptr<WmsLayerInfo>> *into) {
  if (depth >= kMaxDepth) return;
  auto layer = std::make_unique<WmsLayerInfo>();
  WmsLayerInfo *l = layer.get();
  l->depth = depth;
  if (parent) {
    l->queryable = parent->queryable;
    l->hasLatLon = parent->hasLatLon;
    std::copy(parent->latLon, parent->latLon + 4, l->latLon);
    l->styles = parent->styles;
    l->srs = parent->srs;
    l->boxes = parent->boxes;
  }
  // An absent attribute keeps the inherited value, whereas an explicit "0" switches it off for
  // this layer and its descendants.
  const std::string q = Attribute(n, "queryable");
  if (!q.empty()) l->queryable = q == "1" || q == "true";
  for (const xmlNode *c = n->children; c; c = c->next) {
    if (Is(c, "Name")) l->name = Text(c);
    else if (Is(c, "Title")) l->title = Text(c);
    else if (Is(c, "Abstract")) l->abstract = Text(c);
    else if (Is(c, v13 ? "CRS" : "SRS")) {
      // 1.1.1 servers may list several SRS texts in one element, separated by blanks.
      const std::string all = Text(c);
      // For "EPSG:4326 EPSG:3857" the first piece ends at 9 and the next starts at 10. Two blanks
      // in a row yield an empty piece, which AddUnique ignores, as it does an SRS already
      // inherited.
      std::size_t at = 0;
      while (at < all.size()) {
        const std::size_t end = all.find_first_of(" \t\r\n", at);
        AddUnique(&l->srs, all.substr(at, end == std::string::npos ? std::string::npos : end - at));
        if (end == std::string::npos) break;
        at = end + 1;
      }
    } else if (Is(c, "LatLonBoundingBox") && !v13) {
      // Read into a temporary so that an incomplete box leaves the inherited one whole. The order
      // is west, south, east, north in both versions.
      double v[4];
      if (Number(Attribute(c, "minx"), &v[0]) && Number(Attribute(c, "miny"), &v[1]) &&
          Number(Attribute(c, "maxx"), &v[2]) && Number(Attribute(c, "maxy"), &v[3])) {
        std::copy(v, v + 4, l->latLon);
        l->hasLatLon = true;
      }
    } else if (Is(c, "EX_GeographicBoundingBox") && v13) {
      double v[4];
      if (Number(Text(Child(c, "westBoundLongitude")), &v[0]) && Number(Text(Child(c, "southBoundLatitude")), &v[1]) &&
          Number(Text(Child(c, "eastBoundLongitude")), &v[2]) && Number(Text(Child(c, "northBoundLatitude")), &v[3])) {
        std::copy(v, v + 4, l->latLon);
        l->hasLatLon = true;
      }
    } else if (Is(c, "BoundingBox")) {
      WmsBoundingBox box;
      if (ReadBox(c, v13, &box)) {
        // A layer's own box for an SRS replaces the one it inherited.
        auto same = std::find_if(l->boxes.begin(), l->boxes.end(), [&](const WmsBoundingBox &b) { return b.srs == box.srs; });
        if (same != l->boxes.end()) *same = box;
        else l->boxes.push_back(box);
      }
    } else if (Is(c, "Style")) {
      WmsStyleInfo s{Text(Child(c, "Name")), Text(Child(c, "Title"))};
      // Unlike boxes, a style whose name is already listed is ignored, so the inherited or earlier
      // entry stays.
      auto same = std::find_if(l->styles.begin(), l->styles.end(), [&](const WmsStyleInfo &o) { return o.name == s.name; });
      if (same == l->styles.end()) l->styles.push_back(s);
    }
  }
  caps->layers.push_back(l);
  // Moving the unique_ptr doesn't move the layer itself, so l stays valid for the recursion below.
  into->push_back(std::move(layer));
  // Sublayers wait for a second pass because they copy this layer's values: a Style or BoundingBox
  // written after a nested Layer must still be inherited by it.
  for (const xmlNode *c = n->children; c; c = c->next)
    if (Is(c, "Layer")) ReadLayer(c, l, v13, depth + 1, caps, &l->children);
}

}  // namespace

// True for EPSG codes 4000 to 4999, in any letter case: "epsg:4326" gives true, "EPSG:3857" and
// "CRS:84" give false. Trailing characters after the code also give false.
bool SrsHasLatitudeFirst(const std::string &srs) {
  if (srs.size() < 6) return false;
  std::string prefix = srs.substr(0, 5);
  for (char &c : prefix) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (prefix != "EPSG:") return false;
  char *end = nullptr;
  const long code = std::strtol(srs.c_str() + 5, &end, 10);
  return end && !*end && code >= 4000 && code < 5000;
}

// An empty result means the data isn't an exception report; a report without any usable text still
// gives a non-empty string. Several exceptions are joined by line breaks, each falling back to its
// code attribute when it has no text.
std::string ServiceExceptionText(const char *data, std::size_t size) {
  XmlDoc doc(data, size);
  const xmlNode *root = doc.Root();
  if (!Is(root, "ServiceExceptionReport") && !Is(root, "ExceptionReport")) return {};
  std::string text;
  for (const xmlNode *c = root->children; c; c = c->next) {
    if (!Is(c, "ServiceException") && !Is(c, "Exception")) continue;
    std::string one = Text(c);
    const std::string code = Attribute(c, Is(c, "Exception") ? "exceptionCode" : "code");
    if (one.empty()) one = code;
    if (one.empty()) continue;
    if (!text.empty()) text += "\n";
    text += one;
  }
  return text.empty() ? std::string("ServiceException") : text;
}

// Fills *out by appending to its lists, so it expects a fresh object. On false, *error holds the
// reason, and *exception tells a server's own error report from an unusable answer. *out may be
// partly filled when GetMap is absent.
bool ParseWmsCapabilities(const char *data, std::size_t size, WmsCapabilities *out, std::string *error,
                          bool *exception) {
  *exception = false;
  XmlDoc doc(data, size);
  const xmlNode *root = doc.Root();
  if (!root) {
    *error = "the answer is not an XML document";
    return false;
  }
  if (Is(root, "ServiceExceptionReport") || Is(root, "ExceptionReport")) {
    *error = ServiceExceptionText(data, size);
    *exception = true;
    return false;
  }
  // The root element's name, not the version attribute, decides which dialect ReadLayer follows.
  const bool v13 = Is(root, "WMS_Capabilities");
  if (!v13 && !Is(root, "WMT_MS_Capabilities")) {
    *error = "the answer is not a WMS capabilities document";
    return false;
  }
  out->version = Attribute(root, "version");
  if (out->version.empty()) out->version = v13 ? "1.3.0" : "1.1.1";
  const xmlNode *service = Child(root, "Service");
  out->title = Text(Child(service, "Title"));
  out->abstract = Text(Child(service, "Abstract"));
  out->note = Text(Child(service, "AccessConstraints"));
  const xmlNode *capability = Child(root, "Capability");
  const xmlNode *request = Child(capability, "Request");
  const xmlNode *map = Child(request, "GetMap");
  const xmlNode *info = Child(request, "GetFeatureInfo");
  out->mapUrl = GetAddress(map);
  out->infoUrl = GetAddress(info);
  Formats(map, &out->formats);
  Formats(info, &out->infoFormats);
  if (!capability || !map) {
    *error = "the capabilities offer no GetMap";
    return false;
  }
  for (const xmlNode *c = capability->children; c; c = c->next)
    if (Is(c, "Layer")) ReadLayer(c, nullptr, v13, 0, out, &out->roots);
  return true;
}

}  // namespace cvws
