// The program's help is the user's guide: its pages, made into HTML by the build, lie in
// the share folder beside the program's folder (lib/../share/corvane/guide, in the build
// tree and an installation alike) or in a "guide" folder beside the program's own files.
// A help id picks a page and a heading there by the guide's table of help topics
// (help_topics.txt among the pages: "KIND NUMBER[-LAST] PAGE [ANCHOR]", the first line
// that holds the id winning); an id no line holds, and the contents, open the index. The
// address handed to the opener is a file: URL with every byte of the path and the anchor
// outside the unreserved characters percent-encoded, so that no name can read as a query,
// a fragment or an option.
#include "app/guide_help.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "dialogs/help.h"
#include "foundation/mbstring.h"
#include "foundation/paths.h"
#include "foundation/vfile.h"

namespace cv {

namespace {

bool IsFile(const std::string &path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The first row of the table that holds the help id: its page and anchor.
bool LookUpTopic(const std::string &folder, unsigned id, std::string *page, std::string *anchor) {
  std::ifstream in(folder + "/help_topics.txt");
  std::string line;
  while (std::getline(in, line)) {
    const std::size_t hash = line.find('#');
    if (hash != std::string::npos) line.resize(hash);
    std::istringstream words(line);
    std::string kind, span, name, heading;
    if (!(words >> kind >> span >> name)) continue;
    words >> heading;
    unsigned base = 0, limit = 0xFFFFFFFFu;
    if (kind == "dialog") {
      limit = kHelpCommandBase / 2;
    } else if (kind == "command") {
      base = kHelpCommandBase / 2;
      limit = kHelpCommandBase;
    } else if (kind == "window") {
      base = kHelpCommandBase;
    } else if (kind != "topic") {
      continue;
    }
    char *end = nullptr;
    const unsigned long first = std::strtoul(span.c_str(), &end, 10);
    unsigned long last = first;
    if (end && *end == '-') last = std::strtoul(end + 1, &end, 10);
    if (!end || *end || end == span.c_str()) continue;
    if (id < base || id >= limit) continue;
    const unsigned long value = id - base;
    if (value < first || value > last) continue;
    *page = name;
    *anchor = heading;
    return true;
  }
  return false;
}

}  // namespace

bool FindGuideFolder(std::string *folder) {
  char program[kMaxPath] = "";
  if (!GetFolderPath(kFolderProgram, program, sizeof program) || !program[0]) return false;
  std::string base = program;
  if (base.back() != '/') base += '/';
  for (const char *under : {"guide", "../share/corvane/guide"}) {
    const std::string candidate = base + under;
    if (!IsFile(candidate + "/index.html")) continue;
    char normal[kMaxPath] = "";
    strcpyn(normal, candidate.c_str(), sizeof normal);
    *folder = NormalizePath(normal) ? std::string(normal) : candidate;
    return true;
  }
  return false;
}

std::string EncodeUrlPart(const std::string &text, bool keepSlashes) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : text) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
        c == '.' || c == '_' || c == '~' || (keepSlashes && c == '/')) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

std::string GuideTopicUrl(const std::string &folder, bool contents, unsigned id) {
  std::string page = "index", anchor;
  if (!contents) LookUpTopic(folder, id, &page, &anchor);
  // A page the table names but the build did not make opens the contents.
  if (!IsFile(folder + "/" + page + ".html")) {
    page = "index";
    anchor.clear();
  }
  std::string url = "file://" + EncodeUrlPart(folder + "/" + page + ".html", true);
  if (!anchor.empty()) url += "#" + EncodeUrlPart(anchor, false);
  return url;
}

}  // namespace cv
