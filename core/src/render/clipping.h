// Clipping of device-pixel geometry to an axis-aligned rectangle before it reaches a
// drawing surface: a single segment, and a run of points (an open polyline, or a closed
// ring when its first and last points are equal). Edges belong to the inside; crossings
// are rounded to the nearest integer, halves away from zero.
#pragma once

#include <cstdint>

#include "rect.h"

namespace cv {

// Outcode of a point: 1 left of the rectangle, else 2 right of it; plus 4 above, else 8 below.
int ClipOutcode(const IntPoint &p, const IntRect &rect);

// Clips the segment in[0]-in[1]; true when part of it lies in the rectangle, out then
// holding that part in the input's direction. in and out may be the same array.
std::uint16_t ClipSegmentToRect(const IntPoint in[2], IntPoint out[2], const IntRect *rect);

// Clips a run of count points into out (room for capacity points; out must not overlap
// the input). On return *count is the number of output points produced, also those that
// did not fit; the result is true when they all fit. Consecutive equal points are never
// stored; a closed ring comes out closed.
bool ClipRunToRect(const IntPoint *in, IntPoint *out, const IntRect *rect, int *count,
                   int capacity);
// The same for a ring whose closing point may be left out: the points are walked as a
// closed ring either way.
bool ClipRingToRect(const IntPoint *in, IntPoint *out, const IntRect *rect, int *count,
                    int capacity);

}  // namespace cv
