// The features of a WFS answer: the input is a GML document. The library's reader walks
// its features (geometry to WKB) and each goes through the table's feature callback into
// columns described beforehand; a feature's values never reach past those columns.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "foundation/error_stack.h"
#include "harness_support.h"
#include "platform/webservice/web_service_abi.h"
#include "tables/formats/translator/translator_geometry.h"
#include "webservices/wfs/wfs_features.h"

// The library's reader, linked in (its declarations are the library's own).
extern "C" int32_t WFS_ReadFeatures(const char *document, int32_t size, CvWfsFeatureFn fn, void *user);

namespace {

int32_t OnFeature(void *user, const char *fid, int32_t count, const char *const *names, const char *const *values,
                  const uint8_t *wkb, int32_t size) {
  auto *fetch = static_cast<cv::WfsFetch *>(user);
  if (!cv::AddWfsFeature(fetch, fid, count, names, values, wkb, size)) return 0;
  const cv::WfsFeature &f = fetch->features.back();
  if (f.values.size() != fetch->columns.size() || f.present.size() != fetch->columns.size()) std::abort();
  // The geometry the reader made must read back.
  if (!f.wkb.empty()) {
    cv::TranslatorGeometry g;
    std::string why;
    if (!cv::ReadTranslatorGeometry(f.wkb.data(), f.wkb.size(), &g, &why)) std::abort();
  }
  return 1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  cvfuzz::Init();
  if (size > (1u << 20)) return 0;
  cv::WfsFetch fetch;
  cv::AddWfsColumn(&fetch, "name", "string", 0);
  cv::AddWfsColumn(&fetch, "code", "string", 3);
  cv::AddWfsColumn(&fetch, "pop", "double", 0);
  WFS_ReadFeatures(reinterpret_cast<const char *>(data), static_cast<int32_t>(size), OnFeature, &fetch);
  for (std::size_t k = 0; k < fetch.columns.size(); ++k) {
    const int w = cv::WfsCharWidth(fetch, k);
    if (w < 1 || w > 254) std::abort();
  }
  cv::ClearErrors();
  return 0;
}
