// Fuzz target of the tool registry reader: whatever the text, every tool read has a name and
// fields within their sizes, and writing the tools and reading them back gives the same.
#include <cstddef>
#include <cstdint>
#include <string>

#include "harness_support.h"
#include "menus/tool_manager.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  cvfuzz::Init();
  if (size > 1 << 20) return 0;
  const std::string text(reinterpret_cast<const char *>(data), size);
  const std::vector<cv::ToolRecord> tools = cv::ParseToolRegistry(text);
  for (const cv::ToolRecord &t : tools)
    if (t.name.empty() || t.name.size() >= cv::kToolNameSize || t.description.size() >= cv::kToolDescriptionSize ||
        t.path.size() >= cv::kToolPathSize || t.origin.size() >= cv::kToolOriginSize)
      __builtin_trap();
  const std::vector<cv::ToolRecord> again = cv::ParseToolRegistry(cv::FormatToolRegistry(tools));
  if (again.size() != tools.size()) __builtin_trap();
  for (std::size_t i = 0; i < tools.size(); ++i)
    if (again[i].name != tools[i].name || again[i].path != tools[i].path || again[i].autoload != tools[i].autoload)
      __builtin_trap();
  cvfuzz::EndInput();
  return 0;
}
