// The undo keeps the last change of at most its budget of rows (ten unless the
// preferences say otherwise); a larger change goes on without it, and the user is told, as
// a user running the statements sees it: an Update, Delete or Insert of more rows says so
// before it begins, any other change that outgrows the undo says so once. A change within the
// budget is undone; a table whose undo was turned off says nothing, until an undo is asked
// for. A browser or a graph showing the table changes none of it.
#include <gtest/gtest.h>

#include <string>

#include "app_support.h"
#include "test_support.h"

namespace {
namespace undo_budget_launcher_test {

using apptest::RunLauncher;

struct BudgetCase {
  const char *what;
  std::string statements;
  std::string out, err;
};

TEST(UndoBudget, ChangesLargerThanTheUndoKeepsSaySoAndSmallOnesAreUndone) {
  const std::string live = "Select * From s Where fips > 0 Into live NoSelect\nPrint TableInfo(live, 8)\n";
  const BudgetCase cases[] = {
      {"update of every row", "Update s Set area_sqdeg = 1\nRun Menu Command 201\n", "",
       "Warning: This change of table s cannot be undone: its 56 rows are more than the undo keeps.\n"
       "Error: There is nothing to undo.\n"},
      {"delete of most rows", "Select * From s Where fips < 60\nDelete From Selection\n" + live + "Run Menu Command 201\n" + live,
       "5\n5\n",
       "Warning: This change of table s cannot be undone: its 51 rows are more than the undo keeps.\n"
       "Error: There is nothing to undo.\n"},
      {"delete of a few rows", "Select * From s Where fips < 6\nDelete From Selection\n" + live + "Run Menu Command 201\n" + live,
       "52\n56\n", ""},
      {"insert of every row again", "Insert Into s Select * From s\nRun Menu Command 201\n", "",
       "Warning: This change of table s cannot be undone: its 56 rows are more than the undo keeps.\n"
       "Error: There is nothing to undo.\n"},
      // A change whose size shows only as it goes: the rows a combine deletes.
      {"combine of every row", "Select * From s\nObjects Combine\nRun Menu Command 201\n", "",
       "Warning: This change of table s cannot be undone: it is larger than the undo keeps.\n"
       "Error: There is nothing to undo.\n"},
      {"undo turned off", "Set Table s Undo Off\nUpdate s Set area_sqdeg = 1\nDelete From s\n" + live, "0\n", ""},
      {"undo asked for after a change with the undo turned off",
       "Set Table s Undo Off\nDelete From s Where RowID = 3\nRun Menu Command 201\n" + live, "55\n",
       "Error: There is nothing to undo: the undo of table s is off (Set Table s Undo On turns it on again).\n"},
      // A browser of the table redraws while the change goes on; what the change said before
      // must still be shown.
      {"update of every row in a browser", "Browse * From s\nUpdate s Set area_sqdeg = 1\nRun Menu Command 201\n", "",
       "Warning: This change of table s cannot be undone: its 56 rows are more than the undo keeps.\n"
       "Error: There is nothing to undo.\n"},
      {"browser clear of most rows",
       "Browse * From s\nSelect * From s Where fips < 60\nRun Menu Command 205\n" + live + "Run Menu Command 201\n" + live,
       "5\n5\n",
       "Warning: This change of table s cannot be undone: its 51 rows are more than the undo keeps.\n"
       "Error: There is nothing to undo.\n"},
      {"browser cut of most rows",
       "Browse * From s\nSelect * From s Where fips < 60\nRun Menu Command 202\n" + live + "Run Menu Command 201\n" + live,
       "5\n5\n",
       "Warning: This change of table s cannot be undone: its 51 rows are more than the undo keeps.\n"
       "Error: There is nothing to undo.\n"},
      {"browser clear of a few rows",
       "Browse * From s\nSelect * From s Where fips < 6\nRun Menu Command 205\n" + live + "Run Menu Command 201\n" + live,
       "52\n56\n", ""},
      {"delete of every row in a graph", "Graph name, area_sqdeg From s\nDelete From s\nRun Menu Command 201\n" + live, "0\n",
       "Warning: This change of table s cannot be undone: its 56 rows are more than the undo keeps.\n"
       "Error: There is nothing to undo.\n"},
      {"combine of every row in a browser", "Browse * From s\nSelect * From s\nObjects Combine\nRun Menu Command 201\n", "",
       "Warning: This change of table s cannot be undone: it is larger than the undo keeps.\n"
       "Error: There is nothing to undo.\n"},
  };
  for (const BudgetCase &c : cases) {
    SCOPED_TRACE(c.what);
    const std::string folder = cvtest::FreshFolder("undo-budget");
    const std::string table = cvtest::CopyFixtureTable("us/states", folder);
    const auto r = RunLauncher("", "Open Table \"" + table + "\" As s\n" + c.statements + "Rollback Table s\n", "", folder);
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(apptest::MessageTexts(r.err), c.err);
    EXPECT_EQ(r.status, c.err.find("Error") == std::string::npos ? 0 : 1);
  }
}

}  // namespace undo_budget_launcher_test
}  // namespace
