/*
 * Lets server tests run statements and expressions through the interpreter and reach PostgreSQL by
 * two further ways, direct calls of the server layer and separate psql processes. Settings come
 * from the environment and go into connection strings; ServerConnect turns such a string into a
 * connection number, which later statements carry as text. Failures come back as values
 * ("<error>", 0, false, an empty list), several of them with a test failure recorded too. Schemas
 * made for tests are remembered in two globals, and a global test environment drops them once the
 * tests have run.
 */
#include "server_test_support.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "foundation/error_stack.h"
#include "language/expressions/expression.h"
#include "language/interpreter/interpreter.h"
#include "foundation/memory_handle.h"
#include "language/expressions/name_binding.h"
#include "servers/server_layer.h"
#include "foundation/value.h"
#include "test_support.h"

namespace cvtest {

namespace {

// A variable that is not set reads as an empty text, so the result can be joined into strings
// without a null check.
std::string ServerTestEnv(const char *name) {
  const char *v = std::getenv(name);
  return v ? v : "";
}

// Stays empty until ServerTestSchema has connected and tried its CREATE; the dropper takes empty
// as nothing to drop.
std::string g_serverTestSchema;
// The schemas of single tests (OwnServerTestSchema), dropped with the process's.
std::vector<std::string> g_ownServerTestSchemas;

// Drops the process's schemas at the end, through a connection of its own.
class ServerTestSchemaDropper : public ::testing::Environment {
 public:
  void TearDown() override {
    if (g_serverTestSchema.empty() && g_ownServerTestSchemas.empty()) return;
    int c = ServerConnect(PostgresConnectionString());
    if (!c) return;
    for (const std::string &own : g_ownServerTestSchemas)
      ServerEval("Server_Execute(" + std::to_string(c) + ", \"DROP SCHEMA IF EXISTS " + own + " CASCADE\")");
    if (!g_serverTestSchema.empty())
      ServerEval("Server_Execute(" + std::to_string(c) + ", \"DROP SCHEMA " + g_serverTestSchema + " CASCADE\")");
    ServerRun("Server " + std::to_string(c) + " Disconnect");
    cv::ClearErrors();
  }
};

// The registration happens while globals are initialised, before the tests run. GoogleTest owns
// the object, so it must not be deleted here.
[[maybe_unused]] ::testing::Environment *const g_serverTestDropper =
    ::testing::AddGlobalTestEnvironment(new ServerTestSchemaDropper);

}  // namespace

std::string PostgresConnectionString(bool plain) {
  std::string port = ServerTestEnv("CV_PG_PORT");
  if (port.empty()) {
    ADD_FAILURE() << "No test PostgreSQL server: start it with scripts/pg_test_server.sh start and "
                     "source its settings (test.sh does both)";
    return "";
  }
  // The order of the parts matters: the logical columns test cuts ";BoolsAsChar=0" and then
  // ";PWD=..." off the end of this string.
  return "DRIVER={PostgreSQL Unicode};SERVER=" + ServerTestEnv("CV_PG_HOST") + ";PORT=" + port +
         ";DATABASE=" + ServerTestEnv(plain ? "CV_PG_PLAIN_DATABASE" : "CV_PG_DATABASE") +
         ";UID=" + ServerTestEnv("CV_PG_USER") + ";PWD=" + ServerTestEnv("CV_PG_PASSWORD") +
         ";BoolsAsChar=0";
}

std::string PostgresPassword() { return ServerTestEnv("CV_PG_PASSWORD"); }

std::string SqliteConnectionString(const std::string &file) {
  return "DRIVER=SQLite3;Database=" + file;
}

std::string ServerTestSchema() {
  if (!g_serverTestSchema.empty()) return g_serverTestSchema;
  // The process id keeps test programs running at the same time apart: process 4321 uses cvt_4321.
  std::string name = "cvt_" + std::to_string(getpid());
  int c = ServerConnect(PostgresConnectionString());
  // The name is not remembered when there is no connection, so the next call tries again.
  if (!c) return name;
  std::string n = std::to_string(c);
  EXPECT_NE(ServerEval("Server_Execute(" + n + ", \"CREATE SCHEMA " + name + "\")"), "<error>");
  ServerRun("Server " + n + " Disconnect");
  g_serverTestSchema = name;
  return name;
}

// The part goes into the SQL without quotes, so it must be plain lower-case identifier characters;
// the server would fold capitals, and the returned name would no longer match the catalog's.
std::string OwnServerTestSchema(const std::string &part) {
  const std::string name = "cvt_" + std::to_string(getpid()) + "_" + part;
  int c = ServerConnect(PostgresConnectionString());
  if (!c) return name;
  const std::string n = std::to_string(c);
  // Empty whatever an earlier test of the name in this process left.
  EXPECT_NE(ServerEval("Server_Execute(" + n + ", \"DROP SCHEMA IF EXISTS " + name + " CASCADE\")"), "<error>");
  EXPECT_NE(ServerEval("Server_Execute(" + n + ", \"CREATE SCHEMA " + name + "\")"), "<error>");
  ServerRun("Server " + n + " Disconnect");
  // A name used by several tests is listed once, since each use recreates the same schema.
  if (std::find(g_ownServerTestSchemas.begin(), g_ownServerTestSchemas.end(), name) == g_ownServerTestSchemas.end())
    g_ownServerTestSchemas.push_back(name);
  return name;
}

// A failed parse, name resolution or evaluation all give "<error>". Evaluation is tried only after
// the names resolve, and the code handle is released either way.
std::string ServerEval(const std::string &text) {
  cv::MemHandle code = cv::ParseExpressionText(text.c_str(), 0);
  if (!code) return "<error>";
  char buffer[40000] = "";
  bool ok = cv::ResolveExpressionNames(0, nullptr, &code) &&
            cv::EvaluateToText(static_cast<const cv::ExpressionCode *>(code), buffer, sizeof buffer, 0);
  ffree2(&code);
  return ok ? std::string(buffer) : "<error>";
}

bool ServerRun(const std::string &statements) {
  return cv::RunStatementQuiet(statements.c_str(), 0) != 0;
}

// Quotes are doubled because the string is placed inside a quoted literal of the expression: a"b
// is sent as a""b. An empty string gives 0 without a second failure, as PostgresConnectionString
// has reported the missing server already.
int ServerConnect(const std::string &connectionString) {
  if (connectionString.empty()) return 0;
  cv::ClearErrors();
  std::string quoted;
  for (char ch : connectionString) {
    quoted += ch;
    if (ch == '"') quoted += '"';
  }
  std::string n = ServerEval("Server_Connect(\"ODBC\", \"" + quoted + "\")");
  EXPECT_NE(n, "<error>") << "connect failed";
  return n == "<error>" ? 0 : std::atoi(n.c_str());
}

std::vector<unsigned> TakeServerErrors() {
  std::vector<unsigned> ids;
  for (const PostedError &e : PostedErrors()) ids.push_back(e.id);
  cv::ClearErrors();
  return ids;
}

bool ServerSql(cv::DbmsConnection *c, const std::string &sql) {
  cv::ServerStatement *s = cv::ServerExecute(c, sql.c_str());
  if (!s) return false;
  cv::ServerCloseStatement(c, s);
  return true;
}

// A greater age means an older transaction. With the newest row version at age 3, a session at age
// 5 is waited for and one at age 2 is not. An empty table has no minimum, so the count is 0 and
// the wait ends at once. A failed query counts as not settled; the pauses add up to about 60
// seconds.
bool WaitForTableRowsSettled(cv::DbmsConnection *c, const std::string &table) {
  // The newest row version's transaction, against the transactions running elsewhere.
  const std::string sql = "SELECT count(*)::text FROM pg_stat_activity WHERE backend_xid IS NOT NULL AND pid <> "
                          "pg_backend_pid() AND age(backend_xid) >= (SELECT min(age(xmin)) FROM " + table + ")";
  for (int k = 0; k < 600; ++k) {
    const std::vector<std::string> running = ServerRows(c, sql);
    if (running.size() == 1 && running[0] == "0") return true;
    ::usleep(100000);
  }
  return false;
}

std::vector<std::string> ServerRows(cv::DbmsConnection *c, const std::string &sql) {
  std::vector<std::string> out;
  cv::ServerStatement *s = cv::ServerExecute(c, sql.c_str());
  EXPECT_TRUE(s) << sql;
  if (!s) return out;
  const int columns = cv::ServerNumColumns(c, s);
  // The end shows only after a fetch, so it is tested before the row's columns are read.
  while (cv::ServerFetch(c, s, -1) && !cv::IsStatementAtEnd(s)) {
    std::string row;
    for (int k = 1; k <= columns; ++k) {
      // Zeroed for each column, so that FreeValue has a defined value even when nothing was
      // fetched. A value that is not a text leaves its place empty, which is why queries cast
      // their columns to text.
      cv::Value v{};
      std::string text;
      if (cv::GetFetchedColumnValue(c, s, &v, k) && v.tag == cv::kTagChar) text = cv::GetValueString(&v);
      cv::FreeValue(&v);
      row += (k > 1 ? "," : "") + text;
    }
    out.push_back(row);
  }
  cv::ServerCloseStatement(c, s);
  return out;
}

std::string PostgresDatabaseConnectionString(const std::string &database) {
  const std::string all = PostgresConnectionString();
  const std::size_t at = all.find(";DATABASE=");
  if (at == std::string::npos) return all;
  // The search starts past the separator that opens the DATABASE part, so it finds the one that
  // closes it.
  const std::size_t end = all.find(';', at + 1);
  return all.substr(0, at) + ";DATABASE=" + database + (end == std::string::npos ? "" : all.substr(end));
}

int StartOtherSession(const std::string &database, const std::string &script) {
  std::vector<std::string> args = {"psql", "-q", "-X", "-v", "ON_ERROR_STOP=1",
                                   "-h", ServerTestEnv("CV_PG_HOST"), "-p", ServerTestEnv("CV_PG_PORT"),
                                   "-U", ServerTestEnv("CV_PG_USER"), "-d", database, "-c", script};
  // These pointers lead into the strings of args, which must not change until the process is
  // spawned.
  std::vector<char *> argv;
  for (std::string &a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::string path = "PATH=" + (ServerTestEnv("PATH").empty() ? std::string("/usr/bin:/bin") : ServerTestEnv("PATH"));
  std::string password = "PGPASSWORD=" + PostgresPassword();
  // The child gets these two variables only, so other settings of the tests' environment do not
  // reach psql, and the password stays off its command line.
  char *envp[] = {path.data(), password.data(), nullptr};
  posix_spawn_file_actions_t quiet;
  posix_spawn_file_actions_init(&quiet);
  posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
  pid_t process = 0;
  const int rc = posix_spawnp(&process, "psql", &quiet, nullptr, argv.data(), envp);
  posix_spawn_file_actions_destroy(&quiet);
  EXPECT_EQ(rc, 0) << "psql could not be started";
  // Returns without waiting for the script; the caller passes the process id to OtherSessionEnded,
  // which collects it.
  return rc == 0 ? static_cast<int>(process) : 0;
}

bool WaitForOtherSession(cv::DbmsConnection *c, const std::string &database, const std::string &marker) {
  // This query contains the marker itself, so its own session must be left out. The marker stands
  // in a quoted SQL literal and may not hold a single quote.
  const std::string sql = "SELECT 1::text FROM pg_stat_activity WHERE datname = '" + database +
                          "' AND state = 'active' AND strpos(query, '" + marker + "') > 0 AND pid <> pg_backend_pid()";
  for (int wait = 0; wait < 400; ++wait) {
    if (!ServerRows(c, sql).empty()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
  }
  return false;
}

std::string PsqlRows(const std::string &sql) {
  std::vector<std::string> args = {"psql", "-q", "-X", "-A", "-t", "-v", "ON_ERROR_STOP=1",
                                   "-h", ServerTestEnv("CV_PG_HOST"), "-p", ServerTestEnv("CV_PG_PORT"),
                                   "-U", ServerTestEnv("CV_PG_USER"), "-d", ServerTestEnv("CV_PG_DATABASE"),
                                   "-c", sql};
  std::vector<char *> argv;
  for (std::string &a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::string path = "PATH=" + (ServerTestEnv("PATH").empty() ? std::string("/usr/bin:/bin") : ServerTestEnv("PATH"));
  std::string password = "PGPASSWORD=" + PostgresPassword();
  char *envp[] = {path.data(), password.data(), nullptr};
  int out[2];
  if (::pipe(out) != 0) return "<psql failed: no pipe>";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  pid_t process = 0;
  const int rc = posix_spawnp(&process, "psql", &actions, nullptr, argv.data(), envp);
  posix_spawn_file_actions_destroy(&actions);
  ::close(out[1]);
  std::string text;
  char buffer[4096];
  // Reading ends when no write end is open, hence the parent's own is closed first. It comes
  // before waitpid because psql would block on a full pipe and never exit.
  for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) != 0;) {
    if (n < 0) {
      if (errno == EINTR) continue;
      break;
    }
    text.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(out[0]);
  if (rc != 0) return "<psql failed: not started>";
  int status = 0;
  if (waitpid(process, &status, 0) != process || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
    return "<psql failed: " + text + ">";
  while (!text.empty() && text.back() == '\n') text.pop_back();
  return text;
}

bool OtherSessionEnded(int process) {
  int status = 0;
  // Zero or a negative id would make waitpid wait for other children; 0 is also what a failed
  // start returns.
  if (process <= 0 || waitpid(process, &status, 0) != process) return false;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void PostgresTest::SetUp() {
  const int c = ServerConnect(PostgresConnectionString());
  ASSERT_GT(c, 0);
  n_ = std::to_string(c);
  // The same connection as n_, for helpers that call the server layer directly.
  c_ = cv::FindConnection(cv::GetDbmsLayer(), c);
  schema_ = ServerTestSchema();
}

void PostgresTest::TearDown() {
  ServerRun("Close All");
  cv::ClearErrors();
  // Each pass disconnects the head of the list, and the loop relies on that removing it.
  if (cv::DbmsLayer *layer = cv::GetDbmsLayer())
    while (layer->connections) cv::DisconnectServer(layer->connections, false);
}

}  // namespace cvtest
