// The statement text of themes: every kind written in command and workspace form and run
// back into the same theme (the written text of the copy is the same text), the settings
// comment, Date/Time/DateTime ignore values, and a theme whose text is far larger than a
// statement buffer written whole.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/error_stack.h"
#include "render/fonts.h"
#include "language/interpreter/interpreter.h"
#include "windows/map/map_window.h"
#include "windows/map/map_window_writer.h"
#include "tables/open_tables.h"
#include "foundation/paths.h"
#include "render/symbols.h"
#include "test_support.h"
#include "themes/theme_record.h"
#include "themes/theme_statement_writer.h"
#include "windows/registry/window_registry.h"

namespace {

int WriterRun(const std::string &text, unsigned *error = nullptr) {
  cv::ClearErrors();
  cv::SetErrorReportMode(2);
  const int ok = cv::RunStatementQuiet(text.c_str(), 0);
  if (error) *error = cv::GetErrorStack()->postCount ? cv::GetErrorStack()->entries[0].id : 0;
  cv::ClearErrors();
  return ok;
}

cv::MapWindowRecord *WriterMap() { return cv::GetMapRecord(cv::GetTopWindowOfType(cv::kWinMap)); }
cv::ThemeRecord *WriterTopTheme() {
  cv::LayerRecord *layer = cv::GetMapLayer(WriterMap(), 0);
  return layer ? layer->theme : nullptr;
}

std::string WriterText(const cv::ThemeRecord *t, int form, int set = 0) {
  std::string text;
  EXPECT_EQ(cv::WriteShadeStatement(0, t, set ? 0 : 1, form, set, &text), 1);
  return text;
}

class ThemeStatementWriter : public ::testing::Test {
 protected:
  void SetUp() override {
    cv::InitUserFolders();
    cv::SetScreenResolution(96, 96);
    cv::InitFonts();
    cv::LoadVectorSymbols();
    for (const char *t : {"world/countries.tab", "world/places.tab"})
      WriterRun("Open Table \"" + cvtest::FixturePath(t) + "\"");
  }
  void TearDown() override {
    cv::CloseAllAppWindows();
    cv::CloseAllTables();
    cv::ClearErrors();
    cvtest::TakeShownMessages();
  }
};

// Each kind: made by its statement, written, removed, run again from the written text and
// written once more: the two texts are the same, in both forms.
TEST_F(ThemeStatementWriter, EveryKindRoundTrips) {
  struct Case {
    const char *table;
    const char *statement;
  } cases[] = {
      {"countries", "Shade 1 With area_deg Ignore 0 Ranges Apply Color Use Color Brush (2, 255, 0) "
                    "0 : 10 Brush (2, 255, 0), 10 : 100.5 Brush (2, 65280, 0) Pen (1, 2, 0), "
                    "100.5 : 1000 Line (2, 2, 255) Default Brush (1, 0, 0) Style Replace Off # round 5 color 1 #"},
      {"countries", "Shade 1 With name Values \"Aland\" Brush (2, 255, 0), \"Quote \"\"x\"\"\" Symbol (35, 0, 12) "
                    "Default Brush (2, 16777215, 0)"},
      {"countries", "Shade 1 With parts Values Apply Color 1, 2, 3"},
      {"places", "Shade 1 With pop Graduated 0 : 0 5000 : 36 Symbol (34, 255, 18) Inflect Symbol (34, 65280, 18) "
                 "Vary Size By \"const\""},
      {"places", "Shade 1 With pop Density 250 Circle Width 4 Color 16711680"},
      {"places", "Shade 1 With pop, code Pie Angle 45 Counter Max Size 0.8 Units \"in\" At Value 1000 "
                 "Vary Size By \"log\" Border Pen (1, 2, 255) Position Right Below "
                 "Style Brush (2, 255, 0), Brush (2, 65280, 0)"},
      {"places", "Shade 1 With pop Half Pie Fixed Max Size 2 Units \"cm\" Position Center"},
      {"places", "Shade 1 With pop, code Bar Max Size 1 Units \"in\" At Value 10 Width 0.25 Units \"in\" "
                 "Frame Brush (2, 12632256, 0) Position Left Above Style Brush (2, 255, 0), Brush (2, 65280, 0)"},
      {"places", "Shade 1 With pop, code Stacked Bar Fixed Max Size 1 Units \"in\" Width 0.25 Units \"in\""},
      {"places", "Shade 1 With pop Bar Normalized Max Size 1 Units \"in\""},
  };
  for (const Case &c : cases) {
    for (int form : {cv::kThemeCommandForm, cv::kThemeWorkspaceForm}) {
      SCOPED_TRACE(std::string(c.statement) + (form ? " (workspace form)" : " (command form)"));
      cv::CloseAllAppWindows();
      ASSERT_EQ(WriterRun(std::string("Map From ") + c.table), 1);
      ASSERT_EQ(WriterRun(c.statement), 1);
      const cv::ThemeRecord *t = WriterTopTheme();
      ASSERT_NE(t, nullptr);
      const int type = t->themeType;
      const int bins = t->rangeCount;
      std::string text;
      ASSERT_EQ(cv::WriteShadeStatement(0, t, 1, form, 0, &text), 1);
      EXPECT_NE(text.find("# "), std::string::npos) << "the settings comment follows";
      // Written over the base layer (2 while the theme stands above it); after the theme is
      // removed the base is layer 1 again.
      ASSERT_EQ(WriterRun("Remove Map Layer 1"), 1);
      ASSERT_EQ(WriterTopTheme(), nullptr);
      const std::string again = "Shade 1" + text.substr(text.find(' ', 6));
      unsigned error = 0;
      ASSERT_EQ(WriterRun(again, &error), 1) << text << " error " << error;
      const cv::ThemeRecord *u = WriterTopTheme();
      ASSERT_NE(u, nullptr);
      EXPECT_EQ(u->themeType, type);
      EXPECT_EQ(u->rangeCount, bins);
      std::string second;
      ASSERT_EQ(cv::WriteShadeStatement(0, u, 1, form, 0, &second), 1);
      EXPECT_EQ(second, text);
    }
  }
}

TEST_F(ThemeStatementWriter, CommandAndWorkspaceShapes) {
  ASSERT_EQ(WriterRun("Map From countries"), 1);
  ASSERT_EQ(WriterRun("Shade 1 With area_deg Ranges 0 : 10, 10 : 20"), 1);
  const cv::ThemeRecord *t = WriterTopTheme();
  const std::string command = WriterText(t, cv::kThemeCommandForm);
  EXPECT_EQ(command.find('\n'), std::string::npos) << "one line";
  EXPECT_EQ(command.rfind("shade 2 with area_deg ranges apply all use all ", 0), 0u) << command;
  EXPECT_NE(command.find("10 : 20 "), std::string::npos);
  EXPECT_NE(command.find("default "), std::string::npos);
  const std::string workspace = WriterText(t, cv::kThemeWorkspaceForm);
  EXPECT_NE(workspace.find("\n  0 : 10 "), std::string::npos) << workspace;
  const std::string set = WriterText(t, cv::kThemeCommandForm, 1);
  EXPECT_EQ(set.rfind("set shade 1 ranges ", 0), 0u) << "Set Shade has no With list: " << set;
  EXPECT_EQ(WriterRun(set), 1);
}

// Date, Time and DateTime ignore values are written and read back as the same values.
TEST_F(ThemeStatementWriter, DateAndTimeIgnoreValuesAreWritten) {
  struct Case {
    const char *table;
    const char *statement;
  } cases[] = {
      {"countries", "Shade 1 With founded Ignore StringToDate(\"19450624\") Ranges 19000101 : 19500101, 19500101 : 20200101"},
      {"countries", "Shade 1 With updated Ignore StringToDateTime(\"20200301123456789\") Values 20200301000000000"},
      {"places", "Shade 1 With noon Ignore StringToTime(\"12:30:15\") Values 120000000"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.statement);
    cv::CloseAllAppWindows();
    ASSERT_EQ(WriterRun(std::string("Map From ") + c.table), 1);
    ASSERT_EQ(WriterRun(c.statement), 1);
    const cv::ThemeRecord *t = WriterTopTheme();
    ASSERT_NE(t, nullptr);
    ASSERT_TRUE(t->rangeFlags & cv::kRangeIgnoreSet);
    const cv::Value before = t->ignoreValue;
    const std::string text = WriterText(t, cv::kThemeCommandForm);
    ASSERT_NE(text.find(" ignore "), std::string::npos) << text;
    cv::Value kept{};
    ASSERT_TRUE(cv::DuplicateValue(&kept, &before));
    ASSERT_EQ(WriterRun("Remove Map Layer 1"), 1);
    ASSERT_EQ(WriterRun("Shade 1" + text.substr(text.find(' ', 6))), 1) << text;
    const cv::ThemeRecord *u = WriterTopTheme();
    ASSERT_NE(u, nullptr);
    EXPECT_TRUE(u->rangeFlags & cv::kRangeIgnoreSet);
    EXPECT_EQ(u->ignoreValue.tag, kept.tag);
    std::string a, b;
    EXPECT_EQ(cv::ThemeValueLiteral(&kept, &a), 1);
    EXPECT_EQ(cv::ThemeValueLiteral(&u->ignoreValue, &b), 1);
    EXPECT_EQ(a, b) << text;
    char ta[64] = "", tb[64] = "";
    cv::ValueToText(&kept, ta, sizeof ta, -1);
    cv::ValueToText(&u->ignoreValue, tb, sizeof tb, -1);
    EXPECT_STREQ(ta, tb);
    cv::FreeValue(&kept);
  }
}

// Far more text than a 320000-byte statement buffer holds: written whole, every value and
// the comment at the end.
TEST_F(ThemeStatementWriter, LargeValuesThemeIsWrittenWhole) {
  ASSERT_EQ(WriterRun("Map From countries"), 1);
  ASSERT_EQ(WriterRun("Shade 1 With name Values \"a\""), 1);
  cv::ThemeRecord *t = WriterTopTheme();
  ASSERT_NE(t, nullptr);
  const int n = 1500;
  ASSERT_EQ(cv::ResizeThemeBins(t, n), 1);
  for (int i = 1; i <= n; ++i) {
    const std::string value = "value " + std::to_string(i) + " " + std::string(200, 'x');
    cv::FreeValue(&t->bins[i].minValue);
    ASSERT_EQ(cv::MakeValue(&t->bins[i].minValue, cv::kTagChar, value.c_str()), 1);
    t->bins[i].binFlags = cv::kBinShown | cv::kBinBrushSet;
  }
  const std::string text = WriterText(t, cv::kThemeWorkspaceForm);
  EXPECT_GT(text.size(), 320000u);
  for (int i : {1, 750, 1500})
    EXPECT_NE(text.find("\"value " + std::to_string(i) + " "), std::string::npos) << i;
  EXPECT_NE(text.find(" default "), std::string::npos);
  EXPECT_EQ(text.substr(text.size() - 3), "# \n") << "the comment ends the text";
}

// A map's workspace text makes its thematic layers again over the same bases, and the
// layers' settings after them count the thematic layers.
TEST_F(ThemeStatementWriter, MapWorkspaceTextMakesTheThemesAgain) {
  ASSERT_EQ(WriterRun("Map From places, countries"), 1);
  ASSERT_EQ(WriterRun("Shade 2 With area_deg Ranges 0 : 10 Brush (2, 255, 0), 10 : 1000"), 1);
  ASSERT_EQ(WriterRun("Shade 1 With pop Graduated 0 : 0 1000 : 24"), 1);
  ASSERT_EQ(WriterRun("Set Map Layer 4 Display Off"), 1);  // countries
  const cv::FwObject window = cv::GetTopWindowOfType(cv::kWinMap);
  std::string text;
  ASSERT_EQ(cv::WriteMapWindowText(window, WriterMap(), &text, 0, nullptr, cv::kMapWriteNoPosition), 1);
  cv::CloseAllAppWindows();
  unsigned error = 0;
  ASSERT_EQ(WriterRun(text, &error), 1) << text << " error " << error;
  cv::MapWindowRecord *map = WriterMap();
  ASSERT_NE(map, nullptr);
  ASSERT_EQ(cv::GetMapLayerCount(map), 4) << text;
  const int kinds[] = {cv::kThemeGraduated, -1, cv::kThemeRanges, -1};
  for (int i = 0; i < 4; ++i) {
    const cv::LayerRecord *l = cv::GetMapLayer(map, i);
    EXPECT_EQ(l->theme ? l->theme->themeType : -1, kinds[i]) << i;
  }
  EXPECT_EQ(cv::GetMapLayer(map, 3)->displayMode, cv::kLayerDisplayOff) << text;
  EXPECT_EQ(cv::GetMapLayer(map, 1)->table, cv::FindTable("places"));
}

// Themes stacked over one base in an order their Shade statements alone would not make (a
// ranged theme shaded onto a graduated one stands above it, though a Shade over the base
// puts a graduated layer above ranges) come back from the workspace text in the same order,
// each with its own legend settings.
TEST_F(ThemeStatementWriter, MapWorkspaceTextKeepsTheOrderOfStackedThemes) {
  ASSERT_EQ(WriterRun("Map From places, countries"), 1);
  ASSERT_EQ(WriterRun("Shade 2 With area_deg Graduated 0 : 0 1000 : 24"), 1);
  ASSERT_EQ(WriterRun("Shade 2 With area_deg Ranges 0 : 10 Brush (2, 255, 0), 10 : 1000"), 1);
  ASSERT_EQ(WriterRun("Shade 2 With parts Density 1 : 2"), 1);
  ASSERT_EQ(WriterRun("Shade 1 With name Values \"a\", \"b\""), 1);
  const int kinds[] = {cv::kThemeValues, -1, cv::kThemeDensity, cv::kThemeRanges, cv::kThemeGraduated, -1};
  auto check = [&](cv::MapWindowRecord *map, const std::string &text) {
    ASSERT_EQ(cv::GetMapLayerCount(map), 6) << text;
    for (int i = 0; i < 6; ++i) {
      const cv::LayerRecord *l = cv::GetMapLayer(map, i);
      EXPECT_EQ(l->theme ? l->theme->themeType : -1, kinds[i]) << i << "\n" << text;
      if (l->theme) {
        EXPECT_EQ(std::string(l->theme->legendTitle), "title " + std::to_string(i + 1)) << i << "\n" << text;
      }
    }
  };
  for (int i : {1, 3, 4, 5})
    ASSERT_EQ(WriterRun("Set Legend Layer " + std::to_string(i) + " Title \"title " + std::to_string(i) + "\""), 1);
  check(WriterMap(), "");
  const std::string path = cvtest::FreshFolder("stacked_themes") + "/stacked.wor";
  ASSERT_EQ(WriterRun("Save Workspace As \"" + path + "\""), 1);
  const std::string text = cvtest::ReadWhole(path);
  cv::CloseAllAppWindows();
  unsigned error = 0;
  ASSERT_EQ(WriterRun("Run Application \"" + path + "\"", &error), 1) << text << " error " << error;
  ASSERT_NE(WriterMap(), nullptr);
  check(WriterMap(), text);
}

// A theme on a joined query's alias of a column whose name the query has for another of its
// columns (the states' name beside the counties' name) is written by the alias, not by the
// name that would read back as the other column.
TEST_F(ThemeStatementWriter, AJoinedColumnAliasIsWrittenAsTheAlias) {
  for (const char *t : {"us/states.tab", "us/counties.tab"})
    ASSERT_EQ(WriterRun("Open Table \"" + cvtest::FixturePath(t) + "\""), 1);
  ASSERT_EQ(WriterRun("Select counties.name, states.name \"st\", counties.area_sqdeg \"ca\" From counties, states "
                      "Where counties.state_fips = states.fips Into j"),
            1);
  ASSERT_EQ(WriterRun("Map From j"), 1);
  const struct {
    const char *statement, *head;
  } cases[] = {
      {"Shade 1 With st Values \"Kansas\" Brush (2, 255, 0), \"Texas\" Brush (2, 65280, 0)", "shade 2 with st values"},
      {"Shade 1 With name Values \"Kansas\" Brush (2, 255, 0)", "shade 2 with name values"},
      {"Shade 1 With ca Ranges 0 : 1, 1 : 100", "shade 2 with ca ranges"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.statement);
    ASSERT_EQ(WriterRun(c.statement), 1);
    const std::string text = WriterText(WriterTopTheme(), cv::kThemeWorkspaceForm);
    EXPECT_EQ(text.rfind(c.head, 0), 0u) << text;
  }
}

}  // namespace
