// Window image export: a document window drawn at a chosen size and resolution into an
// image surface of the drawing layer and written as a raster file (BMP, GIF, the TIFF
// family, GeoTIFF, JPEG, JPEG 2000, PNG, PSD); the Save Window statement and the Save
// Window As command; the export metrics that make sizes in points follow the export's
// resolution while it draws.
//
// Each window kind draws for output through the drawer it installs
// (SetWindowOutputDrawer); the map window adds its georeference through MapExportHooks.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "foundation/memory_handle.h"
#include "platform/framework/framework.h"
#include "platform/graphics/metafile.h"
#include "platform/image_files/image_files.h"
#include "rect.h"

namespace cv {

// Export types: the file-kind codes of the formats.
enum ExportType : int {
  kExportPict = 27,
  kExportBmp = 31,
  kExportWmf = 35,
  kExportEps = 45,
  kExportRas = 46,
  kExportGif = 47,
  kExportTiff = 48,
  kExportJpeg = 54,
  kExportPng = 64,
  kExportPsd = 65,
  kExportEmf = 72,
  kExportTiffCmyk = 73,
  kExportJp2 = 74,
  kExportTiffLzw = 86,
  kExportTiffG4 = 87,
  kExportGeoTiff = 89,
  kExportEmfPlus = 90,
  kExportEmfDual = 91,
};

// The name of a type as the Save Window statement writes it ("" for other codes), and the
// code of a name compared without regard to case (0 when unknown).
const char *ExportTypeName(int code);
int ExportTypeFromName(const char *name);
bool IsMetafileExportType(int code);
// Whether this system writes files of the type (PICT, EPS and RAS are named by the
// language but not written).
bool IsWritableExportType(int code);
// 1..16777216 pixels per side for metafiles, 1..20000 for raster images.
void GetExportPixelLimits(int type, int *minimum, int *maximum);

// Draws a window for output into target over the export rectangle (right and bottom
// inclusive, in the target's pixels); 1 when drawn.
using WindowOutputDrawer = int (*)(FwObject window, FwObject target, const IntRect *exportRect,
                                   const IntRect *clip, void *data);
// Installs the drawer of a window type; answers the previous one.
WindowOutputDrawer SetWindowOutputDrawer(int type, WindowOutputDrawer drawer);
WindowOutputDrawer GetWindowOutputDrawer(int type);
// The window's border on paper or in an image: a black outline one pixel wide just inside
// rect (right and bottom exclusive), drawn only where clip allows.
void DrawBorderOutline(FwObject target, const IntRect &rect, const IntRect &clip);
// Draws a window's own picture for a print or an export through its kind's drawer. While
// it draws, that window is the one being output: a window drawn inside it (a layout's
// frames) is not, and so leaves its border to the frame.
int DrawWindowOutput(WindowOutputDrawer drawer, FwObject window, FwObject target,
                     const IntRect *exportRect, const IntRect *clip, void *data);
// Whether the window frames the picture it draws now: it is the window being output and
// its Border option is on, the printer's on a printed page, the export's in an image.
bool WantsOutputBorder(FwObject window);
// The size in screen pixels a window's picture takes when the save names none, for window
// kinds whose picture is all of their content rather than the part the window shows (a
// legend window that scrolls); 0 leaves the window's client size. Installed per type.
using WindowOutputSize = int (*)(FwObject window, int *width, int *height);
void SetWindowOutputSize(int type, WindowOutputSize size);
// The size of the window's whole picture in screen pixels as its kind gives it; false for a
// kind without one (its picture is its client area).
bool GetWindowOutputSize(FwObject window, int type, int *width, int *height);

// What the export needs of map windows (each may be null until the map layer sets them).
struct MapExportHooks {
  // The georeference of an image of imageWidth x imageHeight pixels of the map's view; 0
  // when the coordinate system has no code the projection file knows.
  int (*georeference)(FwObject window, int imageWidth, int imageHeight,
                      ImageGeoreference *out) = nullptr;
  int (*hasCoordSysCode)(FwObject window) = nullptr;
  int (*affineIsAxisAligned)(FwObject window) = nullptr;
  // The size factor of the map's record (0 for none).
  double (*sizeFactor)(FwObject window) = nullptr;
  // The window draws a displayed layer that needs drawing through a bitmap when rendering
  // is enhanced (translucent layers).
  int (*needsBitmapRendering)(FwObject window) = nullptr;
};
void SetMapExportHooks(const MapExportHooks &hooks);
const MapExportHooks &GetMapExportHooks();

// Remembered export resolution (pixels per inch): 0 until first read, then the preference,
// replaced by SetExportResolution (values below 1 are ignored).
int ExportResolution();
void SetExportResolution(int pixelsPerInch);

// Export metrics: while active, point sizes convert at the export resolution.
void BeginExportMetrics(IntRect *rect, int horizontal, int vertical, int given);
void EndExportMetrics();
int ScaleToExportResolution(int screenPixels);
bool IsExportMetricsActive();
// The resolution that pictures are measured at: the export's while export metrics are
// active, else the screen's.
void GetExportCopyResolution(int *horizontal, int *vertical);

// Renders a window into an image target (the target is the handle answered) or, with a
// file name, writes the file of the type. Exactly one of file and handle. The export
// rectangle is sized from the window when its right or bottom is 0.
int RenderWindowImage(FwObject window, FwObject target, const IntRect *clip, int horizontal,
                      int vertical, const char *file, int type, FwObject *handle, void *data,
                      IntRect *exportRect);
int SaveWindowImageFile(FwObject window, FwObject target, IntRect *exportRect,
                        const IntRect *clip, int horizontal, int vertical, const char *file,
                        int type, void *data, int useExportOptions);
// The Save Window statement's export: sizes in pixels at the screen's resolution and at
// the requested one (0 x 0: the window's size), the resolution (0: the screen's).
int ExportWindowImage(FwObject window, int screenWidth, int screenHeight, int exportWidth,
                      int exportHeight, int resolution, const char *file, int type);

// The export options' antialiasing of rendered pixels (0x00RRGGBB, row by row): pixels on
// an edge (a channel differing from a neighbour across by more than threshold) take the
// mean of the maskSize-wide square around them. A mask below 2 changes nothing.
void AntialiasExportPixels(std::vector<std::uint32_t> *pixels, int width, int height,
                           int threshold, int maskSize);

// ---- Metafiles -------------------------------------------------------------------------------

// Application attribute: the kind of the last off-screen recording (3 WMF or EMF, 4 raster,
// 2 after a conversion to WMF, 1 after a metafile picture was made).
constexpr int kAttrOutputRecordingKind = 10039;

// A window drawn into a metafile (WMF, EMF, EMF+ or EMF+ dual; the last three are enhanced
// metafiles) at the export rectangle's size; null on
// failure (error posted). The caller deletes it (DeleteMetafile).
FwMetafile *ExportWindowMetafile(FwObject window, IntRect *exportRect, int horizontal,
                                 int vertical, int type, int useExportOptions);
// A metafile's bits in a new memory block (a Windows metafile's, an enhanced metafile's);
// 0 when there is no metafile of that kind or it is empty.
MemHandle MetafileToGlobal(const FwMetafile *metafile);
MemHandle EnhMetafileToGlobal(const FwMetafile *metafile);
// The picture record of a metafile for the clipboard and embedding: mapping mode 8 and the
// extents in hundredths of a millimetre of the rectangle at the export's resolution (both
// scaled down to fit 32767). The block holds a MetafilePict.
struct MetafilePict {
  std::int32_t mappingMode;
  std::int32_t xExtent, yExtent;
  const FwMetafile *metafile;
};
MemHandle MakeMetafilePict(const IntRect &rect, const FwMetafile *metafile);
// The Windows metafile of an enhanced one (the device context is not needed here); null
// when it cannot be made.
FwMetafile *EmfToWmf(const FwMetafile *emf, FwObject deviceContext);
// A placeable Windows metafile file (header from the rectangle and the export resolution)
// and an enhanced metafile file; both delete the metafile. 1 written; 924 without one.
int WritePlaceableWmf(std::FILE *file, FwMetafile *metafile, const IntRect &rect);
int WriteEmfFile(std::FILE *file, FwMetafile *metafile);

// ---- Save Window As -------------------------------------------------------------------------

// The record of the Save Window As options.
struct SaveWindowOptions {
  std::int16_t confirmed = 0;
  FwObject window = 0;
  std::int16_t customSize = 0;
  std::int32_t windowHeight = 0, windowWidth = 0;   // screen pixels
  std::int32_t imageHeight = 0, imageWidth = 0;     // export pixels
  double paperHeight = 0, paperWidth = 0;           // paper units
  std::int16_t paperUnits = 2, decimals = 2, format = 4;
  std::int32_t resolution = 96;
  std::int32_t type = kExportBmp;
  std::int16_t registerRaster = 0;
  std::int16_t antialias = 0;
};
void RecomputeExportPixels(SaveWindowOptions *options);
void RecomputeExportPaperSize(SaveWindowOptions *options);
int FitExportSize(SaveWindowOptions *options, int minimum, int maximum);
// The Save Window statement of the options and file, with the file name quoted so that
// any character in it stays part of the name.
std::string ComposeSaveWindowStatement(const SaveWindowOptions &options, const char *file);
// A document window saved through its composed statement (run echoed), once the options
// are confirmed.
int SaveWindowToFile(FwObject window, const char *file, SaveWindowOptions *options);
// The Save Window As command: the save dialog (the image types; GeoTIFF only for a map
// whose system has a code and is not rotated), the options dialog, then the statement.
// Cancel in either dialog runs nothing. Maps, browsers, layouts, graphs, legends and 3D
// maps only (924).
int SaveWindowToFile(FwObject window);
bool IsSavableWindowType(int type);
// The options dialog (5010) over the record: window, type, resolution, paper units and
// antialias set by the caller; the sizes are filled from the window. 1 when confirmed.
enum SaveWindowDialogId : unsigned { kSaveWindowDialog = 5010 };
int RunSaveWindowOptions(SaveWindowOptions *options);
// The save dialog's type-list flags for a window.
std::uint32_t SaveWindowTypeListFlags(FwObject window);
// Registers a saved map image as a raster table through a composed Register Table
// statement (three control points and the map's CoordSys clause).
int RegisterExportedImage(const SaveWindowOptions &options, const char *file);
int LastExportType();
void SetLastExportType(int type);

}  // namespace cv
