// The undo of edits of a live PostgreSQL table: an undone Insert, Update or Delete leaves
// the table as it read before (its rows, their count, no pending edits when none are
// left), the command run again redoes the change, and a Commit sends nothing of what was
// undone: a row another client changed after the undo keeps that client's values.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/error_stack.h"
#include "server_test_support.h"
#include "test_support.h"

namespace {
namespace live_table_undo_test {

using cvtest::ServerEval;
using cvtest::ServerRun;

std::string Errors() { return ::testing::PrintToString(cvtest::TakeServerErrors()); }

class LiveTableUndo : public cvtest::PostgresTest {
 protected:
  // A live table "towns" over a server table of three rows (ids 1 to 3, names a, b, c).
  void OpenTowns(const std::string &name, const std::string &cache = "") {
    table_ = schema_ + "." + name;
    ASSERT_TRUE(Sql("CREATE TABLE " + table_ + " (id serial PRIMARY KEY, name varchar(20), pop float8)"));
    ASSERT_TRUE(Sql("INSERT INTO " + table_ + " (name, pop) VALUES ('a', 1), ('b', 2), ('c', 3)"));
    const std::string tab = cvtest::FreshFolder("live-undo-" + name) + "/" + name + ".tab";
    ASSERT_TRUE(ServerRun("Register Table \"" + table_ + "\" Type ODBC Table \"SELECT id, name, pop FROM " + table_ +
                          "\" Connection Handle " + n_ + cache + " Into \"" + tab + "\""))
        << Errors();
    ASSERT_TRUE(ServerRun("Open Table \"" + tab + "\" As towns")) << Errors();
  }
  // The live table's rows "id:name" in row order, after its row count and edited flag.
  std::string Live() {
    const std::string count = ServerEval("TableInfo(towns, 8)");
    std::string all = count + " " + ServerEval("TableInfo(towns, 9)") + " |";
    for (int row = 1; row <= std::stoi(count); ++row) {
      if (!ServerRun("Fetch Rec " + std::to_string(row) + " From towns")) return all + " <fetch failed>";
      all += " " + ServerEval("towns.id") + ":" + ServerEval("towns.name");
    }
    return all;
  }
  std::vector<std::string> ServerNames() { return Rows("SELECT string_agg(id || ':' || name, ' ' ORDER BY id) FROM " + table_); }
  std::string table_;
};

TEST_F(LiveTableUndo, AnUndoneInsertLeavesTheTableAsItWas) {
  OpenTowns("inserts");
  const std::string before = Live();
  EXPECT_EQ(before, "3 F | 1:a 2:b 3:c");
  ASSERT_TRUE(ServerRun("Insert Into towns (name, pop) Values (\"new\", 9)")) << Errors();
  EXPECT_EQ(ServerEval("TableInfo(towns, 8)"), "4");
  ASSERT_TRUE(ServerRun("Run Menu Command 201")) << Errors();
  EXPECT_EQ(Live(), before);
  // Redone, the row is there again; undone again, gone again.
  ASSERT_TRUE(ServerRun("Run Menu Command 201")) << Errors();
  EXPECT_EQ(Live(), "4 T | 1:a 2:b 3:c 0:new");
  ASSERT_TRUE(ServerRun("Run Menu Command 201")) << Errors();
  EXPECT_EQ(Live(), before);
  ASSERT_TRUE(ServerRun("Commit Table towns")) << Errors();
  EXPECT_EQ(ServerNames(), std::vector<std::string>{"1:a 2:b 3:c"});

  // An Insert over edits made before: the undo takes back the Insert only.
  ASSERT_TRUE(ServerRun("Update towns Set name = \"bee\" Where RowID = 2")) << Errors();
  ASSERT_TRUE(ServerRun("Insert Into towns (name, pop) Values (\"new\", 9)")) << Errors();
  ASSERT_TRUE(ServerRun("Run Menu Command 201")) << Errors();
  EXPECT_EQ(Live(), "3 T | 1:a 2:bee 3:c");
  ASSERT_TRUE(ServerRun("Commit Table towns")) << Errors();
  EXPECT_EQ(ServerNames(), std::vector<std::string>{"1:a 2:bee 3:c"});
  EXPECT_EQ(Live(), "3 F | 1:a 2:bee 3:c");
}

TEST_F(LiveTableUndo, AnUndoneUpdateOrDeleteSendsNothing) {
  for (const char *cache : {"", " Cache Off"}) {
    SCOPED_TRACE(cache);
    ASSERT_TRUE(ServerRun("Close All"));
    ASSERT_TRUE(Sql("DROP TABLE IF EXISTS " + schema_ + ".changes"));
    OpenTowns("changes", cache);
    const std::string before = Live();
    struct Case {
      const char *edit;
      const char *edited;
    } cases[] = {
        {"Update towns Set name = \"x\"", "3 T | 1:x 2:x 3:x"},
        {"Delete From towns Where RowID = 2", "3 T | 1:a 0: 3:c"},
    };
    for (const Case &k : cases) {
      SCOPED_TRACE(k.edit);
      ASSERT_TRUE(ServerRun(k.edit)) << Errors();
      EXPECT_EQ(Live(), k.edited);
      ASSERT_TRUE(ServerRun("Run Menu Command 201")) << Errors();
      EXPECT_EQ(Live(), before);
      // Twice is the redo; three times the undo again.
      ASSERT_TRUE(ServerRun("Run Menu Command 201")) << Errors();
      EXPECT_EQ(Live(), k.edited);
      ASSERT_TRUE(ServerRun("Run Menu Command 201")) << Errors();
      EXPECT_EQ(Live(), before);
    }
    // Another client changes a row the undone edits touched: the Commit leaves it theirs.
    ASSERT_TRUE(Sql("UPDATE " + table_ + " SET name = 'theirs' WHERE id = 2"));
    cv::ClearErrors();
    ASSERT_TRUE(ServerRun("Commit Table towns")) << Errors();
    EXPECT_EQ(ServerNames(), std::vector<std::string>{"1:a 2:theirs 3:c"});
  }
}

TEST_F(LiveTableUndo, SeveralEditsThenRollback) {
  OpenTowns("rollback");
  ASSERT_TRUE(ServerRun("Update towns Set name = \"x\" Where RowID = 1")) << Errors();
  ASSERT_TRUE(ServerRun("Insert Into towns (name, pop) Values (\"new\", 9)")) << Errors();
  ASSERT_TRUE(ServerRun("Delete From towns Where RowID = 3")) << Errors();
  ASSERT_TRUE(ServerRun("Insert Into towns (name, pop) Values (\"newer\", 9)")) << Errors();
  // Only the last operation is undone; the command twice redoes it.
  ASSERT_TRUE(ServerRun("Run Menu Command 201")) << Errors();
  EXPECT_EQ(Live(), "4 T | 1:x 2:b 0: 0:new");
  ASSERT_TRUE(ServerRun("Run Menu Command 201")) << Errors();
  EXPECT_EQ(Live(), "5 T | 1:x 2:b 0: 0:new 0:newer");
  ASSERT_TRUE(ServerRun("Rollback Table towns")) << Errors();
  EXPECT_EQ(Live(), "3 F | 1:a 2:b 3:c");
  // Nothing is left to undo, and nothing to send.
  cv::ClearErrors();
  EXPECT_FALSE(ServerRun("Run Menu Command 201"));
  cv::ClearErrors();
  ASSERT_TRUE(ServerRun("Commit Table towns")) << Errors();
  EXPECT_EQ(ServerNames(), std::vector<std::string>{"1:a 2:b 3:c"});
}

// A mappable live table: an undone change of an object gives the row its object as the
// server holds it, and the Commit sends no geometry for it.
TEST_F(LiveTableUndo, AnUndoneObjectChangeSendsNoGeometry) {
  const std::string folder = cvtest::FreshFolder("live-undo-objects");
  const std::string table = schema_ + ".undone_states";
  ASSERT_TRUE(ServerRun("Open Table \"" + cvtest::FixturePath("us/states.tab") + "\" As native")) << Errors();
  ASSERT_TRUE(ServerRun("Commit Table native As \"" + folder + "/linked.tab\" Type ODBC Connection " + n_ +
                        " Table \"" + table + "\""))
      << Errors();
  ASSERT_TRUE(ServerRun("Register Table \"" + table + "\" Type ODBC Table \"SELECT \"\"SF_MEMBER\"\", name FROM " +
                        table + "\" Connection Handle " + n_ + " Into \"" + folder + "/live.tab\""))
      << Errors();
  ASSERT_TRUE(ServerRun("Open Table \"" + folder + "/live.tab\" As live")) << Errors();
  const auto area = [](int row) {
    if (!ServerRun("Fetch Rec " + std::to_string(row) + " From live")) return std::string("<fetch failed>");
    return ServerEval("live.name") + " " + ServerEval("Round(Area(live.obj, \"sq km\"), 1)");
  };
  const std::string count = ServerEval("TableInfo(live, 8)");
  const std::string two = area(2), three = area(3);
  const std::string md5 = "SELECT md5(string_agg(ST_AsBinary(geom)::text, '' ORDER BY \"SF_MEMBER\")) FROM " + table;
  const std::vector<std::string> server = Rows(md5);
  const char *edits[] = {
      "Update live Set obj = CreateCircle(-100, 40, 50) Where RowID = 2",
      "Delete From live Where RowID = 3",
      "Insert Into live (name, obj) Values (\"Nowhere\", CreateCircle(-90, 35, 20))",
  };
  for (const char *edit : edits) {
    SCOPED_TRACE(edit);
    ASSERT_TRUE(ServerRun(edit)) << Errors();
    ASSERT_TRUE(ServerRun("Run Menu Command 201")) << Errors();
    EXPECT_EQ(area(2), two);
    EXPECT_EQ(area(3), three);
    EXPECT_EQ(ServerEval("TableInfo(live, 8)"), count);
    EXPECT_EQ(ServerEval("TableInfo(live, 9)"), "F");
  }
  ASSERT_TRUE(ServerRun("Commit Table live")) << Errors();
  EXPECT_EQ(Rows(md5), server);
  // Two operations, the last undone: the first is what the Commit sends.
  const std::string name = "SELECT name FROM " + table + " WHERE \"SF_MEMBER\" = 2";
  const std::vector<std::string> named = Rows(name);
  ASSERT_TRUE(ServerRun("Update live Set obj = CreateCircle(-100, 40, 50) Where RowID = 2")) << Errors();
  ASSERT_TRUE(ServerRun("Update live Set name = \"Two\" Where RowID = 2")) << Errors();
  ASSERT_TRUE(ServerRun("Run Menu Command 201")) << Errors();
  ASSERT_TRUE(ServerRun("Commit Table live")) << Errors();
  EXPECT_NE(area(2), two);
  EXPECT_NE(Rows(md5), server);
  EXPECT_EQ(Rows(name), named);
  ASSERT_TRUE(ServerRun("Close All"));
}

}  // namespace live_table_undo_test
}  // namespace
