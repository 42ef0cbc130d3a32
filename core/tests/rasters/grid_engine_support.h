// What the grid engine's tests share: the committed grids and their references made by
// scripts/make_grid_fixtures.sh with GDAL's own tools, and the folders the library comes from.
#pragma once

#include <string>
#include <vector>

namespace cvtest {

// A grid of core/tests/rasters/data/grid.
std::string GridFixture(const std::string &name);

// What gdalinfo and gdallocationinfo read from a grid (<grid>.ref).
struct GridReference {
  int columns = 0, rows = 0;
  bool hasNoValue = false;
  double noValue = 0, minimum = 0, maximum = 0;
  struct Cell {
    int column, row;
    bool none;
    double value;
  };
  std::vector<Cell> cells;
};
bool ReadGridReference(const std::string &path, GridReference *out);

// The folder of the program (where the grid engine library is built) and the folder of the
// library that lacks one entry point.
std::string GridEngineProgramFolder();
std::string GridEngineLackingEntryFolder();

// Runs a command and gives its standard output ("" and false when it could not run or failed).
bool RunForOutput(const std::string &command, std::string *out);

}  // namespace cvtest
