// The Toolbars dialog through the launcher: its list names each ButtonPad by its title as
// it stands, so that an answer (or a user) picks "Main" by that name.
#include <gtest/gtest.h>

#include <string>

#include "app_support.h"
#include "test_support.h"

namespace {
namespace toolbars_dialog_launcher_test {

TEST(ToolbarsDialogLauncher, PadsAreListedByTheirTitles) {
  const std::string folder = cvtest::FreshFolder("toolbars_dialog_launcher");
  const std::string answers = folder + "/answers.txt";
  cvtest::WriteWhole(answers, "dialog 5022\nset 5 Main\nset 10 off\nok\n");
  const auto r = apptest::RunLauncher("-nosplash --answers '" + answers + "'",
                                      "Run Menu Command 605\n",
                                      // Its own user folders: the pad hidden is saved there.
                                      apptest::OwnUserFolders(folder, folder + "/home"), folder);
  // Every answer found its control and item, and was used.
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
}

}  // namespace toolbars_dialog_launcher_test
}  // namespace
