// Writing a table: Commit Table As of a points table (100,000 and 1,000,000 rows, random
// points over western Europe), as it is and into a Transverse Mercator system; beside it
// ogr2ogr turning the same table into a shapefile and cs2cs moving the same points into
// the same system (both programs run whole, as a user runs them, when they are on the
// path). Wall time, measured side by side in one run. The tables are made in the
// temporary folder on the first run and kept there for the next.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>

#include "foundation/error_stack.h"
#include "language/interpreter/interpreter.h"
#include "tables/open_tables.h"
#include "foundation/paths.h"
#include "foundation/vfile.h"

namespace {

constexpr const char *kUtm = "CoordSys Earth Projection 8, 104, \"m\", 3, 0, 0.9996, 500000, 0";

std::string Folder(std::int64_t rows) {
  std::string f = std::string(cv::GetTempFolder()) + "bench-table-write-" + std::to_string(rows);
  cv::CreateDirectoryTree(f.c_str());
  return f;
}

bool Run(const std::string &statement) {
  if (cv::RunStatementQuiet(statement.c_str(), 0)) return true;
  cv::ClearErrors();
  return false;
}

bool Exists(const std::string &path) { return std::ifstream(path).good(); }

// The points table pts.tab and its points as text (pts.xy, one "x y" a line).
bool MakePoints(std::int64_t rows) {
  const std::string f = Folder(rows);
  if (Exists(f + "/pts.tab") && Exists(f + "/pts.xy")) return true;
  {
    std::ofstream text(f + "/pts.txt"), xy(f + "/pts.xy");
    std::mt19937 random(7);
    std::uniform_real_distribution<double> lon(-1.0, 7.0), lat(43.0, 51.0);
    text << "id,x,y\n";
    char line[96];
    for (std::int64_t i = 0; i < rows; ++i) {
      const double x = lon(random), y = lat(random);
      std::snprintf(line, sizeof line, "%lld,%.6f,%.6f\n", static_cast<long long>(i), x, y);
      text << line;
      std::snprintf(line, sizeof line, "%.6f %.6f\n", x, y);
      xy << line;
    }
  }
  const bool ok = Run("Register Table \"" + f + "/pts.txt\" Type ASCII Delimiter 44 Titles Into \"" + f + "/a.tab\"") &&
                  Run("Open Table \"" + f + "/a.tab\" As a") &&
                  Run("Commit Table a As \"" + f + "/pts.tab\"") && Run("Close Table a") &&
                  Run("Open Table \"" + f + "/pts.tab\" As pts") &&
                  Run("Create Map For pts CoordSys Earth Projection 1, 0") &&
                  Run("Update pts Set obj = CreatePoint(x, y)") && Run("Commit Table pts");
  cv::CloseAllTables();
  return ok;
}

void RemoveOutput(const std::string &f) {
  for (const char *name : {"out.tab", "out.dat", "out.map", "out.id", "out.shp", "out.shx", "out.dbf", "out.prj",
                           "out.cpg"})
    std::remove((f + "/" + name).c_str());
}

void CommitAs(benchmark::State &state, bool project) {
  // The application's start makes the shared file cache; the copy is measured with it,
  // as a user runs it.
  cv::VFileCacheInit();
  const std::int64_t rows = state.range(0);
  if (!MakePoints(rows)) {
    state.SkipWithError("the points table could not be made");
    return;
  }
  const std::string f = Folder(rows);
  const std::string statement =
      "Commit Table pts As \"" + f + "/out.tab\"" + (project ? std::string(" ") + kUtm : std::string());
  for (auto _ : state) {
    state.PauseTiming();
    RemoveOutput(f);
    Run("Open Table \"" + f + "/pts.tab\" As pts");
    state.ResumeTiming();
    if (!Run(statement)) {
      state.SkipWithError("Commit Table As failed");
      break;
    }
    state.PauseTiming();
    cv::CloseAllTables();
    state.ResumeTiming();
  }
  RemoveOutput(f);
}

void CommitTableAs(benchmark::State &state) { CommitAs(state, false); }
void CommitTableAsCoordSys(benchmark::State &state) { CommitAs(state, true); }

void RunProgram(benchmark::State &state, const char *probe, const std::string &command) {
  const std::int64_t rows = state.range(0);
  if (std::system(probe) != 0) {
    state.SkipWithError("the program is not on the path");
    return;
  }
  if (!MakePoints(rows)) {
    state.SkipWithError("the points table could not be made");
    return;
  }
  const std::string f = Folder(rows);
  for (auto _ : state) {
    state.PauseTiming();
    RemoveOutput(f);
    state.ResumeTiming();
    if (std::system(("cd \"" + f + "\" && " + command).c_str()) != 0) {
      state.SkipWithError("the program failed");
      break;
    }
  }
  RemoveOutput(f);
}

void Ogr2ogrToShapefile(benchmark::State &state) {
  RunProgram(state, "ogr2ogr --version > /dev/null 2>&1", "ogr2ogr -f \"ESRI Shapefile\" out.shp pts.tab");
}

void Cs2csSamePoints(benchmark::State &state) {
  RunProgram(state, "command -v cs2cs > /dev/null 2>&1",
             "cs2cs +proj=longlat +datum=WGS84 +to +proj=utm +zone=31 +datum=WGS84 < pts.xy > /dev/null");
}

// Interleaved: each size's four measurements one after the other.
BENCHMARK(CommitTableAs)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(CommitTableAsCoordSys)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(Ogr2ogrToShapefile)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(Cs2csSamePoints)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace
