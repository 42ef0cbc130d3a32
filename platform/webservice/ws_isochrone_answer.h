// The routing server's isochrone answer: a GeoJSON feature collection of polygons, one per
// location and range, read into regions.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace cvws {

struct IsogramRegion {
  int32_t point = 0, band = 0;
  std::vector<std::vector<double>> rings;  // longitude/latitude pairs, at least three points
};

struct IsogramAnswer {
  std::vector<IsogramRegion> regions;
};

// Reads the answer to a request for `pointCount` locations and the ranges `sent` (in the
// server's units, one per band). A feature names its location by "group_index" (else by
// its order) and its band by the "value" sent (else by its order). False with the reason
// when the text is no such collection, or a feature is no polygon of a location asked.
bool ReadIsochroneAnswer(const std::string &body, const std::vector<double> &sent, int32_t pointCount,
                         IsogramAnswer &out, std::string &reason);

}  // namespace cvws
