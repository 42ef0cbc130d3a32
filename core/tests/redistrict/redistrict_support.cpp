/*
 * Builds two independent pictures of the districts and compares them by district name. One comes
 * from evaluating the browser's own column expressions row by row, the other from a SQL grouping
 * adjusted for the current selection. Both depend on the current row, so a row must be fetched
 * before an expression is evaluated on it. The session, base table, selection and target district
 * are read from the running program, so a redistricting session must be open first.
 */
#include "redistrict_support.h"

#include <gtest/gtest.h>

#include <cmath>

#include "windows/browser/browser_window.h"
#include "foundation/error_stack.h"
#include "language/expressions/expression.h"
#include "language/interpreter/interpreter.h"
#include "language/expressions/name_binding.h"
#include "tables/open_tables.h"
#include "windows/redistrict/redistricter.h"
#include "tables/edits/row_edit.h"
#include "tables/rows/row_fetch.h"
#include "tables/row_id_list.h"
#include "foundation/value.h"

namespace redistricttest {

// If parsing or name resolution fails, code ends up null unless the handle survives; Text then
// gives an empty string and Number gives NAN.
Bound::Bound(const std::string &text, cv::TableRecord *table) {
  code = cv::ParseExpressionText(text.c_str(), 1);
  void *tables[1] = {table};
  if (code && !cv::ResolveExpressionNames(1, tables, &code)) ffree2(&code);
}
Bound::~Bound() {
  if (code) ffree2(&code);
}
std::string Bound::Text() const {
  cv::Value v{};
  char text[300] = "";
  if (code && cv::EvaluateExpression(static_cast<const cv::ExpressionCode *>(code), &v))
    cv::ValueToText(&v, text, sizeof text, -1);
  cv::FreeValue(&v);
  return text;
}
double Bound::Number() const {
  cv::Value v{};
  // NAN equals nothing, itself included, so a failed evaluation cannot pass a comparison as a real
  // zero.
  double d = NAN;
  if (!code || !cv::EvaluateExpression(static_cast<const cv::ExpressionCode *>(code), &v) ||
      !cv::ValueToDouble(&v, &d))
    d = NAN;
  cv::FreeValue(&v);
  return d;
}

namespace {

struct Tally {
  double count = 0, area = 0;
};

}  // namespace

Shown BrowserContents() {
  Shown out;
  cv::BrowserRecord *b = cv::GetBrowserRecord(cv::GetRedistrictSession());
  if (!b) return out;
  for (std::int32_t row = 1; row <= b->rowCount; ++row) {
    std::int32_t id = 0;
    // Fetched for its side effect: the column expressions below read the row this makes current,
    // and id itself is not used.
    if (!cv::FetchBrowserRow(b, row, &id)) continue;
    std::vector<double> values;
    std::string name;
    for (std::size_t c = 0; c < b->columns.size(); ++c) {
      cv::Value v{};
      char text[300] = "";
      double d = NAN;
      if (cv::EvaluateExpression(static_cast<const cv::ExpressionCode *>(b->columns[c].code), &v)) {
        cv::ValueToText(&v, text, sizeof text, -1);
        if (!cv::ValueToDouble(&v, &d)) d = NAN;
      }
      cv::FreeValue(&v);
      if (c == 0) name = text;
      else values.push_back(d);
    }
    out.order.push_back(name);
    out.rows[name] = values;
  }
  cv::ClearErrors();
  return out;
}

namespace {

std::vector<std::int32_t> SelectedCounties() {
  std::vector<std::int32_t> out;
  cv::TableRecord *t = nullptr;
  cv::RowIdList rows = nullptr;
  const cv::EditSelectionHooks &h = cv::GetEditSelectionHooks();
  // Source records are compared, not table pointers; a selection on some other table yields an
  // empty list.
  if (h.selectedRows && h.selectedRows(&t, &rows) && t &&
      cv::GetTableSourceRecord(t) == cv::GetTableSourceRecord(cv::GetRedistrictBaseTable())) {
    cv::RowIdCursor cursor{};
    for (std::int32_t id = cv::RowIdListNext(&rows, 1, &cursor); id >= 0; id = cv::RowIdListNext(&rows, 0, &cursor))
      out.push_back(id);
  }
  if (rows) ffree2(&rows);
  return out;
}

// The grouped Select of the counties as they stand, then the selected counties counted in
// the target district instead of their own.
std::map<std::string, Tally> Expected() {
  std::map<std::string, Tally> out;
  EXPECT_EQ(RunStatement("Select state_fips, Count(*), Sum(area_sqdeg) From counties Group By 1 Into reference NoSelect"), 1);
  cv::TableRecord *ref = cv::FindTable("reference");
  if (!ref) return out;
  {
    // The inner block destroys these expressions before the table they are bound to is closed
    // below.
    Bound name("COL1", ref), count("COL2", ref), area("COL3", ref);
    for (std::int32_t row = 1; row <= cv::GetTableRowCount(ref); ++row) {
      if (!cv::FetchRow(ref, cv::kFetchRow, row)) continue;
      out[name.Text()] = Tally{count.Number(), area.Number()};
    }
  }
  // Target districts are numbered from 1, so target 1 reads element 0.
  const std::string target = cv::GetDistricts()[static_cast<std::size_t>(cv::GetTargetDistrict() - 1)].name;
  cv::TableRecord *counties = cv::GetRedistrictBaseTable();
  Bound state("state_fips", counties), area("area_sqdeg", counties);
  for (std::int32_t id : SelectedCounties()) {
    if (!cv::FetchRowById(counties, id)) continue;
    // A target with no counties yet starts from a zero Tally. Moving one county from a district of
    // 10 to one of 4 gives 9 and 5; if it is already in the target, both references name the same
    // entry and the changes cancel.
    Tally &from = out[state.Text()];
    Tally &to = out[target];
    from.count -= 1;
    from.area -= area.Number();
    to.count += 1;
    to.area += area.Number();
  }
  RunStatement("Close Table reference");
  return out;
}

}  // namespace

void ExpectBrowserMatches(const std::string &step) {
  SCOPED_TRACE(step);
  const std::map<std::string, Tally> expected = Expected();
  const Shown shown = BrowserContents();
  double total = 0;
  for (const auto &[name, t] : expected) total += t.area;
  // A percentage divides the value by the total, both taken to the hundredth first.
  auto hundredths = [](double d) { return std::round(d * 100) / 100; };
  for (const auto &[name, t] : expected) {
    SCOPED_TRACE("district " + name);
    auto it = shown.rows.find(name);
    // A district emptied by the selection may be missing from the browser, but if it is listed its
    // values are still checked.
    if (t.count == 0 && it == shown.rows.end()) continue;
    ASSERT_NE(it, shown.rows.end());
    // Count, area, percentage and brush; the brush value is not compared.
    ASSERT_EQ(it->second.size(), 4u);
    EXPECT_EQ(it->second[0], t.count);
    EXPECT_NEAR(it->second[1], t.area, 1e-9);
    // Area 12.346 of 50.004 becomes 12.35 * 100 / 50 = 24.7, while unrounded values would give
    // about 24.69 and miss the tolerance.
    EXPECT_NEAR(it->second[2], hundredths(t.area) * 100 / hundredths(total), 1e-9);
  }
  // Every district the browser lists that the Select does not know holds nothing.
  for (const auto &[name, values] : shown.rows)
    if (!expected.count(name)) { EXPECT_EQ(values[0], 0) << name; }
}

}  // namespace redistricttest
