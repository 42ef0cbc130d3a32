// The statements of a new grid theme: Create Grid from the theme's table, expression,
// ignore value, output file, clip layer, inflections (by percent or by value), Cell Min,
// border and interpolator with its parameters; Add Map of the grid's table; none at all
// when the theme lacks what the grid is made from.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "themes/grid_theme_part.h"
#include "foundation/memory_handle.h"
#include "tables/table_record.h"
#include "themes/theme_record.h"

namespace {
namespace grid_theme_statements_test {

// A table and a grid theme that points to it once Fill has run. The table is a plain member with
// just its name filled in, which is what the statement prints; the destructor frees the theme
// while the table still exists.
struct Made {
  cv::TableRecord table{};
  cv::ThemeRecord *theme = nullptr;
  Made() {
    std::strcpy(table.name, "places");
    theme = cv::NewGridTheme();
  }
  ~Made() { cv::FreeThemeHandle(&theme); }
};

// A theme over places' pop into the file given, by value from 10 to 20.
void Fill(Made *m, const char *file) {
  cv::ThemeRecord *t = m->theme;
  // A failed ASSERT leaves Fill alone, not the test that called it, so callers wrap the call in
  // ASSERT_NO_FATAL_FAILURE.
  ASSERT_NE(t, nullptr);
  cv::MemHandle code = nullptr;
  ASSERT_TRUE(cv::AllocHandle(8, &code, nullptr));
  ASSERT_TRUE(cv::SetThemeExpr(t, 0, code, "pop"));
  t->baseTable = &m->table;
  cv::GridThemePart *part = cv::GetGridPart(t);
  ASSERT_NE(part, nullptr);
  part->outputFile = file;
  part->interpolatorName = "TIN";
  part->cellMin = 50;
  part->inflectionMethod = 3;
  // An inflection holds a value, a percent and a colour. Method 3 writes the value, so the second
  // one reads RGB(255, 0, 0) : 20, while its percent of 100 is not printed.
  part->inflections = {{10, 0, 0x0000FF}, {20, 100, 0xFF0000}};
}

TEST(GridThemeStatements, CreateGridSaysHowTheGridIsMade) {
  const struct {
    const char *name;
    // Each case starts from the theme Fill makes and changes it through this function; lambdas
    // that capture nothing convert to such a pointer.
    void (*change)(cv::ThemeRecord *t, cv::GridThemePart *part);
    const char *expected;   // "" when no statement can be written
  } cases[] = {
      {"by value, nothing else", [](cv::ThemeRecord *, cv::GridThemePart *) {},
       "create grid from places with pop into \"/g/pop.tif\" CoordSys Earth Projection 1, 104 inflect 2 at "
       "RGB(0, 0, 255) : 10 RGB(255, 0, 0) : 20 round 0 # use 3 # cell min 50 interpolate with \"TIN\" using 0"},
      {"every clause",
       [](cv::ThemeRecord *t, cv::GridThemePart *part) {
         ASSERT_TRUE(cv::SetIgnoreNumber(t, 1, 0));
         t->roundTo = 0.5;
         part->clipLayer = "states";
         part->border = 2;
         part->interpolatorName = "IDW";
         part->interpolatorVersion = "100";
         // The expected text lists EXPONENT before SEARCH RADIUS, the reverse of the order given
         // here, and puts their count, 2, after using.
         part->interpolatorParameters = {{"SEARCH RADIUS", 6.5}, {"EXPONENT", 2}};
         // Method 0 writes percents, so these three print 0, 50 and 100 instead of 10, 15 and 20.
         part->inflectionMethod = 0;
         part->inflections = {{10, 0, 0x000000}, {15, 50, 0x808080}, {20, 100, 0xFFFFFF}};
       },
       "create grid from places with pop ignore 0 into \"/g/pop.tif\" CoordSys Earth Projection 1, 104 clipping "
       "table states inflect 3 by percent at RGB(0, 0, 0) : 0 RGB(128, 128, 128) : 50 RGB(255, 255, 255) : 100 "
       "round 0.5 # use 0 # cell min 50 border 2 interpolate with \"IDW\" version \"100\" using 2 \"EXPONENT\" : "
       "\"2\" \"SEARCH RADIUS\" : \"6.5\""},
      {"a quote in the file name",
       [](cv::ThemeRecord *, cv::GridThemePart *part) { part->outputFile = "/g/\"pop\".tif"; },
       "create grid from places with pop into \"/g/\"\"pop\"\".tif\" CoordSys Earth Projection 1, 104 inflect 2 at "
       "RGB(0, 0, 255) : 10 RGB(255, 0, 0) : 20 round 0 # use 3 # cell min 50 interpolate with \"TIN\" using 0"},
      {"no file", [](cv::ThemeRecord *, cv::GridThemePart *part) { part->outputFile.clear(); }, ""},
      {"no interpolator", [](cv::ThemeRecord *, cv::GridThemePart *part) { part->interpolatorName.clear(); }, ""},
      {"no table", [](cv::ThemeRecord *t, cv::GridThemePart *) { t->baseTable = nullptr; }, ""},
      {"one inflection", [](cv::ThemeRecord *, cv::GridThemePart *part) { part->inflections.resize(1); }, ""},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    // A new theme for each case keeps one change from reaching the next. The last four cases each
    // take away one thing the statement needs and expect an empty string; two inflections are
    // enough, as the first case shows, but one is not.
    Made m;
    ASSERT_NO_FATAL_FAILURE(Fill(&m, "/g/pop.tif"));
    ASSERT_NO_FATAL_FAILURE(c.change(m.theme, cv::GetGridPart(m.theme)));
    // The coordinate system clause comes from the caller and appears word for word after the file
    // name.
    EXPECT_EQ(cv::WriteGridInterpolationStatement(0, m.theme, "CoordSys Earth Projection 1, 104"), c.expected);
  }
}

TEST(GridThemeStatements, AddMapShowsTheGridsTable) {
  // The layer is named after the output file, not after the theme's base table places: folder and
  // extension go, and a space becomes an underscore, so /g/my grid.asc gives my_grid. Window 0
  // leaves the window clause out, and without a file there is no statement.
  const struct {
    std::uintptr_t window;
    const char *file, *expected;
  } cases[] = {
      {0, "/g/pop.tif", "add map auto layer pop"},
      {7, "/g/pop.tif", "add map window 7 auto layer pop"},
      {7, "/g/my grid.asc", "add map window 7 auto layer my_grid"},
      {7, "", ""},
  };
  for (const auto &c : cases) {
    Made m;
    ASSERT_NO_FATAL_FAILURE(Fill(&m, c.file));
    EXPECT_EQ(cv::WriteGridThemeSource(c.window, m.theme), c.expected) << c.file;
  }
}

}  // namespace grid_theme_statements_test
}  // namespace
