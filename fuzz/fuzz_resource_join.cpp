// The build's join of resource texts against the loader: any bytes joined (with the index
// the join appends) must read as the bytes themselves do, every line of them scanned (every
// text and every block the same); and the bytes as they are, whatever index they claim to
// end with, must not crash the loader.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/resources/resource_lines.h"
#include "platform/resources/resources.h"

namespace {

cv::ResourceModule *LoadBytes(const std::string &bytes) {
  char path[] = "/tmp/fuzz-resource-join-XXXXXX";
  const int fd = ::mkstemp(path);
  if (fd < 0) return nullptr;
  const ssize_t written = ::write(fd, bytes.data(), bytes.size());
  ::close(fd);
  cv::ResourceModule *m =
      written == static_cast<ssize_t>(bytes.size()) ? cv::LoadResourceModule(path) : nullptr;
  ::unlink(path);
  return m;
}

void Differ(const char *what, unsigned id) {
  std::fprintf(stderr, "the joined file reads otherwise: %s %u\n", what, id);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  const std::string given(reinterpret_cast<const char *>(data), size);
  // Without an index's last line ("#I ..."), the bytes are read line by line.
  std::string bytes;
  for (std::size_t at = 0; at < given.size();) {
    std::size_t next = given.find('\n', at);
    next = next == std::string::npos ? given.size() : next + 1;
    if (given.compare(at, 3, "#I ") != 0) bytes.append(given, at, next - at);
    at = next;
  }
  size = bytes.size();
  cv::ResourceModule *a = LoadBytes(bytes);
  cv::ResourceModule *b = LoadBytes(cv::JoinResourceTexts(bytes));
  if (!a || !b) {
    if (a || b) Differ("load", 0);
    return 0;
  }
  // The ids and block heads the bytes seem to give, and a few fixed ids.
  std::vector<unsigned> ids = {0u, 1u, 2u, 100u, 4294967295u};
  std::vector<std::pair<std::string, unsigned>> heads;
  for (std::size_t at = 0; at < size;) {
    std::size_t feed = bytes.find('\n', at);
    if (feed == std::string::npos) feed = size;
    const std::string line = bytes.substr(at, feed - at);
    at = feed + 1;
    ids.push_back(static_cast<unsigned>(std::strtoul(line.c_str(), nullptr, 10)));
    char kind[64];
    unsigned id = 0;
    if (std::sscanf(line.c_str(), "[%63s %u", kind, &id) == 2) heads.emplace_back(kind, id);
  }
  for (unsigned id : ids) {
    const char *x = cv::FindResourceText(a, id);
    const char *y = cv::FindResourceText(b, id);
    if ((x == nullptr) != (y == nullptr) || (x && std::strcmp(x, y) != 0)) Differ("text", id);
  }
  for (const auto &[kind, id] : heads) {
    const std::vector<std::string> *x = cv::FindResourceBlock(a, kind.c_str(), id);
    const std::vector<std::string> *y = cv::FindResourceBlock(b, kind.c_str(), id);
    if ((x == nullptr) != (y == nullptr) || (x && *x != *y)) Differ(kind.c_str(), id);
  }
  cv::FreeResourceModule(a);
  cv::FreeResourceModule(b);
  // The bytes as given: an index that does not fit them is left for their lines.
  if (cv::ResourceModule *c = LoadBytes(given)) {
    for (unsigned id : ids) cv::FindResourceText(c, id);
    for (const auto &[kind, id] : heads) cv::FindResourceBlock(c, kind.c_str(), id);
    cv::FreeResourceModule(c);
  }
  return 0;
}
