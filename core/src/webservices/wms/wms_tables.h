// WMS tables: raster tables (kind 2) whose image comes from a map server. The table's data
// file is the request's description file, written and read by the web-service library; while
// the table is open its WmsRuntime (RasterTableRecord::wms) holds the loaded request and one
// temporary image per map layer that draws it, fetched again only when the extent or size of
// a drawing changes.
//
// The raster layer reaches the runtime through WmsTableHooks, which the web-service layer
// fills (core/src/webservices/wms/wms_hooks.cpp); the defaults say "not available yet".
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "coordsys/coordsys.h"
#include "platform/framework/framework.h"
#include "rect.h"

namespace cv {

struct LayerRecord;
struct WmsRuntime;

struct WmsTableHooks {
  // Makes the runtime of a description file into *field; 0 with the library's errors posted.
  int (*connect)(const char *path, WmsRuntime **field) = nullptr;
  // Deletes the layers' images, releases the request and frees the runtime (field cleared).
  void (*close)(WmsRuntime **field) = nullptr;
  // The layer's bounds in a coordinate system's units.
  void (*bounds)(WmsRuntime *runtime, DblRect *out, const CoordSys *cs) = nullptr;
  // The background (0xRRGGBB) into *colour; the transparency flag as result.
  int (*background)(WmsRuntime *runtime, std::uint32_t *colour) = nullptr;
  // Draws a WMS layer's image for the painted device rectangle (raster layer drawing).
  int (*draw)(FwObject window, const CoordSys *display, const IntRect *device, FwObject target,
              LayerRecord *layer) = nullptr;
  // Deletes a layer's image and forgets it (the layer leaves its map).
  void (*releaseLayer)(LayerRecord *layer) = nullptr;
  // Whether the server answers feature information for the layer's request: a new layer's
  // selectable flag (the Info tool asks selectable WMS layers only).
  int (*layerState)(LayerRecord *layer) = nullptr;
  // The layer's picture of its whole bounds, width x height pixels, in a temporary image
  // file (kept for the layer until releaseLayer); path gets its name. 0 with the errors
  // posted.
  int (*preview)(LayerRecord *layer, int width, int height, char *path, int size) = nullptr;
};

void SetWmsTableHooks(const WmsTableHooks &hooks);
const WmsTableHooks &GetWmsTableHooks();

// ---- The runtime (webservices/wms) ------------------------------------------------------------
int ConnectWmsTable(const char *path, WmsRuntime **field);
int ReloadWmsTable(const char *path, WmsRuntime **field);
void CloseWmsTable(WmsRuntime **field);
void GetServiceLayerBounds(WmsRuntime *runtime, DblRect *out, const CoordSys *cs);
int GetWmsBackground(WmsRuntime *runtime, std::uint32_t *colour);
// The layer's image path into the buffer, its entry made on first use.
int SetWmsLayerRequest(const void *layerKey, WmsRuntime *runtime, char *path, int size);
// Makes sure the layer's image file holds the map of that extent (the table's coordinates)
// and size; the outs get the size the image has.
int FetchWmsImage(LayerRecord *layer, const char *path, const DblRect *extent, int width, int height,
                  int *widthOut, int *heightOut);
void ReleaseWmsLayerImage(LayerRecord *layer);
// The request's queryable answer for the layer's table; 0 without a request.
int GetWmsLayerState(LayerRecord *layer);
// The image of the layer's whole bounds at that size into the layer's image file (fetched
// when the file does not exist yet).
int RequestWmsImage(LayerRecord *layer, const char *path, int width, int height);
int RequestWmsPreview(LayerRecord *layer, int width, int height, char *path, int size);
// How many server calls the runtime made (GetMap and GetFeatureInfo), for the reuse checks.
long WmsServerCallCount();

// Feature information for the Info tool: the lines the server answered for a click (point
// in device pixels of the window, device rectangle of the window), or the error's lines.
struct FeatureInfoResult;
int QueryWmsFeatureInfo(LayerRecord *layer, const IntPoint *point, const IntRect *device, FeatureInfoResult **result);
void FreeWmsFeatureInfo(FeatureInfoResult **result);

// The WMS server list dialog (the web-service preferences' WMS page); 1 after OK.
int RunWmsServerListDialog();

// ---- SRS texts -------------------------------------------------------------------------------------
// "EPSG:n" by its number, "CRS:84", "CRS:83" and "CRS:27" as 4326, 4269 and 4267; false when
// the projection file has no system of that number.
bool LookupSrsCoordSys(const char *srs, char *name, CoordSys *cs, int nameSize);

}  // namespace cv
