// One long line of standard input read by the launcher: a statement followed by millions of
// blanks, at 4, 8 and 16 MB (the longest line a run takes). Reading it costs its length:
// the times grow as the sizes do, where a reader that searched its buffer again after every
// read would grow with their square.
#include <benchmark/benchmark.h>

#include "bench_processes.h"

#include <unistd.h>

#include <string>

namespace {

std::string BinFolder() {
  char path[4096];
  const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0) return ".";
  path[n] = 0;
  std::string s(path);
  return s.substr(0, s.rfind('/'));
}

void LongInputLine(benchmark::State &state) {
  const std::string launcher = BinFolder() + "/zodavozi";
  std::string input = "Print 1";
  input.append(static_cast<std::size_t>(state.range(0)) * 1024 * 1024 - 16, ' ');
  input += "+1\n";
  for (auto _ : state) {
    const double seconds = bench::RunTimed({launcher}, input);
    if (seconds < 0) {
      state.SkipWithError("the launcher failed");
      break;
    }
    state.SetIterationTime(seconds);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(input.size()));
}

}  // namespace

BENCHMARK(LongInputLine)->Arg(4)->Arg(8)->Arg(16)->UseManualTime()->Unit(benchmark::kMillisecond);
