// Helpers of the table suites: expressions evaluated over the open tables, values written as
// the fixtures' outside reader writes them, and the rows of a table read as text through Fetch.
#pragma once

#include <string>
#include <vector>

#include "tables/table_record.h"
#include "foundation/value.h"
#include "statement_support.h"

namespace cvtest {

// The value of an expression over the open tables; false when it does not parse, bind or
// evaluate. The caller frees the value.
bool Evaluate(const std::string &expression, cv::Value *out);
// A value as the outside reader's CSV files write it: texts without trailing blanks (turned
// to UTF-8 from the given character set, or left as they are for a negative one), dates
// "YYYY/MM/DD", times "HH:MM:SS", logicals "T"/"F", empty dates and times as "".
std::string AsCsvText(const cv::Value &v, int charset = -1);
// Every row of the table as "col1|col2|..." of the given column expressions; deleted rows
// (that do not load) as "-".
std::vector<std::string> TableRows(const std::string &table, const std::vector<std::string> &columns);
cv::TableStorage *StorageOf(const std::string &table);
// The bytes of a file ("" when missing).
std::string FileBytes(const std::string &path);

}  // namespace cvtest
