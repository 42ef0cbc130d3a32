// Worksheet table sources (kinds 2 Lotus and 4 Excel): a range of a worksheet read as
// the rows of a read-only table. The range is the Type clause's Range text (a named range,
// a sheet's name, or cell references), the whole used range of the first sheet with cells
// when none is given; with Titles its first row names the columns and the rows follow it.
//
// The file is read whole into the worksheet model when the source opens, and again when
// a use finds it changed on disk; rows are then found by their cells. A cell whose value
// does not convert to its column's type reads as empty, as a blank cell does: a row never
// shows what a previous row left in the column's buffer.
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <new>
#include <string>
#include <vector>

#include "foundation/charset.h"
#include "foundation/error_stack.h"
#include "foundation/mbstring.h"
#include "foundation/memory_handle.h"
#include "tables/open_tables.h"
#include "foundation/paths.h"
#include "foundation/res_string.h"
#include "tables/table_hooks.h"
#include "tables/sources/table_source.h"
#include "foundation/value.h"
#include "foundation/vfile.h"
#include "tables/formats/worksheet/worksheet.h"
#include "tables/formats/worksheet/worksheet_source.h"
#include "foundation/message_ids.h"

namespace cv {

namespace {
namespace worksheet_source {

// The largest worksheet file read (a workbook's cells are held in memory).
constexpr std::int64_t kMaxWorksheetBytes = 512LL * 1024 * 1024;

struct WorksheetState {
  Worksheet book;
  WorksheetRange range;
  std::int32_t dataFirstRow = 0;
  std::int32_t columns = 0;
  std::int32_t rows = 0;
  struct timespec stamp {};
  long long size = -1;
};

WorksheetState *StateOf(TableSource *s) { return static_cast<WorksheetState *>(s->kindState); }

WorksheetQuestionHooks g_questions;

// The width a column of a type keeps (texts and decimals keep their own).
std::uint8_t WidthOfType(unsigned type, int width) {
  switch (type) {
    case kTagChar:
    case kTagDecimal: return static_cast<std::uint8_t>(width < 1 ? 1 : width > 254 ? 254 : width);
    case kTagSmallInt: return 2;
    case kTagInteger: return 4;
    case kTagLogical: return 1;
    case kTagDateTime:
    case kTagFloat: return 8;
    default: return 4;
  }
}

std::string FileName(int file) {
  char path[kMaxPath] = "";
  if (VFileGetPath(file, path) < 0) return "";
  return path;
}

bool FileStamp(int file, struct timespec *stamp, long long *size) {
  char path[kMaxPath];
  struct stat st {};
  if (VFileGetPath(file, path) < 0 || StatFile(path, &st) != 0) return false;
  *stamp = st.st_mtim;
  *size = static_cast<long long>(st.st_size);
  return true;
}

void PostStatus(int status, int file) {
  unsigned id = kMsgWorksheetUnreadable;
  if (status == kWorksheetNotOpened) id = kMsgWorksheetNotOpened;
  if (status == kWorksheetProtected) id = kMsgWorksheetProtected;
  if (status == kWorksheetXmlParts) id = kMsgWorksheetXmlParts;
  PostError(4, id, FileName(file).c_str(), nullptr);
}

void FreeState(TableSource *s) {
  WorksheetState *st = StateOf(s);
  if (!st) return;
  delete st;
  s->kindState = nullptr;
}

// The range of the options on the loaded book: posts 528, 529 or 732 when it does not fit.
bool SetRange(TableSource *s, WorksheetState *st) {
  const char *text = s->options.range;
  if (!ResolveWorksheetRange(st->book, text, &st->range)) {
    PostError(4, kMsgWorksheetRangeNotFound, text, nullptr);
    return false;
  }
  const WorksheetRange &r = st->range;
  const char *shown = text[0] ? text : LoadResString(kResWorksheetWholeSheet);
  const std::int64_t span = static_cast<std::int64_t>(r.lastColumn) - r.firstColumn;
  if (span >= kWorksheetMaxColumns) {
    PostError(4, kMsgWorksheetRangeTooWide, shown, nullptr);
    return false;
  }
  // A range of one row with titles is a table of titled columns and no rows.
  const std::int32_t titles = s->options.titles ? 1 : 0;
  if (r.lastColumn < r.firstColumn || r.lastRow < r.firstRow) {
    PostError(4, kMsgWorksheetRangeInvalid, shown, nullptr);
    return false;
  }
  st->dataFirstRow = r.firstRow + titles;
  st->columns = static_cast<std::int32_t>(span + 1);
  st->rows = r.lastRow - st->dataFirstRow + 1;
  s->rowCount = st->rows;
  return true;
}

bool ReadBook(TableSource *s, WorksheetState *st) {
  if (!FileStamp(s->file, &st->stamp, &st->size)) st->size = -1;
  return LoadWorksheetFile(s->file, s->kind, &st->book);
}

WorksheetState *NewState(TableSource *s) {
  FreeState(s);
  auto *st = new (std::nothrow) WorksheetState;
  if (!st) {
    PostError(4, kMsgNoMemoryForTable, nullptr, nullptr);
    return nullptr;
  }
  s->kindState = st;
  return st;
}

// A registered range the file no longer has: the user may choose another one of the
// file (the table's columns must still fit it).
bool ChooseAnotherRange(TableSource *s, WorksheetState *st) {
  if (!g_questions.chooseGoneRange || !HasError(kMsgWorksheetRangeNotFound)) return false;
  const std::string path = FileName(s->file);
  std::string chosen;
  bool titles = s->options.titles != 0;
  const std::string gone = s->options.range;
  if (!g_questions.chooseGoneRange(path.c_str(), s->kind, gone.c_str(), &chosen, &titles)) return false;
  if (chosen.size() >= sizeof s->options.range) {
    PostError(4, kMsgWorksheetRangeNotFound, chosen.c_str(), nullptr);
    return false;
  }
  ClearErrors();
  strcpyn(s->options.range, chosen.c_str(), sizeof s->options.range);
  s->options.titles = titles ? 1 : 0;
  return SetRange(s, st);
}

int OpenWorksheet(TableSource *s, int count, bool askGoneRange) {
  if (!s || !s->file) return 0;
  WorksheetState *st = NewState(s);
  if (!st) return 0;
  if (!ReadBook(s, st)) {
    FreeState(s);
    return 0;
  }
  if (!SetRange(s, st) && !(askGoneRange && ChooseAnotherRange(s, st))) {
    FreeState(s);
    return 0;
  }
  if (count > 0 && st->columns != count) {
    char text[16];
    std::snprintf(text, sizeof text, "%d", st->columns);
    PostError(4, kMsgWorksheetColumnsDiffer, s->options.range[0] ? s->options.range : LoadResString(kResWorksheetWholeSheet), text);
    FreeState(s);
    return 0;
  }
  s->columnCount = st->columns;
  return 1;
}

// Opening a registered table asks for another range when its own is gone.
int OpenWorksheetSource(TableSource *s, FieldDef *, int count) { return OpenWorksheet(s, count, count > 0); }

int UseWorksheetSource(TableSource *s, int) {
  WorksheetState *st = StateOf(s);
  if (!st) return OpenWorksheet(s, s->columnCount, false);
  struct timespec stamp {};
  long long size = -1;
  if (!FileStamp(s->file, &stamp, &size)) {
    PostStatus(kWorksheetNotOpened, s->file);
    return 0;
  }
  if (size == st->size && stamp.tv_sec == st->stamp.tv_sec && stamp.tv_nsec == st->stamp.tv_nsec) return 1;
  // Changed on disk: read again, and the range must still have the table's columns.
  const std::int32_t columns = st->columns;
  if (!ReadBook(s, st) || !SetRange(s, st)) return 0;
  if (st->columns != columns) {
    char text[16];
    std::snprintf(text, sizeof text, "%d", st->columns);
    PostError(4, kMsgWorksheetColumnsDiffer, s->options.range, text);
    return 0;
  }
  return 1;
}

int ReleaseWorksheetSource(TableSource *) { return 1; }

void FreeWorksheetHeader(TableSource *s) {
  if (s) FreeState(s);
}

int ReadWorksheetColumns(TableSource *s, FieldDef **out, int *outCount) {
  if (!s || !out || !outCount) return 0;
  *out = nullptr;
  *outCount = 0;
  if (!OpenWorksheet(s, 0, false)) return 0;
  WorksheetState *st = StateOf(s);
  std::vector<WorksheetColumn> columns;
  if (!BuildWorksheetColumns(st->book, st->range, s->options.titles != 0, &columns) || columns.empty()) {
    PostError(4, kMsgWorksheetRangeInvalid, s->options.range, nullptr);
    FreeState(s);
    return 0;
  }
  const int n = static_cast<int>(columns.size());
  void *block = nullptr;
  if (!falloc2(static_cast<std::uint32_t>(sizeof(FieldDef) * static_cast<std::size_t>(n)), &block, nullptr)) {
    FreeState(s);
    return 0;
  }
  auto *defs = static_cast<FieldDef *>(block);
  for (int i = 0; i < n; ++i) {
    const WorksheetColumn &c = columns[static_cast<std::size_t>(i)];
    FieldDef &d = defs[i];
    strcpyn(d.name, c.name.c_str(), sizeof d.name);
    d.type = c.type;
    d.decimals = 0;
    switch (c.type) {
      case kTagChar: d.width = static_cast<std::uint8_t>(c.width); break;
      case kTagDecimal:
        d.width = static_cast<std::uint8_t>(c.width);
        d.decimals = static_cast<std::uint8_t>(c.decimals);
        break;
      case kTagSmallInt: d.width = 2; break;
      case kTagInteger: d.width = 4; break;
      case kTagFloat: d.width = 8; break;
      case kTagDate: d.width = 4; break;
      case kTagTime: d.width = 4; break;
      case kTagDateTime: d.width = 8; break;
      case kTagLogical: d.width = 1; break;
      default: d.type = kTagChar; d.width = 1; break;
    }
  }
  // Registered with Interactive: the user corrects the columns found before the table is made.
  if (s->kind == kSourceKindExcel && s->options.interactive && g_questions.reviewColumns) {
    if (!g_questions.reviewColumns(defs, n)) {
      ffree2(&block);
      FreeState(s);
      PostError(4, kMsgSilentFailure, "", nullptr);
      return 0;
    }
    for (int i = 0; i < n; ++i) {
      defs[i].width = WidthOfType(defs[i].type, defs[i].width);
      if (defs[i].type != kTagDecimal) defs[i].decimals = 0;
    }
  }
  *out = defs;
  *outCount = n;
  s->columnCount = n;
  return 1;
}

// Empties a column's buffer: a text column's text, another column's value.
void ClearColumn(FieldDef &c) {
  if (c.type == kTagChar) {
    char *block = GetValueString(&c.value);
    if (block) block[0] = 0;
    return;
  }
  FreeValue(&c.value);
  c.value = Value{};
  c.value.tag = static_cast<std::uint8_t>(c.type);
  if (c.type == kTagTime) c.value.u.time.hour = -1;
  if (c.type == kTagDateTime) c.value.u.dateTime.time.hour = -1;
}

int ReadWorksheetRecord(TableSource *s, std::int32_t row, FieldDef *columns) {
  WorksheetState *st = StateOf(s);
  if (!st || row < 1 || row > st->rows) return 0;
  const WorksheetSheet &sheet = st->book.sheets[static_cast<std::size_t>(st->range.sheet)];
  const std::int32_t target = st->dataFirstRow + row - 1;
  const int count = s->columnCount < st->columns ? s->columnCount : st->columns;
  for (int i = 0; i < count; ++i) {
    FieldDef &c = columns[i];
    ClearColumn(c);
    const WorksheetCell *cell = FindWorksheetCell(sheet, target, st->range.firstColumn + i);
    if (!cell) continue;
    Value v{};
    if (!WorksheetCellValue(st->book, *cell, &v)) {
      FreeValue(&v);
      continue;
    }
    if (c.type == kTagChar) {
      // Any cell reads into a text column as the text it shows.
      char text[300];
      if (v.tag == kTagChar) {
        CopyValueString(text, &v, sizeof text);
      } else if (v.tag == kTagFloat) {
        std::snprintf(text, sizeof text, "%.15g", v.u.number);
      } else {
        ValueToTextCore(&v, text, sizeof text, -1, 0);
      }
      char *block = GetValueString(&c.value);
      if (block) {
        const std::size_t n = WholeCharsPrefix(SystemCharset(), text, std::strlen(text),
                                               static_cast<std::size_t>(c.width > 0 ? c.width : 0));
        std::memcpy(block, text, n);
        block[n] = 0;
      }
      FreeValue(&v);
      continue;
    }
    // The conversion's own complaint means nothing to the reader of the row.
    SavedErrors saved{};
    SaveErrors(&saved);
    Value converted{};
    converted.tag = static_cast<std::uint8_t>(c.type);
    const int ok = ConvertValueInto(&converted, &v, 0);
    FreeValue(&v);
    RestoreErrors(&saved);
    if (!ok) {
      // A cell that cannot become the column's type is empty, and says nothing.
      FreeValue(&converted);
      ClearColumn(c);
      continue;
    }
    FreeValue(&c.value);
    c.value = converted;
  }
  return 1;
}

int OpenWorksheetForUse(TableSource *) { return 1; }
int CloseWorksheetUse(TableSource *) { return 1; }

}  // namespace worksheet_source
}  // namespace

bool LoadWorksheetFile(int file, int kind, Worksheet *w) {
  using namespace worksheet_source;
  *w = Worksheet{};
  const std::string name = FileName(file);
  char os[kMaxPath];
  std::FILE *f = nullptr;
  if (!name.empty() && PathToOs(name.c_str(), os, sizeof os)) f = std::fopen(os, "rb");
  struct stat st {};
  if (!f || ::fstat(::fileno(f), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > kMaxWorksheetBytes) {
    if (f) std::fclose(f);
    PostStatus(kWorksheetNotOpened, file);
    return false;
  }
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(st.st_size));
  const std::size_t got = bytes.empty() ? 0 : std::fread(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
  bytes.resize(got);
  const bool ok = kind == kSourceKindLotus ? ReadLotusWorksheet(bytes.data(), bytes.size(), w)
                                          : ReadExcelWorkbook(bytes.data(), bytes.size(), w);
  if (!ok) {
    PostStatus(w->status, file);
    return false;
  }
  return true;
}

void SetWorksheetQuestionHooks(const WorksheetQuestionHooks &hooks) { worksheet_source::g_questions = hooks; }

int KeepRegisteredWorksheetRange(const char *dataPath, int kind, SourceOpenOptions *options) {
  using namespace worksheet_source;
  if (!dataPath || !options || !options->range[0] || (kind != kSourceKindLotus && kind != kSourceKindExcel)) return 1;
  const int file = NewVFileHandle(dataPath, SourceKindToFileType(kind));
  if (!file) return 0;
  Worksheet book;
  const bool read = LoadWorksheetFile(file, kind, &book);
  VFileFree(file);
  if (!read) return 0;
  WorksheetRange range;
  if (ResolveWorksheetRange(book, options->range, &range)) return 1;
  PostError(4, kMsgWorksheetRangeNotFound, options->range, nullptr);
  std::string chosen;
  bool titles = options->titles != 0;
  const std::string gone = options->range;
  if (!g_questions.chooseGoneRange || !g_questions.chooseGoneRange(dataPath, kind, gone.c_str(), &chosen, &titles))
    return 0;
  if (chosen.size() >= sizeof options->range) {
    PostError(4, kMsgWorksheetRangeNotFound, chosen.c_str(), nullptr);
    return 0;
  }
  ClearErrors();
  strcpyn(options->range, chosen.c_str(), sizeof options->range);
  options->titles = titles ? 1 : 0;
  return 1;
}

int WorksheetTableVersion(const TableSource *s) {
  using namespace worksheet_source;
  if (!s || s->kind != kSourceKindExcel) return 300;
  const auto *st = static_cast<const WorksheetState *>(s->kindState);
  return st && st->book.family == Worksheet::kExcel8 ? 450 : 300;
}

void InstallWorksheetSources() {
  using namespace worksheet_source;
  SourceKindOps ops;
  ops.openFile = OpenWorksheetSource;
  ops.use = UseWorksheetSource;
  ops.release = ReleaseWorksheetSource;
  ops.readColumns = ReadWorksheetColumns;
  ops.readRecord = ReadWorksheetRecord;
  ops.freeHeader = FreeWorksheetHeader;
  ops.openForUse = OpenWorksheetForUse;
  ops.closeUse = CloseWorksheetUse;
  SetSourceKindOps(kSourceKindLotus, ops);
  SetSourceKindOps(kSourceKindExcel, ops);
}

}  // namespace cv
