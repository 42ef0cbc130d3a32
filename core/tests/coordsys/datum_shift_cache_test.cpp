// The datum shift cache: first in, first out over exactly a hundred entries, free
// entries never matched, nothing kept before the entries exist, values back bit for bit.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "coordsys/datum_shift_cache.h"

namespace {
namespace datum_shift_cache_test {

// One step of a script run against a fresh cache.
struct Step {
  // The first four kinds act on the cache and the last two check it. A kHit expects the words
  // ValueFor gives for the key; a kMiss expects a return of 0 and an output buffer left as it was.
  enum Kind { kOpen, kClose, kAdd, kAddRange, kHit, kMiss } kind;
  std::uint32_t key = 0;    // kAddRange: the first key
  std::uint32_t count = 0;  // kAddRange: how many keys, each key + i storing key + i
};

struct Script {
  const char *name;
  std::vector<Step> steps;
  // Compared with cache.next, which counts insertions modulo one hundred: 101 insertions leave 1,
  // and 250 leave 50.
  std::int32_t next;  // the entry the next insertion takes after the script
};

// Neighbouring keys get words that do not overlap, so a lookup that answers from the wrong entry
// fails the comparison: key 1 gives 11, 12, 13, 14 and key 2 gives 15 to 18.
void ValueFor(std::uint32_t key, std::uint32_t out[4]) {
  for (int i = 0; i < 4; ++i) out[i] = key * 4u + static_cast<std::uint32_t>(i) + 7u;
}

TEST(DatumShiftCache, InsertionOrderDecidesWhatGoes) {
  using S = Step;
  // In the 250-key script, key k lands in entry (k - 1) % 100. Keys 201 to 250 overwrite entries 0
  // to 49, so key 150 in entry 49 is gone, while key 151 in entry 50 is the oldest survivor.
  const Script scripts[] = {
      {"the key 0 is no free entry", {{S::kOpen}, {S::kMiss, 0}}, 0},
      {"lookups and insertions before the entries exist",
       {{S::kMiss, 5}, {S::kAdd, 5}, {S::kMiss, 5}, {S::kOpen}, {S::kMiss, 5}},
       0},
      {"a hundred fit", {{S::kOpen}, {S::kAddRange, 1, 100}, {S::kHit, 1}, {S::kHit, 50}, {S::kHit, 100}}, 0},
      {"the 101st takes the first one's entry",
       {{S::kOpen}, {S::kAddRange, 1, 101}, {S::kMiss, 1}, {S::kHit, 2}, {S::kHit, 101}},
       1},
      {"the next insertion after that goes to entry 1",
       {{S::kOpen}, {S::kAddRange, 1, 101}, {S::kAdd, 1}, {S::kHit, 1}, {S::kMiss, 2}, {S::kHit, 3}},
       2},
      {"a hit keeps the order",
       {{S::kOpen}, {S::kAddRange, 10, 100}, {S::kHit, 10}, {S::kHit, 10}, {S::kAdd, 500}, {S::kMiss, 10},
        {S::kHit, 11}},
       1},
      {"twice round the ring", {{S::kOpen}, {S::kAddRange, 1, 250}, {S::kMiss, 150}, {S::kHit, 151}, {S::kHit, 250}},
       50},
      {"closing forgets everything",
       {{S::kOpen}, {S::kAddRange, 1, 3}, {S::kClose}, {S::kMiss, 2}, {S::kAdd, 2}, {S::kMiss, 2}, {S::kOpen},
        {S::kMiss, 2}},
       0},
  };
  for (const Script &script : scripts) {
    // Value-initialised to zeros, because one script searches and inserts before its kOpen step.
    cv::DatumShiftCache cache{};
    for (const Step &step : script.steps) {
      std::uint32_t value[4];
      switch (step.kind) {
        // A failed ASSERT returns from the whole test, so no later script runs; the EXPECT checks
        // below let the run go on.
        case S::kOpen: ASSERT_EQ(cv::OpenDatumShiftCache(&cache), 1) << script.name; break;
        case S::kClose: cv::CloseDatumShiftCache(&cache); break;
        case S::kAdd:
          ValueFor(step.key, value);
          cv::AddDatumShiftCacheEntry(&cache, step.key, value);
          break;
        case S::kAddRange:
          for (std::uint32_t i = 0; i < step.count; ++i) {
            ValueFor(step.key + i, value);
            cv::AddDatumShiftCacheEntry(&cache, step.key + i, value);
          }
          break;
        case S::kHit: {
          std::uint32_t want[4];
          ValueFor(step.key, want);
          EXPECT_EQ(cv::FindDatumShiftCacheEntry(&cache, step.key, value), 1) << script.name << " key " << step.key;
          EXPECT_EQ(std::memcmp(value, want, sizeof want), 0) << script.name << " key " << step.key;
          break;
        }
        case S::kMiss: {
          // The buffer is filled with a known pattern before the lookup, so even one word written
          // on a miss shows up.
          const std::uint32_t untouched[4] = {0xDEADBEEF, 1, 2, 3};
          std::memcpy(value, untouched, sizeof value);
          EXPECT_EQ(cv::FindDatumShiftCacheEntry(&cache, step.key, value), 0) << script.name << " key " << step.key;
          EXPECT_EQ(std::memcmp(value, untouched, sizeof value), 0) << script.name << " output written on a miss";
          break;
        }
      }
    }
    // Every script leaves the cache open, so the close after this check pairs with its last kOpen.
    EXPECT_EQ(cache.next, script.next) << script.name;
    cv::CloseDatumShiftCache(&cache);
  }
}

// The same key added twice stands twice; the lower entry answers until it is overwritten.
TEST(DatumShiftCache, TheFirstEntryOfAKeyAnswers) {
  cv::DatumShiftCache cache{};
  ASSERT_EQ(cv::OpenDatumShiftCache(&cache), 1);
  std::uint32_t a[4] = {1, 1, 1, 1}, b[4] = {2, 2, 2, 2}, out[4];
  cv::AddDatumShiftCacheEntry(&cache, 77, a);
  cv::AddDatumShiftCacheEntry(&cache, 77, b);
  ASSERT_EQ(cv::FindDatumShiftCacheEntry(&cache, 77, out), 1);
  EXPECT_EQ(out[0], 1u);
  // The two entries for 77 fill 0 and 1, keys 1000 to 1097 fill 2 to 99, and key 1098 wraps onto
  // entry 0. One more insertion would overwrite entry 1 too, and the second lookup would miss.
  for (std::uint32_t k = 1000; k < 1099; ++k) cv::AddDatumShiftCacheEntry(&cache, k, a);  // entry 0 replaced
  ASSERT_EQ(cv::FindDatumShiftCacheEntry(&cache, 77, out), 1);
  EXPECT_EQ(out[0], 2u);
  cv::CloseDatumShiftCache(&cache);
}

// Two doubles through the four words: signed zero, a NaN payload, a subnormal, the extremes.
TEST(DatumShiftCache, ShiftsComeBackBitForBit) {
  cv::DatumShiftCache cache{};
  ASSERT_EQ(cv::OpenDatumShiftCache(&cache), 1);
  std::uint64_t nanBits = 0x7FF8000000012345ull;
  double nan;
  // Copied as bytes so that the payload reaches the double unchanged.
  std::memcpy(&nan, &nanBits, sizeof nan);
  const double pairs[][2] = {{-0.0, 0.0},
                             {nan, -1.25},
                             {std::numeric_limits<double>::denorm_min(), -std::numeric_limits<double>::max()},
                             {-2.3456789012345678, 0.1 + 0.2}};
  std::uint32_t key = 40000000;
  for (const auto &pair : pairs) {
    std::uint32_t words[4];
    std::memcpy(words, pair, sizeof words);
    cv::AddDatumShiftCacheEntry(&cache, key++, words);
  }
  // Back to the first key: both loops count up in step with the pairs, so key 40000000 + i belongs
  // to pair i.
  key = 40000000;
  for (const auto &pair : pairs) {
    std::uint32_t words[4];
    ASSERT_EQ(cv::FindDatumShiftCacheEntry(&cache, key++, words), 1);
    // Bytes are compared because == would reject the NaN even when it is intact, and would accept
    // 0.0 in place of -0.0.
    EXPECT_EQ(std::memcmp(words, pair, sizeof words), 0) << pair[1];
  }
  cv::CloseDatumShiftCache(&cache);
}

}  // namespace datum_shift_cache_test
}  // namespace
