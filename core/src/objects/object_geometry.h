// Arc end points and angles, arc angles under a display that flips an axis, and the hit
// distance of a point to any object (how far a click is from it), plus the direction marker
// of lines and the edit handles of a selected object.
//
// Distances are in the object's internal units, truncated to integers; 2147483647 means that
// no part of the object was measured (multipoints, collections, empty objects).
#pragma once

#include <cstdint>

#include "coordsys/coordsys.h"
#include "objects/object_record.h"
#include "platform/graphics/graphics.h"

namespace cv {

constexpr std::int32_t kNoHitDistance = 2147483647;

// The end points of an arc of the ellipse in rect from start to end (tenths of degrees):
// centre + (round(a cos t), round(b sin t)), y upwards.
void GetArcEndPoints(const IntRect *ellipseRect, std::int16_t startAngle, std::int16_t endAngle,
                     IntPoint out[2]);
// The parametric angle (tenths of degrees, 0..3599) of a point on the ellipse of rect.
std::int16_t ArcAngleFromPoint(const IntRect *ellipseRect, const IntPoint *point);
void SetArcAngles(ObjectRecord *arc, const IntPoint *start, const IntPoint *end);
void SetArcAnglesReversed(ObjectRecord *arc, const IntPoint *start, const IntPoint *end);
void MirrorArcAnglesForDisplay(const DisplayContext *ctx, std::int16_t *start, std::int16_t *end,
                               const IntRect *ellipseRect);
void AdjustArcAnglesForDisplay(const DisplayContext *ctx, std::int16_t *start, std::int16_t *end,
                               const IntRect *ellipseRect);

std::int32_t IntPointDistance(const IntPoint *a, const IntPoint *b);
// Distance from p to the segment a-b; nearest (may be null) receives the nearest point.
std::int32_t PointToSegmentDistance(const IntPoint *p, const IntPoint *a, const IntPoint *b,
                                    IntPoint *nearest);
// Distance from p to the arc of the ellipse in rect from start to end (tenths); ends (may be
// null) receives the arc's two end points.
std::int32_t PointToArcDistance(const IntPoint *p, const IntRect *rect, int start, int end,
                                IntPoint ends[2]);
// Distance from p to the quadratic piece start-control-end of a smoothed polyline.
std::int32_t PointToCurveDistance(const IntPoint *p, const IntPoint *start, const IntPoint *control,
                                  const IntPoint *end);
// Hit distance by object type; nearestSegment (may be null) receives the two ends of the
// nearest segment for the types measured by segments.
std::int32_t PointToObjectDistance(const ObjectRecord *r, const IntPoint *p,
                                   IntPoint nearestSegment[2]);
bool IsLineOrPolyline(const ObjectRecord *r);

// The arrowhead of a line or polyline, size the pen's width in pixels, at the middle of a
// segment long enough, drawn in a solid pen and brush of colour 255. Answers whether drawn.
int DrawLineDirectionMarker(FwObject target, const DisplayContext *ctx, const ObjectRecord *r,
                            const PenStyle *pen);

// Edit handles: the positions and kinds come from the map window's edit code through a
// provider (kind 6 handles are round). The pick aperture is the handle's half size.
struct ObjectHandlePoint {
  IntPoint point;  // object coordinates
  int kind;
};
using ObjectHandleProvider = int (*)(const ObjectRecord *r, ObjectHandlePoint *out, int capacity);
void SetObjectHandleProvider(ObjectHandleProvider provider, int aperture);
// Draws the handles; 0 when no provider is installed (the map window is not built yet).
int DrawObjectHandles(FwObject target, const ObjectRecord *r, const DisplayContext *ctx);

}  // namespace cv
