// Number readers, rounding, saturating integer arithmetic and small utilities: binary
// search over sorted records, CRC-16 (the ids of normalisation tables), colour
// similarity and time in hundredths of a second.
#pragma once

#include <cstddef>
#include <cstdint>

namespace cv {

// --- Number readers -----------------------------------------------------------------------
// Base-10 text (leading white space and a sign allowed; reading stops at the first
// character that does not fit). Each returns a pointer just past what was read, or null
// on failure (a null text, nothing readable, a value out of range), with *out = 0.
// The "Ex" forms take a locale flag: when set, the text is first rewritten in place from
// the user's number format (thousands separators and decimal sign of the locale).
char *ParseShortEx(char *text, std::int16_t *out, int localeFlag);
const char *ParseShort(const char *text, std::int16_t *out);
char *ParseIntEx(char *text, std::int32_t *out, int localeFlag);
const char *ParseInt(const char *text, std::int32_t *out);
char *ParseLongEx(char *text, std::int32_t *out, int localeFlag);
const char *ParseLong(const char *text, std::int32_t *out);
char *ParseInt64Ex(char *text, std::int64_t *out, int localeFlag);
const char *ParseInt64(const char *text, std::int64_t *out);
const char *ParseULong(const char *text, std::uint32_t *out);
const char *ParseHex(const char *text, std::uint32_t *out);
// A text that is exactly "." reads as 0.
char *ParseDoubleEx(char *text, double *out, int localeFlag);
const char *ParseDouble(const char *text, double *out);

// The rewrite of a number text from the user's format into program form, in place
// (installed by the locale-format layer; without it the text stays as it is).
using NumberTextDelocalizer = int (*)(char *text);
void SetNumberTextDelocalizer(NumberTextDelocalizer delocalizer);

// --- Rounding and clamping ----------------------------------------------------------------
// Nearest integer, halves away from zero. Values beyond the type's range are held at its
// limits and NaN gives 0 (the conversion would otherwise be undefined).
std::int32_t RoundToInt(double d);
std::int64_t RoundToInt64(double d);
std::int32_t DoubleToIntClamped(double d);
std::int16_t DoubleToShortClamped(double d);
// The multiple of step nearest to v, halves upward: floor((v + step / 2) / step) * step
// taken on the decimal values of the operands (Round(4.35, 0.1) is 4.4, not 4.3), the
// result the decimal multiple; a step of 0 returns v.
double RoundToMultiple(double v, double step);
// a / b rounded half away from zero; b = 0 returns a.
std::int32_t DivRound(std::int32_t a, std::int32_t b);
// (a * b + c / 2) / c, truncated; c = 0 returns a (and a product beyond 32 bits is
// computed in 64 bits and held at the 32-bit limits).
std::int32_t MulDivRound(std::int32_t a, std::int32_t b, std::int32_t c);
double MulDivRoundDbl(double a, double b, double c);
// a + b held at -2147483648 .. 2147483647.
std::int32_t AddSaturated(std::int32_t a, std::int32_t b);
// a + b held within the object grid, -1000000000 .. 1000000000.
std::int32_t AddClamped(std::int32_t a, std::int32_t b);

// --- Text of numbers ------------------------------------------------------------------------
// Significant digits of d printed with 15 significant digits (see numbers.cpp).
int CountSignificantDigits(double d);

// --- Search and checksums ------------------------------------------------------------------
using RecordCompare = int (*)(const void *key, const void *record);
// Binary search over count records of size bytes ordered by compare. Returns the match
// with *found = 1, or the insertion position (one past the end at most) with *found = 0.
void *BinarySearch(const void *key, const void *base, std::size_t count, std::size_t size,
                   RecordCompare compare, int *found);
// CRC-16/ARC: reflected polynomial 0xA001, start 0, no final inversion.
std::uint16_t Crc16(const void *data, std::size_t n);

// --- Colours and time ----------------------------------------------------------------------
// 1000 for equal 24-bit colours, 0 for black against white.
int ColorSimilarity(std::uint32_t a, std::uint32_t b);
// Milliseconds since system start divided by 10.
std::uint32_t GetTickHundredths();
std::uint32_t GetDoubleClickHundredths();
void WaitHundredths(std::uint32_t n);

}  // namespace cv
