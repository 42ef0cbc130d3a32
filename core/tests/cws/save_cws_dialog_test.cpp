// The Save CWS Window dialog: the statement it composes for the chosen windows and default,
// one map window saved without asking, none said, OK without a choice refused, a choice
// too long for one statement refused whole; and a workspace name ending in "cws" opens it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "cws/cws_save.h"
#include "cws_support.h"
#include "foundation/error_stack.h"
#include "foundation/message_ids.h"
#include "platform/framework/fw_dialogs.h"
#include "test_support.h"
#include "windows/registry/window_registry.h"
#include "windows/workspace_writer.h"

namespace {
namespace save_cws_dialog_test {

using cwstest::Attr;
using cwstest::RunStatement;

// Checks the saving of map windows as a CWS document, first as composed statement text and then
// through the dialog and files on disk. The compose tests pass window ids and titles as plain
// arrays, so they need no open tables or windows. The dialog tests share a fixture that opens two
// tables; they open map windows, queue a script where a dialog is expected, and parse the written
// document to see which windows it holds.
TEST(SaveCwsCompose, TheChosenWindowsAndTheDefaultByItsTitle) {
  const long windows[] = {101, 205, 307};
  const char *titles[] = {"states Map", "places Map", "world Map"};
  struct Case {
    // Positions in the windows array, not window ids: {0, 1} stands for 101 and 205.
    std::vector<int> chosen;
    const char *defaultTitle;
    const char *statement;
  };
  // In the first case "places Map" is found at position 1 of the titles, so the default is the
  // window at the same position, 205.
  const Case cases[] = {
      {{0, 1}, "places Map", "Save CWS Window (101,205) Default 205 As \"x.cws\""},
      {{1}, "places Map", "Save CWS Window (205) Default 205 As \"x.cws\""},
      // No title matches (an empty combo): the first listed window, chosen or not.
      {{1, 2}, "", "Save CWS Window (205,307) Default 101 As \"x.cws\""},
      // Titles compare in their letter case.
      {{0, 2}, "WORLD MAP", "Save CWS Window (101,307) Default 101 As \"x.cws\""},
  };
  for (const Case &c : cases) {
    std::string statement;
    ASSERT_TRUE(cv::ComposeSaveCwsStatement(windows, 3, c.chosen.data(), static_cast<int>(c.chosen.size()),
                                            c.defaultTitle, titles, "x.cws", &statement));
    EXPECT_EQ(statement, c.statement);
  }
  // A file name's quotes are doubled: the name cannot end the literal.
  std::string statement;
  const int one = 0;
  // The count of 1 limits the listing to window 101 although the arrays hold three, and the empty
  // title makes that window the default.
  ASSERT_TRUE(cv::ComposeSaveCwsStatement(windows, 1, &one, 1, "", titles, "a\" Default 1 As \"b.cws", &statement));
  EXPECT_EQ(statement, "Save CWS Window (101) Default 101 As \"a\"\" Default 1 As \"\"b.cws\"");
}

TEST(SaveCwsCompose, AChoiceTooLongForOneStatementIsRefusedWhole) {
  std::vector<long> windows;
  std::vector<int> chosen;
  std::vector<std::string> names;
  for (int i = 0; i < 300; ++i) {
    // Ids of ten digits make the list long: 300 of them with 299 commas take 3299 characters,
    // while the 100 chosen in the last call take 1099.
    windows.push_back(1000000000L + i);
    chosen.push_back(i);
    names.push_back("w" + std::to_string(i));
  }
  std::vector<const char *> titles;
  // The pointers refer to text owned by names, so they are collected only once names is complete;
  // a later push_back could move the strings and leave them dangling.
  for (const std::string &n : names) titles.push_back(n.c_str());
  cv::ClearErrors();
  // Starts non-empty, so the check for an empty statement proves that the refused call cleared it.
  std::string statement = "left over";
  EXPECT_FALSE(cv::ComposeSaveCwsStatement(windows.data(), 300, chosen.data(), 300, "", titles.data(), "x.cws",
                                           &statement));
  EXPECT_TRUE(statement.empty());
  ASSERT_FALSE(cvtest::PostedErrors().empty());
  EXPECT_EQ(cvtest::PostedErrors()[0].id, cv::kMsgCwsStatementTooLong);
  cv::ClearErrors();
  // Fewer windows fit.
  EXPECT_TRUE(cv::ComposeSaveCwsStatement(windows.data(), 300, chosen.data(), 100, "", titles.data(), "x.cws",
                                          &statement));
}

class SaveCwsDialog : public ::testing::Test {
 protected:
  void SetUp() override {
    cv::ClearScriptedDialogs();
    folder_ = cwstest::OpenStatesAndPlaces("save_cws_dialog");
  }
  void TearDown() override {
    cv::ClearScriptedDialogs();
    cwstest::CloseAll();
  }
  std::string folder_;
};

TEST_F(SaveCwsDialog, NoMapWindowIsSaid) {
  const std::string path = folder_ + "/none.cws";
  // Discards messages shown earlier, so the text found below must come from this call.
  cvtest::TakeShownMessages();
  EXPECT_EQ(cv::RunSaveCwsWindowDialog(path.c_str()), 0);
  EXPECT_NE(cvtest::TakeShownMessages().find("There is no map window"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(path));
}

TEST_F(SaveCwsDialog, OneMapWindowIsSavedWithoutAsking) {
  ASSERT_EQ(RunStatement("Map From states"), 1);
  const std::string path = folder_ + "/one.cws";
  EXPECT_EQ(cv::RunSaveCwsWindowDialog(path.c_str()), 1);
  EXPECT_EQ(cv::ScriptedDialogsLeft(), 0u);
  const cv::XmlNode root = cwstest::ReadDocument(path);
  EXPECT_EQ(Attr(&root, "defaultMap"), "Map" + cwstest::Id(cwstest::FrontMap()));
  EXPECT_NE(cwstest::FindMap(root, cwstest::FrontMap()), nullptr);
}

TEST_F(SaveCwsDialog, EachClickChoosesOrDropsAWindowAndTheDefaultIsOneOfThem) {
  ASSERT_EQ(RunStatement("Map From states"), 1);
  // Each id is read right after its own Map statement, while that window is still in front; the
  // next statement brings another one forward.
  const cv::FwObject states = cwstest::FrontMap();
  ASSERT_EQ(RunStatement("Map From places"), 1);
  const cv::FwObject places = cwstest::FrontMap();
  ASSERT_EQ(RunStatement("Map From places, states"), 1);
  const cv::FwObject both = cwstest::FrontMap();
  char title[256] = "";
  cv::GetWindowTitle(cv::kWinMap, places, title, sizeof title);
  // Copied at once because the same buffer receives the states title next.
  const std::string placesTitle = title;
  cv::GetWindowTitle(cv::kWinMap, states, title, sizeof title);
  const std::string statesTitle = title;
  // OK with nothing chosen is refused and the dialog stays; then states and places are
  // chosen, both clicked once more drops both, and the third click takes places back.
  cv::FwDialogScript script;
  script.dialogId = 7600;
  script.strict = true;
  // Item 4 toggles a window. After the refused OK, states is clicked three times (on, off, on) and
  // places once, so both end up chosen. Item 3 then picks places as the default, and the last
  // press accepts.
  script.steps = {cv::FwPress(1),
                  cv::FwValue(4, statesTitle),
                  cv::FwValue(4, placesTitle),
                  cv::FwValue(4, statesTitle),
                  cv::FwValue(4, statesTitle),
                  cv::FwValue(3, placesTitle),
                  cv::FwPress(1)};
  cv::PushScriptedDialog(script);
  cvtest::TakeShownMessages();
  const std::string path = folder_ + "/two.cws";
  EXPECT_EQ(cv::RunSaveCwsWindowDialog(path.c_str()), 1);
  EXPECT_NE(cvtest::TakeShownMessages().find("Choose at least one map window"), std::string::npos);
  const cv::XmlNode root = cwstest::ReadDocument(path);
  EXPECT_EQ(Attr(&root, "defaultMap"), "Map" + cwstest::Id(places));
  EXPECT_NE(cwstest::FindMap(root, states), nullptr);
  EXPECT_NE(cwstest::FindMap(root, places), nullptr);
  // The third map was open but never clicked, so its absence shows that the choice is obeyed
  // rather than every map window being saved.
  EXPECT_EQ(cwstest::FindMap(root, both), nullptr);
}

TEST_F(SaveCwsDialog, CancelWritesNothing) {
  ASSERT_EQ(RunStatement("Map From states"), 1);
  // A second map window is needed for the dialog to appear, since a single one is saved without
  // asking.
  ASSERT_EQ(RunStatement("Map From places"), 1);
  cv::FwDialogScript script;
  script.dialogId = 7600;
  // A window is chosen before 2 is pressed, so the missing file results from cancelling and not
  // from an empty choice.
  script.steps = {cv::FwSelect(4, 0), cv::FwPress(2)};
  cv::PushScriptedDialog(script);
  const std::string path = folder_ + "/cancel.cws";
  EXPECT_EQ(cv::RunSaveCwsWindowDialog(path.c_str()), 0);
  EXPECT_FALSE(std::filesystem::exists(path));
}

TEST_F(SaveCwsDialog, AWorkspaceNameEndingInCwsSavesTheMapWindows) {
  ASSERT_EQ(RunStatement("Map From states"), 1);
  const std::string path = folder_ + "/session.cws";
  // No script is queued: with a single map window there is nothing to ask. Reading the result back
  // as XML with a Map element shows that the name's ending selected the CWS form.
  ASSERT_EQ(RunStatement("Save Workspace As \"" + path + "\""), 1);
  const cv::XmlNode root = cwstest::ReadDocument(path);
  EXPECT_NE(cwstest::FindMap(root, cwstest::FrontMap()), nullptr);
}

}  // namespace save_cws_dialog_test
}  // namespace
