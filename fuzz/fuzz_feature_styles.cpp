// The style texts features carry (read from GML, translator data sets and their
// attributes): any bytes are read into the five styles and a label, which must stay
// within their fields whatever the text holds (unclosed quotes and parentheses, huge
// numbers, ids without numbers).
#include <cstddef>
#include <cstdint>
#include <string>

#include "tables/feature_styles.h"
#include "harness_support.h"
#include "render/style_clause.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  cvfuzz::Init();
  if (size > (1u << 16)) return 0;
  const std::string text(reinterpret_cast<const char *>(data), size);
  cv::StyleSet styles = cv::InitialStyles();
  cv::FeatureLabel label;
  cv::ApplyFeatureStyleText(text.c_str(), &styles, &label);
  return 0;
}
