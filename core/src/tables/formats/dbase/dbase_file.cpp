// The buffered dBASE file object: one block of consecutive records in memory, batches
// of appended or inserted records, and the header's date and count written at close.
//
// A flush that fails keeps the buffer, its state and its records, so nothing the caller
// handed over is lost: the next flush or close tries again.
#include "byte_order.h"
#include "tables/formats/dbase/dbase_file.h"

#include <cctype>
#include <cstring>
#include <ctime>
#include <memory>
#include <new>
#include <vector>

#include "foundation/error_stack.h"
#include "foundation/mbstring.h"
#include "foundation/memory_handle.h"
#include "foundation/paths.h"
#include "foundation/vfile.h"
#include "foundation/message_ids.h"

namespace cv {

namespace {

int g_dbfError = 0;

int Fail(int code, int result) {
  g_dbfError = code;
  return result;
}


bool VersionAccepted(std::uint8_t v) {
  return (v & 0x03) == 0x03 || (v & 0x30) == 0x30 || v == 0xF5;
}

void Today(std::uint8_t *year, std::uint8_t *month, std::uint8_t *day) {
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  *year = static_cast<std::uint8_t>(tm.tm_year % 256);  // years since 1900
  *month = static_cast<std::uint8_t>(tm.tm_mon + 1);
  *day = static_cast<std::uint8_t>(tm.tm_mday);
}

std::int64_t RecordOffset(const DbfFile *d, std::uint32_t record) {
  return static_cast<std::int64_t>(d->headerLength) +
         static_cast<std::int64_t>(record - 1) * d->recordLength;
}

bool Dirty(const DbfFile *d) {
  return (d->state == kDbfAppending || d->state == kDbfInserting || d->state == kDbfChanged) &&
         d->heldRecords > 0;
}

int SeekTo(const DbfFile *d, std::int64_t offset) {
  if (offset < 0 || offset > 0x7FFFFFFF) return 0;
  return VFileSeek(d->file, static_cast<std::int32_t>(offset), 0) >= 0;
}

// Moves the bytes from `from` to the end of the file up by `by` bytes, from the end
// backwards, in chunks of at most 8192 bytes.
int MoveTailUp(DbfFile *d, std::int64_t from, std::int64_t by) {
  std::int32_t length = VFileLength(d->file);
  if (length < 0) return Fail(kDbfErrInsertMove, 0);
  std::vector<std::uint8_t> chunk;
  chunk.resize(8192);
  std::int64_t end = length;
  while (end > from) {
    std::int64_t start = end - 8192 > from ? end - 8192 : from;
    int n = static_cast<int>(end - start);
    if (!SeekTo(d, start) || VFileRead(d->file, chunk.data(), n) != n)
      return Fail(kDbfErrInsertMove, 0);
    if (!SeekTo(d, start + by) || VFileWrite(d->file, chunk.data(), n) != n)
      return Fail(kDbfErrInsertMove, 0);
    end = start;
  }
  return 1;
}

}  // namespace

int GetDbfError() { return g_dbfError; }
void SetDbfError(int code) { g_dbfError = code; }

void PostDbfError(const char *fileName) {
  int code = g_dbfError;
  unsigned id;
  if (code == kDbfErrBufferMemory || code == kDbfErrFieldMemory || code == kDbfErrInsertMemory)
    id = kMsgNoMemoryForTable;
  else if (code == kDbfErrOpen)
    id = kMsgDbfOpenFailed;
  else if (code >= 200 && code < 300)
    id = kMsgDbfInvalidFile;
  else if (code > 100 && code < 200)
    id = kMsgDbfCreateFailed;
  else if (code >= 400 && code < 500)
    id = kMsgDbfReadFailed;
  else
    id = kMsgDbfWriteFailed;
  char number[16];
  std::snprintf(number, sizeof number, "%d", code);
  PostError(4, id, fileName ? fileName : "", number);
}

int DbfBufferSizeFor(int sum) {
  if (sum < 65) return 512;
  if (sum <= 128) return 1024;
  if (sum <= 256) return 2048;
  if (sum <= 512) return 4096;
  if (sum <= 1024) return 8192;
  return 16384;
}

int OpenDbfFile(int file, DbfFile **out, int openMode, int shareMode) {
  (void)shareMode;  // the virtual file layer opens files unshared
  *out = nullptr;
  DbfFile *d = nullptr;
  if (!falloc2(sizeof(DbfFile), &d, nullptr)) return Fail(kDbfErrBufferMemory, kDbfFailed);
  d->file = file;
  if (VFileOpenBinary(file, openMode, nullptr) < 0) {
    ffree2(&d);
    return Fail(kDbfErrOpen, kDbfFailed);
  }
  auto refuse = [&](int code) {
    ffree2(&d->fields);
    VFileClose(file);
    ffree2(&d);
    return Fail(code, kDbfInvalid);
  };
  std::vector<std::uint8_t> head(8194);
  int got = VFileSeek(file, 0, 0) < 0 ? -1 : VFileRead(file, head.data(), 8194);
  std::int32_t fileLength = VFileLength(file);
  // A dBASE file that ends before the header it announces (cut inside its column
  // descriptors or before them): said with its name, never as a file of no columns.
  if (got >= 1 && VersionAccepted(head[0]) && fileLength >= 0 &&
      (got < 12 || GetU16(head.data() + 8) > static_cast<std::uint32_t>(fileLength))) {
    char path[kMaxPath] = "";
    VFileGetPath(file, path);
    PostError(4, kMsgDbfHeaderCutShort, path, nullptr);
    return refuse(got < 65 ? kDbfErrNotDbase : kDbfErrHeaderLength);
  }
  if (got < 65 || !VersionAccepted(head[0])) return refuse(kDbfErrNotDbase);
  int count = 0;
  while (count < kDbfMaxFields && 32 + 32 * (count + 1) <= got && head[32 + 32 * count] != 0x0D)
    ++count;
  if (!falloc2(static_cast<std::uint32_t>((count ? count : 1) * sizeof(DbfField)), &d->fields,
               nullptr)) {
    VFileClose(file);
    ffree2(&d);
    return Fail(kDbfErrFieldMemory, kDbfFailed);
  }
  int sum = 0;
  for (int i = 0; i < count; ++i) {
    const std::uint8_t *p = head.data() + 32 + 32 * i;
    char raw[12];
    std::memcpy(raw, p, 11);
    raw[11] = 0;
    strcpyn(d->fields[i].name, raw, 11);
    d->fields[i].type = static_cast<char>(p[11]);
    d->fields[i].length = p[16];
    d->fields[i].decimals = p[17];
    sum += p[16];
  }
  int recordLength = GetU16(head.data() + 10);
  std::uint32_t headerLength = GetU16(head.data() + 8);
  std::uint32_t records = GetU32(head.data() + 4);
  if (recordLength - 1 != sum) return refuse(kDbfErrRecordLength);
  if (recordLength > kDbfMaxRecordLength) return refuse(kDbfErrRecordTooLong);
  // The records start after the descriptors and their terminator, and inside the file.
  if (headerLength < static_cast<std::uint32_t>(32 + 32 * count + 1) ||
      (fileLength >= 0 && headerLength > static_cast<std::uint32_t>(fileLength)))
    return refuse(kDbfErrHeaderLength);
  if (fileLength >= 0 && recordLength > 0 &&
      static_cast<std::uint64_t>(records) * static_cast<std::uint64_t>(recordLength) >
          static_cast<std::uint64_t>(fileLength) - headerLength) {
    // A file cut short (a copy that stopped, a full disk): said as such, with the rows its
    // header counts and those it still holds, and its name.
    char path[kMaxPath] = "";
    VFileGetPath(file, path);
    char counts[96];
    std::snprintf(counts, sizeof counts, "%u rows expected, %llu present", records,
                  static_cast<unsigned long long>((static_cast<std::uint64_t>(fileLength) - headerLength) /
                                                  static_cast<std::uint64_t>(recordLength)));
    PostError(4, kMsgDbfShorterThanHeader, path, counts);
    return refuse(kDbfErrRecordCount);
  }
  d->fieldCount = static_cast<std::uint8_t>(count);
  d->version = head[0];
  d->year = head[1];
  d->month = head[2];
  d->day = head[3];
  d->recordCount = records;
  d->recordLength = static_cast<std::uint16_t>(recordLength);
  d->headerLength = headerLength;
  int size = DbfBufferSizeFor(sum);
  d->bufferSize = static_cast<std::uint16_t>(size > 65535 ? 65535 : size);
  if (size > 65535) size = 65535;
  // Reads fill a larger block than writes batch: a scan then costs one read of the file
  // per kDbfReadBlockBytes instead of one per few records.
  // Only records read or written into it are ever read back: it needs no clearing.
  if (!AllocUnclearedHandle(static_cast<std::uint32_t>(size > kDbfReadBlockBytes ? size : kDbfReadBlockBytes),
                            &d->buffer)) {
    ffree2(&d->fields);
    VFileClose(file);
    ffree2(&d);
    return Fail(kDbfErrBufferMemory, kDbfFailed);
  }
  d->recordsPerBuffer = static_cast<std::uint16_t>((size - 1) / recordLength);
  d->state = kDbfClean;
  *out = d;
  g_dbfError = 0;
  return kDbfOk;
}

int FlushDbfFile(DbfFile *d) {
  if (!d) return Fail(kDbfErrNoObject, kDbfFailed);
  if (!Dirty(d)) return kDbfOk;
  int bytes = d->heldRecords * d->recordLength;
  switch (d->state) {
    case kDbfAppending: {
      if (!SeekTo(d, RecordOffset(d, d->recordCount + 1)))
        return Fail(kDbfErrFlushAppendSeek, kDbfWriteFailed);
      // The end-of-file mark goes out with the records in one write.
      d->buffer[bytes] = 0x1A;
      if (VFileWrite(d->file, d->buffer, bytes + 1) != bytes + 1)
        return Fail(kDbfErrFlushWrite, kDbfWriteFailed);
      d->recordCount += d->heldRecords;
      break;
    }
    case kDbfInserting: {
      std::int64_t at = RecordOffset(d, d->firstRecord);
      if (!MoveTailUp(d, at, bytes)) return kDbfWriteFailed;
      if (!SeekTo(d, at)) return Fail(kDbfErrFlushInsertSeek, kDbfWriteFailed);
      if (VFileWrite(d->file, d->buffer, bytes) != bytes)
        return Fail(kDbfErrFlushWrite, kDbfWriteFailed);
      d->recordCount += d->heldRecords;
      break;
    }
    case kDbfChanged: {
      if (!SeekTo(d, RecordOffset(d, d->firstRecord)))
        return Fail(kDbfErrFlushChangeSeek, kDbfWriteFailed);
      if (VFileWrite(d->file, d->buffer, bytes) != bytes)
        return Fail(kDbfErrFlushWrite, kDbfWriteFailed);
      break;
    }
    default:
      return Fail(kDbfErrFlushState, kDbfWriteFailed);
  }
  d->heldRecords = 0;
  d->state = kDbfClean;
  d->headerChanged = 1;
  return kDbfOk;
}

int GetDbfRecordCount(DbfFile *d, std::uint32_t *count) {
  if (!d) return Fail(kDbfErrNoObject, kDbfFailed);
  switch (d->state) {
    case kDbfClean:
    case kDbfChanged:
      *count = d->recordCount;
      return kDbfOk;
    case kDbfAppending:
    case kDbfInserting:
      *count = d->recordCount + d->heldRecords;
      return kDbfOk;
    default:
      return Fail(kDbfErrCountState, kDbfFailed);
  }
}

namespace {

// The records a read brings in: a read that goes on from the records held doubles the
// last one up to the read block, any other reads kDbfRandomReadBytes (never fewer than
// a write batch, never fewer than one record).
int ReadBlockRecords(DbfFile *d, bool follows) {
  std::uint32_t bytes = kDbfRandomReadBytes;
  if (follows && d->lastReadBytes > 0) {
    bytes = d->lastReadBytes * 2;
    if (bytes > static_cast<std::uint32_t>(kDbfReadBlockBytes)) bytes = kDbfReadBlockBytes;
  }
  d->lastReadBytes = bytes;
  int records = d->recordLength > 0 ? static_cast<int>(bytes / d->recordLength) : 1;
  if (records < 1) records = 1;
  if (records > 65535) records = 65535;  // the held count is 16-bit
  return records > d->recordsPerBuffer ? records : d->recordsPerBuffer;
}

// Reads the block that starts at `record` into the buffer, flushing a dirty one first. A
// read that goes on from the last (goesOn, or the record right after those held) doubles it.
int LoadBlock(DbfFile *d, std::uint32_t record, int seekCode, int readCode, bool goesOn = false) {
  const bool follows = goesOn || (d->heldRecords > 0 && record == d->firstRecord + d->heldRecords);
  if (Dirty(d)) {
    int r = FlushDbfFile(d);
    if (r != kDbfOk) return r;
  }
  d->state = kDbfClean;
  d->heldRecords = 0;
  if (!SeekTo(d, RecordOffset(d, record))) return Fail(seekCode, kDbfFailed);
  int want = ReadBlockRecords(d, follows) * d->recordLength;
  int got = VFileRead(d->file, d->buffer, want);
  if (got < d->recordLength) return Fail(readCode, kDbfFailed);  // a short read is no record
  d->firstRecord = record;
  d->heldRecords = static_cast<std::uint16_t>(got / d->recordLength);
  return kDbfOk;
}

bool Holds(const DbfFile *d, std::uint32_t record) {
  return d->heldRecords > 0 && record >= d->firstRecord &&
         record < d->firstRecord + d->heldRecords;
}

}  // namespace

// The blocks of records read out of order: block b holds the `records` records from
// b x records + 1, read whole once.
struct DbfHeldBlocks {
  std::uint32_t records = 0;
  std::vector<std::unique_ptr<std::uint8_t[]>> blocks;
  std::size_t bytes = 0;
  // The record after the last block read, into the buffer or here (0: none yet).
  std::uint32_t following = 0;
  // The last record read out of the buffer, and whether the reads have gone back before
  // it often enough to be read out of order: reads that only move forwards (a scan, the
  // rows an index gives in order) never come back to a block, and keep none. A few steps
  // back are no such order: a query by an index reads the rows at both ends of the key's
  // run first, to hold them against their keys, then the rows in order, and keeping each
  // of those blocks (a block a row, never read again) took a page of new memory a row.
  std::uint32_t last = 0;
  std::uint32_t stepsBack = 0;
  bool keeping = false;
};

// The steps back that make reads out of order (the first blocks of those reads are read
// again when they come back).
constexpr std::uint32_t kStepsBackBeforeKeeping = 16;

void DropDbfHeldBlocks(DbfFile *d) {
  if (!d || !d->held) return;
  delete d->held;
  d->held = nullptr;
}

namespace {

// Whether a read of the record goes on forwards from the last one: past its end by less
// than a block read out of order holds. Such reads stream through the buffer in growing
// blocks; rows further apart (those an index gives) are read a small block each.
bool GoesOn(const DbfFile *d, std::uint32_t record) {
  const std::uint32_t end = d->held ? d->held->following : 0;
  return end != 0 && record >= end && record - end < d->held->records;
}

// The record in a block kept for reads out of order: taken from it when held, or, once the
// reads have gone back, its block read (aligned, whole) and kept when the read goes out of
// order. Null when the reads only went forwards or this one goes on from the last (the
// buffer reads it), or when the block could not be kept.
int HeldRecord(DbfFile *d, std::uint32_t record, std::uint32_t count, const std::uint8_t **out) {
  *out = nullptr;
  if (!d->held) {
    d->held = new (std::nothrow) DbfHeldBlocks;
    if (!d->held) return kDbfOk;
    std::uint32_t per = d->recordLength > 0 ? static_cast<std::uint32_t>(kDbfRandomReadBytes) / d->recordLength : 1;
    d->held->records = per < 1 ? 1 : per;
    if (d->heldRecords > 0) d->held->following = d->firstRecord + d->heldRecords;
  }
  DbfHeldBlocks &h = *d->held;
  const std::size_t b = (record - 1) / h.records;
  const std::uint32_t offset = (record - 1) % h.records;
  if (b < h.blocks.size() && h.blocks[b]) {
    *out = h.blocks[b].get() + static_cast<std::size_t>(offset) * d->recordLength;
    return kDbfOk;
  }
  if (record < h.last && !h.keeping && ++h.stepsBack >= kStepsBackBeforeKeeping) h.keeping = true;
  h.last = record;
  if (!h.keeping || GoesOn(d, record)) return kDbfOk;
  const std::uint32_t first = static_cast<std::uint32_t>(b) * h.records + 1;
  const std::uint32_t n = count - first + 1 < h.records ? count - first + 1 : h.records;
  const std::size_t size = static_cast<std::size_t>(n) * d->recordLength;
  if (h.bytes + size > kDbfHeldBlockBytes) {
    // Past the bound the blocks kept so far go, and keeping starts again.
    h.blocks.clear();
    h.bytes = 0;
  }
  std::unique_ptr<std::uint8_t[]> block(new (std::nothrow) std::uint8_t[size]);
  if (!block) return kDbfOk;
  if (!SeekTo(d, RecordOffset(d, first))) return Fail(kDbfErrReadSeek, kDbfFailed);
  const int got = VFileRead(d->file, block.get(), static_cast<int>(size));
  if (got < static_cast<int>((offset + 1) * d->recordLength)) return Fail(kDbfErrRead, kDbfFailed);
  d->lastReadBytes = kDbfRandomReadBytes;
  h.following = first + n;
  if (got != static_cast<int>(size)) return kDbfOk;  // a short file: the buffer reads it
  if (h.blocks.size() <= b) h.blocks.resize(b + 1);
  h.blocks[b] = std::move(block);
  h.bytes += size;
  *out = h.blocks[b].get() + static_cast<std::size_t>(offset) * d->recordLength;
  return kDbfOk;
}

}  // namespace

int ReadDbfRecord(DbfFile *d, std::uint32_t record, std::uint8_t *bytes, int *deleted) {
  if (!d || !d->buffer) return Fail(kDbfErrNoObject, kDbfFailed);
  std::uint32_t count = 0;
  int r = GetDbfRecordCount(d, &count);
  if (r != kDbfOk) return r;
  if (record < 1 || record > count) return Fail(kDbfErrReadRange, kDbfRange);
  const std::uint8_t *p = nullptr;
  if (Holds(d, record)) {
    p = d->buffer + (record - d->firstRecord) * d->recordLength;
  } else if (d->state == kDbfClean) {
    r = HeldRecord(d, record, count, &p);
    if (r != kDbfOk) return r;
  }
  if (!p) {
    r = LoadBlock(d, record, kDbfErrReadSeek, kDbfErrRead, d->held && GoesOn(d, record));
    if (r != kDbfOk) return r;
    if (d->held) d->held->following = d->firstRecord + d->heldRecords;
    p = d->buffer + (record - d->firstRecord) * d->recordLength;
  }
  if (deleted) *deleted = p[0] == '*';
  if (bytes) std::memcpy(bytes, p + 1, d->recordLength - 1);
  return kDbfOk;
}

int AppendDbfRecord(DbfFile *d, std::uint32_t record, const std::uint8_t *bytes) {
  if (!d || !d->buffer) return Fail(kDbfErrNoObject, kDbfFailed);
  DropDbfHeldBlocks(d);
  std::uint32_t count = 0;
  int r = GetDbfRecordCount(d, &count);
  if (r != kDbfOk) return r;
  if (record < 1 || record > count + 1) return Fail(kDbfErrAppendRange, kDbfRange);
  bool continues = (d->state == kDbfAppending || d->state == kDbfInserting) &&
                   d->heldRecords > 0 && record == d->firstRecord + d->heldRecords;
  if (!continues) {
    if (Dirty(d)) {
      r = FlushDbfFile(d);
      if (r != kDbfOk) return r;
    }
    d->heldRecords = 0;
    d->firstRecord = record;
  }
  std::uint8_t *p = d->buffer + d->heldRecords * d->recordLength;
  p[0] = ' ';
  std::memcpy(p + 1, bytes, d->recordLength - 1);
  ++d->heldRecords;
  d->state = d->firstRecord == d->recordCount + 1 ? kDbfAppending : kDbfInserting;
  if (d->heldRecords >= d->recordsPerBuffer) return FlushDbfFile(d);
  return kDbfOk;
}

namespace {

int ChangeRecord(DbfFile *d, std::uint32_t record, const std::uint8_t *bytes) {
  if (!d || !d->buffer) return Fail(kDbfErrNoObject, kDbfFailed);
  DropDbfHeldBlocks(d);
  std::uint32_t count = 0;
  int r = GetDbfRecordCount(d, &count);
  if (r != kDbfOk) return r;
  if (record < 1 || record > count) return Fail(kDbfErrWriteRange, kDbfRange);
  bool keepState = false;
  if (Holds(d, record)) {
    keepState = d->state == kDbfAppending || d->state == kDbfInserting;
    if (!keepState && d->state != kDbfClean && d->state != kDbfChanged)
      return Fail(kDbfErrWriteState, kDbfFailed);
  } else {
    r = LoadBlock(d, record, kDbfErrWriteBlock, kDbfErrWriteBlock + 1);
    if (r != kDbfOk) return r;
  }
  std::uint8_t *p = d->buffer + (record - d->firstRecord) * d->recordLength;
  if (bytes) {
    p[0] = ' ';
    std::memcpy(p + 1, bytes, d->recordLength - 1);
  } else {
    p[0] = '*';
  }
  if (!keepState) d->state = kDbfChanged;
  return kDbfOk;
}

}  // namespace

int WriteDbfRecord(DbfFile *d, std::uint32_t record, const std::uint8_t *bytes) {
  if (!bytes) return Fail(kDbfErrWriteState, kDbfFailed);
  return ChangeRecord(d, record, bytes);
}

int DeleteDbfRecord(DbfFile *d, std::uint32_t record) { return ChangeRecord(d, record, nullptr); }

void DiscardDbfFile(DbfFile *d) {
  if (!d) return;
  DropDbfHeldBlocks(d);
  VFileClose(d->file);
  ffree2(&d->buffer);
  ffree2(&d->fields);
  ffree2(&d);
}

int CloseDbfFile(DbfFile *d) {
  if (!d) return Fail(kDbfErrNoObject, kDbfFailed);
  if (Dirty(d)) {
    int code = FlushDbfFile(d);
    if (code != kDbfOk) return kDbfWriteFailed;  // still open, records kept
  }
  int result = kDbfOk;
  if (d->headerChanged) {
    std::uint8_t h[7];
    Today(&h[0], &h[1], &h[2]);
    PutU32(h + 3, d->recordCount);
    if (VFileSeek(d->file, 1, 0) < 0) {
      g_dbfError = kDbfErrCloseSeek;
      result = kDbfWriteFailed;
    } else if (VFileWrite(d->file, h, 7) != 7) {
      g_dbfError = kDbfErrCloseWrite;
      result = kDbfWriteFailed;
    }
    // Still open: the count on disk is stale, and a later close can write it.
    if (result != kDbfOk) return result;
  }
  if (VFileClose(d->file) < 0) {
    g_dbfError = kDbfErrCloseFile;
    result = kDbfFailed;
  }
  DropDbfHeldBlocks(d);
  ffree2(&d->buffer);
  ffree2(&d->fields);
  ffree2(&d);
  return result;
}

namespace {

// The drivers readers know best for each code page: the DOS code pages by their
// international drivers, the Windows and Macintosh ones by their own.
const struct {
  int codePage;
  std::uint8_t driver;
} kDrivers[] = {
      {437, 0x01},   {850, 0x02},   {1252, 0x03},  {10000, 0x04}, {865, 0x66},  {866, 0x65},
      {852, 0x64},   {861, 0x67},   {737, 0x6A},   {857, 0x6B},   {863, 0x6C},  {860, 0x24},
      {932, 0x13},   {936, 0x4D},   {949, 0x4E},   {950, 0x4F},   {874, 0x50},  {1250, 0xC8},
      {1251, 0xC9},  {1253, 0xCB},  {1254, 0xCA},  {1255, 0x7D},  {1256, 0x7E}, {1257, 0xCC},
      {10007, 0x96}, {10029, 0x97}, {10006, 0x98},
};

// The other drivers of the same code pages that files carry (national DOS drivers).
const struct {
  std::uint8_t driver;
  int codePage;
} kOtherDrivers[] = {
    {0x08, 865}, {0x09, 437}, {0x0A, 850}, {0x0B, 437}, {0x0D, 437}, {0x0E, 850}, {0x0F, 437},
    {0x10, 850}, {0x11, 437}, {0x12, 850}, {0x14, 850}, {0x15, 437}, {0x16, 850}, {0x17, 865},
    {0x18, 437}, {0x19, 437}, {0x1A, 850}, {0x1B, 437}, {0x1C, 863}, {0x1D, 850}, {0x1F, 852},
    {0x22, 852}, {0x23, 852}, {0x25, 850}, {0x26, 866}, {0x37, 850}, {0x40, 852}, {0x58, 1252},
    {0x59, 1252}, {0x78, 950}, {0x79, 949}, {0x7A, 936}, {0x7B, 932}, {0x7C, 874}, {0x86, 737},
    {0x87, 852}, {0x88, 857},
};

}  // namespace

std::uint8_t DbfLanguageDriver(int codePage) {
  for (const auto &d : kDrivers)
    if (d.codePage == codePage) return d.driver;
  return 0;
}

int DbfDriverCodePage(std::uint8_t driver) {
  if (driver == 0) return 0;
  for (const auto &d : kDrivers)
    if (d.driver == driver) return d.codePage;
  for (const auto &d : kOtherDrivers)
    if (d.driver == driver) return d.codePage;
  return 0;
}

int ReadDbfFileCodePage(const char *path) {
  std::uint8_t header[32] = {};
  // Too short to be a dBASE file, or unreadable: opening it says so.
  if (ReadFileStart(path, header, static_cast<int>(sizeof header)) < static_cast<int>(sizeof header)) return 0;
  return DbfDriverCodePage(header[29]);
}

int CreateDbfFile(int file, int count, const DbfFieldInfo *fieldInfo, std::uint8_t languageDriver) {
  if (count < 1 || !fieldInfo) return Fail(kDbfErrNoFields, kDbfFailed);
  if (count > kDbfMaxFields) return Fail(kDbfErrTooWide, kDbfFailed);
  int headerLength = 32 + 32 * count + 1;
  std::vector<std::uint8_t> h(static_cast<std::size_t>(headerLength) + 1, 0);
  int sum = 0;
  bool memo = false;
  for (int i = 0; i < count; ++i) {
    const DbfFieldInfo &s = fieldInfo[i];
    std::uint8_t *p = h.data() + 32 + 32 * i;
    std::size_t nameLength = strnlen(s.name, sizeof s.name);
    if (nameLength > 10) return Fail(kDbfErrNameTooLong, kDbfFailed);
    std::memcpy(p, s.name, nameLength);
    char type = static_cast<char>(std::toupper(static_cast<unsigned char>(s.type)));
    int length = s.length;
    int decimals = 0;
    switch (type) {
      case 'L': length = 1; break;
      case 'M': length = 10; memo = true; break;
      case 'D': length = 8; break;
      case 'C':
      case 'N':
        if (length < 1 || length > 254) return Fail(kDbfErrBadLength, kDbfFailed);
        if (type == 'N') decimals = s.decimals;
        break;
      default:
        return Fail(kDbfErrBadType, kDbfFailed);
    }
    p[11] = static_cast<std::uint8_t>(type);
    p[16] = static_cast<std::uint8_t>(length);
    p[17] = static_cast<std::uint8_t>(decimals);
    sum += length;
  }
  if (sum > kDbfMaxCreateWidth) return Fail(kDbfErrTooWide, kDbfFailed);
  h[0] = memo ? 0x83 : 0x03;
  Today(&h[1], &h[2], &h[3]);
  h[29] = languageDriver;
  PutU16(h.data() + 8, static_cast<std::uint16_t>(headerLength));
  PutU16(h.data() + 10, static_cast<std::uint16_t>(sum + 1));
  h[headerLength - 1] = 0x0D;
  h[headerLength] = 0x1A;
  if (VFileOpenBinary(file, 3, nullptr) < 0) return Fail(kDbfErrCreate, kDbfFailed);
  int n = headerLength + 1;
  bool ok = VFileSeek(file, 0, 0) >= 0 && VFileWrite(file, h.data(), n) == n;
  if (VFileClose(file) < 0) ok = false;
  if (!ok) return Fail(kDbfErrCreateHeader, kDbfFailed);
  g_dbfError = 0;
  return kDbfOk;
}

}  // namespace cv
