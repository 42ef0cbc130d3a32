// Interchange files: reading a 100,000-row pair (header, objects and rows) and writing it
// again. The pair is made by scripts/make_interchange_bench.py into the file named by
// CV_BENCH_INTERCHANGE (default build/bench-data/big.cvf); it is never committed.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "error_stack.h"
#include "interchange_file.h"
#include "paths.h"

namespace {

std::string BigFile() {
  const char *env = std::getenv("CV_BENCH_INTERCHANGE");
  return env && *env ? env : "build/bench-data/big.cvf";
}

void ReadInterchange100k(benchmark::State &state) {
  const std::string path = BigFile();
  std::size_t rows = 0;
  for (auto _ : state) {
    cv::InterchangeFile f;
    if (!cv::ReadInterchangeFile(path.c_str(), &f)) {
      state.SkipWithError("big.cvf did not read: make it with scripts/make_interchange_bench.py");
      cv::ClearErrors();
      return;
    }
    rows = f.rows.size();
    cv::FreeInterchangeFile(&f);
  }
  state.counters["rows"] = static_cast<double>(rows);
}
BENCHMARK(ReadInterchange100k)->Unit(benchmark::kMillisecond);

void WriteInterchange100k(benchmark::State &state) {
  const std::string path = BigFile();
  cv::InterchangeFile f;
  if (!cv::ReadInterchangeFile(path.c_str(), &f)) {
    state.SkipWithError("big.cvf did not read: make it with scripts/make_interchange_bench.py");
    cv::ClearErrors();
    return;
  }
  f.quoted.assign(f.rows.size(), {0, 1, 0});
  const std::string out = std::string(cv::GetTempFolder()) + "bench-out.cvf";
  for (auto _ : state) cv::WriteInterchangeFile(out.c_str(), f);
  state.counters["rows"] = static_cast<double>(f.rows.size());
  cv::FreeInterchangeFile(&f);
  std::remove(out.c_str());
  std::remove((out.substr(0, out.size() - 4) + ".cvd").c_str());
}
BENCHMARK(WriteInterchange100k)->Unit(benchmark::kMillisecond);

}  // namespace
