// The name table of a draw stream layer (draw_stream_names.h).
#include "draw_stream_names.h"

#include <cstring>
#include <new>

#include "draw_stream.h"

namespace cv {

namespace {

std::uint64_t HashName(const char *text, std::size_t n) {
  std::uint64_t h = 14695981039346656037ull;   // FNV-1a
  for (std::size_t i = 0; i < n; ++i) {
    h ^= static_cast<unsigned char>(text[i]);
    h *= 1099511628211ull;
  }
  return h;
}

// A name as its fixed-width record holds it: cut at 254 bytes, padded with blanks.
void ToRecord(const std::string &name, char record[kStreamNameWidth]) {
  const std::size_t n = name.size() < static_cast<std::size_t>(kStreamNameWidth) ? name.size() : kStreamNameWidth;
  std::memcpy(record, name.data(), n);
  std::memset(record + n, ' ', kStreamNameWidth - n);
}

}  // namespace

int DrawStreamNames::Create() {
  Close();
  file_ = std::tmpfile();
  return file_ ? 1 : 0;
}

void DrawStreamNames::Close() {
  if (file_) std::fclose(file_);   // a temporary file goes with its closing
  file_ = nullptr;
  count_ = 0;
  byHash_.clear();
}

int DrawStreamNames::Lookup(const std::string &name, std::uint32_t *number) {
  if (!file_) return 0;
  char record[kStreamNameWidth], stored[kStreamNameWidth];
  ToRecord(name, record);
  const std::uint64_t h = HashName(record, kStreamNameWidth);
  try {
    std::vector<std::uint32_t> &numbers = byHash_[h];
    for (std::uint32_t n : numbers) {
      if (std::fseek(file_, static_cast<long>(n - 1) * kStreamNameWidth, SEEK_SET) != 0 ||
          std::fread(stored, 1, kStreamNameWidth, file_) != static_cast<std::size_t>(kStreamNameWidth))
        return 0;
      if (std::memcmp(stored, record, kStreamNameWidth) == 0) {
        *number = n;
        return 1;
      }
    }
    if (std::fseek(file_, 0, SEEK_END) != 0 ||
        std::fwrite(record, 1, kStreamNameWidth, file_) != static_cast<std::size_t>(kStreamNameWidth))
      return 0;
    numbers.push_back(count_ + 1);
  } catch (const std::bad_alloc &) {
    return 0;
  }
  *number = ++count_;
  return 1;
}

int DrawStreamNames::Read(std::uint32_t number, std::string *name) {
  if (!file_ || number < 1 || number > count_) return 0;
  char stored[kStreamNameWidth];
  if (std::fseek(file_, static_cast<long>(number - 1) * kStreamNameWidth, SEEK_SET) != 0 ||
      std::fread(stored, 1, kStreamNameWidth, file_) != static_cast<std::size_t>(kStreamNameWidth))
    return 0;
  std::size_t n = kStreamNameWidth;
  while (n > 0 && stored[n - 1] == ' ') --n;
  name->assign(stored, n);
  return 1;
}

}  // namespace cv
