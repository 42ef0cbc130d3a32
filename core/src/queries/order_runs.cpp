// Ordering a result's rows within a memory budget. Each result row is one fixed-width
// record: its sort key, its arrival number (big-endian, so that equal keys keep the
// order the scan found them in) and its row ids. Records gather in memory; when they
// pass the budget they are sorted and written to a run file in the temporary folder, in
// blocks of a megabyte. At the end the runs (and what is still in memory) are merged
// into the row map, each run read back a block at a time. The
// run files are removed when the sorter ends, whether the query succeeded, failed or
// was broken off, so nothing is left behind.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <queue>

#include "error_stack.h"
#include "paths.h"
#include "vfile.h"
#include "queries.h"
#include "queries/query_internal.h"

namespace cv {

namespace {

std::size_t g_budget = kDefaultOrderBudget;

// A run is written in blocks of about this size, and read back for the merge in blocks
// that share this room among the runs.
constexpr std::size_t kRunBlock = std::size_t{1} << 20;
constexpr std::size_t kMergeRoom = std::size_t{4} << 20;

}  // namespace

void SetQueryOrderBudget(std::size_t bytes) { g_budget = bytes ? bytes : kDefaultOrderBudget; }

OrderSorter::~OrderSorter() { Discard(); }

void OrderSorter::Begin(int keyBytes, int memberCount) {
  Discard();
  keyWidth = keyBytes;
  members = memberCount;
  recordWidth = static_cast<std::size_t>(keyBytes) + 4 + 4 * static_cast<std::size_t>(memberCount);
  arrivals = 0;
  failed = false;
}

void OrderSorter::Discard() {
  for (Run &r : runs) {
    if (r.file) std::fclose(r.file);
    std::remove(r.path.c_str());
  }
  runs.clear();
  records.clear();
  records.shrink_to_fit();
}

bool OrderSorter::Less(const std::uint8_t *a, const std::uint8_t *b) const {
  return std::memcmp(a, b, static_cast<std::size_t>(keyWidth) + 4) < 0;
}

int OrderSorter::Add(const std::uint8_t *key, const std::int32_t *ids) {
  if (failed) return 0;
  const std::size_t at = records.size();
  if (at + recordWidth > records.capacity()) {
    // Grow by doubling, but never past the budget's last record.
    const std::size_t room = std::max<std::size_t>(records.capacity() * 2, 4096);
    records.reserve(std::max(at + recordWidth, std::min(room, g_budget + recordWidth)));
  }
  records.resize(at + recordWidth);
  std::uint8_t *r = &records[at];
  std::memcpy(r, key, static_cast<std::size_t>(keyWidth));
  const std::uint32_t n = arrivals++;
  r[keyWidth] = static_cast<std::uint8_t>(n >> 24);
  r[keyWidth + 1] = static_cast<std::uint8_t>(n >> 16);
  r[keyWidth + 2] = static_cast<std::uint8_t>(n >> 8);
  r[keyWidth + 3] = static_cast<std::uint8_t>(n);
  std::memcpy(r + keyWidth + 4, ids, 4 * static_cast<std::size_t>(members));
  if (records.size() >= g_budget && !Spill()) return 0;
  return 1;
}

std::vector<std::uint32_t> OrderSorter::SortedInMemory() const {
  const std::size_t count = records.size() / recordWidth;
  const std::uint8_t *base = records.data();
  // Each record's first eight bytes, most significant first, sort as one integer beside the
  // record's place: most comparisons stay in this array instead of reaching into the
  // records at random. Records whose first eight bytes are equal compare whole (the
  // arrival number in every record makes no two equal).
  struct Sortable {
    std::uint64_t prefix;
    std::uint32_t at;
  };
  const std::size_t compared = static_cast<std::size_t>(keyWidth) + 4;
  const std::size_t prefixBytes = std::min<std::size_t>(8, compared);
  std::vector<Sortable> keys(count);
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint8_t *r = base + i * recordWidth;
    std::uint64_t k = 0;
    for (std::size_t j = 0; j < 8; ++j) k = (k << 8) | (j < prefixBytes ? r[j] : 0u);
    keys[i] = {k, static_cast<std::uint32_t>(i)};
  }
  // The prefixes in order by a radix sort, sixteen bits at a time from the lowest (a
  // pass whose digit is the same in every key is skipped); then each stretch of equal
  // prefixes, short as a rule, in order by the whole records.
  // A few records are sorted by comparisons alone.
  if (count < 4096) {
    std::sort(keys.begin(), keys.end(), [&](const Sortable &x, const Sortable &y) {
      if (x.prefix != y.prefix) return x.prefix < y.prefix;
      return Less(base + x.at * recordWidth, base + y.at * recordWidth);
    });
    std::vector<std::uint32_t> order(count);
    for (std::size_t i = 0; i < count; ++i) order[i] = keys[i].at;
    return order;
  }
  std::vector<Sortable> other(count);
  std::vector<std::uint32_t> counts(1u << 16);
  for (int shift = 0; shift < 64; shift += 16) {
    std::fill(counts.begin(), counts.end(), 0u);
    for (const Sortable &k : keys) ++counts[(k.prefix >> shift) & 0xffff];
    if (count == 0 || counts[(keys[0].prefix >> shift) & 0xffff] == count) continue;
    std::uint32_t total = 0;
    for (std::uint32_t &c : counts) {
      const std::uint32_t n = c;
      c = total;
      total += n;
    }
    for (const Sortable &k : keys) other[counts[(k.prefix >> shift) & 0xffff]++] = k;
    keys.swap(other);
  }
  for (std::size_t i = 0; i < count;) {
    std::size_t j = i + 1;
    while (j < count && keys[j].prefix == keys[i].prefix) ++j;
    if (j - i > 1)
      std::sort(keys.begin() + static_cast<std::ptrdiff_t>(i), keys.begin() + static_cast<std::ptrdiff_t>(j),
                [&](const Sortable &x, const Sortable &y) {
                  return Less(base + x.at * recordWidth, base + y.at * recordWidth);
                });
    i = j;
  }
  std::vector<std::uint32_t> order(count);
  for (std::size_t i = 0; i < count; ++i) order[i] = keys[i].at;
  return order;
}

int OrderSorter::Fail() {
  failed = true;
  PostError(4, kMsgOrderRunFailed, GetTempFolder(), nullptr);
  return 0;
}

int OrderSorter::Spill() {
  if (records.empty()) return 1;
  const std::vector<std::uint32_t> order = SortedInMemory();
  char name[kMaxPath] = "";
  if (!MakeTempFileName(name, nullptr)) return Fail();
  Run run;
  run.path = name;
  run.file = std::fopen(name, "w+b");
  if (!run.file) {
    std::remove(name);
    return Fail();
  }
  runs.push_back(std::move(run));
  Run &r = runs.back();
  // The sorted records gather in a block, which goes to the file in one write.
  std::setvbuf(r.file, nullptr, _IONBF, 0);
  const std::size_t perBlock = std::max<std::size_t>(1, kRunBlock / recordWidth);
  std::vector<std::uint8_t> block;
  block.reserve(perBlock * recordWidth);
  for (std::size_t n = 0; n < order.size(); ++n) {
    const std::uint8_t *record = &records[order[n] * recordWidth];
    block.insert(block.end(), record, record + recordWidth);
    if (block.size() >= perBlock * recordWidth || n + 1 == order.size()) {
      if (std::fwrite(block.data(), 1, block.size(), r.file) != block.size()) return Fail();
      block.clear();
    }
  }
  r.count = order.size();
  records.clear();
  return 1;
}

// The next block of the run's records (as many as its share of the merge's room holds);
// false when the file cannot give them.
bool OrderSorter::Refill(Run *run) {
  const std::size_t share = std::max<std::size_t>(1, kMergeRoom / runs.size() / recordWidth);
  const std::size_t n = std::min(share, run->left);
  run->block.resize(n * recordWidth);
  run->at = 0;
  if (n == 0) return true;
  if (std::fread(run->block.data(), 1, run->block.size(), run->file) != run->block.size()) return false;
  run->left -= n;
  return true;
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
    const std::vector<std::uint32_t> order = SortedInMemory();
    bool ok = true;
    for (std::size_t n = 0; n < order.size() && ok; ++n) ok = ids(&records[order[n] * recordWidth]);
    records.clear();
    records.shrink_to_fit();
    return ok ? 1 : 0;
  }
  if (!Spill()) return 0;
  records.clear();
  records.shrink_to_fit();
  // Each run read a block at a time; the smallest head of all goes next.
  const auto head = [&](std::size_t i) { return runs[i].block.data() + runs[i].at; };
  auto later = [&](std::size_t x, std::size_t y) { return Less(head(y), head(x)); };
  std::priority_queue<std::size_t, std::vector<std::size_t>, decltype(later)> queue(later);
  for (std::size_t i = 0; i < runs.size(); ++i) {
    Run &r = runs[i];
    r.left = r.count;
    if (std::fseek(r.file, 0, SEEK_SET) != 0 || !Refill(&r)) return Fail();
    if (!r.block.empty()) queue.push(i);
  }
  while (!queue.empty()) {
    const std::size_t i = queue.top();
    queue.pop();
    if (!ids(head(i))) {
      Discard();
      return 0;
    }
    Run &r = runs[i];
    r.at += recordWidth;
    if (r.at >= r.block.size() && !Refill(&r)) return Fail();
    if (r.at < r.block.size()) queue.push(i);
  }
  Discard();
  return 1;
}

}  // namespace cv
