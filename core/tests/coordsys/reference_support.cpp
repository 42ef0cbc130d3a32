/*
 * Loads comma-separated test data as strings and builds coordinate system records for the tests.
 * Callers find a column's position by its header name, index each row with it and convert the
 * cells to numbers themselves.
 */
#include "reference_support.h"

#include <fstream>
#include <sstream>

namespace cvtest {

// Exact, case-sensitive match; the first of duplicate names wins. Check for -1 before indexing a
// row.
int CsvTable::Column(const std::string &name) const {
  for (size_t i = 0; i < header.size(); i++)
    if (header[i] == name) return static_cast<int>(i);
  return -1;
}

// Quotes have no special meaning. "a,,b" gives three cells, but "a,b," gives two, so a row can be
// shorter than the header.
static std::vector<std::string> SplitLine(const std::string &line) {
  std::vector<std::string> cells;
  std::string cell;
  std::istringstream in(line);
  while (std::getline(in, cell, ',')) cells.push_back(cell);
  return cells;
}

CsvTable ReadReferenceTable(const std::string &name) {
  CsvTable t;
  std::ifstream in(std::string(CV_SOURCE_DIR) + "/core/tests/coordsys/data/" + name);
  std::string line;
  if (!std::getline(in, line)) return t;
  t.header = SplitLine(line);
  while (std::getline(in, line)) {
    if (line.empty()) continue;
    t.rows.push_back(SplitLine(line));
  }
  return t;
}

cv::CoordSysParams ParamsOnEllipsoid(int ellipsoid, int units, const double proj[6]) {
  cv::CoordSysParams p;
  cv::SetDefaultCoordSysParams(&p);
  // Clear before setting the fields below, or their values could be lost.
  cv::ClearDatumBlock(&p.datum);
  p.datum.ellipsoid = static_cast<std::uint8_t>(ellipsoid);
  p.datum.datumNumber = 9999;
  p.units = static_cast<std::uint16_t>(units);
  for (int i = 0; i < 6; i++) p.proj[i] = proj ? proj[i] : 0.0;
  return p;
}

cv::CoordSysParams ParamsOnDatum(int datum, int units, const double proj[6]) {
  cv::CoordSysParams p;
  cv::SetDefaultCoordSysParams(&p);
  cv::GetDatumParams(datum, &p.datum);
  p.units = static_cast<std::uint16_t>(units);
  // A null proj gives six zeros.
  for (int i = 0; i < 6; i++) p.proj[i] = proj ? proj[i] : 0.0;
  return p;
}

}  // namespace cvtest
