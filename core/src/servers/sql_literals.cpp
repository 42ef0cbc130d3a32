// Texts put into SQL: identifiers between the server's quote characters and values as
// the server's literals, so that no name, value or condition a user gives can end the
// literal it sits in and run as SQL of its own.
#include <charconv>
#include <cmath>
#include <cstdio>
#include <string>

#include "server_layer.h"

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

std::string SqlNumber(double value) {
  if (!std::isfinite(value)) return "NULL";
  // The shortest text that reads back the same (whole numbers without an exponent up to
  // 2^53, as keys are written).
  char buffer[40];
  const auto written = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, written.ptr);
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
