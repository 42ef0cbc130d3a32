// A damaged index never answers wrong: a query over an index whose file has a bit
// flipped (in a count, a link, a key, a row id, the header's entry of the tree) or that was
// cut short finds the same rows (and counts them the same) as over the sound index, reading the whole table where
// the index fails its checks, and warns once that the index needs rebuilding. The run
// does not fail for it.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "app_support.h"
#include "test_support.h"

namespace {
namespace damaged_index_launcher_test {

using apptest::RunLauncher;

std::uint32_t U32(const std::string &b, std::size_t at) {
  return static_cast<std::uint32_t>(static_cast<unsigned char>(b[at])) |
         static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 1])) << 8 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 2])) << 16 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 3])) << 24;
}

struct Flip {
  std::size_t at;
  int bit;
};

// The bits to flip, chosen from the file's own layout (blocks of 512 bytes, the first the
// header with the slot's entry at 48; a node: count, previous and next node, then entries
// of the key's bytes and a 4-byte value): in every node the count and links, and in
// every entry the key's first bytes (its case and its letters) and each byte of the value;
// in the header the slot's root, entry count, depth and width.
std::vector<Flip> ChosenFlips(const std::string &file, int width) {
  std::vector<Flip> flips;
  for (std::size_t bit : {0, 1, 2}) flips.push_back({48 + 1, static_cast<int>(bit)});
  flips.push_back({48, 0});
  flips.push_back({52, 0});
  flips.push_back({54, 0});
  flips.push_back({54, 1});
  flips.push_back({55, 0});
  for (std::size_t block = 512; block + 512 <= file.size(); block += 512) {
    for (std::size_t b : {0, 1, 3, 4, 5, 8, 9}) flips.push_back({block + b, b == 3 ? 7 : 1});
    const std::uint32_t count = U32(file, block);
    for (std::uint32_t i = 0; i < count && i < 16; ++i) {
      const std::size_t entry = block + 12 + i * static_cast<std::size_t>(width + 4);
      flips.push_back({entry, 0});
      flips.push_back({entry, 5});
      flips.push_back({entry + 1, 1});
      flips.push_back({entry + 2, 2});
      for (int v = 0; v < 4; ++v) flips.push_back({entry + static_cast<std::size_t>(width + v), v == 0 ? 0 : 1});
    }
  }
  return flips;
}

// The index of countries.name, made by the program itself in a copy of the table.
std::string IndexedCopy(const std::string &folder) {
  const std::string tab = cvtest::CopyFixtureTable("world/countries", folder);
  const auto r = RunLauncher("", "Open Table \"" + tab + "\"\nCreate Index On countries(name)\nClose All\n", "", folder);
  EXPECT_EQ(r.status, 0) << r.err;
  return cvtest::ReadWhole(folder + "/countries.IND");
}

// The statements that query copy k of the table, and print what they found.
std::string QueryCopy(int k) {
  const std::string name = "c" + std::to_string(k);
  return "Open Table \"" + name + "/countries.tab\" As t" + std::to_string(k) + "\n" +
         "Select code From t" + std::to_string(k) + " Where name = \"France\" Into q\n" +
         "Print \"" + name + " \" + TableInfo(q, 8) + \" \" + q.code\n" +
         "Select code From t" + std::to_string(k) + " Where name = \"Germany\" Into q\n" +
         "Print \"" + name + " \" + TableInfo(q, 8) + \" \" + q.code\n" +
         // A count, which the index answers without reading the rows it finds.
         "Select Count(*) From t" + std::to_string(k) + " Where name = \"France\" Into n NoSelect\n" +
         "Print \"" + name + " \" + n.COL1\n" + "Close All\n";
}
constexpr int kLinesPerCopy = 8;

TEST(DamagedIndex, AFlippedBitNeverChangesTheRowsFoundAndDamageIsToldOnce) {
  const std::string folder = cvtest::FreshFolder("damaged-index");
  const std::string sound = IndexedCopy(folder);
  ASSERT_EQ(sound.size() % 512, 0u);
  ASSERT_GT(sound.size(), 2048u);
  const int width = static_cast<unsigned char>(sound[55]);
  ASSERT_EQ(width, 40);
  const std::vector<Flip> flips = ChosenFlips(sound, width);
  // The sound copy first: its answers are the ones every damaged copy must give.
  std::string input = QueryCopy(0);
  std::filesystem::create_directory(folder + "/c0");
  for (const char *ext : {".tab", ".dat", ".map", ".id", ".IND"})
    std::filesystem::copy_file(folder + "/countries" + ext, folder + "/c0/countries" + ext);
  for (std::size_t i = 0; i < flips.size(); ++i) {
    const std::string copy = folder + "/c" + std::to_string(i + 1);
    std::filesystem::create_directory(copy);
    for (const char *ext : {".tab", ".dat", ".map", ".id"})
      std::filesystem::copy_file(folder + "/countries" + ext, copy + "/countries" + ext);
    std::string damaged = sound;
    damaged[flips[i].at] = static_cast<char>(damaged[flips[i].at] ^ (1 << flips[i].bit));
    std::ofstream(copy + "/countries.IND", std::ios::binary) << damaged;
    input += QueryCopy(static_cast<int>(i + 1));
  }
  const auto r = RunLauncher("", input, "", folder);
  EXPECT_EQ(r.status, 0) << r.err.substr(0, 2000);
  // Every copy found France and Germany, as the sound one did.
  std::istringstream lines(r.out);
  std::string line, france, germany;
  ASSERT_TRUE(std::getline(lines, france));
  ASSERT_TRUE(std::getline(lines, germany));
  EXPECT_EQ(france.substr(0, 5), "c0 1 ");
  EXPECT_EQ(germany.substr(0, 5), "c0 1 ");
  ASSERT_TRUE(std::getline(lines, line));
  EXPECT_EQ(line, "c0 1");
  for (std::size_t i = 0; i < flips.size(); ++i) {
    const std::string name = "c" + std::to_string(i + 1) + " ";
    SCOPED_TRACE("byte " + std::to_string(flips[i].at) + " bit " + std::to_string(flips[i].bit));
    ASSERT_TRUE(std::getline(lines, line));
    EXPECT_EQ(line, name + france.substr(3));
    ASSERT_TRUE(std::getline(lines, line));
    EXPECT_EQ(line, name + germany.substr(3));
    ASSERT_TRUE(std::getline(lines, line));
    EXPECT_EQ(line, name + "1");
  }
  // The warnings: at most one per copy (its first query that met the damage), none for
  // the sound copy, and one for each copy whose damage lies on France's path.
  std::set<int> warned;
  const std::string mark = "Warning: (standard input:";
  for (std::size_t at = r.err.find(mark); at != std::string::npos; at = r.err.find(mark, at + 1)) {
    const int inputLine = std::stoi(r.err.substr(at + mark.size()));
    const int copy = (inputLine - 1) / kLinesPerCopy;
    EXPECT_NE(copy, 0);
    EXPECT_TRUE(warned.insert(copy).second) << "copy " << copy << " warned twice";
    EXPECT_NE(r.err.find("is damaged: the rows were found by reading the whole table instead. Rebuild the index", at),
              std::string::npos);
  }
  EXPECT_EQ(r.err.find("Error"), std::string::npos) << r.err.substr(0, 2000);
  // The flips in France's own entry (its key and its row id) were all seen.
  const std::size_t franceAt = sound.find("FRANCE");
  ASSERT_NE(franceAt, std::string::npos);
  int inFrance = 0;
  for (std::size_t i = 0; i < flips.size(); ++i) {
    if (flips[i].at < franceAt || flips[i].at >= franceAt + static_cast<std::size_t>(width + 4)) continue;
    ++inFrance;
    EXPECT_TRUE(warned.count(static_cast<int>(i + 1))) << "byte " << flips[i].at << " bit " << flips[i].bit;
  }
  EXPECT_GE(inFrance, 7);
  EXPECT_GT(warned.size(), flips.size() / 20);
}

// A file cut short: every length from the header's block to just short of the whole
// file, in steps of a block and a half, leaves a table that opens and answers as before,
// with the warning.
TEST(DamagedIndex, AnIndexCutShortIsToldAndTheRowsAreFoundAllTheSame) {
  const std::string folder = cvtest::FreshFolder("cut-index");
  const std::string sound = IndexedCopy(folder);
  ASSERT_GT(sound.size(), 2048u);
  std::string input;
  std::vector<std::size_t> lengths;
  for (std::size_t length = 512; length < sound.size(); length += 768) lengths.push_back(length);
  lengths.push_back(sound.size() / 2);
  for (std::size_t i = 0; i < lengths.size(); ++i) {
    const std::string copy = folder + "/c" + std::to_string(i);
    std::filesystem::create_directory(copy);
    for (const char *ext : {".tab", ".dat", ".map", ".id"})
      std::filesystem::copy_file(folder + "/countries" + ext, copy + "/countries" + ext);
    std::ofstream(copy + "/countries.IND", std::ios::binary) << sound.substr(0, lengths[i]);
    input += QueryCopy(static_cast<int>(i));
  }
  const auto r = RunLauncher("", input, "", folder);
  EXPECT_EQ(r.status, 0) << r.err.substr(0, 2000);
  std::istringstream lines(r.out);
  std::string line;
  for (std::size_t i = 0; i < lengths.size(); ++i) {
    SCOPED_TRACE("cut at " + std::to_string(lengths[i]));
    ASSERT_TRUE(std::getline(lines, line));
    EXPECT_EQ(line.substr(0, line.find(' ', 1) + 3), "c" + std::to_string(i) + " 1 ");
    ASSERT_TRUE(std::getline(lines, line));
    EXPECT_EQ(line.substr(0, line.find(' ', 1) + 3), "c" + std::to_string(i) + " 1 ");
    ASSERT_TRUE(std::getline(lines, line));
    EXPECT_EQ(line, "c" + std::to_string(i) + " 1");
    const std::string mark = "Warning: (standard input:" + std::to_string(i * kLinesPerCopy + 2) + ")";
    const std::string markSecond = "Warning: (standard input:" + std::to_string(i * kLinesPerCopy + 4) + ")";
    EXPECT_TRUE(r.err.find(mark) != std::string::npos || r.err.find(markSecond) != std::string::npos) << r.err;
  }
}

}  // namespace damaged_index_launcher_test
}  // namespace
