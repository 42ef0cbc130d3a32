// Helpers shared by the map-file sources: field access, index-node entries, rectangles.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "byte_order.h"
#include "tables/map_file/map_file.h"

namespace cv {

// The blocks an operation that must be able to undo itself has taken from the file, in
// the order they were handed out (a block given back in between leaves the list).
struct MapBlockLog {
  std::vector<std::uint32_t> blocks;
};

// Moves the file's generation on, so that no block buffer trusts its bytes any longer.
void NoteMapFileChange(MapFileState *st);

// A text object's string as the file stores it: converted from the system set into the
// file's (which may take more bytes, as UTF-8 does), cut at a whole character when it
// would pass the record's 16-bit length. The number of bytes.
constexpr std::size_t kMaxStoredTextBytes = 65535;
std::size_t MapFileTextBytes(const MapFileState *st, const ObjectRecord *o, std::string *out);

// The block cache (map_block_cache.cpp). A whole block at a block address, from the
// cache or the file; 1 when all its bytes were had.
int ReadMapBlockBytes(const MapFileState *st, std::uint32_t address, std::uint8_t *out);
// The bytes of a block the cache holds, to be read in place until the state's next read
// or write; null when the block is not held (read it with ReadMapBlockBytes then).
const std::uint8_t *HeldMapBlockBytes(const MapFileState *st, std::uint32_t address);
// Bytes the state wrote (ok: all of them reached the file): the blocks held patched,
// or dropped when the write failed.
void NoteMapBytesWritten(const MapFileState *st, std::uint32_t offset, const void *bytes, int n, bool ok);
// The file's new length: blocks past it are dropped.
void NoteMapFileLength(const MapFileState *st, std::int64_t length);
// Drops every block held (the file changed under the state).
void ClearMapBlockCache(MapFileState *st);
void FreeMapBlockCache(MapFileState *st);

// The image of a file held whole (map_file_image.cpp); the state's raw access goes there
// while st->image is set. MapImageTakes makes room up to `end` bytes: 1 the image takes
// them, 0 it was written back and let go (use the file), -1 that write-back failed.
int MapImageTakes(const MapFileState *st, std::int64_t end);
int MapImageRead(const MapFileState *st, std::uint32_t offset, void *buffer, int n);
int MapImageWrite(const MapFileState *st, std::uint32_t offset, const void *buffer, int n);
std::int64_t MapImageLength(const MapFileState *st);
void MapImageSetLength(const MapFileState *st, std::int64_t length);
// The bytes of the image at the offset, to be read in place until the state's next write.
const std::uint8_t *MapImageBytes(const MapFileState *st, std::uint32_t offset, int n);
// Whether the image holds bytes the file lacks; writing them (1 when the file took all).
int MapFileImageDirty(const MapFileState *st);
int WriteBackMapFileImage(const MapFileState *st);
// Lets the image go without writing it.
void DropMapFileImage(MapFileState *st);
// The same for a row-position file's image. RowPositionImageWrite: the bytes written, 0
// when the image was written back and let go (use the file), -1 when that write-back failed.
int RowPositionImageRead(const RowPositionFile *f, std::uint32_t offset, void *buffer, int n);
int RowPositionImageWrite(RowPositionFile *f, std::uint32_t offset, const void *buffer, int n);
std::int64_t RowPositionImageLength(const RowPositionFile *f);
int WriteBackRowPositionImage(RowPositionFile *f);

// Appends a record (and its coordinate data, into the leaf's chain) to the leaf the
// buffer holds, telling the row its position; the caller writes the leaf.
int AppendRecord(MapFileState *st, MapBlockBuffer *leaf, MapBlockBuffer *coord, const ObjectRecord *o,
                 int code, std::uint32_t row, MapSetPosition setPosition, void *context, int countRefs);

namespace mapimpl {

// Field access goes through the system's little-endian helpers.
using cv::GetI16;
using cv::GetI32;
using cv::GetU16;
using cv::GetU32;
using cv::PutU16;
using cv::PutU32;
inline double GetF64(const std::uint8_t *p) { return GetDouble(p); }
inline void PutF64(std::uint8_t *p, double d) { PutDouble(p, d); }

inline IntRect GetRect(const std::uint8_t *p) {
  return IntRect{GetI32(p), GetI32(p + 4), GetI32(p + 8), GetI32(p + 12)};
}
inline void PutRect(std::uint8_t *p, const IntRect &r) {
  PutU32(p, static_cast<std::uint32_t>(r.x1));
  PutU32(p + 4, static_cast<std::uint32_t>(r.y1));
  PutU32(p + 8, static_cast<std::uint32_t>(r.x2));
  PutU32(p + 12, static_cast<std::uint32_t>(r.y2));
}

// Index-node entries.
inline IntRect EntryRect(const std::uint8_t *block, int i) { return GetRect(block + 4 + 20 * i); }
inline std::uint32_t EntryChild(const std::uint8_t *block, int i) {
  return GetU32(block + 4 + 20 * i + 16);
}

// Union of two rectangles (plain min/max).
inline IntRect RectUnion(const IntRect &a, const IntRect &b) {
  return IntRect{a.x1 < b.x1 ? a.x1 : b.x1, a.y1 < b.y1 ? a.y1 : b.y1,
                 a.x2 > b.x2 ? a.x2 : b.x2, a.y2 > b.y2 ? a.y2 : b.y2};
}
inline bool RectsEqual(const IntRect &a, const IntRect &b) {
  return a.x1 == b.x1 && a.y1 == b.y1 && a.x2 == b.x2 && a.y2 == b.y2;
}
inline IntPoint CenterSafe(const IntRect &r) {
  IntPoint p;
  IntRectCenterSafe(&r, &p);
  return p;
}

// An index-node entry: a child's rectangle and address, written in place in a node.
struct IndexEntry {
  IntRect rect;
  std::uint32_t address;
};
inline void PutEntry(std::uint8_t *block, int i, const IndexEntry &e) {
  PutRect(block + 4 + 20 * i, e.rect);
  PutU32(block + 4 + 20 * i + 16, e.address);
}
// Nodes keep their entries by the centre x of the rectangles, right to left.
inline std::int32_t CentreX(const IntRect &r) { return CenterSafe(r).x; }

}  // namespace mapimpl
}  // namespace cv
