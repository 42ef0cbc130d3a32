// WMS capabilities documents and service exception reports as map servers send them, the
// image headers of their GetMap answers, and WMS request descriptions as a table's data
// file holds them: the input is read by the web
// service library's readers (linked into this program), the layer tree walked and the
// request's addresses and offered SRS texts made, without reading outside the input.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "harness_support.h"
#include "platform/webservice/ws_wms_capabilities.h"
#include "platform/webservice/ws_wms_request.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  cvfuzz::Init();
  if (size > (1u << 20)) return 0;
  const char *text = reinterpret_cast<const char *>(data);
  cvws::WmsCapabilities caps;
  std::string error;
  bool exception = false;
  if (cvws::ParseWmsCapabilities(text, size, &caps, &error, &exception)) {
    std::size_t names = 0;
    for (const cvws::WmsLayerInfo *l : caps.layers) names += l->name.size() + l->styles.size() + l->srs.size();
    (void)names;
  }
  (void)cvws::ServiceExceptionText(text, size);
  int width = 0, height = 0;
  if (cvws::ImageFileSize(std::string(text, size), &width, &height) && (width <= 0 || height <= 0)) std::abort();
  cvws::WmsRequestData request;
  if (cvws::ReadRequestText(text, size, &request, &error)) {
    const double extent[4] = {-10, -5, 10, 5};
    (void)cvws::OfferedSrs(request);
    double bounds[4];
    (void)cvws::RequestOwnBounds(request, bounds);
    (void)cvws::RequestLatLonBounds(request, bounds);
    (void)cvws::GetMapAddress(request, extent, 64, 32);
    (void)cvws::GetFeatureInfoAddress(request, extent, 64, 32, 3, 4);
    (void)cvws::WriteRequestText(request);
  }
  return 0;
}
