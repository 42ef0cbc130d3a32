// Fuzz target of the menu definition texts: whatever the bytes, a definition makes a record
// whose texts stay within their fields, items are written back within their buffers, and
// the records can be altered, emptied and freed. The first byte picks the menu id.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "harness_support.h"
#include "menus/menu_records.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  cvfuzz::Init();
  if (size < 1 || size > 1 << 16) return 0;
  const std::uint32_t menuId = data[0] % 40;
  const std::string text(reinterpret_cast<const char *>(data + 1), size - 1);
  if (text.find('\0') != std::string::npos) return 0;
  cv::FreeMenus();
  const cv::MenuRecord *r = cv::DefineMenu(menuId == 0 ? 1 : menuId, text.c_str());
  if (r) {
    for (const cv::MenuItemRecord &item : r->items) {
      if (std::strlen(item.text) >= sizeof item.text || std::strlen(item.help) >= sizeof item.help)
        __builtin_trap();
      char out[256];
      cv::FormatMenuItemDefinition(item, out, sizeof out);
      cv::FormatAcceleratorText(item, out, 80);
      cv::GetMenuItemHelpText(item, out, 120);
      if (std::strlen(out) >= 120) __builtin_trap();
    }
  }
  cv::AddMenuItem(menuId, text.c_str());
  cv::AlterMenuItem(1, 0, text.c_str());
  cv::DefineMenuBar(text.c_str());
  cv::RemoveMenuItem(0, 1, 0);
  cv::FreeMenus();
  cvfuzz::EndInput();
  return 0;
}
