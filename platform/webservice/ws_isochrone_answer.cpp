// The routing server's isochrone answer (see ws_isochrone_answer.h).
#include "ws_isochrone_answer.h"

#include <cmath>
#include <utility>

#include <nlohmann/json.hpp>

namespace cvws {

namespace {

constexpr double kMostLongitude = 360.0;
constexpr double kMostLatitude = 180.0;

bool ReadRing(const nlohmann::json &ring, std::vector<double> &out) {
  if (!ring.is_array()) return false;
  for (const auto &p : ring) {
    if (!p.is_array() || p.size() < 2 || !p[0].is_number() || !p[1].is_number()) return false;
    // GeoJSON positions are WGS 84 longitude and latitude. A region about a place near the
    // antimeridian or a pole may run a little past them, but not by a turn of the earth:
    // such a position is on no earth, and would land wherever the object grid's clamps (or
    // a rounding past an int) put it.
    const double lon = p[0].get<double>(), lat = p[1].get<double>();
    if (!(std::fabs(lon) <= kMostLongitude) || !(std::fabs(lat) <= kMostLatitude)) return false;
    out.push_back(lon);
    out.push_back(lat);
  }
  return out.size() >= 6;
}

// The member of an object, or null when the object lacks it.
const nlohmann::json *Member(const nlohmann::json &object, const char *key) {
  if (!object.is_object()) return nullptr;
  const auto it = object.find(key);
  return it == object.end() ? nullptr : &*it;
}

}  // namespace

bool ReadIsochroneAnswer(const std::string &body, const std::vector<double> &sent, int32_t pointCount,
                         IsogramAnswer &out, std::string &reason) {
  out.regions.clear();
  const auto bandCount = static_cast<int32_t>(sent.size());
  if (bandCount < 1 || pointCount < 1) {
    reason = "no band or no location asked";
    return false;
  }
  const nlohmann::json doc = nlohmann::json::parse(body, nullptr, false);
  const nlohmann::json *features = doc.is_discarded() ? nullptr : Member(doc, "features");
  if (!features || !features->is_array()) {
    reason = "not a GeoJSON feature collection";
    return false;
  }
  int64_t order = 0;
  for (const auto &f : *features) {
    IsogramRegion r;
    const nlohmann::json *props = Member(f, "properties");
    const nlohmann::json *group = props ? Member(*props, "group_index") : nullptr;
    const nlohmann::json *value = props ? Member(*props, "value") : nullptr;
    // A location's index outside the ones asked (however large) names none of them.
    int64_t point = order / bandCount;
    if (group && group->is_number_integer())
      point = group->is_number_unsigned() && group->get<uint64_t>() > INT32_MAX ? -1 : group->get<int64_t>();
    r.band = static_cast<int32_t>(order % bandCount);
    if (value && value->is_number()) {
      // The band whose value was sent, whatever order the server answers in.
      const double v = value->get<double>();
      for (int32_t b = 0; b < bandCount; ++b)
        if (std::fabs(sent[static_cast<std::size_t>(b)] - v) <= 1e-6 * std::fmax(1.0, std::fabs(v))) r.band = b;
    }
    ++order;
    const nlohmann::json *geometry = Member(f, "geometry");
    const nlohmann::json *type = geometry ? Member(*geometry, "type") : nullptr;
    const nlohmann::json *coordinates = geometry ? Member(*geometry, "coordinates") : nullptr;
    bool ok = type && type->is_string() && type->get_ref<const std::string &>() == "Polygon" && coordinates &&
              coordinates->is_array() && point >= 0 && point < pointCount;
    if (ok) {
      r.point = static_cast<int32_t>(point);
      for (const auto &ring : *coordinates) {
        std::vector<double> xy;
        if (!ReadRing(ring, xy)) {
          ok = false;
          break;
        }
        r.rings.push_back(std::move(xy));
      }
    }
    if (!ok || r.rings.empty()) {
      out.regions.clear();
      reason = "a feature without a polygon of the points asked";
      return false;
    }
    out.regions.push_back(std::move(r));
  }
  return true;
}

}  // namespace cvws
