// Resource files with dialog templates and bitmaps: the loader, the template parser and
// the bitmap sizes must take any bytes without crashing or reading past them.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

#include "app/app.h"
#include "dialogs/controls/bitmap_buttons.h"
#include "platform/framework/framework.h"
#include "platform/framework/fw_dialogs.h"
#include "platform/resources/resources.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  static bool ready = [] {
    cv::InstallCoreHooks();
    return true;
  }();
  (void)ready;
  // The template parser on the lines as they come.
  std::vector<std::string> lines;
  std::string line;
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] == '\n') {
      lines.push_back(line);
      line.clear();
    } else {
      line.push_back(static_cast<char>(data[i]));
    }
  }
  lines.push_back(line);
  cv::FwDialogTemplate t;
  cv::ParseDialogTemplate(lines, &t);
  // The whole input as a resource file: texts, dialog blocks and bitmap blocks.
  char path[] = "/tmp/fuzz-resources-XXXXXX";
  int fd = ::mkstemp(path);
  if (fd < 0) return 0;
  ssize_t written = ::write(fd, data, size);
  ::close(fd);
  if (written == static_cast<ssize_t>(size)) {
    cv::ResourceModule *module = cv::LoadResourceModule(path);
    std::intptr_t before = cv::GetWinAttr(cv::kFwApplication, cv::kFwAttrResourceModule);
    cv::SetWinAttr(cv::kFwApplication, cv::kFwAttrResourceModule,
                   reinterpret_cast<std::intptr_t>(module));
    for (unsigned id : {0u, 1u, 2u, 4000u, 3000u, 6150u, 9060u}) {
      cv::FwDialogTemplate loaded;
      cv::LoadDialogTemplate(id, &loaded);
      cv::BitmapRecord *r = cv::LoadBitmapRecord(id);
      cv::FreeBitmapRecord(&r);
      char text[513];
      cv::CopyResString(id, text, sizeof text);
    }
    cv::SetWinAttr(cv::kFwApplication, cv::kFwAttrResourceModule, before);
    cv::FreeResourceModule(module);
  }
  ::unlink(path);
  return 0;
}
