// The file-kind table against the extensions of files other programs wrote.
#include <dirent.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "foundation/file_kinds.h"
#include "test_support.h"

namespace {

using namespace cv;

// A null ext in a case marks a kind without an extension. Five of the sampled kinds force theirs,
// and the count at the end covers the rest.
TEST(FileKinds, RowsAndFlags) {
  struct Case {
    int kind;
    const char *ext;
    bool forced;
  } cases[] = {
      {0, nullptr, false}, {1, ".TAB", false}, {2, ".", false},    {5, ".MAP", true},
      {16, ".LXX", true},  {36, nullptr, false}, {51, ".wk3", false}, {72, ".emf", true},
      {75, nullptr, false}, {76, ".shp", true}, {84, ".cws", true},  {90, ".emf", false},
      {93, ".bmp", false},
  };
  for (const Case &c : cases) {
    const char *e = FileKindExtension(c.kind);
    // The comparison below turns null into an empty string, so a missing extension is caught here
    // first, naming its kind.
    if (c.ext) {
      ASSERT_NE(e, nullptr) << c.kind;
    }
    EXPECT_STREQ(e ? e : "", c.ext ? c.ext : "") << c.kind;
    EXPECT_EQ(FileKindForcesExtension(c.kind), c.forced) << c.kind;
  }
  EXPECT_EQ(GetFileKindRow(-1), nullptr);
  // Kinds run from 0 to 93, so 94 is the first number past the table.
  EXPECT_EQ(GetFileKindRow(94), nullptr);
  EXPECT_NE(GetFileKindRow(93), nullptr);
  int forced = 0;
  // Each flag adds 0 or 1, so a flag changed on an unsampled kind still shifts the total.
  for (int k = 0; k < kFileKindCount; ++k) forced += FileKindForcesExtension(k);
  EXPECT_EQ(forced, 26);
}

TEST(FileKinds, ExtensionsCompareIgnoringCase) {
  EXPECT_EQ(FileKindFromExtension("tab"), 1);
  EXPECT_EQ(FileKindFromExtension(".Wor"), 3);
  EXPECT_EQ(FileKindFromExtension("SHP"), 76);
  EXPECT_EQ(FileKindFromExtension("2008"), -1);
  EXPECT_FALSE(IsKnownExtension(""));
  // Kind 2 carries a lone dot as its extension, yet a lone dot does not count as known.
  EXPECT_FALSE(IsKnownExtension("."));
}

// Every kind of file in the fixtures, other than the interchange pair, has its kind.
TEST(FileKinds, FixtureExtensionsAreKnown) {
  for (const char *sub : {"world", "us", "shape", "dxf", "text"}) {
    std::string dir = cvtest::FixturePath(sub);
    DIR *d = opendir(dir.c_str());
    ASSERT_NE(d, nullptr) << dir;
    while (dirent *e = readdir(d)) {
      const char *dot = std::strrchr(e->d_name, '.');
      // The first test also drops the "." and ".." entries that readdir returns.
      if (e->d_name[0] == '.' || !dot) continue;
      if (!std::strcmp(dot, ".cpg")) continue;  // code-page side files of shapefiles
      EXPECT_TRUE(IsKnownExtension(dot)) << e->d_name;
    }
    closedir(d);
  }
}

}  // namespace
