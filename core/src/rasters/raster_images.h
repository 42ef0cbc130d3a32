// Raster images: the program's side of an open image of the raster engine.
//
// Every raster image and grid shown is an open image of the raster engine (a library of
// ours over GDAL, loaded from the program's folder on first use; see raster_engine_abi.h),
// described here by a small state record. The operations below are the one way the rest of
// the program reaches the engines: each gets the engine, checks its arguments, makes one
// engine call and turns a failure into a message on the error stack (1954 open failed,
// 1955 no image, 1956 engine unavailable, 1957 engine error with its code, 1958 palette,
// 1959 the engine opened nothing). Results are 1 for success and 0 for failure unless a
// comment says otherwise.
#pragma once

#include <cstdint>

#include "platform/framework/framework.h"
#include "rect.h"

namespace cv {

struct RasterTableRecord;
struct RasterWarpMesh;

// One open image (or grid).
struct RasterImageState {
  void *image = nullptr;            // the raster engine's image handle; for a grid its raster object
  void *grid = nullptr;             // the grid engine's handle (grids only)
  RasterImageState *source = nullptr;  // a working copy's original
  std::int32_t width = 0, height = 0;
  std::int32_t bitsPerPixel = 0;    // 1, 8 or 24
  std::int32_t colourKind = 0;      // 0 1-bit, 1 or 2 8-bit, 3 24-bit
  std::int16_t transparencyMode = 0;   // 0: no transparent colour
  std::uint8_t transparentColour[3] = {0, 0, 0};  // bits 16-23, 8-15, 0-7 of the colour number
  std::int16_t savedMode = 0;
  std::uint8_t savedColour[4] = {0, 0, 0, 0};
};

struct RasterImageInfo {
  std::int32_t width = 0, height = 0, bitsPerPixel = 0, colourKind = 0;
};

// ---- Engines (the binding) ---------------------------------------------------------------------
// The folder the engine libraries are loaded from: the launcher's (or the process's) folder.
// A name without extension gets ".so". Never searched for on the library path.
bool LoadEngineLibrary(const char *libraryName, void **moduleOut);
// The process's engines, made once on first use; null (nothing posted) when the library or its
// factory is missing; a failed attempt is repeated at the next call.
struct RasterEngine;
struct GridEngine;
RasterEngine *GetRasterEngine();
GridEngine *GetGridEngine();
// Hands the registry's "TotalCacheSize" / "ImageCacheSize" (Common) to the raster engine.
void SetRasterCacheSizes();
// True when the user asked drawing to stop.
int RasterDrawBreakCallback();
void PostSimpleError(int messageId);
std::uint32_t RgbToColor(int red, int green, int blue);
std::uint32_t RgbBytesToColor(const std::uint8_t rgb[3]);
std::uint32_t PackRgbBytes(const std::uint8_t rgb[3]);

// ---- Opening and closing -----------------------------------------------------------------------
// 0 failure, 1 opened with its properties, other non-zero opened. The record's kind says
// image (0) or grid (1); the record's image reference is set to the new state.
int OpenRasterImageEx(const char *path, int mode, RasterTableRecord *record);
int OpenRasterImage(const char *path, RasterTableRecord *record);
int CloseRasterImage(RasterTableRecord *record);
int GetRasterImageInfo(RasterImageState *state, RasterImageInfo *out);
void ReportRasterError(void *imageHandle);

// ---- Transparency ------------------------------------------------------------------------------
int SetRasterTransparency(RasterImageState *state, int mode, std::uint32_t colour);
int SetRasterTransparencyMode(RasterImageState *state, int mode);
int GetRasterTransparency(RasterImageState *state, std::uint32_t *colour);
int SaveRasterTransparency(RasterImageState *state);
int RestoreRasterTransparency(RasterImageState *state);
int SetTransparencyFromPoint(FwObject window, RasterImageState *state, const IntPoint *screen, int pick,
                             std::uint32_t *colour, const IntRect *source, const IntRect *device);
int PickRasterColor(RasterImageState *state, const IntRect *source, const IntRect *device, const IntPoint *screen);

// ---- Palettes (kept for palette displays; true colour needs none) ------------------------------
void *GetRasterPalette(FwObject window);
int RealizeRasterPalette(FwObject window);
int AddRasterImageToWindow(void *imageHandle, FwObject window);
int ForgetRasterWindow(FwObject window);
int BeginRasterPaletteSet(FwObject window);
int EndRasterPaletteSet(int unused);

// ---- Display adjustments -----------------------------------------------------------------------
int SetRasterBrightnessContrast(RasterImageState *state, int contrast, int brightness);
int SetRasterColorMode(RasterImageState *state, int greyFlag);   // 0 grey, 1 colour
int AdjustRasterColor(RasterImageState *state, const std::uint8_t rgb[3], int grey, int contrast, int brightness,
                      std::uint32_t *colour);
int GetRasterPixelColor(RasterImageState *state, const IntPoint *position, std::uint32_t *colour);

// ---- Working copies ----------------------------------------------------------------------------
int CloneRasterImage(RasterImageState **state);
int EndRasterImageClone(RasterImageState **state);

// ---- Drawing -----------------------------------------------------------------------------------
// Draws the source rectangle (image pixels) over the destination rectangle of the target
// (device pixels), through the warp mesh when one is given, with the display settings; the
// picture goes to the target through the drawing layer (DrawImagePixels), so recording and
// file targets keep it. transparentColour is the settings' colour with its lowest and third
// bytes exchanged; alpha 0..255.
int DrawRasterImage(RasterImageState *state, const IntRect *source, FwObject window, FwObject target,
                    const IntRect *destination, int keep, std::uint32_t transparentColour,
                    const RasterWarpMesh *mesh, const double *meshVertices, int grey, int contrast,
                    int brightness, int alpha);

// ---- Georeference and files --------------------------------------------------------------------
// What the engine knows of an image's place: a geotransform and/or ground control points,
// and the coordinate system as WKT. Freed with FreeRasterGeoInfo.
struct RasterGeoPoint {
  double pixel = 0, line = 0;   // image position
  double x = 0, y = 0, z = 0;   // map position
  char id[32] = {};
};
struct RasterGeoInfo {
  bool hasTransform = false;
  double transform[6] = {0, 1, 0, 0, 0, 1};   // x = t0 + px t1 + py t2, y = t3 + px t4 + py t5
  int pointCount = 0;
  RasterGeoPoint *points = nullptr;           // pointCount entries
  char *wkt = nullptr;                        // "" when the file names no system
};
int GetRasterGeoInfo(RasterImageState *state, RasterGeoInfo **out);
void FreeRasterGeoInfo(RasterGeoInfo *info);
// An open-dialog filter of the supported formats (grid formats when gridFlag is 1).
int GetRasterFileFilter(int gridFlag, char *buffer, int size);

}  // namespace cv
