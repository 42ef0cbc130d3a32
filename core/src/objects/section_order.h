// The order in which a polyline's or region's sections store their nodes. A polyline's
// normalisation brings its longest section's record to the front without moving the
// nodes; the language numbers sections by their nodes, and so do the files we write.
#pragma once

#include <cstdint>

#include "objects/object_record.h"

namespace cv {

// Fills order[0 .. sectionCount) with the section indices in the order their nodes are
// stored (ties by index): the order the language numbers them in. Nothing for an object
// without sections.
void ListSectionsByStorageOrder(const ObjectRecord *r, std::int32_t *order);

}  // namespace cv
