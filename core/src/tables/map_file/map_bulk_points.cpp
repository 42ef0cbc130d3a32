// The plain points of a copy kept for the bottom-up index build, in bounded memory.
#include "tables/map_file/map_bulk_points.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "foundation/error_stack.h"
#include "tables/index_file.h"
#include "tables/indexes/index_key_runs.h"
#include "foundation/message_ids.h"

namespace cv {

namespace {

// Points read back from the working file at a time.
constexpr std::size_t kReadPoints = 4096;
// A point in the working file: x, y, row, like (little-endian, as in memory).
constexpr std::size_t kFiledBytes = 16;
// A point as a sorted run's entry: the curve key and its place (most significant first,
// so that the bytes sort as the points do), then x, y and like; the row is the entry's.
constexpr int kRunWidth = 20;

// Most significant byte first makes byte order equal number order: 255 becomes 00 00 00 FF and
// sorts before 256, 00 00 01 00. Least significant first would reverse the two.
void PutBig(std::uint8_t *at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) at[i] = static_cast<std::uint8_t>(v >> (24 - 8 * i));
}
std::uint32_t GetBig(const std::uint8_t *at) {
  return (std::uint32_t{at[0]} << 24) | (std::uint32_t{at[1]} << 16) | (std::uint32_t{at[2]} << 8) | at[3];
}
void PutLittle(std::uint8_t *at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) at[i] = static_cast<std::uint8_t>(v >> (8 * i));
}
std::uint32_t GetLittle(const std::uint8_t *at) {
  return std::uint32_t{at[0]} | (std::uint32_t{at[1]} << 8) | (std::uint32_t{at[2]} << 16) | (std::uint32_t{at[3]} << 24);
}

// Position of a cell along the Hilbert curve that fills a 65536 x 65536 grid.
std::uint32_t HilbertKey(std::uint32_t x, std::uint32_t y) {
  // Each pass takes one bit of x and y, highest first, and adds the cells of the quadrants the
  // curve fills before this one. The sixteen passes give at most 4294967295, so the final cast
  // loses nothing. Cell (0, 0) gives 0, and (65535, 0) picks quadrant 3 in every pass and gives
  // 4294967295.
  constexpr std::uint32_t n = 1u << 16;
  std::uint64_t d = 0;
  for (std::uint32_t s = n / 2; s > 0; s /= 2) {
    const std::uint32_t rx = (x & s) ? 1u : 0u, ry = (y & s) ? 1u : 0u;
    d += static_cast<std::uint64_t>(s) * s * ((3u * rx) ^ ry);
    // Turns the quadrant so that the next pass can treat it like the whole grid; without this,
    // consecutive keys would not be neighbouring cells. The flip also changes bits already used,
    // but later passes test only lower ones.
    if (ry == 0) {
      if (rx == 1) {
        x = n - 1 - x;
        y = n - 1 - y;
      }
      std::swap(x, y);
    }
  }
  return static_cast<std::uint32_t>(d);
}

// The cell of a coordinate in a range cut into 65536 steps.
std::uint32_t Cell(std::int32_t v, std::int32_t low, std::int64_t span) {
  // All points sharing this coordinate give a zero span, which must not reach the division.
  if (span <= 0) return 0;
  const std::int64_t at = static_cast<std::int64_t>(v) - low;
  // Expects v within the range: low gives 0 and the far end 65535. With low 100 and span 200, v =
  // 200 gives 100 * 65535 / 200 = 32767.
  return static_cast<std::uint32_t>(at * 65535 / span);
}

std::size_t g_memoryPoints = 0;  // 0: the default

}  // namespace

std::size_t SetMapBulkMemoryPoints(std::size_t points) {
  const std::size_t old = g_memoryPoints;
  g_memoryPoints = points;
  return old;
}

std::size_t MapBulkMemoryPoints() { return g_memoryPoints ? g_memoryPoints : MapBulkPoints::kMemoryPoints; }

std::uint32_t MapCurveKey(std::int32_t x, std::int32_t y, const IntRect &extent) {
  // Widened before subtracting, as the width of an extent can exceed 32 bits. Each axis is scaled
  // by its own span.
  const std::int64_t w = static_cast<std::int64_t>(extent.x2) - extent.x1;
  const std::int64_t h = static_cast<std::int64_t>(extent.y2) - extent.y1;
  return HilbertKey(Cell(x, extent.x1, w), Cell(y, extent.y1, h));
}

// At least one point, or Add would spill an empty buffer before its first point.
MapBulkPoints::MapBulkPoints(std::size_t memoryPoints) : memoryPoints_(std::max<std::size_t>(1, memoryPoints)) {}

MapBulkPoints::~MapBulkPoints() = default;

void MapBulkPoints::Fail(int error) {
  // Only the first failure is posted; the flag then stops adding and reading until Clear.
  if (failed_) return;
  failed_ = true;
  PostError(4, kMsgIndexSortFile, (work_.Name().empty() ? beside_ : work_.Name()).c_str(), std::strerror(error));
}

void MapBulkPoints::Clear() {
  work_.Close();
  count_ = 0;
  box_ = IntRect{};
  // Swapping with an empty vector gives the memory back, which clear() need not do.
  std::vector<MapBulkPoint>().swap(held_);
  std::vector<MapBulkPoint>().swap(readBuffer_);
  filed_ = read_ = 0;
  heldAt_ = bufferAt_ = 0;
  runs_.reset();
  sortedInMemory_ = false;
  failed_ = false;
}

bool MapBulkPoints::Spill() {
  if (!work_.IsOpen()) {
    const int error = work_.Open(beside_ + "-points");
    if (error) {
      Fail(error);
      return false;
    }
  }
  std::vector<std::uint8_t> bytes(held_.size() * kFiledBytes);
  for (std::size_t i = 0; i < held_.size(); ++i) {
    std::uint8_t *b = &bytes[i * kFiledBytes];
    PutLittle(b, static_cast<std::uint32_t>(held_[i].x));
    PutLittle(b + 4, static_cast<std::uint32_t>(held_[i].y));
    PutLittle(b + 8, held_[i].row);
    PutLittle(b + 12, held_[i].like);
  }
  const int error = work_.Write(filed_ * kFiledBytes, bytes.data(), bytes.size());
  if (error) {
    Fail(error);
    return false;
  }
  // Counted and emptied only after the write succeeded, so a failed write leaves the points in
  // memory.
  filed_ += held_.size();
  held_.clear();
  return true;
}

bool MapBulkPoints::Add(const MapBulkPoint &p) {
  if (failed_) return false;
  // Spills only when a further point arrives, so a store filled exactly to its limit needs no
  // file. With a limit of 4, ten points spill at the fifth and ninth: 8 in the file, 2 held.
  if (held_.size() >= memoryPoints_ && !Spill()) return false;
  if (held_.capacity() == 0) held_.reserve(memoryPoints_);
  held_.push_back(p);
  if (count_ == 0) {
    // Starts from the first point, since a zero box would pull the origin into the extent.
    box_ = IntRect{p.x, p.y, p.x, p.y};
  } else {
    box_.x1 = std::min(box_.x1, p.x);
    box_.y1 = std::min(box_.y1, p.y);
    box_.x2 = std::max(box_.x2, p.x);
    box_.y2 = std::max(box_.y2, p.y);
  }
  ++count_;
  return true;
}

bool MapBulkPoints::Rewind() {
  if (failed_) return false;
  read_ = 0;
  heldAt_ = 0;
  readBuffer_.clear();
  bufferAt_ = 0;
  return true;
}

int MapBulkPoints::Next(MapBulkPoint *p) {
  if (failed_) return -1;
  // The file's points come first because they were added earlier. read_ runs ahead of the points
  // given: it reaches filed_ once the last batch is loaded, so the buffer must be checked too.
  if (read_ < filed_ || bufferAt_ < readBuffer_.size()) {
    if (bufferAt_ >= readBuffer_.size()) {
      const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(kReadPoints, filed_ - read_));
      std::vector<std::uint8_t> bytes(n * kFiledBytes);
      const int error = work_.Read(read_ * kFiledBytes, bytes.data(), bytes.size());
      if (error) {
        Fail(error);
        return -1;
      }
      readBuffer_.resize(n);
      for (std::size_t i = 0; i < n; ++i) {
        const std::uint8_t *b = &bytes[i * kFiledBytes];
        readBuffer_[i] = MapBulkPoint{static_cast<std::int32_t>(GetLittle(b)), static_cast<std::int32_t>(GetLittle(b + 4)),
                                      GetLittle(b + 8), GetLittle(b + 12), 0};
      }
      read_ += n;
      bufferAt_ = 0;
    }
    *p = readBuffer_[bufferAt_++];
    return 1;
  }
  if (heldAt_ >= held_.size()) return 0;
  *p = held_[heldAt_++];
  return 1;
}

// Call after the last Add, since the keys depend on the final extent. Points still all in memory
// are sorted in place, losing their first order.
bool MapBulkPoints::SortAlongCurve() {
  if (failed_) return false;
  sortedInMemory_ = filed_ == 0;
  if (sortedInMemory_) {
    for (MapBulkPoint &p : held_) p.key = MapCurveKey(p.x, p.y, box_);
    // Stability matches the place stored in the run entries, so ties come out alike on both paths.
    std::stable_sort(held_.begin(), held_.end(), [](const MapBulkPoint &a, const MapBulkPoint &b) { return a.key < b.key; });
    heldAt_ = 0;
    return true;
  }
  // Each point's entry sorts by its key and then by its place: equal keys keep their order.
  runs_ = std::make_unique<IndexKeyRuns>(kRunWidth, IndexKeyRunBytes());
  runs_->SetWorkBeside(beside_);
  if (!Rewind()) return false;
  std::uint8_t entry[kRunWidth];
  MapBulkPoint p{};
  for (std::uint32_t place = 0;; ++place) {
    const int got = Next(&p);
    if (got < 0) return false;
    if (got == 0) break;
    PutBig(entry, MapCurveKey(p.x, p.y, box_));
    PutBig(entry + 4, place);
    PutLittle(entry + 8, static_cast<std::uint32_t>(p.x));
    PutLittle(entry + 12, static_cast<std::uint32_t>(p.y));
    PutLittle(entry + 16, p.like);
    if (!runs_->Add(entry, p.row)) return false;
  }
  // The points in their order are no longer needed.
  work_.Close();
  // Released before Finish, so the buffers do not add to its memory. Size and Extent still answer.
  std::vector<MapBulkPoint>().swap(held_);
  std::vector<MapBulkPoint>().swap(readBuffer_);
  filed_ = read_ = 0;
  return runs_->Finish();
}

int MapBulkPoints::NextSorted(MapBulkPoint *p) {
  if (failed_) return -1;
  if (sortedInMemory_) {
    if (heldAt_ >= held_.size()) return 0;
    *p = held_[heldAt_++];
    return 1;
  }
  if (!runs_) return -1;
  // Tests for the end first, so anything but 1 from the read below is a failure.
  if (runs_->Given() >= runs_->Count()) return 0;
  // The row follows the entry's 20 bytes, hence four more.
  std::uint8_t entry[kRunWidth + 4];
  if (runs_->Next(entry, 1, false) != 1) return -1;
  *p = MapBulkPoint{static_cast<std::int32_t>(GetLittle(entry + 8)), static_cast<std::int32_t>(GetLittle(entry + 12)),
                    GetLittle(entry + kRunWidth), GetLittle(entry + 16), GetBig(entry)};
  return 1;
}

}  // namespace cv
