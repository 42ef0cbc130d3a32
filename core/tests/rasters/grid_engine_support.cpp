/*
 * Reads reference texts line by line into a grid description, builds the paths of fixtures and
 * test folders, and runs shell commands for their output. The reader resets its result first and
 * accepts it only when the cell lines cover the whole grid.
 */
#include "grid_engine_support.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "platform/module_files/module_files.h"

namespace cvtest {

std::string GridFixture(const std::string &name) {
  return std::string(CV_SOURCE_DIR) + "/core/tests/rasters/data/grid/" + name;
}

bool ReadGridReference(const std::string &path, GridReference *out) {
  std::ifstream in(path);
  if (!in) return false;
  *out = GridReference{};
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::string key;
    words >> key;
    if (key == "size") {
      words >> out->columns >> out->rows;
    } else if (key == "nodata") {
      std::string v;
      words >> v;
      // The word "none" marks a grid that declares no no-value; noValue then keeps its default of
      // 0.
      out->hasNoValue = v != "none";
      if (out->hasNoValue) out->noValue = std::strtod(v.c_str(), nullptr);
    } else if (key == "min" || key == "max") {
      std::string v;
      words >> v;
      (key == "min" ? out->minimum : out->maximum) = std::strtod(v.c_str(), nullptr);
    } else if (key == "cell") {
      GridReference::Cell c{};
      std::string v;
      words >> c.column >> c.row >> v;
      c.none = v == "none";
      c.value = c.none ? 0 : std::strtod(v.c_str(), nullptr);
      out->cells.push_back(c);
    }
  }
  // A 6 x 5 grid needs exactly 30 cell lines, so a truncated reference fails here.
  return out->columns > 0 && out->rows > 0 &&
         out->cells.size() == static_cast<std::size_t>(out->columns) * out->rows;
}

std::string GridEngineProgramFolder() {
  const std::string program = cv::ProgramFile();
  // Without a slash rfind gives npos, and the whole name comes back.
  return program.substr(0, program.rfind('/'));
}

std::string GridEngineLackingEntryFolder() {
  return std::string(CV_BINARY_DIR) + "/test_modules/grid_lacking_entry";
}

bool RunForOutput(const std::string &command, std::string *out) {
  out->clear();
  FILE *p = ::popen(command.c_str(), "r");
  if (!p) return false;
  char buffer[4096];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, p)) > 0) out->append(buffer, n);
  // For a pipeline the shell reports the status of its last command only.
  return ::pclose(p) == 0;
}

}  // namespace cvtest
