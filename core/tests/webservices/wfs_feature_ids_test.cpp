// The feature-id registry of WFS tables and its ".fid" file: records written in row order,
// read back, and damaged files refused with the whole records before the damage kept.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "webservices/wfs/wfs_feature_ids.h"

namespace {
namespace wfs_feature_ids_test {

namespace fs = std::filesystem;

// Takes integers so that zero bytes and values up to 0xff can be listed freely; a C string literal
// would end at its first zero.
std::string Bytes(std::initializer_list<int> b) {
  std::string s;
  for (int v : b) s.push_back(static_cast<char>(v));
  return s;
}

// Builds the expected record by hand, so the file's layout is checked independently of the class:
// row, then id length, each as four bytes with the lowest first, then the id without a terminator.
// Record(300, "roads.300") starts 2c 01 00 00 09 00 00 00.
std::string Record(unsigned row, const std::string &id) {
  std::string s;
  for (int k = 0; k < 4; ++k) s.push_back(static_cast<char>((row >> (8 * k)) & 0xff));
  const unsigned n = static_cast<unsigned>(id.size());
  for (int k = 0; k < 4; ++k) s.push_back(static_cast<char>((n >> (8 * k)) & 0xff));
  return s + id;
}

// A file that cannot be opened reads as an empty string.
std::string ReadFile(const fs::path &p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The process id keeps test runs going on at once apart, and the destructor removes the folder
// even when a failed ASSERT leaves the test early.
struct Dir {
  fs::path path = fs::temp_directory_path() / ("cv_wfs_fid_" + std::to_string(::getpid()));
  Dir() { fs::create_directories(path); }
  ~Dir() { fs::remove_all(path); }
};

TEST(WfsFeatureIds, SavesInRowOrderAndReadsBack) {
  Dir dir;
  const fs::path file = dir.path / "roads.fid";
  cv::WfsFeatureIds ids(file.string());
  EXPECT_TRUE(ids.Add(7, "roads.7"));
  // An empty id is still an entry, saved as a bare eight-byte header.
  EXPECT_TRUE(ids.Add(2, ""));
  EXPECT_TRUE(ids.Add(300, "roads.300"));
  EXPECT_FALSE(ids.Add(7, "other"));  // the first id stays
  ASSERT_TRUE(ids.Save());
  EXPECT_EQ(ReadFile(file), Record(2, "") + Record(7, "roads.7") + Record(300, "roads.300"));
  cv::WfsFeatureIds back(file.string());
  ASSERT_TRUE(back.Load());
  EXPECT_EQ(back.Entries(), ids.Entries());
  ASSERT_NE(back.Find(7), nullptr);
  EXPECT_EQ(*back.Find(7), "roads.7");
  EXPECT_TRUE(back.Remove(7));
  EXPECT_EQ(back.Find(7), nullptr);
  back.Clear();
  ASSERT_TRUE(back.Save());
  EXPECT_EQ(fs::file_size(file), 0u);
  // ids still holds its three rows here, so a count of zero shows that Load replaces the entries
  // rather than adding to them.
  ASSERT_TRUE(ids.Load());
  EXPECT_EQ(ids.Count(), 0u);
}

struct ParseCase {
  const char *what;
  std::string bytes;
  bool ok;
  std::vector<unsigned> rowsKept;
};

TEST(WfsFeatureIds, DamagedFilesAreRefusedKeepingWholeRecords) {
  const std::string good = Record(1, "a.1") + Record(4, "a.4");
  // The damage follows 22 good bytes in most cases. With a length of 0xffffffff, adding the eight
  // header bytes in 32 bits would wrap to 7 and pass a careless size check.
  const std::vector<ParseCase> cases = {
      {"empty", "", true, {}},
      {"two records", good, true, {1, 4}},
      {"cut in the row id", good + Bytes({9, 0}), false, {1, 4}},
      {"cut in the length", good + Bytes({9, 0, 0, 0, 3}), false, {1, 4}},
      {"text shorter than its length", good + Bytes({9, 0, 0, 0, 5, 0, 0, 0}) + "abc", false, {1, 4}},
      // A length past the end of the file (and past any buffer) is refused before reading.
      {"length far beyond the file", good + Bytes({9, 0, 0, 0, 0xff, 0xff, 0xff, 0x7f}) + "x", false, {1, 4}},
      {"length of 4 GiB less one", Bytes({9, 0, 0, 0, 0xff, 0xff, 0xff, 0xff}), false, {}},
      {"row id twice", good + Record(1, "b"), false, {1, 4}},
  };
  for (const ParseCase &c : cases) {
    // A fresh registry for each case, so rows kept from one cannot show up in the next.
    cv::WfsFeatureIds ids("unused");
    EXPECT_EQ(ids.Parse(reinterpret_cast<const unsigned char *>(c.bytes.data()), c.bytes.size()), c.ok) << c.what;
    std::vector<unsigned> rows;
    for (const auto &e : ids.Entries()) rows.push_back(e.first);
    EXPECT_EQ(rows, c.rowsKept) << c.what;
  }
}

TEST(WfsFeatureIds, MissingFileFailsAndAFailedSaveKeepsTheOldFile) {
  Dir dir;
  cv::WfsFeatureIds none((dir.path / "none.fid").string());
  EXPECT_FALSE(none.Load());
  const fs::path file = dir.path / "kept.fid";
  cv::WfsFeatureIds ids(file.string());
  ids.Add(1, "kept.1");
  ASSERT_TRUE(ids.Save());
  // The temporary beside it cannot be made: the old file stays whole.
  fs::create_directory(dir.path / "kept.fid.new");
  ids.Add(2, "kept.2");
  EXPECT_FALSE(ids.Save());
  // Row 2 was added in memory only; the file must still hold row 1 alone.
  EXPECT_EQ(ReadFile(file), Record(1, "kept.1"));
}

}  // namespace wfs_feature_ids_test
}  // namespace
