// A map file held whole in memory: written at random places it ends as the same bytes as
// the file written block by block, whatever its budget (held to the end, let go on the
// way, never held); nothing reaches the file cache or the disk until the last use ends,
// and then the file is whole; read held whole it gives the file's bytes, and an unchanged
// image of a file another program changed is let go; a table copy whose images pass
// their budget writes the same files.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <ctime>

#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "coordsys/coordsys.h"
#include "edit_support.h"
#include "foundation/error_stack.h"
#include "tables/map_file/map_file.h"
#include "objects/object_record.h"
#include "tables/open_tables.h"
#include "test_support.h"
#include "foundation/vfile.h"

namespace {
namespace map_file_image_test {

using cv::IntRect;

struct Positions {
  std::vector<std::uint32_t> pos;
  static int Set(std::uint32_t row, std::uint32_t p, void *c) {
    auto *self = static_cast<Positions *>(c);
    if (self->pos.size() <= row) self->pos.resize(row + 1, 0);
    self->pos[row] = p;
    return 1;
  }
  static int Get(std::uint32_t row, std::uint32_t *p, void *c) {
    auto *self = static_cast<Positions *>(c);
    *p = row < self->pos.size() ? self->pos[row] : 0;
    return *p != 0;
  }
};

struct BudgetScope {
  std::int64_t old;
  explicit BudgetScope(std::int64_t bytes) : old(cv::SetMapFileImageBudget(bytes)) {}
  ~BudgetScope() { cv::SetMapFileImageBudget(old); }
};

std::string Bytes(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::int64_t SizeOnDisk(const std::string &path) {
  struct stat s {};
  return stat(path.c_str(), &s) == 0 ? static_cast<std::int64_t>(s.st_size) : -1;
}

// What a write of the same objects saw on the way.
struct Written {
  int held = 0;                 // the image was taken
  int cachedBlocks = 0;         // the most blocks of the file the file cache held
  std::int64_t onDiskBefore = -1;  // the file's size on disk before the last use ended
  std::int64_t length = 0;         // the state's length then
};

// Writes rectangles (points among them) at random places, replaces and deletes some, in
// one use of a new file; `hold` takes the image first. The file's bytes once closed.
std::string WriteMap(const std::string &name, bool hold, Written *seen) {
  const std::string path = cvtest::TempDir() + "/" + name;
  cv::CoordSys cs;
  cv::SetDefaultLongLat(&cs);
  cv::VFileCacheInit();
  cv::MapFileState st;
  cv::MapHeaderImage header;
  EXPECT_EQ(cv::CreateMapFile(&st, &header, 0, path.c_str(), -1, &cs, 0), 1);
  EXPECT_EQ(cv::BeginMapFileUse(&st, &header, cv::kVFileReadWrite, nullptr), 1);
  if (hold) seen->held = cv::HoldMapFileImage(&st);
  cv::MapWriteSession w;
  EXPECT_EQ(cv::BeginMapWrite(&w, &st), 1);
  Positions positions;
  cv::ResetSplitToggle();
  std::mt19937 rng(11);
  std::uniform_int_distribution<int> coord(-100000, 100000), size(0, 3000);
  for (std::uint32_t row = 1; row <= 4000; ++row) {
    cv::ObjectHandle oh = nullptr;
    cv::ObjectRecord *o = nullptr;
    const bool point = row % 3 == 0;
    EXPECT_EQ(cv::NewObject(&oh, &o, point ? cv::kObjPoint : cv::kObjRect, 0), 1);
    const int x = coord(rng), y = coord(rng);
    o->mbr = point ? IntRect{x, y, x, y} : IntRect{x, y, x + size(rng), y + size(rng)};
    if (point) {
      o->u.point.x = x;
      o->u.point.y = y;
    }
    EXPECT_EQ(cv::InsertMapObject(&w, &st, &header, o, row, Positions::Set, &positions), 1) << row;
    if (row % 7 == 0) {
      EXPECT_EQ(cv::ReplaceMapObject(&w, &st, &header, o, row / 2, Positions::Get, Positions::Set, &positions), 1);
    }
    if (row % 11 == 0) {
      int had = 0;
      EXPECT_EQ(cv::DeleteMapObject(&w, &st, &header, row / 3, Positions::Get, &positions, &had, nullptr, nullptr), 1);
      positions.pos[row / 3] = 0;
    }
    cv::FreeObject(&oh);
    seen->cachedBlocks = std::max(seen->cachedBlocks, cv::VFileCachedBlocks(st.file));
  }
  cv::EndMapWrite(&w);
  // The split toggle is left as a new process has it, for the tests after this one.
  cv::ResetSplitToggle();
  seen->onDiskBefore = SizeOnDisk(path);
  seen->length = cv::MapFileLength(&st);
  EXPECT_EQ(cv::EndMapFileUse(&st, &header), 1);
  EXPECT_EQ(cv::ReleaseMapFileImage(&st), 1);
  cv::FreeMapFile(&st);
  EXPECT_EQ(cv::VFileFlushBlocks(-1), 0);
  return Bytes(path);
}

TEST(MapFileImage, WrittenHeldWholeTheFileGetsTheSameBytesWhateverTheBudget) {
  Written plain;
  const std::string want = WriteMap("image_plain.MAP", false, &plain);
  ASSERT_GT(want.size(), 60000u);
  struct Case {
    const char *name;
    std::int64_t budget;
    int held;            // the image was taken
    bool heldToTheEnd;   // nothing reached the file cache or the disk before the end
  } cases[] = {
      {"image_whole.MAP", -1, 1, true},
      {"image_let_go.MAP", 40000, 1, false},  // grows past its budget on the way
      {"image_none.MAP", 0, 0, false},         // no room at all: the file as before
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    BudgetScope budget(c.budget);
    Written seen;
    EXPECT_EQ(WriteMap(c.name, true, &seen), want);
    EXPECT_EQ(seen.held, c.held);
    if (c.heldToTheEnd) {
      EXPECT_LE(seen.cachedBlocks, 2) << "the image is the only copy of the blocks (but the header made with the file)";
      EXPECT_LT(seen.onDiskBefore, 4096) << "the blocks reach the disk when the use ends";
      EXPECT_EQ(seen.length, static_cast<std::int64_t>(want.size()));
    } else {
      EXPECT_GT(seen.cachedBlocks, 2);
    }
  }
}

// Read held whole, the file gives what it gave read from the disk; another program's
// change lets the unchanged image go, and the next read sees the change.
TEST(MapFileImage, ReadHeldWholeAndLetGoWhenAnotherProgramChangesTheFile) {
  Written plain;
  const std::string bytes = WriteMap("image_read.MAP", false, &plain);
  const std::string path = cvtest::TempDir() + "/image_read.MAP";
  cv::MapFileState st;
  cv::MapHeaderImage header;
  ASSERT_EQ(cv::OpenMapFile(&st, &header, 0, path.c_str(), -1), 1);
  ASSERT_EQ(cv::BeginMapFileUse(&st, &header, cv::kVFileRead, nullptr), 1);
  ASSERT_EQ(cv::HoldMapFileImage(&st), 1);
  cv::MapBlockBuffer *b = nullptr;
  ASSERT_EQ(cv::AllocBlockBuffer(&st, &b), 1);
  const std::uint32_t root = st.root;
  ASSERT_EQ(cv::ReadMapBlock(&st, b, root), 1);
  EXPECT_EQ(std::string(reinterpret_cast<const char *>(b->bytes), 512), bytes.substr(root, 512));
  std::string tail(300, '\0');
  const auto end = static_cast<std::uint32_t>(bytes.size() - 200);
  EXPECT_EQ(cv::MapFileRead(&st, end, tail.data(), 300), 200) << "a read past the end gets what there is";
  EXPECT_EQ(tail.substr(0, 200), bytes.substr(end));
  EXPECT_EQ(cv::MapFileLength(&st), static_cast<std::int64_t>(bytes.size()));
  EXPECT_EQ(cv::EndMapFileUse(&st, &header), 1);
  cv::VFileCloseIdle();
  // Another program writes a block of the file (a later time, as a save would leave).
  {
    std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(root + 100);
    f.write("\x7f\x7f\x7f\x7f", 4);
  }
  const struct timespec later[2] = {{0, UTIME_OMIT}, {std::time(nullptr) + 60, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), later, 0), 0);
  ASSERT_EQ(cv::BeginMapFileUse(&st, &header, cv::kVFileRead, nullptr), 1);
  EXPECT_EQ(st.image, nullptr) << "an image of what the file no longer is goes";
  b->flags |= 1;
  ASSERT_EQ(cv::ReadMapBlock(&st, b, root), 1);
  EXPECT_EQ(std::string(reinterpret_cast<const char *>(b->bytes) + 100, 4), "\x7f\x7f\x7f\x7f");
  EXPECT_EQ(cv::EndMapFileUse(&st, &header), 1);
  cv::FreeBlockBuffer(&b);
  cv::FreeMapFile(&st);
}

// A table copy whose images pass their budget on the way writes them back, goes on
// through the files and ends with the same bytes as a copy held whole to the end: at 400
// bytes the row positions go after a hundred rows (the map files are never held); at
// 2048 the copy's map file goes after its first blocks (the row positions stay).
TEST(MapFileImage, ACopyPastItsBudgetWritesTheSameFiles) {
  cv::VFileCacheInit();  // as the application's start makes it
  const std::string folder = cvtest::FreshFolder("image_copy_budget");
  cvtest::CopyFixtureTable("world/places", folder);
  ASSERT_EQ(cvtest::RunText("Open Table \"" + folder + "/places.tab\" As src"), 1) << cvtest::FirstErrorText();
  ASSERT_EQ(cvtest::RunText("Commit Table src As \"" + folder + "/whole.tab\""), 1) << cvtest::FirstErrorText();
  for (const int bytes : {400, 2048}) {
    BudgetScope budget(bytes);
    const std::string name = "small" + std::to_string(bytes);
    ASSERT_EQ(cvtest::RunText("Commit Table src As \"" + folder + "/" + name + ".tab\""), 1)
        << cvtest::FirstErrorText();
  }
  cvtest::CloseEverything();
  for (const char *ext : {".map", ".id", ".dat"})
    for (const char *name : {"small400", "small2048"}) {
      SCOPED_TRACE(std::string(name) + ext);
      const std::string whole = Bytes(folder + "/whole" + ext), small = Bytes(folder + "/" + name + ext);
      EXPECT_GT(whole.size(), 400u);
      EXPECT_TRUE(whole == small);
    }
}

}  // namespace map_file_image_test
}  // namespace
