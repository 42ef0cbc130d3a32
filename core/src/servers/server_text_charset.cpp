// Text crossing between the program and a server driver (see server_text_charset.h).
#include "servers/server_text_charset.h"

#include <cstring>

#include "foundation/charset.h"

namespace cv {

namespace {

// Nothing to convert when the program itself runs in UTF-8.
bool SystemIsUtf8() { return SystemCharset() == kCharsetUtf8; }

// The length of text without a last character whose bytes the cut left incomplete.
std::size_t WithoutBrokenTail(const char *text, std::size_t n) {
  std::size_t start = n;
  int back = 0;
  while (start > 0 && back < 4 && (static_cast<unsigned char>(text[start - 1]) & 0xC0) == 0x80) {
    --start;
    ++back;
  }
  if (start == 0) return n;
  const unsigned char lead = static_cast<unsigned char>(text[start - 1]);
  int need = 0;
  if (lead >= 0xF0) need = 3;
  else if (lead >= 0xE0) need = 2;
  else if (lead >= 0xC0) need = 1;
  else return n;  // ASCII (or stray continuation bytes): nothing cut inside a character
  return back < need ? start - 1 : n;
}

bool AllAscii(const char *text, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i)
    if (static_cast<unsigned char>(text[i]) >= 0x80) return false;
  return true;
}

std::size_t Underscores(const char *text, std::size_t n) {
  std::size_t count = 0;
  for (std::size_t i = 0; i < n; ++i) count += text[i] == '_';
  return count;
}

// Converts text[0..n) in place; answers the new length.
std::size_t ConvertIn(char *text, std::size_t n) {
  if (n == 0 || SystemIsUtf8()) return n;
  // ASCII reads the same in both sets: long texts (a geometry's hex) are not copied.
  std::size_t i = 0;
  while (i < n && static_cast<unsigned char>(text[i]) < 0x80) ++i;
  if (i == n) return n;
  std::string out;
  if (!Utf8ToCharset(SystemCharset(), text, n, &out) || out.size() > n) return n;
  std::memcpy(text, out.data(), out.size());
  text[out.size()] = '\0';
  return out.size();
}

}  // namespace

std::string ServerTextOut(const char *text) {
  if (!text) return {};
  if (SystemIsUtf8()) return text;
  return SystemToUtf8(text);
}

bool ReadsSameOnServer(const std::string &text) {
  if (SystemIsUtf8()) return true;
  for (const char c : text)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}

std::string ServerTextIn(const char *text) {
  if (!text) return {};
  if (SystemIsUtf8()) return text;
  return Utf8ToSystem(text);
}

void ServerTextInPlace(char *text, std::size_t size) {
  if (!text || size == 0) return;
  std::size_t n = strnlen(text, size);
  if (n == size) {  // unterminated: the last byte makes room for the terminator
    n = WithoutBrokenTail(text, size - 1);
    text[n] = '\0';
  }
  ConvertIn(text, n);
}

void ConvertFetchedRowText(ServerStatement *s, UnheldServerTexts *unheld) {
  if (!s || !s->columns || SystemIsUtf8()) return;
  for (std::int32_t i = 0; i < s->columnCount; ++i) {
    ResultColumn &r = s->columns[i];
    if (r.type != kServerTypeChar && r.type != kServerTypeFixedChar) continue;
    if (!r.data || r.width <= 0 || r.length == -1) continue;
    const bool cut = r.length == -2;
    std::size_t n = strnlen(r.data, static_cast<std::size_t>(r.width));
    if (n == static_cast<std::size_t>(r.width)) --n;  // a full buffer keeps its terminator
    if (cut) n = WithoutBrokenTail(r.data, n);
    r.data[n] = '\0';
    // A character the system set has no room for becomes its stand-in "_": a converted
    // text with more of them than the server's text had lost characters.
    const bool counted = unheld && !AllAscii(r.data, n);
    const std::string given = counted ? std::string(r.data, n) : std::string();
    const std::size_t converted = ConvertIn(r.data, n);
    if (counted && Underscores(r.data, converted) > Underscores(given.data(), given.size())) {
      if (unheld->count++ == 0) {
        FindUnheldCharacter(kCharsetUtf8, SystemCharset(), given.data(), given.size(), &unheld->character,
                            &unheld->codePoint);
        unheld->column = i + 1;
      }
    }
    if (!cut) r.length = static_cast<std::int32_t>(converted);
  }
}

}  // namespace cv
