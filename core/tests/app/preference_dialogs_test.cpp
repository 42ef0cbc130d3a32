// The shell's dialogs with scripted answers (Directories, Quick Start), the default
// directory cache and the desktop opener.
#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/app.h"
#include "byte_order.h"
#include "foundation/file_kinds.h"
#include "settings/default_directories.h"
#include "foundation/error_stack.h"
#include "foundation/paths.h"
#include "coordsys/coordsys.h"
#include "foundation/date_time.h"
#include "foundation/screen_metrics.h"
#include "dialogs/window_painting.h"
#include "windows/registry/window_registry.h"
#include "preference_dialogs/preference_dialogs.h"
#include "settings/preferences.h"
#include "app/product_links.h"
#include "foundation/system_services.h"
#include "foundation/message_ids.h"
#include "platform/registry/registry.h"
#include "app/recent_files_menu.h"
#include "settings/shell_integration.h"
#include "app/startup_documents.h"
#include "test_support.h"
#include "app/user_setup.h"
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

// A directory field filled to its last byte gives those 256 bytes (cut to 255 and the
// terminator), never bytes of the field after it.
TEST(DefaultDirectories, AFullFieldNeverTakesBytesOfTheNext) {
  Prefs prefs;
  std::string full(256, 'd');
  full[0] = '/';
  ASSERT_EQ(cv::SetPreference(full.data(), cv::kPrefDirectories, 0, 256), 1);
  char next[256] = "/next/field/";
  ASSERT_EQ(cv::SetPreference(next, cv::kPrefDirectories, 256, 256), 1);
  cv::ResetDefaultDirectories();
  char dir[600];
  std::memset(dir, 'x', sizeof dir);
  cv::GetDefaultDirectoryOfKind(1, dir, sizeof dir);
  EXPECT_EQ(std::string(dir), full.substr(0, 255));
  ASSERT_EQ(cv::GetDefaultDirectoryOfKind(3, dir, sizeof dir), 1);
  EXPECT_STREQ(dir, "/next/field/");
  cv::ResetDefaultDirectories();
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

// --- Recent files submenu -----------------------------------------------------------------------

TEST(RecentFilesMenu, BuiltFromTheListAndReopensByKind) {
  Prefs prefs;
  cv::ClearRecentFiles();
  cv::DestroyRecentFilesMenu();
  EXPECT_EQ(cv::NoteRecentFile("/maps/a.TAB", cv::kRecentTable), 0) << "no submenu: nothing noted";
  EXPECT_EQ(cv::GetRecentFileCount(), 0);
  EXPECT_EQ(cv::UpdateRecentFilesMenu(), 0);

  std::string dir = cvtest::TempDir() + "/recent";
  fs::create_directories(dir);
  std::string first = dir + "/first.WOR", second = dir + "/R&D.WOR";
  for (const std::string &p : {first, second}) std::ofstream(p) << "!Workspace\n!Version 950\n";
  cv::CreateRecentFilesMenu();
  ASSERT_NE(cv::GetRecentFilesMenu(), nullptr);
  EXPECT_EQ(cv::GetRecentFilesMenu()->hasContent, 0);
  ASSERT_EQ(cv::NoteRecentFile(first.c_str(), cv::kRecentWorkspace), 1);
  ASSERT_EQ(cv::NoteRecentFile(second.c_str(), cv::kRecentWorkspace), 1);
  EXPECT_TRUE(cv::PreferencesChanged()) << "the list is stored at once";
  const cv::RecentFilesMenu *menu = cv::GetRecentFilesMenu();
  ASSERT_EQ(menu->count, 2);
  EXPECT_EQ(menu->hasContent, 1);
  EXPECT_EQ(std::string(menu->items[0].text).substr(0, 4), "&1. ");
  EXPECT_NE(std::string(menu->items[0].text).find("R&&D.WOR"), std::string::npos) << menu->items[0].text;
  EXPECT_EQ(menu->items[0].command, 150);
  EXPECT_EQ(menu->items[1].command, 151);
  EXPECT_STRNE(menu->items[1].help, "");

  // Command 151 runs the older workspace, which comes back on top; the next workspace
  // dialog starts in its folder.
  cv::SetDefaultDirectory(cv::kKindWorkspace, "/elsewhere/");
  ASSERT_EQ(cv::OpenRecentFile(151), 1);
  char folder[260] = "";
  cv::GetDefaultDirectoryOfKind(cv::kKindWorkspace, folder, sizeof folder);
  EXPECT_EQ(std::string(folder), dir + "/");
  char path[cv::kRecentFilePathSize];
  ASSERT_EQ(cv::GetRecentFile(0, path, nullptr), 1);
  EXPECT_EQ(std::string(path), first);
  EXPECT_EQ(cv::GetRecentFilesMenu()->count, 2);
  char last[261] = {};
  cv::GetPreference(last, cv::kPrefLastWorkspace, 0, 260);
  EXPECT_EQ(std::string(last), first) << "the last workspace for Quick Start";
  // A command past the list fails and says which recent file is missing.
  cv::ClearErrors();
  EXPECT_EQ(cv::OpenRecentFile(159), 0);
  const auto errors = cvtest::PostedErrors();
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].id, 44003u);
  EXPECT_EQ(errors[0].arg1, "10");
  cv::ClearErrors();
  cv::DestroyRecentFilesMenu();
  cv::ClearRecentFiles();
}

// --- Preference dialogs ------------------------------------------------------------------------

unsigned Pref16(int id, int pos) {
  unsigned char v[2] = {};
  cv::GetPreference(v, id, pos, 2);
  return cv::GetU16(v);
}
void SetPref16(int id, int pos, unsigned value) {
  unsigned char v[2];
  cv::PutU16(v, static_cast<std::uint16_t>(value));
  cv::SetPreference(v, id, pos, 2);
}

TEST(GeneralPrefsDialog, DateWindowTakesEffectAtOnceAndCancelPutsItBack) {
  Prefs prefs;
  SetPref16(cv::kPrefGeneral, 1174, 30);
  cv::SetDateWindow(30);
  cv::ClearPreferencesChanged();
  // A date window typed, then a refused number (message 3091 keeps the dialog open),
  // then Cancel: neither the record nor the window in force change.
  cv::PushScriptedDialog({cv::kGeneralPrefsDialog, {FwType(22, "45"), FwType(16, "900"), FwPress(1), FwPress(2)}});
  cvtest::TakeShownMessages();
  EXPECT_EQ(cv::RunGeneralPrefsDialog(), 0);
  EXPECT_NE(cvtest::TakeShownMessages(), "") << "the out-of-range number was refused with a message";
  EXPECT_EQ(cv::GetDateWindow(), 30);
  EXPECT_EQ(Pref16(cv::kPrefGeneral, 1174), 30u);
  EXPECT_FALSE(cv::PreferencesChanged());
  // Off, then OK: stored, and in force.
  cv::PushScriptedDialog({cv::kGeneralPrefsDialog, {FwPress(20), FwPress(1)}});
  EXPECT_EQ(cv::RunGeneralPrefsDialog(), 1);
  EXPECT_EQ(cv::GetDateWindow(), 0xFFFF);
  EXPECT_EQ(Pref16(cv::kPrefGeneral, 1174), 0xFFFFu);
  // On again (30 by default) with a typed 50 and a grid handler.
  cv::PushScriptedDialog({cv::kGeneralPrefsDialog, {FwPress(21), FwType(22, "50"), FwPress(30), FwPress(1)}});
  EXPECT_EQ(cv::RunGeneralPrefsDialog(), 1);
  EXPECT_EQ(cv::GetDateWindow(), 50);
  EXPECT_EQ(Pref16(cv::kPrefGeneral, 1174), 50u);
  unsigned char handler[4];
  cv::GetPreference(handler, cv::kPrefGeneral, 3804, 4);
  EXPECT_EQ(cv::GetU32(handler), 2u);
  EXPECT_TRUE(cv::PreferencesChanged());
  cv::SetDateWindow(0xFFFF);
}

TEST(SystemPrefsDialog, ExitWorkspaceAndQuickStartKeepEachOtherConsistent) {
  struct Case { unsigned flags, quick; int press; unsigned flagsAfter, quickAfter; };
  const Case cases[] = {
      {0, 0, 9, 1, 1},    // Quick Start on while the save is off turns the save on
      {1, 1, 7, 0, 0},    // no save: no Quick Start either
      {0, 0, 8, 17, 0},   // restore at start-up needs the save
      {1, 1, 9, 17, 0},   // Quick Start off with the save on: restore at start-up instead
      {17, 0, 8, 1, 0},
  };
  for (const Case &c : cases) {
    Prefs prefs;
    SetPref16(cv::kPrefGeneral, 6, c.flags);
    SetPref16(cv::kPrefStartup, 2, c.quick);
    // A click turns the box over from what it shows.
    const bool shown = c.press == 7 ? (c.flags & 1) != 0 : c.press == 8 ? (!c.quick && (c.flags & 16)) : c.quick != 0;
    cv::PushScriptedDialog({cv::kSystemPrefsDialog, {FwCheck(c.press, shown ? 0 : 1), FwPress(1)}});
    EXPECT_EQ(cv::RunSystemPrefsDialog(), 1);
    EXPECT_EQ(Pref16(cv::kPrefGeneral, 6), c.flagsAfter) << c.flags << "/" << c.quick << " press " << c.press;
    EXPECT_EQ(Pref16(cv::kPrefStartup, 2), c.quickAfter) << c.flags << "/" << c.quick << " press " << c.press;
  }
}

TEST(SmallPrefsDialogs, StoredOnOkOnlyExceptTheMapChoices) {
  Prefs prefs;
  cv::PushScriptedDialog({cv::kFindPrefsDialog, {FwPress(5), FwPress(2)}});
  EXPECT_EQ(cv::RunFindPrefsDialog(), 0);
  EXPECT_EQ(Pref16(cv::kPrefFind, 0), 0u);
  cv::PushScriptedDialog({cv::kFindPrefsDialog, {FwPress(5), FwPress(1)}});
  EXPECT_EQ(cv::RunFindPrefsDialog(), 1);
  EXPECT_EQ(Pref16(cv::kPrefFind, 0), 1u);
  // The map choices: every click at once, kept after Cancel; the second choice only
  // while the first is on.
  cv::PushScriptedDialog({cv::kMapChoicePrefsDialog, {FwPress(8), FwPress(6), FwPress(8), FwPress(2)}});
  cv::RunMapChoicePrefsDialog();
  EXPECT_EQ(Pref16(cv::kPrefDialog4171, 0), 2u);
  EXPECT_EQ(Pref16(cv::kPrefDialog4171, 2), 1u);
  cv::PushScriptedDialog({cv::kLayoutPrefsDialog, {FwPress(4), FwPress(8), FwPress(10), FwPress(1)}});
  EXPECT_EQ(cv::RunLayoutPrefsDialog(), 1);
  EXPECT_EQ(Pref16(cv::kPrefLayout, 0), 0u);
  EXPECT_EQ(Pref16(cv::kPrefLayout, 4), 2u);
  EXPECT_EQ(Pref16(cv::kPrefLayout, 6), 0u);
}

std::vector<std::string> g_notices;
void RecordNotice(int notice) { g_notices.push_back("notice " + std::to_string(notice)); }
void RecordRedraw(int which) { g_notices.push_back(which ? "redraw target" : "redraw selection"); }

TEST(PreferencesCommand, ChangesArePushedOutWhenTheHubCloses) {
  Prefs prefs;
  cv::PreferenceNoticeHooks hooks;
  hooks.broadcastWindowNotice = &RecordNotice;
  hooks.redrawHighlight = &RecordRedraw;
  cv::SetPreferenceNoticeHooks(hooks);
  cv::SetCurrentUnits(cv::kCurrentPaperUnits, static_cast<int>(Pref16(cv::kPrefGeneral, 30)));
  int area = static_cast<int>(Pref16(cv::kPrefGeneral, 3810));
  cv::SetCurrentUnits(cv::kCurrentAreaUnits, area);
  g_notices.clear();
  // Only the area units: no notice, the current area units follow.
  cv::PushScriptedDialog({cv::kPrefsHubDialog, {FwPress(4), FwPress(1)}});
  cv::PushScriptedDialog({cv::kGeneralPrefsDialog, {FwSelect(33, 0), FwPress(1)}});
  cv::RunPreferencesCommand();
  int chosen = static_cast<int>(Pref16(cv::kPrefGeneral, 3810));
  EXPECT_EQ(cv::GetCurrentUnits(cv::kCurrentAreaUnits), chosen);
  EXPECT_TRUE(g_notices.empty()) << g_notices.front();
  // Calibration switched on with a screen size: notice 14 goes out.
  cv::PushScriptedDialog({cv::kPrefsHubDialog, {FwPress(4), FwPress(1)}});
  cv::PushScriptedDialog({cv::kGeneralPrefsDialog, {FwCheck(11, 1), FwType(12, "30"), FwType(14, "20"), FwPress(1)}});
  cv::RunPreferencesCommand();
  EXPECT_EQ(g_notices, (std::vector<std::string>{"notice 14"}));
  EXPECT_EQ(Pref16(cv::kPrefGeneral, 24), 1u);
  unsigned char width[8];
  cv::GetPreference(width, cv::kPrefGeneral, 16, 8);
  EXPECT_GT(cv::GetDouble(width), 0.0);
  // Switched off again: back to the system's resolution, notice 14 again.
  g_notices.clear();
  cv::PushScriptedDialog({cv::kPrefsHubDialog, {FwPress(4), FwPress(1)}});
  cv::PushScriptedDialog({cv::kGeneralPrefsDialog, {FwCheck(11, 0), FwPress(1)}});
  cv::RunPreferencesCommand();
  EXPECT_EQ(g_notices, (std::vector<std::string>{"notice 14"}));
  int x = -1, y = -1;
  cv::GetScreenResolutionInForce(&x, &y);
  EXPECT_EQ(x, cv::GetScreenMetrics().pixelsPerInchX);
  // A dialog that changes nothing watched: nothing goes out.
  g_notices.clear();
  cv::PushScriptedDialog({cv::kPrefsHubDialog, {FwPress(15), FwPress(1)}});
  cv::PushScriptedDialog({cv::kLayoutPrefsDialog, {FwPress(1)}});
  cv::RunPreferencesCommand();
  EXPECT_TRUE(g_notices.empty());
  cv::SetPreferenceNoticeHooks({});
  cv::SetScreenCalibration(0, 0, 0);
}

// A calibrated screen size is the pixels per inch every window draws with (the windows'
// own resolution follows the preferences'); a size that gives none, or more than a screen
// can count, keeps the system's.
TEST(PreferencesCommand, ScreenCalibrationIsTheResolutionWindowsDrawWith) {
  const cvtest::HeadlessScreen screen;
  const cv::ScreenMetrics &m = cv::GetScreenMetrics();
  ASSERT_GT(m.width, 0);
  ASSERT_GT(m.pixelsPerInchX, 0);
  const double w = m.width, h = m.height;
  const struct Case {
    int flag;
    double height, width;
    int x, y;  // 0: the system's
  } cases[] = {
      {1, h / 200, w / 100, 100, 200},
      {0, h / 200, w / 100, 0, 0},
      {1, 0, w / 100, 0, 0},
      {1, -h / 100, -w / 100, 0, 0},     // no negative pixels per inch
      {1, h / 1e9, w / 1e9, 0, 0},       // beyond what the drawing counts
      {1, h * 4, w * 4, 0, 0},           // rounds to no pixel at all
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.x);
    cv::SetScreenCalibration(c.flag, c.height, c.width);
    const int wantX = c.x ? c.x : m.pixelsPerInchX, wantY = c.y ? c.y : m.pixelsPerInchY;
    int x = -1, y = -1;
    cv::GetScreenResolutionInForce(&x, &y);
    EXPECT_EQ(x, wantX);
    EXPECT_EQ(y, wantY);
    std::int16_t sx = -1, sy = -1;
    cv::GetScreenResolution(&sx, &sy);
    if (c.x) {
      EXPECT_EQ(sx, c.x);
      EXPECT_EQ(sy, c.y);
      EXPECT_DOUBLE_EQ(cv::PixelsToInchesX(c.x * 3), 3.0);
      EXPECT_EQ(cv::InchesToPixelsY(2.0), 2 * c.y);
    }
    cv::SetScreenCalibration(0, 0, 0);
  }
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

namespace {

void SetProductValue(const char *name, const char *value) {
  char key[128];
  cv::FormatVersionSettingsKey(key, sizeof key);
  cv::PrepareRegistryWrite(cv::kHkeyLocalMachine, key, value, 0, name, 0);
  cv::WriteRegistryValue();
}

TEST(ProductLinks, AddressesFromTheRegistryOrTheDefaults) {
  SetProductValue("FeedbackURL", "_Unknown");
  SetProductValue("UpdateURL", "https://maps.example.com/upd");
  EXPECT_EQ(cv::ComposeUpdateLink(), "https://maps.example.com/upd/?action=UPDATE&Version=9.5.0.0062");
  EXPECT_EQ(cv::ComposeFeedbackLink("6.1.0", "en-GB"),
            "https://corvane.example.org/feedback/?&Version=9.5.0.0062&OSVersion=6.1.0&Culture=en-GB");
  EXPECT_EQ(cv::ComposeFeedbackLink("", ""), "https://corvane.example.org/feedback/?&Version=9.5.0.0062");
  EXPECT_EQ(cv::ReadProductValue("RegisteredOwner"), "");
  SetProductValue("UpdateURL", "_Unknown");
  EXPECT_EQ(cv::ComposeUpdateLink().rfind("https://corvane.example.org/update/?", 0), 0u);
  EXPECT_STREQ(cv::GetVersionText(), "Version 9.5.1");
  // Opening goes through the desktop opener.
  Runner runner(0);
  EXPECT_EQ(cv::OpenUpdateLink(), 1);
  ASSERT_EQ(g_runs.size(), 1u);
  EXPECT_EQ(g_runs[0][1], "https://corvane.example.org/update/?action=UPDATE&Version=9.5.0.0062");
}

TEST(Splash, BitmapsByDepthAndTheMinimumTimeShown) {
  const struct { int bits; unsigned splash, logo; } depths[] = {
      {1, 9049, 9051}, {2, 9049, 9051}, {4, 9050, 9052}, {8, 9050, 9052}, {16, 9054, 9053}, {32, 9054, 9053}};
  for (const auto &d : depths) {
    EXPECT_EQ(cv::SplashBitmapId(d.bits), d.splash) << d.bits;
    EXPECT_EQ(cv::AboutLogoBitmapId(d.bits), d.logo) << d.bits;
  }
  EXPECT_EQ(cv::SplashWaitHundredths(1000, 1100), 200);  // closed after one second: two more
  EXPECT_EQ(cv::SplashWaitHundredths(1000, 1300), 0);
  EXPECT_EQ(cv::SplashWaitHundredths(1000, 5000), 0);
  EXPECT_EQ(cv::SplashWaitHundredths(1000, 900), 300);
}

TEST(AboutBox, ClosesOnOkHeadless) {
  cv::PushScriptedDialog({cv::kAboutDialog, {FwPress(11), FwPress(1)}});
  cv::ShowAboutBox();
  EXPECT_EQ(cv::ScriptedDialogsLeft(), 0u);
}

}  // namespace
