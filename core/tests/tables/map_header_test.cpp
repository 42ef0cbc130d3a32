// Map file header and blocks: new files, header versions, damaged headers and size
// tables, the per-file record-size table, the free list and the row-position file.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <ctime>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "coordsys/coordsys.h"
#include "foundation/error_stack.h"
#include "tables/map_file/map_file.h"
#include "objects/object_record.h"
#include "foundation/message_ids.h"
#include "test_support.h"
#include "foundation/vfile.h"

namespace {
namespace map_header_test {

// A file that can't be opened gives an empty vector, so callers check the size or the content.
std::vector<std::uint8_t> ReadAll(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}
// Truncation matters when the new bytes are fewer than the old: without it the old tail would stay
// in the file.
void WriteAll(const std::string &path, const std::vector<std::uint8_t> &bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char *>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}
// The low byte goes first: 800 (0x0320) is stored as 0x20, 0x03, and -512 as 0x00, 0xFE. The
// vector must already reach at + 1.
void Put16(std::vector<std::uint8_t> &b, std::size_t at, int v) {
  b[at] = static_cast<std::uint8_t>(v);
  b[at + 1] = static_cast<std::uint8_t>(v >> 8);
}

// A double written little-endian at a header offset.
void PutF64(std::vector<std::uint8_t> &b, std::size_t at, double v) {
  // Copying the bits keeps NaN and infinity as they are, and the shifts below give the same byte
  // order on any host.
  std::uint64_t bits = 0;
  std::memcpy(&bits, &v, sizeof bits);
  for (int i = 0; i < 8; ++i) b[at + i] = static_cast<std::uint8_t>(bits >> (8 * i));
}

// A copy of a fixture map file, changed by the caller, in a folder of these tests' own (the
// map style tests make files of the same names in the process's temporary folder).
std::string DamagedCopy(const char *name, void (*change)(std::vector<std::uint8_t> &)) {
  // The folder is made on the first call and shared by the later ones, so each damaged copy needs
  // a name of its own.
  static const std::string folder = cvtest::FreshFolder("map_header_damaged");
  auto bytes = ReadAll(cvtest::FixturePath("world/places.map"));
  change(bytes);
  std::string path = folder + "/" + name;
  WriteAll(path, bytes);
  return path;
}

// A new map file by name, with a use for writing begun.
int CreateAndUse(cv::MapFileState *st, cv::MapHeaderImage *image, const std::string &path, const cv::CoordSys *cs) {
  // The use is begun only if the file was created; 1 means that both steps worked.
  return cv::CreateMapFile(st, image, 0, path.c_str(), -1, cs, 0) &&
         cv::BeginMapFileUse(st, image, cv::kVFileReadWrite, nullptr);
}

// Returns what the open returned, and frees the state only after an open that worked, so callers
// have nothing to clean up.
int TryOpen(const std::string &path) {
  cv::MapFileState st;
  cv::MapHeaderImage image;
  int ok = cv::OpenMapFile(&st, &image, 0, path.c_str(), -1);
  if (ok) cv::FreeMapFile(&st);
  return ok;
}

TEST(MapHeader, NewFileHasTwoHeaderBlocksAndTheBuiltinTable) {
  for (int zm : {0, 1}) {
    const std::string path = cvtest::TempDir() + "/new" + std::to_string(zm) + ".MAP";
    cv::CoordSys cs;
    cv::SetDefaultLongLat(&cs);
    cv::SetCoordSysSupportsMZ(&cs, zm);
    cv::MapFileState st;
    cv::MapHeaderImage image;
    ASSERT_EQ(cv::CreateMapFile(&st, &image, 0, path.c_str(), -1, &cs, 0), 1);
    cv::FreeMapFile(&st);
    auto bytes = ReadAll(path);
    ASSERT_EQ(bytes.size(), 1024u);
    // The first 256 bytes hold the record sizes by type code and the header fields follow, which
    // is why header offsets in these tests are written as 256 + n.
    EXPECT_EQ(std::memcmp(bytes.data(), cv::BuiltinTypeSizeTable(), 256), 0);
    EXPECT_EQ(bytes[1], 0x0A);
    EXPECT_EQ(bytes[72], 0xF9);
    // The version is stored low byte first: 500 is 0xF4, 0x01. Support for M and Z values raises
    // it to 800.
    EXPECT_EQ(bytes[256 + 4] | (bytes[256 + 5] << 8), zm ? 800 : 500);
    EXPECT_EQ(bytes[256 + 99], 72);
    cv::MapHeaderImage back;
    ASSERT_EQ(cv::OpenMapFile(&st, &back, 0, path.c_str(), -1), 1);
    EXPECT_EQ(st.zm, zm);
    EXPECT_EQ(back.coordSys.projectionType, cv::kProjLongLat);
    // The scale and displacement must come back from the file as they were, since stored integer
    // coordinates are turned into real ones with them.
    EXPECT_DOUBLE_EQ(back.coordSys.scaleX, image.coordSys.scaleX);
    EXPECT_DOUBLE_EQ(back.coordSys.dispY, image.coordSys.dispY);
    cv::FreeMapFile(&st);
  }
}

TEST(MapHeader, LegacyScaleExponent) {
  struct Row {
    double scale;
    // The expected value is the whole power of ten not above the scale: 12345 lies between 10^4
    // and 10^5 and gives 4. A scale below 1 gives 0, not a negative exponent.
    int exponent;
  } rows[] = {{0.5, 0}, {12345.0, 4}, {1000000.0, 6}};
  for (const Row &r : rows) {
    cv::CoordSysParams p;
    cv::ClearCoordSysParams(&p);
    cv::SetNonEarthParams(&p, 7, 1);
    cv::CoordSys cs;
    cv::MakeCoordSysScaled(&cs, 0, &p, r.scale, r.scale, 0, 0);
    cv::MapFileState st;
    cv::MapHeaderImage image;
    const std::string path = cvtest::TempDir() + "/scale.map";
    ASSERT_EQ(cv::CreateMapFile(&st, &image, 0, path.c_str(), -1, &cs, 0), 1);
    EXPECT_EQ(st.scaleExponent, r.exponent) << r.scale;
    cv::FreeMapFile(&st);
  }
}

TEST(MapHeader, VersionsNeedTheirHeaderLength) {
  // Version 150 needs 105 bytes: a file that ends there still opens.
  auto v150 = DamagedCopy("v150.map", [](std::vector<std::uint8_t> &b) {
    Put16(b, 256 + 4, 150);
    b[256 + 96] = 6;   // scale 10^6
    b[256 + 98] = 1;   // Longitude/Latitude
    // The cut below removes the style blocks, so the style counts among these bytes and the chain
    // address at 56 to 59 are cleared. Left set, they would send the open to blocks that are gone.
    b[256 + 100] = b[256 + 101] = b[256 + 102] = b[256 + 103] = b[256 + 104] = 0;
    for (int i = 56; i < 60; ++i) b[256 + i] = 0;
    b.resize(256 + 105);
  });
  EXPECT_EQ(TryOpen(v150), 1);
  auto v800 = DamagedCopy("v800.map", [](std::vector<std::uint8_t> &b) {
    Put16(b, 256 + 4, 800);
    // This leaves 359 header bytes, too few for version 800, though far more than version 150
    // needs.
    b.resize(256 + 359);
  });
  // Errors left by earlier calls are cleared so that the check below can be met only by this open.
  cv::ClearErrors();
  EXPECT_EQ(TryOpen(v800), 0);
  EXPECT_TRUE(cv::HasError(cv::kMsgMapBadHeader));
}

TEST(MapHeader, DamagedHeadersAreRefusedWithAClearError) {
  struct Row {
    const char *name;
    // A plain function pointer, so the lambdas in the table can't capture anything; what a change
    // needs must be written inside it.
    void (*change)(std::vector<std::uint8_t> &);
    unsigned message;
  } rows[] = {
      {"magic.map", [](std::vector<std::uint8_t> &b) { b[256] ^= 0xFF; }, cv::kMsgMapBadHeader},
      {"block0.map", [](std::vector<std::uint8_t> &b) { Put16(b, 256 + 6, 0); }, cv::kMsgMapBadBlockSize},
      {"block100.map", [](std::vector<std::uint8_t> &b) { Put16(b, 256 + 6, 100); }, cv::kMsgMapBadBlockSize},
      {"blockneg.map", [](std::vector<std::uint8_t> &b) { Put16(b, 256 + 6, -512); }, cv::kMsgMapBadBlockSize},
      {"short.map", [](std::vector<std::uint8_t> &b) { b.resize(300); }, cv::kMsgMapBadHeader},
      // More style entries counted than the chain holds, and fewer.
      {"pens.map", [](std::vector<std::uint8_t> &b) { b[256 + 100] += 3; }, cv::kMsgMapBadStyleTable},
      {"nopens.map", [](std::vector<std::uint8_t> &b) { b[256 + 102] = 0; }, cv::kMsgMapBadStyleTable},
      // A style chain pointing at a block of another kind.
      {"stylekind.map", [](std::vector<std::uint8_t> &b) {
         // Reads the chain's address from its three low bytes, low byte first, which is enough for
         // a file below 16 MB. The first byte of the block found there tells its kind.
         const std::uint32_t a = b[256 + 56] | (b[256 + 57] << 8) | (b[256 + 58] << 16);
         b[a] = 3;
       }, cv::kMsgMapBadStyleTable},
      // Grid scales no bounds give (a flat grid: every object on one line, or nowhere).
      {"scalezero.map", [](std::vector<std::uint8_t> &b) { PutF64(b, 256 + 112, 0); }, cv::kMsgMapBadHeader},
      {"scalenan.map", [](std::vector<std::uint8_t> &b) { PutF64(b, 256 + 120, std::nan("")); },
       cv::kMsgMapBadHeader},
      {"scalehuge.map", [](std::vector<std::uint8_t> &b) { PutF64(b, 256 + 112, -1e30); }, cv::kMsgMapBadHeader},
      {"dispinf.map", [](std::vector<std::uint8_t> &b) { PutF64(b, 256 + 136, HUGE_VAL); }, cv::kMsgMapBadHeader},
      // A file table that changes the built-in codes.
      {"sizes.map", [](std::vector<std::uint8_t> &b) {
         // The test after this one also sets this byte to 80 and its file opens, so the refusal
         // comes from the altered entry of code 14.
         b[256 + 99] = 80;
         b[14] = 0x01;
       }, cv::kMsgMapBadSizeTable},
  };
  for (const Row &r : rows) {
    const std::string path = DamagedCopy(r.name, r.change);
    cv::ClearErrors();
    EXPECT_EQ(TryOpen(path), 0) << r.name;
    EXPECT_TRUE(cv::HasError(r.message)) << r.name;
  }
}

TEST(MapHeader, AWiderSizeTableStaysWithItsFile) {
  // Code 80 gets a size of 12 in this file's table.
  const std::string wide = DamagedCopy("wide.map", [](std::vector<std::uint8_t> &b) {
    // This header byte is 72 in a new file. It must be raised along with the entry below for the
    // file's own table to reach code 80.
    b[256 + 99] = 80;
    b[80] = 12;
  });
  cv::MapFileState st;
  cv::MapHeaderImage image;
  ASSERT_EQ(cv::OpenMapFile(&st, &image, 0, wide.c_str(), -1), 1);
  EXPECT_EQ(cv::MapRecordSize(&st, 80), 12);
  // A code beyond the end of the file's table has size 0.
  EXPECT_EQ(cv::MapRecordSize(&st, 81), 0);
  cv::MapFileState other;
  cv::MapHeaderImage otherImage;
  // The second file is opened while the first is still open, so a table shared by both would show
  // here.
  ASSERT_EQ(cv::OpenMapFile(&other, &otherImage, 0, cvtest::FixturePath("world/places.map").c_str(), -1), 1);
  EXPECT_EQ(cv::MapRecordSize(&other, 80), 0) << "other files keep the built-in table";
  EXPECT_EQ(cv::BuiltinTypeSizeTable()[80], 0);
  cv::FreeMapFile(&other);
  cv::FreeMapFile(&st);
}

TEST(MapHeader, FullRangeBoundsWarnButOpen) {
  const std::string path = DamagedCopy("range.map", [](std::vector<std::uint8_t> &b) {
    // Stored low byte first, these are -2147483647 and 2147483647. The copies below set both
    // minimums and then both maximums.
    const std::uint8_t lo[4] = {0x01, 0x00, 0x00, 0x80}, hi[4] = {0xFF, 0xFF, 0xFF, 0x7F};
    std::memcpy(&b[256 + 16], lo, 4);
    std::memcpy(&b[256 + 20], lo, 4);
    std::memcpy(&b[256 + 24], hi, 4);
    std::memcpy(&b[256 + 28], hi, 4);
  });
  // Takes away what earlier tests showed, so the search below sees the messages of this open
  // alone.
  cvtest::TakeShownMessages();
  EXPECT_EQ(TryOpen(path), 1);
  EXPECT_NE(cvtest::TakeShownMessages().find("range.map"), std::string::npos);
}

TEST(MapBlocks, FreeListReusesAndShrinks) {
  const std::string path = cvtest::TempDir() + "/blocks.map";
  cv::CoordSys cs;
  cv::SetDefaultLongLat(&cs);
  cv::MapFileState st;
  cv::MapHeaderImage image;
  ASSERT_EQ(CreateAndUse(&st, &image, path, &cs), 1);
  std::uint32_t a, b, c;
  ASSERT_EQ(cv::AllocMapBlock(&st, &a), 1);
  ASSERT_EQ(cv::AllocMapBlock(&st, &b), 1);
  // Blocks are 512 bytes and the first two belong to the header, so new ones start at 1024 and
  // 1536 and the file grows to 2048.
  EXPECT_EQ(a, 1024u);
  EXPECT_EQ(b, 1536u);
  EXPECT_EQ(cv::MapFileLength(&st), 2048);
  // The last block goes back by shortening the file.
  ASSERT_EQ(cv::FreeMapBlock(&st, b), 1);
  EXPECT_EQ(cv::MapFileLength(&st), 1536);
  // Zero stands for an empty free list; block 0 belongs to the header and can never be on it.
  EXPECT_EQ(st.freeHead, 0u);
  // With a block after it again, the one at 1024 is no longer the last, so freeing it puts it on
  // the list instead of shortening the file.
  ASSERT_EQ(cv::AllocMapBlock(&st, &b), 1);
  // Any other block heads the free list and is taken back first.
  ASSERT_EQ(cv::FreeMapBlock(&st, a), 1);
  EXPECT_EQ(st.freeHead, a);
  ASSERT_EQ(cv::AllocMapBlock(&st, &c), 1);
  EXPECT_EQ(c, a);
  EXPECT_EQ(st.freeHead, 0u);
  // A head at a block that is not free, or off the block grid, is abandoned.
  for (std::uint32_t head : {b, 1000u}) {
    // The state is altered directly. The first head is a block in use, and 1000 is no multiple of
    // 512.
    st.freeHead = head;
    // Taken before the allocation, because a block added at the end starts at the old length: 2048
    // in the first pass, 2560 in the second.
    const std::int64_t len = cv::MapFileLength(&st);
    ASSERT_EQ(cv::AllocMapBlock(&st, &c), 1);
    EXPECT_EQ(c, static_cast<std::uint32_t>(len));
    EXPECT_EQ(st.freeHead, 0u);
  }
  // Header area blocks are never released.
  EXPECT_EQ(cv::FreeMapBlock(&st, 512), 0);
  cv::FreeMapFile(&st);
}

TEST(MapBlocks, BuffersAreReadAgainAfterAnotherWrite) {
  const std::string path = cvtest::TempDir() + "/buffers.map";
  cv::CoordSys cs;
  cv::SetDefaultLongLat(&cs);
  cv::MapFileState st;
  cv::MapHeaderImage image;
  ASSERT_EQ(CreateAndUse(&st, &image, path, &cs), 1);
  cv::MapBlockBuffer *one = nullptr, *two = nullptr;
  ASSERT_EQ(cv::AllocBlockBuffer(&st, &one), 1);
  ASSERT_EQ(cv::AllocBlockBuffer(&st, &two), 1);
  // The lowest flag bit marks a buffer that holds no block, as it is when new and again after a
  // failed read.
  EXPECT_EQ(one->flags & 1, 1u);
  std::uint32_t a;
  ASSERT_EQ(cv::AllocMapBlock(&st, &a), 1);
  cv::InitBlockBuffer(&st, one, cv::kMapBlockCoord);
  ASSERT_EQ(cv::WriteMapBlock(&st, one, a), 1);
  ASSERT_EQ(cv::ReadMapBlock(&st, two, a), 1);
  // The change goes through one buffer while the other already holds the same block. The second
  // read must then notice the write and not answer from its own bytes.
  one->bytes[10] = 42;
  ASSERT_EQ(cv::WriteMapBlock(&st, one, a), 1);
  ASSERT_EQ(cv::ReadMapBlock(&st, two, a), 1);
  EXPECT_EQ(two->bytes[10], 42) << "a stale buffer is read again";
  // The file ends at 1536 here and this asks for offset 32768. The buffer must not go on passing
  // for the block it held before.
  EXPECT_EQ(cv::ReadMapBlock(&st, two, 64 * 512), 0) << "past the end";
  EXPECT_EQ(two->flags & 1, 1u);
  cv::FreeBlockBuffer(&one);
  cv::FreeBlockBuffer(&two);
  cv::FreeMapFile(&st);
}

TEST(RowPositionFile, RowsAndCoverage) {
  const std::string path = cvtest::TempDir() + "/rows.ID";
  cv::RowPositionFile f;
  ASSERT_EQ(cv::OpenRowPositionFile(&f, 0, path.c_str(), 3), 1);
  std::uint32_t pos = 7;
  // Rows count from 1, so row 0 is refused, and the position is set to 0 instead of keeping the
  // caller's 7.
  EXPECT_EQ(cv::GetRowPosition(0, &pos, &f), 0);
  EXPECT_EQ(pos, 0u);
  EXPECT_EQ(cv::SetRowPosition(0, 5, &f), 0);
  ASSERT_EQ(cv::SetRowPosition(100, 0x01020304, &f), 1);
  EXPECT_EQ(cv::GetRowPosition(100, &pos, &f), 1);
  EXPECT_EQ(pos, 0x01020304u);
  // Row 50 lies within the file but was never set, and row 101 lies past its end; both answer as
  // rows without a position.
  EXPECT_EQ(cv::GetRowPosition(50, &pos, &f), 0);
  EXPECT_EQ(cv::GetRowPosition(101, &pos, &f), 0);
  ASSERT_EQ(cv::CloseRowPositionFile(&f, 100), 1);
  auto bytes = ReadAll(path);
  // A position takes 4 bytes and row r starts at 4 * (r - 1), so row 100 fills bytes 396 to 399
  // and the gap before it must be zeros. Byte 396 is the low byte of 0x01020304.
  ASSERT_EQ(bytes.size(), 400u);
  for (int i = 0; i < 396; ++i) ASSERT_EQ(bytes[static_cast<std::size_t>(i)], 0) << i;
  EXPECT_EQ(bytes[396], 4);
  // A writing use covers every row when it ends.
  ASSERT_EQ(cv::OpenRowPositionFile(&f, 0, path.c_str(), 2), 1);
  // No position is set in this use, yet closing with 250 rows extends the file from 400 to 1000
  // bytes.
  ASSERT_EQ(cv::CloseRowPositionFile(&f, 250), 1);
  EXPECT_EQ(ReadAll(path).size(), 1000u);
  // The fixture's row positions point at records of their rows.
  ASSERT_EQ(cv::OpenRowPositionFile(&f, 0, cvtest::FixturePath("world/places.id").c_str(), 1), 1);
  EXPECT_EQ(cv::GetRowPosition(1, &pos, &f), 1);
  // Anything up to 1024 would point into the header blocks or at the head of the first block after
  // them.
  EXPECT_GT(pos, 1024u);
  ASSERT_EQ(cv::CloseRowPositionFile(&f, 177), 1);
}

}  // namespace map_header_test
}  // namespace

namespace {
namespace map_header_test {

// Stands in for the row-position store during an insert: it reports success and keeps nothing, as
// the test below looks at the map header and not at rows.
int SetPos(std::uint32_t, std::uint32_t, void *) { return 1; }

TEST(MapFileUse, AnotherWriterMakesTheNextUseReadTheHeaderAgain) {
  const std::string path = cvtest::TempDir() + "/shared.MAP";
  const std::string other = cvtest::TempDir() + "/shared_other.MAP";
  cv::CoordSys cs;
  cv::SetDefaultLongLat(&cs);
  cv::MapFileState a, b;
  cv::MapHeaderImage ia, ib;
  ASSERT_EQ(cv::CreateMapFile(&b, &ib, 0, path.c_str(), -1, &cs, 0), 1);
  // Starts at a value that is neither answer, so the check for 0 proves that the call wrote it.
  int changed = 9;
  ASSERT_EQ(cv::BeginMapFileUse(&b, &ib, cv::kVFileRead, &changed), 1);
  EXPECT_EQ(changed, 0);
  // The use is ended before the file is replaced, because the comparison with the file on disk is
  // made when the next use begins.
  ASSERT_EQ(cv::EndMapFileUse(&b, &ib), 1);
  cv::VFileCloseIdle();  // what stays open while idle is closed when others need it

  // Another program writes a file with one object over it.
  ASSERT_EQ(CreateAndUse(&a, &ia, other, &cs), 1);
  cv::MapWriteSession w;
  ASSERT_EQ(cv::BeginMapWrite(&w, &a), 1);
  cv::ObjectHandle h = nullptr;
  cv::ObjectRecord *o = nullptr;
  ASSERT_EQ(cv::NewObject(&h, &o, cv::kObjRect, 0), 1);
  o->mbr = cv::IntRect{1, 2, 3, 4};
  o->pen = cv::PenStyle{4, 3, 0, 0x123456};
  ASSERT_EQ(cv::InsertMapObject(&w, &a, &ia, o, 1, SetPos, nullptr), 1);
  cv::FreeObject(&h);
  cv::EndMapWrite(&w);
  ASSERT_EQ(cv::EndMapFileUse(&a, &ia), 1);
  // Kept before the state is freed, to compare with what the first state reads from the replaced
  // file.
  const std::uint32_t root = a.root;
  cv::FreeMapFile(&a);
  WriteAll(path, ReadAll(other));
  // A modification time of its own, whatever the clock's grain.
  const struct timespec later[2] = {{0, UTIME_OMIT}, {std::time(nullptr) + 60, 0}};
  // The access time is left alone and the modification time is put a minute ahead, so it differs
  // even if the file was created and replaced within one clock tick.
  ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), later, 0), 0);

  ASSERT_EQ(cv::BeginMapFileUse(&b, &ib, cv::kVFileRead, &changed), 1);
  EXPECT_EQ(changed, 1);
  // The state still described an empty map. One level of index, the other writer's root and its
  // single pen show that the header and the styles were read again.
  EXPECT_EQ(b.depth, 1);
  EXPECT_EQ(b.root, root);
  EXPECT_EQ(cv::GetMapPenCount(&b), 1);
  ASSERT_EQ(cv::EndMapFileUse(&b, &ib), 1);
  EXPECT_EQ(cv::EndMapFileUse(&b, &ib), 0) << "no use is open";
  cv::FreeMapFile(&b);
}

}  // namespace map_header_test
}  // namespace
