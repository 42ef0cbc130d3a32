// Files written whole or not at all, and the virtual files' write errors: a replacement
// keeps the target's permissions and links, writes into a device without replacing it,
// and on a full disk leaves the target and the folder as they were; a virtual file whose
// blocks cannot reach the disk fails its close saying the disk is full instead of leaving zeros.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "foundation/error_stack.h"
#include "foundation/file_kinds.h"
#include "foundation/file_replacement.h"
#include "foundation/paths.h"
#include "foundation/message_ids.h"
#include "full_disk.h"
#include "test_support.h"
#include "foundation/vfile.h"

namespace {

namespace fs = std::filesystem;

int FilesIn(const std::string &folder) {
  int n = 0;
  for (const auto &e : fs::directory_iterator(folder)) n += e.path().filename() != ".filler";
  return n;
}

TEST(FileReplacement, TheTargetKeepsItsPermissionsAndItsLinks) {
  const std::string folder = cvtest::FreshFolder("replace");
  const std::string target = folder + "/data.txt";
  cvtest::WriteWhole(target, "old");
  ASSERT_EQ(::chmod(target.c_str(), 0640), 0);
  const std::string link = folder + "/link.txt";
  ASSERT_EQ(::symlink(target.c_str(), link.c_str()), 0);
  ASSERT_EQ(cv::ReplaceFile(link.c_str(), "new", 3), 1);
  EXPECT_EQ(cvtest::ReadWhole(target), "new");
  struct stat st;
  ASSERT_EQ(::lstat(link.c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode)) << "the link stays a link";
  ASSERT_EQ(::stat(target.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(FilesIn(folder), 2);
  // A new file gets the permissions any new file gets.
  const std::string fresh = folder + "/fresh.txt";
  ASSERT_EQ(cv::ReplaceFile(fresh.c_str(), "x", 1), 1);
  const mode_t mask = ::umask(0);
  ::umask(mask);
  ASSERT_EQ(::stat(fresh.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0666u & ~mask);
}

// A file holds exactly the bytes only when it has each of them and nothing after: a byte
// more or less, or one other, anywhere (the last of a file longer than one read too).
TEST(FileReplacement, AFileHoldsExactlyItsBytesAndNoMore) {
  const std::string folder = cvtest::FreshFolder("holds_exactly");
  const std::string big(40000, 'w');
  const struct {
    const char *name;
    std::string onDisk;
    std::string compared;
    bool same;
  } cases[] = {
      {"equal", "!Workspace\n", "!Workspace\n", true},
      {"both empty", "", "", true},
      {"a byte more on disk", "abcd", "abc", false},
      {"a byte less on disk", "abc", "abcd", false},
      {"one byte other", "abcd", "abce", false},
      {"empty against bytes", "", "a", false},
      {"long, equal", big, big, true},
      {"long, a byte more on disk", big + "x", big, false},
      {"long, the last byte other", big.substr(0, big.size() - 1) + "x", big, false},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = folder + "/file.txt";
    cvtest::WriteWhole(path, c.onDisk);
    EXPECT_EQ(cv::FileHoldsExactly(path.c_str(), c.compared.data(), c.compared.size()), c.same);
  }
  EXPECT_FALSE(cv::FileHoldsExactly((folder + "/none.txt").c_str(), "", 0));
  // A folder holds no bytes, not even none.
  EXPECT_FALSE(cv::FileHoldsExactly(folder.c_str(), "", 0));
  EXPECT_FALSE(cv::FileHoldsExactly(folder.c_str(), "x", 1));
}

TEST(FileReplacement, ADeviceIsWrittenIntoAndStays) {
  struct stat device;
  if (::stat("/dev/full", &device) != 0 || !S_ISCHR(device.st_mode)) GTEST_SKIP() << "no /dev/full";
  cv::ClearErrors();
  EXPECT_EQ(cv::ReplaceFile("/dev/full", "bytes", 5), 0);
  EXPECT_TRUE(cv::HasError(cv::kMsgDiskFullWrite)) << "the disk is full";
  struct stat after;
  ASSERT_EQ(::stat("/dev/full", &after), 0);
  EXPECT_TRUE(S_ISCHR(after.st_mode) && after.st_rdev == device.st_rdev);
  cv::ClearErrors();
  EXPECT_EQ(cv::ReplaceFile("/dev/null", "bytes", 5), 1);
  ASSERT_EQ(::stat("/dev/null", &after), 0);
  EXPECT_TRUE(S_ISCHR(after.st_mode));
  // A pair whose one target is a device or a folder: a file of the pair takes its place
  // only when every one can. The device that refuses, or the folder, leaves the plain
  // file as it was and no new file beside it; a device that takes its bytes lets the
  // plain files in.
  const std::string folder = cvtest::FreshFolder("replace_pair_device");
  const std::string plain = folder + "/pair.cvf", other = folder + "/other.cvf", dir = folder + "/pair.cvd";
  fs::create_directory(dir);
  const struct {
    const char *second;
    int ok;
  } cases[] = {{"/dev/full", 0}, {"/dev/null", 1}, {dir.c_str(), 0}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.second);
    cvtest::WriteWhole(plain, "old");
    cvtest::WriteWhole(other, "old too");
    cv::ClearErrors();
    const cv::FileContent files[3] = {{plain, "new", 3}, {c.second, "bytes", 5}, {other, "new too", 7}};
    EXPECT_EQ(cv::ReplaceFiles(files, 3), c.ok);
    EXPECT_EQ(cv::GetLastErrorCode() != 0, c.ok == 0);
    EXPECT_EQ(cvtest::ReadWhole(plain), c.ok ? "new" : "old");
    EXPECT_EQ(cvtest::ReadWhole(other), c.ok ? "new too" : "old too");
    EXPECT_EQ(FilesIn(folder), 3) << "no new file left beside them";
    EXPECT_TRUE(fs::is_directory(dir));
  }
  cv::ClearErrors();
}

TEST(FileReplacement, AFullDiskLeavesThePairAsItWas) {
  const std::string big(64 * 1024, 'b');
  for (std::size_t pages : {0, 1, 8, 15, 16, 17, 40}) {
    SCOPED_TRACE("room of " + std::to_string(pages) + " pages");
    cvtest::FullDisk disk("full-replace", 512 * 1024);
    if (!disk.ok()) GTEST_SKIP() << "no file system of its own can be mounted here";
    const std::string a = disk.path() + "/pair.cvf", b = disk.path() + "/pair.cvd";
    cvtest::WriteWhole(a, "old header");
    disk.Fill(pages * 4096);
    cv::ClearErrors();
    const cv::FileContent files[2] = {{a, big.data(), big.size()}, {b, big.data(), big.size()}};
    const int ok = cv::ReplaceFiles(files, 2);
    disk.Empty();
    if (ok) {
      EXPECT_EQ(cvtest::ReadWhole(a), big);
      EXPECT_EQ(cvtest::ReadWhole(b), big);
    } else {
      EXPECT_TRUE(cv::HasError(cv::kMsgDiskFullWrite));
      EXPECT_EQ(cvtest::ReadWhole(a), "old header");
      EXPECT_FALSE(fs::exists(b));
    }
    EXPECT_EQ(FilesIn(disk.path()), ok ? 2 : 1);
    EXPECT_EQ(ok, pages >= 32 ? 1 : 0);
  }
}

// Blocks the cache held back until the close: the close is where the disk refuses them.
TEST(VFileWriteErrors, ACloseThatCannotWriteFails) {
  cvtest::FullDisk disk("full-vfile", 256 * 1024);
  if (!disk.ok()) GTEST_SKIP() << "no file system of its own can be mounted here";
  disk.Fill(4096);
  const std::string path = disk.path() + "/blocks.bin";
  const int h = cv::NewVFileHandle(path.c_str(), cv::kKindTmp);
  ASSERT_NE(h, 0);
  ASSERT_GE(cv::VFileOpenBinary(h, cv::kVFileCreate, nullptr), 0);
  const std::string bytes(32 * 1024, 'z');
  for (int at = 0; at < static_cast<int>(bytes.size()); at += 1024)
    cv::VFileWrite(h, bytes.data() + at, 1024);  // may fail now or only at the close
  cv::ClearErrors();
  EXPECT_EQ(cv::VFileClose(h), -1);
  EXPECT_TRUE(cv::HasError(cv::kMsgDiskFullWrite));
  // The handle is whole again: written with room, it closes as any file does.
  disk.Empty();
  cv::ClearErrors();
  ASSERT_GE(cv::VFileOpenBinary(h, cv::kVFileCreate, nullptr), 0);
  EXPECT_EQ(cv::VFileWrite(h, bytes.data(), static_cast<int>(bytes.size())), static_cast<int>(bytes.size()));
  EXPECT_EQ(cv::VFileClose(h), 0);
  EXPECT_EQ(cv::GetLastErrorCode(), 0);
  EXPECT_EQ(cvtest::ReadWhole(path), bytes);
  cv::VFileDeleteFile(h);
  cv::VFileFree(h);
}

}  // namespace
