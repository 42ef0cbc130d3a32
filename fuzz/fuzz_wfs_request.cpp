// The request file of a WFS table: the input is the file's text. What reads writes back to
// a text that reads the same (server, type, extent, properties, filter rows, defaults).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "harness_support.h"
#include "webservices/wfs/wfs_request.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  cvfuzz::Init();
  if (size > (1u << 16)) return 0;
  const std::string text(reinterpret_cast<const char *>(data), size);
  cv::WfsRequest first;
  if (!cv::ParseWfsRequest(text, &first)) return 0;
  cv::WfsRequest again;
  if (!cv::ParseWfsRequest(cv::FormatWfsRequest(first), &again)) std::abort();
  if (again.server != first.server || again.typeName != first.typeName || again.version != first.version ||
      again.srsName != first.srsName || again.maxFeatures != first.maxFeatures || again.hasBbox != first.hasBbox ||
      again.properties != first.properties || again.filters != first.filters || again.coordSys != first.coordSys ||
      again.styles != first.styles || again.geometryName != first.geometryName)
    std::abort();
  return 0;
}
