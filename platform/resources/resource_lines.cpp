// What each line of a resource file is, and the joined file the build installs.
#include "platform/resources/resource_lines.h"

#include "platform/resources/resource_index.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace cv {

namespace {

bool ParseId(const char *p, const char **end, unsigned *id) {
  char *e = nullptr;
  unsigned long v = std::strtoul(p, &e, 10);
  if (e == p || v > 0xffffffffUL) return false;
  *id = static_cast<unsigned>(v);
  *end = e;
  return true;
}

// The id at the start of a line, as strtoul reads it (blanks and a sign before it).
bool ParseLineId(const std::string &line, std::size_t *textAt, unsigned *id) {
  const char *p = line.c_str();
  const char *end = nullptr;
  if (!ParseId(p, &end, id) || !(*end == ' ' || *end == '\t' || *end == 0)) return false;
  while (*end == ' ' || *end == '\t') ++end;
  *textAt = static_cast<std::size_t>(end - p);
  return true;
}

// Whether the line at p is "[end]" (a carriage return before its feed allowed).
bool IsEndLine(const char *d, std::size_t size, std::size_t p) {
  if (size - p < 6 || std::memcmp(d + p, "[end]", 5) != 0) return false;
  return d[p + 5] == '\n' || (d[p + 5] == '\r' && size - p >= 7 && d[p + 6] == '\n');
}

// Where the "[end]" line of a block whose lines start at from begins, or size. The lines
// between are skipped by a search for the brackets that begin no other line in the usual
// block, rather than read one by one: blocks hold more than half the file's lines, and
// reading each was a good part of a short run's start (a search for the whole marker,
// memmem, is slower still).
std::size_t FindBlockEnd(const char *d, std::size_t size, std::size_t from) {
  for (std::size_t p = from; p < size;) {
    const void *hit = std::memchr(d + p, '[', size - p);
    if (!hit) break;
    const std::size_t at = static_cast<std::size_t>(static_cast<const char *>(hit) - d);
    if ((at == from || d[at - 1] == '\n') && IsEndLine(d, size, at)) return at;
    p = at + 1;
  }
  return size;
}

}  // namespace

bool ReadTextLine(const char *d, std::size_t pos, std::size_t length, unsigned *id,
                  std::size_t *textAt) {
  if (length == 0 || d[pos] == '#' || d[pos] == '[') return false;
  // Nearly every line is "digits blank text": its id is read in place. Anything else
  // (blanks or a sign before the id, a long number) takes the full parse.
  if (d[pos] >= '0' && d[pos] <= '9') {
    std::size_t at = pos;
    std::uint64_t v = 0;
    while (at < pos + length && at - pos < 10 && d[at] >= '0' && d[at] <= '9')
      v = v * 10 + static_cast<unsigned>(d[at++] - '0');
    const bool ended = at == pos + length;
    if (v <= 0xffffffffu && (ended || d[at] == ' ' || d[at] == '\t')) {
      while (at < pos + length && (d[at] == ' ' || d[at] == '\t')) ++at;
      *id = static_cast<unsigned>(v);
      *textAt = at;
      return true;
    }
  }
  const std::string line(d + pos, length);
  std::size_t lineTextAt = 0;
  if (!ParseLineId(line, &lineTextAt, id)) return false;
  *textAt = pos + lineTextAt;
  return true;
}

bool ReadBlockHead(const char *d, std::size_t pos, std::size_t length, std::string *kind,
                   unsigned *id) {
  if (length == 0 || d[pos] != '[') return false;
  // "[kind id]"; without an id the line is no block's head (nor a text).
  std::string inner(d + pos + 1, length - 1);
  const std::size_t close = inner.find(']');
  if (close != std::string::npos) inner.resize(close);
  const std::size_t sp = inner.find(' ');
  if (sp == std::string::npos) return false;
  const char *end = nullptr;
  if (!ParseId(inner.c_str() + sp + 1, &end, id)) return false;
  kind->assign(inner, 0, sp);
  return true;
}

void ScanResourceLines(const char *d, std::size_t size,
                       std::vector<std::pair<unsigned, std::size_t>> *texts,
                       std::vector<ResourceBlockLines> *blocks) {
  for (std::size_t pos = 0, next = 0; pos < size; pos = next) {
    const char *lf = static_cast<const char *>(std::memchr(d + pos, '\n', size - pos));
    const std::size_t feed = static_cast<std::size_t>(lf - d);  // every line is ended
    next = feed + 1;
    std::size_t length = feed - pos;
    if (length > 0 && d[feed - 1] == '\r') --length;
    unsigned id = 0;
    std::size_t textAt = 0;
    if (ReadTextLine(d, pos, length, &id, &textAt)) {
      texts->emplace_back(id, textAt);
      continue;
    }
    ResourceBlockLines block;
    if (!ReadBlockHead(d, pos, length, &block.kind, &block.id)) continue;
    block.head = pos;
    block.begin = next;
    block.end = FindBlockEnd(d, size, next);
    blocks->push_back(std::move(block));
    if (blocks->back().end >= size) break;
    // On after the "[end]" line.
    next = static_cast<std::size_t>(
               static_cast<const char *>(std::memchr(d + blocks->back().end, '\n',
                                                     size - blocks->back().end)) - d) + 1;
  }
}

std::string JoinResourceTexts(std::string bytes) {
  if (!bytes.empty() && bytes.back() != '\n') bytes.push_back('\n');
  std::vector<std::pair<unsigned, std::size_t>> texts;
  std::vector<ResourceBlockLines> blocks;
  ScanResourceLines(bytes.data(), bytes.size(), &texts, &blocks);
  std::stable_sort(texts.begin(), texts.end(),
                   [](const auto &a, const auto &b) { return a.first < b.first; });
  std::string out = "# Every text by id, then every block: joined from the area files by the build.\n";
  out.reserve(bytes.size() + out.size());
  for (const auto &t : texts) {
    // The whole line, as written (its id's blanks and sign included).
    // (An empty text's offset is its line's feed: the line starts after the feed before.)
    const std::size_t before = bytes.rfind('\n', t.second - 1);
    const std::size_t start = before == std::string::npos ? 0 : before + 1;
    const std::size_t feed = bytes.find('\n', t.second);
    out.append(bytes, start, feed + 1 - start);
  }
  for (const auto &b : blocks) {
    out.append(bytes, b.head, b.end - b.head);
    out += "[end]\n";
  }
  AppendResourceIndex(&out);
  return out;
}

}  // namespace cv
