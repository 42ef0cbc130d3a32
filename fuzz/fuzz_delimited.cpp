// Fuzz target of the delimited-text reader: the first byte chooses the delimiter (bit 0:
// tab, else comma) and the header line (bit 1); the rest is the text file. The file is
// split line by line, registered (its columns inferred and a .TAB written), opened as a
// table and every row fetched. Whatever the bytes, each step refuses with an error or
// succeeds, and nothing is left open.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "tables/sources/delimited_source.h"
#include "foundation/error_stack.h"
#include "tables/sources/foreign_registration.h"
#include "harness_support.h"
#include "tables/open_tables.h"
#include "tables/rows/row_fetch.h"
#include "tables/sources/table_source.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  cvfuzz::Init();
  if (size < 1 || size > 65536) return 0;
  const std::uint8_t flags = data[0];
  const std::string text(reinterpret_cast<const char *>(data + 1), size - 1);
  const char delimiter = (flags & 1) ? '\t' : ',';

  // The splitter on every line of its own.
  std::vector<cv::DelimitedField> fields;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    cv::SplitDelimitedLine(line.c_str(), delimiter, &fields);
    start = end + 1;
  }

  const std::string path = cvfuzz::WriteInputFile("fuzz.txt", data + 1, size - 1);
  const std::string tab = cvfuzz::TempDir() + "/fuzz.TAB";
  ::unlink(tab.c_str());
  cv::SourceOpenOptions options{};
  cv::InitSourceOpenOptions(cv::kSourceKindDelimited, &options);
  options.delimiter = delimiter;
  options.titles = (flags & 2) ? 1 : 0;
  if (cv::WriteRegistrationTabFile(tab.c_str(), path.c_str(), cv::kSourceKindDelimited, &options) &&
      cv::OpenTableByFile(tab.c_str(), "fuzzed", 1, 0, 1, 1)) {
    cv::TableRecord *t = nullptr;
    cv::FindTableEntry("fuzzed", nullptr, &t, 1);
    if (t && cv::AcquireTable(t)) {
      int n = 0;
      while (n++ < 2000 && cv::FetchRow(t, cv::kFetchNext, 0) >= 0) {
        if (t->currentRow > cv::GetTableRowCount(t)) break;
        cv::ClearErrors();
      }
      cv::FetchRow(t, cv::kFetchRow, 1);
      cv::ReleaseTable(t);
    }
  }
  cv::CloseAllTables();
  cvfuzz::EndInput();
  return 0;
}
