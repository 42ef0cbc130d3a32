// The handle of a spatial object record. The record itself is declared with the object
// operations; code that only carries objects around (values, keys, lists) needs no
// more than this.
#pragma once

namespace cv {

struct ObjectRecord;
using ObjectHandle = ObjectRecord *;

}  // namespace cv
