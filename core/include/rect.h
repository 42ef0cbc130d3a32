// Rectangles and points: IntRect for device coordinates and the integer object grid,
// DblRect for world coordinates, with their empty forms, one family of operations in
// both flavours, the clamped conversions between them, segment intersection and the
// tolerant comparison of doubles. Integer operations never overflow: they saturate at
// the 32-bit limits or clamp to the object grid (plus or minus one thousand million).
#pragma once

#include <cstdint>

namespace cv {

struct IntPoint {
  std::int32_t x, y;
};
struct DblPoint {
  double x, y;
};
struct IntRect {
  std::int32_t x1, y1, x2, y2;
};
struct DblRect {
  double x1, y1, x2, y2;
};
// The framework's rectangle record: four 32-bit fields whose values fit 16 bits.
struct ShortRect {
  std::int32_t x1, y1, x2, y2;
};

constexpr std::int32_t kObjectGridLimit = 1000000000;
// Device range of coordinates handed to the drawing interface.
constexpr std::int32_t kDeviceMin = -4000;
constexpr std::int32_t kDeviceMax = 12000;
constexpr std::int32_t kWideDeviceMin = -16777217;
constexpr std::int32_t kWideDeviceMax = 16777216;

// The output subsystem raises this while it draws into a metafile or an export image;
// the device clamps then use the wide range.
void SetWideDeviceCoordinates(bool on);
bool WideDeviceCoordinates();

// --- Set, copy, empty -------------------------------------------------------------------
IntRect *SetIntRect(IntRect *r, std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2);
DblRect *SetDblRect(DblRect *r, double x1, double y1, double x2, double y2);
void AssignIntRect(IntRect *dst, const IntRect *src);
IntRect *CopyIntRect(const IntRect *src, IntRect *dst);
IntRect *SetEmptyIntRect(IntRect *r);
DblRect *SetEmptyDblRect(DblRect *r);
void NormalizeIntRect(IntRect *r);
void NormalizeDblRect(DblRect *r);
void IntRectFromPoints(IntRect *out, const IntPoint *a, const IntPoint *b);
void DblRectFromPoints(DblRect *out, const DblPoint *a, const DblPoint *b);

// --- Combining ----------------------------------------------------------------------
IntRect *IntersectIntRect(IntRect *r, const IntRect *other);
DblRect *IntersectDblRect(DblRect *r, const DblRect *other);
IntRect *UnionIntRect(IntRect *r, const IntRect *other);
DblRect *UnionDblRect(DblRect *r, const DblRect *other);
void ExtendIntRect(IntRect *r, const IntPoint *p);
void ExtendDblRect(DblRect *r, const DblPoint *p);

// --- Tests ---------------------------------------------------------------------------
bool IsIntRectEmpty(const IntRect *r);
bool IsDblRectEmpty(const DblRect *r);
bool IsIntRectZero(const IntRect *r);
bool IsDblRectZero(const DblRect *r);
bool IntRectsOverlap(const IntRect *a, const IntRect *b);  // touching edges overlap
bool IsIntRectInside(const IntRect *inner, const IntRect *outer);
bool IsDblRectInside(const DblRect *inner, const DblRect *outer);
bool IsPointInIntRect(const IntPoint *p, const IntRect *r);
bool IsPointInDblRect(const DblPoint *p, const DblRect *r);
void ClampPointToDblRect(DblPoint *p, const DblRect *r);

// --- Centres, sizes, polygons -----------------------------------------------------------
void MidpointInt(const IntPoint *a, const IntPoint *b, IntPoint *out);
void MidpointDbl(const DblPoint *a, const DblPoint *b, DblPoint *out);
void MidpointIntSafe(const IntPoint *a, const IntPoint *b, IntPoint *out);
void IntRectCenter(const IntRect *r, IntPoint *out);
void DblRectCenter(const DblRect *r, DblPoint *out);
void IntRectCenterSafe(const IntRect *r, IntPoint *out);
void IntRectSize(const IntRect *r, std::int32_t *width, std::int32_t *height);
void DblRectSize(const DblRect *r, double *width, double *height);
void IntRectToPolygon(const IntRect *r, IntPoint out[4]);
void DblRectToPolygon(const DblRect *r, DblPoint out[4]);

// --- Moving and growing -------------------------------------------------------------------
void InflateIntRect(IntRect *r, std::int32_t dx, std::int32_t dy);
void InflateIntRectClamped(IntRect *r, std::int32_t dx, std::int32_t dy);
void InflateDblRect(DblRect *r, double dx, double dy);
void IntRectAroundPoint(const IntPoint *p, IntRect *out, std::int32_t dx, std::int32_t dy);
void DblRectAroundPoint(const DblPoint *p, DblRect *out, double dx, double dy);
void OffsetIntRect(IntRect *r, std::int32_t dx, std::int32_t dy);
void OffsetDblRect(DblRect *r, double dx, double dy);
void OffsetIntPoints(IntPoint *points, int n, std::int32_t dx, std::int32_t dy);
void OffsetIntPointsClamped(IntPoint *points, int n, std::int32_t dx, std::int32_t dy);
void OffsetDblPoints(DblPoint *points, int n, double dx, double dy);
void CopyIntPoints(const IntPoint *src, IntPoint *dst, int n);

// --- Conversions ------------------------------------------------------------------------
void IntPointsToDbl(const IntPoint *src, DblPoint *dst, int n);
void IntRectToDbl(const IntRect *src, DblRect *out);
// Each coordinate clamped to the object grid, then rounded half away from zero.
void DblPointsToInt(const DblPoint *src, IntPoint *dst, int n);
void DblRectToIntRect(const DblRect *src, IntRect *out);
// Each coordinate clamped to the device range (wide when asked or while the output
// subsystem draws wide), then rounded half away from zero.
void DblPointsToDevice(const DblPoint *src, IntPoint *dst, int n, int wide);
void DblRectToDevice(const DblRect *src, IntRect *out, int wide);
// Clamps points into the device range; with outCount, a point equal to the previously
// written one is dropped (the first is always kept) and *outCount gets the count kept.
void ClampIntPointsToDevice(const IntPoint *src, IntPoint *dst, int n, int *outCount, int wide);
void ClampIntRectToDevice(const IntRect *src, IntRect *dst, int wide);
void IntVectorToDbl(const IntPoint *a, const IntPoint *b, DblPoint *out);

// --- Geometry of doubles -----------------------------------------------------------------
double DotProduct(const DblPoint *a, const DblPoint *b);
// 1 with the crossing point when segments p1-p2 and q1-q2 meet (ends included); 0 when
// they do not or are parallel.
int IntersectSegments(const DblPoint *p1, const DblPoint *p2, const DblPoint *q1,
                      const DblPoint *q2, DblPoint *out);
// Two doubles agree to about digits + 1 significant digits (digits 0..14).
bool NearlyEqualDigits(double a, double b, int digits);
// The equality of double values: agreement to 14 significant digits.
bool NearlyEqual(double a, double b);

// --- Framework rectangles ---------------------------------------------------------------
ShortRect MakeShortRect(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2);
void SetEmptyShortRect(ShortRect *r);
void ShortRectToIntRect(const ShortRect *src, IntRect *out);

}  // namespace cv
