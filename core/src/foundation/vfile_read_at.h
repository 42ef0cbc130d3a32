// A stream's file read at a place of its own, the stream left as it was.
#pragma once

#include <cstddef>

namespace cv {

// Up to `size` bytes of a stream opened to be read, from `offset` of its file, without
// moving the stream or touching what it has read ahead (one system call, no seek there and
// back). The count read; -1 for no such stream or a file that cannot be read at a place.
long VFileStreamReadAt(int handle, void *buffer, std::size_t size, long offset);

}  // namespace cv
