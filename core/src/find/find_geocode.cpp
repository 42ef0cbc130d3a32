// Geocoding a table of addresses against the Find table, row by row: each row's address
// (and refine text) is searched as the Find statement searches it, the place found is
// written into the row as a point with the Find symbol, and the result code can be kept
// in a number column of the row. Rows that have an object already are skipped; with the
// skip option, so are rows whose stored code says an earlier run failed on them.
//
// The statement (our own local form; the web geocoder's form needs a connection):
//   Geocode table Using column [Refine Using column] [Code column]
// The counts go to CommandInfo: 1 geocoded, 2 not found, 3 skipped.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "language/clauses/clause_parsers.h"
#include "statements/command_info/command_info.h"
#include "coordsys/coordsys.h"
#include "foundation/error_stack.h"
#include "find/find_engine.h"
#include "find/find_internal.h"
#include "language/interpreter/interpreter.h"
#include "language/lexer/keywords.h"
#include "foundation/mbstring.h"
#include "foundation/message_box.h"
#include "language/expressions/name_binding.h"
#include "objects/object_record.h"
#include "tables/open_tables.h"
#include "foundation/res_string.h"
#include "tables/edits/edit_store.h"
#include "tables/edits/row_edit.h"
#include "tables/rows/row_fetch.h"
#include "language/statements/statement_files.h"
#include "foundation/message_ids.h"
#include "statements/tables/table_statements_internal.h"
#include "language/lexer/token.h"

namespace cv {

namespace {

bool IsNumericTag(unsigned tag) {
  return tag == kTagDecimal || tag == kTagFloat || tag == kTagSmallInt || tag == kTagInteger || tag == kTagLargeInt;
}

// Keeps the row's result code in its column.
bool StoreCode(FindRequest *r, std::int32_t rowId) {
  char statement[256];
  std::snprintf(statement, sizeof statement, "Update %s Set %s = %d Where RowID = %d", r->targetTable->name,
                r->targetTable->columns[r->resultColumn].name, r->resultCode, rowId);
  return RunStatementText(statement, 0) != 0;
}

// A point or a code that could not be written ends the run (the store or the Update
// posted why); EndGeocodeRun takes back what the run wrote.
int StopOnWriteFailure(FindRequest *r) {
  r->writeFailed = 1;
  r->done = 1;
  return 1;
}

TableStorage *TargetStorage(TableRecord *t) {
  TableStorage *s = GetTableSourceRecord(t);
  if (!s && t && t->memberCount > 0) s = t->members[0];
  return s;
}

}  // namespace

int GeocodeNextRow(FindRequest *r, int retry) {
  TableRecord *t = r->targetTable;
  if (!retry) {
    const std::int32_t rows = GetTableRowCount(t);
    std::int32_t id = 0;
    while (++r->targetRow <= rows) {
      id = RowNumberToRowId(t, r->targetRow);
      if (id > 0 && !r->onlyRows.empty() && !std::binary_search(r->onlyRows.begin(), r->onlyRows.end(), id)) {
        id = 0;
        continue;
      }
      if (id > 0 && FetchRowById(t, id)) break;
      id = 0;
    }
    if (!id) {
      r->done = 1;
      return 1;
    }
    r->abbreviationUsed = 0;
    r->namePart = r->numberPart = r->refinePart = r->respecifiedPart = 0;
  } else {
    --r->failed;
  }
  const std::int32_t id = RowNumberToRowId(t, r->targetRow);
  if (id <= 0 || !FetchRowById(t, id)) {
    ++r->failed;
    return 1;
  }
  char type[32] = "";
  if (GetRowObjectTypeName(t, type, sizeof type, nullptr)) {
    ++r->skipped;
    return 1;
  }
  if (r->resultColumn >= 0) {
    double stored = 0;
    if (EvaluateColumnAsNumber(&t->columns[r->resultColumn], &stored) && stored < 0 && r->skipOption && !retry) {
      ++r->failed;
      return 1;
    }
    ClearErrors();
  }
  if (!retry) {
    char text[257] = "";
    FormatColumnValue(&t->columns[r->addressColumn], text, sizeof text);
    strcpyn(r->address, text, sizeof r->address);
    r->refineText[0] = '\0';
    if (r->refineTextColumn >= 0) FormatColumnValue(&t->columns[r->refineTextColumn], r->refineText, sizeof r->refineText);
    ResetFindSearch(r);
  }
  const bool found = SearchFindTable(r) != 0;
  // The code first: a column that cannot hold it leaves this row unwritten too.
  if (r->resultColumn >= 0 && !StoreCode(r, id)) return StopOnWriteFailure(r);
  if (found) {
    CoordSys cs{};
    GetTableCoordSys(t, &cs);
    IntPoint p{};
    GeographicToIntPoints(&r->found, &p, &cs, 1, &r->foundDatum);
    ObjectHandle handle = nullptr;
    ObjectRecord *point = nullptr;
    bool written = false;
    if (NewObject(&handle, &point, kObjPoint, 0)) {
      SetPointObject(point, &p, &r->symbol);
      point->mbr = IntRect{p.x, p.y, p.x, p.y};
      written = StoreRowObject(t, id, point, 0, nullptr, 0) != 0;
      FreeObject(&handle);
    }
    if (!written) return StopOnWriteFailure(r);
    ++r->geocoded;
    return 1;
  }
  ++r->failed;
  return r->matching != 2 ? 1 : 0;
}

int BeginGeocodeRun(FindRequest *r) {
  if (!BeginFindRun(r)) return 0;
  if (r->abbrs) EnsureFindAbbreviations();
  TableRecord *t = r->targetTable;
  TableStorage *storage = TargetStorage(t);
  if ((t->access & kAccessNoRowEdit) || (storage && (storage->access & kAccessNoRowEdit))) {
    PostTableNotChangeable(t);
    return 0;
  }
  if (!GetTableSourceRecord(t)) {
    char clause[1024] = "";
    CoordSysToText(&r->tableCs, clause, sizeof clause, 1);
    const std::string statement = std::string("Create Map For ") + t->name + " " + clause;
    if (!RunStatementText(statement.c_str(), 0)) return 0;
    r->targetTable = t = FindTable(t->name);
    r->madeMap = 1;
    if (!t || !GetTableSourceRecord(t)) return 0;
  }
  if (!AcquireTable(t)) return 0;
  r->targetHeld = 1;
  r->targetRow = 0;
  r->done = 0;
  r->geocodeMode = 1;
  r->writeFailed = 0;
  r->editsBefore = RowEditsRecorded();
  BeginTableOperation(kOperationUpdate);
  r->operationOpen = 1;
  return 1;
}

int EndGeocodeRun(FindRequest *r) {
  int ok = !r->writeFailed;
  if (r->operationOpen) {
    r->operationOpen = 0;
    ok = EndTableOperation(ok) && ok;
    TableStorage *s = r->targetTable ? TargetStorage(r->targetTable) : nullptr;
    if (!ok && s && RowEditsRecorded() != r->editsBefore && HasUndoOperation() && !UndoIsRedo() &&
        UndoTable() == s) {
      // The rows written before the one that failed go again: the table is as it was.
      SavedErrors saved;
      SaveErrors(&saved);
      RunUndo();
      RestoreErrors(&saved);
    }
  }
  if (r->targetHeld && r->targetTable) ReleaseTable(r->targetTable);
  r->targetHeld = 0;
  if (!ok && r->madeMap && r->targetTable) {
    // The map made for the run goes too: the table is left without one, as it came.
    SavedErrors saved;
    SaveErrors(&saved);
    RunStatementText((std::string("Drop Map ") + r->targetTable->name).c_str(), 0);
    RestoreErrors(&saved);
  }
  r->madeMap = 0;
  return ok;
}

// Geocodes every row of the request's target table (automatic matching).
int RunGeocodeTable(FindRequest *r) {
  if (!BeginGeocodeRun(r)) {
    EndGeocodeRun(r);
    return 0;
  }
  while (!r->done) GeocodeNextRow(r, 0);
  return EndGeocodeRun(r);
}

namespace {

int ParseColumnName(char name[kTableNameSize]) { return ParseTableName(name); }

int LookUpColumn(TableRecord *t, const char *name, int *index) {
  int c = -1;
  if (!FindColumn(t, name, &c) || c < 0 || c >= t->columnCount) {
    ClearErrors();
    PostError(4, kMsgColumnNotFound, name, t->name);
    return 0;
  }
  *index = c;
  return 1;
}

WebGeocodeForm g_webForm = nullptr;

// The local form names a table (a name that is no variable); anything else is the web
// geocoder's connection number.
bool IsLocalForm() {
  const Token *t = CurrentToken();
  if (!t || (t->tag != kTokenIdentifier && t->tag != kTagAlias)) return false;
  if (GetRunMode() == kRunModeProgram) return true;
  return !NamesStatementVariable(t->u.borrowed);
}

int RunGeocodeStatement(int) {
  NextToken();  // past Geocode
  if (g_webForm && !IsLocalForm()) return g_webForm();
  char table[kTableNameSize] = "", address[kTableNameSize] = "", refine[kTableNameSize] = "",
       code[kTableNameSize] = "";
  // The web geocoder's form (a connection, then Input ...) needs the web-service layer.
  if (!ParseTableName(table) || !IsKeyword(kKwUsing)) {
    ClearErrors();
    PostError(4, kMsgGeocodeNeedsConnection, nullptr, nullptr);
    return 0;
  }
  NextToken();
  if (!ParseColumnName(address)) return 0;
  if (IsKeyword(kKwRefine)) {
    NextToken();
    if (!ExpectKeyword(kKwUsing) || !ParseColumnName(refine)) return 0;
  }
  if (IsKeyword(kKwCode)) {
    NextToken();
    if (!ParseColumnName(code)) return 0;
  }
  if (IsCompileMode()) return 1;
  TableRecord *target = nullptr;
  if (!FindOpenTable(table, nullptr, &target) || !target) {
    ClearErrors();
    PostTableNotOpen(kMsgTableNotOpen, table);
    return 0;
  }
  FindRequest request;
  if (!InitFindRequest(&request, 1)) {
    PostError(4, kMsgFindNoSetup, nullptr, nullptr);
    return 0;
  }
  if (request.table == target) {
    PostError(4, kMsgGeocodeSameTable, table, nullptr);
    return 0;
  }
  request.targetTable = target;
  if (!LookUpColumn(target, address, &request.addressColumn)) return 0;
  if (refine[0] && !LookUpColumn(target, refine, &request.refineTextColumn)) return 0;
  if (code[0]) {
    if (!LookUpColumn(target, code, &request.resultColumn)) return 0;
    if (!IsNumericTag(target->columns[request.resultColumn].type)) {
      PostError(4, kMsgGeocodeCodeColumn, code, nullptr);
      return 0;
    }
  }
  request.matching = 1;
  request.statementMode = 1;
  const int ok = RunGeocodeTable(&request);
  const std::int32_t geocoded = request.geocoded, failed = request.failed, skipped = request.skipped;
  FreeFindRequest(&request);
  if (!ok) return 0;
  ClearCommandInfo();
  SetCommandInfo(1, kTagInteger, static_cast<int>(geocoded));
  SetCommandInfo(2, kTagInteger, static_cast<int>(failed));
  SetCommandInfo(3, kTagInteger, static_cast<int>(skipped));
  char text[256];
  std::snprintf(text, sizeof text, LoadResString(kMsgFindGeocodeStatus), static_cast<long>(geocoded),
                static_cast<long>(failed), static_cast<long>(skipped));
  ShowMessage("%s", text);
  return 1;
}

}  // namespace

void SetWebGeocodeForm(WebGeocodeForm form) { g_webForm = form; }

void InstallGeocodeStatement() {
  RegisterStatementHandler(kDispatchMain, kKwGeocode, RunGeocodeStatement, kHandlerParsesInCompileMode);
}

}  // namespace cv
