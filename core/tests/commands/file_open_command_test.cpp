// File > Open: the Open Table statement each chosen file means, and what the view choice
// shows: a new map window for the first mappable table and the others added to it, a
// browser for a table without objects and for the browser choice. A file that cannot be opened
// does not stop the next, and an opened table heads the recent files.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "commands_support.h"
#include "commands/file_open_command.h"
#include "settings/preferences.h"
#include "test_support.h"
#include "windows/registry/window_registry.h"

using namespace cmdtest;

namespace {

class FileOpen : public ::testing::Test {
 protected:
  void SetUp() override {
    PrepareDrawing();
    folder_ = cvtest::FreshFolder("open");
    for (const char *t : {"world/countries", "world/places", "us/states"})
      paths_.push_back(cvtest::CopyFixtureTable(t, folder_));
  }
  void TearDown() override {
    cv::SetOpenViewChoice(cv::kOpenViewAutomatic);
    CloseAll();
  }
  // The Open dialog answered with the names (each quoted) and the view (null: the view it
  // shows).
  int Open(const std::vector<std::string> &files, const char *view) {
    std::string typed;
    for (const std::string &f : files) typed += "\"" + f + "\" ";
    if (view) Script(0, {cv::FwType(1152, typed), cv::FwValue(514, view), cv::FwPress(1)});
    else Script(0, {cv::FwType(1152, typed), cv::FwPress(1)});
    const int ok = RunStatement("Run Menu Command 102");
    EXPECT_EQ(cv::ScriptedDialogsLeft(), 0u);
    return ok;
  }
  std::string folder_;
  std::vector<std::string> paths_;
};

TEST_F(FileOpen, TheStatementQuotesThePath) {
  EXPECT_EQ(cv::ComposeOpenTableCommand("/a/b \"c\".tab", nullptr, false),
            "Open Table \"/a/b \"\"c\"\".tab\" Interactive");
  EXPECT_EQ(cv::ComposeOpenTableCommand("/a/b.tab", "pw", true), "Open Table \"/a/b.tab\" Password \"pw\" Hide");
}

TEST_F(FileOpen, ANewMapTakesTheFirstTableAndTheOthersJoinIt) {
  EXPECT_EQ(Open(paths_, "New Mapper"), 1);
  EXPECT_EQ(CountWindowsOfType(cv::kWinMap), 1);
  const std::string names = LayerNames();
  for (const char *t : {"countries", "places", "states"}) EXPECT_NE(names.find(t), std::string::npos) << names;
  char recent[cv::kRecentFilePathSize] = "";
  int kind = 0;
  ASSERT_EQ(cv::GetRecentFile(0, recent, &kind), 1);
  EXPECT_NE(std::string(recent).find("states"), std::string::npos) << recent;
}

TEST_F(FileOpen, TheViewChoiceDecidesTheWindow) {
  const std::string plain = CreateTable("plain", false);
  ASSERT_NE(plain, "");
  RunStatement("Close Table plain");
  struct Case {
    const char *view;
    std::string file;
    int maps, browsers;
  };
  const std::vector<Case> cases = {
      {"Automatic", paths_[0], 1, 0},  // no map yet: a new one
      {"Automatic", plain, 0, 1},
      {"No View", paths_[0], 0, 0},
      {"No View", plain, 0, 0},
      {"New Browser", paths_[0], 0, 1},
      {"Current Mapper", paths_[0], 1, 0},  // no map yet: a new one
      {"New Mapper", plain, 0, 1},  // no objects: a browser instead
      {"New Mapper", paths_[1], 1, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.view) + " " + c.file);
    CloseAll();
    EXPECT_EQ(Open({c.file}, c.view), 1);
    EXPECT_EQ(CountWindowsOfType(cv::kWinMap), c.maps);
    EXPECT_EQ(CountWindowsOfType(cv::kWinBrowser), c.browsers);
  }
}

// The front map takes a table opened for the current mapper; and the Open dialog offers
// the view last chosen in it, a new map, even though the files of that Open after the
// first went into the new map window.
TEST_F(FileOpen, TheDialogOffersTheViewLastChosenInIt) {
  ASSERT_EQ(RunStatement("Open Table \"" + paths_[0] + "\""), 1);
  ASSERT_EQ(RunStatement("Map From countries"), 1);
  EXPECT_EQ(Open({paths_[1]}, "Current Mapper"), 1);
  EXPECT_EQ(CountWindowsOfType(cv::kWinMap), 1);
  EXPECT_NE(LayerNames().find("places"), std::string::npos) << LayerNames();
  CloseAll();
  EXPECT_EQ(Open({paths_[0], paths_[1]}, "New Mapper"), 1);
  EXPECT_EQ(CountWindowsOfType(cv::kWinMap), 1);
  EXPECT_EQ(Open({paths_[2]}, nullptr), 1);
  EXPECT_EQ(CountWindowsOfType(cv::kWinMap), 2);
  // The choice outlives the test otherwise: the dialog is left offering the automatic view.
  CloseAll();
  EXPECT_EQ(Open({paths_[2]}, "Automatic"), 1);
}

TEST_F(FileOpen, AFileThatCannotOpenDoesNotStopTheNext) {
  const std::string damaged = folder_ + "/damaged.tab";
  cvtest::WriteWhole(damaged, "!table\n!version 950\nDefinition Table\n  Type NATIVE Charset\n");
  EXPECT_EQ(Open({damaged, paths_[2]}, "New Browser"), 0);
  EXPECT_EQ(PrintValue("TableInfo(states, 1)"), "states");
}

TEST_F(FileOpen, OpenWorkspaceRunsIt) {
  const std::string wor = folder_ + "/w.wor";
  cvtest::WriteWhole(wor, "!Workspace\n!Version 950\nOpen Table \"" + paths_[1] + "\" As w_places\n");
  Script(0, {cv::FwType(1152, wor), cv::FwPress(1)});
  EXPECT_EQ(RunStatement("Run Menu Command 108"), 1);
  EXPECT_EQ(cv::ScriptedDialogsLeft(), 0u);
  EXPECT_EQ(PrintValue("TableInfo(w_places, 1)"), "w_places");
}

}  // namespace
