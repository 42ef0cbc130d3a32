// Object processing over tables, as statements on fresh copies of the fixtures: Nearest
// from the 177 places to the 3,230 counties; Objects Split of the states (the editing
// target) by the 3,230 counties; the 3,230 counties merged into one region by their
// shared nodes (Create Object As Merge); the Voronoi cells of 10,000 points, into a table
// and into a variable.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "foundation/error_stack.h"
#include "language/interpreter/interpreter.h"
#include "tables/open_tables.h"
#include "language/statements/statement_files.h"

namespace {

namespace fs = std::filesystem;

std::string Fixture(const std::string &relative) {
  const char *env = std::getenv("CV_FIXTURES");
  std::string base = env && *env ? env : CV_FIXTURES_DIR;
  return base + "/" + relative;
}

fs::path Folder() { return fs::temp_directory_path() / ("cv_bench_objproc_" + std::to_string(::getpid())); }

bool Run(const std::string &statement) {
  cv::ClearErrors();
  return cv::RunStatementText(statement.c_str(), 0) != 0;
}

// Writable copies of the fixture tables, opened under their own names.
bool OpenCopies(std::initializer_list<const char *> tables) {
  fs::remove_all(Folder());
  fs::create_directories(Folder());
  for (const char *t : tables) {
    const std::string name = fs::path(t).filename().string();
    for (const char *ext : {".tab", ".dat", ".map", ".id"}) {
      const fs::path to = Folder() / (name + ext);
      fs::copy_file(Fixture(std::string(t) + ext), to);
      fs::permissions(to, fs::perms::owner_write, fs::perm_options::add);
    }
    if (!Run("Open Table \"" + (Folder() / (name + ".tab")).string() + "\"")) return false;
  }
  return true;
}

void CloseAndClean() {
  Run("Close All");
  cv::ClearErrors();
  fs::remove_all(Folder());
}

void BM_NearestPlacesToCounties(benchmark::State &state) {
  for (auto _ : state) {
    state.PauseTiming();
    if (!OpenCopies({"world/places", "us/counties"}) ||
        !Run("Create Table near (place Char(40), county Char(254)) File \"" + (Folder() / "near.tab").string() + "\"") ||
        !Run("Create Map For near CoordSys Table counties")) {
      state.SkipWithError("setup failed");
      break;
    }
    state.ResumeTiming();
    if (!Run("Nearest From Table places To counties Into near Data place = places.name, county = counties.name")) {
      state.SkipWithError("Nearest failed");
      break;
    }
    state.PauseTiming();
    CloseAndClean();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_NearestPlacesToCounties)->Unit(benchmark::kSecond)->Iterations(1);

void BM_SplitStatesByCounties(benchmark::State &state) {
  for (auto _ : state) {
    state.PauseTiming();
    // Oregon's ring touches itself along an edge: the overlay refuses it (as GDAL calls
    // it invalid), so the target is the other states.
    if (!OpenCopies({"us/states", "us/counties"}) || !Run("Select * From states Where name <> \"Oregon\"") ||
        !Run("Set Target On") ||
        !Run("Select * From counties")) {
      state.SkipWithError("setup failed");
      break;
    }
    state.ResumeTiming();
    if (!Run("Objects Split Data name = name")) {
      state.SkipWithError("Split failed");
      break;
    }
    state.PauseTiming();
    CloseAndClean();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_SplitStatesByCounties)->Unit(benchmark::kSecond)->Iterations(1);

void BM_MergeCounties(benchmark::State &state) {
  for (auto _ : state) {
    state.PauseTiming();
    if (!OpenCopies({"us/counties"}) || !Run("Dim merged As Object")) {
      state.SkipWithError("setup failed");
      break;
    }
    state.ResumeTiming();
    if (!Run("Create Object As Merge From counties Into Variable merged")) {
      state.SkipWithError("Merge failed");
      break;
    }
    state.PauseTiming();
    CloseAndClean();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_MergeCounties)->Unit(benchmark::kSecond)->Iterations(1);

// 10,000 points spread over a square of a plane system (a fixed pseudo-random sequence),
// in a fresh table, with a table for their cells.
bool MakePoints() {
  fs::remove_all(Folder());
  fs::create_directories(Folder());
  const std::string plane = "NonEarth Units \"m\" Bounds (0, 0) (100000, 100000)";
  if (!Run("Set CoordSys " + plane) ||
      !Run("Create Table pts (id Integer) File \"" + (Folder() / "pts.tab").string() + "\"") ||
      !Run("Create Map For pts CoordSys " + plane) ||
      !Run("Create Table cells (id Integer) File \"" + (Folder() / "cells.tab").string() + "\"") ||
      !Run("Create Map For cells CoordSys " + plane))
    return false;
  std::uint64_t seed = 12345;
  auto next = [&seed] {
    seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<double>(seed >> 11) / static_cast<double>(1ULL << 53);
  };
  for (int i = 1; i <= 10000; ++i) {
    const double x = 100 + next() * 99800, y = 100 + next() * 99800;
    if (!Run("Insert Into pts (id, obj) Values (" + std::to_string(i) + ", CreatePoint(" + std::to_string(x) + ", " +
             std::to_string(y) + "))"))
      return false;
  }
  return true;
}

void BM_Voronoi10000Points(benchmark::State &state) {
  const bool toTable = state.range(0) != 0;
  for (auto _ : state) {
    state.PauseTiming();
    if (!MakePoints() || !Run("Dim cellset As Object")) {
      state.SkipWithError("setup failed");
      break;
    }
    state.ResumeTiming();
    if (!Run(toTable ? "Create Object As Voronoi From pts Into Table cells Data id = id"
                     : "Create Object As Voronoi From pts Into Variable cellset")) {
      state.SkipWithError("Voronoi failed");
      break;
    }
    state.PauseTiming();
    Run("Rollback Table pts");
    Run("Rollback Table cells");
    Run("Undim cellset");
    CloseAndClean();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_Voronoi10000Points)->Arg(1)->Arg(0)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
