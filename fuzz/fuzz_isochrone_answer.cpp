// Fuzz target of the routing server's isochrone answer reader (the web-service library's
// GeoJSON reader): the first byte is the number of locations asked, the second the number
// of bands (ranges 600, 1200, ... sent), the rest the answer's text. Any text is read into
// regions of the locations and bands asked, each with rings of three points or more (all
// of them longitudes and latitudes within a turn of the earth) and of the location its feature names, or
// refused with a reason and no region.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/webservice/ws_isochrone_answer.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  if (size < 2 || size > 262144) return 0;
  const int32_t points = data[0];
  std::vector<double> sent(data[1]);
  for (std::size_t b = 0; b < sent.size(); ++b) sent[b] = 600.0 * static_cast<double>(b + 1);
  const std::string body(reinterpret_cast<const char *>(data + 2), size - 2);
  cvws::IsogramAnswer answer;
  std::string reason;
  const bool read = cvws::ReadIsochroneAnswer(body, sent, points, answer, reason);
  if (!read && (reason.empty() || !answer.regions.empty())) std::abort();
  for (const cvws::IsogramRegion &r : answer.regions) {
    if (r.point < 0 || r.point >= points || r.band < 0 || r.band >= static_cast<int32_t>(sent.size())) std::abort();
    if (r.rings.empty()) std::abort();
    for (const std::vector<double> &ring : r.rings) {
      if (ring.size() < 6 || ring.size() % 2) std::abort();
      for (std::size_t k = 0; k < ring.size(); k += 2)  // within a turn of the earth
        if (!(std::fabs(ring[k]) <= 360.0) || !(std::fabs(ring[k + 1]) <= 180.0)) std::abort();
    }
  }
  if (!read) return 0;
  // A feature that names its location by index is a region of that location.
  const nlohmann::json doc = nlohmann::json::parse(body, nullptr, false);
  const nlohmann::json &features = doc["features"];
  if (features.size() != answer.regions.size()) std::abort();
  for (std::size_t i = 0; i < features.size(); ++i) {
    const nlohmann::json &f = features[i];
    if (!f.is_object() || !f.contains("properties")) continue;
    const nlohmann::json &props = f["properties"];
    if (!props.is_object() || !props.contains("group_index") || !props["group_index"].is_number_integer()) continue;
    const nlohmann::json &group = props["group_index"];
    if (group.is_number_unsigned() ? group.get<uint64_t>() != static_cast<uint64_t>(answer.regions[i].point)
                                   : group.get<int64_t>() != answer.regions[i].point)
      std::abort();
  }
  return 0;
}
