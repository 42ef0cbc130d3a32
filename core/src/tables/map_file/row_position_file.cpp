// The row-position file (.ID): one little-endian 32-bit map-file position per row,
// row r at offset 4 x (r - 1); 0 means the row has no object. The file is reached
// through its virtual file handle, named after the table's base file or explicitly.
#include <cstring>

#include "foundation/file_kinds.h"
#include "tables/map_file/map_file.h"
#include "tables/map_file/map_file_internal.h"
#include "foundation/paths.h"
#include "foundation/vfile.h"

namespace cv {

using namespace mapimpl;

int OpenRowPositionFile(RowPositionFile *f, int baseFile, const char *name, int mode) {
  f->file = 0;
  f->uses = 0;
  f->writing = 0;
  f->image = nullptr;
  if (mode < kVFileRead || mode > kVFileCreate) return 0;
  f->file = NewVFileFor(baseFile, name, kKindId);
  if (!f->file) return 0;
  if (!BeginRowPositionUse(f, mode)) {
    VFileFree(f->file);
    f->file = 0;
    return 0;
  }
  return 1;
}

int BeginRowPositionUse(RowPositionFile *f, int mode) {
  if (!f || !f->file) return 0;
  if (VFileOpenBinary(f->file, mode, nullptr) < 0) return 0;
  ++f->uses;
  if (mode >= kVFileReadWrite) f->writing = 1;
  return 1;
}

int EndRowPositionUse(RowPositionFile *f, std::uint32_t rowCount) {
  if (!f || !f->file || f->uses <= 0) return 0;
  int ok = 1;
  // After a writing use the file covers every row of the table.
  if (f->writing && rowCount > 0 && VFileAccessMode(f->file) != kVFileRead) {
    std::uint32_t pos = 0;
    if (!GetRowPosition(rowCount, &pos, f)) ok = SetRowPosition(rowCount, 0, f);
  }
  // The last use: what the image changed goes to the file while it is open.
  if (f->uses == 1 && !WriteBackRowPositionImage(f)) ok = 0;
  if (--f->uses == 0) f->writing = 0;
  if (VFileClose(f->file) != 0) ok = 0;
  return ok;
}

int CloseRowPositionFile(RowPositionFile *f, std::uint32_t rowCount) {
  if (!f || !f->file) return 0;
  int ok = 1;
  while (f->uses > 0)
    if (!EndRowPositionUse(f, rowCount)) ok = 0;
  if (!ReleaseRowPositionImage(f)) ok = 0;
  VFileFree(f->file);
  f->file = 0;
  return ok;
}

int GetRowPosition(std::uint32_t row, std::uint32_t *position, void *context) {
  *position = 0;
  auto *f = static_cast<RowPositionFile *>(context);
  if (!f || !f->file || row < 1 || row > 0x20000000u) return 0;
  const std::int32_t at = static_cast<std::int32_t>((row - 1) * 4);
  if (f->image) {
    std::uint8_t b[4];
    if (RowPositionImageRead(f, static_cast<std::uint32_t>(at), b, 4) != 4) return 0;
    *position = GetU32(b);
    return *position != 0;
  }
  // A scan asks for every row in turn: while the file is in use, its entry is read in place
  // where the file's cache holds it (the seek and the copy cost more than the object read).
  if (const unsigned char *held = f->uses > 0 ? VFileHeldBytes(f->file, at, 4) : nullptr) {
    *position = GetU32(held);
    return *position != 0;
  }
  std::uint8_t b[4];
  if (VFileSeek(f->file, at, 0) != at || VFileRead(f->file, b, 4) != 4) return 0;
  *position = GetU32(b);
  return *position != 0;
}

int SetRowPosition(std::uint32_t row, std::uint32_t position, void *context) {
  auto *f = static_cast<RowPositionFile *>(context);
  if (!f || !f->file || row < 1 || row > 0x20000000u) return 0;
  const std::int32_t at = static_cast<std::int32_t>((row - 1) * 4);
  std::uint8_t b[4];
  PutU32(b, position);
  if (f->image) {
    // Rows between the end and the new entry read as zero entries there.
    const int wrote = RowPositionImageWrite(f, static_cast<std::uint32_t>(at), b, 4);
    if (wrote != 0) return wrote == 4;
  }
  // Rows between the end and the new entry are written as zero entries.
  std::int32_t end = VFileLength(f->file);
  if (end < 0) return 0;
  static const std::uint8_t zeros[256] = {0};
  while (end < at) {
    const int n = at - end > 256 ? 256 : at - end;
    if (VFileSeek(f->file, end, 0) != end || VFileWrite(f->file, zeros, n) != n) return 0;
    end += n;
  }
  return VFileSeek(f->file, at, 0) == at && VFileWrite(f->file, b, 4) == 4;
}

}  // namespace cv
