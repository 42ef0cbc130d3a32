// Raster tables: a raster image, grid or WMS layer opened as a table of type 3.
//
// Its .TAB holds a raster section instead of columns: the image file, the control points
// that tie image pixels to map coordinates, the coordinate system and the display styles
// (RasterStyle lines). A raster table's object coordinates are image pixels: its object
// store has the pixel rectangle (0, 0, width, height) as extent and bounds, and its
// coordinate system carries the affine part that maps pixels to coordinates.
//
// How an image is shown (brightness, contrast, grey-scale, a transparent colour,
// translucency) is one small record, RasterDisplaySettings: the table carries one (written as
// RasterStyle lines) and a map layer may carry its own, which then overrides the table's.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "coordsys/coordsys.h"
#include "rect.h"

namespace cv {

struct MetadataNode;
struct OpenContext;
struct RasterImageState;
struct TableRecord;
struct TableStorage;
struct LayerRecord;

enum RasterKind : std::int32_t { kRasterImage = 0, kRasterGrid = 1, kRasterWms = 2 };

// The display settings (the table's block and a layer's own record share the layout).
struct RasterDisplaySettings {
  std::int32_t brightness = 50;       // 0..100
  std::int32_t contrast = 50;         // 0..100
  std::int32_t grey = 0;              // draw in grey-scale
  std::int32_t transparency = 0;      // one colour is drawn transparent
  std::int32_t unused[2] = {0, 0};
  std::int32_t pixelRequest = 0;      // take the transparent colour from a pixel at open (table only)
  std::int32_t pixelPosition = 0;     // the pixel of that request
  std::int32_t colourSet = 0;         // transparentColour is valid
  std::uint32_t transparentColour = 0;
  std::int32_t alpha = 255;           // 255 opaque
};

// One control point: its map position (in the set-up's coordinate system's units), the same
// position in degrees, the image pixel from the top-left corner, a label.
struct ControlPoint {
  double mapX = 0, mapY = 0;
  double displayX = 0, displayY = 0;
  std::int32_t pixelX = 0, pixelY = 0;
  char label[32] = {};
};

enum ControlPointFlag : std::uint32_t {
  kControlPointsTransformValid = 1u << 2,
  kControlPointsDegrees = 1u << 3,     // shown and written as degrees
};

struct ControlPointSetup {
  std::uint32_t flags = 0;
  std::int16_t count = 0;
  ControlPoint *points = nullptr;      // count entries, owned
  CoordSys cs{};                       // with the pixel-to-coordinates affine part while valid
  // The Bounds of a NonEarth system as registered or read (x1 > x2 while none): the affine
  // part replaces the system's scale, so the plane's bounds are kept here for the .TAB
  // and for a map made from the table.
  DblRect planeBounds{1, 1, 0, 0};
};

struct WmsRuntime;

// The raster part of a table's storage (TableStorage::rasterInfo of a raster source).
struct RasterTableRecord {
  ControlPointSetup *setup = nullptr;   // owned
  RasterImageState *image = nullptr;    // the open image
  std::int32_t width = 0, height = 0, bits = 0;
  RasterDisplaySettings display;        // the table's own settings
  RasterDisplaySettings savedDisplay;   // taken before the adjustment window opens
  std::int32_t kind = kRasterImage;
  std::int16_t classified = 0;          // a classified grid
  bool reliefAsked = false;             // Relief On asked of a grid: shades made later are shown
  std::int32_t wmsValue = -1;
  WmsRuntime *wms = nullptr;
};

// ---- The .TAB raster section ------------------------------------------------------------------
// Reads what follows Type "RASTER" in a definition (control points, CoordSys, Units,
// RasterStyle pairs) into a new RasterTableRecord left in the context's rasterInfo. 1 on
// success; in compile mode it only parses.
int ReadRasterDefinition(OpenContext *context);
// Appends the raster section (control points, CoordSys, Units, RasterStyle lines) of a raster
// table's storage to a definition being written; wms leaves out what WMS layers do not write.
void WriteRasterSection(TableStorage *storage, std::string *text, int wms);
// A control point whose positions the section can hold and a transform can use: finite map
// coordinates below 1e15 in magnitude ("%.12f" then fits the line).
bool IsUsableControlPoint(double x, double y);
// The pixel-to-coordinates affine part of the points (forward then inverse, as
// SetCoordSysAffine takes it); 0 for fewer than three points, points on one line or a fit
// that is not finite.
int ComputeRasterTransform(const ControlPoint *points, int count, double coefficients[12]);
// Fits the set-up's transform from its points: flag bit 2 and the coordinate system's affine
// part when it succeeds, both cleared when it does not.
void UpdateControlPointTransform(ControlPointSetup *setup);
// Notes the bounds of the set-up's NonEarth system, taken from its scale, as its plane
// bounds (before the transform replaces the scale). Bounds that are not finite or enclose
// no area are not kept. 1 when bounds were kept.
int KeepControlPointPlaneBounds(ControlPointSetup *setup);
// The set-up's plane bounds when it holds usable ones: 1 and out set, else 0.
int GetControlPointPlaneBounds(const ControlPointSetup *setup, DblRect *out);

// Fills the record's set-up for a new raster table: from the given points and coordinate
// system, else from the image's own georeference; opens the image (closed again with the
// record). Points are renumbered from text 3230; flag bit 3 follows the system's units.
// 1 when the registration is complete (three or more points with a transform).
int RegisterRasterImageFile(const char *imagePath, RasterTableRecord *record, const CoordSys *cs,
                            const ControlPoint *points, int count);

// ---- Records -------------------------------------------------------------------------------------
RasterTableRecord *NewRasterTableRecord();
ControlPointSetup *NewControlPointSetup();
void FreeControlPointSetup(ControlPointSetup *setup);
// Opens the image of a raster table after its raster section was read (messages 759, 760).
int OpenRasterTableData(const char *path, TableStorage *storage, RasterTableRecord *record);
void CloseRasterTableData(RasterTableRecord *record);
// The raster record of an open table, or null.
RasterTableRecord *GetTableRasterRecord(const TableRecord *table);
// The open table whose .TAB or data file is one of the paths, or null.
TableRecord *FindOpenTableOfFile(const char *gridPath, const char *tabPath);
// An open grid table made again: the files written under the table's replacement names
// (news: the grid, the files its writer made with it and the .TAB) replace the old ones
// (and the files of `goes` go), and the table reads its grid anew, tied to the coordinates
// by the corners. 1 when done; 0 with the old files and the table as they were (the new
// files gone, or listed for the next open of the table to take back).
int ReloadOpenGridTable(TableRecord *table, const std::vector<std::string> &news,
                        const std::vector<std::string> &goes, const char *gridPath, const char *tabPath,
                        const CoordSys &cs, const ControlPoint *corners, int count);
// Pixel <-> coordinates of the table's system through its control points' affine transform.
int RasterPixelToCoords(const RasterTableRecord *record, double px, double py, double *x, double *y);
int RasterCoordsToPixel(const RasterTableRecord *record, double x, double y, double *px, double *py);

// ---- Display settings ------------------------------------------------------------------------------
RasterDisplaySettings *NewRasterDisplaySettings();
void FreeRasterDisplaySettings(RasterDisplaySettings *settings);
int InitRasterDisplaySettings(RasterDisplaySettings *settings, const TableRecord *table);
int CopyRasterDisplaySettings(RasterDisplaySettings *destination, const RasterDisplaySettings *source);
int CopyRasterDisplaySettingsBack(const RasterDisplaySettings *source, RasterDisplaySettings *destination);
int GetRasterBrightness(const RasterDisplaySettings *settings);
int GetRasterContrast(const RasterDisplaySettings *settings);
int GetRasterAlpha(const RasterDisplaySettings *settings);
int GetRasterTransparencyFlag(const RasterDisplaySettings *settings);
void SetRasterBrightness(RasterDisplaySettings *settings, int value);
void SetRasterContrast(RasterDisplaySettings *settings, int value);
void SetRasterGreyFlag(RasterDisplaySettings *settings, int value);
void SetRasterAlpha(RasterDisplaySettings *settings, int value);
void SetRasterTransparencyFlag(RasterDisplaySettings *settings, int value);
void SetRasterTransparentColor(RasterDisplaySettings *settings, std::uint32_t colour);
// The settings a layer draws with: its own record when it uses one, else the table's block.
const RasterDisplaySettings *LayerRasterDisplay(const LayerRecord *layer);
// The layer display clause text (one line, or one clause per line for workspaces); false when
// there is no record.
bool BuildRasterDisplayClause(const RasterDisplaySettings *settings, int perLine, std::string *out);
// The Inflect clause of Set Map Layer that gives a grid table's layer the grid's colour
// inflections as they are now (workspace form: one line a clause part); false when the
// table is not an open grid.
bool BuildGridInflectClause(TableRecord *table, std::string *out);
bool BuildImageReprojectionClause(int mode, int resampling, std::string *out);

// ---- Grid display (used by the grid themes) ------------------------------------------------------
int ApplyGridNullDisplay(RasterTableRecord *record, int transparent, std::uint32_t gridColour);
int SetTableGridDisplayMode(TableRecord *table, int mode);
int ShowTableGridHillshade(TableRecord *table, int flag);
// True when the table's grid is drawn lit by its relief shading.
bool IsTableGridHillshadeShown(TableRecord *table);
// True when the table's grid shows its relief shading or was asked to (Relief On before the
// grid had shading): the relief its map layers and their workspaces keep.
bool IsTableGridReliefAsked(TableRecord *table);
int SetTableRasterStyle(TableRecord *table, int brightness, int contrast, int grey, int alpha);

// The layer's own settings, made from the table's when the layer has none (Set Map Layer's
// raster clauses); null when they cannot be made.
RasterDisplaySettings *EnsureLayerRasterDisplay(LayerRecord *layer);
// Frees what a layer holds of raster display (where layers are freed).
void FreeLayerRasterDisplay(LayerRecord *layer);

void InstallRasterTableHooks();

// ---- Writing a raster table ----------------------------------------------------------------------
// Writes the .TAB of an image (mode 0 raster, 1 grid, 2 WMS) with its control points and
// coordinate system, whole or not at all; 1 when written.
// Interactive, or openAfter (the table is opened from the written file), register through
// the image's georeference or the registration window; a cancelled registration writes
// nothing. The image is read from imageNow when it is given (an image made under another
// name that takes imagePath together with the .TAB), which the .TAB still names imagePath.
// The .TAB holds the metadata entries of the tree when one is given (a new grid's account of
// how it was made, written with it in one step).
int WriteRasterTableFile(const char *imagePath, const char *tabPath, int mode, int interactive,
                         const CoordSys *cs, const ControlPoint *points, int count, int openAfter = 0,
                         const char *imageNow = nullptr, const MetadataNode *metadata = nullptr);
// Save Copy As of an open raster, grid or WMS table: a new .TAB at tabPath that names the
// table's own image (by its path from the new file's folder, or its full path), with its registration,
// display settings and metadata, written whole or not at all. The image is not copied. A
// file some part of the system holds at tabPath is refused (nothing written). 1 when written.
int SaveRasterTableCopy(TableRecord *table, const char *tabPath);

}  // namespace cv
