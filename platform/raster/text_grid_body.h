// The values of a text grid (Arc/Info ASCII grid, GRASS ASCII grid), checked before GDAL
// reads any, shared by the raster and grid engines. GDAL reads a row of such a file by
// reading the rows before it again when it cannot place it: a body shorter than its header
// declares, or holding text that is no number, makes every read of a cell start over, so
// that a damaged file of a few kilobytes kept a drawing or a cell read for seconds, and a
// larger one for hours. Such a file is refused at its open, the reason named.
#pragma once

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace cv::text_grids {

namespace detail {

inline bool SameWord(const std::string &a, const char *b) {
  if (a.size() != std::strlen(b)) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != b[i]) return false;
  return true;
}

// A value as the grid files write them: a number (with a point or a comma), "nan" or "inf"
// in any case and sign, or "*" (GRASS's empty cell).
inline bool IsValue(const std::string &t) {
  if (t == "*") return true;
  std::size_t at = (t[0] == '-' || t[0] == '+') ? 1 : 0;
  const std::string rest = t.substr(at);
  if (SameWord(rest, "nan") || SameWord(rest, "inf") || SameWord(rest, "infinity") || SameWord(rest, "1.#inf") ||
      SameWord(rest, "1.#qnan") || SameWord(rest, "1.#ind"))
    return true;
  bool digit = false;
  for (char c : rest) {
    if (std::isdigit(static_cast<unsigned char>(c))) digit = true;
    else if (c != '.' && c != ',' && c != 'e' && c != 'E' && c != '-' && c != '+') return false;
  }
  return digit;
}

// Whether the word begins a header line rather than the values (values may begin "nan").
inline bool IsHeaderWord(const std::string &t) {
  if (t.empty() || !std::isalpha(static_cast<unsigned char>(t[0]))) return false;
  return !IsValue(t);
}

}  // namespace detail

// True when the file at path holds at least as many values as its header's columns times
// rows before anything that is no value; else false with the reason in *why. A file whose
// header gives no size is left to GDAL.
inline bool TextGridBodyIsWhole(const char *path, std::string *why) {
  std::FILE *f = std::fopen(path, "rb");
  if (!f) return true;  // GDAL says why it cannot be read
  std::int64_t columns = -1, rows = -1, values = 0, line = 1, wordLine = 1;
  bool inHeader = true, firstOfLine = true;
  std::string word, key;
  bool ok = true, done = false;
  auto take = [&](const std::string &w) {
    if (inHeader && firstOfLine && detail::IsHeaderWord(w)) {
      key = w;
      if (!key.empty() && key.back() == ':') key.pop_back();
      return;
    }
    if (inHeader && !firstOfLine && !key.empty()) {
      const std::int64_t n = std::strtoll(w.c_str(), nullptr, 10);
      if (detail::SameWord(key, "ncols") || detail::SameWord(key, "cols")) columns = n;
      if (detail::SameWord(key, "nrows") || detail::SameWord(key, "rows")) rows = n;
      key.clear();
      return;
    }
    if (inHeader && firstOfLine) inHeader = false;
    if (inHeader) return;  // more words on a header line
    if (columns <= 0 || rows <= 0) {
      done = true;  // no size declared: GDAL judges the file
      return;
    }
    if (!detail::IsValue(w)) {
      *why = "its values are damaged: line " + std::to_string(wordLine) + " holds \"" + w.substr(0, 40) +
             "\", which is no number";
      ok = false;
      done = true;
      return;
    }
    if (++values >= columns * rows) done = true;
  };
  char buffer[1 << 16];
  std::size_t got = 0;
  while (!done && (got = std::fread(buffer, 1, sizeof buffer, f)) > 0) {
    for (std::size_t i = 0; i < got && !done; ++i) {
      const unsigned char c = static_cast<unsigned char>(buffer[i]);
      if (c == '\n' || c == '\r' || c == ' ' || c == '\t' || c == '\f' || c == '\v') {
        if (!word.empty()) {
          take(word);
          word.clear();
          firstOfLine = false;
        }
        if (c == '\n') {
          ++line;
          firstOfLine = true;
          key.clear();
        }
        continue;
      }
      if (word.empty()) wordLine = line;
      if (word.size() < 64) word += static_cast<char>(c);
    }
  }
  if (!done && !word.empty()) take(word);
  std::fclose(f);
  if (ok && !done && columns > 0 && rows > 0 && !inHeader && values < columns * rows) {
    *why = "its values are short: it holds " + std::to_string(values) + " of the " + std::to_string(columns) +
           " x " + std::to_string(rows) + " its header declares";
    ok = false;
  }
  if (ok && !done && columns > 0 && rows > 0 && inHeader) {
    *why = "it holds no values";
    ok = false;
  }
  return ok;
}

}  // namespace cv::text_grids
