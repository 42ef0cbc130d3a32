// The legend preview shown in the dialogs' picture controls: the customise dialog's
// control 6 shows the theme's legend (compared with a committed reference picture), and a
// change made in a dialog it opens is shown there when that dialog closes; the template
// dialogs preview the template merged into the theme.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "settings/default_directories.h"
#include "dialogs/dialog_drawing.h"
#include "foundation/error_stack.h"
#include "render/fonts.h"
#include "language/interpreter/interpreter.h"
#include "windows/map/map_window.h"
#include "tables/open_tables.h"
#include "platform/framework/fw_dialogs.h"
#include "platform/graphics/graphics.h"
#include "dialogs/progress_meter.h"
#include "render/symbols.h"
#include "test_support.h"
#include "themes/theme_dialogs.h"
#include "theme_pictures_support.h"
#include "themes/theme_record.h"
#include "themes/theme_templates.h"
#include "windows/registry/window_registry.h"

namespace {

int PreviewCtlRun(const std::string &text) {
  cv::ClearErrors();
  cv::SetErrorReportMode(2);
  const int ok = cv::RunStatementQuiet(text.c_str(), 0);
  cv::ClearErrors();
  return ok;
}

cv::FwDialogScript PreviewCtlScript(unsigned id, const std::vector<cv::FwScriptStep> &steps) {
  cv::FwDialogScript script{id, steps};
  script.strict = true;
  return script;
}

// What the idle hook saw: the picture of the preview control of the dialog, saved.
unsigned g_previewCtlDialog = 0;
int g_previewCtlId = 0;
std::vector<std::string> g_previewCtlSaved;

int PreviewCtlCapture(cv::FwObject dialog) {
  if (cv::GetCurrentDialogId() != g_previewCtlDialog) return 0;
  const std::uintptr_t picture = cv::GetPreviewInControl(dialog, g_previewCtlId);
  const std::string path = cvtest::TempDir() + "/preview-" + std::to_string(g_previewCtlSaved.size()) + ".png";
  g_previewCtlSaved.push_back(picture && cv::WriteDrawTargetPng(static_cast<cv::FwObject>(picture), path.c_str()) ? path : "");
  return 0;
}

class ThemePreviewControl : public ::testing::Test {
 protected:
  void SetUp() override {
    // The template folder is the run's: put back what it was after the test.
    char folder[1024] = "";
    cv::GetDefaultDirectoryOfKind(cv::kTemplateFileKind, folder, sizeof folder);
    savedTemplateFolder_ = folder;
    if (!savedTemplateFolder_.empty() && savedTemplateFolder_.back() != '/') savedTemplateFolder_ += '/';
    cv::InitUserFolders();
    cv::SetScreenResolution(96, 96);
    cv::InitFonts();
    cv::LoadVectorSymbols();
    g_previewCtlSaved.clear();
    cv::SetFwIdleHook(PreviewCtlCapture);
    ASSERT_EQ(PreviewCtlRun("Open Table \"" + cvtest::FixturePath("us/states.tab") + "\""), 1);
    ASSERT_EQ(PreviewCtlRun("Map From states"), 1);
    ASSERT_EQ(PreviewCtlRun("Shade 1 With area_sqdeg Ranges 0 : 5 Brush (2, 16711680, 16777215), "
                            "5 : 20 Brush (2, 65280, 16777215), 20 : 100 Brush (2, 255, 16777215), "
                            "100 : 400 Brush (2, 65535, 16777215)"),
              1);
  }
  void TearDown() override {
    cv::SetDefaultDirectory(cv::kTemplateFileKind, savedTemplateFolder_.c_str());
    cv::SetFwIdleHook(cv::ProgressIdleHook);
    cv::ClearScriptedDialogs();
    cv::CloseAllAppWindows();
    cv::CloseAllTables();
    cv::FreeTemplateList();
    cv::ClearErrors();
    cvtest::TakeShownMessages();
  }
  static long Count(const std::string &png, std::uint32_t colour) {
    cv::FwObject p = cv::LoadPngDrawTarget(png.c_str());
    if (!p) return -1;
    int w = 0, h = 0;
    cv::GetDrawTargetSize(p, &w, &h);
    long n = 0;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) n += (cv::GetDrawPixel(p, x, y) & 0xFFFFFF) == colour;
    cv::DestroyDrawTarget(p);
    return n;
  }
  std::string savedTemplateFolder_;
};

// The customise dialog's control shows the legend of the theme as it is; after the range
// styles dialog spread other colours it shows them.
TEST_F(ThemePreviewControl, CustomiseShowsTheLegendInItsControl) {
  g_previewCtlDialog = 5080;
  g_previewCtlId = 6;
  cv::PushScriptedDialog(PreviewCtlScript(5080, {cv::FwIdle(1), cv::FwPress(8), cv::FwIdle(1), cv::FwPress(2)}));
  cv::PushScriptedDialog(PreviewCtlScript(6500, {cv::FwValue(6, "on"), cv::FwPress(1)}));
  EXPECT_EQ(PreviewCtlRun("Run Menu Command 308"), 1);
  EXPECT_EQ(cv::ScriptedDialogsLeft(), 0u);
  ASSERT_EQ(g_previewCtlSaved.size(), 2u);
  ASSERT_FALSE(g_previewCtlSaved[0].empty()) << "no picture in the control";
  EXPECT_LT(themetest::CompareWithReferencePicture(g_previewCtlSaved[0], "customise_preview.png"), 230L * 240 / 200);
  // The four fills are on show; after the spread the middle ranges' pure green is gone.
  for (std::uint32_t c : {0xFF0000u, 0x00FF00u, 0x0000FFu, 0x00FFFFu}) EXPECT_GT(Count(g_previewCtlSaved[0], c), 20) << c;
  ASSERT_FALSE(g_previewCtlSaved[1].empty());
  EXPECT_GT(Count(g_previewCtlSaved[1], 0xFF0000u), 20);
  EXPECT_EQ(Count(g_previewCtlSaved[1], 0x00FF00u), 0);
}

// The load dialog previews the template merged into the theme: the default region ranges
// template's red shows, before OK changes anything.
TEST_F(ThemePreviewControl, LoadDialogPreviewsTheMergedTemplate) {
  const std::string folder = cvtest::FreshFolder("preview-control-templates") + "/";
  cv::SetDefaultDirectory(cv::kTemplateFileKind, folder.c_str());
  cv::FreeTemplateList();
  cv::InstallDefaultTemplates();
  cv::FreeTemplateList();
  g_previewCtlDialog = 5087;
  g_previewCtlId = 7;
  cv::PushScriptedDialog(PreviewCtlScript(5080, {cv::FwPress(14), cv::FwPress(2)}));
  cv::PushScriptedDialog(PreviewCtlScript(5087, {cv::FwValue(4, "Region Ranges Default"), cv::FwIdle(1), cv::FwPress(2)}));
  EXPECT_EQ(PreviewCtlRun("Run Menu Command 308"), 1);
  ASSERT_EQ(g_previewCtlSaved.size(), 1u);
  ASSERT_FALSE(g_previewCtlSaved[0].empty());
  EXPECT_EQ(Count(g_previewCtlSaved[0], 0x00FFFFu), 0) << "the theme's own last colour is not shown";
  EXPECT_GT(Count(g_previewCtlSaved[0], 0xFF0000u), 20);
}

// The wizard's first step previews the selected template in its control 19.
TEST_F(ThemePreviewControl, WizardStepPreviewsTheTemplate) {
  const std::string folder = cvtest::FreshFolder("preview-control-wizard") + "/";
  cv::SetDefaultDirectory(cv::kTemplateFileKind, folder.c_str());
  cv::FreeTemplateList();
  cv::InstallDefaultTemplates();
  cv::FreeTemplateList();
  g_previewCtlDialog = 5050;
  g_previewCtlId = 19;
  cv::PushScriptedDialog(PreviewCtlScript(5050, {cv::FwValue(8, "on"), cv::FwValue(16, "Region Ranges Default"), cv::FwIdle(1),
                                                 cv::FwValue(11, "on"), cv::FwValue(16, "Graduated Symbols Default"),
                                                 cv::FwIdle(1), cv::FwPress(2)}));
  EXPECT_EQ(PreviewCtlRun("Run Menu Command 307"), 1);
  ASSERT_EQ(g_previewCtlSaved.size(), 2u);
  ASSERT_FALSE(g_previewCtlSaved[0].empty());
  ASSERT_FALSE(g_previewCtlSaved[1].empty());
  EXPECT_GT(Count(g_previewCtlSaved[0], 0xC0C0C0u), 20) << "the template's first range";
  EXPECT_GT(Count(g_previewCtlSaved[1], 0xFF0000u), 20) << "the graduated symbol";
  EXPECT_EQ(Count(g_previewCtlSaved[1], 0xC0C0C0u), 0);
}

}  // namespace
