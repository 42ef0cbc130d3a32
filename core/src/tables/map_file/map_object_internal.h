// Helpers shared by the record codec and the coordinate data of map-file objects.
#pragma once

#include <cstdint>

#include "objects/object_record.h"

namespace cv {

// Values kept per node for Z or M (polylines, regions, multipoints).
std::int32_t MapObjectZMCount(const ObjectRecord *o);

}  // namespace cv
