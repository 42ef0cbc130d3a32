// The object blob: the system's own binary form of one spatial object, as bound for the
// server functions that take our own form and as wrapped for text objects.
//
// Two layouts, told apart by byte 0: a non-zero byte is the object type of the type-byte
// layout (small objects); a zero byte with the marker 100 at offset 33 is the extended
// layout (large polylines and regions, multipoints, collections, texts); a zero byte
// without the marker is the empty blob (no object). Doubles are in the units of the
// object's coordinate system; every field is little-endian and unaligned.
//
// Reading trusts nothing in the blob: every count, length and offset is checked against
// the blob's own length before it is used, so a short or forged blob is refused with an
// error instead of being read past its end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "objects/object_record.h"

namespace cv {

struct CoordSys;

constexpr std::uint8_t kBlobMarker = 100;

// Writes the object into `blob` (replaced): the bytes written and one zero byte after them,
// so that blob->size() is the length the callers bind. Type 0 gives the empty blob (one
// zero byte). Objects that cannot be carried (Z or M values, rounded rectangles, frames,
// more than 65535 sections) are refused: result 0 with an error posted, never an empty
// blob taken for the object.
int ObjectToBlob(const ObjectRecord *object, const CoordSys *cs, std::vector<std::uint8_t> *blob);

// Reads a blob of either layout into a new object (*out; type 0 for the empty blob),
// taking the styles the blob does not carry from `styles`. With readStrings 0 a text gets
// its geometry and font but not its string. Result 1, or 0 with an error posted and *out
// null for a blob that is damaged or carries a type it cannot.
int BlobToObject(const std::uint8_t *blob, std::size_t length, const StyleSet *styles,
                 const CoordSys *cs, ObjectHandle *out, int readStrings);

}  // namespace cv
