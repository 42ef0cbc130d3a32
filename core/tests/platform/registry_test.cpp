// The registry store: values of every type survive a round trip through the file, names
// ignore case, damaged lines are kept, and writes leave no temporary files.
#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <vector>
#include <sstream>
#include <string>

#include "platform/registry/registry.h"
#include "foundation/system_services.h"
#include "full_disk.h"
#include "test_support.h"

namespace {

using namespace cv;

class RegistryStore : public ::testing::Test {
 protected:
  void SetUp() override {
    static int n = 0;
    dir_ = cvtest::TempDir() + "/reg" + std::to_string(++n);
    path_ = dir_ + "/registry.txt";
    RegStoreSetPath(path_.c_str());
  }
  void TearDown() override { RegStoreSetPath(nullptr); }
  std::string Text() {
    std::ifstream in(path_, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  std::string dir_, path_;
};

TEST_F(RegistryStore, DefaultPathFollowsXdg) {
  RegStoreSetPath(nullptr);
  EXPECT_EQ(RegStorePath(), cvtest::TempDir() + "/config/corvane/registry.txt");
}

// A key path is its components, however separated: doubled, leading and trailing
// separators and forward slashes name the same key; a path of 1024 bytes or more none.
TEST_F(RegistryStore, KeyPathsSeparatedAnyWayNameTheSameKey) {
  ASSERT_EQ(RegStoreCreateKey(kHkeyCurrentUser, "Software\\Corvane\\Paths", "", nullptr), kRegOk);
  const std::uint8_t one[4] = {1, 0, 0, 0};
  ASSERT_EQ(RegStoreSetValue(kHkeyCurrentUser, "Software\\Corvane\\Paths", "One", kRegDword, one, 4), kRegOk);
  const struct {
    std::string path;
    int expected;
  } cases[] = {
      {"Software\\Corvane\\Paths", kRegOk},
      {"\\Software\\\\Corvane\\Paths\\", kRegOk},
      {"Software/Corvane/Paths", kRegOk},
      {"//software\\/corvane//PATHS/", kRegOk},
      {"Software\\Corvane", kRegNotFound},  // the key has no such value
      {"Software\\CorvanePaths", kRegNotFound},
      {"Software\\Corvane\\Paths\\" + std::string(1024, 'x'), kRegInvalidParameter},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.path.substr(0, 60));
    RegValueData v;
    EXPECT_EQ(RegStoreQueryValue(kHkeyCurrentUser, c.path.c_str(), "One", &v), c.expected);
    if (c.expected == kRegOk) {
      EXPECT_EQ(v.data, std::vector<std::uint8_t>(one, one + 4));
    }
  }
}

TEST_F(RegistryStore, ValuesRoundTrip) {
  const char *key = "Software\\Corvane\\Corvane\\Common";
  bool created = false;
  ASSERT_EQ(RegStoreCreateKey(kHkeyCurrentUser, key, "Corvane Initialization Data", &created),
            kRegOk);
  EXPECT_TRUE(created);
  ASSERT_EQ(RegStoreCreateKey(kHkeyCurrentUser, key, "x", &created), kRegOk);
  EXPECT_FALSE(created);
  std::uint32_t n = 0xdeadbeef;
  std::uint8_t dword[4] = {0xef, 0xbe, 0xad, 0xde};
  const char text[] = "Caf\xe9 \"quoted\" [x] 100%\\";
  std::uint8_t bits[5] = {0, 1, 0x7f, 0x80, 0xff};
  ASSERT_EQ(RegStoreSetValue(kHkeyCurrentUser, key, "Number", kRegDword, dword, 4), kRegOk);
  ASSERT_EQ(RegStoreSetValue(kHkeyCurrentUser, key, "Text", kRegSz, text, sizeof text), kRegOk);
  ASSERT_EQ(RegStoreSetValue(kHkeyCurrentUser, key, "Bits", kRegBinary, bits, 5), kRegOk);
  ASSERT_EQ(RegStoreSetValue(kHkeyCurrentUser, key, "", kRegExpandSz, "$HOME", 6), kRegOk);
  RegValueData v;
  ASSERT_EQ(RegStoreQueryValue(kHkeyCurrentUser, "software\\corvane\\CORVANE\\common", "number", &v), kRegOk);
  EXPECT_EQ(v.type, kRegDword);
  ASSERT_EQ(v.data.size(), 4u);
  std::uint32_t back = 0;
  for (int i = 0; i < 4; ++i) back |= static_cast<std::uint32_t>(v.data[i]) << (8 * i);
  EXPECT_EQ(back, n);
  ASSERT_EQ(RegStoreQueryValue(kHkeyCurrentUser, key, "TEXT", &v), kRegOk);
  EXPECT_EQ(v.type, kRegSz);
  EXPECT_EQ(std::string(v.data.begin(), v.data.end()), std::string(text, sizeof text));
  ASSERT_EQ(RegStoreQueryValue(kHkeyCurrentUser, key, "Bits", &v), kRegOk);
  EXPECT_EQ(v.data, std::vector<std::uint8_t>(bits, bits + 5));
  ASSERT_EQ(RegStoreQueryValue(kHkeyCurrentUser, key, "", &v), kRegOk);
  EXPECT_EQ(v.type, kRegExpandSz);
  // The other roots are other keys.
  EXPECT_EQ(RegStoreQueryValue(kHkeyLocalMachine, key, "Number", &v), kRegNotFound);
  EXPECT_EQ(RegStoreQueryValue(kHkeyCurrentUser, key, "Nothing", &v), kRegNotFound);
  // The file is plain text, one line a value.
  std::string file = Text();
  EXPECT_NE(file.find("[HKEY_CURRENT_USER\\Software\\Corvane\\Corvane\\Common]"), std::string::npos);
  EXPECT_NE(file.find("\"Number\"=dword:deadbeef"), std::string::npos);
  EXPECT_NE(file.find("@class=\"Corvane Initialization Data\""), std::string::npos);
}

TEST_F(RegistryStore, KeysAndDeletion) {
  ASSERT_EQ(RegStoreCreateKey(kHkeyCurrentUser, "A\\B\\C", nullptr, nullptr), kRegOk);
  EXPECT_TRUE(RegStoreKeyExists(kHkeyCurrentUser, "A\\B"));
  EXPECT_TRUE(RegStoreKeyExists(kHkeyCurrentUser, "a/b/c/"));
  std::vector<std::string> names;
  ASSERT_EQ(RegStoreEnumSubkeys(kHkeyCurrentUser, "A", &names), kRegOk);
  EXPECT_EQ(names, std::vector<std::string>{"B"});
  // A key with subkeys stays.
  EXPECT_EQ(RegStoreDeleteKey(kHkeyCurrentUser, "A\\B"), kRegAccessDenied);
  EXPECT_EQ(RegStoreDeleteKey(kHkeyCurrentUser, "A\\B\\C"), kRegOk);
  EXPECT_FALSE(RegStoreKeyExists(kHkeyCurrentUser, "A\\B\\C"));
  EXPECT_EQ(RegStoreDeleteKey(kHkeyCurrentUser, "A\\B\\C"), kRegNotFound);
  EXPECT_EQ(RegStoreSetValue(kHkeyCurrentUser, "No\\Such", "v", kRegSz, "x", 2), kRegNotFound);
  ASSERT_EQ(RegStoreSetValue(kHkeyCurrentUser, "A", "v", kRegSz, "x", 2), kRegOk);
  ASSERT_EQ(RegStoreEnumValues(kHkeyCurrentUser, "A", &names), kRegOk);
  EXPECT_EQ(names, std::vector<std::string>{"v"});
  EXPECT_EQ(RegStoreDeleteValue(kHkeyCurrentUser, "A", "V"), kRegOk);
  EXPECT_EQ(RegStoreDeleteValue(kHkeyCurrentUser, "A", "V"), kRegNotFound);
  EXPECT_EQ(RegStoreSetValue(kHkeyCurrentUser, "A", "bad", kRegDword, "x", 2), kRegInvalidParameter);
  EXPECT_EQ(RegStoreCreateKey(0x1234, "A", nullptr, nullptr), kRegInvalidParameter);
}

// The delete-value request of the write pair: the value named by the text goes, from the
// store file as well, and nothing else in the key does.
TEST_F(RegistryStore, DeleteValueRequestRemovesTheNamedValue) {
  const char *key = "Software\\Corvane\\Corvane\\Common";
  struct Case {
    const char *what;
    const char *keyPath;
    const char *text;       // where callers name the value to delete
    const char *valueName;  // not used by a delete
    std::uint32_t answer;
    bool targetStays;
  };
  const Case cases[] = {
      {"named in the text", key, "Target", nullptr, 1, false},
      {"name in another case", key, "tARGET", nullptr, 1, false},
      {"named only as the value name", key, "", "Target", 1, true},
      {"value that is not there", key, "Absent", nullptr, 1, true},
      {"key that is not there", "Software\\Nowhere", "Target", nullptr, 0, true},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    std::remove(path_.c_str());
    PrepareRegistryWrite(kHkeyCurrentUser, key, "t", 0, "Target", 0);
    ASSERT_EQ(WriteRegistryValue(), 1u);
    PrepareRegistryWrite(kHkeyCurrentUser, key, nullptr, 7, "Other", kRegWriteNumber);
    ASSERT_EQ(WriteRegistryValue(), 1u);
    PrepareRegistryWrite(kHkeyCurrentUser, c.keyPath, c.text, 0, c.valueName, kRegDeleteValue);
    EXPECT_EQ(WriteRegistryValue(), c.answer);
    RegValueData v;
    EXPECT_EQ(RegStoreQueryValue(kHkeyCurrentUser, key, "Target", &v) == kRegOk, c.targetStays);
    EXPECT_EQ(Text().find("\"Target\"") != std::string::npos, c.targetStays);
    EXPECT_EQ(RegStoreQueryValue(kHkeyCurrentUser, key, "Other", &v), kRegOk);
    EXPECT_FALSE(RegStoreKeyExists(kHkeyCurrentUser, "Software\\Nowhere"));
  }
}

TEST_F(RegistryStore, DamagedLinesAreKeptAndWritesAreAtomic) {
  mkdir(dir_.c_str(), 0700);
  {
    std::ofstream out(path_, std::ios::binary);
    out << "# settings\n[HKEY_CURRENT_USER\\K]\n\"Good\"=dword:0000002a\n"
           "this line is damaged\n\"Half\"=dword:zz\n";
  }
  RegValueData v;
  ASSERT_EQ(RegStoreQueryValue(kHkeyCurrentUser, "K", "Good", &v), kRegOk);
  EXPECT_EQ(RegStoreQueryValue(kHkeyCurrentUser, "K", "Half", &v), kRegNotFound);
  ASSERT_EQ(RegStoreSetValue(kHkeyCurrentUser, "K", "New", kRegSz, "n", 2), kRegOk);
  std::string file = Text();
  EXPECT_NE(file.find("# settings"), std::string::npos);
  EXPECT_NE(file.find("this line is damaged"), std::string::npos);
  EXPECT_NE(file.find("\"Half\"=dword:zz"), std::string::npos);
  EXPECT_NE(file.find("\"New\"=sz:\"n\""), std::string::npos);
  // Only the store and its lock file remain: no half-written temporary files.
  int others = 0;
  DIR *d = opendir(dir_.c_str());
  while (dirent *e = readdir(d)) {
    std::string n = e->d_name;
    if (n != "." && n != ".." && n != "registry.txt" && n != "registry.txt.lock") ++others;
  }
  closedir(d);
  EXPECT_EQ(others, 0);
}

// On a full disk a change fails with a write fault and the store keeps what it held.
TEST_F(RegistryStore, AFullDiskKeepsTheStoreAsItWas) {
  cvtest::FullDisk disk("full-registry", 256 * 1024);
  if (!disk.ok()) GTEST_SKIP() << "no file system of its own can be mounted here";
  const std::string path = disk.path() + "/registry.txt";
  RegStoreSetPath(path.c_str());
  ASSERT_EQ(RegStoreCreateKey(kHkeyCurrentUser, "K", nullptr, nullptr), kRegOk);
  ASSERT_EQ(RegStoreSetValue(kHkeyCurrentUser, "K", "Old", kRegSz, "o", 2), kRegOk);
  const std::string before = cvtest::ReadWhole(path);
  disk.Fill(0);
  const std::string big(64 * 1024, 'b');
  EXPECT_EQ(RegStoreSetValue(kHkeyCurrentUser, "K", "Big", kRegSz, big.c_str(), static_cast<int>(big.size()) + 1),
            kRegWriteFault);
  disk.Empty();
  EXPECT_EQ(cvtest::ReadWhole(path), before);
  RegValueData v;
  EXPECT_EQ(RegStoreQueryValue(kHkeyCurrentUser, "K", "Big", &v), kRegNotFound);
  EXPECT_EQ(RegStoreQueryValue(kHkeyCurrentUser, "K", "Old", &v), kRegOk);
}

TEST_F(RegistryStore, TextWithInnerZerosSurvivesAWriteOfAnotherValue) {
  mkdir(dir_.c_str(), 0700);
  const char rawLine[] = "\"Raw\"=sz:\"a\0b\"\n";  // a zero byte as it stands
  const std::string raw(rawLine, sizeof rawLine - 1);
  {
    std::ofstream out(path_, std::ios::binary);
    out << "[HKEY_CURRENT_USER\\K]\n\"Escaped\"=expand_sz:\"x%00y%00\"\n" << raw;
  }
  const std::string escaped("x\0y\0\0", 5), rawText("a\0b\0", 4);
  RegValueData v;
  ASSERT_EQ(RegStoreQueryValue(kHkeyCurrentUser, "K", "Escaped", &v), kRegOk);
  EXPECT_EQ(std::string(v.data.begin(), v.data.end()), escaped);
  ASSERT_EQ(RegStoreSetValue(kHkeyCurrentUser, "K", "Other", kRegDword, "\1\0\0\0", 4), kRegOk);
  ASSERT_EQ(RegStoreQueryValue(kHkeyCurrentUser, "K", "Escaped", &v), kRegOk);
  EXPECT_EQ(v.type, kRegExpandSz);
  EXPECT_EQ(std::string(v.data.begin(), v.data.end()), escaped);
  ASSERT_EQ(RegStoreQueryValue(kHkeyCurrentUser, "K", "Raw", &v), kRegOk);
  EXPECT_EQ(std::string(v.data.begin(), v.data.end()), rawText);
  // A value set without its terminator reads back with one, and with no zero inside.
  ASSERT_EQ(RegStoreSetValue(kHkeyCurrentUser, "K", "Plain", kRegSz, "abc", 3), kRegOk);
  ASSERT_EQ(RegStoreQueryValue(kHkeyCurrentUser, "K", "Plain", &v), kRegOk);
  EXPECT_EQ(std::string(v.data.begin(), v.data.end()), std::string("abc", 4));
}

TEST_F(RegistryStore, UnreadableStoreFailsWithoutLosingIt) {
  mkdir(dir_.c_str(), 0700);
  mkdir(path_.c_str(), 0700);  // a folder where the file should be
  EXPECT_NE(RegStoreCreateKey(kHkeyCurrentUser, "K", nullptr, nullptr), kRegOk);
  RegValueData v;
  EXPECT_NE(RegStoreQueryValue(kHkeyCurrentUser, "K", "x", &v), kRegOk);
  struct stat st;
  ASSERT_EQ(stat(path_.c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
}

// Reads are served from the copy last read while the file is unchanged; every way the
// file can change under it is seen at the next read. The clock is set far ahead so
// that the copy is kept at once (a real file must be two seconds old first).
std::int64_t FarFuture() { return std::int64_t{1} << 40; }

// Rewrites the file in place with `text`, giving it a modification time of its own.
void RewriteInPlace(const std::string &path, const std::string &text, long mtime) {
  {
    std::ofstream out(path, std::ios::binary | std::ios::in | std::ios::out);
    out << text;
  }
  struct timespec times[2] = {{mtime, 0}, {mtime, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

TEST_F(RegistryStore, AKeptCopyNeverHidesAChangeOfTheFile) {
  const std::string before = "[HKEY_CURRENT_USER\\K]\n\"V\"=dword:00000001\n";
  const std::string after = "[HKEY_CURRENT_USER\\K]\n\"V\"=dword:00000002\n";
  struct Case {
    const char *name;
    std::function<void(const std::string &path)> change;
    int rc;
    std::uint8_t value;
  };
  const std::vector<Case> cases = {
      {"replaced by a rename",
       [&](const std::string &path) {
         const std::string temp = path + ".new";
         std::ofstream(temp, std::ios::binary) << after;
         ASSERT_EQ(std::rename(temp.c_str(), path.c_str()), 0);
       },
       kRegOk, 2},
      {"rewritten in place, same size", [&](const std::string &path) { RewriteInPlace(path, after, 1000000); },
       kRegOk, 2},
      {"changed through the store",
       [&](const std::string &) {
         ASSERT_EQ(RegStoreSetValue(kHkeyCurrentUser, "K", "V", kRegDword, "\2\0\0\0", 4), kRegOk);
       },
       kRegOk, 2},
      {"removed", [&](const std::string &path) { ASSERT_EQ(std::remove(path.c_str()), 0); }, kRegNotFound, 0},
      {"another store chosen",
       [&](const std::string &path) {
         const std::string other = path + ".other";
         std::ofstream(other, std::ios::binary) << after;
         RegStoreSetPath(other.c_str());
       },
       kRegOk, 2},
  };
  RegStoreSetClock(&FarFuture);
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    RegStoreSetPath(path_.c_str());
    mkdir(dir_.c_str(), 0700);
    std::ofstream(path_, std::ios::binary) << before;
    RegValueData v;
    // Read twice: the second read comes from the kept copy.
    for (int i = 0; i < 2; ++i) {
      ASSERT_EQ(RegStoreQueryValue(kHkeyCurrentUser, "K", "V", &v), kRegOk);
      ASSERT_EQ(v.data.size(), 4u);
      EXPECT_EQ(v.data[0], 1);
    }
    c.change(path_);
    ASSERT_EQ(RegStoreQueryValue(kHkeyCurrentUser, "K", "V", &v), c.rc);
    if (c.rc == kRegOk) {
      ASSERT_EQ(v.data.size(), 4u);
      EXPECT_EQ(v.data[0], c.value);
    }
  }
  RegStoreSetClock(nullptr);
}

// A file read in the same second it was written may still change without its times
// showing it: it is read again each time until it has settled.
TEST_F(RegistryStore, AFreshlyWrittenFileIsReadAgainEachTime) {
  mkdir(dir_.c_str(), 0700);
  std::ofstream(path_, std::ios::binary) << "[HKEY_CURRENT_USER\\K]\n\"V\"=dword:00000001\n";
  RegValueData v;
  ASSERT_EQ(RegStoreQueryValue(kHkeyCurrentUser, "K", "V", &v), kRegOk);
  struct stat st;
  ASSERT_EQ(stat(path_.c_str(), &st), 0);
  // Same size, and every time put back as it was: only the content differs.
  {
    std::ofstream out(path_, std::ios::binary | std::ios::in | std::ios::out);
    out << "[HKEY_CURRENT_USER\\K]\n\"V\"=dword:00000003\n";
  }
  struct timespec times[2] = {st.st_atim, st.st_mtim};
  ASSERT_EQ(utimensat(AT_FDCWD, path_.c_str(), times, 0), 0);
  ASSERT_EQ(RegStoreQueryValue(kHkeyCurrentUser, "K", "V", &v), kRegOk);
  ASSERT_EQ(v.data.size(), 4u);
  EXPECT_EQ(v.data[0], 3);
}

// Inside a read memo the file is read once: a change another process makes meanwhile is
// seen by the first read after the memo, one made through the store at once.
TEST_F(RegistryStore, AReadMemoReadsTheFileOnce) {
  const std::string before = "[HKEY_CURRENT_USER\\K]\n\"V\"=dword:00000001\n";
  const std::string after = "[HKEY_CURRENT_USER\\K]\n\"V\"=dword:00000002\n";
  struct Case {
    const char *name;
    bool throughStore;
    std::uint8_t inMemo;
  };
  const std::vector<Case> cases = {{"replaced by another process", false, 1}, {"changed through the store", true, 2}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    mkdir(dir_.c_str(), 0700);
    std::ofstream(path_, std::ios::binary) << before;
    RegValueData v;
    RegStoreBeginReadMemo();
    ASSERT_EQ(RegStoreQueryValue(kHkeyCurrentUser, "K", "V", &v), kRegOk);
    ASSERT_EQ(v.data.size(), 4u);
    EXPECT_EQ(v.data[0], 1);
    if (c.throughStore) {
      ASSERT_EQ(RegStoreSetValue(kHkeyCurrentUser, "K", "V", kRegDword, "\2\0\0\0", 4), kRegOk);
    } else {
      const std::string temp = path_ + ".new";
      std::ofstream(temp, std::ios::binary) << after;
      ASSERT_EQ(std::rename(temp.c_str(), path_.c_str()), 0);
    }
    ASSERT_EQ(RegStoreQueryValue(kHkeyCurrentUser, "K", "V", &v), kRegOk);
    ASSERT_EQ(v.data.size(), 4u);
    EXPECT_EQ(v.data[0], c.inMemo);
    RegStoreEndReadMemo();
    ASSERT_EQ(RegStoreQueryValue(kHkeyCurrentUser, "K", "V", &v), kRegOk);
    ASSERT_EQ(v.data.size(), 4u);
    EXPECT_EQ(v.data[0], 2);
  }
}

}  // namespace
