// Whole runs of a query, as a user starts them, against the peer's program run the same
// way: the launcher given the statements on standard input beside sqlite3 given the same
// query over the SQLite file of the same rows (an indexed text equality), and beside
// ogrinfo running GDAL's SQLite dialect over a GeoPackage of the same points (the sum of
// the points' x). Both are spawned alternately within every iteration, so that the load
// of the machine falls on both alike; the counters give the peer's time and the ratio.
// The data: scripts/make_point_table.sh (CV_BENCH_POINTS, default
// build/bench-data/points.tab, indexed on name by bench_queries or here), points.sqlite
// beside it (made by bench_queries) and points.gpkg beside it (made here by ogr2ogr). The
// repeated names: scripts/make_name_table.sh (CV_BENCH_NAMES, default
// build/bench-data/names.tab; made with 10000 names, "n101" names 101 rows of the 1M),
// names.sqlite beside it with its index, indexed on name here.
#include <benchmark/benchmark.h>

#include "bench_processes.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

extern char **environ;

namespace {

std::string BinFolder() {
  char path[4096];
  const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0) return ".";
  path[n] = 0;
  std::string s(path);
  return s.substr(0, s.rfind('/'));
}

std::string PointTable() {
  const char *env = std::getenv("CV_BENCH_POINTS");
  return env && *env ? env : "build/bench-data/points.tab";
}

std::string Beside(const std::string &name) {
  const std::string tab = PointTable();
  return tab.substr(0, tab.find_last_of('/') + 1) + name;
}

using bench::RunTimed;

void Compare(benchmark::State &state, const std::vector<std::string> &ours, const std::string &ourInput,
             const std::vector<std::string> &peer, const std::string &peerInput) {
  bench::CompareRuns(state, ours, ourInput, peer, peerInput);
}

std::string Launcher() { return BinFolder() + "/zodavozi"; }

void IndexedTextEquality(benchmark::State &state) {
  const std::string sqlite = Beside("points.sqlite");
  if (access(sqlite.c_str(), R_OK) != 0) {
    state.SkipWithError("points.sqlite is missing: run bench_queries first");
    return;
  }
  // The index the query uses, made once (an error when it is there already is no matter).
  RunTimed({Launcher()}, "Open Table \"" + PointTable() + "\" As big\nCreate Index On big (name)\n");
  Compare(state, {Launcher()},
          "Open Table \"" + PointTable() + "\" As big\n"
          "Select count(*), sum(value) From big Where name = \"p500000\" Into r NoSelect\nPrint r.COL2\n",
          {"sqlite3", sqlite}, "SELECT count(*), sum(value) FROM big WHERE name = 'p500000';\n");
}
BENCHMARK(IndexedTextEquality)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(3);

std::string NameTable() {
  const char *env = std::getenv("CV_BENCH_NAMES");
  return env && *env ? env : "build/bench-data/names.tab";
}

// The rows of one name through the index of each: counted alone (every column the query
// needs is in the key), counted with a sum of another column, and all of their columns.
void IndexedNameQuery(benchmark::State &state, const char *ours, const char *peer) {
  const std::string table = NameTable();
  const std::string sqlite = table.substr(0, table.find_last_of('/') + 1) + "names.sqlite";
  if (access(sqlite.c_str(), R_OK) != 0) {
    state.SkipWithError("names.sqlite is missing: run scripts/make_name_table.sh first");
    return;
  }
  RunTimed({Launcher()}, "Open Table \"" + table + "\" As big\nCreate Index On big (name)\n");
  Compare(state, {Launcher()}, "Open Table \"" + table + "\" As big\n" + ours, {"sqlite3", sqlite}, peer);
}

void IndexedNameCount(benchmark::State &state) {
  IndexedNameQuery(state, "Select Count(*) From big Where name = \"n101\" Into r NoSelect\nPrint r.COL1\n",
                   "SELECT count(*) FROM big WHERE name = 'n101';\n");
}
BENCHMARK(IndexedNameCount)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(3);

void IndexedNameCountAndSum(benchmark::State &state) {
  IndexedNameQuery(state,
                   "Select Count(*), Sum(id) From big Where name = \"n101\" Into r NoSelect\n"
                   "Print r.COL1 + \" \" + r.COL2\n",
                   "SELECT count(*), sum(id) FROM big WHERE name = 'n101';\n");
}
BENCHMARK(IndexedNameCountAndSum)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(3);

void IndexedNameRows(benchmark::State &state) {
  IndexedNameQuery(state,
                   "Select * From big Where name = \"n101\" Into r NoSelect\nFetch Last From r\n"
                   "Print r.id + \" \" + TableInfo(r, 8)\n",
                   "SELECT * FROM big WHERE name = 'n101';\n");
}
BENCHMARK(IndexedNameRows)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(3);

void SumOfCentroidX(benchmark::State &state) {
  const std::string gpkg = Beside("points.gpkg");
  if (access(gpkg.c_str(), R_OK) != 0 &&
      RunTimed({"ogr2ogr", "-f", "GPKG", gpkg, PointTable(), "-nln", "points"}, "") < 0) {
    state.SkipWithError("points.gpkg could not be made with ogr2ogr");
    return;
  }
  Compare(state, {Launcher()},
          "Open Table \"" + PointTable() + "\" As big\n"
          "Select Sum(CentroidX(obj)) From big Into r NoSelect\nPrint r.COL1\n",
          {"ogrinfo", "-q", "-dialect", "SQLite", "-sql", "SELECT Sum(ST_X(geom)) FROM points", gpkg}, "");
}
BENCHMARK(SumOfCentroidX)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(5);

}  // namespace
