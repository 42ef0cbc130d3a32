// Pick Table (1738) and Open Window TableList: the table list dialog over the tables the
// session has open (fixture copies and a query), flat and grouped by kind; it changes
// nothing, and Close Window TableList has nothing to close.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "commands_support.h"
#include "dialogs/dialog_runner.h"
#include "platform/framework/fw_dialogs.h"
#include "test_support.h"

using namespace cmdtest;

namespace {
namespace table_picker_command_test {

std::vector<std::string> g_list, g_tree;
int g_opened = 0;

void TakeLists(cv::FwObject dialog, unsigned id, int opening) {
  if (!opening || id != 3000) return;
  ++g_opened;
  g_list.clear();
  g_tree.clear();
  char text[256];
  cv::FwObject list = cv::GetDlgCtl(dialog, 10);
  for (int i = 0; i < cv::CountListItems(list); ++i) {
    cv::GetListItemText(list, i, text, sizeof text);
    g_list.emplace_back(text);
  }
  cv::FwObject tree = cv::GetDlgCtl(dialog, 11);
  for (int i = 1; i <= cv::CountTreeItems(tree); ++i) {
    cv::GetTreeItemText(tree, i, text, sizeof text);
    g_tree.push_back(std::string(cv::GetTreeItemParent(tree, i) ? "  " : "") + text);
  }
}

class TablePicker : public ::testing::Test {
 protected:
  void SetUp() override {
    PrepareDrawing();
    OpenFixtureTables();
    ASSERT_EQ(RunStatement("Select name From states Where name Like \"N%\" Into nstates"), 1);
    previous_ = cv::GetDialogShellHooks();
    cv::DialogShellHooks hooks = previous_;
    hooks.applyAlterControlChanges = TakeLists;
    cv::SetDialogShellHooks(hooks);
    g_opened = 0;
  }
  void TearDown() override {
    cv::SetDialogShellHooks(previous_);
    CloseAll();
  }
  cv::DialogShellHooks previous_;
};

TEST_F(TablePicker, TheMenuCommandAndTheWindowWordListTheOpenTables) {
  // The rows the Select chose are the selection, which the picker lists first and under Queries.
  const std::vector<std::string> list{"Selection", "countries", "places", "states", "nstates"};
  const std::vector<std::string> tree{"Queries",     "  nstates", "  Selection", "Other Tables",
                                      "  countries", "  places",  "  states"};
  for (const char *statement : {"Run Menu Command 1738", "Open Window TableList"}) {
    SCOPED_TRACE(statement);
    g_opened = 0;
    // Grouped by kind, then flat again, then closed: nothing else happens.
    Script(3000, {cv::FwCheck(12, 1), cv::FwCheck(12, 0), cv::FwPress(1)});
    EXPECT_EQ(RunStatement(statement), 1);
    EXPECT_EQ(cv::ScriptedDialogsLeft(), 0u);
    EXPECT_EQ(g_opened, 1);
    EXPECT_EQ(g_list, list);
    EXPECT_EQ(g_tree, tree);
  }
  EXPECT_EQ(PrintValue("NumTables()"), "4");
  // The picker is modal: there is never one open to close.
  g_opened = 0;
  EXPECT_EQ(RunStatement("Close Window TableList"), 1);
  EXPECT_EQ(g_opened, 0);
}

}  // namespace table_picker_command_test
}  // namespace
