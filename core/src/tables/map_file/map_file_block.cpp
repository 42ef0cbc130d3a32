// Map file blocks: raw positioned access to the file, block allocation with the free
// list, and block buffers that are trusted only while nothing else changed the file.
#include <algorithm>
#include <atomic>
#include <climits>
#include <cstring>

#include "foundation/error_stack.h"
#include "tables/map_file/map_file.h"
#include "tables/map_file/map_file_internal.h"
#include "foundation/memory_handle.h"
#include "foundation/paths.h"
#include "foundation/vfile.h"
#include "foundation/message_ids.h"

namespace cv {

namespace {

// One clock for every open map file: a state's generation always moves to a value no
// state has had, so a stamp taken under an earlier open of the file (or another file)
// can never pass for the present one.
std::atomic<std::uint64_t> g_mapClock{0};

}  // namespace

void NoteMapFileChange(MapFileState *st) {
  std::uint64_t seen = g_mapClock.load(std::memory_order_relaxed);
  std::uint64_t next;
  do {
    next = (seen > st->generation ? seen : st->generation) + 1;
  } while (!g_mapClock.compare_exchange_weak(seen, next, std::memory_order_relaxed));
  st->generation = next;
}

void PostMapError(const MapFileState *st, unsigned id) {
  char name[kMaxFileName] = "";
  if (st && st->file) VFileGetName(st->file, name);
  PostError(4, id, name, nullptr);
}

// The file is reached through its virtual file handle, so reads and writes go through
// the shared block cache; positions above 2 GB cannot be addressed there.
int MapFileRead(const MapFileState *st, std::uint32_t offset, void *buffer, int n) {
  if (!st || !st->file || n < 0 || offset > static_cast<std::uint32_t>(INT32_MAX)) return -1;
  if (st->image) return MapImageRead(st, offset, buffer, n);
  if (VFileSeek(st->file, static_cast<std::int32_t>(offset), 0) != static_cast<std::int32_t>(offset))
    return -1;
  return VFileRead(st->file, buffer, n);
}

int MapFileWrite(const MapFileState *st, std::uint32_t offset, const void *buffer, int n) {
  if (!st || !st->file || n < 0 ||
      static_cast<std::int64_t>(offset) + n > static_cast<std::int64_t>(INT32_MAX))
    return -1;
  if (st->image) {
    const int takes = MapImageTakes(st, static_cast<std::int64_t>(offset) + n);
    if (takes < 0) return -1;
    if (takes) return MapImageWrite(st, offset, buffer, n);
  }
  if (VFileSeek(st->file, static_cast<std::int32_t>(offset), 0) != static_cast<std::int32_t>(offset))
    return -1;
  const int written = VFileWrite(st->file, buffer, n);
  NoteMapBytesWritten(st, offset, buffer, n, written == n);
  return written;
}

std::int64_t MapFileLength(const MapFileState *st) {
  if (!st || !st->file) return -1;
  if (st->image) return MapImageLength(st);
  return VFileLength(st->file);
}

int MapFileSetLength(const MapFileState *st, std::int64_t length) {
  if (!st || !st->file || length < 0 || length > INT32_MAX) return 0;
  if (st->image) {
    const int takes = MapImageTakes(st, length);
    if (takes < 0) return 0;
    if (takes) {
      MapImageSetLength(st, length);
      return 1;
    }
  }
  const int ok = VFileTruncate(st->file, static_cast<std::int32_t>(length)) == 0;
  NoteMapFileLength(st, length);
  return ok;
}

// ---- Buffers ------------------------------------------------------------------------------

int AllocBlockBuffer(const MapFileState *st, MapBlockBuffer **out) {
  *out = nullptr;
  void *h = nullptr;
  std::uint32_t size = sizeof(MapBlockBuffer) + static_cast<std::uint32_t>(st->blockSize);
  if (!falloc2(size, &h, nullptr)) return 0;
  auto *b = static_cast<MapBlockBuffer *>(h);
  b->bytes = reinterpret_cast<std::uint8_t *>(b + 1);
  b->flags = 1;
  *out = b;
  return 1;
}

void FreeBlockBuffer(MapBlockBuffer **buffer) {
  if (buffer && *buffer) ffree2(buffer);
}

void InitBlockBuffer(const MapFileState *st, MapBlockBuffer *b, std::uint16_t kind) {
  std::memset(b->bytes, 0, static_cast<std::size_t>(st->blockSize));
  b->flags |= 1;
  mapimpl::PutU16(b->bytes, kind);
}

int ReadMapBlock(MapFileState *st, MapBlockBuffer *b, std::uint32_t address) {
  const bool fresh = b->address == address && !(b->flags & 1) && b->stamp == st->generation &&
                     (b->flags & 2);
  int ok = 1;
  if (!fresh) {
    ok = address != 0 && address % static_cast<std::uint32_t>(st->blockSize) == 0 &&
         ReadMapBlockBytes(st, address, b->bytes);
    if (ok) b->stamp = st->generation;
  }
  b->address = address;
  b->flags = 2 | (ok ? 0u : 1u);
  return ok;
}

int WriteMapBlock(MapFileState *st, MapBlockBuffer *b, std::uint32_t address) {
  int ok = address != 0 && MapFileWrite(st, address, b->bytes, st->blockSize) == st->blockSize;
  b->address = address;
  b->flags = 0;
  if (ok) {
    NoteMapFileChange(st);
    b->stamp = st->generation;
  } else {
    b->flags |= 1;
    PostMapError(st, kMsgMapFileIo);
  }
  return ok;
}

int AllocMapBlock(MapFileState *st, std::uint32_t *address) {
  const std::uint32_t bs = static_cast<std::uint32_t>(st->blockSize);
  *address = 0;
  if (st->freeHead != 0 && st->freeHead % bs == 0) {
    std::uint8_t head[6];
    if (MapFileRead(st, st->freeHead, head, 6) == 6 && mapimpl::GetU16(head) == kMapBlockFree) {
      *address = st->freeHead;
      std::uint32_t next = mapimpl::GetU32(head + 2);
      // A head that points at itself would hand out the same block forever.
      st->freeHead = next == *address ? 0 : next;
      NoteMapFileChange(st);
      if (st->blockLog) st->blockLog->blocks.push_back(*address);
      return 1;
    }
  }
  st->freeHead = 0;
  std::int64_t len = MapFileLength(st);
  if (len < 0) {
    PostMapError(st, kMsgMapFileIo);
    return 0;
  }
  // The file always grows by whole blocks from a block boundary.
  std::int64_t at = (len + bs - 1) / bs * bs;
  if (at + bs > INT32_MAX || !MapFileSetLength(st, at + bs)) {
    PostMapError(st, kMsgMapFileIo);
    return 0;
  }
  *address = static_cast<std::uint32_t>(at);
  NoteMapFileChange(st);
  if (st->blockLog) st->blockLog->blocks.push_back(*address);
  return 1;
}

int FreeMapBlock(MapFileState *st, std::uint32_t address) {
  const std::uint32_t bs = static_cast<std::uint32_t>(st->blockSize);
  if (address < 2 * bs || address % bs) return 0;
  std::int64_t len = MapFileLength(st);
  int ok;
  if (len >= 0 && static_cast<std::int64_t>(address) == len - bs) {
    ok = MapFileSetLength(st, address);
  } else {
    std::uint8_t head[6];
    mapimpl::PutU16(head, kMapBlockFree);
    mapimpl::PutU32(head + 2, st->freeHead);
    ok = MapFileWrite(st, address, head, 6) == 6;
    if (ok) st->freeHead = address;
  }
  NoteMapFileChange(st);
  if (ok && st->blockLog) {
    auto &v = st->blockLog->blocks;
    v.erase(std::remove(v.begin(), v.end(), address), v.end());
  }
  return ok;
}

}  // namespace cv
