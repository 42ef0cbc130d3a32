// The format words, extensions and shared clauses of the Import and Export statements.
#include "file_formats.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "clause_parsers.h"
#include "error_stack.h"
#include "interpreter.h"
#include "keywords.h"
#include "mbstring.h"
#include "memory_handle.h"
#include "res_string.h"
#include "token.h"
#include "vfile.h"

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
  char *text = nullptr;
  if (!ParseTextHandle(&text)) return 0;
  // A name too long to be held is refused, never cut into another file's name.
  const std::size_t length = std::strlen(text);
  if (length >= size || length > static_cast<std::size_t>(kMaxPathLength)) {
    ffree2(&text);
    char bound[16];
    std::snprintf(bound, sizeof bound, "%d",
                  static_cast<int>(std::min<std::size_t>(size - 1, kMaxPathLength)) + 1);
    PostError(4, kMsgFileNameTooLong, bound, nullptr);
    return 0;
  }
  strcpyn(out, text, size);
  ffree2(&text);
  if (!*out) {
    PostError(4, kMsgFileNameEmpty, nullptr, nullptr);
    return 0;
  }
  return 1;
}

int ParseFormatWord(int *kind) {
  const Token *t = CurrentToken();
  if (!t || !(IsKeyword(kKwAnyString) || IsKeyword(kKwAnyName))) {
    PostError(4, kMsgFormatExpected, nullptr, nullptr);
    return 0;
  }
  std::string word = TokenBuffer();
  if (t->tag == kTokenString) {
    char *format = nullptr;
    if (!ParseTextHandle(&format)) return 0;
    word = format;
    ffree2(&format);
  } else {
    NextToken();
  }
  *kind = FormatOfWord(word.c_str());
  if (!*kind) {
    PostError(4, kMsgFormatUnknown, word.c_str(), nullptr);
    return 0;
  }
  return 1;
}

}  // namespace cv
