// A browser opened from a command starts with the columns the table's metadata names under
// "\DefaultBrowser\Columns", else with every column; a damaged or empty list is no list.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "windows/browser/browser_window.h"
#include "foundation/error_stack.h"
#include "render/fonts.h"
#include "language/interpreter/interpreter.h"
#include "tables/open_tables.h"
#include "platform/graphics/graphics.h"
#include "test_support.h"
#include "windows/registry/window_registry.h"

namespace {

// Returns the interpreter's result, 1 when the statement succeeded, taken before the second clear
// so that no error state carries over into the next statement.
int DefaultColumnsRun(const std::string &text) {
  cv::ClearErrors();
  cv::SetErrorReportMode(2);
  const int ok = cv::RunStatementQuiet(text.c_str(), 0);
  cv::ClearErrors();
  return ok;
}

// Builds the statement that stores one key: the key argument is the part after Columns, such as
// "\Count". Quotes in the value are doubled so they survive inside the quoted literal: "Twice"
// with its own quotes is sent as """Twice""".
std::string DefaultColumnsKey(const std::string &key, const std::string &value) {
  std::string quoted;
  for (char c : value) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
  return "Metadata Table countries SetKey \"\\DefaultBrowser\\Columns" + key + "\" To \"" + quoted + "\"";
}

class BrowserDefaultColumns : public ::testing::Test {
 protected:
  void SetUp() override {
    cv::SetScreenResolution(96, 96);
    cv::ResetDisplayScale();
    cv::InitFonts();
    // The test writes metadata into the table, so it opens a copy and leaves the fixture alone.
    const std::string path = cvtest::CopyFixtureTable("world/countries", cvtest::FreshFolder("browser_default_columns"));
    ASSERT_EQ(DefaultColumnsRun("Open Table \"" + path + "\" As countries"), 1);
  }
  void TearDown() override {
    cv::CloseAllAppWindows();
    cv::CloseAllTables();
    cv::ClearErrors();
    cvtest::TakeShownMessages();
  }
};

TEST_F(BrowserDefaultColumns, TheMetadataNamesTheColumnsABrowserStartsWith) {
  struct Case {
    const char *what;
    // Key suffix and unquoted value, written in order before the browser opens.
    std::vector<std::pair<std::string, std::string>> keys;
    std::vector<std::string> names;
  } cases[] = {
      {"no list", {}, {"code", "name", "area_deg", "parts", "founded", "updated"}},
      {"two columns, one named",
       {{"\\Count", "2"}, {"\\Column\\1\\Expression", "name"}, {"\\Column\\2\\Expression", "area_deg * 2"},
        {"\\Column\\2\\Alias", "\"Twice\""}},
       {"name", "Twice"}},
      {"a column without an expression is left out", {{"\\Count", "3"}}, {"name", "Twice"}},
      {"a count that is no number", {{"\\Count", "two"}}, {"code", "name", "area_deg", "parts", "founded", "updated"}},
  };
  // The cases share one open table and build on each other, so their order matters. The third only
  // raises the count to 3: columns 1 and 2 are still stored from the second, and column 3 has no
  // expression, which leaves name and Twice.
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    for (const auto &key : c.keys) ASSERT_EQ(DefaultColumnsRun(DefaultColumnsKey(key.first, key.second)), 1);
    ASSERT_EQ(cv::BrowseTable("countries"), 1);
    cv::BrowserRecord *b = cv::GetBrowserRecord(cv::GetTopWindowOfType(cv::kWinBrowser));
    ASSERT_NE(b, nullptr);
    std::vector<std::string> names;
    for (const cv::ColumnInfo &col : b->columns) names.push_back(col.name);
    // Compares order and number as well as the names.
    EXPECT_EQ(names, c.names);
    cv::CloseAppWindow(cv::GetTopWindowOfType(cv::kWinBrowser));
  }
}

}  // namespace
