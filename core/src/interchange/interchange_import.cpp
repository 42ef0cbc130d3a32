// Import of an interchange pair into native tables. The whole pair is read first, so a
// damaged header or file changes nothing on disk; only then are the target's files made.
// Tables are made from table-storage records directly (never from statement text with
// the file's names pasted in); rows are appended to the new data file and objects written
// to the new map file directly, then the tables are opened again. A split table (unique clause) becomes a main and a lookup table with
// an integer key column each, and a view definition under the target's name.
#include "interchange/interchange_import.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <map>
#include <utility>
#include <memory>
#include <string>
#include <vector>

#include "foundation/charset.h"
#include "coordsys/coordsys.h"
#include "foundation/error_stack.h"
#include "foundation/file_kinds.h"
#include "foundation/file_replacement.h"
#include "interchange/interchange_file.h"
#include "foundation/message_ids.h"
#include "interchange/new_table_rows.h"
#include "foundation/mbstring.h"
#include "foundation/memory_handle.h"
#include "objects/object_record.h"
#include "tables/open_tables.h"
#include "foundation/paths.h"
#include "tables/formats/dbase/dbase_source.h"
#include "tables/rows/object_session.h"
#include "tables/rows/object_store.h"
#include "tables/edits/row_edit.h"
#include "tables/rows/row_fetch.h"
#include "tables/indexes/table_indexes.h"
#include "tables/sources/table_source.h"
#include "tables/structure/table_structure.h"
#include "tables/table_versions.h"
#include "tables/structure/table_file_paths.h"
#include "language/lexer/token.h"
#include "foundation/value.h"
#include "foundation/vfile.h"
#include "platform/framework/framework.h"
#include "settings/preferences.h"
#include "dialogs/progress_meter.h"
#include "foundation/res_string.h"
#include "tables/definition/table_definition.h"

namespace cv {

namespace {

constexpr const char *kKeyColumn = "JoinKey";

// The key bytes a column adds to the unique-value key (a key of 256 bytes or more is
// refused, as the index of the keys could not hold it).
int KeySize(const InterchangeColumn &c) {
  switch (c.type) {
    case kTagChar: return c.width;
    case kTagDecimal: case kTagFloat: case kTagLargeInt: case kTagDateTime: return 8;
    case kTagInteger: case kTagDate: case kTagTime: return 4;
    case kTagSmallInt: return 2;
    default: return 1;
  }
}

// A field's value as the column holds it; false (value cleared) for an empty field.
bool FieldValue(const std::string &text, const FieldDef &f, Value *v) {
  *v = Value{};
  if (text.empty()) return false;
  if (!ValueFromText(text.c_str(), f.type, f.type == kTagChar ? f.width : 254, f.decimals, 1, v)) {
    FreeValue(v);
    *v = Value{};
    ClearErrors();
    return false;
  }
  return true;
}

// The text by which equal lookup values are found equal: the value as the column keeps
// it, written back as text (so "1.0" and "1" of a number column are one key).
std::string KeyText(const Value &v, bool present, const FieldDef &f) {
  if (!present) return std::string(1, '\0');
  char buffer[300];
  Value copy{};
  if (!DuplicateValue(&copy, &v)) return std::string();
  ValueToText(&copy, buffer, sizeof buffer, f.decimals);
  FreeValue(&copy);
  std::string s = buffer;
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s + '\x01';
}

bool WriteText(const std::string &path, const std::string &text) {
  return ReplaceFile(path.c_str(), text.data(), text.size()) != 0;
}

std::string FileName(const std::string &path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

void InterchangeSplitNames(const char *base, int rename, char *mainName, char *lookupName,
                           std::size_t size) {
  std::string a = base, b = base;
  if (a.size() < 8) {
    a += '1';
    b += '2';
  } else {
    const char last = a.back();
    a.back() = (last == '1' || last == '2') ? 'a' : '1';
    b.back() = (last == '1' || last == '2') ? 'b' : '2';
  }
  if (rename) {
    for (std::string *s : {&a, &b})
      for (std::size_t i = 0; i < s->size(); ++i) {
        const unsigned char ch = static_cast<unsigned char>((*s)[i]);
        (*s)[i] = static_cast<char>(i < 3 ? std::toupper(ch) : std::tolower(ch));
      }
  }
  strcpyn(mainName, a.c_str(), size);
  strcpyn(lookupName, b.c_str(), size);
}

namespace {

// The resource text with ^0 and ^1 filled (the text is ours, the arguments are not).
std::string FormatText(unsigned id, const char *a0, const char *a1 = nullptr) {
  const std::string format = ResStringExists(id) ? LoadResString(id) : "";
  std::string out;
  for (std::size_t i = 0; i < format.size(); ++i) {
    if (format[i] == '^' && i + 1 < format.size() && (format[i + 1] == '0' || format[i + 1] == '1')) {
      const char *arg = format[i + 1] == '0' ? a0 : a1;
      out += arg ? arg : "";
      ++i;
    } else {
      out += format[i];
    }
  }
  return out;
}

// A pair without its data file: the rows would all be empty, so the user is asked first,
// unless the file has one column that is not an "ID" (the objects are what it carries).
// Without an answer (no one to ask) the import is cancelled.
bool MissingDataAccepted(const InterchangeFile &f, const char *source) {
  if (!f.dataMissing) return true;
  if (f.columns.size() == 1 && !StringsEqualNoCase(f.columns[0].name, "ID")) return true;
  char data[kMaxPath];
  strcpyn(data, source, sizeof data);
  ReplaceExtension(data, ".cvd");
  const std::string text = FormatText(kMsgImportDataMissing, data);
  const std::string caption = ResStringExists(kTextImportCaption) ? LoadResString(kTextImportCaption) : "";
  // OK/Cancel with Cancel the default: an unanswered question writes nothing.
  return ShowFwMessageBox(0, text.c_str(), caption.c_str(), 0x121) == kFwOk;
}

// The import log beside the source (".RPT"), when the preferences ask for one: the
// format, the start and end times, the time taken and the rows imported. A log that
// cannot be written is dropped without a message: it never stops an import.
struct ImportLog {
  int file = 0;
  std::time_t start = 0;
};

std::string TimeText(std::time_t t) {
  char b[64] = "";
  std::tm parts{};
  if (localtime_r(&t, &parts)) std::strftime(b, sizeof b, "%a %b %d %H:%M:%S %Y", &parts);
  return b;
}

void LogLine(ImportLog *log, const std::string &line) {
  if (!log->file) return;
  const std::string text = line + "\n";
  if (VFileWrite(log->file, text.data(), static_cast<int>(text.size())) != static_cast<int>(text.size())) {
    VFileClose(log->file);
    VFileFree(log->file);
    log->file = 0;
  }
}

void BeginImportLog(ImportLog *log, unsigned formatName, const char *source) {
  *log = ImportLog{};
  std::uint16_t wanted = 0;
  if (!GetPreference(&wanted, kPrefGeneral, kPrefImportLog, 2) || !wanted) return;
  char path[kMaxPath];
  strcpyn(path, source, sizeof path);
  ReplaceExtension(path, ".RPT");
  const int file = NewVFileHandleUnchecked(path, 0);
  if (!file) return;
  if (VFileOpenBinary(file, kVFileCreate, nullptr) < 0) {
    VFileFree(file);
    return;
  }
  log->file = file;
  log->start = std::time(nullptr);
  LogLine(log, FormatText(kTextLogTitle, LoadResString(formatName)));
  LogLine(log, FormatText(kTextLogStart, TimeText(log->start).c_str()));
}

void EndImportLog(ImportLog *log, std::int32_t rows) {
  if (!log->file) return;
  const std::time_t end = std::time(nullptr);
  LogLine(log, FormatText(kTextLogEnd, TimeText(end).c_str()));
  const long seconds = static_cast<long>(end - log->start);
  char elapsed[48], count[24];
  std::snprintf(elapsed, sizeof elapsed, "%ld:%02ld:%02ld", seconds / 3600, seconds / 60 % 60, seconds % 60);
  std::snprintf(count, sizeof count, "%ld", static_cast<long>(rows));
  LogLine(log, FormatText(kTextLogElapsed, elapsed));
  LogLine(log, FormatText(kTextLogRows, count));
  if (log->file) {
    VFileClose(log->file);
    VFileFree(log->file);
  }
  log->file = 0;
}

// The row phase, a slice of rows per step of the progress meter.
struct RowJob {
  InterchangeFile *file = nullptr;
  InterchangeReader *reader = nullptr;
  std::size_t lastKb = 0;                       // the header position reported so far
  std::unique_ptr<SavedErrors> readerErrors;    // a damaged object clause's message
  newtable::TableFill *main = nullptr, *lookup = nullptr;
  const std::vector<int> *inLookup = nullptr, *position = nullptr;
  const std::vector<FieldDef> *mainFields = nullptr, *lookupFields = nullptr;
  bool split = false;
  std::map<std::string, std::int32_t> keys;
  std::size_t next = 0;
  std::int32_t taken = 0;
  int rowsOk = 1;
  char message[128] = "";
};

constexpr std::size_t kRowsPerStep = 256;

int ImportOneRow(RowJob *job, std::size_t r) {
  InterchangeFile &f = *job->file;
  std::string key;
  for (std::size_t k = 0; k < f.columns.size(); ++k) {
    const bool lookup = (*job->inLookup)[k] != 0;
    newtable::TableFill &fill = lookup ? *job->lookup : *job->main;
    const FieldDef &fd = (lookup ? *job->lookupFields : *job->mainFields)[static_cast<std::size_t>((*job->position)[k])];
    Value v{};
    const bool present = FieldValue(f.rows[r][k], fd, &v);
    if (lookup) key += KeyText(v, present, fd);
    newtable::SetColumn(&fill, (*job->position)[k], present ? &v : nullptr);
    FreeValue(&v);
  }
  if (job->split) {
    Value number{};
    number.tag = kTagInteger;
    newtable::TableFill &lookup = *job->lookup;
    const auto found = job->keys.find(key);
    if (found == job->keys.end()) {
      number.u.integer = static_cast<std::int32_t>(job->keys.size()) + 1;
      newtable::SetColumn(&lookup, lookup.count - 1, &number);
      std::int32_t row = 0;
      if (!newtable::AppendRow(&lookup, nullptr, &row)) return 0;
      job->keys.emplace(key, number.u.integer);
    } else {
      number.u.integer = found->second;
      for (int k = 0; k < lookup.count; ++k) newtable::SetColumn(&lookup, k, nullptr);
    }
    newtable::SetColumn(job->main, job->main->count - 1, &number);
  }
  std::int32_t row = 0;
  if (!newtable::AppendRow(job->main, f.objects[r], &row)) return 0;
  ++job->taken;
  return 1;
}

// One step reads the next slice of the pair (object clauses and data lines) and takes its
// rows in; the meter follows the position in the header file.
std::uint16_t ImportRowsStep(ProgressState *state) {
  auto *job = static_cast<RowJob *>(state->operation);
  InterchangeFile &f = *job->file;
  FreeInterchangeFile(&f);  // the previous slice
  const int more = ReadInterchangeRows(job->reader, &f, kRowsPerStep);
  if (f.brokenAt && !job->readerErrors) {
    // The reader's message is told again, with the count, once the rows are in.
    job->readerErrors = std::make_unique<SavedErrors>();
    SaveErrors(job->readerErrors.get());
    ClearErrors();
  }
  for (std::size_t r = 0; r < f.rows.size(); ++r) {
    if (!ImportOneRow(job, r)) {
      job->rowsOk = 0;
      break;
    }
  }
  const bool ended = !job->rowsOk || !more;
  if (ended) SetProgressComplete(state, 1);
  const std::size_t kb = InterchangeReadPosition(*job->reader) / 1024;
  const std::int32_t advance = static_cast<std::int32_t>(kb > job->lastKb ? kb - job->lastKb : 0);
  job->lastKb = kb;
  if (!UpdateProgress(state, 1.0, advance, 0) && !ended) return 0;
  return ended ? 0 : 1;
}

const char *ImportRowsText(ProgressState *state, char *buffer) {
  auto *job = static_cast<RowJob *>(state->operation);
  char count[24];
  std::snprintf(count, sizeof count, "%ld", static_cast<long>(job->taken));
  strcpyn(buffer, FormatText(kTextImportRows, count).c_str(), 256);
  return buffer;
}

}  // namespace

int ImportInterchangeFile(const char *source, const char *targetTab, int overwrite,
                          std::int32_t *rowsIn) {
  if (rowsIn) *rowsIn = 0;
  if (!source || !targetTab || !*targetTab) return 0;
  InterchangeFile f;
  f.allowMissingData = 1;
  // The header first: a damaged header is refused before anything is written. The rows
  // are read a slice at a time under the progress meter; a damaged object clause part
  // way keeps the rows before it.
  InterchangeReader reader;
  if (!BeginInterchangeRead(source, &f, &reader)) {
    FreeInterchangeFile(&f);
    return 0;
  }
  if (!MissingDataAccepted(f, source)) {
    FreeInterchangeFile(&f);
    PostError(4, kMsgOperationCancelled, nullptr, nullptr);
    return 0;
  }
  const std::vector<int> indexList = f.index;
  const std::string description = f.description;

  char base[kMaxPath];
  TableNameFromPath(targetTab, base);
  base[kTableNameSize - 1] = '\0';
  const bool split = !f.unique.empty();
  char mainName[kTableNameSize], lookupName[kTableNameSize];
  std::string mainTab = targetTab, lookupTab;
  if (split) {
    InterchangeSplitNames(base, f.rename, mainName, lookupName, sizeof mainName);
    mainTab = newtable::Folder(targetTab) + mainName + ".tab";
    lookupTab = newtable::Folder(targetTab) + lookupName + ".tab";
  } else {
    strcpyn(mainName, base, sizeof mainName);
  }

  // The columns of each table; where each file column goes.
  std::vector<FieldDef> mainFields, lookupFields;
  std::vector<int> inLookup(f.columns.size(), 0), position(f.columns.size(), 0);
  int keyLength = 0;
  for (std::size_t k = 0; k < f.columns.size(); ++k) {
    const InterchangeColumn &c = f.columns[k];
    bool unique = false;
    for (int u : f.unique) unique = unique || u == static_cast<int>(k) + 1;
    std::vector<FieldDef> &fields = unique ? lookupFields : mainFields;
    inLookup[k] = unique;
    position[k] = static_cast<int>(fields.size());
    newtable::AddField(&fields, c.name, c.type, c.width, c.decimals);
    if (unique) keyLength += KeySize(c);
  }
  if (split) {
    if (keyLength >= 256) {
      PostError(4, kMsgImportKeyTooLong, nullptr, nullptr);
      FreeInterchangeFile(&f);
      return 0;
    }
    newtable::AddField(&mainFields, kKeyColumn, kTagInteger, 4, 0);
    newtable::AddField(&lookupFields, kKeyColumn, kTagInteger, 4, 0);
  }
  if (mainFields.empty()) newtable::AddField(&mainFields, "Id", kTagInteger, 4, 0);

  // The target: refused while open, replaced only with Overwrite.
  std::vector<std::string> targets = {targetTab};
  if (split) targets = {targetTab, mainTab, lookupTab};
  for (const std::string &t : targets) {
    char other[kTableNameSize];
    if (FindVFileByPath(t.c_str(), kKindTable) || FindJoinTableOfFile(t.c_str(), other)) {
      PostError(4, kMsgImportTargetOpen, t.c_str(), nullptr);
      FreeInterchangeFile(&f);
      return 0;
    }
  }
  if (IsTableNameInUse(mainName, 1) || (split && (IsTableNameInUse(lookupName, 1) ||
                                                  IsTableNameInUse(base, 1)))) {
    FreeInterchangeFile(&f);
    return 0;
  }
  for (const std::string &t : targets) {
    if (newtable::AnyFileOf(t) && !overwrite) {
      PostError(4, 1312, t.c_str(), nullptr);
      FreeInterchangeFile(&f);
      return 0;
    }
  }
  // Each table is made whole under names of its own beside its target (the target's
  // replacement names) and moved in over it once whole, as a copy is: a run killed or
  // failing on the way leaves the old tables, or none, never a part of the new ones. The
  // three tables of a split file (its main and lookup tables and the view under the
  // target's name) are all made, indexed and written first, then moved in as one.
  // The new files take the letter case of the target's extension (".TAB" makes ".DAT").
  newtable::ReplacingTable replacing, lookupReplacing, viewReplacing;
  // Whether there is a table there that this import is to replace (Overwrite).
  bool oldTableThere = false;
  for (const std::string &t : targets) oldTableThere = oldTableThere || newtable::AnyFileOf(t);
  if (!replacing.Begin(mainTab) || (split && (!lookupReplacing.Begin(lookupTab) || !viewReplacing.Begin(targetTab)))) {
    FreeInterchangeFile(&f);
    return 0;
  }
  const std::string madeTab = replacing.Made();
  const std::string lookupMade = split ? lookupReplacing.Made() : std::string();
  auto removeMade = [&]() {
    viewReplacing.Discard();
    lookupReplacing.Discard();
    replacing.Discard();
  };

  ImportLog log;
  BeginImportLog(&log, kTextFormatInterchange, source);
  newtable::TableFill mainFill, lookupFill;
  mainFill.table = newtable::MakeTable(mainName, madeTab, mainFields, description, split ? 1 : 0);
  int ok = mainFill.table != nullptr;
  if (ok && split) {
    lookupFill.table = newtable::MakeTable(lookupName, lookupMade, lookupFields, std::string(), 1);
    ok = lookupFill.table != nullptr;
  }
  // Every table of the file is mappable, in the file's system.
  if (ok) ok = CreateMapForTable(mainName, &f.cs);
  if (!ok) {
    newtable::CloseIfOpen(lookupFill.table);
    newtable::CloseIfOpen(mainFill.table);
    removeMade();
    FreeInterchangeFile(&f);
    EndImportLog(&log, 0);
    return 0;
  }
  mainFill.table = newtable::FindTableAny(mainName) ? newtable::FindTableAny(mainName) : mainFill.table;
  if (split && newtable::FindTableAny(lookupName)) lookupFill.table = newtable::FindTableAny(lookupName);

  // The rows, under the progress meter: Cancel takes the new tables away again.
  RowJob job;
  job.file = &f;
  job.reader = &reader;
  job.main = &mainFill;
  job.lookup = &lookupFill;
  job.inLookup = &inLookup;
  job.position = &position;
  job.mainFields = &mainFields;
  job.lookupFields = &lookupFields;
  job.split = split;
  job.rowsOk = newtable::BeginFill(&mainFill) && (!split || newtable::BeginFill(&lookupFill));
  bool cancelled = false;
  if (job.rowsOk) {
    const std::string title = FormatText(kTextImportTitle, LoadResString(kTextFormatInterchange), base);
    strcpyn(job.message, title.c_str(), sizeof job.message);
    ProgressState progress;
    InitProgressState(&progress, &job, job.message, kProgressCancel,
                      static_cast<std::int32_t>(reader.text.size() / 1024 + 1));
    progress.text = ImportRowsText;
    cancelled = RunProgressOperation(&progress, ImportRowsStep) == 0 && job.rowsOk;
  }
  const std::int32_t taken = job.taken;
  const std::int32_t brokenAt = f.brokenAt;
  const std::int32_t objectsWithoutLine = reader.objectsWithoutLine;
  const std::int32_t linesWithoutObject = reader.linesWithoutObject;
  const std::int32_t objectsBeyondBounds = reader.objectsBeyondBounds;
  std::unique_ptr<SavedErrors> readerErrors = std::move(job.readerErrors);
  EndInterchangeRead(&reader);
  // The files are finished before anything is decided; a damaged file that broke off
  // part way, like files the disk would not take, then leaves no table at all.
  int saved = newtable::EndFill(&mainFill);
  if (split && !newtable::EndFill(&lookupFill)) saved = 0;
  const bool unwritten = !saved || HasDiskFullError() || HasError(kMsgFileNotFound);
  const int rowsOk = job.rowsOk;
  FreeInterchangeFile(&f);
  EndImportLog(&log, taken);
  if (cancelled || unwritten) {
    // The user's Cancel, or a full disk: no half table stays behind.
    newtable::CloseIfOpen(lookupFill.table);
    newtable::CloseIfOpen(mainFill.table);
    removeMade();
    if (cancelled && !GetLastErrorCode()) PostError(4, kMsgOperationCancelled, nullptr, nullptr);
    return 0;
  }
  if (!rowsOk || brokenAt) {
    // A file that breaks off part way makes no table: the half-made one goes, and a table
    // Overwrite was to replace stays (or comes back) as it was.
    newtable::CloseIfOpen(lookupFill.table);
    newtable::CloseIfOpen(mainFill.table);
    removeMade();
    if (readerErrors) RestoreErrors(readerErrors.get());
    if (oldTableThere) {
      PostError(4, kMsgImportReplacedKept, std::to_string(taken).c_str(), targetTab);
    } else {
      PostError(4, kMsgImportRowsFailed, std::to_string(taken).c_str(), targetTab);
    }
    return 0;
  }
  if (rowsIn) *rowsIn = taken;
  // Opened again, the tables see their rows as any table does.
  CloseTable(mainFill.table);
  mainFill.table = nullptr;
  if (split) {
    CloseTable(lookupFill.table);
    lookupFill.table = nullptr;
  }
  ok = saved;
  // The tables are opened under their working names for the indexes the file asks for:
  // they move in with them.
  if (ok) {
    ok = OpenTableByFile(madeTab.c_str(), mainName, 1, 0, 0, 0);
    mainFill.table = ok ? newtable::FindTableAny(mainName) : nullptr;
    ok = mainFill.table != nullptr;
  }
  if (ok && split) {
    ok = OpenTableByFile(lookupMade.c_str(), lookupName, 1, 0, 0, 0);
    lookupFill.table = ok ? newtable::FindTableAny(lookupName) : nullptr;
    ok = lookupFill.table != nullptr;
  }
  // The columns the file asks to index, then the key columns of a split table.
  for (int number : indexList) {
    if (!ok) break;
    if (number < 1 || number > static_cast<int>(inLookup.size())) continue;
    const std::size_t k = static_cast<std::size_t>(number - 1);
    TableRecord *t = inLookup[k] ? lookupFill.table : mainFill.table;
    ok = EnsureColumnIndex(t->members[0], position[k], 0, nullptr, nullptr);
  }
  if (ok && split)
    ok = EnsureColumnIndex(mainFill.table->members[0], static_cast<int>(mainFields.size()) - 1, 0, nullptr, nullptr) &&
         EnsureColumnIndex(lookupFill.table->members[0], static_cast<int>(lookupFields.size()) - 1, 0, nullptr,
                           nullptr);
  newtable::CloseIfOpen(lookupFill.table);
  newtable::CloseIfOpen(mainFill.table);
  mainFill.table = lookupFill.table = nullptr;
  if (ok && !split) {
    // Into place over the old table, as one.
    ok = replacing.MoveIn() && OpenTableByFile(mainTab.c_str(), mainName, 0, 0, 0, 0);
  }
  if (ok && split) {
    // The view under the target's name: the file's columns in the file's order, the two
    // tables joined on their keys. It opens them itself, by the names they get: it is
    // written beside the target too, then all three move in.
    std::string columns;
    for (std::size_t k = 0; k < inLookup.size(); ++k) {
      const FieldDef &fd = (inLookup[k] ? lookupFields : mainFields)[static_cast<std::size_t>(position[k])];
      if (!columns.empty()) columns += ", ";
      columns += std::string(inLookup[k] ? lookupName : mainName) + "." + fd.name;
    }
    char tableName[kTableNameSize];
    strcpyn(tableName, base, sizeof tableName);
    const std::string text = std::string("!table\n!version 300\n!charset ") + CharsetName(SystemCharset()) +
                             "\n\nOpen Table \"" + FileName(mainTab) + "\" Hide\nOpen Table \"" +
                             FileName(lookupTab) + "\" Hide\nCreate View " + tableName + " As Select " + columns +
                             " From " + mainName + ", " + lookupName + " Where " + mainName + "." + kKeyColumn +
                             " = " + lookupName + "." + kKeyColumn + "\n";
    ok = WriteText(viewReplacing.Made(), text);
    if (!ok) PostError(4, 923, targetTab, nullptr);
    if (ok) ok = newtable::ReplacingTable::MoveInTogether({&replacing, &lookupReplacing, &viewReplacing});
    if (ok) ok = OpenTableByFile(targetTab, nullptr, 0, 0, 0, 0);
  }
  // Both files are taken in whole, but the user is told when they did not pair up: one
  // of them was cut short.
  if (ok && objectsWithoutLine > 0) {
    char data[kMaxPath];
    strcpyn(data, source, sizeof data);
    ReplaceExtension(data, ".cvd");
    PostError(kSeverityWarning, kMsgInterchangeRowsShort, FileName(data).c_str(),
              std::to_string(objectsWithoutLine).c_str());
  }
  if (ok && linesWithoutObject > 0)
    PostError(kSeverityWarning, kMsgInterchangeObjectsShort, FileName(source).c_str(),
              std::to_string(linesWithoutObject).c_str());
  if (ok && objectsBeyondBounds > 0)
    PostError(kSeverityWarning, kMsgInterchangeObjectsBeyondBounds, FileName(source).c_str(),
              std::to_string(objectsBeyondBounds).c_str());
  return ok;
}

}  // namespace cv
