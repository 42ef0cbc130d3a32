// Registering an image as a raster table: its control points and coordinate system from a
// Register Table statement, or from the image's own georeference.
#include <cstring>
#include <new>
#include <string>

#include "coordsys.h"
#include "error_stack.h"
#include "mbstring.h"
#include "raster_tables.h"
#include "res_string.h"
#include "units.h"

namespace cv {

namespace {

constexpr unsigned kTextPointName = 3230;

int CopyPoints(ControlPointSetup *setup, const ControlPoint *points, int count) {
  ControlPoint *copy = new (std::nothrow) ControlPoint[static_cast<std::size_t>(count)]();
  if (!copy) return 0;
  std::memcpy(copy, points, sizeof(ControlPoint) * static_cast<std::size_t>(count));
  delete[] setup->points;
  setup->points = copy;
  setup->count = static_cast<std::int16_t>(count);
  return 1;
}

// The image's own georeference into the set-up (points and, when it names one, the
// coordinate system); known tells whether it did.
int ReadImageGeoreference(const char *imagePath, RasterTableRecord *record, int *known) {
  (void)record;
  (void)known;
  PostError(4, kMsgRasterNoGeoreference, imagePath, nullptr);
  return 0;
}

}  // namespace

int RegisterRasterImageFile(const char *imagePath, RasterTableRecord *record, const CoordSys *cs,
                            const ControlPoint *points, int count) {
  ControlPointSetup *setup = record ? record->setup : nullptr;
  if (!setup) return 0;
  int known = 0;
  if (count > 0) {
    if (!CopyPoints(setup, points, count)) return 0;
  } else if (!ReadImageGeoreference(imagePath, record, &known)) {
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
    const std::string label = ExpandResText(kTextPointName, {std::to_string(i + 1)});
    strcpyn(p.label, label.c_str(), sizeof p.label);
  }
  if (setup->count < 3) {
    PostError(4, kMsgRasterTooFewPoints, nullptr, nullptr);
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
