// Reading the search answer: [{ "lat": "..", "lon": "..", "display_name": "..",
// "importance": n, "place_rank": n, "type": "..", "address": { "road": "..", ... } }, ...].
#include "ws_geocode_answer.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include <nlohmann/json.hpp>

#include "platform/webservice/web_service_abi.h"

namespace cvws {

namespace {

using Json = nlohmann::json;

// A coordinate given as text (the protocol's way) or as a number.
bool Coordinate(const Json &j, const char *key, double limit, double &out) {
  auto it = j.find(key);
  if (it == j.end()) return false;
  if (it->is_number()) {
    out = it->get<double>();
  } else if (it->is_string()) {
    const std::string &s = it->get_ref<const std::string &>();
    if (s.empty()) return false;
    char *end = nullptr;
    out = std::strtod(s.c_str(), &end);
    // The whole text must be a number: "12.5" passes, "12.5 N" stops at the space and is refused.
    if (!end || *end != '\0') return false;
  } else {
    return false;
  }
  // strtod also accepts "nan" and "inf", so finiteness is checked before the range. A latitude of
  // 91 fails here with `out` already written, so callers must go by the return value.
  return std::isfinite(out) && std::fabs(out) <= limit;
}

std::string Text(const Json &j) {
  if (j.is_string()) return j.get<std::string>();
  // Integers skip the "%.15g" path below, which would round those of more than 15 digits.
  if (j.is_number_integer()) return std::to_string(j.get<long long>());
  if (j.is_number()) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.15g", j.get<double>());
    return buffer;
  }
  if (j.is_boolean()) return j.get<bool>() ? "true" : "false";
  // Null, arrays and objects become empty text, which First then treats as a missing value.
  return {};
}

// The order of the keys is their priority, and an empty value counts as absent, so the next key
// gets its turn.
std::string First(const std::map<std::string, std::string> &a, std::initializer_list<const char *> keys) {
  for (const char *k : keys) {
    auto it = a.find(k);
    if (it != a.end() && !it->second.empty()) return it->second;
  }
  return {};
}

// "S" and how precise the place is: 1 an address point .. 6 a country.
std::string ResultCode(const Json &place, const std::map<std::string, std::string> &a) {
  int rank = -1;
  auto it = place.find("place_rank");
  if (it != place.end() && it->is_number_integer()) rank = it->get<int>();
  const std::string type = Text(place.value("type", Json()));
  int level;
  // The tests run from fine to coarse and the first hit wins. Rank 16 with no road gives "S4", but
  // the same rank with a "road" attribute gives "S2"; no rank, house number or road gives "S6".
  if (type == "postcode") level = 3;
  else if (rank >= 28 || a.count("house_number")) level = 1;
  else if (rank >= 26 || a.count("road")) level = 2;
  else if (rank >= 13) level = 4;
  else if (rank >= 5) level = 5;
  else level = 6;
  return "S" + std::to_string(level);
}

}  // namespace

bool ReadGeocodeAnswer(const std::string &body, int limit, std::vector<GeocodeCandidate> &out,
                       std::string &reason) {
  out.clear();
  // With exceptions turned off, malformed text yields a discarded value instead of a throw.
  const Json answer = Json::parse(body, nullptr, false);
  if (answer.is_discarded()) {
    reason = "not JSON";
    return false;
  }
  if (!answer.is_array()) {
    reason = "not a list of places";
    return false;
  }
  for (const Json &place : answer) {
    // A negative limit means no cut. Places past the limit are not looked at, so a malformed one
    // there does no harm.
    if (limit >= 0 && static_cast<int>(out.size()) >= limit) break;
    if (!place.is_object()) {
      reason = "a place is not an object";
      // One malformed place voids the whole answer; no partial list is handed back.
      out.clear();
      return false;
    }
    GeocodeCandidate c;
    double lat = 0, lon = 0;
    // Both coordinates must be good. Otherwise the candidate is kept with its texts but stays at
    // 0, 0 with `located` false.
    c.located = Coordinate(place, "lat", 90.0, lat) && Coordinate(place, "lon", 180.0, lon);
    c.x = c.located ? lon : 0;
    c.y = c.located ? lat : 0;
    // The place's own values go in first and the address parts second, so a key present in both
    // ends up with the address's value.
    for (auto it = place.begin(); it != place.end(); ++it)
      if (!it->is_object() && !it->is_array()) c.attributes[it.key()] = Text(*it);
    auto address = place.find("address");
    if (address != place.end() && address->is_object())
      for (auto it = address->begin(); it != address->end(); ++it)
        if (!it->is_object() && !it->is_array()) c.attributes[it.key()] = Text(*it);
    const auto &a = c.attributes;
    const std::string number = First(a, {"house_number"});
    const std::string road = First(a, {"road", "pedestrian", "footway", "street"});
    // "12" and "Main Street" give "12 Main Street"; when one is missing the other stands alone.
    c.fields[CV_WS_FIELD_STREET] = number.empty() ? road : road.empty() ? number : number + " " + road;
    c.fields[CV_WS_FIELD_COUNTRY] = First(a, {"country"});
    c.fields[CV_WS_FIELD_MUNICIPALITY] = First(a, {"city", "town", "village", "hamlet", "municipality"});
    c.fields[CV_WS_FIELD_MUNICIPALITY_SUBDIVISION] = First(a, {"suburb", "city_district", "neighbourhood", "quarter"});
    c.fields[CV_WS_FIELD_COUNTRY_SUBDIVISION] = First(a, {"state", "province", "region"});
    c.fields[CV_WS_FIELD_COUNTRY_SECONDARY_SUBDIVISION] = First(a, {"county", "state_district"});
    std::string postal = First(a, {"postcode"});
    // Split at the first dash: "12345-6789" gives postal code "12345" and secondary code "6789".
    // SearchUrl joins the two the same way.
    const std::size_t dash = postal.find('-');
    if (dash != std::string::npos) {
      c.fields[CV_WS_FIELD_SECONDARY_POSTAL_CODE] = postal.substr(dash + 1);
      postal.resize(dash);
    }
    c.fields[CV_WS_FIELD_POSTAL_CODE] = postal;
    c.fields[CV_WS_FIELD_PLACE_NAME] = First(a, {"name", "display_name"});
    c.fields[CV_WS_FIELD_RESULT_CODE] = ResultCode(place, a);
    out.push_back(std::move(c));
  }
  return true;
}

}  // namespace cvws
