// Reading what the fixtures' independent reader wrote (expected/*.csv and the committed
// reference tables): CSV rows, the coordinate lists of a WKT text, and an object's nodes
// as coordinates to compare them with.
#pragma once

#include <string>
#include <vector>

#include "coordsys/coordsys.h"
#include "objects/object_record.h"

namespace cvtest {

// Rows of a CSV file (quoted fields may hold commas, doubled quotes and line breaks); the
// header row, if any, is the first.
std::vector<std::vector<std::string>> ReadCsvRows(const std::string &path);
// The fields of one CSV line.
std::vector<std::string> SplitCsvLine(const std::string &line);

// The innermost coordinate lists of a WKT text, in order; *kind receives the leading word
// (POINT, MULTIPOLYGON, ...).
std::vector<std::vector<cv::DblPoint>> WktRings(const std::string &wkt, std::string *kind = nullptr);
// The nodes of a point, line, polyline, region or multipoint as coordinates of the system,
// one list per section.
std::vector<std::vector<cv::DblPoint>> ObjectRings(const cv::ObjectRecord *o, const cv::CoordSys *cs);

}  // namespace cvtest
