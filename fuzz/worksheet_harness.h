// The worksheet readers' fuzz harness, shared by the Excel and Lotus targets: the bytes are
// read into the worksheet model, every sheet's used range and every name is resolved and
// turned into columns, and every cell of the ranges is converted; then the file is
// registered as a table (columns inferred, a .TAB written), opened, and every row fetched.
// Whatever the bytes, each step refuses with an error or succeeds, and nothing is left open.
#pragma once

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/error_stack.h"
#include "tables/sources/foreign_registration.h"
#include "harness_support.h"
#include "tables/open_tables.h"
#include "tables/rows/row_fetch.h"
#include "tables/sources/table_source.h"
#include "foundation/value.h"
#include "tables/formats/worksheet/worksheet.h"

namespace {

void WalkRange(const cv::Worksheet &w, const cv::WorksheetRange &r) {
  std::vector<cv::WorksheetColumn> columns;
  cv::BuildWorksheetColumns(w, r, true, &columns);
  cv::BuildWorksheetColumns(w, r, false, &columns);
  if (r.sheet < 0 || r.sheet >= static_cast<int>(w.sheets.size())) return;
  int visited = 0;
  for (const cv::WorksheetCell &c : w.sheets[static_cast<std::size_t>(r.sheet)].cells) {
    if (++visited > 5000) break;
    const cv::WorksheetCell *found = cv::FindWorksheetCell(w.sheets[static_cast<std::size_t>(r.sheet)], c.row, c.column);
    cv::Value v{};
    if (found) cv::WorksheetCellValue(w, *found, &v);
    cv::FreeValue(&v);
  }
}

// One input of a worksheet reader: read, every range resolved and walked, then registered
// as a table (file name `fileName`, source kind `kind`), opened and fetched row by row.
inline int RunWorksheetInput(const std::uint8_t *data, std::size_t size,
                             bool (*read)(const std::uint8_t *, std::size_t, cv::Worksheet *),
                             const char *fileName, int kind) {
  cvfuzz::Init();
  if (size > 1 << 20) return 0;
  cv::Worksheet w;
  if (read(data, size, &w)) {
    for (std::size_t i = 0; i < w.sheets.size() && i < 16; ++i) {
      cv::WorksheetRange r;
      if (cv::ResolveWorksheetRange(w, w.sheets[i].name.c_str(), &r)) WalkRange(w, r);
    }
    for (std::size_t i = 0; i < w.names.size() && i < 16; ++i) {
      cv::WorksheetRange r;
      if (cv::ResolveWorksheetRange(w, w.names[i].name.c_str(), &r)) WalkRange(w, r);
    }
    cv::WorksheetRange r;
    for (const char *text : {"", "A1:C5", "A:A1..B:C3", "R1C1:R3C3", "Sheet1!A1:B2", "Sheet1!A1:A1", "B3"})
      if (cv::ResolveWorksheetRange(w, text, &r)) WalkRange(w, r);
  }
  if (size <= 65536) {
    const std::string path = cvfuzz::WriteInputFile(fileName, data, size);
    const std::string tab = cvfuzz::TempDir() + "/fuzz.TAB";
    ::unlink(tab.c_str());
    cv::SourceOpenOptions options{};
    cv::InitSourceOpenOptions(kind, &options);
    options.titles = size % 2;
    if (cv::WriteRegistrationTabFile(tab.c_str(), path.c_str(), kind, &options) &&
        cv::OpenTableByFile(tab.c_str(), "fuzzed", 1, 0, 1, 1)) {
      cv::TableRecord *t = nullptr;
      cv::FindTableEntry("fuzzed", nullptr, &t, 1);
      if (t && cv::AcquireTable(t)) {
        int n = 0;
        while (n++ < 2000 && cv::FetchRow(t, cv::kFetchNext, 0) >= 0) {
          if (t->currentRow > cv::GetTableRowCount(t)) break;
          cv::ClearErrors();
        }
        cv::ReleaseTable(t);
      }
    }
    cv::CloseAllTables();
  }
  cvfuzz::EndInput();
  return 0;
}

}  // namespace
