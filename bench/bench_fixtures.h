// What the benchmarks share: the fixture folder (CV_FIXTURES, else the one the build
// names) and the counties map they draw, 1024 x 768 pixels at 96 per inch.
#pragma once

#include <cstdlib>
#include <string>

#include "language/interpreter/interpreter.h"
#include "foundation/paths.h"
#include "render/drawing.h"
#include "windows/registry/window_registry.h"

inline std::string Fixture(const char *relative) {
  const char *env = std::getenv("CV_FIXTURES");
  std::string base = env && *env ? env : CV_FIXTURES_DIR;
  return base + "/" + relative;
}

// The counties in a map window of 768 x 576 points; 0 when it cannot be made.
inline cv::FwObject OpenCountiesMap() {
  static bool prepared = false;
  if (!prepared) {
    cv::InitUserFolders();
    if (cv::PenPatternCount() == 0) cv::LoadPenPatterns();
    prepared = true;
  }
  const std::string open = "Open Table \"" + Fixture("us/counties.tab") + "\" As counties";
  if (!cv::RunStatementQuiet(open.c_str(), 0)) return 0;
  if (!cv::RunStatementQuiet("Map From counties Width 768 Units \"pt\" Height 576 Units \"pt\"", 0)) return 0;
  return cv::GetTopWindowOfType(cv::kWinMap);
}
