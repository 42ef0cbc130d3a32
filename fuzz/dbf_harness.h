// What the two dBASE-format targets share: reading every record of a source, then
// writing the records read into a new file of the same columns, with values that do
// not fit cut or clamped as the old writers do.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/charset.h"
#include "tables/formats/dbase/dbase_source.h"
#include "foundation/memory_handle.h"
#include "foundation/paths.h"
#include "foundation/vfile.h"

namespace cvfuzz {

struct DbfKind {
  int (*create)(cv::DbfSource *, cv::DbfColumn *, int);
  int (*open)(cv::DbfSource *, cv::DbfColumn *, int);
  int (*read)(cv::DbfSource *, std::uint32_t, cv::DbfColumn *);
  int (*append)(cv::DbfSource *, std::uint32_t *, cv::DbfColumn *);
};

constexpr std::uint32_t kMaxReadRecords = 4000;
constexpr std::uint32_t kMaxWrittenRecords = 40;

// The character set of an input's texts: Japanese (double-byte) when the byte at offset
// 29 (dBASE's language driver byte) is odd, else WindowsLatin1.
inline int InputCharset(const std::uint8_t *data, std::size_t size) {
  const bool japanese = size > 29 && (data[29] & 1);
  return cv::CharsetFromName(japanese ? "WindowsJapanese" : "WindowsLatin1");
}

inline void ReadAndWriteBack(const DbfKind &kind, const std::string &in, const std::string &out,
                             int charset, std::vector<cv::DbfColumn> &columns) {
  const int count = static_cast<int>(columns.size());
  cv::DbfSource src{};
  src.file = cv::NewVFileHandle(in.c_str(), 0);
  src.charset = charset;
  if (src.file > 0 && kind.open(&src, columns.data(), count) && cv::UseDbfSource(&src, 1, 0)) {
    std::vector<cv::DbfColumn> definitions(columns.size());
    for (std::size_t i = 0; i < columns.size(); ++i) {
      definitions[i] = cv::DbfColumn{};
      std::memcpy(definitions[i].name, columns[i].name, sizeof definitions[i].name);
      definitions[i].type = columns[i].type;
      definitions[i].width = columns[i].width;
      definitions[i].decimals = columns[i].decimals;
    }
    cv::DbfSource dst{};
    dst.file = cv::NewVFileHandle(out.c_str(), 0);
    dst.charset = charset;
    dst.fitValues = 1;
    const bool writing = dst.file > 0 && kind.create(&dst, definitions.data(), count) &&
                         cv::UseDbfSource(&dst, 2, 0);
    for (std::uint32_t r = 1; r <= src.recordCount && r <= kMaxReadRecords; ++r) {
      if (!kind.read(&src, r, columns.data())) continue;
      std::uint32_t row = 0;
      if (writing && r <= kMaxWrittenRecords) kind.append(&dst, &row, columns.data());
    }
    cv::CloseDbfSource(&src);
    if (writing) cv::CloseDbfSource(&dst);
    cv::FreeDbfSource(&dst);
    cv::FreeDbfColumns(definitions.data(), count);
    if (dst.file > 0) cv::VFileFree(dst.file);
  }
  cv::FreeDbfSource(&src);
  if (src.file > 0) cv::VFileFree(src.file);
}

}  // namespace cvfuzz
