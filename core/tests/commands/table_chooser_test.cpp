// The table chooser: the names come back in the chosen list's order joined by ", ", whole
// however many and however long the aliases are; OK with nothing chosen takes the tables
// selected in the available list; one qualifying table is taken without asking. The Map
// Chosen Tables command maps what was chosen.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "commands_support.h"
#include "commands/table_chooser.h"
#include "test_support.h"
#include "windows/registry/window_registry.h"

using namespace cmdtest;

namespace {

constexpr unsigned kChooserDlg = 3340;

class TableChooser : public ::testing::Test {
 protected:
  void SetUp() override { PrepareDrawing(); }
  void TearDown() override { CloseAll(); }
  // Makes a mappable table of each name.
  void OpenAs(const std::vector<std::string> &names) {
    for (const std::string &n : names) ASSERT_NE(CreateTable(n, true), "") << n;
  }
};

TEST_F(TableChooser, ReturnsTheChosenNamesInTheirOrder) {
  OpenAs({"alpha", "beta", "gamma"});
  struct Case {
    const char *what;
    std::vector<cv::FwScriptStep> steps;
    int result;
    std::string names;
  };
  const std::vector<Case> cases = {
      {"chosen one by one", {cv::FwValue(3, "gamma"), cv::FwPress(4), cv::FwValue(3, "alpha"), cv::FwPress(4),
                             cv::FwPress(1)}, 1, "gamma, alpha"},
      {"OK takes the selected available table", {cv::FwValue(3, "beta"), cv::FwPress(1)}, 1, "beta"},
      {"removed again", {cv::FwPress(5), cv::FwValue(8, "beta"), cv::FwPress(6), cv::FwPress(1)}, 1, ""},
      {"cancelled", {cv::FwPress(5), cv::FwPress(2)}, 0, ""},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    Script(kChooserDlg, c.steps);
    std::string names = "left over";
    EXPECT_EQ(cv::ChooseTables(kChooserDlg, nullptr, &names), c.result);
    EXPECT_EQ(cv::ScriptedDialogsLeft(), 0u);
    if (c.result) {
      if (!c.names.empty()) EXPECT_EQ(names, c.names);
      else EXPECT_EQ(names.find("beta"), std::string::npos) << names;
    } else {
      EXPECT_EQ(names, "");
    }
  }
}

// Aliases as long as a table name may be, more of them than 32 bytes each allow once
// joined: every name comes back whole.
TEST_F(TableChooser, LongAliasesComeBackWhole) {
  std::vector<std::string> aliases;
  std::string expected;
  for (int i = 0; i < 45; ++i) {
    char alias[40];
    std::snprintf(alias, sizeof alias, "a_table_with_a_long_alias_%05d", i);
    aliases.push_back(alias);
  }
  OpenAs(aliases);
  Script(kChooserDlg, {cv::FwPress(5), cv::FwPress(1)});
  std::string names;
  ASSERT_EQ(cv::ChooseTables(kChooserDlg, nullptr, &names), 1);
  EXPECT_GT(names.size(), 45u * 32u);
  for (const std::string &a : aliases) EXPECT_NE(names.find(a), std::string::npos) << a;
  EXPECT_EQ(names.size(), 45u * 31u + 44u * 2u);
}

TEST_F(TableChooser, OneQualifyingTableIsTakenWithoutAsking) {
  OpenAs({"only"});
  std::string names;
  EXPECT_EQ(cv::ChooseTables(kChooserDlg, nullptr, &names), 1);
  EXPECT_EQ(names, "only");
}

TEST_F(TableChooser, MapChosenTablesMapsThem) {
  OpenAs({"one", "two", "three"});
  Script(kChooserDlg, {cv::FwValue(3, "three"), cv::FwPress(4), cv::FwValue(3, "one"), cv::FwPress(4),
                       cv::FwPress(1)});
  EXPECT_EQ(RunStatement("Run Menu Command 602"), 1);
  EXPECT_EQ(cv::ScriptedDialogsLeft(), 0u);
  EXPECT_EQ(LayerNames(), "three,one");
  // Cancelled: no new window.
  cv::CloseAllAppWindows();
  Script(kChooserDlg, {cv::FwPress(2)});
  EXPECT_EQ(RunStatement("Run Menu Command 602"), 1);
  EXPECT_EQ(FrontMap(), 0);
}

}  // namespace
