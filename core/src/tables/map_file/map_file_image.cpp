// A map file held whole in memory: one run of bytes standing for the file, which the
// state's reads, writes, lengths and in-place block reads address directly (a block is
// found by its offset, with no search), so that an index written or read all over at
// random places costs memory accesses only. Taken in one read from the file; what the
// state changed reaches the file in long runs, in file order, when the state's last use
// ends (or when the image goes). An image that would grow past its budget is written
// back and let go, and the state carries on through the file. A row-position file is held
// the same way (a leaf's split rewrites the positions of rows all over).
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

#include "tables/map_file/map_file.h"
#include "tables/map_file/map_file_internal.h"
#include "foundation/vfile.h"
#include "foundation/message_ids.h"

namespace cv {

struct MapFileImage {
  std::uint8_t *bytes = nullptr;  // malloc'd: capacity bytes, length of them the file's
  std::int64_t length = 0;
  std::int64_t capacity = 0;
  std::int64_t budget = 0;        // the most bytes the image may hold
  std::int64_t dirtyFrom = -1;    // the changed bytes, [dirtyFrom, dirtyTo); -1 none
  std::int64_t dirtyTo = -1;
  std::int64_t fileLength = 0;    // the file's length when last taken or written back
};

namespace {

// The runs the changed bytes go to the file in.
constexpr int kWriteBackRun = 1 << 20;
constexpr std::int64_t kMinimumCapacity = 64 * 1024;

std::int64_t DefaultBudget() {
  std::int64_t budget = kMapBlockCacheMaxLimit;
  const long pages = sysconf(_SC_PHYS_PAGES), pageSize = sysconf(_SC_PAGESIZE);
  if (pages > 0 && pageSize > 0) budget = std::min<std::int64_t>(budget, static_cast<std::int64_t>(pages) * pageSize / 4);
  return budget;
}

std::int64_t g_budget = -1;  // -1: DefaultBudget()

std::int64_t Budget() { return g_budget >= 0 ? g_budget : DefaultBudget(); }

void FreeImage(MapFileImage *im) {
  std::free(im->bytes);
  delete im;
}

// An image is read and written at random places all over: held in large pages, its
// accesses do not each wait for the processor to find the small page they fall in. The
// memory is asked for them before it is touched (the room past the length is untouched).
void AskForLargePages(MapFileImage *im) {
  constexpr std::int64_t kLargePage = 2 << 20;
  if (im->capacity < kLargePage) return;
  const long page = sysconf(_SC_PAGESIZE);
  if (page <= 0) return;
  const auto start = reinterpret_cast<std::uintptr_t>(im->bytes);
  const std::uintptr_t from = (start + static_cast<std::uintptr_t>(page) - 1) / static_cast<std::uintptr_t>(page) *
                              static_cast<std::uintptr_t>(page);
  const std::uintptr_t to = start + static_cast<std::uintptr_t>(im->capacity);
  // A hint only: without it the image works the same, in small pages.
  if (to > from) madvise(reinterpret_cast<void *>(from), to - from, MADV_HUGEPAGE);
}

// Room for `length` bytes (grown by doubling, the first time to the length asked); the
// room past the length is not touched, so that it takes no memory until used. 0 when over
// the budget or out of memory.
int Reserve(MapFileImage *im, std::int64_t length) {
  if (length > im->budget) return 0;
  if (length <= im->capacity) return 1;
  std::int64_t want = length;
  if (im->capacity > 0) {
    want = std::max<std::int64_t>(im->capacity * 2, kMinimumCapacity);
    while (want < length) want *= 2;
    want = std::min(want, std::max(length, im->budget));
  }
  auto *grown = static_cast<std::uint8_t *>(std::realloc(im->bytes, static_cast<std::size_t>(want)));
  if (!grown) return 0;
  im->bytes = grown;
  im->capacity = want;
  AskForLargePages(im);
  return 1;
}

// The length grows to `length`: the bytes it gains are zero, as a file that grows shows them.
void Extend(MapFileImage *im, std::int64_t length) {
  if (length <= im->length) return;
  std::memset(im->bytes + im->length, 0, static_cast<std::size_t>(length - im->length));
  im->length = length;
}

void MarkDirty(MapFileImage *im, std::int64_t from, std::int64_t to) {
  if (im->dirtyFrom < 0) {
    im->dirtyFrom = from;
    im->dirtyTo = to;
    return;
  }
  im->dirtyFrom = std::min(im->dirtyFrom, from);
  im->dirtyTo = std::max(im->dirtyTo, to);
}

// Writes the changed bytes to the file, which is open (`open`), or opened here. 1 when
// all of them reached it; the image stays as it is either way.
int WriteBack(MapFileImage *im, int file, bool open) {
  if (!im) return 1;
  // The bytes the file lacks: those changed, and those it grew by (zeros written as a
  // file that grows by writes shows them).
  std::int64_t from = im->length > im->fileLength ? im->fileLength : im->length;
  std::int64_t to = im->length > im->fileLength ? im->length : 0;
  if (im->dirtyFrom >= 0) {
    from = std::min(from, im->dirtyFrom);
    to = std::max(to, std::min(im->dirtyTo, im->length));
  }
  if (from >= to && im->fileLength == im->length) return 1;
  if (!open && VFileOpenBinary(file, kVFileReadWrite, nullptr) < 0) return 0;
  int ok = 1;
  if (im->fileLength > im->length) ok = VFileTruncate(file, static_cast<std::int32_t>(im->length)) == 0;
  for (std::int64_t at = from; ok && at < to; at += kWriteBackRun) {
    const int n = static_cast<int>(std::min<std::int64_t>(kWriteBackRun, to - at));
    ok = VFileSeek(file, static_cast<std::int32_t>(at), 0) == static_cast<std::int32_t>(at) &&
         VFileWrite(file, im->bytes + at, n) == n;
  }
  if (!open && VFileClose(file) != 0) ok = 0;
  if (ok) {
    im->dirtyFrom = im->dirtyTo = -1;
    im->fileLength = im->length;
  }
  return ok;
}

int WriteBack(const MapFileState *st) {
  const int ok = WriteBack(st->image, st->file, st->uses > 0);
  if (!ok) PostMapError(st, kMsgMapFileIo);
  return ok;
}

// An image that cannot grow: its changes go to the file and the state reads and writes
// the file from now on. 1 when the changes reached the file.
int GiveUpImage(const MapFileState *st) {
  const int ok = WriteBack(st);
  FreeImage(st->image);
  const_cast<MapFileState *>(st)->image = nullptr;
  return ok;
}

// The whole file (open) as an image; null when it does not fit the budget or cannot be read.
MapFileImage *TakeWhole(int file) {
  const std::int64_t length = VFileLength(file);
  if (length < 0) return nullptr;
  auto *im = new (std::nothrow) MapFileImage;
  if (!im) return nullptr;
  im->budget = Budget();
  if (!Reserve(im, length)) {
    FreeImage(im);
    return nullptr;
  }
  // The file's bytes as this process sees them (blocks the file cache holds included).
  for (std::int64_t at = 0; at < length;) {
    const int n = static_cast<int>(std::min<std::int64_t>(kWriteBackRun, length - at));
    if (VFileSeek(file, static_cast<std::int32_t>(at), 0) != static_cast<std::int32_t>(at) ||
        VFileRead(file, im->bytes + at, n) != n) {
      FreeImage(im);
      return nullptr;
    }
    at += n;
  }
  im->length = im->fileLength = length;
  return im;
}

int ImageRead(const MapFileImage *im, std::uint32_t offset, void *buffer, int n) {
  if (n < 0) return -1;
  const std::int64_t at = offset;
  if (at >= im->length) return 0;
  const int got = static_cast<int>(std::min<std::int64_t>(n, im->length - at));
  std::memcpy(buffer, im->bytes + at, static_cast<std::size_t>(got));
  return got;
}

int ImageWrite(MapFileImage *im, std::uint32_t offset, const void *buffer, int n) {
  const std::int64_t end = static_cast<std::int64_t>(offset) + n;
  Extend(im, offset);
  if (end > im->length) im->length = end;
  std::memcpy(im->bytes + offset, buffer, static_cast<std::size_t>(n));
  MarkDirty(im, offset, end);
  return n;
}

}  // namespace

int HoldMapFileImage(MapFileState *st) {
  if (!st || !st->file || st->uses <= 0) return 0;
  if (st->image) return 1;
  MapFileImage *im = TakeWhole(st->file);
  if (!im) return 0;
  // Copies of its own would be a second image.
  FreeMapBlockCache(st);
  st->image = im;
  return 1;
}

int ReleaseMapFileImage(MapFileState *st) {
  if (!st || !st->image) return 1;
  return GiveUpImage(st);
}

std::int64_t SetMapFileImageBudget(std::int64_t bytes) {
  const std::int64_t old = g_budget;
  g_budget = bytes;
  return old;
}

int MapFileImageDirty(const MapFileState *st) {
  return st && st->image && (st->image->dirtyFrom >= 0 || st->image->fileLength != st->image->length);
}

int WriteBackMapFileImage(const MapFileState *st) { return WriteBack(st); }

void DropMapFileImage(MapFileState *st) {
  if (!st || !st->image) return;
  FreeImage(st->image);
  st->image = nullptr;
}

int MapImageRead(const MapFileState *st, std::uint32_t offset, void *buffer, int n) {
  return ImageRead(st->image, offset, buffer, n);
}

int MapImageTakes(const MapFileState *st, std::int64_t end) {
  MapFileImage *im = st->image;
  if (end <= im->capacity || Reserve(im, end)) return 1;
  return GiveUpImage(st) ? 0 : -1;
}

int MapImageWrite(const MapFileState *st, std::uint32_t offset, const void *buffer, int n) {
  return ImageWrite(st->image, offset, buffer, n);
}

std::int64_t MapImageLength(const MapFileState *st) { return st->image->length; }

void MapImageSetLength(const MapFileState *st, std::int64_t length) {
  MapFileImage *im = st->image;
  if (length < im->length) {
    if (im->dirtyFrom >= length) im->dirtyFrom = im->dirtyTo = -1;
    else if (im->dirtyTo > length) im->dirtyTo = length;
    im->length = length;
  }
  Extend(im, length);
}

const std::uint8_t *MapImageBytes(const MapFileState *st, std::uint32_t offset, int n) {
  const MapFileImage *im = st->image;
  if (n < 0 || static_cast<std::int64_t>(offset) + n > im->length) return nullptr;
  return im->bytes + offset;
}

// ---- Row positions ----------------------------------------------------------------------------

int HoldRowPositionImage(RowPositionFile *f) {
  if (!f || !f->file || f->uses <= 0) return 0;
  if (f->image) return 1;
  f->image = TakeWhole(f->file);
  return f->image != nullptr;
}

int ReleaseRowPositionImage(RowPositionFile *f) {
  if (!f || !f->image) return 1;
  const int ok = WriteBack(f->image, f->file, f->uses > 0);
  FreeImage(f->image);
  f->image = nullptr;
  return ok;
}

int WriteBackRowPositionImage(RowPositionFile *f) { return !f || WriteBack(f->image, f->file, f->uses > 0); }

int RowPositionImageRead(const RowPositionFile *f, std::uint32_t offset, void *buffer, int n) {
  return ImageRead(f->image, offset, buffer, n);
}

int RowPositionImageWrite(RowPositionFile *f, std::uint32_t offset, const void *buffer, int n) {
  const std::int64_t end = static_cast<std::int64_t>(offset) + n;
  if (end > f->image->capacity && !Reserve(f->image, end)) {
    // Past its budget: the changes go to the file, which takes the rest.
    if (!ReleaseRowPositionImage(f)) return -1;
    return 0;
  }
  return ImageWrite(f->image, offset, buffer, n);
}

std::int64_t RowPositionImageLength(const RowPositionFile *f) { return f->image->length; }

}  // namespace cv
