// Virtual file handles: the table, opening and sharing, the idle list under MaxFiles,
// the block cache against a plain model of the file, text lines, locked files.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/charset.h"
#include "foundation/error_stack.h"
#include "foundation/file_kinds.h"
#include "foundation/mbstring.h"
#include "foundation/message_box.h"
#include "foundation/paths.h"
#include "foundation/message_ids.h"
#include "platform/framework/framework.h"
#include "foundation/system_services.h"
#include "test_support.h"
#include "foundation/vfile.h"

namespace {
namespace vfile_test {

using namespace cv;

std::string Dir() {
  static int n = 0;
  std::string d = cvtest::TempDir() + "/vfile" + std::to_string(++n);
  mkdir(d.c_str(), 0755);
  return d;
}

void WriteFile(const std::string &path, const std::string &bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// Puts the file's time of change an hour back, so that writing it again gives another
// time however coarse the clock of the file system.
void WrittenAnHourAgo(const std::string &path) {
  std::filesystem::last_write_time(path, std::filesystem::last_write_time(path) - std::chrono::hours(1));
}

std::string ReadFile(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

class VFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    VFileCacheInit();
    SetMaxFiles(kMaxFilesDefault);
    SetFileTimeout(0);
    SetFileRetryPrompt(true);
    SetUserInterfaceSuppressed(false);
    dir_ = Dir();
  }
  void TearDown() override {
    FreeVFileTable();
    // Every test leaves the counters as it found them: nothing open, nothing idle.
    EXPECT_EQ(VFileIdleEntries(), 0);
    EXPECT_EQ(VFileOpenOsHandles(), 0);
    VFileShutdown();
    SetUserInterfaceSuppressed(false);
    ClearErrors();
  }
  std::string dir_;
};

TEST_F(VFileTest, BadHandlesPostTheirMessages) {
  EXPECT_EQ(VFileIndex(999), -1);
  EXPECT_TRUE(HasError(kMsgBadFileHandle));
  ClearErrors();
  int h = NewVFileHandle((dir_ + "/a.dat").c_str(), 17);
  ASSERT_GE(h, kVFileFirstHandle);
  EXPECT_EQ(VFileIndex(h + VFileTableSize()), -1);
  EXPECT_TRUE(HasError(kMsgBadFileHandle));
  ClearErrors();
  // Releasing a handle nobody opened.
  EXPECT_EQ(VFileClose(h), -1);
  EXPECT_TRUE(HasError(kMsgFileNotOpen));
  EXPECT_EQ(VFileGetCharset(5), -1);
  EXPECT_EQ(VFileAccessMode(5), 1);
  EXPECT_EQ(VFileLength(5), -1);
  EXPECT_EQ(VFileSeek(5, 0, 0), -1);
  EXPECT_EQ(VFileRead(5, nullptr, 0), -1);
}

TEST_F(VFileTest, TableStartsAtThousandAndGrowsByHundred) {
  std::vector<int> handles;
  for (int i = 0; i < 150; ++i) {
    int h = NewVFileHandle((dir_ + "/f" + std::to_string(i) + ".dat").c_str(), 17);
    ASSERT_EQ(h, kVFileFirstHandle + i);
    handles.push_back(h);
  }
  EXPECT_EQ(VFileTableSize(), 200);
  // A freed entry is the first one taken again.
  EXPECT_EQ(VFileFree(handles[3]), 0);
  EXPECT_EQ(NewVFileHandle((dir_ + "/again.dat").c_str(), 17), handles[3]);
  EXPECT_EQ(VFileFree(12), -1);
}

TEST_F(VFileTest, TwoReadersShareOneDescriptorThenIdle) {
  std::string path = dir_ + "/shared.dat";
  WriteFile(path, "0123456789");
  int h = NewVFileHandle(path.c_str(), 17);
  int before = VFileOpenOsHandles();
  ASSERT_EQ(VFileOpenBinary(h, kVFileRead, nullptr), h);
  char buf[4] = {};
  VFileRead(h, buf, 3);
  ASSERT_EQ(VFileOpenBinary(h, kVFileRead, nullptr), h);
  EXPECT_EQ(VFileOpenCount(h), 2);
  EXPECT_EQ(VFileOpenOsHandles(), before + 1);
  EXPECT_EQ(VFileTell(h), 0);  // a new use starts at the beginning
  EXPECT_EQ(VFileClose(h), 0);
  EXPECT_EQ(VFileClose(h), 0);
  EXPECT_EQ(VFileIdleEntries(), 1);
  EXPECT_EQ(VFileOpenOsHandles(), before + 1);
  ASSERT_EQ(VFileOpenBinary(h, kVFileRead, nullptr), h);
  EXPECT_EQ(VFileIdleEntries(), 0);
  EXPECT_EQ(VFileRead(h, buf, 3), 3);
  EXPECT_EQ(std::string(buf, 3), "012");
  VFileClose(h);
  VFileCloseIdle();
  EXPECT_EQ(VFileOpenOsHandles(), before);
  EXPECT_EQ(VFileIdleEntries(), 0);
}

TEST_F(VFileTest, MaxFilesClosesLeastUsedIdleThenRefuses) {
  SetMaxFiles(3);  // clamps to the minimum of 10
  EXPECT_EQ(GetMaxFiles(), kMaxFilesMinimum);
  VFileCloseIdle();
  ASSERT_EQ(VFileOpenOsHandles(), 0);
  std::vector<int> handles;
  for (int i = 0; i < 11; ++i) {
    std::string p = dir_ + "/m" + std::to_string(i) + ".dat";
    WriteFile(p, "x");
    handles.push_back(NewVFileHandle(p.c_str(), 17));
  }
  for (int i = 0; i < 10; ++i) {
    ASSERT_EQ(VFileOpenBinary(handles[i], kVFileRead, nullptr), handles[i]);
    VFileClose(handles[i]);  // idle, still open
  }
  EXPECT_EQ(VFileIdleEntries(), 10);
  ASSERT_EQ(VFileOpenBinary(handles[10], kVFileRead, nullptr), handles[10]);
  EXPECT_EQ(VFileOpenOsHandles(), 10);
  // The first file was idle longest: it lost its descriptor.
  EXPECT_EQ(VFileEntryOf(handles[0])->descriptor, -1);
  EXPECT_GE(VFileEntryOf(handles[1])->descriptor, 0);
  // With every file in use nothing can be closed.
  for (int i = 1; i < 10; ++i) ASSERT_EQ(VFileOpenBinary(handles[i], kVFileRead, nullptr), handles[i]);
  EXPECT_EQ(VFileOpenBinary(handles[0], kVFileRead, nullptr), -1);
  EXPECT_TRUE(HasError(kMsgTooManyFiles));
  for (int i = 1; i < 11; ++i) VFileClose(handles[i]);
}

TEST_F(VFileTest, MaxFilesComesFromTheRegistry) {
  auto writeMaxFiles = [](const std::int32_t *value) {
    // A deletion names its value in the text argument.
    PrepareRegistryWrite(kHkeyLocalMachine, kCommonSettingsKey, value ? nullptr : "MaxFiles",
                         value ? *value : 0, "MaxFiles", value ? kRegWriteNumber : kRegDeleteValue);
    return WriteRegistryValue();
  };
  // Read once, when first asked after a reset; held within the minimum and the default.
  const struct {
    std::int32_t stored;
    int used;
  } cases[] = {{37, 37}, {kMaxFilesMinimum, kMaxFilesMinimum}, {3, kMaxFilesMinimum},
               {kMaxFilesDefault, kMaxFilesDefault}, {5000, kMaxFilesDefault}};
  for (const auto &c : cases) {
    ASSERT_EQ(writeMaxFiles(&c.stored), 1u) << c.stored;
    SetMaxFiles(-1);
    EXPECT_EQ(GetMaxFiles(), c.used) << c.stored;
  }
  // Later changes to the registry are not seen until the next reset.
  const std::int32_t later = 20;
  ASSERT_EQ(writeMaxFiles(&later), 1u);
  EXPECT_EQ(GetMaxFiles(), kMaxFilesDefault);
  // Without the value: the default.
  ASSERT_EQ(writeMaxFiles(nullptr), 1u);
  SetMaxFiles(-1);
  EXPECT_EQ(GetMaxFiles(), kMaxFilesDefault);
}

TEST_F(VFileTest, ChangedOnDiskIsReportedAndCacheNotReused) {
  std::string path = dir_ + "/changes.dat";
  WriteFile(path, std::string(600, 'a'));
  WrittenAnHourAgo(path);
  int h = NewVFileHandle(path.c_str(), 17);
  int changed = 0;
  ASSERT_EQ(VFileOpenBinary(h, kVFileRead, &changed), h);
  EXPECT_EQ(changed, 0);
  char buf[600];
  ASSERT_EQ(VFileRead(h, buf, 600), 600);
  VFileClose(h);
  VFileCloseOs(h);
  WriteFile(path, std::string(600, 'b'));
  changed = 0;
  ASSERT_EQ(VFileOpenBinary(h, kVFileRead, &changed), h);
  EXPECT_EQ(changed & 1, 1);
  ASSERT_EQ(VFileRead(h, buf, 600), 600);
  EXPECT_EQ(buf[0], 'b');
  EXPECT_EQ(buf[599], 'b');
  VFileClose(h);
}

TEST_F(VFileTest, IdleFileChangedOnDiskDoesNotServeStaleBlocks) {
  std::string path = dir_ + "/idle.dat";
  WriteFile(path, std::string(100, 'a'));
  WrittenAnHourAgo(path);
  int h = NewVFileHandle(path.c_str(), 17);
  ASSERT_EQ(VFileOpenBinary(h, kVFileRead, nullptr), h);
  char buf[100];
  ASSERT_EQ(VFileRead(h, buf, 100), 100);
  VFileClose(h);  // idle, descriptor kept
  {
    std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
    f << std::string(100, 'z');
  }
  int changed = 0;
  ASSERT_EQ(VFileOpenBinary(h, kVFileRead, &changed), h);
  EXPECT_EQ(changed & 1, 1);
  ASSERT_EQ(VFileRead(h, buf, 100), 100);
  EXPECT_EQ(buf[50], 'z');
  VFileClose(h);
}

// A file another process writes while it is open here for reading, then closed: its next
// open tells that it changed and reads what is on disk, not the blocks read before.
TEST_F(VFileTest, AFileChangedWhileOpenForReadingIsSeenChangedWhenOpenedAgain) {
  const std::string path = dir_ + "/held.dat";
  WriteFile(path, std::string(600, 'a'));
  WrittenAnHourAgo(path);
  const int h = NewVFileHandle(path.c_str(), 17);
  ASSERT_EQ(VFileOpenBinary(h, kVFileRead, nullptr), h);
  char buf[600];
  ASSERT_EQ(VFileRead(h, buf, 600), 600);
  WriteFile(path, std::string(600, 'b'));
  VFileClose(h);
  VFileCloseOs(h);
  int changed = 0;
  ASSERT_EQ(VFileOpenBinary(h, kVFileRead, &changed), h);
  EXPECT_EQ(changed & 1, 1);
  ASSERT_EQ(VFileRead(h, buf, 600), 600);
  EXPECT_EQ(std::string(buf, 600), std::string(600, 'b'));
  VFileClose(h);
}

// Random reads, writes, seeks, truncations and reopenings against a byte vector.
TEST_F(VFileTest, CacheMatchesAPlainModelOfTheFile) {
  std::string path = dir_ + "/model.dat";
  int h = NewVFileHandle(path.c_str(), 17);
  ASSERT_EQ(VFileOpenBinary(h, kVFileCreate, nullptr), h);
  std::vector<unsigned char> model;
  std::mt19937 rng(12345);
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  // A second file shares the cache, so blocks are evicted and written back.
  std::string other = dir_ + "/other.dat";
  WriteFile(other, std::string(300 * 512, 'o'));
  int o = NewVFileHandle(other.c_str(), 17);
  ASSERT_EQ(VFileOpenBinary(o, kVFileRead, nullptr), o);
  for (int step = 0; step < 3000; ++step) {
    int op = pick(0, 99);
    if (op < 40) {
      int pos = pick(0, static_cast<int>(model.size()) + 1500);
      int n = pick(1, 1400);
      std::vector<unsigned char> data(static_cast<std::size_t>(n));
      for (auto &b : data) b = static_cast<unsigned char>(pick(1, 255));
      ASSERT_EQ(VFileSeek(h, pos, 0), pos);
      ASSERT_EQ(VFileWrite(h, data.data(), n), n);
      if (model.size() < static_cast<std::size_t>(pos + n)) model.resize(pos + n, 0);
      std::memcpy(model.data() + pos, data.data(), data.size());
      ASSERT_EQ(VFileLength(h), static_cast<int>(model.size()));
    } else if (op < 80) {
      int pos = pick(0, static_cast<int>(model.size()) + 100);
      int n = pick(1, 2000);
      std::vector<unsigned char> got(static_cast<std::size_t>(n));
      VFileSeek(h, pos, 0);
      int r = VFileRead(h, got.data(), n);
      int expect = pos >= static_cast<int>(model.size()) ? 0 : std::min<int>(n, static_cast<int>(model.size()) - pos);
      ASSERT_EQ(r, expect) << "step " << step << " pos " << pos << " n " << n;
      ASSERT_EQ(0, std::memcmp(got.data(), model.data() + pos, static_cast<std::size_t>(r)));
    } else if (op < 88) {
      char buf[512];
      VFileSeek(o, pick(0, 299) * 512, 0);
      ASSERT_EQ(VFileRead(o, buf, 512), 512);
    } else if (op < 93) {
      int length = pick(0, static_cast<int>(model.size()) + 700);
      ASSERT_EQ(VFileTruncate(h, length), 0);
      model.resize(static_cast<std::size_t>(length), 0);
    } else if (op < 97) {
      VFileClose(h);
      ASSERT_EQ(ReadFile(path), std::string(model.begin(), model.end())) << "step " << step;
      ASSERT_EQ(VFileOpenBinary(h, kVFileReadWrite, nullptr), h);
      ASSERT_EQ(VFileLength(h), static_cast<int>(model.size()));
    } else {
      ASSERT_EQ(VFileFlushBlocks(-1), 0);
    }
  }
  VFileClose(h);
  VFileClose(o);
  EXPECT_EQ(ReadFile(path), std::string(model.begin(), model.end()));
}

// A long file with a few changed blocks held here, far apart and changed out of order:
// a read of the whole file, a truncation inside it and one past it, and the write-back
// find those blocks (few beside the range they fall in) in block order, and the file ends
// as a plain model of it says.
TEST_F(VFileTest, FewHeldBlocksOfALongFileMatchAPlainModel) {
  const std::string path = dir_ + "/sparse.dat";
  int h = NewVFileHandle(path.c_str(), 17);
  ASSERT_EQ(VFileOpenBinary(h, kVFileCreate, nullptr), h);
  std::string model(4096 * 512, '\0');
  for (std::size_t i = 0; i < model.size(); ++i) model[i] = static_cast<char>('a' + i % 23);
  ASSERT_EQ(VFileWrite(h, model.data(), static_cast<int>(model.size())), static_cast<int>(model.size()));
  auto put = [&](int pos, const std::string &bytes) {
    ASSERT_EQ(VFileSeek(h, pos, 0), pos);
    ASSERT_EQ(VFileWrite(h, bytes.data(), static_cast<int>(bytes.size())), static_cast<int>(bytes.size()));
    if (model.size() < pos + bytes.size()) model.resize(pos + bytes.size(), '\0');
    model.replace(static_cast<std::size_t>(pos), bytes.size(), bytes);
  };
  auto whole = [&]() {
    std::string got(model.size() + 100, '\0');
    VFileSeek(h, 0, 0);
    const int r = VFileRead(h, got.data(), static_cast<int>(got.size()));
    got.resize(r < 0 ? 0 : static_cast<std::size_t>(r));
    return got;
  };
  for (int pos : {3000 * 512 + 7, 12 * 512, 4095 * 512 + 500, 700 * 512 - 3, 2048 * 512}) put(pos, "changed here");
  EXPECT_EQ(whole(), model);
  ASSERT_EQ(VFileTruncate(h, 2500 * 512 + 100), 0);
  model.resize(2500 * 512 + 100, '\0');
  EXPECT_EQ(whole(), model);
  put(2600 * 512, "after the end");
  ASSERT_EQ(VFileTruncate(h, 2700 * 512), 0);
  model.resize(2700 * 512, '\0');
  EXPECT_EQ(whole(), model);
  ASSERT_EQ(VFileFlushBlocks(h), 0);
  ASSERT_EQ(VFileClose(h), 0);
  ASSERT_EQ(VFileCloseOs(h), 0);
  EXPECT_EQ(ReadFile(path), model);
}

// Writes of many bytes go straight to the file while smaller ones stay in the blocks: mixed,
// overlapping each other, reaching past the end (the bytes between read as zeros) and
// over blocks held changed, every read and the file itself must match a plain model.
TEST_F(VFileTest, LargeWritesAmongSmallOnesMatchAPlainModelOfTheFile) {
  struct Case {
    const char *name;
    int largest;  // writes are drawn up to this many bytes
    int gap;      // and start up to this far past the end
    unsigned seed;
  } cases[] = {
      {"large and small writes", 9000, 1500, 7},
      {"large writes far past the end", 20000, 30000, 8},
      {"block-sized runs", 4 * kVFileBlockSize + 1, 600, 9},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    std::string path = dir_ + "/large-" + std::to_string(c.seed) + ".dat";
    int h = NewVFileHandle(path.c_str(), 17);
    ASSERT_EQ(VFileOpenBinary(h, kVFileCreate, nullptr), h);
    std::vector<unsigned char> model;
    std::mt19937 rng(c.seed);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    for (int step = 0; step < 1500; ++step) {
      const int op = pick(0, 99);
      if (op < 45) {
        const int pos = pick(0, static_cast<int>(model.size()) + c.gap);
        const int n = pick(0, 1) ? pick(1, 700) : pick(2000, c.largest);
        std::vector<unsigned char> data(static_cast<std::size_t>(n));
        for (auto &b : data) b = static_cast<unsigned char>(pick(1, 255));
        ASSERT_EQ(VFileSeek(h, pos, 0), pos);
        ASSERT_EQ(VFileWrite(h, data.data(), n), n) << "step " << step;
        ASSERT_EQ(VFileTell(h), pos + n);
        if (model.size() < static_cast<std::size_t>(pos + n)) model.resize(static_cast<std::size_t>(pos + n), 0);
        std::memcpy(model.data() + pos, data.data(), data.size());
        ASSERT_EQ(VFileLength(h), static_cast<int>(model.size()));
      } else if (op < 90) {
        const int pos = pick(0, static_cast<int>(model.size()) + 100);
        const int n = pick(1, c.largest);
        std::vector<unsigned char> got(static_cast<std::size_t>(n));
        VFileSeek(h, pos, 0);
        const int r = VFileRead(h, got.data(), n);
        const int expect = pos >= static_cast<int>(model.size()) ? 0 : std::min<int>(n, static_cast<int>(model.size()) - pos);
        ASSERT_EQ(r, expect) << "step " << step << " pos " << pos << " n " << n;
        ASSERT_EQ(0, std::memcmp(got.data(), model.data() + pos, static_cast<std::size_t>(r)))
            << "step " << step << " pos " << pos << " n " << n;
      } else if (op < 94) {
        const int length = pick(0, static_cast<int>(model.size()) + 700);
        ASSERT_EQ(VFileTruncate(h, length), 0);
        model.resize(static_cast<std::size_t>(length), 0);
      } else if (op < 97) {
        VFileClose(h);
        ASSERT_EQ(ReadFile(path), std::string(model.begin(), model.end())) << "step " << step;
        ASSERT_EQ(VFileOpenBinary(h, kVFileReadWrite, nullptr), h);
        ASSERT_EQ(VFileLength(h), static_cast<int>(model.size()));
      } else {
        ASSERT_EQ(VFileFlushBlocks(-1), 0);
      }
    }
    VFileClose(h);
    EXPECT_EQ(ReadFile(path), std::string(model.begin(), model.end()));
    VFileFree(h);
  }
}

// Whole blocks at block offsets, as index files use the layer: a block written must read
// back, before and after a rewrite, whatever was written around it.
TEST_F(VFileTest, WholeBlocksWrittenInACreatedFileReadBack) {
  std::string path = dir_ + "/blocks.dat";
  int h = NewVFileHandle(path.c_str(), 17);
  ASSERT_EQ(VFileOpenBinary(h, kVFileCreate, nullptr), h);
  auto block = [](char fill) { return std::string(kVFileBlockSize, fill); };
  auto put = [&](int at, const std::string &bytes) {
    ASSERT_EQ(VFileSeek(h, at, 0), at);
    ASSERT_EQ(VFileWrite(h, bytes.data(), kVFileBlockSize), kVFileBlockSize);
  };
  auto get = [&](int at) {
    std::string got(kVFileBlockSize, '?');
    EXPECT_EQ(VFileSeek(h, at, 0), at);
    EXPECT_EQ(VFileRead(h, got.data(), kVFileBlockSize), kVFileBlockSize);
    return got;
  };
  put(0, block('A'));
  put(512, block('B'));
  EXPECT_EQ(get(0), block('A'));
  EXPECT_EQ(get(512), block('B'));
  put(512, block('C'));
  EXPECT_EQ(get(512), block('C'));
  EXPECT_EQ(get(0), block('A'));
  VFileClose(h);
  EXPECT_EQ(ReadFile(path), block('A') + block('C'));
}

// Bytes read in place are those a read gives, changes not yet on the disk included; a
// range the cache does not hold within one block is not given.
TEST_F(VFileTest, HeldBytesAreWhatAReadGives) {
  std::string path = dir_ + "/held.dat";
  WriteFile(path, std::string(3 * kVFileBlockSize, 'a'));
  int h = NewVFileHandle(path.c_str(), 17);
  ASSERT_EQ(VFileOpenBinary(h, kVFileReadWrite, nullptr), h);
  EXPECT_EQ(VFileHeldBytes(h, 0, 4), nullptr) << "nothing read yet";
  ASSERT_EQ(VFileSeek(h, 520, 0), 520);
  ASSERT_EQ(VFileWrite(h, "held", 4), 4);
  const struct {
    std::int32_t offset;
    int n;
    const char *want;  // null: not given
  } cases[] = {
      {520, 4, "held"},
      {518, 4, "aahe"},
      {1020, 8, nullptr},   // across two blocks
      {2 * kVFileBlockSize, 4, nullptr},  // not held
      {-4, 4, nullptr},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.offset);
    const unsigned char *held = VFileHeldBytes(h, c.offset, c.n);
    if (c.want) {
      ASSERT_NE(held, nullptr);
      EXPECT_EQ(std::string(reinterpret_cast<const char *>(held), static_cast<std::size_t>(c.n)), c.want);
    } else {
      EXPECT_EQ(held, nullptr);
    }
  }
  ASSERT_NE(VFileHeldBytes(h, 512, kVFileBlockSize), nullptr);
  std::string read(kVFileBlockSize, '?');
  ASSERT_EQ(VFileSeek(h, 512, 0), 512);
  ASSERT_EQ(VFileRead(h, read.data(), kVFileBlockSize), kVFileBlockSize);
  EXPECT_EQ(std::string(reinterpret_cast<const char *>(VFileHeldBytes(h, 512, kVFileBlockSize)), read.size()), read);
  // Past what the block holds (the end of a shorter file) nothing is given.
  ASSERT_EQ(VFileTruncate(h, 600), 0);
  EXPECT_NE(VFileHeldBytes(h, 596, 4), nullptr);
  EXPECT_EQ(VFileHeldBytes(h, 598, 4), nullptr);
  VFileClose(h);
}

// Asked again and again, held bytes are always those of the file and block asked for:
// the same block number of another file, and a block the cache gave up meanwhile.
TEST_F(VFileTest, HeldBytesAskedInTurnAreEachFilesOwn) {
  std::string a = dir_ + "/turn_a.dat", b = dir_ + "/turn_b.dat";
  WriteFile(a, std::string(kVFileBlockSize, 'a') + std::string(kVFileBlockSize, 'A'));
  WriteFile(b, std::string(2 * kVFileBlockSize, 'b'));
  int ha = NewVFileHandle(a.c_str(), 17), hb = NewVFileHandle(b.c_str(), 17);
  ASSERT_EQ(VFileOpenBinary(ha, kVFileRead, nullptr), ha);
  ASSERT_EQ(VFileOpenBinary(hb, kVFileRead, nullptr), hb);
  char byte = 0;
  ASSERT_EQ(VFileRead(ha, &byte, 1), 1);
  ASSERT_EQ(VFileRead(hb, &byte, 1), 1);
  auto held = [](int h, std::int32_t offset) {
    const unsigned char *p = VFileHeldBytes(h, offset, 2);
    return p ? std::string(reinterpret_cast<const char *>(p), 2) : std::string("none");
  };
  for (int round = 0; round < 2; ++round) {
    EXPECT_EQ(held(ha, 10), "aa");
    EXPECT_EQ(held(ha, 12), "aa");
    EXPECT_EQ(held(hb, 10), "bb");
    EXPECT_EQ(held(ha, 14), "aa");
  }
  // The cache made again: nothing is held until read.
  VFileClose(ha);
  VFileClose(hb);
  VFileShutdown();
  VFileCacheInit();
  ASSERT_EQ(VFileOpenBinary(ha, kVFileRead, nullptr), ha);
  EXPECT_EQ(held(ha, 10), "none");
  ASSERT_EQ(VFileSeek(ha, kVFileBlockSize, 0), kVFileBlockSize);
  ASSERT_EQ(VFileRead(ha, &byte, 1), 1);
  EXPECT_EQ(held(ha, kVFileBlockSize + 10), "AA");
  VFileClose(ha);
}

// A file of whole blocks that grows by a few blocks, or by a write into the block after
// its end, grows in the cache: the system's file takes the size when the blocks are
// written back, and reads see the zeros and bytes meanwhile. A write past a gap still
// grows the file at once, so that the gap reads as zeros whatever is held.
TEST_F(VFileTest, GrowthAtTheEndWaitsForTheWriteBack) {
  const auto osSize = [](const std::string &p) { return static_cast<long>(std::filesystem::file_size(p)); };
  const std::int32_t B = kVFileBlockSize;
  const struct {
    const char *what;
    std::int32_t at;       // -1: VFileTruncate to `length`, else a write of `n` bytes there
    std::int32_t length;
    int n;
    long osAfter;          // the system's size before the write-back
    std::int32_t logical;  // VFileLength
  } cases[] = {
      {"one block given out", -1, 3 * B, 0, 2 * B, 3 * B},
      {"four blocks given out", -1, 6 * B, 0, 2 * B, 6 * B},
      {"five blocks: the system grows it", -1, 7 * B, 0, 7 * B, 7 * B},
      {"a write into the next block", 2 * B, 0, 10, 2 * B, 2 * B + 10},
      {"a write across the end", 2 * B - 3, 0, 10, 2 * B, 2 * B + 7},
      {"a write past a gap", 3 * B + 5, 0, 10, 3 * B + 15, 3 * B + 15},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = dir_ + "/grow" + std::to_string(&c - cases) + ".dat";
    WriteFile(path, std::string(2 * B, 'a'));
    int h = NewVFileHandle(path.c_str(), 17);
    ASSERT_EQ(VFileOpenBinary(h, kVFileReadWrite, nullptr), h);
    std::string model(2 * B, 'a');
    if (c.at < 0) {
      ASSERT_EQ(VFileTruncate(h, c.length), 0);
      model.resize(static_cast<std::size_t>(c.length), '\0');
    } else {
      const std::string bytes(static_cast<std::size_t>(c.n), 'w');
      ASSERT_EQ(VFileSeek(h, c.at, 0), c.at);
      ASSERT_EQ(VFileWrite(h, bytes.data(), c.n), c.n);
      if (model.size() < static_cast<std::size_t>(c.at + c.n)) model.resize(static_cast<std::size_t>(c.at + c.n), '\0');
      model.replace(static_cast<std::size_t>(c.at), bytes.size(), bytes);
    }
    EXPECT_EQ(osSize(path), c.osAfter);
    EXPECT_EQ(VFileLength(h), c.logical);
    std::string got(model.size() + 8, '?');
    ASSERT_EQ(VFileSeek(h, 0, 0), 0);
    got.resize(static_cast<std::size_t>(VFileRead(h, got.data(), static_cast<int>(got.size()))));
    EXPECT_TRUE(got == model) << "read " << got.size() << " of " << model.size();
    EXPECT_EQ(VFileFlushBlocks(h), 0);
    EXPECT_EQ(osSize(path), static_cast<long>(model.size()));
    VFileClose(h);
    EXPECT_TRUE(ReadFile(path) == model);
  }
}

// Interleaved whole-block writes and reads at random block offsets against a byte vector,
// in files that outgrow the cache so blocks are evicted and written back, with two files
// sharing the cache and the files reopened (created again or read and write) on the way.
TEST_F(VFileTest, WholeBlockTrafficMatchesAPlainModel) {
  struct Case {
    const char *name;
    int maxBlocks;  // the block offsets drawn lie below this
    int steps;
    unsigned seed;
  };
  const Case cases[] = {
      {"inside the cache", 8, 400, 1},
      {"about the cache size", kVFileCacheBlocks - 10, kVFileCacheBlocks * 4, 2},
      {"three times the cache size", kVFileCacheBlocks * 3, kVFileCacheBlocks * 6, 3},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    std::mt19937 rng(c.seed);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    struct File {
      std::string path;
      int handle;
      std::vector<unsigned char> model;
    };
    File files[2];
    for (int i = 0; i < 2; ++i) {
      files[i].path = dir_ + "/" + c.name + std::to_string(i) + ".dat";
      files[i].handle = NewVFileHandle(files[i].path.c_str(), 17);
      ASSERT_EQ(VFileOpenBinary(files[i].handle, kVFileCreate, nullptr), files[i].handle);
    }
    std::vector<unsigned char> buf(kVFileBlockSize);
    for (int step = 0; step < c.steps; ++step) {
      File &f = files[pick(0, 9) < 8 ? 0 : 1];
      const int blocks = static_cast<int>(f.model.size()) / kVFileBlockSize;
      // Reopening writes every block back, so it is rare: long runs leave hundreds of
      // dirty blocks for eviction to write back.
      const int op = pick(0, 999);
      if (op < 500) {
        int at = pick(0, c.maxBlocks - 1) * kVFileBlockSize;
        // New contents from a seed drawn from the case's generator, eight bytes a turn
        // (a draw per byte was most of the test's time).
        std::uint64_t bits = (static_cast<std::uint64_t>(rng()) << 32) | rng() | 1;
        for (std::size_t i = 0; i < buf.size(); ++i) {
          if (i % 8 == 0) bits ^= bits << 13, bits ^= bits >> 7, bits ^= bits << 17;
          buf[i] = static_cast<unsigned char>(bits >> (8 * (i % 8)));
        }
        ASSERT_EQ(VFileSeek(f.handle, at, 0), at);
        ASSERT_EQ(VFileWrite(f.handle, buf.data(), kVFileBlockSize), kVFileBlockSize)
            << "step " << step;
        if (f.model.size() < static_cast<std::size_t>(at + kVFileBlockSize))
          f.model.resize(static_cast<std::size_t>(at + kVFileBlockSize), 0);
        std::memcpy(f.model.data() + at, buf.data(), buf.size());
        ASSERT_EQ(VFileLength(f.handle), static_cast<int>(f.model.size()));
      } else if (op < 995) {
        if (blocks == 0) continue;
        int at = pick(0, blocks - 1) * kVFileBlockSize;
        ASSERT_EQ(VFileSeek(f.handle, at, 0), at);
        ASSERT_EQ(VFileRead(f.handle, buf.data(), kVFileBlockSize), kVFileBlockSize)
            << "step " << step;
        ASSERT_EQ(0, std::memcmp(buf.data(), f.model.data() + at, buf.size()))
            << "step " << step << " block " << at / kVFileBlockSize;
      } else if (op < 998) {
        VFileClose(f.handle);
        ASSERT_EQ(ReadFile(f.path), std::string(f.model.begin(), f.model.end()))
            << "step " << step;
        ASSERT_EQ(VFileOpenBinary(f.handle, kVFileReadWrite, nullptr), f.handle);
      } else {
        // Created again: empty, and none of the old blocks may come back.
        VFileClose(f.handle);
        ASSERT_EQ(VFileOpenBinary(f.handle, kVFileCreate, nullptr), f.handle);
        f.model.clear();
        ASSERT_EQ(VFileLength(f.handle), 0);
      }
    }
    for (File &f : files) {
      VFileClose(f.handle);
      EXPECT_EQ(ReadFile(f.path), std::string(f.model.begin(), f.model.end()));
      VFileFree(f.handle);
    }
  }
}

// The least recent block belongs to a file that cannot be written back: it gives its place
// (the failure is kept for that file's close), and reads never pass a block this cache
// holds changed.
TEST_F(VFileTest, DirectReadsStillSeeChangedBlocksOfTheCache) {
  const std::string stuckPath = dir_ + "/stuck.dat";
  const std::string path = dir_ + "/big.dat";
  WriteFile(path, std::string(kVFileCacheBlocks * kVFileBlockSize, 'x'));
  int stuck = NewVFileHandle(stuckPath.c_str(), 17);
  int h = NewVFileHandle(path.c_str(), 17);
  ASSERT_EQ(VFileOpenBinary(stuck, kVFileCreate, nullptr), stuck);
  ASSERT_EQ(VFileOpenBinary(h, kVFileReadWrite, nullptr), h);
  const std::string s(kVFileBlockSize, 's'), y(kVFileBlockSize, 'y');
  // A changed block of a file whose descriptor no longer takes writes: it cannot leave.
  ASSERT_EQ(VFileWrite(stuck, s.data(), kVFileBlockSize), kVFileBlockSize);
  int readOnly = open(stuckPath.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(readOnly, 0);
  ASSERT_GE(dup2(readOnly, VFileEntryOf(stuck)->descriptor), 0);
  close(readOnly);
  // Block 1 changed in the cache, then enough blocks read that the stuck one is the least
  // recent and block 0 is not held.
  VFileSeek(h, kVFileBlockSize, 0);
  ASSERT_EQ(VFileWrite(h, y.data(), kVFileBlockSize), kVFileBlockSize);
  char buf[2 * kVFileBlockSize];
  for (int b = 2; b < kVFileCacheBlocks; ++b) {
    VFileSeek(h, b * kVFileBlockSize, 0);
    ASSERT_EQ(VFileRead(h, buf, kVFileBlockSize), kVFileBlockSize);
  }
  VFileSeek(h, 0, 0);
  ASSERT_EQ(VFileRead(h, buf, 2 * kVFileBlockSize), 2 * kVFileBlockSize);
  EXPECT_EQ(std::string(buf, kVFileBlockSize), std::string(kVFileBlockSize, 'x'));
  EXPECT_EQ(std::string(buf + kVFileBlockSize, kVFileBlockSize), y);
  VFileClose(h);
  EXPECT_EQ(ReadFile(path).substr(kVFileBlockSize, kVFileBlockSize), y);
  ClearErrors();
  EXPECT_EQ(VFileClose(stuck), -1);  // its block never reached the file: the close says so
  EXPECT_TRUE(HasError(kMsgFileOsError));
}

// The write system calls this process made so far.
long WriteCalls() {
  std::ifstream io("/proc/self/io");
  std::string key;
  long value = 0;
  while (io >> key >> value)
    if (key == "syscw:") return value;
  return -1;
}

// A file written in small records, with a header and a few index blocks changed again
// after every record (as a table's data and object files are written), reaches the disk
// in a few large writes, and holds exactly what was written.
TEST_F(VFileTest, SmallWritesReachTheDiskInFewLargeOnes) {
  if (WriteCalls() < 0) GTEST_SKIP() << "no write counts here";
  const std::string path = dir_ + "/records.dat";
  int h = NewVFileHandle(path.c_str(), 17);
  ASSERT_EQ(VFileOpenBinary(h, kVFileCreate, nullptr), h);
  constexpr int kRecord = 21, kRecords = 40000;  // 840,000 bytes: far more than 400 blocks
  std::string model(static_cast<std::size_t>(kRecord) * kRecords + 3 * kVFileBlockSize, '\0');
  const long before = WriteCalls();
  for (int r = 0; r < kRecords; ++r) {
    char record[kRecord];
    std::memset(record, 'a' + r % 26, sizeof record);
    const int at = 3 * kVFileBlockSize + r * kRecord;
    VFileSeek(h, at, 0);
    ASSERT_EQ(VFileWrite(h, record, kRecord), kRecord);
    std::memcpy(&model[static_cast<std::size_t>(at)], record, kRecord);
    // The header and an index block change with every record.
    const int count = r + 1;
    for (int block : {0, 1 + r % 2}) {
      VFileSeek(h, block * kVFileBlockSize + 8, 0);
      ASSERT_EQ(VFileWrite(h, &count, sizeof count), 4);
      std::memcpy(&model[static_cast<std::size_t>(block * kVFileBlockSize + 8)], &count, sizeof count);
    }
  }
  ASSERT_EQ(VFileClose(h), 0);
  ASSERT_EQ(VFileCloseOs(h), 0);
  const long writes = WriteCalls() - before;
  EXPECT_EQ(ReadFile(path), model);
  EXPECT_LT(writes, 64) << "records of " << kRecord << " bytes written one by one";
}

// The cache given more room (as for a table being copied) and its room given back: what
// it held changed reaches the file first, and the file reads and writes as before.
TEST_F(VFileTest, ACacheGivenOtherRoomKeepsEveryWrite) {
  const std::string path = dir_ + "/resized.dat";
  int h = NewVFileHandle(path.c_str(), 17);
  ASSERT_EQ(VFileOpenBinary(h, kVFileCreate, nullptr), h);
  std::string model;
  auto write = [&](int blocks, char c) {
    for (int b = 0; b < blocks; ++b) {
      const std::string bytes(100, static_cast<char>(c + b % 7));
      ASSERT_EQ(VFileWrite(h, bytes.data(), 100), 100);
      model += bytes;
    }
  };
  write(50, 'a');
  const int before = SetVFileCacheBlocks(kVFileMaxCacheBlocks);
  EXPECT_EQ(before, kVFileCacheBlocks);
  EXPECT_EQ(ReadFile(path), model) << "written back before the cache changed";
  write(2000, 'k');
  EXPECT_EQ(SetVFileCacheBlocks(before), kVFileMaxCacheBlocks);
  write(30, 'q');
  VFileSeek(h, 0, 0);
  std::string back(model.size(), '\0');
  ASSERT_EQ(VFileRead(h, back.data(), static_cast<int>(back.size())), static_cast<int>(back.size()));
  EXPECT_EQ(back, model);
  ASSERT_EQ(VFileClose(h), 0);
  ASSERT_EQ(VFileCloseOs(h), 0);
  EXPECT_EQ(ReadFile(path), model);
}

TEST_F(VFileTest, WriteFarPastTheEndReadsBackZerosInBetween) {
  std::string path = dir_ + "/gap.dat";
  int h = NewVFileHandle(path.c_str(), 17);
  ASSERT_EQ(VFileOpenBinary(h, kVFileCreate, nullptr), h);
  ASSERT_EQ(VFileWrite(h, "head", 4), 4);
  VFileSeek(h, 2000, 0);
  ASSERT_EQ(VFileWrite(h, "tail", 4), 4);
  EXPECT_EQ(VFileLength(h), 2004);
  std::vector<char> all(2004, 'x');
  VFileSeek(h, 0, 0);
  ASSERT_EQ(VFileRead(h, all.data(), 2004), 2004);
  EXPECT_EQ(std::string(all.data(), 4), "head");
  for (int i = 4; i < 2000; ++i) ASSERT_EQ(all[i], 0) << i;
  EXPECT_EQ(std::string(all.data() + 2000, 4), "tail");
  VFileClose(h);
  EXPECT_EQ(ReadFile(path).size(), 2004u);
}

// Reads of many blocks go to the file in one read with the cache's changed blocks laid
// over them; small reads walking forwards bring the following blocks in. Both against a
// byte vector, among writes, truncations up and down, reopenings and a second file that
// pushes blocks out.
TEST_F(VFileTest, LargeReadsAndReadAheadMatchAPlainModelOfTheFile) {
  std::string path = dir_ + "/large.dat";
  int h = NewVFileHandle(path.c_str(), 17);
  ASSERT_EQ(VFileOpenBinary(h, kVFileCreate, nullptr), h);
  std::vector<unsigned char> model;
  std::mt19937 rng(4242);
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  std::string other = dir_ + "/other.dat";
  WriteFile(other, std::string(300 * 512, 'o'));
  int o = NewVFileHandle(other.c_str(), 17);
  ASSERT_EQ(VFileOpenBinary(o, kVFileRead, nullptr), o);
  for (int step = 0; step < 4000; ++step) {
    const int size = static_cast<int>(model.size());
    int op = pick(0, 99);
    if (op < 35) {
      int pos = pick(0, size + 3000);
      int n = pick(1, op < 5 ? 40000 : 1500);
      std::vector<unsigned char> data(static_cast<std::size_t>(n));
      for (auto &b : data) b = static_cast<unsigned char>(pick(1, 255));
      ASSERT_EQ(VFileSeek(h, pos, 0), pos);
      ASSERT_EQ(VFileWrite(h, data.data(), n), n);
      if (model.size() < static_cast<std::size_t>(pos + n)) model.resize(pos + n, 0);
      std::memcpy(model.data() + pos, data.data(), data.size());
    } else if (op < 65) {
      // One large read.
      int pos = pick(0, size + 100);
      int n = pick(2 * kVFileBlockSize, 70000);
      std::vector<unsigned char> got(static_cast<std::size_t>(n), 0xEE);
      VFileSeek(h, pos, 0);
      int r = VFileRead(h, got.data(), n);
      int expect = pos >= size ? 0 : std::min(n, size - pos);
      ASSERT_EQ(r, expect) << "step " << step << " pos " << pos << " n " << n;
      ASSERT_EQ(0, std::memcmp(got.data(), model.data() + pos, static_cast<std::size_t>(r)))
          << "step " << step;
      ASSERT_EQ(VFileTell(h), pos + r);
    } else if (op < 80) {
      // A forward walk in small steps from anywhere.
      int pos = pick(0, size + 10);
      int steps = pick(1, 300);
      for (int i = 0; i < steps; ++i) {
        int n = pick(1, 64);
        unsigned char got[64];
        VFileSeek(h, pos, 0);
        int r = VFileRead(h, got, n);
        int expect = pos >= static_cast<int>(model.size()) ? 0 : std::min<int>(n, static_cast<int>(model.size()) - pos);
        ASSERT_EQ(r, expect) << "step " << step << " pos " << pos;
        ASSERT_EQ(0, std::memcmp(got, model.data() + pos, static_cast<std::size_t>(r)));
        pos += n;
      }
    } else if (op < 88) {
      char buf[512];
      VFileSeek(o, pick(0, 299) * 512, 0);
      ASSERT_EQ(VFileRead(o, buf, 512), 512);
    } else if (op < 94) {
      int length = pick(0, size + 5000);
      ASSERT_EQ(VFileTruncate(h, length), 0);
      model.resize(static_cast<std::size_t>(length), 0);
    } else if (op < 98) {
      VFileClose(h);
      ASSERT_EQ(ReadFile(path), std::string(model.begin(), model.end())) << "step " << step;
      ASSERT_EQ(VFileOpenBinary(h, kVFileReadWrite, nullptr), h);
    } else {
      ASSERT_EQ(VFileFlushBlocks(-1), 0);
    }
    ASSERT_EQ(VFileLength(h), static_cast<int>(model.size()));
  }
  VFileClose(h);
  VFileClose(o);
  EXPECT_EQ(ReadFile(path), std::string(model.begin(), model.end()));
}

// A large read takes no block of the cache; a walk in small steps takes more blocks than
// it touched (they came in with the same read), but never more than the cache has.
TEST_F(VFileTest, LargeReadsTakeNoBlocksAndWalksReadAhead) {
  std::string path = dir_ + "/walk.dat";
  std::string bytes(600 * kVFileBlockSize, 0);
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7 + i / 512);
  WriteFile(path, bytes);
  int h = NewVFileHandle(path.c_str(), 17);
  ASSERT_EQ(VFileOpenBinary(h, kVFileRead, nullptr), h);
  std::vector<char> big(65536);
  ASSERT_EQ(VFileRead(h, big.data(), 65536), 65536);
  EXPECT_EQ(std::string(big.data(), 65536), bytes.substr(0, 65536));
  EXPECT_EQ(VFileCachedBlocks(h), 0);
  // Ten blocks walked 16 bytes at a time.
  VFileSeek(h, 0, 0);
  for (int i = 0; i < 10 * kVFileBlockSize / 16; ++i) {
    char b[16];
    ASSERT_EQ(VFileRead(h, b, 16), 16);
    ASSERT_EQ(std::string(b, 16), bytes.substr(static_cast<std::size_t>(i) * 16, 16));
  }
  EXPECT_GT(VFileCachedBlocks(h), 10);
  // The whole file walked: the cache holds at most its size.
  VFileSeek(h, 0, 0);
  std::string back;
  char b[100];
  int r;
  while ((r = VFileRead(h, b, sizeof b)) > 0) back.append(b, static_cast<std::size_t>(r));
  EXPECT_EQ(back, bytes);
  EXPECT_LE(VFileCachedBlocks(h), kVFileCacheBlocks);
  VFileClose(h);
}

// A walk in small steps goes on reading ahead past a block the cache held already (an
// index block read before the leaves around it): the miss after it is no new start.
TEST_F(VFileTest, AWalkReadsAheadPastABlockHeldBefore) {
  std::string path = dir_ + "/skip.dat";
  std::string bytes(64 * kVFileBlockSize, 0);
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 5 + i / 512);
  WriteFile(path, bytes);
  int h = NewVFileHandle(path.c_str(), 17);
  ASSERT_EQ(VFileOpenBinary(h, kVFileRead, nullptr), h);
  auto readAt = [&](int offset) {
    char b[16];
    VFileSeek(h, offset, 0);
    ASSERT_EQ(VFileRead(h, b, 16), 16);
    ASSERT_EQ(std::string(b, 16), bytes.substr(static_cast<std::size_t>(offset), 16));
  };
  readAt(3 * kVFileBlockSize);  // block 3 alone
  EXPECT_EQ(VFileCachedBlocks(h), 1);
  readAt(0);                    // block 0: a new walk
  readAt(kVFileBlockSize);      // blocks 1 and 2 in one read
  EXPECT_EQ(VFileCachedBlocks(h), 4);
  readAt(3 * kVFileBlockSize);  // held
  readAt(4 * kVFileBlockSize);  // the walk goes on: blocks 4 to 7 in one read
  EXPECT_EQ(VFileCachedBlocks(h), 8);
  // A jump further on starts again with one block.
  readAt(40 * kVFileBlockSize);
  EXPECT_EQ(VFileCachedBlocks(h), 9);
  VFileClose(h);
}

// Two handles of one file: what one writes (and truncates) and releases, the other reads
// afterwards, in large reads and small, with no byte of its own earlier reads.
TEST_F(VFileTest, ReadsSeeWhatAnotherHandleOfTheFileWrote) {
  std::string path = dir_ + "/shared.dat";
  WriteFile(path, std::string(20000, 'a'));
  int reader = NewVFileHandle(path.c_str(), 17);
  int writer = NewVFileHandleUnchecked(path.c_str(), 17);  // a second handle of one file
  ASSERT_GT(writer, 0);
  ASSERT_NE(reader, writer);
  std::vector<char> buf(20000);
  ASSERT_EQ(VFileOpenBinary(reader, kVFileRead, nullptr), reader);
  ASSERT_EQ(VFileRead(reader, buf.data(), 20000), 20000);
  VFileSeek(reader, 1000, 0);
  ASSERT_EQ(VFileRead(reader, buf.data(), 100), 100);  // held in the cache now
  EXPECT_GT(VFileCachedBlocks(reader), 0);
  VFileClose(reader);  // idle, its descriptor kept
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    const char fill = static_cast<char>('b' + round);
    const int length = 15000 - round * 4000;
    ASSERT_EQ(VFileOpenBinary(writer, kVFileReadWrite, nullptr), writer);
    ASSERT_EQ(VFileTruncate(writer, length), 0);
    std::string data(static_cast<std::size_t>(length), fill);
    VFileSeek(writer, 0, 0);
    ASSERT_EQ(VFileWrite(writer, data.data(), length), length);
    ASSERT_EQ(VFileClose(writer), 0);
    ASSERT_EQ(VFileOpenBinary(reader, kVFileRead, nullptr), reader);
    EXPECT_EQ(VFileLength(reader), length);
    VFileSeek(reader, 1000, 0);
    ASSERT_EQ(VFileRead(reader, buf.data(), 100), 100);
    EXPECT_EQ(std::string(buf.data(), 100), std::string(100, fill));
    VFileSeek(reader, 0, 0);
    ASSERT_EQ(VFileRead(reader, buf.data(), 20000), length);
    EXPECT_EQ(std::string(buf.data(), static_cast<std::size_t>(length)), data);
    VFileClose(reader);
  }
}

TEST_F(VFileTest, WithoutTheCacheAccessIsDirect) {
  VFileShutdown();
  ASSERT_FALSE(VFileCacheActive());
  std::string path = dir_ + "/direct.dat";
  int h = NewVFileHandle(path.c_str(), 17);
  ASSERT_EQ(VFileOpenBinary(h, kVFileCreate, nullptr), h);
  ASSERT_EQ(VFileWrite(h, "abcdef", 6), 6);
  EXPECT_EQ(ReadFile(path), "abcdef");
  VFileSeek(h, -4, 2);
  char buf[8] = {};
  EXPECT_EQ(VFileRead(h, buf, 8), 4);
  EXPECT_STREQ(buf, "cdef");
  EXPECT_EQ(VFileTruncate(h, 2), 0);
  VFileClose(h);
  EXPECT_EQ(ReadFile(path), "ab");
}

TEST_F(VFileTest, SeekOrigins) {
  std::string path = dir_ + "/seek.dat";
  WriteFile(path, std::string(100, 's'));
  int h = NewVFileHandle(path.c_str(), 17);
  ASSERT_EQ(VFileOpenBinary(h, kVFileRead, nullptr), h);
  EXPECT_EQ(VFileSeek(h, 10, 0), 10);
  EXPECT_EQ(VFileSeek(h, 5, 1), 15);
  EXPECT_EQ(VFileSeek(h, -1, 2), 99);
  EXPECT_EQ(VFileSeek(h, 40, 7), 99);  // an unknown origin leaves the position
  VFileClose(h);
}

// A file whose system handles were closed under its users (a file moved into place over
// it) is opened again as one more use: every user still closes its own.
TEST_F(VFileTest, AnOpenAfterTheHandlesWentUnderItsUsersCountsThemAll) {
  std::string path = dir_ + "/held.dat";
  WriteFile(path, "data");
  const int h = NewVFileHandle(path.c_str(), 17);
  ASSERT_GT(h, 0);
  for (int mode : {kVFileRead, kVFileReadWrite}) {
    ASSERT_EQ(VFileOpenBinary(h, kVFileRead, nullptr), h);
    ASSERT_EQ(VFileCloseOs(h), 0);
    ASSERT_EQ(VFileOpenBinary(h, mode, nullptr), h) << mode;
    EXPECT_EQ(VFileOpenCount(h), 2) << mode;
    EXPECT_EQ(VFileClose(h), 0) << mode;
    EXPECT_EQ(VFileClose(h), 0) << mode;
    EXPECT_EQ(VFileOpenCount(h), 0) << mode;
    ClearErrors();
  }
}

TEST_F(VFileTest, ModeConflictsAndUpgrade) {
  std::string path = dir_ + "/modes.dat";
  WriteFile(path, "data");
  int h = NewVFileHandle(path.c_str(), 17);
  ASSERT_EQ(VFileOpenBinary(h, kVFileRead, nullptr), h);
  // Stream access while binary access is in use.
  EXPECT_EQ(VFileOpenStream(h, kVFileRead, nullptr), 0);
  EXPECT_TRUE(HasError(kMsgFileInUseOtherMode));
  ClearErrors();
  // Reading upgraded to reading and writing, count kept.
  ASSERT_EQ(VFileOpenBinary(h, kVFileReadWrite, nullptr), h);
  EXPECT_EQ(VFileAccessMode(h), kVFileReadWrite);
  EXPECT_EQ(VFileOpenCount(h), 1);
  ASSERT_EQ(VFileOpenBinary(h, kVFileRead, nullptr), h);  // covered by mode 2
  EXPECT_EQ(VFileOpenCount(h), 2);
  VFileSeek(h, 0, 2);
  EXPECT_EQ(VFileWrite(h, "!", 1), 1);
  VFileClose(h);
  VFileClose(h);
  EXPECT_EQ(ReadFile(path), "data!");
  EXPECT_EQ(VFileEntryOf(h)->descriptor, -1);  // written files do not stay idle
}

TEST_F(VFileTest, MissingFileAndReadOnlyFile) {
  int h = NewVFileHandle((dir_ + "/none/x.dat").c_str(), 17);
  EXPECT_EQ(VFileOpenBinary(h, kVFileRead, nullptr), -1);
  EXPECT_TRUE(HasError(kMsgFileNotFound));
  ClearErrors();
  std::string ro = dir_ + "/ro.dat";
  WriteFile(ro, "keep");
  chmod(ro.c_str(), 0444);
  int r = NewVFileHandle(ro.c_str(), 17);
  // Refused at once, as a file that cannot be written: no lock to wait for, so nobody is
  // asked whether to retry.
  cvtest::TakeShownMessages();
  EXPECT_EQ(VFileOpenBinary(r, kVFileReadWrite, nullptr), -1);
  EXPECT_TRUE(HasError(kMsgFileNotWritable));
  EXPECT_FALSE(HasError(kMsgFileLocked));
  EXPECT_EQ(cvtest::TakeShownMessages(), "");
  ClearErrors();
  // Create mode fails silently on a read-only file and leaves it whole.
  EXPECT_EQ(VFileOpenBinary(r, kVFileCreate, nullptr), -1);
  EXPECT_EQ(GetErrorCode(), 0);
  EXPECT_EQ(ReadFile(ro), "keep");
}

TEST_F(VFileTest, LockedFileAsksAndEndsOnCancel) {
  std::string path = dir_ + "/locked.dat";
  WriteFile(path, "locked");
  int writer = NewVFileHandle(path.c_str(), 17);
  int reader = NewVFileHandleUnchecked(path.c_str(), 18);
  ASSERT_EQ(VFileOpenBinary(writer, kVFileReadWrite, nullptr), writer);
  // Retry once (still locked), then Cancel.
  PushScriptedAnswer(0);
  PushScriptedAnswer(1);
  EXPECT_EQ(VFileOpenBinary(reader, kVFileRead, nullptr), -1);
  EXPECT_TRUE(HasError(kMsgFileLocked));
  EXPECT_EQ(ScriptedAnswersLeft(), 0u);
  std::string shown = cvtest::TakeShownMessages();
  EXPECT_NE(shown.find("locked.dat"), std::string::npos);
  ClearErrors();
  // Suppressed dialogs: nobody can answer, the open ends as Cancel.
  SetUserInterfaceSuppressed(true);
  EXPECT_EQ(VFileOpenBinary(reader, kVFileRead, nullptr), -1);
  EXPECT_TRUE(HasError(kMsgFileLocked));
  SetUserInterfaceSuppressed(false);
  ClearErrors();
  // A timeout retries quietly, then asks.
  SetFileTimeout(1);
  PushScriptedAnswer(1);
  EXPECT_EQ(VFileOpenBinary(reader, kVFileRead, nullptr), -1);
  SetFileTimeout(0);
  EXPECT_TRUE(IsFileLocked(path.c_str()));
  VFileClose(writer);
  ClearErrors();
  EXPECT_FALSE(IsFileLocked(path.c_str()));
  ASSERT_EQ(VFileOpenBinary(reader, kVFileRead, nullptr), reader);
  VFileClose(reader);
}

TEST_F(VFileTest, OwnIdleReaderDoesNotLockTheFile) {
  std::string path = dir_ + "/idle_reader.dat";
  WriteFile(path, "abc");
  int reader = NewVFileHandle(path.c_str(), 17);
  ASSERT_EQ(VFileOpenBinary(reader, kVFileRead, nullptr), reader);
  VFileClose(reader);
  ASSERT_EQ(VFileIdleEntries(), 1);
  EXPECT_EQ(IsFileLocked(path.c_str()), 0);
  EXPECT_EQ(CanWriteFile(path.c_str(), 1), 1);
  // A reader in use does hold it.
  ASSERT_EQ(VFileOpenBinary(reader, kVFileRead, nullptr), reader);
  EXPECT_EQ(IsFileLocked(path.c_str()), 1);
  VFileClose(reader);
}

TEST_F(VFileTest, CanWriteFileLeavesNothingBehind) {
  std::string fresh = dir_ + "/probe.dat";
  EXPECT_EQ(CanWriteFile(fresh.c_str(), 1), 1);
  EXPECT_NE(access(fresh.c_str(), F_OK), 0);
  EXPECT_EQ(CanWriteFile((dir_ + "/no/such/dir.dat").c_str(), 1), 0);
  WriteFile(fresh, "x");
  EXPECT_EQ(CanWriteFile(fresh.c_str(), 1), 1);
  EXPECT_EQ(CanWriteFile(fresh.c_str(), 0), 0);
  EXPECT_EQ(GetErrorCode(), 0);
}

// A name that is a link to nothing: creating it would make the link's target, and the
// removal afterwards would delete the user's link. It is refused and both stay as they
// were.
TEST_F(VFileTest, CanWriteFileNeverFollowsADanglingLink) {
  std::string target = dir_ + "/missing-target.dat";
  std::string link = dir_ + "/link.dat";
  ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);
  EXPECT_EQ(CanWriteFile(link.c_str(), 1), 0);
  EXPECT_EQ(CanWriteFile(link.c_str(), 0), 0);
  struct stat st;
  EXPECT_EQ(lstat(link.c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  EXPECT_NE(access(target.c_str(), F_OK), 0);
  EXPECT_EQ(GetErrorCode(), 0);
}

// The probes post and drop their own errors; what the caller had pending stays, text
// and all, whatever the answer.
TEST_F(VFileTest, ProbesKeepTheCallersErrors) {
  std::string existing = dir_ + "/existing.dat";
  WriteFile(existing, "x");
  int holder = NewVFileHandle(existing.c_str(), 17);
  ASSERT_EQ(VFileOpenBinary(holder, kVFileReadWrite, nullptr), holder);
  struct Probe {
    std::string path;
    int checkLock;
    int answer;
  };
  const Probe probes[] = {
      {dir_ + "/fresh.dat", 1, 1},
      {dir_ + "/no/such/folder/x.dat", 1, 0},
      {existing, 1, 0},  // held open for writing by this process: locked
      {existing, 0, 0},
  };
  for (const Probe &p : probes) {
    SCOPED_TRACE(p.path);
    ClearErrors();
    PostError(4, 1541, "pending before the probe", nullptr);
    EXPECT_EQ(CanWriteFile(p.path.c_str(), p.checkLock), p.answer);
    EXPECT_EQ(GetErrorStack()->postCount, 1);
    EXPECT_EQ(GetErrorCode(), 1541);
    EXPECT_STREQ(FormatErrorEntry(&GetErrorStack()->entries[0]), "pending before the probe");
    EXPECT_NE(GetLastErrorCode(), 0);
  }
  ClearErrors();
  PostError(4, 1541, "pending", nullptr);
  EXPECT_EQ(IsFileLocked(existing.c_str()), 1);
  EXPECT_EQ(GetErrorStack()->postCount, 1);
  EXPECT_EQ(GetErrorCode(), 1541);
  VFileClose(holder);
  ClearErrors();
  EXPECT_EQ(CanWriteFile(existing.c_str(), 1), 1);
  EXPECT_EQ(ReadFile(existing), "x");
}

TEST_F(VFileTest, LinesEndInOneLineFeedAndLongLinesComeInPieces) {
  std::string path = dir_ + "/lines.txt";
  WriteFile(path, "first\r\nsecond\rthird\nabcdefghijklmnopqrst\r\nlast");
  int h = NewVFileHandle(path.c_str(), 4);
  ASSERT_EQ(VFileOpenStream(h, kVFileRead, nullptr), h);
  char buf[64];
  ASSERT_NE(VFileGetLine(buf, sizeof buf, h), nullptr);
  EXPECT_STREQ(buf, "first\n");
  ASSERT_NE(VFileGetLine(buf, sizeof buf, h), nullptr);
  EXPECT_STREQ(buf, "second\n");
  ASSERT_NE(VFileGetLine(buf, sizeof buf, h), nullptr);
  EXPECT_STREQ(buf, "third\n");
  ASSERT_NE(VFileGetLine(buf, 10, h), nullptr);
  EXPECT_STREQ(buf, "abcdefghi");
  ASSERT_NE(VFileGetLine(buf, sizeof buf, h), nullptr);
  EXPECT_STREQ(buf, "jklmnopqrst\n");
  ASSERT_NE(VFileGetLine(buf, sizeof buf, h), nullptr);
  EXPECT_STREQ(buf, "last");
  EXPECT_EQ(VFileGetLine(buf, sizeof buf, h), nullptr);
  EXPECT_EQ(VFileGetLine(buf, 0, h), nullptr);
  VFileClose(h);
}

TEST_F(VFileTest, CtrlZEndsTheFile) {
  std::string path = dir_ + "/ctrlz.txt";
  WriteFile(path, "a\r\nb\r\n\x1a");
  int h = NewVFileHandle(path.c_str(), 4);
  ASSERT_EQ(VFileOpenStream(h, kVFileRead, nullptr), h);
  char buf[16];
  EXPECT_NE(VFileGetLine(buf, sizeof buf, h), nullptr);
  EXPECT_NE(VFileGetLine(buf, sizeof buf, h), nullptr);
  EXPECT_EQ(VFileGetLine(buf, sizeof buf, h), nullptr);
  VFileClose(h);
  ASSERT_EQ(VFileOpenStream(h, kVFileRead, nullptr), h);
  EXPECT_EQ(VFileGetChar(h), 'a');
  EXPECT_EQ(VFileGetChar(h), '\n');
  EXPECT_EQ(VFileGetChar(h), 'b');
  EXPECT_EQ(VFileGetChar(h), '\n');
  EXPECT_EQ(VFileGetChar(h), -1);
  VFileClose(h);
}

// Characters of a UTF-8 file come one whole character at a time in the system set
// (WindowsLatin1 here); the byte after a broken sequence is not swallowed.
TEST_F(VFileTest, CharactersOfAUtf8FileAreDecoded) {
  std::string path = dir_ + "/utf8.txt";
  // a, e-acute (2 bytes), euro (3 bytes), a 4-byte character WindowsLatin1 lacks, CR LF,
  // a lead byte cut short by 'b', a stray continuation byte, then c.
  WriteFile(path, "a\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80\r\n\xc3" "b\x80" "c");
  int h = NewVFileHandle(path.c_str(), 4);
  VFileSetCharset(h, kCharsetUtf8);
  ASSERT_EQ(VFileOpenStream(h, kVFileRead, nullptr), h);
  const int sub = static_cast<unsigned char>(CharsetTable[SystemCharset()].substitute);
  const int expect[] = {'a', 0xE9, 0x80, sub, '\n', sub, 'b', sub, 'c', -1};
  for (std::size_t i = 0; i < sizeof expect / sizeof expect[0]; ++i)
    EXPECT_EQ(VFileGetChar(h), expect[i]) << "character " << i;
  VFileClose(h);
}

// Files in the double-byte code pages (made by iconv, scripts/make_double_byte_fixtures.sh),
// read on systems whose set is another page or the same: every character comes whole, as
// the same text in the system's page gives it (lead * 256 + trail), trail bytes that look
// like "\" or "|" included; and a line cut into pieces by a small buffer never splits a
// character, whatever the buffer's size.
struct DoubleByteCase {
  const char *file;
  int fileSet;
  int systemSet;
  const char *expectFile;  // the same text in the system's page
};

const DoubleByteCase kDoubleByteCases[] = {
    {"text_932.txt", kCharsetWindowsJapanese, kCharsetWindowsJapanese, "text_932.txt"},
    {"text_936.txt", kCharsetWindowsSimpChinese, kCharsetWindowsJapanese, "text_932.txt"},
    {"text_950.txt", kCharsetWindowsTradChinese, kCharsetWindowsJapanese, "text_932.txt"},
    {"text_932.txt", kCharsetWindowsJapanese, kCharsetWindowsSimpChinese, "text_936.txt"},
    {"text_950.txt", kCharsetWindowsTradChinese, kCharsetWindowsTradChinese, "text_950.txt"},
    {"text_932.txt", kCharsetWindowsJapanese, kCharsetWindowsTradChinese, "text_950.txt"},
    {"text_utf8.txt", kCharsetUtf8, kCharsetWindowsTradChinese, "text_950.txt"},
    {"text_utf8.txt", kCharsetUtf8, kCharsetWindowsJapanese, "text_932.txt"},
};

std::string DoubleBytePath(const char *name) {
  return std::string(CV_SOURCE_DIR) + "/core/tests/foundation/data/double_byte/" + name;
}

// The characters of text in the system set, line ends as one line feed.
std::vector<int> SystemCharacters(const std::string &text) {
  std::vector<int> out;
  for (std::size_t i = 0; i < text.size();) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == '\r') {
      out.push_back('\n');
      i += i + 1 < text.size() && text[i + 1] == '\n' ? 2 : 1;
    } else if (IsLeadByte(&text[i]) && i + 1 < text.size()) {
      out.push_back((c << 8) | static_cast<unsigned char>(text[i + 1]));
      i += 2;
    } else {
      out.push_back(c);
      ++i;
    }
  }
  return out;
}

class DoubleByteFiles : public VFileTest {
 protected:
  void TearDown() override {
    SelectSystemCharset(kCharsetWindowsLatin1);
    VFileTest::TearDown();
  }
};

TEST_F(DoubleByteFiles, CharactersComeWhole) {
  for (const DoubleByteCase &c : kDoubleByteCases) {
    SCOPED_TRACE(std::string(c.file) + " on system set " + std::to_string(c.systemSet));
    ASSERT_TRUE(SelectSystemCharset(c.systemSet));
    const std::vector<int> expect = SystemCharacters(ReadFile(DoubleBytePath(c.expectFile)));
    ASSERT_GT(expect.size(), 20u);
    int h = NewVFileHandle(DoubleBytePath(c.file).c_str(), 4);
    VFileSetCharset(h, c.fileSet);
    ASSERT_EQ(VFileOpenStream(h, kVFileRead, nullptr), h);
    std::vector<int> got;
    for (int ch; (ch = VFileGetChar(h)) != -1 && got.size() < 200;) got.push_back(ch);
    VFileFree(h);
    EXPECT_EQ(got, expect);
  }
}

TEST_F(DoubleByteFiles, LongLinesAreCutBetweenCharacters) {
  for (const DoubleByteCase &c : kDoubleByteCases) {
    ASSERT_TRUE(SelectSystemCharset(c.systemSet));
    std::string expect;
    for (int ch : SystemCharacters(ReadFile(DoubleBytePath(c.expectFile)))) {
      if (ch > 0xFF) expect += static_cast<char>(ch >> 8);
      expect += static_cast<char>(ch);
    }
    // From room for one UTF-8 character of three bytes up to more than a line.
    for (int size = 4; size <= 24; ++size) {
      SCOPED_TRACE(std::string(c.file) + " on system set " + std::to_string(c.systemSet) +
                   ", buffer " + std::to_string(size));
      int h = NewVFileHandle(DoubleBytePath(c.file).c_str(), 4);
      VFileSetCharset(h, c.fileSet);
      ASSERT_EQ(VFileOpenStream(h, kVFileRead, nullptr), h);
      std::string whole;
      char piece[32];
      for (int n = 0; n < 100 && VFileGetLine(piece, size, h); ++n) {
        // Each piece is whole characters: stepping by character lands on its end.
        const char *p = piece;
        while (*p) p = NextChar(p);
        EXPECT_EQ(p, piece + std::strlen(piece)) << "piece " << n;
        EXPECT_FALSE(IsLeadByte(piece + std::strlen(piece) - 1) &&
                     (std::strlen(piece) == 1 || !IsLeadByte(piece + std::strlen(piece) - 2)))
            << "piece " << n << " ends in a lead byte";
        whole += piece;
      }
      VFileFree(h);
      EXPECT_EQ(whole, expect);
    }
  }
}

// On a single-byte system each character of a double-byte file is one character: the
// substitute when the system set lacks it, never two bytes of garbage.
TEST_F(DoubleByteFiles, ASingleByteSystemGetsOneCharacterForEach) {
  ASSERT_TRUE(SelectSystemCharset(kCharsetWindowsLatin1));
  const std::string sjis = ReadFile(DoubleBytePath("text_932.txt"));
  ASSERT_TRUE(SelectSystemCharset(kCharsetWindowsJapanese));
  const std::vector<int> chars = SystemCharacters(sjis);
  ASSERT_TRUE(SelectSystemCharset(kCharsetWindowsLatin1));
  int h = NewVFileHandle(DoubleBytePath("text_932.txt").c_str(), 4);
  VFileSetCharset(h, kCharsetWindowsJapanese);
  ASSERT_EQ(VFileOpenStream(h, kVFileRead, nullptr), h);
  for (std::size_t i = 0; i < chars.size(); ++i) {
    const int ch = VFileGetChar(h);
    if (chars[i] < 0x80) EXPECT_EQ(ch, chars[i]) << "character " << i;
    else EXPECT_TRUE(ch >= 0 && ch <= 0xFF) << "character " << i << ": " << ch;
  }
  EXPECT_EQ(VFileGetChar(h), -1);
  VFileFree(h);
}

TEST_F(VFileTest, WritesUseTheTerminatorAndSetOfTheFile) {
  struct Case {
    int charset;
    const char *expect;
  } cases[] = {
      {kCharsetWindowsLatin1, "Caf\xe9\r\nx\r\n"},
      {kCharsetMacRoman, "Caf\x8e\rx\r"},
      {1 /* ISO8859_1 */, "Caf\xe9\nx\n"},
      // Longer in the file than in the system set.
      {kCharsetUtf8, "Caf\xc3\xa9\nx\n"},
  };
  for (const Case &c : cases) {
    std::string path = dir_ + "/out" + std::to_string(c.charset) + ".txt";
    int h = NewVFileHandle(path.c_str(), 4);
    VFileSetCharset(h, c.charset);
    ASSERT_EQ(VFileOpenStream(h, kVFileCreate, nullptr), h);
    char text[] = "Caf\xe9\n";
    EXPECT_EQ(VFilePutText(text, h), 0);
    EXPECT_STREQ(text, "Caf\xe9\n") << "the caller's text stays in the system set";
    EXPECT_EQ(VFilePutChar('x', h), 'x');
    EXPECT_EQ(VFilePutChar('\n', h), '\n');
    VFileClose(h);
    EXPECT_EQ(ReadFile(path), c.expect) << c.charset;
    // And read back into the system set.
    ASSERT_EQ(VFileOpenStream(h, kVFileRead, nullptr), h);
    char line[32];
    ASSERT_NE(VFileGetLine(line, sizeof line, h), nullptr);
    EXPECT_STREQ(line, "Caf\xe9\n") << c.charset;
    VFileClose(h);
  }
}

TEST_F(VFileTest, PrintfAndStreamOperations) {
  std::string path = dir_ + "/printf.txt";
  int h = NewVFileHandle(path.c_str(), 4);
  ASSERT_EQ(VFileOpenStream(h, kVFileCreate, nullptr), h);
  EXPECT_EQ(VFilePrintf(h, "%d-%s\n", 42, "x"), 5);
  EXPECT_EQ(VFileStreamLength(h), 6);
  EXPECT_EQ(VFileStreamTell(h), 6);
  EXPECT_EQ(VFileStreamSeek(h, 0, SEEK_SET), 0);
  char buf[8] = {};
  EXPECT_EQ(VFileReadItems(buf, 1, 8, h), 6u);
  EXPECT_TRUE(VFileEof(h));
  EXPECT_FALSE(VFileError(h));
  // A long text is written whole, never cut to the work buffer.
  std::string big(700, 'q');
  EXPECT_EQ(VFilePrintf(h, "%s", big.c_str()), 700);
  VFileClose(h);
  EXPECT_EQ(ReadFile(path), "42-x\r\n" + big);
}

TEST_F(VFileTest, NestedBinaryThenStreamUse) {
  std::string path = dir_ + "/nested.txt";
  WriteFile(path, "one\ntwo\n");
  int h = NewVFileHandle(path.c_str(), 4);
  ASSERT_EQ(VFileOpenStream(h, kVFileRead, nullptr), h);
  ASSERT_EQ(VFileOpenStream(h, kVFileRead, nullptr), h);
  char buf[16];
  EXPECT_STREQ(VFileGetLine(buf, sizeof buf, h), "one\n");
  VFileClose(h);
  EXPECT_STREQ(VFileGetLine(buf, sizeof buf, h), "two\n");
  VFileClose(h);
  // Idle as a stream; binary access closes it and opens a descriptor.
  ASSERT_EQ(VFileOpenBinary(h, kVFileRead, nullptr), h);
  EXPECT_EQ(VFileRead(h, buf, 3), 3);
  VFileClose(h);
}

TEST_F(VFileTest, CopyAndAppend) {
  std::string a = dir_ + "/a.dat", b = dir_ + "/b.dat";
  WriteFile(a, std::string(5000, 'a'));
  int ha = NewVFileHandle(a.c_str(), 17), hb = NewVFileHandle(b.c_str(), 17);
  // Unwritten blocks of the source go along.
  ASSERT_EQ(VFileOpenBinary(ha, kVFileReadWrite, nullptr), ha);
  VFileSeek(ha, 0, 2);
  VFileWrite(ha, "END", 3);
  EXPECT_EQ(VFileCopy(ha, hb, 0), 1);
  EXPECT_EQ(ReadFile(b), std::string(5000, 'a') + "END");
  EXPECT_EQ(VFileCopy(ha, hb, 1), 1);
  EXPECT_EQ(ReadFile(b).size(), 10006u);
  VFileClose(ha);
}

TEST_F(VFileTest, FixtureReadThroughTheCacheMatchesTheFile) {
  std::string path = cvtest::FixturePath("world/countries.map");
  std::string whole = ReadFile(path);
  ASSERT_GT(whole.size(), 10000u);
  int h = NewVFileHandle(path.c_str(), 5);
  ASSERT_EQ(VFileOpenBinary(h, kVFileRead, nullptr), h);
  EXPECT_EQ(VFileLength(h), static_cast<int>(whole.size()));
  std::mt19937 rng(7);
  for (int i = 0; i < 500; ++i) {
    int pos = std::uniform_int_distribution<int>(0, static_cast<int>(whole.size()) - 1)(rng);
    char buf[700];
    VFileSeek(h, pos, 0);
    int n = VFileRead(h, buf, sizeof buf);
    ASSERT_EQ(n, std::min<int>(700, static_cast<int>(whole.size()) - pos));
    ASSERT_EQ(std::string(buf, static_cast<std::size_t>(n)), whole.substr(static_cast<std::size_t>(pos), static_cast<std::size_t>(n)));
  }
  VFileClose(h);
  EXPECT_EQ(IsCompoundDocumentFile(path.c_str()), 0);
}

TEST_F(VFileTest, FixtureTextLinesMatch) {
  std::string path = cvtest::FixturePath("text/places.csv");
  std::ifstream in(path, std::ios::binary);
  std::vector<std::string> expect;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    expect.push_back(line);
  }
  int h = NewVFileHandle(path.c_str(), 85);
  ASSERT_EQ(VFileOpenStream(h, kVFileRead, nullptr), h);
  char buf[1024];
  std::size_t i = 0;
  while (VFileGetLine(buf, sizeof buf, h)) {
    std::string got = buf;
    if (!got.empty() && got.back() == '\n') got.pop_back();
    ASSERT_LT(i, expect.size());
    // The file is UTF-8 and the entry WindowsLatin1: compare the ASCII lines only.
    bool ascii = true;
    for (unsigned char c : expect[i]) ascii = ascii && c < 0x80;
    if (ascii) {
      EXPECT_EQ(got, expect[i]);
    }
    ++i;
  }
  EXPECT_EQ(i, expect.size());
  VFileClose(h);
}

TEST_F(VFileTest, CompoundDocumentProbe) {
  std::string path = dir_ + "/book.xls";
  WriteFile(path, std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + std::string(504, 0));
  EXPECT_EQ(IsCompoundDocumentFile(path.c_str()), 1);
  WriteFile(path, "plain text");
  EXPECT_EQ(IsCompoundDocumentFile(path.c_str()), 0);
  EXPECT_EQ(IsCompoundDocumentFile((dir_ + "/none.xls").c_str()), 0);
}

TEST_F(VFileTest, ModeFromOpenFlags) {
  EXPECT_EQ(VFileModeFromOpenFlags(0x100 | 2), kVFileCreate);
  EXPECT_EQ(VFileModeFromOpenFlags(1), kVFileReadWrite);
  EXPECT_EQ(VFileModeFromOpenFlags(2), kVFileReadWrite);
  EXPECT_EQ(VFileModeFromOpenFlags(0), kVFileRead);
}

TEST_F(VFileTest, ReadTextConvertsFromTheFileSet) {
  std::string path = dir_ + "/mac.txt";
  WriteFile(path, "Caf\x8e");
  int h = NewVFileHandle(path.c_str(), 4);
  VFileSetCharset(h, kCharsetMacRoman);
  ASSERT_EQ(VFileOpenBinary(h, kVFileRead, nullptr), h);
  char buf[8];
  EXPECT_EQ(VFileReadText(h, buf, 4), 4);
  EXPECT_STREQ(buf, "Caf\xe9");
  VFileClose(h);
}

}  // namespace vfile_test
}  // namespace
