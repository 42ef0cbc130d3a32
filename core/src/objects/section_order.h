// The order in which writers take a polyline's or region's sections. A polyline's
// normalisation brings its longest section's record to the front without moving the
// nodes; the language numbers sections by their nodes, and so do the files we write.
#pragma once

#include <cstdint>
#include <vector>

#include "objects/object_record.h"

namespace cv {

// The section indices in the order a writer takes them: a polyline's in the order their
// nodes are stored (ties by index), the order the user made them in and the language
// numbers them by; a region's as their records come, each outer ring followed by its
// holes (and any other record's as they come). Empty for a record without sections or
// without its node block. Only records of sections (polylines, regions, their parts in a
// collection) may be given.
std::vector<std::int32_t> SectionWriteOrder(const ObjectRecord *r);

}  // namespace cv
