// Texts put into SQL: identifiers between the server's quote characters and values as
// the server's literals, so that no name, value or condition a user gives can end the
// literal it sits in and run as SQL of its own.
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "servers/server_layer.h"

namespace cv {

namespace {

bool IsPlainWord(const std::string &name) {
  if (name.empty()) return false;
  for (std::size_t i = 0; i < name.size(); ++i) {
    unsigned char ch = static_cast<unsigned char>(name[i]);
    bool letter = (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || ch == '_';
    if (!letter && !(i > 0 && ch >= '0' && ch <= '9')) return false;
  }
  return true;
}

}  // namespace

bool QuoteSqlIdentifier(const DbmsConnection *c, const std::string &name, std::string *out) {
  // A NUL would end the text the driver reads early, whatever the quotes.
  if (name.empty() || name.find('\0') != std::string::npos) return false;
  char q = c && c->quote[0] ? c->quote[0] : '\0';
  if (!q) {
    if (!IsPlainWord(name)) return false;
    *out = name;
    return true;
  }
  std::string r(1, q);
  for (char ch : name) {
    r += ch;
    if (ch == q) r += q;
  }
  r += q;
  *out = r;
  return true;
}

std::string QuoteNameWith(const std::string &quote, const std::string &name) {
  if (quote.empty()) return name;
  std::string out = quote;
  for (char ch : name) {
    out += ch;
    if (ch == quote[0]) out += ch;
  }
  return out + quote;
}

std::string QuoteSqlText(const DbmsConnection *c, const std::string &text) {
  // PostgreSQL reads a backslash as an escape where standard strings are off; an escape
  // string reads it so everywhere, so there every backslash is doubled.
  bool escape = IsPostgresConnection(c) && text.find('\\') != std::string::npos;
  std::string r = escape ? "E'" : "'";
  for (char ch : text) {
    if (ch == '\0') break;
    r += ch;
    if (ch == '\'') r += '\'';
    else if (escape && ch == '\\') r += '\\';
  }
  r += '\'';
  return r;
}

namespace {

// The text of a number that is a whole number of millionths or coarser and short enough
// to be written without an exponent, or false. Such a number is n / 10^k with n whole and
// k as small as it can be; below 2^50 that n is the only one of k places reading back the
// same, so its digits are the shortest text, as the general writing finds it.
bool ShortDecimalText(double value, char *out, char **end) {
  constexpr double kPowers[] = {1, 10, 100, 1e3, 1e4, 1e5, 1e6};
  constexpr double kLargest = 1125899906842624.0;  // 2^50
  const double magnitude = std::fabs(value);
  if (!(magnitude < 1e15) || value == 0) return false;
  int places = 0;
  double whole = 0;
  for (;; ++places) {
    if (places == static_cast<int>(sizeof kPowers / sizeof kPowers[0])) return false;
    whole = std::nearbyint(value * kPowers[places]);
    if (std::fabs(whole) >= kLargest) return false;
    if (whole / kPowers[places] == value) break;
  }
  char digits[24];
  const auto written = std::to_chars(digits, digits + sizeof digits, static_cast<long long>(std::fabs(whole)));
  const int count = static_cast<int>(written.ptr - digits);
  int significant = count;
  while (places == 0 && significant > 1 && digits[significant - 1] == '0') --significant;
  // The exponent form ("d.ddde+XX") is taken instead when it is shorter.
  const int exponentLength = significant + (significant > 1 ? 1 : 0) + 4;
  const int plainLength = places == 0 ? count : (count > places ? count + 1 : places + 2);
  if (plainLength > exponentLength) return false;
  char *at = out;
  if (value < 0) *at++ = '-';
  if (places == 0) {
    std::memcpy(at, digits, static_cast<std::size_t>(count));
    at += count;
  } else if (count > places) {
    std::memcpy(at, digits, static_cast<std::size_t>(count - places));
    at += count - places;
    *at++ = '.';
    std::memcpy(at, digits + count - places, static_cast<std::size_t>(places));
    at += places;
  } else {
    *at++ = '0';
    *at++ = '.';
    for (int k = count; k < places; ++k) *at++ = '0';
    std::memcpy(at, digits, static_cast<std::size_t>(count));
    at += count;
  }
  *end = at;
  return true;
}

}  // namespace

void AppendSqlNumber(double value, std::string *out) {
  if (!std::isfinite(value)) {
    *out += "NULL";
    return;
  }
  // The shortest text that reads back the same. Most numbers of a table (keys, amounts,
  // coordinates in few decimals) are written directly; the others by the general form.
  char buffer[40];
  char *end = nullptr;
  if (!ShortDecimalText(value, buffer, &end)) end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
  out->append(buffer, end);
}

std::string SqlNumber(double value) {
  std::string text;
  AppendSqlNumber(value, &text);
  return text;
}

// Dates and times through the ODBC escapes, which every driver turns into its server's form.
std::string SqlDate(const DbmsConnection *, const DateRec &date) {
  if (date.month == 0 || date.day == 0) return "NULL";
  char buffer[40];
  std::snprintf(buffer, sizeof buffer, "{d '%04d-%02d-%02d'}", date.year, date.month, date.day);
  return buffer;
}

std::string SqlDateTime(const DbmsConnection *, const DateTimeRec &t) {
  if (t.date.month == 0 || t.date.day == 0) return "NULL";
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "{ts '%04d-%02d-%02d %02d:%02d:%02d.%03d'}", t.date.year, t.date.month,
                t.date.day, t.time.hour < 0 ? 0 : t.time.hour, t.time.minute, t.time.second,
                t.time.milliseconds);
  return buffer;
}

// A time of day keeps its milliseconds: PostgreSQL reads them in a typed literal, the
// ODBC escape takes whole seconds only.
std::string SqlTime(const DbmsConnection *c, const TimeRec &t) {
  if (t.hour < 0) return "NULL";
  char buffer[48];
  if (IsPostgresConnection(c))
    std::snprintf(buffer, sizeof buffer, "TIME '%02d:%02d:%02d.%03d'", t.hour, t.minute, t.second, t.milliseconds);
  else
    std::snprintf(buffer, sizeof buffer, "{t '%02d:%02d:%02d'}", t.hour, t.minute, t.second);
  return buffer;
}

}  // namespace cv
