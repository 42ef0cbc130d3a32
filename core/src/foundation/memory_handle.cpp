// Memory handles over the process heap. Zero-filling works on a block's real
// allocated size, so a later grow within that size never exposes stale bytes.
#include "foundation/memory_handle.h"

#include <malloc.h>

#include <cstdlib>
#include <cstring>

#include "foundation/error_stack.h"

namespace cv {

namespace {

int g_failAfter = -1;
int g_failCount = 0;

// `g_failAfter` counts down only while `g_failCount` is positive. With (2, 1) set, the first two
// heap calls pass, the third fails, and later ones pass again.
bool InjectedFailure() {
  if (g_failCount <= 0) return false;
  if (g_failAfter > 0) {
    --g_failAfter;
    return false;
  }
  --g_failCount;
  return true;
}

// `handle` is the address of the owner's pointer variable, not the block itself; passing the block
// would overwrite its first bytes.
void *&Slot(void *handle) { return *static_cast<void **>(handle); }

std::size_t BlockSize(const void *block) {
  return block ? malloc_usable_size(const_cast<void *>(block)) : 0;
}

// Size 0 becomes 1, so that a null result can only mean failure.
void *HeapAlloc(std::size_t size) {
  if (InjectedFailure()) return nullptr;
  return std::malloc(size ? size : 1);
}

// Zero-filled: a large block comes fresh from the system already zero and is not written
// over (nor its pages touched) until used; the block cache of the file layer is 200 KB.
void *HeapAllocZeroed(std::size_t size) {
  if (InjectedFailure()) return nullptr;
  return std::calloc(size ? size : 1, 1);
}

// Size 0 must not reach `realloc`, which may then free the block and return null.
// `ReallocHandleCore` would take that for a failure and keep a freed pointer.
void *HeapRealloc(void *block, std::size_t size) {
  if (InjectedFailure()) return nullptr;
  return std::realloc(block, size ? size : 1);
}

}  // namespace

void SetMemoryFailureInjection(int after, int count) {
  g_failAfter = after;
  g_failCount = count;
}

// Whatever the slot held before is overwritten, not freed, on success and failure alike.
int AllocHandleCore(std::uint32_t size, void *handle, void *workPtr) {
  void *block = HeapAllocZeroed(size);
  if (!block) {
    if (handle) Slot(handle) = nullptr;
    if (workPtr) Slot(workPtr) = nullptr;
    PostError(4, 632, nullptr, nullptr);
    return 0;
  }
  // What the heap gives past the size asked for is zeroed too.
  const std::size_t asked = size ? size : 1;
  // For example, 10 bytes asked and 24 usable: `calloc` vouches for bytes 0 to 9, and this clears
  // 10 to 23.
  if (BlockSize(block) > asked) std::memset(static_cast<unsigned char *>(block) + asked, 0, BlockSize(block) - asked);
  if (handle) Slot(handle) = block;
  if (workPtr) Slot(workPtr) = block;
  return 1;
}

int AllocUnclearedHandle(std::uint32_t size, void *handle) {
  void *block = HeapAlloc(size);
  if (handle) Slot(handle) = block;
  if (!block) {
    PostError(4, 632, nullptr, nullptr);
    return 0;
  }
  return 1;
}

int AllocHandle(std::uint32_t size, void *handle, void *workPtr) {
  return AllocHandleCore(size, handle, workPtr);
}

// `handle` must not be null, but its slot may be: the old size is then 0 and the whole new block
// is cleared. On failure the slot keeps the old block, which is still valid. On success the block
// may have moved, so pointers into it must be taken again from the slot.
int ReallocHandleCore(std::uint32_t size, void *handle, void *workPtr) {
  void *old = Slot(handle);
  // Read before the resize, since the old block may be gone afterwards.
  std::size_t oldSize = BlockSize(old);
  void *block = HeapRealloc(old, size);
  if (!block) {
    if (workPtr) Slot(workPtr) = old;
    PostError(4, 633, nullptr, nullptr);
    return 0;
  }
  Slot(handle) = block;
  if (workPtr) Slot(workPtr) = block;
  std::size_t newSize = BlockSize(block);
  std::size_t requested = size ? size : 1;
  auto *bytes = static_cast<unsigned char *>(block);
  // Growing from 24 usable bytes to 104 clears 24 to 103. When the usable size does not grow, the
  // bytes past the request are cleared instead, so a later grow finds zeros there.
  if (newSize > oldSize) {
    std::memset(bytes + oldSize, 0, newSize - oldSize);
  } else if (newSize > requested) {
    std::memset(bytes + requested, 0, newSize - requested);
  }
  return 1;
}

int ReallocHandleCore2(std::uint32_t size, void *handle, void *workPtr) {
  return ReallocHandleCore(size, handle, workPtr);
}

int ReallocHandle(std::uint32_t size, void *handle, void *workPtr) {
  return ReallocHandleCore(size, handle, workPtr);
}

int GrowHandle(std::uint32_t size, void *handle, void *workPtr, int onlyIfLarger) {
  void *block = Slot(handle);
  if (!block) return AllocHandleCore(size, handle, workPtr);
  // Compared with the usable size, not the size once asked for. The block stays where it is and
  // nothing is cleared.
  if (onlyIfLarger && size <= BlockSize(block)) return 1;
  if (workPtr && !Slot(workPtr)) Slot(workPtr) = block;
  return ReallocHandleCore(size, handle, workPtr);
}

std::size_t HandleSize(const void *handle) {
  return handle ? BlockSize(*static_cast<void *const *>(handle)) : 0;
}

std::size_t HandleBlockSize(const void *handle) { return HandleSize(handle); }

// Copies the full usable size, so `block` must be the start of a heap block. The caller owns the
// copy.
void *DuplicateBlock(const void *block) {
  if (!block) return nullptr;
  std::size_t n = BlockSize(block);
  void *copy = nullptr;
  if (!AllocHandleCore(static_cast<std::uint32_t>(n), &copy, nullptr)) return nullptr;
  std::memcpy(copy, block, n);
  return copy;
}

// Unlike the handle functions, these post no error and do not zero-fill.
void *SafeMalloc(std::size_t size) { return HeapAlloc(size); }
void *SafeRealloc(void *block, std::size_t size) { return HeapRealloc(block, size); }
int SafeFree(void *block) {
  std::free(block);
  return 1;
}

long GetFreeMemoryEstimate() { return 5000; }

}  // namespace cv

extern "C" int falloc2(std::uint32_t size, void *handle, void *workPtr) {
  return cv::AllocHandleCore(size, handle, workPtr);
}

// Emptying the slot makes a second call harmless. A working pointer to the same block is not reset
// and must not be used again.
extern "C" int ffree2(void *handle) {
  if (!handle) return 1;
  void *&slot = *static_cast<void **>(handle);
  std::free(slot);
  slot = nullptr;
  return 1;
}
