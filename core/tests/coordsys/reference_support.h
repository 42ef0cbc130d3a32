// Shared helpers of the coordinate-system tests: reading the committed reference tables
// and making records from their columns.
#pragma once

#include <string>
#include <vector>

#include "coordsys/coordsys.h"

namespace cvtest {

struct CsvTable {
  std::vector<std::string> header;
  std::vector<std::vector<std::string>> rows;
  int Column(const std::string &name) const;
};

// A table under core/tests/coordsys/data/; an empty table when it cannot be read.
CsvTable ReadReferenceTable(const std::string &name);

// Parameters of an Earth system on the given ellipsoid with no datum shift (datum given
// by its parameters), in the given projection units.
cv::CoordSysParams ParamsOnEllipsoid(int ellipsoid, int units, const double proj[6]);

// Datum parameters of a built-in datum number as a parameter block.
cv::CoordSysParams ParamsOnDatum(int datum, int units, const double proj[6]);

}  // namespace cvtest
