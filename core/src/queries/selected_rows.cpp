// The selection's row ids, as a row-id list or a map of one bit an id, whichever is
// smaller when a result's many ids are put in; rows then added or taken away one at a
// time keep the form the set has.
#include "queries/selected_rows.h"

#include <cstring>
#include <new>
#include <utility>

#include "foundation/memory_handle.h"

namespace cv {

namespace {

constexpr std::size_t kWordBits = 64;
constexpr std::uint64_t kHighestId = 0x7fffffff;

}  // namespace

bool SelectedRows::Reset() {
  Free();
  if (!RowIdListCreate(&list_)) {
    list_ = nullptr;
    return false;
  }
  return true;
}

void SelectedRows::Free() {
  if (list_) ffree2(&list_);
  list_ = nullptr;
  map_ = false;
  std::vector<std::uint64_t>().swap(marks_);
  count_ = 0;
}

void SelectedRows::Swap(SelectedRows *other) {
  std::swap(list_, other->list_);
  std::swap(map_, other->map_);
  marks_.swap(other->marks_);
  std::swap(count_, other->count_);
}

bool SelectedRows::TakeMarks(std::vector<std::uint64_t> &&marks) {
  Free();
  // The list's words: its count, then one for each lone id and two for each longer run. A
  // run starts at a marked id whose lower neighbour is not marked, and is a lone id when
  // its upper neighbour is not marked either.
  std::uint64_t ids = 0;
  std::uint64_t runs = 0;
  std::uint64_t lone = 0;
  for (std::size_t i = 0; i < marks.size(); ++i) {
    const std::uint64_t w = marks[i];
    const std::uint64_t below = (w << 1) | (i > 0 ? marks[i - 1] >> 63 : 0);
    const std::uint64_t above = (w >> 1) | (i + 1 < marks.size() ? (marks[i + 1] & 1u) << 63 : 0);
    const std::uint64_t starts = w & ~below;
    ids += static_cast<std::uint64_t>(__builtin_popcountll(w));
    runs += static_cast<std::uint64_t>(__builtin_popcountll(starts));
    lone += static_cast<std::uint64_t>(__builtin_popcountll(starts & ~above));
  }
  const std::uint64_t words = 1 + lone + 2 * (runs - lone);
  if (marks.size() * sizeof(std::uint64_t) < words * 4 && ids <= kHighestId) {
    marks_ = std::move(marks);
    map_ = true;
    count_ = static_cast<std::uint32_t>(ids);
    return true;
  }
  // As a list, made in one block of the size just counted.
  if (words > 0x3fffffffu || !falloc2(static_cast<std::uint32_t>(words * 4), &list_, nullptr)) {
    list_ = nullptr;
    return false;
  }
  auto *out = static_cast<std::uint32_t *>(list_);
  std::uint32_t at = 1;
  const std::uint64_t end = marks.size() * kWordBits;
  const auto marked = [&](std::uint64_t id) { return ((marks[id / kWordBits] >> (id % kWordBits)) & 1u) != 0; };
  std::uint64_t id = 0;
  while (id < end) {
    const std::uint64_t w = marks[id / kWordBits] >> (id % kWordBits);
    if (w == 0) {
      id = (id / kWordBits + 1) * kWordBits;
      continue;
    }
    id += static_cast<std::uint64_t>(__builtin_ctzll(w));
    std::uint64_t last = id;
    while (last + 1 < end && marked(last + 1)) ++last;
    if (last == id) {
      out[at++] = static_cast<std::uint32_t>(id) | kRowIdSingleBit;
    } else {
      out[at++] = static_cast<std::uint32_t>(id);
      out[at++] = static_cast<std::uint32_t>(last);
    }
    id = last + 1;
  }
  out[0] = at - 1;
  return true;
}

bool SelectedRows::AddAscending(const std::int32_t *ids, std::size_t count) {
  if (!map_) return list_ && RowIdListAddAscending(&list_, ids, count) != 0;
  for (std::size_t i = 0; i < count; ++i)
    if (ids[i] >= 0 && !Add(ids[i])) return false;
  return true;
}

bool SelectedRows::AddRange(std::int32_t first, std::int32_t last) {
  if (!map_) return list_ && RowIdListAddRange(&list_, first, last) != 0;
  if (first > last) std::swap(first, last);
  if (first < 0) return false;
  for (std::int64_t id = first; id <= last; ++id)
    if (!Add(static_cast<std::int32_t>(id))) return false;
  return true;
}

bool SelectedRows::Add(std::int32_t id) {
  if (!map_) return list_ && RowIdListAdd(&list_, id) != 0;
  if (id < 0) return false;
  const std::size_t word = static_cast<std::size_t>(id) / kWordBits;
  if (word >= marks_.size()) {
    // A row beyond those the map was made for (one added to the table since).
    try {
      marks_.resize(word + 1, 0);
    } catch (const std::bad_alloc &) {
      return false;
    }
  }
  const std::uint64_t bit = std::uint64_t{1} << (static_cast<std::size_t>(id) % kWordBits);
  if (!(marks_[word] & bit)) {
    marks_[word] |= bit;
    ++count_;
  }
  return true;
}

bool SelectedRows::Remove(std::int32_t id) {
  if (!map_) return list_ && RowIdListRemove(&list_, id) != 0;
  if (!Contains(id)) return true;
  marks_[static_cast<std::size_t>(id) / kWordBits] &= ~(std::uint64_t{1} << (static_cast<std::size_t>(id) % kWordBits));
  --count_;
  return true;
}

bool SelectedRows::Contains(std::int32_t id) const {
  if (!map_) return list_ && RowIdListContains(&list_, id) != 0;
  if (id < 0) return false;
  const std::size_t word = static_cast<std::size_t>(id) / kWordBits;
  return word < marks_.size() && ((marks_[word] >> (static_cast<std::size_t>(id) % kWordBits)) & 1u);
}

std::uint32_t SelectedRows::Count() const {
  if (!map_) return RowIdListCount(&list_);
  return count_;
}

std::int32_t SelectedRows::Next(bool restart, Cursor *cursor) const {
  if (!map_) return list_ ? RowIdListNext(&list_, restart ? 1 : 0, &cursor->list) : -1;
  if (restart) cursor->next = 0;
  const std::uint64_t end = marks_.size() * kWordBits;
  std::uint64_t id = cursor->next;
  while (id < end) {
    const std::uint64_t w = marks_[id / kWordBits] >> (id % kWordBits);
    if (w) {
      id += static_cast<std::uint64_t>(__builtin_ctzll(w));
      cursor->next = id + 1;
      return static_cast<std::int32_t>(id);
    }
    id = (id / kWordBits + 1) * kWordBits;
  }
  cursor->next = end;
  return -1;
}

std::int32_t SelectedRows::First() const {
  Cursor cursor;
  const std::int32_t id = Next(true, &cursor);
  return id < 0 ? 0 : id;
}

bool SelectedRows::CopyTo(RowIdList *out) const {
  *out = nullptr;
  if (!RowIdListCreate(out)) {
    *out = nullptr;
    return false;
  }
  if (!map_) {
    if (!list_) return true;
    // The same words in a block of their own.
    const auto *words = static_cast<const std::uint32_t *>(list_);
    const std::uint32_t bytes = (words[0] + 1) * 4;
    if (!ReallocHandle(bytes, out, nullptr)) {
      ffree2(out);
      *out = nullptr;
      return false;
    }
    std::memcpy(*out, words, bytes);
    return true;
  }
  constexpr std::size_t kBlock = 16384;
  std::vector<std::int32_t> ids;
  try {
    ids.reserve(kBlock);
  } catch (const std::bad_alloc &) {
    ffree2(out);
    *out = nullptr;
    return false;
  }
  Cursor cursor;
  for (std::int32_t id = Next(true, &cursor);; id = Next(false, &cursor)) {
    if (id >= 0) ids.push_back(id);
    if (ids.size() == kBlock || (id < 0 && !ids.empty())) {
      if (!RowIdListAddAscending(out, ids.data(), ids.size())) {
        ffree2(out);
        *out = nullptr;
        return false;
      }
      ids.clear();
    }
    if (id < 0) break;
  }
  return true;
}

}  // namespace cv
