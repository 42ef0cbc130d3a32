// The buffered dBASE file object: header checks, batches of appends, inserts that move
// the tail, deletes, the header at close, and failures that keep the buffered records.
#include "tables/formats/dbase/dbase_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "foundation/paths.h"
#include "test_support.h"
#include "foundation/vfile.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

std::string TempPath(const std::string &name) { return cvtest::TempDir() + "/" + name; }

// Reads the file through a stream of its own, so a test sees only what has reached the file and
// not what the dBASE object still buffers. A file that cannot be opened gives an empty vector.
Bytes FileBytes(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

// Truncating lets the cases of a test reuse one path. The unnamed stream is destroyed at the end
// of the statement, which closes the file before the caller opens it again.
void WriteBytes(const std::string &path, const Bytes &b) {
  std::ofstream(path, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char *>(b.data()), static_cast<std::streamsize>(b.size()));
}

// A header with the given field lengths (all C), version byte and record count, and
// `records` blank records after it.
Bytes MakeFile(std::uint8_t version, const std::vector<int> &lengths, std::uint32_t count,
               int records, int recordLengthDelta = 0) {
  // The sizes for lengths {10, 5}: the header takes 32 + 2 * 32 + 1 = 97 bytes, and a record takes
  // 10 + 5 + 1 = 16, the extra byte being the deletion flag. With two records and the end mark the
  // file has 97 + 32 + 1 = 130 bytes.
  int sum = 0;
  for (int l : lengths) sum += l;
  int headerLength = 32 + 32 * static_cast<int>(lengths.size()) + 1;
  Bytes b(static_cast<std::size_t>(headerLength), 0);
  b[0] = version;
  // The count is written low byte first, and it need not match `records`: a test can claim more
  // records than follow.
  b[4] = count & 0xFF, b[5] = (count >> 8) & 0xFF, b[6] = (count >> 16) & 0xFF, b[7] = count >> 24;
  b[8] = headerLength & 0xFF, b[9] = headerLength >> 8;
  // The delta changes only the length the header claims. The records below keep their real length
  // of sum + 1, so the header then disagrees with its own field descriptors.
  int rl = sum + 1 + recordLengthDelta;
  b[10] = rl & 0xFF, b[11] = (rl >> 8) & 0xFF;
  for (std::size_t i = 0; i < lengths.size(); ++i) {
    std::uint8_t *d = b.data() + 32 + 32 * i;
    // The remainder keeps the name to at most six characters, well inside the 11 bytes of the name
    // with its terminator.
    std::snprintf(reinterpret_cast<char *>(d), 11, "F%u", static_cast<unsigned>(i % 100000));
    d[11] = 'C';
    d[16] = static_cast<std::uint8_t>(lengths[i]);
  }
  b[static_cast<std::size_t>(headerLength) - 1] = 0x0D;
  for (int r = 0; r < records; ++r) b.insert(b.end(), static_cast<std::size_t>(sum + 1), ' ');
  b.push_back(0x1A);
  return b;
}

// On success the file handle stays in use by the open object, and Close frees it; on failure
// nobody else would, so it is freed here.
int OpenPath(const std::string &path, cv::DbfFile **d, int mode = 2) {
  int h = cv::NewVFileHandle(path.c_str(), 0);
  int r = cv::OpenDbfFile(h, d, mode, 0);
  if (r != cv::kDbfOk) cv::VFileFree(h);
  return r;
}

// For files whose close must succeed. The handle is copied first because d is not used again after
// a successful close; the close comes before the free because it may still have to write.
void Close(cv::DbfFile *d) {
  int h = d->file;
  EXPECT_EQ(cv::CloseDbfFile(d), cv::kDbfOk);
  cv::VFileFree(h);
}

TEST(DbaseFile, HeaderChecks) {
  struct Case {
    const char *what;
    Bytes bytes;
    int result, code;
  };
  std::vector<int> big(65, 255);  // 65 x 255 + 1 = 16576 bytes a record
  // The huge count needs arithmetic wider than 32 bits: 97 + 0xFFFFFFFF * 16 wraps round to 81,
  // which would seem to fit in the file of 130 bytes. The short file is 40 bytes of value 3, so
  // its version byte is acceptable and its size has to be what refuses it.
  std::vector<Case> cases = {
      {"version 0x03", MakeFile(0x03, {10, 5}, 2, 2), cv::kDbfOk, 0},
      {"version 0x83", MakeFile(0x83, {10, 5}, 2, 2), cv::kDbfOk, 0},
      {"version 0x30", MakeFile(0x30, {10, 5}, 2, 2), cv::kDbfOk, 0},
      {"version 0xF5", MakeFile(0xF5, {10, 5}, 2, 2), cv::kDbfOk, 0},
      {"version 0x04", MakeFile(0x04, {10, 5}, 2, 2), cv::kDbfInvalid, cv::kDbfErrNotDbase},
      {"record length one too long", MakeFile(0x03, {10, 5}, 2, 2, +1), cv::kDbfInvalid,
       cv::kDbfErrRecordLength},
      {"record length one too short", MakeFile(0x03, {10, 5}, 2, 2, -1), cv::kDbfInvalid,
       cv::kDbfErrRecordLength},
      {"record of 16576 bytes", MakeFile(0x03, big, 0, 0), cv::kDbfInvalid,
       cv::kDbfErrRecordTooLong},
      {"count beyond the end", MakeFile(0x03, {10, 5}, 3, 2), cv::kDbfInvalid,
       cv::kDbfErrRecordCount},
      {"huge count", MakeFile(0x03, {10, 5}, 0xFFFFFFFF, 2), cv::kDbfInvalid,
       cv::kDbfErrRecordCount},
      {"short file", Bytes(40, 3), cv::kDbfInvalid, cv::kDbfErrNotDbase},
  };
  Bytes headerTooShort = MakeFile(0x03, {10, 5}, 0, 0);
  // The two descriptors end at byte 96, so a header length of 40 falls inside the first of them.
  headerTooShort[8] = 40;  // the records would start inside the descriptors
  cases.push_back({"header length inside the descriptors", headerTooShort, cv::kDbfInvalid,
                   cv::kDbfErrHeaderLength});
  Bytes headerPast = MakeFile(0x03, {10, 5}, 0, 0);
  headerPast[9] = 0x40;  // 16384 + 97: past the end of the file
  cases.push_back({"header length past the end", headerPast, cv::kDbfInvalid, cv::kDbfErrHeaderLength});
  for (const Case &c : cases) {
    std::string p = TempPath("check.dbf");
    WriteBytes(p, c.bytes);
    cv::DbfFile *d = nullptr;
    // Cleared so that the code left by one case cannot pass for the result of the next.
    cv::SetDbfError(0);
    int r = OpenPath(p, &d);
    EXPECT_EQ(r, c.result) << c.what;
    if (c.code) {
      EXPECT_EQ(cv::GetDbfError(), c.code) << c.what;
    }
    // The files expected to open all have the fields 10 and 5, so the same checks do for each
    // version byte.
    if (d) {
      EXPECT_EQ(d->fieldCount, 2);
      EXPECT_STREQ(d->fields[1].name, "F1");
      Close(d);
    }
  }
}

// Follows one batch of three records by the size of the file: 98 bytes while they are buffered, 97
// + 3 * 10 + 1 = 128 once the batch is written, and a header that is brought up to date only by
// the close.
TEST(DbaseFile, AppendBatchEndsWithEofMarkAndCloseWritesTheHeader) {
  std::string p = TempPath("append.dbf");
  int h = cv::NewVFileHandle(p.c_str(), 0);
  cv::DbfFieldInfo info[2] = {{"NAME", 'c', 6, 0}, {"N", 'N', 3, 0}};
  ASSERT_EQ(cv::CreateDbfFile(h, 2, info), cv::kDbfOk);
  cv::VFileFree(h);
  Bytes created = FileBytes(p);
  ASSERT_EQ(created.size(), 32u + 64 + 1 + 1);
  EXPECT_EQ(created[0], 0x03);
  EXPECT_EQ(created[8] | (created[9] << 8), 97);
  // One flag byte, six for NAME and three for N.
  EXPECT_EQ(created[10] | (created[11] << 8), 10);
  EXPECT_EQ(created[32 + 11], 'C');  // type letters uppercased
  EXPECT_EQ(created[96], 0x0D);
  EXPECT_EQ(created[97], 0x1A);

  cv::DbfFile *d = nullptr;
  ASSERT_EQ(OpenPath(p, &d), cv::kDbfOk);
  // The third append fills the batch, so it is the one that writes.
  d->recordsPerBuffer = 3;
  const char *rows[] = {"alpha   1", "beta    2", "gamma   3"};
  for (std::uint32_t i = 0; i < 3; ++i) {
    // Nothing reaches the file until the batch is full.
    EXPECT_EQ(FileBytes(p).size(), 98u) << i;
    ASSERT_EQ(cv::AppendDbfRecord(d, i + 1, reinterpret_cast<const std::uint8_t *>(rows[i]) ), cv::kDbfOk);
  }
  // The batch has left the record buffer, but it may still be in the blocks of the file layer,
  // where FileBytes would not see it.
  cv::VFileFlushBlocks(d->file);
  Bytes b = FileBytes(p);
  ASSERT_EQ(b.size(), 97u + 3 * 10 + 1);
  EXPECT_EQ(b.back(), 0x1A);
  // The leading space is the flag of a record that is not deleted; the caller's nine bytes follow
  // it.
  EXPECT_EQ(std::string(b.begin() + 97, b.begin() + 107), " alpha   1");
  std::uint32_t count = 0;
  cv::GetDbfRecordCount(d, &count);
  EXPECT_EQ(count, 3u);
  // The count in the header is only written at close, with today's date.
  EXPECT_EQ(b[4], 0);
  Close(d);
  b = FileBytes(p);
  EXPECT_EQ(b[4], 3);
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  // tm_year counts from 1900, so the year 2030 is stored as 130; tm_mon counts from 0, hence the 1
  // added below.
  EXPECT_EQ(b[1], tm.tm_year % 256);
  EXPECT_EQ(b[2], tm.tm_mon + 1);
  EXPECT_EQ(b[3], tm.tm_mday);
}

TEST(DbaseFile, InsertMovesTheTailAndDeleteFlagsTheRecord) {
  std::string p = TempPath("insert.dbf");
  int h = cv::NewVFileHandle(p.c_str(), 0);
  cv::DbfFieldInfo info[1] = {{"V", 'C', 4, 0}};
  ASSERT_EQ(cv::CreateDbfFile(h, 1, info), cv::kDbfOk);
  cv::VFileFree(h);
  cv::DbfFile *d = nullptr;
  ASSERT_EQ(OpenPath(p, &d), cv::kDbfOk);
  const char *vals[] = {"r001", "r002", "r003", "r004", "r005"};
  // A position one past the last record appends; a lower one, as in the insert below, moves the
  // later records up.
  for (std::uint32_t i = 0; i < 5; ++i)
    ASSERT_EQ(cv::AppendDbfRecord(d, i + 1, reinterpret_cast<const std::uint8_t *>(vals[i])), cv::kDbfOk);
  Close(d);
  // Reopened so that the insert has to move records that are already in the file, not ones still
  // held from the appends.
  ASSERT_EQ(OpenPath(p, &d), cv::kDbfOk);
  ASSERT_EQ(cv::AppendDbfRecord(d, 2, reinterpret_cast<const std::uint8_t *>("NEW!")), cv::kDbfOk);
  EXPECT_EQ(d->state, cv::kDbfInserting);
  // Record numbers count the insert at once, though it is still in progress: r003 has moved from 3
  // to 4.
  ASSERT_EQ(cv::DeleteDbfRecord(d, 4), cv::kDbfOk);  // r003 after the insert
  Close(d);
  ASSERT_EQ(OpenPath(p, &d), cv::kDbfOk);
  std::uint32_t count = 0;
  cv::GetDbfRecordCount(d, &count);
  EXPECT_EQ(count, 6u);  // the deleted record still counts
  const char *want[] = {"r001", "NEW!", "r002", "r003", "r004", "r005"};
  for (std::uint32_t i = 0; i < 6; ++i) {
    std::uint8_t rec[4];
    int deleted = -1;
    ASSERT_EQ(cv::ReadDbfRecord(d, i + 1, rec, &deleted), cv::kDbfOk);
    EXPECT_EQ(std::string(reinterpret_cast<char *>(rec), 4), want[i]);
    EXPECT_EQ(deleted, i == 3 ? 1 : 0) << i;
  }
  std::uint8_t rec[4];
  // With six records, 1 to 6 can be read or written, and 7 is also a valid place to append. So 7
  // is refused for the read, 0 for the write and 8 for the append.
  EXPECT_EQ(cv::ReadDbfRecord(d, 7, rec, nullptr), cv::kDbfRange);
  EXPECT_EQ(cv::GetDbfError(), cv::kDbfErrReadRange);
  EXPECT_EQ(cv::WriteDbfRecord(d, 0, rec), cv::kDbfRange);
  EXPECT_EQ(cv::AppendDbfRecord(d, 8, rec), cv::kDbfRange);
  Close(d);
  Bytes b = FileBytes(p);
  EXPECT_EQ(b[65 + 3 * 5], '*');  // header 65 bytes; record 4 starts at 65 + 15
  EXPECT_EQ(b.back(), 0x1A);
  EXPECT_EQ(b.size(), 65u + 6 * 5 + 1);
}

// A record takes 7 bytes after a header of 65, so the records do not line up with blocks of 4 KB:
// record 576 starts at 65 + 575 * 7 = 4090 and runs over the boundary at 4096.
TEST(DbaseFile, WritesInPlaceAcrossBlocks) {
  std::string p = TempPath("many.dbf");
  int h = cv::NewVFileHandle(p.c_str(), 0);
  cv::DbfFieldInfo info[1] = {{"V", 'N', 6, 0}};
  ASSERT_EQ(cv::CreateDbfFile(h, 1, info), cv::kDbfOk);
  cv::VFileFree(h);
  cv::DbfFile *d = nullptr;
  ASSERT_EQ(OpenPath(p, &d), cv::kDbfOk);
  char text[8];
  for (std::uint32_t i = 1; i <= 1000; ++i) {
    std::snprintf(text, sizeof text, "%6u", i);
    ASSERT_EQ(cv::AppendDbfRecord(d, i, reinterpret_cast<const std::uint8_t *>(text)), cv::kDbfOk);
  }
  // Changes records 1, 8, 15 and so on up to 995. The check after reopening picks them out with (i
  // - 1) % 7 == 0 and expects their neighbours untouched.
  for (std::uint32_t i = 1; i <= 1000; i += 7) {
    std::snprintf(text, sizeof text, "%6u", i * 10);
    ASSERT_EQ(cv::WriteDbfRecord(d, i, reinterpret_cast<const std::uint8_t *>(text)), cv::kDbfOk);
  }
  Close(d);
  ASSERT_EQ(OpenPath(p, &d, 1), cv::kDbfOk);
  for (std::uint32_t i = 1; i <= 1000; ++i) {
    std::uint8_t rec[6];
    ASSERT_EQ(cv::ReadDbfRecord(d, i, rec, nullptr), cv::kDbfOk);
    std::snprintf(text, sizeof text, "%6u", (i - 1) % 7 == 0 ? i * 10 : i);
    ASSERT_EQ(std::string(reinterpret_cast<char *>(rec), 6), text) << i;
  }
  Close(d);
}

// Each case has a single fault, and the error code is checked as well as the result, so a refusal
// for another reason fails the test.
TEST(DbaseFile, CreateRefusesBadFields) {
  struct Case {
    const char *what;
    cv::DbfFieldInfo field;
    int code;
  };
  cv::DbfFieldInfo eleven{};
  std::memcpy(eleven.name, "ABCDEFGHIJK", 11);  // no terminator: 11 characters
  eleven.type = 'C';
  eleven.length = 5;
  const Case cases[] = {
      {"11-character name", eleven, cv::kDbfErrNameTooLong},
      {"type F", {"X", 'F', 5, 0}, cv::kDbfErrBadType},
      {"C of 0", {"X", 'C', 0, 0}, cv::kDbfErrBadLength},
      {"N of 255", {"X", 'N', 255, 0}, cv::kDbfErrBadLength},
  };
  for (const Case &c : cases) {
    int h = cv::NewVFileHandle(TempPath("bad.dbf").c_str(), 0);
    EXPECT_EQ(cv::CreateDbfFile(h, 1, &c.field), cv::kDbfFailed) << c.what;
    EXPECT_EQ(cv::GetDbfError(), c.code) << c.what;
    cv::VFileFree(h);
  }
  std::vector<cv::DbfFieldInfo> wide(17, cv::DbfFieldInfo{"W", 'C', 254, 0});
  int h = cv::NewVFileHandle(TempPath("wide.dbf").c_str(), 0);
  EXPECT_EQ(cv::CreateDbfFile(h, 17, wide.data()), cv::kDbfFailed);  // 4318 bytes
  EXPECT_EQ(cv::GetDbfError(), cv::kDbfErrTooWide);
  // The array is valid here, so the count of 0 is the only thing to refuse.
  EXPECT_EQ(cv::CreateDbfFile(h, 0, wide.data()), cv::kDbfFailed);
  EXPECT_EQ(cv::GetDbfError(), cv::kDbfErrNoFields);
  cv::VFileFree(h);
}

// A flush that cannot write keeps the buffered records: they can still be read, the
// count includes them, and close reports the failure instead of dropping them.
TEST(DbaseFile, FailedFlushKeepsTheRecords) {
  std::string p = TempPath("readonly.dbf");
  WriteBytes(p, MakeFile(0x03, {4}, 1, 1));
  cv::DbfFile *d = nullptr;
  ASSERT_EQ(OpenPath(p, &d, 1), cv::kDbfOk);  // opened for reading only
  // The file holds one record. The first append is only buffered and succeeds; the second fills
  // the batch of two, and its flush meets the file opened for reading only.
  d->recordsPerBuffer = 2;
  EXPECT_EQ(cv::AppendDbfRecord(d, 2, reinterpret_cast<const std::uint8_t *>("abcd")), cv::kDbfOk);
  EXPECT_EQ(cv::AppendDbfRecord(d, 3, reinterpret_cast<const std::uint8_t *>("efgh")),
            cv::kDbfWriteFailed);
  EXPECT_EQ(cv::GetDbfError(), cv::kDbfErrFlushWrite);
  std::uint32_t count = 0;
  cv::GetDbfRecordCount(d, &count);
  // One record in the file and two still buffered.
  EXPECT_EQ(count, 3u);
  std::uint8_t rec[4];
  ASSERT_EQ(cv::ReadDbfRecord(d, 3, rec, nullptr), cv::kDbfOk);
  EXPECT_EQ(std::string(reinterpret_cast<char *>(rec), 4), "efgh");
  EXPECT_EQ(cv::CloseDbfFile(d), cv::kDbfWriteFailed);
  // A failed close leaves the object usable, so it can be inspected here and must then be given up
  // with DiscardDbfFile. The handle is copied before that and freed last.
  EXPECT_EQ(d->heldRecords, 2);
  int h = d->file;
  cv::DiscardDbfFile(d);
  cv::VFileFree(h);
  EXPECT_EQ(FileBytes(p).size(), 32u + 32 + 1 + 5 + 1);  // unchanged
}

// The read system calls this process has made so far.
long ReadCalls() {
  std::ifstream io("/proc/self/io");
  std::string key;
  long value = 0;
  // Each line is a name with its colon and a number. Without the file, or without this entry, the
  // result is -1, which the test takes as a reason to skip.
  while (io >> key >> value)
    if (key == "syscr:") return value;
  return -1;
}

// Records read in any order (the rows a join pairs, found object by object) read each block
// of the file once while the file is clean: passes over the records in shuffled orders cost
// a read per block, not one per record. A write lets the kept blocks go, so that what was
// written is what the next read gives.
TEST(DbaseFile, RecordsReadOutOfOrderReadEachBlockOnce) {
  constexpr int kRecords = 20000;
  std::string p = TempPath("scattered.dbf");
  Bytes file = MakeFile(0x03, {8, 91}, kRecords, kRecords);  // 100 bytes a record
  const std::size_t header = 32 + 32 * 2 + 1;
  for (int r = 0; r < kRecords; ++r) {
    char text[9];
    std::snprintf(text, sizeof text, "%08d", r + 1);
    // The added 1 steps over the deletion flag. Each record holds its own number, so a read from
    // the wrong place shows up at once.
    std::memcpy(file.data() + header + static_cast<std::size_t>(r) * 100 + 1, text, 8);
  }
  WriteBytes(p, file);
  if (ReadCalls() < 0) GTEST_SKIP() << "no read counts in /proc/self/io";
  cv::DbfFile *d = nullptr;
  ASSERT_EQ(OpenPath(p, &d, 2), cv::kDbfOk);
  std::vector<std::uint32_t> order(kRecords);
  for (int r = 0; r < kRecords; ++r) order[static_cast<std::size_t>(r)] = static_cast<std::uint32_t>(r + 1);
  // A fixed seed makes the generator give the same sequence in each run.
  std::mt19937 random(7);
  const long before = ReadCalls();
  std::uint8_t rec[99];
  for (int pass = 0; pass < 3; ++pass) {
    std::shuffle(order.begin(), order.end(), random);
    for (std::uint32_t record : order) {
      ASSERT_EQ(cv::ReadDbfRecord(d, record, rec, nullptr), cv::kDbfOk) << record;
      char text[9];
      std::snprintf(text, sizeof text, "%08u", record);
      ASSERT_EQ(std::string(reinterpret_cast<char *>(rec), 8), text) << record;
    }
  }
  const long reads = ReadCalls() - before;
  // 2 MB in blocks of 4 KB: some 500 reads (60,000 when each record out of order reads its
  // own).
  EXPECT_LT(reads, 2000) << reads;
  // A write in place, then the record read back (from a block kept before the write).
  std::uint8_t changed[99];
  std::memset(changed, ' ', sizeof changed);
  std::memcpy(changed, "CHANGED!", 8);
  ASSERT_EQ(cv::WriteDbfRecord(d, 5000, changed), cv::kDbfOk);
  // Record 9000 lies some 400,000 bytes further on, so the read of 5000 after it has to come back
  // from another block.
  ASSERT_EQ(cv::ReadDbfRecord(d, 9000, rec, nullptr), cv::kDbfOk);
  ASSERT_EQ(cv::ReadDbfRecord(d, 5000, rec, nullptr), cv::kDbfOk);
  EXPECT_EQ(std::string(reinterpret_cast<char *>(rec), 8), "CHANGED!");
  Close(d);
  const Bytes written = FileBytes(p);
  // Read after the close, from the file itself: the change must have been written, not just kept
  // in memory. Record 5000 starts 4999 * 100 bytes after the header, and its text one byte later.
  EXPECT_EQ(std::string(reinterpret_cast<const char *>(written.data()) + header + 4999 * 100 + 1, 8), "CHANGED!");
}

}  // namespace
