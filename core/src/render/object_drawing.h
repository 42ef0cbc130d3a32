// Object drawing primitives: spatial objects and simple shapes given in object coordinates,
// drawn through a display context onto a drawing target. Each primitive converts to device
// pixels, leaves out what cannot be seen, clips what crosses the device range and hands the
// pixels to the styled drawing family, which applies the current pen and brush.
//
// Nothing here changes the caller's object: nodes are converted into scratch buffers of this
// layer. The primitives answer 1 when something went to the target, 0 when nothing did.
#pragma once

#include <cstdint>
#include <vector>

#include "coordsys/coordsys.h"
#include "objects/object_record.h"
#include "platform/graphics/graphics.h"
#include "render/style_records.h"

namespace cv {

// What object drawing needs of layers built above it (symbols, text, the map window's edit
// marks, the output device). Missing hooks: those parts are not drawn and the call answers 0.
struct ObjectDrawHooks {
  // A point symbol at a point in object coordinates.
  int (*drawSymbol)(FwObject target, const IntPoint *point, const DisplayContext *ctx,
                    const SymbolStyle *symbol, int adjustSize);
  // The symbol at every node of a multipoint.
  int (*drawSymbolsAtNodes)(FwObject target, const ObjectRecord *r, const DisplayContext *ctx,
                            const SymbolStyle *symbol, int adjustSize);
  // A text object in its font.
  int (*drawTextObject)(FwObject target, const ObjectRecord *r, const DisplayContext *ctx,
                        const FontStyle *font);
  // Where a text's label line leaves its box (object coordinates).
  int (*getTextLabelLineStart)(const ObjectRecord *r, const DisplayContext *ctx, IntPoint *out);
  void (*drawCentroidMark)(FwObject target, const ObjectRecord *r, const DisplayContext *ctx);
  void (*drawNodeMarks)(FwObject target, const ObjectRecord *r, const DisplayContext *ctx);
  // Text output in the selected font (device pixels).
  int (*textOut)(FwObject target, std::int32_t x, std::int32_t y, const char *text, int length);
  int (*textExtent)(FwObject target, const char *text, int length, int *width, int *height);
  int (*fontMetrics)(FwObject target, int *leading, int *ascent, int *descent);
  // Window kinds and device abilities.
  bool (*isLegendWindow)(FwObject target);
  bool (*toolsNeedSinglePath)(FwObject target);   // the fill cannot go as several rings
  bool (*deviceNeedsKeyhole)(FwObject target);    // printing: fill holes through keyholes
};
void SetObjectDrawHooks(const ObjectDrawHooks *hooks);

// While a window is saved as an image, holes are filled through keyholes.
void SetWindowImageExport(bool on);
bool WindowImageExportActive();

// The methods of filling a region section with holes (chosen per section; exposed so tests
// and callers with a known device can force one).
enum HoleFillMethod : int {
  kHoleFillAuto = 0,
  kHoleFillPolyPolygon = 1,
  kHoleFillKeyhole = 2,
  kHoleFillSinglePath = 3,
};
void SetHoleFillMethod(int method);

int DrawObject(FwObject target, const ObjectRecord *r, const DisplayContext *ctx,
               const StyleSet *styles, std::uint16_t showDirection, std::uint16_t showCentroid,
               std::uint16_t showNodes, std::uint8_t partMask);

// The marks of a layer that shows centroids or nodes: a white square of the pick aperture
// (scaled for the output device) with a red square two pixels smaller inside, at a region's
// centroid, or at every node of a line, polyline, region or multipoint. They answer whether
// any mark was drawn; the object drawing above installs them as its mark hooks.
int MarkAperturePixels();
int DrawCentroidMark(FwObject target, const ObjectRecord *r, const DisplayContext *ctx);
int DrawNodeMarks(FwObject target, const ObjectRecord *r, const DisplayContext *ctx);

int DrawDisplaySegment(FwObject target, const IntPoint *a, const IntPoint *b,
                       const DisplayContext *ctx);
int DrawLineInDisplay(FwObject target, std::int32_t x1, std::int32_t y1, std::int32_t x2,
                      std::int32_t y2, const DisplayContext *ctx);
int DrawRectangleInDisplay(FwObject target, const IntRect *rect, const DisplayContext *ctx);
int DrawRoundRectInDisplay(FwObject target, const IntRect *rect, std::int32_t cornerWidth,
                           std::int32_t cornerHeight, const DisplayContext *ctx);
int DrawEllipseInDisplay(FwObject target, const IntRect *rect, const DisplayContext *ctx,
                         const StyleSet *styles);
int DrawArcInDisplay(FwObject target, const IntRect *ellipseRect, std::int16_t startAngle,
                     std::int16_t endAngle, const DisplayContext *ctx);
int DrawPieInDisplay(FwObject target, const IntRect *rect, std::int32_t x1, std::int32_t y1,
                     std::int32_t x2, std::int32_t y2, const DisplayContext *ctx,
                     std::uint16_t skipWhenDegenerate);
int DrawPolylineInDisplay(FwObject target, const IntPoint *nodes, const IntRect *bounds,
                          const DisplayContext *ctx, int count);
int DrawSmoothPolylineInDisplay(FwObject target, const IntPoint *nodes, const IntRect *bounds,
                                const DisplayContext *ctx, int count);
int DrawPolygonInDisplay(FwObject target, const IntPoint *nodes, const IntRect *bounds,
                         const DisplayContext *ctx, int count);
int DrawPolylineObject(FwObject target, const ObjectRecord *r, const DisplayContext *ctx);
int DrawRegionObject(FwObject target, const ObjectRecord *r, const DisplayContext *ctx,
                     const StyleSet *styles);
int DrawDotAtPoint(FwObject target, const IntPoint *point, const DisplayContext *ctx,
                   std::uint16_t square, int size);
int DrawTextInDisplay(FwObject target, std::int32_t x, std::int32_t y, const DisplayContext *ctx,
                      const char *text, int length);
int DrawStackedTextInDisplay(FwObject target, std::int32_t x, std::int32_t y,
                             const DisplayContext *ctx, const char *text, int maxChars);
bool IsRectInUpdateArea(FwObject target, const IntRect *rect, const DisplayContext *ctx);

// Whether a world map in a projection is cut at the meridian opposite its central one and
// draws longitudes as they run, so that a longitude/latitude object a turn or more away is
// moved onto the map's turn, one passing the cut drawn on both sides of it: the cylinders and
// pseudo-cylinders (the conics fold longitudes in their projection).
bool MapMovesObjectsOntoItsTurn(std::int16_t projectionType);

// A node of a longitude/latitude object moved by whole turns into the turn about the map's
// central meridian, on a world map cut at the meridian opposite it whose projection draws
// longitudes as they run (the cylinders and pseudo-cylinders): a point stored at 185 E
// shows at 175 W on a map about 0. Elsewhere the node as it is.
IntPoint NodeOnTheMapsTurn(const DisplayContext *ctx, const IntPoint &node);

// The longitudes of a section (a polyline's run, a region's ring) of a longitude/latitude
// object as a cylinder or pseudo-cylinder world map draws it: its stored steps round the
// 180th meridian taken across it, a ring's only where it comes back and so is drawn
// continuous. False, xs untouched, where the section is drawn as stored.
bool SectionLongitudesAsDrawn(const DisplayContext *ctx, const IntPoint *nodes, int count, bool ring,
                              std::vector<std::int64_t> *xs);

// Converts count nodes to device pixels (into a scratch of this layer, never in place) and
// clips them to clip (the device range when null) into out, which has room for 2 x count
// points; *count receives the points kept. True when more than one point remains.
bool ToDevicePointsClipped(const IntRect *clip, int *count, const IntPoint *nodes, IntPoint *out,
                           const IntRect *bounds, const DisplayContext *ctx);

void FreeRegionScratch();
void FreeLineScratch();

}  // namespace cv
