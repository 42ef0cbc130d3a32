// The wizard's template options and ignore box, answered by scripts: keep-labels brings
// the template's legend title along or leaves it; match-values gives the template's styles
// to the same values of the data (not to the same positions); the ignore box writes
// Ignore 0 into the Shade statement, is forced for date fields and refused for dot density;
// a template that cannot be read holds Next back.
#include <gtest/gtest.h>

#include <cctype>
#include <set>
#include <string>
#include <vector>

#include "app/app.h"
#include "settings/default_directories.h"
#include "settings/preferences.h"
#include "foundation/error_stack.h"
#include "render/fonts.h"
#include "language/interpreter/interpreter.h"
#include "windows/map/map_window.h"
#include "tables/open_tables.h"
#include "platform/graphics/graphics.h"
#include "dialogs/progress_meter.h"
#include "dialogs/dialog_controls.h"
#include "dialogs/dialog_runner.h"
#include "platform/framework/framework.h"
#include "platform/framework/fw_dialogs.h"
#include "render/symbols.h"
#include "test_support.h"
#include "themes/theme_dialogs.h"
#include "themes/theme_record.h"
#include "themes/theme_template_file.h"
#include "themes/theme_templates.h"
#include "foundation/value.h"
#include "windows/registry/window_registry.h"

namespace {

std::vector<std::string> g_wizOptEcho;
void WizOptEcho(const char *text) { g_wizOptEcho.push_back(text); }

int WizOptRun(const std::string &text) {
  cv::ClearErrors();
  cv::SetErrorReportMode(2);
  const int ok = cv::RunStatementQuiet(text.c_str(), 0);
  cv::ClearErrors();
  return ok;
}

cv::FwDialogScript WizOptScript(unsigned id, const std::vector<cv::FwScriptStep> &steps) {
  cv::FwDialogScript script{id, steps};
  script.strict = true;
  return script;
}

class ThemeWizardOptions : public ::testing::Test {
 protected:
  void SetUp() override {
    // The template folder is the run's: put back what it was after the test.
    char folder[1024] = "";
    cv::GetDefaultDirectoryOfKind(cv::kTemplateFileKind, folder, sizeof folder);
    savedTemplateFolder_ = folder;
    if (!savedTemplateFolder_.empty() && savedTemplateFolder_.back() != '/') savedTemplateFolder_ += '/';
    cv::InitUserFolders();
    cv::InitFonts();
    cv::LoadVectorSymbols();
    const std::string data = cvtest::FreshFolder("wizard-options-data");
    data_ = data;
    templates_ = cvtest::FreshFolder("wizard-options-templates") + "/";
    cv::SetDefaultDirectory(cv::kTemplateFileKind, templates_.c_str());
    cv::FreeTemplateList();
    cv::SetTemplateDialogOptions(false, false);
    ASSERT_EQ(WizOptRun("Open Table \"" + cvtest::CopyFixtureTable("world/countries", data) + "\""), 1);
    ASSERT_EQ(WizOptRun("Open Table \"" + cvtest::CopyFixtureTable("us/states", data) + "\""), 1);
    ASSERT_EQ(WizOptRun("Map From states, countries"), 1);
    previous_ = cv::SetStatementEchoSink(WizOptEcho);
  }
  void TearDown() override {
    cv::SetFwIdleHook(cv::ProgressIdleHook);
    cv::SetDefaultDirectory(cv::kTemplateFileKind, savedTemplateFolder_.c_str());
    cv::SetStatementEchoSink(previous_);
    cv::SetTemplateDialogOptions(false, false);
    cv::ClearScriptedDialogs();
    cv::CloseAllAppWindows();
    cv::CloseAllTables();
    cv::FreeTemplateList();
    cv::ClearErrors();
    cvtest::TakeShownMessages();
  }
  std::string data_;
  cv::FwObject Map() { return cv::GetTopWindowOfType(cv::kWinMap); }
  cv::ThemeRecord *Theme() {
    cv::MapWindowRecord *map = cv::GetMapRecord(Map());
    for (int i = 0; i < cv::GetMapLayerCount(map); ++i)
      if (cv::GetMapLayer(map, i)->theme) return cv::GetMapLayer(map, i)->theme;
    return nullptr;
  }
  std::vector<std::string> Create(const std::vector<cv::FwDialogScript> &scripts) {
    g_wizOptEcho.clear();
    for (const auto &s : scripts) cv::PushScriptedDialog(s);
    EXPECT_EQ(WizOptRun("Run Menu Command 307"), 1);
    EXPECT_EQ(cv::ScriptedDialogsLeft(), 0u) << "a dialog did not open";
    return g_wizOptEcho;
  }
  void RemoveTheme() {
    cv::MapWindowRecord *map = cv::GetMapRecord(Map());
    for (int i = 0; i < cv::GetMapLayerCount(map); ++i)
      if (cv::GetMapLayer(map, i)->theme) { ASSERT_EQ(WizOptRun("Remove Map Layer " + std::to_string(i + 1)), 1); }
  }
  // An individual-values template of the states' names: Wyoming red, Texas green, with a
  // legend title of its own.
  void WriteValuesTemplate() {
    ASSERT_EQ(WizOptRun("Shade states With name Values \"Wyoming\" Brush (2, 16711680, 16777215), "
                        "\"Texas\" Brush (2, 65280, 16777215)"),
              1);
    ASSERT_EQ(WizOptRun("Set Legend Layer 1 Title \"Kept Title\""), 1);
    cv::TemplateSaveOptions options;
    options.saveLegend = options.saveLabels = options.saveValues = options.saveStyles = 1;
    ASSERT_EQ(cv::WriteThemeTemplate("Two States", options, Theme()), 1);
    RemoveTheme();
    cv::FreeTemplateList();
  }
  std::vector<cv::FwDialogScript> ValuesRun(bool keep, bool match) {
    return {WizOptScript(5050, {cv::FwValue(13, "on"), cv::FwValue(16, "Two States"), cv::FwValue(21, keep ? "on" : "off"),
                                cv::FwValue(23, match ? "on" : "off"), cv::FwPress(5)}),
            WizOptScript(5060, {cv::FwValue(8, "states"), cv::FwValue(9, "name"), cv::FwPress(5)}),
            WizOptScript(5080, {cv::FwPress(1)})};
  }
  std::string templates_;
  cv::StatementEchoSink previous_ = nullptr;
  std::string savedTemplateFolder_;
};

std::uint32_t WizOptBrushOf(const cv::ThemeRecord *t, const char *value) {
  for (int i = 1; i <= t->rangeCount; ++i)
    if (cv::IsStringTag(t->bins[i].minValue.tag) && std::string(cv::GetValueString(&t->bins[i].minValue)) == value)
      return t->bins[i].styles.brush.foreColor & 0xFFFFFF;
  return 0xFFFFFFFFu;
}

TEST_F(ThemeWizardOptions, MatchValuesAndKeepLabels) {
  WriteValuesTemplate();
  const struct {
    bool keep, match;
  } cases[] = {{false, false}, {true, true}, {false, true}};
  for (const auto &c : cases) {
    const auto echoed = Create(ValuesRun(c.keep, c.match));
    ASSERT_EQ(echoed.size(), 3u) << c.keep << c.match;
    cv::ThemeRecord *t = Theme();
    ASSERT_NE(t, nullptr);
    ASSERT_GT(t->rangeCount, 40);
    if (c.match) {
      EXPECT_EQ(WizOptBrushOf(t, "Wyoming"), 0xFF0000u) << echoed[0];
      EXPECT_EQ(WizOptBrushOf(t, "Texas"), 0x00FF00u) << echoed[0];
    } else {
      EXPECT_NE(WizOptBrushOf(t, "Wyoming"), 0xFF0000u) << echoed[0];
    }
    EXPECT_EQ((t->legendFlags & cv::kLegendTitleExplicit) != 0, c.keep);
    EXPECT_EQ(echoed[1].find("Kept Title") != std::string::npos, c.keep) << echoed[1];
    RemoveTheme();
  }
}

// The ignore box: on writes Ignore 0; a date field forces it (the box cannot be changed);
// dot density cannot ignore.
TEST_F(ThemeWizardOptions, IgnoreBox) {
  auto echoed = Create({WizOptScript(5050, {cv::FwValue(8, "on"), cv::FwPress(5)}),
                        WizOptScript(5060, {cv::FwValue(8, "countries"), cv::FwValue(9, "area_deg"), cv::FwValue(10, "on"),
                                            cv::FwPress(5)}),
                        WizOptScript(5080, {cv::FwPress(1)})});
  ASSERT_EQ(echoed.size(), 3u);
  EXPECT_NE(echoed[0].find("ignore 0"), std::string::npos) << echoed[0];
  EXPECT_TRUE(cv::GetIgnoreSet(Theme()));
  RemoveTheme();
  echoed = Create({WizOptScript(5050, {cv::FwValue(8, "on"), cv::FwPress(5)}),
                   WizOptScript(5060, {cv::FwValue(8, "countries"), cv::FwValue(9, "area_deg"), cv::FwPress(5)}),
                   WizOptScript(5080, {cv::FwPress(1)})});
  ASSERT_EQ(echoed.size(), 3u);
  EXPECT_EQ(echoed[0].find("ignore"), std::string::npos) << echoed[0];
  RemoveTheme();
  // A disabled box cancels a strict script's dialog: nothing is made.
  for (int type : {cv::kThemeRanges, cv::kThemeDensity}) {
    const char *field = type == cv::kThemeRanges ? "founded" : "area_deg";
    echoed = Create({WizOptScript(5050, {cv::FwValue(8 + type, "on"), cv::FwPress(5)}),
                     WizOptScript(5060, {cv::FwValue(8, "countries"), cv::FwValue(9, field), cv::FwValue(10, "off")})});
    EXPECT_TRUE(echoed.empty()) << type;
    EXPECT_EQ(Theme(), nullptr) << type;
  }
}

std::vector<int> g_wizOptFaults;
void WizOptFault(cv::FwObject, std::size_t step, int fault) { g_wizOptFaults.push_back(static_cast<int>(step) * 100 + fault); }

// The field step's Next is greyed while the field shown does not compile against the layer
// chosen: a table with no column a ranges theme can take offers only "Expression...", and
// Next there is a disabled button (the strict script's press faults as a user's click
// would find it). Another layer with a fitting field enables it again.
TEST_F(ThemeWizardOptions, FieldStepNextGreyedUntilTheFieldCompiles) {
  ASSERT_EQ(WizOptRun("Create Table names (name Char(10)) File \"" + data_ + "/names.tab\""), 1);
  ASSERT_EQ(WizOptRun("Create Map For names"), 1);
  ASSERT_EQ(WizOptRun("Insert Into names (name, obj) Values (\"a\", CreatePoint(0, 0))"), 1);
  ASSERT_EQ(WizOptRun("Add Map Layer names"), 1);
  const cv::FwScriptHooks saved = cv::GetFwScriptHooks();
  cv::FwScriptHooks hooks = saved;
  hooks.fault = WizOptFault;
  cv::SetFwScriptHooks(hooks);
  const struct {
    const char *what;
    std::vector<cv::FwScriptStep> steps;
    int fault;   // step * 100 + fault code; -1 none
  } cases[] = {
      {"no fitting column", {cv::FwValue(8, "names"), cv::FwPress(5)}, 100 + cv::kFwFaultDisabled},
      {"a fitting column after it", {cv::FwValue(8, "names"), cv::FwValue(8, "states"), cv::FwValue(9, "area_sqdeg"), cv::FwPress(5)}, -1},
  };
  for (const auto &c : cases) {
    g_wizOptFaults.clear();
    cvtest::TakeShownMessages();
    std::vector<cv::FwDialogScript> scripts = {WizOptScript(5050, {cv::FwValue(8, "on"), cv::FwPress(5)}),
                                               WizOptScript(5060, c.steps)};
    if (c.fault < 0) scripts.push_back(WizOptScript(5080, {cv::FwPress(1)}));
    const auto echoed = Create(scripts);
    if (c.fault < 0) {
      EXPECT_TRUE(g_wizOptFaults.empty()) << c.what;
      EXPECT_EQ(echoed.size(), 3u) << c.what;
      EXPECT_NE(Theme(), nullptr) << c.what;
      RemoveTheme();
    } else {
      EXPECT_EQ(g_wizOptFaults, std::vector<int>{c.fault}) << c.what;
      EXPECT_TRUE(echoed.empty()) << c.what;
      EXPECT_EQ(Theme(), nullptr) << c.what;
      // Nothing to compile is nothing to complain of.
      EXPECT_EQ(cvtest::TakeShownMessages(), "") << c.what;
    }
  }
  cv::SetFwScriptHooks(saved);
}

// A template that cannot be read: the notice shows and Next stays disabled.
TEST_F(ThemeWizardOptions, UnreadableTemplateHoldsNextBack) {
  WriteValuesTemplate();
  // Listed while whole, damaged afterwards.
  cv::TemplateList *list = cv::GetTemplateList();
  ASSERT_NE(list, nullptr);
  ASSERT_TRUE(cv::FindTemplateEntry(list, "Two States", nullptr));
  std::string bytes = cvtest::ReadWhole(templates_ + "Two States.thm");
  ASSERT_GT(bytes.size(), 20u);
  bytes.resize(12);   // the header and a record cut short
  cvtest::WriteWhole(templates_ + "Two States.thm", bytes);
  // Next is disabled: the strict script's press cancels step 1 and step 2 never opens.
  g_wizOptEcho.clear();
  cv::PushScriptedDialog(WizOptScript(5050, {cv::FwValue(13, "on"), cv::FwValue(16, "Two States"), cv::FwPress(5)}));
  cv::PushScriptedDialog(WizOptScript(5060, {cv::FwPress(2)}));
  EXPECT_EQ(WizOptRun("Run Menu Command 307"), 1);
  EXPECT_EQ(cv::ScriptedDialogsLeft(), 1u);
  EXPECT_TRUE(g_wizOptEcho.empty());
}

// With no template in the folder the first step offers to install the default templates;
// once installed one of them can be chosen at once.
TEST_F(ThemeWizardOptions, InstallsTheDefaultTemplatesFromTheFirstStep) {
  const auto echoed = Create({WizOptScript(5050, {cv::FwValue(8, "on"), cv::FwPress(20), cv::FwValue(16, "Region Ranges Default"),
                                                  cv::FwPress(5)}),
                              WizOptScript(5060, {cv::FwValue(8, "states"), cv::FwValue(9, "area_sqdeg"), cv::FwPress(5)}),
                              WizOptScript(5080, {cv::FwPress(1)})});
  ASSERT_EQ(echoed.size(), 3u);
  int type = -1;
  EXPECT_EQ(cv::OpenTemplateFile("Region Ranges Default", &type), 1);
  EXPECT_EQ(cv::OpenTemplateFile("Grid Rainbow Default", &type), 1);
  ASSERT_NE(Theme(), nullptr);
  EXPECT_EQ(Theme()->rangeCount, 4) << echoed[0];   // the template's four ranges
  // The list file is written back with the template's use.
  EXPECT_NE(cvtest::ReadWhole(templates_ + "ThemeTemplate.LST").find("Region Ranges Default\t"), std::string::npos);
}

// A grid theme through the wizard: the grid template, the grid step's field and clip layer
// and the grid styles dialog are reached; Finish then makes the grid and shows it.
// The colours of the grid styles dialog's ramp when it was idle: how many pixels are pure
// blue and pure red.
long g_wizOptRampBlue = -1, g_wizOptRampRed = -1;
int WizOptRampObserver(cv::FwObject dialog) {
  // The progress meter of the grid's making goes on working.
  if (cv::GetCurrentDialogId() != 6070) return cv::ProgressIdleHook(dialog);
  const auto ramp = static_cast<cv::FwObject>(cv::GetPreviewInControl(dialog, 15));
  if (!ramp) return 0;
  int w = 0, h = 0;
  cv::GetDrawTargetSize(ramp, &w, &h);
  g_wizOptRampBlue = g_wizOptRampRed = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const std::uint32_t p = cv::GetDrawPixel(ramp, x, y) & 0xFFFFFF;
      g_wizOptRampBlue += p == 0x0000FF;
      g_wizOptRampRed += p == 0xFF0000;
    }
  return 0;
}

// The field step's list holds the fitting columns and "Expression...": chosen, the
// expression dialog composes the theme's expression over the table, which then stands in
// the list, chosen; cancelled, the column chosen before stays.
TEST_F(ThemeWizardOptions, ExpressionChosenInTheFieldListComposesTheField) {
  const struct {
    const char *what;
    cv::FwDialogScript expression;
    const char *shaded;  // in the echoed Shade statement
  } cases[] = {
      {"composed", WizOptScript(3570, {cv::FwType(7, "area_deg * 2"), cv::FwPress(1)}), " with area_deg * 2 "},
      {"cancelled", WizOptScript(3570, {cv::FwType(7, "area_deg * 3"), cv::FwPress(2)}), " with area_deg "},
  };
  for (const auto &c : cases) {
    const auto echoed = Create({WizOptScript(5050, {cv::FwValue(8, "on"), cv::FwPress(5)}),
                                WizOptScript(5060, {cv::FwValue(8, "countries"), cv::FwValue(9, "area_deg"),
                                                    cv::FwValue(9, "Expression..."), cv::FwPress(5)}),
                                c.expression, WizOptScript(5080, {cv::FwPress(1)})});
    ASSERT_EQ(echoed.size(), 3u) << c.what;
    std::string lower = echoed[0];
    for (char &ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    EXPECT_NE(lower.find(c.shaded), std::string::npos) << c.what << ": " << echoed[0];
    RemoveTheme();
  }
}

// The reddish fills of the first step's preview when it was idle, by colour.
std::set<std::uint32_t> g_wizOptPreviewReds;
int WizOptPreviewObserver(cv::FwObject dialog) {
  if (cv::GetCurrentDialogId() != 5050) return 0;
  const auto preview = static_cast<cv::FwObject>(cv::GetPreviewInControl(dialog, 19));
  if (!preview) return 0;
  int w = 0, h = 0;
  cv::GetDrawTargetSize(preview, &w, &h);
  g_wizOptPreviewReds.clear();
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const std::uint32_t p = cv::GetDrawPixel(preview, x, y) & 0xFFFFFF;
      const int r = static_cast<int>(p >> 16), g = static_cast<int>((p >> 8) & 0xFF);
      if (r > g + 40) g_wizOptPreviewReds.insert(p);
    }
  return 0;
}

// The region template's ranges run from red to grey: its preview shows each range in the
// colour of its place in that spread, not three reds and a grey.
TEST_F(ThemeWizardOptions, PreviewShowsTheTemplatesSpreadOfColours) {
  cv::SetFwIdleHook(WizOptPreviewObserver);
  cv::InstallDefaultTemplates();
  cv::FreeTemplateList();
  g_wizOptPreviewReds.clear();
  cv::PushScriptedDialog(WizOptScript(5050, {cv::FwValue(8, "on"), cv::FwValue(16, "Region Ranges Default"), cv::FwIdle(1),
                                             cv::FwPress(2)}));
  EXPECT_EQ(WizOptRun("Run Menu Command 307"), 1);
  cv::SetFwIdleHook(cv::ProgressIdleHook);
  EXPECT_EQ(cv::ScriptedDialogsLeft(), 0u);
  // The first range's red and the two between it and the grey, each a colour of its own
  // (the text's smoothing may add shades of them).
  EXPECT_GE(g_wizOptPreviewReds.size(), 3u);
  EXPECT_TRUE(g_wizOptPreviewReds.count(0xFF0000)) << "the first range";
}

TEST_F(ThemeWizardOptions, GridThemeIsMadeAsItsStylesSay) {
  cv::SetFwIdleHook(WizOptRampObserver);
  cv::InstallDefaultTemplates();
  cv::FreeTemplateList();
  const int layers = cv::GetMapLayerCount(cv::GetMapRecord(Map()));
  // The grid goes beside the table chosen last, named after it and its field.
  const std::string file = data_ + "/countries_area_deg.tif";
  g_wizOptEcho.clear();
  for (const auto &s : {WizOptScript(5050, {cv::FwValue(14, "on"), cv::FwValue(16, "Grid Rainbow Default"), cv::FwPress(5)}),
                        WizOptScript(5065, {cv::FwValue(8, "states"), cv::FwValue(8, "countries"), cv::FwValue(9, "area_deg"),
                                            cv::FwValue(13, "states"), cv::FwValue(16, "30"), cv::FwPress(5)}),
                        WizOptScript(5080, {cv::FwPress(8), cv::FwPress(1)}),
                        WizOptScript(6070, {cv::FwIdle(1), cv::FwValue(7, "on"), cv::FwType(12, "7"), cv::FwPress(1)})})
    cv::PushScriptedDialog(s);
  cv::ClearErrors();
  cv::SetErrorReportMode(2);
  EXPECT_EQ(cv::RunStatementQuiet("Run Menu Command 307", 0), 1);
  EXPECT_EQ(cv::ScriptedDialogsLeft(), 0u) << "a dialog did not open";
  for (const auto &e : cvtest::PostedErrors()) ADD_FAILURE() << "posted " << e.id << " " << e.arg1;
  cv::ClearErrors();
  cv::SetFwIdleHook(cv::ProgressIdleHook);
  // The grid is made from the points clipped by the states, with the styles' seven stops;
  // it is shown above nothing else (one layer more) with the styles' grey-scale.
  ASSERT_GE(g_wizOptEcho.size(), 3u);
  EXPECT_EQ(g_wizOptEcho[0].rfind("create grid from countries with area_deg into \"" + file + "\"", 0), 0u) << g_wizOptEcho[0];
  for (const char *part : {" clipping table states ", " inflect 7 ", " cell min 30 ", " interpolate with \""})
    EXPECT_NE(g_wizOptEcho[0].find(part), std::string::npos) << part << " in " << g_wizOptEcho[0];
  EXPECT_EQ(g_wizOptEcho[1].rfind("add map window ", 0), 0u) << g_wizOptEcho[1];
  EXPECT_NE(g_wizOptEcho[1].find(" auto layer countries_area_deg"), std::string::npos) << g_wizOptEcho[1];
  // The grid's display, then its frame in the map's new cartographic legend.
  const std::string &display = g_wizOptEcho[g_wizOptEcho.size() - 2];
  EXPECT_NE(display.find(" inflect 7 "), std::string::npos) << display;
  EXPECT_NE(display.find("grayscale On"), std::string::npos) << display;
  EXPECT_EQ(g_wizOptEcho.back(), "Create Cartographic Legend From Window " + std::to_string(Map()) + " Behind Frame From Layer " +
                                     std::to_string(cv::GetMapLayerCount(cv::GetMapRecord(Map()))));
  EXPECT_EQ(cv::GetMapLayerCount(cv::GetMapRecord(Map())), layers + 1);
  cv::TableRecord *grid = nullptr;
  EXPECT_TRUE(cv::FindOpenTable("countries_area_deg", &grid, nullptr) && grid);
  // The rainbow template's ends, blue and red, are on the ramp.
  EXPECT_GT(g_wizOptRampBlue, 0);
  EXPECT_GT(g_wizOptRampRed, 0);
}

// A second grid theme of the same table and field is offered the same file, which is open
// as the first grid's table: Next refuses to write over it and says so, and the first grid
// stays as it was. A folder given as the file is refused too.
TEST_F(ThemeWizardOptions, GridFileOfAnOpenGridIsRefused) {
  cv::InstallDefaultTemplates();
  cv::FreeTemplateList();
  const std::string file = data_ + "/countries_area_deg.tif";
  const auto first = [](const char *field, const std::vector<cv::FwScriptStep> &fieldSteps) {
    std::vector<cv::FwScriptStep> steps = {cv::FwValue(8, "countries"), cv::FwValue(9, field)};
    steps.insert(steps.end(), fieldSteps.begin(), fieldSteps.end());
    return std::vector<cv::FwDialogScript>{
        WizOptScript(5050, {cv::FwValue(14, "on"), cv::FwValue(16, "Grid Grey Default"), cv::FwPress(5)}),
        WizOptScript(5065, steps)};
  };
  std::vector<cv::FwDialogScript> made = first("area_deg", {cv::FwPress(5)});
  made.push_back(WizOptScript(5080, {cv::FwPress(1)}));
  Create(made);
  cv::TableRecord *grid = nullptr;
  ASSERT_TRUE(cv::FindOpenTable("countries_area_deg", &grid, nullptr) && grid);
  cvtest::TakeShownMessages();
  const std::string before = cvtest::ReadWhole(file);
  ASSERT_FALSE(before.empty());
  const int layers = cv::GetMapLayerCount(cv::GetMapRecord(Map()));

  // Next with the offered file, then with a folder: each refused, the step still open.
  const std::vector<std::string> echo =
      Create(first("area_deg", {cv::FwPress(5), cv::FwValue(14, data_), cv::FwPress(5), cv::FwPress(2)}));
  const std::string shown = cvtest::TakeShownMessages();
  EXPECT_NE(shown.find("countries_area_deg.tif is open"), std::string::npos) << shown;
  EXPECT_NE(shown.find(data_ + " is a folder"), std::string::npos) << shown;
  for (const std::string &e : echo) EXPECT_EQ(e.find("create grid"), std::string::npos) << e;
  EXPECT_EQ(cvtest::ReadWhole(file), before) << "the open grid was written over";
  EXPECT_EQ(cv::GetMapLayerCount(cv::GetMapRecord(Map())), layers);
}

// What the grid step showed as its file when it was idle ("" when it was not the step).
std::string g_wizOptGridFile;
int WizOptGridFileObserver(cv::FwObject dialog) {
  char text[1024] = "";
  if (cv::GetCurrentDialogId() == 5065) cv::GetDialogText(dialog, 14, text, sizeof text);
  g_wizOptGridFile = text;
  return 0;
}

// The file offered follows the table and the field ("<table>_<field>.tif" beside the
// table, the extension the grid writer's); a name of the user's own stays.
TEST_F(ThemeWizardOptions, GridFileIsNamedAfterTheTableAndField) {
  cv::InstallDefaultTemplates();
  cv::FreeTemplateList();
  cv::SetFwIdleHook(WizOptGridFileObserver);
  const struct {
    std::vector<cv::FwScriptStep> steps;
    std::string offered;
  } cases[] = {
      {{cv::FwValue(8, "countries"), cv::FwValue(9, "area_deg")}, data_ + "/countries_area_deg.tif"},
      {{cv::FwValue(8, "countries"), cv::FwValue(9, "area_deg"), cv::FwValue(9, "code")}, data_ + "/countries_code.tif"},
      {{cv::FwValue(8, "countries"), cv::FwType(14, data_ + "/mine.tif"), cv::FwValue(9, "code")}, data_ + "/mine.tif"},
  };
  for (const auto &c : cases) {
    std::vector<cv::FwScriptStep> steps = c.steps;
    steps.push_back(cv::FwIdle(1));
    steps.push_back(cv::FwPress(2));
    g_wizOptGridFile.clear();
    Create({WizOptScript(5050, {cv::FwValue(14, "on"), cv::FwValue(16, "Grid Grey Default"), cv::FwPress(5)}),
            WizOptScript(5065, steps)});
    EXPECT_EQ(g_wizOptGridFile, c.offered);
  }
}

// Next with the offered file when a file of that name exists and is not open asks whether
// to replace it: No keeps the file and the step; Yes makes the grid over it.
TEST_F(ThemeWizardOptions, AnExistingGridFileIsReplacedOnlyWhenTheUserSaysSo) {
  cv::InstallDefaultTemplates();
  cv::FreeTemplateList();
  const std::string file = data_ + "/countries_area_deg.tif";
  cvtest::WriteWhole(file, "an older file");
  const auto run = [&](int answer, bool finish) {
    cv::PushScriptedAnswer(answer);
    std::vector<cv::FwDialogScript> scripts = {
        WizOptScript(5050, {cv::FwValue(14, "on"), cv::FwValue(16, "Grid Grey Default"), cv::FwPress(5)}),
        WizOptScript(5065, {cv::FwValue(8, "countries"), cv::FwValue(9, "area_deg"), cv::FwPress(5)})};
    if (finish) {
      scripts.push_back(WizOptScript(5080, {cv::FwPress(1)}));
    } else {
      // The step is still open after the answer: then cancelled.
      scripts.back().steps.push_back(cv::FwIdle(1));
      scripts.back().steps.push_back(cv::FwPress(2));
    }
    const auto echo = Create(scripts);
    EXPECT_EQ(cv::ScriptedAnswersLeft(), 0u) << "the question was not asked";
    return echo;
  };
  // No (the second button): nothing made, the old file kept, the step stayed for Cancel.
  cv::SetFwIdleHook(WizOptGridFileObserver);
  g_wizOptGridFile.clear();
  for (const std::string &e : run(1, false)) EXPECT_EQ(e.find("create grid"), std::string::npos) << e;
  EXPECT_EQ(g_wizOptGridFile, file) << "the step closed";
  cv::SetFwIdleHook(cv::ProgressIdleHook);
  EXPECT_NE(cvtest::TakeShownMessages().find("countries_area_deg.tif already exists"), std::string::npos);
  EXPECT_EQ(cvtest::ReadWhole(file), "an older file");
  // Yes: the grid is made in its place.
  const auto echo = run(0, true);
  ASSERT_FALSE(echo.empty());
  EXPECT_EQ(echo[0].rfind("create grid from countries with area_deg into \"" + file + "\"", 0), 0u) << echo[0];
  EXPECT_NE(cvtest::ReadWhole(file), "an older file");
  cv::TableRecord *grid = nullptr;
  EXPECT_TRUE(cv::FindOpenTable("countries_area_deg", &grid, nullptr) && grid);
}

}  // namespace

// With the default templates and no template chosen yet, a ranges theme over regions starts
// from the region template: its ranges carry brushes with a border pen and apply whole, so
// regions of any fill show their range's colour. Choosing another template still takes it.
TEST_F(ThemeWizardOptions, RegionLayersStartFromTheRegionTemplate) {
  cv::InstallDefaultTemplates();
  cv::FreeTemplateList();
  const struct {
    const char *chosen;  // null: the wizard's own first choice
    bool brushes;
  } cases[] = {{nullptr, true}, {"Line Ranges Default", false}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.chosen ? c.chosen : "(first choice)");
    std::vector<cv::FwScriptStep> first = {cv::FwValue(8, "on")};
    if (c.chosen) first.push_back(cv::FwValue(16, c.chosen));
    first.push_back(cv::FwPress(5));
    const auto echoed = Create({WizOptScript(5050, first),
                                WizOptScript(5060, {cv::FwValue(8, "states"), cv::FwValue(9, "area_sqdeg"), cv::FwPress(5)}),
                                WizOptScript(5080, {cv::FwPress(1)})});
    ASSERT_EQ(echoed.size(), 3u);
    const cv::ThemeRecord *t = Theme();
    ASSERT_NE(t, nullptr);
    ASSERT_EQ(t->rangeCount, 4);
    EXPECT_EQ(echoed[0].find("apply all") != std::string::npos, c.brushes) << echoed[0];
    EXPECT_EQ(echoed[0].find("Line (") == std::string::npos, c.brushes) << echoed[0];
    for (int i = 1; c.brushes && i <= t->rangeCount; ++i) {
      EXPECT_TRUE(t->bins[i].binFlags & cv::kBinBrushSet) << i;
      EXPECT_FALSE(t->bins[i].binFlags & cv::kBinLinePenSet) << i;
      EXPECT_EQ(t->bins[i].styles.brush.pattern, 2) << i;
      EXPECT_EQ(t->bins[i].styles.borderPen.pattern, 2) << i;
    }
    RemoveTheme();
  }
}

// The layer step's list ends with the selection of the layer it is edited in: chosen, the
// theme shades those rows only (Shade Selection) and its ranges are made of them; a layer's
// own entry shades every row.
TEST_F(ThemeWizardOptions, TheSelectionIsOfferedAsATable) {
  ASSERT_EQ(WizOptRun("Select * From states Where area_sqdeg < 50"), 1);
  const struct {
    const char *entry;
    bool selectionOnly;
  } cases[] = {{"Selection of states", true}, {"states", false}};
  std::vector<double> top;   // where each theme's ranges end
  for (const auto &c : cases) {
    SCOPED_TRACE(c.entry);
    const auto echoed = Create({WizOptScript(5050, {cv::FwValue(8, "on"), cv::FwPress(5)}),
                                WizOptScript(5060, {cv::FwValue(8, c.entry), cv::FwValue(9, "area_sqdeg"), cv::FwPress(5)}),
                                WizOptScript(5080, {cv::FwPress(1)})});
    ASSERT_GE(echoed.size(), 1u);
    EXPECT_EQ(echoed[0].find(" selection with area_sqdeg ") != std::string::npos, c.selectionOnly) << echoed[0];
    const cv::ThemeRecord *t = Theme();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->selectionRows != nullptr, c.selectionOnly);
    ASSERT_GE(t->rangeCount, 1);
    top.push_back(t->bins[t->rangeCount].maxValue.u.number);
    RemoveTheme();
  }
  // The ranges of the selection are made of its rows only: they end below those of all.
  ASSERT_EQ(top.size(), 2u);
  EXPECT_LT(top[0], top[1]);
}

// The first step opens on the kind of theme chosen when it was last left.
TEST_F(ThemeWizardOptions, TheFirstStepOpensOnTheKindChosenLast) {
  const bool own = cv::PreferenceRecordAsStored() == nullptr;
  if (own) {
    ASSERT_EQ(cv::AllocPreferences(), 1);
  }
  for (int type : {cv::kThemeDensity, cv::kThemeGraduated, cv::kThemeRanges}) {
    SCOPED_TRACE(type);
    cv::PushScriptedDialog(WizOptScript(5050, {cv::FwValue(8 + type, "on"), cv::FwPress(2)}));
    EXPECT_EQ(WizOptRun("Run Menu Command 307"), 1);
    const auto echoed = Create({WizOptScript(5050, {cv::FwPress(5)}),
                                WizOptScript(5060, {cv::FwValue(8, "countries"), cv::FwValue(9, "area_deg"), cv::FwPress(5)}),
                                WizOptScript(5080, {cv::FwPress(1)})});
    ASSERT_GE(echoed.size(), 1u);
    ASSERT_NE(Theme(), nullptr);
    EXPECT_EQ(Theme()->themeType, type) << echoed[0];
    RemoveTheme();
  }
  if (own) cv::FreePreferences();
}
