// The server query builder: the columns read from the server's catalog, the SELECT its
// choices make (names quoted as identifiers, values as literals, so a typed value selects
// rows and never adds SQL), Verify, and the dialogs of File > Open of a database table
// that work it. Against the local PostgreSQL and a SQLite file.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/error_stack.h"
#include "tables/open_tables.h"
#include "platform/framework/framework.h"
#include "platform/framework/fw_dialogs.h"
#include "servers/server_layer.h"
#include "server_test_support.h"
#include "servers/live_remote_source.h"
#include "servers/server_query_builder.h"
#include "test_support.h"

namespace {

namespace server_query_builder_test {

using cvtest::ServerEval;
using cvtest::ServerRun;

// A text as a Lexaform string literal.
std::string Lex(const std::string &text) {
  std::string out = "\"";
  for (char ch : text) out += ch == '"' ? std::string("\"\"") : std::string(1, ch);
  return out + "\"";
}

std::string ReadWhole(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream all;
  all << in.rdbuf();
  return all.str();
}

struct Server {
  const char *what;
  bool postgres;
};
const Server kServers[] = {{"PostgreSQL", true}, {"SQLite", false}};

class ServerQueryBuilder : public ::testing::Test {
 protected:
  void TearDown() override {
    cv::ReleaseServerQuery();
    cv::ClearScriptedDialogs();
    ServerRun("Close All");
    cv::ClearErrors();
    if (cv::DbmsLayer *layer = cv::GetDbmsLayer())
      while (layer->connections) cv::DisconnectServer(layer->connections, false);
  }
  // Connects to the server and makes the test's table, whose names need quotes:
  // "od""d tab" (id, "na me", "we""ird").
  void Prepare(const Server &server, const std::string &folder) {
    int n = cvtest::ServerConnect(server.postgres ? cvtest::PostgresConnectionString()
                                                  : cvtest::SqliteConnectionString(folder + "/q.db"));
    ASSERT_GT(n, 0);
    n_ = std::to_string(n);
    c_ = cv::FindConnection(cv::GetDbmsLayer(), n);
    owner_ = server.postgres ? cvtest::ServerTestSchema() : "";
    qualified_ = (server.postgres ? "\"" + owner_ + "\"." : "") + "\"od\"\"d tab\"";
    Sql("DROP TABLE IF EXISTS " + qualified_);
    Sql("CREATE TABLE " + qualified_ + " (id integer PRIMARY KEY, \"na me\" varchar(40), \"we\"\"ird\" integer)");
    Sql("INSERT INTO " + qualified_ +
        " VALUES (1, 'O''Brien', 10), (2, 'x'' OR ''1''=''1', 20), (3, 'plain', 30), (4, 'back\\slash', 40)");
  }
  void Sql(const std::string &sql) {
    std::string s = ServerEval("Server_Execute(" + n_ + ", " + Lex(sql) + ")");
    ASSERT_NE(s, "<error>") << sql << ::testing::PrintToString(cvtest::TakeServerErrors());
    ServerRun("Server " + s + " Close");
  }
  // The first column of every row the query gives, in order ("<error>" when refused).
  std::string FirstColumn(const std::string &sql) {
    std::string s = ServerEval("Server_Execute(" + n_ + ", " + Lex(sql) + ")");
    if (s == "<error>") return s;
    std::string all;
    while (ServerRun("Server " + s + " Fetch Next") && ServerEval("Server_EOT(" + s + ")") == "F")
      all += ServerEval("Server_ColumnInfo(" + s + ", 1, 6)") + " ";
    ServerRun("Server " + s + " Close");
    return all;
  }
  std::string TableRows(const char *table) {
    std::string all;
    const int count = std::stoi(ServerEval(std::string("TableInfo(") + table + ", 8)"));
    for (int row = 1; row <= count; ++row) {
      if (!ServerRun("Fetch Rec " + std::to_string(row) + " From " + table)) return all + "<fetch failed>";
      all += ServerEval(std::string(table) + ".id") + " ";
    }
    return all;
  }
  std::string n_, owner_, qualified_;
  cv::DbmsConnection *c_ = nullptr;
};

// The column list comes from the catalog in its order; the SELECT of chosen columns and
// conditions selects exactly the rows the conditions name, whatever the typed values hold.
TEST_F(ServerQueryBuilder, ConditionsSelectExactlyTheirRowsOnEveryServer) {
  struct Row {
    const char *connector, *column, *op, *value;
  };
  struct Case {
    const char *what;
    std::vector<Row> rows;
    const char *ids;        // the ids selected, in id order
    unsigned error;         // or the error refusing the conditions
  } cases[] = {
      {"a text with a quote, typed plain", {{"", "na me", "=", "O'Brien"}}, "1 ", 0},
      {"the same typed as a literal", {{"", "na me", "=", "'O''Brien'"}}, "1 ", 0},
      {"a value that would end its literal", {{"", "na me", "=", "x' OR '1'='1"}}, "2 ", 0},
      {"the same typed as a literal of its own", {{"", "na me", "=", "'x'' OR ''1''=''1'"}}, "2 ", 0},
      {"a backslash is itself", {{"", "na me", "=", "back\\slash"}}, "4 ", 0},
      {"two conditions joined by and", {{"", "we\"ird", ">=", "20"}, {"and", "we\"ird", "<", "40"}}, "2 3 ", 0},
      {"joined by or", {{"", "we\"ird", "=", "10"}, {"or", "na me", "like", "pl%"}}, "1 3 ", 0},
      {"a number column compared with a number", {{"", "we\"ird", "<>", " 30 "}}, "1 2 4 ", 0},
      {"a number column given SQL", {{"", "we\"ird", "=", "1 OR 1=1"}}, "", 45760},
      {"an operator not offered", {{"", "id", "= 1 OR 1 =", "1"}}, "", 45761},
      {"like on a number column", {{"", "id", "like", "1"}}, "", 45761},
      {"a connector not offered", {{"", "id", "=", "1"}, {"or 1=1 or", "id", "=", "2"}}, "", 45763},
      {"a column the table lacks", {{"", "id\" OR 1=1 --", "=", "1"}}, "", 45762},
  };
  for (const Server &server : kServers) {
    SCOPED_TRACE(server.what);
    Prepare(server, cvtest::FreshFolder("qb-conditions"));
    cv::SetCurrentServerTable(c_, owner_, "od\"d tab");
    ASSERT_TRUE(cv::LoadServerColumns(false)) << ::testing::PrintToString(cvtest::TakeServerErrors());
    cv::ServerQueryState &q = cv::CurrentServerQuery();
    std::string names;
    for (const cv::ServerQueryColumn &column : q.columns) names += column.name + "|";
    EXPECT_EQ(names, "id|na me|we\"ird|");
    // Columns in the order chosen; the key read last.
    ASSERT_TRUE(cv::ChooseColumnByName("we\"ird", true));
    ASSERT_TRUE(cv::ChooseColumnByName("id", true));
    ASSERT_TRUE(cv::MoveChosenColumn(1, -1));
    for (const Case &k : cases) {
      SCOPED_TRACE(k.what);
      for (cv::ServerQueryCondition &row : q.conditions) row = cv::ServerQueryCondition{};
      for (std::size_t i = 0; i < k.rows.size(); ++i)
        q.conditions[i] = {true, k.rows[i].connector, k.rows[i].column, k.rows[i].op, k.rows[i].value};
      const bool built = cv::BuildServerSelectText();
      if (k.error) {
        EXPECT_FALSE(built) << q.queryText;
        EXPECT_FALSE(q.haveText);
        EXPECT_EQ(cvtest::TakeServerErrors(), std::vector<unsigned>{k.error});
        continue;
      }
      ASSERT_TRUE(built) << ::testing::PrintToString(cvtest::TakeServerErrors());
      EXPECT_EQ(q.queryText.rfind("SELECT \"id\", \"we\"\"ird\" FROM " + qualified_ + " WHERE (", 0), 0u)
          << q.queryText;
      EXPECT_EQ(FirstColumn(q.queryText + " ORDER BY 1"), k.ids) << q.queryText;
    }
    // No column chosen: all of them.
    cv::ChooseAllColumns(false);
    for (cv::ServerQueryCondition &row : q.conditions) row = cv::ServerQueryCondition{};
    ASSERT_TRUE(cv::BuildServerSelectText());
    EXPECT_EQ(q.queryText, "SELECT * FROM " + qualified_);
    EXPECT_EQ(FirstColumn("SELECT count(*) FROM " + qualified_), "4 ");
    cv::ReleaseServerQuery();
    TearDown();
  }
}

// Verify has the server check a typed SELECT: its error is reported, no row is read and
// nothing is changed, also by a text that is not one query; inside a transaction of the
// user's a refused text leaves the transaction usable.
TEST_F(ServerQueryBuilder, VerifyChecksTheTextAndChangesNothing) {
  struct Case {
    const char *text;
    int columns;  // 0: refused
  } cases[] = {
      {"SELECT id, \"na me\" FROM %T WHERE id > 2 ORDER BY id;  ", 2},
      {"SELECT * FROM %T", 3},
      {"SELEC id FROM %T", 0},
      {"SELECT nothere FROM %T", 0},
      {"SELECT id FROM %T; DELETE FROM %T", 0},
      {"DELETE FROM %T", 0},
      {"UPDATE %T SET id = id + 10", 0},
  };
  for (const Server &server : kServers) {
    SCOPED_TRACE(server.what);
    Prepare(server, cvtest::FreshFolder("qb-verify"));
    for (const Case &k : cases) {
      std::string text = k.text;
      for (std::size_t at; (at = text.find("%T")) != std::string::npos;) text.replace(at, 2, qualified_);
      SCOPED_TRACE(text);
      int columns = -1;
      EXPECT_EQ(cv::VerifyServerQuery(c_, text, &columns), k.columns > 0);
      EXPECT_EQ(columns, k.columns);
      const std::vector<unsigned> errors = cvtest::TakeServerErrors();
      EXPECT_EQ(errors.empty(), k.columns > 0) << ::testing::PrintToString(errors);
      EXPECT_EQ(FirstColumn("SELECT id FROM " + qualified_ + " ORDER BY id"), "1 2 3 4 ");
    }
    if (server.postgres) {
      ASSERT_TRUE(ServerRun("Server " + n_ + " Begin Transaction"));
      Sql("UPDATE " + qualified_ + " SET id = 5 WHERE id = 4");
      int columns = 0;
      EXPECT_FALSE(cv::VerifyServerQuery(c_, "SELECT nothere FROM " + qualified_, &columns));
      cvtest::TakeServerErrors();
      // The transaction goes on and its change is committed.
      EXPECT_EQ(FirstColumn("SELECT max(id) FROM " + qualified_), "5 ");
      ASSERT_TRUE(ServerRun("Server " + n_ + " Commit")) << ::testing::PrintToString(cvtest::TakeServerErrors());
      EXPECT_EQ(FirstColumn("SELECT max(id) FROM " + qualified_), "5 ");
    }
    TearDown();
  }
}

// The columns and conditions dialogs: Cancel gives the choices back exactly; a condition
// that cannot be a WHERE clause keeps the dialog open until it is corrected.
TEST_F(ServerQueryBuilder, DialogsKeepOrRestoreTheChoices) {
  Prepare(kServers[1], cvtest::FreshFolder("qb-dialogs"));
  cv::SetCurrentServerTable(c_, "", "od\"d tab");
  cv::ServerQueryState &q = cv::CurrentServerQuery();
  // Two columns chosen, moved into another order, then all removed and cancelled.
  cv::PushScriptedDialog({7020,
                          {cv::FwValue(8, "we\"ird"), cv::FwPress(9), cv::FwValue(8, "id"), cv::FwPress(9),
                           cv::FwValue(14, "id"), cv::FwPress(15), cv::FwPress(1)},
                          true});
  ASSERT_EQ(cv::RunColumnsDialog(), 1);
  ASSERT_EQ(q.order.size(), 2u);
  EXPECT_EQ(q.columns[static_cast<std::size_t>(q.order[0])].name, "id");
  EXPECT_EQ(q.columns[static_cast<std::size_t>(q.order[1])].name, "we\"ird");
  cv::PushScriptedDialog({7020, {cv::FwPress(12), cv::FwPress(2)}, true});
  EXPECT_EQ(cv::RunColumnsDialog(), -1);
  ASSERT_EQ(q.order.size(), 2u);
  EXPECT_EQ(q.columns[static_cast<std::size_t>(q.order[0])].name, "id");
  EXPECT_TRUE(q.columns[static_cast<std::size_t>(q.order[1])].chosen);
  // A condition: a word for a number is refused with the dialog open, then corrected.
  cv::PushScriptedDialog({7040,
                          {cv::FwValue(8, "we\"ird"), cv::FwValue(9, ">"), cv::FwType(11, "many"), cv::FwPress(1),
                           cv::FwType(11, "15"), cv::FwValue(13, "na me"), cv::FwValue(12, "or"),
                           cv::FwValue(14, "like"), cv::FwType(16, "O%"), cv::FwPress(1)},
                          true});
  ASSERT_EQ(cv::RunConditionsDialog(), 5);
  const std::string shown = cvtest::TakeShownMessages();
  EXPECT_NE(shown.find("many is not a number"), std::string::npos) << shown;
  ASSERT_TRUE(cv::BuildServerSelectText());
  EXPECT_EQ(q.queryText,
            "SELECT \"id\", \"we\"\"ird\" FROM \"od\"\"d tab\" WHERE (\"we\"\"ird\" > 15) or (\"na me\" like 'O%')");
  EXPECT_EQ(FirstColumn(q.queryText), "1 2 3 4 ");
  // Cancel after taking the first row away: the conditions stay.
  cv::PushScriptedDialog({7040, {cv::FwValue(8, "(none)"), cv::FwPress(2)}, true});
  EXPECT_EQ(cv::RunConditionsDialog(), -1);
  EXPECT_TRUE(q.conditions[0].used);
  // The row's column taken away with OK: the row is no condition any more.
  cv::PushScriptedDialog({7040, {cv::FwValue(8, "(none)"), cv::FwPress(1)}, true});
  EXPECT_EQ(cv::RunConditionsDialog(), 5);
  ASSERT_TRUE(cv::BuildServerSelectText());
  EXPECT_EQ(q.queryText, "SELECT \"id\", \"we\"\"ird\" FROM \"od\"\"d tab\" WHERE (\"na me\" like 'O%')");
  EXPECT_EQ(cv::ScriptedDialogsLeft(), 0u);
}

// File > Open of a database table with the builder: live with chosen columns, a
// condition and no cache; linked with a typed SELECT checked by Verify first.
TEST_F(ServerQueryBuilder, OpenCommandUsesTheBuiltQuery) {
  for (const Server &server : kServers) {
    SCOPED_TRACE(server.what);
    const std::string folder = cvtest::FreshFolder("qb-open");
    Prepare(server, folder);
    const std::string label = server.postgres ? owner_ + ".od\"d tab" : "od\"d tab";
    cv::PushScriptedDialog({7245, {cv::FwPress(1)}});
    cv::PushScriptedDialog({7001,
                            {cv::FwValue(70, label), cv::FwType(50, folder + "/odd"), cv::FwPress(54), cv::FwPress(55),
                             cv::FwValue(58, "on"), cv::FwValue(59, "off"), cv::FwPress(1)},
                            true});
    cv::PushScriptedDialog({7020,
                            {cv::FwValue(8, "na me"), cv::FwPress(9), cv::FwValue(8, "id"), cv::FwPress(9),
                             cv::FwPress(1)},
                            true});
    cv::PushScriptedDialog(
        {7040, {cv::FwValue(8, "we\"ird"), cv::FwValue(9, ">="), cv::FwType(11, "20"), cv::FwPress(1)}, true});
    ASSERT_TRUE(ServerRun("Run Menu Command 116")) << ::testing::PrintToString(cvtest::TakeServerErrors());
    EXPECT_EQ(cv::ScriptedDialogsLeft(), 0u);
    // The path without extension became a table file; its query is the built one.
    const std::string tab = ReadWhole(folder + "/odd.TAB");
    EXPECT_NE(tab.find("SELECT \"\"na me\"\", \"\"id\"\" FROM"), std::string::npos) << tab;
    EXPECT_NE(tab.find("WHERE (\"\"we\"\"\"\"ird\"\" >= 20)"), std::string::npos) << tab;
    EXPECT_NE(tab.find("\\CACHE\" = \"OFF\""), std::string::npos) << tab;
    cv::TableRecord *t = cv::FindTable("odd");
    ASSERT_NE(t, nullptr);
    ASSERT_GT(t->memberCount, 0);
    EXPECT_NE(cv::GetLiveSource(t->members[0]), nullptr);
    EXPECT_EQ(ServerEval("ColumnInfo(odd, \"COL1\", 1)"), "na_me");
    EXPECT_EQ(TableRows("odd"), "2 3 4 ");
    ASSERT_TRUE(ServerRun("Close Table odd"));

    // Linked, with a typed SELECT: Verify first refuses a mistyped one and then accepts it.
    cv::PushScriptedDialog({7245, {cv::FwPress(1)}});
    cv::PushScriptedDialog({7001,
                            {cv::FwValue(70, label), cv::FwType(50, folder + "/typed.tab"), cv::FwValue(53, "on"),
                             cv::FwPress(56), cv::FwValue(57, "on"), cv::FwPress(1)},
                            true});
    cv::PushScriptedDialog({7080,
                            {cv::FwType(5, "SELECT id FROM " + qualified_ + " WHER id < 3"), cv::FwPress(9),
                             cv::FwType(5, "SELECT id FROM " + qualified_ + " WHERE id < 3;\n"), cv::FwPress(9),
                             cv::FwPress(1)},
                            true});
    // The server's refusal is shown in the dialog and done with there: the statements of
    // the open run after it, also in a run that keeps its errors for its caller.
    ASSERT_TRUE(ServerRun("Run Menu Command 116"))
        << ::testing::PrintToString(cvtest::TakeServerErrors()) << cvtest::TakeShownMessages();
    EXPECT_EQ(cv::ScriptedDialogsLeft(), 0u);
    const std::string shown = cvtest::TakeShownMessages();
    EXPECT_NE(shown.find("syntax error"), std::string::npos) << shown;
    EXPECT_NE(shown.find("Columns it gives: 1."), std::string::npos) << shown;
    t = cv::FindTable("typed");
    ASSERT_NE(t, nullptr);
    EXPECT_TRUE(t->members[0]->dbmsLinked);
    EXPECT_EQ(TableRows("typed"), "1 2 ");
    TearDown();
  }
}

// The table file is checked before anything is written: no name, a folder, a missing
// folder, the file of a table open now; a file that stands there is kept unless the user
// says to replace it (a run nobody answers keeps it). The dialog stays open each time.
TEST_F(ServerQueryBuilder, TableFileIsCheckedBeforeAnythingIsWritten) {
  const std::string folder = cvtest::FreshFolder("qb-path");
  Prepare(kServers[1], folder);
  { std::ofstream(folder + "/keep.tab") << "precious"; }
  ASSERT_TRUE(ServerRun("Create Table opened (a Integer) File " + Lex(folder + "/opened.tab")));
  struct Case {
    std::string path;
    int kind;  // 57 linked, 58 live
    const char *shown;
  } cases[] = {
      {"", 58, "Give the table file a name"},
      {folder, 58, "is a folder"},
      {folder + "/none/x.tab", 57, "does not exist"},
      {folder + "/opened.tab", 58, "open now"},
      {folder + "/keep.tab", 58, "Replace it with the server table's file?"},
      {folder + "/keep.tab", 57, "a linked table is made in a new file"},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.path);
    cv::PushScriptedDialog({7245, {cv::FwPress(1)}});
    cv::PushScriptedDialog(
        {7001, {cv::FwType(50, k.path), cv::FwValue(k.kind, "on"), cv::FwPress(1), cv::FwPress(2)}, true});
    EXPECT_TRUE(ServerRun("Run Menu Command 116")) << ::testing::PrintToString(cvtest::TakeServerErrors());
    EXPECT_EQ(cv::ScriptedDialogsLeft(), 0u);
    const std::string shown = cvtest::TakeShownMessages();
    EXPECT_NE(shown.find(k.shown), std::string::npos) << shown;
    EXPECT_EQ(ServerEval("NumTables()"), "1");
    EXPECT_EQ(ReadWhole(folder + "/keep.tab"), "precious");
  }
  // Replace chosen: the file becomes the server table's.
  cv::PushScriptedAnswer(1);
  cv::PushScriptedDialog({7245, {cv::FwPress(1)}});
  cv::PushScriptedDialog({7001, {cv::FwType(50, folder + "/keep.tab"), cv::FwValue(58, "on"), cv::FwPress(1)}, true});
  ASSERT_TRUE(ServerRun("Run Menu Command 116"))
      << ::testing::PrintToString(cvtest::TakeServerErrors());
  EXPECT_NE(ReadWhole(folder + "/keep.tab").find("Type ODBC"), std::string::npos);
  EXPECT_EQ(TableRows("keep"), "1 2 3 4 ");
}

// A typed SELECT goes into the statement and the table file as one line: it must select
// the same rows there as typed, line comments and all.
TEST_F(ServerQueryBuilder, TypedQuerySelectsTheSameRowsOnOneLine) {
  struct Case {
    const char *text;
    const char *ids;
  } cases[] = {
      {"SELECT id FROM %T -- every row?\nWHERE id < 3", "1 2 "},
      {"SELECT id FROM %T\tWHERE \"na me\" = 'a--b' OR id = 4\r\n", "4 "},
      {"SELECT id FROM %T WHERE \"na me\" <> '--'\n-- the end;", "1 2 3 4 "},
      {"SELECT id -- the key\r\nFROM %T /* all */ WHERE id IN (2,\n3);\n", "2 3 "},
  };
  for (const Server &server : kServers) {
    SCOPED_TRACE(server.what);
    Prepare(server, cvtest::FreshFolder("qb-oneline"));
    for (const Case &k : cases) {
      std::string text = k.text;
      text.replace(text.find("%T"), 2, qualified_);
      SCOPED_TRACE(text);
      const std::string line = cv::OneLineServerQuery(text);
      EXPECT_EQ(line.find_first_of("\r\n\t"), std::string::npos) << line;
      int columns = 0;
      EXPECT_TRUE(cv::VerifyServerQuery(c_, text, &columns)) << ::testing::PrintToString(cvtest::TakeServerErrors());
      EXPECT_EQ(FirstColumn(line), k.ids) << line;
    }
    TearDown();
  }
}

}  // namespace server_query_builder_test

}  // namespace
