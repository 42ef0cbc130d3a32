// Queries over the 1,000,000-point table of the rows benchmark (scripts/make_point_table.sh,
// folder CV_BENCH_POINTS, default build/bench-data/points.tab; columns id, value, name):
// a filtered count and sum by a scan and by an index (an equality on an Integer and on a
// Char column), each also in SQLite over the same rows in a database file, a
// Group By with 1,000 groups, an Order By of all rows, and a spatial join of 100,000
// points (CV_BENCH_POINTS_100K, default build/bench-data/p100k/points.tab) with
// us/counties, and a Group By of a text column beside SQLite's. Each reports the process's
// peak resident memory.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "foundation/error_stack.h"
#include "language/interpreter/interpreter.h"
#include "tables/open_tables.h"
#include "tables/rows/row_fetch.h"

namespace {

std::string Env(const char *name, const char *fallback) {
  const char *env = std::getenv(name);
  return env && *env ? env : fallback;
}

std::string Fixture(const char *relative) { return Env("CV_FIXTURES", CV_FIXTURES_DIR) + "/" + relative; }

double PeakMegabytes() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_maxrss) / 1024.0;
}

bool Run(const std::string &statement) {
  const int ok = cv::RunStatementQuiet(statement.c_str(), 0);
  cv::ClearErrors();
  return ok != 0;
}

bool OpenBig(benchmark::State &state) {
  if (cv::FindTable("big")) return true;
  if (Run("Open Table \"" + Env("CV_BENCH_POINTS", "build/bench-data/points.tab") + "\" As big")) return true;
  state.SkipWithError("points.tab did not open: make it with scripts/make_point_table.sh");
  return false;
}

void Statement(benchmark::State &state, const std::string &statement, const char *result) {
  if (!OpenBig(state)) return;
  for (auto _ : state) {
    if (!Run(statement)) {
      state.SkipWithError(("failed: " + statement).c_str());
      return;
    }
  }
  cv::TableRecord *t = cv::FindTable(result);
  state.counters["rows"] = t ? cv::GetTableRowCount(t) : 0;
  state.counters["peak_MB"] = PeakMegabytes();
  if (t) cv::CloseTable(t);
}

void WhereScan(benchmark::State &state) {
  Statement(state, "Select count(*), sum(value) From big Where value > 500 Into r Noselect", "r");
}
BENCHMARK(WhereScan)->Iterations(3)->Unit(benchmark::kMillisecond);

// The equality an index serves: one row of a million found through the index on an
// Integer and on a Char column, each against SQLite answering the same from an index of
// its own in a database file (the data it reads comes from the file system's cache as
// ours does).
void WhereEqualityIndexed(benchmark::State &state) {
  if (!OpenBig(state)) return;
  Run("Create Index On big (id)");
  Statement(state, "Select count(*), sum(value) From big Where id = 500000 Into r Noselect", "r");
}
BENCHMARK(WhereEqualityIndexed)->Iterations(20)->Unit(benchmark::kMillisecond);

void WhereTextEqualityIndexed(benchmark::State &state) {
  if (!OpenBig(state)) return;
  Run("Create Index On big (name)");
  Statement(state, "Select count(*), sum(value) From big Where name = \"p500000\" Into r Noselect", "r");
}
BENCHMARK(WhereTextEqualityIndexed)->Iterations(2000)->Unit(benchmark::kMillisecond);

// The same rows in an SQLite database file beside the table (made once, from the rows
// the table reads; the names are the generator's "p" + id), with indexes on id and name.
std::string SqliteFile(benchmark::State &state) {
  std::string tab = Env("CV_BENCH_POINTS", "build/bench-data/points.tab");
  std::string path = tab.substr(0, tab.find_last_of('/') + 1) + "points.sqlite";
  if (access(path.c_str(), F_OK) == 0) return path;
  if (!OpenBig(state)) return {};
  cv::TableRecord *t = cv::FindTable("big");
  int value = -1, id = -1;
  cv::FindColumn(t, "value", &value);
  cv::FindColumn(t, "id", &id);
  std::string partial = path + ".part";
  std::remove(partial.c_str());
  sqlite3 *db = nullptr;
  sqlite3_open(partial.c_str(), &db);
  sqlite3_exec(db, "CREATE TABLE big (id INTEGER, value REAL, name TEXT); BEGIN", nullptr, nullptr, nullptr);
  sqlite3_stmt *insert = nullptr;
  sqlite3_prepare_v2(db, "INSERT INTO big VALUES (?, ?, 'p' || ?)", -1, &insert, nullptr);
  cv::AcquireTable(t);
  cv::TableStorage *s = t->members[0];
  cv::FetchRow(t, cv::kFetchFirst, 0);
  for (std::int32_t r = 1; cv::FetchRow(t, cv::kFetchRow, r); ++r) {
    sqlite3_bind_int(insert, 1, s->fields[id].value.u.integer);
    sqlite3_bind_double(insert, 2, s->fields[value].value.u.number);
    sqlite3_bind_int(insert, 3, s->fields[id].value.u.integer);
    sqlite3_step(insert);
    sqlite3_reset(insert);
  }
  cv::ReleaseTable(t);
  sqlite3_finalize(insert);
  sqlite3_exec(db, "COMMIT; CREATE INDEX big_id ON big (id); CREATE INDEX big_name ON big (name)",
               nullptr, nullptr, nullptr);
  sqlite3_close(db);
  std::rename(partial.c_str(), path.c_str());
  return path;
}

// The query run on a connection opened beforehand, as the table is open for ours: both
// read their files through their own small caches (the data itself stays in the file
// system's cache).
void SqliteQuery(benchmark::State &state, const char *sql) {
  std::string path = SqliteFile(state);
  if (path.empty()) return;
  sqlite3 *db = nullptr;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    state.SkipWithError("the SQLite file did not open");
    sqlite3_close(db);
    return;
  }
  sqlite3_stmt *q = nullptr;
  sqlite3_prepare_v2(db, sql, -1, &q, nullptr);
  for (auto _ : state) {
    sqlite3_reset(q);
    sqlite3_step(q);
    benchmark::DoNotOptimize(sqlite3_column_double(q, 1));
  }
  sqlite3_finalize(q);
  sqlite3_close(db);
  state.counters["peak_MB"] = PeakMegabytes();
}

void WhereScanSqlite(benchmark::State &state) {
  SqliteQuery(state, "SELECT count(*), sum(value) FROM big WHERE value > 500");
}
BENCHMARK(WhereScanSqlite)->Iterations(3)->Unit(benchmark::kMillisecond);

void WhereEqualityIndexedSqlite(benchmark::State &state) {
  SqliteQuery(state, "SELECT count(*), sum(value) FROM big WHERE id = 500000");
}
BENCHMARK(WhereEqualityIndexedSqlite)->Iterations(20)->Unit(benchmark::kMillisecond);

void WhereTextEqualityIndexedSqlite(benchmark::State &state) {
  SqliteQuery(state, "SELECT count(*), sum(value) FROM big WHERE name = 'p500000'");
}
BENCHMARK(WhereTextEqualityIndexedSqlite)->Iterations(2000)->Unit(benchmark::kMillisecond);

// An index on the Float column of a million rows made and dropped again, here and in
// SQLite's database file.
void CreateIndexOnFloat(benchmark::State &state) {
  if (!OpenBig(state)) return;
  Run("Drop Index big (value)");
  for (auto _ : state) {
    if (!Run("Create Index On big (value)")) {
      state.SkipWithError("Create Index failed");
      return;
    }
    state.PauseTiming();
    Run("Drop Index big (value)");
    state.ResumeTiming();
  }
  state.counters["peak_MB"] = PeakMegabytes();
}
BENCHMARK(CreateIndexOnFloat)->Iterations(2)->Unit(benchmark::kMillisecond);

// The same on the 100,000-point table: Create Index grows about linearly with the rows
// when this takes about a tenth of the million's time.
void CreateIndexOnFloat100k(benchmark::State &state) {
  if (!cv::FindTable("pts") &&
      !Run("Open Table \"" + Env("CV_BENCH_POINTS_100K", "build/bench-data/p100k/points.tab") + "\" As pts")) {
    state.SkipWithError("the 100,000-point table did not open: scripts/make_point_table.sh build/bench-data/p100k 100000");
    return;
  }
  Run("Drop Index pts (value)");
  for (auto _ : state) {
    if (!Run("Create Index On pts (value)")) {
      state.SkipWithError("Create Index failed");
      return;
    }
    state.PauseTiming();
    Run("Drop Index pts (value)");
    state.ResumeTiming();
  }
}
BENCHMARK(CreateIndexOnFloat100k)->Iterations(5)->Unit(benchmark::kMillisecond);

void CreateIndexOnFloatSqlite(benchmark::State &state) {
  std::string path = SqliteFile(state);
  if (path.empty()) return;
  sqlite3 *db = nullptr;
  sqlite3_open(path.c_str(), &db);
  sqlite3_exec(db, "DROP INDEX IF EXISTS big_value", nullptr, nullptr, nullptr);
  for (auto _ : state) {
    sqlite3_exec(db, "CREATE INDEX big_value ON big (value)", nullptr, nullptr, nullptr);
    state.PauseTiming();
    sqlite3_exec(db, "DROP INDEX big_value", nullptr, nullptr, nullptr);
    state.ResumeTiming();
  }
  sqlite3_close(db);
  state.counters["peak_MB"] = PeakMegabytes();
}
BENCHMARK(CreateIndexOnFloatSqlite)->Iterations(2)->Unit(benchmark::kMillisecond);

// Commit Table As of the million points into a temporary folder (run alone, peak_MB is the
// copy's: it saves the rows in parts, so memory does not grow with them).
void CommitCopyOfPoints(benchmark::State &state) {
  if (!OpenBig(state)) return;
  const std::string folder = "/tmp/cv_bench_copy_" + std::to_string(::getpid());
  std::system(("mkdir -p " + folder).c_str());
  for (auto _ : state) {
    if (!Run("Commit Table big As \"" + folder + "/copy.tab\"")) {
      state.SkipWithError("the copy failed");
      break;
    }
  }
  std::system(("rm -rf " + folder).c_str());
  state.counters["peak_MB"] = PeakMegabytes();
}
BENCHMARK(CommitCopyOfPoints)->Iterations(1)->Unit(benchmark::kMillisecond);

void GroupByThousandGroups(benchmark::State &state) {
  Statement(state, "Select Int((id - 1) / 1000), count(*), sum(value) From big Group By 1 Into g Noselect", "g");
}
BENCHMARK(GroupByThousandGroups)->Iterations(3)->Unit(benchmark::kMillisecond);

void OrderByAllRows(benchmark::State &state) {
  Statement(state, "Select id, value From big Order By value Into o Noselect", "o");
}
BENCHMARK(OrderByAllRows)->Iterations(3)->Unit(benchmark::kMillisecond);

// SQLite ordering the same rows by a text column and by the Float column (its first row
// comes only once all are sorted; the expressions keep it from reading an index in
// order), beside ours ordering by the text column.
void OrderByText(benchmark::State &state) {
  Statement(state, "Select id, value From big Order By name Into o Noselect", "o");
}
BENCHMARK(OrderByText)->Iterations(3)->Unit(benchmark::kMillisecond);

void OrderByTextSqlite(benchmark::State &state) { SqliteQuery(state, "SELECT id, value FROM big ORDER BY name || ''"); }
BENCHMARK(OrderByTextSqlite)->Iterations(3)->Unit(benchmark::kMillisecond);

void OrderByAllRowsSqlite(benchmark::State &state) { SqliteQuery(state, "SELECT id, value FROM big ORDER BY value + 0"); }
BENCHMARK(OrderByAllRowsSqlite)->Iterations(3)->Unit(benchmark::kMillisecond);

// Group By a text column of a million rows into a thousand groups (the names table of
// scripts/make_name_table.sh, CV_BENCH_NAMES, default build/bench-data/names.tab, with
// names.sqlite beside it), ours and SQLite's (every result row stepped through) in turn
// at each iteration; the counters give SQLite's time and the ratio of the wall times.
void GroupByTextAgainstSqlite(benchmark::State &state) {
  const std::string tab = Env("CV_BENCH_NAMES", "build/bench-data/names.tab");
  const std::string path = tab.substr(0, tab.find_last_of('/') + 1) + "names.sqlite";
  if (!cv::FindTable("names") && !Run("Open Table \"" + tab + "\" As names")) {
    state.SkipWithError("names.tab did not open: make it with scripts/make_name_table.sh");
    return;
  }
  sqlite3 *db = nullptr;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    state.SkipWithError("names.sqlite did not open: make it with scripts/make_name_table.sh");
    sqlite3_close(db);
    return;
  }
  sqlite3_stmt *q = nullptr;
  sqlite3_prepare_v2(db, "SELECT name, count(*), sum(value) FROM big NOT INDEXED GROUP BY name", -1, &q, nullptr);
  double ours = 0, theirs = 0;
  long groups = 0;
  for (auto _ : state) {
    const auto a = std::chrono::steady_clock::now();
    if (!Run("Select name, count(*), sum(value) From names Group By name Into g Noselect")) {
      state.SkipWithError("the Group By failed");
      break;
    }
    const auto b = std::chrono::steady_clock::now();
    sqlite3_reset(q);
    groups = 0;
    while (sqlite3_step(q) == SQLITE_ROW) {
      benchmark::DoNotOptimize(sqlite3_column_double(q, 2));
      ++groups;
    }
    const auto c = std::chrono::steady_clock::now();
    const double mine = std::chrono::duration<double>(b - a).count();
    ours += mine;
    theirs += std::chrono::duration<double>(c - b).count();
    state.SetIterationTime(mine);
  }
  sqlite3_finalize(q);
  sqlite3_close(db);
  cv::TableRecord *t = cv::FindTable("g");
  state.counters["rows"] = t ? cv::GetTableRowCount(t) : 0;
  state.counters["sqlite_rows"] = static_cast<double>(groups);
  state.counters["sqlite_ms"] = theirs / static_cast<double>(state.iterations()) * 1000;
  state.counters["ratio"] = theirs > 0 ? ours / theirs : 0;
  state.counters["peak_MB"] = PeakMegabytes();
  if (t) cv::CloseTable(t);
}
BENCHMARK(GroupByTextAgainstSqlite)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

void SpatialJoinWithCounties(benchmark::State &state) {
  if (!cv::FindTable("pts") &&
      !Run("Open Table \"" + Env("CV_BENCH_POINTS_100K", "build/bench-data/p100k/points.tab") + "\" As pts")) {
    state.SkipWithError("the 100,000-point table did not open: scripts/make_point_table.sh build/bench-data/p100k 100000");
    return;
  }
  if (!cv::FindTable("counties") && !Run("Open Table \"" + Fixture("us/counties.tab") + "\"")) {
    state.SkipWithError("counties.tab did not open");
    return;
  }
  for (auto _ : state) {
    if (!Run("Select pts.id, counties.name From pts, counties Where pts.obj Within counties.obj Into j Noselect")) {
      state.SkipWithError("the spatial join failed");
      return;
    }
  }
  cv::TableRecord *t = cv::FindTable("j");
  state.counters["rows"] = t ? cv::GetTableRowCount(t) : 0;
  state.counters["peak_MB"] = PeakMegabytes();
}
BENCHMARK(SpatialJoinWithCounties)->Iterations(2)->Unit(benchmark::kMillisecond);

}  // namespace
