// Helpers of the edit suites: expressions evaluated as text over the open tables, and the
// rows of a table read as text through Fetch.
#pragma once

#include <string>
#include <vector>

#include "table_record.h"

namespace cvtest {

// The value of an expression over the open tables as text ("<error>" when it fails).
std::string EvalText(const std::string &expression);
// Every row of the table as "col1|col2|..." of the given column expressions; deleted rows
// (that do not load) as "-".
std::vector<std::string> TableRows(const std::string &table, const std::vector<std::string> &columns);
cv::TableStorage *StorageOf(const std::string &table);
// The bytes of a file ("" when missing).
std::string FileBytes(const std::string &path);

}  // namespace cvtest
