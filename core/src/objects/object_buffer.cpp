// Buffers of single objects: through a topology session (the native engine), or
// through the geometry library's buffer widgets when the Buffer engine switch asks for
// it; the library's union of two objects for Combine likewise; and the engine switches.
#include <cmath>

#include "foundation/error_stack.h"
#include "objects/geometry_conversion.h"
#include "objects/object_internal.h"
#include "objects/object_operations.h"
#include "foundation/message_ids.h"

namespace cv {

using namespace geom;

namespace {

// Switches are process-wide and start at 0, a value no setter can store. For the buffer and union
// switches the callers compare with 950, so the initial 0 leads to the native path just as 400
// does.
std::int32_t g_bufferEngine = 0;
std::int32_t g_unionEngine = 0;
std::int32_t g_nativeBuffer = 0;

// Folds a requested version into the two values a setter can store: 950 stays 950 and anything
// lower, negatives included, becomes 400, so 700 is stored as 400. A version above 950 is refused
// with 0 and the switch keeps its former value.
int SetSwitch(std::int32_t *value, std::int32_t version) {
  if (version > 950) return 0;
  *value = version == 950 ? 950 : 400;
  return 1;
}

// Reports a failure the library threw: an input it refused names why; anything else is
// left to the caller's own message.
void ReportLibraryFailure(const s2_geometryException &e) {
  // The cast looks at the dynamic type behind the reference, so callers must catch by reference; a
  // copy cut down to the base class would post nothing.
  if (dynamic_cast<const s2_geometryInvalidInput *>(&e)) PostError(4, kMsgInvalidRegion, e.what(), nullptr);
}

// The caller owns the returned handle. On failure the handle field is released before the throw,
// because nothing else would own what the conversion may have left in it.
ObjectHandle ToObjectOrThrow(const s2_geometry &g, const CoordSys *cs) {
  GeometryToObject out{nullptr, nullptr, cs, g};
  if (!ObjectFromS2Geometry(&out)) {
    FreeObject(&out.handle);
    throw s2_geometryException("the result cannot be made into an object");
  }
  return out.handle;
}

// Turns a refused conversion into an exception, so that callers can chain their steps and deal
// with failure in one catch.
s2_geometry ToGeometryOrThrow(const ObjectRecord *object, const CoordSys *cs) {
  ObjectToGeometry in{object, cs, s2_geometry()};
  if (!ConvertS2Geometry(&in)) throw s2_geometryException("the object cannot be converted");
  return in.geometry;
}

ObjectHandle BufferObjectS2(const CoordSys *cs, const ObjectRecord *object, double width, int units,
                            int distanceType, std::int32_t resolution) {
  // The object's box goes along because distance type 0 measures the width at its centre. The
  // widget is declared before the buffer that receives its raw pointer, and is therefore destroyed
  // after it.
  std::unique_ptr<ConventionalBufferWidget> widget =
      MakeBufferWidget(cs, width, units, distanceType, resolution, &object->mbr);
  if (!widget) throw s2_geometryException("no buffer widget for this distance type");
  Buffer buffer(widget.get(), false);
  buffer.add(ToGeometryOrThrow(object, cs));
  return ToObjectOrThrow(buffer.result(), cs);
}

}  // namespace

// ---- Switches -------------------------------------------------------------------------------

int SetBufferEngineVersion(std::int32_t version) { return SetSwitch(&g_bufferEngine, version); }
int SetUnionEngineVersion(std::int32_t version) { return SetSwitch(&g_unionEngine, version); }
int SetNativeBufferVersion(std::int32_t version) { return SetSwitch(&g_nativeBuffer, version); }
std::int32_t GetBufferEngineVersion() { return g_bufferEngine; }
std::int32_t GetUnionEngineVersion() { return g_unionEngine; }
std::int32_t GetNativeBufferVersion() { return g_nativeBuffer; }

// ---- Native buffer --------------------------------------------------------------------------

bool GetBufferResolutionLimits(std::int32_t value, std::int32_t *minimum, std::int32_t *maximum,
                               std::int32_t *defaultValue) {
  // Each output may be null; the argument check of the buffer functions passes three nulls and
  // uses the return value alone. Both limits count as in range.
  if (minimum) *minimum = kBufferResolutionMin;
  if (maximum) *maximum = kBufferResolutionMax;
  if (defaultValue) *defaultValue = kBufferResolutionDefault;
  return value >= kBufferResolutionMin && value <= kBufferResolutionMax;
}

// Answers a width of zero for both engines. Lines and arcs have no inside and become polylines,
// while types without a case of their own go through the region conversion. The caller owns the
// result; null means that a step failed.
ObjectHandle CopyAsBufferShape(const ObjectRecord *object) {
  if (!object) return nullptr;
  switch (object->type) {
    case kObjRegion: case kObjPolyline:
      return DuplicateObject(object);
    case kObjLine: case kObjArc:
      return ConvertToPolyObjectDefault(object, 0);
    case kObjText: {
      ObjectHandle rect = nullptr;
      ObjectRecord *rr = nullptr;
      if (!NewObject(&rect, &rr, kObjRect, 0)) return nullptr;
      // The text's bounding box stands in for its shape: a temporary rectangle takes the box, is
      // converted, and is freed once the conversion has been made.
      rr->mbr = object->mbr;
      ObjectHandle out = ConvertToPolyObjectDefault(rr, 1);
      FreeObject(&rect);
      return out;
    }
    case kObjPoint: case kObjMultipoint: {
      // Points enclose no area: their zero-width buffer is an empty region.
      ObjectHandle h = nullptr;
      NewObject(&h, nullptr, kObjRegion, 0);
      return h;
    }
    default:
      return ConvertToPolyObjectDefault(object, 1);
  }
}

// Cases that need no session come first: zero width, then whatever SphericalBuffer accepts. The
// rest runs in a fixed order: open a session, set the width, add the object, take the result, free
// the session. Null reports failure.
ObjectHandle BufferObjectNative(const ObjectRecord *object, double width, int units, int method,
                                std::int32_t resolution, const CoordSys *cs, const OperationProgress *progress) {
  if (!object || !cs) return nullptr;
  if (width == 0) return CopyAsBufferShape(object);
  ObjectHandle sphere = nullptr;
  // A true return settles the matter: the handle goes back as it stands and no session is opened.
  if (SphericalBuffer(object, width, units, method, resolution, cs, &sphere)) return sphere;
  TopologySession *s = nullptr;
  if (!InitTopologySession(&s, 1, 0, cs, 1)) return nullptr;
  if (progress) SetTopologyProgress(s, progress, 1, 1);
  SetTopologyBufferWidth(s, width, units, method, resolution, 1, 0);
  const BufferWidthBlock own{nullptr, width, resolution, static_cast<std::int16_t>(units), method};
  ObjectHandle out = nullptr;
  // The result is requested after the object has gone in. If adding fails, the output stays null,
  // and the session is freed on both paths.
  if (AddObjectToTopology(s, object, 0, 1, 1, 0, 0, &own)) GetTopologyResultObject(s, kTopoBuffer, &out, 1);
  FreeTopologySession(&s);
  // A region buffered into a region takes over the source's centroid. When that centroid cannot be
  // read, the buffer keeps its own.
  if (out && object->type == kObjRegion && out->type == kObjRegion) {
    IntPoint c;
    if (GetObjectCentroid(object, &c)) SetObjectCentroid(out, &c, 1);
  }
  return out;
}

// ---- Through the geometry library -----------------------------------------------------------

bool SetBufferWidgetWidth(ConventionalBufferWidget *widget, const CoordSys *cs, double width, int units,
                          int distanceType, std::int32_t resolution, const IntRect *bounds) {
  if (!widget || !cs) return false;
  switch (distanceType) {
    // The width is measured at the centre of the bounds and split into a step in x and one in y,
    // since one distance can span different numbers of coordinate units along the two axes.
    case 0: {
      IntPoint centre;
      IntRectCenterSafe(bounds, &centre);
      double dx = 0, dy = 0;
      if (width != 0 && !SetIntSegmentLength(&centre, std::fabs(width), &dx, &dy, cs, units, kMeasureSpherical))
        return false;
      // The steps were measured from the absolute width, so the sign is put back here: a width of
      // -5 that measures as 0.1 by 0.07 is passed on as -0.1 by -0.07.
      const double sign = width < 0 ? -1 : 1;
      widget->setParameters(ConventionalBufferWidget::XYWidth{dx * sign, dy * sign}, resolution);
      return true;
    }
    case 1:
      widget->setParameters(DistanceInCoordUnits(cs, width, units), resolution);
      return true;
    case 3: {
      // This widget receives its width in metres, whatever unit the caller used.
      double metres = width;
      ConvertUnits(&metres, kUnitMeter, width, units);
      widget->setParameters(metres, resolution);
      return true;
    }
    default:
      return false;
  }
}

// Null comes back for a distance type other than 0, 1 or 3, and for a width that cannot be
// applied; BufferObjectS2 turns it into an exception.
std::unique_ptr<ConventionalBufferWidget> MakeBufferWidget(const CoordSys *cs, double width, int units,
                                                           int distanceType, std::int32_t resolution,
                                                           const IntRect *bounds) {
  std::unique_ptr<ConventionalBufferWidget> widget;
  if (distanceType == 0 || distanceType == 1) widget = std::make_unique<LegacyBufferWidget>();
  else if (distanceType == 3) widget = std::make_unique<LatLongBufferWidget>();
  else return nullptr;
  if (auto *ll = dynamic_cast<LatLongBufferWidget *>(widget.get())) ll->setSphereRadius(kEarthRadius);
  if (!SetBufferWidgetWidth(widget.get(), cs, width, units, distanceType, resolution, bounds)) return nullptr;
  return widget;
}

// Zero widths and the cases SphericalBuffer accepts are handled as in BufferObjectNative, so the
// choice of engine does not alter them. No exception leaves this function: each failure ends as
// null.
ObjectHandle BufferObjectByWidget(const ObjectRecord *object, double width, int units, int distanceType,
                                  std::int32_t resolution, const CoordSys *cs) {
  if (!object || !cs) return nullptr;
  if (width == 0) return CopyAsBufferShape(object);
  ObjectHandle sphere = nullptr;
  if (SphericalBuffer(object, width, units, distanceType, resolution, cs, &sphere)) return sphere;
  try {
    return BufferObjectS2(cs, object, width, units, distanceType, resolution);
  } catch (const s2_geometryException &e) {
    ReportLibraryFailure(e);
  } catch (...) {
  }
  return nullptr;
}

// Both objects must already share the given system, because it serves both conversions and the way
// back. A failure at any step ends as null.
ObjectHandle CombineObjectsS2(const ObjectRecord *first, const ObjectRecord *second, const CoordSys *cs) {
  if (!first || !second || !cs) return nullptr;
  try {
    HeterogeneousCombine combine(false, kInputAny, 50, 1000);
    combine.add(ToGeometryOrThrow(first, cs));
    combine.add(ToGeometryOrThrow(second, cs));
    return ToObjectOrThrow(combine.result(), cs);
  } catch (const s2_geometryException &e) {
    ReportLibraryFailure(e);
  } catch (...) {
  }
  return nullptr;
}

}  // namespace cv
