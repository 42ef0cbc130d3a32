// The folder browser and the colour dialog on the desktop (Qt's offscreen platform): the
// display's own choosers, answered as a user answers them, give their callers what the
// toolkit's dialogs give; with answers waiting the toolkit's dialogs take them, never shown.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "dialogs/controls/colour_palette.h"
#include "desktop_support.h"
#include "dialogs/file_dialogs.h"
#include "platform/framework/fw_dialogs.h"
#include "settings/default_directories.h"
#include "settings/preferences.h"
#include "tables/open_tables.h"
#include "tables/table_record.h"
#include "test_support.h"
#include "windows/registry/window_registry.h"

namespace {
namespace desktop_choosers_test {

using namespace desktoptest;

TEST(DesktopChoosers, TheFolderChooserGivesTheFolderOrLeavesThePathAlone) {
  const std::string dir = cvtest::FreshFolder("desktop_folder_chooser");
  const std::string inner = dir + "/Inner Folder";
  std::filesystem::create_directories(inner);
  struct Case {
    std::string answer;  // "": Cancel
    int result;
    std::string path;    // the buffer afterwards
  };
  const Case cases[] = {
      {inner, 1, inner + "/"},
      {dir + "/", 1, dir + "/"},
      {"", 0, "/start/as/given/"},
  };
  std::vector<std::string> faults;
  const int rc = RunOnDesktop("", [&] {
    for (const Case &c : cases) {
      char path[4096] = "/start/as/given/";
      ASSERT_EQ(Display()->trigger(c.answer.empty() ? "answer" : ("answer " + c.answer).c_str()), 1);
      const int result = cv::BrowseForFolder(path, sizeof path);
      if (result != c.result || path != c.path)
        faults.push_back("answer \"" + c.answer + "\": " + std::to_string(result) + " " + path);
    }
  });
  ASSERT_EQ(rc, 0) << cvtest::TakeShownMessages();
  EXPECT_TRUE(faults.empty()) << ::testing::PrintToString(faults);
}

TEST(DesktopChoosers, TheColourChooserGivesTheColourPicked) {
  struct Case {
    const char *answer;
    int result;
    std::uint32_t colour;
  };
  const Case cases[] = {
      {"answer #12ab34", 1, 0x12AB34},
      {"answer #ffffff", 1, 0xFFFFFF},
      {"answer", 0, 0x00FF00},  // cancelled: the colour as it was
  };
  std::vector<std::string> faults;
  std::uint32_t scripted = 0;
  int scriptedResult = -1;
  const int rc = RunOnDesktop("", [&] {
    for (const Case &c : cases) {
      std::uint32_t colour = 0x00FF00;
      ASSERT_EQ(Display()->trigger(c.answer), 1);
      const int result = cv::RunColourDialog(&colour);
      if (result != c.result || colour != c.colour)
        faults.push_back(std::string(c.answer) + ": " + std::to_string(result) + " " + std::to_string(colour));
    }
    // A script waiting for the dialog is worked by the toolkit's colour dialog, as in a
    // batch run: its red, green and blue fields.
    cv::PushScriptedDialog({cv::kColourDialogId,
                            {cv::FwType(4, "1"), cv::FwType(5, "2"), cv::FwType(6, "3"), cv::FwPress(1)}});
    scripted = 0xFFFFFF;
    scriptedResult = cv::RunColourDialog(&scripted);
  });
  ASSERT_EQ(rc, 0) << cvtest::TakeShownMessages();
  EXPECT_TRUE(faults.empty()) << ::testing::PrintToString(faults);
  EXPECT_EQ(scriptedResult, 1);
  EXPECT_EQ(scripted, 0x010203u);
}

// The file chooser's types as the user reads them: each description with its patterns once,
// in the open dialog's list and in the save dialog's.
TEST(DesktopChoosers, TheFileChooserNamesEachTypesPatternsOnce) {
  struct Case {
    const char *command;
    const char *first;  // the first type listed
  };
  const Case cases[] = {
      {"Run Menu Command 102", "Corvane Tables (*.tab)"},
      {"Run Menu Command 109", "Workspaces (*.wor)"},
  };
  std::vector<std::string> faults;
  const int rc = RunOnDesktop("", [&] {
    for (const Case &c : cases) {
      ASSERT_EQ(Display()->trigger("answer"), 1);
      RunStatement(c.command);
      const std::vector<std::string> types = LinesStarting(Dump(), "chooser filter\t");
      if (types.empty() || Fields(types[0])[1] != c.first)
        faults.push_back(std::string(c.command) + ": first type " + (types.empty() ? "none" : types[0]));
      for (const std::string &t : types)
        if (std::count(t.begin(), t.end(), '(') != 1) faults.push_back(std::string(c.command) + ": " + t);
    }
  });
  ASSERT_EQ(rc, 0) << cvtest::TakeShownMessages();
  EXPECT_TRUE(faults.empty()) << ::testing::PrintToString(faults);
}

// The worksheet types of the Open dialog each name the files of their own program: the
// Lotus worksheets are not offered as Excel workbooks.
TEST(DesktopChoosers, TheOpenDialogGivesEachWorksheetTypeItsOwnPatterns) {
  struct Case {
    const char *type;
    std::vector<std::string> has, lacks;
  };
  const Case cases[] = {
      {"Lotus 1-2-3", {"*.wks", "*.wk1", "*.wk3", "*.wk4"}, {"xls"}},
      {"Microsoft Excel", {"*.xls"}, {"*.wk"}},
  };
  std::vector<std::string> types;
  const int rc = RunOnDesktop("", [&] {
    ASSERT_EQ(Display()->trigger("answer"), 1);
    RunStatement("Run Menu Command 102");
    types = LinesStarting(Dump(), "chooser filter\t");
  });
  ASSERT_EQ(rc, 0) << cvtest::TakeShownMessages();
  for (const Case &c : cases) {
    std::string line;
    for (const std::string &t : types)
      if (Fields(t).size() > 1 && Fields(t)[1].rfind(c.type, 0) == 0) line = t;
    ASSERT_FALSE(line.empty()) << c.type << " not listed: " << ::testing::PrintToString(types);
    for (const std::string &p : c.has) EXPECT_NE(line.find(p), std::string::npos) << c.type << ": " << line;
    for (const std::string &p : c.lacks) EXPECT_EQ(line.find(p), std::string::npos) << c.type << ": " << line;
  }
}

// File > Open with the native tables listed, a name typed whose extension is that of
// another type of the list: the file opens as that type (its options asked and accepted,
// its table file written beside it), not as a native table that it is not.
TEST(DesktopChoosers, ANameTypedWithAnotherTypesExtensionOpensAsThatType) {
  const struct Case {
    const char *fixture, *file;
    unsigned optionsDialog;
    const char *table;
  } cases[] = {
      {"text/places.csv", "places.csv", 2710, "places"},
      {"text/places.csv", "listed.txt", 2710, "listed"},
      {"shape/states.dbf", "states.dbf", 2720, "states"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.file);
    const std::string dir = cvtest::FreshFolder(std::string("desktop_typed_kind_") + c.table);
    const std::string path = dir + "/" + c.file;
    std::filesystem::copy_file(cvtest::FixturePath(c.fixture), path);
    std::string opened;
    const int rc = RunOnDesktop("", [&] {
      ASSERT_EQ(Display()->trigger(("answer " + path).c_str()), 1);
      Display()->trigger(("dialog later " + std::to_string(c.optionsDialog) + " press 1").c_str());
      RunStatement("Run Menu Command 102");
      cv::TableRecord *t = cv::GetLastOpenedTable();
      if (t) opened = t->name;
    });
    const std::string shown = cvtest::TakeShownMessages();
    ASSERT_EQ(rc, 0) << shown;
    EXPECT_EQ(shown.find("header lines"), std::string::npos) << shown;
    EXPECT_EQ(opened, c.table);
    EXPECT_TRUE(std::filesystem::exists(dir + "/" + c.table + ".TAB"));
  }
}

// The Open chooser's copy box: greyed while the native tables are listed, ticked for a
// comma-separated file it saves the file as a native table beside it and opens that; the
// next Open offers the box as it was left, and cleared the file is registered in place.
TEST(DesktopChoosers, TheOpenChoosersCopyBoxOpensANativeCopy) {
  const std::string dir = cvtest::FreshFolder("desktop_open_copy");
  const std::string csv = dir + "/places.csv";
  std::filesystem::copy_file(cvtest::FixturePath("text/places.csv"), csv);
  const std::string before = cvtest::ReadWhole(csv);
  const std::string other = dir + "/others.csv";
  std::filesystem::copy_file(csv, other);
  std::string first, second, opened;
  const int rc = RunOnDesktop("", [&] {
    ASSERT_EQ(Display()->trigger("check 1"), 1);
    ASSERT_EQ(Display()->trigger(("answer " + csv).c_str()), 1);
    Display()->trigger("dialog later 2710 press 1");
    RunStatement("Run Menu Command 102");
    first = Line(Dump(), "chooser check\t");
    if (cv::TableRecord *t = cv::GetLastOpenedTable()) opened = t->name;
    // Cleared, the next text is registered in place.
    ASSERT_EQ(Display()->trigger("check 0"), 1);
    ASSERT_EQ(Display()->trigger(("answer " + other).c_str()), 1);
    Display()->trigger("dialog later 2710 press 1");
    RunStatement("Run Menu Command 102");
    second = Line(Dump(), "chooser check\t");
  });
  ASSERT_EQ(rc, 0) << cvtest::TakeShownMessages();
  EXPECT_EQ(first, "chooser check\tCreate copy in native format\t0\tgreyed");
  EXPECT_EQ(second, "chooser check\tCreate copy in native format\t1\tgreyed");
  EXPECT_EQ(opened, "places");
  const std::string tab = cvtest::ReadWhole(dir + "/places.TAB");
  EXPECT_NE(tab.find("Type NATIVE"), std::string::npos) << tab;
  EXPECT_TRUE(std::filesystem::exists(dir + "/places.DAT"));
  EXPECT_EQ(cvtest::ReadWhole(csv), before);
  EXPECT_NE(cvtest::ReadWhole(dir + "/others.TAB").find("others.csv"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(dir + "/others.DAT"));
}

int WindowsOfType(int type) {
  cv::WindowCursor cursor;
  int n = 0;
  while (cv::AppWindowRecord *r = cv::NextWindowRecord(&cursor))
    if (r->type == type) ++n;
  return n;
}

// File > Open on the desktop offers the preferred view under the file's type: the table
// opens in the view picked there, and the next Open offers that view again.
TEST(DesktopChoosers, TheOpenChooserOpensTheTableInThePreferredViewPicked) {
  const std::string dir = cvtest::FreshFolder("desktop_open_view");
  const std::string states = cvtest::CopyFixtureTable("us/states", dir);
  const struct Case {
    const char *view;
    int maps, browsers;
  } cases[] = {
      {"No View", 0, 0},
      {"New Browser", 0, 1},
      {"New Mapper", 1, 0},
      {"Automatic", 1, 0},
  };
  std::vector<std::string> faults;
  std::string offered = "Automatic";  // at the start of the run
  const int rc = RunOnDesktop("", [&] {
    for (const Case &c : cases) {
      RunStatement("Close All");
      ASSERT_EQ(Display()->trigger((std::string("view ") + c.view).c_str()), 1);
      ASSERT_EQ(Display()->trigger(("answer " + states).c_str()), 1);
      RunStatement("Run Menu Command 102");
      const std::string shown = Line(Dump(), "chooser view\t");
      if (shown != "chooser view\t" + offered) faults.push_back(std::string(c.view) + ": offered " + shown);
      const int maps = WindowsOfType(cv::kWinMap), browsers = WindowsOfType(cv::kWinBrowser);
      if (maps != c.maps || browsers != c.browsers)
        faults.push_back(std::string(c.view) + ": " + std::to_string(maps) + " maps, " + std::to_string(browsers) +
                         " browsers");
      offered = c.view;
    }
  });
  ASSERT_EQ(rc, 0) << cvtest::TakeShownMessages();
  EXPECT_TRUE(faults.empty()) << ::testing::PrintToString(faults);
}

// Save Workspace starts in the folder workspaces were saved in last and proposes the last
// workspace's name, whatever folder the other choosers went to in between.
TEST(DesktopChoosers, SaveWorkspaceStartsWhereWorkspacesWereSaved) {
  const std::string dir = cvtest::FreshFolder("desktop_workspace_folder");
  const std::string works = dir + "/works", tables = dir + "/tables";
  std::filesystem::create_directories(works);
  std::filesystem::create_directories(tables);
  const std::string states = cvtest::CopyFixtureTable("us/states", tables);
  std::string firstName, secondFolder, secondName, openFolder;
  const int rc = RunOnDesktop("", [&] {
    // The first proposal names no workspace of a run before.
    ASSERT_EQ(Display()->trigger(("answer " + works + "/session.wor").c_str()), 1);
    RunStatement("Run Menu Command 109");
    firstName = Line(Dump(), "chooser name\t");
    // A table opened from another folder: the open chooser goes there.
    ASSERT_EQ(Display()->trigger(("answer " + states).c_str()), 1);
    RunStatement("Run Menu Command 102");
    ASSERT_EQ(Display()->trigger("answer"), 1);
    RunStatement("Run Menu Command 102");
    openFolder = Line(Dump(), "chooser folder\t");
    ASSERT_EQ(Display()->trigger("answer"), 1);
    RunStatement("Run Menu Command 109");
    const std::string dump = Dump();
    secondFolder = Line(dump, "chooser folder\t");
    secondName = Line(dump, "chooser name\t");
  });
  ASSERT_EQ(rc, 0) << cvtest::TakeShownMessages();
  EXPECT_TRUE(std::filesystem::exists(works + "/session.wor"));
  EXPECT_EQ(firstName, "chooser name\tUntitled.wor");
  EXPECT_EQ(openFolder, "chooser folder\t" + tables);
  EXPECT_EQ(secondFolder, "chooser folder\t" + works);
  EXPECT_EQ(secondName, "chooser name\tsession.wor");
}

// File > Open starts in the tables' folder of the Preferences (Directories), not in the
// home or the current folder; once a table was opened from another folder, it starts there.
TEST(DesktopChoosers, OpenStartsInThePreferencesTableFolderThenTheLastOne) {
  const std::string dir = cvtest::FreshFolder("desktop_open_first_folder");
  const std::string preferred = dir + "/preferred", other = dir + "/other";
  std::filesystem::create_directories(preferred);
  std::filesystem::create_directories(other);
  const std::string states = cvtest::CopyFixtureTable("us/states", other);
  std::string first, afterOpen;
  const int rc = RunOnDesktop("", [&] {
    char slot[256] = {};
    std::strncpy(slot, (preferred + "/").c_str(), sizeof slot - 1);
    ASSERT_EQ(cv::SetPreference(slot, cv::kPrefDirectories, 0, sizeof slot), 1);
    cv::ResetDefaultDirectories();
    ASSERT_EQ(Display()->trigger("answer"), 1);
    RunStatement("Run Menu Command 102");
    first = Line(Dump(), "chooser folder\t");
    ASSERT_EQ(Display()->trigger(("answer " + states).c_str()), 1);
    RunStatement("Run Menu Command 102");
    ASSERT_EQ(Display()->trigger("answer"), 1);
    RunStatement("Run Menu Command 102");
    afterOpen = Line(Dump(), "chooser folder\t");
  });
  ASSERT_EQ(rc, 0) << cvtest::TakeShownMessages();
  EXPECT_EQ(first, "chooser folder\t" + preferred);
  EXPECT_EQ(afterOpen, "chooser folder\t" + other);
}

// A chooser asked without a folder starts in the program's current folder, not in the
// folder the chooser before it went to.
TEST(DesktopChoosers, AChooserWithoutAFolderStartsInTheCurrentFolder) {
  const std::string dir = cvtest::FreshFolder("desktop_chooser_current");
  const std::string elsewhere = dir + "/elsewhere", current = dir + "/current";
  std::filesystem::create_directories(elsewhere);
  std::filesystem::create_directories(current);
  const std::filesystem::path was = std::filesystem::current_path();
  std::filesystem::current_path(current);
  std::string first, second;
  const int rc = RunOnDesktop("", [&] {
    ASSERT_EQ(Display()->trigger("answer"), 1);
    EvalTextQuiet("FileSaveAsDlg(\"" + elsewhere + "\", \"a.txt\", \"TXT\", \"Save\")");
    first = Line(Dump(), "chooser folder\t");
    ASSERT_EQ(Display()->trigger("answer"), 1);
    EvalTextQuiet("FileSaveAsDlg(\"\", \"b.txt\", \"TXT\", \"Save\")");
    second = Line(Dump(), "chooser folder\t");
  });
  std::filesystem::current_path(was);
  ASSERT_EQ(rc, 0) << cvtest::TakeShownMessages();
  EXPECT_EQ(first, "chooser folder\t" + elsewhere);
  EXPECT_EQ(second, "chooser folder\t" + current);
}

}  // namespace desktop_choosers_test
}  // namespace
