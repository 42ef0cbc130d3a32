// An index build's keys sorted in runs: the order the tree takes whatever the runs, index
// files byte for byte those of a build held in memory, and no working file left behind.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/error_stack.h"
#include "tables/indexes/index_key_runs.h"
#include "open_table_support.h"
#include "tables/open_tables.h"
#include "tables/indexes/table_indexes.h"
#include "test_support.h"

namespace {
namespace index_key_runs_test {

namespace fs = std::filesystem;

using Entry = std::vector<std::uint8_t>;

// The entries in the tree's order, made the plain way: stably by key, then each key's
// first row moved behind its others.
std::vector<Entry> TreeOrder(std::vector<Entry> entries, int width) {
  std::stable_sort(entries.begin(), entries.end(), [&](const Entry &a, const Entry &b) {
    return std::lexicographical_compare(a.begin(), a.begin() + width, b.begin(), b.begin() + width);
  });
  for (std::size_t i = 0; i < entries.size();) {
    std::size_t j = i + 1;
    while (j < entries.size() && std::equal(entries[i].begin(), entries[i].begin() + width, entries[j].begin())) ++j;
    std::rotate(entries.begin() + static_cast<std::ptrdiff_t>(i), entries.begin() + static_cast<std::ptrdiff_t>(i) + 1,
                entries.begin() + static_cast<std::ptrdiff_t>(j));
    i = j;
  }
  return entries;
}

bool HasSortFile(const std::string &folder) {
  for (const auto &e : fs::directory_iterator(folder))
    if (e.path().filename().string().find("-sort-") != std::string::npos) return true;
  return false;
}

TEST(IndexKeyRuns, KeysComeBackInTheTreesOrderWhateverTheRuns) {
  struct Case {
    int width;
    std::uint32_t count, distinct;
    std::size_t runEntries;  // 0: all in one run
  } cases[] = {
      {4, 0, 1, 0},        {4, 1, 1, 1},          {8, 1000, 10, 0},    // in memory
      {8, 1000, 10, 37},   {4, 5000, 3, 64},      {12, 3000, 3000, 100},  // a few runs, one merge
      {8, 20000, 50, 100}, {16, 9000, 7, 50},     {8, 700, 100000, 1},   // more runs than one merge takes
  };
  const std::string folder = cvtest::FreshFolder("key_runs");
  for (const Case &c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + " " + std::to_string(c.count) + " " + std::to_string(c.runEntries));
    const std::size_t es = static_cast<std::size_t>(c.width) + 4;
    cv::IndexKeyRuns runs(c.width, c.runEntries ? c.runEntries * (es + 16) : cv::IndexKeyRuns::kRunBytes);
    runs.SetWorkBeside(folder + "/t.IND");
    std::mt19937 rng(c.count + c.width);
    std::vector<Entry> added;
    for (std::uint32_t row = 1; row <= c.count; ++row) {
      Entry e(es, 0);
      // Keys alike in their first eight bytes when wider, so the rest decides.
      const std::uint32_t k = rng() % c.distinct;
      for (int i = 0; i < 4; ++i) e[static_cast<std::size_t>(c.width - 1 - i)] = static_cast<std::uint8_t>(k >> (8 * i));
      for (int i = 0; i < 4; ++i) e[static_cast<std::size_t>(c.width + i)] = static_cast<std::uint8_t>(row >> (8 * i));
      ASSERT_TRUE(runs.Add(e.data(), row));
      added.push_back(e);
    }
    ASSERT_TRUE(runs.Finish()) << cvtest::FirstErrorText();
    EXPECT_EQ(runs.InMemory(), c.runEntries == 0 || c.count <= c.runEntries);
    EXPECT_FALSE(HasSortFile(folder));  // open, it has no name
    ASSERT_EQ(runs.Count(), c.count);
    const std::vector<Entry> want = TreeOrder(added, c.width);
    // Taken in pieces of changing sizes, as leaves take them.
    std::vector<Entry> got;
    for (std::uint32_t n = 1; got.size() < c.count; n = n % 7 + 1) {
      const std::uint32_t take = std::min<std::uint32_t>(n, c.count - static_cast<std::uint32_t>(got.size()));
      std::vector<std::uint8_t> piece(take * es);
      ASSERT_EQ(runs.Next(piece.data(), take, false), 1);
      for (std::uint32_t i = 0; i < take; ++i) got.emplace_back(piece.begin() + i * es, piece.begin() + (i + 1) * es);
    }
    EXPECT_TRUE(got == want);
    // A unique index is told of a key met twice; again from the start, every key once.
    ASSERT_TRUE(runs.Rewind());
    bool twice = false;
    std::vector<std::uint8_t> one(es);
    for (std::uint32_t i = 0; i < c.count && !twice; ++i) {
      const int r = runs.Next(one.data(), 1, true);
      ASSERT_NE(r, 0);
      twice = r == -1;
    }
    bool repeated = false;
    for (std::size_t i = 1; i < want.size(); ++i)
      repeated = repeated || std::equal(want[i].begin(), want[i].begin() + c.width, want[i - 1].begin());
    EXPECT_EQ(twice, repeated);
  }
  EXPECT_FALSE(HasSortFile(folder));
}

class IndexKeyRunFiles : public ::testing::Test {
 protected:
  void SetUp() override { cvtest::CloseEverything(); }
  void TearDown() override {
    cv::SetIndexKeyRunBytes(0);
    cvtest::CloseEverything();
  }
};

// The counties' indexes (unique and repeated Integers, Floats, long text keys) built with
// their keys in one run and through runs in a working file, merged in more than one pass:
// the same index file byte for byte, and nothing else left in the folder.
TEST_F(IndexKeyRunFiles, AnIndexBuiltThroughRunsIsTheFileBuiltInMemory) {
  const char *columns[] = {"fips", "state_fips", "area_sqdeg", "name"};
  std::string files[2];
  for (int spilled = 0; spilled < 2; ++spilled) {
    SCOPED_TRACE(spilled);
    cvtest::CloseEverything();
    const std::string folder = cvtest::FreshFolder(spilled ? "key_runs_spilled" : "key_runs_memory");
    const std::string tab = cvtest::CopyFixtureTable("us/counties", folder);
    // 3,230 rows in runs of 20 keys: 162 runs, more than one merge takes.
    cv::SetIndexKeyRunBytes(spilled ? 20 * (8 + 4 + 16) : 0);
    ASSERT_EQ(cvtest::RunText("Open Table \"" + tab + "\" As counties"), 1) << cvtest::FirstErrorText();
    // A unique index of a repeated column is refused, and leaves no file.
    cv::TableRecord *t = cv::FindTable("counties");
    ASSERT_NE(t, nullptr);
    EXPECT_FALSE(cv::EnsureColumnIndex(t->members[0], 2, 1, nullptr, nullptr));
    cv::ClearErrors();
    EXPECT_FALSE(fs::exists(folder + "/counties.IND"));
    for (const char *c : columns)
      ASSERT_EQ(cvtest::RunText(std::string("Create Index On counties(") + c + ")"), 1) << c << cvtest::FirstErrorText();
    ASSERT_EQ(cvtest::RunText("Close All"), 1);
    files[spilled] = cvtest::ReadWhole(folder + "/counties.IND");
    EXPECT_FALSE(HasSortFile(folder));
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 5);
  }
  ASSERT_FALSE(files[0].empty());
  EXPECT_TRUE(files[0] == files[1]);
}

// A working file of sorted keys whose process died is removed at the next open of a table
// of its folder; one of a process that runs is left to it.
TEST_F(IndexKeyRunFiles, AWorkingFileADeadBuildLeftGoesAtTheNextOpen) {
  const std::string folder = cvtest::FreshFolder("key_runs_leftover");
  const std::string tab = cvtest::CopyFixtureTable("world/places", folder);
  std::fflush(nullptr);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) _exit(0);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  const std::string dead = folder + "/places.IND-sort-" + std::to_string(child);
  const std::string living = folder + "/places.IND-sort-1";
  for (const std::string &f : {dead, living}) std::ofstream(f) << "keys";
  ASSERT_EQ(cvtest::RunText("Open Table \"" + tab + "\""), 1) << cvtest::FirstErrorText();
  EXPECT_FALSE(fs::exists(dead));
  EXPECT_TRUE(fs::exists(living));
}

}  // namespace index_key_runs_test
}  // namespace
