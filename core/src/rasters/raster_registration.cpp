// Registering an image as a raster table: its control points and coordinate system from a
// Register Table statement, or from the image's own georeference.
#include <cmath>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "coordsys/coordsys.h"
#include "foundation/error_stack.h"
#include "rasters/image_registration.h"
#include "foundation/mbstring.h"
#include "tables/open_tables.h"
#include "rasters/raster_images.h"
#include "rasters/raster_tables.h"
#include "foundation/res_string.h"
#include "tables/formats/shapefile/shapefile_tables.h"
#include "foundation/units.h"
#include "foundation/message_ids.h"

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

// Whether every point's map position can be a longitude and latitude.
bool PointsFitDegrees(const ControlPointSetup *setup) {
  for (int i = 0; i < setup->count; ++i)
    if (std::fabs(setup->points[i].mapX) > 360 || std::fabs(setup->points[i].mapY) > 90) return false;
  return true;
}

}  // namespace

int RegisterRasterImageFile(const char *imagePath, RasterTableRecord *record, const CoordSys *cs,
                            const ControlPoint *points, int count) {
  ControlPointSetup *setup = record ? record->setup : nullptr;
  if (!setup) return 0;
  if (!OpenRasterImage(imagePath, record)) return 0;
  RasterImageInfo info;
  if (!GetRasterImageInfo(record->image, &info)) return 0;
  record->width = info.width;
  record->height = info.height;
  record->bits = info.bitsPerPixel;
  int known = 0;
  if (count > 0) {
    if (!CopyPoints(setup, points, count)) return 0;
  } else if (!(record->kind == kRasterGrid ? RegistrationFromGrid(record->image, setup, &known)
                                           : RegistrationFromImageGeoInfo(record->image, setup, &known))) {
    return 0;
  }
  if (setup->count == 0) {
    PostError(4, kMsgRasterNoGeoreference, imagePath, nullptr);
    return 0;
  }
  if (cs) {
    setup->cs = *cs;
    setup->planeBounds = DblRect{1, 1, 0, 0};
    // A plane's Bounds, as given, go into the .TAB: nothing else places it on a map.
    KeepControlPointPlaneBounds(setup);
    known = 1;
  }
  if (!known) {
    PreferredCoordSys(&setup->cs);
    // Positions that cannot be degrees need the system they are in to be named.
    if (CoordSysUnits(&setup->cs) == kUnitDegree && !PointsFitDegrees(setup)) {
      PostError(4, kMsgRasterNoCoordSys, imagePath, nullptr);
      return 0;
    }
  }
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
