// The name table of a draw stream layer (draw_stream_names.h).
#include "windows/map/draw_stream_names.h"

#include <cstring>

#include "windows/map/draw_stream.h"
#include "tables/index_file.h"
#include "foundation/paths.h"

namespace cv {

namespace {

// A name as its fixed-width record holds it: cut at 254 bytes, padded with blanks.
void ToRecord(const std::string &name, std::uint8_t record[kStreamNameWidth]) {
  // Names that differ only in trailing blanks, or only after byte 254, give the same record and so
  // share one number.
  const std::size_t n = name.size() < static_cast<std::size_t>(kStreamNameWidth) ? name.size() : kStreamNameWidth;
  std::memcpy(record, name.data(), n);
  std::memset(record + n, ' ', kStreamNameWidth - n);
}

}  // namespace

int DrawStreamNames::Create() {
  Close();
  file_ = std::tmpfile();
  if (!file_) return 0;
  const int handle = NewTempVFile(nullptr);
  if (!handle || !CreateIndexFile(handle, 1, &index_)) {
    index_ = nullptr;
    Close();
    return 0;
  }
  // This use stays open for the life of the table; Close ends it before closing the index.
  if (!BeginIndexFileUse(index_, 2) || !AddIndexSlot(index_, kStreamNameWidth, &slot_)) {
    Close();
    return 0;
  }
  return 1;
}

void DrawStreamNames::Close() {
  if (file_) std::fclose(file_);   // a temporary file goes with its closing
  file_ = nullptr;
  if (index_) {
    while (index_->uses > 0) EndIndexFileUse(index_);
    CloseIndexFile(index_);   // temporary: the file goes too
  }
  index_ = nullptr;
  slot_ = 0;
  count_ = 0;
}

int DrawStreamNames::Lookup(const std::string &name, std::uint32_t *number) {
  if (!file_ || !index_) return 0;
  std::uint8_t record[kStreamNameWidth], key[kStreamNameWidth];
  ToRecord(name, record);
  std::memcpy(key, record, sizeof key);   // a search that misses overwrites its key
  std::uint32_t found = 0;
  const int hit = SearchIndex(index_, slot_, key, kSearchFirst, &found);
  if (hit < 0) return 0;
  if (hit == 1) {
    *number = found;
    return 1;
  }
  // The record goes to the file first, then to the index, and the count moves last. A failure in
  // between leaves count_ as it was, so the next new name writes over the same place. With two
  // names stored, a third goes to offset 508 and gets number 3.
  if (std::fseek(file_, static_cast<long>(count_) * kStreamNameWidth, SEEK_SET) != 0 ||
      std::fwrite(record, 1, kStreamNameWidth, file_) != static_cast<std::size_t>(kStreamNameWidth))
    return 0;
  if (InsertIndexEntry(index_, slot_, record, count_ + 1, 1) != 1) return 0;
  *number = ++count_;
  return 1;
}

// Numbers run from 1 to count_, so number 3 is read at offset 2 * 254 = 508. The seek is also what
// lets the stream change from writing in Lookup to reading here. A name of blanks alone comes back
// empty.
int DrawStreamNames::Read(std::uint32_t number, std::string *name) {
  if (!file_ || number < 1 || number > count_) return 0;
  char stored[kStreamNameWidth];
  if (std::fseek(file_, static_cast<long>(number - 1) * kStreamNameWidth, SEEK_SET) != 0 ||
      std::fread(stored, 1, kStreamNameWidth, file_) != static_cast<std::size_t>(kStreamNameWidth))
    return 0;
  std::size_t n = kStreamNameWidth;
  while (n > 0 && stored[n - 1] == ' ') --n;
  name->assign(stored, n);
  return 1;
}

}  // namespace cv
