// The row-position file (.ID): one little-endian 32-bit map-file position per row,
// row r at offset 4 x (r - 1); 0 means the row has no object.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "map_file.h"
#include "map_file_internal.h"

namespace cv {

using namespace mapimpl;

int OpenRowPositionFile(RowPositionFile *f, const char *path, int mode) {
  f->writing = mode >= 2;
  int flags = mode == 1 ? O_RDONLY : O_RDWR;
  if (mode == 3) flags |= O_CREAT | O_TRUNC;
  f->fd = open(path, flags | O_CLOEXEC, 0644);
  return f->fd >= 0;
}

int CloseRowPositionFile(RowPositionFile *f, std::uint32_t rowCount) {
  int ok = 1;
  if (f->fd >= 0 && f->writing && rowCount > 0) {
    std::uint32_t pos = 0;
    if (!GetRowPosition(rowCount, &pos, f)) ok = SetRowPosition(rowCount, 0, f);
  }
  if (f->fd >= 0) close(f->fd);
  f->fd = -1;
  return ok;
}

int GetRowPosition(std::uint32_t row, std::uint32_t *position, void *context) {
  *position = 0;
  auto *f = static_cast<RowPositionFile *>(context);
  if (!f || f->fd < 0 || row < 1 || row > 0x40000000u) return 0;
  std::uint8_t b[4];
  if (pread(f->fd, b, 4, static_cast<off_t>(row - 1) * 4) != 4) return 0;
  *position = GetU32(b);
  return *position != 0;
}

int SetRowPosition(std::uint32_t row, std::uint32_t position, void *context) {
  auto *f = static_cast<RowPositionFile *>(context);
  if (!f || f->fd < 0 || row < 1 || row > 0x40000000u) return 0;
  const off_t at = static_cast<off_t>(row - 1) * 4;
  struct stat sb;
  if (fstat(f->fd, &sb) != 0) return 0;
  // Rows between the end and the new entry are written as zero entries.
  off_t end = sb.st_size;
  static const std::uint8_t zeros[256] = {0};
  while (end < at) {
    off_t n = at - end > 256 ? 256 : at - end;
    if (pwrite(f->fd, zeros, static_cast<size_t>(n), end) != n) return 0;
    end += n;
  }
  std::uint8_t b[4];
  PutU32(b, position);
  return pwrite(f->fd, b, 4, at) == 4;
}

}  // namespace cv
