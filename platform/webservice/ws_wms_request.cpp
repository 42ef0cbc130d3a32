// WMS requests (ws_wms_request.h): the addresses of GetMap and GetFeatureInfo and the
// description file that keeps a request between runs.
#include "platform/webservice/ws_wms_request.h"

#include <libxml/parser.h>
#include "platform/webservice/ws_xml_document.h"
#include <libxml/tree.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace cvws {

namespace {

// Percent-encodes a text byte by byte for use in a query: "a b/c" becomes "a%20b%2Fc". The colon
// and the comma are left readable, as in EPSG:4326.
std::string Encode(const std::string &s) {
  static const char hex[] = "0123456789ABCDEF";
  std::string out;
  // Has to be unsigned: a negative char is not a valid argument for isalnum and would give a
  // negative index into hex. Byte 0xC3 gives digits 12 and 3, hence "%C3".
  for (unsigned char c : s) {
    if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~' || c == ':' || c == ',') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

// Fifteen significant digits hide the rounding noise of binary fractions: 0.1 + 0.2 is written as
// 0.3.
std::string Num(double v) {
  char b[64];
  std::snprintf(b, sizeof b, "%.15g", v);
  return b;
}

// Covers every version text that begins with 1.3. It decides the three places where the versions
// differ here: CRS or SRS, the axis order of BBOX, and I, J or X, Y.
bool V13(const WmsRequestData &r) { return r.version.compare(0, 3, "1.3") == 0; }

// The base address with the separator that lets parameters follow.
std::string Base(const std::string &url, const std::string &fallback) {
  std::string base = url.empty() ? fallback : url;
  // Must come before back(), which is undefined on an empty string.
  if (base.empty()) return base;
  const char last = base.back();
  if (last == '?' || last == '&') return base;
  return base + (base.find('?') == std::string::npos ? "?" : "&");
}

// The extent comes in as west, south, east, north. For 5, 45, 10, 50 a 1.3.0 request in an SRS
// with latitude first gets "45,5,50,10", every other one "5,45,10,50".
std::string BoxText(const WmsRequestData &r, const double e[4]) {
  if (V13(r) && SrsHasLatitudeFirst(r.srs)) return Num(e[1]) + "," + Num(e[0]) + "," + Num(e[3]) + "," + Num(e[2]);
  return Num(e[0]) + "," + Num(e[1]) + "," + Num(e[2]) + "," + Num(e[3]);
}

// The parameters that GetMap and GetFeatureInfo share, since a feature query has to repeat the map
// it points into.
std::string CommonMapPart(const WmsRequestData &r, const double extent[4], int width, int height) {
  std::string layers, styles;
  for (std::size_t i = 0; i < r.layers.size(); ++i) {
    // Names and styles are matched by position, so an empty style still gets its comma: roads
    // without a style and rivers in blue give LAYERS=roads,rivers and STYLES=,blue.
    if (i) {
      layers += ",";
      styles += ",";
    }
    layers += Encode(r.layers[i].name);
    styles += Encode(r.layers[i].style);
  }
  char colour[16];
  // Padded to six digits, so 0xFF is written as 0x0000FF.
  std::snprintf(colour, sizeof colour, "0x%06X", r.background & 0xFFFFFFu);
  return "LAYERS=" + layers + "&STYLES=" + styles + (V13(r) ? "&CRS=" : "&SRS=") + Encode(r.srs) +
         "&BBOX=" + BoxText(r, extent) + "&WIDTH=" + std::to_string(width) + "&HEIGHT=" + std::to_string(height) +
         "&FORMAT=" + Encode(r.format) + "&TRANSPARENT=" + (r.transparent ? "TRUE" : "FALSE") + "&BGCOLOR=" + colour;
}

// Serves attribute values and element contents alike.
std::string Escape(const std::string &s) {
  std::string out;
  for (char c : s) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

// Accepts null, so a missing root needs no test of its own. The type is tested first because the
// white space between elements appears as text nodes in the same sibling chain.
bool Is(const xmlNode *n, const char *name) {
  return n && n->type == XML_ELEMENT_NODE && std::strcmp(reinterpret_cast<const char *>(n->name), name) == 0;
}

// A missing attribute reads as an empty text. The parser has already turned entities back into
// characters, so this undoes Escape.
std::string Attr(const xmlNode *n, const char *name) {
  xmlChar *v = xmlGetProp(n, reinterpret_cast<const xmlChar *>(name));
  std::string s = v ? reinterpret_cast<const char *>(v) : "";
  xmlFree(v);
  return s;
}

// True only when the whole text is a number: "12.5" is accepted, while "12x" returns false
// although 12 has been stored in *out. Callers must go by the result.
bool AttrNumber(const xmlNode *n, const char *name, double *out) {
  const std::string s = Attr(n, name);
  if (s.empty()) return false;
  char *end = nullptr;
  *out = std::strtod(s.c_str(), &end);
  return end && !*end;
}

void WriteSrsList(std::string *t, const std::vector<std::string> &list, const char *indent) {
  for (const auto &s : list) *t += std::string(indent) + "<Srs>" + Escape(s) + "</Srs>\n";
}

// xmlNodeGetContent returns an allocated copy, freed here once it is in the string.
std::string Content(const xmlNode *n) {
  xmlChar *t = xmlNodeGetContent(n);
  std::string s = t ? reinterpret_cast<const char *>(t) : "";
  xmlFree(t);
  return s;
}

}  // namespace

namespace {

// What a layer may be asked in: its own SRS texts, those of the server (a layer inherits
// them, as in the capabilities) and those it has a bounding box in; each once.
std::vector<std::string> LayerSrs(const WmsRequestData &r, const WmsRequestLayer &l) {
  std::vector<std::string> all;
  // Keeps the order of first appearance, which OfferedSrs passes on to its caller.
  auto add = [&all](const std::string &s) {
    if (!s.empty() && std::find(all.begin(), all.end(), s) == all.end()) all.push_back(s);
  };
  for (const auto &s : l.srs) add(s);
  for (const auto &s : r.rootSrs) add(s);
  for (const auto &b : l.boxes) add(b.srs);
  return all;
}

}  // namespace

// The SRS texts that every layer of the request can be asked in, in the first layer's order: A, B,
// C and C, A give A, C. An empty result means that the layers have none in common. Without layers,
// the server's own texts are offered.
std::vector<std::string> OfferedSrs(const WmsRequestData &r) {
  if (r.layers.empty()) return r.rootSrs;
  std::vector<std::vector<std::string>> each;
  for (const auto &l : r.layers) each.push_back(LayerSrs(r, l));
  std::vector<std::string> out;
  for (const auto &s : each[0]) {
    bool all = true;
    for (const auto &list : each)
      if (std::find(list.begin(), list.end(), s) == list.end()) all = false;
    if (all) out.push_back(s);
  }
  return out;
}

// The smallest box around all layers' geographic bounds: 0, 40, 10, 50 and 5, 45, 20, 55 give 0,
// 40, 20, 55. Layers without bounds are passed over; if none has any, out is left untouched.
bool RequestLatLonBounds(const WmsRequestData &r, double out[4]) {
  bool any = false;
  for (const auto &l : r.layers) {
    if (!l.hasLatLon) continue;
    // The first box is copied, since out holds nothing yet that min and max could compare with.
    if (!any) std::copy(l.latLon, l.latLon + 4, out);
    else {
      out[0] = std::min(out[0], l.latLon[0]);
      out[1] = std::min(out[1], l.latLon[1]);
      out[2] = std::max(out[2], l.latLon[2]);
      out[3] = std::max(out[3], l.latLon[3]);
    }
    any = true;
  }
  return any;
}

// The box around all layers in the request's own SRS. Unlike the geographic bounds it needs a
// usable box from every layer, because one without would silently be missing from the result.
bool RequestOwnBounds(const WmsRequestData &r, double out[4]) {
  if (r.layers.empty() || r.srs.empty()) return false;
  bool first = true;
  for (const auto &l : r.layers) {
    auto box = std::find_if(l.boxes.begin(), l.boxes.end(), [&](const WmsBoundingBox &b) {
      return strcasecmp(b.srs.c_str(), r.srs.c_str()) == 0;
    });
    // An empty or reversed box counts as missing. Written as negated comparisons, the tests refuse
    // NaN as well.
    if (box == l.boxes.end() || !(box->x2 > box->x1) || !(box->y2 > box->y1)) return false;
    if (first) {
      out[0] = box->x1;
      out[1] = box->y1;
      out[2] = box->x2;
      out[3] = box->y2;
    } else {
      out[0] = std::min(out[0], box->x1);
      out[1] = std::min(out[1], box->y1);
      out[2] = std::max(out[2], box->x2);
      out[3] = std::max(out[3], box->y2);
    }
    first = false;
  }
  return true;
}

// The map address from the capabilities is used when there is one, otherwise the server's own
// address.
std::string GetMapAddress(const WmsRequestData &r, const double extent[4], int width, int height) {
  return Base(r.mapUrl, r.address) + "SERVICE=WMS&VERSION=" + Encode(r.version) + "&REQUEST=GetMap&" +
         CommonMapPart(r, extent, width, height);
}

// Returns an empty text when no layer is queryable. LAYERS still names all layers, as they make up
// the map, while QUERY_LAYERS names only the queryable ones.
std::string GetFeatureInfoAddress(const WmsRequestData &r, const double extent[4], int width, int height, int x,
                                  int y) {
  std::string query;
  for (const auto &l : r.layers) {
    if (!l.queryable) continue;
    if (!query.empty()) query += ",";
    query += Encode(l.name);
  }
  if (query.empty()) return {};
  // Plain text is preferred. If the server lists formats and this is not among them, its first one
  // is taken; a server that lists none is still asked for plain text.
  std::string format = "text/plain";
  if (!r.infoFormats.empty() &&
      std::find(r.infoFormats.begin(), r.infoFormats.end(), format) == r.infoFormats.end())
    format = r.infoFormats.front();
  const bool v13 = V13(r);
  // The address falls back in two steps: the info address, then the map address, then the server's
  // address.
  return Base(r.infoUrl.empty() ? r.mapUrl : r.infoUrl, r.address) + "SERVICE=WMS&VERSION=" + Encode(r.version) +
         "&REQUEST=GetFeatureInfo&" + CommonMapPart(r, extent, width, height) + "&QUERY_LAYERS=" + query +
         "&INFO_FORMAT=" + Encode(format) + (v13 ? "&I=" : "&X=") + std::to_string(x) + (v13 ? "&J=" : "&Y=") +
         std::to_string(y) + "&FEATURE_COUNT=10";
}

// Recognises PNG, GIF and JPEG by their leading bytes, whatever format was requested, and reads
// the size from the header without decoding the picture. Otherwise it returns false and leaves the
// outputs alone.
bool ImageFileSize(const std::string &data, int *width, int *height) {
  const auto *b = reinterpret_cast<const unsigned char *>(data.data());
  const std::size_t n = data.size();
  // Big-endian, as PNG stores its numbers. The casts come before the shifts because a byte of 0x80
  // or more shifted by 24 would not fit an int.
  auto big32 = [b](std::size_t at) {
    return (static_cast<std::uint32_t>(b[at]) << 24) | (static_cast<std::uint32_t>(b[at + 1]) << 16) |
           (static_cast<std::uint32_t>(b[at + 2]) << 8) | b[at + 3];
  };
  std::uint32_t w = 0, h = 0;
  // The width follows 8 bytes of signature and the 4-byte length and 4-byte type of the first
  // chunk, so it lies at 16 and the height at 20; 24 bytes cover both.
  if (n >= 24 && std::memcmp(b, "\x89PNG\r\n\x1a\n", 8) == 0) {
    w = big32(16);
    h = big32(20);
  } else if (n >= 10 && std::memcmp(b, "GIF8", 4) == 0) {
    // GIF stores the low byte first: bytes 00 02 make 512.
    w = b[6] | (b[7] << 8u);
    h = b[8] | (b[9] << 8u);
  } else if (n >= 4 && b[0] == 0xFF && b[1] == 0xD8) {
    std::size_t at = 2;
    // The furthest byte read below is at + 8, so this bound keeps all reads inside the data.
    while (at + 9 < n) {
      if (b[at] != 0xFF) return false;
      const unsigned marker = b[at + 1];
      const std::size_t length = (static_cast<std::size_t>(b[at + 2]) << 8) | b[at + 3];
      // The frame headers, which carry the size, use C0 to CF except C4, C8 and CC, which mean
      // other things in JPEG.
      if ((marker >= 0xC0 && marker <= 0xCF) && marker != 0xC4 && marker != 0xC8 && marker != 0xCC) {
        // Behind the marker, the length and one byte of sample precision, the height comes before
        // the width.
        h = (b[at + 5] << 8u) | b[at + 6];
        w = (b[at + 7] << 8u) | b[at + 8];
        break;
      }
      // The stored length counts its own two bytes but not the marker's two, hence the 2.
      at += 2 + length;
    }
  }
  // Zero also stands for an unknown kind of file and for a JPEG that ended before its frame
  // header.
  if (w == 0 || h == 0 || w > INT32_MAX || h > INT32_MAX) return false;
  *width = static_cast<int>(w);
  *height = static_cast<int>(h);
  return true;
}

// Searches within the lower-cased text, so parameters do no harm: "image/png; mode=8bit" gives
// ".png". An unknown format gives ".img".
std::string ImageExtension(const std::string &format) {
  std::string f = format;
  for (char &c : f) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (f.find("png") != std::string::npos) return ".png";
  if (f.find("jpeg") != std::string::npos || f.find("jpg") != std::string::npos) return ".jpg";
  if (f.find("gif") != std::string::npos) return ".gif";
  if (f.find("tif") != std::string::npos) return ".tif";
  if (f.find("bmp") != std::string::npos) return ".bmp";
  return ".img";
}

// The counterpart of ReadRequestText; a name changed here has to be changed there. It keeps all
// that the addresses and bounds are built from, so a loaded request works without reading the
// capabilities again.
std::string WriteRequestText(const WmsRequestData &r) {
  std::string t = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<WmsRequest>\n";
  t += "  <Server address=\"" + Escape(r.address) + "\" version=\"" + Escape(r.version) + "\" map=\"" +
       Escape(r.mapUrl) + "\" info=\"" + Escape(r.infoUrl) + "\" title=\"" + Escape(r.title) + "\">\n";
  for (const auto &f : r.infoFormats) t += "    <InfoFormat>" + Escape(f) + "</InfoFormat>\n";
  WriteSrsList(&t, r.rootSrs, "    ");
  t += "  </Server>\n";
  char colour[16];
  // Written without the 0x of the address; the reader takes it as hexadecimal anyway.
  std::snprintf(colour, sizeof colour, "%06X", r.background & 0xFFFFFFu);
  t += "  <Image srs=\"" + Escape(r.srs) + "\" format=\"" + Escape(r.format) + "\" transparent=\"" +
       (r.transparent ? "1" : "0") + "\" background=\"" + colour + "\"/>\n";
  for (const auto &l : r.layers) {
    t += "  <Layer name=\"" + Escape(l.name) + "\" style=\"" + Escape(l.style) + "\" title=\"" + Escape(l.title) +
         "\" queryable=\"" + (l.queryable ? "1" : "0") + "\">\n";
    // The element is left out when there are no bounds, and its absence tells the reader so.
    if (l.hasLatLon)
      t += "    <LatLon x1=\"" + Num(l.latLon[0]) + "\" y1=\"" + Num(l.latLon[1]) + "\" x2=\"" + Num(l.latLon[2]) +
           "\" y2=\"" + Num(l.latLon[3]) + "\"/>\n";
    for (const auto &b : l.boxes)
      t += "    <Box srs=\"" + Escape(b.srs) + "\" x1=\"" + Num(b.x1) + "\" y1=\"" + Num(b.y1) + "\" x2=\"" +
           Num(b.x2) + "\" y2=\"" + Num(b.y2) + "\"/>\n";
    WriteSrsList(&t, l.srs, "    ");
    t += "  </Layer>\n";
  }
  t += "</WmsRequest>\n";
  return t;
}

// Until the root element is accepted *r is not touched; after that it is reset and filled, so a
// later failure leaves it partly filled and the caller should discard it.
bool ReadRequestText(const char *data, std::size_t size, WmsRequestData *r, std::string *error) {
  // libxml2 takes the length of data in memory as an int, hence the upper limit.
  xmlDocPtr doc = size > 0 && size < 0x7fffffff
                      ? cvws::ReadXmlDocument(data, size, XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING)
                      : nullptr;
  const xmlNode *root = doc ? xmlDocGetRootElement(doc) : nullptr;
  if (!Is(root, "WmsRequest")) {
    xmlFreeDoc(doc);
    *error = "not a WMS request description";
    return false;
  }
  *r = WmsRequestData{};
  // A nameless layer is only noted here, so the loop runs on and the document is freed in one
  // place.
  bool ok = true;
  for (const xmlNode *c = root->children; c; c = c->next) {
    if (Is(c, "Server")) {
      r->address = Attr(c, "address");
      r->version = Attr(c, "version");
      r->mapUrl = Attr(c, "map");
      r->infoUrl = Attr(c, "info");
      r->title = Attr(c, "title");
      for (const xmlNode *s = c->children; s; s = s->next) {
        if (Is(s, "InfoFormat")) r->infoFormats.push_back(Content(s));
        else if (Is(s, "Srs")) r->rootSrs.push_back(Content(s));
      }
    } else if (Is(c, "Image")) {
      r->srs = Attr(c, "srs");
      r->format = Attr(c, "format");
      r->transparent = Attr(c, "transparent") == "1";
      // A missing or unreadable colour becomes 0, which is black.
      r->background = static_cast<std::uint32_t>(std::strtoul(Attr(c, "background").c_str(), nullptr, 16)) & 0xFFFFFFu;
    } else if (Is(c, "Layer")) {
      WmsRequestLayer l;
      l.name = Attr(c, "name");
      l.style = Attr(c, "style");
      l.title = Attr(c, "title");
      l.queryable = Attr(c, "queryable") == "1";
      for (const xmlNode *s = c->children; s; s = s->next) {
        if (Is(s, "LatLon")) {
          // The first bad number ends the chain and leaves hasLatLon false, so corners already
          // stored are not used.
          l.hasLatLon = AttrNumber(s, "x1", &l.latLon[0]) && AttrNumber(s, "y1", &l.latLon[1]) &&
                        AttrNumber(s, "x2", &l.latLon[2]) && AttrNumber(s, "y2", &l.latLon[3]);
        } else if (Is(s, "Box")) {
          WmsBoundingBox b;
          b.srs = Attr(s, "srs");
          // An incomplete box is dropped, while the layer and its other boxes are kept.
          if (AttrNumber(s, "x1", &b.x1) && AttrNumber(s, "y1", &b.y1) && AttrNumber(s, "x2", &b.x2) &&
              AttrNumber(s, "y2", &b.y2))
            l.boxes.push_back(b);
        } else if (Is(s, "Srs")) {
          l.srs.push_back(Content(s));
        }
      }
      if (l.name.empty()) ok = false;
      r->layers.push_back(std::move(l));
    }
  }
  // Everything needed has been copied into *r by now, so the checks below can return without
  // cleaning up.
  xmlFreeDoc(doc);
  if (!ok || r->address.empty() || r->version.empty()) {
    *error = "the WMS request description misses its server or a layer's name";
    return false;
  }
  // Without a layer or the SRS of its image no map can be asked for.
  if (r->layers.empty()) {
    *error = "the WMS request description names no layer";
    return false;
  }
  if (r->srs.empty()) {
    *error = "the WMS request description names no SRS for its image";
    return false;
  }
  return true;
}

}  // namespace cvws
