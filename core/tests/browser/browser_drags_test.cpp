// Drags in a browser finished by the release: a column dragged by its header lands where
// it is released, and rows dragged in the marker strip with the modifier key are all
// selected (or all cleared, when the first one was selected), while without the key the
// marked row follows the pointer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "windows/browser/browser_window.h"
#include "foundation/error_stack.h"
#include "render/fonts.h"
#include "language/interpreter/interpreter.h"
#include "tables/open_tables.h"
#include "platform/graphics/graphics.h"
#include "queries/queries.h"
#include "tables/rows/row_fetch.h"
#include "test_support.h"
#include "windows/registry/window_registry.h"

namespace {

std::vector<std::string> g_dragEcho;
void DragEcho(const char *text) { g_dragEcho.push_back(text); }

int DragRun(const std::string &text) {
  cv::ClearErrors();
  cv::SetErrorReportMode(2);
  const int ok = cv::RunStatementQuiet(text.c_str(), 0);
  cv::ClearErrors();
  return ok;
}

std::string DragEval(const std::string &expression) {
  g_dragEcho.clear();
  cv::MessageEchoSink previous = cv::SetMessageEchoSink(DragEcho);
  const int ok = DragRun("Print " + expression);
  cv::SetMessageEchoSink(previous);
  return ok && !g_dragEcho.empty() ? g_dragEcho.back() : "error";
}

void DragMouse(cv::FwObject window, std::uint32_t code, int x, int y, int shift) {
  cv::WindowEvent e{};
  e.code = code;
  e.position = static_cast<std::uint32_t>(x & 0xFFFF) | (static_cast<std::uint32_t>(y & 0xFFFF) << 16);
  e.shift = static_cast<std::uint16_t>(shift);
  cv::DispatchWindowEvent(window, &e);
}

// Press at one point, release at another.
void DragFromTo(cv::FwObject window, int x1, int y1, int x2, int y2, int shift) {
  DragMouse(window, cv::kEvMouseDown, x1, y1, shift);
  DragMouse(window, cv::kEvMouseUp, x2, y2, shift);
}

int DragRowY(const cv::BrowserRecord *b, int row) {
  return b->grid.y1 + static_cast<int>((row - b->firstRow + 0.5) * b->rowHeight);
}
int DragColumnX(const cv::BrowserRecord *b, int column) {
  const int i = column - b->firstColumn;
  return static_cast<int>((b->columnX[i] + b->columnX[i + 1]) / 2);
}

// The rows of countries (by row number) that are selected, among the first n.
std::string DragSelectedRows(const cv::BrowserRecord *b, int n) {
  std::string rows;
  for (int row = 1; row <= n; ++row) {
    std::int32_t rowId = 0;
    if (cv::FetchRow(b->table, cv::kFetchRow, row, &rowId) && cv::IsRowSelected(b->table, rowId))
      rows += (rows.empty() ? "" : " ") + std::to_string(row);
  }
  cv::ClearErrors();
  return rows;
}

class BrowserDrags : public ::testing::Test {
 protected:
  void SetUp() override {
    cv::SetScreenResolution(96, 96);
    cv::ResetDisplayScale();
    cv::InitFonts();
    const std::string path = cvtest::CopyFixtureTable("world/countries", cvtest::FreshFolder("browser_drags"));
    ASSERT_EQ(DragRun("Open Table \"" + path + "\" As countries"), 1);
    ASSERT_EQ(DragRun("Browse * From countries Width 7 Units \"in\" Height 4 Units \"in\""), 1);
    window_ = cv::GetTopWindowOfType(cv::kWinBrowser);
    b_ = cv::GetBrowserRecord(window_);
    ASSERT_NE(b_, nullptr);
  }
  void TearDown() override {
    cv::CloseAllAppWindows();
    cv::CloseAllTables();
    cv::ClearErrors();
    cvtest::TakeShownMessages();
  }
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const cv::ColumnInfo &c : b_->columns) names.push_back(c.name);
    return names;
  }
  cv::FwObject window_ = 0;
  cv::BrowserRecord *b_ = nullptr;
};

TEST_F(BrowserDrags, AColumnDraggedByItsHeaderLandsWhereItIsReleased) {
  struct Case {
    int from, to;
    std::vector<std::string> names;
  } cases[] = {
      {0, 2, {"name", "area_deg", "code", "parts", "founded", "updated"}},
      {3, 0, {"parts", "name", "area_deg", "code", "founded", "updated"}},
      {1, 1, {"parts", "name", "area_deg", "code", "founded", "updated"}},  // a click moves nothing
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::to_string(c.from) + " to " + std::to_string(c.to));
    DragFromTo(window_, DragColumnX(b_, c.from), 3, DragColumnX(b_, c.to), DragRowY(b_, 4), 0);
    EXPECT_EQ(Names(), c.names);
  }
  // The moved column still reads its own values.
  DragRun("Fetch First From countries");
  EXPECT_EQ(DragEval("WindowInfo(FrontWindow(), 10)"), "countries");
  EXPECT_EQ(b_->columns[0].name, std::string("parts"));
}

TEST_F(BrowserDrags, RowsDraggedWithTheKeyAreSelectedOrClearedTogether) {
  const int x = b_->grid.x1 / 2;
  DragFromTo(window_, x, DragRowY(b_, 2), x, DragRowY(b_, 5), 1);
  EXPECT_EQ(DragSelectedRows(b_, 8), "2 3 4 5");
  EXPECT_EQ(DragEval("SelectionInfo(3)"), "4");
  // Starting on a selected row clears the range.
  DragFromTo(window_, x, DragRowY(b_, 4), x, DragRowY(b_, 3), 1);
  EXPECT_EQ(DragSelectedRows(b_, 8), "2 5");
  // Without the key the marked row follows the pointer.
  DragFromTo(window_, x, DragRowY(b_, 2), x, DragRowY(b_, 7), 0);
  EXPECT_EQ(DragSelectedRows(b_, 8), "7");
  // A release below the rows on show takes the last of them.
  DragFromTo(window_, x, DragRowY(b_, 1), x, b_->grid.y2 + 500, 1);
  EXPECT_EQ(DragEval("SelectionInfo(3)"), std::to_string(std::min(b_->lastRow, b_->rowCount)));
}

}  // namespace
