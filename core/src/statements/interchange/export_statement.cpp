// The Export statement: Export table Into file [Type format] [Overwrite] [Delimiter d]
// [Titles] [Charset c] writes an open table to an interchange pair (CVF: the header with
// the objects, and the data file), to delimited text (ASCII, CSV) or to a dBASE file
// (DBF) or to a DXF drawing (with its own clauses, dxf_clauses.h). Without Type the format
// comes from the file's extension (an unknown one is the interchange pair). Rows are written in row
// order, with the values as the value formatter writes them (texts quoted, a quote
// doubled) and each row's object as its object clause in the table's coordinate system.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "foundation/charset.h"
#include "tables/formats/dbase/dbase_file.h"
#include "language/clauses/clause_parsers.h"
#include "statements/interchange/dxf_clauses.h"
#include "interchange/dxf/dxf_import.h"
#include "foundation/error_stack.h"
#include "language/expressions/expression.h"
#include "statements/interchange/file_formats.h"
#include "foundation/file_name_for_writing.h"
#include "foundation/file_replacement.h"
#include "foundation/held_files.h"
#include "interchange/interchange_file.h"
#include "language/interpreter/interpreter.h"
#include "language/lexer/keywords.h"
#include "foundation/mbstring.h"
#include "foundation/memory_handle.h"
#include "objects/object_record.h"
#include "tables/rows/object_store.h"
#include "tables/open_tables.h"
#include "foundation/paths.h"
#include "dialogs/progress_meter.h"
#include "interchange/interchange_import.h"
#include "foundation/res_string.h"
#include "tables/rows/row_fetch.h"
#include "tables/sources/table_source.h"
#include "tables/structure/table_structure.h"
#include "tables/table_versions.h"
#include "foundation/message_ids.h"
#include "statements/tables/table_statements_internal.h"
#include "language/lexer/token.h"
#include "foundation/value.h"
#include "foundation/vfile.h"

namespace cv {

namespace {

// The formats Export writes (or reaches the writer of).
bool IsExportFormat(int kind) {
  return kind == kFormatInterchange || kind == kFormatText || kind == kFormatCsv || kind == kFormatDbase ||
         kind == kFormatDxf;
}

struct ExportOptions {
  int charset = -1;  // the set the files are written in; -1 for the system's
  char delimiter = '\t';
  int titles = 0;
  int overwrite = 0;
};

bool IsText(std::uint8_t type) { return type == kTagChar; }

// The value of column k of the current row as the data file writes it.
// The text of a column of the current row; *ok is cleared when the column's expression
// cannot be evaluated for the row (its error stays posted).
std::string ColumnText(const ColumnInfo &c, bool *ok) {
  Value v{};
  std::string out;
  *ok = EvaluateColumnExpression(&c, &v) != 0;
  if (*ok) {
    char buffer[300];
    if (v.tag == kTagFloat && v.u.number == 0) {
      // A negative zero (a coordinate converted from 0) is written as the 0 it is.
      strcpyn(buffer, "0", sizeof buffer);
    } else if (v.tag == kTagFloat && std::isfinite(v.u.number)) {
      // Every digit a reader needs to get the same number back (the display form keeps
      // six, which lost the rest on every export).
      std::snprintf(buffer, sizeof buffer, "%.15g", v.u.number);
      if (std::strtod(buffer, nullptr) != v.u.number) std::snprintf(buffer, sizeof buffer, "%.17g", v.u.number);
    } else {
      ValueToText(&v, buffer, sizeof buffer, c.decimals);
    }
    out = buffer;
    if (IsText(c.type)) {
      while (!out.empty() && out.back() == ' ') out.pop_back();
    } else {
      const std::size_t first = out.find_first_not_of(' ');
      out = first == std::string::npos ? "" : out.substr(first);
    }
  }
  FreeValue(&v);
  return out;
}

// A text of delimited output between double quotes, a quote doubled. Line breaks stay as
// they are: inside the quotes they belong to the value, as the delimited reader (ours and
// every other) reads them back; a blank in their place changed the text.
std::string Quoted(const std::string &s) {
  std::string out = "\"";
  for (char ch : s) {
    if (ch == '"') out += '"';
    out += ch;
  }
  return out + "\"";
}

// A view over two tables whose every column is one column of either: the 1-based numbers
// of the columns of the second, which an import moves into the lookup table again. The
// numbers are those the reader takes (1-based column numbers), never the 0-based index
// of the first such column, which rebuilt the wrong tables. Empty for any other table.
std::vector<int> SplitColumns(const TableRecord *t) {
  std::vector<int> second;
  if (t->memberCount != 2 || t->storageClass == kClassBase) return second;
  bool first = false;
  for (int k = 0; k < t->columnCount; ++k) {
    void *reference = nullptr;
    std::uint8_t column = 0;
    if (!t->columns[k].code ||
        !GetSingleColumnRef(static_cast<const ExpressionCode *>(t->columns[k].code), &reference, &column))
      return {};
    if (reference == t->members[1] || reference == t->sourceTables[1]) second.push_back(k + 1);
    else if (reference == t->members[0] || reference == t->sourceTables[0]) first = true;
    else return {};
  }
  if (!first) second.clear();
  return second;
}

// The rows are gathered a slice at a time under the progress meter, and the files are
// written only once every row is in: Cancel leaves the target as it was.
struct ExportJob {
  TableRecord *table = nullptr;
  InterchangeFile *file = nullptr;
  RowCursor *cursor = nullptr;  // null without objects
  std::int32_t rows = 0, next = 1;
  int ok = 1;
};

constexpr std::int32_t kExportRowsPerStep = 256;

std::uint16_t ExportRowsStep(ProgressState *state) {
  auto *job = static_cast<ExportJob *>(state->operation);
  TableRecord *t = job->table;
  std::int32_t n = 0;
  for (; n < kExportRowsPerStep && job->next <= job->rows; ++n, ++job->next) {
    const std::int32_t r = job->next;
    ErrorStack *stack = GetErrorStack();
    const int before = stack ? stack->entryCount : 0;
    if (!FetchRow(t, 5, r)) {
      // A deleted row has nothing to write; a row that could not be read ends the export.
      if (!stack || stack->entryCount > before) {
        job->ok = 0;
        break;
      }
      continue;
    }
    std::vector<std::string> values;
    std::vector<std::uint8_t> quoted;
    // A column that cannot be evaluated for a row (a division by zero) ends the export
    // with its error, as a copy of the table by Commit Table As ends: no file is written
    // with an empty value standing for it.
    bool evaluated = true;
    for (int k = 0; k < t->columnCount && evaluated; ++k) {
      values.push_back(ColumnText(t->columns[k], &evaluated));
      quoted.push_back(IsText(t->columns[k].type) ? 1 : 0);
    }
    if (!evaluated) {
      job->ok = 0;
      break;
    }
    ObjectHandle h = nullptr;
    if (job->cursor) {
      ObjectRecord *rec = nullptr;
      const std::int32_t id = RowNumberToRowId(t, r);
      if (NewObject(&h, &rec, kObjPoint, 0) &&
          RowCursorReadRow(job->cursor, static_cast<std::uint32_t>(id), 1, rec) != 1)
        FreeObject(&h);
      ClearErrors();
    }
    job->file->rows.push_back(std::move(values));
    job->file->quoted.push_back(std::move(quoted));
    job->file->objects.push_back(h);
  }
  const bool ended = !job->ok || job->next > job->rows;
  if (ended) SetProgressComplete(state, 1);
  if (!UpdateProgress(state, 1.0, n, 0) && !ended) return 0;
  return ended ? 0 : 1;
}

const char *ExportRowsText(ProgressState *state, char *buffer) {
  auto *job = static_cast<ExportJob *>(state->operation);
  char count[24];
  std::snprintf(count, sizeof count, "%ld", static_cast<long>(job->file->rows.size()));
  std::string text = LoadResString(kTextExportRows);
  const std::size_t at = text.find("^0");
  if (at != std::string::npos) text.replace(at, 2, count);
  strcpyn(buffer, text.c_str(), 256);
  return buffer;
}

// The version the header states: the oldest reader that can take the file. It starts from
// the table's version (never below the form with a Charset line), and rises for date
// columns, for the datum of the objects' system and for what the objects use. The file is
// written once every row is in, so the version line is right from the start and never
// rewritten over the lines after it.
int DatumVersion(const CoordSys &cs) {
  if (GetCoordSysProjection(&cs) == 0) return 0;  // a non-earth system has no datum
  DatumBlock datum{};
  GetCoordSysDatumBlock(&cs, &datum);
  int d = 0;
  if (!FindDatumNumber(&datum, &d)) return 0;
  if ((d >= 115 && d <= 150) || (d >= 1004 && d <= 1011)) return 600;
  if ((d >= 151 && d <= 152) || (d >= 1012 && d <= 1014)) return 700;
  if (d >= 1015 && d <= 1016) return 750;
  if ((d >= 153 && d <= 154) || (d >= 1017 && d <= 1019)) return 800;
  if (d == 1020) return 900;
  if (d >= 155 && d <= 156) return 950;
  return 0;
}

int ObjectVersion(const ObjectRecord *o) {
  if (o->type == kObjText && TextHasLabelLine(o)) return 950;
  if (UsesPointPenWidth(o)) return 450;
  if (o->type == kObjPolyline || o->type == kObjRegion) {
    int storage = 1;
    GetObjectStorageKind(o, &storage, 0);
    if (storage == 2) return 780;
    if (storage != 1) return 800;
    return 0;  // kind 1 needs no more than the lowest version written
  }
  if (o->type == kObjReserved11 || o->type == kObjReserved12) return 300;
  return 0;
}

int InterchangeVersion(TableRecord *t, const InterchangeFile &f) {
  int v = std::max(GetTableEditVersion(t), 300);
  for (const InterchangeColumn &c : f.columns)
    if (c.type == kTagDate) v = std::max(v, 450);
  if (f.hasCoordSys) v = std::max(v, DatumVersion(f.cs));
  for (ObjectHandle h : f.objects) {
    if (!h) continue;
    v = std::max(v, ObjectVersion(LockObject(h)));
    UnlockObject(h);
  }
  return std::min(v, 950);
}

// The names the header gives the columns: names an import takes as new column names.
// A query's computed columns are named by their expression ("pop*2", "Left$(name, 3)"),
// and two may be named alike; such a name is made valid and unique as the dBASE copy
// makes it, while a column whose own name is already fit keeps it.
std::vector<std::string> HeaderColumnNames(const TableRecord *t) {
  std::vector<std::string> names(static_cast<std::size_t>(t->columnCount));
  std::vector<bool> kept(names.size(), false);
  MemHandle taken = nullptr;
  for (int k = 0; k < t->columnCount; ++k) {
    char own[kTableNameSize];
    strcpyn(own, t->columns[k].name, sizeof own);
    MakeValidColumnName(own, nullptr);
    if (!StringsEqual(own, t->columns[k].name) || NameListFind(&taken, own, nullptr, 0)) continue;
    NameListAdd(&taken, own, nullptr, 0, 0);
    names[static_cast<std::size_t>(k)] = own;
    kept[static_cast<std::size_t>(k)] = true;
  }
  for (int k = 0; k < t->columnCount; ++k) {
    if (kept[static_cast<std::size_t>(k)]) continue;
    char name[kTableNameSize];
    strcpyn(name, t->columns[k].name, sizeof name);
    MakeValidColumnName(name, &taken);
    names[static_cast<std::size_t>(k)] = name;
  }
  ffree2(&taken);
  return names;
}

// The 1-based numbers of the columns that are a plain reference to an indexed column of
// one of the table's own files: the Index line, so that an import indexes them again.
std::vector<int> IndexedColumns(const TableRecord *t) {
  std::vector<int> out;
  for (int k = 0; k < t->columnCount && out.size() < 29; ++k) {
    void *reference = nullptr;
    std::uint8_t column = 0;
    if (!t->columns[k].code ||
        !GetSingleColumnRef(static_cast<const ExpressionCode *>(t->columns[k].code), &reference, &column))
      continue;
    for (int m = 0; m < t->memberCount; ++m) {
      const TableStorage *s = t->members[m];
      if (!s || reference != s) continue;
      if (s->fields && column < s->fieldCount && s->fields[column].index) out.push_back(k + 1);
      break;
    }
  }
  return out;
}

int ExportRows(TableRecord *t, const char *path, int kind, const ExportOptions &o) {
  const std::int32_t rows = GetTableRowCount(t);
  InterchangeFile f;
  f.delimiter = kind == kFormatInterchange ? ',' : o.delimiter;
  // The header names the set the texts are written in (the writer converts them).
  f.charset = CharsetName(o.charset >= 0 ? o.charset : SystemCharset());
  const std::vector<std::string> names = kind == kFormatInterchange ? HeaderColumnNames(t) : std::vector<std::string>();
  for (int k = 0; k < t->columnCount; ++k) {
    InterchangeColumn col{};
    strcpyn(col.name, kind == kFormatInterchange ? names[static_cast<std::size_t>(k)].c_str() : t->columns[k].name,
            sizeof col.name);
    col.type = t->columns[k].type;
    col.width = t->columns[k].width;
    col.decimals = t->columns[k].decimals;
    if (col.type == kTagChar && col.width == 0) col.width = 254;
    f.columns.push_back(col);
  }
  if (kind == kFormatInterchange) {
    f.unique = SplitColumns(t);
    f.index = IndexedColumns(t);
    // The reader keeps one number fewer beside a Unique line.
    if (!f.unique.empty() && f.index.size() > 28) f.index.resize(28);
  }
  const bool objects = kind == kFormatInterchange && t->objectMember != 0;
  if (objects && GetTableCoordSys(t, &f.cs)) f.hasCoordSys = 1;
  RowCursor cursor{};
  const bool cursorOpen = objects && RowCursorOpen(&cursor, t);
  ExportJob job;
  job.table = t;
  job.file = &f;
  job.cursor = cursorOpen ? &cursor : nullptr;
  job.rows = rows;
  int ok = 1;
  // Held in use for the whole run: each row fetched on its own would open and close the
  // table's files again.
  const bool held = AcquireTable(t) != 0;
  if (rows > 0) {
    std::string title = LoadResString(kTextExportTitle);
    const std::size_t at = title.find("^0");
    if (at != std::string::npos) title.replace(at, 2, t->name);
    ProgressState progress;
    InitProgressState(&progress, &job, title.c_str(), kProgressCancel, rows);
    progress.text = ExportRowsText;
    const std::uint32_t done = RunProgressOperation(&progress, ExportRowsStep);
    ok = job.ok;
    if (ok && !done) {
      // Cancelled: nothing is written.
      if (!GetLastErrorCode()) PostError(4, kMsgOperationCancelled, nullptr, nullptr);
      ok = 0;
    }
  }
  if (cursorOpen) RowCursorClose(&cursor);
  if (held) ReleaseTable(t);
  if (ok && kind == kFormatInterchange) {
    f.version = InterchangeVersion(t, f);
    ok = WriteInterchangeFile(path, f);
  }
  if (ok && kind != kFormatInterchange) {
    std::string text;
    const char d = kind == kFormatCsv ? ',' : o.delimiter;
    if (o.titles) {
      for (std::size_t k = 0; k < f.columns.size(); ++k) {
        if (k) text += d;
        text += Quoted(f.columns[k].name);
      }
      text += '\n';
    }
    for (std::size_t r = 0; r < f.rows.size() && ok; ++r) {
      // A stop asked for on the way: nothing is written.
      if (r % 256 == 255 && PollUserBreak()) {
        PostError(4, kMsgOperationCancelled, nullptr, nullptr);
        ok = 0;
      }
      for (std::size_t k = 0; k < f.rows[r].size(); ++k) {
        if (k) text += d;
        text += f.quoted[r][k] ? Quoted(f.rows[r][k]) : f.rows[r][k];
      }
      text += '\n';
    }
    if (ok && o.charset >= 0) {
      std::string converted;
      if (ConvertCharsetCopy(SystemCharset(), o.charset, text.data(), text.size(), &converted))
        text.swap(converted);
    }
    // Whole or not at all: a full disk leaves no partial file, and the file Overwrite
    // would replace stays as it was.
    if (ok) {
      ok = ReplaceFile(path, text.data(), text.size());
      // A full disk was told as such, naming the file.
      if (!ok && !HasDiskFullError()) PostError(4, 923, path, nullptr);
    }
  }
  FreeInterchangeFile(&f);
  return ok;
}

// The name a .cpg beside a dBASE file of the set gives its readers ("UTF-8", "1252",
// "ISO-8859-5"), empty for a set no such name reads back as.
std::string CodePageFileName(int charset) {
  std::string name;
  if (charset == kCharsetUtf8) {
    name = "UTF-8";
  } else if (const int page = CharsetCodePage(charset); page > 0 && DbfLanguageDriver(page) != 0) {
    name = std::to_string(page);
  } else if (const char *encoding = CharsetEncodingName(charset)) {
    // In capitals, as GDAL writes and reads them ("ISO-8859-1").
    for (const char *c = encoding; *c; ++c) name += static_cast<char>(std::toupper(static_cast<unsigned char>(*c)));
  }
  return !name.empty() && CharsetFromCodePageName(name.c_str()) == charset ? name : std::string();
}

// The .cpg of a dBASE file written in the set: needed when its header's language driver
// byte cannot name the set (UTF-8, the ISO sets), else the file read back in another set;
// rewritten when one lies beside the target already, which would otherwise name the set
// of the file replaced. Written into the work folder; `cpg` is then its path there, empty
// when the file needs none. 0 when it cannot be written.
int WriteCodePageFile(const char *work, const char *target, int charset, std::string *cpg) {
  cpg->clear();
  char beside[kMaxPath];
  strcpyn(beside, target, sizeof beside);
  ReplaceExtension(beside, ".cpg");
  const bool needed = DbfLanguageDriver(CharsetCodePage(charset)) == 0 || CheckFileAccess(beside, 0) == 0;
  const std::string name = needed ? CodePageFileName(charset) : std::string();
  if (name.empty()) return 1;
  const std::string path = std::string(work) + "/export.cpg";
  char os[kMaxPath * 4];
  std::FILE *f = PathToOs(path.c_str(), os, sizeof os) ? std::fopen(os, "wb") : nullptr;
  bool ok = f && std::fwrite(name.data(), 1, name.size(), f) == name.size();
  if (f && std::fclose(f) != 0) ok = false;
  if (!ok) return 0;  // the caller names the target
  *cpg = path;
  return 1;
}

// dBASE: the table engine writes a dBASE copy of the table (its rows as the user reads
// them, in the Charset asked for) in a private folder beside the target; only its .dbf
// (with the .cpg that names its set, where one is needed) is then moved to the target, so
// a failed copy leaves the target as it was.
int ExportDbase(TableRecord *t, const char *path, const ExportOptions &o) {
  std::string folder = path;
  const std::size_t slash = folder.find_last_of('/');
  folder = slash == std::string::npos ? std::string(".") : folder.substr(0, slash);
  if (folder.empty()) folder = "/";
  // The work folder has a hidden name of our own: a run killed while it wrote leaves it
  // to the next writer in the folder, which removes it.
  char osFolder[kMaxPath * 4], work[kMaxPath];
  if (!PathToOs(folder.c_str(), osFolder, sizeof osFolder)) {
    PostError(4, 923, path, nullptr);
    return 0;
  }
  RemoveStaleFilesBeside(osFolder);
  if (!PathFromOs(HiddenNameBeside(osFolder, ".export").c_str(), work, sizeof work) || !CreateDirectoryTree(work)) {
    PostError(4, 923, work, nullptr);
    return 0;
  }
  const std::string tab = std::string(work) + "/export.tab";
  SourceOpenOptions options{};
  InitSourceOpenOptions(kSourceKindDbase, &options);
  if (o.charset >= 0) options.charset = static_cast<std::int16_t>(o.charset);
  else options.charset = static_cast<std::int16_t>(SystemCharset());
  auto saved = std::make_unique<SavedErrors>();
  SaveErrors(saved.get());
  // What the copy says of its files names the file asked for, never the work folder's
  // names; a copy that said why it failed (a value its field does not hold) is not told
  // again as a file that cannot be made.
  const std::string workDbf = std::string(work) + "/export.dbf";
  PushShownName(work, folder.c_str());
  PushShownName(tab.c_str(), path);
  PushShownName(workDbf.c_str(), path);
  const unsigned failures = FailuresPosted();
  int ok = CreateTableCopy(t, tab.c_str(), kSourceKindDbase, &options, nullptr, -1);
  const bool told = FailuresPosted() != failures;
  PopShownName();
  PopShownName();
  PopShownName();
  if (!ok && HasDiskFullError()) {
    // A full disk is told of the file asked for, not of the copy's work folder and its
    // saving.
    RestoreErrors(saved.get());
    PostError(4, kMsgDiskFullWrite, path, nullptr);
  } else if (!ok && !told) {
    PostError(4, 923, path, nullptr);
  }
  if (ok) {
    char dbf[kMaxPath];
    strcpyn(dbf, tab.c_str(), sizeof dbf);
    ReplaceExtension(dbf, ".dbf");
    char found[kMaxPath];
    if (CheckFileAccess(dbf, 0) != 0 && FindPathIgnoringCase(dbf, found, sizeof found)) strcpyn(dbf, found, sizeof dbf);
    std::string cpg;
    ok = WriteCodePageFile(work, path, options.charset, &cpg);
    // The .dbf and the .cpg that names its set go in as one: a run killed between the two
    // would leave the new file read in the set of the old one's .cpg. An old .cpg that
    // no name of the new set replaces goes with the old file.
    char target[kMaxPath];
    strcpyn(target, path, sizeof target);
    ReplaceExtension(target, ".cpg");
    std::vector<std::pair<std::string, std::string>> moves = {{dbf, path}};
    std::vector<std::string> goes;
    if (!cpg.empty()) moves.emplace_back(cpg, target);
    else if (CheckFileAccess(target, 0) == 0) goes.emplace_back(target);
    if (ok) ok = MoveFilesInTogether(moves, goes);
    if (!ok && !HasDiskFullError()) PostError(4, 923, path, nullptr);
  }
  RemoveDirectoryTree(work);
  return ok;
}

}  // namespace

int RunExportStatement(int) {
  NextToken();  // past "export"
  char name[kTableNameSize];
  if (!ParseTableName(name)) return 0;
  if (!ExpectKeyword(kKwInto)) return 0;
  char path[kMaxPath];
  if (!ParseFileNameClause(path, sizeof path)) return 0;
  // In compile mode a format the run computes is not known (kFormatNone): every clause of
  // any format is read then.
  const bool check = IsCompileMode();
  // An extension of a format Export does not write is a name like any other.
  int kind = check && !*path ? kFormatNone : FormatOfPath(path);
  if (kind && !IsExportFormat(kind)) kind = kFormatInterchange;
  ExportOptions o;
  DxfExportOptions dxf;
  DxfExportClauseState dxfState;
  bool csvType = false;  // the CSV type named (told so in messages)
  if (IsKeyword(kKwType)) {
    NextToken();
    if (!ParseFormatWord(&kind)) return 0;
    if (kind && !IsExportFormat(kind)) {
      PostError(4, kMsgUnknownTableType, FormatWord(kind), nullptr);
      return 0;
    }
    // The CSV type named is delimited text that starts from the comma: a Delimiter clause
    // then gives its own (only a file named .csv without a Type keeps the comma whatever).
    if (kind == kFormatCsv) {
      kind = kFormatText;
      o.delimiter = ',';
      csvType = true;
    }
  }
  while (HasCurrentToken()) {
    if (IsKeyword(kKwOverwrite)) {
      NextToken();
      o.overwrite = 1;
    } else if (IsDxfExportClause()) {
      if (kind && kind != kFormatDxf) {
        char found[64];
        TokenText(CurrentToken(), found, sizeof found);
        PostError(4, kMsgExportClause, found, FormatWord(csvType ? kFormatCsv : kind));
        return 0;
      }
      if (!ParseDxfExportClause(&dxf, &dxfState)) return 0;
    } else if (IsKeyword(kKwDelimiter) || IsKeyword(kKwTitles)) {
      if (kind && kind != kFormatText && kind != kFormatCsv) {
        char found[64];
        TokenText(CurrentToken(), found, sizeof found);
        PostError(4, kMsgExportClause, found, FormatWord(kind == kFormatDbase ? kFormatDbase : kFormatInterchange));
        return 0;
      }
      if (IsKeyword(kKwTitles)) {
        NextToken();
        o.titles = 1;
        continue;
      }
      NextToken();
      const Token *t = CurrentToken();
      char given = 0;
      if (t && t->tag == kTokenString) {
        char *d = nullptr;
        if (!ParseTextHandle(&d)) return 0;
        given = d[0];
        ffree2(&d);
      } else {
        std::int32_t code = 0;
        if (!t || !ParseLongClause(&code) || (!check && (code < 1 || code > 255))) {
          PostError(4, kMsgExportDelimiter, nullptr, nullptr);
          return 0;
        }
        given = static_cast<char>(code);
      }
      // A quote or a line break between the values makes a file no reader takes apart
      // again (the quotes of the texts, the lines of the rows): refused before any file is
      // written.
      if (given == '"' || given == '\r' || given == '\n') {
        const char *shown = given == '"' ? "Chr$(34)" : given == '\r' ? "Chr$(13)" : "Chr$(10)";
        PostError(4, kMsgExportDelimiterUnreadable, shown, nullptr);
        return 0;
      }
      if (kind == kFormatText && given) o.delimiter = given;
    } else if (IsKeyword(kKwCharset)) {
      std::int16_t charset = 0;
      if (!ParseCharsetWordClause(&charset)) return 0;
      // Texts are converted from the system's set into the one named; a set no
      // conversion exists for is refused, never written unconverted under its name.
      const bool same = charset == kCharsetNeutral || charset == SystemCharset() ||
                        CharsetCodePage(charset) == SystemCodePage();
      if (!same && !IsConvertibleCharset(charset)) {
        PostError(4, kMsgStatementNotAvailable, "Export Charset", nullptr);
        return 0;
      }
      o.charset = same ? -1 : charset;
    } else if (IsStatementStartToken(CurrentToken())) {
      break;  // the next statement of the text
    } else {
      return ExpectKeyword(kKwOverwrite);  // says what stands there
    }
  }
  if (check) return 1;
  TableRecord *t = FindTable(name);
  if (!t) {
    PostTableNotOpen(kMsgTableNotOpen, name);
    return 0;
  }
  if (t->tableType == kTableSeamless) {
    // Its rows are the catalogue of its members, not the rows the user sees through it:
    // each member is exported on its own.
    PostError(4, kMsgExportSeamless, t->name, nullptr);
    return 0;
  }
  if (kind == kFormatInterchange && t->tableType != kTableOrdinary) {
    // A map's cosmetic layer, a layout's frames and the like have no columns of their
    // own to write (the header said "Columns 0", which no import reads).
    PostError(4, kMsgTableNotUsable, t->name, nullptr);
    return 0;
  }
  if (!CheckFileNameForWriting(path)) return 0;
  // A file the system holds (a file of an open table, the exported one's own among them)
  // is never written over, Overwrite or not: the table would lose its rows under it.
  std::vector<std::string> written = {path};
  if (kind == kFormatInterchange) {
    char data[kMaxPath];
    strcpyn(data, path, sizeof data);
    ReplaceExtension(data, ".cvd");
    written.push_back(data);
  }
  for (const std::string &file : written)
    if (RefuseHeldFile(file.c_str())) return 0;
  // Without Overwrite no file there is replaced: an interchange pair's data file beside
  // no header of its own is somebody's file all the same.
  for (const std::string &file : written)
    if (!o.overwrite && CheckFileAccess(file.c_str(), 0) == 0) {
      PostError(4, kMsgFileExistsNoOverwrite, file.c_str(), nullptr);
      return 0;
    }
  // Overwrite replaces a file, but not one marked read-only.
  for (const std::string &file : written)
    if (RefuseReadOnlyFile(file.c_str())) return 0;
  if (kind == kFormatDxf) return ExportDxfFile(name, path, dxf);
  if (kind == kFormatDbase) return ExportDbase(t, path, o);
  return ExportRows(t, path, kind, o);
}

int RunImportStatement(int);
int RunReloadStatement(int);
void InstallImportExportCommands();

void InstallInterchangeStatements() {
  InstallImportExportCommands();
  const int checked = kHandlerParsesInCompileMode;
  RegisterStatementHandler(kDispatchMain, kKwExport, RunExportStatement, checked);
  RegisterStatementHandler(kDispatchMain, kKwImport, RunImportStatement, checked);
  RegisterStatementHandler(kDispatchMain, kKwReload, RunReloadStatement, checked);
}

}  // namespace cv
