// The spatial index of a new map file built from its leaves up, for the points of a table
// copied whole: sorted along a Hilbert curve (MapBulkPoints), packed into full leaves, the
// inner levels made from the level below. The points pass through a window of a leaf's
// worth, a level's entries through a working file once they are many; every block is
// written once, in file order.
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <deque>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "foundation/error_stack.h"
#include "tables/index_file.h"
#include "tables/indexes/index_key_runs.h"
#include "tables/map_file/map_bulk_points.h"
#include "tables/map_file/map_file.h"
#include "tables/map_file/map_file_internal.h"
#include "foundation/memory_handle.h"
#include "foundation/paths.h"
#include "tables/indexes/sort_work_file.h"
#include "foundation/vfile.h"
#include "foundation/message_ids.h"

namespace cv {

using namespace mapimpl;

namespace {

using Entry = IndexEntry;

// A node's entries in the order one-by-one insertion keeps them: centres from right to
// left, a later entry before an earlier one of the same centre.
void WriteNodeEntries(std::uint8_t *block, const Entry *entries, int n) {
  std::vector<Entry> sorted(entries, entries + n);
  std::reverse(sorted.begin(), sorted.end());
  std::stable_sort(sorted.begin(), sorted.end(),
                   [](const Entry &a, const Entry &b) { return CentreX(a.rect) > CentreX(b.rect); });
  PutU16(block + 2, static_cast<std::uint32_t>(n));
  for (int i = 0; i < n; ++i) PutEntry(block, i, sorted[static_cast<std::size_t>(i)]);
}

// The entries of a level of the tree, written once in their order and then read once in
// it: held in memory up to a quarter of the points a store holds (4,096 by default), the
// rest in a working file beside the map (nameless once open), so that the level above
// the leaves does not grow with the points.
class LevelEntries {
 public:
  explicit LevelEntries(std::string beside)
      : beside_(std::move(beside)), most_(std::max<std::size_t>(1, MapBulkMemoryPoints() / 4)) {}
  std::size_t Size() const { return filed_ + held_.size(); }
  bool Add(const Entry &e) {
    if (held_.size() >= most_ && !Spill()) return false;
    held_.push_back(e);
    return true;
  }
  // The next `n` entries into `out`.
  bool Take(std::size_t n, std::vector<Entry> *out) {
    out->resize(n);
    std::size_t got = 0;
    if (read_ < filed_) {
      got = static_cast<std::size_t>(std::min<std::uint64_t>(n, filed_ - read_));
      const int error = work_.Read(read_ * sizeof(Entry), out->data(), got * sizeof(Entry));
      if (error) return Fail(error);
      read_ += got;
    }
    if (heldAt_ + (n - got) > held_.size()) return Fail(EIO);  // more than were added
    std::copy_n(held_.begin() + static_cast<std::ptrdiff_t>(heldAt_), n - got, out->begin() + static_cast<std::ptrdiff_t>(got));
    heldAt_ += n - got;
    return true;
  }
  const Entry &First() const { return held_.front(); }  // of a level of one entry

 private:
  bool Spill() {
    if (!work_.IsOpen()) {
      const int error = work_.Open(beside_);
      if (error) return Fail(error);
    }
    const int error = work_.Write(filed_ * sizeof(Entry), held_.data(), held_.size() * sizeof(Entry));
    if (error) return Fail(error);
    filed_ += held_.size();
    held_.clear();
    return true;
  }
  bool Fail(int error) {
    PostError(4, kMsgIndexSortFile, (work_.Name().empty() ? beside_ : work_.Name()).c_str(), std::strerror(error));
    return false;
  }
  std::string beside_;
  std::size_t most_;
  SortWorkFile work_;
  std::vector<Entry> held_;
  std::uint64_t filed_ = 0, read_ = 0;
  std::size_t heldAt_ = 0;
};

// The points in the curve's order, one after the other: 1 given, 0 the end, -1 a failure.
using PointFeed = int (*)(void *feed, MapBulkPoint *p);

int Build(MapWriteSession *w, MapFileState *st, MapHeaderImage *image, PointFeed feed, void *feedContext,
          std::size_t count, const ObjectRecord *const *like, MapSetPosition setPosition, void *context) {
  // The points a leaf may take, read ahead of it (a few hundred at most): the points
  // themselves pass through, never held all at once.
  std::deque<MapBulkPoint> window;
  std::size_t windowStart = 0;  // the place of the window's first point
  bool fed = true;
  auto at = [&](std::size_t k) -> const MapBulkPoint & {
    while (fed && windowStart + window.size() <= k) {
      MapBulkPoint p{};
      const int got = feed(feedContext, &p);
      if (got != 1) {
        fed = false;
        break;
      }
      window.push_back(p);
    }
    static const MapBulkPoint none{};
    return k - windowStart < window.size() ? window[k - windowStart] : none;
  };
  // Where the records without coordinate data went, by row: told to the rows in their
  // order once the leaves are written, so that the row positions fill in one pass, not at
  // random places while the records are being written. Sorted in runs of bounded size.
  IndexKeyRuns positions(4, IndexKeyRunBytes());
  std::string beside;
  {
    char path[kMaxPath];
    if (VFileGetPath(st->file, path) >= 0) beside = path;
    positions.SetWorkBeside(beside + "-rows");
  }

  // The record of a point: its object's with the point's place and row.
  ObjectRecord o{};
  std::uint32_t current = 0xFFFFFFFFu;  // the object o was last taken from
  auto take = [&](const MapBulkPoint &p) {
    if (p.like != current) o = *like[p.like];
    current = p.like;
    o.u.point.x = p.x;
    o.u.point.y = p.y;
    o.mbr = IntRect{p.x, p.y, p.x, p.y};
    o.rowId = p.row;
  };
  const int room = st->blockSize - kMapLeafHeader;
  MapBlockBuffer *leaf = w->read.node;
  MapBlockBuffer *coord = w->read.coord;
  auto level = std::make_unique<LevelEntries>(beside + "-level");
  std::vector<int> codes(static_cast<std::size_t>(room) + 1);

  for (std::size_t i = 0; i < count;) {
    // The leaf's base point: the centre of the points that would fill it compressed, as
    // far as they lie within reach of one point (a box under 65535 units each way).
    const MapBulkPoint &first = at(i);
    take(first);
    const IntPoint own{first.x, first.y};
    const int smallest = MapRecordSize(st, SelectMapRecordCode(st, &o, &own));
    if (smallest <= 0) {
      PostMapError(st, kMsgMapBadRecord);
      return 0;
    }
    IntRect box{first.x, first.y, first.x, first.y};
    const std::size_t most = i + static_cast<std::size_t>(room / smallest);
    for (std::size_t end = i + 1; end < count && end < most; ++end) {
      const MapBulkPoint &p = at(end);
      const IntRect grown{std::min(box.x1, p.x), std::min(box.y1, p.y), std::max(box.x2, p.x),
                          std::max(box.y2, p.y)};
      if (static_cast<std::int64_t>(grown.x2) - grown.x1 >= 65535 ||
          static_cast<std::int64_t>(grown.y2) - grown.y1 >= 65535)
        break;
      box = grown;
    }
    const IntPoint base = CenterSafe(box);
    // The leaf takes the points in their order while their records fit, compressed where
    // they lie within reach of the base.
    int used = 0, n = 0;
    IntRect rect{};
    for (std::size_t k = i; k < count; ++k) {
      take(at(k));
      const int code = SelectMapRecordCode(st, &o, &base);
      const int size = MapRecordSize(st, code);
      if (code == 0 || size <= 0) {
        PostMapError(st, kMsgMapBadRecord);
        return 0;
      }
      if (used + size > room) break;
      codes[static_cast<std::size_t>(n)] = code;
      rect = n == 0 ? o.mbr : RectUnion(rect, o.mbr);
      used += size;
      ++n;
    }
    if (n == 0) {
      PostMapError(st, kMsgMapBadRecord);
      return 0;
    }
    std::uint32_t address = 0;
    if (!AllocMapBlock(st, &address)) return 0;
    InitBlockBuffer(st, leaf, kMapBlockLeaf);
    leaf->address = address;
    PutU32(leaf->bytes + 4, static_cast<std::uint32_t>(base.x));
    PutU32(leaf->bytes + 8, static_cast<std::uint32_t>(base.y));
    for (int j = 0; j < n; ++j) {
      const MapBulkPoint &p = at(i + static_cast<std::size_t>(j));
      take(p);
      const int code = codes[static_cast<std::size_t>(j)];
      if (MapCodeHasData(st, code)) {
        if (!AppendRecord(st, leaf, coord, &o, code, p.row, setPosition, context, 1)) return 0;
        continue;
      }
      // What AppendRecord writes for a record without coordinate data, the object not
      // copied once more on the way.
      const int inUse = GetI16(leaf->bytes + 2);
      std::uint8_t rowKey[4];
      for (int b = 0; b < 4; ++b) rowKey[b] = static_cast<std::uint8_t>(p.row >> (24 - 8 * b));
      if (!positions.Add(rowKey, address + kMapLeafHeader + static_cast<std::uint32_t>(inUse))) return 0;
      std::uint8_t *record = leaf->bytes + kMapLeafHeader + inUse;
      IntPoint recordBase = base;
      WriteMapObject(st, &o, code, record, 0, &recordBase, 1);
      PutU32(record + 1, p.row);
      PutU16(leaf->bytes + 2, static_cast<std::uint32_t>(inUse + MapRecordSize(st, code)));
    }
    if (!WriteMapBlock(st, leaf, address)) return 0;
    if (!level->Add(Entry{rect, address})) return 0;
    i += static_cast<std::size_t>(n);
    for (int j = 0; j < n && !window.empty(); ++j) window.pop_front();
    windowStart = i;
  }
  if (!fed) return 0;  // fewer points than counted: a failure of the feed (posted)

  {
    if (!positions.Finish()) return 0;
    std::uint8_t entry[8];
    while (positions.Given() < positions.Count()) {
      if (positions.Next(entry, 1, false) != 1) return 0;
      const std::uint32_t row = (std::uint32_t{entry[0]} << 24) | (std::uint32_t{entry[1]} << 16) |
                                (std::uint32_t{entry[2]} << 8) | entry[3];
      const std::uint32_t where = GetU32(entry + 4);
      if (where && !setPosition(row, where, context)) return 0;
    }
  }

  // The inner levels, each from the one below: the entries shared out evenly over as few
  // nodes as hold them.
  const int capacity = (st->blockSize - 4) / kMapIndexEntrySize;
  int depth = 1;
  MapBlockBuffer *node = w->split;
  std::vector<Entry> children;
  while (level->Size() > 1) {
    if (depth >= kMapPathCapacity - 1 || depth >= 255) return 0;
    const std::size_t entries = level->Size();
    const std::size_t nodes = (entries + static_cast<std::size_t>(capacity) - 1) / static_cast<std::size_t>(capacity);
    auto above = std::make_unique<LevelEntries>(beside + "-level");
    std::size_t from = 0;
    for (std::size_t k = 0; k < nodes; ++k) {
      const std::size_t take = (entries - from) / (nodes - k);
      if (!level->Take(take, &children)) return 0;
      InitBlockBuffer(st, node, kMapBlockIndex);
      WriteNodeEntries(node->bytes, children.data(), static_cast<int>(take));
      IntRect rect = children[0].rect;
      for (std::size_t j = 1; j < take; ++j) rect = RectUnion(rect, children[j].rect);
      std::uint32_t address = 0;
      if (!AllocMapBlock(st, &address) || !WriteMapBlock(st, node, address)) return 0;
      if (!above->Add(Entry{rect, address})) return 0;
      from += take;
    }
    level = std::move(above);
    ++depth;
  }
  st->depth = static_cast<std::uint8_t>(depth);
  if (level->Size() != 1) return 0;
  st->root = level->First().address;
  st->rootRect = level->First().rect;
  image->bounds = st->rootRect;
  image->headerChanged = 1;
  return 1;
}

}  // namespace

int BuildMapIndexFromPointStore(MapWriteSession *w, MapFileState *st, MapHeaderImage *image, MapBulkPoints *points,
                                const ObjectRecord *const *like, MapSetPosition setPosition, void *context) {
  if (!points || points->Size() == 0) return 1;
  const std::size_t count = points->Size();
  if (!w || !st || !image || !like || !setPosition || st->depth != 0 || count > 0xFFFFFFFFu) return 0;
  try {
    if (!points->SortAlongCurve()) return 0;
    auto next = [](void *context, MapBulkPoint *p) { return static_cast<MapBulkPoints *>(context)->NextSorted(p); };
    return Build(w, st, image, next, points, count, like, setPosition, context);
  } catch (const std::bad_alloc &) {
    PostError(4, kMsgOutOfMemory, nullptr, nullptr);
    return 0;
  }
}

}  // namespace cv
