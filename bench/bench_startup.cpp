// The start of a process of ours against SQLite's shell: the launcher given "Print 1" on
// standard input, and sqlite3 given "select 1;", each run to its end, alternately within
// every iteration so that the load of the machine falls on both alike. The launcher is the
// one beside this benchmark (the build's bin folder); sqlite3 is found on PATH. Both are
// timed spawned directly and, as a person types it, through the shell
// (sh -c "echo ... | program"). The counters give the peer's time and the ratio.
#include <benchmark/benchmark.h>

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

// Runs the program with the text on standard input and its output thrown away; the
// seconds it took, or a negative number when it could not run or failed.
double Run(const std::vector<std::string> &argv, const char *input) {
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
  const ssize_t written = write(in[1], input, std::strlen(input));
  close(in[1]);
  int status = 0;
  waitpid(pid, &status, 0);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (written < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
  return seconds;
}

void Compare(benchmark::State &state, const std::vector<std::string> &ours,
             const std::vector<std::string> &peer, const char *ourInput, const char *peerInput) {
  double ourTotal = 0, peerTotal = 0;
  for (auto _ : state) {
    const double a = Run(ours, ourInput);
    const double b = Run(peer, peerInput);
    if (a < 0 || b < 0) {
      state.SkipWithError(a < 0 ? "the launcher did not run" : "sqlite3 did not run");
      return;
    }
    state.SetIterationTime(a);
    ourTotal += a;
    peerTotal += b;
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["sqlite3_ms"] = peerTotal / n * 1000;
  state.counters["ratio"] = ourTotal / peerTotal;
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
