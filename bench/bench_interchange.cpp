// Interchange files: reading a 100,000-row pair (header, objects and rows) and writing it
// again; the Import statement of the pair into a native table (read, table made, rows and
// objects stored, saved) and the Export statement of that table to a new pair. The pair is made by scripts/make_interchange_bench.py into the file named by
// CV_BENCH_INTERCHANGE (default build/bench-data/big.cvf); it is never committed.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "foundation/error_stack.h"
#include "language/interpreter/interpreter.h"
#include "interchange/interchange_file.h"
#include "foundation/paths.h"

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

// The folder of the imported table, removed when the process ends (each benchmark may
// run many times, in any order: each makes what it needs and none deletes another's).
std::string Folder() {
  static const std::string folder = [] {
    std::string f = std::string(cv::GetTempFolder()) + "bench-import";
    cv::CreateDirectoryTree(f.c_str());
    std::atexit([] { cv::RemoveDirectoryTree((std::string(cv::GetTempFolder()) + "bench-import").c_str()); });
    return f;
  }();
  return folder;
}

std::string ImportStatement() {
  return "Import \"" + BigFile() + "\" Into \"" + Folder() + "/big.tab\" Overwrite";
}

void ImportInterchange100k(benchmark::State &state) {
  const std::string statement = ImportStatement();
  for (auto _ : state) {
    if (!cv::RunStatementQuiet(statement.c_str(), 0)) {
      state.SkipWithError("the import failed: make big.cvf with scripts/make_interchange_bench.py");
      cv::ClearErrors();
      return;
    }
    state.PauseTiming();
    cv::RunStatementQuiet("Close Table big", 0);
    state.ResumeTiming();
  }
}
BENCHMARK(ImportInterchange100k)->Unit(benchmark::kMillisecond)->Iterations(3);

void ExportInterchange100k(benchmark::State &state) {
  const std::string target = Folder() + "/big.tab";
  const std::string statement = "Export big Into \"" + Folder() + "/out.cvf\" Overwrite";
  // The table to export is imported first when no earlier run left it.
  if (!cv::RunStatementQuiet(("Open Table \"" + target + "\"").c_str(), 0)) {
    cv::ClearErrors();
    if (!cv::RunStatementQuiet(ImportStatement().c_str(), 0)) {
      state.SkipWithError("the import failed: make big.cvf with scripts/make_interchange_bench.py");
      cv::ClearErrors();
      return;
    }
  }
  for (auto _ : state) {
    if (!cv::RunStatementQuiet(statement.c_str(), 0)) {
      state.SkipWithError("the export failed");
      cv::ClearErrors();
      break;
    }
  }
  cv::RunStatementQuiet("Close Table big", 0);
}
BENCHMARK(ExportInterchange100k)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
