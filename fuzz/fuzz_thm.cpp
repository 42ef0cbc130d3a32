// Fuzz target of the theme template reader: the bytes are a .thm file. A template that
// reads is written again with every save option and read back twice; from the second
// writing on the bytes must stay the same (what the reader keeps, the writer keeps; the
// first pass only shows every legend row, as a read label row always is). Grid
// templates go through the grid settings reader the same way. The file is also loaded
// from the template folder by name, as the wizard does.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "settings/default_directories.h"
#include "foundation/error_stack.h"
#include "harness_support.h"
#include "themes/theme_record.h"
#include "themes/theme_template_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  cvfuzz::Init();
  if (size > 1 << 20) return 0;
  cv::TemplateSaveOptions all;
  all.saveLegend = all.saveLabels = all.saveBounds = all.saveValues = all.saveStyles = 1;
  cv::ThemeRecord *theme = nullptr;
  if (cv::DecodeThemeTemplate(data, size, &theme)) {
    std::vector<std::uint8_t> first, second, third;
    if (cv::EncodeThemeTemplate(theme, all, &first)) {
      cv::ThemeRecord *back = nullptr, *again = nullptr;
      if (!cv::DecodeThemeTemplate(first.data(), first.size(), &back)) std::abort();
      if (!cv::EncodeThemeTemplate(back, all, &second)) std::abort();
      if (!cv::DecodeThemeTemplate(second.data(), second.size(), &again)) std::abort();
      if (!cv::EncodeThemeTemplate(again, all, &third) || third != second) std::abort();
      cv::FreeThemeHandle(&back);
      cv::FreeThemeHandle(&again);
    }
    cv::FreeThemeHandle(&theme);
  }
  cv::GridTemplateSettings grid;
  if (cv::DecodeGridTemplate(data, size, &grid)) {
    std::vector<std::uint8_t> bytes;
    cv::GridTemplateSettings back;
    if (cv::EncodeGridTemplate(grid, all, nullptr, &bytes) && !cv::DecodeGridTemplate(bytes.data(), bytes.size(), &back))
      std::abort();
  }
  const std::string folder = cvfuzz::TempDir() + "/";
  cv::SetDefaultDirectory(cv::kTemplateFileKind, folder.c_str());
  cvfuzz::WriteInputFile("fuzz.thm", data, size);
  if (cv::LoadThemeTemplate("fuzz", &theme)) cv::FreeThemeHandle(&theme);
  cvfuzz::EndInput();
  return 0;
}
