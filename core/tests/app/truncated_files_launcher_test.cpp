// Files cut short say so when they are opened: a shapefile whose main file is shorter
// than its index says registers and opens with a warning that counts the records past the
// cut (exactly the rows left without an object), and a native table whose data file is
// shorter than its header says is refused with a message that names the file and the
// rows expected and present.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>

#include "app_support.h"
#include "test_support.h"

namespace {
namespace truncated_files_launcher_test {

using apptest::RunLauncher;

void CopyShapefile(const std::string &name, const std::string &folder) {
  for (const char *ext : {".shp", ".shx", ".dbf", ".prj", ".cpg"})
    std::filesystem::copy_file(cvtest::FixturePath("shape/" + name + ext), folder + "/" + name + ext);
  std::filesystem::permissions(folder + "/" + name + ".shp", std::filesystem::perms::owner_write,
                               std::filesystem::perm_options::add);
}

TEST(TruncatedFiles, AShapefileCutShortCountsItsMissingRecordsAtRegisterAndOpen) {
  for (const char *name : {"places", "borders"}) {
    const std::string whole = cvtest::ReadWhole(cvtest::FixturePath(std::string("shape/") + name + ".shp"));
    for (double part : {1.0, 0.75, 0.5, 0.2}) {
      SCOPED_TRACE(std::string(name) + " cut to " + std::to_string(part));
      const std::string folder = cvtest::FreshFolder("cut-shapefile");
      CopyShapefile(name, folder);
      std::ofstream(folder + "/" + name + ".shp", std::ios::binary | std::ios::trunc)
          << whole.substr(0, static_cast<std::size_t>(static_cast<double>(whole.size()) * part));
      const std::string t = std::string(name);
      const auto r = RunLauncher("",
                                 "Register Table \"" + t + ".shp\" Type SHAPEFILE CoordSys Auto Into \"" + t + ".tab\"\n"
                                 "Open Table \"" + t + ".tab\"\n"
                                 "Select * From " + t + " Where Not obj Into q\n"
                                 "Print TableInfo(q, 8) + \" \" + TableInfo(" + t + ", 8)\n",
                                 "", folder);
      EXPECT_EQ(r.status, 0) << r.err;
      const std::string withoutObject = r.out.substr(0, r.out.find(' '));
      const std::string rows = r.out.substr(r.out.find(' ') + 1, r.out.find('\n') - r.out.find(' ') - 1);
      if (part == 1.0) {
        EXPECT_EQ(r.err.find("Warning"), std::string::npos) << r.err;
        EXPECT_EQ(withoutObject, "0");
        continue;
      }
      const std::regex told("Warning: \\(standard input:([12])\\) The shapefile \\S*" + t +
                            "\\.shp is shorter than its index says: ([0-9]+) of its ([0-9]+) records lie past its end, "
                            "and their rows have no object\\.");
      int seen = 0;
      for (std::sregex_iterator m(r.err.begin(), r.err.end(), told), end; m != end; ++m) {
        ++seen;
        EXPECT_EQ((*m)[2].str(), withoutObject) << r.err;
        EXPECT_EQ((*m)[3].str(), rows) << r.err;
      }
      EXPECT_EQ(seen, 2) << r.err;  // at Register Table, and at Open Table
      EXPECT_NE(withoutObject, "0");
    }
  }
}

TEST(TruncatedFiles, ANativeDataFileCutShortIsNamedWithTheRowsExpectedAndPresent) {
  const std::string folder = cvtest::FreshFolder("cut-native");
  const std::string tab = cvtest::CopyFixtureTable("world/places", folder);
  const std::string dat = folder + "/places.dat";
  const std::string whole = cvtest::ReadWhole(dat);
  // The rows: a dBASE header's count and record length, little-endian.
  const auto u16 = [&](std::size_t at) {
    return static_cast<unsigned>(static_cast<unsigned char>(whole[at])) |
           static_cast<unsigned>(static_cast<unsigned char>(whole[at + 1])) << 8;
  };
  const unsigned records = u16(4) | u16(6) << 16;
  const unsigned header = u16(8), length = u16(10);
  const std::size_t cut = header + length * (records / 2) + length / 2;
  std::ofstream(dat, std::ios::binary | std::ios::trunc) << whole.substr(0, cut);
  const auto r = RunLauncher("", "Open Table \"places.tab\"\nPrint \"next\"\n", "", folder);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "next\n");
  const std::string told = "The data file " + dat + " is shorter than its header says (" + std::to_string(records) +
                           " rows expected, " + std::to_string(records / 2) + " present)";
  EXPECT_NE(r.err.find(told), std::string::npos) << r.err;
}

// A dBASE file cut inside its header (its column descriptors, or the fixed part before
// them) is refused at Register Table with a message that names the .dbf, not the .TAB the
// statement would have written; no .TAB is left.
TEST(TruncatedFiles, ADbaseFileCutInsideItsHeaderIsNamed) {
  const std::string whole = cvtest::ReadWhole(cvtest::FixturePath("shape/places.dbf"));
  const std::size_t header = static_cast<unsigned char>(whole[8]) | static_cast<unsigned char>(whole[9]) << 8;
  ASSERT_GT(header, 65u);
  for (const std::size_t cut : {std::size_t{20}, std::size_t{50}, std::size_t{70}, header / 2, header - 1}) {
    SCOPED_TRACE("cut to " + std::to_string(cut));
    const std::string folder = cvtest::FreshFolder("cut-dbf-header");
    const std::string dbf = folder + "/places.dbf";
    std::ofstream(dbf, std::ios::binary | std::ios::trunc) << whole.substr(0, cut);
    const auto r = RunLauncher("", "Register Table \"places.dbf\" Type DBF Into \"places.tab\"\nPrint \"next\"\n", "",
                               folder);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "next\n");
    EXPECT_NE(r.err.find("The data file " + dbf + " ends inside its header"), std::string::npos) << r.err;
    EXPECT_FALSE(std::filesystem::exists(folder + "/places.tab"));
    EXPECT_EQ(cvtest::ReadWhole(dbf), whole.substr(0, cut));
  }
}

}  // namespace truncated_files_launcher_test
}  // namespace
