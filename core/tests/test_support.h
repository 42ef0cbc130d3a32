// Helpers shared by the test suites.
#pragma once

#include <string>
#include <vector>

namespace cvtest {

// A file of the shared fixtures (real files written by other programs).
std::string FixturePath(const std::string &relative);
// A fresh folder for this test process, removed at exit.
const std::string &TempDir();
// A new empty folder "<name>-<n>" below the test process's temporary folder.
std::string FreshFolder(const std::string &name);
// Copies the files of a fixture table ("world/countries": .tab, .dat, .map, .id, .ind)
// into the folder, writable; the path of the copied .tab.
std::string CopyFixtureTable(const std::string &relative, const std::string &folder);
// A file's bytes ("" when it cannot be read); a file written with the bytes.
std::string ReadWhole(const std::string &path);
void WriteWhole(const std::string &path, const std::string &bytes);
// A folder on a small file system of its own (a tmpfs mounted below the test's temporary
// folder for as long as the object lives), to see what writers do when the disk fills.
// Mounting needs the right to (root): without it ok() is false and the test skips.
class FullDisk {
 public:
  explicit FullDisk(const std::string &name, std::size_t bytes = 1 << 20);
  ~FullDisk();
  FullDisk(const FullDisk &) = delete;
  FullDisk &operator=(const FullDisk &) = delete;
  bool ok() const { return mounted_; }
  const std::string &path() const { return path_; }
  // Fills the file system so that only `room` bytes (whole pages) can still be written.
  void Fill(std::size_t room = 0);
  // Removes the filler again.
  void Empty();

 private:
  std::string path_;
  bool mounted_ = false;
};

// Texts the framework's message boxes showed since the last call, in order.
std::string TakeShownMessages();

// The errors posted on the error stack since it was last cleared, oldest first, with
// their two argument texts.
struct PostedError {
  unsigned id;
  std::string arg1, arg2;
};
std::vector<PostedError> PostedErrors();

}  // namespace cvtest
