// The undo keeps the last change of at most its budget of rows (ten unless the
// preferences say otherwise); a larger change goes on without it, and the user is told, as
// a user running the statements sees it: an Update, Delete or Insert of more rows says so
// before it begins, any other change that outgrows the undo says so once. A change within the
// budget is undone; a table whose undo was turned off says nothing.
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
