// Number readers, rounding, saturating arithmetic, binary search, CRC-16, colour
// similarity and the hundredths-of-a-second clock.
#include "foundation/numbers.h"

#include <cerrno>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace cv {

namespace {

NumberTextDelocalizer g_delocalizer = nullptr;

void Delocalize(char *text, int flag) {
  if (flag && text && g_delocalizer) g_delocalizer(text);
}

// strtoll with the failure rules of the readers: nothing read or a range error fail.
const char *ReadSigned(const char *text, long long *out, int base) {
  *out = 0;
  if (!text) return nullptr;
  char *end = nullptr;
  errno = 0;
  long long v = std::strtoll(text, &end, base);
  if (end == text || errno == ERANGE) return nullptr;
  *out = v;
  return end;
}

const char *ReadSignedRange(const char *text, long long lo, long long hi, long long *out) {
  const char *end = ReadSigned(text, out, 10);
  if (!end) return nullptr;
  if (*out < lo || *out > hi) {
    *out = 0;
    return nullptr;
  }
  return end;
}

// Unsigned 32-bit reading; a minus sign is refused rather than wrapped around.
const char *ReadUnsigned32(const char *text, std::uint32_t *out, int base) {
  *out = 0;
  if (!text) return nullptr;
  const char *p = text;
  while (*p == ' ' || (*p >= '\t' && *p <= '\r')) ++p;
  if (*p == '-') return nullptr;
  char *end = nullptr;
  errno = 0;
  unsigned long long v = std::strtoull(text, &end, base);
  if (end == text || errno == ERANGE || v > 0xffffffffULL) return nullptr;
  *out = static_cast<std::uint32_t>(v);
  return end;
}

// "." alone reads as 0.
bool IsLonePoint(const char *text) { return text[0] == '.' && text[1] == 0; }

}  // namespace

void SetNumberTextDelocalizer(NumberTextDelocalizer delocalizer) { g_delocalizer = delocalizer; }

char *ParseShortEx(char *text, std::int16_t *out, int localeFlag) {
  Delocalize(text, localeFlag);
  return const_cast<char *>(ParseShort(text, out));
}
const char *ParseShort(const char *text, std::int16_t *out) {
  long long v;
  const char *end = ReadSignedRange(text, -32768, 32767, &v);
  *out = static_cast<std::int16_t>(v);
  return end;
}

char *ParseIntEx(char *text, std::int32_t *out, int localeFlag) {
  Delocalize(text, localeFlag);
  return const_cast<char *>(ParseInt(text, out));
}
const char *ParseInt(const char *text, std::int32_t *out) {
  long long v;
  const char *end = ReadSignedRange(text, INT32_MIN, INT32_MAX, &v);
  *out = static_cast<std::int32_t>(v);
  return end;
}

char *ParseLongEx(char *text, std::int32_t *out, int localeFlag) {
  Delocalize(text, localeFlag);
  return const_cast<char *>(ParseLong(text, out));
}
const char *ParseLong(const char *text, std::int32_t *out) { return ParseInt(text, out); }

char *ParseInt64Ex(char *text, std::int64_t *out, int localeFlag) {
  Delocalize(text, localeFlag);
  return const_cast<char *>(ParseInt64(text, out));
}
const char *ParseInt64(const char *text, std::int64_t *out) {
  long long v;
  const char *end = ReadSigned(text, &v, 10);
  *out = static_cast<std::int64_t>(v);
  return end;
}

const char *ParseULong(const char *text, std::uint32_t *out) {
  return ReadUnsigned32(text, out, 10);
}

const char *ParseHex(const char *text, std::uint32_t *out) {
  return ReadUnsigned32(text, out, 16);
}

char *ParseDoubleEx(char *text, double *out, int localeFlag) {
  Delocalize(text, localeFlag);
  return const_cast<char *>(ParseDouble(text, out));
}
// Decimal numbers only: digits with an optional point and an optional exponent. What the
// C library's reader also takes (hexadecimal "0x1A", "inf", "nan", "infinity") is no
// number here: reading stops before it, as at any other character that does not fit.
const char *ParseDouble(const char *text, double *out) {
  *out = 0;
  if (!text) return nullptr;
  if (IsLonePoint(text)) return text + 1;
  const char *p = text;
  while (*p == ' ' || (*p >= '\t' && *p <= '\r')) ++p;
  bool negative = false;
  if (*p == '+' || *p == '-') negative = *p++ == '-';
  auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
  const char *number = p;
  bool anyDigit = false;
  while (isDigit(*p)) ++p, anyDigit = true;
  if (*p == '.') {
    ++p;
    while (isDigit(*p)) ++p, anyDigit = true;
  }
  if (!anyDigit) return nullptr;
  if (*p == 'e' || *p == 'E') {
    // An exponent counts only with its digits: "2e" reads as 2.
    const char *q = p + 1;
    if (*q == '+' || *q == '-') ++q;
    if (isDigit(*q)) {
      while (isDigit(*q)) ++q;
      p = q;
    }
  }
  double v = 0;
  auto [end, error] = std::from_chars(number, p, v, std::chars_format::general);
  if (error == std::errc::result_out_of_range) return nullptr;  // overflow or underflow
  if (error != std::errc() || end != p) return nullptr;
  *out = negative ? -v : v;
  return p;
}

// --- Rounding -------------------------------------------------------------------------

std::int32_t RoundToInt(double d) {
  if (std::isnan(d)) return 0;
  double r = d > 0 ? d + 0.5 : d - 0.5;
  if (r >= 2147483647.0) return INT32_MAX;
  if (r <= -2147483648.0) return INT32_MIN;
  return static_cast<std::int32_t>(r);
}

std::int64_t RoundToInt64(double d) {
  if (std::isnan(d)) return 0;
  double r = d > 0 ? d + 0.5 : d - 0.5;
  if (r >= 9223372036854775807.0) return INT64_MAX;
  if (r <= -9223372036854775808.0) return INT64_MIN;
  return static_cast<std::int64_t>(r);
}

std::int32_t DoubleToIntClamped(double d) { return RoundToInt(d); }

std::int16_t DoubleToShortClamped(double d) {
  std::int32_t v = RoundToInt(d);
  if (v > 32767) return 32767;
  if (v < -32768) return -32768;
  return static_cast<std::int16_t>(v);
}

namespace {

// x read back from its 15 significant digits when that moves it by a few units in the
// last place at most: the decimal number that x stands for, rid of the binary rest
// (4.35 / 0.1 is 43.49999999999999 in binary; its decimal value is 43.5). From 10^15 on
// the 15 digits would cut into the whole part, and x stays as it is.
double DecimalValue(double x) {
  if (!std::isfinite(x) || x == 0 || std::fabs(x) >= 1e15) return x;
  char text[32];
  std::snprintf(text, sizeof text, "%.15g", x);
  const double d = std::strtod(text, nullptr);
  const double ulp = std::fabs(std::nextafter(x, HUGE_VAL) - x);
  return std::fabs(d - x) <= 4 * ulp ? d : x;
}

}  // namespace

double RoundToMultiple(double v, double step) {
  if (step == 0) return v;
  // The quotient's decimal value decides which way a half goes; quotients past 2^52 have
  // no fraction left to decide on, and the value is its own nearest multiple.
  const double q = v / step;
  if (!std::isfinite(q) || std::fabs(q) >= 4503599627370496.0) return v;
  const double k = std::floor(DecimalValue(q) + 0.5);
  return DecimalValue(k * step);
}

std::int32_t DivRound(std::int32_t a, std::int32_t b) {
  if (b == 0) return a;
  long long ma = std::llabs(static_cast<long long>(a));
  long long mb = std::llabs(static_cast<long long>(b));
  long long q = (ma + mb / 2) / mb;
  if ((a < 0) != (b < 0)) q = -q;
  if (q > INT32_MAX) return INT32_MAX;
  if (q < INT32_MIN) return INT32_MIN;
  return static_cast<std::int32_t>(q);
}

std::int32_t MulDivRound(std::int32_t a, std::int32_t b, std::int32_t c) {
  if (c == 0) return a;
  long long q = (static_cast<long long>(a) * b + c / 2) / c;
  if (q > INT32_MAX) return INT32_MAX;
  if (q < INT32_MIN) return INT32_MIN;
  return static_cast<std::int32_t>(q);
}

double MulDivRoundDbl(double a, double b, double c) { return (a * b + c / 2) / c; }

std::int32_t AddSaturated(std::int32_t a, std::int32_t b) {
  long long s = static_cast<long long>(a) + b;
  if (s > INT32_MAX) return INT32_MAX;
  if (s < INT32_MIN) return INT32_MIN;
  return static_cast<std::int32_t>(s);
}

std::int32_t AddClamped(std::int32_t a, std::int32_t b) {
  long long s = static_cast<long long>(a) + b;
  if (s > 1000000000LL) return 1000000000;
  if (s < -1000000000LL) return -1000000000;
  return static_cast<std::int32_t>(s);
}

// Printed with 15 significant digits, the characters from the first non-zero digit to
// the last non-zero digit count, a point between them included. The scan ends at the
// first character that is neither a digit nor the first point, so an exponent ends it
// and a leading minus sign gives 0.
int CountSignificantDigits(double d) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*g", 15, d);
  int first = -1, last = -1;
  bool point = false;
  for (int i = 0; buf[i]; ++i) {
    char c = buf[i];
    if (c == '.' && !point) {
      point = true;
      continue;
    }
    if (c < '0' || c > '9') break;
    if (c != '0') {
      if (first < 0) first = i;
      last = i;
    }
  }
  if (first < 0) return 0;
  // A point between the first and last digit is one of the characters counted.
  return last - first + 1;
}

// --- Search and checksums ---------------------------------------------------------------

void *BinarySearch(const void *key, const void *base, std::size_t count, std::size_t size,
                   RecordCompare compare, int *found) {
  if (found) *found = 0;
  const char *b = static_cast<const char *>(base);
  if (!b || !compare || count == 0) return const_cast<char *>(b);
  // Bounds 1..count; the probe is record (lo + hi) / 2 - 1.
  std::size_t lo = 1, hi = count;
  while (lo <= hi) {
    std::size_t mid = lo + (hi - lo) / 2;
    const char *rec = b + (mid - 1) * size;
    int c = compare(key, rec);
    if (c == 0) {
      if (found) *found = 1;
      return const_cast<char *>(rec);
    }
    if (c < 0) {
      if (mid == 1) return const_cast<char *>(b);
      hi = mid - 1;
    } else {
      lo = mid + 1;
    }
  }
  return const_cast<char *>(b + (lo - 1) * size);
}

std::uint16_t Crc16(const void *data, std::size_t n) {
  static std::uint16_t table[256];
  static bool built = false;
  if (!built) {
    for (unsigned i = 0; i < 256; ++i) {
      std::uint16_t c = static_cast<std::uint16_t>(i);
      for (int k = 0; k < 8; ++k)
        c = static_cast<std::uint16_t>(c & 1 ? (c >> 1) ^ 0xA001 : c >> 1);
      table[i] = c;
    }
    built = true;
  }
  std::uint16_t crc = 0;
  const auto *p = static_cast<const unsigned char *>(data);
  for (std::size_t i = 0; p && i < n; ++i)
    crc = static_cast<std::uint16_t>((crc >> 8) ^ table[(crc ^ p[i]) & 0xff]);
  return crc;
}

// --- Colours and time -------------------------------------------------------------------

int ColorSimilarity(std::uint32_t a, std::uint32_t b) {
  long dr = static_cast<long>((a >> 16) & 0xff) - static_cast<long>((b >> 16) & 0xff);
  long dg = static_cast<long>((a >> 8) & 0xff) - static_cast<long>((b >> 8) & 0xff);
  long db = static_cast<long>(a & 0xff) - static_cast<long>(b & 0xff);
  return static_cast<int>(1000 - (1000 * (dr * dr + dg * dg + db * db)) / 195075);
}

std::uint32_t GetTickHundredths() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  unsigned long long ms = static_cast<unsigned long long>(ts.tv_sec) * 1000ULL +
                          static_cast<unsigned long long>(ts.tv_nsec) / 1000000ULL;
  return static_cast<std::uint32_t>(ms / 10);
}

// The common desktop default of 500 ms.
std::uint32_t GetDoubleClickHundredths() { return 50; }

void WaitHundredths(std::uint32_t n) {
  std::uint32_t start = GetTickHundredths();
  while (GetTickHundredths() - start < n) {
    timespec pause{0, 1000000};  // a millisecond, so the wait does not spin the CPU
    nanosleep(&pause, nullptr);
  }
}

}  // namespace cv
