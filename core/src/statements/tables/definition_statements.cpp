// The statements a .TAB file is made of: the Definition Table section (File, Description,
// Type, Fields, ReadOnly) and the begin_metadata block. Both act only while a table
// engine open runs the file; typed elsewhere they are refused.
#include <cstdio>
#include <cstring>
#include <string>

#include "webservices/wfs/wfs_tables.h"
#include "language/clauses/clause_parsers.h"
#include "foundation/error_stack.h"
#include "foundation/file_kinds.h"
#include "language/interpreter/interpreter.h"
#include "foundation/file_name_for_writing.h"
#include "foundation/mbstring.h"
#include "foundation/memory_handle.h"
#include "objects/object_record.h"
#include "tables/open_tables.h"
#include "foundation/paths.h"
#include "rasters/raster_tables.h"
#include "foundation/message_ids.h"
#include "statements/tables/table_statements_internal.h"
#include "tables/formats/shapefile/shapefile_tables.h"
#include "tables/definition/table_definition.h"
#include "tables/table_hooks.h"
#include "language/lexer/token.h"
#include "foundation/vfile.h"

namespace cv {

namespace {

constexpr int kMaxDefinitionFields = 250;

void PostUnexpected() {
  char word[64];
  TokenText(CurrentToken(), word, sizeof word);
  PostError(4, kMsgUnexpectedWord, word, nullptr);
}

bool Exists(const char *path) { return CheckFileAccess(path, 0) == 0; }

const char *BaseName(const char *path) {
  const char *name = path;
  for (const char *p = path; *p; p = NextChar(p))
    if (*p == '/' || *p == '\\') name = p + 1;
  return name;
}

// The File clause: the name as given, else in the definition file's folder, else in the
// search folders; the path found replaces the name.
int ReadFileClause(OpenContext *ctx) {
  NextToken();
  char *text = nullptr;
  if (!ParseTextHandle(&text)) return 0;
  char given[kMaxPath];
  strcpyn(given, text, sizeof given);
  ffree2(&text);
  for (char *p = given; *p; p = NextChar(p))
    if (*p == '\\') *p = '/';
  // The data file is written again at the table's save: a name that is a folder or has
  // no file name ("..", "sub/") would put hidden files beside the folder meant.
  if (!NamesAFile(given)) {
    PostError(4, kMsgNotAFileName, given, nullptr);
    return 0;
  }
  char found[kMaxPath] = "";
  char probe[kMaxPath];
  strcpyn(probe, given, sizeof probe);
  ResolvePathRelativeToFile(probe, ctx->tabFile);
  if (Exists(probe) || FindPathIgnoringCase(probe, found, sizeof found)) {
    if (!found[0]) strcpyn(found, probe, sizeof found);
  } else {
    char dir[kMaxPath];
    VFileGetDirectory(ctx->tabFile, dir);
    strcpyn(probe, (std::string(dir) + BaseName(given)).c_str(), sizeof probe);
    if (Exists(probe) || FindPathIgnoringCase(probe, found, sizeof found)) {
      if (!found[0]) strcpyn(found, probe, sizeof found);
    } else {
      SearchPaths *paths = CopySearchPaths();
      if (paths) {
        if (!FindFileInSearchPaths(paths, given, 0, found, sizeof found)) found[0] = 0;
        FreeSearchPaths(paths);
      }
    }
  }
  const char *use = found[0] ? found : given;
  std::size_t n = std::strlen(use);
  char *block = nullptr;
  if (!falloc2(static_cast<std::uint32_t>(n + 1), &block, nullptr)) return 0;
  std::memcpy(block, use, n + 1);
  ffree2(&ctx->dataFile);
  ctx->dataFile = block;
  return 1;
}

DefinitionDefaults *NewDefaults(void **slot) {
  ffree2(slot);
  DefinitionDefaults *d = nullptr;
  if (!falloc2(sizeof(DefinitionDefaults), &d, nullptr)) return nullptr;
  d->styles = *GetCurrentStyles();
  *slot = d;
  return d;
}

int ReadTypeClause(OpenContext *ctx) {
  NextToken();
  const Token *t = CurrentToken();
  if (!t || !(IsKeyword(kKwAnyString) || IsKeyword(kKwAnyName))) {
    PostError(4, kMsgTableTypeRequired, nullptr, nullptr);
    return 0;
  }
  const char *word = TokenBuffer();
  TableStorage *s = ctx->storage;
  if (StringsEqualNoCase(word, "RASTER")) {
    NextToken();
    return ReadRasterDefinition(ctx);
  }
  if (StringsEqualNoCase(word, "WMS")) {
    NextToken();
    if (!ReadRasterDefinition(ctx)) return 0;
    if (!IsCompileMode() && ctx && ctx->rasterInfo) static_cast<RasterTableRecord *>(ctx->rasterInfo)->kind = kRasterWms;
    return 1;
  }
  if (StringsEqualNoCase(word, "SHAPEFILE") || StringsEqualNoCase(word, "WFS") ||
      StringsEqualNoCase(word, "FME")) {
    s->access = kAccessReadOnly;
    ctx->readOnlyType = 1;
    // A WFS table registered as editable keeps its feature ids beside it (".fid"): its
    // rows and objects may be edited, and a save sends them to the server.
    if (StringsEqualNoCase(word, "WFS") && !IsCompileMode() && IsEditableWfsTableFile(ctx->tabFile)) {
      s->access = kAccessWritable;
      ctx->readOnlyType = 0;
    }
  }
  TableTypeRecord record{};
  int linked = 0, wfs = 0;
  if (!ParseTableTypeClause(&record, 0, &linked, &wfs)) return 0;
  s->source.kind = record.kind;
  s->source.options = record.options;
  s->dbmsLinked = static_cast<std::int16_t>(linked);
  s->wfsLinked = static_cast<std::int16_t>(wfs);
  if (record.noDefaults) {
    // A saved query: its clauses are in the File the definition names, else in the query
    // file of the .TAB's own name (the writer leaves the File line out for that one).
    s->source.kind = kSourceKindQuery;
    char path[kMaxPath];
    if (ctx->dataFile) {
      strcpyn(path, ctx->dataFile, sizeof path);
    } else {
      VFileGetPath(ctx->tabFile, path);
      ReplaceExtension(path, ".QRY");
      char found[kMaxPath] = "";
      if (!Exists(path) && FindPathIgnoringCase(path, found, sizeof found)) strcpyn(path, found, sizeof path);
    }
    if (!GetTableEngineHooks().loadQueryDefinition(s, path)) return 0;
    ctx->stage = 4;
    ctx->result = kDefinitionQuery;
    return 1;
  }
  if (record.kind == kSourceKindDbase && record.options.alternateFormat) {
    DefinitionDefaults *d = NewDefaults(&ctx->objectDefaults);
    if (!d) return 0;
    if (IsKeyword(kKwCoordsys)) {
      NextToken();
      std::int16_t projection = 0;
      DblRect bounds{};
      if (!ParseCoordSysClause(&projection, &d->coordSys, &bounds)) return 0;
      d->coordSysSet = 1;
    }
  }
  if (wfs && !NewDefaults(&ctx->wfsDefaults)) return 0;
  if (record.kind == kSourceKindFme && !NewDefaults(&ctx->translatorDefaults)) return 0;
  return 1;
}

// A field's name as the file spells it: a plain word stands for itself, never for the
// value of a program variable that happens to share it.
int ReadFieldName(char name[kTableNameSize]) {
  const Token *t = CurrentToken();
  if (t && t->tag == kTokenIdentifier) {
    strcpyn(name, TokenBuffer(), kTableNameSize);
    NextToken();
    return 1;
  }
  return ParseTableName(name);
}

// One field: name, type, an optional Index n [Unique], ReadOnly or Autokey, up to ";".
int ReadField(OpenContext *ctx, FieldDef *field) {
  char name[kTableNameSize];
  if (!ReadFieldName(name)) return 0;
  if (!CheckNewColumnName(name)) return 0;
  strcpyn(field->name, name, sizeof field->name);
  std::uint8_t type = 0;
  std::int16_t width = 0, decimals = 0;
  if (!ParseColumnType(&type, &width, &decimals)) {
    if (!GetLastErrorCode()) ReportSyntaxError(kKwAnyName);
    return 0;
  }
  field->type = type;
  field->width = width;
  field->decimals = decimals;
  if (IsKeyword(kKwIndex)) {
    NextToken();
    const Token *t = CurrentToken();
    if (!t || !IsKeyword(kKwAnyNumber)) {
      ReportSyntaxError(kKwAnyNumber);
      return 0;
    }
    char slot[32];
    TokenText(t, slot, sizeof slot);
    NextToken();
    int unique = 0;
    if (IsKeyword(kKwUnique)) {
      NextToken();
      unique = 1;
    }
    if (!AttachFieldIndex(ctx, field, slot, unique)) {
      PostError(4, kMsgDefinitionIndexAttach, field->name, nullptr);
      return 0;
    }
  }
  // Up to and including the ";" that ends the field.
  while (HasCurrentToken() && !IsKeyword(kKwSemicolon)) {
    if (IsKeyword(kKwReadonly)) {
      field->readOnly = 1;
    } else if (IsKeyword(kKwAutokey)) {
      field->readOnly = 1;
      field->autoKey = 1;
    } else if (IsKeyword(kKwBeginMetadata)) {
      return 1;
    }
    NextToken();
  }
  if (IsKeyword(kKwSemicolon)) NextToken();
  return 1;
}

int ReadFieldsClause(OpenContext *ctx) {
  NextToken();
  const Token *t = CurrentToken();
  if (!t || !IsKeyword(kKwAnyNumber)) {
    ReportSyntaxError(kKwAnyNumber);
    return 0;
  }
  double number = 0;
  ValueToDouble(t, &number);
  NextToken();
  TableStorage *s = ctx->storage;
  if (number < 1 || number > kMaxDefinitionFields) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", number);
    PostError(4, kMsgArgumentRange, text, nullptr);
    return 0;
  }
  int count = static_cast<int>(number);
  FreeFieldDefIndexes(&s->fields, s->fieldCount);
  s->fieldCount = 0;
  if (!falloc2(static_cast<std::uint32_t>(count * sizeof(FieldDef)), &s->fields, nullptr))
    return 0;
  s->fieldCount = count;
  for (int i = 0; i < count; ++i)
    if (!ReadField(ctx, &s->fields[i])) return 0;
  return 1;
}

}  // namespace

int RefuseLongName() { return RefuseLongWord(CurrentWordAsTyped()); }

int RefuseLongWord(const std::string &typed) {
  if (typed.empty()) return 1;
  char most[16];
  std::snprintf(most, sizeof most, "%d", kTableNameSize - 1);
  PostError(4, kMsgNameTooLong, typed.c_str(), most);
  return 0;
}

int ParseNewTableName(char name[kTableNameSize]) { return RefuseLongName() && ParseTableName(name); }

int RunDefinitionStatement(int) {
  OpenContext *ctx = ActiveOpenContext();
  // A table definition file is run as it is read, never checked first: anywhere else,
  // checked or run, the section is refused.
  if (!ctx || !ctx->mode || !ctx->storage || GetRunMode() != kRunModeText || IsCompileMode()) {
    PostUnexpected();
    NextToken();
    return 0;
  }
  NextToken();  // past "definition"
  if (!ExpectKeyword(kKwTable)) return 0;
  ctx->stage = 1;
  ctx->result = kDefinitionTable;
  int ok = 1;
  while (ok && HasCurrentToken() && !IsKeyword(kKwBeginMetadata)) {
    if (IsKeyword(kKwFile)) {
      ok = ReadFileClause(ctx);
    } else if (IsKeyword(kKwDescription)) {
      NextToken();
      char *text = nullptr;
      ok = ParseTextHandle(&text);
      if (ok) {
        ffree2(&ctx->storage->description);
        ctx->storage->description = text;
      }
    } else if (IsKeyword(kKwType)) {
      ok = ReadTypeClause(ctx);
    } else if (IsKeyword(kKwFields)) {
      ok = ReadFieldsClause(ctx);
    } else if (IsKeyword(kKwReadonly)) {
      NextToken();
      ctx->storage->access = kAccessReadOnly;
    } else {
      NextToken();  // a word that starts no clause
    }
  }
  return ok;
}

int RunBeginMetadataStatement(int) {
  OpenContext *ctx = ActiveOpenContext();
  if (!ctx || !ctx->mode || GetRunMode() != kRunModeText || IsCompileMode()) {
    PostUnexpected();
    NextToken();
    return 0;
  }
  if (ctx->stage == 2) return 0;
  MetadataNode *tree = NewMetadataNode();
  if (!tree) return 0;
  MetadataSectionReader reader;
  BeginMetadataSectionReader(&reader, tree);
  NextToken();  // past "begin_metadata"
  int ok = 0;
  for (;;) {
    const Token *t = CurrentToken();
    if (!t) {
      PostMetadataSyntaxError(kKwEndMetadata, "");
      break;
    }
    if (IsKeyword(kKwEndMetadata)) {
      ok = 1;
      break;
    }
    char found[64];
    if (t->tag != kTokenString) {
      TokenText(t, found, sizeof found);
      PostMetadataSyntaxError(kResExpectedString, found);
      break;
    }
    std::string key = TokenBuffer();
    NextToken();
    if (!IsKeyword(kKwEqualSign)) {
      TokenText(CurrentToken(), found, sizeof found);
      PostMetadataSyntaxError(kKwEqualSign, found);
      break;
    }
    NextToken();
    t = CurrentToken();
    if (!t || t->tag != kTokenString) {
      TokenText(t, found, sizeof found);
      PostMetadataSyntaxError(kResExpectedString, found);
      break;
    }
    if (!AddMetadataSectionEntry(&reader, key.c_str(), TokenBuffer())) break;
    NextToken();
  }
  if (!ok) {
    FreeMetadataTree(tree);
    return 0;
  }
  FreeMetadataTree(ctx->metadata);
  ctx->metadata = tree;
  ctx->metadataWritable = IsMetadataReadOnly(tree) ? 0 : 1;
  ctx->seamless = static_cast<std::int16_t>(IsMetadataSeamless(tree));
  ctx->drilldown = static_cast<std::int16_t>(IsMetadataDrilldown(tree));
  for (void *block : {ctx->objectDefaults, ctx->wfsDefaults}) {
    auto *d = static_cast<DefinitionDefaults *>(block);
    if (!d) continue;
    if (block == ctx->objectDefaults) {
      d->persistentCache = static_cast<std::uint8_t>(IsShapefilePersistentCache(tree));
    }
    if (!d->coordSysSet && ReadMetadataCoordSys(tree, &d->coordSys)) d->coordSysSet = 1;
    ReadDefaultStylesMetadata(tree, &d->styles, &d->styleFlags);
  }
  // The block ends the statement, and the file's statements with it.
  SetHasCurrentToken(0);
  return 1;
}

}  // namespace cv
