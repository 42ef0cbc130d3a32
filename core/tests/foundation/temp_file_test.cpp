// Temporary names: the "~MAP" form, created at once and only by us, counters that skip
// taken names and wrap from 9999 to 0.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <string>

#include "foundation/error_stack.h"
#include "foundation/paths.h"
#include "test_support.h"
#include "foundation/vfile.h"

namespace {

using namespace cv;

TEST(TempFile, PrivateFolderAndNameForm) {
  const char *folder = GetTempFolder();
  ASSERT_TRUE(folder && *folder);
  EXPECT_EQ(folder[std::strlen(folder) - 1], '/');
  struct stat st;
  ASSERT_EQ(lstat(folder, &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  EXPECT_EQ(st.st_mode & 077, 0u);
  EXPECT_EQ(st.st_uid, getuid());
  SetTempNameCounters(17, 1);
  char name[kMaxPath];
  ASSERT_EQ(MakeTempFileName(name, nullptr), 1);
  EXPECT_EQ(std::string(name), std::string(folder) + "~MAP0017.TMP");
  // Created at once, readable only by us, empty.
  ASSERT_EQ(stat(name, &st), 0);
  EXPECT_EQ(st.st_size, 0);
  EXPECT_EQ(st.st_mode & 077, 0u);
  unlink(name);
}

// The known folder of temporary files is the private one, whenever it is first asked for
// after the user's folders are set up; one set in its place stays.
TEST(TempFile, TheKnownTemporaryFolderIsThePrivateOne) {
  ASSERT_EQ(InitUserFolders(), 1);
  char dir[kMaxPath];
  ASSERT_EQ(GetFolderPath(kFolderTemp, dir, sizeof dir), 1);
  EXPECT_EQ(std::string(dir), std::string(GetTempFolder()));
  struct stat st;
  ASSERT_EQ(lstat(dir, &st), 0) << dir;
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  EXPECT_EQ(st.st_mode & 077, 0u);
  EXPECT_EQ(st.st_uid, getuid());
  const std::string other = cvtest::FreshFolder("known-temp") + "/";
  ASSERT_EQ(InitUserFolders(), 1);
  SetFolder(kFolderTemp, other.c_str());
  ASSERT_EQ(GetFolderPath(kFolderTemp, dir, sizeof dir), 1);
  EXPECT_EQ(std::string(dir), other);
  ASSERT_EQ(InitUserFolders(), 1);
  ASSERT_EQ(GetFolderPath(kFolderTemp, dir, sizeof dir), 1);
  EXPECT_EQ(std::string(dir), std::string(GetTempFolder()));
}

TEST(TempFile, SkipsTakenNamesAndWraps) {
  std::string dir = cvtest::TempDir() + "/tmpnames";
  mkdir(dir.c_str(), 0755);
  std::ofstream(dir + "/~MAP9999.TMP") << "taken";
  SetTempNameCounters(9998, 1);
  char name[kMaxPath];
  ASSERT_EQ(MakeTempFileName(name, dir.c_str()), 1);
  EXPECT_EQ(std::string(name), dir + "/~MAP9998.TMP");
  ASSERT_EQ(MakeTempFileName(name, dir.c_str()), 1);
  EXPECT_EQ(std::string(name), dir + "/~MAP0000.TMP");  // 9999 was taken
  ASSERT_EQ(MakeTempFileName(name, (dir + "/").c_str()), 1);
  EXPECT_EQ(std::string(name), dir + "/~MAP0001.TMP");
  // The taken file is untouched.
  std::ifstream in(dir + "/~MAP9999.TMP");
  std::string text;
  in >> text;
  EXPECT_EQ(text, "taken");
}

TEST(TempFile, ExtensionForm) {
  std::string dir = cvtest::TempDir() + "/tmpext";
  mkdir(dir.c_str(), 0755);
  SetTempNameCounters(1, 5);
  char name[kMaxPath];
  ASSERT_EQ(MakeTempFileNameExt(name, dir.c_str(), ".tab"), 1);
  EXPECT_EQ(std::string(name), dir + "/~MAP0005.tab");
  ASSERT_EQ(MakeTempFileNameExt(name, dir.c_str(), nullptr), 1);
  EXPECT_EQ(std::string(name), dir + "/~MAP0006.TMP");
}

TEST(TempFile, UnwritableFolderFailsCleanly) {
  char name[kMaxPath];
  EXPECT_EQ(MakeTempFileName(name, "/no/such/folder"), 0);
  EXPECT_STREQ(name, "");
}

TEST(TempFile, TempHandleIsChecked) {
  VFileCacheInit();
  int h = NewTempVFile(nullptr);
  ASSERT_GT(h, 0);
  char path[kMaxPath];
  VFileGetPath(h, path);
  EXPECT_NE(std::strstr(path, "~MAP"), nullptr);
  int again = NewVFileFor(0, nullptr, 0);
  EXPECT_GT(again, 0);
  EXPECT_NE(again, h);
  VFileDeleteFile(h);
  VFileDeleteFile(again);
  FreeVFileTable();
}

}  // namespace
