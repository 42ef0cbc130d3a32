// Live PostgreSQL tables read and saved in blocks: a statement going through every row
// reads them in growing blocks, and Commit Table sends the updates of many rows as one
// UPDATE (counted by a statement trigger on the server), every column type arriving as
// the server's value, while a row another client changed is still caught.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/error_stack.h"
#include "tables/open_tables.h"
#include "servers/server_layer.h"
#include "server_test_support.h"
#include "servers/live_remote_source.h"
#include "test_support.h"
#include "foundation/value.h"

namespace {

namespace server_live_batch_test {

using cvtest::ServerEval;
using cvtest::ServerRun;

std::string Errors() { return ::testing::PrintToString(cvtest::TakeServerErrors()); }

class ServerLiveBatch : public cvtest::PostgresTest {
 protected:
  void SetUp() override {
    PostgresTest::SetUp();
    folder_ = cvtest::FreshFolder("live-batch");
  }
  // A table of `rows` rows with a trigger counting the UPDATE statements run on it.
  void MakeTable(const std::string &name, int rows) {
    const std::string t = schema_ + "." + name;
    ASSERT_TRUE(Sql("CREATE TABLE " + t + " (id integer PRIMARY KEY, value float8, name varchar(20), day date, "
                    "stamp timestamp, noon time, ok boolean, amount numeric(10,2))"));
    ASSERT_TRUE(Sql("INSERT INTO " + t + " SELECT i, i * 0.5, 'n' || i, DATE '2020-01-01' + i, "
                    "TIMESTAMP '2020-01-01 10:00:00' + i * INTERVAL '1 minute', TIME '01:00:00', i % 2 = 0, i / 4.0 "
                    "FROM generate_series(1, " + std::to_string(rows) + ") i"));
    ASSERT_TRUE(Sql("CREATE TABLE " + t + "_updates (n integer)"));
    ASSERT_TRUE(Sql("CREATE FUNCTION " + t + "_count() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN INSERT INTO " + t +
                    "_updates VALUES (1); RETURN NULL; END $$"));
    ASSERT_TRUE(Sql("CREATE TRIGGER counted AFTER UPDATE ON " + t + " FOR EACH STATEMENT EXECUTE FUNCTION " + t +
                    "_count()"));
    ASSERT_TRUE(ServerRun("Register Table \"" + t + "\" Type ODBC Table \"SELECT * FROM " + t + "\" Connection Handle " +
                          n_ + " Into \"" + folder_ + "/" + name + ".tab\""))
        << Errors();
    ASSERT_TRUE(ServerRun("Open Table \"" + folder_ + "/" + name + ".tab\" As " + name)) << Errors();
  }
  std::string folder_;
};

TEST_F(ServerLiveBatch, AnUpdateOfEveryRowIsReadAndSavedInBlocks) {
  constexpr int kRows = 6000;
  MakeTable("many", kRows);
  cv::TableRecord *t = cv::FindTable("many");
  ASSERT_TRUE(t && t->memberCount > 0);
  const cv::LiveFetchCounts before = cv::GetLiveFetchCounts(t->members[0]);
  ASSERT_TRUE(ServerRun("Update many Set value = value + 1, name = \"it's \\\\ \" + id, ok = Not ok, "
                        "amount = amount * 2, day = day + 1, stamp = \"20240229101112000\", "
                        "noon = \"123456789\""))
      << Errors();
  const cv::LiveFetchCounts read = cv::GetLiveFetchCounts(t->members[0]);
  EXPECT_GE(read.rowsRead - before.rowsRead, kRows - 50);
  EXPECT_LE(read.rowsRead, kRows + 50);
  // Blocks that grow as the statement goes on: a few statements, not one per 50 rows.
  EXPECT_LT(read.rowStatements - before.rowStatements, 20);
  // Going through the table in order, the statement that reads a block of rows numbers
  // their keys too: no statement reads keys alone, and no key is read apart from its row.
  EXPECT_EQ(read.keyStatements, before.keyStatements);
  EXPECT_EQ(read.keysRead - before.keysRead, read.rowsRead - before.rowsRead);
  // Every 2,000th row changed meanwhile by another client: the save stops and changes nothing.
  ASSERT_TRUE(Sql("UPDATE " + schema_ + ".many SET name = 'theirs' WHERE id % 2000 = 0"));
  ASSERT_TRUE(Sql("DELETE FROM " + schema_ + ".many_updates"));
  cv::ClearErrors();
  EXPECT_FALSE(ServerRun("Commit Table many"));
  EXPECT_TRUE(cv::HasError(762)) << Errors();
  EXPECT_EQ(Rows("SELECT count(*)::text FROM " + schema_ + ".many WHERE value = id * 0.5"),
            std::vector<std::string>{std::to_string(kRows)});
  // Their changes given way to: the rows go in two UPDATE statements, one for the rows
  // the server holds as they were read and one for the three settled by the mode.
  cv::ClearErrors();
  ASSERT_TRUE(ServerRun("Commit Table many Automatic ApplyUpdates")) << Errors();
  EXPECT_EQ(Rows("SELECT count(*)::text FROM " + schema_ + ".many_updates"), std::vector<std::string>{"2"});
  EXPECT_EQ(Rows("SELECT count(*)::text FROM " + schema_ + ".many WHERE value = id * 0.5 + 1 AND name = 'it''s \\\\ ' "
                 "|| id AND ok = (id % 2 <> 0) AND amount = (id / 4.0)::numeric(10,2) * 2 AND day = DATE '2020-01-02' "
                 "+ id AND stamp = TIMESTAMP '2024-02-29 10:11:12' AND noon = TIME '12:34:56.789'"),
            std::vector<std::string>{std::to_string(kRows)});
  // Values that go as nulls: an empty text, no date.
  ASSERT_TRUE(ServerRun("Update many Set name = \"\", day = \"\" Where RowID = 5\nCommit Table many")) << Errors();
  EXPECT_EQ(Rows("SELECT (name IS NULL AND day IS NULL)::text FROM " + schema_ + ".many WHERE id = 5"),
            std::vector<std::string>{"true"});
}

// An update the server refuses (a check of the table) fails the whole save with the
// server's own message and leaves every row as it was; the save after it, of values the
// server takes, goes through.
TEST_F(ServerLiveBatch, AnUpdateTheServerRefusesFailsTheSaveWithItsMessage) {
  constexpr int kRows = 3000;
  MakeTable("checked", kRows);
  ASSERT_TRUE(Sql("ALTER TABLE " + schema_ + ".checked ADD CONSTRAINT small CHECK (value <= 1500)"));
  ASSERT_TRUE(ServerRun("Update checked Set value = value + 1")) << Errors();
  cv::ClearErrors();
  EXPECT_FALSE(ServerRun("Commit Table checked"));
  EXPECT_TRUE(cv::HasError(956)) << Errors();
  char refused[1024] = "";
  cv::FetchErrorText(1, refused, sizeof refused);
  EXPECT_NE(std::string(refused).find("small"), std::string::npos) << refused;
  EXPECT_EQ(Rows("SELECT count(*)::text FROM " + schema_ + ".checked WHERE value = id * 0.5"),
            std::vector<std::string>{std::to_string(kRows)});
  cv::ClearErrors();
  ASSERT_TRUE(ServerRun("Rollback Table checked\nUpdate checked Set value = value + 1 Where RowID = 999\n"
                        "Commit Table checked"))
      << Errors();
  EXPECT_EQ(Rows("SELECT string_agg(id::text, ',') FROM " + schema_ + ".checked WHERE value <> id * 0.5"),
            std::vector<std::string>{"999"});
}

// Values equal to nothing but themselves in the server's eyes (a float's NaN) or read as
// no value (a null date): an edit of such a column is saved, and an edit of another column
// of their row is not taken for another client's change.
TEST_F(ServerLiveBatch, RowsWithNaNsAndNullDatesAreSaved) {
  const std::string t = schema_ + ".odd";
  ASSERT_TRUE(Sql("CREATE TABLE " + t + " (id integer PRIMARY KEY, v float8, day date, name varchar(8))"));
  ASSERT_TRUE(Sql("INSERT INTO " + t + " VALUES (1, 'NaN', NULL, 'a'), (2, 'NaN', NULL, 'b'), (3, 3, NULL, 'c'), "
                  "(4, 4, NULL, 'd'), (5, 'Infinity', DATE '2020-01-01', 'e'), (6, 'NaN', DATE '2020-01-01', 'f')"));
  ASSERT_TRUE(ServerRun("Register Table \"" + t + "\" Type ODBC Table \"SELECT * FROM " + t + "\" Connection Handle " +
                        n_ + " Into \"" + folder_ + "/odd.tab\"\nOpen Table \"" + folder_ + "/odd.tab\" As odd"))
      << Errors();
  struct Case {
    int row;
    const char *set;
    const char *saved;  // id:v:day:name on the server after the save
  };
  const Case cases[] = {
      {1, "v = 7", "1:7:-:a"},
      {2, "name = \"B\"", "2:NaN:-:B"},
      {3, "name = \"C\"", "3:3:-:C"},
      {4, "day = \"20210304\"", "4:4:2021-03-04:d"},
      {5, "name = \"E\"", "5:Infinity:2020-01-01:E"},
      {6, "v = 6, name = \"F\"", "6:6:2020-01-01:F"},
  };
  for (const Case &c : cases)
    ASSERT_TRUE(ServerRun("Update odd Set " + std::string(c.set) + " Where RowID = " + std::to_string(c.row)))
        << c.set << Errors();
  cv::ClearErrors();
  ASSERT_TRUE(ServerRun("Commit Table odd")) << Errors();
  const std::vector<std::string> rows =
      Rows("SELECT id || ':' || v || ':' || coalesce(day::text, '-') || ':' || name FROM " + t + " ORDER BY id");
  ASSERT_EQ(rows.size(), std::size(cases));
  for (std::size_t k = 0; k < rows.size(); ++k) EXPECT_EQ(rows[k], cases[k].saved) << cases[k].set;
}

}  // namespace server_live_batch_test

}  // namespace
