// Saving the theme being modified as a template and loading a template into another
// theme, answered by scripts: the .thm file is written and listed, a template saved from
// one table's theme gives another table's theme the same styles, Cancel in the load
// dialog leaves the theme, and an unwritable template folder is said before any dialog.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "settings/default_directories.h"
#include "foundation/error_stack.h"
#include "render/fonts.h"
#include "language/interpreter/interpreter.h"
#include "windows/map/map_window.h"
#include "platform/framework/framework.h"
#include "tables/open_tables.h"
#include "platform/framework/fw_dialogs.h"
#include "platform/graphics/graphics.h"
#include "render/symbols.h"
#include "test_support.h"
#include "themes/theme_dialogs.h"
#include "themes/theme_record.h"
#include "themes/theme_template_file.h"
#include "themes/theme_templates.h"
#include "windows/registry/window_registry.h"

namespace {

constexpr unsigned kTplDlgCustomise = 5080;
constexpr unsigned kTplDlgSave = 5085;
constexpr unsigned kTplDlgLoad = 5087;

int TplDlgRun(const std::string &text) {
  cv::ClearErrors();
  cv::SetErrorReportMode(2);
  const int ok = cv::RunStatementQuiet(text.c_str(), 0);
  cv::ClearErrors();
  return ok;
}

cv::FwDialogScript TplDlgScript(unsigned id, const std::vector<cv::FwScriptStep> &steps) {
  cv::FwDialogScript script{id, steps};
  script.strict = true;
  return script;
}

class ThemeTemplateDialogs : public ::testing::Test {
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
    data_ = cvtest::FreshFolder("tpl-dialogs-data");
    templates_ = cvtest::FreshFolder("tpl-dialogs-templates") + "/";
    cv::SetDefaultDirectory(cv::kTemplateFileKind, templates_.c_str());
    cv::FreeTemplateList();
    cv::SetTemplateDialogOptions(false, false);
  }
  void TearDown() override {
    cv::SetDefaultDirectory(cv::kTemplateFileKind, savedTemplateFolder_.c_str());
    cv::ClearScriptedDialogs();
    cv::CloseAllAppWindows();
    cv::CloseAllTables();
    cv::FreeTemplateList();
    cv::ClearErrors();
    cvtest::TakeShownMessages();
  }
  void OpenAndMap(const char *fixture, const char *table) {
    ASSERT_EQ(TplDlgRun("Open Table \"" + cvtest::CopyFixtureTable(fixture, data_) + "\""), 1);
    ASSERT_EQ(TplDlgRun(std::string("Map From ") + table), 1);
  }
  cv::FwObject Map() { return cv::GetTopWindowOfType(cv::kWinMap); }
  cv::ThemeRecord *ThemeAt(int index) {
    cv::LayerRecord *layer = cv::GetMapLayer(cv::GetMapRecord(Map()), index);
    return layer ? layer->theme : nullptr;
  }
  int Modify(const std::vector<cv::FwDialogScript> &scripts) {
    for (const auto &s : scripts) cv::PushScriptedDialog(s);
    const int ok = TplDlgRun("Run Menu Command 308");
    EXPECT_EQ(cv::ScriptedDialogsLeft(), 0u) << "a dialog did not open";
    return ok;
  }
  std::string data_, templates_;
  std::string savedTemplateFolder_;
};

std::uint32_t TplDlgBrush(const cv::ThemeRecord *t, int bin) { return t->bins[bin].styles.brush.foreColor & 0xFFFFFF; }

// Saved from the states' theme, loaded into the countries' theme: the same ranges and
// fills; the template is listed and its file is a template of the kind.
TEST_F(ThemeTemplateDialogs, SavedTemplateGivesAnotherTableTheSameStyles) {
  OpenAndMap("us/states", "states");
  ASSERT_EQ(TplDlgRun("Shade 1 With area_sqdeg Ranges 0 : 5 Brush (2, 16711680, 16777215), "
                      "5 : 20 Brush (2, 65280, 16777215), 20 : 1000 Brush (2, 255, 16777215)"),
            1);
  ASSERT_EQ(Modify({TplDlgScript(kTplDlgCustomise, {cv::FwPress(13), cv::FwPress(2)}),
                    TplDlgScript(kTplDlgSave, {cv::FwType(5, "Three Fills"), cv::FwPress(1)})}),
            1);
  int type = -1;
  ASSERT_EQ(cv::OpenTemplateFile("Three Fills", &type), 1);
  EXPECT_EQ(type, cv::kThemeRanges);
  ASSERT_NE(cv::GetTemplateList(), nullptr);
  EXPECT_TRUE(cv::FindTemplateEntry(cv::GetTemplateList(), "three fills", nullptr));
  ASSERT_EQ(TplDlgRun("Close Window " + std::to_string(static_cast<long long>(Map()))), 1);

  OpenAndMap("world/countries", "countries");
  ASSERT_EQ(TplDlgRun("Shade 1 With area_deg Ranges 0 : 10 Brush (2, 0, 16777215), 10 : 20 Brush (2, 0, 16777215)"), 1);
  ASSERT_EQ(Modify({TplDlgScript(kTplDlgCustomise, {cv::FwPress(14), cv::FwPress(1)}),
                    TplDlgScript(kTplDlgLoad, {cv::FwValue(4, "Three Fills"), cv::FwPress(1)})}),
            1);
  cv::ThemeRecord *t = ThemeAt(0);
  ASSERT_NE(t, nullptr);
  ASSERT_EQ(t->rangeCount, 3);
  const std::uint32_t fills[] = {0xFF0000, 0x00FF00, 0x0000FF};
  const double bounds[][2] = {{0, 5}, {5, 20}, {20, 1000}};
  for (int i = 1; i <= 3; ++i) {
    EXPECT_EQ(TplDlgBrush(t, i), fills[i - 1]) << i;
    double lo = 0, hi = 0;
    ASSERT_TRUE(cv::GetBinBounds(t, i, &lo, &hi));
    EXPECT_DOUBLE_EQ(lo, bounds[i - 1][0]) << i;
    EXPECT_DOUBLE_EQ(hi, bounds[i - 1][1]) << i;
  }
}

// Cancel in the load dialog, or Cancel after it in the customise dialog, leaves the theme;
// a template of another kind is not offered.
TEST_F(ThemeTemplateDialogs, LoadCancelledLeavesTheTheme) {
  OpenAndMap("us/states", "states");
  cv::InstallDefaultTemplates();
  cv::FreeTemplateList();
  ASSERT_EQ(TplDlgRun("Shade 1 With area_sqdeg Ranges 0 : 5 Brush (2, 16711680, 16777215), "
                      "5 : 1000 Brush (2, 65280, 16777215)"),
            1);
  for (int cancelIn : {kTplDlgLoad, kTplDlgCustomise}) {
    ASSERT_EQ(Modify({TplDlgScript(kTplDlgCustomise, {cv::FwPress(14), cv::FwPress(cancelIn == kTplDlgCustomise ? 2 : 1)}),
                      TplDlgScript(kTplDlgLoad, {cv::FwValue(4, "Region Ranges Default"),
                                                 cv::FwPress(cancelIn == kTplDlgLoad ? 2 : 1)})}),
              1);
    ASSERT_EQ(ThemeAt(0)->rangeCount, 2) << cancelIn;
    EXPECT_EQ(TplDlgBrush(ThemeAt(0), 1), 0xFF0000u) << cancelIn;
  }
  // Individual-values templates are not listed for a ranges theme.
  cv::PushScriptedDialog(TplDlgScript(kTplDlgCustomise, {cv::FwPress(14), cv::FwPress(2)}));
  cv::PushScriptedDialog(TplDlgScript(kTplDlgLoad, {cv::FwValue(4, "Region Individual Values Default")}));
  TplDlgRun("Run Menu Command 308");
  cv::ClearScriptedDialogs();
  EXPECT_EQ(ThemeAt(0)->rangeCount, 2);
}

// A name taken asks before replacing; declining keeps the old file and the dialog open.
// An unwritable template folder is said, and no dialog opens.
TEST_F(ThemeTemplateDialogs, SaveAsksBeforeReplacingAndNeedsAWritableFolder) {
  OpenAndMap("us/states", "states");
  ASSERT_EQ(TplDlgRun("Shade 1 With area_sqdeg Ranges 0 : 5 Brush (2, 16711680, 16777215), "
                      "5 : 1000 Brush (2, 65280, 16777215)"),
            1);
  ASSERT_EQ(Modify({TplDlgScript(kTplDlgCustomise, {cv::FwPress(13), cv::FwPress(2)}),
                    TplDlgScript(kTplDlgSave, {cv::FwType(5, "Kept"), cv::FwPress(1)})}),
            1);
  const std::string path = templates_ + "Kept.thm";
  const std::string first = cvtest::ReadWhole(path);
  ASSERT_FALSE(first.empty());
  ASSERT_EQ(TplDlgRun("Set Shade 1 Ranges 0 : 5 Brush (2, 255, 16777215), 5 : 1000 Brush (2, 255, 16777215)"), 1);
  cv::PushScriptedAnswer(1);   // Cancel: not replaced
  ASSERT_EQ(Modify({TplDlgScript(kTplDlgCustomise, {cv::FwPress(13), cv::FwPress(2)}),
                    TplDlgScript(kTplDlgSave, {cv::FwType(5, "kept"), cv::FwPress(1), cv::FwPress(2)})}),
            1);
  EXPECT_EQ(cvtest::ReadWhole(path), first);
  EXPECT_NE(cvtest::TakeShownMessages().find("Replace it?"), std::string::npos);
  cv::PushScriptedAnswer(0);   // OK: replaced
  ASSERT_EQ(Modify({TplDlgScript(kTplDlgCustomise, {cv::FwPress(13), cv::FwPress(2)}),
                    TplDlgScript(kTplDlgSave, {cv::FwType(5, "Kept"), cv::FwPress(1)})}),
            1);
  EXPECT_NE(cvtest::ReadWhole(path), first);

  const std::string missing = templates_ + "no such folder/";
  cv::SetDefaultDirectory(cv::kTemplateFileKind, missing.c_str());
  ASSERT_EQ(Modify({TplDlgScript(kTplDlgCustomise, {cv::FwPress(13), cv::FwPress(2)})}), 1);
  EXPECT_NE(cvtest::TakeShownMessages().find("cannot be written to"), std::string::npos);
}

// Templates are renamed and deleted from the save dialog's list, file and list entry
// alike; the last one is kept.
TEST_F(ThemeTemplateDialogs, RenameAndDeleteFromTheSaveDialog) {
  OpenAndMap("us/states", "states");
  ASSERT_EQ(TplDlgRun("Shade 1 With area_sqdeg Ranges 0 : 5 Brush (2, 16711680, 16777215), "
                      "5 : 1000 Brush (2, 65280, 16777215)"),
            1);
  cv::TemplateSaveOptions options;
  options.saveLegend = options.saveStyles = 1;
  ASSERT_EQ(cv::WriteThemeTemplate("One", options, ThemeAt(0)), 1);
  ASSERT_EQ(cv::WriteThemeTemplate("Two", options, ThemeAt(0)), 1);
  cv::FreeTemplateList();
  cv::PushScriptedAnswer(0);   // delete Two: OK
  ASSERT_EQ(Modify({TplDlgScript(kTplDlgCustomise, {cv::FwPress(13), cv::FwPress(2)}),
                    TplDlgScript(kTplDlgSave, {cv::FwValue(4, "One"), cv::FwType(5, "Uno"), cv::FwPress(12),
                                               cv::FwValue(4, "Two"), cv::FwPress(11), cv::FwPress(11), cv::FwPress(2)})}),
            1);
  EXPECT_EQ(cv::ScriptedAnswersLeft(), 0u);
  EXPECT_FALSE(cv::TemplateFileExists("One"));
  EXPECT_FALSE(cv::TemplateFileExists("Two"));
  EXPECT_TRUE(cv::TemplateFileExists("Uno"));
  EXPECT_NE(cvtest::TakeShownMessages().find("The last template cannot be deleted."), std::string::npos);
  const std::string listed = cvtest::ReadWhole(templates_ + "ThemeTemplate.LST");
  EXPECT_NE(listed.find("Uno\t"), std::string::npos) << listed;
  EXPECT_EQ(listed.find("One\t"), std::string::npos) << listed;
  EXPECT_EQ(listed.find("Two\t"), std::string::npos) << listed;
}

}  // namespace
