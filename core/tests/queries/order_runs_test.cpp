// The ordering of result rows: records kept in memory up to the budget (no working file
// for a result that fits), and runs written to the working file and merged (in more than
// one pass when they are many) when it does not, the rows coming out in key order with
// ties in their arrival order either way.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <random>
#include <vector>

#include "foundation/paths.h"
#include "queries/queries.h"
#include "queries/query_internal.h"

namespace {
namespace order_runs_test {

std::size_t TempFiles() {
  std::size_t n = 0;
  for (const auto &e : std::filesystem::directory_iterator(cv::GetTempFolder())) {
    (void)e;
    ++n;
  }
  return n;
}

// Orders count records of 12-byte keys (few distinct ones, so that ties are many) and
// checks the row map: keys ascending, ties by row id (the rows arrive in id order).
void OrderAndCheck(std::size_t count, std::size_t *runs) {
  std::mt19937 random(7);
  std::vector<std::uint32_t> keys(count + 1);
  const std::size_t files = TempFiles();
  cv::OrderSorter sorter;
  sorter.Begin(12, 1);
  std::size_t peak = 0;
  for (std::size_t i = 1; i <= count; ++i) {
    std::uint8_t key[12] = {};
    keys[i] = static_cast<std::uint32_t>(random() % 5000);
    key[0] = static_cast<std::uint8_t>(keys[i] >> 8);
    key[1] = static_cast<std::uint8_t>(keys[i]);
    const std::int32_t id = static_cast<std::int32_t>(i);
    ASSERT_EQ(sorter.Add(key, &id), 1);
    peak = std::max(peak, sorter.RunCount());
  }
  *runs = peak;
  // The runs' working file is open, but has no name in the temporary folder.
  EXPECT_EQ(sorter.HasWorkFile(), peak > 0);
  EXPECT_EQ(TempFiles(), files);
  cv::RowMapStore rows;
  ASSERT_EQ(sorter.Finish(&rows), 1);
  EXPECT_FALSE(sorter.HasWorkFile());
  ASSERT_EQ(rows.size(), count);
  for (std::size_t n = 1; n < count; ++n) {
    const std::int32_t a = rows.At(n - 1), b = rows.At(n);
    ASSERT_TRUE(keys[a] < keys[b] || (keys[a] == keys[b] && a < b)) << n;
  }
}

TEST(OrderRuns, AResultWithinTheBudgetIsOrderedInMemory) {
  cv::SetQueryOrderBudget(0);
  const std::size_t before = TempFiles();
  std::size_t runs = 0;
  // 150,000 records of 20 bytes: with what sorting them takes, within the default run's
  // room; no run is written.
  OrderAndCheck(150000, &runs);
  EXPECT_EQ(runs, 0u);
  EXPECT_EQ(TempFiles(), before);
}

TEST(OrderRuns, AMillionRecordsGoThroughTheWorkingFile) {
  // Twenty megabytes of records are not held in memory at once: they are written in runs.
  cv::SetQueryOrderBudget(0);
  std::size_t runs = 0;
  OrderAndCheck(1000000, &runs);
  EXPECT_GT(runs, 1u);
}

TEST(OrderRuns, RunsBeyondTheBudgetAreMergedInKeyOrder) {
  const std::size_t before = TempFiles();
  // Three records a run at 200 bytes: 20,000 records need two merge passes before the last.
  struct Case {
    std::size_t budget, count;
  } cases[] = {{200, 3000}, {200, 20000}, {64 << 10, 200000}, {1 << 20, 300000}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.budget);
    cv::SetQueryOrderBudget(c.budget);
    std::size_t runs = 0;
    OrderAndCheck(c.count, &runs);
    EXPECT_GT(runs, 1u);
  }
  cv::SetQueryOrderBudget(0);
  EXPECT_EQ(TempFiles(), before);
}

}  // namespace order_runs_test
}  // namespace
