// Registering an image as a raster table: its control points and coordinate system from a
// Register Table statement, or from the image's own georeference.
#include <cmath>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "coordsys.h"
#include "error_stack.h"
#include "mbstring.h"
#include "open_tables.h"
#include "raster_images.h"
#include "raster_tables.h"
#include "res_string.h"
#include "shapefile_tables.h"
#include "units.h"

namespace cv {

namespace {

constexpr unsigned kTextRegisteredPointName = 3230;

int CopyPoints(ControlPointSetup *setup, const ControlPoint *points, int count) {
  ControlPoint *copy = new (std::nothrow) ControlPoint[static_cast<std::size_t>(count)]();
  if (!copy) return 0;
  std::memcpy(copy, points, sizeof(ControlPoint) * static_cast<std::size_t>(count));
  delete[] setup->points;
  setup->points = copy;
  setup->count = static_cast<std::int16_t>(count);
  return 1;
}

// The image's own georeference into the set-up: its ground control points when it has
// three or more, else the four corners of its geotransform; its coordinate system when the
// file names one that reads (known then tells so). Nothing usable leaves the set-up as it was.
int ReadImageGeoreference(RasterTableRecord *record, int *known) {
  RasterGeoInfo *g = nullptr;
  if (!GetRasterGeoInfo(record->image, &g) || !g) return 1;
  ControlPointSetup *setup = record->setup;
  std::vector<ControlPoint> points;
  if (g->pointCount >= 3) {
    const int count = g->pointCount < 0x7fff ? g->pointCount : 0x7fff;
    for (int i = 0; i < count; ++i) {
      const RasterGeoPoint &q = g->points[i];
      if (!std::isfinite(q.pixel) || !std::isfinite(q.line) || std::fabs(q.pixel) > 2e9 || std::fabs(q.line) > 2e9)
        continue;
      ControlPoint p;
      p.pixelX = static_cast<std::int32_t>(std::lround(q.pixel));
      p.pixelY = static_cast<std::int32_t>(std::lround(q.line));
      p.mapX = p.displayX = q.x;
      p.mapY = p.displayY = q.y;
      points.push_back(p);
    }
  } else if (g->hasTransform) {
    const double *t = g->transform;
    const std::int32_t w = record->width, h = record->height;
    const std::int32_t corners[4][2] = {{0, 0}, {w, 0}, {w, h}, {0, h}};
    for (const auto &c : corners) {
      ControlPoint p;
      p.pixelX = c[0];
      p.pixelY = c[1];
      p.mapX = p.displayX = t[0] + c[0] * t[1] + c[1] * t[2];
      p.mapY = p.displayY = t[3] + c[0] * t[4] + c[1] * t[5];
      points.push_back(p);
    }
  }
  int ok = 1;
  if (!points.empty()) ok = CopyPoints(setup, points.data(), static_cast<int>(points.size()));
  if (ok && !points.empty() && g->wkt && *g->wkt) {
    char clause[1024] = "";
    CoordSys cs{};
    const int length = static_cast<int>(std::strlen(g->wkt));
    if (SpatialReferenceToClause(g->wkt, length, clause, sizeof clause) && CoordSysFromClauseText(&cs, clause, 1)) {
      setup->cs = cs;
      *known = 1;
    }
  }
  FreeRasterGeoInfo(g);
  return ok;
}

}  // namespace

int RegisterRasterImageFile(const char *imagePath, RasterTableRecord *record, const CoordSys *cs,
                            const ControlPoint *points, int count) {
  ControlPointSetup *setup = record ? record->setup : nullptr;
  if (!setup) return 0;
  if (record->kind == kRasterGrid) {
    // Grids open through the grid engine, which this build does not have.
    PostError(4, kMsgTableKindNotAvailable, imagePath, "grid tables");
    return 0;
  }
  if (!OpenRasterImage(imagePath, record)) return 0;
  RasterImageInfo info;
  if (!GetRasterImageInfo(record->image, &info)) return 0;
  record->width = info.width;
  record->height = info.height;
  record->bits = info.bitsPerPixel;
  int known = 0;
  if (count > 0) {
    if (!CopyPoints(setup, points, count)) return 0;
  } else if (!ReadImageGeoreference(record, &known)) {
    return 0;
  }
  if (setup->count == 0) {
    PostError(4, kMsgRasterNoGeoreference, imagePath, nullptr);
    return 0;
  }
  if (cs) {
    setup->cs = *cs;
    known = 1;
  }
  if (!known) PreferredCoordSys(&setup->cs);
  setup->cs.flags &= ~(kCsHasRecordAffine | kCsDisplay);
  const int units = CoordSysUnits(&setup->cs);
  if (units == kUnitDegree) setup->flags |= kControlPointsDegrees;
  else setup->flags &= ~kControlPointsDegrees;
  for (int i = 0; i < setup->count; ++i) {
    ControlPoint &p = setup->points[i];
    const DblPoint map{p.mapX, p.mapY};
    DblPoint degrees = map;
    ConvertPointBetweenUnits(&degrees, kUnitDegree, &map, units, &setup->cs);
    p.displayX = degrees.x;
    p.displayY = degrees.y;
    // In degrees the two pairs are one position, as the .TAB reader will take it.
    if (units == kUnitDegree) {
      p.mapX = p.displayX;
      p.mapY = p.displayY;
    }
    const std::string label = ExpandResText(kTextRegisteredPointName, {std::to_string(i + 1)});
    strcpyn(p.label, label.c_str(), sizeof p.label);
  }
  if (setup->count < 3) {
    PostError(4, kMsgRasterTooFewPoints, imagePath, nullptr);
    return 0;
  }
  UpdateControlPointTransform(setup);
  if (!(setup->flags & kControlPointsTransformValid)) {
    PostError(4, kMsgRasterRegistrationNoTransform, imagePath, nullptr);
    return 0;
  }
  return 1;
}

}  // namespace cv
