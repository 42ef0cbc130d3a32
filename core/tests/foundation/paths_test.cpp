// Paths: normalisation, file name parts and extensions, records and handles for paths,
// the retry ignoring case, rename and delete-together, folders and support files.
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "foundation/charset.h"
#include "foundation/error_stack.h"
#include "foundation/file_kinds.h"
#include "foundation/folder_name_memo.h"
#include "foundation/paths.h"
#include "foundation/system_services.h"
#include "foundation/message_ids.h"
#include "racing_processes.h"
#include "test_support.h"
#include "foundation/vfile.h"

namespace {
namespace paths_test {

using namespace cv;

std::string Dir() {
  static int n = 0;
  std::string d = cvtest::TempDir() + "/paths" + std::to_string(++n);
  mkdir(d.c_str(), 0755);
  return d;
}

void WriteFile(const std::string &path, const std::string &bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

std::string ReadFile(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

bool Exists(const std::string &path) { return access(path.c_str(), F_OK) == 0; }

std::string Cwd() {
  char buf[4096];
  return getcwd(buf, sizeof buf) ? buf : "";
}

class PathsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    VFileCacheInit();
    dir_ = Dir();
  }
  void TearDown() override {
    FreeVFileTable();
    ClearErrors();
  }
  std::string dir_;
};

TEST_F(PathsTest, NormalizePath) {
  std::string cwd = Cwd();
  struct Case {
    const char *in;
    std::string out;
  } cases[] = {
      {"/data/./maps/../x.tab", "/data/x.tab"},
      {"c:/data/./maps/../x.tab", "/data/x.tab"},  // a drive of another system
      {"C:\\data\\maps\\x.tab", "/data/maps/x.tab"},
      {"\\\\server\\share\\x.tab", "/server/share/x.tab"},
      {"/", "/"},
      {"/a/b/", "/a/b"},
      {"/../..", "/"},
      {"/a//b///c", "/a/b/c"},
      {"x.tab", cwd + "/x.tab"},
      {"./sub/../y.tab", cwd + "/y.tab"},
      // Already whole: kept as written, names that only begin with dots among them.
      {"/data/maps/x.tab", "/data/maps/x.tab"},
      {"/a/.b/..c/...", "/a/.b/..c/..."},
      {"/a/.", "/a"},
      {"/a/b/..", "/a"},
      {"/a/b\\c.tab", "/a/b/c.tab"},
      {"//", "/"},
  };
  for (const Case &c : cases) {
    char buf[kMaxPath];
    std::strcpy(buf, c.in);
    NormalizePath(buf);
    EXPECT_EQ(std::string(buf), c.out) << c.in;
  }
  // Kept whole as long as the system takes it; longer, refused (empty), never cut into
  // the name of another file.
  std::string deep = "/" + std::string(200, 'd') + "/" + std::string(200, 'e') + "/x.tab";
  char buf[kMaxPath * 2];
  std::strcpy(buf, deep.c_str());
  EXPECT_EQ(NormalizePath(buf), 1);
  EXPECT_EQ(std::string(buf), deep);
  std::string tooDeep;
  while (tooDeep.size() <= static_cast<std::size_t>(kMaxPathLength)) tooDeep += "/" + std::string(200, 'f');
  std::strcpy(buf, tooDeep.c_str());
  EXPECT_EQ(NormalizePath(buf), 0);
  EXPECT_STREQ(buf, "");
}

// A working folder longer than a path may be fails a relative name with 1299 rather than
// taking it from the root; one of any length that fits names its files whole.
TEST_F(PathsTest, RelativeNamesNeedTheirWorkingFolder) {
  const std::string home = Cwd();
  struct GoHome {
    const std::string &home;
    ~GoHome() {
      if (::chdir(home.c_str()) != 0) ADD_FAILURE() << "the working folder was not given back";
    }
  } goHome{home};
  const std::string root = cvtest::FreshFolder("deep");
  std::string deep = root;
  while (deep.size() < 600) {
    deep += "/" + std::string(100, 'w');
    ASSERT_EQ(::mkdir(deep.c_str(), 0700), 0);
  }
  ASSERT_EQ(::chdir(deep.c_str()), 0);
  FileRecord record;
  EXPECT_EQ(MakeFileRecord("rel.tab", &record, 0), 1);
  char full[kMaxPath];
  FileRecordPath(&record, full);
  EXPECT_EQ(std::string(full), deep + "/rel.tab");
  // Deeper than any path: reached one step at a time, as the system lets a process do.
  const std::string step(200, 'v');
  std::size_t length = deep.size();
  int steps = 0;
  while (length <= static_cast<std::size_t>(kMaxPath)) {
    ASSERT_EQ(::mkdir(step.c_str(), 0700), 0);
    ASSERT_EQ(::chdir(step.c_str()), 0);
    length += 1 + step.size();
    ++steps;
  }
  ClearErrors();
  EXPECT_EQ(MakeFileRecord("rel.tab", &record, 0), 0);
  EXPECT_TRUE(HasError(kMsgFileNameTooLong));
  char cwd[kMaxPath];
  EXPECT_EQ(GetCurrentDirectorySlash(cwd), 0);
  EXPECT_STREQ(cwd, "");
  for (; steps > 0; --steps) {
    ASSERT_EQ(::chdir(".."), 0);
    ASSERT_EQ(::rmdir(step.c_str()), 0);
  }
  ASSERT_EQ(::chdir(home.c_str()), 0);
  ClearErrors();
  std::filesystem::remove_all(root);
}

TEST_F(PathsTest, DoubleByteNamesKeepTheirTrailBytes) {
  // In code page 932 the second byte of this character is the byte of "\\".
  ASSERT_EQ(SelectSystemCharset(kCharsetWindowsJapanese), 1);
  char buf[kMaxPath] = "/maps/\x95\x5c/x\x95\x5c.tab";
  NormalizePath(buf);
  EXPECT_STREQ(buf, "/maps/\x95\x5c/x\x95\x5c.tab");
  char name[kMaxFileName];
  SplitFileName(buf, name);
  EXPECT_STREQ(buf, "/maps/\x95\x5c/");
  EXPECT_STREQ(name, "x\x95\x5c.tab");
  int dir = InternDirectory("/maps/\x95\x5c");
  char back[kMaxPath];
  GetInternedDirectory(dir, back);
  EXPECT_STREQ(back, "/maps/\x95\x5c/");
  SelectSystemCharset(kCharsetWindowsLatin1);
}

TEST_F(PathsTest, SplitAndTrimFileNames) {
  char path[kMaxPath] = "/maps/world/roads.tab  ";
  char name[kMaxFileName];
  SplitFileName(path, name);
  EXPECT_STREQ(path, "/maps/world/");
  EXPECT_STREQ(name, "roads.tab");
  std::strcpy(path, "C:\\old\\Roads.TAB");
  SplitFileName(path, name);
  EXPECT_STREQ(name, "Roads.TAB");
  std::strcpy(path, "/x/   spaced.txt");
  TrimFileName(path);
  EXPECT_STREQ(path, "/x/spaced.txt");
  char out[kMaxPath];
  MakePathWithoutExtension("/a.b/c.d.tab", out);
  EXPECT_STREQ(out, "/a.b/c.d");
  MakePathWithoutExtension("/a.b/c", out);
  EXPECT_STREQ(out, "/a.b/c");
}

TEST_F(PathsTest, KindExtensions) {
  struct Case {
    const char *src;
    int kind;
    const char *out;
  } cases[] = {
      {"roads.txt", kKindTable, "roads.TAB"},
      {"roads.2008", kKindTable, "roads.2008.TAB"},
      {"roads", kKindTable, "roads.TAB"},
      {"roads.", kKindTable, "roads.TAB"},
      {"roads .txt", kKindWorkspace, "roads.WOR"},
      {"/d.x/roads", kKindDbf, "/d.x/roads.DBF"},
      {"roads.tab", kKindNone, "roads.tab"},
      {"roads.TAB", kKindPoint, "roads."},
  };
  for (const Case &c : cases) {
    char out[kMaxPath];
    SetKindExtension(out, c.src, c.kind);
    EXPECT_STREQ(out, c.out) << c.src << " kind " << c.kind;
  }
  char out[kMaxPath];
  ToggleTableExtension(out, "roads.txt");
  EXPECT_STREQ(out, "roads.TAB");
  ToggleTableExtension(out, "roads.TAB");
  EXPECT_STREQ(out, "roads.");
  // A name at the bound keeps inside 255 bytes of name.
  std::string longName = "/" + std::string(254, 'n');
  char buf[kMaxPath];
  std::strcpy(buf, longName.c_str());
  AddDefaultExtension(buf, kKindTable);
  EXPECT_LE(std::strlen(std::strrchr(buf, '/') + 1), 255u);
}

TEST_F(PathsTest, TableNames) {
  char name[64];
  TableNameFromPath("/maps/World Countries.tab", name);
  EXPECT_STREQ(name, "World_Countries");
  TableNameFromPath("/maps/2008roads.TAB", name);
  EXPECT_EQ(name[0], '_');
  TableNameFromPath(("/" + std::string(50, 'a') + ".tab").c_str(), name);
  EXPECT_EQ(std::strlen(name), 30u);
  TableNameFromPath("/maps/roads.tab.bak", name);
  EXPECT_STREQ(name, "roads");
}

TEST_F(PathsTest, DirectoryListKeepsEachFolderOnce) {
  int a = InternDirectory("/one/two");
  int b = InternDirectory("/one/two/");
  int c = InternDirectory("/one/Two/");
  EXPECT_GT(a, 0);
  EXPECT_EQ(a, b);
  EXPECT_NE(a, c);  // different folders on this system
  char dir[kMaxPath];
  GetInternedDirectory(a, dir);
  EXPECT_STREQ(dir, "/one/two/");
  GetInternedDirectory(0, dir);
  EXPECT_STREQ(dir, "");
}

TEST_F(PathsTest, SamePathSameKindIsRefused) {
  std::string p = dir_ + "/t.TAB";
  int h = NewVFileHandle(p.c_str(), kKindTable);
  ASSERT_GT(h, 0);
  EXPECT_EQ(NewVFileHandle((dir_ + "/./t.TAB").c_str(), kKindTable), 0);
  EXPECT_TRUE(HasError(kMsgFileAlreadyOpen));
  ClearErrors();
  int other = NewVFileHandle(p.c_str(), 18);
  EXPECT_GT(other, 0);
  EXPECT_EQ(FindVFileByPath(p.c_str(), 0), h);
  EXPECT_EQ(FindVFileByPath((dir_ + "/nothing.tab").c_str(), 0), 0);
  char buf[kMaxPath];
  EXPECT_EQ(VFileGetPath(h, buf), 6);
  EXPECT_EQ(std::string(buf), p);
  VFileGetName(h, buf);
  EXPECT_STREQ(buf, "t.TAB");
  VFileGetDirectory(h, buf);
  EXPECT_EQ(std::string(buf), dir_ + "/");
  EXPECT_EQ(VFileGetPath(42, buf), -1);
  EXPECT_STREQ(buf, "");
}

TEST_F(PathsTest, ForcedExtensionAppliesToRecords) {
  int h = NewVFileHandle((dir_ + "/roads.txt").c_str(), 5);  // .MAP forced
  char buf[kMaxPath];
  VFileGetName(h, buf);
  EXPECT_STREQ(buf, "roads.MAP");
}

TEST_F(PathsTest, MissingNameIsFoundIgnoringCase) {
  std::string sub = dir_ + "/World";
  mkdir(sub.c_str(), 0755);
  WriteFile(sub + "/countries.tab", "x");
  // Written on a system that ignores case: the forced extension is upper case too.
  int h = NewVFileHandle((dir_ + "/WORLD/Countries.TAB").c_str(), kKindTable);
  char buf[kMaxPath];
  VFileGetPath(h, buf);
  EXPECT_EQ(std::string(buf), sub + "/countries.tab");
  EXPECT_EQ(FileExistsAsKind((dir_ + "/world/COUNTRIES.tab").c_str(), kKindTable), 1);
  // A forced extension is put on before the file is looked for.
  std::ofstream(sub + "/roads.map") << "m";
  EXPECT_EQ(FileExistsAsKind((dir_ + "/world/ROADS").c_str(), 5), 1);
  EXPECT_EQ(FileExistsAsKind((dir_ + "/world/none").c_str(), kKindTable), 0);
  // The fixtures as a table file would name them.
  std::string fixture = cvtest::FixturePath("WORLD/COUNTRIES.TAB");
  int f = NewVFileHandle(fixture.c_str(), kKindTable);
  ASSERT_GT(f, 0);
  ASSERT_EQ(VFileOpenBinary(f, kVFileRead, nullptr), f);
  char head[16] = {};
  EXPECT_GT(VFileRead(f, head, 15), 0);
  VFileClose(f);
}

// A relative name is looked for ignoring case too, from the current folder (it never
// was: a relative "UP.PRJ" missed "up.prj" that the same name made absolute found).
TEST_F(PathsTest, ARelativeNameIsFoundIgnoringCase) {
  std::string sub = dir_ + "/Data";
  mkdir(sub.c_str(), 0755);
  WriteFile(sub + "/up.prj", "p");
  char previous[4096];
  ASSERT_NE(::getcwd(previous, sizeof previous), nullptr);
  ASSERT_EQ(::chdir(dir_.c_str()), 0);
  struct Case {
    const char *name;
    int found;
  } cases[] = {{"DATA/UP.PRJ", 1}, {"./data/Up.Prj", 1}, {"data/up.shx", 0}};
  std::vector<std::string> got;
  for (const Case &c : cases) {
    char out[kMaxPath] = "";
    got.push_back(std::to_string(FindPathIgnoringCase(c.name, out, sizeof out)) + " " + out);
  }
  ASSERT_EQ(::chdir(previous), 0);
  for (std::size_t i = 0; i < got.size(); ++i)
    EXPECT_EQ(got[i], cases[i].found ? "1 " + sub + "/up.prj" : std::string("0 ")) << cases[i].name;
}

// While the start-up memo is open a folder read for one name answers the next names from
// what was read (a name the run then makes is found by its exact spelling); closing the
// outermost scope forgets it, so a name made later is found ignoring case again.
TEST_F(PathsTest, TheFolderNameMemoAnswersUntilItCloses) {
  std::string sub = dir_ + "/Support";
  mkdir(sub.c_str(), 0755);
  WriteFile(sub + "/Grid.BIN", "g");
  auto find = [](const std::string &name) {
    char out[kMaxPath] = "";
    return std::to_string(FindPathIgnoringCase(name.c_str(), out, sizeof out)) + " " + out;
  };
  BeginFolderNameMemo();
  BeginFolderNameMemo();
  EXPECT_EQ(find(dir_ + "/support/grid.bin"), "1 " + sub + "/Grid.BIN");
  EXPECT_EQ(find(dir_ + "/SUPPORT/none.bin"), "0 ");
  WriteFile(sub + "/Made.TXT", "m");
  EXPECT_EQ(find(sub + "/Made.TXT"), "1 " + sub + "/Made.TXT");
  EndFolderNameMemo();
  EXPECT_EQ(find(dir_ + "/support/GRID.bin"), "1 " + sub + "/Grid.BIN");
  EndFolderNameMemo();
  EndFolderNameMemo();  // one close too many changes nothing
  EXPECT_EQ(find(dir_ + "/support/made.txt"), "1 " + sub + "/Made.TXT");
  EXPECT_EQ(find(dir_ + "/support/grid.bin"), "1 " + sub + "/Grid.BIN");
}

// The start looks at its support folders before it reads them: the first read while the
// memo is open takes the folder as it is then (a file another program made after the look
// is among its names), and once the memo closes, a name made later is found again.
TEST_F(PathsTest, AFolderLookedAtBeforeItsFirstReadIsReadAsItIsThen) {
  const std::string sub = dir_ + "/Looked";
  mkdir(sub.c_str(), 0755);
  WriteFile(sub + "/Before.TXT", "b");
  const std::string folder = sub + "/";
  BeginFolderNameMemo();
  ASSERT_EQ(IsDirectory(sub.c_str()), 1);
  ASSERT_EQ(IsDirectory(folder.c_str()), 1);
  WriteFile(sub + "/After.TXT", "a");
  const struct {
    const char *name;
    int absent;
  } cases[] = {{"before.txt", 0}, {"After.TXT", 0}, {"after.txt", 0}, {"none.txt", 1}};
  for (const auto &c : cases) EXPECT_EQ(IsNameAbsentFromFolder(folder.c_str(), c.name), c.absent) << c.name;
  EndFolderNameMemo();
  WriteFile(sub + "/Later.TXT", "l");
  char out[kMaxPath] = "";
  EXPECT_EQ(FindPathIgnoringCase((sub + "/later.txt").c_str(), out, sizeof out), 1);
  EXPECT_EQ(std::string(out), sub + "/Later.TXT");
}

// A folder read to find a name ignoring case is kept while it stays as it was read, and
// only once it has been still for a while: every entry made, removed or renamed
// afterwards (by this run or another) is seen, even one made in the same tick as the read.
TEST_F(PathsTest, AKeptFolderListingFollowsEveryChange) {
  const std::string sub = dir_ + "/Kept";
  mkdir(sub.c_str(), 0755);
  WriteFile(sub + "/A.TXT", "a");
  auto find = [](const std::string &name) {
    char out[kMaxPath] = "";
    return std::to_string(FindPathIgnoringCase(name.c_str(), out, sizeof out)) + " " + out;
  };
  // The folder as if last changed a minute ago: its listing may be kept.
  auto settle = [&] {
    const auto past = std::chrono::system_clock::now() - std::chrono::minutes(1);
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(past.time_since_epoch()).count();
    const struct timespec times[2] = {{static_cast<time_t>(seconds), 0}, {static_cast<time_t>(seconds), 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, sub.c_str(), times, 0), 0);
  };
  settle();
  EXPECT_EQ(find(sub + "/a.txt"), "1 " + sub + "/A.TXT");
  EXPECT_EQ(find(sub + "/new.dat"), "0 ");
  const struct {
    const char *change;
    const char *sought;
    const char *expected;  // the name found, or "" for none
  } cases[] = {
      {"make New.DAT", "new.dat", "New.DAT"},
      {"rename A.TXT Moved.TXT", "a.txt", ""},
      {"rename A.TXT Moved.TXT", "MOVED.txt", "Moved.TXT"},
      {"remove New.DAT", "NEW.DAT", ""},
  };
  std::string last;
  for (const auto &c : cases) {
    SCOPED_TRACE(c.change);
    if (last != c.change) {
      // The listing read and kept before the change.
      settle();
      EXPECT_EQ(find(sub + "/none.at.all"), "0 ");
      const std::string change = c.change;
      if (change == "make New.DAT") WriteFile(sub + "/New.DAT", "n");
      if (change == "rename A.TXT Moved.TXT") {
        ASSERT_EQ(rename((sub + "/A.TXT").c_str(), (sub + "/Moved.TXT").c_str()), 0);
      }
      if (change == "remove New.DAT") {
        ASSERT_EQ(unlink((sub + "/New.DAT").c_str()), 0);
      }
      last = c.change;
    }
    EXPECT_EQ(find(sub + "/" + c.sought), *c.expected ? "1 " + sub + "/" + c.expected : "0 ");
  }
  // Read while it was just changed, the folder is read again for the next name: one made
  // within the same tick is found.
  WriteFile(sub + "/First.ONE", "1");
  EXPECT_EQ(find(sub + "/first.one"), "1 " + sub + "/First.ONE");
  WriteFile(sub + "/Second.TWO", "2");
  EXPECT_EQ(find(sub + "/second.two"), "1 " + sub + "/Second.TWO");
}

// A support file sought in a folder is passed over only when the folder, read once while
// the memo is open, has it in no letter case, and the run made nothing since: every other
// answer (no memo, a path rather than a name, an unreadable folder) leaves it to the
// full lookup.
TEST_F(PathsTest, ANameIsAbsentOnlyWhenTheReadFolderHasItInNoCase) {
  const std::string sub = dir_ + "/Absent";
  mkdir(sub.c_str(), 0755);
  WriteFile(sub + "/Zq81Support.ABB", "m");
  const std::string folder = sub + "/";
  EXPECT_EQ(IsNameAbsentFromFolder(folder.c_str(), "none.txt"), 0) << "no memo open";
  BeginFolderNameMemo();
  const struct {
    std::string folder;
    const char *name;
    int absent;
  } cases[] = {
      {folder, "Zq81Support.ABB", 0},
      {folder, "ZQ81SUPPORT.abb", 0},
      {sub, "zq81support.abb", 0},
      {folder, "zq81support.PRF", 1},
      {sub, "zq81support.PRF", 1},
      {folder, "zq81support.ab", 1},    // a name the folder's begins with
      {folder, "ZQ81SUPPORT.ABBB", 1},  // one that begins with the folder's
      {folder, "sub/zq81support.PRF", 0},
      {folder, "..", 0},
      {folder, "", 0},
      {dir_ + "/NoSuchFolder/", "x.txt", 0},
  };
  for (const auto &c : cases) EXPECT_EQ(IsNameAbsentFromFolder(c.folder.c_str(), c.name), c.absent) << c.folder << c.name;
  // Seen as written, from the names read: taken without looking again.
  bool present = false;
  EXPECT_EQ(IsNameAbsentFromFolder(folder.c_str(), "Zq81Support.ABB", &present), 0);
  EXPECT_TRUE(present);
  EXPECT_EQ(IsNameAbsentFromFolder(folder.c_str(), "zq81support.abb", &present), 0);
  EXPECT_FALSE(present) << "another case is left to the full lookup";
  // Another program's file made after the folder was read is not seen while the memo is
  // open; anything the run makes, renames or removes through the file layer (a folder
  // here) makes the folders be read again, and the file is there.
  WriteFile(sub + "/Late.txt", "l");
  EXPECT_EQ(IsNameAbsentFromFolder(folder.c_str(), "Late.txt"), 1);
  ASSERT_EQ(CreateDirectoryTree((sub + "/Made").c_str()), 1);
  EXPECT_EQ(IsNameAbsentFromFolder(folder.c_str(), "Late.txt", &present), 0);
  EXPECT_TRUE(present);
  EXPECT_EQ(IsNameAbsentFromFolder(folder.c_str(), "made", &present), 0);
  ASSERT_EQ(RemoveFile((sub + "/Late.txt").c_str()), 0);
  EXPECT_EQ(IsNameAbsentFromFolder(folder.c_str(), "Late.txt"), 1) << "removed by the run";
  // Whether a path is there as written, from the same names: the file, a spelling it does
  // not have, and a folder the memo has not read (left to a look at the path).
  EXPECT_EQ(FolderNameMemoPresence((sub + "/Zq81Support.ABB").c_str()), 1);
  EXPECT_EQ(FolderNameMemoPresence((sub + "/Made").c_str()), 1);
  EXPECT_EQ(FolderNameMemoPresence((sub + "/zq81support.abb").c_str()), 0);
  EXPECT_EQ(FolderNameMemoPresence((dir_ + "/Elsewhere/x.txt").c_str()), -1);
  EXPECT_EQ(FileExistsAsKind((sub + "/ZQ81SUPPORT.ABB").c_str(), kKindAbbreviations), 1)
      << "another spelling is still found ignoring case";
  // The support file lookup still finds a name written in another case.
  char saved[kMaxPath] = "";
  GetFolderPath(kFolderProgram, saved, sizeof saved);
  SetFolder(kFolderProgram, folder.c_str());
  char name[kMaxPath] = "zq81support.abb";
  EXPECT_EQ(LocateSupportFile(name, kKindAbbreviations, 0), 1);
  EXPECT_EQ(std::string(name), folder + "Zq81Support.ABB");
  SetFolder(kFolderProgram, saved[0] ? saved : nullptr);
  EndFolderNameMemo();
}

// A folder named in the system set is the folder its name means in the set selected now:
// the same bytes name another folder once another set is selected, and the names told
// absent are those of that folder.
TEST_F(PathsTest, ANonAsciiFolderIsTheOneItsNameMeansInTheSystemSet) {
  // 0xE9 is "\u00e9" in Windows Latin 1 and "\u03b9" in Windows Greek.
  const std::string latin = dir_ + "/Caf\xc3\xa9", greek = dir_ + "/Caf\xce\xb9";
  ASSERT_EQ(mkdir(latin.c_str(), 0755), 0);
  ASSERT_EQ(mkdir(greek.c_str(), 0755), 0);
  WriteFile(latin + "/Latin.abb", "l");
  WriteFile(greek + "/Greek.abb", "g");
  const std::string folder = dir_ + "/Caf\xe9/";
  BeginFolderNameMemo();
  const struct {
    int charset;
    const char *name;
    int absent;
  } cases[] = {
      {kCharsetWindowsLatin1, "latin.abb", 0}, {kCharsetWindowsLatin1, "greek.abb", 1},
      {kCharsetWindowsGreek, "latin.abb", 1},  {kCharsetWindowsGreek, "greek.abb", 0},
      {kCharsetWindowsLatin1, "greek.abb", 1}, {kCharsetWindowsLatin1, "latin.abb", 0},
  };
  for (const auto &c : cases) {
    ASSERT_EQ(SelectSystemCharset(c.charset), 1);
    EXPECT_EQ(IsNameAbsentFromFolder(folder.c_str(), c.name), c.absent) << c.charset << " " << c.name;
  }
  EndFolderNameMemo();
  SelectSystemCharset(kCharsetWindowsLatin1);
}

// Outside a memo only a folder listing the run keeps answers, and only while the folder is
// as it was read: a file another program makes meanwhile is never passed over.
TEST_F(PathsTest, OutsideAMemoOnlyAKeptUnchangedListingTellsANameIsAbsent) {
  const std::string sub = dir_ + "/Still";
  mkdir(sub.c_str(), 0755);
  WriteFile(sub + "/Here.ABB", "h");
  const std::string folder = sub + "/";
  EXPECT_EQ(IsNameAbsentFromFolder(folder.c_str(), "none.abb"), 0) << "never read";
  // Kept only once the folder has been still for a while.
  std::this_thread::sleep_for(std::chrono::milliseconds(3100));
  std::vector<std::string> names;
  ASSERT_EQ(ListFolderEntries(folder.c_str(), &names), 1);
  bool present = false;
  const struct {
    const char *name;
    int absent;
    bool present;
  } cases[] = {
      {"none.abb", 1, false},
      {"Here.ABB", 0, true},
      {"here.abb", 0, false},
  };
  for (const auto &c : cases) {
    EXPECT_EQ(IsNameAbsentFromFolder(folder.c_str(), c.name, &present), c.absent) << c.name;
    EXPECT_EQ(present, c.present) << c.name;
  }
  WriteFile(sub + "/None.abb", "n");
  EXPECT_EQ(IsNameAbsentFromFolder(folder.c_str(), "none.abb"), 0) << "the folder changed";
  EXPECT_EQ(FileExistsAsKind((sub + "/none.abb").c_str(), kKindAbbreviations), 1);
}

// A folder's entries are the same whichever way it is named: whole, relative to the
// current folder, or as the current folder itself.
TEST_F(PathsTest, AFolderListsTheSameEntriesByAnyName) {
  const std::string sub = dir_ + "/Listed";
  mkdir(sub.c_str(), 0755);
  mkdir((sub + "/Inner").c_str(), 0755);
  WriteFile(sub + "/One.TXT", "1");
  WriteFile(sub + "/Inner/two.dat", "2");
  auto list = [](const std::string &folder) {
    std::vector<std::string> names;
    if (!ListFolderEntries(folder.c_str(), &names)) return std::string("unreadable");
    std::sort(names.begin(), names.end());
    std::string joined;
    for (const std::string &n : names)
      if (n != "." && n != "..") joined += n + ";";
    return joined;
  };
  char previous[4096];
  ASSERT_NE(::getcwd(previous, sizeof previous), nullptr);
  ASSERT_EQ(::chdir(dir_.c_str()), 0);
  const struct {
    std::string folder;
    const char *entries;
  } cases[] = {
      {sub, "Inner;One.TXT;"},          {"Listed", "Inner;One.TXT;"}, {"Listed/", "Inner;One.TXT;"},
      {"Listed/Inner", "two.dat;"},      {sub + "/Inner/", "two.dat;"}, {"NotThere", "unreadable"},
  };
  std::vector<std::string> got;
  for (const auto &c : cases) got.push_back(list(c.folder));
  ASSERT_EQ(::chdir(sub.c_str()), 0);
  const std::string here = list(".");
  ASSERT_EQ(::chdir(previous), 0);
  for (std::size_t i = 0; i < got.size(); ++i) EXPECT_EQ(got[i], cases[i].entries) << cases[i].folder;
  EXPECT_EQ(here, "Inner;One.TXT;");
}

// A folder named relative to the current folder is the current folder's as it is now,
// whether or not its whole name was read and kept before: an entry made since is among
// its names, and the same relative name from another current folder is that folder's.
TEST_F(PathsTest, ARelativeFolderIsTheCurrentFoldersAsItIsNow) {
  const std::string kept = dir_ + "/KeptHere", other = dir_ + "/OtherHere";
  mkdir(kept.c_str(), 0755);
  mkdir(other.c_str(), 0755);
  mkdir((kept + "/Sub").c_str(), 0755);
  mkdir((other + "/Sub").c_str(), 0755);
  WriteFile(kept + "/a.tab", "a");
  WriteFile(kept + "/Sub/in.tab", "k");
  WriteFile(other + "/c.tab", "c");
  WriteFile(other + "/Sub/out.tab", "o");
  // Kept only once the folders have been still for a while.
  std::this_thread::sleep_for(std::chrono::milliseconds(3100));
  auto list = [](const std::string &folder) {
    std::vector<std::string> names;
    if (!ListFolderEntriesThat(folder.c_str(), [](const char *n) { return n[0] != '.'; }, &names))
      return std::string("unreadable");
    std::sort(names.begin(), names.end());
    std::string joined;
    for (const std::string &n : names) joined += n + ";";
    return joined;
  };
  char previous[4096];
  ASSERT_NE(::getcwd(previous, sizeof previous), nullptr);
  std::vector<std::pair<std::string, std::string>> got;  // what, names
  got.push_back({"whole name", list(kept)});
  got.push_back({"whole sub", list(kept + "/Sub")});
  ASSERT_EQ(::chdir(kept.c_str()), 0);
  got.push_back({"here", list(".")});
  got.push_back({"here slash", list("./")});
  got.push_back({"sub", list("Sub")});
  WriteFile(kept + "/b.tab", "b");
  WriteFile(kept + "/Sub/late.tab", "l");
  got.push_back({"here after a file made", list(".")});
  got.push_back({"sub after a file made", list("Sub")});
  ASSERT_EQ(::chdir(other.c_str()), 0);
  got.push_back({"another here", list(".")});
  got.push_back({"another sub", list("Sub/")});
  ASSERT_EQ(::chdir(previous), 0);
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"whole name", "Sub;a.tab;"},
      {"whole sub", "in.tab;"},
      {"here", "Sub;a.tab;"},
      {"here slash", "Sub;a.tab;"},
      {"sub", "in.tab;"},
      {"here after a file made", "Sub;a.tab;b.tab;"},
      {"sub after a file made", "in.tab;late.tab;"},
      {"another here", "Sub;c.tab;"},
      {"another sub", "out.tab;"},
  };
  ASSERT_EQ(got.size(), expected.size());
  for (std::size_t i = 0; i < got.size(); ++i) EXPECT_EQ(got[i], expected[i]);
}

// A support file seen in a folder as written is taken at once; a name that is a link
// there is followed as before: to its file when it has one, and passed over when it
// leads nowhere (the next folder's file is taken then).
TEST_F(PathsTest, ASupportFileSeenAsWrittenIsTakenAndALinkIsFollowed) {
  const std::string first = dir_ + "/FirstFolder/", second = dir_ + "/SecondFolder/";
  mkdir(first.c_str(), 0755);
  mkdir(second.c_str(), 0755);
  WriteFile(dir_ + "/elsewhere.abb", "e");
  WriteFile(first + "Zq82Real.ABB", "r");
  ASSERT_EQ(::symlink((dir_ + "/elsewhere.abb").c_str(), (first + "Zq82Link.ABB").c_str()), 0);
  ASSERT_EQ(::symlink((dir_ + "/nothing.abb").c_str(), (first + "Zq82Dead.ABB").c_str()), 0);
  for (const char *name : {"Zq82Real.ABB", "Zq82Link.ABB", "Zq82Dead.ABB"}) WriteFile(second + name, "s");
  char saved[kMaxPath] = "", savedData[kMaxPath] = "";
  GetFolderPath(kFolderProgram, saved, sizeof saved);
  GetFolderPath(kFolderProductData, savedData, sizeof savedData);
  SetFolder(kFolderProductData, first.c_str());
  SetFolder(kFolderProgram, second.c_str());
  const struct {
    const char *name;
    std::string found;
  } cases[] = {
      {"Zq82Real.ABB", first + "Zq82Real.ABB"},
      {"Zq82Link.ABB", first + "Zq82Link.ABB"},
      {"Zq82Dead.ABB", second + "Zq82Dead.ABB"},
  };
  for (int memo : {1, 0}) {
    if (memo) BeginFolderNameMemo();
    for (const auto &c : cases) {
      char name[kMaxPath];
      std::snprintf(name, sizeof name, "%s", c.name);
      EXPECT_EQ(LocateSupportFile(name, kKindAbbreviations, 0), 1) << c.name << " memo " << memo;
      EXPECT_EQ(std::string(name), c.found) << "memo " << memo;
    }
    if (memo) EndFolderNameMemo();
  }
  SetFolder(kFolderProductData, savedData[0] ? savedData : nullptr);
  SetFolder(kFolderProgram, saved[0] ? saved : nullptr);
}

TEST_F(PathsTest, ResolveAgainstTheFilesFolder) {
  int h = NewVFileHandle((dir_ + "/base.wor").c_str(), kKindWorkspace);
  char path[kMaxPath] = "sub\\x.tab";
  ResolvePathRelativeToFile(path, h);
  EXPECT_EQ(std::string(path), dir_ + "/sub/x.tab");
  std::strcpy(path, "../y.tab");
  ResolvePathRelativeToFile(path, h);
  EXPECT_EQ(std::string(path), dir_.substr(0, dir_.rfind('/')) + "/y.tab");
  std::strcpy(path, "/abs/z.tab");
  ResolvePathRelativeToFile(path, h);
  EXPECT_STREQ(path, "/abs/z.tab");
  int other = NewVFileHandle((dir_ + "/sub/x.tab").c_str(), 1);
  char rel[kMaxPath];
  VFileGetRelativePath(other, rel, h);
  EXPECT_STREQ(rel, "sub/x.tab");
}

TEST_F(PathsTest, RenameMovesAndKeepsTheHandle) {
  std::string from = dir_ + "/old.dat", to = dir_ + "/new.dat";
  WriteFile(from, "content");
  int h = NewVFileHandle(from.c_str(), 17);
  ASSERT_EQ(VFileOpenBinary(h, kVFileRead, nullptr), h);
  VFileClose(h);
  EXPECT_EQ(VFileRenameFile(h, "new.dat", 0), 1);
  EXPECT_FALSE(Exists(from));
  EXPECT_EQ(ReadFile(to), "content");
  char buf[kMaxPath];
  VFileGetPath(h, buf);
  EXPECT_EQ(std::string(buf), to);
  // A target that exists is refused and nothing moves.
  WriteFile(dir_ + "/taken.dat", "other");
  EXPECT_EQ(VFileRenameFile(h, (dir_ + "/taken.dat").c_str(), 0), 0);
  EXPECT_TRUE(HasError(kMsgRenameTargetExists));
  EXPECT_EQ(ReadFile(to), "content");
  EXPECT_EQ(ReadFile(dir_ + "/taken.dat"), "other");
}

// Two programs renaming their files onto the same names at once: for each name one of them
// is refused, and neither writes over the file the other moved there a moment before.
TEST_F(PathsTest, RenamesOfTwoProgramsOntoOneNameLoseNoFile) {
  const int n = 150;
  auto name = [&](char who, int i) { return dir_ + "/" + who + std::to_string(i) + ".dat"; };
  for (int i = 0; i < n; ++i) {
    WriteFile(name('a', i), "a" + std::to_string(i));
    WriteFile(name('b', i), "b" + std::to_string(i));
  }
  auto renames = [&](char who) {
    int moved = 0;
    for (int i = 0; i < n; ++i) {
      const int h = NewVFileHandle(name(who, i).c_str(), 17);
      moved += VFileRenameFile(h, name('x', i).c_str(), 0);
      VFileFree(h);
      ClearErrors();
    }
    return moved;
  };
  int movedHere = 0, movedThere = 0;
  ASSERT_TRUE(cvtest::RaceAChild([&] { return renames('b'); }, [&] { return renames('a'); }, &movedHere,
                                 &movedThere));
  EXPECT_EQ(movedHere + movedThere, n);
  // Every file is somewhere, once: under its own name or under the shared one.
  for (int i = 0; i < n; ++i) {
    for (char who : {'a', 'b'}) {
      const std::string bytes = std::string(1, who) + std::to_string(i);
      const int found = (ReadFile(name(who, i)) == bytes) + (ReadFile(name('x', i)) == bytes);
      EXPECT_EQ(found, 1) << bytes;
    }
  }
}

TEST_F(PathsTest, DeleteTogetherIsAllOrNothing) {
  std::string a = dir_ + "/a.dat", b = dir_ + "/gone/b.dat", c = dir_ + "/c.dat";
  WriteFile(a, "A");
  WriteFile(c, "C");
  int handles[3] = {NewVFileHandle(a.c_str(), 17), NewVFileHandle(b.c_str(), 17),
                    NewVFileHandle(c.c_str(), 17)};
  // The second cannot be moved (its folder is missing): the first comes back.
  EXPECT_EQ(DeleteFilesTogether(handles, 3), 0);
  EXPECT_EQ(ReadFile(a), "A");
  EXPECT_EQ(ReadFile(c), "C");
  // No parked file is left behind.
  int parked = 0;
  if (DIR *d = opendir(dir_.c_str())) {
    while (dirent *e = readdir(d))
      parked += std::strncmp(e->d_name, "~MAP", 4) == 0 || std::strncmp(e->d_name, ".~cv", 4) == 0;
    closedir(d);
  }
  EXPECT_EQ(parked, 0);
  int two[2] = {handles[0], handles[2]};
  EXPECT_EQ(DeleteFilesTogether(two, 2), 1);
  EXPECT_FALSE(Exists(a));
  EXPECT_FALSE(Exists(c));
  EXPECT_EQ(DeleteFilesTogether(nullptr, 0), 1);
}

TEST_F(PathsTest, DeleteAndTouch) {
  std::string p = dir_ + "/touch.dat";
  WriteFile(p, "");
  // Written an hour ago, so the touch gives a later time however coarse the clock of the
  // file system.
  std::filesystem::last_write_time(p, std::filesystem::last_write_time(p) - std::chrono::hours(1));
  int h = NewVFileHandle(p.c_str(), 17);
  struct stat before, after;
  stat(p.c_str(), &before);
  EXPECT_EQ(TouchFile(h), 1);
  stat(p.c_str(), &after);
  EXPECT_EQ(after.st_size, 0);  // no byte added to an empty file
  EXPECT_TRUE(after.st_mtim.tv_sec > before.st_mtim.tv_sec ||
              after.st_mtim.tv_nsec != before.st_mtim.tv_nsec);
  EXPECT_GT(VFileModTime(h), 0);
  EXPECT_EQ(VFileDeleteFile(h), 1);
  EXPECT_FALSE(Exists(p));
  EXPECT_EQ(VFileModTime(h), 0);
}

TEST_F(PathsTest, FolderTrees) {
  std::string deep = dir_ + "/t1/t2/t3";
  EXPECT_EQ(CreateDirectoryTree(deep.c_str()), 1);
  EXPECT_EQ(IsDirectory(deep.c_str()), 1);
  EXPECT_EQ(CreateDirectoryTree(deep.c_str()), 1);
  EXPECT_EQ(CreateDirectoryTree("/"), 1);
  EXPECT_EQ(CreateDirectoryTree(nullptr), 0);
  WriteFile(deep + "/f.txt", "x");
  WriteFile(dir_ + "/t1/ro.txt", "x");
  chmod((dir_ + "/t1/ro.txt").c_str(), 0444);
  EXPECT_EQ(RemoveDirectoryTree((dir_ + "/t1").c_str()), 1);
  EXPECT_FALSE(Exists(dir_ + "/t1"));
  EXPECT_EQ(RemoveDirectoryTree((dir_ + "/none").c_str()), 0);
}

TEST_F(PathsTest, KnownPathSlots) {
  SetKnownFolder(5, "/x/abbr.abb");
  char buf[kMaxPath];
  GetKnownFolder(5, buf, sizeof buf);
  EXPECT_STREQ(buf, "/x/abbr.abb");
  SetKnownFolder(16, "/ignored");
  GetKnownFolder(16, buf, sizeof buf);
  EXPECT_STREQ(buf, "");
  SetKnownFolder(9, "/not/stored");
  GetKnownFolder(9, buf, sizeof buf);  // the default folder of kind 66 instead
  EXPECT_STRNE(buf, "/not/stored");
}

TEST_F(PathsTest, UserFoldersFollowXdg) {
  ASSERT_EQ(InitUserFolders(), 1);
  char buf[kMaxPath];
  ASSERT_TRUE(GetFolderPath(kFolderVersionData, buf, sizeof buf));
  EXPECT_EQ(std::string(buf), cvtest::TempDir() + "/data/Corvane/Corvane/Velstar/950/");
  EXPECT_TRUE(IsDirectory(buf));
  ASSERT_TRUE(GetFolderPath(kFolderProductData, buf, sizeof buf));
  EXPECT_EQ(std::string(buf), cvtest::TempDir() + "/data/Corvane/Corvane/");
  ASSERT_TRUE(GetFolderPath(kFolderLocalVersionData, buf, sizeof buf));
  EXPECT_EQ(std::string(buf), cvtest::TempDir() + "/cache/Corvane/Corvane/Velstar/950/");
  ASSERT_TRUE(GetFolderPath(kFolderDocuments, buf, sizeof buf));
  EXPECT_EQ(std::string(buf), cvtest::TempDir() + "/documents/");
  EXPECT_TRUE(GetFolderPath(kFolderProgram, buf, sizeof buf));
  EXPECT_TRUE(GetFolderPath(kFolderTemp, buf, sizeof buf));
}

// The user's workgroup choice is read from this version's own key, not the common one.
TEST_F(PathsTest, UseWorkgroupComesFromTheVersionKey) {
  char versionKey[128];
  ASSERT_EQ(FormatVersionSettingsKey(versionKey, sizeof versionKey), 1);
  auto store = [](const char *key, std::int32_t value) {
    PrepareRegistryWrite(kHkeyCurrentUser, key, nullptr, value, "UseWorkgroup", kRegWriteNumber);
    return WriteRegistryValue();
  };
  ASSERT_EQ(store(kCommonSettingsKey, 1), 1u);
  ASSERT_EQ(store(versionKey, 0), 1u);
  ASSERT_EQ(InitUserFolders(), 1);
  EXPECT_FALSE(IsWorkgroupInUse());
  ASSERT_EQ(store(kCommonSettingsKey, 0), 1u);
  ASSERT_EQ(store(versionKey, 1), 1u);
  ASSERT_EQ(InitUserFolders(), 1);
  EXPECT_TRUE(IsWorkgroupInUse());
  ASSERT_EQ(store(versionKey, 0), 1u);
  ASSERT_EQ(InitUserFolders(), 1);
  EXPECT_FALSE(IsWorkgroupInUse());
}

TEST_F(PathsTest, SupportFileSearchOrder) {
  ASSERT_EQ(InitUserFolders(), 1);
  std::string program = dir_ + "/program";
  mkdir(program.c_str(), 0755);
  SetFolder(kFolderProgram, program.c_str());
  char version[kMaxPath], product[kMaxPath];
  GetFolderPath(kFolderVersionData, version, sizeof version);
  GetFolderPath(kFolderProductData, product, sizeof product);
  WriteFile(program + "/custom.PEN", "program");
  char name[kMaxPath] = "custom.PEN";
  ASSERT_EQ(LocateSupportFile(name, 33, 0), 1);
  EXPECT_EQ(std::string(name), program + "/custom.PEN");
  WriteFile(std::string(product) + "custom.PEN", "product");
  std::strcpy(name, "custom.PEN");
  ASSERT_EQ(LocateSupportFile(name, 33, 0), 1);
  EXPECT_EQ(std::string(name), std::string(product) + "custom.PEN");
  WriteFile(std::string(version) + "custom.PEN", "version");
  std::strcpy(name, "custom.PEN");
  ASSERT_EQ(LocateSupportFile(name, 33, 0), 1);
  EXPECT_EQ(std::string(name), std::string(version) + "custom.PEN");
  // Not found anywhere: the open dialog is asked when prompting.
  std::strcpy(name, "missing.PEN");
  EXPECT_EQ(LocateSupportFile(name, 33, 0), 0);
  SetChooseFileHook([](const char *title, int, char *path, int size) {
    EXPECT_NE(std::strstr(title, "missing.PEN"), nullptr);
    std::snprintf(path, static_cast<std::size_t>(size), "/chosen/missing.PEN");
    return 2;
  });
  EXPECT_EQ(LocateSupportFile(name, 33, 1), 1);
  EXPECT_STREQ(name, "/chosen/missing.PEN");
  SetChooseFileHook(nullptr);
  unlink((std::string(version) + "custom.PEN").c_str());
  unlink((std::string(product) + "custom.PEN").c_str());
}

TEST_F(PathsTest, SearchPathsAndTrees) {
  std::string tree = dir_ + "/tree";
  CreateDirectoryTree((tree + "/a/b").c_str());
  WriteFile(tree + "/a/b/deep.TAB", "x");
  char out[kMaxPath];
  ASSERT_EQ(FindFileInTree(tree.c_str(), "deep", kKindTable, out, sizeof out), 1);
  EXPECT_EQ(std::string(out), tree + "/a/b/deep.TAB");
  EXPECT_EQ(FindFileInTree(tree.c_str(), "deep", kKindTable, out, 10), 0);
  SetSearchPathsHook([](SearchPaths *p) { p->option = 1; });
  SearchPaths *paths = CopySearchPaths();
  ASSERT_NE(paths, nullptr);
  EXPECT_EQ(paths->option, 1);
  std::snprintf(paths->directories, sizeof paths->directories, "/nonexistent;%s", tree.c_str());
  ASSERT_EQ(FindFileInSearchPaths(paths, "deep", kKindTable, out, sizeof out), 1);
  EXPECT_EQ(std::string(out), tree + "/a/b/deep.TAB");
  paths->option = 0;
  EXPECT_EQ(FindFileInSearchPaths(paths, "deep", kKindTable, out, sizeof out), 0);
  FreeSearchPaths(paths);
  SetSearchPathsHook(nullptr);
}

TEST_F(PathsTest, OsBoundaryConvertsTheSystemSet) {
  char os[64];
  ASSERT_EQ(PathToOs("/caf\xe9\\x", os, sizeof os), 1);
  EXPECT_STREQ(os, "/caf\xc3\xa9/x");
  char back[64];
  ASSERT_EQ(PathFromOs("/caf\xc3\xa9", back, sizeof back), 1);
  EXPECT_STREQ(back, "/caf\xe9");
  EXPECT_EQ(PathToOs("/abcdef", os, 4), 0);
  // A file with an accented name is reachable by its system-set name.
  std::string p = dir_ + "/caf\xc3\xa9.txt";
  WriteFile(p, "e");
  std::string inside = dir_ + "/caf\xe9.txt";
  EXPECT_EQ(FileExistsAsKind(inside.c_str(), 0), 1);
}

// The text form is the buffer's form, refused at the same size: the checks of an open
// (access, stat, the folder memo) take it where they took the buffer.
TEST_F(PathsTest, OsTextIsTheBuffersFormAndRefusedAtItsSize) {
  struct Case {
    const char *path;
    int size;
  };
  const Case cases[] = {
      {"/caf\xe9\\x", 64},  // the system set made UTF-8, a backslash a slash
      {"/caf\xe9", 7},       // six bytes and the terminator: fits exactly
      {"/caf\xe9", 6},       // the accent's second byte leaves no room for the terminator
      {"/abcdef", 4},
      {"", 8},
      {"rel/a", 1},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.path) + " in " + std::to_string(c.size));
    std::vector<char> buffer(static_cast<std::size_t>(c.size), 'x');
    const int inBuffer = PathToOs(c.path, buffer.data(), c.size);
    std::string text = "left over";
    EXPECT_EQ(PathToOsText(c.path, &text, c.size), inBuffer);
    EXPECT_EQ(text, inBuffer ? std::string(buffer.data()) : std::string());
  }
  std::string text = "left over";
  EXPECT_EQ(PathToOsText(nullptr, &text, 64), 0);
  EXPECT_TRUE(text.empty());
  EXPECT_EQ(PathToOsText("/a", nullptr, 64), 0);
}

}  // namespace paths_test
}  // namespace
