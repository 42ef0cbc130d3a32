// The source-kind switch: every row operation of a storage goes through here and reaches
// the member of its source kind. dBASE (1), native (5) and translator (13) sources are the
// dBASE-format sources; kinds 0, 6, 9 and 11 are built here; the others come from their
// layers through SetSourceKindOps.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

#include "byte_order.h"
#include "foundation/charset.h"
#include "tables/deferred_statements.h"
#include "foundation/error_stack.h"
#include "foundation/file_kinds.h"
#include "foundation/mbstring.h"
#include "foundation/memory_handle.h"
#include "tables/open_tables.h"
#include "foundation/paths.h"
#include "foundation/res_string.h"
#include "tables/sources/storage_source_opener.h"
#include "tables/definition/table_definition.h"
#include "tables/table_hooks.h"
#include "tables/indexes/table_indexes.h"
#include "tables/sources/table_source.h"
#include "foundation/message_ids.h"
#include "tables/sources/memory_source.h"
#include "foundation/vfile.h"

namespace cv {

namespace {

constexpr unsigned kResSourceKindNames = 41010;  // + kind

// Steps by NextChar, so that a trail byte of a multibyte character that equals a backslash is not
// taken for a separator. The result points into path: "a/b.dbf" gives "b.dbf", a path ending in a
// separator gives "", and null gives null.
const char *NamePartOf(const char *path) {
  const char *name = path;
  for (const char *p = path; p && *p; p = NextChar(p))
    if (*p == '/' || *p == '\\') name = p + 1;
  return name;
}

// An entry nobody filled has empty members, so callers test the member as well as the pointer
// before calling through it.
SourceKindOps g_ops[kSourceKindCount];
// Looked at only when a source is opened for a storage; an empty entry leaves the open to the
// kind's openFile.
StorageSourceOpener g_storageOpeners[kSourceKindCount];

// For these kinds the dbf member holds the real state, and rowCount and columnCount are copies
// that SyncCounts refreshes.
bool IsDbfKind(int kind) {
  return kind == kSourceKindDbase || kind == kSourceKindNative || kind == kSourceKindFme;
}

// The first error wins: a general message is added only when no lower layer has posted its own
// cause.
void PostUnlessPosted(unsigned id) {
  if (!GetLastErrorCode()) PostError(4, id, nullptr, nullptr);
}

// A row that could not be written because its file's write failed (a full disk) is told
// by that cause, which the file would otherwise tell only when it closes.
void PostRowsNotWritten(const TableSource *s, unsigned id) {
  // Must come before the general message, which is posted only when the file had no error of its
  // own to tell. Memory rows have no file, hence the test.
  if (s->file > 0) VFileTellWriteError(s->file);
  PostUnlessPosted(id);
}

// Always gives 0, so a caller can post the error and set its result in one expression.
int NotAvailable(int kind) {
  PostError(4, kMsgSourceKindNotAvailable, SourceKindName(kind), nullptr);
  return 0;
}

// Null means the kind is out of range. A kind in range gives an entry even when nothing was
// installed for it.
const SourceKindOps *OpsOf(int kind) {
  if (kind < 0 || kind >= kSourceKindCount) return nullptr;
  return &g_ops[kind];
}

// The dBASE-format state of a source takes the record's file and options.
void BindDbf(TableSource *s) {
  // Done again before each create, open, use and column read, since the handle, the options or
  // neutralTexts may have changed since the last time.
  s->dbf.file = s->file;
  s->dbf.kind = s->kind == kSourceKindDbase ? kSourceDbase
                : s->kind == kSourceKindFme ? kSourceTranslator : kSourceNative;
  // A Neutral file's texts not told yet stay unread here: the set is the one told so far.
  s->dbf.charset = static_cast<std::int16_t>(s->dbf.neutralTexts == kNeutralTextsUtf8 ? kCharsetUtf8
                                                                                    : s->options.charset);
}

// Called after steps that can change the dBASE-format counts. For other kinds it does nothing, as
// they keep rowCount and columnCount themselves.
void SyncCounts(TableSource *s) {
  if (IsDbfKind(s->kind)) {
    s->rowCount = static_cast<std::int32_t>(s->dbf.recordCount);
    s->columnCount = s->dbf.columnCount;
  }
}

// Chooses the file in three steps: a given name, else a file derived from baseFile, else a
// temporary one. A fileKind of -1 asks for the kind's usual type, or for type 0 when the table is
// temporary.
int MakeDataFile(int baseFile, const char *name, int fileKind, int temporary, int kind) {
  int fk = fileKind;
  if (fk == -1) fk = temporary ? 0 : SourceKindToFileType(kind);
  if (name && *name) {
    // Copied because the default extension is added in place and the caller's name must stay as it
    // is.
    char path[kMaxPath];
    strcpyn(path, name, sizeof path);
    // Only the last part of the path is searched for a dot: "my.data/sales" still gets an
    // extension, while "data/sales.x" keeps its own.
    if (fk > 0 && FileKindExtension(fk) && !FindChar(NamePartOf(path), '.'))
      AddDefaultExtension(path, fk);
    return NewVFileHandle(path, fk);
  }
  if (baseFile) return NewVFileFor(baseFile, nullptr, fk);
  return NewTempVFile(nullptr);
}

}  // namespace

// Gives the type used to make a handle for the kind's data file. 0 means the kind has no type of
// its own here, as with memory and translator sources.
int SourceKindToFileType(int kind) {
  switch (kind) {
    case kSourceKindDbase: return 18;
    case kSourceKindLotus: return 20;
    case kSourceKindDelimited: return 4;
    case kSourceKindExcel: return 21;
    case kSourceKindNative: return 17;
    case kSourceKindRaster: return 44;
    case kSourceKindAccess: return 63;
    case kSourceKindQuery: return 67;
    case kSourceKindCsv: return 85;
    default: return 0;
  }
}

// Not a strict inverse of SourceKindToFileType, since several types share a kind: 76 gives dBASE,
// which maps back to 18, and 69 gives raster, which maps back to 44.
int FileTypeToSourceKind(int fileType) {
  switch (fileType) {
    case 1:
    case 2:
    case 17: return kSourceKindNative;
    case 4: return kSourceKindDelimited;
    case 18:
    case 76: return kSourceKindDbase;
    case 20: return kSourceKindLotus;
    case 21: return kSourceKindExcel;
    case 44:
    case 69: return kSourceKindRaster;
    case 63: return kSourceKindAccess;
    case 67: return kSourceKindQuery;
    case 85: return kSourceKindCsv;
    default: return 0;
  }
}

// A kind out of range takes the name of kind 0, so an error message can be built from any number.
// Kind 5 loads string 41015.
const char *SourceKindName(int kind) {
  if (kind < 0 || kind >= kSourceKindCount) kind = 0;
  return LoadResString(kResSourceKindNames + static_cast<unsigned>(kind));
}

void InitSourceOpenOptions(int kind, SourceOpenOptions *o) {
  // The whole record is reset before the kind's own values are set, so nothing chosen for an
  // earlier kind stays. Kinds without a case below keep the plain defaults.
  if (!o) return;
  *o = SourceOpenOptions{};
  switch (kind) {
    case kSourceKindDbase:
    case kSourceKindNative:
    case kSourceKindMemory:
    case kSourceKindFme:
    case kSourceKindAccess:
      o->charset = static_cast<std::int16_t>(SystemCharset());
      break;
    case kSourceKindDelimited:
      o->delimiter = '\t';
      o->charset = static_cast<std::int16_t>(SystemCharset());
      break;
    case kSourceKindCsv:
      o->delimiter = ',';
      o->charset = static_cast<std::int16_t>(SystemCharset());
      break;
    default:
      break;
  }
}

// A later call replaces the opener and null removes it; a kind out of range is ignored.
void SetStorageSourceOpener(int kind, StorageSourceOpener opener) {
  if (kind >= 0 && kind < kSourceKindCount) g_storageOpeners[kind] = opener;
}

// The table keeps a copy of ops, so changing the caller's record afterwards has no effect.
// Installing again replaces the whole entry, including members left empty.
void SetSourceKindOps(int kind, const SourceKindOps &ops) {
  if (kind >= 0 && kind < kSourceKindCount) g_ops[kind] = ops;
}

// The pointer goes into the table itself, so it also shows what a later SetSourceKindOps installs.
const SourceKindOps *GetSourceKindOps(int kind) { return OpsOf(kind); }

// Stops at the first column that fails and leaves the earlier ones prepared; the create and the
// open then free them all with FreeDbfColumns.
int PrepareSourceColumns(FieldDef *columns, int count) {
  for (int i = 0; i < count; ++i)
    if ((columns[i].type == kTagChar || columns[i].type == kTagMemo) &&
        !PrepareDbfColumn(&columns[i]))
      return 0;
  return 1;
}

// Answers from what is known so far and reads nothing: a Neutral source whose texts were not
// examined yet still gives the Neutral set. SourceTextCharset is the one that finds out.
int SourceToldTextCharset(const TableSource *source) {
  if (!source) return SystemCharset();
  if (source->options.charset == kCharsetNeutral && source->dbf.neutralTexts == kNeutralTextsUtf8) return kCharsetUtf8;
  return source->options.charset;
}

int SourceTextCharset(const TableSource *source) {
  if (!source) return SystemCharset();
  // With kNeutralTextsNone there is nothing to find out, and the Neutral set is given as it
  // stands.
  if (source->options.charset == kCharsetNeutral && source->dbf.neutralTexts != kNeutralTextsNone) {
    // The const is cast away because the answer is kept in the source, where BindDbf and
    // SourceToldTextCharset use it later.
    TellNeutralTexts(const_cast<DbfSource *>(&source->dbf));
    if (source->dbf.neutralTexts == kNeutralTextsUtf8) return kCharsetUtf8;
  }
  return source->options.charset;
}

std::int32_t SourceRowCount(const TableSource *s) {
  if (!s) return 0;
  // Taken straight from the dBASE-format state, as the copy in rowCount is only as fresh as the
  // last SyncCounts.
  if (IsDbfKind(s->kind)) return static_cast<std::int32_t>(s->dbf.recordCount);
  // A count put off until asked is made now (the source keeps it: a second ask is free).
  if (const SourceKindOps *ops = OpsOf(s->kind); ops && ops->settleRowCount)
    ops->settleRowCount(const_cast<TableSource *>(s));
  return s->rowCount;
}

// Sets up the record, makes or takes the data file, creates it and opens it. On failure everything
// is undone, and a handle passed in as file is freed too, so the caller must not use it after a 0.
int CreateTableSource(int baseFile, const char *name, int fileKind, int temporary,
                      TableSource *source, int kind, int columnCount, FieldDef *columns,
                      const SourceOpenOptions *options, int file) {
  if (!source) return 0;
  // Whatever the record held is overwritten without being released, so it must not still own a
  // file or kind state.
  std::memset(source, 0, sizeof *source);
  source->kind = static_cast<std::uint8_t>(kind);
  source->temporary = temporary ? 1 : 0;
  // These kinds get no file made here, but a handle the caller passes is still taken for them.
  bool wantsFile = kind != kSourceKindNone && kind != kSourceKindAccess &&
                   kind != kSourceKindRemote && kind != kSourceKindMemory;
  if (file) source->file = file;
  else if (wantsFile) source->file = MakeDataFile(baseFile, name, fileKind, temporary, kind);
  if (wantsFile && !source->file) {
    PostUnlessPosted(kMsgSourceCannotCreate);
    return 0;
  }
  if (options) source->options = *options;
  else InitSourceOpenOptions(kind, &source->options);
  int ok = 0;
  const SourceKindOps *ops = OpsOf(kind);
  switch (kind) {
    // Nothing is written for these kinds; the record, and a file handle where the kind wants one,
    // is all they get.
    case kSourceKindNone:
    case kSourceKindRaster:
    case kSourceKindQuery:
      ok = 1;
      break;
    case kSourceKindDbase:
      BindDbf(source);
      // The open runs only after the create succeeded, as it works on the file just written.
      ok = CreateDbaseSource(&source->dbf, columns, columnCount) &&
           OpenDbaseSource(&source->dbf, columns, columnCount);
      break;
    case kSourceKindNative:
    case kSourceKindFme:
      BindDbf(source);
      ok = CreateDbfSource(&source->dbf, columns, columnCount) &&
           OpenDbfSource(&source->dbf, columns, columnCount);
      break;
    case kSourceKindMemory:
      ok = OpenMemorySource(source, columns, columnCount);
      break;
    // Worksheets are not created here: both kinds go to the failure path below, which removes the
    // file made above.
    case kSourceKindLotus:
    case kSourceKindExcel:
      ok = 0;
      break;
    default: {
      // CSV files are created by the delimited-text operations. The record's kind stays CSV, so
      // its options still carry the comma.
      int k = kind == kSourceKindCsv ? static_cast<int>(kSourceKindDelimited) : kind;
      const SourceKindOps *o = OpsOf(k);
      if (o && o->create) ok = o->create(source, columns, columnCount);
      else ok = NotAvailable(kind);
      (void)ops;
      break;
    }
  }
  if (ok) {
    SyncCounts(source);
    if (ok && !PrepareSourceColumns(columns, columnCount)) ok = 0;
  }
  if (!ok) {
    FreeDbfColumns(columns, columnCount);
    if (source->file) {
      // An Access file may hold other tables, so it is not deleted because one of them could not
      // be created.
      if (kind != kSourceKindAccess && kind != kSourceKindRemote) VFileDeleteFile(source->file);
      VFileFree(source->file);
      source->file = 0;
    }
    FreeDbfSource(&source->dbf);
    PostUnlessPosted(kMsgSourceCannotCreate);
    return 0;
  }
  return 1;
}

// Unlike CreateTableSource this does not clear the record: options and a file handle set
// beforehand are used. With a handle already there, path is ignored. A fileKind of 0 takes the
// kind's usual type.
int OpenTableSourceFile(const char *path, int fileKind, TableSource *source, int kind,
                        int columnCount, FieldDef *columns, TableStorage *storage) {
  if (!source) return 0;
  source->kind = static_cast<std::uint8_t>(kind);
  bool madeHere = false;
  if (!source->file && path && *path) {
    int fk = fileKind ? fileKind : SourceKindToFileType(kind);
    // One Access database holds many tables, each open as a table of its own.
    source->file = kind == kSourceKindAccess ? NewVFileHandleUnchecked(path, fk) : NewVFileHandle(path, fk);
    // Remembers who owns the handle: on failure one made here is freed, while one the caller put
    // in the record stays.
    madeHere = source->file != 0;
    if (!source->file) {
      PostUnlessPosted(kMsgTableFilesUnusable);
      return 0;
    }
  }
  int ok = 0;
  switch (kind) {
    case kSourceKindNone:
      ok = 1;
      break;
    case kSourceKindDbase:
      BindDbf(source);
      ok = OpenDbaseSource(&source->dbf, columns, columnCount);
      break;
    case kSourceKindNative:
    case kSourceKindFme:
      // Whether a Neutral file's texts are UTF-8 is told when a text beyond ASCII is first
      // read or written: a count over an index reads none of them.
      source->dbf.neutralTexts = kNeutralTextsNone;
      // One bit per column: column 10 is bit 2 of byte 1, value 4. The loop stops at the end of
      // the map, so columns past it are not marked.
      std::memset(source->dbf.textColumns, 0, sizeof source->dbf.textColumns);
      if (kind == kSourceKindNative && source->options.charset == kCharsetNeutral && columns) {
        for (int i = 0; i < columnCount && i < 8 * static_cast<int>(sizeof source->dbf.textColumns); ++i)
          if (columns[i].type == kTagChar) {
            source->dbf.textColumns[i / 8] |= static_cast<std::uint8_t>(1u << (i % 8));
            // Set only when a Char column exists, so a file without one never has its texts
            // examined for a character set.
            source->dbf.neutralTexts = kNeutralTextsUntold;
          }
      }
      // Must follow the reset of neutralTexts, since BindDbf picks the character set from it and
      // an old answer would carry over.
      BindDbf(source);
      ok = OpenDbfSource(&source->dbf, columns, columnCount);
      break;
    case kSourceKindMemory:
      ok = OpenMemorySource(source, columns, columnCount);
      break;
    case kSourceKindRaster:
    case kSourceKindQuery:
      ok = 0;
      break;
    default: {
      const SourceKindOps *o = OpsOf(kind);
      // A non-null o proves the kind is in range, which makes the index valid.
      const StorageSourceOpener opener = o ? g_storageOpeners[kind] : nullptr;
      // The storage's opener goes before openFile; without a storage it is passed over even when
      // installed.
      if (opener && storage) ok = opener(storage, source, columns, columnCount);
      else if (o && o->openFile) ok = o->openFile(source, columns, columnCount);
      else ok = NotAvailable(kind);
      break;
    }
  }
  if (ok) {
    SyncCounts(source);
    if (!PrepareSourceColumns(columns, columnCount)) ok = 0;
  }
  if (!ok) {
    FreeDbfColumns(columns, columnCount);
    FreeDbfSource(&source->dbf);
    if (madeHere) {
      VFileFree(source->file);
      source->file = 0;
    }
    PostUnlessPosted(kMsgTableFilesUnusable);
    return 0;
  }
  return 1;
}

namespace {

// The kind's use operation; *changed reports a data file changed on disk since its last use.
int UseKind(TableSource *s, int mode, int *changed) {
  *changed = 0;
  // Kinds that return here without opening anything leave *changed at 0, so OpenTableSource does
  // not check their columns again.
  switch (s->kind) {
    case kSourceKindNone:
    case kSourceKindRaster:
    case kSourceKindMemory:
      return 1;
    case kSourceKindQuery:
      return 0;
    case kSourceKindDbase:
    case kSourceKindNative:
    case kSourceKindFme: {
      // A nested open of the file reports whether it changed while nobody used it.
      if (VFileOpenBinary(s->file, mode, changed) < 0) return 0;
      // The handle or options may differ from those of the last use, so they are bound before the
      // use starts. The close below pairs with the open above whether the use succeeded or not.
      BindDbf(s);
      int ok = UseDbfSource(&s->dbf, mode, 0);
      VFileClose(s->file);
      if (ok) SyncCounts(s);
      return ok;
    }
    default: {
      const SourceKindOps *o = OpsOf(s->kind);
      if (o && o->use) return o->use(s, mode);
      return NotAvailable(s->kind);
    }
  }
}

int ReleaseKind(TableSource *s) {
  switch (s->kind) {
    case kSourceKindNone:
      return 1;
    case kSourceKindDbase:
    case kSourceKindNative:
    case kSourceKindFme: {
      int ok = CloseDbfSource(&s->dbf);
      // Counts are copied even when the close failed, so they follow whatever state the close
      // left.
      SyncCounts(s);
      return ok;
    }
    default: {
      const SourceKindOps *o = OpsOf(s->kind);
      if (o && o->release) return o->release(s);
      // A kind without a release operation has nothing to end, which counts as success.
      return 1;
    }
  }
}

// For these kinds the last release leaves useCount at 1, so later opens only count up.
// FreeSourceHeader ends the use.
bool StaysInUse(int kind) {
  return kind == kSourceKindRaster || kind == kSourceKindQuery || kind == kSourceKindMemory;
}

// The file changed on disk: the columns must still be the storage's.
int CheckChangedSource(TableStorage *storage, TableSource *s) {
  FieldDef *fresh = nullptr;
  int count = 0;
  int ok = 0;
  switch (s->kind) {
    case kSourceKindDbase:
      // A dBASE file describes its own columns, so they are read from the data file. The columns'
      // contents are freed first and then the block.
      if (ReadDbaseColumns(&s->dbf, &fresh, &count)) ok = ColumnsMatch(storage, fresh, count);
      FreeDbfColumns(fresh, count);
      ffree2(&fresh);
      break;
    case kSourceKindNative:
    case kSourceKindFme:
      // For these kinds the types come from the .TAB, so it is the .TAB that is read again and
      // compared.
      fresh = ReadFieldDefsFromTab(storage->tabFile, nullptr, &count);
      if (fresh) ok = ColumnsMatch(storage, fresh, count);
      FreeFieldDefIndexes(&fresh, count);
      break;
    case kSourceKindAccess:
      ok = 1;
      break;
    default:
      ok = 0;
      break;
  }
  return ok;
}

}  // namespace

int OpenTableSource(TableStorage *storage, TableSource *s, int mode) {
  if (!s) return 0;
  const char *name = storage ? storage->name : "";
  // kSourceDisabled is a mark kept in useCount, not a count. Releases leave it alone, so the
  // source refuses every open until its header is freed.
  if (s->useCount == kSourceDisabled) {
    PostError(4, kMsgSourceFileChanged, name, nullptr);
    return 0;
  }
  if (s->useCount >= kSourceMaxUses) {
    // Refused: the count stays, so the uses that hold it can still end.
    PostError(4, kMsgSourceUsesExhausted, name, nullptr);
    return 0;
  }
  // A nested use only counts up: mode matters for the use that takes the count from 0 to 1.
  if (s->useCount >= 1) {
    ++s->useCount;
    return 1;
  }
  int changed = 0;
  if (!UseKind(s, mode, &changed)) {
    PostUnlessPosted(kMsgTableFilesUnusable);
    return 0;
  }
  s->useCount = 1;
  if (changed && storage) {
    ErrorStack *stack = GetErrorStack();
    // The number of entries tells whether the check itself posted errors. Those are cleared so
    // that the changed file is what gets reported.
    int before = stack ? stack->entryCount : 0;
    if (!CheckChangedSource(storage, s)) {
      // The file no longer fits its definition: the table must go.
      if (stack && stack->entryCount > before) ClearErrors();
      ReleaseKind(s);
      s->useCount = kSourceDisabled;
      PostError(4, kMsgSourceFileChanged, name, nullptr);
      char text[64];
      // The close is queued rather than run, because the caller is still working with this
      // storage. The owning table's name is used when there is one.
      std::snprintf(text, sizeof text, "Close Table %s",
                    storage->owner ? storage->owner->name : storage->name);
      QueueDeferredStatement(0, text);
      return 0;
    }
    // The storage's fields still hold the values read before the change, so the current row is
    // read again before anyone is notified.
    if (s->currentRecord > 0 && storage->fields)
      ReadSourceRecord(s, storage->fields, s->currentRecord);
    storage->changeStamp = NextTableChangeStamp();
    TableEvents().storageRowsChanged.Notify(storage);
    if (s->kind == kSourceKindDbase) RebuildStaleIndexes(storage);
  }
  return 1;
}

// Counts a use down and ends the kind's use at the last one. A source not in use, or disabled,
// gives 1, so a spare release does no harm.
int ReleaseTableSource(TableSource *s) {
  if (!s || s->useCount == 0 || s->useCount >= kSourceDisabled) return 1;
  if (s->useCount > 1) {
    --s->useCount;
    return 1;
  }
  if (StaysInUse(s->kind)) return 1;
  if (!ReleaseKind(s)) {
    // A close that failed after letting the file go (its last write-back refused) ended
    // the use all the same: the next use must open and read the file again. One that
    // kept its records stays in use, for a later close to try again.
    if (IsDbfKind(s->kind) && s->dbf.uses == 0) s->useCount = 0;
    return 0;
  }
  s->useCount = 0;
  return 1;
}

// Throws away writes not yet stored and leaves keepUses uses. With useCount 3 and keepUses 1, the
// count ends at 1 when the file opens again and at 0 when it does not, so the caller must look at
// useCount.
void AbandonTableSourceWrites(TableSource *s, std::uint8_t keepUses) {
  if (!s || s->useCount <= keepUses || s->useCount >= kSourceDisabled) return;
  // The other kinds end their uses themselves, failed or not.
  if (!IsDbfKind(s->kind)) return;
  // Read before the state is abandoned, so that the uses kept get the same access as before.
  const int mode = s->dbf.readingUse ? kVFileRead : kVFileReadWrite;
  AbandonDbfSource(&s->dbf);
  s->useCount = 0;
  if (keepUses == 0) return;
  int changed = 0;
  if (UseKind(s, mode, &changed)) s->useCount = keepUses;
}

int ReadSourceColumns(TableSource *s, FieldDef **columns, int *count) {
  // Both results are cleared before anything can fail, so a caller may test and free them after a
  // 0.
  if (columns) *columns = nullptr;
  if (count) *count = 0;
  if (!s || !columns || !count) return 0;
  switch (s->kind) {
    case kSourceKindDbase:
      BindDbf(s);
      return ReadDbaseColumns(&s->dbf, columns, count);
    case kSourceKindNative:
    case kSourceKindMemory:
      // Success with no columns: these kinds have none to read from the source. A caller that
      // needs columns must test count too.
      return 1;
    default: {
      int kind = s->kind == kSourceKindCsv ? static_cast<int>(kSourceKindDelimited) : s->kind;
      const SourceKindOps *o = OpsOf(kind);
      if (o && o->readColumns) return o->readColumns(s, columns, count);
      return NotAvailable(s->kind);
    }
  }
}

// Unlike ReadSourceRecord, it gives 0 without an error when the kind has no such operation, and it
// does not move currentRecord.
int ReadHeldSourceRecord(TableSource *s, FieldDef *columns, std::int32_t row) {
  if (!s || row < 1) return 0;
  const SourceKindOps *o = OpsOf(s->kind);
  return o && o->readHeldRecord ? o->readHeldRecord(s, row, columns) : 0;
}

int ReadSourceRecord(TableSource *s, FieldDef *columns, std::int32_t row) {
  if (!s || row < 1) return 0;
  int ok = 0;
  switch (s->kind) {
    case kSourceKindDbase:
      ok = ReadDbaseRecord(&s->dbf, static_cast<std::uint32_t>(row), columns);
      break;
    case kSourceKindNative:
    case kSourceKindFme:
      ok = ReadDbfSourceRecord(&s->dbf, static_cast<std::uint32_t>(row), columns);
      break;
    case kSourceKindMemory:
      ok = ReadMemoryRecord(s, row, columns);
      break;
    case kSourceKindNone:
    case kSourceKindRaster:
    case kSourceKindQuery:
      ok = 0;
      break;
    default: {
      const SourceKindOps *o = OpsOf(s->kind);
      ok = (o && o->readRecord) ? o->readRecord(s, row, columns) : NotAvailable(s->kind);
      break;
    }
  }
  // Moves only after a successful read. OpenTableSource reads this row again when the file has
  // changed on disk.
  if (ok) s->currentRecord = row;
  return ok;
}

int ListSourceDeletedRecords(TableSource *s, std::int32_t first, std::int32_t last,
                             std::vector<std::int32_t> *deleted) {
  // An empty range is no failure. A first below 1 is raised: -3 to 5 lists among rows 1 to 5.
  if (!s || !deleted || last < first || last < 1) return 1;
  switch (s->kind) {
    case kSourceKindDbase:
    case kSourceKindNative:
      return ListDbfSourceDeletedRecords(&s->dbf, static_cast<std::uint32_t>(std::max(first, 1)),
                                         static_cast<std::uint32_t>(last), deleted);
    case kSourceKindMemory:
      // Rows past the source's own are appended by pending edits: not its to tell.
      for (std::int32_t r = std::max(first, 1); r <= last && r <= s->rowCount; ++r)
        if (!MemoryRecordThere(s, r)) deleted->push_back(r);
      return 1;
    // Other kinds add nothing to the list and still succeed.
    default:
      return 1;
  }
}

// For memory rows *row is also input: a positive value is the row id wanted, 0 takes the next one.
// The caller must therefore set it before the call. The dBASE-format kinds only write it.
int AppendSourceRecord(TableSource *s, FieldDef *columns, std::int32_t *row) {
  if (!s) return 0;
  int ok = 0;
  switch (s->kind) {
    case kSourceKindNone:
      // A source of no kind stores no values and merely counts rows, so the append cannot fail.
      ++s->rowCount;
      if (row) *row = s->rowCount;
      s->currentRecord = s->rowCount;
      return 1;
    case kSourceKindDbase:
    case kSourceKindNative:
    case kSourceKindFme: {
      std::uint32_t r = 0;
      ok = s->kind == kSourceKindDbase ? AppendDbaseRecord(&s->dbf, &r, columns)
                                       : AppendDbfSourceRecord(&s->dbf, &r, columns);
      if (ok && row) *row = static_cast<std::int32_t>(r);
      SyncCounts(s);
      break;
    }
    case kSourceKindMemory:
      ok = AppendMemoryRecord(s, row ? *row : 0, columns, row);
      break;
    default: {
      const SourceKindOps *o = OpsOf(s->kind);
      // Without an append operation ok stays 0, and the general message below is posted.
      if (o && o->append) ok = o->append(s, row, columns);
      break;
    }
  }
  if (!ok) {
    PostRowsNotWritten(s, kMsgRowsCannotBeWritten);
    return 0;
  }
  if (row) {
    s->currentRecord = *row;
    // The count only grows: a memory row given id 12 in a table of 5 makes it 12, and the numbers
    // between read as deleted.
    if (*row > s->rowCount) s->rowCount = *row;
  }
  return 1;
}

// Values go to an existing row. currentRecord is left alone except for a source of no kind, where
// moving it is all that happens.
int WriteSourceRecord(TableSource *s, FieldDef *columns, std::int32_t row) {
  if (!s) return 0;
  int ok = 0;
  switch (s->kind) {
    case kSourceKindNone:
      s->currentRecord = row;
      return 1;
    case kSourceKindDbase:
      ok = WriteDbaseRecord(&s->dbf, static_cast<std::uint32_t>(row), columns);
      break;
    case kSourceKindNative:
    case kSourceKindFme:
      ok = WriteDbfSourceRecord(&s->dbf, static_cast<std::uint32_t>(row), columns);
      break;
    case kSourceKindMemory:
      ok = WriteMemoryRecord(s, row, columns);
      break;
    default: {
      const SourceKindOps *o = OpsOf(s->kind);
      if (o && o->replace) ok = o->replace(s, row, columns);
      break;
    }
  }
  if (!ok) PostRowsNotWritten(s, kMsgRowsCannotBeWritten);
  return ok;
}

int DeleteSourceRecord(TableSource *s, std::int32_t row) {
  if (!s) return 0;
  int ok = 0;
  switch (s->kind) {
    case kSourceKindNone:
      s->currentRecord = row;
      return 1;
    case kSourceKindDbase:
    case kSourceKindNative:
    case kSourceKindFme:
      // One delete serves all three dBASE-format kinds, as no column values are involved.
      ok = DeleteDbfSourceRecord(&s->dbf, static_cast<std::uint32_t>(row));
      break;
    case kSourceKindMemory:
      // The row number is not used again by the rows after it: rowCount stays, and
      // ListSourceDeletedRecords reports the gap.
      ok = DeleteMemoryRecord(s, row);
      break;
    default: {
      const SourceKindOps *o = OpsOf(s->kind);
      if (o && o->remove) ok = o->remove(s, row);
      break;
    }
  }
  if (!ok) PostRowsNotWritten(s, kMsgRowsCannotBeDeleted);
  return ok;
}

// Kinds other than these three need no separate open and give 1 with fileOpen unset, which makes
// the matching CloseSourceFileUse do nothing.
int OpenSourceFileForUse(TableSource *s) {
  if (!s) return 0;
  if (s->kind == kSourceKindLotus || s->kind == kSourceKindDelimited || s->kind == kSourceKindExcel) {
    const SourceKindOps *o = OpsOf(s->kind);
    if (o && o->openForUse) {
      if (!o->openForUse(s)) return 0;
    } else if (VFileOpenStream(s->file, kVFileRead, nullptr) == 0) {
      return 0;
    }
    s->fileOpen = 1;
  }
  return 1;
}

int CloseSourceFileUse(TableSource *s) {
  // fileOpen lets this be called twice, or without an open; FreeSourceHeader relies on that.
  if (!s || !s->fileOpen) return 1;
  const SourceKindOps *o = OpsOf(s->kind);
  if (o && o->closeUse) o->closeUse(s);
  else VFileClose(s->file);
  s->fileOpen = 0;
  return 1;
}

void FreeSourceHeader(TableSource *s, FieldDef *columns, int count) {
  if (!s) return;
  // The order matters: the file use ends first, then the kind's state goes, and the handle both
  // work through is freed last.
  CloseSourceFileUse(s);
  switch (s->kind) {
    case kSourceKindDbase:
    case kSourceKindNative:
    case kSourceKindFme:
      FreeDbfSource(&s->dbf);
      break;
    case kSourceKindMemory:
      FreeMemoryHeader(s);
      break;
    default: {
      const SourceKindOps *o = OpsOf(s->kind);
      if (o && o->freeHeader) o->freeHeader(s);
      break;
    }
  }
  if (columns) FreeDbfColumns(columns, count);
  if (s->file) {
    // Deleting needs the handle, so it comes before the free. Translator files are removed even
    // when not marked temporary.
    if (s->temporary || s->kind == kSourceKindFme) VFileDeleteFile(s->file);
    VFileFree(s->file);
    s->file = 0;
  }
  // Secrets a source kept for its server are wiped, not only released.
  std::memset(s->options.password, 0, sizeof s->options.password);
  // Also lifts the kSourceDisabled mark.
  s->useCount = 0;
}

int TableHasIndexedColumns(const TableStorage *storage) {
  if (!storage || !storage->fields) return 0;
  for (int i = 0; i < storage->fieldCount; ++i)
    if (storage->fields[i].index) return 1;
  return 0;
}

// Compares number, order and type of the columns. Names are not compared, so a renamed column
// still matches.
int ColumnsMatch(const TableStorage *storage, const FieldDef *columns, int count) {
  if (!storage || count != storage->fieldCount) return 0;
  for (int i = 0; i < count; ++i) {
    const FieldDef &a = storage->fields[i];
    const FieldDef &b = columns[i];
    // With equal types, width counts only for Char and Decimal, and decimals only for Decimal.
    if (a.type == b.type) {
      if (a.type == kTagChar && a.width != b.width) return 0;
      if (a.type == kTagDecimal && (a.width != b.width || a.decimals != b.decimals)) return 0;
      continue;
    }
    // A Decimal read from a file's stored fields also stands for the integer and float
    // columns it was written from.
    const FieldDef &d = a.type == kTagDecimal ? a : b;
    // d is the Decimal side and o the other, whichever of the two came from the storage. A
    // SmallInt matches a Decimal of width 6 with 0 decimals, but not one of width 7.
    const FieldDef &o = a.type == kTagDecimal ? b : a;
    if (d.type != kTagDecimal) return 0;
    if (o.type == kTagInteger && d.width == 11 && d.decimals == 0) continue;
    if (o.type == kTagSmallInt && d.width == 6 && d.decimals == 0) continue;
    if (o.type == kTagFloat && d.width == 19 && d.decimals == 9) continue;
    return 0;
  }
  return 1;
}

// Only dBASE files are asked; the other kinds answer 0 even when their definition has memo
// columns.
int SourceHasMemoColumns(TableSource *s) {
  if (!s) return 0;
  if (s->kind == kSourceKindDbase) return SourceHasMemoFields(&s->dbf);
  return 0;
}

}  // namespace cv
