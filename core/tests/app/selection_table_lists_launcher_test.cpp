// The table lists of the Calculate Statistics (3670) and Update Column (6100) dialogs after
// a Select without Into: "Selection" is offered first and the unnamed result of the
// Select is not listed as an empty entry; choosing "Selection" works on the selected rows.
#include <gtest/gtest.h>

#include <string>

#include "app_support.h"
#include "test_support.h"

namespace {
namespace selection_table_lists_launcher_test {

apptest::ProcessResult RunWith(const std::string &folder, const std::string &answers, const std::string &input) {
  const std::string path = folder + "/answers.txt";
  cvtest::WriteWhole(path, answers);
  return apptest::RunLauncher("-nosplash --answers '" + path + "'", input,
                              apptest::OwnUserFolders(folder, folder + "/home"), folder);
}

TEST(SelectionTableLists, SelectionIsOfferedAndWorkedOn) {
  const std::string folder = cvtest::FreshFolder("selection_table_lists");
  const std::string states = cvtest::CopyFixtureTable("us/states", folder);
  const std::string select = "Open Table \"" + states + "\" As states\nSelect * From states Where fips < 10\n";
  const struct {
    int command;
    unsigned dialog;
  } lists[] = {{309, 3670}, {405, 6100}};
  for (const auto &l : lists) {
    // An item the list lacks: the error names what the list holds.
    const auto r = RunWith(folder, "dialog " + std::to_string(l.dialog) + "\nset 4 nosuch\nok\n",
                           select + "Run Menu Command " + std::to_string(l.command) + "\n");
    EXPECT_NE(r.err.find("control 4 has no item \"nosuch\"; it holds: Selection, states ("), std::string::npos)
        << l.command << ": " << r.err;
  }
  const auto statistics = RunWith(folder, "dialog 3670\nset 4 Selection\nset 5 area_sqdeg\nok\ndialog 3680\nok\n",
                                  select + "Run Menu Command 309\n");
  EXPECT_EQ(statistics.status, 0) << statistics.err;
  const auto update = RunWith(folder, "dialog 6100\nset 4 Selection\nset 5 name\nset 9 \"\"\"x\"\"\"\nok\n",
                              select + "Run Menu Command 405\nSelect * From states Where name = \"x\"\n"
                                       "Print SelectionInfo(3)\nRollback Table states\n");
  EXPECT_EQ(update.status, 0) << update.err;
  EXPECT_EQ(update.out, "7\n") << update.err;
}

}  // namespace selection_table_lists_launcher_test
}  // namespace
