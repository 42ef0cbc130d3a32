// Foreign dBASE files (.DBF): the input is a whole file. Its columns are read from the
// field descriptors, every record read (bounded), and the first records written into a
// new dBASE file of the same columns.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "dbf_harness.h"
#include "harness_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  cvfuzz::Init();
  const std::string in = cvfuzz::WriteInputFile("input.dbf", data, size);
  const std::string out = cvfuzz::TempDir() + "/output.dbf";
  const int charset = cvfuzz::InputCharset(data, size);
  cv::DbfSource probe{};
  probe.file = cv::NewVFileHandle(in.c_str(), 0);
  probe.charset = charset;
  cv::DbfColumn *read = nullptr;
  int count = 0;
  if (probe.file > 0 && cv::ReadDbaseColumns(&probe, &read, &count)) {
    std::vector<cv::DbfColumn> columns(read, read + count);
    ::ffree2(&read);
    const cvfuzz::DbfKind kind{cv::CreateDbaseSource, cv::OpenDbaseSource, cv::ReadDbaseRecord,
                               cv::AppendDbaseRecord};
    cvfuzz::ReadAndWriteBack(kind, in, out, charset, columns);
    cv::FreeDbfColumns(columns.data(), count);
  }
  cv::FreeDbfSource(&probe);
  if (probe.file > 0) cv::VFileFree(probe.file);
  cvfuzz::EndInput();
  return 0;
}
