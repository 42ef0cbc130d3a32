// The index the build appends to the joined resource file, and its reading by the loader.
#include "platform/resources/resource_index.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <utility>

namespace cv {

namespace {

constexpr std::size_t kTextEntry = 21;  // "#T " id " " line "\n"
constexpr std::size_t kTrailer = 48;    // "#I " and five numbers of 8 hex digits, blank-separated
constexpr std::uint64_t kLargest = 0xffffffffu;

void AppendHex8(std::string *out, std::uint64_t v) {
  char text[16];
  std::snprintf(text, sizeof text, "%08llx", static_cast<unsigned long long>(v));
  out->append(text, 8);
}

// Eight bytes as a number that orders as the bytes do, compared one by one.
std::uint64_t DigitsAsNumber(const char *p) {
  std::uint64_t v;
  std::memcpy(&v, p, sizeof v);
  if constexpr (std::endian::native == std::endian::little) v = __builtin_bswap64(v);
  return v;
}

bool ReadHex8(const char *p, std::size_t *value) {
  std::size_t v = 0;
  for (int i = 0; i < 8; ++i) {
    const char c = p[i];
    int digit;
    if (c >= '0' && c <= '9') digit = c - '0';
    else if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
    else return false;
    v = v * 16 + static_cast<std::size_t>(digit);
  }
  *value = v;
  return true;
}

// A decimal number of at most ten digits (and at most 2^32 - 1) ended by stop at *p; on after it.
bool ReadDecimal(const char *&p, const char *end, char stop, std::size_t *value) {
  std::uint64_t v = 0;
  const char *start = p;
  while (p < end && *p >= '0' && *p <= '9' && p - start < 10) v = v * 10 + static_cast<unsigned>(*p++ - '0');
  if (p == start || p >= end || *p != stop || v > kLargest) return false;
  ++p;
  *value = static_cast<std::size_t>(v);
  return true;
}

// The "#B" lines from p up to end, exactly count of them; each block inside the file's body.
bool ReadBlockEntries(const char *p, const char *end, std::size_t count, std::size_t body,
                      std::vector<ResourceBlockLines> *blocks) {
  // The shortest entry is "#B  0 0 0 0" and its feed: a count the lines cannot hold is false.
  if (count > static_cast<std::size_t>(end - p) / 12) return false;
  blocks->reserve(count);
  for (std::size_t k = 0; k < count; ++k) {
    if (end - p < 3 || p[0] != '#' || p[1] != 'B' || p[2] != ' ') return false;
    p += 3;
    const char *kind = p;
    while (p < end && *p != ' ' && *p != '\n') ++p;
    if (p >= end || *p != ' ') return false;
    ResourceBlockLines block;
    block.kind.assign(kind, static_cast<std::size_t>(p - kind));
    ++p;
    std::size_t id = 0;
    if (!ReadDecimal(p, end, ' ', &id) || !ReadDecimal(p, end, ' ', &block.head) ||
        !ReadDecimal(p, end, ' ', &block.begin) || !ReadDecimal(p, end, '\n', &block.end))
      return false;
    if (!(block.head < block.begin && block.begin <= block.end && block.end <= body)) return false;
    block.id = static_cast<unsigned>(id);
    blocks->push_back(std::move(block));
  }
  return p == end;
}

}  // namespace

void AppendResourceIndex(std::string *bytes) {
  std::vector<std::pair<unsigned, std::size_t>> texts;
  std::vector<ResourceBlockLines> blocks;
  ScanResourceLines(bytes->data(), bytes->size(), &texts, &blocks);
  // (A kind with a blank or a line feed cannot come from a head line; the check is cheap.)
  for (const ResourceBlockLines &b : blocks)
    if (b.kind.find_first_of(" \n") != std::string::npos) return;
  std::stable_sort(texts.begin(), texts.end(),
                   [](const auto &a, const auto &b) { return a.first < b.first; });
  // The line of the last text of each id.
  std::vector<std::pair<unsigned, std::size_t>> lines;
  for (const auto &[id, textAt] : texts) {
    const std::size_t before = textAt == 0 ? std::string::npos : bytes->rfind('\n', textAt - 1);
    const std::size_t line = before == std::string::npos ? 0 : before + 1;
    if (!lines.empty() && lines.back().first == id) lines.back().second = line;
    else lines.emplace_back(id, line);
  }
  std::string index = "# The index of the texts and blocks above, for the loader: made with the file.\n";
  const std::size_t textsAt = bytes->size() + index.size();
  for (const auto &[id, line] : lines) {
    index += "#T ";
    AppendHex8(&index, id);
    index += ' ';
    AppendHex8(&index, line);
    index += '\n';
  }
  const std::size_t blocksAt = bytes->size() + index.size();
  for (const ResourceBlockLines &b : blocks)
    index += "#B " + b.kind + ' ' + std::to_string(b.id) + ' ' + std::to_string(b.head) + ' ' +
             std::to_string(b.begin) + ' ' + std::to_string(b.end) + '\n';
  const std::size_t size = bytes->size() + index.size() + kTrailer;
  if (size > kLargest) return;
  index += "#I ";
  for (std::size_t v : {textsAt, lines.size(), blocksAt, blocks.size(), size}) {
    AppendHex8(&index, v);
    index += v == size ? '\n' : ' ';
  }
  bytes->append(index);
}

bool ReadResourceIndex(const char *d, std::size_t size, ResourceIndex *index) {
  if (!d || size < kTrailer) return false;
  const char *t = d + size - kTrailer;
  if (t[0] != '#' || t[1] != 'I' || t[2] != ' ' || t[kTrailer - 1] != '\n') return false;
  if (size > kTrailer && d[size - kTrailer - 1] != '\n') return false;
  std::size_t v[5];
  for (int i = 0; i < 5; ++i) {
    if (!ReadHex8(t + 3 + 9 * i, &v[i])) return false;
    if (i < 4 && t[3 + 9 * i + 8] != ' ') return false;
  }
  const std::size_t textsAt = v[0], textCount = v[1], blocksAt = v[2], blockCount = v[3];
  if (v[4] != size || blocksAt > size - kTrailer || textsAt > blocksAt) return false;
  if (textCount > (blocksAt - textsAt) / kTextEntry || textsAt + textCount * kTextEntry != blocksAt)
    return false;
  if (textsAt > 0 && d[textsAt - 1] != '\n') return false;
  // The shortest block entry is "#B  0 0 0 0" and its feed: a count the lines cannot hold
  // is no index.
  if (blockCount > (size - kTrailer - blocksAt) / 12) return false;
  index->textsAt = textsAt;
  index->textCount = textCount;
  index->blocksAt = blocksAt;
  index->blockCount = blockCount;
  index->blocksRead = false;
  index->blocks.clear();
  return true;
}

bool ReadResourceIndexBlocks(const char *d, std::size_t size, ResourceIndex *index) {
  if (index->blocksRead) return true;
  if (!d || size < kTrailer || index->blocksAt > size - kTrailer) return false;
  std::vector<ResourceBlockLines> blocks;
  if (!ReadBlockEntries(d + index->blocksAt, d + size - kTrailer, index->blockCount, index->textsAt, &blocks))
    return false;
  index->blocks = std::move(blocks);
  index->blocksRead = true;
  return true;
}

int FindIndexedText(const char *d, const ResourceIndex &index, unsigned id, std::size_t *slot,
                    std::size_t *line) {
  // The first entry whose id is not below the one sought. Ids are written as eight
  // lower-case hex digits, which sort as their values do: the steps compare the digits as
  // they stand (a start looks up some two hundred texts), the entry found is read whole.
  // The eight digits are taken as one number, their first the most significant byte.
  char digits[8];
  for (int i = 0; i < 8; ++i) digits[i] = "0123456789abcdef"[(id >> (28 - 4 * i)) & 0xfu];
  const std::uint64_t sought = DigitsAsNumber(digits);
  std::size_t low = 0, high = index.textCount;
  while (low < high) {
    const std::size_t middle = low + (high - low) / 2;
    const char *e = d + index.textsAt + middle * kTextEntry;
    if (e[0] != '#' || e[1] != 'T' || e[2] != ' ') return -1;
    if (DigitsAsNumber(e + 3) < sought) low = middle + 1;
    else high = middle;
  }
  if (low == index.textCount) return 0;
  const char *e = d + index.textsAt + low * kTextEntry;
  std::size_t entryId = 0, entryLine = 0;
  if (e[0] != '#' || e[1] != 'T' || e[2] != ' ' || !ReadHex8(e + 3, &entryId) || e[11] != ' ' ||
      !ReadHex8(e + 12, &entryLine) || e[20] != '\n' || entryLine >= index.textsAt)
    return -1;
  if (entryId != id) return 0;
  *slot = low;
  *line = entryLine;
  return 1;
}

}  // namespace cv
