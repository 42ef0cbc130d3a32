// Whole programs timed side by side: a run of the launcher and a run of the peer it is
// measured against (sqlite3, ogrinfo, ...), spawned alternately in one benchmark so that
// both meet the same machine load.
#pragma once

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

namespace bench {

// Runs the program with the text on standard input and its output thrown away; the
// seconds it took, or a negative number when it could not run or failed.
inline double RunTimed(const std::vector<std::string> &argv, const std::string &input) {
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

// Our run and the peer's in turn at each iteration; the iteration time is ours, and the
// counters give the peer's mean time (named `peerCounter`, in milliseconds) and the ratio.
inline void CompareRuns(benchmark::State &state, const std::vector<std::string> &ours, const std::string &ourInput,
                        const std::vector<std::string> &peer, const std::string &peerInput,
                        const char *peerCounter = "peer_ms") {
  double ourTotal = 0, peerTotal = 0;
  for (auto _ : state) {
    const double a = RunTimed(ours, ourInput);
    const double b = RunTimed(peer, peerInput);
    if (a < 0 || b < 0) {
      state.SkipWithError(a < 0 ? "the launcher's run failed" : "the peer's run failed");
      return;
    }
    state.SetIterationTime(a);
    ourTotal += a;
    peerTotal += b;
  }
  const double n = static_cast<double>(state.iterations());
  state.counters[peerCounter] = peerTotal / n * 1000;
  state.counters["ratio"] = ourTotal / peerTotal;
}

}  // namespace bench
