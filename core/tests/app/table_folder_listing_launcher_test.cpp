// The names of a table's folder read when a table is opened (for the sweep of what killed
// runs left there) are kept for the lookups of its files that follow, while the folder
// stays as it was read and only once it has been still for a while: files the run makes
// there afterwards are found by a later open in any letter case, whether the folder's
// names were kept or not.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "app_support.h"
#include "test_support.h"

namespace {
namespace table_folder_listing_launcher_test {

namespace fs = std::filesystem;

std::string MakeTable(const std::string &folder) {
  return "Create Table a (id Integer, name Char(10)) File \"" + folder + "/a.tab\"\n"
         "Insert Into a (id, name) Values (1, \"one\")\n"
         "Insert Into a (id, name) Values (2, \"two\")\n"
         "Insert Into a (id, name) Values (3, \"three\")\n"
         "Commit Table a\n"
         "Close Table a\n";
}

TEST(TableFolderListingLauncher, FilesMadeAfterAnOpenAreFoundInAnyLetterCase) {
  const std::string root = cvtest::FreshFolder("table_folder_listing");
  const std::string env = apptest::OwnUserFolders(root, root + "/home");
  // Folders still for longer than the two seconds after which their names may be kept
  // (one for each case: a case changes its folder), and one just made, whose names are
  // read again at every look.
  const struct {
    const char *name;
    std::string folder;
    const char *copy;    // the copy the run makes after the first open
    const char *opened;  // the name the second open gives it
  } cases[] = {
      {"kept names, a copy opened in capitals", root + "/settled1", "b.tab", "B.TAB"},
      {"kept names, a copy in capitals opened in small letters", root + "/settled2", "C.TAB", "c.tab"},
      {"names read again, a copy opened in capitals", root + "/fresh", "b.tab", "B.TAB"},
  };
  auto make = [&](const std::string &folder) {
    fs::create_directories(folder);
    const auto made = apptest::RunLauncher("", MakeTable(folder), env, root);
    ASSERT_EQ(made.status, 0) << made.err;
  };
  make(cases[0].folder);
  make(cases[1].folder);
  std::this_thread::sleep_for(std::chrono::milliseconds(3200));
  make(cases[2].folder);
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    const std::string text = "Open Table \"" + c.folder + "/a.tab\" As a\n"
                             "Commit Table a As \"" + c.folder + "/" + c.copy + "\"\n"
                             "Close Table a\n"
                             "Open Table \"" + c.folder + "/" + c.opened + "\" As b\n"
                             "Select Count(*) From b Where name = \"two\" Into r NoSelect\n"
                             "Print TableInfo(b, 8) + \" \" + r.COL1\n";
    const auto run = apptest::RunLauncher("", text, env, root);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "3 1\n") << run.err;
    EXPECT_TRUE(fs::exists(c.folder + "/" + c.copy));
  }
}

}  // namespace table_folder_listing_launcher_test
}  // namespace
