// AutoLabel turns the labels of a map into text objects of its cosmetic layer, as a user
// runs it: an editable layer keeps its rows (its table has nothing to save), and the
// labels are rows of the cosmetic table.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "app_support.h"
#include "test_support.h"

namespace {
namespace autolabel_cosmetic_launcher_test {

using apptest::RunLauncher;

TEST(AutoLabelCosmetic, TheLabelsGoToTheCosmeticLayerWhateverLayerIsEditable) {
  std::vector<int> labels;
  for (const char *editable : {"On", "Off"}) {
    SCOPED_TRACE(editable);
    const std::string folder = cvtest::FreshFolder(std::string("autolabel-cosmetic-") + editable);
    const std::string table = cvtest::CopyFixtureTable("us/states", folder);
    const std::string input =
        "Open Table \"" + table + "\" As s\n"
        "Map From s\n"
        "Set Map Layer 1 Editable " + editable + "\n"
        "Set Map Layer 1 Label With name Auto On\n"
        "AutoLabel\n"
        "Print TableInfo(s, 8)\n"
        "Print TableInfo(s, 7)\n"
        "Print TableInfo(LayerInfo(FrontWindow(), 0, 1), 8)\n";
    const auto r = RunLauncher("", input, "", folder);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, 0);
    ASSERT_EQ(r.out.rfind("56\nF\n", 0), 0u) << r.out;
    labels.push_back(std::atoi(r.out.c_str() + 5));
  }
  // The same labels either way.
  ASSERT_EQ(labels.size(), 2u);
  EXPECT_GT(labels[0], 10);
  EXPECT_EQ(labels[0], labels[1]);
}

}  // namespace autolabel_cosmetic_launcher_test
}  // namespace
