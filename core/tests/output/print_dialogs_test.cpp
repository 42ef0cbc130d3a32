// The print and page setup dialogs with scripted answers: the margin maths in inches and
// millimetres, margins that leave no paper refused (the sheet turned in landscape), the
// papers of the virtual printer stored with the window, the copies split between the
// device and the job without ever multiplying, and PrintWin Interactive printing what the
// dialog chose (Cancel prints nothing).
#include <gtest/gtest.h>

#include <poppler.h>

#include <algorithm>
#include <cmath>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "coordsys/coordsys.h"
#include "language/interpreter/interpreter.h"
#include "foundation/res_string.h"
#include "foundation/message_ids.h"
#include "pdf_support.h"
#include "shapes_window.h"
#include "script_step_faults.h"
#include "test_support.h"
#include "foundation/units.h"
#include "output/window_print.h"
#include "windows/registry/window_registry.h"
#include "platform/framework/fw_dialogs.h"

using namespace cv;

namespace {

constexpr int kCopies = 0x482;
constexpr int kPrinterList = 0x473;
constexpr int kPageRange = 0x422;
constexpr int kFromPage = 0x480;
constexpr int kToPage = 0x481;
constexpr int kPaperList = 0x471;
constexpr int kLandscape = 0x421;
constexpr int kMarginLeft = 0x483, kMarginTop = 0x484, kMarginRight = 0x485, kMarginBottom = 0x486;

int PdfPages(const std::string &path) {
  gchar *uri = g_filename_to_uri(path.c_str(), nullptr, nullptr);
  if (!uri) return -1;
  PopplerDocument *doc = poppler_document_new_from_file(uri, nullptr, nullptr);
  g_free(uri);
  if (!doc) return -1;
  const int n = poppler_document_get_n_pages(doc);
  g_object_unref(doc);
  return n;
}

class PrintDialogs : public cvtest::ShapesWindowTest {
 protected:
  PrintDialogs() : ShapesWindowTest(400, 200) {}
  void SetUp() override {
    SetSystemPrintersEnabled(false);
    ShapesWindowTest::SetUp();
    units_ = GetCurrentUnits(kCurrentPaperUnits);
    cvtest::TakeShownMessages();
  }
  void TearDown() override {
    SetCurrentUnits(kCurrentPaperUnits, units_);
    ClearScriptedDialogs();
    ShapesWindowTest::TearDown();
  }
  // A printer record of the virtual printer on A4 at 300 pixels per inch.
  static PrintRecord *A4Printer() {
    auto *r = new PrintRecord;
    r->printer.name = kVirtualPrinterName;
    r->printer.paperWidthMm = 210;
    r->printer.paperHeightMm = 297;
    r->printer.dpiX = r->printer.dpiY = 300;
    return r;
  }
  int units_ = kUnitInch;
};

TEST(PageSetupMaths, MarginsBetweenPixelsAndDialogUnits) {
  struct Case {
    bool inch;
    int dialog, resolution, pixels;
  };
  // Thousandths of an inch or hundredths of a millimetre; pixels truncate.
  const Case cases[] = {
      {false, 1050, 600, 248},   // 10.5 mm at 600 ppi: 600 * 1050 / 2540
      {false, 2540, 300, 300},   // an inch in millimetres
      {true, 500, 300, 150},
      {true, 333, 300, 99},      // 99.9 truncates
      {true, 0, 300, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.dialog);
    EXPECT_EQ(MarginFromDialogUnits(c.dialog, c.resolution, c.inch), c.pixels);
  }
  EXPECT_EQ(MarginToDialogUnits(150, 300, true), 500);
  EXPECT_EQ(MarginToDialogUnits(248, 600, false), 1050);  // round (1049.9)
  EXPECT_EQ(MarginToDialogUnits(10, 0, true), 0);         // no resolution, no margin
  EXPECT_TRUE(PaperUnitsAreInchBased(kUnitInch));
  EXPECT_TRUE(PaperUnitsAreInchBased(kUnitPoint));
  EXPECT_TRUE(PaperUnitsAreInchBased(kUnitPica));
  EXPECT_FALSE(PaperUnitsAreInchBased(kUnitMillimeter));
  EXPECT_FALSE(PaperUnitsAreInchBased(kUnitCentimeter));
}

TEST_F(PrintDialogs, PageSetupStoresMarginsPaperAndOrientation) {
  struct Case {
    const char *name;
    int units;
    const char *left, *top, *right, *bottom;
    int paper;          // index in the paper list, -1 untouched
    bool landscape;
    bool refused;       // the first OK is refused with 1971
    double inches[4];   // the window's margins afterwards: left, right, top, bottom
    int paperCode;
  };
  const Case cases[] = {
      {"inches", kUnitInch, "0.5", "0.25", "1", "0.75", -1, false, false, {0.5, 1, 0.25, 0.75}, 0},
      // 10.5 mm: 1050 hundredths at 300 ppi is 124 pixels.
      {"millimetres", kUnitMillimeter, "10.5", "0", "25.4", "5", -1, false, false,
       {124.0 / 300, 1, 0, 59.0 / 300}, 0},
      {"letter paper", kUnitInch, "1", "1", "1", "1", 3, false, false, {1, 1, 1, 1}, 1},
      // 8.4 inches across A4's 8.27: no paper left.
      {"too wide", kUnitInch, "4.2", "1", "4.2", "1", -1, false, true, {0.5, 0.5, 0.5, 0.5}, 0},
      // 110 + 110 mm of 210 across portrait A4 leave nothing; across landscape's 297 they
      // leave 77 mm.
      {"landscape across", kUnitMillimeter, "110", "10", "110", "10", -1, true, false,
       {MarginFromDialogUnits(11000, 300, false) / 300.0,
        MarginFromDialogUnits(11000, 300, false) / 300.0,
        MarginFromDialogUnits(1000, 300, false) / 300.0,
        MarginFromDialogUnits(1000, 300, false) / 300.0},
       0},
      // 150 + 150 mm down a landscape sheet of 210: refused, though portrait's 297 holds it.
      {"landscape down", kUnitMillimeter, "10", "150", "10", "150", -1, true, true,
       {0.5, 0.5, 0.5, 0.5}, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    SetCurrentUnits(kCurrentPaperUnits, c.units);
    WindowPrintSettings *w = GetWindowPrintRecord(window_);
    ResetWindowPrinterSettings(w);
    for (double &m : w->margins) m = 0.5;
    FwDialogScript script{kPageSetupDialog, {}};
    if (c.paper >= 0) script.steps.push_back(FwSelect(kPaperList, c.paper));
    if (c.landscape) script.steps.push_back(FwPress(kLandscape));
    for (auto [id, text] : {std::pair{kMarginLeft, c.left}, {kMarginTop, c.top},
                            {kMarginRight, c.right}, {kMarginBottom, c.bottom}})
      script.steps.push_back(FwType(id, text));
    script.steps.push_back(FwPress(1));
    if (c.refused) script.steps.push_back(FwPress(2));  // still open: give up
    PushScriptedDialog(script);
    PrintRecord *holder = A4Printer();
    EXPECT_EQ(RunPageSetupForWindow(&holder, window_), 1);
    EXPECT_EQ(ScriptedDialogsLeft(), 0u);
    const std::string shown = cvtest::TakeShownMessages();
    EXPECT_EQ(shown.find(LoadResString(kMsgMarginsLeaveNoPaper)) != std::string::npos, c.refused)
        << shown;
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(w->margins[i], c.inches[i], 1e-9) << i;
    EXPECT_EQ(holder->printer.orientation, c.refused || !c.landscape ? 1 : 2);
    // A sheet changed gives the window its way up; a sheet left as it was leaves the window
    // printing as its printer does (0).
    EXPECT_EQ(w->orientation, c.refused ? 0 : c.landscape ? 2 : c.paperCode ? 1 : 0);
    if (c.paperCode) {
      EXPECT_EQ(w->paperSize, c.paperCode);
      EXPECT_NEAR(holder->printer.paperWidthMm, 215.9, 1e-9);
      EXPECT_EQ(w->printerSet, 1);
    }
    FreePrintRecord(holder);
  }
}

TEST_F(PrintDialogs, PageSetupRefusalCanBeCorrectedAndCancelKeepsTheWindow) {
  SetCurrentUnits(kCurrentPaperUnits, kUnitInch);
  WindowPrintSettings *w = GetWindowPrintRecord(window_);
  for (double &m : w->margins) m = 0.25;
  const WindowPrintSettings before = *w;
  PushScriptedDialog({kPageSetupDialog, {FwType(kMarginLeft, "2"), FwPress(kLandscape), FwPress(2)}});
  PrintRecord *holder = A4Printer();
  EXPECT_EQ(RunPageSetupForWindow(&holder, window_), 1);
  EXPECT_EQ(holder->printer.orientation, 1);  // the copy was dropped
  EXPECT_EQ(std::memcmp(&before, w, sizeof before), 0);
  // Top and bottom of 6 inches leave nothing of 11.69; then 5 and 1 do.
  PushScriptedDialog({kPageSetupDialog,
                      {FwType(kMarginTop, "6"), FwType(kMarginBottom, "6"), FwPress(1),
                       FwType(kMarginTop, "5"), FwType(kMarginBottom, "1"), FwPress(1)}});
  EXPECT_EQ(RunPageSetupForWindow(&holder, window_), 1);
  EXPECT_EQ(ScriptedDialogsLeft(), 0u);
  EXPECT_NE(cvtest::TakeShownMessages().find(LoadResString(kMsgMarginsLeaveNoPaper)), std::string::npos);
  EXPECT_DOUBLE_EQ(w->margins[2], 5);
  EXPECT_DOUBLE_EQ(w->margins[3], 1);
  EXPECT_DOUBLE_EQ(w->margins[0], 0.25);
  FreePrintRecord(holder);
}

TEST_F(PrintDialogs, CopiesAreSplitWithoutMultiplying) {
  struct Case {
    const char *copies;
    int driverMax;
    int deviceCopies, jobCopies;
  };
  const Case cases[] = {
      {"7", 5, 1, 7},    // no share of 5 divides 7: the job makes all seven
      {"12", 5, 3, 4},   // 3 by the device, each page four times
      {"3", 5, 3, 1},    // the device makes all
      {"7", 1, 1, 7},    // a device that makes one copy
      {"1", 5, 1, 1},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.copies) + " of " + std::to_string(c.driverMax));
    PrintRecord *holder = A4Printer();
    holder->printer.maxCopies = c.driverMax;
    PrintSettings s;
    InitPrintSettings(kWinGraph, &s, window_);
    ComputePageMetrics(&s, holder->printer, window_, 1);
    PushScriptedDialog({kPrintDialog, {FwType(kCopies, c.copies), FwPress(1)}});
    ASSERT_EQ(RunJobPrintDialog(&holder, window_, &s), 1);
    EXPECT_EQ(s.printed, 1);
    EXPECT_EQ(holder->printer.copies, c.deviceCopies);
    EXPECT_EQ(s.copies, c.jobCopies);
    EXPECT_EQ(holder->printer.copies * s.copies, std::atoi(c.copies));
    FreePrintRecord(holder);
  }
}

TEST_F(PrintDialogs, PrintDialogRefusesBadNumbersAndKeepsPageRanges) {
  PrintRecord *holder = A4Printer();
  PrintSettings s;
  InitPrintSettings(kWinGraph, &s, window_);
  ComputePageMetrics(&s, holder->printer, window_, 1);
  // 0 copies and a page past 65535 keep the dialog open; then pages 2 to 3.
  PushScriptedDialog({kPrintDialog,
                      {FwType(kCopies, "0"), FwPress(1), FwType(kCopies, "2"), FwPress(kPageRange),
                       FwType(kFromPage, "2"), FwType(kToPage, "70000"), FwPress(1),
                       FwType(kToPage, "3"), FwPress(1)}});
  ASSERT_EQ(RunJobPrintDialog(&holder, window_, &s), 1);
  EXPECT_EQ(ScriptedDialogsLeft(), 0u);
  EXPECT_EQ(s.copies, 2);
  EXPECT_EQ(s.pageRange, 1);
  EXPECT_EQ(s.firstPage, 2);
  EXPECT_EQ(s.lastPage, 3);
  // Cancel: nothing printed, the holder as it was.
  PushScriptedDialog({kPrintDialog, {FwType(kCopies, "9"), FwPress(2)}});
  EXPECT_EQ(RunJobPrintDialog(&holder, window_, &s), 0);
  EXPECT_EQ(s.printed, 0);
  EXPECT_EQ(s.copies, 2);
  FreePrintRecord(holder);
}

TEST_F(PrintDialogs, PrintWinInteractivePrintsWhatTheDialogChose) {
  const std::string pdf = Path("interactive.pdf");
  std::remove(pdf.c_str());
  // The printer list holds the virtual printer only (no system printers in tests).
  PushScriptedDialog({kPrintDialog, {FwSelect(kPrinterList, 0), FwType(kCopies, "3"), FwPress(1)}});
  ASSERT_EQ(Run("PrintWin Window " + id_ + " Interactive File \"" + pdf + "\""), 0u);
  EXPECT_EQ(ScriptedDialogsLeft(), 0u);
  EXPECT_EQ(PdfPages(pdf), 3);  // a file: the job makes every copy
  // Cancel prints nothing and is no error.
  const std::string other = Path("cancelled.pdf");
  std::remove(other.c_str());
  PushScriptedDialog({kPrintDialog, {FwPress(2)}});
  EXPECT_EQ(Run("PrintWin Window " + id_ + " Interactive File \"" + other + "\""), 0u);
  EXPECT_FALSE(std::ifstream(other).good());
  // Without Interactive the dialog does not open.
  PushScriptedDialog({kPrintDialog, {FwType(kCopies, "5"), FwPress(1)}});
  ASSERT_EQ(Run("PrintWin Window " + id_ + " File \"" + pdf + "\" Overwrite"), 0u);
  EXPECT_EQ(ScriptedDialogsLeft(), 1u);
  EXPECT_EQ(PdfPages(pdf), 1);
  // A window of one page: a range holding page 1 prints it once per copy; a range after it
  // prints nothing, says why and keeps the file printed before.
  ClearScriptedDialogs();
  PushScriptedDialog({kPrintDialog,
                      {FwType(kCopies, "2"), FwPress(kPageRange), FwType(kFromPage, "1"), FwType(kToPage, "4"),
                       FwPress(1)}});
  ASSERT_EQ(Run("PrintWin Window " + id_ + " Interactive File \"" + pdf + "\" Overwrite"), 0u);
  EXPECT_EQ(PdfPages(pdf), 2);
  PushScriptedDialog({kPrintDialog, {FwPress(kPageRange), FwType(kFromPage, "2"), FwType(kToPage, "3"), FwPress(1)}});
  EXPECT_EQ(Run("PrintWin Window " + id_ + " Interactive File \"" + pdf + "\" Overwrite"), kMsgNoPageInRange);
  EXPECT_EQ(ScriptedDialogsLeft(), 0u);
  EXPECT_EQ(PdfPages(pdf), 2);
}

// Print to File: the file is asked for and the pages go there; the choice is kept for the
// window's next print (Cancel keeps it as it was), and a file named by PrintWin fixes it.
TEST_F(PrintDialogs, PrintToFileIsAskedForAndKeptForTheWindow) {
  constexpr int kPrintToFile = 0x410;
  cvtest::ScriptStepFaults faults;
  const std::string pdf = Path("to_file.pdf");
  std::remove(pdf.c_str());
  PushScriptedDialog({kPrintDialog, {FwCheck(kPrintToFile, 1), FwPress(1)}, true});
  PushScriptedDialog({0, {FwType(1152, pdf), FwPress(1)}});
  ASSERT_EQ(Run("PrintWin Window " + id_ + " Interactive"), 0u);
  EXPECT_EQ(ScriptedDialogsLeft(), 0u);
  EXPECT_EQ(PdfPages(pdf), 1);
  EXPECT_EQ(GetWindowPrintRecord(window_)->printToFile, 1);
  // Offered checked next time: a click takes it off; cancelled, the window keeps it.
  PushScriptedDialog({kPrintDialog, {FwCheck(kPrintToFile, 0), FwPress(2)}, true});
  ASSERT_EQ(Run("PrintWin Window " + id_ + " Interactive"), 0u);
  EXPECT_EQ(GetWindowPrintRecord(window_)->printToFile, 1);
  // A file named by the statement: shown checked and greyed, the window's choice untouched.
  PushScriptedDialog({kPrintDialog, {FwCheck(kPrintToFile, 0), FwPress(2)}, true});
  ASSERT_EQ(Run("PrintWin Window " + id_ + " Interactive File \"" + pdf + "\" Overwrite"), 0u);
  EXPECT_EQ(faults.Take(), std::vector<int>{kFwFaultDisabled});
  EXPECT_EQ(GetWindowPrintRecord(window_)->printToFile, 1);
  // Taken off and confirmed: kept off (the PDF printer still asks for its file).
  PushScriptedDialog({kPrintDialog, {FwCheck(kPrintToFile, 0), FwPress(1)}, true});
  PushScriptedDialog({0, {FwPress(2)}});
  ASSERT_EQ(Run("PrintWin Window " + id_ + " Interactive"), 0u);
  EXPECT_EQ(ScriptedDialogsLeft(), 0u);
  EXPECT_EQ(faults.Take(), std::vector<int>{});
  EXPECT_EQ(GetWindowPrintRecord(window_)->printToFile, 0);
}

TEST_F(PrintDialogs, MenuCommandsRunTheDialogsOfTheFrontWindow) {
  SetCurrentUnits(kCurrentPaperUnits, kUnitInch);
  ActivateAppWindow(window_);
  PushScriptedDialog({kPageSetupDialog, {FwType(kMarginLeft, "1.5"), FwPress(1)}});
  ASSERT_EQ(Run("Run Menu Command 111"), 0u);
  EXPECT_EQ(ScriptedDialogsLeft(), 0u);
  EXPECT_DOUBLE_EQ(GetWindowPrintRecord(window_)->margins[0], 1.5);
}

// The print options of graphs (1721) and 3D maps (1745), reached from the print dialog's
// Options button: sizes typed in inches become the printer's pixels, clamped to 1..10000
// inches; a 3D size keeps the window's proportions and one the page cannot hold is fitted;
// a size that is not positive keeps the dialog open; Cancel changes nothing.
TEST_F(PrintDialogs, PrintOptionsSizeTheGraphAndThe3DPicture) {
  constexpr int kOptions = 255;
  SetCurrentUnits(kCurrentPaperUnits, kUnitInch);
  PrintRecord *probe = A4Printer();
  PrintSettings base;
  InitPrintSettings(kWinGraph, &base, window_);
  ComputePageMetrics(&base, probe->printer, window_, 1);
  FreePrintRecord(probe);
  int aw = 0, ah = 0;
  GetPrintableArea(&base, &aw, &ah, nullptr, nullptr);
  const int ww = base.windowWidth, wh = base.windowHeight;
  const double r = std::min(static_cast<double>(aw) / ww, static_cast<double>(ah) / wh);
  const int fitW = static_cast<int>(std::lround(r * ww)), fitH = static_cast<int>(std::lround(r * wh));
  ASSERT_EQ(ww, 2 * wh);  // the 400 by 200 window
  struct Case {
    const char *name;
    int type;
    std::vector<FwScriptStep> steps;
    int fitMode, width, height;
    bool refused;
  };
  const Case cases[] = {
      {"graph same size", kWinGraph, {FwPress(13), FwPress(1)}, 0, ww, wh, false},
      {"graph fit", kWinGraph, {FwPress(14), FwPress(1)}, 1, fitW, fitH, false},
      // Half an inch prints one inch wide; the height stays the page's.
      {"graph half inch", kWinGraph, {FwType(17, "0.5"), FwPress(1)}, 3, 300, ah, false},
      {"graph clamped", kWinGraph, {FwType(17, "20000"), FwType(19, "2"), FwPress(1)}, 3, 3000000, 600, false},
      {"graph cancelled", kWinGraph, {FwPress(13), FwType(17, "3"), FwPress(2)}, 2, aw, ah, false},
      {"graph zero refused", kWinGraph, {FwType(19, "0"), FwPress(1), FwPress(2)}, 2, aw, ah, true},
      {"3D opens fitted", kWin3DMap, {FwPress(1)}, 1, fitW, fitH, false},
      {"3D width keeps proportions", kWin3DMap, {FwType(15, "2"), FwPress(1)}, 3, 600, 300, false},
      {"3D height keeps proportions", kWin3DMap, {FwType(16, "1.5"), FwPress(1)}, 3, 900, 450, false},
      // Wider than the page: fitted to it.
      {"3D too wide", kWin3DMap, {FwType(15, "20"), FwPress(1)}, 1, fitW, fitH, false},
      {"3D negative refused", kWin3DMap, {FwType(15, "-2"), FwPress(1), FwPress(2)}, 1, fitW, fitH, true},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    PrintRecord *holder = A4Printer();
    PrintSettings s;
    InitPrintSettings(c.type, &s, window_);
    ComputePageMetrics(&s, holder->printer, window_, 1);
    ComputePrintOptions(&s);
    const unsigned dialog = c.type == kWinGraph ? kGraphPrintOptionsDialog : kMap3DPrintOptionsDialog;
    PushScriptedDialog({kPrintDialog, {FwPress(kOptions), FwPress(1)}, true});
    PushScriptedDialog({dialog, c.steps, true});
    ASSERT_EQ(RunJobPrintDialog(&holder, window_, &s), 1);
    EXPECT_EQ(ScriptedDialogsLeft(), 0u);
    EXPECT_EQ(s.fitMode, c.fitMode);
    EXPECT_EQ(s.imageWidth, c.width);
    EXPECT_EQ(s.imageHeight, c.height);
    EXPECT_EQ(!cvtest::TakeShownMessages().empty(), c.refused);
    FreePrintRecord(holder);
  }
}

// The size chosen in the options is the size printed: a custom 2 by 1 inch graph puts a red
// quarter half an inch wide and a blue quarter an inch wide on the page.
TEST_F(PrintDialogs, PrintOptionsActOnThePrintedPage) {
  SetCurrentUnits(kCurrentPaperUnits, kUnitInch);
  const std::string pdf = Path("options.pdf");
  std::remove(pdf.c_str());
  PushScriptedDialog({kPrintDialog, {FwPress(255), FwPress(1)}, true});
  PushScriptedDialog({kGraphPrintOptionsDialog, {FwType(17, "2"), FwType(19, "1"), FwPress(1)}, true});
  ASSERT_EQ(Run("PrintWin Window " + id_ + " Interactive File \"" + pdf + "\""), 0u);
  EXPECT_EQ(ScriptedDialogsLeft(), 0u);
  outputtest::RenderedPage page;
  ASSERT_TRUE(outputtest::RenderPdf(pdf, &page));
  const int w = static_cast<int>(std::ceil(page.width)), h = static_cast<int>(std::ceil(page.height));
  // Along the row a quarter inch below the picture's middle (the blue block's half).
  int red = 0, blue = 0, top = h, bottom = -1;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      if (page.At(x, y) != 0xFF0000u) continue;
      top = std::min(top, y);
      bottom = std::max(bottom, y);
    }
  const int row = (top + bottom) / 2 + 18;
  for (int x = 0; x < w; ++x) {
    const std::uint32_t c = page.At(x, row);
    red += c == 0xFF0000u;
    blue += c == 0x0000FFu;
  }
  EXPECT_NEAR(bottom - top + 1, 72, 1);  // one inch high
  EXPECT_NEAR(red, 36, 1);
  EXPECT_NEAR(blue, 72, 1);
}

}  // namespace
