// Running a .TAB file for an open: the open context the Definition Table and
// begin_metadata statements fill, the run through the statement-file runner, the index
// numbers a definition attaches, and the field definitions of a .TAB read on their own.
#include <cstring>
#include <string>

#include "foundation/error_stack.h"
#include "language/interpreter/interpreter.h"
#include "language/lexer/keywords.h"
#include "language/lexer/token.h"
#include "foundation/message_ids.h"
#include "language/statements/statements_internal.h"
#include "foundation/mbstring.h"
#include "foundation/memory_handle.h"
#include "foundation/message_box.h"
#include "tables/open_tables.h"
#include "foundation/paths.h"
#include "tables/definition/table_definition.h"
#include "tables/table_hooks.h"
#include "foundation/vfile.h"

namespace cv {

namespace {

OpenContext *g_active = nullptr;

// A definition file describes a table: besides its own sections it may only open the
// tables a saved query is built on and select from them. Anything else it holds is refused,
// so that opening a table file never runs other statements.
int DefinitionFileStatements(unsigned first, unsigned keyword) {
  switch (first) {
    case kKwDefinition:
    case kKwBeginMetadata:
    case kKwSelect:
      return 1;
    case kKwOpen:
      if (keyword == kKwOpen || keyword == kKwTable) return 1;
      break;
    case kKwCreate:
      if (keyword == kKwCreate || keyword == kKwView) return 1;
      break;
    default:
      break;
  }
  std::string words = KeywordText(first);
  if (keyword != first) words = words + " " + KeywordText(keyword);
  PostError(4, kMsgStatementInDefinition, words.c_str(), nullptr);
  return 0;
}

}  // namespace

OpenContext *ActiveOpenContext() { return g_active; }

OpenContext *SetActiveOpenContext(OpenContext *context) {
  OpenContext *previous = g_active;
  g_active = context;
  return previous;
}

void FreeOpenContextParts(OpenContext *ctx) {
  if (!ctx) return;
  ffree2(&ctx->dataFile);
  FreeMetadataTree(ctx->metadata);
  ctx->metadata = nullptr;
  const TableEngineHooks &h = GetTableEngineHooks();
  if (ctx->shapefileState) h.freeForeignState(1, ctx->shapefileState);
  if (ctx->wfsState) h.freeForeignState(2, ctx->wfsState);
  if (ctx->fmeState) h.freeForeignState(3, ctx->fmeState);
  ctx->shapefileState = ctx->wfsState = ctx->fmeState = nullptr;
  if (ctx->rasterInfo) h.freeRasterInfo(ctx->rasterInfo);
  ctx->rasterInfo = nullptr;
  ffree2(&ctx->objectDefaults);
  ffree2(&ctx->wfsDefaults);
  ffree2(&ctx->translatorDefaults);
}

int RunTableDefinitionFile(OpenContext *ctx) {
  if (!ctx || !ctx->storage || !ctx->tabFile) return 0;
  StatementFileTable table{};
  table.file = ctx->tabFile;
  strcpyn(table.name, ctx->storage->name, sizeof table.name);
  int ok = ReadPlainTableDefinition(ctx, &table);
  if (!ok) {
    OpenContext *previous = SetActiveOpenContext(ctx);
    StatementFilter previousFilter = SetStatementFilter(DefinitionFileStatements);
    const bool previousLineRule = SetLineStartEndsExpression(false);
    ok = RunWorkspaceFile(nullptr, 0, &table, 0);
    SetLineStartEndsExpression(previousLineRule);
    SetStatementFilter(previousFilter);
    SetActiveOpenContext(previous);
  }
  TableStorage *s = ctx->storage;
  s->tableVersion = table.version;
  s->readEntireVersion = table.readEntireVersion;
  s->editVersion = table.editVersion;
  if (table.readOnly) s->access = kAccessReadOnly;
  bool noColumns = ctx->result == kDefinitionTable && s->fieldCount < 1 &&
                   s->source.kind != kSourceKindRemote && !ctx->drilldown;
  if (ok && (ctx->result == kDefinitionNone || noColumns)) {
    PostError(4, kMsgTableHasNoColumns, s->name, nullptr);
    ok = 0;
  }
  return ok;
}

int AttachFieldIndex(OpenContext *ctx, FieldDef *field, const char *slotText, int unique) {
  TableStorage *s = ctx ? ctx->storage : nullptr;
  if (!s || !field) return 0;
  if (!s->indexFile) {
    if (!ctx->quiet && !ctx->definitionOnly)
      ShowMessageFormatted(kMsgIndexMissingShown, field->name, s->name);
    return 1;
  }
  IndexRecord *record = nullptr;
  if (!falloc2(sizeof(IndexRecord), &record, nullptr)) return 0;
  if (!OpenIndexInFile(slotText, s->indexFile, record, field->type, field->width, unique)) {
    FreeIndexRecord(record);
    ffree2(&record);
    // Read for its definitions alone, a column whose index is gone simply has none.
    return ctx->definitionOnly ? 1 : 0;
  }
  if (field->index) {
    FreeIndexRecord(field->index);
    ffree2(&field->index);
  }
  field->index = record;
  return 1;
}

FieldDef *ReadFieldDefsFromTab(int tabFile, IndexFile *indexFile, int *count) {
  if (count) *count = 0;
  if (!tabFile) return nullptr;
  TableStorage *scratch = NewTableStorage();
  if (!scratch) return nullptr;
  OpenContext ctx{};
  ctx.mode = 1;
  ctx.storage = scratch;
  ctx.tabFile = tabFile;
  ctx.quiet = 1;
  ctx.definitionOnly = 1;
  scratch->indexFile = indexFile;
  VFileGetName(tabFile, scratch->name);
  int ok = RunTableDefinitionFile(&ctx);
  FieldDef *fields = nullptr;
  if (ok && ctx.result == kDefinitionTable) {
    fields = scratch->fields;
    if (count) *count = scratch->fieldCount;
    scratch->fields = nullptr;
    scratch->fieldCount = 0;
  }
  ClearErrors();
  FreeOpenContextParts(&ctx);
  scratch->indexFile = nullptr;  // the caller's
  scratch->tabFile = 0;          // the caller's
  FreeTableStorage(scratch);
  return fields;
}

}  // namespace cv
