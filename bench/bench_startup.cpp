// The start of a process of ours against SQLite's shell: the launcher given "Print 1" on
// standard input, and sqlite3 given "select 1;", each run to its end, alternately within
// every iteration so that the load of the machine falls on both alike. The launcher is the
// one beside this benchmark (the build's bin folder); sqlite3 is found on PATH. Both are
// timed spawned directly and, as a person types it, through the shell
// (sh -c "echo ... | program"). The counters give the peer's time and the ratio.
#include <benchmark/benchmark.h>

#include "bench_processes.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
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

void Compare(benchmark::State &state, const std::vector<std::string> &ours,
             const std::vector<std::string> &peer, const char *ourInput, const char *peerInput) {
  bench::CompareRuns(state, ours, ourInput, peer, peerInput, "sqlite3_ms");
}

void StartLauncherDirect(benchmark::State &state) {
  const std::string launcher = BinFolder() + "/zodavozi";
  Compare(state, {launcher}, {"sqlite3"}, "Print 1\n", "select 1;\n");
}

void StartLauncherThroughShell(benchmark::State &state) {
  const std::string launcher = BinFolder() + "/zodavozi";
  Compare(state, {"sh", "-c", "echo 'Print 1' | '" + launcher + "'"},
          {"sh", "-c", "echo 'select 1;' | sqlite3"}, "", "");
}

}  // namespace

BENCHMARK(StartLauncherDirect)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(3);
BENCHMARK(StartLauncherThroughShell)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(3);
