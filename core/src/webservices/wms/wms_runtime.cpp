// The runtime of an open WMS table (wms_tables.h): the loaded request, one temporary image
// per map layer that draws the table, and the reuse rule: a layer's image is fetched again
// only when the extent (compared exactly) or the size of its drawing changed.
#include <cstring>
#include <list>
#include <string>

#include "foundation/error_stack.h"
#include "foundation/mbstring.h"
#include "windows/map/map_window.h"
#include "tables/open_tables.h"
#include "foundation/paths.h"
#include "rasters/raster_tables.h"
#include "foundation/vfile.h"
#include "webservices/web_service_library.h"
#include "webservices/wms/wms_library.h"
#include "webservices/wms/wms_runtime.h"
#include "webservices/wms/wms_tables.h"

namespace cv {

namespace {

// Keeps the library's request of an open table and one temporary image file per layer.
// SetWmsLayerRequest has to come before FetchWmsImage, which looks up the layer's entry and fails
// without one. Connecting and reloading share LoadRequest; when it fails, the runtime stays in
// place with a null request, which the other functions take as nothing loaded. Reloading, closing
// and releasing a layer delete the image files.
long g_serverCalls = 0;

void DeleteImage(const WmsImageEntry &e) {
  if (e.path[0] && FileExistsAsKind(e.path, 0)) RemoveFile(e.path);
}

// The entries are looked up without posting a message, and when they are gone the handle is only
// forgotten. The request is null afterwards in either case.
void ReleaseRequest(WmsRuntime *r) {
  const WmsCalls *calls = GetWmsCalls(false);
  if (r->request && calls) WmsCall<CvWsDestroyFn>(calls->WMS_Request_Destroy)(&r->request);
  r->request = nullptr;
}

// Steps shared by connecting and reloading: the client, then the request from the file.
int LoadRequest(const char *path, WmsRuntime *r) {
  void *client = GetWmsClientPosting();
  if (!client) return 0;
  const WmsCalls *calls = GetWmsCalls();
  r->request = WmsCall<CvWmsRequestLoadFn>(calls->WMS_Request_Load)(client, path);
  if (!r->request) {
    RetrieveWebServiceErrors(true);
    return 0;
  }
  return 1;
}

}  // namespace

WmsRuntime *LayerWmsRuntime(const LayerRecord *layer) {
  if (!layer || !layer->table) return nullptr;
  RasterTableRecord *record = GetTableRasterRecord(layer->table);
  return record && record->kind == kRasterWms ? record->wms : nullptr;
}

// The entries sit in a list, so the returned pointer survives other layers being added or released
// and ends with its own entry.
WmsImageEntry *FindWmsImageEntry(WmsRuntime *r, const void *key) {
  if (!r) return nullptr;
  for (auto &e : r->entries)
    if (e.key == key) return &e;
  return nullptr;
}

// The runtime is stored in the field before the request loads, so a return of 0 can still leave
// one there for CloseWmsTable to free.
int ConnectWmsTable(const char *path, WmsRuntime **field) {
  if (!path || !field || !FileExistsAsKind(path, 0)) return 0;
  auto *r = new (std::nothrow) WmsRuntime();
  if (!r) return 0;
  *field = r;
  return LoadRequest(path, r);
}

int ReloadWmsTable(const char *path, WmsRuntime **field) {
  if (!path || !field || !*field || !FileExistsAsKind(path, 0)) return 0;
  WmsRuntime *r = *field;
  // The images came from the old request and go with it. Layers need SetWmsLayerRequest again for
  // a new path, while pointers to the runtime itself stay good.
  for (const auto &e : r->entries) DeleteImage(e);
  r->entries.clear();
  ReleaseRequest(r);
  return LoadRequest(path, r);
}

void CloseWmsTable(WmsRuntime **field) {
  if (!field || !*field) return;
  WmsRuntime *r = *field;
  for (const auto &e : r->entries) DeleteImage(e);
  ReleaseRequest(r);
  delete r;
  *field = nullptr;
}

// Bounds the request gives with flag 1 are taken as coordinates of cs; failing that, those with
// flag 0 are taken as degrees and converted. Either result is cut to the system's range, and an
// empty one becomes the whole range.
void GetServiceLayerBounds(WmsRuntime *runtime, DblRect *out, const CoordSys *cs) {
  if (!out || !cs) return;
  const DblRect world{-360, -90, 360, 90};
  DblRect range{};
  GetCoordSysBoundsInUnits(cs, &range, CoordSysUnits(cs));
  const WmsCalls *calls = runtime && runtime->request ? GetWmsCalls(false) : nullptr;
  double b[4];
  if (calls && WmsCall<CvWmsBoundsFn>(calls->WMS_Request_Bounds)(runtime->request, 1, b)) {
    *out = DblRect{b[0], b[1], b[2], b[3]};
  } else {
    DatumBlock datum{};
    GetDatumParams(104, &datum);
    DblRect box = world;
    if (calls && WmsCall<CvWmsBoundsFn>(calls->WMS_Request_Bounds)(runtime->request, 0, b)) box = DblRect{b[0], b[1], b[2], b[3]};
    // Longitudes may run to 360 either way, so a box from 170 to 190 stays whole, while a latitude
    // of 95 is cut to 90.
    IntersectDblRect(&box, &world);
    if (IsDblRectEmpty(&box)) box = world;
    GeographicRectToCoords(&box, out, cs, &datum);
  }
  IntersectDblRect(out, &range);
  if (IsDblRectEmpty(out)) *out = range;
}

int GetWmsBackground(WmsRuntime *runtime, std::uint32_t *colour) {
  const WmsCalls *calls = runtime && runtime->request ? GetWmsCalls(false) : nullptr;
  if (!calls) {
    if (colour) *colour = 0xFFFFFF;
    return 0;
  }
  // The outer bytes are exchanged below: 0x112233 is handed out as 0x332211.
  const std::uint32_t rgb = WmsCall<CvWmsNumberFn>(calls->WMS_Request_Background)(runtime->request);
  // The display block keeps colours with red in the lowest byte.
  if (colour) *colour = ((rgb & 0xFF) << 16) | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF);
  return WmsCall<CvWmsNumberFn>(calls->WMS_Request_Transparent)(runtime->request) ? 1 : 0;
}

int SetWmsLayerRequest(const void *key, WmsRuntime *runtime, char *path, int size) {
  if (!runtime || !path || size <= 0) return 0;
  if (WmsImageEntry *e = FindWmsImageEntry(runtime, key)) {
    strcpyn(path, e->path, static_cast<std::size_t>(size));
    return 1;
  }
  char extension[256] = ".png";
  const WmsCalls *calls = runtime->request ? GetWmsCalls(false) : nullptr;
  if (calls) WmsCall<CvWmsObjectTextFn>(calls->WMS_Request_Text)(runtime->request, CV_WMS_REQUEST_EXTENSION, extension, sizeof extension);
  char made[kMaxPath] = {};
  if (!MakeTempFileNameExt(made, nullptr, extension)) return 0;
  WmsImageEntry e;
  e.key = key;
  strcpyn(e.path, made, sizeof e.path);
  // The new entry has size 0 x 0, so the empty file just made is not taken for a fetched image.
  runtime->entries.push_back(e);
  strcpyn(path, made, static_cast<std::size_t>(size));
  return 1;
}

// The sizes handed back start as those asked for and change only after a successful download. The
// path has to be the entry's own: the reuse test looks at the entry's file, the download writes to
// the argument.
int FetchWmsImage(LayerRecord *layer, const char *path, const DblRect *extent, int width, int height, int *widthOut,
                  int *heightOut) {
  if (widthOut) *widthOut = width;
  if (heightOut) *heightOut = height;
  WmsRuntime *r = LayerWmsRuntime(layer);
  if (!r || !r->request || !extent || !path) return 0;
  WmsImageEntry *e = FindWmsImageEntry(r, layer);
  if (!e) return 0;
  // The extent is compared byte by byte, so even 0.0 against -0.0 means a new download.
  if (FileExistsAsKind(e->path, 0) && e->width == width && e->height == height &&
      std::memcmp(&e->extent, extent, sizeof(DblRect)) == 0)
    return 1;
  const WmsCalls *calls = GetWmsCalls();
  if (!calls) return 0;
  const double box[4] = {extent->x1, extent->y1, extent->x2, extent->y2};
  std::int32_t w = width, h = height;
  // Counted before the call, so failed downloads count and reused images do not.
  ++g_serverCalls;
  if (!WmsCall<CvWmsGetMapFn>(calls->WMS_Request_GetMap)(r->request, box, width, height, path, &w, &h)) {
    // A zero size keeps whatever the file now holds from being reused for the earlier extent.
    e->width = e->height = 0;
    e->extent = DblRect{0, 0, 0, 0};
    RetrieveWebServiceErrors(true);
    return 0;
  }
  e->width = w;
  e->height = h;
  e->extent = *extent;
  if (widthOut) *widthOut = w;
  if (heightOut) *heightOut = h;
  return 1;
}

void ReleaseWmsLayerImage(LayerRecord *layer) {
  WmsRuntime *r = LayerWmsRuntime(layer);
  if (!r) return;
  for (auto it = r->entries.begin(); it != r->entries.end(); ++it) {
    if (it->key != layer) continue;
    DeleteImage(*it);
    r->entries.erase(it);
    return;
  }
}

int GetWmsLayerState(LayerRecord *layer) {
  WmsRuntime *r = LayerWmsRuntime(layer);
  const WmsCalls *calls = r && r->request ? GetWmsCalls(false) : nullptr;
  return calls && WmsCall<CvWmsCountFn>(calls->WMS_Request_Queryable)(r->request) ? 1 : 0;
}

int RequestWmsImage(LayerRecord *layer, const char *path, int width, int height) {
  WmsRuntime *r = LayerWmsRuntime(layer);
  if (!r) return 0;
  DblRect bounds{};
  GetServiceLayerBounds(r, &bounds, &layer->tableCs);
  return FetchWmsImage(layer, path, &bounds, width, height, &width, &height);
}

int RequestWmsPreview(LayerRecord *layer, int width, int height, char *path, int size) {
  WmsRuntime *r = LayerWmsRuntime(layer);
  if (!r || !path || size <= 0 || !SetWmsLayerRequest(layer, r, path, size)) return 0;
  // The temporary name is made as an empty file: the layer's image is there once a fetch
  // gave it a size.
  const WmsImageEntry *e = FindWmsImageEntry(r, layer);
  // An image of any size will do: after a drawing at 800 x 600, a preview asked for at 200 x 200
  // gets that same file.
  if (e && e->width > 0 && e->height > 0 && FileExistsAsKind(path, 0)) return 1;
  return RequestWmsImage(layer, path, width, height);
}

long WmsServerCallCount() { return g_serverCalls; }
void CountWmsServerCall() { ++g_serverCalls; }

}  // namespace cv
