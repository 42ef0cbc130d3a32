// An Update of every row of a live PostgreSQL table whose Set the server computes alike
// goes to the server as one UPDATE at Commit: no row is read for it, the rows read before
// Commit show its new values, the saved rows equal those of the server's own UPDATE of a
// copy, a row another client changed or deleted meanwhile (a savepoint's change too) is
// settled by the Commit's collision mode, rows whose versions the copy's snapshot cannot
// vouch for are compared with the copy and saved, Rollback leaves the server as it was,
// and an Update the server cannot compute goes row by row as before.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "foundation/error_stack.h"
#include "language/interpreter/following_statement.h"
#include "tables/open_tables.h"
#include "platform/framework/fw_dialogs.h"
#include "servers/server_layer.h"
#include "server_test_support.h"
#include "servers/live_remote_source.h"
#include "tables/edits/edit_store.h"
#include "test_support.h"

namespace {

namespace live_table_update_test {

using cvtest::ServerEval;
using cvtest::ServerRun;

std::string Errors() { return ::testing::PrintToString(cvtest::TakeServerErrors()); }

constexpr int kRows = 3000;

class LiveTableUpdate : public cvtest::PostgresTest {
 protected:
  void SetUp() override {
    PostgresTest::SetUp();
    folder_ = cvtest::FreshFolder("live-update");
  }
  std::string One(const std::string &sql) {
    const std::vector<std::string> rows = Rows(sql);
    return rows.size() == 1 ? rows[0] : "<" + std::to_string(rows.size()) + " rows>";
  }
  // A live table of kRows rows (value i * 0.37, other -1.3 i) with a trigger counting the
  // UPDATE statements run on it, and its copy `name`_psql. (A test counting the Commit's
  // statements waits until no transaction older than the rows runs: the Commit's UPDATE
  // takes only rows older than every transaction its copy's snapshot saw running, and tests
  // beside this one on the same server may hold one open for a while.)
  void MakeTable(const std::string &name, const std::string &where = "", const std::string &clause = "") {
    const std::string t = schema_ + "." + name;
    ASSERT_TRUE(Sql("CREATE TABLE " + t + " (id integer PRIMARY KEY, value float8, other float8, name varchar(20))"));
    ASSERT_TRUE(Sql("INSERT INTO " + t + " SELECT i, i * 0.37, i * -1.3, 'n' || i FROM generate_series(1, " +
                    std::to_string(kRows) + ") i"));
    ASSERT_TRUE(Sql("CREATE TABLE " + t + "_psql AS SELECT * FROM " + t));
    ASSERT_TRUE(Sql("CREATE TABLE " + t + "_updates (n integer)"));
    ASSERT_TRUE(Sql("CREATE FUNCTION " + t + "_count() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN INSERT INTO " + t +
                    "_updates VALUES (1); RETURN NULL; END $$"));
    ASSERT_TRUE(Sql("CREATE TRIGGER counted AFTER UPDATE ON " + t + " FOR EACH STATEMENT EXECUTE FUNCTION " + t +
                    "_count()"));
    ASSERT_TRUE(ServerRun("Register Table \"" + t + "\" Type ODBC Table \"SELECT * FROM " + t + where + "\" Connection Handle " +
                          n_ + clause + " Into \"" + folder_ + "/" + name + ".tab\""))
        << Errors();
    ASSERT_TRUE(ServerRun("Open Table \"" + folder_ + "/" + name + ".tab\" As " + name)) << Errors();
  }
  std::int64_t RowsRead(const std::string &name) {
    cv::TableRecord *t = cv::FindTable(name.c_str());
    return t && t->memberCount > 0 ? cv::GetLiveFetchCounts(t->members[0]).rowsRead : -1;
  }
  // Whether the table's row shows the server's values of a row of another table ("-" for a
  // row that is not there).
  std::string Shows(const std::string &name, int row, const std::string &from) {
    const std::string server =
        One("SELECT coalesce(value::text || ',' || other::text, '-') FROM (SELECT 1) one LEFT JOIN " + from +
            " ON id = " + std::to_string(row));
    if (!ServerRun("Fetch Rec " + std::to_string(row) + " From " + name)) return "not fetched";
    if (server == "-") return ServerEval("EOT(" + name + ")") == "T" ? "-" : "a row";
    const std::size_t comma = server.find(',');
    return ServerEval(name + ".value = " + server.substr(0, comma) + " And " + name +
                      ".other = " + server.substr(comma + 1));
  }
  // The rows of the table that equal those of another one (all columns).
  std::string Same(const std::string &a, const std::string &b) {
    return One("SELECT count(*)::text FROM " + a + " x JOIN " + b +
               " y USING (id) WHERE x.value = y.value AND x.other = y.other AND x.name = y.name");
  }
  // The copies of rows this process has on the server.
  std::string Copies() {
    return One("SELECT count(*)::text FROM pg_class WHERE relname LIKE 'cv\\_update\\_" + std::to_string(::getpid()) +
               "\\_%'");
  }
  // Another client's changes, run by psql and ended before this returns.
  void OtherClient(const std::string &sql) {
    const char *database = std::getenv("CV_PG_DATABASE");
    ASSERT_TRUE(database);
    EXPECT_TRUE(cvtest::OtherSessionEnded(cvtest::StartOtherSession(database, sql)));
  }
  std::string folder_;
};

TEST_F(LiveTableUpdate, AnUpdateOfEveryRowIsOneStatementThatEqualsTheServersOwn) {
  MakeTable("upd");
  const std::string t = schema_ + ".upd";
  ASSERT_TRUE(cvtest::WaitForTableRowsSettled(c_, t));
  const std::int64_t before = RowsRead("upd");
  ASSERT_TRUE(ServerRun("Update upd Set value = value * 2 + 0.1, other = -other / 3")) << Errors();
  // No row was read for it (the table's current row may be read again).
  EXPECT_LE(RowsRead("upd") - before, 50);
  // The rows read before it (the current row's block) take its values where they are: the
  // current row is shown again without a read.
  EXPECT_EQ(RowsRead("upd") - before, 0);
  EXPECT_EQ(Copies(), "1");
  ASSERT_TRUE(Sql("UPDATE " + t + "_psql SET value = value * 2 + 0.1, other = -other / 3"));
  // Before Commit the table shows the new values, the server still holds the old ones.
  for (int row : {1, 7, 1234, kRows}) {
    SCOPED_TRACE(row);
    EXPECT_EQ(Shows("upd", row, t + "_psql"), "T");
  }
  EXPECT_EQ(One("SELECT count(*)::text FROM " + t + " WHERE value = id * 0.37"), std::to_string(kRows));
  ASSERT_TRUE(ServerRun("Commit Table upd")) << Errors();
  EXPECT_EQ(Same(t, t + "_psql"), std::to_string(kRows));
  EXPECT_EQ(One("SELECT count(*)::text FROM " + t + "_updates"), "1");
  // The rows read afresh after Commit are the server's.
  EXPECT_EQ(Shows("upd", 7, t), "T");
  // Nothing of the Update is left on the server.
  EXPECT_EQ(Copies(), "0");
}

// A row another client changed and a row it deleted between the Update and Commit: with no
// collision clause the save stops and changes nothing; ApplyUpdates sends the Update's
// values of the rows as they were (the deleted row comes back); DiscardUpdates leaves the
// other client's rows and saves the rest; Interactive asks of each of the two rows.
TEST_F(LiveTableUpdate, RowsAnotherClientChangedAreSettledByTheCollisionMode) {
  struct Case {
    const char *name, *clause;
    bool saved;
    const char *row5, *row9;  // "updated" (the Update of the row as it was), "theirs", "-" (no row)
  };
  const Case cases[] = {
      {"stops", "", false, "theirs", "-"},
      {"mine", " Automatic ApplyUpdates", true, "updated", "updated"},
      {"theirs", " Automatic DiscardUpdates", true, "theirs", "-"},
      // The conflict dialog of each row answered OK: the local side of every column.
      {"asked", " Interactive", true, "updated", "updated"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    MakeTable(c.name);
    const std::string t = schema_ + "." + c.name;
    ASSERT_TRUE(ServerRun(std::string("Update ") + c.name + " Set value = value + 1")) << Errors();
    OtherClient("UPDATE " + t + " SET value = -1 WHERE id = 5; DELETE FROM " + t + " WHERE id = 9");
    if (std::string(c.clause) == " Interactive")
      for (int row = 0; row < 2; ++row) cv::PushScriptedDialog({7300, {cv::FwPress(1)}});
    cv::ClearErrors();
    EXPECT_EQ(ServerRun(std::string("Commit Table ") + c.name + c.clause), c.saved) << Errors();
    if (!c.saved) {
      EXPECT_TRUE(cv::HasError(762)) << Errors();
    }
    // (What the failed save left pending goes with the table's Rollback, at the end.)
    auto state = [&](int id) {
      return One("SELECT coalesce(max(CASE WHEN a.value = b.value + 1 AND a.other = b.other THEN 'updated' WHEN "
                 "a.value = -1 THEN 'theirs' ELSE a.value::text END), '-') FROM " + t + " a JOIN " + t +
                 "_psql b USING (id) WHERE id = " + std::to_string(id));
    };
    EXPECT_EQ(state(5), c.row5);
    EXPECT_EQ(state(9), c.row9);
    // Every other row: updated when the save went through, as it was when it did not.
    EXPECT_EQ(One("SELECT count(*)::text FROM " + t + " a JOIN " + t + "_psql b USING (id) WHERE id NOT IN (5, 9) " +
                  "AND a.value = b.value" + (c.saved ? " + 1" : "")),
              std::to_string(kRows - 2));
    if (c.saved) {
      EXPECT_EQ(Shows(c.name, 5, t), "T");
    }
    if (!c.saved) {
      cv::ClearErrors();
      EXPECT_TRUE(ServerRun(std::string("Rollback Table ") + c.name)) << Errors();
      EXPECT_EQ(Shows(c.name, 5, t), "T");
    }
  }
}

// Two Updates waiting on one connection, a row of each changed by another client after
// the first Update and before the second: each Commit tells the rows changed since its own
// copy (the server keeps each copy's snapshot for its Commit), so the later Update saves
// every row, the earlier one stops at the row changed after it, and changes nothing.
TEST_F(LiveTableUpdate, EachUpdateTellsTheRowsChangedSinceItsOwnCopy) {
  MakeTable("updfirst");
  MakeTable("updsecond");
  const std::string early = schema_ + ".updfirst", late = schema_ + ".updsecond";
  ASSERT_TRUE(ServerRun("Update updfirst Set value = value + 1")) << Errors();
  OtherClient("UPDATE " + early + " SET value = -1 WHERE id = 5; UPDATE " + late + " SET value = -1 WHERE id = 5");
  ASSERT_TRUE(ServerRun("Update updsecond Set value = value + 1")) << Errors();
  EXPECT_EQ(Copies(), "2");
  ASSERT_TRUE(ServerRun("Commit Table updsecond")) << Errors();
  EXPECT_EQ(One("SELECT value::text FROM " + late + " WHERE id = 5"), "0");
  EXPECT_EQ(One("SELECT count(*)::text FROM " + late + " a JOIN " + late + "_psql b USING (id) WHERE a.value = b.value + 1"),
            std::to_string(kRows - 1));
  cv::ClearErrors();
  EXPECT_FALSE(ServerRun("Commit Table updfirst"));
  EXPECT_TRUE(cv::HasError(762)) << Errors();
  EXPECT_EQ(One("SELECT value::text FROM " + early + " WHERE id = 5"), "-1");
  EXPECT_EQ(One("SELECT count(*)::text FROM " + early + " a JOIN " + early + "_psql b USING (id) WHERE a.value = b.value"),
            std::to_string(kRows - 1));
  cv::ClearErrors();
  ASSERT_TRUE(ServerRun("Rollback Table updfirst")) << Errors();
  EXPECT_EQ(Copies(), "0");
}

// Every row of the copy taken as a single edit, compared with the server's: when the
// session's setting that keeps the copy's snapshot was reset between the Update and Commit,
// and when another client wrote a thousand rows meanwhile (their values as they were: the
// edits of the save outgrow the undo, a warning that is no failure). The row another client
// changed is settled by the collision mode, every other row is saved.
TEST_F(LiveTableUpdate, RowsTakenOneByOneFromTheCopyAreComparedAndSaved) {
  struct Case {
    const char *name;
    bool reset;         // the snapshot's setting reset on the table's connection
    const char *other;  // what another client runs besides changing row 5
  };
  const Case cases[] = {
      {"snapreset", true, ""},
      {"manyrows", false, "; UPDATE {t} SET name = name WHERE id > 2000"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    MakeTable(c.name);
    const std::string t = schema_ + "." + c.name;
    ASSERT_TRUE(ServerRun(std::string("Update ") + c.name + " Set value = value + 1")) << Errors();
    std::string other = "UPDATE " + t + " SET value = -1 WHERE id = 5" + c.other;
    for (std::size_t at; (at = other.find("{t}")) != std::string::npos;) other.replace(at, 3, t);
    OtherClient(other);
    if (c.reset) {
      const std::string copy = One("SELECT relname::text FROM pg_class WHERE relname LIKE 'cv\\_update\\_" +
                                   std::to_string(::getpid()) + "\\_%'");
      const std::string s = ServerEval("Server_Execute(" + n_ + ", \"RESET cv." + copy + "\")");
      ASSERT_NE(s, "<error>");
      ServerRun("Server " + s + " Close");
    }
    cv::ClearErrors();
    ASSERT_TRUE(ServerRun(std::string("Commit Table ") + c.name + " Automatic DiscardUpdates")) << Errors();
    EXPECT_EQ(One("SELECT value::text FROM " + t + " WHERE id = 5"), "-1");
    EXPECT_EQ(One("SELECT count(*)::text FROM " + t + " a JOIN " + t + "_psql b USING (id) WHERE a.value = b.value + 1"),
              std::to_string(kRows - 1));
    EXPECT_EQ(Copies(), "0");
    ASSERT_TRUE(ServerRun(std::string("Close Table ") + c.name)) << Errors();
  }
}

// A row another client changed in a savepoint of its transaction, running when the Update
// copied the rows and committed after it: the copy's snapshot lists the running transaction,
// not its subtransaction, so the row's version tells nothing of it. The Commit settles that
// row by its collision mode and saves every other row.
TEST_F(LiveTableUpdate, ARowChangedInASavepointOfATransactionRunningThenIsSettled) {
  struct Case {
    const char *name, *clause;
    bool saved;
    const char *row5;  // "updated" (the Update of the row as it was), "theirs"
  };
  const Case cases[] = {
      {"subxstops", "", false, "theirs"},
      {"subxmine", " Automatic ApplyUpdates", true, "updated"},
      {"subxtheirs", " Automatic DiscardUpdates", true, "theirs"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    MakeTable(c.name);
    const std::string t = schema_ + "." + c.name;
    const int n = cvtest::ServerConnect(cvtest::PostgresConnectionString());
    cv::DbmsConnection *other = n ? cv::FindConnection(cv::GetDbmsLayer(), n) : nullptr;
    ASSERT_TRUE(other);
    ASSERT_TRUE(cvtest::ServerSql(other, "BEGIN"));
    ASSERT_TRUE(cvtest::ServerSql(other, "SAVEPOINT edit"));
    ASSERT_TRUE(cvtest::ServerSql(other, "UPDATE " + t + " SET value = -1 WHERE id = 5"));
    ASSERT_TRUE(cvtest::ServerSql(other, "RELEASE SAVEPOINT edit"));
    // A transaction begun after the savepoint's and ended before the Update: the copy's
    // snapshot reaches past the savepoint's transaction id.
    ASSERT_EQ(Rows("SELECT txid_current()::text").size(), 1u);
    ASSERT_TRUE(ServerRun(std::string("Update ") + c.name + " Set value = value + 1")) << Errors();
    ASSERT_TRUE(cvtest::ServerSql(other, "COMMIT"));
    cv::ClearErrors();
    EXPECT_EQ(ServerRun(std::string("Commit Table ") + c.name + c.clause), c.saved) << Errors();
    if (!c.saved) {
      EXPECT_TRUE(cv::HasError(762)) << Errors();
    }
    EXPECT_EQ(One("SELECT CASE WHEN a.value = b.value + 1 AND a.other = b.other THEN 'updated' WHEN a.value = -1 "
                  "THEN 'theirs' ELSE a.value::text END FROM " + t + " a JOIN " + t + "_psql b USING (id) WHERE id = 5"),
              c.row5);
    EXPECT_EQ(One("SELECT count(*)::text FROM " + t + " a JOIN " + t + "_psql b USING (id) WHERE id <> 5 AND " +
                  "a.value = b.value" + (c.saved ? " + 1" : "")),
              std::to_string(kRows - 1));
    cv::ClearErrors();
    if (!c.saved) {
      EXPECT_TRUE(ServerRun(std::string("Rollback Table ") + c.name)) << Errors();
    }
    EXPECT_EQ(Shows(c.name, 5, t), "T");
    EXPECT_EQ(Copies(), "0");
    ASSERT_TRUE(ServerRun(std::string("Close Table ") + c.name)) << Errors();
    ServerRun("Server " + std::to_string(n) + " Disconnect");
  }
}

// Every row's version newer than the first transaction the copy's snapshot saw running (a
// transaction of another client held open from before the table's rows were written to
// after the Update): each row is compared with the copy, a row edited here after the Update
// from the copy's values too. Another client's change is settled by the collision mode
// column by column (a column both sides changed keeps the other client's value, one
// changed here alone takes the edit), and every other row is saved.
TEST_F(LiveTableUpdate, RowsNewerThanATransactionRunningAtTheCopyAreComparedAndSaved) {
  const int n = cvtest::ServerConnect(cvtest::PostgresConnectionString());
  cv::DbmsConnection *held = n ? cv::FindConnection(cv::GetDbmsLayer(), n) : nullptr;
  ASSERT_TRUE(held);
  ASSERT_TRUE(cvtest::ServerSql(held, "BEGIN"));
  ASSERT_EQ(cvtest::ServerRows(held, "SELECT txid_current()::text").size(), 1u);
  MakeTable("updwindow");
  const std::string t = schema_ + ".updwindow";
  ASSERT_TRUE(ServerRun("Update updwindow Set value = value + 1, other = other * 2\n"
                        "Update updwindow Set value = value + 10 Where RowID = 3\n"
                        "Update updwindow Set value = value + 10 Where RowID = 6\n"
                        "Delete From updwindow Where RowID = 4"))
      << Errors();
  OtherClient("UPDATE " + t + " SET value = -1 WHERE id = 5; UPDATE " + t + " SET name = 'theirs' WHERE id = 6");
  cv::ClearErrors();
  const bool saved = ServerRun("Commit Table updwindow Automatic DiscardUpdates");
  const std::string errors = Errors();
  ASSERT_TRUE(cvtest::ServerSql(held, "COMMIT"));
  ASSERT_TRUE(saved) << errors;
  const std::string rows = "SELECT string_agg(id || ':' || CASE WHEN a.value = b.value + 11 THEN 'edited' ELSE "
                           "a.value::text END || ',' || (a.other = b.other * 2) || ',' || a.name, ' ' ORDER BY id) "
                           "FROM " + t + " a JOIN " + t + "_psql b USING (id) WHERE id BETWEEN 3 AND 6";
  EXPECT_EQ(One(rows), "3:edited,true,n3 5:-1,true,n5 6:edited,true,theirs");
  EXPECT_EQ(One("SELECT count(*)::text FROM " + t + " a JOIN " + t + "_psql b USING (id) WHERE a.value = b.value + 1 " +
                "AND a.other = b.other * 2 AND a.name = b.name"),
            std::to_string(kRows - 4));
  EXPECT_EQ(One("SELECT count(*)::text FROM " + t), std::to_string(kRows - 1));
  EXPECT_EQ(Copies(), "0");
  EXPECT_EQ(Shows("updwindow", kRows - 1, t), "T");
  ServerRun("Server " + std::to_string(n) + " Disconnect");
}

// A table whose query reads some of its server table's rows updates those alone.
TEST_F(LiveTableUpdate, AQueryOfSomeRowsUpdatesThoseAlone) {
  MakeTable("part", " WHERE id > 1000");
  const std::string t = schema_ + ".part";
  ASSERT_TRUE(cvtest::WaitForTableRowsSettled(c_, t));
  ASSERT_TRUE(ServerRun("Update part Set other = other * 3")) << Errors();
  EXPECT_EQ(Copies(), "1");
  ASSERT_TRUE(ServerRun("Commit Table part")) << Errors();
  ASSERT_TRUE(Sql("UPDATE " + t + "_psql SET other = other * 3 WHERE id > 1000"));
  EXPECT_EQ(Same(t, t + "_psql"), std::to_string(kRows));
  EXPECT_EQ(One("SELECT count(*)::text FROM " + t + "_updates"), "1");
}

// A table without a local cache reads the current row afresh after the Update: a change
// another client made to it since it was read shows, with the Update's values.
TEST_F(LiveTableUpdate, WithoutTheCacheTheCurrentRowIsReadAfreshAfterIt) {
  MakeTable("nocache", "", " Cache Off");
  const std::string t = schema_ + ".nocache";
  ASSERT_TRUE(ServerRun("Fetch Rec 7 From nocache")) << Errors();
  OtherClient("UPDATE " + t + " SET value = 100 WHERE id = 7");
  ASSERT_TRUE(ServerRun("Update nocache Set value = value + 1")) << Errors();
  EXPECT_EQ(Copies(), "1");
  EXPECT_EQ(ServerEval("nocache.value"), "101");
  ASSERT_TRUE(ServerRun("Rollback Table nocache")) << Errors();
  EXPECT_EQ(One("SELECT value::text FROM " + t + " WHERE id = 7"), "100");
}

TEST_F(LiveTableUpdate, RollbackLeavesTheServerAsItWas) {
  MakeTable("back");
  const std::string t = schema_ + ".back";
  ASSERT_TRUE(ServerRun("Update back Set value = value - 100")) << Errors();
  EXPECT_NE(Shows("back", 12, t), "T");
  ASSERT_TRUE(ServerRun("Rollback Table back")) << Errors();
  EXPECT_EQ(Shows("back", 12, t), "T");
  ASSERT_TRUE(ServerRun("Commit Table back")) << Errors();
  EXPECT_EQ(Same(t, t + "_psql"), std::to_string(kRows));
  EXPECT_EQ(One("SELECT count(*)::text FROM " + t + "_updates"), "0");
  EXPECT_EQ(Copies(), "0");
}

// Edits made after the Update start from its values; an Update with a function of the
// language in its Set reads and saves the rows one by one, as any other does.
TEST_F(LiveTableUpdate, LaterEditsJoinItAndOtherUpdatesGoRowByRow) {
  MakeTable("mixed");
  const std::string t = schema_ + ".mixed";
  ASSERT_TRUE(ServerRun("Update mixed Set value = value + 1\nUpdate mixed Set value = value + 10 Where RowID = 3\n"
                        "Delete From mixed Where RowID = 4"))
      << Errors();
  const std::int64_t before = RowsRead("mixed");
  ASSERT_TRUE(ServerRun("Update mixed Set other = Abs(other) + 1")) << Errors();
  EXPECT_GE(RowsRead("mixed") - before, kRows - 100);
  ASSERT_TRUE(ServerRun("Commit Table mixed")) << Errors();
  ASSERT_TRUE(Sql("UPDATE " + t + "_psql SET value = value + 1, other = abs(other) + 1"));
  ASSERT_TRUE(Sql("UPDATE " + t + "_psql SET value = value + 10 WHERE id = 3"));
  ASSERT_TRUE(Sql("DELETE FROM " + t + "_psql WHERE id = 4"));
  EXPECT_EQ(Same(t, t + "_psql"), std::to_string(kRows - 1));
  EXPECT_EQ(One("SELECT count(*)::text FROM " + t), std::to_string(kRows - 1));
}

// Open Table leaves the server's count of the rows until something asks for it: the count
// then is the server's of that moment (rows another client added since the table opened
// are counted), kept until the next refresh. An Update of every row counts them by its
// copy, without a count of its own.
TEST_F(LiveTableUpdate, TheRowsAreCountedWhenTheCountIsAskedFor) {
  struct Case {
    const char *name, *before;  // the statements run before the count is asked for
    int added;                  // rows another client adds after the table opened
    const char *count;          // TableInfo's row count then
  };
  const Case cases[] = {
      {"counted", "", 7, "3007"},
      {"byupdate", "Update byupdate Set value = value + 1", 5, "3005"},
      {"unchanged", "", 0, "3000"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    MakeTable(c.name);
    const std::string t = schema_ + "." + c.name;
    if (c.added)
      OtherClient("INSERT INTO " + t + " SELECT i, i, i, 'x' FROM generate_series(" + std::to_string(kRows + 1) + ", " +
                  std::to_string(kRows + c.added) + ") i");
    if (*c.before) { ASSERT_TRUE(ServerRun(c.before)) << Errors(); }
    EXPECT_EQ(ServerEval("TableInfo(" + std::string(c.name) + ", 8)"), c.count);
    // Counted once: rows added after the count wait for a refresh.
    OtherClient("INSERT INTO " + t + " VALUES (" + std::to_string(kRows + 100) + ", 1, 1, 'y')");
    EXPECT_EQ(ServerEval("TableInfo(" + std::string(c.name) + ", 8)"), c.count);
    if (*c.before) {
      ASSERT_TRUE(ServerRun("Commit Table " + std::string(c.name))) << Errors();
      // Every row the count saw was updated, the later one not.
      EXPECT_EQ(One("SELECT count(*)::text FROM " + t + " WHERE value <> id * 0.37 AND id <= " +
                    std::to_string(kRows)),
                std::to_string(kRows));
      EXPECT_EQ(One("SELECT count(*)::text FROM " + t + " WHERE value = id + 1"), std::to_string(c.added));
    }
    ASSERT_TRUE(ServerRun("Close Table " + std::string(c.name))) << Errors();
  }
}

// An Update of every row whose undo is kept goes row by row, as before, when the table's
// rows are counted by it: the copy it made for the count is dropped and Undo puts it back.
TEST_F(LiveTableUpdate, AnUpdateWhoseUndoIsKeptGoesRowByRowWhenItCounts) {
  cv::SetUndoBudgets(kRows + 10, 100000000);
  MakeTable("undone");
  const std::string t = schema_ + ".undone";
  const bool updated = ServerRun("Update undone Set value = value + 1");
  const std::string copies = Copies(), count = ServerEval("TableInfo(undone, 8)");
  const bool undone = cv::RunUndo() == 1;
  cv::SetUndoBudgets(10, 1000000);
  ASSERT_TRUE(updated) << Errors();
  EXPECT_EQ(copies, "0");
  EXPECT_EQ(count, std::to_string(kRows));
  ASSERT_TRUE(undone) << Errors();
  ASSERT_TRUE(ServerRun("Commit Table undone")) << Errors();
  EXPECT_EQ(Same(t, t + "_psql"), std::to_string(kRows));
}

// An Update whose table's Commit follows it at once (the input's next line, nothing able to
// run between) claims that Commit and runs the server's UPDATE itself, in a transaction
// left open for it, with no copy; after the Commit every row is psql's. A claimed Commit that does not run leaves the Update as it is
// apart, its copy the rows as the Update found them, so that a row another client changes
// after it stops the save; a deferred check fails the Commit, after which the table still
// shows the Update's values and Rollback leaves the server as it was.
TEST_F(LiveTableUpdate, AnUpdateWhoseCommitFollowsAtOnceRunsAsOneTransactionWithIt) {
  struct Case {
    const char *name;
    bool committed;  // the claimed Commit runs
    bool deferred;   // a deferred check fails the Commit (every value made 1, each to be unique)
  };
  const Case cases[] = {{"fused", true, false}, {"unrun", false, false}, {"deferred", true, true}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    MakeTable(c.name);
    const std::string t = schema_ + "." + c.name, commit = std::string("Commit Table ") + c.name;
    const std::string set = c.deferred ? "value * 0 + 1" : "value * 2 + 0.1";
    if (c.deferred) { ASSERT_TRUE(Sql("ALTER TABLE " + t + " ADD UNIQUE (value) DEFERRABLE INITIALLY DEFERRED")); }
    ASSERT_TRUE(cvtest::WaitForTableRowsSettled(c_, t));
    cv::SetFollowingStatement(commit.c_str());
    const bool updated = ServerRun(std::string("Update ") + c.name + " Set value = " + set);
    const bool claimed = cv::IsFollowingStatementClaimed();
    cv::SetFollowingStatement(nullptr);
    const std::string copies = Copies();
    ASSERT_TRUE(updated) << Errors();
    EXPECT_TRUE(claimed);
    EXPECT_EQ(copies, "0");
    cv::ClearErrors();
    const bool saved = c.committed && ServerRun(commit);
    cv::EndFollowingStatement();
    if (c.name == std::string("fused")) {
      ASSERT_TRUE(saved) << Errors();
      ASSERT_TRUE(Sql("UPDATE " + t + "_psql SET value = value * 2 + 0.1"));
      EXPECT_EQ(Same(t, t + "_psql"), std::to_string(kRows));
      EXPECT_EQ(One("SELECT count(*)::text FROM " + t + "_updates"), "1");
      EXPECT_EQ(Shows(c.name, 7, t), "T");
    } else {
      EXPECT_FALSE(saved);
      EXPECT_EQ(Copies(), "1");
      if (!c.deferred) {
        OtherClient("UPDATE " + t + " SET value = -1 WHERE id = 5");
        cv::ClearErrors();
        EXPECT_FALSE(ServerRun(commit));
        EXPECT_TRUE(cv::HasError(762)) << Errors();
      }
      // The table shows the Update's values still; Rollback leaves the server's rows.
      ASSERT_TRUE(Sql("UPDATE " + t + "_psql SET value = " + set + " WHERE id = 12"));
      cv::ClearErrors();
      EXPECT_EQ(Shows(c.name, 12, t + "_psql"), "T") << Errors();
      cv::ClearErrors();
      ASSERT_TRUE(ServerRun("Rollback Table " + std::string(c.name))) << Errors();
      EXPECT_EQ(Copies(), "0");
      EXPECT_EQ(Shows(c.name, 12, t), "T");
      EXPECT_EQ(One("SELECT count(*)::text FROM " + t + " WHERE value = id * 0.37"),
                std::to_string(c.deferred ? kRows : kRows - 1));
    }
    ASSERT_TRUE(ServerRun("Close Table " + std::string(c.name))) << Errors();
  }
}

}  // namespace live_table_update_test

}  // namespace
