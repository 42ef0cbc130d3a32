// Feature information of a WMS layer for the Info tool: the server's answer for a clicked
// pixel of the part of the layer the window shows, one line per non-empty line of the answer,
// or the error's text when the server could not answer. One result is kept per query key
// (request, point, device rectangle), so the Info window asking again for the same click
// does not reach the server.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "coordsys/display_transform.h"
#include "windows/tool_windows/info_window.h"
#include "windows/map/map_window.h"
#include "foundation/mbstring.h"
#include "tables/open_tables.h"
#include "foundation/paths.h"
#include "rasters/raster_tables.h"
#include "foundation/vfile.h"
#include "webservices/web_service_library.h"
#include "webservices/wms/wms_library.h"
#include "webservices/wms/wms_runtime.h"
#include "webservices/wms/wms_tables.h"

namespace cv {

struct FeatureInfoResult {
  const void *request = nullptr;
  IntPoint point{};
  IntRect device{};
  DblRect extent{};   // the part of the layer the window showed
  int success = 0;
  std::vector<std::string> lines;
};

namespace {

std::string CutTrailing(std::string s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n')) s.pop_back();
  return s;
}

bool SameKey(const FeatureInfoResult *r, const void *request, const IntPoint *point, const IntRect *device,
             const DblRect *extent) {
  return r && r->request == request && r->point.x == point->x && r->point.y == point->y &&
         std::memcmp(&r->device, device, sizeof(IntRect)) == 0 && std::memcmp(&r->extent, extent, sizeof(DblRect)) == 0;
}

// The Info window's result for WMS layers (the Info tool's hook keeps one).
std::unique_ptr<FeatureInfoResult> &CachedResult() {
  static std::unique_ptr<FeatureInfoResult> result;
  return result;
}

int InfoLines(FwObject window, LayerRecord *layer, const IntPoint *point, std::vector<std::string> *lines) {
  MapWindowRecord *map = GetMapRecord(window);
  if (!map || !point || !lines) return 0;
  const IntRect device{0, 0, map->clientWidth, map->clientHeight};
  FeatureInfoResult *result = CachedResult().release();
  const int ok = QueryWmsFeatureInfo(layer, point, &device, &result);
  CachedResult().reset(result);
  if (!ok || !result) return 0;
  *lines = result->lines;
  return 1;
}

}  // namespace

int QueryWmsFeatureInfo(LayerRecord *layer, const IntPoint *point, const IntRect *device, FeatureInfoResult **handle) {
  WmsRuntime *r = LayerWmsRuntime(layer);
  if (!r || !point || !device || !handle) return 0;
  // The part of the layer's bounds the window shows, and where it lies on the window, through
  // the layer's own display transform (kept by its map at every paint). The part shown is
  // part of the key: the same pixel of a panned window is another place. In a map of another
  // system the part shown is the one the drawing fetched, and the pixel asked for is the
  // image's pixel under the click.
  const CoordSys &cs = layer->tableCs;
  const DisplayContext &ctx = layer->display;
  DblRect bounds{};
  IntRect image{};
  IntPoint at{};
  WmsImageFrame frame;
  if (!CoordSysNeedsNoTransform(&ctx.first, &ctx.second, 0, 0)) {
    if (!PlanWmsImageFrame(&ctx.first, &cs, r, device, &frame)) frame = WmsImageFrame{};
    bounds = frame.extent;
    const int w = frame.destination.x2 - frame.destination.x1, h = frame.destination.y2 - frame.destination.y1;
    image = IntRect{0, 0, w, h};
    if (w > 0 && h > 0) {
      const CoordSys fetched = FetchedImageSystem(cs, bounds, w, h);
      DisplayContext toImage;
      InitCoordTransform(&toImage, &ctx.first, &fetched);
      DblPoint p{point->x + 0.5, point->y + 0.5};
      DisplayToWorldPointsF(&p, &p, &toImage, 1);
      at = IntPoint{static_cast<std::int32_t>(std::floor(std::clamp(p.x, -1.0, static_cast<double>(w)))),
                    static_cast<std::int32_t>(std::floor(std::clamp(p.y, -1.0, static_cast<double>(h))))};
    }
  } else {
    GetServiceLayerBounds(r, &bounds, &cs);
    IntRect world{};
    DisplayToWorldRect(device, &world, &ctx);
    DblRect shown{};
    IntRectToCoords(&world, &shown, &cs);
    IntersectDblRect(&bounds, &shown);
    IntRect back{};
    CoordsToIntRect(&bounds, &back, &cs);
    WorldToDisplayRect(&back, &image, &ctx);
    at = IntPoint{point->x - image.x1, point->y - image.y1};
  }
  if (*handle && SameKey(*handle, r, point, device, &bounds)) return 1;
  FreeWmsFeatureInfo(handle);
  auto *result = new (std::nothrow) FeatureInfoResult();
  if (!result) return 0;
  *handle = result;
  result->request = r;
  result->point = *point;
  result->device = *device;
  result->extent = bounds;
  const WmsCalls *calls = r->request ? GetWmsCalls() : nullptr;
  if (!calls) return 0;
  const int width = image.x2 - image.x1, height = image.y2 - image.y1;
  if (width <= 0 || height <= 0) return 0;
  char path[kMaxPath] = {};
  if (!MakeTempFileNameExt(path, nullptr, ".TXT")) return 0;
  const double box[4] = {bounds.x1, bounds.y1, bounds.x2, bounds.y2};
  CountWmsServerCall();
  result->success = WmsCall<CvWmsGetFeatureInfoFn>(calls->WMS_Request_GetFeatureInfo)(
      r->request, box, width, height, at.x, at.y, path);
  if (result->success) {
    std::ifstream in(path, std::ios::binary);
    for (std::string line; std::getline(in, line);) {
      line = CutTrailing(line);
      if (!line.empty()) result->lines.push_back(line);
    }
  } else {
    RetrieveWebServiceErrors(false);
    char text[2048];
    strcpyn(text, GetWebServiceErrorText(), sizeof text);
    for (char *piece = TokenizeString(text, "\n"); piece; piece = TokenizeString(nullptr, "\n")) {
      const std::string line = CutTrailing(piece);
      if (!line.empty()) result->lines.push_back(line);
    }
  }
  RemoveFile(path);
  return 1;
}

void FreeWmsFeatureInfo(FeatureInfoResult **result) {
  if (!result || !*result) return;
  delete *result;
  *result = nullptr;
}

void InstallWmsFeatureInfo() { SetInfoServiceLines(InfoLines); }

}  // namespace cv
