// A geographic join of two tables chooses how to pair their rows (the smaller held in
// memory, or the larger searched through its index) whichever is written first, and
// keeps the written join's result and order.
#pragma once

namespace cv {

// Whether that choice is made (on unless turned off); returns the previous setting. Tests
// compare the two ways.
int SetSpatialJoinReordering(int on);

}  // namespace cv
