// Memory handles: the one memory convention of the system.
//
// A handle is a pointer variable owned by a record or a function; operations take its
// address. Blocks never move, are zero-filled when handed out or grown, and every
// failure posts 632 (allocation) or 633 (resize) on the error stack. `falloc2` and
// `ffree2` keep their exported names for outside callers.
#pragma once

#include <cstddef>
#include <cstdint>

namespace cv {

using MemHandle = void *;

int AllocHandleCore(std::uint32_t size, void *handle, void *workPtr);
int AllocHandle(std::uint32_t size, void *handle, void *workPtr);
// A block whose every byte is written before it is read (a file buffer, a table filled
// whole at once), handed out without zero-filling: room the heap takes from the system is
// not cleared by hand for it. Freed like any other (ffree2).
int AllocUnclearedHandle(std::uint32_t size, void *handle);
int ReallocHandleCore(std::uint32_t size, void *handle, void *workPtr);
int ReallocHandleCore2(std::uint32_t size, void *handle, void *workPtr);
int ReallocHandle(std::uint32_t size, void *handle, void *workPtr);
int GrowHandle(std::uint32_t size, void *handle, void *workPtr, int onlyIfLarger);
std::size_t HandleSize(const void *handle);
std::size_t HandleBlockSize(const void *handle);
void *DuplicateBlock(const void *block);
void *SafeMalloc(std::size_t size);
void *SafeRealloc(void *block, std::size_t size);
int SafeFree(void *block);
long GetFreeMemoryEstimate();

// Makes the next allocations fail, for tests of the failure paths: after `after`
// further successful heap calls, the following `count` calls fail.
void SetMemoryFailureInjection(int after, int count);

}  // namespace cv

// Exported under their historical names: (size, address of the handle, address of a
// working pointer or null) and (address of the handle).
extern "C" int falloc2(std::uint32_t size, void *handle, void *workPtr);
extern "C" int ffree2(void *handle);
