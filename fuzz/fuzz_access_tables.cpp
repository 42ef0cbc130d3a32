// Access tables with their row key file: the input is a byte k, a 4-byte little-endian
// length n, then n bytes of an .mdb database and the rest as the row key file (".aid", the
// numbers that keep the rows of an AutoNumber key). The database's k-th table with a plain
// name (counted round) is registered, its row key file put beside the table's .TAB, and the table opened as a user
// opens it: every row fetched (bounded) with its columns, a query run over it, and the
// table closed, so the numbering from a damaged row key file meets the table's records.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "app/app.h"
#include "coordsys/coordsys.h"
#include "harness_support.h"
#include "language/expressions/name_binding.h"
#include "tables/open_tables.h"
#include "platform/access_db/access_db.h"
#include "language/statements/statement_files.h"
#include "tables/table_record.h"

namespace {

constexpr int kMaxRows = 120;
constexpr int kMaxColumns = 12;

void IgnoreOutput(const char *) {}

void Run(const std::string &text) { cv::RunTypedStatement(text.c_str()); }

// A name that can stand in a quoted statement text and as a file name.
bool PlainName(const std::string &name) {
  if (name.empty() || name.size() > 30) return false;
  for (char c : name)
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_')) return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  cvfuzz::Init();
  if (size < 5 || size > (1u << 20)) return 0;
  cv::SetMessageWindowSink(IgnoreOutput);
  const int choice = data[0];
  ++data;
  --size;
  std::size_t n = static_cast<std::size_t>(data[0]) | static_cast<std::size_t>(data[1]) << 8 |
                  static_cast<std::size_t>(data[2]) << 16 | static_cast<std::size_t>(data[3]) << 24;
  if (n > size - 4) n = size - 4;
  const std::vector<std::uint8_t> database(data + 4, data + 4 + n);
  std::string table;
  {
    cv::AccessDatabasePtr db;
    if (cv::OpenAccessDatabaseBuffer(database.data(), database.size(), "", &db) != cv::kAccessDbOk) return 0;
    std::vector<std::string> plain;
    for (const std::string &name : cv::ListAccessTables(db.get()))
      if (PlainName(name)) plain.push_back(name);
    if (!plain.empty()) table = plain[static_cast<std::size_t>(choice) % plain.size()];
  }
  if (table.empty()) return 0;
  const std::string mdb = cvfuzz::WriteInputFile("fuzz.mdb", database.data(), database.size());
  // The registration numbers the rows afresh: the row key file is put in place after it.
  if (cv::RunTypedStatement(("Register Table \"" + mdb + "\" Type ACCESS Table \"" + table + "\"").c_str()) &&
      !cvfuzz::WriteInputFile((table + ".aid").c_str(), data + 4 + n, size - 4 - n).empty() &&
      cv::RunTypedStatement(("Open Table \"" + cvfuzz::TempDir() + "/" + table + ".TAB\" As FuzzTable").c_str())) {
    const cv::TableRecord *t = cv::FindTable("FuzzTable");
    const int columns = t ? (t->columnCount < kMaxColumns ? t->columnCount : kMaxColumns) : 0;
    std::string print = "Print FuzzTable.RowID";
    for (int c = 1; c <= columns; ++c) print += " + \" \" + FuzzTable.col(" + std::to_string(c) + ")";
    Run("Fetch First From FuzzTable");
    const std::int32_t rows = t ? cv::GetTableRowCount(t) : 0;
    for (int row = 0; row < kMaxRows && row < rows; ++row) {
      Run(print);
      if (!cv::RunTypedStatement("Fetch Next From FuzzTable")) break;
    }
    Run("Fetch Last From FuzzTable");
    Run("Fetch Rec 3 From FuzzTable");
    Run(print);
    Run("Select * From FuzzTable Where RowID > 1 Order By 1 Desc Into FuzzSelection");
    Run("Print TableInfo(FuzzSelection, 8)");
  }
  cv::CloseAllTables();
  cv::FreeStatementVariables();
  cv::FreeSessionCoordSysTable();
  cvfuzz::EndInput();
  return 0;
}
