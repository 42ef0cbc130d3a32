// The list file of the theme template folder ("ThemeTemplate.LST": a template's name and
// the time it was last used, a line each): the input is the whole file, in a folder that
// holds the default templates. Whatever the lines, the list names only templates of the
// folder, each once; written out and read back it is the same list, in the same order
// with the same times, and stays so written again.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "settings/default_directories.h"
#include "harness_support.h"
#include "foundation/mbstring.h"
#include "themes/theme_template_file.h"
#include "themes/theme_templates.h"

namespace {
namespace fuzz_template_list {

void Check(bool ok) {
  if (!ok) std::abort();
}

struct Entry {
  std::string name;
  std::uint32_t stamp;
  int type;
  bool operator==(const Entry &o) const { return name == o.name && stamp == o.stamp && type == o.type; }
};

std::vector<Entry> Read() {
  cv::FreeTemplateList();
  cv::TemplateList *list = cv::GetTemplateList();
  Check(list != nullptr);
  std::vector<Entry> out;
  for (const cv::TemplateEntry &e : list->entries) {
    Check(std::memchr(e.name, 0, sizeof e.name) != nullptr && e.name[0]);
    Check(cv::TemplateFileExists(e.name));
    for (const Entry &seen : out) Check(cv::CompareNoCase(seen.name.c_str(), e.name) != 0);
    out.push_back(Entry{e.name, e.timeStamp, e.themeType});
  }
  return out;
}

// One input, run as the target runs it.
int TestOneInput(const std::uint8_t *data, std::size_t size) {
  cvfuzz::Init();
  static const std::string folder = [] {
    const std::string f = cvfuzz::TempDir() + "/templates/";
    std::filesystem::create_directories(f);
    cv::SetDefaultDirectory(cv::kTemplateFileKind, f.c_str());
    cv::InstallDefaultTemplates();
    return f;
  }();
  if (size > (1u << 20)) return 0;
  const std::string path = folder + cv::kTemplateListFileName;
  std::FILE *f = std::fopen(path.c_str(), "wb");
  if (!f || (size && std::fwrite(data, 1, size, f) != size)) std::abort();
  std::fclose(f);
  const std::vector<Entry> read = Read();
  if (cv::SaveTemplateList(cv::GetTemplateList())) {
    const std::vector<Entry> back = Read();
    Check(back == read);
    Check(cv::SaveTemplateList(cv::GetTemplateList()) && Read() == back);
  }
  cv::FreeTemplateList();
  cvfuzz::EndInput();
  return 0;
}

}  // namespace fuzz_template_list
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  return fuzz_template_list::TestOneInput(data, size);
}
