// Row-id lists: sorted, run-encoded sets of row ids in one block of 32-bit words.
//
// Every change is expressed as "replace these entry words by these", which keeps the
// canonical form without any special handling: an add merges every entry it overlaps or
// touches into one entry, a remove splits the one entry holding the id.
#include "tables/row_id_list.h"

#include <cstring>
#include <utility>
#include <vector>

namespace cv {

namespace {

std::uint32_t *Words(const RowIdList *list) {
  return list ? static_cast<std::uint32_t *>(*list) : nullptr;
}

bool IsSingle(std::uint32_t w) { return (w & kRowIdSingleBit) != 0; }

// Start and end of the entry at word index i (1-based); returns the words it takes.
int EntryAt(const std::uint32_t *w, std::uint32_t i, std::int64_t *start, std::int64_t *end) {
  if (IsSingle(w[i])) {
    *start = *end = w[i] & ~kRowIdSingleBit;
    return 1;
  }
  *start = w[i];
  *end = w[i + 1];
  return 2;
}

// Replaces `oldCount` words at word index `at` by `newCount` words. The block is grown
// before anything moves, so a failed growth leaves the list unchanged.
int ReplaceWords(RowIdList *list, std::uint32_t at, std::uint32_t oldCount,
                 const std::uint32_t *newWords, std::uint32_t newCount) {
  std::uint32_t *w = Words(list);
  std::uint32_t n = w[0];
  std::uint32_t total = n + 1;
  std::uint32_t tail = total - (at + oldCount);
  if (newCount > oldCount) {
    std::uint32_t bytes = (total + newCount - oldCount) * 4;
    if (!ReallocHandle(bytes, list, nullptr)) return 0;
    w = Words(list);
    std::memmove(w + at + newCount, w + at + oldCount, tail * 4);
    std::memcpy(w + at, newWords, newCount * 4);
  } else {
    std::memcpy(w + at, newWords, newCount * 4);
    std::memmove(w + at + newCount, w + at + oldCount, tail * 4);
    if (newCount < oldCount) {
      // A failed shrink keeps the larger block; the words stay correct.
      ReallocHandle((total - (oldCount - newCount)) * 4, list, nullptr);
      w = Words(list);
    }
  }
  w[0] = n + newCount - oldCount;
  return 1;
}

std::uint32_t EncodeEntry(std::int64_t lo, std::int64_t hi, std::uint32_t *out) {
  if (lo == hi) {
    out[0] = static_cast<std::uint32_t>(lo) | kRowIdSingleBit;
    return 1;
  }
  out[0] = static_cast<std::uint32_t>(lo);
  out[1] = static_cast<std::uint32_t>(hi);
  return 2;
}

}  // namespace

int RowIdListCreate(RowIdList *list) {
  if (!list) return 0;
  *list = nullptr;
  return falloc2(4, list, nullptr);  // zero-filled: N = 0
}

int RowIdListAddRange(RowIdList *list, std::int32_t first, std::int32_t last) {
  std::uint32_t *w = Words(list);
  if (!w || first < 0 || last < 0) return 0;
  std::int64_t lo = first < last ? first : last;
  std::int64_t hi = first < last ? last : first;
  std::uint32_t n = w[0];
  std::uint32_t entry[2];
  // Ids beyond the last one (and not next to it), as ids added in ascending order come,
  // go at the end without a walk over the list: the last word is the last id.
  if (n > 0 && static_cast<std::int64_t>(w[n] & ~kRowIdSingleBit) + 1 < lo)
    return ReplaceWords(list, n + 1, 0, entry, EncodeEntry(lo, hi, entry));
  // Entries wholly below lo - 1 are passed over; from there on, every entry that
  // overlaps or touches [lo, hi] is absorbed.
  std::uint32_t i = 1;
  std::int64_t s = 0, e = 0;
  while (i <= n) {
    int len = EntryAt(w, i, &s, &e);
    if (e + 1 >= lo) break;
    i += len;
  }
  std::uint32_t from = i;
  while (i <= n) {
    int len = EntryAt(w, i, &s, &e);
    if (s > hi + 1) break;
    if (s < lo) lo = s;
    if (e > hi) hi = e;
    i += len;
  }
  std::uint32_t count = EncodeEntry(lo, hi, entry);
  if (i - from == count && std::memcmp(w + from, entry, count * 4) == 0) return 1;
  return ReplaceWords(list, from, i - from, entry, count);
}

int RowIdListAddAscending(RowIdList *list, const std::int32_t *ids, std::size_t count) {
  std::uint32_t *w = Words(list);
  if (!w) return 0;
  // The runs of the ids.
  std::vector<std::pair<std::int64_t, std::int64_t>> runs;
  for (std::size_t k = 0; k < count; ++k) {
    const std::int64_t id = ids[k];
    if (id < 0 || (!runs.empty() && id <= runs.back().second)) continue;
    if (!runs.empty() && id == runs.back().second + 1) {
      runs.back().second = id;
      continue;
    }
    runs.emplace_back(id, id);
  }
  if (runs.empty()) return 1;
  // Onto an empty list, or past its last id, the runs go at its end at once; otherwise
  // they are merged in one by one.
  const std::uint32_t n = w[0];
  if (n > 0 && static_cast<std::int64_t>(w[n] & ~kRowIdSingleBit) + 1 >= runs.front().first) {
    for (const auto &r : runs)
      if (!RowIdListAddRange(list, static_cast<std::int32_t>(r.first), static_cast<std::int32_t>(r.second)))
        return 0;
    return 1;
  }
  std::vector<std::uint32_t> words;
  words.reserve(runs.size() * 2);
  for (const auto &r : runs) {
    std::uint32_t entry[2];
    const std::uint32_t len = EncodeEntry(r.first, r.second, entry);
    words.insert(words.end(), entry, entry + len);
  }
  return ReplaceWords(list, n + 1, 0, words.data(), static_cast<std::uint32_t>(words.size()));
}

int RowIdListAdd(RowIdList *list, std::int32_t id) { return RowIdListAddRange(list, id, id); }

int RowIdListRemove(RowIdList *list, std::int32_t id) {
  std::uint32_t *w = Words(list);
  if (!w) return 0;
  if (id < 0) return 1;
  std::uint32_t n = w[0];
  std::uint32_t i = 1;
  while (i <= n) {
    std::int64_t s, e;
    int len = EntryAt(w, i, &s, &e);
    if (id < s) return 1;
    if (id <= e) {
      std::uint32_t words[4];
      std::uint32_t count = 0;
      if (id > s) count += EncodeEntry(s, id - 1, words + count);
      if (id < e) count += EncodeEntry(id + 1, e, words + count);
      return ReplaceWords(list, i, static_cast<std::uint32_t>(len), words, count);
    }
    i += len;
  }
  return 1;
}

int RowIdListContains(const RowIdList *list, std::int32_t id) {
  const std::uint32_t *w = Words(list);
  if (!w || id < 0) return 0;
  std::uint32_t n = w[0];
  for (std::uint32_t i = 1; i <= n;) {
    std::int64_t s, e;
    i += EntryAt(w, i, &s, &e);
    if (id < s) return 0;
    if (id <= e) return 1;
  }
  return 0;
}

int RowIdListBounds(const RowIdList *list, std::int32_t *first, std::int32_t *last,
                    int *oneRun) {
  const std::uint32_t *w = Words(list);
  if (!w || w[0] == 0) return 0;
  std::uint32_t n = w[0];
  std::int64_t s, e;
  int len = EntryAt(w, 1, &s, &e);
  // The last word is the last id: a single, or the end of a range.
  std::int64_t e2 = w[n] & ~kRowIdSingleBit;
  if (first) *first = static_cast<std::int32_t>(s);
  if (last) *last = static_cast<std::int32_t>(e2);
  if (oneRun) *oneRun = (static_cast<std::uint32_t>(len) == n) ? 1 : 0;
  return 1;
}

std::int32_t RowIdListNext(const RowIdList *list, int restart, RowIdCursor *cursor) {
  const std::uint32_t *w = Words(list);
  if (!cursor) return -1;
  if (restart) {
    cursor->entry = 1;
    cursor->current = -1;
  }
  if (!w) return -1;
  std::uint32_t n = w[0];
  if (cursor->entry < 1 || static_cast<std::uint32_t>(cursor->entry) > n) return -1;
  std::uint32_t i = static_cast<std::uint32_t>(cursor->entry);
  if (IsSingle(w[i])) {
    cursor->entry += 1;
    cursor->current = -1;
    return static_cast<std::int32_t>(w[i] & ~kRowIdSingleBit);
  }
  if (i + 1 > n) return -1;  // a damaged block: a range start without its end
  std::int32_t id = cursor->current < 0 ? static_cast<std::int32_t>(w[i]) : cursor->current;
  if (static_cast<std::uint32_t>(id) >= w[i + 1]) {
    cursor->entry += 2;
    cursor->current = -1;
  } else {
    cursor->current = id + 1;
  }
  return id;
}

std::uint32_t RowIdListCount(const RowIdList *list) {
  const std::uint32_t *w = Words(list);
  if (!w) return 0;
  std::uint32_t n = w[0];
  std::uint32_t count = 0;
  for (std::uint32_t i = 1; i <= n;) {
    std::int64_t s, e;
    i += EntryAt(w, i, &s, &e);
    count += static_cast<std::uint32_t>(e - s + 1);
  }
  return count;
}

int RowIdListCountCapped(const RowIdList *list) {
  const std::uint32_t *w = Words(list);
  if (!w || w[0] == 0) return 0;
  if (w[0] == 1) return 1;  // one single; a range takes two words and holds two ids
  return 2;
}

}  // namespace cv
