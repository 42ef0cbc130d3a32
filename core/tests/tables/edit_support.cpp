/*
 * Turns what the table suites look at into plain values and strings that a test can compare.
 * Expressions are parsed, bound to the open tables and then evaluated, in that order, and their
 * handles are released here. Reading rows moves the table's current row and ends by clearing the
 * error stack.
 */
#include "edit_support.h"

#include <cstdio>
#include <fstream>
#include <sstream>

#include "foundation/error_stack.h"
#include "language/expressions/expression.h"
#include "language/interpreter/interpreter.h"
#include "foundation/memory_handle.h"
#include "language/expressions/name_binding.h"
#include "open_table_support.h"
#include "tables/open_tables.h"
#include "tables/rows/row_fetch.h"
#include "foundation/charset.h"
#include "foundation/value.h"

namespace cvtest {

// Whatever out held before is overwritten, not freed, so pass a value that owns nothing.
bool Evaluate(const std::string &text, cv::Value *out) {
  *out = cv::Value{};
  cv::MemHandle code = cv::ParseExpressionText(text.c_str(), 0);
  if (!code) return false;
  // Binding gets the handle's address, so the handle is cast to code only after binding has
  // succeeded.
  bool ok = cv::ResolveExpressionNames(0, nullptr, &code) &&
            cv::EvaluateExpression(static_cast<const cv::ExpressionCode *>(code), out);
  ffree2(&code);
  return ok;
}

std::string AsCsvText(const cv::Value &v, int charset) {
  char buf[64];
  switch (v.tag) {
    case cv::kTagChar: {
      // A null text counts as empty, and a text of blanks only also ends as "".
      std::string t = cv::GetValueString(&v) ? cv::GetValueString(&v) : "";
      while (!t.empty() && t.back() == ' ') t.pop_back();
      if (charset < 0) return t;
      std::string utf8;
      cv::CharsetToUtf8(charset, t.data(), t.size(), &utf8);
      return utf8;
    }
    case cv::kTagSmallInt: return std::to_string(v.u.smallInt);
    case cv::kTagInteger: return std::to_string(v.u.integer);
    case cv::kTagLargeInt: return std::to_string(v.u.largeInt);
    case cv::kTagLogical: return v.u.logical ? "T" : "F";
    case cv::kTagDate:
      if (v.u.date.month == 0) return "";
      std::snprintf(buf, sizeof buf, "%04d/%02d/%02d", v.u.date.year, v.u.date.month, v.u.date.day);
      return buf;
    case cv::kTagTime:
      // Hour 0 is midnight and prints "00:00:00", so a negative hour marks the empty time.
      if (v.u.time.hour < 0) return "";
      std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", v.u.time.hour, v.u.time.minute, v.u.time.second);
      return buf;
    case cv::kTagDateTime:
      // The date alone decides: with month 0 the time part is ignored.
      if (v.u.dateTime.date.month == 0) return "";
      std::snprintf(buf, sizeof buf, "%04d/%02d/%02d %02d:%02d:%02d", v.u.dateTime.date.year,
                    v.u.dateTime.date.month, v.u.dateTime.date.day, v.u.dateTime.time.hour,
                    v.u.dateTime.time.minute, v.u.dateTime.time.second);
      return buf;
    default: return "?";
  }
}

std::vector<std::string> TableRows(const std::string &table, const std::vector<std::string> &columns) {
  std::vector<std::string> rows;
  // An unknown table gives no rows, just as an empty one does.
  cv::TableRecord *t = cv::FindTable(table.c_str());
  if (!t) return rows;
  // Each column's expression made once and evaluated on every row (null: it does not
  // parse or names nothing there, "<error>" on each row).
  std::vector<cv::MemHandle> codes;
  for (const std::string &column : columns) {
    cv::MemHandle code = cv::ParseExpressionText((table + "." + column).c_str(), 0);
    // A failed column still takes its place in codes, as null, so that codes[i] stays paired with
    // columns[i].
    if (code && !cv::ResolveExpressionNames(0, nullptr, &code)) ffree2(&code);
    codes.push_back(code);
  }
  const std::int32_t count = cv::GetTableRowCount(t);
  for (std::int32_t r = 1; r <= count; ++r) {
    // The evaluation below is given no row number; it reads the row fetched here.
    if (!cv::FetchRow(t, cv::kFetchRow, r)) {
      rows.push_back("-");
      continue;
    }
    std::string line;
    for (std::size_t i = 0; i < columns.size(); ++i) {
      if (i) line += "|";
      char buffer[1024] = "";
      const bool ok = codes[i] && cv::EvaluateToText(static_cast<const cv::ExpressionCode *>(codes[i]), buffer,
                                                     sizeof buffer, 0);
      line += ok ? std::string(buffer) : "<error>";
    }
    rows.push_back(line);
  }
  for (cv::MemHandle &code : codes)
    if (code) ffree2(&code);
  // This also drops errors posted before the call, so read those first.
  cv::ClearErrors();
  return rows;
}

cv::TableStorage *StorageOf(const std::string &table) {
  cv::TableRecord *t = cv::FindTable(table.c_str());
  // Only the first member's storage is given; null when the table is unknown or has no members.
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
