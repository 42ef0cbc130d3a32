// The string built-in functions: case, trimming, character codes, substrings, searching,
// repetition, length, comparison, Like, the conversions of texts to numbers, dates and
// times, the canonical file name and the translation of an expression into SQL.
// Characters are counted and cut by character in double-byte system sets.
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <string>

#include "language/builtins/builtin_table.h"
#include "foundation/error_stack.h"
#include "language/expressions/expression_text.h"
#include "language/interpreter/interpreter.h"
#include "foundation/mbstring.h"
#include "foundation/numbers.h"
#include "foundation/paths.h"
#include "foundation/vfile.h"
#include "language/builtins/text_function_support.h"
#include "language/lexer/token.h"
#include "foundation/value.h"
#include "foundation/message_ids.h"

namespace cv {

namespace {

// Computes the string built-ins on the interpreter's value stack. A handler fetches its arguments,
// builds the result in a local string or Value, and only then stores it over argument 1, because
// the argument texts may live in the slots being overwritten. Several functions can share one
// handler, which tells them apart by built-in id, and InstallStringFunctions ties handlers to
// table rows by number. Character positions go through CharOffset and NextChar, so double-byte
// characters stay whole except where a function works on bytes. The syntax version and the
// double-byte mode change what some functions accept or return.
constexpr int kModernSyntax = 300;   // Asc and Chr$ count in double-byte codes from here
constexpr int kMaxTrueFileName = 259;
constexpr int kMaxSqlText = 2048;
// 16383 pairs make 32766 bytes, which keeps a double-byte result within the 32767 bytes that the
// largest Short count gives for single bytes.
constexpr int kMaxRepeatedPairs = 16383;

// The vertical tab, code 11, is not a blank here, unlike in the C library's isspace.
bool IsBlank(char c) { return c == 9 || c == 10 || c == 12 || c == 13 || c == 32; }

// Byte offset of character n (0-based) of text, or the length when it has fewer.
int CharOffset(const char *text, int n) {
  // The walk stops at the terminator, so a large n cannot run past the text, and an n of 0 or less
  // gives 0.
  const char *p = text;
  for (int i = 0; i < n && *p; ++i) p = NextChar(p);
  return static_cast<int>(p - text);
}

// Lowers the whole text first, then raises the first character of each word. Only blanks separate
// words, so "NEW-YORK o'hare" becomes "New-york O'hare".
std::string ProperCase(const char *text) {
  std::string out = text;
  StringToLower(out.data());
  bool wordStart = true;
  for (char *p = out.data(); *p; p = NextChar(p)) {
    if (IsBlank(*p)) {
      wordStart = true;
      continue;
    }
    // A double-byte character is left as it is, since changing its lead byte alone would make
    // another character. It still ends the word start, so the letter after it stays lower case.
    if (wordStart && !IsLeadByte(p)) *p = static_cast<char>(CharToUpper(static_cast<unsigned char>(*p)));
    wordStart = false;
  }
  return out;
}

std::string TrimBlanks(const char *text, bool left) {
  if (left) {
    while (IsBlank(*text)) ++text;
    // Plain byte steps are enough on this side: the scan starts on a character boundary and passes
    // over single-byte blanks only.
    return text;
  }
  // The end is the byte after the last character that is not a blank.
  const char *end = text;
  // The scan runs forward from the start because, seen from the end, a byte cannot be told to be a
  // whole character or the second half of one. For "ab  " end stops at 2; for a text of blanks it
  // never moves and the result is empty.
  for (const char *p = text; *p; p = NextChar(p)) {
    if (!IsBlank(*p) || IsLeadByte(p)) end = NextChar(p);
  }
  return std::string(text, static_cast<std::size_t>(end - text));
}

// The number a text begins with, as Val reads it; 0 when a number is written there that no
// Float holds (its digits are kept in *tooLarge), where Val fails rather than give 0 for it.
double ValOfText(const char *text, std::string *tooLarge) {
  while (*text == ' ') ++text;
  // Gives the digit's value, or -1 for any other character, the terminator included, which is what
  // ends the loops below.
  auto hexDigit = [](char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  // The hexadecimal form reads as the language's &H literals do: up to eight digits an
  // unsigned 32-bit number, more digits an unsigned 64-bit one. A number no 64-bit value
  // holds is too large, as an overflowing decimal is.
  if (text[0] == '&' && (text[1] == 'H' || text[1] == 'h') && hexDigit(text[2]) >= 0) {
    std::uint64_t n = 0;
    const char *p = text + 2;
    for (; hexDigit(*p) >= 0; ++p) {
      // Tested before the multiplication: if n exceeds the maximum shifted right by four bits,
      // another digit would push bits out of the 64. Sixteen F digits still fit and a seventeenth
      // does not, while leading zeros never count against the limit.
      if (n > (UINT64_MAX >> 4)) {
        while (hexDigit(*p) >= 0) ++p;
        // The rest of the digits were skipped first so that the error can quote the whole literal,
        // from the ampersand to its last digit.
        tooLarge->assign(text, static_cast<std::size_t>(p - text));
        return 0;
      }
      n = n * 16u + static_cast<std::uint64_t>(hexDigit(*p));
    }
    // &H1F gives 1 * 16 + 15 = 31, and &HFFFFFFFF gives 4294967295, not -1. Values above 2^53 may
    // be rounded, as a double cannot hold all of them exactly.
    return static_cast<double>(n);
  }
  double d = 0;
  if (ParseDouble(text, &d)) return d;
  // Nothing readable gives 0; so does a number too small for a Float (it is 0 to the
  // Float's precision). One too large is no number Val can give.
  errno = 0;
  char *end = nullptr;
  // Reached only when ParseDouble refused the text; strtod serves to find out why, and its value
  // is not returned. errno is cleared beforehand because strtod does not reset it on success.
  const double v = std::strtod(text, &end);
  // ERANGE is reported for underflow too, so the size of v decides: 1e999 comes back as HUGE_VAL
  // and is recorded as too large, while 1e-999 falls through to 0.
  if (errno == ERANGE && std::fabs(v) == HUGE_VAL) tooLarge->assign(text, static_cast<std::size_t>(end - text));
  return 0;
}

}  // namespace

int EvalStringFunction1(Value **top, const BuiltinFunctionRow *row) {
  Value *slot = BuiltinArgument(*top, row, 1);
  const char *text = TextArgument(slot);
  // Arguments that are not texts are refused here, so the date and time conversions below see
  // texts only.
  if (!text) return PostBadArgument(row, 1);
  Value result{};
  switch (BuiltinId(row)) {
    case 769: {  // UCase$
      std::string s = text;
      StringToUpper(s.data());
      return SetTextResult(slot, s);
    }
    case 770: {  // LCase$
      std::string s = text;
      StringToLower(s.data());
      return SetTextResult(slot, s);
    }
    case 771:
      return SetTextResult(slot, ProperCase(text));
    case 776:
      return SetTextResult(slot, TrimBlanks(text, true));
    case 777:
      return SetTextResult(slot, TrimBlanks(text, false));
    case 782: {  // Asc
      const auto *u = reinterpret_cast<const unsigned char *>(text);
      // Modern syntax returns an Integer because a double-byte code can exceed a SmallInt: the
      // bytes 130 and 160 give 130 * 256 + 160 = 33440. Older syntax returns the first byte alone.
      // Either way an empty text gives 0.
      if (SyntaxVersion() >= kModernSyntax) {
        result.tag = kTagInteger;
        if (!u[0]) result.u.integer = 0;
        else if (IsLeadByte(text) && u[1]) result.u.integer = u[0] * 256 + u[1];
        else result.u.integer = u[0];
      } else {
        result.tag = kTagSmallInt;
        result.u.smallInt = static_cast<std::int16_t>(u[0]);
      }
      SetPlainResult(slot, result);
      return 1;
    }
    case 783: {  // Val
      std::string tooLarge;
      result.tag = kTagFloat;
      result.u.number = ValOfText(text, &tooLarge);
      // A filled tooLarge is the only sign of failure, since the 0 returned with it is also a
      // valid result.
      if (!tooLarge.empty()) {
        PostError(4, kMsgNumberLiteralTooLarge, tooLarge.c_str(), nullptr);
        return 0;
      }
      SetPlainResult(slot, result);
      return 1;
    }
    case 785: {
      DateRec date{};
      // The conversion reads the slot itself, so the date goes into a local and the slot is
      // replaced only after success. The two time cases below follow the same order.
      if (!ValueToDate(slot, &date)) return PostBadArgument(row, 1);
      result.tag = kTagDate;
      result.u.date = date;
      SetPlainResult(slot, result);
      return 1;
    }
    case 3147: {
      TimeRec time{};
      if (!ValueToTime(slot, &time)) return PostBadArgument(row, 1);
      result.tag = kTagTime;
      result.u.time = time;
      SetPlainResult(slot, result);
      return 1;
    }
    case 3148: {
      DateTimeRec dateTime{};
      if (!ValueToDateTime(slot, &dateTime)) return PostBadArgument(row, 1);
      result.tag = kTagDateTime;
      result.u.dateTime = dateTime;
      SetPlainResult(slot, result);
      return 1;
    }
    case 1292: {  // TrueFileName$
      char path[kMaxPath];
      // A longer name is cut to 259 bytes before the file record is made from it.
      strcpyn(path, text, kMaxTrueFileName + 1);
      FileRecord record{};
      if (!MakeFileRecord(path, &record, 0)) return PostBadArgument(row, 1);
      // FileRecordPath is given no buffer size, so full must be large enough for any path it
      // writes; it has 256 bytes more than kMaxPath.
      char full[kMaxPath + 256];
      FileRecordPath(&record, full);
      return SetTextResult(slot, full);
    }
    default:
      return PostBadArgument(row, 1);
  }
}

int EvalLeftRight(Value **top, const BuiltinFunctionRow *row) {
  Value *slot = BuiltinArgument(*top, row, 1);
  const char *text = TextArgument(slot);
  if (!text) return PostBadArgument(row, 1);
  std::int16_t n = 0;
  if (!ValueToShort(BuiltinArgument(*top, row, 2), &n)) return PostBadArgument(row, 2);
  const int chars = CountChars(text);
  // A negative count becomes 0 and gives an empty text; a count beyond the length gives the whole
  // text.
  int count = n < 0 ? 0 : n > chars ? chars : n;
  std::string out;
  // Id 773 takes characters from the start; any other id routed here takes them from the end. With
  // "harbor" and 2, the second branch starts at character 6 - 2 = 4 and gives "or".
  if (BuiltinId(row) == 773) {
    out.assign(text, static_cast<std::size_t>(CharOffset(text, count)));
  } else {
    out = text + CharOffset(text, chars - count);
  }
  return SetTextResult(slot, out);
}

namespace {

// Mid$ counts characters, MidByte$ bytes.
int MidOf(Value **top, const BuiltinFunctionRow *row, bool bytes) {
  Value *slot = BuiltinArgument(*top, row, 1);
  const char *text = TextArgument(slot);
  if (!text) return PostBadArgument(row, 1);
  std::int16_t start = 0, length = 0;
  if (!ValueToShort(BuiltinArgument(*top, row, 2), &start)) return PostBadArgument(row, 2);
  if (!ValueToShort(BuiltinArgument(*top, row, 3), &length)) return PostBadArgument(row, 3);
  const int total = bytes ? static_cast<int>(std::strlen(text)) : CountChars(text);
  std::string out;
  // A start outside the text, or a length of 0 or less, gives an empty text and not an error.
  if (start >= 1 && start <= total && length > 0) {
    // Cuts the length to what is left from start on: for "harbor", start 3 and length 10, that is
    // 6 - 3 + 1 = 4, so the result is "rbor".
    int count = length > total - start + 1 ? total - start + 1 : length;
    if (bytes) {
      // Counting bytes can cut a double-byte character in two; the character branch below cannot.
      out.assign(text + start - 1, static_cast<std::size_t>(count));
    } else {
      const int from = CharOffset(text, start - 1);
      // The second offset is measured from the first, so only the characters taken are walked
      // again.
      const int to = from + CharOffset(text + from, count);
      out.assign(text + from, static_cast<std::size_t>(to - from));
    }
  }
  return SetTextResult(slot, out);
}

}  // namespace

int EvalMid(Value **top, const BuiltinFunctionRow *row) { return MidOf(top, row, false); }
int EvalMidByte(Value **top, const BuiltinFunctionRow *row) { return MidOf(top, row, true); }

int EvalChrSpace(Value **top, const BuiltinFunctionRow *row) {
  Value *slot = BuiltinArgument(*top, row, 1);
  if (BuiltinId(row) == 778) {  // Space$
    std::int16_t n = 0;
    if (!ValueToShort(slot, &n)) return PostBadArgument(row, 1);
    // A negative count gives an empty text, where a negative Chr$ code further down is an error.
    return SetTextResult(slot, std::string(n < 0 ? 0 : static_cast<std::size_t>(n), ' '));
  }
  std::int32_t code = 0;
  if (!ValueToLong(slot, &code)) return PostBadArgument(row, 1);
  // Two-byte codes need both the modern syntax and a double-byte system set; otherwise the limit
  // is 255.
  const bool wide = SyntaxVersion() >= kModernSyntax && IsDoubleByteMode();
  if (code < 0 || code > (wide ? 65535 : 255)) return PostArgumentOutOfRange(row, 1);
  std::string out;
  // The high byte goes first, which reverses Asc: 33440 gives the bytes 130 and 160.
  if (code > 255) out += static_cast<char>(code / 256);
  out += static_cast<char>(code % 256);
  // The same cut applies to any code whose low byte is 0: 33024 is 129 * 256, so only the byte 129
  // remains.
  out.resize(std::strlen(out.c_str()));  // Chr$(0) is the empty text
  return SetTextResult(slot, out);
}

int EvalInStr(Value **top, const BuiltinFunctionRow *row) {
  Value *slot = BuiltinArgument(*top, row, 1);
  std::int32_t start = 0;
  if (!ValueToLong(slot, &start)) return PostBadArgument(row, 1);
  if (start < 1) return PostArgumentOutOfRange(row, 1);
  const char *text = TextArgument(BuiltinArgument(*top, row, 2));
  if (!text) return PostBadArgument(row, 2);
  const char *search = TextArgument(BuiltinArgument(*top, row, 3));
  if (!search) return PostBadArgument(row, 3);
  Value result{};
  result.tag = kTagInteger;
  result.u.integer = 0;
  const std::size_t searchLength = std::strlen(search);
  // An empty search text is never looked for, so the result stays 0.
  if (searchLength > 0) {
    if (IsDoubleByteMode()) {
      // A start one past the last character is allowed and points at the terminator, where the
      // loop ends at once. Any larger start would be clamped there by CharOffset, and the result
      // is 0 as well.
      if (start <= CountChars(text) + 1) {
        const char *p = text + CharOffset(text, start - 1);
        // Stepping by whole characters keeps a match from beginning on the second byte of a
        // double-byte character, which strstr could not prevent.
        for (std::int32_t position = start; *p; p = NextChar(p), ++position) {
          if (std::strncmp(p, search, searchLength) == 0) {
            result.u.integer = position;
            break;
          }
        }
      }
    } else if (static_cast<std::size_t>(start) <= std::strlen(text) + 1) {
      const char *found = std::strstr(text + start - 1, search);
      // The position counts from the start of the text, not from start: searching "harbor" for "r"
      // from 4 finds offset 5 and gives 6.
      if (found) result.u.integer = static_cast<std::int32_t>(found - text) + 1;
    }
  }
  SetPlainResult(slot, result);
  return 1;
}

int EvalStringRepeat(Value **top, const BuiltinFunctionRow *row) {
  Value *slot = BuiltinArgument(*top, row, 1);
  std::int16_t count = 0;
  if (!ValueToShort(slot, &count)) return PostBadArgument(row, 1);
  if (count < 0) return PostArgumentOutOfRange(row, 1);
  const Value *what = BuiltinArgument(*top, row, 2);
  // The zero bytes carry meaning below: a non-zero second byte marks a double-byte character, and
  // a zero first byte means there is nothing to repeat.
  char character[3] = {0, 0, 0};
  if (const char *text = TextArgument(what)) {
    character[0] = text[0];
    if (IsLeadByte(text) && text[1]) character[1] = text[1];
  } else {
    // A number names the character by its code, as Chr$ does.
    std::int32_t code = 0;
    if (!ValueToLong(what, &code)) return PostBadArgument(row, 2);
    // The wider range depends on the double-byte mode alone; unlike EvalChrSpace, the syntax
    // version is not consulted.
    if (code < 0 || code > (IsDoubleByteMode() ? 65535 : 255)) return PostArgumentOutOfRange(row, 2);
    if (code > 255) {
      character[0] = static_cast<char>(code / 256);
      character[1] = static_cast<char>(code % 256);
    } else {
      character[0] = static_cast<char>(code);
    }
  }
  std::string out;
  if (character[1]) {
    const int pairs = count > kMaxRepeatedPairs ? kMaxRepeatedPairs : count;
    for (int i = 0; i < pairs; ++i) out.append(character, 2);
  } else if (character[0]) {
    out.assign(static_cast<std::size_t>(count), character[0]);
  }
  return SetTextResult(slot, out);
}

int EvalLen(Value **top, const BuiltinFunctionRow *row) {
  Value *slot = BuiltinArgument(*top, row, 1);
  Value result{};
  result.tag = kTagSmallInt;
  // Texts are measured in characters; any other value gives the size of its data, so a number is
  // not turned into text first.
  if (const char *text = TextArgument(slot)) {
    result.u.smallInt = static_cast<std::int16_t>(CountChars(text));
  } else {
    result.u.smallInt = static_cast<std::int16_t>(ValueDataSize(slot));
  }
  SetPlainResult(slot, result);
  return 1;
}

namespace {

int CompareTexts(Value **top, const BuiltinFunctionRow *row, bool locale) {
  Value *slot = BuiltinArgument(*top, row, 1);
  const char *a = TextArgument(slot);
  if (!a) return PostBadArgument(row, 1);
  const char *b = TextArgument(BuiltinArgument(*top, row, 2));
  if (!b) return PostBadArgument(row, 2);
  // strcmp orders by unsigned byte value, so case matters and "Z" (90) comes before "a" (97).
  // CompareStrings is used for the Intl variant.
  const int order = locale ? CompareStrings(a, b) : std::strcmp(a, b);
  Value result{};
  result.tag = kTagSmallInt;
  // The comparison promises only a sign, so it is reduced to exactly -1, 0 or 1 before it becomes
  // a SmallInt.
  result.u.smallInt = static_cast<std::int16_t>(order < 0 ? -1 : order > 0 ? 1 : 0);
  SetPlainResult(slot, result);
  return 1;
}

}  // namespace

int EvalStringCompare(Value **top, const BuiltinFunctionRow *row) {
  return CompareTexts(top, row, false);
}
int EvalStringCompareIntl(Value **top, const BuiltinFunctionRow *row) {
  return CompareTexts(top, row, true);
}

int EvalLike(Value **top, const BuiltinFunctionRow *row) {
  Value *slot = BuiltinArgument(*top, row, 1);
  const char *texts[3];
  for (int k = 1; k <= 3; ++k) {
    texts[k - 1] = TextArgument(BuiltinArgument(*top, row, k));
    if (!texts[k - 1]) return PostBadArgument(row, k);
  }
  int matched = 0;
  // Failure to evaluate is kept apart from a mismatch: it ends the call with 0 and leaves the slot
  // alone, while a mismatch succeeds with a false Logical.
  if (!EvaluateLikeText(texts[0], texts[1], texts[2], &matched)) return 0;
  Value result{};
  result.tag = kTagLogical;
  result.u.logical = matched ? 1 : 0;
  SetPlainResult(slot, result);
  return 1;
}

int EvalLXToCVSQL(Value **top, const BuiltinFunctionRow *row) {
  Value *slot = BuiltinArgument(*top, row, 1);
  const char *expression = TextArgument(slot);
  if (!expression) return PostBadArgument(row, 1);
  const char *table = TextArgument(BuiltinArgument(*top, row, 2));
  if (!table) return PostBadArgument(row, 2);
  // Both texts may live in the slots; keep copies while the expression is compiled.
  const std::string expressionText = expression, tableText = table;
  char sql[kMaxSqlText];
  // On failure argument 1 is left as it was. The SQL text has to fit the 2048 bytes of sql,
  // terminator included.
  if (!ExpressionTextToSql(expressionText.c_str(), tableText.c_str(), sql, sizeof sql)) return 0;
  return SetTextResult(slot, sql);
}

void InstallStringFunctions() {
  {
    // These are row numbers of the built-in table, not the ids tested in the handlers, and must be
    // kept in step with the table. A wrong row may go unnoticed: EvalLeftRight and EvalChrSpace
    // treat every id they do not test for as their second function, while EvalStringFunction1
    // rejects an unknown id as a bad argument.
    static const struct {
      int row;
      BuiltinHandler handler;
    } rows[] = {
        {34, EvalStringFunction1},  {35, EvalStringFunction1},   {36, EvalStringFunction1},
        {37, EvalStringFunction1},  {38, EvalStringFunction1},   {46, EvalStringFunction1},
        {47, EvalStringFunction1},  {96, EvalStringFunction1},   {103, EvalStringFunction1},
        {226, EvalStringFunction1}, {227, EvalStringFunction1},  {39, EvalChrSpace},
        {48, EvalChrSpace},         {40, EvalLeftRight},         {42, EvalLeftRight},
        {41, EvalMid},              {114, EvalMidByte},          {44, EvalInStr},
        {67, EvalStringRepeat},     {97, EvalLen},               {101, EvalStringCompare},
        {104, EvalStringCompareIntl}, {130, EvalLike},           {199, EvalLXToCVSQL},
    };
    for (const auto &entry : rows) RegisterBuiltinHandler(entry.row, entry.handler);
  }
}

}  // namespace cv
