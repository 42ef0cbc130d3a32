// Map windows for output: the map's own drawing, fitted into the export's rectangle, is
// what Save Window and printing put on the image or the page; a GeoTIFF of a map carries
// where its pixels lie: three corners of the image tied to the map's coordinates, with the
// code of the map's system in the projection file.
#include <algorithm>
#include <cmath>
#include <string>

#include "coordsys/coordsys.h"
#include "coordsys/display_transform.h"
#include "foundation/error_stack.h"
#include "dialogs/file_dialogs.h"
#include "foundation/file_kinds.h"
#include "language/interpreter/interpreter.h"
#include "foundation/locale_format.h"
#include "output/map_print.h"
#include "windows/map/map_window.h"
#include "foundation/mbstring.h"
#include "foundation/paths.h"
#include "settings/preferences.h"
#include "foundation/res_string.h"
#include "language/interpreter/statement_text.h"
#include "platform/image_files/image_files.h"
#include "output/window_export.h"
#include "windows/registry/window_registry.h"

namespace cv {

namespace {

constexpr unsigned kTextRegisterTable = 6248;

int DrawMapForOutput(FwObject window, FwObject target, const IntRect *exportRect,
                     const IntRect *clip, void *) {
  if (!exportRect) return 0;
  // The export rectangle's right and bottom are inside it; the map's are past it.
  const IntRect rect{exportRect->x1, exportRect->y1, exportRect->x2 + 1, exportRect->y2 + 1};
  // Its own export frames the map; a layout's frame has a pen of its own.
  return RenderMapForExport(window, target, &rect, clip, nullptr, 0, WantsOutputBorder(window) ? 1 : 0);
}

// The map's system as the projection file knows it, and its code there (0 for none).
int MapSystemCode(const MapWindowRecord *map, char *name, int size) {
  CoordSys cs{};
  CopyCoordSysCentred(&cs, &map->cs, &map->view);
  int code = 0;
  if (!FindCoordSysName(&cs, name, size, &code) || code <= 0) return 0;
  return code;
}

// Three corners of an image of the map, width by height pixels, and their coordinates.
void ComputeGeoTiePoints(const MapWindowRecord *map, int width, int height, int clampDegrees,
                         DblPoint pixels[3], DblPoint coords[3]) {
  // The image is drawn as PaintMapToTarget fits the view into it: the same display system
  // gives the coordinates of its corners.
  CoordSys display = map->cs;
  const IntRect rect{0, 0, width, height};
  DblRect view = map->view;
  SetDisplayCoordSys(&display, &rect, &view);
  pixels[0] = {0, 0};
  pixels[1] = {static_cast<double>(width), 0};
  pixels[2] = {0, static_cast<double>(height)};
  ScaleFromInternal(pixels, coords, &display, 3);
  ApplyAffine(coords, coords, &map->cs, 3);
  if (!clampDegrees || GetCoordSysProjection(&map->cs) != kProjLongLat) return;
  // A view reaching past the poles (or round the earth more than twice): the corners are
  // taken to the valid degrees and tied to the pixels that show those places, in whole
  // pixels, their coordinates those of the whole pixels.
  bool clamped = false;
  DblPoint valid[3];
  for (int i = 0; i < 3; ++i) {
    valid[i].x = std::clamp(coords[i].x, -360.0, 360.0);
    valid[i].y = std::clamp(coords[i].y, -90.0, 90.0);
    clamped = clamped || valid[i].x != coords[i].x || valid[i].y != coords[i].y;
  }
  if (!clamped) return;
  DblPoint back[3];
  ApplyInverseAffine(valid, back, &map->cs, 3);
  ScaleToInternal(back, back, &display, 3);
  IntPoint whole[3];
  DblPointsToInt(back, whole, 3);
  for (int i = 0; i < 3; ++i) pixels[i] = {static_cast<double>(whole[i].x), static_cast<double>(whole[i].y)};
  ScaleFromInternal(pixels, coords, &display, 3);
  ApplyAffine(coords, coords, &map->cs, 3);
  // Rounded to the nearest pixel, a pole's row may lie a fraction past the pole: such a
  // tie point takes the next pixel towards the image's inside along that axis (where the
  // place the clamp asked for lies), so its coordinates stay within the valid degrees.
  const double limit[2] = {360.0, 90.0};
  for (int i = 0; i < 3; ++i) {
    for (int k = 0; k < 2; ++k) {
      const double at = k ? coords[i].y : coords[i].x;
      if (std::fabs(at) <= limit[k] + 1e-9) continue;
      const double place = k ? back[i].y : back[i].x, rounded = k ? pixels[i].y : pixels[i].x;
      const double step = place > rounded ? 1.0 : -1.0;
      (k ? pixels[i].y : pixels[i].x) += step;
      ScaleFromInternal(&pixels[i], &coords[i], &display, 1);
      ApplyAffine(&coords[i], &coords[i], &map->cs, 1);
    }
    // What is left past the limits is the arithmetic's: the limits themselves.
    coords[i].x = std::clamp(coords[i].x, -360.0, 360.0);
    coords[i].y = std::clamp(coords[i].y, -90.0, 90.0);
  }
}

int MapGeoreference(FwObject window, int width, int height, ImageGeoreference *out) {
  MapWindowRecord *map = GetMapRecord(window);
  if (!map || width <= 0 || height <= 0 || !out) return 0;
  char name[300] = "";
  const int code = MapSystemCode(map, name, sizeof name);
  if (!code) return 0;
  DblPoint pixels[3], coords[3];
  // In degrees the corners are those of the places the view shows (a view past the poles
  // ties the pixels of the poles).
  ComputeGeoTiePoints(map, width, height, 1, pixels, coords);
  for (int i = 0; i < 3; ++i) {
    if (!std::isfinite(coords[i].x) || !std::isfinite(coords[i].y)) return 0;
    out->pixel[i][0] = pixels[i].x;
    out->pixel[i][1] = pixels[i].y;
    out->world[i][0] = coords[i].x;
    out->world[i][1] = coords[i].y;
  }
  // Tie points that no longer span a row and a column (a view wholly past a pole) place
  // nothing: the image is a plain TIFF.
  if (pixels[1].x == pixels[0].x || pixels[2].y == pixels[0].y) return 0;
  // The image's corner on one row and one column with the others: a scale and an origin
  // say it all.
  out->threePoints = pixels[0].x != 0 || pixels[0].y != 0 || coords[0].y != coords[1].y ||
                     coords[0].x != coords[2].x;
  out->epsg = code;
  out->geographic = GetCoordSysProjection(&map->cs) == kProjLongLat;
  strcpyn(out->citation, name, sizeof out->citation);
  return 1;
}

int MapHasCoordSysCode(FwObject window) {
  MapWindowRecord *map = GetMapRecord(window);
  char name[300];
  return map && MapSystemCode(map, name, sizeof name) ? 1 : 0;
}

int MapAffineIsAxisAligned(FwObject window) {
  MapWindowRecord *map = GetMapRecord(window);
  if (!map) return 0;
  if (!(map->cs.params.affineFlags & 1u)) return 1;
  return IsAxisAlignedAffine(map->cs.params.affine);
}

double MapSizeFactor(FwObject window) {
  MapWindowRecord *map = GetMapRecord(window);
  return map ? map->displayScaleFactor : 0.0;
}

}  // namespace

int RegisterExportedImage(const SaveWindowOptions &o, const char *file) {
  MapWindowRecord *map = GetMapRecord(o.window);
  if (!map || !file || o.imageWidth <= 0 || o.imageHeight <= 0) return 0;
  // Three corners of the image tied to the map's coordinates, as the image was drawn (in
  // degrees, the pixels of the places a view past the poles clamps them to).
  DblPoint pixels[3], coords[3];
  ComputeGeoTiePoints(map, o.imageWidth, o.imageHeight, 1, pixels, coords);
  char quotedImage[2 * kMaxQuotedLiteral + 4], quotedTable[2 * kMaxQuotedLiteral + 4];
  char table[kFilePathSize];
  SetKindExtensionSized(table, sizeof table, file, kKindTable);
  if (!QuoteStatementLiteral(file, quotedImage, sizeof quotedImage) ||
      !QuoteStatementLiteral(table, quotedTable, sizeof quotedTable)) {
    ReportErrors(0);
    return 0;
  }
  std::string text = LoadResString(kTextRegisterTable);
  text.append(" ").append(quotedImage).append(" Type \"Raster\" controlpoints ");
  for (int i = 0; i < 3; ++i) {
    char x[64], y[64];
    FormatDouble12(coords[i].x, x, sizeof x);
    FormatDouble12(coords[i].y, y, sizeof y);
    if (i) text += ',';
    text.append("(").append(x).append(",").append(y).append(") (");
    text.append(std::to_string(static_cast<long>(pixels[i].x))).append(",");
    text.append(std::to_string(static_cast<long>(pixels[i].y))).append(")");
  }
  char cs[300] = "";
  CoordSysToText(&map->cs, cs, sizeof cs,
                 GetCoordSysProjection(&map->cs) == kProjNonEarth ? 1 : 0);
  text.append(" ").append(cs).append(" into ").append(quotedTable);
  const int ok = RunStatementText(text.c_str(), 1);
  if (ok) AddRecentFile(table, 1, 1, kKindTable);
  return ok;
}

void InstallMapOutput() {
  SetWindowOutputDrawer(kWinMap, DrawMapForOutput);
  MapExportHooks hooks = GetMapExportHooks();
  hooks.georeference = MapGeoreference;
  hooks.hasCoordSysCode = MapHasCoordSysCode;
  hooks.affineIsAxisAligned = MapAffineIsAxisAligned;
  hooks.sizeFactor = MapSizeFactor;
  SetMapExportHooks(hooks);
}

}  // namespace cv
