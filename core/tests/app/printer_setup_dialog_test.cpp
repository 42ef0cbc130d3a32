// Printer set-up with scripted answers: the named printer with its paper and orientation
// stored in section 14 and taken by the printing layer at once, the default printer
// chosen again (the stored name stays), Cancel storing nothing, and the Preferences hub's
// Printer button reaching the dialog. Only the virtual PDF printer is listed (the
// system's printers are switched off), so nothing depends on the machine.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/app.h"
#include "byte_order.h"
#include "language/interpreter/interpreter.h"
#include "foundation/paths.h"
#include "preference_dialogs/preference_dialogs.h"
#include "output/printer_setup.h"
#include "settings/preferences.h"
#include "test_support.h"
#include "output/window_print.h"
#include "platform/framework/fw_dialogs.h"
#include "platform/printing/printers.h"

namespace {
namespace printer_setup_dialog_test {

using cv::FwPress;
using cv::FwSelect;

struct Prefs {
  Prefs() {
    cv::SetSystemPrintersEnabled(false);
    cv::InitUserFolders();
    cv::AllocPreferences();
    cv::ClearPreferencesChanged();
    cvtest::TakeShownMessages();
  }
  ~Prefs() {
    cv::FreePreferences();
    cv::ClearScriptedDialogs();
    cv::SetSystemPrintersEnabled(true);
  }
};

std::vector<unsigned char> Section14() {
  std::vector<unsigned char> s(262);
  EXPECT_EQ(cv::GetPreference(s.data(), cv::kPrefPrinter, 0, 262), 1);
  return s;
}

// Paper list order: A4, A5, A3, Letter, Legal, Tabloid.
TEST(PrinterSetupDialog, ANamedPrinterWithItsPaperAndOrientationIsStoredAndUsed) {
  Prefs p;
  cv::PushScriptedDialog({cv::kPrinterSetupDialog,
                          {FwPress(11), FwSelect(0x470, 0), FwSelect(0x471, 1), FwPress(0x421), FwPress(1)}});
  ASSERT_EQ(cv::RunPrinterSetupCommand(), 1);
  const std::vector<unsigned char> s = Section14();
  EXPECT_EQ(cv::GetU16(s.data()), 1);
  EXPECT_EQ(cv::GetU16(s.data() + 2), 11);  // A5
  EXPECT_EQ(cv::GetU16(s.data() + 4), 2);   // landscape
  EXPECT_STREQ(reinterpret_cast<const char *>(s.data() + 6), cv::kVirtualPrinterName);
  // The printing layer's application printer follows at once.
  cv::PrinterDevice printer = cv::GetWindowPrinter(0);
  EXPECT_EQ(printer.name, cv::kVirtualPrinterName);
  EXPECT_DOUBLE_EQ(printer.paperWidthMm, 148);
  EXPECT_DOUBLE_EQ(printer.paperHeightMm, 210);
  EXPECT_EQ(printer.orientation, 2);

  // The default printer again: the choice is cleared, the name stays.
  cv::PushScriptedDialog({cv::kPrinterSetupDialog, {FwPress(10), FwPress(1)}});
  ASSERT_EQ(cv::RunPrinterSetupCommand(), 1);
  const std::vector<unsigned char> back = Section14();
  EXPECT_EQ(cv::GetU16(back.data()), 0);
  EXPECT_STREQ(reinterpret_cast<const char *>(back.data() + 6), cv::kVirtualPrinterName);
  EXPECT_EQ(cv::GetU16(back.data() + 2), 11);
}

TEST(PrinterSetupDialog, CancelStoresNothingAndTheHubOpensTheDialog) {
  {
    Prefs p;
    const std::vector<unsigned char> before = Section14();
    cv::PushScriptedDialog({cv::kPrinterSetupDialog, {FwPress(11), FwPress(0x421), FwPress(2)}});
    EXPECT_EQ(cv::RunPrinterSetupCommand(), 0);
    EXPECT_EQ(Section14(), before);
    EXPECT_FALSE(cv::PreferencesChanged());
    // Nothing scripted: the headless dialog is cancelled.
    EXPECT_EQ(cv::RunPrinterSetupCommand(), 0);
    EXPECT_EQ(Section14(), before);
  }
  {
    Prefs p;
    cv::PushScriptedDialog({cv::kPrefsHubDialog, {FwPress(11), FwPress(1)}});
    cv::PushScriptedDialog({cv::kPrinterSetupDialog, {FwPress(11), FwPress(1)}});
    cv::RunPreferencesCommand();
    EXPECT_EQ(cv::GetU16(Section14().data()), 1);
    EXPECT_EQ(cvtest::TakeShownMessages().find("not available"), std::string::npos);
  }
}

// A name longer than the field is cut inside it, never past it.
TEST(PrinterSetupDialog, StoredNamesStayInsideTheirField) {
  Prefs p;
  unsigned char tail[8];
  ASSERT_EQ(cv::GetPreference(tail, cv::kPrefPrinter, 262, 8), 1);
  const std::string longName(400, 'P');
  ASSERT_EQ(cv::StorePrinterPreference(1, longName.c_str(), 9, 1), 1);
  const std::vector<unsigned char> s = Section14();
  EXPECT_EQ(std::strlen(reinterpret_cast<const char *>(s.data() + 6)), 255u);
  unsigned char after[8];
  ASSERT_EQ(cv::GetPreference(after, cv::kPrefPrinter, 262, 8), 1);
  EXPECT_EQ(std::memcmp(tail, after, 8), 0);
}

// Menu command 217 opens the same dialog; a cancelled dialog is no failure of the command.
TEST(PrinterSetupDialog, MenuCommandOpensTheDialog) {
  Prefs p;
  cv::PushScriptedDialog({cv::kPrinterSetupDialog, {FwPress(11), FwPress(1)}});
  EXPECT_EQ(cv::RunStatementQuiet("Run Menu Command 217", 0), 1);
  EXPECT_EQ(cv::ScriptedDialogsLeft(), 0u);
  EXPECT_EQ(cv::GetU16(Section14().data()), 1);
  EXPECT_EQ(cv::RunStatementQuiet("Run Menu Command 217", 0), 1);  // nothing scripted
  EXPECT_EQ(cv::GetU16(Section14().data()), 1);
}

}  // namespace printer_setup_dialog_test
}  // namespace
