// Printing: page metrics of the virtual printer and of a printer with unreachable edges,
// the printable area and margins, the image size of each fit mode and its place, the
// split of copies, PrintWin to a PDF file rendered back with poppler (page size, where
// the picture lands, one page per copy), and the Printer and Export clauses of Set Window.
#include <gtest/gtest.h>

#include <poppler.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/app.h"
#include "foundation/error_stack.h"
#include "settings/preferences.h"
#include "language/interpreter/interpreter.h"
#include "foundation/message_ids.h"
#include "platform/framework/fw_dialogs.h"
#include "platform/graphics/graphics.h"
#include "test_support.h"
#include "output/window_export.h"
#include "output/window_print.h"
#include "windows/registry/window_registry.h"
#include "pdf_support.h"
#include "shapes_window.h"

using namespace cv;
using outputtest::OpenPdf;
using outputtest::RenderedPage;
using outputtest::RenderPdf;

namespace {

PrinterDevice Virtual() {
  PrinterDevice p;
  p.name = kVirtualPrinterName;
  p.paperWidthMm = 210;
  p.paperHeightMm = 297;
  p.dpiX = p.dpiY = 300;
  return p;
}

class Printing : public cvtest::ShapesWindowTest {
 protected:
  Printing() : ShapesWindowTest(400, 200) {}
  void SetUp() override {
    SetSystemPrintersEnabled(false);
    ShapesWindowTest::SetUp();
  }
};

TEST_F(Printing, PageMetricsAndPrintableArea) {
  struct Case {
    int orientation;
    double offset;        // mm the printer cannot reach on each edge
    double marginInches;  // the window's margins
    int paperW, paperH, areaW, areaH, left, top;
  };
  // A4 at 300 dpi is 2480 x 3508 pixels.
  const Case cases[] = {
      {1, 0, 0, 2480, 3508, 2470, 3498, 5, 5},        // centred 10 pixels inside the sheet
      {2, 0, 0, 3508, 2480, 3498, 2470, 5, 5},        // landscape
      {1, 4.2, 0, 2480, 3508, 2370, 3398, 10, 10},   // 50 pixels unreachable: 10 inside
      {1, 4.2, 1, 2480, 3508, 1880, 2908, 250, 250},  // one-inch margins widen the border
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.orientation * 100 + c.offset * 10 + c.marginInches);
    PrinterDevice p = Virtual();
    p.orientation = c.orientation;
    for (double &o : p.offsetMm) o = c.offset;
    WindowPrintSettings *w = GetWindowPrintRecord(window_);
    for (double &m : w->margins) m = c.marginInches;
    PrintSettings s;
    InitPrintSettings(kWinGraph, &s, window_);
    ComputePageMetrics(&s, p, window_, 1);
    EXPECT_EQ(s.paper.x2 - s.paper.x1, c.paperW);
    EXPECT_EQ(s.paper.y2 - s.paper.y1, c.paperH);
    EXPECT_EQ(s.windowWidth, 1250);  // 400 screen pixels at 300 / 96
    int aw = 0, ah = 0, left = 0, top = 0;
    GetPrintableArea(&s, &aw, &ah, &left, &top);
    EXPECT_EQ(aw, c.areaW);
    EXPECT_EQ(ah, c.areaH);
    EXPECT_EQ(left, c.left);
    EXPECT_EQ(top, c.top);
  }
}

TEST_F(Printing, FitModesSizeAndPlaceTheImage) {
  struct Case {
    int type, fit, stretch, width, height, x1, y1;
  };
  // The printable area is 2470 x 3498 at (5, 5); the window 1250 x 625 device pixels.
  const Case cases[] = {
      {kWinGraph, 0, 0, 1250, 625, 5 + 610, 5 + 1436},   // window size, centred
      {kWinGraph, 1, 0, 2470, 1235, 5, 5 + 1131},        // fit keeping proportions
      {kWinGraph, 2, 0, 2470, 3498, 5, 5},               // fill the area
      {kWinMap, 2, 0, 2470, 1235, 5, 5 + 1131},          // maps keep proportions
      {kWinMap, 2, 1, 2470, 3498, 5, 5},                 // unless stretched
      {kWinGraph, 3, 0, 5000, 100, 5, 5},                // too wide: the whole area
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.type * 100 + c.fit * 10 + c.stretch);
    PrintSettings s;
    InitPrintSettings(c.type, &s, window_);
    ComputePageMetrics(&s, Virtual(), window_, 0);
    s.fitMode = static_cast<std::int16_t>(c.fit);
    s.stretch = static_cast<std::int16_t>(c.stretch);
    s.imageWidth = 5000;
    s.imageHeight = 100;
    ComputePrintOptions(&s);
    if (c.fit != 3) {
      EXPECT_EQ(s.imageWidth, c.width);
      EXPECT_EQ(s.imageHeight, c.height);
    }
    IntRect r{};
    PlaceImageOnPage(&s, &r);
    EXPECT_EQ(r.x1, c.x1);
    EXPECT_EQ(r.y1, c.y1);
    if (c.fit != 3) {
      EXPECT_EQ(r.x2 - r.x1, c.width);
    }
  }
  PrintSettings s3d;
  InitPrintSettings(kWin3DMap, &s3d, 0);
  EXPECT_EQ(s3d.fitMode, 1);
  EXPECT_EQ(s3d.lastPage, 0x7fffffff);
}

TEST(PrintCopies, SplitBetweenDriverAndJobNeverMultiplies) {
  struct Case {
    int count, maximum, driver, job;
  };
  const Case cases[] = {
      {12, 5, 3, 4}, {7, 5, 1, 7}, {3, 5, 3, 1}, {4, 1, 1, 4}, {4, 0, 1, 4}, {1, 5, 1, 1},
      {0, 5, 1, 1},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.count * 100 + c.maximum);
    int driver = 0, job = 0;
    PlanCopies(c.count, c.maximum, &driver, &job);
    EXPECT_EQ(driver, c.driver);
    EXPECT_EQ(job, c.job);
    EXPECT_EQ(driver * job, std::max(1, c.count));
  }
  EXPECT_EQ(SplitCopies(5, 12), 4);
  EXPECT_EQ(SplitCopies(5, 7), 1);
  EXPECT_EQ(SplitCopies(0, 7), 1);
}

TEST_F(Printing, PrintWinToAFileDrawsTheWindowOnTheSheet) {
  double pw = 0, ph = 0;
  LocalePaper(&pw, &ph);
  const std::string pdf = Path("printed.pdf");
  // Landscape, fit keeping proportions is the graph's fill: the picture takes the area.
  ASSERT_EQ(Run("Set Window " + id_ + " Printer Orientation Landscape Copies 3 Margins Left 1 Units \"in\""), 0u);
  ASSERT_EQ(Run("PrintWin Window " + id_ + " File \"" + pdf + "\""), 0u);
  RenderedPage page;
  ASSERT_TRUE(RenderPdf(pdf, &page));
  EXPECT_NEAR(page.width, ph / 25.4 * 72, 0.5);  // landscape: the long side across
  EXPECT_NEAR(page.height, pw / 25.4 * 72, 0.5);
  EXPECT_EQ(page.pages, 3);                        // one page per copy
  // The picture fills the printable area right of the one-inch margin: the red quarter
  // starts at 72 points, the blue block fills the bottom right.
  const double areaLeft = 72, areaW = page.width - 72 - 5.0 / 300 * 72;
  EXPECT_EQ(page.At(36, page.height / 2), 0xFFFFFFu);                    // the margin
  EXPECT_EQ(page.At(areaLeft + areaW / 8, page.height / 2), 0xFF0000u);  // red quarter
  EXPECT_EQ(page.At(areaLeft + areaW * 0.375, page.height / 4), 0xFFFFFFu);
  EXPECT_EQ(page.At(areaLeft + areaW * 0.75, page.height * 0.75), 0x0000FFu);
  // An existing file is kept unless Overwrite is given.
  EXPECT_EQ(Run("PrintWin Window " + id_ + " File \"" + pdf + "\""), 371u);
  // The refusal says why: the file kept for want of Overwrite, or a name that cannot be
  // written.
  const struct {
    std::string file;
    const char *reason;
  } refusals[] = {{pdf, "Overwrite"}, {"/nonexistent-folder-of-print-test/x.pdf", "cannot be made"}};
  for (const auto &r : refusals) {
    ClearErrors();
    SetErrorReportMode(2);
    EXPECT_EQ(RunStatementQuiet(("PrintWin Window " + id_ + " File \"" + r.file + "\"").c_str(), 0), 0);
    ASSERT_GT(GetErrorStack()->postCount, 0);
    const std::string shown = FormatErrorEntry(&GetErrorStack()->entries[0]);
    EXPECT_NE(shown.find(r.reason), std::string::npos) << shown;
    EXPECT_NE(shown.find(r.file), std::string::npos) << shown;
    ClearErrors();
    SetErrorReportMode(1);
  }
  EXPECT_EQ(Run("PrintWin Window " + id_ + " File \"" + pdf + "\" Overwrite"), 0u);
  EXPECT_EQ(Run("PrintWin Window Message"), 823u);  // not a printed kind
}

int ImagesOnFirstPage(const std::string &path) {
  gchar *uri = g_filename_to_uri(path.c_str(), nullptr, nullptr);
  if (!uri) return -1;
  PopplerDocument *doc = poppler_document_new_from_file(uri, nullptr, nullptr);
  g_free(uri);
  if (!doc) return -1;
  PopplerPage *page = poppler_document_get_page(doc, 0);
  GList *images = poppler_page_get_image_mapping(page);
  const int n = static_cast<int>(g_list_length(images));
  poppler_page_free_image_mapping(images);
  g_object_unref(page);
  g_object_unref(doc);
  return n;
}

// A map printed through an off-screen bitmap (its printer Method 3) puts one picture on
// the page instead of the figures, and the page looks the same.
TEST_F(Printing, MapsPrintedThroughABitmapCarryOnePicture) {
  const std::string dir = cvtest::TempDir() + "/print_bitmap";
  std::filesystem::create_directories(dir);
  for (const char *ext : {".tab", ".dat", ".map", ".id"}) {
    const std::string to = dir + "/states" + ext;
    std::filesystem::copy_file(cvtest::FixturePath(std::string("us/states") + ext), to,
                               std::filesystem::copy_options::overwrite_existing);
    std::filesystem::permissions(to, std::filesystem::perms::owner_write, std::filesystem::perm_options::add);
  }
  // The table is closed whatever the checks find.
  struct CloseTables {
    ~CloseTables() { cv::RunStatementQuiet("Close All", 0); }
  } closeTables;
  ASSERT_EQ(Run("Open Table \"" + dir + "/states.tab\" As print_states"), 0u);
  ASSERT_EQ(Run("Map From print_states Width 6 Units \"in\" Height 4 Units \"in\""), 0u);
  const FwObject map = GetFrontDocWindow();
  ASSERT_NE(map, 0);
  const std::string id = std::to_string(static_cast<long long>(map));
  EXPECT_EQ(UsesOffscreenBitmapPrinting(map), 0);
  const std::string vector = dir + "/vector.pdf", bitmap = dir + "/bitmap.pdf";
  ASSERT_EQ(Run("PrintWin Window " + id + " File \"" + vector + "\" Overwrite"), 0u);
  GetWindowPrintRecord(map)->printerOptionsSet = 1;
  GetWindowPrintRecord(map)->method = 3;
  EXPECT_EQ(UsesOffscreenBitmapPrinting(map), 1);
  ASSERT_EQ(Run("PrintWin Window " + id + " File \"" + bitmap + "\" Overwrite"), 0u);
  EXPECT_EQ(ImagesOnFirstPage(vector), 0);
  EXPECT_EQ(ImagesOnFirstPage(bitmap), 1);
  RenderedPage a, b;
  ASSERT_TRUE(RenderPdf(vector, &a));
  ASSERT_TRUE(RenderPdf(bitmap, &b));
  ASSERT_EQ(a.pixels.size(), b.pixels.size());
  long inkA = 0, inkB = 0, differ = 0;
  for (std::size_t i = 0; i < a.pixels.size(); ++i) {
    const bool inA = (a.pixels[i] & 0xFFFFFFu) != 0xFFFFFFu, inB = (b.pixels[i] & 0xFFFFFFu) != 0xFFFFFFu;
    inkA += inA;
    inkB += inB;
    differ += inA != inB;
  }
  ASSERT_GT(inkA, 1000);
  EXPECT_NEAR(static_cast<double>(inkB) / inkA, 1.0, 0.25);
  EXPECT_LT(differ, inkA / 2);
}

TEST_F(Printing, SetWindowPrinterAndExportItemsRoundTrip) {
  ASSERT_EQ(Run("Set Window " + id_ + " Printer Name \"Corvane PDF\" Orientation Landscape "
                "Copies 2 PaperSize 9 Margins Left 1 Top 2 Units \"cm\" Dither ErrorDiffusion "
                "Method EMF TrueColor Off Transparency Raster ROP Vector Internal Border On "
                "Scale Patterns Off"), 0u);
  const WindowPrintSettings *s = GetWindowPrintRecord(window_);
  EXPECT_EQ(s->printerSet, 1);
  EXPECT_STREQ(s->printerName, "Corvane PDF");
  EXPECT_EQ(s->orientation, 2);
  EXPECT_EQ(s->copies, 2);
  EXPECT_EQ(s->paperSize, 9);
  EXPECT_NEAR(s->margins[0], 0.3937, 1e-4);
  EXPECT_NEAR(s->margins[2], 0.7874, 1e-4);
  EXPECT_EQ(s->margins[1], 0.0);  // the margins not named stay
  EXPECT_EQ(s->dither, 2);
  EXPECT_EQ(s->method, 2);
  EXPECT_EQ(s->trueColor, 0);
  EXPECT_EQ(s->rasterTransparency, 2);
  EXPECT_EQ(s->vectorTransparency, 1);
  EXPECT_EQ(s->border, 1);
  EXPECT_EQ(s->scalePatterns, 0);
  EXPECT_EQ(GetWindowPrinter(window_).orientation, 2);
  ASSERT_EQ(Run("Set Window " + id_ + " Export Antialiasing On Threshold 40 MaskSize 7 Filter 5 Title \"T\""), 0u);
  EXPECT_EQ(s->antialiasing, 1);
  EXPECT_EQ(s->threshold, 40);
  EXPECT_EQ(s->maskSize, 7);
  EXPECT_EQ(s->filter, 5);
  struct Bad {
    const char *clause;
    unsigned error;
  };
  for (const Bad &b : {Bad{"Export Threshold 256", 1000}, Bad{"Export MaskSize 0", 1001},
                       Bad{"Export Filter 6", 1002}}) {
    SCOPED_TRACE(b.clause);
    EXPECT_EQ(Run("Set Window " + id_ + " " + b.clause), b.error);
  }
  EXPECT_EQ(s->threshold, 40);  // a refused clause changes nothing
  // A word a clause does not take is named in the refusal.
  struct Word {
    const char *clause, *word;
  };
  for (const Word &w : {Word{"Printer Orientation Sideways", "Sideways"}, Word{"Printer Dither Blurry", "Blurry"},
                        Word{"Printer Method Ink", "Ink"}, Word{"Printer Scale Fonts Off", "Fonts"},
                        Word{"Export Dither Blurry", "Blurry"}}) {
    SCOPED_TRACE(w.clause);
    ClearErrors();
    EXPECT_EQ(RunStatementQuiet(("Set Window " + id_ + " " + w.clause).c_str(), 0), 0);
    const std::vector<cvtest::PostedError> posted = cvtest::PostedErrors();
    ASSERT_FALSE(posted.empty());
    EXPECT_EQ(posted.front().id, static_cast<unsigned>(kMsgUnexpectedWord));
    EXPECT_EQ(posted.front().arg1, w.word);
    ClearErrors();
  }
  ASSERT_EQ(Run("Set Window " + id_ + " Printer Default Export Default"), 0u);
  EXPECT_EQ(s->printerSet, 0);
  EXPECT_EQ(s->orientation, 0);  // as the printer turns its sheet
  EXPECT_EQ(GetWindowPrinter(window_).orientation, GetWindowPrinter(0).orientation);
  EXPECT_EQ(s->margins[0], 0.0);
  EXPECT_EQ(s->antialiasing, 0);
  EXPECT_EQ(Run("Set Window Message Printer Copies 2"), 823u);
}

}  // namespace

namespace {

TEST_F(Printing, PreferredPrinterGivesTheDefaultsAndTheWindowOverrides) {
  ASSERT_EQ(AllocPreferences(), 1);  // the defaults: no named printer
  EXPECT_EQ(GetWindowPrinter(window_).orientation, 1);
  unsigned char saved[262] = {};
  ASSERT_EQ(GetPreference(saved, kPrefPrinter, 0, sizeof saved), 1);
  // The preferences name the virtual printer, Letter, landscape.
  unsigned char section[262] = {};
  std::memcpy(section, saved, sizeof section);
  section[0] = 1;
  section[2] = 1;  // Letter
  section[4] = 2;  // landscape
  std::memset(section + 6, 0, 256);
  std::strcpy(reinterpret_cast<char *>(section + 6), "corvane pdf");
  ASSERT_EQ(SetPreference(section, kPrefPrinter, 0, sizeof section), 1);
  PrinterDevice p = GetWindowPrinter(window_);
  EXPECT_EQ(p.name, kVirtualPrinterName);
  EXPECT_EQ(p.orientation, 2);
  EXPECT_DOUBLE_EQ(p.paperWidthMm, 215.9);
  // The window's own settings win: portrait A3.
  ASSERT_EQ(Run("Set Window " + id_ + " Printer Orientation Portrait PaperSize 8"), 0u);
  p = GetWindowPrinter(window_);
  EXPECT_EQ(p.orientation, 1);
  EXPECT_DOUBLE_EQ(p.paperHeightMm, 420);
  PrintSettings s;
  InitPrintSettings(kWinGraph, &s, window_);
  ComputePageMetrics(&s, p, window_, 0);
  EXPECT_EQ(s.paper.y2 - s.paper.y1, 4961);  // 420 mm at 300 dpi
  // Back to the preferences' printer.
  ASSERT_EQ(Run("Set Window " + id_ + " Printer Default"), 0u);
  EXPECT_EQ(GetWindowPrinter(window_).orientation, 2);
  // A printer that is gone is forgotten by the preferences.
  std::strcpy(reinterpret_cast<char *>(section + 6), "No Such Printer");
  ASSERT_EQ(SetPreference(section, kPrefPrinter, 0, sizeof section), 1);
  EXPECT_EQ(GetWindowPrinter(window_).orientation, 1);
  unsigned char flag[2] = {9, 9};
  ASSERT_EQ(GetPreference(flag, kPrefPrinter, 0, 2), 1);
  EXPECT_EQ(flag[0] | flag[1] << 8, 0);
  FreePreferences();
}

std::vector<std::string> g_printed;
void KeepPrinted(const char *text) { g_printed.push_back(text); }

// WindowInfo reads the window's print record back in the statement's own words: the
// defaults first (the shell's, the export border as the tests' registry sets it: off),
// then what Set Window stored.
TEST_F(Printing, WindowInfoReadsThePrinterAndExportItems) {
  MessageEchoSink previous = SetMessageEchoSink(KeepPrinted);
  auto info = [&](int code) {
    g_printed.clear();
    EXPECT_EQ(Run("Print WindowInfo(" + id_ + ", " + std::to_string(code) + ")"), 0u) << code;
    return g_printed.empty() ? std::string("?") : g_printed.back();
  };
  struct Case {
    int code;
    const char *before, *after;
  } cases[] = {
      {21, "Corvane PDF", "Corvane PDF"}, {22, "1", "2"}, {23, "1", "2"}, {24, "?", "9"},
      {25, "0", "0.5"}, {27, "0", "0.25"}, {29, "on", "off"}, {30, "on", "off"},
      {31, "halftone", "errordiffusion"}, {32, "device", "emf"}, {33, "device", "rop"},
      {34, "internal", "device"}, {35, "off", "on"}, {36, "on", "off"},
      {37, "halftone", "errordiffusion"}, {38, "device", "rop"}, {39, "internal", "device"},
      {40, "on", "off"}, {41, "off", "on"}, {42, "0", "40"}, {43, "2", "7"}, {44, "2", "5"},
      {45, "F", "F"}, {46, "none", "none"}, {47, "none", "none"}, {48, "none", "none"},
  };
  for (const Case &c : cases) {
    if (std::string(c.before) != "?") {
      EXPECT_EQ(info(c.code), c.before) << c.code;
    }
  }
  // The virtual printer's sheet is the locale's: A4 (9) or Letter (1).
  const std::string paper = info(24);
  EXPECT_TRUE(paper == "9" || paper == "1") << paper;
  ASSERT_EQ(Run("Set Window " + id_ + " Printer Orientation Landscape Copies 2 PaperSize 9 "
                "Margins Left 0.5 Top 0.25 Units \"in\" Dither ErrorDiffusion Method EMF "
                "TrueColor Off Transparency Raster ROP Vector Device Border Off "
                "Scale Patterns Off"), 0u);
  ASSERT_EQ(Run("Set Window " + id_ + " Export Border On TrueColor Off Dither ErrorDiffusion "
                "Transparency Raster ROP Vector Device Antialiasing On Threshold 40 "
                "MaskSize 7 Filter 5"), 0u);
  for (const Case &c : cases) EXPECT_EQ(info(c.code), c.after) << c.code;
  SetMessageEchoSink(previous);
}

// A window given no printer or export options of its own has those of the output
// preferences (section 13) as they stand when asked; the options Set Window gives it are
// its own, whatever the preferences become, until Default gives it back to them.
TEST_F(Printing, WindowsWithoutOptionsOfTheirOwnHaveThePreferences) {
  ASSERT_EQ(AllocPreferences(), 1);
  struct Kept {
    ~Kept() { FreePreferences(); }
  } kept;
  MessageEchoSink previous = SetMessageEchoSink(KeepPrinted);
  auto info = [&](int code) {
    g_printed.clear();
    EXPECT_EQ(Run("Print WindowInfo(" + id_ + ", " + std::to_string(code) + ")"), 0u) << code;
    return g_printed.empty() ? std::string("?") : g_printed.back();
  };
  struct Case {
    int position, value;  // in section 13
    int code;             // of WindowInfo
    const char *shown;
  } cases[] = {
      {6, 0, 29, "off"},  {12, 0, 30, "off"},  {14, 2, 31, "errordiffusion"}, {4, 2, 32, "emf"},
      {26, 1, 33, "rop"}, {10, 0, 34, "device"}, {16, 0, 35, "off"},  {22, 0, 36, "off"},
      {24, 2, 37, "errordiffusion"}, {28, 1, 38, "rop"}, {20, 0, 39, "device"}, {30, 0, 40, "off"},
      {32, 1, 41, "on"},  {34, 40, 42, "40"},   {36, 7, 43, "7"},   {38, 5, 44, "5"},
  };
  for (const Case &c : cases) {
    const unsigned char word[2] = {static_cast<unsigned char>(c.value), 0};
    ASSERT_EQ(SetPreference(word, kPrefOutput, c.position, 2), 1);
    EXPECT_EQ(info(c.code), c.shown) << c.code;
  }
  // The window's own Border stays when the preferences change.
  ASSERT_EQ(Run("Set Window " + id_ + " Printer Border On"), 0u);
  ASSERT_EQ(Run("Set Window " + id_ + " Export Border On"), 0u);
  const unsigned char off[2] = {0, 0}, on[2] = {1, 0};
  ASSERT_EQ(SetPreference(off, kPrefOutput, 6, 2), 1);
  EXPECT_EQ(info(29), "on");
  EXPECT_EQ(info(35), "on");
  // Default: the preferences' again, as they now stand.
  ASSERT_EQ(Run("Set Window " + id_ + " Printer Default"), 0u);
  ASSERT_EQ(Run("Set Window " + id_ + " Export Default"), 0u);
  EXPECT_EQ(info(29), "off");
  EXPECT_EQ(info(35), "off");
  ASSERT_EQ(SetPreference(on, kPrefOutput, 16, 2), 1);
  EXPECT_EQ(info(35), "on");
  SetMessageEchoSink(previous);
}

// A printer context measures the same page the print job lays out, in both orientations.
TEST_F(Printing, PrinterContextsMeasureThePage) {
  PrintRecord *record = CreatePrintRecord();
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->printer.name, kVirtualPrinterName);
  record->printer.offsetMm[0] = 5;  // a printer that cannot reach the left 5 mm
  for (int orientation : {1, 2}) {
    SCOPED_TRACE(orientation);
    record->printer.orientation = orientation;
    PrintRecord *copy = DuplicatePrintRecord(record);
    FwObject dc = CreatePrintRecordDc(copy);
    FreePrintRecord(copy);
    ASSERT_NE(dc, 0);
    PrintSettings page;
    InitPrintSettings(kWinGraph, &page, 0);
    ComputePageMetrics(&page, record->printer, 0, 0);
    int height = 0, width = 0, vres = 0, hres = 0;
    GetPrintRecordMetrics(record, &height, &width, &vres, &hres);
    EXPECT_EQ(width, page.printableWidth);
    EXPECT_EQ(height, page.printableHeight);
    EXPECT_EQ(hres, 300);
    EXPECT_EQ(GetPrinterDeviceCaps(dc, kCapsHorzRes), page.printableWidth);
    EXPECT_EQ(GetPrinterDeviceCaps(dc, kCapsVertRes), page.printableHeight);
    EXPECT_EQ(GetPrinterDeviceCaps(dc, kCapsLogPixelsY), 300);
    EXPECT_EQ(GetPrinterDeviceCaps(dc, kCapsPhysicalWidth), page.paper.x2 - page.paper.x1);
    EXPECT_EQ(GetPrinterDeviceCaps(dc, kCapsPhysicalOffsetX), -page.paper.x1);
    EXPECT_EQ(GetPrinterDeviceCaps(dc, kCapsPhysicalOffsetY), -page.paper.y1);
    EXPECT_EQ(GetPrinterDeviceCaps(dc, kCapsScalingFactorX), 0);
    int w = 0, h = 0;
    GetDrawTargetSize(dc, &w, &h);
    EXPECT_EQ(w, page.printableWidth);
    DeletePrintRecordDc(dc);
    EXPECT_EQ(GetPrinterDeviceCaps(dc, kCapsHorzRes), 0);  // gone
  }
  FreePrintRecord(record);
  FwObject dc = CreateDefaultPrinterDC();
  ASSERT_NE(dc, 0);
  double pw = 0, ph = 0;
  LocalePaper(&pw, &ph);
  EXPECT_EQ(GetPrinterDeviceCaps(dc, kCapsPhysicalWidth), static_cast<int>(std::lround(pw * 300 / 25.4)));
  DeletePrintRecordDc(dc);
}

// The text of each page of a PDF, as poppler reads it.
std::vector<std::string> PdfPageTexts(const std::string &path) {
  std::vector<std::string> texts;
  PopplerDocument *doc = OpenPdf(path);
  if (!doc) return texts;
  for (int i = 0; i < poppler_document_get_n_pages(doc); ++i) {
    PopplerPage *page = poppler_document_get_page(doc, i);
    gchar *text = poppler_page_get_text(page);
    texts.emplace_back(text ? text : "");
    g_free(text);
    g_object_unref(page);
  }
  g_object_unref(doc);
  return texts;
}

// A browser printed through the Print dialog prints every row of its table, page after page,
// each page filled down to its foot, not the few rows the window shows.
TEST_F(Printing, ABrowserPrintsEveryRowAcrossPages) {
  const std::string counties = cvtest::CopyFixtureTable("us/counties", cvtest::TempDir());
  ASSERT_EQ(Run("Open Table \"" + counties + "\" As counties"), 0u);
  ASSERT_EQ(Run("Browse fips, name From counties Width 4 Units \"in\" Height 2 Units \"in\""), 0u);
  const std::string pdf = Path("counties.pdf");
  ClearScriptedDialogs();
  PushScriptedDialog({kPrintDialog, {FwPress(1)}});
  ASSERT_EQ(Run("PrintWin Interactive File \"" + pdf + "\""), 0u);
  EXPECT_EQ(ScriptedDialogsLeft(), 0u);
  const std::vector<std::string> pages = PdfPageTexts(pdf);
  ASSERT_GT(pages.size(), 1u);
  // Each printed row begins with its fips code; every row of the table is there once.
  std::set<long> fips;
  std::size_t rows = 0, firstPageRows = 0;
  for (std::size_t p = 0; p < pages.size(); ++p) {
    std::istringstream in(pages[p]);
    std::string line;
    while (std::getline(in, line)) {
      // The code as the number format shows it, with or without thousands separators.
      std::string first = line.substr(0, line.find(' '));
      first.erase(std::remove(first.begin(), first.end(), ','), first.end());
      char *end = nullptr;
      const long code = std::strtol(first.c_str(), &end, 10);
      if (first.empty() || *end != '\0' || code <= 0) continue;
      ++rows;
      if (p == 0) ++firstPageRows;
      fips.insert(code);
    }
  }
  EXPECT_EQ(rows, 3230u);
  EXPECT_EQ(fips.size(), 3230u);
  // Rows a tenth of an inch high or so on an A4 or Letter sheet: far more than a dozen.
  EXPECT_GT(firstPageRows, 40u);
  EXPECT_LE(pages.size(), 3230u / 40 + 1);
}

// The browser's print options (1720) from the print dialog's Options button choose the rows
// printed: a range from its first to its last row (an empty end prints to the table's last
// row), All Rows again, a number that is not one emptied; Cancel keeps every row.
TEST_F(Printing, BrowserPrintOptionsChooseTheRows) {
  const std::string tab = Path("opt_rows.tab");
  ASSERT_EQ(Run("Create Table opt_rows (n Integer) File \"" + tab + "\""), 0u);
  for (int n = 101; n <= 105; ++n)
    ASSERT_EQ(Run("Insert Into opt_rows (n) Values (" + std::to_string(n) + ")"), 0u);
  ASSERT_EQ(Run("Browse n From opt_rows"), 0u);
  const std::string pdf = Path("opt_rows.pdf");
  struct Case {
    const char *name;
    std::vector<FwScriptStep> steps;  // empty: the options are not opened
    std::set<long> rows;
  };
  const std::set<long> all{101, 102, 103, 104, 105};
  const Case cases[] = {
      {"not opened", {}, all},
      {"two to three", {FwType(15, "2"), FwType(16, "3"), FwPress(1)}, {102, 103}},
      {"from four", {FwPress(14), FwType(15, "4"), FwPress(1)}, {104, 105}},
      {"all rows again", {FwType(15, "2"), FwType(16, "2"), FwPress(13), FwPress(1)}, all},
      {"not a number", {FwType(15, "x"), FwType(16, "3"), FwPress(1)}, {101, 102, 103}},
      {"cancelled", {FwType(15, "2"), FwPress(2)}, all},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    ClearScriptedDialogs();
    if (c.steps.empty()) {
      PushScriptedDialog({kPrintDialog, {FwPress(1)}, true});
    } else {
      PushScriptedDialog({kPrintDialog, {FwPress(255), FwPress(1)}, true});
      PushScriptedDialog({kBrowserPrintOptionsDialog, c.steps, true});
    }
    ASSERT_EQ(Run("PrintWin Interactive File \"" + pdf + "\" Overwrite"), 0u);
    EXPECT_EQ(ScriptedDialogsLeft(), 0u);
    std::set<long> printed;
    for (const std::string &text : PdfPageTexts(pdf)) {
      std::istringstream in(text);
      std::string line;
      while (std::getline(in, line)) {
        char *end = nullptr;
        const long n = std::strtol(line.c_str(), &end, 10);
        if (n >= 101 && n <= 105) printed.insert(n);
      }
    }
    EXPECT_EQ(printed, c.rows);
  }
}

}  // namespace
