// Reading the whole numbers of date and time texts: a sign, then decimal digits, held
// within the int range instead of overflowing on a long run of digits.
#pragma once

#include <climits>

namespace cv {

// Reads a decimal integer at *text (after white space when skipBlanks is set) and moves
// *text past it; answers false, with the value 0 and the pointer unchanged, when no
// digit follows.
inline bool ReadClampedInt(const char **text, long *value, bool skipBlanks) {
  const char *p = *text;
  if (skipBlanks)
    while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r' || *p == '\f' || *p == '\v') ++p;
  bool negative = false;
  if (*p == '+' || *p == '-') {
    negative = *p == '-';
    ++p;
  }
  if (*p < '0' || *p > '9') {
    *value = 0;
    return false;
  }
  long long n = 0;
  while (*p >= '0' && *p <= '9') {
    if (n < INT_MAX) n = n * 10 + (*p - '0');
    ++p;
  }
  if (n > INT_MAX) n = INT_MAX;
  *value = static_cast<long>(negative ? -n : n);
  *text = p;
  return true;
}

}  // namespace cv
