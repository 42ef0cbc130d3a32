// The Register Table statement: Register Table file Type kind [options] [Into tab-file]
// writes the .TAB of a foreign file so that it can be opened as a table. dBASE and
// delimited-text files are registered; grid, raster, WMS, shapefile, worksheet and the
// other kinds parse and then say "not available yet".
#include <cstring>

#include "clause_parsers.h"
#include "error_stack.h"
#include "file_kinds.h"
#include "foreign_registration.h"
#include "interpreter.h"
#include "keywords.h"
#include "mbstring.h"
#include "memory_handle.h"
#include "open_tables.h"
#include "paths.h"
#include "statements/tables/table_statements_internal.h"
#include "table_source.h"
#include "token.h"
#include "vfile.h"

namespace cv {

namespace {

bool IsWord(const char *word) {
  const Token *t = CurrentToken();
  if (!t || t->tag != kTokenIdentifier) return false;
  return StringsEqualNoCase(TokenBuffer(), word) != 0;
}

// An open table whose .TAB or data file is the path.
bool IsOpenAsTable(const char *path) {
  for (int special = 0; special < 2; ++special) {
    for (TableRecord *t = FirstOpenTable(special); t; t = t->next) {
      for (int m = 0; m < t->memberCount; ++m) {
        TableStorage *s = t->members[m];
        if (!s) continue;
        char p[kMaxPath];
        if (s->tabFile && VFileGetPath(s->tabFile, p) >= 0 && StringsEqualNoCase(p, path)) return true;
        if (s->source.file && VFileGetPath(s->source.file, p) >= 0 && StringsEqualNoCase(p, path))
          return true;
      }
    }
  }
  return false;
}

}  // namespace

int RunRegisterStatement(int) {
  NextToken();  // past "register"
  if (!ExpectKeyword(kKwTable)) return 0;
  char *file = nullptr;
  if (!ParseTextHandle(&file)) return 0;
  char data[kMaxPath];
  strcpyn(data, file, sizeof data);
  ffree2(&file);
  if (!ExpectKeyword(kKwType)) return 0;
  if (IsWord("grid") || IsWord("raster") || IsWord("wms")) {
    PostError(4, kMsgSourceKindNotAvailable, "raster", nullptr);
    return 0;
  }
  TableTypeRecord type{};
  int wfs = 0, second = 0;
  if (!ParseTableTypeClause(&type, 0, &wfs, &second)) return 0;
  char tab[kMaxPath];
  if (IsKeyword(kKwInto)) {
    NextToken();
    char *into = nullptr;
    if (!ParseTextHandle(&into)) return 0;
    strcpyn(tab, into, sizeof tab);
    ffree2(&into);
    const char *slash = std::strrchr(tab, '/');
    const char *dot = std::strrchr(slash ? slash : tab, '.');
    if (!dot) SetKindExtension(tab, tab, kKindTable);
  } else {
    SetKindExtension(tab, data, kKindTable);
  }
  if (IsOpenAsTable(data) || IsOpenAsTable(tab)) {
    PostError(4, kMsgRegisteredFileOpen, nullptr, nullptr);
    return 0;
  }
  return WriteRegistrationTabFile(tab, data, type.kind, &type.options);
}

}  // namespace cv
