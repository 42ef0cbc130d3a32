// The working file of a sort's runs: made beside the files it serves, nameless once open.
#include "tables/indexes/sort_work_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace cv {

std::string SortWorkFile::NameBeside(const std::string &beside) {
  return beside + "-sort-" + std::to_string(static_cast<long>(::getpid()));
}

int SortWorkFile::Open(const std::string &beside) {
  Close();
  if (beside.empty()) return ENOENT;
  name_ = NameBeside(beside);
  fd_ = ::open(name_.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd_ < 0) return errno;
  // Open, the file needs no name: nothing of it stays once its handle goes.
  ::unlink(name_.c_str());
  return 0;
}

int SortWorkFile::Write(std::uint64_t offset, const void *bytes, std::size_t size) {
  const auto *at = static_cast<const std::uint8_t *>(bytes);
  while (size > 0) {
    const ssize_t n = ::pwrite(fd_, at, size, static_cast<off_t>(offset));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return n < 0 ? errno : ENOSPC;
    at += n;
    size -= static_cast<std::size_t>(n);
    offset += static_cast<std::uint64_t>(n);
  }
  return 0;
}

int SortWorkFile::Read(std::uint64_t offset, void *bytes, std::size_t size) {
  auto *at = static_cast<std::uint8_t *>(bytes);
  while (size > 0) {
    const ssize_t n = ::pread(fd_, at, size, static_cast<off_t>(offset));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return n < 0 ? errno : EIO;  // shorter than what was written
    at += n;
    size -= static_cast<std::size_t>(n);
    offset += static_cast<std::uint64_t>(n);
  }
  return 0;
}

void SortWorkFile::Close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

}  // namespace cv
