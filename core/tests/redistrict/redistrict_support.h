// What the redistricting tests share: statements run as a user types them, the district
// browser's contents, and the check of the browser against a grouped Select of the
// counties with the selected counties counted in the target district.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "foundation/memory_handle.h"
#include "tables/table_record.h"
#include "statement_support.h"

namespace redistricttest {

using cvtest::RunStatement;

// An expression of an open table evaluated on its current row.
struct Bound {
  cv::MemHandle code = nullptr;
  Bound(const std::string &text, cv::TableRecord *table);
  ~Bound();
  Bound(const Bound &) = delete;
  Bound &operator=(const Bound &) = delete;
  std::string Text() const;
  double Number() const;
};

// What the browser shows, line by line: the district names in order, and per district the
// values of the columns after the first.
struct Shown {
  std::vector<std::string> order;
  std::map<std::string, std::vector<double>> rows;
};
Shown BrowserContents();

// The redistricter made over counties By state_fips With Count, Sum(area_sqdeg),
// Percent(area_sqdeg), Brush shows the counts, areas and percentages the counties give.
void ExpectBrowserMatches(const std::string &step);

}  // namespace redistricttest
