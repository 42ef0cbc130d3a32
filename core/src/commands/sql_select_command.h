// Query > SQL Select (302): six fields (columns, tables, condition, grouping, ordering,
// result table) become one Select statement; with two tables named and no condition typed,
// a join condition is proposed.
#pragma once

#include <string>

namespace cv {

struct SqlSelectFields {
  std::string columns, tables, where, groupBy, orderBy, into;
};
// "Select C From T", then " Where", " Group By", " Order By" and " Into" for those given;
// empty when no column is given.
std::string ComposeSqlSelect(const SqlSelectFields &f);
// The join condition of two open tables: the equality of a column both have (same name and
// type), else the objects of the one with regions containing or within the other's; empty
// when none applies.
std::string ProposeJoinCondition(const char *first, const char *second);
int RunSqlSelectCommand();
void InstallSqlSelectCommand();

}  // namespace cv
