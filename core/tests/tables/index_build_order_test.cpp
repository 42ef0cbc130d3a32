// Create Index builds a column's index from its sorted keys: whatever the number of rows
// (a few hundred are sorted by comparison, thousands by their key digits), the leaves hold
// every row in the order of its value, and rows of equal value in the order inserting them
// one at a time leaves them (every later row before the first, which stays last). Texts
// longer than eight bytes share their first eight here, so their remaining bytes decide.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "tables/column_key.h"
#include "tables/index_file.h"
#include "tables/open_tables.h"
#include "tables/table_record.h"
#include "open_table_support.h"
#include "test_support.h"

namespace {
namespace index_build_order_test {

struct Row {
  std::string text;
  double number;
  int whole;
};

// Row r (from 1) of a table of n: few distinct values in each column, so that equal keys
// come in long runs scattered over the rows.
Row RowOf(int r) {
  static const char *const kTails[] = {"zz", "a", "mm", "ab", "b", "zy", "aa", "q"};
  static const double kNumbers[] = {3.0, -2.5, 0.0, 1e6, 0.125, -1e-3, 42.0};
  const unsigned h = static_cast<unsigned>(r) * 2654435761u;
  Row row;
  // One text in nine is shorter than eight bytes; the rest share "abcdefgh".
  row.text = (h >> 7) % 9 == 0 ? std::string("abcd") + kTails[(h >> 3) % 8]
                               : std::string("abcdefgh") + kTails[(h >> 11) % 8] + kTails[(h >> 17) % 8];
  if (row.text.size() > 12) row.text.resize(12);
  row.number = kNumbers[(h >> 13) % 7];
  row.whole = static_cast<int>((h >> 5) % 61) - 30;
  return row;
}

// The rows (1..n) in the index's order for the values `less` orders.
template <typename Less>
std::vector<std::uint32_t> ExpectedOrder(int n, Less less) {
  std::vector<std::uint32_t> rows;
  for (int r = 1; r <= n; ++r) rows.push_back(static_cast<std::uint32_t>(r));
  std::stable_sort(rows.begin(), rows.end(), less);
  std::vector<std::uint32_t> out;
  for (std::size_t i = 0; i < rows.size();) {
    std::size_t j = i + 1;
    while (j < rows.size() && !less(rows[i], rows[j])) ++j;
    for (std::size_t k = i + 1; k < j; ++k) out.push_back(rows[k]);
    out.push_back(rows[i]);
    i = j;
  }
  return out;
}

// The rows of the column's index, walked along its leaves.
std::vector<std::uint32_t> IndexOrder(cv::TableRecord *t, int column) {
  std::vector<std::uint32_t> rows;
  cv::TableStorage *s = t->members[0];
  cv::IndexFile *file = s->indexFile;
  if (!file || !s->fields[column].index) return rows;
  const int slot = s->fields[column].index->slot;
  if (!cv::BeginIndexFileUse(file, 1)) return rows;
  std::uint32_t entries = 0;
  EXPECT_TRUE(cv::CheckIndexTree(file, slot, &entries));
  if (cv::SeekIndexStart(file, slot)) {
    std::uint8_t key[256];
    std::uint32_t row = 0;
    while (cv::StepIndex(file, slot, +1, key, &row)) rows.push_back(row);
  }
  cv::EndIndexFileUse(file);
  EXPECT_EQ(entries, rows.size());
  return rows;
}

class IndexBuildOrder : public ::testing::Test {
 protected:
  void SetUp() override { cvtest::CloseEverything(); }
  void TearDown() override { cvtest::CloseEverything(); }
};

TEST_F(IndexBuildOrder, LeavesHoldTheRowsByValueAndEqualValuesAsInsertsLeaveThem) {
  // Below and above the number of keys from which they are sorted by their digits.
  for (int n : {300, 9000}) {
    SCOPED_TRACE("rows: " + std::to_string(n));
    cvtest::CloseEverything();
    const std::string folder = cvtest::FreshFolder("index_build_order_" + std::to_string(n));
    {
      std::ofstream csv(folder + "/rows.csv");
      csv << "t,f,i\n";
      for (int r = 1; r <= n; ++r) {
        const Row row = RowOf(r);
        csv << row.text << ',' << row.number << ',' << row.whole << '\n';
      }
    }
    ASSERT_EQ(cvtest::RunText("Register Table \"" + folder + "/rows.csv\" Type ASCII Delimiter \",\" Titles"), 1)
        << cvtest::FirstErrorText();
    ASSERT_EQ(cvtest::RunText("Open Table \"" + folder + "/rows.TAB\" As src"), 1) << cvtest::FirstErrorText();
    ASSERT_EQ(cvtest::RunText("Create Table keys (t Char (12), f Float, i Integer) File \"" + folder + "/keys\""), 1)
        << cvtest::FirstErrorText();
    ASSERT_EQ(cvtest::RunText("Insert Into keys (t, f, i) Select t, f, i From src"), 1)
        << cvtest::FirstErrorText();
    ASSERT_EQ(cvtest::RunText("Commit Table keys"), 1) << cvtest::FirstErrorText();
    for (const char *column : {"t", "f", "i"})
      ASSERT_EQ(cvtest::RunText(std::string("Create Index On keys (") + column + ")"), 1) << cvtest::FirstErrorText();
    cv::TableRecord *t = cv::FindTable("keys");
    ASSERT_NE(t, nullptr);
    std::vector<Row> rows(static_cast<std::size_t>(n) + 1);
    for (int r = 1; r <= n; ++r) rows[static_cast<std::size_t>(r)] = RowOf(r);
    EXPECT_EQ(IndexOrder(t, 0), ExpectedOrder(n, [&](std::uint32_t a, std::uint32_t b) { return rows[a].text < rows[b].text; }));
    EXPECT_EQ(IndexOrder(t, 1), ExpectedOrder(n, [&](std::uint32_t a, std::uint32_t b) { return rows[a].number < rows[b].number; }));
    EXPECT_EQ(IndexOrder(t, 2), ExpectedOrder(n, [&](std::uint32_t a, std::uint32_t b) { return rows[a].whole < rows[b].whole; }));
  }
}

// An index built again after another was dropped takes the dropped one's blocks first and
// then grows the file: its leaves lie in runs that are not one stretch of the file, and
// each run is written as a whole. The tree must hold the same rows in the same order.
TEST_F(IndexBuildOrder, AnIndexBuiltIntoFreedBlocksHoldsTheSameRows) {
  const int n = 9000;
  const std::string folder = cvtest::FreshFolder("index_build_order_freed");
  {
    std::ofstream csv(folder + "/rows.csv");
    csv << "t,f,i\n";
    for (int r = 1; r <= n; ++r) {
      const Row row = RowOf(r);
      csv << row.text << ',' << row.number << ',' << row.whole << '\n';
    }
  }
  ASSERT_EQ(cvtest::RunText("Register Table \"" + folder + "/rows.csv\" Type ASCII Delimiter \",\" Titles"), 1)
      << cvtest::FirstErrorText();
  ASSERT_EQ(cvtest::RunText("Open Table \"" + folder + "/rows.TAB\" As src"), 1) << cvtest::FirstErrorText();
  ASSERT_EQ(cvtest::RunText("Create Table keys (t Char (12), f Float, i Integer) File \"" + folder + "/keys\""), 1)
      << cvtest::FirstErrorText();
  ASSERT_EQ(cvtest::RunText("Insert Into keys (t, f, i) Select t, f, i From src"), 1) << cvtest::FirstErrorText();
  ASSERT_EQ(cvtest::RunText("Commit Table keys"), 1) << cvtest::FirstErrorText();
  std::vector<Row> rows(static_cast<std::size_t>(n) + 1);
  for (int r = 1; r <= n; ++r) rows[static_cast<std::size_t>(r)] = RowOf(r);
  const auto byWhole = [&](std::uint32_t a, std::uint32_t b) { return rows[a].whole < rows[b].whole; };
  const auto byText = [&](std::uint32_t a, std::uint32_t b) { return rows[a].text < rows[b].text; };
  // The Integer index's few leaves are freed; the Text index built next needs more.
  for (const char *statement : {"Create Index On keys (i)", "Create Index On keys (f)", "Drop Index keys (i)",
                                "Create Index On keys (t)", "Create Index On keys (i)"})
    ASSERT_EQ(cvtest::RunText(statement), 1) << statement << ": " << cvtest::FirstErrorText();
  cv::TableRecord *t = cv::FindTable("keys");
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(IndexOrder(t, 0), ExpectedOrder(n, byText));
  EXPECT_EQ(IndexOrder(t, 2), ExpectedOrder(n, byWhole));
  // And as the file holds them when the table is opened again.
  ASSERT_EQ(cvtest::RunText("Close Table keys"), 1) << cvtest::FirstErrorText();
  ASSERT_EQ(cvtest::RunText("Open Table \"" + folder + "/keys.TAB\""), 1) << cvtest::FirstErrorText();
  t = cv::FindTable("keys");
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(IndexOrder(t, 0), ExpectedOrder(n, byText));
  EXPECT_EQ(IndexOrder(t, 2), ExpectedOrder(n, byWhole));
}

}  // namespace index_build_order_test
}  // namespace
