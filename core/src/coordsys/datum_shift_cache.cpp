// The datum shift cache (datum_shift_cache.h): a fixed ring of entries scanned in full.
#include "coordsys/datum_shift_cache.h"

#include <cstring>

#include "foundation/memory_handle.h"

namespace cv {

// Keeps rows under a 32-bit key in a ring that needs opening before it stores anything. Reopening
// an open cache keeps its rows and just rewinds the insertion index; closing frees them and may be
// repeated.
int OpenDatumShiftCache(DatumShiftCache *cache) {
  cache->next = 0;
  if (cache->entries) return 1;
  if (!falloc2(sizeof(DatumShiftCacheEntry) * kDatumShiftCacheSize, &cache->entries, nullptr)) {
    cache->entries = nullptr;
    return 0;
  }
  std::memset(cache->entries, 0, sizeof(DatumShiftCacheEntry) * kDatumShiftCacheSize);
  return 1;
}

void CloseDatumShiftCache(DatumShiftCache *cache) {
  if (cache->entries) ffree2(&cache->entries);
  cache->entries = nullptr;
  cache->next = 0;
}

std::uint16_t FindDatumShiftCacheEntry(const DatumShiftCache *cache, std::uint32_t key, std::uint32_t value[4]) {
  if (!cache->entries) return 0;
  for (int i = 0; i < kDatumShiftCacheSize; ++i) {
    const DatumShiftCacheEntry &e = cache->entries[i];
    // The used flag is tested first because a zeroed entry would otherwise match key 0.
    if (e.used && e.key == key) {
      std::memcpy(value, e.value, sizeof e.value);
      return 1;
    }
  }
  return 0;
}

void AddDatumShiftCacheEntry(DatumShiftCache *cache, std::uint32_t key, const std::uint32_t value[4]) {
  if (!cache->entries) return;
  DatumShiftCacheEntry &e = cache->entries[cache->next];
  e.used = 1;
  e.key = key;
  std::memcpy(e.value, value, sizeof e.value);
  // After slot 99 the index returns to 0, so the next insertion replaces the oldest row.
  cache->next = (cache->next + 1) % kDatumShiftCacheSize;
}

}  // namespace cv
