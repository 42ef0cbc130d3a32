// The Type clause of table definitions and Register Table: the source kind and its
// open options.
#include <cstdio>
#include <cstring>

#include "foundation/charset.h"
#include "language/clauses/clause_parsers.h"
#include "foundation/error_stack.h"
#include "language/interpreter/interpreter.h"
#include "foundation/message_ids.h"
#include "language/clauses/clause_internal.h"
#include "foundation/mbstring.h"
#include "foundation/res_string.h"

namespace cv {

namespace {

// Turns a table's type word and the options after it into a TableTypeRecord. The word is looked up
// in a fixed list that yields a source kind and a flag, and the record is filled with default
// options before the option clauses are written over them. The function held here can adjust those
// defaults, so SetSourceOptionDefaults has to run before the parse it is meant to affect; null
// leaves the built-in ones. The kind decides which options may follow.
SourceOptionDefaults g_defaults = nullptr;

// What a word says beyond its kind. kAltFormat sets an option in the record, kFirstFlag and
// kSecondFlag are reported through out parameters, and kNoDefaults skips the default options.
enum TypeFlag : int { kNoFlag, kAltFormat, kFirstFlag, kSecondFlag, kNoDefaults };

// The word itself comes from a string resource. Several words may share a kind and differ only in
// the flag, as the four words of kind 5 do.
struct TypeWord {
  unsigned textId;
  std::uint8_t kind;
  TypeFlag flag;
};

// In the order in which the words are tried.
const TypeWord kTypeWords[] = {
    {6600, 3, kNoFlag},    {6601, 2, kNoFlag},    {6602, 4, kNoFlag},
    {6603, 1, kNoFlag},    {6604, 5, kNoFlag},    {6609, 10, kNoFlag},
    {6613, 1, kAltFormat}, {6607, 8, kNoFlag},    {6606, 5, kFirstFlag},
    {6615, 5, kSecondFlag}, {6608, 5, kNoDefaults}, {6618, 13, kNoFlag},
};

void DefaultOptions(int kind, TableOpenOptions *options) {
  *options = TableOpenOptions{};
  options->charset = static_cast<std::int16_t>(SystemCharset());
  options->delimiter = '\t';
  // Called last, so it can replace the charset and the tab set above.
  if (g_defaults) g_defaults(kind, options);
}

// Steps past the token only after copying its text; on failure the token stays current.
int ReadStringInto(char *out, int size) {
  const char *text = CurrentStringToken();
  if (!text) {
    ReportSyntaxError(kKwAnyString);
    return 0;
  }
  strcpyn(out, text, static_cast<std::size_t>(size));
  NextToken();
  return 1;
}

// Delimiter n | Delimiter "c" (an empty text is the tab).
int ReadDelimiter(TableOpenOptions *options) {
  NextToken();
  if (IsKeyword(kKwAnyNumber)) {
    double d = 0;
    if (!ReadNumberToken(&d)) return 0;
    // The number is a character code: Delimiter 44 gives a comma.
    options->delimiter = static_cast<char>(static_cast<int>(d));
    return 1;
  }
  const char *text = CurrentStringToken();
  if (!text) {
    ReportSyntaxError(kKwAnyString);
    return 0;
  }
  // Only the first byte counts, so Delimiter ";x" gives a semicolon.
  options->delimiter = *text ? text[0] : '\t';
  NextToken();
  return 1;
}

}  // namespace

void SetSourceOptionDefaults(SourceOptionDefaults defaults) { g_defaults = defaults; }

int ParseCharsetWordClause(std::int16_t *charset) {
  NextToken();  // past Charset
  char name[64];
  const char *text = CurrentStringToken();
  if (!text) {
    ReportSyntaxError(kKwAnyString);
    return 0;
  }
  // The copy keeps the name available after NextToken, for the lookup and for the message.
  strcpyn(name, text, sizeof name);
  NextToken();
  int id = CharsetFromName(name);
  if (id < 0) {
    PostError(4, kMsgUnknownCharset, name, nullptr);
    return 0;
  }
  *charset = static_cast<std::int16_t>(id);
  return 1;
}

// Both flags are cleared before anything can fail, and either pointer may be null. The record is
// written only when the word is accepted; the word marked kFirstFlag is accepted in mode 0 alone.
int TableTypeRecordOfWord(const char *word, int mode, TableTypeRecord *record, int *firstFlag,
                          int *secondFlag) {
  if (firstFlag) *firstFlag = 0;
  if (secondFlag) *secondFlag = 0;
  if (!word || !record) return 0;
  const TypeWord *found = nullptr;
  for (const TypeWord &w : kTypeWords) {
    const char *candidate = LoadResString(w.textId);
    // Compared on at most 9 characters: the whole word when it is shorter.
    int n = static_cast<int>(std::strlen(candidate));
    if (n > 9) n = 9;
    int m = static_cast<int>(std::strlen(word));
    if (m > 9) m = 9;
    // Both lengths are cut to 9 and must then agree. "ABCDEFGHIJK" matches "ABCDEFGHIXY" on its
    // first 9 characters, but "ABCD" does not match it, since 4 is not 9. The first match wins, so
    // the order of the list matters, and n > 0 keeps an empty resource from matching an empty
    // word.
    if (n == m && n > 0 && StringsEqualNoCaseN(word, candidate, n)) {
      found = &w;
      break;
    }
  }
  if (!found || (found->flag == kFirstFlag && mode != 0)) return 0;
  *record = TableTypeRecord{};
  record->kind = found->kind;
  record->noDefaults = found->flag == kNoDefaults ? 1 : 0;
  if (!record->noDefaults) DefaultOptions(found->kind, &record->options);
  // Set after DefaultOptions, which resets the whole options structure and would clear it.
  if (found->flag == kAltFormat) record->options.alternateFormat = 1;
  if (found->flag == kFirstFlag && firstFlag) *firstFlag = 1;
  if (found->flag == kSecondFlag && secondFlag) *secondFlag = 1;
  return 1;
}

int ParseTableTypeClause(TableTypeRecord *record, int mode, int *firstFlag, int *secondFlag) {
  if (firstFlag) *firstFlag = 0;
  if (secondFlag) *secondFlag = 0;
  char word[64];
  const Token *t = CurrentToken();
  if (!t || !(IsKeyword(kKwAnyString) || IsKeyword(kKwAnyName))) {
    TokenText(t, word, sizeof word);
    PostError(4, kMsgUnknownTableType, word, nullptr);
    return 0;
  }
  const char *text = GetValueString(t);
  strcpyn(word, text ? text : "", sizeof word);
  if (!TableTypeRecordOfWord(word, mode, record, firstFlag, secondFlag)) {
    PostError(4, kMsgUnknownTableType, word, nullptr);
    return 0;
  }
  NextToken();

  TableOpenOptions &o = record->options;
  switch (record->kind) {
    case 1:
    case 5:
    case 13:
      // Charset may be repeated, and the last one counts; neutralCharset is worked out again each
      // time so that it agrees with it.
      while (IsKeyword(kKwCharset)) {
        if (!ParseCharsetWordClause(&o.charset)) return 0;
        o.neutralCharset = o.charset == kCharsetNeutral;
        o.charsetGiven = 1;
      }
      return 1;
    case 2:
    case 3:
    case 4:
      // The options come in any order and may repeat. All three kinds take Titles, kinds 2 and 4
      // take Range, kind 3 takes Delimiter and Charset, and kind 4 takes Interactive.
      for (;;) {
        if (IsKeyword(kKwTitles)) {
          NextToken();
          o.titles = 1;
        } else if (record->kind != 3 && IsKeyword(kKwRange)) {
          NextToken();
          if (!ReadStringInto(o.range, sizeof o.range)) return 0;
        } else if (record->kind == 3 && IsKeyword(kKwDelimiter)) {
          if (!ReadDelimiter(&o)) return 0;
        } else if (record->kind == 3 && IsKeyword(kKwCharset)) {
          if (!ParseCharsetWordClause(&o.charset)) return 0;
          o.neutralCharset = o.charset == kCharsetNeutral;
          o.charsetGiven = 1;
        } else if (record->kind == 4 && IsKeyword(kKwInteractive)) {
          NextToken();
          o.interactive = 1;
        } else {
          return 1;
        }
      }
    case 8:
      // In other modes the word Database is not consumed here, so the demand for Table below fails
      // on it.
      if ((mode == 2 || mode == 3) && IsKeyword(kKwDatabase)) {
        NextToken();
        if (!ReadStringInto(o.database, sizeof o.database)) return 0;
        if (IsKeyword(kKwVersion)) {
          NextToken();
          double v = 0;
          if (!ReadNumberToken(&v)) return 0;
          // The number written is not the number stored: Version 3 is kept as 4 and Version 4 as
          // 5. Any other value, such as 3.5, is refused.
          if (v == 3) {
            o.fileVersion = 4;
          } else if (v == 4) {
            o.fileVersion = 5;
          } else {
            char text[32];
            std::snprintf(text, sizeof text, "%lg", v);
            PostError(4, kMsgBadDatabaseVersion, text, nullptr);
            return 0;
          }
        }
      }
      // Table and its name are required for this kind, unlike the options before and after them.
      if (!ExpectKeyword(kKwTable)) return 0;
      if (!ReadStringInto(o.tableName, sizeof o.tableName)) return 0;
      for (;;) {
        if (IsKeyword(kKwCharset)) {
          if (!ParseCharsetWordClause(&o.charset)) return 0;
          o.neutralCharset = o.charset == kCharsetNeutral;
          o.charsetGiven = 1;
        } else if (IsKeyword(kKwPassword)) {
          NextToken();
          if (!ReadStringInto(o.password, sizeof o.password)) return 0;
        } else {
          return 1;
        }
      }
    default:
      // Remote tables (kind 10) read the rest of their clause with the server
      // statements' parser.
      return 1;
  }
}

}  // namespace cv
