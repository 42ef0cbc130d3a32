// Values written back as constants of the language (see constant_text.h).
#include "language/expressions/constant_text.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "foundation/date_time.h"
#include "foundation/mbstring.h"

namespace cv {

namespace {

// A literal holds at most kMaxStringLiteral characters; a longer text is written as a sum
// of pieces well below that, cut between characters.
constexpr std::size_t kConstantPieceBytes = 1000;

void AppendQuotedPiece(const char *from, std::size_t bytes, std::string *pieces, int *count) {
  std::string text(from, bytes);
  std::string quoted(2 * text.size() + 3, '\0');
  QuoteText(quoted.data(), text.c_str(), quoted.size());
  quoted.resize(std::strlen(quoted.c_str()));
  if ((*count)++) *pieces += " + ";
  *pieces += quoted;
}

// A text: quoted runs of printable characters, each control character (which a literal
// cannot hold on one line) as Chr$ of its code, joined by "+" in parentheses when there
// is more than one piece.
std::string TextConstant(const char *text) {
  std::string pieces;
  int count = 0;
  const char *run = text;
  const char *p = text;
  auto flush = [&] {
    if (p > run) AppendQuotedPiece(run, static_cast<std::size_t>(p - run), &pieces, &count);
    run = p;
  };
  while (*p) {
    const auto c = static_cast<unsigned char>(*p);
    if (c < 32 || c == 127) {
      flush();
      if (count++) pieces += " + ";
      pieces += "Chr$ ( " + std::to_string(c) + " )";
      run = ++p;
      continue;
    }
    if (static_cast<std::size_t>(p - run) >= kConstantPieceBytes) flush();
    p = NextChar(const_cast<char *>(p));
  }
  flush();
  if (count == 0) return "\"\"";
  return count == 1 ? pieces : "( " + pieces + " )";
}

// A number that reads back as itself; a negative one as a minus over its magnitude in
// parentheses, so that an operator before it or a power after it takes it whole. Each
// token stands alone between blanks, as a Select's clauses keep what was typed, so the
// text reads back and is kept again the same.
std::string Signed(const std::string &text, bool negative) {
  return negative ? "( - " + text.substr(1) + " )" : text;
}

int FloatConstant(double d, std::string *out) {
  if (!std::isfinite(d)) return 0;
  char text[40];
  for (int digits = 15; digits <= 17; ++digits) {
    std::snprintf(text, sizeof text, "%.*g", digits, d);
    if (std::strtod(text, nullptr) == d) break;
  }
  std::string s = text;
  // Without a point or an exponent it would read back as an integer.
  if (s.find_first_of(".eE") == std::string::npos) s += ".0";
  *out = Signed(s, std::signbit(d) && d != 0);
  return 1;
}

bool DateSet(const DateRec &d) { return d.month != 0 && d.day != 0; }

long long DateNumber(const DateRec &d) {
  return static_cast<long long>(d.year) * 10000 + d.month * 100 + d.day;
}

long long TimeNumber(const TimeRec &t) {
  return static_cast<long long>(t.hour) * 10000000 + t.minute * 100000 + t.second * 1000 + t.milliseconds;
}

KeptValueHook g_keptValueHook = nullptr;

}  // namespace

KeptValueHook SetKeptValueHook(KeptValueHook hook) {
  const KeptValueHook previous = g_keptValueHook;
  g_keptValueHook = hook;
  return previous;
}

int NameKeptValue(const Value *value, std::uint16_t variable, std::string *name) {
  name->clear();
  if (!value || !g_keptValueHook) return 0;
  if (g_keptValueHook(value, variable, name) && !name->empty()) return 1;
  name->clear();
  return 0;
}

int ValueAsConstantText(const Value *v, std::string *out) {
  out->clear();
  if (!v) return 0;
  switch (v->tag) {
    case kTagChar:
    case kTagMemo:
    case kTagBorrowedString:
    case kTagFixedChar:
    case kTagStringBlock: {
      const char *text = GetValueString(v);
      *out = TextConstant(text ? text : "");
      return 1;
    }
    case kTagInteger:
      *out = Signed(std::to_string(v->u.integer), v->u.integer < 0);
      return 1;
    case kTagSmallInt:
      *out = Signed(std::to_string(v->u.smallInt), v->u.smallInt < 0);
      return 1;
    case kTagLargeInt:
      *out = Signed(std::to_string(v->u.largeInt), v->u.largeInt < 0);
      return 1;
    case kTagFloat:
    case kTagDecimal:
      return FloatConstant(v->u.number, out);
    case kTagLogical:
      *out = v->u.logical ? "( 1 = 1 )" : "( 1 = 0 )";
      return 1;
    case kTagDate:
      if (!DateSet(v->u.date) || v->u.date.year <= 0) return 0;
      *out = "NumberToDate ( " + std::to_string(DateNumber(v->u.date)) + " )";
      return 1;
    case kTagTime:
      if (v->u.time.hour < 0) return 0;
      *out = "NumberToTime ( " + std::to_string(TimeNumber(v->u.time)) + " )";
      return 1;
    case kTagDateTime: {
      const DateTimeRec &dt = v->u.dateTime;
      if (!DateSet(dt.date) || dt.date.year <= 0 || dt.time.hour < 0) return 0;
      *out = "NumberToDateTime ( " + std::to_string(DateNumber(dt.date) * 1000000000LL + TimeNumber(dt.time)) + " )";
      return 1;
    }
    default:
      return 0;
  }
}

}  // namespace cv
