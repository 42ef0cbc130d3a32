// The geocoder's answer: a JSON array of places read into candidates.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace cvws {

struct GeocodeCandidate {
  double x = 0, y = 0;   // longitude, latitude
  bool located = false;
  std::string fields[14];  // by CV_WS_FIELD_*; 0 unused
  std::map<std::string, std::string> attributes;  // every text of the answer by its key
};

// Reads at most `limit` candidates (a server that sends more is cut to what was asked).
// False with the reason when the text is no such array.
bool ReadGeocodeAnswer(const std::string &body, int limit, std::vector<GeocodeCandidate> &out,
                       std::string &reason);

}  // namespace cvws
