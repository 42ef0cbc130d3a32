// Interchange files (.cvf with its .cvd): the input is a 4-byte little-endian length n,
// then n bytes of the header file, then the data file. The pair is read (header,
// objects, rows), written again and the written pair read back; read again one row at a
// time, which must give the same rows as the whole read; then imported into a native
// table (the rows before a damaged object too), which is closed again.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "foundation/error_stack.h"
#include "harness_support.h"
#include "interchange/interchange_file.h"
#include "interchange/interchange_import.h"
#include "tables/open_tables.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  cvfuzz::Init();
  if (size < 4 || size > (1u << 20)) return 0;
  std::uint32_t n = 0;
  std::memcpy(&n, data, 4);
  if (n > size - 4) n = static_cast<std::uint32_t>(size - 4);
  const std::string cvf = cvfuzz::WriteInputFile("input.cvf", data + 4, n);
  cvfuzz::WriteInputFile("input.cvd", data + 4 + n, size - 4 - n);
  cv::InterchangeFile f;
  if (cv::ReadInterchangeFile(cvf.c_str(), &f)) {
    const std::string out = cvfuzz::TempDir() + "/output.cvf";
    if (cv::WriteInterchangeFile(out.c_str(), f)) {
      cv::InterchangeFile back;
      cv::ReadInterchangeFile(out.c_str(), &back);
      cv::FreeInterchangeFile(&back);
    }
  }
  // The same pair a row at a time: the same rows, the same damaged row.
  cv::InterchangeFile slices;
  cv::InterchangeReader reader;
  if (cv::BeginInterchangeRead(cvf.c_str(), &slices, &reader)) {
    std::size_t rows = 0;
    bool same = true;
    while (true) {
      const int more = cv::ReadInterchangeRows(&reader, &slices, 1);
      for (const auto &row : slices.rows) {
        same = same && rows < f.rows.size() && f.rows[rows] == row;
        ++rows;
      }
      cv::FreeInterchangeFile(&slices);
      if (!more) break;
    }
    if (!slices.brokenAt && (!same || rows != f.rows.size())) __builtin_trap();
    cv::EndInterchangeRead(&reader);
  }
  cv::FreeInterchangeFile(&f);
  const std::string tab = cvfuzz::TempDir() + "/imported.tab";
  cv::ImportInterchangeFile(cvf.c_str(), tab.c_str(), 1, nullptr);
  cv::CloseAllTables();
  cv::ClearErrors();
  cvfuzz::EndInput();
  return 0;
}
