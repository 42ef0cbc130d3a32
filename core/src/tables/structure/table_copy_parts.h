// A table copy (Commit Table As) reads and saves its rows part by part, so that its
// memory is bounded by one part whatever the table's size.
#pragma once

#include <cstdint>

namespace cv {

// The rows a copy reads and saves at a time; 0 restores the default. Returns the previous
// number. For tests.
std::int32_t SetTableCopyPartRows(std::int32_t rows);

}  // namespace cv
