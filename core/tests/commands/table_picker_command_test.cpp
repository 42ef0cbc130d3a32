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
  // The rows the Select chose are nstates's own: the picker lists it, not "Selection" again.
  const std::vector<std::string> list{"countries", "places", "states", "nstates"};
  const std::vector<std::string> tree{"Queries", "  nstates", "Other Tables", "  countries", "  places", "  states"};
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

// "Selection" is offered when it stands for rows no listed table holds as they are: the
// rows of an unnamed result, or rows picked or dropped one by one since a query chose
// them. A named result whose rows are all still selected is listed by its own name only.
// Listing never makes a table.
TEST_F(TablePicker, SelectionIsOfferedOnlyWhereNoListedTableHoldsItsRows) {
  const struct {
    std::vector<const char *> statements;
    std::vector<std::string> list;
  } cases[] = {
      // A named view, a named grouped result and a named query of every row of a table.
      {{}, {"countries", "places", "states", "nstates"}},
      {{"Select Left$(name, 1) \"initial\", Count(*) From states Group By 1 Into initials"},
       {"countries", "places", "states", "nstates", "initials"}},
      {{"Select * From places Into everyplace"}, {"countries", "places", "states", "nstates", "everyplace"}},
      // Unnamed results: the Selection is their only name.
      {{"Select * From states Where name Like \"M%\""}, {"Selection", "countries", "places", "states", "nstates"}},
      {{"Select Left$(name, 1), Count(*) From states Group By 1"},
       {"Selection", "countries", "places", "states", "nstates"}},
      // The rows inverted: they no longer are the view's.
      {{"Run Menu Command 311"}, {"Selection", "countries", "places", "states", "nstates"}},
      // Every row inverted leaves none: nothing to offer.
      {{"Select * From places Into everyplace", "Run Menu Command 311"},
       {"countries", "places", "states", "nstates", "everyplace"}},
      // The Selection named by a statement is a query of its own, listed as such.
      {{"Run Menu Command 311", "Fetch First From Selection"},
       {"countries", "places", "states", "nstates", "Query*"}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.statements.empty() ? "nstates" : c.statements.back());
    CloseAll();
    OpenFixtureTables();
    ASSERT_EQ(RunStatement("Select name From states Where name Like \"N%\" Into nstates"), 1);
    for (const char *statement : c.statements) ASSERT_EQ(RunStatement(statement), 1) << statement;
    const std::string tables = PrintValue("NumTables()");
    g_opened = 0;
    Script(3000, {cv::FwPress(1)});
    EXPECT_EQ(RunStatement("Run Menu Command 1738"), 1);
    EXPECT_EQ(g_opened, 1);
    // "Query*": a query's name, numbered by the session's counter.
    std::vector<std::string> listed = g_list;
    if (!listed.empty() && c.list.back() == "Query*" && listed.back().rfind("Query", 0) == 0) listed.back() = "Query*";
    EXPECT_EQ(listed, c.list);
    EXPECT_EQ(PrintValue("NumTables()"), tables);
  }
}

}  // namespace table_picker_command_test
}  // namespace
