// The undo keeps the last change of at most its budget of rows (ten unless the
// preferences say otherwise); a larger change goes on without it, and the user is told, as
// a user running the statements sees it: an Update, Delete or Insert of more rows says so
// before it begins, any other change that outgrows the undo says so once. A change within the
// budget is undone; a table whose undo was turned off says nothing, until an undo is asked
// for. A browser or a graph showing the table changes none of it.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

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
  // One run of the cases that end well and one of those that fail, each case on its own
  // copy of the table, opened, changed, rolled back and closed with all it shows: each
  // case's output follows its mark, its messages name its lines.
  for (const bool failing : {false, true}) {
    std::string statements;
    int line = 0;
    struct Placed {
      const BudgetCase *c;
      int first, last;
      std::string mark;
    };
    std::vector<Placed> placed;
    for (const BudgetCase &c : cases) {
      if ((c.err.find("Error") != std::string::npos) != failing) continue;
      const std::string folder = cvtest::FreshFolder("undo-budget");
      const std::string table = cvtest::CopyFixtureTable("us/states", folder);
      const std::string mark = "case " + std::to_string(placed.size());
      const std::string one = "Print \"" + mark + "\"\nOpen Table \"" + table + "\" As s\n" + c.statements +
                              "Rollback Table s\nClose All\n";
      const int lines = static_cast<int>(std::count(one.begin(), one.end(), '\n'));
      placed.push_back({&c, line + 1, line + lines, mark + "\n"});
      statements += one;
      line += lines;
    }
    const auto r = RunLauncher("", statements, "", cvtest::TempDir());
    const std::map<int, std::string> messages = apptest::MessageTextsByLine(r.err);
    std::string unplaced;
    for (const auto &[at, text] : messages)
      if (at < 1 || at > line) unplaced += text;
    EXPECT_EQ(unplaced, "") << "messages of no case";
    for (std::size_t k = 0; k < placed.size(); ++k) {
      const Placed &p = placed[k];
      SCOPED_TRACE(p.c->what);
      std::string err;
      for (auto m = messages.lower_bound(p.first); m != messages.end() && m->first <= p.last; ++m) err += m->second;
      const std::size_t from = r.out.find(p.mark);
      ASSERT_NE(from, std::string::npos) << r.out;
      const std::size_t to = k + 1 < placed.size() ? r.out.find(placed[k + 1].mark, from) : r.out.size();
      EXPECT_EQ(r.out.substr(from + p.mark.size(), to - from - p.mark.size()), p.c->out);
      EXPECT_EQ(err, p.c->err);
    }
    EXPECT_EQ(r.status, failing ? 1 : 0);
  }
}

}  // namespace undo_budget_launcher_test
}  // namespace
