// Formatted user text cut to a fixed buffer at a character boundary.
#include "foundation/text_fit.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "foundation/mbstring.h"

namespace cv {

// Formats in two passes: the first vsnprintf measures, the second fills a string large enough for
// the whole text, which is then cut where CharBoundaryLength allows and copied. A failed first
// pass leaves dst empty. The variadic form gathers its arguments and calls this one.
int FormatFittingTextV(char *dst, std::size_t size, const char *format, va_list args) {
  if (!dst || size == 0) return 0;
  dst[0] = 0;
  // The measuring pass uses up args, so the second pass needs its own copy.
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
  const std::size_t n = CharBoundaryLength(whole.data(), static_cast<std::size_t>(need), size);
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
