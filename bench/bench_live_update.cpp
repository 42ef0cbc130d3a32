// An Update of every row of a live PostgreSQL table saved by Commit Table: 50,000 rows of
// bench_update.rows (made here on the test server), each run adding 1 to a float column,
// from the Update statement to the end of the commit (an Update the server computes, sent
// as one UPDATE at Commit: live_table_update.h). scripts/bench_live_update.sh times
// the launcher doing the same against psql running the same UPDATE, side by side. The
// server's settings come from the environment (scripts/pg_test_server.sh env).
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "foundation/error_stack.h"
#include "language/expressions/expression.h"
#include "language/interpreter/interpreter.h"
#include "foundation/memory_handle.h"
#include "language/expressions/name_binding.h"
#include "servers/server_layer.h"

namespace {

namespace fs = std::filesystem;

std::string BenchEnv(const char *name) {
  const char *v = std::getenv(name);
  return v ? v : "";
}

std::string BenchEval(const std::string &text) {
  cv::MemHandle code = cv::ParseExpressionText(text.c_str(), 0);
  if (!code) return "";
  char buffer[256] = "";
  bool ok = cv::ResolveExpressionNames(0, nullptr, &code) &&
            cv::EvaluateToText(static_cast<const cv::ExpressionCode *>(code), buffer, sizeof buffer, 0);
  ffree2(&code);
  return ok ? buffer : "";
}

bool Sql(const std::string &c, const std::string &sql) {
  const std::string s = BenchEval("Server_Execute(" + c + ", \"" + sql + "\")");
  if (s.empty()) return false;
  cv::RunStatementQuiet(("Server " + s + " Close").c_str(), 0);
  return true;
}

void BM_UpdateEveryLiveRow(benchmark::State &state) {
  if (BenchEnv("CV_PG_PORT").empty()) {
    state.SkipWithError("no test PostgreSQL server: eval \"$(scripts/pg_test_server.sh env)\"");
    return;
  }
  const std::string connect = "DRIVER={PostgreSQL Unicode};SERVER=" + BenchEnv("CV_PG_HOST") +
                              ";PORT=" + BenchEnv("CV_PG_PORT") + ";DATABASE=" + BenchEnv("CV_PG_DATABASE") +
                              ";UID=" + BenchEnv("CV_PG_USER") + ";PWD=" + BenchEnv("CV_PG_PASSWORD");
  const std::string c = BenchEval("Server_Connect(\"ODBC\", \"" + connect + "\")");
  const std::string rows = std::to_string(state.range(0));
  const fs::path folder = fs::temp_directory_path() / ("cv_bench_update_" + std::to_string(::getpid()));
  fs::remove_all(folder);
  fs::create_directories(folder);
  const std::string tab = (folder / "rows.tab").string();
  if (c.empty() || !Sql(c, "DROP SCHEMA IF EXISTS bench_update CASCADE") || !Sql(c, "CREATE SCHEMA bench_update") ||
      !Sql(c, "CREATE TABLE bench_update.rows (id integer PRIMARY KEY, value double precision, name varchar(12))") ||
      !Sql(c, "INSERT INTO bench_update.rows SELECT i, i * 0.5, 'n' || i FROM generate_series(1, " + rows + ") i") ||
      !cv::RunStatementQuiet(("Register Table \"bench_update.rows\" Type ODBC Table \"SELECT * FROM bench_update.rows\" "
                              "Connection Handle " + c + " Into \"" + tab + "\"\nOpen Table \"" + tab + "\" As rows")
                                 .c_str(),
                             0)) {
    state.SkipWithError("the table could not be made");
    return;
  }
  for (auto _ : state) {
    if (!cv::RunStatementQuiet("Update rows Set value = value + 1\nCommit Table rows", 0)) {
      state.SkipWithError("the update failed");
      break;
    }
  }
  state.counters["rows"] = static_cast<double>(state.range(0));
  cv::RunStatementQuiet("Close Table rows", 0);
  Sql(c, "DROP SCHEMA bench_update CASCADE");
  cv::RunStatementQuiet(("Server " + c + " Disconnect").c_str(), 0);
  cv::ClearErrors();
  fs::remove_all(folder);
}
BENCHMARK(BM_UpdateEveryLiveRow)->Arg(50000)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
