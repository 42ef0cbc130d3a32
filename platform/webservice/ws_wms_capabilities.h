// A map server's capabilities as the WMS client keeps them: the service's texts, the
// GetMap and GetFeatureInfo addresses and formats, and the layer tree with what each layer
// inherits from its parents (styles, SRS texts, bounds, queryable) already added to it.
// Read from versions 1.1.1 and 1.3.0 of the capabilities document.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace cvws {

struct WmsStyleInfo {
  std::string name, title;
};

struct WmsBoundingBox {
  std::string srs;
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;  // east-west first, whatever the version's axis order
};

struct WmsLayerInfo {
  std::string name, title, abstract;
  bool queryable = false;
  bool hasLatLon = false;
  double latLon[4] = {0, 0, 0, 0};        // west, south, east, north
  std::vector<WmsStyleInfo> styles;
  std::vector<std::string> srs;
  std::vector<WmsBoundingBox> boxes;
  std::vector<std::unique_ptr<WmsLayerInfo>> children;
  int depth = 0;
};

struct WmsCapabilities {
  std::string version, title, abstract, note;
  std::string mapUrl, infoUrl;
  std::vector<std::string> formats, infoFormats;
  std::vector<std::unique_ptr<WmsLayerInfo>> roots;
  std::vector<WmsLayerInfo *> layers;     // every layer, parents before their children
};

// Reads a capabilities document. False with the reason in *error: a service exception's text
// (*exception set), or a document that is not a WMS capabilities document.
bool ParseWmsCapabilities(const char *data, std::size_t size, WmsCapabilities *out, std::string *error,
                          bool *exception);

// The text of a service exception report, or empty when the data is not one.
std::string ServiceExceptionText(const char *data, std::size_t size);

// True when a version 1.3.0 request names this SRS with latitude first (the EPSG geographic
// systems do; CRS:84 does not).
bool SrsHasLatitudeFirst(const std::string &srs);

}  // namespace cvws
