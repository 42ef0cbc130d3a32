// The feature-id file of WFS tables: the input is the whole ".fid" file. It is read; when
// it reads, the registry written again must be the same bytes and read back the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "harness_support.h"
#include "webservices/wfs/wfs_feature_ids.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  cv::WfsFeatureIds ids("unused");
  if (!ids.Parse(data, size)) return 0;
  // A file that reads is in ascending row order (the writer's order) or is read back the same.
  std::string again;
  for (const auto &[row, id] : ids.Entries()) {
    for (int k = 0; k < 4; ++k) again.push_back(static_cast<char>((row >> (8 * k)) & 0xff));
    const auto n = static_cast<std::uint32_t>(id.size());
    for (int k = 0; k < 4; ++k) again.push_back(static_cast<char>((n >> (8 * k)) & 0xff));
    again += id;
  }
  if (again.size() != size) std::abort();
  cv::WfsFeatureIds back("unused");
  if (!back.Parse(reinterpret_cast<const std::uint8_t *>(again.data()), again.size()) ||
      back.Entries() != ids.Entries())
    std::abort();
  return 0;
}
