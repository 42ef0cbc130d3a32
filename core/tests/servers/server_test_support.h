// Helpers of the server tests: the local PostgreSQL server's connection strings, a
// schema of this test process's own on it, and expressions and statements run through
// the language as a program runs them.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace cv {
struct DbmsConnection;
}

namespace cvtest {

// The connection string of the test server's database with PostGIS (plain: the one
// without it). A missing server fails the calling test (it never skips).
std::string PostgresConnectionString(bool plain = false);
// The password of the test server, for checks that it appears nowhere.
std::string PostgresPassword();
// A SQLite database file in a fresh folder, and its connection string.
std::string SqliteConnectionString(const std::string &file);
// The schema of this test process on the test server (made on first use, dropped at
// exit), so shards and programs running at once never meet.
std::string ServerTestSchema();
// A schema of one test's own beside the process's (named after it and `part`), made empty
// and dropped at exit with the process's: for a test that lists what its schema holds,
// where the process's schema also holds the tables the other tests of the run left.
std::string OwnServerTestSchema(const std::string &part);

// An expression's value as text ("<error>" when it fails), and a statement text run.
std::string ServerEval(const std::string &expression);
bool ServerRun(const std::string &statements);
// A connection number from Server_Connect, or 0 (the test has failed then).
int ServerConnect(const std::string &connectionString);
// SQL run straight on a connection: whether it ran, and the rows of its result, each
// row's columns as texts joined by "," (empty for a value that is not text).
bool ServerSql(cv::DbmsConnection *c, const std::string &sql);
std::vector<std::string> ServerRows(cv::DbmsConnection *c, const std::string &sql);
// Waits (at most 60 s) until no transaction of another session that began before the last
// change of the table's rows still runs: a snapshot taken then sees every row version of
// the table as older than any transaction running (tests running beside this one on the
// same server may hold one open for a while). False when one still runs.
bool WaitForTableRowsSettled(cv::DbmsConnection *c, const std::string &table);
// The message ids left on the error stack, then cleared.
std::vector<unsigned> TakeServerErrors();

// Another session on the test server: psql running a script on a database of it, in the
// background, its output dropped. The script's transaction can be held open for the test
// with a pg_sleep: WaitForOtherSession waits (through c) until the session is running the
// statement holding `marker`, OtherSessionEnded until it has exited, and whether it ran
// the script whole.
int StartOtherSession(const std::string &database, const std::string &script);
bool WaitForOtherSession(cv::DbmsConnection *c, const std::string &database, const std::string &marker);
bool OtherSessionEnded(int process);
// psql as the oracle: the rows of one query on the test server's database (unaligned,
// tuples only, one line a row, "|" between columns), or "<psql failed: ...>".
std::string PsqlRows(const std::string &sql);
// The connection string of another database of the test server.
std::string PostgresDatabaseConnectionString(const std::string &database);

// A test connected to the test server's database: the connection's number (as text), the
// connection and this process's schema; at its end every table is closed and every
// connection ended.
class PostgresTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  bool Sql(const std::string &sql) { return ServerSql(c_, sql); }
  std::vector<std::string> Rows(const std::string &sql) { return ServerRows(c_, sql); }
  std::string n_, schema_;
  cv::DbmsConnection *c_ = nullptr;
};

}  // namespace cvtest
