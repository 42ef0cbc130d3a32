// Two dialogs the menus reach through the launcher: the palette editor (Options >
// Colours..., command 617), whose edited colour is saved into the user's colour file, and
// the Directories dialog (214), whose Modify opens the folder browser: the folder chosen
// there becomes the default folder of tables, where File > Open then looks.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app_support.h"
#include "test_support.h"

namespace {
namespace palette_and_folders_launcher_test {


TEST(PaletteAndFoldersLauncher, ThePaletteEditorSavesTheEditedColour) {
  const std::string folder = cvtest::FreshFolder("palette_editor_launcher");
  const std::string answers = folder + "/answers.txt";
  // The first colour edited to 12, 34, 56, the save box ticked, OK.
  cvtest::WriteWhole(answers, "dialog 6380\npress 5\nset 4 on\npress 6\n"
                              "dialog 1750\nset 4 12\nset 5 34\nset 6 56\nok\n");
  const auto r = apptest::RunLauncher("-nosplash --answers '" + answers + "'",
                                      "Print MenuItemInfoByHandler(617, 1)\nRun Menu Command 617\n",
                                      apptest::OwnUserFolders(folder, folder + "/home"), folder);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "T\n");
  std::string saved;
  for (const auto &entry : std::filesystem::recursive_directory_iterator(folder + "/data"))
    if (entry.path().extension() == ".CLR") saved = cvtest::ReadWhole(entry.path().string());
  // The marker, the count, then each colour with its red and blue bytes swapped.
  ASSERT_GE(saved.size(), 8u);
  EXPECT_EQ(saved.substr(4, 4), std::string("\x0c\x22\x38\x00", 4));
  // Without an answer the editor is cancelled and nothing is saved.
  const auto cancelled = apptest::RunLauncher("-nosplash", "Run Menu Command 617\n", apptest::OwnUserFolders(folder + "/again", folder + "/again/home"), folder);
  EXPECT_EQ(cancelled.status, 0) << cancelled.err;
  EXPECT_NE(cancelled.err.find("Dialog 6380 "), std::string::npos) << cancelled.err;
}

TEST(PaletteAndFoldersLauncher, TheDirectoriesDialogBrowsesForAFolder) {
  const std::string folder = cvtest::FreshFolder("directories_launcher");
  const std::string data = folder + "/tables";
  std::filesystem::create_directories(data);
  cvtest::CopyFixtureTable("us/states", data);
  const std::string answers = folder + "/answers.txt";
  cvtest::WriteWhole(answers, "dialog 4150\nitem 4 0\npress 5\nok\n"
                              "dialog 41560\nset 1152 \"" + data + "\"\nok\n"
                              "dialog 2581\ntype 1152 states.tab\nok\n");
  const auto r = apptest::RunLauncher("-nosplash --answers '" + answers + "'",
                                      "Run Menu Command 214\nRun Menu Command 102\nPrint TableInfo(1, 8)\n",
                                      apptest::OwnUserFolders(folder, folder + "/home"), folder);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "56\n") << r.err;
}

// A search folder added in the Directories dialog is kept in the preferences and searched:
// a later run opens a table that is only there by its bare name, whichever case its
// extension has on disk, after the folders before it in the list.
TEST(PaletteAndFoldersLauncher, SearchFoldersAddedInTheDirectoriesDialogAreSearched) {
  const std::string folder = cvtest::FreshFolder("search_folders_launcher");
  const std::string data = folder + "/tables", other = folder + "/other", work = folder + "/work";
  for (const std::string &f : {data, other, work}) std::filesystem::create_directories(f);
  cvtest::CopyFixtureTable("us/states", data);
  const std::string answers = folder + "/answers.txt";
  cvtest::WriteWhole(answers, "dialog 4150\npress 7\npress 7\nok\n"
                              "dialog 41560\nset 1152 \"" + other + "\"\nok\n"
                              "dialog 41560\nset 1152 \"" + data + "\"\nok\n");
  const std::string env = apptest::OwnUserFolders(folder, folder + "/home");
  const auto set = apptest::RunLauncher("-nosplash --answers '" + answers + "'", "Run Menu Command 214\n", env, work);
  ASSERT_EQ(set.status, 0) << set.err;
  for (const char *name : {"states.tab", "states", "STATES.TAB"}) {
    const auto r = apptest::RunLauncher("-nosplash", std::string("Open Table \"") + name + "\"\nPrint TableInfo(1, 8)\n", env, work);
    EXPECT_EQ(r.status, 0) << name << "\n" << r.err;
    EXPECT_EQ(r.out, "56\n") << name;
  }
  // A name in no folder is still not found.
  const auto missing = apptest::RunLauncher("-nosplash", "Open Table \"nowhere.tab\"\n", env, work);
  EXPECT_NE(missing.err.find("File not found"), std::string::npos) << missing.err;
}

}  // namespace palette_and_folders_launcher_test
}  // namespace
