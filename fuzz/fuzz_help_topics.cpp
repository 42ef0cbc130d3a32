// The guide's table of help topics (help_topics.txt): the input is a whole table. It is
// laid in a guide folder beside a contents page and looked up for ids of every kind (a
// dialog, a command, a window, the ends of the id space). Whatever the table holds, the
// address is a file: URL into the guide folder whose path and heading are percent-encoded
// (no byte can read as a query, a second fragment or an option), and an id no line holds,
// or a page the table names that is not there, opens the contents.
#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/guide_help.h"
#include "dialogs/help.h"
#include "harness_support.h"

namespace {

bool Unreserved(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '.' || c == '_' || c == '~';
}

bool Hex(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); }

// The part after "file://": encoded path, then at most one "#" and an encoded heading.
void CheckUrl(const std::string &url, const std::string &prefix) {
  if (url.compare(0, prefix.size(), prefix) != 0) std::abort();
  bool inHeading = false;
  for (std::size_t i = 7; i < url.size(); ++i) {
    const char c = url[i];
    if (c == '%') {
      if (i + 2 >= url.size()) std::abort();
      if (!Hex(url[i + 1]) || !Hex(url[i + 2])) std::abort();
      i += 2;
    } else if (c == '#') {
      if (inHeading) std::abort();
      inHeading = true;
    } else if (c == '/') {
      if (inHeading) std::abort();
    } else if (!Unreserved(c)) {
      std::abort();
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  cvfuzz::Init();
  const std::string folder = cvfuzz::TempDir() + "/guide";
  ::mkdir(folder.c_str(), 0700);
  if (std::FILE *f = std::fopen((folder + "/index.html").c_str(), "wb")) std::fclose(f);
  if (std::FILE *f = std::fopen((folder + "/04-maps.html").c_str(), "wb")) std::fclose(f);
  if (std::FILE *f = std::fopen((folder + "/help_topics.txt").c_str(), "wb")) {
    if (size) std::fwrite(data, 1, size, f);
    std::fclose(f);
  }
  const std::string prefix = "file://" + cv::EncodeUrlPart(folder + "/", true);
  const unsigned ids[] = {0u,
                          1100u,
                          cv::kHelpCommandBase / 2 - 1,
                          cv::kHelpCommandBase / 2,
                          cv::kHelpCommandBase / 2 + 102,
                          cv::kHelpCommandBase,
                          cv::kHelpCommandBase + 1,
                          0xFFFFFFFFu};
  for (unsigned id : ids) CheckUrl(cv::GuideTopicUrl(folder, false, id), prefix);
  if (cv::GuideTopicUrl(folder, true, 1100) != prefix + "index.html") std::abort();
  cvfuzz::EndInput();
  return 0;
}
