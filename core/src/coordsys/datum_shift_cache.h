// The last hundred rows read from a datum shift table, kept by the table's code so that
// the corners neighbouring points share are not searched in the table again.
#pragma once

#include <cstdint>

namespace cv {

constexpr int kDatumShiftCacheSize = 100;

struct DatumShiftCacheEntry {
  std::uint16_t used;       // 0 free, 1 filled
  std::uint32_t key;        // the row's code
  std::uint32_t value[4];   // copied as given (two doubles: longitude, latitude shift)
};

struct DatumShiftCache {
  DatumShiftCacheEntry *entries;  // null until the shift table is open
  std::int32_t next;              // the entry the next insertion overwrites
};

// Makes the entries, all free; 0 when memory runs out (the cache then stays empty).
int OpenDatumShiftCache(DatumShiftCache *cache);
void CloseDatumShiftCache(DatumShiftCache *cache);
// 1 with the stored words copied out when a filled entry carries the key; 0 leaves
// the output untouched. Without entries nothing is found.
std::uint16_t FindDatumShiftCacheEntry(const DatumShiftCache *cache, std::uint32_t key, std::uint32_t value[4]);
// Overwrites the oldest insertion (first in, first out; a hit keeps the order). Nothing
// checks for the key already being there: the caller adds only after a miss.
void AddDatumShiftCacheEntry(DatumShiftCache *cache, std::uint32_t key, const std::uint32_t value[4]);

}  // namespace cv
