// User text cut to a fixed buffer at a character boundary.
#include "foundation/text_fit.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "foundation/charset.h"
#include "foundation/mbstring.h"

namespace cv {

namespace {
bool IsUtf8Continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }
}  // namespace

std::size_t FittingTextLength(const char *text, std::size_t length, std::size_t size) {
  if (!text || size == 0) return 0;
  if (length <= size - 1) return length;
  std::size_t cut = size - 1;
  if (IsDoubleByteMode()) {
    // Step by character from the start: a trail byte can look like a lead byte.
    std::size_t at = 0;
    while (at < cut) {
      const std::size_t step = IsLeadByte(text + at) && at + 1 < length ? 2 : 1;
      if (at + step > cut) break;
      at += step;
    }
    return at;
  }
  // Only text that is UTF-8 as a whole is cut as UTF-8: in a single-byte set every byte is
  // a character of its own.
  if (IsUtf8Continuation(text[cut]) && Utf8TextKind(text, length) == 1)
    while (cut > 0 && IsUtf8Continuation(text[cut])) --cut;
  return cut;
}

char *CopyFittingText(char *dst, const char *src, std::size_t size) {
  if (!dst || size == 0) return dst;
  const char *from = src ? src : "";
  const std::size_t n = FittingTextLength(from, std::strlen(from), size);
  std::memmove(dst, from, n);
  dst[n] = 0;
  return dst;
}

int FormatFittingTextV(char *dst, std::size_t size, const char *format, va_list args) {
  if (!dst || size == 0) return 0;
  dst[0] = 0;
  va_list again;
  va_copy(again, args);
  const int need = std::vsnprintf(nullptr, 0, format ? format : "", args);
  if (need < 0) {
    va_end(again);
    return -1;
  }
  std::string whole(static_cast<std::size_t>(need) + 1, '\0');
  std::vsnprintf(whole.data(), whole.size(), format ? format : "", again);
  va_end(again);
  const std::size_t n = FittingTextLength(whole.data(), static_cast<std::size_t>(need), size);
  std::memcpy(dst, whole.data(), n);
  dst[n] = 0;
  return static_cast<int>(n);
}

int FormatFittingText(char *dst, std::size_t size, const char *format, ...) {
  va_list args;
  va_start(args, format);
  const int n = FormatFittingTextV(dst, size, format, args);
  va_end(args);
  return n;
}

}  // namespace cv
