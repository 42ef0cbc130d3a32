// A folder on a small file system of its own, for the tests of writers on a full disk.
#pragma once

#include <cstddef>
#include <string>

namespace cvtest {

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

}  // namespace cvtest
