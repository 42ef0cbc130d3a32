// Common main of the benchmarks: the layers are wired as in the application before any
// benchmark runs.
#include <benchmark/benchmark.h>

#include "app/app.h"

int main(int argc, char **argv) {
  cv::InstallCoreHooks();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
