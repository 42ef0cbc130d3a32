// Fuzz target of the geocoder's answer reader (the web-service library's JSON reader): the
// first byte is the number of candidates asked (0: any), the rest the answer's text. Any
// text is read into at most that many candidates or refused with a reason; every
// candidate read has a result code and, when located, coordinates within the globe.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/webservice/web_service_abi.h"
#include "platform/webservice/ws_geocode_answer.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  if (size < 1 || size > 262144) return 0;
  const int limit = data[0] == 0 ? -1 : data[0];
  const std::string body(reinterpret_cast<const char *>(data + 1), size - 1);
  std::vector<cvws::GeocodeCandidate> candidates;
  std::string reason;
  const bool read = cvws::ReadGeocodeAnswer(body, limit, candidates, reason);
  if (!read && (reason.empty() || !candidates.empty())) std::abort();
  if (limit >= 0 && static_cast<int>(candidates.size()) > limit) std::abort();
  for (const cvws::GeocodeCandidate &c : candidates) {
    if (c.fields[CV_WS_FIELD_RESULT_CODE].size() != 2 || c.fields[CV_WS_FIELD_RESULT_CODE][0] != 'S') std::abort();
    if (c.located && (!std::isfinite(c.x) || !std::isfinite(c.y) || std::fabs(c.x) > 180 || std::fabs(c.y) > 90))
      std::abort();
  }
  return 0;
}
