// A map file whose records claim more than the file could hold, as a user meets one: a
// collection's record in a full leaf says its multipoint has 782,026,466 nodes (six
// gigabytes of coordinates in a file of 2,560 bytes). Saving new rows into that leaf moves
// the record into a new leaf; the count is refused as damage there, the save says which
// file is damaged, the file keeps its bytes and the new rows stay pending.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "app_support.h"
#include "test_support.h"

namespace {
namespace damaged_map_counts_launcher_test {

std::string Bytes(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void Store(const std::string &path, const std::string &bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

std::string InsertPoint(int id) {
  char line[128];
  std::snprintf(line, sizeof line, "Insert Into t (id, obj) Values (%d, CreatePoint(%.5f, 1))\n", id, 1 + id / 1e5);
  return line;
}

TEST(DamagedMapCountsLauncher, ACountBeyondTheFileIsRefusedWhenItsRecordMoves) {
  const std::string folder = cvtest::FreshFolder("damaged_map_counts");
  // One collection and 43 points near it: the table's one leaf is then all but full.
  std::string make =
      "Create Table t (id Integer) File \"" + folder + "/t.tab\"\n"
      "Create Map For t CoordSys Earth Projection 1, 104\n"
      "Dim o As Object\n"
      "Create Collection Into Variable o 1 Multipoint 3 (1, 1) (1.001, 1.001) (1.002, 1.0005)\n"
      "Insert Into t (id, obj) Values (1, o)\n";
  for (int id = 2; id <= 44; ++id) make += InsertPoint(id);
  make += "Commit Table t\nClose Table t\n";
  const apptest::ProcessResult made = apptest::RunLauncher("", make, "", folder);
  ASSERT_EQ(made.status, 0) << made.err;

  // The collection's record: its code (55, compressed), its row 1, and 9 bytes on the
  // count of its multipoint's nodes.
  std::string map = Bytes(folder + "/t.map");
  ASSERT_EQ(map.size(), 2560u) << "a header, one leaf and its blocks";
  const std::size_t at = map.find(std::string("\x37\x01\x00\x00\x00", 5));
  ASSERT_NE(at, std::string::npos);
  ASSERT_EQ(map.substr(at + 9, 4), std::string("\x03\x00\x00\x00", 4));
  const std::uint32_t damaged = 782026466;
  for (int k = 0; k < 4; ++k) map[at + 9 + k] = static_cast<char>((damaged >> (8 * k)) & 0xFF);
  Store(folder + "/t.map", map);

  std::string save = "Open Table \"" + folder + "/t.tab\"\n";
  for (int id = 45; id <= 47; ++id) save += InsertPoint(id);
  save += "Print TableInfo(t, 8)\nCommit Table t\nPrint TableInfo(t, 8)\n";
  const apptest::ProcessResult r = apptest::RunLauncher("", save, "", folder);
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_EQ(r.out, "47\n47\n") << r.err;
  const std::string messages = apptest::MessageTexts(r.err);
  EXPECT_NE(messages.find("The coordinate data of an object in the map file t.map is damaged."), std::string::npos)
      << r.err;
  EXPECT_NE(messages.find("The changes to the table were kept"), std::string::npos) << r.err;
  EXPECT_EQ(Bytes(folder + "/t.map"), map) << "the damaged file keeps its bytes";
}

}  // namespace damaged_map_counts_launcher_test
}  // namespace
