// Build step: joins the area files of resource texts into the installed resource file,
// its texts in order of id so that the program finds them without sorting at every start.
//   join_resource_texts <output> <area file>...
// The output is written beside and renamed over: a running program maps the file it opened.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "platform/resources/resource_lines.h"

int main(int argc, char **argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s <output> <area file>...\n", argv[0]);
    return 2;
  }
  std::string bytes;
  for (int i = 2; i < argc; ++i) {
    std::ifstream in(argv[i], std::ios::binary);
    std::ostringstream whole;
    whole << in.rdbuf();
    if (!in || in.bad()) {
      std::fprintf(stderr, "%s: cannot read %s\n", argv[0], argv[i]);
      return 1;
    }
    bytes += whole.str();
  }
  const std::string joined = cv::JoinResourceTexts(std::move(bytes));
  const std::string temporary = std::string(argv[1]) + ".new";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out.write(joined.data(), static_cast<std::streamsize>(joined.size()));
    out.close();
    if (!out) {
      std::fprintf(stderr, "%s: cannot write %s\n", argv[0], temporary.c_str());
      std::remove(temporary.c_str());
      return 1;
    }
  }
  if (std::rename(temporary.c_str(), argv[1]) != 0) {
    std::fprintf(stderr, "%s: cannot replace %s: %s\n", argv[0], argv[1], std::strerror(errno));
    std::remove(temporary.c_str());
    return 1;
  }
  return 0;
}
