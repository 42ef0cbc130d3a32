// The formatting built-in functions: Format$ with its picture language (digit
// placeholders, up to three sections, grouping, scaling, percent, exponent form), Str$,
// FormatNumber$ and DeformatNumber$ (the locale's grouping and decimal symbol, or the
// neutral ones under Set Format), FormatDate$ and FormatTime$.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "language/builtins/builtin_table.h"
#include "foundation/error_stack.h"
#include "foundation/locale_format.h"
#include "foundation/mbstring.h"
#include "language/builtins/text_function_support.h"
#include "foundation/value.h"
#include "foundation/message_ids.h"

namespace cv {

namespace {

constexpr int kPartSize = 64;         // 63 characters and the terminator
// Every digit the printing gives is kept (a number has up to 309 digits before its point):
// dropping some would show another number.
constexpr int kDigitsSize = 512;
// Format$: room for the widest result a picture can ask for (309 integer digits with their
// separators, and three parts of 63 characters), so that no result is cut: a number cut
// short reads as another number.
constexpr int kFormatResult = 1024;
constexpr int kStrResult = 512;
constexpr int kDateResult = 256;
constexpr int kTimeResult = 32;
constexpr double kSectionEpsilon = 2.220446049250313e-16;

enum { kIntegerPart = 0, kFractionPart = 1, kExponentPart = 2 };

struct PatternPart {
  std::uint32_t flags;      // exponent part, bit 0: always show the exponent's sign
  int placeholders;         // "#" and "0"
  int zeros;                // "0"
  int length;
  char text[kPartSize];
  bool placeholder[kPartSize];  // which characters of text are placeholders
};

struct NumberFormatPattern {
  std::uint32_t scientific;
  PatternPart parts[3];
  double scale;
  std::uint16_t grouping;
};

struct FormattedDigits {
  bool negative[3];
  int length[3];
  char digits[3][kDigitsSize];
};

void AddToPart(PatternPart *part, char c, bool isPlaceholder) {
  if (part->length >= kPartSize - 1) return;  // later characters are dropped
  part->placeholder[part->length] = isPlaceholder;
  part->text[part->length++] = c;
  part->text[part->length] = '\0';
}

// Reads one section (up to its end or an unquoted ";"). 1 for a valid section.
int ParseNumberFormat(const char *section, NumberFormatPattern *pattern) {
  std::memset(pattern, 0, sizeof *pattern);
  pattern->scale = 1.0;
  int part = kIntegerPart;
  const char *p = section;
  while (*p && *p != ';') {
    PatternPart *current = &pattern->parts[part];
    const char c = *p;
    if (c == '"') {
      ++p;
      while (*p && *p != '"') {
        const char *next = NextChar(p);
        for (; p < next; ++p) AddToPart(current, *p, false);
      }
      if (*p == '"') ++p;
      continue;
    }
    if (IsLeadByte(p)) return 0;
    switch (c) {
      case '#':
        AddToPart(current, c, true);
        ++current->placeholders;
        break;
      case '0':
        AddToPart(current, c, true);
        ++current->placeholders;
        ++current->zeros;
        break;
      case '%':
        AddToPart(current, c, false);
        pattern->scale *= 100.0;
        break;
      case ',':
        if (part == kIntegerPart) {
          if (p[1] == '0' || p[1] == '#') pattern->grouping = 1;
          else pattern->scale /= 1000.0;
        } else {
          AddToPart(current, c, false);
        }
        break;
      case '.':
        if (part != kIntegerPart) return 0;
        part = kFractionPart;
        break;
      case 'E':
      case 'e':
        if (pattern->scientific || (p[1] != '+' && p[1] != '-')) return 0;
        pattern->scientific = 1;
        if (p[1] == '+') pattern->parts[kExponentPart].flags |= 1u;
        part = kExponentPart;
        ++p;
        break;
      case '\\':
        if (p[1]) {
          ++p;
          if (IsLeadByte(p)) return 0;
          AddToPart(current, *p, false);
        }
        break;
      default:
        AddToPart(current, c, false);
        break;
    }
    ++p;
  }
  return 1;
}

// Places the digits of an integer or exponent part into its pattern from the right, or
// of a fraction part from the left. Answers the characters written (at most room - 1).
int MergeDigitsIntoPattern(const char *digits, int digitCount, const PatternPart *part,
                           int fraction, int grouping, char *out, int room) {
  std::string result;
  if (fraction) {
    int next = 0;
    for (int i = 0; i < part->length; ++i) {
      if (!part->placeholder[i]) {
        result += part->text[i];
      } else if (next < digitCount) {
        result += digits[next++];
      } else if (part->text[i] == '0') {
        result += '0';
      }
    }
    result.append(digits + next, static_cast<std::size_t>(digitCount - next));
  } else {
    const char separator = GetThousandsSymbol();
    const int group = GetDigitGrouping();
    if (!separator || group <= 0) grouping = 0;
    std::string reversed;  // built from the right
    int remaining = digitCount, placed = 0;
    auto placeDigit = [&](char d) {
      reversed += d;
      ++placed;
      if (grouping && remaining > 0 && placed % group == 0) reversed += separator;
    };
    auto placeRest = [&]() {
      while (remaining > 0) {
        --remaining;
        placeDigit(digits[remaining]);
      }
    };
    int leftmostPlaceholder = -1;
    for (int i = 0; i < part->length; ++i) {
      if (part->placeholder[i]) {
        leftmostPlaceholder = i;
        break;
      }
    }
    for (int i = part->length - 1; i >= 0; --i) {
      const char c = part->text[i];
      if (part->placeholder[i]) {
        if (remaining > 0) {
          --remaining;
          placeDigit(digits[remaining]);
        } else if (c == '0') {
          reversed += '0';
        }
      } else {
        if (leftmostPlaceholder < 0 || leftmostPlaceholder > i) placeRest();
        reversed += c;
      }
    }
    placeRest();
    result.assign(reversed.rbegin(), reversed.rend());
  }
  if (room <= 0) return 0;
  const int n = static_cast<int>(result.size()) < room - 1 ? static_cast<int>(result.size()) : room - 1;
  std::memcpy(out, result.data(), static_cast<std::size_t>(n));
  out[n] = '\0';
  return n;
}

void SplitDigits(const char *printed, FormattedDigits *d) {
  std::memset(d, 0, sizeof *d);
  int part = kIntegerPart;
  for (const char *p = printed; *p; ++p) {
    const char c = *p;
    if (c == '-') d->negative[part] = true;
    else if (c == '.') part = kFractionPart;
    else if (c == 'e' || c == 'E') part = kExponentPart;
    else if (c >= '0' && c <= '9') {
      if (c == '0' && part != kFractionPart && d->length[part] == 0) continue;
      if (d->length[part] < kDigitsSize - 1) d->digits[part][d->length[part]++] = c;
    }
  }
}

void FormatWithPattern(const NumberFormatPattern *pattern, double value, char *out, int size,
                       const std::int64_t *exact = nullptr) {
  if (pattern->scale != 1.0) value *= pattern->scale;
  int integerPlaces = pattern->parts[kIntegerPart].placeholders;
  const int fractionPlaces = pattern->parts[kFractionPart].placeholders;
  char printed[512];
  if (exact && !pattern->scientific && pattern->scale == 1.0) {
    // An integer beyond the 53 bits of a double keeps its own digits.
    int n = std::snprintf(printed, sizeof printed, "%*lld", integerPlaces,
                          static_cast<long long>(*exact));
    if (fractionPlaces > 0 && n > 0 && n + fractionPlaces + 1 < static_cast<int>(sizeof printed)) {
      printed[n++] = '.';
      for (int i = 0; i < fractionPlaces; ++i) printed[n++] = '0';
      printed[n] = '\0';
    }
  } else if (!pattern->scientific) {
    std::snprintf(printed, sizeof printed, "%*.*f", integerPlaces, fractionPlaces, value);
  } else {
    if (pattern->grouping && integerPlaces < 4) integerPlaces = 4;
    int precision = integerPlaces + fractionPlaces - 1;
    if (precision < 0) precision = 0;
    std::snprintf(printed, sizeof printed, "%*.*e", integerPlaces, precision, value);
  }
  FormattedDigits d;
  SplitDigits(printed, &d);
  if (pattern->scientific) {
    long exponent = 0;
    for (int i = 0; i < d.length[kExponentPart]; ++i) exponent = exponent * 10 + (d.digits[kExponentPart][i] - '0');
    if (d.negative[kExponentPart]) exponent = -exponent;
    int taken = 0;  // fraction digits moved to the integer part
    // Zero has no leading digit to bring forward: its exponent stays 0 (moving its zeros
    // showed 0 as "0.00e-01", or "000.0e-3" with three integer places).
    const bool zero = value == 0;
    while (!zero && d.length[kIntegerPart] < integerPlaces && d.length[kIntegerPart] < kDigitsSize - 1) {
      char digit = '0';
      if (taken < d.length[kFractionPart]) digit = d.digits[kFractionPart][taken++];
      d.digits[kIntegerPart][d.length[kIntegerPart]++] = digit;
      --exponent;
    }
    std::memmove(d.digits[kFractionPart], d.digits[kFractionPart] + taken,
                 static_cast<std::size_t>(d.length[kFractionPart] - taken));
    d.length[kFractionPart] -= taken;
    char text[32];
    std::snprintf(text, sizeof text, "%ld", exponent < 0 ? -exponent : exponent);
    d.length[kExponentPart] = static_cast<int>(std::strlen(text));
    std::memcpy(d.digits[kExponentPart], text, static_cast<std::size_t>(d.length[kExponentPart]));
    d.negative[kExponentPart] = exponent < 0;
    if (d.length[kFractionPart] > fractionPlaces) d.length[kFractionPart] = fractionPlaces;
  }
  int used = 0;
  auto put = [&](char c) {
    if (used < size - 1) out[used++] = c;
  };
  for (int part = kIntegerPart; part <= kExponentPart; ++part) {
    const PatternPart &pp = pattern->parts[part];
    if (part == kExponentPart) {
      if (!pattern->scientific) continue;
      put('e');
      if ((pp.flags & 1u) && !d.negative[kExponentPart]) put('+');
    }
    if (part == kFractionPart && d.length[part] > 0) {
      while (d.length[part] > 1 && d.digits[part][d.length[part] - 1] == '0') --d.length[part];
      put(GetDecimalSymbol());
    }
    if (part != kFractionPart && d.negative[part]) put('-');
    if (part == kExponentPart && pp.placeholders == 0) {
      // An exponent without digit places ("0.0E+") shows its digits right after the
      // sign, before any text of its own: without them 12 read as 1.2, 0.012 as "1.2-".
      for (int i = 0; i < d.length[part]; ++i) put(d.digits[part][i]);
      for (int i = 0; i < pp.length; ++i) put(pp.text[i]);
      continue;
    }
    used += MergeDigitsIntoPattern(d.digits[part], d.length[part], &pp, part == kFractionPart,
                                   part == kIntegerPart ? pattern->grouping : 0, out + used,
                                   size - used);
  }
  out[used < size ? used : size - 1] = '\0';
}

// The section of the picture that formats value, and the value it formats (section 2
// shows the magnitude). Answers the section's start; an empty section starts at ";" or
// at the end.
const char *SelectFormatSection(const char *picture, double *value) {
  const char *sections[3] = {picture, nullptr, nullptr};
  int count = 1;
  bool quoted = false;
  for (const char *p = picture; *p && count < 3; p = NextChar(p)) {
    if (*p == '"') quoted = !quoted;
    else if (!quoted && *p == '\\' && p[1]) p = NextChar(p);
    else if (!quoted && *p == ';') sections[count++] = p + 1;
  }
  const double v = *value;
  if (v > kSectionEpsilon) return sections[0];
  if (v <= -kSectionEpsilon) {
    if (sections[1]) {
      *value = std::fabs(v);
      return sections[1];
    }
    return sections[0];
  }
  if (sections[2]) return sections[2];
  if (sections[1]) return sections[1];
  return sections[0];
}

}  // namespace

int EvalFormat(Value **top, const BuiltinFunctionRow *row) {
  Value *slot = BuiltinArgument(*top, row, 1);
  double value = 0;
  if (!ValueToDouble(slot, &value)) return PostBadArgument(row, 1);
  const char *pictureText = TextArgument(BuiltinArgument(*top, row, 2));
  if (!pictureText) return PostBadArgument(row, 2);
  const std::string picture = pictureText;
  const char *section = SelectFormatSection(picture.c_str(), &value);
  char out[kFormatResult];
  if (*section == '\0' || *section == ';') {
    FormatDouble12(value, out, sizeof out);
    return SetTextResult(slot, out);
  }
  NumberFormatPattern pattern;
  if (!ParseNumberFormat(section, &pattern)) {
    PostError(4, kMsgInvalidNumberFormat, picture.c_str(), nullptr);
    return 0;
  }
  // The integer in the sign the section asks for: a section for negative numbers shows
  // the magnitude. The one integer without a positive counterpart takes the double.
  std::int64_t integer = 0;
  bool exact = IsIntegerTag(slot->tag) && ValueToInt64(slot, &integer);
  if (exact && value >= 0 && integer < 0) {
    if (integer == INT64_MIN) exact = false;
    else integer = -integer;
  }
  FormatWithPattern(&pattern, value, out, sizeof out, exact ? &integer : nullptr);
  return SetTextResult(slot, out);
}

int EvalStr(Value **top, const BuiltinFunctionRow *row) {
  Value *slot = BuiltinArgument(*top, row, 1);
  if (const char *text = TextArgument(slot)) {
    if (slot->tag == kTagChar) return 1;  // already the result
    return SetTextResult(slot, text);
  }
  const bool dateKind = slot->tag == kTagDate || slot->tag == kTagTime || slot->tag == kTagDateTime;
  char out[kStrResult];
  ValueToTextCore(slot, out, sizeof out, -1, dateKind ? 1 : 0);
  return SetTextResult(slot, out);
}

int EvalFormatNumber(Value **top, const BuiltinFunctionRow *row) {
  Value *slot = BuiltinArgument(*top, row, 1);
  std::string text;
  if (IsIntegerTag(slot->tag)) {
    std::int64_t n = 0;
    ValueToInt64(slot, &n);
    text = std::to_string(n);
  } else if (slot->tag == kTagDecimal || slot->tag == kTagFloat) {
    char printed[400];
    std::snprintf(printed, sizeof printed, "%.6f", slot->u.number);
    int n = static_cast<int>(std::strlen(printed));
    if (std::strchr(printed, '.')) {
      while (n > 0 && printed[n - 1] == '0') printed[--n] = '\0';
      if (n > 0 && printed[n - 1] == '.') printed[--n] = '\0';
    }
    text = printed;
  } else if (const char *value = TextArgument(slot)) {
    text = value;
  } else {
    return PostBadArgument(row, 1);
  }
  const int size = static_cast<int>(text.size()) * 4 / 3 + 2;
  std::string localized(static_cast<std::size_t>(size) + 1, '\0');
  strcpyn(localized.data(), text.c_str(), static_cast<std::size_t>(size));
  LocalizeNumberText(localized.data(), size);
  localized.resize(std::strlen(localized.c_str()));
  return SetTextResult(slot, localized);
}

int EvalDeformatNumber(Value **top, const BuiltinFunctionRow *row) {
  Value *slot = BuiltinArgument(*top, row, 1);
  const char *text = TextArgument(slot);
  if (!text) return PostBadArgument(row, 1);
  std::string program = text;
  DelocalizeNumberText(program.data());
  program.resize(std::strlen(program.c_str()));
  return SetTextResult(slot, program);
}

int EvalFormatDate(Value **top, const BuiltinFunctionRow *row) {
  Value *slot = BuiltinArgument(*top, row, 1);
  DateRec date{};
  if (!ValueToDate(slot, &date)) return PostBadArgument(row, 1);
  char picture[kDateResult];
  if (!GetLocaleDateFormat(picture, sizeof picture, 0)) {
    PostError(4, kMsgNoShortDateFormat, nullptr, nullptr);
    return 0;
  }
  char out[kDateResult];
  FormatDateLocale(out, sizeof out, &date, picture);
  return SetTextResult(slot, out);
}

int EvalFormatTime(Value **top, const BuiltinFunctionRow *row) {
  Value *slot = BuiltinArgument(*top, row, 1);
  const Value *patternValue = BuiltinArgument(*top, row, 2);
  if (!IsStringTag(patternValue->tag) && !IsNumberTag(patternValue->tag) &&
      patternValue->tag != kTagDate && patternValue->tag != kTagTime &&
      patternValue->tag != kTagDateTime && patternValue->tag != kTagLogical) {
    return PostBadArgument(row, 2);
  }
  char pattern[kTimeResult];
  ValueToText(patternValue, pattern, sizeof pattern, -1);
  TimeRec time{};
  if (!ValueToTime(slot, &time)) return PostBadArgument(row, 1);
  char out[kTimeResult];
  if (!FormatTimeMillis(out, sizeof out, &time, pattern)) return PostBadArgument(row, 1);
  return SetTextResult(slot, out);
}

void InstallFormatFunctions() {
  RegisterBuiltinHandler(43, EvalFormat);
  RegisterBuiltinHandler(45, EvalStr);
  RegisterBuiltinHandler(140, EvalDeformatNumber);
  RegisterBuiltinHandler(147, EvalFormatNumber);
  RegisterBuiltinHandler(163, EvalFormatDate);
  RegisterBuiltinHandler(221, EvalFormatTime);
}

}  // namespace cv
