#include "edit_support.h"

#include <fstream>
#include <sstream>

#include "error_stack.h"
#include "expression.h"
#include "interpreter.h"
#include "memory_handle.h"
#include "name_binding.h"
#include "open_table_support.h"
#include "open_tables.h"
#include "row_fetch.h"
#include "value.h"

namespace cvtest {

std::string EvalText(const std::string &text) {
  cv::MemHandle code = cv::ParseExpressionText(text.c_str(), 0);
  if (!code) return "<error>";
  char buffer[512] = "";
  bool ok = cv::ResolveExpressionNames(0, nullptr, &code) &&
            cv::EvaluateToText(static_cast<const cv::ExpressionCode *>(code), buffer,
                               sizeof buffer, 0);
  ffree2(&code);
  return ok ? std::string(buffer) : "<error>";
}

std::vector<std::string> TableRows(const std::string &table, const std::vector<std::string> &columns) {
  std::vector<std::string> rows;
  cv::TableRecord *t = cv::FindTable(table.c_str());
  if (!t) return rows;
  const std::int32_t count = cv::GetTableRowCount(t);
  for (std::int32_t r = 1; r <= count; ++r) {
    if (!cv::FetchRow(t, cv::kFetchRow, r)) {
      rows.push_back("-");
      continue;
    }
    std::string line;
    for (std::size_t i = 0; i < columns.size(); ++i) {
      if (i) line += "|";
      line += EvalText(table + "." + columns[i]);
    }
    rows.push_back(line);
  }
  cv::ClearErrors();
  return rows;
}

cv::TableStorage *StorageOf(const std::string &table) {
  cv::TableRecord *t = cv::FindTable(table.c_str());
  return t && t->memberCount > 0 ? t->members[0] : nullptr;
}

std::string FileBytes(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return "";
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

}  // namespace cvtest
