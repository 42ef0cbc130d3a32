// The format words, extensions and shared clauses of the Import and Export statements.
#include "statements/interchange/file_formats.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "language/clauses/clause_parsers.h"
#include "foundation/error_stack.h"
#include "language/expressions/expression.h"
#include "language/interpreter/interpreter.h"
#include "language/lexer/keywords.h"
#include "foundation/mbstring.h"
#include "foundation/memory_handle.h"
#include "foundation/res_string.h"
#include "language/lexer/token.h"
#include "foundation/vfile.h"
#include "foundation/message_ids.h"

namespace cv {

namespace {

struct FormatRow {
  unsigned word;  // the resource text of the word
  int kind;
};
// The first row of a kind gives its word; CSV has two words of the same text.
const FormatRow kFormats[] = {
    {6147, kFormatInterchange}, {6141, kFormatDxf}, {6142, kFormatLxi},  {6143, kFormatRvx},
    {6144, kFormatImg},         {6146, kFormatDbase}, {6148, kFormatPic}, {6614, kFormatGml},
    {6617, kFormatXml},         {6600, kFormatText},  {6528, kFormatCsv}, {6616, kFormatCsv},
};

// A text expression at the current token. In compile mode it is only evaluated when it is
// made of constants alone (it then reads nothing and changes nothing): *known says so.
int ParseTextExpression(std::string *out, bool *known) {
  *known = true;
  if (!IsCompileMode()) {
    char *text = nullptr;
    if (!ParseTextHandle(&text)) return 0;
    *out = text ? text : "";
    ffree2(&text);
    return 1;
  }
  MemHandle code = nullptr;
  std::uint16_t cls = 0;
  if (!ParseExpressionCode(&code, &cls) || !code) {
    if (code) ffree2(&code);
    return 0;
  }
  Value v{};
  *known = cls == kClassConstant && EvaluateExpression(static_cast<const ExpressionCode *>(code), &v) &&
           IsStringTag(v.tag);
  const char *text = *known ? GetValueString(&v) : nullptr;
  *out = text ? text : "";
  FreeValue(&v);
  ffree2(&code);
  return 1;
}

}  // namespace

int FormatOfWord(const char *word) {
  if (!word) return kFormatNone;
  for (const FormatRow &r : kFormats)
    if (StringsEqualNoCase(word, LoadResString(r.word))) return r.kind;
  return kFormatNone;
}

const char *FormatWord(int kind) {
  for (const FormatRow &r : kFormats)
    if (r.kind == kind) return LoadResString(r.word);
  return LoadResString(6147);
}

int FormatOfPath(const char *path) {
  const char *slash = std::strrchr(path, '/');
  const char *dot = std::strrchr(slash ? slash : path, '.');
  if (!dot) return kFormatInterchange;
  if (StringsEqualNoCase(dot + 1, "txt")) return kFormatText;
  const int kind = FormatOfWord(dot + 1);
  return kind ? kind : kFormatInterchange;
}

bool PathHasExtension(const char *path) {
  const char *slash = std::strrchr(path, '/');
  return std::strchr(slash ? slash : path, '.') != nullptr;
}

int ParseFileNameClause(char *out, std::size_t size) {
  std::string text;
  bool known = true;
  if (!ParseTextExpression(&text, &known)) return 0;
  // A name too long to be held is refused, never cut into another file's name.
  const std::size_t length = text.size();
  if (length >= size || length > static_cast<std::size_t>(kMaxPathLength)) {
    char bound[16];
    std::snprintf(bound, sizeof bound, "%d",
                  static_cast<int>(std::min<std::size_t>(size - 1, kMaxPathLength)) + 1);
    PostError(4, kMsgFileNameTooLong, bound, nullptr);
    return 0;
  }
  strcpyn(out, text.c_str(), size);
  if (!*out && known) {
    PostError(4, kMsgEmptyFileName, nullptr, nullptr);
    return 0;
  }
  return 1;
}

int ParseFormatWord(int *kind) {
  const Token *t = CurrentToken();
  if (!t || !(IsKeyword(kKwAnyString) || IsKeyword(kKwAnyName))) {
    PostError(4, kMsgTableTypeRequired, nullptr, nullptr);
    return 0;
  }
  std::string word = TokenBuffer();
  if (t->tag == kTokenString) {
    bool known = true;
    if (!ParseTextExpression(&word, &known)) return 0;
    if (!known) {
      *kind = kFormatNone;
      return 1;
    }
  } else {
    NextToken();
  }
  *kind = FormatOfWord(word.c_str());
  if (!*kind) {
    PostError(4, kMsgUnknownTableType, word.c_str(), nullptr);
    return 0;
  }
  return 1;
}

}  // namespace cv
