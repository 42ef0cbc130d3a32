// The shell's dialogs with scripted answers (Directories, Quick Start), the default
// directory cache and the desktop opener.
#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app.h"
#include "byte_order.h"
#include "default_directories.h"
#include "error_stack.h"
#include "paths.h"
#include "preferences.h"
#include "shell_integration.h"
#include "startup_documents.h"
#include "test_support.h"
#include "user_setup.h"
#include "platform/framework/fw_dialogs.h"

namespace {

namespace fs = std::filesystem;
using cv::FwCheck;
using cv::FwPress;
using cv::FwSelect;
using cv::FwType;

struct Prefs {
  Prefs() {
    cv::InitUserFolders();
    cv::AllocPreferences();
    cv::ClearPreferencesChanged();
  }
  ~Prefs() {
    cv::FreePreferences();
    cv::ClearScriptedDialogs();
  }
};

std::string Section11Text(int position) {
  char buf[257] = {};
  EXPECT_EQ(cv::GetPreference(buf, cv::kPrefDirectories, position, 256), 1);
  return buf;
}

// The folder browser answers from a queue; an empty answer is a cancelled browser.
std::deque<std::string> g_folders;
std::vector<std::string> g_browsedFrom;
int FakeChooseFolder(char *path, int size) {
  g_browsedFrom.push_back(path);
  if (g_folders.empty() || g_folders.front().empty()) {
    if (!g_folders.empty()) g_folders.pop_front();
    return 0;
  }
  std::snprintf(path, static_cast<std::size_t>(size), "%s", g_folders.front().c_str());
  g_folders.pop_front();
  return 1;
}
struct Browser {
  explicit Browser(std::deque<std::string> answers) {
    g_folders = std::move(answers);
    g_browsedFrom.clear();
    cv::SetChooseFolderHook(&FakeChooseFolder);
  }
  ~Browser() { cv::SetChooseFolderHook(nullptr); }
};

// --- Default directories -----------------------------------------------------------------------

TEST(DefaultDirectories, SlotsByKindLastForTheRunOnly) {
  Prefs prefs;
  const struct { int kind, slot; } slots[] = {{1, 0}, {85, 0}, {3, 1}, {16, 2}, {71, 9}, {83, 13}};
  for (const auto &s : slots) EXPECT_EQ(cv::DefaultDirectorySlot(s.kind), s.slot) << s.kind;
  std::string workspaces = Section11Text(256);
  cv::SetDefaultDirectory(3, "/maps/city.wor");
  char dir[260];
  ASSERT_EQ(cv::GetDefaultDirectoryOfKind(3, dir, sizeof dir), 1);
  EXPECT_STREQ(dir, "/maps/");
  // Through the foundation, as file dialogs ask.
  ASSERT_EQ(cv::GetDefaultDirectory(3, dir, sizeof dir), 1);
  EXPECT_STREQ(dir, "/maps/");
  EXPECT_EQ(Section11Text(256), workspaces) << "the preferences keep their directory";
  EXPECT_FALSE(cv::PreferencesChanged());
  cv::SetDefaultDirectory(85, "/other/folder/");
  ASSERT_EQ(cv::GetDefaultDirectoryOfKind(1, dir, sizeof dir), 1);
  EXPECT_STREQ(dir, "/other/folder/");
  // A small buffer gets a bounded copy.
  char small[5];
  cv::GetDefaultDirectoryOfKind(3, small, sizeof small);
  EXPECT_STREQ(small, "/map");
}

// --- Directories dialog --------------------------------------------------------------------------

TEST(DirectoriesDialog, OkStoresTheRowsTheSearchListAndTellsTheCache) {
  Prefs prefs;
  std::string a = cvtest::TempDir() + "/dirs/a/", b = cvtest::TempDir() + "/dirs/b/";
  fs::create_directories(a);
  fs::create_directories(b);
  Browser browser({"/projects/workspaces/", a, b});
  // The default search list holds the documents folder (unused: its flag is 0).
  std::string documents = Section11Text(768);
  ASSERT_FALSE(documents.empty());
  // Row 3 is the workspaces; then two search directories after the first, the second
  // moved up.
  cv::PushScriptedDialog({4150, {FwSelect(4, 2), FwPress(5), FwPress(7), FwPress(7), FwPress(10), FwPress(1)}});
  ASSERT_EQ(cv::RunDirectoriesDialog(), 1);
  EXPECT_EQ(Section11Text(256), "/projects/workspaces/");
  char dir[260];
  cv::GetDefaultDirectoryOfKind(3, dir, sizeof dir);
  EXPECT_STREQ(dir, "/projects/workspaces/");
  char list[4097] = {};
  cv::GetPreference(list, cv::kPrefDirectories, 768, 4096);
  EXPECT_EQ(std::string(list), documents + ";" + b + ";" + a);
  unsigned char flag[2];
  cv::GetPreference(flag, cv::kPrefDirectories, 4864, 2);
  EXPECT_EQ(cv::GetU16(flag), 1u);
  EXPECT_TRUE(cv::PreferencesChanged());
  // The table search through the foundation sees the list.
  cv::SearchPaths *paths = cv::CopySearchPaths();
  ASSERT_NE(paths, nullptr);
  EXPECT_EQ(std::string(paths->directories), documents + ";" + b + ";" + a);
  EXPECT_EQ(paths->option, 1);
  cv::FreeSearchPaths(paths);

  // Removing all three and confirming stores an empty list and the flag 0.
  cv::PushScriptedDialog({4150, {FwPress(8), FwPress(8), FwPress(8), FwPress(1)}});
  ASSERT_EQ(cv::RunDirectoriesDialog(), 1);
  cv::GetPreference(list, cv::kPrefDirectories, 768, 4096);
  EXPECT_EQ(std::string(list), "");
  cv::GetPreference(flag, cv::kPrefDirectories, 4864, 2);
  EXPECT_EQ(cv::GetU16(flag), 0u);
}

TEST(DirectoriesDialog, CancelStoresNothingAndTheListStopsAtSixteen) {
  Prefs prefs;
  std::string many;
  for (int i = 0; i < 16; ++i) many += (i ? ";/s" : "/s") + std::to_string(i);
  std::vector<char> field(4096, 0);
  std::memcpy(field.data(), many.data(), many.size());
  cv::SetPreference(field.data(), cv::kPrefDirectories, 768, 4096);
  cv::ClearPreferencesChanged();
  Browser browser({"/changed/", "/added/"});
  cv::PushScriptedDialog({4150, {FwPress(5), FwPress(7), FwPress(2)}});
  EXPECT_EQ(cv::RunDirectoriesDialog(), 0);
  EXPECT_FALSE(cv::PreferencesChanged());
  EXPECT_EQ(g_browsedFrom.size(), 1u) << "the add button is off with sixteen entries";
  char dir[260];
  cv::GetDefaultDirectoryOfKind(1, dir, sizeof dir);
  EXPECT_STRNE(dir, "/changed/");
}

TEST(DirectoriesDialog, AWorkgroupFolderMustExist) {
  Prefs prefs;
  cv::StoreWorkgroupPath("_Unknown", 0);
  cv::ReadWorkgroupPath();
  std::string share = cvtest::TempDir() + "/Share Point";
  fs::create_directories(share);
  cvtest::TakeShownMessages();
  // On with an empty folder, then a missing one: both keep the dialog open; then an
  // existing one is stored.
  cv::PushScriptedDialog({4150, {FwCheck(13, 1), FwPress(1), FwType(14, "/no/such/share"), FwPress(1),
                                 FwType(14, share), FwPress(1)}});
  ASSERT_EQ(cv::RunDirectoriesDialog(), 1);
  std::string shown = cvtest::TakeShownMessages();
  EXPECT_NE(shown.find("\"\" cannot be used"), std::string::npos) << shown;
  EXPECT_NE(shown.find("/no/such/share\" cannot be used"), std::string::npos) << shown;
  EXPECT_NE(shown.find("is now \"" + share + "\""), std::string::npos) << shown;
  cv::ReadWorkgroupPath();
  EXPECT_EQ(std::string(cv::GetWorkgroupPath()), share);
  EXPECT_TRUE(cv::IsWorkgroupInUse());
  EXPECT_TRUE(cv::WorkgroupFolderExists());
  cv::StoreWorkgroupPath("_Unknown", 0);
  cv::ReadWorkgroupPath();
}

// --- Quick Start ---------------------------------------------------------------------------------

TEST(QuickStart, ChoicesFollowWhatExistsAndCancelOpensNothing) {
  Prefs prefs;
  // No last workspace, no exit workspace: "open a workspace" is preselected; its file
  // dialog is cancelled by the script's end.
  cv::OpenExitWorkspaceOrQuickStart(0);
  cv::PushScriptedDialog({6120, {FwPress(1)}});
  EXPECT_EQ(cv::RunQuickStartDialog(), 1);
  EXPECT_EQ(cv::LastQuickStartRecord().choice, 6);
  EXPECT_EQ(cv::LastQuickStartRecord().result, 1);

  // A last workspace: chosen by default and run after OK (a missing one fails the run).
  std::string last = cvtest::TempDir() + "/quick/last.WOR";
  fs::create_directories(fs::path(last).parent_path());
  std::ofstream(last) << "!Workspace\n!Version 950\n";
  std::vector<char> field(256, 0);
  std::memcpy(field.data(), last.data(), last.size());
  cv::SetPreference(field.data(), cv::kPrefLastWorkspace, 0, 256);
  cv::PushScriptedDialog({6120, {FwPress(1)}});
  EXPECT_EQ(cv::RunQuickStartDialog(), 1);
  EXPECT_EQ(cv::LastQuickStartRecord().choice, 5);
  EXPECT_EQ(std::string(cv::LastQuickStartRecord().lastWorkspace), last);
  fs::remove(last);
  cv::PushScriptedDialog({6120, {FwPress(1)}});
  EXPECT_EQ(cv::RunQuickStartDialog(), 0) << "the chosen workspace was run and failed";
  cv::ClearErrors();

  // Cancel (or no script at all) runs nothing.
  cv::PushScriptedDialog({6120, {FwPress(7), FwPress(2)}});
  EXPECT_EQ(cv::RunQuickStartDialog(), 1);
  EXPECT_EQ(cv::LastQuickStartRecord().result, 0);
  EXPECT_EQ(cv::LastQuickStartRecord().choice, 7);
  EXPECT_EQ(cv::RunQuickStartDialog(), 1);
  EXPECT_EQ(cv::LastQuickStartRecord().result, 0);
}

// --- The desktop opener -------------------------------------------------------------------------

std::vector<std::vector<std::string>> g_runs;
int g_status = 0;
int FakeRunner(const std::vector<std::string> &argv) {
  g_runs.push_back(argv);
  return g_status;
}
struct Runner {
  explicit Runner(int status) {
    g_runs.clear();
    g_status = status;
    cv::SetShellRunner(&FakeRunner);
  }
  ~Runner() { cv::SetShellRunner(nullptr); }
};

TEST(ShellOpen, TheTargetIsOneArgumentAndAddressesAreEncoded) {
  Runner runner(0);
  char address[] = "   http://example.org/a map?q=\"x\" & y";
  EXPECT_EQ(cv::OpenWithShell(address), 33);
  EXPECT_STREQ(address, "http://example.org/a map?q=\"x\" & y") << "leading blanks go in place";
  ASSERT_EQ(g_runs.size(), 1u);
  EXPECT_EQ(g_runs[0], (std::vector<std::string>{"xdg-open", "http://example.org/a%20map?q=%22x%22%20&%20y"}));
  // A file whose name would split or run something as shell text stays one argument.
  std::string odd = cvtest::TempDir() + "/shell/a b; rm -rf x $(id).txt";
  fs::create_directories(fs::path(odd).parent_path());
  std::ofstream(odd) << "x";
  std::vector<char> target(odd.begin(), odd.end());
  target.push_back(0);
  EXPECT_EQ(cv::OpenWithShell(target.data()), 33);
  ASSERT_EQ(g_runs.size(), 2u);
  EXPECT_EQ(g_runs[1], (std::vector<std::string>{"xdg-open", odd}));
  EXPECT_EQ(cv::EncodeUrl("http://h/%20ok%zz"), "http://h/%20ok%25zz");
}

TEST(ShellOpen, FailuresArePostedWithTheTarget) {
  struct Case { int status; unsigned message; };
  const Case cases[] = {{2, cv::kMsgShellFileNotFound}, {3, cv::kMsgShellNoOpener},
                        {127, cv::kMsgShellNoOpener}, {4, cv::kMsgShellFailed}};
  char url[] = "https://example.org/";
  for (const Case &c : cases) {
    Runner runner(c.status);
    cv::ClearErrors();
    EXPECT_LT(cv::OpenWithShell(url), 33) << c.status;
    EXPECT_TRUE(cv::HasError(c.message)) << c.status;
  }
  // A missing local file is refused before anything runs.
  Runner runner(0);
  cv::ClearErrors();
  char missing[] = "/no/such/file.pdf";
  EXPECT_EQ(cv::OpenWithShell(missing), 2);
  EXPECT_TRUE(cv::HasError(cv::kMsgShellFileNotFound));
  EXPECT_TRUE(g_runs.empty());
}

TEST(ShellMail, AttachmentsGoToTheComposerOrMailIsNotAvailable) {
  {
    Runner runner(0);
    EXPECT_EQ(cv::SendDocumentsByMail({"/maps/a b.wor"}, "Map"), 1);
    ASSERT_EQ(g_runs.size(), 1u);
    EXPECT_EQ(g_runs[0], (std::vector<std::string>{"xdg-email", "--subject", "Map", "--attach", "/maps/a b.wor"}));
  }
  Runner runner(127);
  cv::ClearErrors();
  EXPECT_EQ(cv::SendDocumentsByMail({"/maps/a.wor"}, nullptr), 0);
  EXPECT_TRUE(cv::HasError(cv::kMsgMailNotAvailable));
}

}  // namespace
