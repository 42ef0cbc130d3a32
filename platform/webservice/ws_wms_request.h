// A WMS request as the client keeps it: the server's addresses and version, the chosen
// layers with their styles (and what the client needs of each layer without asking the
// server again: its SRS texts, bounds and whether it answers feature information), the SRS,
// the image format, transparency and background. It is what a WMS table's description file
// holds.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/webservice/ws_wms_capabilities.h"

namespace cvws {

struct WmsRequestLayer {
  std::string name, style, title;
  bool queryable = false;
  bool hasLatLon = false;
  double latLon[4] = {0, 0, 0, 0};
  std::vector<std::string> srs;
  std::vector<WmsBoundingBox> boxes;
};

struct WmsRequestData {
  std::string address, version, mapUrl, infoUrl, title;
  std::vector<std::string> infoFormats;
  std::vector<std::string> rootSrs;        // offered while no layer is chosen
  std::vector<WmsRequestLayer> layers;
  std::string srs, format;
  bool transparent = true;
  std::uint32_t background = 0xFFFFFF;    // 0xRRGGBB
};

// The SRS texts every chosen layer offers, in the first layer's order (the server's own
// list while none is chosen).
std::vector<std::string> OfferedSrs(const WmsRequestData &r);
// The union of the chosen layers' bounds in degrees; false when none has any.
bool RequestLatLonBounds(const WmsRequestData &r, double out[4]);
// The union of the chosen layers' boxes in the request's SRS; false when a layer has none.
bool RequestOwnBounds(const WmsRequestData &r, double out[4]);
// The GetMap address for an extent (x1, y1, x2, y2 in the SRS, east-west first) and size.
std::string GetMapAddress(const WmsRequestData &r, const double extent[4], int width, int height);
// The GetFeatureInfo address for a pixel of such a map; empty when no layer is queryable.
std::string GetFeatureInfoAddress(const WmsRequestData &r, const double extent[4], int width, int height, int x,
                                  int y);
// The size a GetMap answer's image says it has (PNG, JPEG, GIF), each side at least one
// pixel and no more than a signed 32-bit number holds; false when its header says nothing
// readable (the answer is no image of these kinds).
bool ImageFileSize(const std::string &data, int *width, int *height);
// The file extension of the request's image format, with its dot.
std::string ImageExtension(const std::string &format);

// The description file: written whole (through a temporary file renamed over it) or not at all.
std::string WriteRequestText(const WmsRequestData &r);
bool ReadRequestText(const char *data, std::size_t size, WmsRequestData *r, std::string *error);

}  // namespace cvws
