// Default themes in table metadata: stored from a theme (and from the command-form writer
// when the wizard asks), read back into a Shade statement, used by Shade ... With Metadata
// and when a table is mapped; clearing removes every key; a failed store is reported; and a
// crafted .TAB whose keys hold statement text gets no statement run.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "app/app.h"
#include "themes/default_theme.h"
#include "foundation/error_stack.h"
#include "render/fonts.h"
#include "language/interpreter/interpreter.h"
#include "windows/map/map_window.h"
#include "tables/open_tables.h"
#include "foundation/paths.h"
#include "settings/preferences.h"
#include "render/symbols.h"
#include "tables/metadata/table_metadata.h"
#include "test_support.h"
#include "themes/theme_record.h"
#include "themes/theme_statement_writer.h"
#include "windows/registry/window_registry.h"

namespace {

int DefaultRun(const std::string &text, unsigned *error = nullptr) {
  cv::ClearErrors();
  cv::SetErrorReportMode(2);
  const int ok = cv::RunStatementQuiet(text.c_str(), 0);
  if (error) *error = cv::GetErrorStack()->postCount ? cv::GetErrorStack()->entries[0].id : 0;
  cv::ClearErrors();
  return ok;
}

cv::MapWindowRecord *DefaultMap() { return cv::GetMapRecord(cv::GetTopWindowOfType(cv::kWinMap)); }
cv::ThemeRecord *DefaultTopTheme() {
  cv::LayerRecord *layer = cv::GetMapLayer(DefaultMap(), 0);
  return layer ? layer->theme : nullptr;
}
std::string DefaultKey(cv::TableRecord *table, const char *key) {
  char text[512] = "";
  if (cv::GetTableMetadata(table, key, sizeof text, text) <= 0) return "<absent>";
  return text;
}

class DefaultTheme : public ::testing::Test {
 protected:
  void SetUp() override {
    cv::InitUserFolders();
    cv::SetScreenResolution(96, 96);
    cv::InitFonts();
    cv::LoadVectorSymbols();
    folder_ = cvtest::FreshFolder("default_theme");
    tab_ = cvtest::CopyFixtureTable("world/countries", folder_);
    ASSERT_EQ(DefaultRun("Open Table \"" + tab_ + "\""), 1);
    table_ = cv::FindTable("countries");
    ASSERT_NE(table_, nullptr);
  }
  void TearDown() override {
    std::int16_t off = 0;
    if (ownPreferences_) cv::FreePreferences();
    else cv::SetPreference(&off, 4, 1106, 2);
    cv::ClearErrors();
    cv::CloseAllAppWindows();
    cv::CloseAllTables();
    cv::ClearErrors();
    cvtest::TakeShownMessages();
  }
  std::string folder_, tab_;
  cv::TableRecord *table_ = nullptr;
  bool ownPreferences_ = false;
};

TEST_F(DefaultTheme, StoredReadBackAndAppliedWhenMapped) {
  ASSERT_EQ(DefaultRun("Map From countries"), 1);
  ASSERT_EQ(DefaultRun("Shade 1 With area_deg Ranges 0 : 10 Brush (2, 255, 0), 10 : 1000 "
                       "Default Brush (2, 65280, 0)"),
            1);
  cv::ThemeRecord *t = DefaultTopTheme();
  ASSERT_NE(t, nullptr);
  // The wizard's "save as default" goes through the command-form writer.
  t->saveAsDefaultTheme = 1;
  std::string text;
  ASSERT_EQ(cv::WriteShadeStatement(0, t, 1, cv::kThemeCommandForm, 0, &text), 1);
  t->saveAsDefaultTheme = 0;
  EXPECT_EQ(DefaultKey(table_, "\\DefaultTheme\\Bins\\Count"), "2");
  EXPECT_EQ(DefaultKey(table_, "\\DefaultTheme\\Expression"), "area_deg");
  EXPECT_EQ(DefaultKey(table_, "\\DefaultTheme\\ThemeType"), "0");
  EXPECT_EQ(cv::GetDefaultThemeBinCount(table_), 2);
  std::string shade;
  ASSERT_EQ(cv::BuildDefaultThemeStatement(table_, &shade, 1), 1);
  EXPECT_EQ(shade.rfind("shade 1 with area_deg ranges apply all use all ", 0), 0u) << shade;
  EXPECT_NE(shade.find("0 : 10 Brush (2,255,0) , 10 : 1000 default Brush (2,65280,0) "), std::string::npos)
      << shade;
  // With Metadata makes the same theme again.
  ASSERT_EQ(DefaultRun("Remove Map Layer 1"), 1);
  ASSERT_EQ(DefaultRun("Shade 1 With Metadata"), 1);
  ASSERT_NE(DefaultTopTheme(), nullptr);
  EXPECT_EQ(DefaultTopTheme()->rangeCount, 2);
  EXPECT_EQ(DefaultTopTheme()->bins[1].styles.brush.foreColor, 255u);
  // The keys travel in the .TAB: reopened and mapped with the preference on, the table
  // shows its default theme.
  cv::CloseAllAppWindows();
  ASSERT_EQ(DefaultRun("Close Table countries"), 1);
  ASSERT_NE(cvtest::ReadWhole(tab_).find("DefaultTheme"), std::string::npos);
  ASSERT_EQ(DefaultRun("Open Table \"" + tab_ + "\""), 1);
  std::int16_t on = 1;
  if (!cv::GetPreference(&on, 4, 1106, 2)) {
    cv::ClearErrors();
    ASSERT_EQ(cv::AllocPreferences(), 1);
    ownPreferences_ = true;
  }
  on = 1;
  ASSERT_EQ(cv::SetPreference(&on, 4, 1106, 2), 1);
  ASSERT_EQ(DefaultRun("Map From countries"), 1);
  ASSERT_EQ(cv::GetMapLayerCount(DefaultMap()), 2);
  ASSERT_NE(DefaultTopTheme(), nullptr);
  EXPECT_EQ(DefaultTopTheme()->rangeCount, 2);
}

TEST_F(DefaultTheme, ClearingRemovesEveryKey) {
  ASSERT_EQ(DefaultRun("Map From countries"), 1);
  ASSERT_EQ(DefaultRun("Shade 1 With area_deg Ranges 0 : 1, 1 : 2, 2 : 3 Brush (2, 255, 0)"), 1);
  ASSERT_EQ(cv::SaveDefaultTheme(DefaultTopTheme()), 1);
  EXPECT_EQ(DefaultKey(table_, "\\DefaultTheme\\Bins\\Bin\\3\\BinBrush"), "Brush (2,255,0) ");
  // A smaller theme saved over it leaves no key of the third bin.
  ASSERT_EQ(DefaultRun("Set Shade 1 Ranges 0 : 1, 1 : 2"), 1);
  ASSERT_EQ(cv::SaveDefaultTheme(DefaultTopTheme()), 1);
  EXPECT_EQ(DefaultKey(table_, "\\DefaultTheme\\Bins\\Bin\\3\\To"), "<absent>");
  // A count of 0 with stale keys beside it: clearing still removes them all.
  ASSERT_EQ(cv::SetTableMetadata(table_, "\\DefaultTheme\\Bins\\Count", "0"), 1);
  ASSERT_EQ(cv::ClearDefaultTheme(nullptr, table_), 1);
  for (const char *key : {"\\DefaultTheme\\Bins\\Count", "\\DefaultTheme\\Bins\\Bin\\1\\From",
                          "\\DefaultTheme\\Expression", "\\DefaultTheme\\DefaultBrush"})
    EXPECT_EQ(DefaultKey(table_, key), "<absent>") << key;
  EXPECT_EQ(cv::GetDefaultThemeBinCount(table_), 0);
  unsigned error = 0;
  EXPECT_EQ(DefaultRun("Shade 1 With Metadata", &error), 0);
  EXPECT_EQ(error, 1975u);
  EXPECT_EQ(cv::GetMapLayerCount(DefaultMap()), 2);
}

// Keys crafted to carry statements: the expression, a bound, a style and the kind. None
// makes a statement; the table and map stay as they were.
TEST_F(DefaultTheme, CraftedMetadataRunsNoStatement) {
  ASSERT_EQ(DefaultRun("Map From countries"), 1);
  struct Case {
    const char *key;
    const char *value;
  } cases[] = {
      {"\\DefaultTheme\\Expression", "area_deg ranges 0 : 1 default Close All"},
      {"\\DefaultTheme\\Bins\\Bin\\1\\From", "0 : 1 default Close All"},
      {"\\DefaultTheme\\Bins\\Bin\\1\\To", "1 Close All"},
      {"\\DefaultTheme\\Bins\\Bin\\1\\BinBrush", "Brush (2,255,0) Close All"},
      {"\\DefaultTheme\\Bins\\Bin\\1\\BinBrush", "Brush (2,255,0)\" Close All \""},
      {"\\DefaultTheme\\ThemeType", "0 Close All"},
      {"\\DefaultTheme\\Expression\\Ignore", "\"a\" Close All"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.value);
    ASSERT_EQ(cv::SetTableMetadata(table_, "\\DefaultTheme\\Expression", "area_deg"), 1);
    ASSERT_EQ(cv::SetTableMetadata(table_, "\\DefaultTheme\\ThemeType", "0"), 1);
    ASSERT_EQ(cv::SetTableMetadata(table_, "\\DefaultTheme\\Bins\\Count", "1"), 1);
    ASSERT_EQ(cv::SetTableMetadata(table_, "\\DefaultTheme\\Bins\\Bin\\1\\From", "0"), 1);
    ASSERT_EQ(cv::SetTableMetadata(table_, "\\DefaultTheme\\Bins\\Bin\\1\\To", "1"), 1);
    ASSERT_EQ(cv::SetTableMetadata(table_, c.key, c.value), 1);
    std::string text;
    EXPECT_EQ(cv::BuildDefaultThemeStatement(table_, &text, 1), 0) << text;
    cv::ClearErrors();
    unsigned error = 0;
    EXPECT_EQ(DefaultRun("Shade 1 With Metadata", &error), 0);
    EXPECT_NE(error, 0u);
    EXPECT_NE(cv::FindTable("countries"), nullptr) << "no Close All ran";
    ASSERT_NE(DefaultMap(), nullptr);
    EXPECT_EQ(cv::GetMapLayerCount(DefaultMap()), 1);
    ASSERT_EQ(cv::ClearDefaultTheme(nullptr, table_), 1);
  }
}

// A default theme that cannot be stored (the theme's table is a query result, whose
// metadata cannot be written) is reported, not swallowed.
TEST_F(DefaultTheme, FailedStoreIsReported) {
  ASSERT_EQ(DefaultRun("Select * From countries Where code < 50 Into q"), 1);
  ASSERT_EQ(DefaultRun("Map From q"), 1);
  ASSERT_EQ(DefaultRun("Shade 1 With area_deg Ranges 0 : 10, 10 : 1000"), 1);
  cv::ClearErrors();
  EXPECT_EQ(cv::SaveDefaultTheme(DefaultTopTheme()), 0);
  EXPECT_NE(cv::GetLastErrorCode(), 0u);
  cv::ClearErrors();
}

}  // namespace
