// Map windows on paper and in other targets: the pages of a printed map (an image larger
// than the page is cut into bands, one page each, centred on the grid of pages), the page's
// clip and optional border, the map drawn into another target for export, and the theme
// legend windows attached to a map, drawn with it at their screen size and place.
#pragma once

#include "coordsys/coordsys.h"
#include "windows/map/map_window.h"
#include "rect.h"
#include "output/window_print.h"

namespace cv {

// The Print menu command: with a map window in front, PrintMapWindow.
constexpr int kMapCommandPrint = 112;

// The layout of one map print run (valid while it runs).
struct MapPrintLayout {
  IntRect image;          // (0, 0, image width, image height)
  IntRect page;           // the printable rectangle of a page, device pixels
  IntRect band;           // the part of the image the current page shows, image pixels
  IntRect mapRect;        // the map's view in page pixels on the first page (legends)
  std::int32_t across, down, offsetX, offsetY;
  CoordSys printCs;       // the map's view fitted onto the image rectangle
};
const MapPrintLayout &GetMapPrintLayout();

// Prints a map window to its printer (or into the PDF file given); 1 printed. The map's
// coordinate system is the same afterwards.
int PrintMapWindow(FwObject window, MapWindowRecord *map, const char *file);
// The pager's two halves: sets the run up (first 1) or steps the band row by row, 0 when
// no page is left; and draws the current page into target over page.
int LayoutPrintPage(FwObject window, MapWindowRecord *map, PrintSettings *record, int first);
int DrawPrintPage(FwObject window, MapWindowRecord *map, PrintSettings *record,
                  FwObject target, const IntRect *page);
// The clip of the current page (its printable rectangle met with the image); with the
// window's printer Border on, the image's outline is drawn in black and the clip handed
// back is 1 pixel smaller on each side. Always 1.
int PreparePrintPage(PrintSettings *record, MapWindowRecord *map, FwObject target,
                     const IntRect *page, IntRect *clip);
// The image rectangle of the run in page pixels for the current band.
void PrintImageInPage(const IntRect *page, IntRect *out);

// Draws the map into target, its view fitted into device (cs: the system of that fit, when
// the caller made it). clip limits the drawing (null: device). With border and the window's
// export Border on, device is outlined in black first. Attached legends follow.
int RenderMapForExport(FwObject window, FwObject target, const IntRect *device,
                       const IntRect *clip, const CoordSys *cs, int direct, int border);

// Whether a displayed layer of the map draws images (a raster table): such layers are not
// drawn yet, so printing and saving the map refuse with 63500 rather than leave them out.
int MapShowsImageLayer(const MapWindowRecord *map, char *layerName, int size);

// ---- Attached theme legends ------------------------------------------------------------------

// What the theme legend windows supply (each null until they exist: then no legend is
// attached to any window).
struct AttachedLegendHooks {
  // The window a theme legend window is attached to; 0 when it is not attached.
  FwObject (*attachedWindow)(FwObject legend) = nullptr;
  // Lays a fresh copy of the legend out for target and answers its pixel size; 0 when it
  // cannot be made (the legend is skipped).
  int (*layout)(FwObject legend, FwObject target, int *width, int *height) = nullptr;
  // Draws the laid-out legend into device through the transform.
  int (*draw)(FwObject legend, FwObject target, const IntRect *device,
              const DisplayContext *transform, int mode) = nullptr;
};
void SetAttachedLegendHooks(const AttachedLegendHooks &hooks);
const AttachedLegendHooks &GetAttachedLegendHooks();

// Draws every theme legend window attached to window into target, placed over mapRect as
// it lies over the window (record: the print run, whose band is subtracted; null for an
// export). Answers the number drawn.
int DrawAttachedLegends(const PrintSettings *record, FwObject window, FwObject target,
                        const IntRect *mapRect, int mode);
int DrawAttachedLegendsForGraph(FwObject window, FwObject target, const IntRect *mapRect);
// Where one legend goes: its client rectangle converted into the window's, scaled from the
// window's client size onto mapRect (products truncated), less the band's origin while
// printing; it keeps its own pixel size. The transform maps a NonEarth world (0, 0, width,
// height) onto that rectangle at scale 1. 0 when either window has no client area.
int PlaceAttachedLegend(FwObject legend, FwObject window, const IntRect *mapRect,
                        const IntRect *band, int width, int height, IntRect *out,
                        DisplayContext *transform);

}  // namespace cv
