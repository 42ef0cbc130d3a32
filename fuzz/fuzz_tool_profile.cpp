// Tool lists (profile files of "[section]" and "key=value" lines): the input is a whole
// file. Every name must come back lower-cased and every value bounded.
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "harness_support.h"
#include "app/tool_registration.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  cvfuzz::Init();
  const std::string text(reinterpret_cast<const char *>(data), size);
  const cv::ProfileSections sections = cv::ParseProfileText(text);
  for (const auto &section : sections) {
    for (char c : section.first)
      if (std::isupper(static_cast<unsigned char>(c))) std::abort();
    for (const auto &key : section.second) {
      if (key.first.empty() || key.second.size() > 299) std::abort();
      for (char c : key.first)
        if (std::isupper(static_cast<unsigned char>(c))) std::abort();
    }
  }
  cvfuzz::EndInput();
  return 0;
}
