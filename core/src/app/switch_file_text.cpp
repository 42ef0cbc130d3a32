// Reading a switch's file whole. The descriptor is opened without waiting (a FIFO with no
// writer yet would keep open() waiting where nothing looks at the request to end) and every
// wait is a poll of a tenth of a second, after which the request is looked at again: a signal
// that came just before a wait began ends it no later than that. A FIFO opened so reports its
// end only after a writer came and went, so a file whose writer has not come yet is waited
// for, as a plain open waits.
#include "app/switch_file_text.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>

#include "app/termination.h"

namespace cv {

namespace {

constexpr int kWaitSliceMs = 100;

class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  Descriptor(const Descriptor &) = delete;
  Descriptor &operator=(const Descriptor &) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

}  // namespace

SwitchFileRead ReadSwitchFileText(const char *path, std::size_t limit, std::string *text) {
  text->clear();
  if (!path || !*path) return SwitchFileRead::kUnreadable;
  if (IsTerminationRequested()) return SwitchFileRead::kEnded;
  Descriptor file(::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
  if (file.get() < 0) return SwitchFileRead::kUnreadable;
  char buffer[65536];
  while (text->size() <= limit) {
    if (IsTerminationRequested()) return SwitchFileRead::kEnded;
    pollfd p{file.get(), POLLIN, 0};
    const int ready = ::poll(&p, 1, kWaitSliceMs);
    if (ready < 0 && errno != EINTR) return SwitchFileRead::kUnreadable;
    if (ready <= 0) continue;
    const ssize_t n = ::read(file.get(), buffer, sizeof buffer);
    if (n > 0) {
      text->append(buffer, static_cast<std::size_t>(n));
      continue;
    }
    if (n == 0) return SwitchFileRead::kRead;
    if (errno == EINTR || errno == EAGAIN) continue;
    return SwitchFileRead::kUnreadable;
  }
  return SwitchFileRead::kRead;
}

}  // namespace cv
