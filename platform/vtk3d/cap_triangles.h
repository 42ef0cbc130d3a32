// The triangles of a prism's cap cut from one ring by ears: plain C++, no VTK, so that the
// tests build it too.
#pragma once

#include <cstdint>
#include <vector>

namespace cv3d {

// Cuts the simple ring of n points (x, y at xy[2 * order[k]], k < n, in counter-clockwise
// order) into triangles, appended to out as three point numbers each (order's values),
// counter-clockwise. Points repeating the one before and points on a straight line through
// their neighbours are passed over. False (out as it was) when no ear can be found, as in
// a ring that crosses itself or turns clockwise, or when its ears take too long to find:
// the caller then triangulates another way.
bool TriangulateRing(const double *xy, const std::int64_t *order, int n, std::vector<std::int64_t> *out);

}  // namespace cv3d
