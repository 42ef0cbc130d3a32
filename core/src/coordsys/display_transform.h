// Display transforms: the display record (a CoordSys whose internal space is device
// pixels) and the conversions between a window's device pixels and the integer world
// of its coordinate system through a DisplayContext (first = display record, second =
// the window's world record).
#pragma once

#include <cstdint>

#include "coordsys/coordsys.h"

namespace cv {

// The output device's horizontal over vertical resolution. The output layer installs a
// provider; without one the pixels are square (1).
using DeviceAspectProvider = double (*)();
void SetDeviceAspectProvider(DeviceAspectProvider provider);
double GetDisplayAspect(const CoordSys *cs);

void SetDisplayCoordSys(CoordSys *cs, const IntRect *device, const DblRect *world);
int MakeDisplayCoordSys(CoordSys *cs, int type, const CoordSysParams *params,
                        const IntRect *device, const DblRect *world);
void SetDisplayCoordSysCentred(CoordSys *cs, const IntRect *device, const DblPoint *centre,
                               double zoomWidth, int zoomUnits);
int MakeDisplayCoordSysCentred(CoordSys *cs, int type, const CoordSysParams *params,
                               const IntRect *device, const DblPoint *centre, double zoomWidth,
                               int zoomUnits);
void OffsetCoordSys(CoordSys *cs, double dx, double dy);

void DisplayToWorldPoints(const IntPoint *in, IntPoint *out, const DisplayContext *ctx, int n);
void DisplayToWorldPointsCopy(const IntPoint *in, IntPoint *out, const DisplayContext *ctx, int n);
void DisplayToWorldRect(const IntRect *in, IntRect *out, const DisplayContext *ctx);
void DisplayIntRectToWorld(const IntRect *in, IntRect *out, const DisplayContext *ctx);
void DisplayToWorldPointsF(const DblPoint *in, DblPoint *out, const DisplayContext *ctx, int n);
void DisplayToWorldRectF(const DblRect *in, DblRect *out, const DisplayContext *ctx);
void DisplayIntPointsToWorld(const IntPoint *in, DblPoint *out, const DisplayContext *ctx, int n);
void DisplayDblToWorldIntPoints(const DblPoint *in, IntPoint *out, const DisplayContext *ctx, int n);
void DisplayDblRectToWorldIntRect(const DblRect *in, IntRect *out, const DisplayContext *ctx);
void WorldToDisplayPoints(const IntPoint *in, IntPoint *out, const DisplayContext *ctx, int n);
void WorldToDisplayRect(const IntRect *in, IntRect *out, const DisplayContext *ctx);
void WorldToDisplayPointsF(const DblPoint *in, DblPoint *out, const DisplayContext *ctx, int n);
void WorldToDisplayRectF(const DblRect *in, DblRect *out, const DisplayContext *ctx);
void IntPointsToDisplay(const IntPoint *in, DblPoint *out, const DisplayContext *ctx, int n);
void IntRectToDisplay(const IntRect *in, DblRect *out, const DisplayContext *ctx);
// wide: use the printing/export device range regardless of the output state.
void WorldToDisplayPointsClamped(const IntPoint *in, IntPoint *out, const DisplayContext *ctx,
                                 int n, int wide = 0);
void WorldToDisplayRectClamped(const IntRect *in, IntRect *out, const DisplayContext *ctx,
                               int wide = 0);
void DisplayRectToWorldIntRect(const DblRect *in, IntRect *out, const DisplayContext *ctx);
void WorldIntRectToDisplay(const IntRect *in, DblRect *out, const DisplayContext *ctx);
void DisplayIntRectToWorldCorners(const IntRect *in, IntRect *out, const DisplayContext *ctx);
void WorldIntRectToDisplayCorners(const IntRect *in, IntRect *out, const DisplayContext *ctx);

std::int32_t DisplayDistanceToWorldX(std::int32_t d, const DisplayContext *ctx);
std::int32_t DisplayDistanceToWorldY(std::int32_t d, const DisplayContext *ctx);
std::int32_t WorldDistanceToDisplayX(std::int32_t d, const DisplayContext *ctx);
std::int32_t WorldDistanceToDisplayY(std::int32_t d, const DisplayContext *ctx);

void LinearizeDisplayTransform(DisplayContext *ctx, const IntRect *world);

}  // namespace cv
