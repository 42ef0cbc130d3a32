// A server result fetched into a local table: the first 20,000 and all 1,000,000 rows of bench_points.points
// (loaded into the test PostgreSQL server by scripts/make_server_points.sh) through
// Server n Fetch Into, into a new native table. scripts/bench_server_fetch_ogr.sh times
// GDAL's ogr2ogr on the same rows for the side-by-side figure. The server's settings come
// from the environment (scripts/pg_test_server.sh env).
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
#include "tables/open_tables.h"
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

void BM_FetchPointsIntoTable(benchmark::State &state) {
  if (BenchEnv("CV_PG_PORT").empty()) {
    state.SkipWithError("no test PostgreSQL server: eval \"$(scripts/pg_test_server.sh env)\"");
    return;
  }
  const std::string connect = "DRIVER={PostgreSQL Unicode};SERVER=" + BenchEnv("CV_PG_HOST") +
                              ";PORT=" + BenchEnv("CV_PG_PORT") + ";DATABASE=" + BenchEnv("CV_PG_DATABASE") +
                              ";UID=" + BenchEnv("CV_PG_USER") + ";PWD=" + BenchEnv("CV_PG_PASSWORD");
  const std::string c = BenchEval("Server_Connect(\"ODBC\", \"" + connect + "\")");
  if (c.empty()) {
    state.SkipWithError("no connection");
    return;
  }
  const fs::path folder = fs::temp_directory_path() / ("cv_bench_server_" + std::to_string(::getpid()));
  std::int64_t rows = 0;
  for (auto _ : state) {
    state.PauseTiming();
    fs::remove_all(folder);
    fs::create_directories(folder);
    state.ResumeTiming();
    const std::string s = BenchEval("Server_Execute(" + c + ", \"SELECT id, value, name, x, y FROM bench_points.points "
                                    "ORDER BY id LIMIT " + std::to_string(state.range(0)) + "\")");
    if (s.empty() || !cv::RunStatementQuiet(("Server " + s + " Fetch Into Points File \"" +
                                             (folder / "points.tab").string() + "\"").c_str(), 0)) {
      state.SkipWithError("the fetch failed");
      break;
    }
    state.PauseTiming();
    rows = std::atoll(BenchEval("TableInfo(Points, 8)").c_str());
    cv::RunStatementQuiet(("Server " + s + " Close").c_str(), 0);
    cv::RunStatementQuiet("Close Table Points", 0);
    state.ResumeTiming();
  }
  state.counters["rows"] = static_cast<double>(rows);
  cv::RunStatementQuiet(("Server " + c + " Disconnect").c_str(), 0);
  cv::ClearErrors();
  fs::remove_all(folder);
}
// The first n rows: 20,000 for a quick figure, and all of them.
BENCHMARK(BM_FetchPointsIntoTable)->Arg(20000)->Arg(1000000)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
