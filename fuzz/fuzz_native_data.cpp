// Native data files (.DAT): the input is a whole file. The table definition that names
// the columns lives in another file, so the columns are made from the field descriptors
// themselves: a field of 2, 4 or 8 bytes is read as one of the binary types of that
// size (which one: the sum of its name's bytes decides), others as their letter says.
// Every record is read (bounded) and the first written into a new native file.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "tables/formats/dbase/dbase_file.h"
#include "dbf_harness.h"
#include "harness_support.h"
#include "foundation/value.h"

namespace {

unsigned TypeOf(const cv::DbfField &f) {
  unsigned pick = 0;
  for (char c : f.name) pick += static_cast<unsigned char>(c);
  switch (f.type) {
    case 'C':
      if (f.length == 2 && pick % 2) return cv::kTagSmallInt;
      if (f.length == 4) {
        const unsigned types[] = {cv::kTagInteger, cv::kTagDate, cv::kTagTime, cv::kTagChar};
        return types[pick % 4];
      }
      if (f.length == 8) {
        const unsigned types[] = {cv::kTagFloat, cv::kTagDateTime, cv::kTagLargeInt, cv::kTagChar};
        return types[pick % 4];
      }
      return cv::kTagChar;
    case 'L': return cv::kTagLogical;
    case 'M': return cv::kTagMemo;
    case 'N': return pick % 2 ? cv::kTagFloat : cv::kTagDecimal;
    default: return cv::kTagChar;  // refused when the source is opened
  }
}

// The columns the descriptors stand for; empty when the file does not open.
std::vector<cv::DbfColumn> ColumnsOf(const std::string &path) {
  std::vector<cv::DbfColumn> columns;
  const int h = cv::NewVFileHandle(path.c_str(), 0);
  if (h <= 0) return columns;
  cv::DbfFile *dbf = nullptr;
  if (cv::OpenDbfFile(h, &dbf, 1, 0) == cv::kDbfOk && dbf) {
    for (int i = 0; i < dbf->fieldCount; ++i) {
      const cv::DbfField &f = dbf->fields[i];
      cv::DbfColumn c{};
      std::memcpy(c.name, f.name, sizeof f.name);
      c.name[sizeof f.name] = 0;
      c.type = TypeOf(f);
      c.width = f.length;
      c.decimals = f.decimals;
      columns.push_back(c);
    }
    cv::CloseDbfFile(dbf);
  }
  cv::VFileFree(h);
  return columns;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  cvfuzz::Init();
  const std::string in = cvfuzz::WriteInputFile("input.dat", data, size);
  const std::string out = cvfuzz::TempDir() + "/output.dat";
  std::vector<cv::DbfColumn> columns = ColumnsOf(in);
  if (!columns.empty()) {
    for (cv::DbfColumn &c : columns)
      if (c.type == cv::kTagChar) cv::PrepareDbfColumn(&c);
    const cvfuzz::DbfKind kind{cv::CreateDbfSource, cv::OpenDbfSource, cv::ReadDbfSourceRecord,
                               cv::AppendDbfSourceRecord};
    cvfuzz::ReadAndWriteBack(kind, in, out, cvfuzz::InputCharset(data, size), columns);
    cv::FreeDbfColumns(columns.data(), static_cast<int>(columns.size()));
  }
  cvfuzz::EndInput();
  return 0;
}
