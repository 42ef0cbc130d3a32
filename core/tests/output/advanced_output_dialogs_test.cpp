// The advanced output options dialogs with scripted answers: each edits a copy of the
// window's export or printer settings and stores it only on OK. Check boxes toggle their
// words, the dither combo gives its method, the mask size and threshold are checked on OK
// (empty keeps, out of range keeps the dialog open), and Cancel stores nothing.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "shapes_window.h"
#include "test_support.h"
#include "output/window_print.h"
#include "platform/framework/fw_dialogs.h"

namespace {

using cv::FwPress;
using cv::FwSelect;
using cv::FwType;

class AdvancedOutputDialogs : public cvtest::ShapesWindowTest {
 protected:
  AdvancedOutputDialogs() : ShapesWindowTest(201, 101) {}
  void TearDown() override {
    cv::ClearScriptedDialogs();
    ShapesWindowTest::TearDown();
  }
  // The window's settings as its own options: set here, they are not the preferences'.
  cv::WindowPrintSettings &Settings() {
    cv::WindowPrintSettings &s = *cv::GetWindowPrintRecord(window_);
    s.exportSet = 1;
    s.printerOptionsSet = 1;
    return s;
  }
};

TEST_F(AdvancedOutputDialogs, ExportOptionsAreStoredOnOk) {
  cv::WindowPrintSettings &s = Settings();
  s.exportBorder = 0;
  s.exportTrueColor = 1;
  s.exportVectorTransparency = 0;
  s.exportRasterTransparency = 1;
  s.exportDither = 1;
  s.maskSize = 3;
  s.threshold = 40;
  s.filter = 0;
  cv::PushScriptedDialog({cv::kExportAdvancedDialog,
                          {FwPress(4), FwPress(7), FwPress(5), FwPress(6), FwSelect(8, 1),
                           FwType(10, "7"), FwType(11, ""), FwSelect(9, 2), FwPress(1)}});
  ASSERT_EQ(cv::RunExportAdvancedOptions(window_, 1), 1);
  EXPECT_EQ(s.exportBorder, 1);
  EXPECT_EQ(s.exportTrueColor, 0);
  EXPECT_EQ(s.exportVectorTransparency, 1);
  EXPECT_EQ(s.exportRasterTransparency, 0);
  EXPECT_EQ(s.exportDither, 2);      // error diffusion
  EXPECT_EQ(s.maskSize, 7);
  EXPECT_EQ(s.threshold, 40);        // the empty field kept it
  EXPECT_EQ(s.filter, 2);
  EXPECT_EQ(cv::ScriptedDialogsLeft(), 0u);
}

TEST_F(AdvancedOutputDialogs, BadNumbersKeepTheDialogOpenAndCancelStoresNothing) {
  cv::WindowPrintSettings &s = Settings();
  s.maskSize = 3;
  s.threshold = 40;
  s.exportBorder = 0;
  const cv::WindowPrintSettings before = s;
  cvtest::TakeShownMessages();
  // A mask size of 500 is refused (the dialog stays open); so is a threshold of 300 once
  // the mask size is right; then Cancel: nothing reaches the window.
  cv::PushScriptedDialog({cv::kExportAdvancedDialog,
                          {FwPress(4), FwType(10, "500"), FwPress(1), FwType(10, "5"),
                           FwType(11, "300"), FwPress(1), FwPress(2)}});
  EXPECT_EQ(cv::RunExportAdvancedOptions(window_, 0), 0);
  EXPECT_EQ(cv::ScriptedDialogsLeft(), 0u);
  EXPECT_EQ(std::memcmp(&before, &s, sizeof s), 0);
  const std::string shown = cvtest::TakeShownMessages();
  EXPECT_NE(shown.find("100"), std::string::npos) << shown;  // the mask size's range
  EXPECT_NE(shown.find("255"), std::string::npos) << shown;  // the threshold's range
}

TEST_F(AdvancedOutputDialogs, AnUnknownDitherIsKeptWhenTheComboIsNotTouched) {
  cv::WindowPrintSettings &s = Settings();
  s.exportDither = 7;
  s.dither = 9;
  cv::PushScriptedDialog({cv::kExportAdvancedDialog, {FwPress(1)}});
  ASSERT_EQ(cv::RunExportAdvancedOptions(window_, 0), 1);
  EXPECT_EQ(s.exportDither, 7);
  cv::PushScriptedDialog({cv::kPrintAdvancedDialog, {FwPress(1)}});
  ASSERT_EQ(cv::RunPrintAdvancedOptions(window_), 1);
  EXPECT_EQ(s.dither, 9);
}

TEST_F(AdvancedOutputDialogs, PrinterOptionsAreStoredOnOkOnly) {
  cv::WindowPrintSettings &s = Settings();
  s.method = 1;
  s.border = 0;
  s.scalePatterns = 1;
  s.trueColor = 0;
  s.vectorTransparency = 0;
  s.rasterTransparency = 0;
  s.dither = 1;
  const cv::WindowPrintSettings before = s;
  cv::PushScriptedDialog({cv::kPrintAdvancedDialog,
                          {FwPress(5), FwPress(6), FwPress(11), FwPress(9), FwPress(2)}});
  EXPECT_EQ(cv::RunPrintAdvancedOptions(window_), 0);
  EXPECT_EQ(std::memcmp(&before, &s, sizeof s), 0);
  cv::PushScriptedDialog({cv::kPrintAdvancedDialog,
                          {FwPress(5), FwPress(6), FwPress(11), FwPress(9), FwPress(7),
                           FwPress(8), FwSelect(10, 1), FwPress(1)}});
  ASSERT_EQ(cv::RunPrintAdvancedOptions(window_), 1);
  EXPECT_EQ(s.method, 2);
  EXPECT_EQ(s.border, 1);
  EXPECT_EQ(s.scalePatterns, 0);
  EXPECT_EQ(s.trueColor, 1);
  EXPECT_EQ(s.vectorTransparency, 1);
  EXPECT_EQ(s.rasterTransparency, 1);
  EXPECT_EQ(s.dither, 2);
  // Only maps, layouts and legends print through an off-screen bitmap.
  s.method = 3;
  EXPECT_EQ(cv::UsesOffscreenBitmapPrinting(window_), 0);
}

}  // namespace
