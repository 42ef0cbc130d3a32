// A table of points copied with Commit Table As, its index built from the leaves up, is
// drawn as the table it was copied from (whose index was made point by point): the same
// picture at the same view, as a user saves both windows from the launcher.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>

#include "app_support.h"
#include "test_support.h"

namespace {
namespace index_build_launcher_test {

std::string Bytes(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(IndexBuildLauncher, TheCopyIsDrawnAsTheTableItWasCopiedFrom) {
  const std::string folder = cvtest::FreshFolder("index_build_drawn");
  {
    std::ofstream text(folder + "/pts.txt");
    text << "id,x,y\n";
    for (int i = 1; i <= 9000; ++i) {
      char line[96];
      std::snprintf(line, sizeof line, "%d,%.6f,%.6f\n", i, -1 + 8 * std::fmod(i * 0.6180339887498949, 1.0),
                    43 + 8 * std::fmod(i * 0.7548776662466927, 1.0));
      text << line;
    }
  }
  std::string statements =
      "Register Table \"" + folder + "/pts.txt\" Type ASCII Delimiter 44 Titles Into \"" + folder + "/a.tab\"\n"
      "Open Table \"" + folder + "/a.tab\" As a\n"
      "Commit Table a As \"" + folder + "/saved.tab\"\n"
      "Close Table a\n"
      "Open Table \"" + folder + "/saved.tab\" As saved\n"
      "Create Map For saved CoordSys Earth Projection 1, 104\n"
      "Update saved Set obj = CreatePoint(x, y)\n"
      "Commit Table saved\n"
      "Commit Table saved As \"" + folder + "/copy.tab\"\n"
      "Open Table \"" + folder + "/copy.tab\" As copy\n";
  const struct {
    const char *name, *view;
  } views[] = {{"near", "Center (2.3, 46.1) Zoom 60"}, {"whole", "Center (3, 47) Zoom 900"}};
  for (const char *table : {"saved", "copy"})
    for (const auto &v : views)
      statements += std::string("Map From ") + table + "\nSet Map Window FrontWindow() " + v.view +
                    " Units \"km\"\nSave Window FrontWindow() As \"" + folder + "/" + table + "-" + v.name +
                    ".png\" Type \"PNG\" Width 4 Height 3 Units \"in\"\n";
  const apptest::ProcessResult r = apptest::RunLauncher("", statements, "", folder);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(apptest::MessageTexts(r.err).find("Error"), std::string::npos) << r.err;
  EXPECT_FALSE(Bytes(folder + "/saved.map") == Bytes(folder + "/copy.map")) << "the copy's index is its own";
  for (const auto &v : views) {
    SCOPED_TRACE(v.name);
    const std::string saved = Bytes(folder + "/saved-" + v.name + ".png");
    EXPECT_GT(saved.size(), 2000u) << "points are drawn";
    EXPECT_TRUE(saved == Bytes(folder + "/copy-" + std::string(v.name) + ".png"));
  }
}

}  // namespace index_build_launcher_test
}  // namespace
