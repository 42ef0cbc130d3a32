// Ordering a result's rows within a small, fixed memory. Each result row is one
// fixed-width record: its sort key, its arrival number (big-endian, so that equal keys
// keep the order the scan found them in) and its row ids. Records gather in memory up to
// a run's room (the records and what sorting them takes); a full run is sorted and
// written to the working file of sorted runs, at the file's end. At the end the runs
// (and what is still in memory) are merged into the row map, each run read back a block
// at a time; very many runs are first merged a few dozen at a time into longer ones,
// written after them. The working file is made in the temporary folder and has no name
// once it is open, so nothing of it is left behind, however the query ends (failed,
// broken off, or the process killed).
#include <algorithm>
#include <cstring>

#include "foundation/error_stack.h"
#include "foundation/paths.h"
#include "queries/queries.h"
#include "foundation/message_ids.h"
#include "queries/query_internal.h"
#include "foundation/vfile.h"

namespace cv {

namespace {

std::size_t g_budget = kDefaultOrderBudget;

// A record's first eight bytes, most significant first, beside its place in the run.
struct Sortable {
  std::uint64_t prefix;
  std::uint32_t at;
};
// What sorting takes per record beside the record: its sortable and the radix sort's
// second array.
constexpr std::size_t kSortBytes = 2 * sizeof(Sortable);

// Runs merged at once; the room their blocks share while merging; the block in which
// sorted records go to the file.
constexpr std::size_t kFanIn = 64;
constexpr std::size_t kMergeRoom = std::size_t{4} << 20;
constexpr std::size_t kWriteBlock = std::size_t{256} << 10;

}  // namespace

void SetQueryOrderBudget(std::size_t bytes) { g_budget = bytes ? bytes : kDefaultOrderBudget; }

OrderSorter::~OrderSorter() { Discard(); }

void OrderSorter::Begin(int keyBytes, int memberCount) {
  Discard();
  keyWidth = keyBytes;
  members = memberCount;
  recordWidth = static_cast<std::size_t>(keyBytes) + 4 + 4 * static_cast<std::size_t>(memberCount);
  runRecords = std::max<std::size_t>(1, g_budget / (recordWidth + kSortBytes));
  arrivals = 0;
  failed = false;
}

void OrderSorter::Discard() {
  work.Close();
  fileEnd = 0;
  runs.clear();
  std::vector<std::uint8_t>().swap(records);
}

bool OrderSorter::Less(const std::uint8_t *a, const std::uint8_t *b) const {
  return std::memcmp(a, b, static_cast<std::size_t>(keyWidth) + 4) < 0;
}

int OrderSorter::Add(const std::uint8_t *key, const std::int32_t *ids) {
  if (failed) return 0;
  if (records.size() >= runRecords * recordWidth && !Spill()) return 0;
  // The run's whole room is asked for at once: pages no record reached are never touched,
  // and no growth copies the records.
  if (records.capacity() == 0) records.reserve(runRecords * recordWidth);
  const std::size_t at = records.size();
  records.resize(at + recordWidth);
  std::uint8_t *r = &records[at];
  std::memcpy(r, key, static_cast<std::size_t>(keyWidth));
  const std::uint32_t n = arrivals++;
  r[keyWidth] = static_cast<std::uint8_t>(n >> 24);
  r[keyWidth + 1] = static_cast<std::uint8_t>(n >> 16);
  r[keyWidth + 2] = static_cast<std::uint8_t>(n >> 8);
  r[keyWidth + 3] = static_cast<std::uint8_t>(n);
  std::memcpy(r + keyWidth + 4, ids, 4 * static_cast<std::size_t>(members));
  return 1;
}

// The places of the records in memory, in the records' order.
static std::vector<Sortable> SortRecords(const std::uint8_t *base, std::size_t count, std::size_t recordWidth,
                                         std::size_t compared) {
  // Each record's first eight bytes sort as one integer beside the record's place: most
  // comparisons stay in this array instead of reaching into the records at random.
  // Records whose first eight bytes are equal compare whole (the arrival number in every
  // record makes no two equal).
  const std::size_t prefixBytes = std::min<std::size_t>(8, compared);
  std::vector<Sortable> keys(count);
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint8_t *r = base + i * recordWidth;
    std::uint64_t k = 0;
    for (std::size_t j = 0; j < 8; ++j) k = (k << 8) | (j < prefixBytes ? r[j] : 0u);
    keys[i] = {k, static_cast<std::uint32_t>(i)};
  }
  const auto whole = [&](const Sortable &x, const Sortable &y) {
    return std::memcmp(base + x.at * recordWidth, base + y.at * recordWidth, compared) < 0;
  };
  // A few records are sorted by comparisons alone.
  if (count < 4096) {
    std::sort(keys.begin(), keys.end(), [&](const Sortable &x, const Sortable &y) {
      if (x.prefix != y.prefix) return x.prefix < y.prefix;
      return whole(x, y);
    });
    return keys;
  }
  // The prefixes in order by a radix sort, sixteen bits at a time from the lowest (a
  // pass whose digit is the same in every key is skipped); then each stretch of equal
  // prefixes, short as a rule, in order by the whole records.
  {
    std::vector<Sortable> other(count);
    std::vector<std::uint32_t> counts(1u << 16);
    for (int shift = 0; shift < 64; shift += 16) {
      std::fill(counts.begin(), counts.end(), 0u);
      for (const Sortable &k : keys) ++counts[(k.prefix >> shift) & 0xffff];
      if (counts[(keys[0].prefix >> shift) & 0xffff] == count) continue;
      std::uint32_t total = 0;
      for (std::uint32_t &c : counts) {
        const std::uint32_t n = c;
        c = total;
        total += n;
      }
      for (const Sortable &k : keys) other[counts[(k.prefix >> shift) & 0xffff]++] = k;
      keys.swap(other);
    }
  }
  for (std::size_t i = 0; i < count;) {
    std::size_t j = i + 1;
    while (j < count && keys[j].prefix == keys[i].prefix) ++j;
    if (j - i > 1)
      std::sort(keys.begin() + static_cast<std::ptrdiff_t>(i), keys.begin() + static_cast<std::ptrdiff_t>(j), whole);
    i = j;
  }
  return keys;
}

int OrderSorter::Fail() {
  if (!failed) PostError(4, kMsgOrderRunFailed, GetTempFolder(), nullptr);
  failed = true;
  Discard();
  return 0;
}

bool OrderSorter::Write(const std::uint8_t *bytes, std::size_t size) {
  if (size == 0) return true;
  if (work.Write(fileEnd, bytes, size) != 0) return false;
  fileEnd += size;
  return true;
}

int OrderSorter::Spill() {
  if (records.empty()) return 1;
  if (!work.IsOpen()) {
    char folder[4 * kMaxPath] = "";
    if (!PathToOs(GetTempFolder(), folder, sizeof folder) || work.Open(std::string(folder) + "order") != 0)
      return Fail();
  }
  const std::size_t count = records.size() / recordWidth;
  const Run run{fileEnd, count};
  {
    const std::vector<Sortable> keys =
        SortRecords(records.data(), count, recordWidth, static_cast<std::size_t>(keyWidth) + 4);
    // The sorted records gather in a block, which goes to the file in one write.
    const std::size_t perBlock = std::max<std::size_t>(1, kWriteBlock / recordWidth);
    std::vector<std::uint8_t> block;
    block.reserve(perBlock * recordWidth);
    for (std::size_t n = 0; n < count; ++n) {
      const std::uint8_t *record = &records[keys[n].at * recordWidth];
      block.insert(block.end(), record, record + recordWidth);
      if (block.size() >= perBlock * recordWidth) {
        if (!Write(block.data(), block.size())) return Fail();
        block.clear();
      }
    }
    if (!Write(block.data(), block.size())) return Fail();
  }
  runs.push_back(run);
  records.clear();
  return 1;
}

// The next block of a cursor's run; false when the file cannot give it.
bool OrderSorter::Refill(Cursor *c) {
  c->at = 0;
  c->filled = static_cast<std::size_t>(std::min<std::uint64_t>(c->block.size(), c->end - c->next));
  if (c->filled == 0) return true;
  if (work.Read(c->next, c->block.data(), c->filled) != 0) return false;
  c->next += c->filled;
  return true;
}

// Merges runs [first, last) in key order, giving each record to `take` (false: stop, the
// failure posted by it). 1 done, 0 a failure.
template <class Take>
int OrderSorter::Merge(std::size_t first, std::size_t last, Take take) {
  const std::size_t count = last - first;
  const std::size_t room = std::max<std::size_t>(1, kMergeRoom / count / recordWidth) * recordWidth;
  std::vector<Cursor> cursors(count);
  std::vector<std::size_t> heap;  // cursors by their current record, least first
  heap.reserve(count);
  const auto head = [&](std::size_t i) { return cursors[i].block.data() + cursors[i].at; };
  const auto down = [&](std::size_t i) {
    const std::size_t n = heap.size();
    for (;;) {
      std::size_t least = i;
      const std::size_t l = 2 * i + 1, r = l + 1;
      if (l < n && Less(head(heap[l]), head(heap[least]))) least = l;
      if (r < n && Less(head(heap[r]), head(heap[least]))) least = r;
      if (least == i) return;
      std::swap(heap[i], heap[least]);
      i = least;
    }
  };
  for (std::size_t i = 0; i < count; ++i) {
    Cursor &c = cursors[i];
    c.next = runs[first + i].offset;
    c.end = c.next + runs[first + i].count * recordWidth;
    c.block.resize(static_cast<std::size_t>(std::min<std::uint64_t>(room, c.end - c.next)));
    if (!Refill(&c)) return Fail();
    if (c.filled) heap.push_back(i);
  }
  for (std::size_t i = heap.size() / 2; i-- > 0;) down(i);
  while (!heap.empty()) {
    Cursor &c = cursors[heap[0]];
    if (!take(c.block.data() + c.at)) return 0;
    c.at += recordWidth;
    if (c.at >= c.filled && !Refill(&c)) return Fail();
    if (c.filled == 0) {
      heap[0] = heap.back();
      heap.pop_back();
    }
    if (!heap.empty()) down(0);
  }
  return 1;
}

int OrderSorter::Finish(RowMapStore *rowMap) {
  rowMap->clear();
  if (failed) return 0;
  const auto ids = [&](const std::uint8_t *record) {
    bool ok = true;
    for (int m = 0; m < members; ++m) {
      std::int32_t id = 0;
      std::memcpy(&id, record + keyWidth + 4 + 4 * m, 4);
      ok = rowMap->push_back(id) && ok;
    }
    return ok;
  };
  if (runs.empty()) {
    // Everything fitted: sorted in place, no file.
    bool ok = true;
    {
      const std::vector<Sortable> keys = SortRecords(records.data(), records.size() / recordWidth, recordWidth,
                                                     static_cast<std::size_t>(keyWidth) + 4);
      for (std::size_t n = 0; n < keys.size() && ok; ++n) ok = ids(&records[keys[n].at * recordWidth]);
    }
    Discard();
    return ok ? 1 : 0;
  }
  if (!Spill()) return 0;
  // The gathering's room goes before the merge takes its own.
  std::vector<std::uint8_t>().swap(records);
  // Groups of runs merged into longer ones, written after them, until one merge takes all.
  while (runs.size() > kFanIn) {
    std::vector<Run> merged;
    std::vector<std::uint8_t> block;
    const std::size_t perBlock = std::max<std::size_t>(1, kWriteBlock / recordWidth);
    block.reserve(perBlock * recordWidth);
    for (std::size_t first = 0; first < runs.size(); first += kFanIn) {
      const std::size_t last = std::min(runs.size(), first + kFanIn);
      Run run{fileEnd, 0};
      bool wrote = true;
      const int done = Merge(first, last, [&](const std::uint8_t *record) {
        block.insert(block.end(), record, record + recordWidth);
        ++run.count;
        if (block.size() < perBlock * recordWidth) return true;
        wrote = Write(block.data(), block.size());
        block.clear();
        return wrote;
      });
      if (!done) return wrote ? 0 : Fail();
      if (!wrote || !Write(block.data(), block.size())) return Fail();
      block.clear();
      merged.push_back(run);
    }
    runs.swap(merged);
  }
  const int done = Merge(0, runs.size(), ids);
  Discard();
  return done;
}

}  // namespace cv
