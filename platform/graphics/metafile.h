// Metafiles: the drawing calls of a recording target (graphics.h) kept as a picture and
// written in the published record formats of Windows metafiles (WMF, with the placeable
// header in front when written as a file) and enhanced metafiles (EMF).
//
// A recording is taken from a metafile target after the window has drawn into it; the
// metafile holds the calls and the bits of its format. The calls can also be drawn again
// into any target (ReplayDrawCalls), which is how a metafile is shown and how the tests
// compare a recording with the drawing it came from.
//
// What the records keep: lines, polylines, polygons and polygon sets, rectangles,
// rounded rectangles, ellipses, arcs and pies; pens (width, dashes, ends and corners),
// solid and 8 x 8 pattern brushes, the fill mode, the raster operation, the background
// colour and mode, clip rectangles (a clip region by its bounds) and text (font, colour,
// opaque cell, angle and the advance of each character) and pictures (DrawBitmap,
// DrawImagePixels: bitmap symbols, pictures of layers) with their pixels. Enhanced metafiles
// blend pictures with clear pixels and translucent figures (a figure drawn below full opacity
// goes as a picture of itself blended at that opacity); Windows metafiles have no opacity:
// clear pixels are masked out and translucent figures are drawn opaque.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/graphics/graphics.h"

namespace cv {

enum FwMetafileKind : int {
  kMetafileWmf = 1,   // Windows metafile (16-bit records)
  kMetafileEmf = 2,   // enhanced metafile
};

struct FwMetafile {
  int kind = kMetafileEmf;
  int width = 0, height = 0;     // the picture in device pixels
  int dpiX = 96, dpiY = 96;      // pixels per inch of those pixels
  std::vector<FwDrawCall> calls;
  std::vector<std::uint8_t> bits; // the records in the kind's format
};

// A metafile target of width x height pixels: draw into it, then EndMetafileDraw.
FwObject BeginMetafileDraw(int width, int height);
// The recording as an enhanced metafile at the resolution; the target is destroyed. Null
// when the target is not a metafile target.
FwMetafile *EndMetafileDraw(FwObject target, int dpiX, int dpiY);
void DeleteMetafile(FwMetafile *metafile);

// The Windows metafile of the same picture (null when the picture does not fit the
// 16-bit coordinates of its records: a side above 32767 pixels).
FwMetafile *ConvertToWindowsMetafile(const FwMetafile *metafile);

// The bits of the formats, from a recording. Coordinates of the Windows metafile are
// clamped to 16 bits.
std::vector<std::uint8_t> EncodeEnhancedMetafile(const std::vector<FwDrawCall> &calls,
                                                 int width, int height, int dpiX, int dpiY);
// The same picture with EMF+ records: dual keeps the enhanced metafile's records beside
// them for readers without EMF+; without dual only the text is also in EMF records (EMF+
// readers are asked to play them).
std::vector<std::uint8_t> EncodeEmfPlus(const std::vector<FwDrawCall> &calls, int width,
                                        int height, int dpiX, int dpiY, bool dual);
std::vector<std::uint8_t> EncodeWindowsMetafile(const std::vector<FwDrawCall> &calls,
                                                int width, int height);
// The 22-byte placeable header that goes before a Windows metafile's bits in a file: the
// bounding box (16-bit), the units per inch and the checksum of the ten words before it.
std::vector<std::uint8_t> PlaceableMetafileHeader(const IntRect &box, int unitsPerInch);

// Draws recorded calls again into a target.
void ReplayDrawCalls(FwObject target, const std::vector<FwDrawCall> &calls);

}  // namespace cv
