// The interpolator properties dialog of a grid theme, answered as a user would: the IDW and
// TIN plug-ins show their own parameters (search radius and border as distances of the
// cell size), bounded by the points' extents, and the theme keeps cell counts; the source
// table taken from a grid's metadata, message 1376 without one, a read-only grid's values
// shown but not changed. And the plug-ins' side of the dialog host on its own.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "settings/default_directories.h"
#include "app/dialog_answers.h"
#include "foundation/error_stack.h"
#include "rasters/grid_interpolation.h"
#include "themes/grid_interpolator_dialog.h"
#include "themes/grid_theme_part.h"
#include "tables/open_tables.h"
#include "raster_table_support.h"
#include "tables/table_record.h"
#include "themes/theme_record.h"
#include "themes/theme_template_file.h"
#include "themes/theme_templates.h"
#include "windows/registry/window_registry.h"
#include "test_support.h"

namespace {
namespace grid_interpolator_dialog_test {

using Params = std::map<std::string, double>;

// Each test gets its own open table of points and at most one theme at a time. The theme's part
// keeps distances as counts of cells, while the dialog shows and takes them in metres.
class GridInterpolatorDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = cvtest::FreshFolder("grid_interpolator_dialog");
    cv::ClearErrors();
    cvtest::TakeShownMessages();
    // Points over 2000 m by 1000 m.
    ASSERT_EQ(cvtest::RunText("Create Table pts (v Float) File " + Q("pts.tab")), 1) << cvtest::FirstErrorText();
    ASSERT_EQ(cvtest::RunText("Create Map For pts CoordSys NonEarth Units \"m\" Bounds (-10000, -10000) (10000, 10000)"), 1)
        << cvtest::FirstErrorText();
    ASSERT_EQ(cvtest::RunText("Set CoordSys Table pts"), 1) << cvtest::FirstErrorText();
    // Each row is "v, x, y": the text before the first comma is v, and + 2 skips the comma and the
    // space, so the last row gives v 5 at (700, 300). The first four rows are the corners that set
    // the extents to 2000 by 1000; the fifth lies inside and does not change them.
    for (const char *row : {"1, 0, 0", "2, 2000, 0", "3, 0, 1000", "4, 2000, 1000", "5, 700, 300"}) {
      std::string r = row;
      const std::string v = r.substr(0, r.find(','));
      const std::string xy = r.substr(r.find(',') + 2);
      ASSERT_EQ(cvtest::RunText("Insert Into pts (v, obj) Values (" + v + ", CreatePoint(" + xy + "))"), 1)
          << cvtest::FirstErrorText();
    }
    // Tests that close pts have its points read again from disk, so the inserted rows must be
    // saved here.
    ASSERT_EQ(cvtest::RunText("Commit Table pts"), 1) << cvtest::FirstErrorText();
  }
  void TearDown() override {
    // Answers left by a test that failed half-way would otherwise be taken by the next test's
    // dialog.
    cv::ForgetDialogAnswers();
    // The theme has pts or a grid as its base table, so it goes before the tables are closed.
    cv::FreeThemeHandle(&theme_);
    cvtest::RunText("Close All");
  }
  std::string Q(const std::string &name) { return "\"" + folder_ + "/" + name + "\""; }
  // Returns null when no table of that name is open; the test with the empty table name relies on
  // it.
  cv::TableRecord *Table(const char *name) {
    cv::TableRecord *t = nullptr;
    return cv::FindOpenTable(name, nullptr, &t) ? t : nullptr;
  }
  // The part returned belongs to theme_ and lasts until the next NewTheme or TearDown. The
  // interpolator's name is stored as given, so a case can pass "tin" in small letters.
  cv::GridThemePart *NewTheme(const char *table, const std::string &interpolator, const Params &params,
                              int cellMin = 100) {
    cv::FreeThemeHandle(&theme_);
    theme_ = cv::NewGridTheme();
    cv::GridThemePart *part = cv::GetGridPart(theme_);
    if (!part) return nullptr;
    part->interpolatorName = interpolator;
    part->interpolatorParameters = params;
    part->cellMin = cellMin;
    cv::SetBaseTable(theme_, Table(table));
    return part;
  }
  // Runs the dialog with the answers; every answer must have been used.
  bool Run(const std::string &answers) {
    const std::string path = folder_ + "/answers" + std::to_string(++count_) + ".txt";
    // The stream is a temporary, closed at the end of this statement, so the file is complete
    // before it is loaded.
    std::ofstream(path) << answers;
    EXPECT_TRUE(cv::LoadDialogAnswersFile(path.c_str()));
    // True only when the dialog is confirmed. After a refused OK the script has nothing more to
    // say, and the call returns false.
    const bool result = cv::RunGridPropertiesDialog(0, theme_);
    EXPECT_EQ(cv::DialogAnswersLeft(), 0u);
    return result;
  }
  std::string folder_;
  int count_ = 0;
  cv::ThemeRecord *theme_ = nullptr;
};

// Cell sizes: 1000 m / 1024 .. 1000 m / 10 (3 digits, rounded inwards); radius and border
// 0 .. 2000 m. Counts of cells: the extents over the cell size, rounded up from a half.
TEST_F(GridInterpolatorDialogTest, ThePluginsEditTheirParametersInDistances) {
  const struct {
    const char *what;
    const char *interpolator;
    // Distances here are in cells. {"CELL SIZE", 10} with {"SEARCH RADIUS", 30} opens as 300 m;
    // with a new cell size of 50 m it comes back as 300 / 50 = 6, and a border of 1 cell as 10 /
    // 50 = 0.2, so 0.
    Params before;
    int cellMin;
    // Controls 33 and 34 switched on come back as aggregation methods 2 and 3: the method is the
    // button's distance from control 31.
    std::string answers;
    bool confirmed;
    // After a confirmed dialog the map also holds the defaults of the parameters the theme lacked,
    // such as EXPONENT 2 and MAX POINTS 0. After a refused or cancelled one it equals before, with
    // no key added.
    Params after;
    // On confirming, cellMin becomes the shorter extent over the cell size, plus one: 1000 / 40 =
    // 25 gives 26. The part's border follows the BORDER parameter: 35 m over 10 m is 3.5, kept as
    // 4. Without confirmation neither moves, so the Cancel case expects border 0 although its
    // BORDER is 1.
    int cellMinAfter, border;
  } cases[] = {
      {"a radius of 3 cells of 100 m is 300 m; 250 m is 2.5 cells, kept as 3",
       "IDW", {{"CELL SIZE", 100}, {"SEARCH RADIUS", 3}}, 100,
       "dialog 6936\nset 14 250\nok\n", true,
       {{"CELL SIZE", 100}, {"SEARCH RADIUS", 3}, {"BORDER", 0}, {"EXPONENT", 2}, {"MAX POINTS", 0},
        {"AGGREGATION METHOD", 0}},
       11, 0},
      {"unchanged distances come back as the same cells",
       "IDW", {{"CELL SIZE", 40}, {"SEARCH RADIUS", 7}, {"BORDER", 2}, {"EXPONENT", 3}}, 100,
       "dialog 6936\nok\n", true,
       {{"CELL SIZE", 40}, {"SEARCH RADIUS", 7}, {"BORDER", 2}, {"EXPONENT", 3}, {"MAX POINTS", 0},
        {"AGGREGATION METHOD", 0}},
       26, 2},
      {"without a cell size: the shorter extent over Cell Min",
       "IDW", {{"SEARCH RADIUS", 5}}, 50,
       "dialog 6936\nset 17 1.5\nset 19 12\nset 33 on\nok\n", true,
       {{"CELL SIZE", 20}, {"SEARCH RADIUS", 5}, {"BORDER", 0}, {"EXPONENT", 1.5}, {"MAX POINTS", 12},
        {"AGGREGATION METHOD", 2}},
       51, 0},
      {"a new cell size divides the distances anew",
       "IDW", {{"CELL SIZE", 10}, {"SEARCH RADIUS", 30}, {"BORDER", 1}}, 100,
       "dialog 6936\nset 11 50\nok\n", true,
       {{"CELL SIZE", 50}, {"SEARCH RADIUS", 6}, {"BORDER", 0}, {"EXPONENT", 2}, {"MAX POINTS", 0},
        {"AGGREGATION METHOD", 0}},
       21, 0},
      {"TIN shows the cell size, the border and the aggregation",
       "tin", {{"CELL SIZE", 10}}, 100,
       "dialog 6937\nset 21 35\nset 34 on\nok\n", true,
       {{"CELL SIZE", 10}, {"BORDER", 4}, {"AGGREGATION METHOD", 3}}, 101, 4},
      {"a radius beyond the longer extent is refused",
       "IDW", {{"CELL SIZE", 100}, {"SEARCH RADIUS", 3}}, 100,
       "dialog 6936\nset 14 2500\nok\n", false,
       {{"CELL SIZE", 100}, {"SEARCH RADIUS", 3}}, 100, 0},
      {"a cell size finer than the extent over 1024 is refused",
       "IDW", {{"CELL SIZE", 100}}, 100,
       "dialog 6936\nset 11 0.5\nok\n", false, {{"CELL SIZE", 100}}, 100, 0},
      {"a fractional count of points is refused",
       "IDW", {{"CELL SIZE", 100}}, 100,
       "dialog 6936\nset 19 2.5\nok\n", false, {{"CELL SIZE", 100}}, 100, 0},
      {"Cancel keeps the theme's settings",
       "TIN", {{"CELL SIZE", 10}, {"BORDER", 1}}, 100,
       "dialog 6937\nset 21 500\ncancel\n", false, {{"CELL SIZE", 10}, {"BORDER", 1}}, 100, 0},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    cv::GridThemePart *part = NewTheme("pts", c.interpolator, c.before, c.cellMin);
    ASSERT_NE(part, nullptr);
    EXPECT_EQ(Run(c.answers), c.confirmed);
    // The whole maps are compared, so a stray key fails the case as much as a wrong value.
    EXPECT_EQ(part->interpolatorParameters, c.after);
    EXPECT_EQ(part->cellMin, c.cellMinAfter);
    EXPECT_EQ(part->border, c.border);
    // A refused value leaves a message behind; dropping it here keeps it out of the next case.
    cvtest::TakeShownMessages();
    cv::ClearErrors();
  }
}

// From the user's side: the theme wizard's last step lists the plug-ins (combo 15); the one
// chosen shows its own dialog from the Settings button, bounded by the points' extents in the
// map's unit.
TEST_F(GridInterpolatorDialogTest, TheWizardsSettingsButtonShowsTheChosenPluginsDialog) {
  // The wizard's template list lives in the test's own folder; the run's comes back after.
  char saved[1024] = "";
  cv::GetDefaultDirectoryOfKind(cv::kTemplateFileKind, saved, sizeof saved);
  const std::string templates = folder_ + "/templates/";
  std::filesystem::create_directories(templates);
  cv::SetDefaultDirectory(cv::kTemplateFileKind, templates.c_str());
  // Drops a list already loaded from the former folder, so the wizard works with the empty one
  // just set.
  cv::FreeTemplateList();
  ASSERT_EQ(cvtest::RunText("Map From pts"), 1) << cvtest::FirstErrorText();
  const std::string path = folder_ + "/wizard.txt";
  // Both presses of Settings (7) stand in the wizard step's own block, and the dialogs they open
  // are answered by the blocks after it, in order. The first 6937 has its 0.5 refused (1000 / 1024
  // is 0.977 rounded up), the second is cancelled, and then the step itself is.
  std::ofstream(path) << "dialog 5050\nset 14 on\npress 5\n"
                         "dialog 5065\nset 8 pts\nset 9 v\npress 5\n"
                         "dialog 5080\nset 15 TIN\npress 7\npress 7\ncancel\n"
                         "dialog 6937\nset 11 0.5\nok\n"
                         "dialog 6937\nset 21 35\ncancel\n";
  ASSERT_TRUE(cv::LoadDialogAnswersFile(path.c_str()));
  cvtest::RunText("Run Menu Command 307");
  // None left means that both presses opened the TIN dialog; one that did not open would leave its
  // block unused.
  EXPECT_EQ(cv::DialogAnswersLeft(), 0u);
  // The first answer's cell size was below the points' shorter extent over 1024.
  EXPECT_NE(cvtest::TakeShownMessages().find("Enter a number from 0.977 to 100."), std::string::npos);
  cv::ClearErrors();
  cv::CloseAllAppWindows();
  cv::FreeTemplateList();
  cv::SetDefaultDirectory(cv::kTemplateFileKind, saved);
}

TEST_F(GridInterpolatorDialogTest, AGridThemeFindsItsPointsThroughTheGridsMetadata) {
  ASSERT_EQ(cvtest::RunText("Create Grid From pts With v Into " + Q("g.tif") +
                              " Inflect 0 Cell Size 100 Interpolate With \"IDW\" Using 1 \"Search Radius\" : \"5\""),
            1)
      << cvtest::FirstErrorText();
  ASSERT_NE(Table("g"), nullptr);
  // With pts closed, the grid's metadata is the only way left to the points.
  ASSERT_EQ(cvtest::RunText("Close Table pts"), 1);
  cv::GridThemePart *part = NewTheme("g", "IDW", {{"CELL SIZE", 100}, {"SEARCH RADIUS", 5}});
  ASSERT_NE(part, nullptr);
  // The points are opened again from the metadata: their extents bound the radius.
  EXPECT_FALSE(Run("dialog 6936\nset 14 2100\nok\n"));
  EXPECT_NE(cvtest::TakeShownMessages().find("2000"), std::string::npos);
  // 800 m over cells of 100 m is 8, checked below; the refused 2100 before it must not stop a
  // second dialog from opening.
  EXPECT_TRUE(Run("dialog 6936\nset 14 800\nok\n"));
  EXPECT_EQ(part->interpolatorParameters["SEARCH RADIUS"], 8);
}

TEST_F(GridInterpolatorDialogTest, WithoutItsPointsTheDialogSaysSoAndChangesNothing) {
  ASSERT_EQ(cvtest::RunText("Create Grid From pts With v Into " + Q("g.tif") +
                              " Inflect 0 Cell Size 100 Interpolate With \"IDW\" Using 1 \"Search Radius\" : \"5\""),
            1)
      << cvtest::FirstErrorText();
  ASSERT_EQ(cvtest::RunText("Close Table pts"), 1);
  // The table is closed first, then its files go, so the name in the grid's metadata leads
  // nowhere.
  for (const char *ext : {".tab", ".dat", ".map", ".id"}) std::filesystem::remove(folder_ + "/pts" + ext);
  const Params before = {{"CELL SIZE", 100}, {"SEARCH RADIUS", 5}};
  // "g" is a grid whose points are gone; "" gives the theme no base table at all. Both must end in
  // the same message.
  for (const char *table : {"g", ""}) {
    SCOPED_TRACE(table);
    cv::GridThemePart *part = NewTheme(table, "IDW", before);
    ASSERT_NE(part, nullptr);
    // An empty script: a dialog opening here would find no answers.
    EXPECT_FALSE(Run(""));
    EXPECT_NE(cvtest::TakeShownMessages().find("The table of points the grid is made from is not open"), std::string::npos);
    EXPECT_EQ(part->interpolatorParameters, before);
    cv::ClearErrors();
  }
}

TEST_F(GridInterpolatorDialogTest, AReadOnlyGridShowsItsSettingsUnchangeable) {
  ASSERT_EQ(cvtest::RunText("Create Grid From pts With v Into " + Q("g.tif") +
                              " Inflect 0 Cell Size 100 Interpolate With \"IDW\" Using 1 \"Search Radius\" : \"5\""),
            1)
      << cvtest::FirstErrorText();
  // As a grid whose files cannot be written is opened (the tests run with every right).
  ASSERT_NE(Table("g"), nullptr);
  // Changes the open table's record only; the files on disk stay as they are.
  cv::GetTableSourceRecord(Table("g"))->access = cv::kAccessReadOnly;
  const Params before = {{"CELL SIZE", 100}, {"SEARCH RADIUS", 5}, {"EXPONENT", 3}};
  cv::GridThemePart *part = NewTheme("g", "IDW", before);
  ASSERT_NE(part, nullptr);
  // The edits are disabled: an answer typing into one cancels the dialog.
  EXPECT_FALSE(Run("dialog 6936\nset 14 800\nok\n"));
  cv::ClearErrors();
  // OK without an edit still counts as confirmed on a read-only grid.
  EXPECT_TRUE(Run("dialog 6936\nok\n"));
  Params expected = before;
  // BORDER appears though the plug-in writes nothing back when read-only, so it comes from the
  // dialog's own conversion between cells and distances. MAX POINTS and AGGREGATION METHOD, which
  // a writable grid gains, stay absent, and so does the READ ONLY mark.
  expected["BORDER"] = 0;
  EXPECT_EQ(part->interpolatorParameters, expected);
}

TEST_F(GridInterpolatorDialogTest, UnknownOrMissingInterpolatorsOpenNothing) {
  for (const char *name : {"", "KRIGING"}) {
    SCOPED_TRACE(name);
    cv::GridThemePart *part = NewTheme("pts", name, {{"CELL SIZE", 100}});
    ASSERT_NE(part, nullptr);
    EXPECT_FALSE(Run(""));
    EXPECT_EQ(part->interpolatorParameters, (Params{{"CELL SIZE", 100}}));
  }
}

TEST_F(GridInterpolatorDialogTest, ScalingMultipliesAndUnscalingRoundsAwayFromZero) {
  cv::ParameterList *list = cv::NewParameterList();
  ASSERT_NE(list, nullptr);
  CvParameterList *base = &list->base;
  // One round trip per row: stored cells times cell is shown, and confirmed over cell is rounded
  // to back. 250 / 100 = 2.5 gives 3, 249.9 / 100 gives 2, -25 / 10 = -2.5 gives -3, and 3.4 / 7 =
  // 0.49 gives 0.
  const struct {
    double stored, cell, shown, confirmed, back;
  } cases[] = {{3, 100, 300, 250, 3}, {3, 100, 300, 249.9, 2}, {-2, 10, -20, -25, -3}, {0, 7, 0, 3.4, 0}};
  for (const auto &c : cases) {
    // Set in small letters and read in capitals: the list ignores case in names. The same list
    // serves all rows, so set must also replace the value left by the row before.
    base->ops->set(base, "search radius", c.stored);
    cv::ScaleParameter(base, "SEARCH RADIUS", c.cell);
    double v = 0;
    ASSERT_TRUE(base->ops->get(base, "SEARCH RADIUS", &v));
    EXPECT_DOUBLE_EQ(v, c.shown);
    base->ops->set(base, "SEARCH RADIUS", c.confirmed);
    cv::UnscaleParameter(base, "Search Radius", c.cell);
    ASSERT_TRUE(base->ops->get(base, "SEARCH RADIUS", &v));
    EXPECT_EQ(v, c.back) << c.confirmed;
  }
  // A parameter the list does not hold stays absent.
  cv::ScaleParameter(base, "BORDER", 10);
  cv::UnscaleParameter(base, "BORDER", 10);
  // With a null result pointer, get only tells whether the parameter is there.
  EXPECT_EQ(base->ops->get(base, "BORDER", nullptr), 0);
  cv::FreeParameterList(&list);
}

TEST_F(GridInterpolatorDialogTest, TheDefaultInterpolatorOfANewTheme) {
  theme_ = cv::NewGridTheme();
  cv::SetDefaultInterpolator(theme_);
  const cv::GridThemePart *part = cv::GetGridPart(theme_);
  ASSERT_NE(part, nullptr);
  EXPECT_EQ(part->interpolatorName, "IDW");
  EXPECT_EQ(part->interpolatorVersion, "100");
  EXPECT_EQ(part->cellMin, 100);
  // No CELL SIZE is among the defaults, so the dialog works it out from cellMin: for the points of
  // this fixture 1000 / 100 = 10 m.
  EXPECT_EQ(part->interpolatorParameters, (Params{{"EXPONENT", 2}, {"SEARCH RADIUS", 50}}));
}

// The plug-ins' side: what they hand the host and what they take back.
struct RecordingHost {
  // Must stay the first member: Record is handed a pointer to it and casts that to the whole
  // RecordingHost.
  CvDialogHost base;
  int32_t templateId = 0;
  std::vector<CvDialogField> shown;
  // What the host returns to the plug-in: 1 for OK, 0 for Cancel.
  int32_t answer = 1;
  std::vector<std::pair<int32_t, double>> edits;   // control, value the user confirms
};
// Plays the user in one call: notes what the plug-in offers, then types the edits into the
// plug-in's own fields.
int32_t Record(CvDialogHost *host, int32_t templateId, CvDialogField *fields, int32_t count) {
  auto *self = reinterpret_cast<RecordingHost *>(host);
  self->templateId = templateId;
  // Copied before the edits go in, so shown holds the values offered (radius 300), not those typed
  // (750).
  self->shown.assign(fields, fields + count);
  // Applied whatever the answer is, so on Cancel or read-only it is up to the plug-in to ignore
  // the changed fields. An edit for a control not in the list does nothing.
  for (auto &[control, value] : self->edits)
    for (int32_t i = 0; i < count; ++i)
      if (fields[i].control == control) fields[i].value = value;
  return self->answer;
}
const CvDialogHostOps kRecordingOps = {Record};

// The pointer leads into host.shown and is good only until the next dialog, when Record fills that
// vector anew.
const CvDialogField *FieldOf(const RecordingHost &host, int control) {
  for (const auto &f : host.shown)
    if (f.control == control) return &f;
  return nullptr;
}

TEST_F(GridInterpolatorDialogTest, PluginsDescribeTheirDialogAndTakeBackWhatWasConfirmed) {
  CvInterpolator *idw = cv::FindInterpolatorPlugin("IDW");
  ASSERT_NE(idw, nullptr);
  cv::GridCalculator *calc = cv::NewGridCalculator(Table("pts"), nullptr, 7 /* m */);
  ASSERT_NE(calc, nullptr);
  ASSERT_TRUE(cv::SetGridCalculatorRange(calc, "Search Radius", 0, 2000));
  cv::ParameterList *list = cv::NewParameterList();
  CvParameterList *base = &list->base;
  // Already a distance: the plug-in neither multiplies nor divides by the cell size, so the 750
  // confirmed below is stored as 750.
  base->ops->set(base, "SEARCH RADIUS", 300);
  base->ops->set(base, "CELL SIZE", 100);

  RecordingHost host;
  // The struct gives ops no default, so it must be set before the plug-in gets the host.
  host.base.ops = &kRecordingOps;
  host.edits = {{14, 750}, {31, 4}};
  // Without a host there is no dialog.
  EXPECT_EQ(idw->ops->showProperties(idw, nullptr, base, &calc->base), 0);
  EXPECT_EQ(idw->ops->showProperties(idw, &host, base, &calc->base), 1);
  EXPECT_EQ(host.templateId, 6936);
  const CvDialogField *radius = FieldOf(host, 14);
  ASSERT_NE(radius, nullptr);
  EXPECT_EQ(radius->value, 300);
  EXPECT_TRUE(radius->flags & CV_FIELD_BOUNDED);
  EXPECT_EQ(radius->upper, 2000);   // the calculator's bound, not the plug-in's own
  const CvDialogField *unit = FieldOf(host, 15);
  ASSERT_NE(unit, nullptr);
  EXPECT_STREQ(unit->text, "m");
  const CvDialogField *exponent = FieldOf(host, 17);
  ASSERT_NE(exponent, nullptr);
  // The list holds no EXPONENT; 2 is the plug-in's own default.
  EXPECT_EQ(exponent->value, 2);
  EXPECT_TRUE(exponent->enabled);
  double v = 0;
  EXPECT_TRUE(base->ops->get(base, "SEARCH RADIUS", &v));
  EXPECT_EQ(v, 750);
  EXPECT_TRUE(base->ops->get(base, "AGGREGATION METHOD", &v));
  // Control 31 carries the number of the method for the whole group of buttons.
  EXPECT_EQ(v, 4);

  // Read only: every field disabled, nothing written back, even when confirmed.
  base->ops->set(base, "READ ONLY", 1);
  // Had the plug-in written back, the radius would now be 5 and not 750.
  host.edits = {{14, 5}};
  EXPECT_EQ(idw->ops->showProperties(idw, &host, base, &calc->base), 1);
  for (const auto &f : host.shown) EXPECT_TRUE(f.kind == CV_FIELD_TEXT || !f.enabled) << f.control;
  EXPECT_TRUE(base->ops->get(base, "SEARCH RADIUS", &v));
  EXPECT_EQ(v, 750);
  // Cancelled: nothing written back.
  base->ops->remove(base, "READ ONLY");
  host.answer = 0;
  EXPECT_EQ(idw->ops->showProperties(idw, &host, base, &calc->base), 0);
  EXPECT_TRUE(base->ops->get(base, "SEARCH RADIUS", &v));
  EXPECT_EQ(v, 750);

  cv::ReleaseInterpolator(&idw);
  cv::FreeParameterList(&list);
  // The calculator was made over pts, so it goes while the table is still open; TearDown closes
  // it.
  cv::FreeGridCalculator(&calc);
}

}  // namespace grid_interpolator_dialog_test
}  // namespace
