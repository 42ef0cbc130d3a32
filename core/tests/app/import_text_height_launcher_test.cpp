// A text object imported from the interchange pair keeps its size: Import of the shared
// fixtures' shapes.cvf gives its rotated text the height of its rectangle, so that a map
// shows it at the point size the independent library's own conversion of the same file
// (shapes.tab, whose text it stored two units high) shows at, whatever the zoom; before,
// the text had no height and was never seen.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "app_support.h"
#include "test_support.h"

namespace {
namespace import_text_height_launcher_test {

TEST(ImportTextHeight, TheImportedTextShowsAsTheIndependentConversionOfItDoes) {
  const std::string folder = cvtest::FreshFolder("import-text-height");
  std::string input = "Import \"" + cvtest::FixturePath("shapes/shapes.cvf") + "\" Type \"CVF\" Into \"" + folder +
                      "/imported.tab\"\n"
                      "Open Table \"" + cvtest::FixturePath("shapes/shapes.tab") + "\" As reference\n"
                      "Map From imported\n"
                      "Dim w As Integer\n"
                      "w = FrontWindow()\n"
                      "Select * From imported Where kind = \"text\" Into mine NoSelect\n"
                      "Select * From reference Where kind = \"text\" Into theirs NoSelect\n";
  for (const char *zoom : {"20", "60", "5"}) {
    input += std::string("Set Map Window w Center (145, 11) Zoom ") + zoom + " Units \"degree\"\n";
    input += "Print Str$(TextSize(w, mine.obj)) + \" \" + Str$(TextSize(w, theirs.obj))\n";
  }
  const auto r = apptest::RunLauncher("", input, "", folder);
  EXPECT_EQ(r.status, 0) << r.err;
  std::istringstream out(r.out);
  for (int i = 0; i < 3; ++i) {
    double mine = -1, theirs = -1;
    ASSERT_TRUE(out >> mine >> theirs) << r.out << r.err;
    EXPECT_GT(mine, 0);
    EXPECT_NEAR(mine, theirs, 1) << "zoom " << i;
  }
}

}  // namespace import_text_height_launcher_test
}  // namespace
