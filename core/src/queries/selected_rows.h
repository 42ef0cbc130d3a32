// The row ids the selection holds, of one storage. Kept as a row-id list while that is
// small (few runs of ids, or few ids), and as a map of one bit an id when the ids are
// many and scattered: a Select whose result is half the rows of a large table, in no long
// runs, would take four to eight bytes an id as a list, and takes an eighth of a byte a
// row of the table as a map.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "tables/row_id_list.h"

namespace cv {

class SelectedRows {
 public:
  // Where an iteration is: the next id to look at.
  struct Cursor {
    std::uint64_t next = 0;
    RowIdCursor list{};
  };

  SelectedRows() = default;
  ~SelectedRows() { Free(); }
  SelectedRows(const SelectedRows &) = delete;
  SelectedRows &operator=(const SelectedRows &) = delete;

  // An empty set, held as a list; false when no block could be had (nothing is held then).
  bool Reset();
  void Free();
  void Swap(SelectedRows *other);
  // Whether a set is held at all (empty or not).
  bool Held() const { return list_ != nullptr || map_; }

  // The ids marked in `marks` (bit i of word i / 64 for id i), taken over when the map is
  // smaller than the list of the same ids would be, otherwise listed. The set is replaced;
  // false when memory ran out (the set is then empty).
  bool TakeMarks(std::vector<std::uint64_t> &&marks);
  // Ids in ascending order (repeats and negative ids passed over).
  bool AddAscending(const std::int32_t *ids, std::size_t count);
  bool AddRange(std::int32_t first, std::int32_t last);
  bool Add(std::int32_t id);
  bool Remove(std::int32_t id);
  bool Contains(std::int32_t id) const;
  std::uint32_t Count() const;
  // The next id ascending, -1 at the end; restart starts again from the lowest.
  std::int32_t Next(bool restart, Cursor *cursor) const;
  // The lowest id, 0 when empty.
  std::int32_t First() const;
  // A new row-id list of the same ids into *out (the caller frees it); false when no
  // memory (nothing is left in *out).
  bool CopyTo(RowIdList *out) const;

 private:
  RowIdList list_ = nullptr;
  bool map_ = false;
  std::vector<std::uint64_t> marks_;
  std::uint32_t count_ = 0;   // of the map's ids
};

}  // namespace cv
