// Whole runs of a query, as a user starts them, against the peer's program run the same
// way: the launcher given the statements on standard input beside sqlite3 given the same
// query over the SQLite file of the same rows (an indexed text equality), and beside
// ogrinfo running GDAL's SQLite dialect over a GeoPackage of the same points (the sum of
// the points' x). Both are spawned alternately within every iteration, so that the load
// of the machine falls on both alike; the counters give the peer's time and the ratio.
// The data: scripts/make_point_table.sh (CV_BENCH_POINTS, default
// build/bench-data/points.tab, indexed on name by bench_queries or here), points.sqlite
// beside it (made by bench_queries) and points.gpkg beside it (made here by ogr2ogr).
#include <benchmark/benchmark.h>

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

// Runs the program with the text on standard input and its output thrown away; the
// seconds it took, or a negative number when it could not run or failed.
double Run(const std::vector<std::string> &argv, const std::string &input) {
  int in[2];
  if (pipe(in) != 0) return -1;
  const int null = open("/dev/null", O_WRONLY);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in[0], 0);
  posix_spawn_file_actions_adddup2(&actions, null, 1);
  posix_spawn_file_actions_adddup2(&actions, null, 2);
  posix_spawn_file_actions_addclose(&actions, in[1]);
  std::vector<char *> args;
  for (const std::string &a : argv) args.push_back(const_cast<char *>(a.c_str()));
  args.push_back(nullptr);
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  const int spawned = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(in[0]);
  close(null);
  if (spawned != 0) {
    close(in[1]);
    return -1;
  }
  const ssize_t written = input.empty() ? 0 : write(in[1], input.data(), input.size());
  close(in[1]);
  int status = 0;
  waitpid(pid, &status, 0);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (written < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
  return seconds;
}

void Compare(benchmark::State &state, const std::vector<std::string> &ours, const std::string &ourInput,
             const std::vector<std::string> &peer, const std::string &peerInput) {
  double ourTotal = 0, peerTotal = 0;
  for (auto _ : state) {
    const double a = Run(ours, ourInput);
    const double b = Run(peer, peerInput);
    if (a < 0 || b < 0) {
      state.SkipWithError(a < 0 ? "the launcher's run failed" : "the peer's run failed");
      return;
    }
    state.SetIterationTime(a);
    ourTotal += a;
    peerTotal += b;
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["peer_ms"] = peerTotal / n * 1000;
  state.counters["ratio"] = ourTotal / peerTotal;
}

std::string Launcher() { return BinFolder() + "/zodavozi"; }

void IndexedTextEquality(benchmark::State &state) {
  const std::string sqlite = Beside("points.sqlite");
  if (access(sqlite.c_str(), R_OK) != 0) {
    state.SkipWithError("points.sqlite is missing: run bench_queries first");
    return;
  }
  // The index the query uses, made once (an error when it is there already is no matter).
  Run({Launcher()}, "Open Table \"" + PointTable() + "\" As big\nCreate Index On big (name)\n");
  Compare(state, {Launcher()},
          "Open Table \"" + PointTable() + "\" As big\n"
          "Select count(*), sum(value) From big Where name = \"p500000\" Into r NoSelect\nPrint r.COL2\n",
          {"sqlite3", sqlite}, "SELECT count(*), sum(value) FROM big WHERE name = 'p500000';\n");
}
BENCHMARK(IndexedTextEquality)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(3);

void SumOfCentroidX(benchmark::State &state) {
  const std::string gpkg = Beside("points.gpkg");
  if (access(gpkg.c_str(), R_OK) != 0 &&
      Run({"ogr2ogr", "-f", "GPKG", gpkg, PointTable(), "-nln", "points"}, "") < 0) {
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
