// The old definition form (table versions below 300): keyword lines such as
// "DESCRIPTION: ...", "FILE: ...", "FORMAT: DBF", "FIELDS: 3" followed by one line per
// field, "READONLY", and an optional metadata section.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "foundation/charset.h"
#include "foundation/error_stack.h"
#include "foundation/message_ids.h"
#include "language/statements/statements_internal.h"
#include "foundation/mbstring.h"
#include "foundation/memory_handle.h"
#include "tables/open_tables.h"
#include "foundation/res_string.h"
#include "tables/definition/table_definition.h"
#include "tables/sources/table_source.h"
#include "foundation/vfile.h"

namespace cv {

namespace {

constexpr int kOldLineSize = 256;
constexpr int kDefaultOldCharset = 34;
constexpr int kMaxOldFields = 250;

// Brackets and commas count as gaps between tokens, so "Decimal (14,2)" comes out as Decimal, 14
// and 2.
bool IsSeparator(char c) {
  return c == ' ' || c == '\t' || c == '(' || c == ')' || c == ',' || c == '\'';
}

// The next token of a line: a double-quoted text is one token with its quotes.
bool NextToken(const char **pos, char *out, int size) {
  const char *p = *pos;
  while (*p && IsSeparator(*p)) ++p;
  // At the end of the line the position and the caller's buffer both stay as they were, so a
  // caller must test the result before it looks at the token.
  if (!*p) return false;
  int n = 0;
  if (*p == '"') {
    out[n++] = *p++;
    // Separators inside the quotes belong to the token, which is how "," can be given as a
    // delimiter. A missing closing quote ends the token at the end of the line.
    while (*p && n < size - 2) {
      char c = *p++;
      out[n++] = c;
      if (c == '"') break;
    }
  } else {
    while (*p && !IsSeparator(*p) && n < size - 1) {
      // Copies one whole character at a time, so that a token cut to the buffer's size does not
      // end in half of a multibyte character.
      const char *next = NextChar(p);
      if (n + (next - p) >= size) break;
      while (p < next) out[n++] = *p++;
    }
    while (*p && !IsSeparator(*p)) ++p;  // the rest of an overlong token
  }
  out[n] = 0;
  *pos = p;
  return true;
}

// Works in place through a second buffer. The copy back is bounded by kOldLineSize and not by the
// caller's real size, so the text passed in must have room for that many bytes.
void Unquote(char *text) {
  TrimLeadingSpace(text);
  TrimTrailingSpace(text);
  char out[kOldLineSize + 4];
  UnquoteText(out, text, "\"", sizeof out);
  strcpyn(text, out, kOldLineSize);
}

bool Word(const char *token, unsigned id) { return StringsEqualNoCase(token, LoadResString(id)) != 0; }

// One whole line (at most 255 characters kept); false at the end of the file.
bool ReadLine(int file, char *out) {
  char buffer[1024];
  if (!VFileGetLine(buffer, sizeof buffer, file)) return false;
  std::size_t n = std::strlen(buffer);
  bool ended = n > 0 && buffer[n - 1] == '\n';
  // Reads on to the line feed and drops what it finds; otherwise the tail of a long line would
  // come back as the next line. A last line without a line feed is still returned.
  while (!ended) {
    char rest[512];
    if (!VFileGetLine(rest, sizeof rest, file)) break;
    std::size_t m = std::strlen(rest);
    ended = m > 0 && rest[m - 1] == '\n';
  }
  strcpyn(out, buffer, kOldLineSize);
  std::size_t k = std::strlen(out);
  while (k > 0 && (out[k - 1] == '\n' || out[k - 1] == '\r')) out[--k] = 0;
  TrimLeadingSpace(out);
  TrimTrailingSpace(out);
  return true;
}

// Writes the set only when the name is known. A missing name fails without an error of its own,
// and ParseTableDefinition then posts the general one; an unknown name is reported here.
int ReadCharsetToken(const char **pos, std::int16_t *charset) {
  char token[kOldLineSize];
  if (!NextToken(pos, token, sizeof token)) return 0;
  Unquote(token);
  int id = CharsetFromName(token);
  if (id < 0) {
    PostError(4, kMsgUnknownCharset, token, nullptr);
    return 0;
  }
  *charset = static_cast<std::int16_t>(id);
  return 1;
}

int ParseFormatLine(OpenContext *ctx, const char *rest) {
  TableSource &src = ctx->storage->source;
  const char *p = rest;
  char token[kOldLineSize];
  if (!NextToken(&p, token, sizeof token)) return 0;
  Unquote(token);
  if (Word(token, kResTypeDelimited)) {
    src.kind = kSourceKindDelimited;
    InitSourceOpenOptions(kSourceKindDelimited, &src.options);
    // Set after the options are initialised, so that this default holds until a Charset word on
    // the line replaces it.
    src.options.charset = kDefaultOldCharset;
    bool delimiter = false;
    while (NextToken(&p, token, sizeof token)) {
      if (Word(token, kResTypeDelimiter)) {
        if (!NextToken(&p, token, sizeof token)) return 0;
        int n = static_cast<int>(std::strlen(token));
        // Three forms are taken: a character between two equal marks, a bare character, or a
        // decimal code. The .TAB writer gives a tab as 09, which has two characters and so reaches
        // atoi and yields 9; a lone 9 would be the digit itself.
        if (n == 3 && token[0] == token[2]) src.options.delimiter = token[1];
        else if (n == 1) src.options.delimiter = token[0];
        else if (token[0] >= '0' && token[0] <= '9')
          src.options.delimiter = static_cast<char>(std::atoi(token));
        else return 0;
        delimiter = true;
      } else if (Word(token, kResTypeTitles)) {
        src.options.titles = 1;
      } else if (Word(token, kResTypeCharset)) {
        if (!ReadCharsetToken(&p, &src.options.charset)) return 0;
      }
    }
    // A delimited table must name its delimiter; without one the line is refused, whatever else it
    // holds.
    return delimiter ? 1 : 0;
  }
  if (Word(token, kResTypeDbase)) {
    src.kind = kSourceKindDbase;
    InitSourceOpenOptions(kSourceKindDbase, &src.options);
    src.options.charset = kDefaultOldCharset;
    if (NextToken(&p, token, sizeof token) && Word(token, kResTypeCharset))
      return ReadCharsetToken(&p, &src.options.charset);
    return 1;
  }
  if (Word(token, kResTypeLotus) || Word(token, kResTypeExcel)) {
    bool excel = Word(token, kResTypeExcel);
    src.kind = excel ? kSourceKindExcel : kSourceKindLotus;
    InitSourceOpenOptions(src.kind, &src.options);
    while (NextToken(&p, token, sizeof token)) {
      if (Word(token, kResTypeRange)) {
        char range[kOldLineSize];
        while (*p == ' ' || *p == '\t') ++p;
        // The range is the whole rest of the line and not one token, since brackets, commas and
        // blanks would split it. Nothing can follow it, hence the break.
        strcpyn(range, p, sizeof range);
        Unquote(range);
        strcpyn(src.options.range, range, sizeof src.options.range);
        break;
      }
      // The name after Charset is read past and not used.
      if (excel && Word(token, kResTypeCharset)) NextToken(&p, token, sizeof token);
    }
    return 1;
  }
  // Leaves the options alone, so the system character set that ParseTableDefinition puts there
  // first remains in force.
  if (Word(token, kResTypeNative)) {
    src.kind = kSourceKindNative;
    return 1;
  }
  PostError(4, kMsgUnknownTableType, token, nullptr);
  return 0;
}

// Reads name, type, sizes and an optional index, in that order. The caller passes the same names
// handle for each field of the table and frees it at the end.
int ParseFieldLine(OpenContext *ctx, const char *line, FieldDef *field, MemHandle *names) {
  const char *p = line;
  char token[kOldLineSize];
  if (!NextToken(&p, token, sizeof token)) return 0;
  char name[kTableNameSize];
  strcpyn(name, token, sizeof name);
  MakeValidColumnName(name, names);
  strcpyn(field->name, name, sizeof field->name);
  if (!NextToken(&p, token, sizeof token)) return 0;
  if (Word(token, kResColumnTypeChar)) {
    if (!NextToken(&p, token, sizeof token)) return 0;
    field->type = kTagChar;
    // Text that is not a number becomes 0 here and is refused by the range check below.
    field->width = std::atoi(token);
    if (field->width < 1 || field->width > 254) return 0;
  } else if (Word(token, kResColumnTypeDecimal)) {
    field->type = kTagDecimal;
    if (!NextToken(&p, token, sizeof token)) return 0;
    field->width = std::atoi(token);
    if (!NextToken(&p, token, sizeof token)) return 0;
    field->decimals = std::atoi(token);
    // Decimals may equal the width: (5,5) passes and (5,6) is refused.
    if (field->width < 1 || field->width > 20 || field->decimals < 0 ||
        field->decimals > field->width)
      return 0;
  } else if (Word(token, kResColumnTypeFloat)) {
    // From here on the types carry no size in the line, so their widths are fixed by the type.
    field->type = kTagFloat;
    field->width = 8;
    field->decimals = 5;
  } else if (Word(token, kResColumnTypeInteger)) {
    field->type = kTagInteger;
    field->width = 4;
  } else if (Word(token, kResColumnTypeSmallInt)) {
    field->type = kTagSmallInt;
    field->width = 2;
  } else if (Word(token, kResColumnTypeLogical)) {
    field->type = kTagLogical;
    field->width = 1;
  } else if (Word(token, kResColumnTypeDate)) {
    field->type = kTagDate;
    field->width = 4;
  } else if (Word(token, kResColumnTypeMemo)) {
    field->type = kTagMemo;
    field->width = 13;
  } else {
    return 0;
  }
  // Another word after the type is ignored and the field is still accepted.
  if (NextToken(&p, token, sizeof token) && Word(token, kResTypeIndex)) {
    char slot[kTableNameSize];
    if (!NextToken(&p, token, sizeof token)) return 0;
    strcpyn(slot, token, sizeof slot);
    int unique = NextToken(&p, token, sizeof token) && StringsEqualNoCase(token, "UNIQUE");
    TableStorage *s = ctx->storage;
    bool attached = false;
    if (s->indexFile) {
      IndexRecord *record = nullptr;
      if (falloc2(sizeof(IndexRecord), &record, nullptr)) {
        if (OpenIndexInFile(slot, s->indexFile, record, field->type, field->width, unique)) {
          field->index = record;
          attached = true;
        } else {
          // The record was not handed to the field, so its contents and then its block are
          // released here.
          FreeIndexRecord(record);
          ffree2(&record);
        }
      }
    }
    // A missing index does not fail the definition: the field is kept without one, and the user is
    // told unless the open is quiet or wants only the definition.
    if (!attached && !ctx->quiet && !ctx->definitionOnly)
      ShowMessageFormatted(kMsgIndexMissingShown, field->name, s->name);
  }
  return 1;
}

}  // namespace

// Fills the storage and the active open context line by line from the table's file. On failure,
// what was already stored stays with them; this function releases only the names handle and a
// metadata tree it could not finish.
int ParseTableDefinition(StatementFileTable *table) {
  OpenContext *ctx = ActiveOpenContext();
  if (!ctx || !ctx->storage || !table) return 0;
  TableStorage *s = ctx->storage;
  int file = table->file;
  s->source.options.charset = static_cast<std::int16_t>(SystemCharset());
  char line[kOldLineSize + 4];
  int ok = 1;
  MemHandle names = nullptr;
  while (ok && ReadLine(file, line)) {
    if (!*line) continue;
    char keyword[kOldLineSize];
    const char *rest = "";
    char *colon = FindChar(line, ':');
    char *blank = FindAnyChar(line, " \t");
    // A colon wins over a blank, so in "DESCRIPTION : Roads" the keyword is what stands before the
    // colon, less its trailing blank. "FIELDS 3" is split at the blank.
    char *cut = colon ? colon : blank;
    if (cut) {
      std::size_t n = static_cast<std::size_t>(cut - line);
      // The size includes the closing null: for "FILE: a.dbf" the cut is at 4, and a size of 5
      // keeps "FILE".
      strcpyn(keyword, line, n + 1 < sizeof keyword ? n + 1 : sizeof keyword);
      rest = cut + 1;
    } else {
      strcpyn(keyword, line, sizeof keyword);
    }
    TrimTrailingSpace(keyword);
    char text[kOldLineSize + 4];
    strcpyn(text, rest, sizeof text);
    if (StringsEqualNoCase(keyword, "DESCRIPTION")) {
      Unquote(text);
      // A repeated line replaces the earlier text, which is freed first.
      ffree2(&s->description);
      std::size_t n = std::strlen(text);
      ok = falloc2(static_cast<std::uint32_t>(n + 1), &s->description, nullptr);
      if (ok) std::memcpy(s->description, text, n + 1);
    } else if (StringsEqualNoCase(keyword, "FILE")) {
      Unquote(text);
      ffree2(&ctx->dataFile);
      std::size_t n = std::strlen(text);
      ok = falloc2(static_cast<std::uint32_t>(n + 1), &ctx->dataFile, nullptr);
      if (ok) std::memcpy(ctx->dataFile, text, n + 1);
    } else if (StringsEqualNoCase(keyword, "FORMAT") || StringsEqualNoCase(keyword, "TYPE")) {
      ok = ParseFormatLine(ctx, text);
      // The general message is posted only when the parser left no more exact one, such as an
      // unknown character set.
      if (!ok && !GetLastErrorCode()) PostError(4, kMsgBadDefinitionLine, line, nullptr);
    } else if (StringsEqualNoCase(keyword, "FIELDS")) {
      TrimLeadingSpace(text);
      int count = std::atoi(text);
      // A field list already present is refused too, so a second FIELDS line cannot overwrite the
      // pointer to the first block.
      if (count < 1 || count > kMaxOldFields || s->fields) {
        ok = 0;
        break;
      }
      if (!falloc2(static_cast<std::uint32_t>(count * sizeof(FieldDef)), &s->fields, nullptr)) {
        ok = 0;
        break;
      }
      s->fieldCount = count;
      for (int i = 0; ok && i < count; ++i) {
        // Starts empty because ReadLine leaves it untouched at the end of the file, and the
        // message below prints it.
        char fieldLine[kOldLineSize + 4] = "";
        // The count must be matched by that many lines in a row. A blank line is not skipped here
        // as it is between keywords: it fails as a field without a name.
        if (!ReadLine(file, fieldLine) || !ParseFieldLine(ctx, fieldLine, &s->fields[i], &names)) {
          if (!GetLastErrorCode()) PostError(4, kMsgBadDefinitionLine, fieldLine, nullptr);
          ok = 0;
        }
      }
    } else if (StringsEqualNoCase(keyword, "READONLY")) {
      // WriteTableDefinition refuses to rewrite the file of a storage with this access.
      s->access = kAccessReadOnly;
    } else if (StringsEqualNoCase(keyword, "begin_metadata")) {
      MetadataNode *tree = NewMetadataNode();
      if (!tree || !ReadMetadataSection(tree, file, nullptr, 0)) {
        FreeMetadataTree(tree);
        ok = 0;
        break;
      }
      // The earlier tree goes only after the new one has been read whole, so a failed section
      // leaves the context's metadata and its flags unchanged.
      FreeMetadataTree(ctx->metadata);
      ctx->metadata = tree;
      ctx->metadataWritable = IsMetadataReadOnly(tree) ? 0 : 1;
      ctx->seamless = static_cast<std::int16_t>(IsMetadataSeamless(tree));
      ctx->drilldown = static_cast<std::int16_t>(IsMetadataDrilldown(tree));
    }
  }
  ffree2(&names);
  // Lines with unknown keywords were passed over without a word, so a file of some other form ends
  // up here, with no fields.
  if (ok && (!s->fields || s->fieldCount < 1)) {
    PostError(4, kMsgTableHasNoColumns, s->name, nullptr);
    ok = 0;
  }
  if (ok) ctx->result = kDefinitionTable;
  return ok;
}

}  // namespace cv
