// A working file of a sort's runs beside the files it serves: named "<beside>-sort-<process>"
// only for the moment of its making (removed as soon as it is open, it lives as long as
// its handle, however the process ends; a name a killed process left is removed at the
// next open of a table of its folder), read and written at offsets, whole or failing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace cv {

class SortWorkFile {
 public:
  SortWorkFile() = default;
  ~SortWorkFile() { Close(); }
  SortWorkFile(const SortWorkFile &) = delete;
  SortWorkFile &operator=(const SortWorkFile &) = delete;

  // The file's name beside a path, for this process.
  static std::string NameBeside(const std::string &beside);
  // 0 done, else the system's error number.
  int Open(const std::string &beside);
  int Write(std::uint64_t offset, const void *bytes, std::size_t size);
  int Read(std::uint64_t offset, void *bytes, std::size_t size);
  void Close();
  bool IsOpen() const { return fd_ >= 0; }
  const std::string &Name() const { return name_; }

 private:
  int fd_ = -1;
  std::string name_;
};

}  // namespace cv
