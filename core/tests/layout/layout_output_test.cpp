// A layout for output: Save Window writes the whole page as an image, PrintWin prints one
// PDF page per layout page (left to right, then the next row) with each page's part of the
// objects on it, and a map printed through a temporary layout lands centred on the pages.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "foundation/error_stack.h"
#include "render/fonts.h"
#include "layout_support.h"
#include "windows/layout/layout_window.h"
#include "platform/graphics/graphics.h"
#include "foundation/system_services.h"
#include "foundation/message_ids.h"
#include "platform/framework/fw_dialogs.h"
#include "platform/framework/fw_interrupt.h"
#include "test_support.h"
#include "output/window_print.h"
#include "platform/printing/printers.h"
#include "windows/registry/window_registry.h"

namespace {
namespace layout_output_test {

using layouttest::RunStatement;

class LayoutOutput : public ::testing::Test {
 protected:
  void SetUp() override {
    layouttest::PrepareDrawing();
    folder_ = cvtest::FreshFolder("layout-output");
    const std::string states = cvtest::CopyFixtureTable("us/states", folder_);
    ASSERT_EQ(RunStatement("Open Table \"" + states + "\" As states"), 1);
    ASSERT_EQ(RunStatement("Map From states Width 4 Units \"in\" Height 3 Units \"in\""), 1);
    map_ = cv::GetTopWindowOfType(cv::kWinMap);
    ASSERT_EQ(RunStatement("Layout Width 6 Units \"in\" Height 5 Units \"in\""), 1);
    layout_ = layouttest::FrontLayout();
    ASSERT_EQ(RunStatement("Set CoordSys Layout Units \"in\""), 1);
  }
  void TearDown() override {
    cv::CloseAllAppWindows();
    RunStatement("Close All");
    cv::ClearErrors();
  }
  std::string Id(cv::FwObject w) { return std::to_string(static_cast<long>(w)); }
  std::string folder_;
  cv::FwObject map_ = 0, layout_ = 0;
};

TEST_F(LayoutOutput, SaveWindowWritesThePageWithItsObjects) {
  ASSERT_EQ(RunStatement("Create Frame (1, 1) (5, 4) Pen (1, 2, 0) Title \"" + std::string("states Map") + "\" FillFrame On"), 1);
  ASSERT_EQ(RunStatement("Create Rect (1, 5) (5, 6) Pen (2, 2, 255) Brush (2, 16711680, 16777215)"), 1);
  const std::string png = folder_ + "/layout.png";
  ASSERT_EQ(RunStatement("Save Window " + Id(layout_) + " As \"" + png + "\" Type \"PNG\" Width 827 Units \"pt\" Height 1169 Units \"pt\""), 1);
  cv::FwObject image = cv::LoadPngDrawTarget(png.c_str());
  ASSERT_NE(image, 0);
  int w = 0, h = 0;
  cv::GetDrawTargetSize(image, &w, &h);
  ASSERT_GT(w, 100);
  ASSERT_GT(h, 100);
  const cv::LayoutRecord *l = cv::GetLayoutRecord(layout_);
  // Pixels per inch of the image: the page fitted into it.
  const double s = std::min(w / l->extents.x2, h / l->extents.y2);
  const int ox = static_cast<int>((w - l->extents.x2 * s) / 2), oy = static_cast<int>((h - l->extents.y2 * s) / 2);
  auto at = [&](double x, double y) {
    return cv::GetDrawPixel(image, ox + static_cast<int>(x * s), oy + static_cast<int>(y * s)) & 0xFFFFFF;
  };
  EXPECT_EQ(at(3, 5.5), 0xFF0000u);    // inside the red rectangle
  EXPECT_EQ(at(0.5, 0.5), 0xFFFFFFu);  // paper
  EXPECT_GT(layouttest::InkInRect(image, ox + static_cast<int>(1.1 * s), oy + static_cast<int>(1.1 * s),
                                  ox + static_cast<int>(4.9 * s), oy + static_cast<int>(3.9 * s)),
            100);                      // the map in its frame
  cv::DestroyDrawTarget(image);
}

// Without a size a layout is saved as its pages at the screen's resolution, however large
// its window is; a Resolution scales that.
TEST_F(LayoutOutput, SaveWindowWithoutASizeWritesThePagesAtTheScreensResolution) {
  const cv::LayoutRecord *l = cv::GetLayoutRecord(layout_);
  const double across = l->extents.x2 - l->extents.x1, down = l->extents.y2 - l->extents.y1;
  ASSERT_GT(across, 1.0);
  const double screen = cv::ScreenResolutionX();
  const struct {
    const char *clauses;
    double perInch;
  } cases[] = {{"", screen}, {" Resolution 72", 72}, {" Resolution 150", 150}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.clauses);
    const std::string png = folder_ + "/pages.png";
    ASSERT_EQ(RunStatement("Save Window " + Id(layout_) + " As \"" + png + "\" Type \"PNG\"" + c.clauses), 1);
    cv::FwObject image = cv::LoadPngDrawTarget(png.c_str());
    ASSERT_NE(image, 0);
    int w = 0, h = 0;
    cv::GetDrawTargetSize(image, &w, &h);
    EXPECT_NEAR(w, across * c.perInch, 2.0);
    EXPECT_NEAR(h, down * c.perInch, 2.0);
    cv::DestroyDrawTarget(image);
  }
}

// The width in pixels of the first run of a colour's pixels found, and how many pixels
// of the image are of it.
int ColourWidth(cv::FwObject image, std::uint32_t colour) {
  int w = 0, h = 0;
  cv::GetDrawTargetSize(image, &w, &h);
  int left = w, right = -1;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if ((cv::GetDrawPixel(image, x, y) & 0xFFFFFF) == colour) {
        left = std::min(left, x);
        right = std::max(right, x);
      }
  return right < left ? 0 : right - left + 1;
}

// A framed map is paper too: its symbols (sizes in points) shrink and grow with the page
// in the image, whatever the image's size and resolution, as the layout's own objects do.
TEST_F(LayoutOutput, FramedMapSymbolsFollowThePageScale) {
  ASSERT_EQ(RunStatement("Set Map Window " + Id(map_) + " Layer 1 Display Off"), 1);
  ASSERT_EQ(RunStatement("Set CoordSys Earth"), 1);
  ASSERT_EQ(RunStatement("Create Point Into Window " + Id(map_) + " (-96, 39) Symbol (32, 16711935, 36)"), 1);
  ASSERT_EQ(RunStatement("Set CoordSys Layout Units \"in\""), 1);
  ASSERT_EQ(RunStatement("Create Frame (1, 1) (5, 4) From Window " + Id(map_)), 1);
  // The symbol in the map window's own picture at the screen's resolution.
  const std::string own = folder_ + "/own.png";
  ASSERT_EQ(RunStatement("Save Window " + Id(map_) + " As \"" + own + "\" Type \"PNG\""), 1);
  cv::FwObject ownImage = cv::LoadPngDrawTarget(own.c_str());
  ASSERT_NE(ownImage, 0);
  const int reference = ColourWidth(ownImage, 0xFF00FF);
  cv::DestroyDrawTarget(ownImage);
  ASSERT_GT(reference, 10);
  const double sx = cv::ScreenResolutionX();
  const cv::LayoutRecord *l = cv::GetLayoutRecord(layout_);
  const std::string sizes[] = {
      "",
      "Resolution 200",
      "Width 3 Units \"in\" Height 2.5 Units \"in\" Resolution 96",
      "Width 12 Units \"in\" Height 10 Units \"in\" Resolution 96",
      "Width 6 Units \"in\" Height 5 Units \"in\" Resolution 150",
  };
  for (const std::string &size : sizes) {
    SCOPED_TRACE(size);
    const std::string png = folder_ + "/framed.png";
    ASSERT_EQ(RunStatement("Save Window " + Id(layout_) + " As \"" + png + "\" Type \"PNG\" " + size), 1);
    cv::FwObject image = cv::LoadPngDrawTarget(png.c_str());
    ASSERT_NE(image, 0);
    int w = 0, h = 0;
    cv::GetDrawTargetSize(image, &w, &h);
    const double pageScale = std::min(w / l->extents.x2, h / l->extents.y2);  // pixels per inch
    // Glyphs round to whole pixels at each size: a few percent either way.
    const double expected = reference * pageScale / sx;
    EXPECT_NEAR(ColourWidth(image, 0xFF00FF), expected, 1.0 + 0.08 * expected);
    cv::DestroyDrawTarget(image);
  }
}

TEST_F(LayoutOutput, PrintWinPrintsEveryPageLeftToRightThenDown) {
  const cv::LayoutRecord *l = cv::GetLayoutRecord(layout_);
  const double pw = l->page.printableWidth / 1440.0, ph = l->page.printableHeight / 1440.0;
  const double left = l->page.leftMargin / 1440.0, top = l->page.topMargin / 1440.0;
  // One mark in the middle of each of four pages, two across and two down; each mark is
  // a square whose size tells the pages apart.
  auto mark = [&](int i, int j, double size) {
    const double cx = left + pw * (i + 0.5), cy = top + ph * (j + 0.5);
    return "Create Rect (" + std::to_string(cx - size) + ", " + std::to_string(cy - size) + ") (" +
           std::to_string(cx + size) + ", " + std::to_string(cy + size) + ") Pen (1, 2, 0) Brush (2, 0, 0)";
  };
  ASSERT_EQ(RunStatement(mark(0, 0, 0.5)), 1);
  ASSERT_EQ(RunStatement(mark(1, 0, 1.0)), 1);
  ASSERT_EQ(RunStatement(mark(0, 1, 1.5)), 1);
  ASSERT_EQ(RunStatement(mark(1, 1, 2.0)), 1);
  ASSERT_EQ(RunStatement("Set Layout Extents To Fit"), 1);
  ASSERT_EQ(l->pagesAcross, 2);
  ASSERT_EQ(l->pagesDown, 2);
  const std::string pdf = folder_ + "/layout.pdf";
  ASSERT_EQ(RunStatement("PrintWin Window " + Id(layout_) + " File \"" + pdf + "\""), 1);
  const double sizes[] = {0.5, 1.0, 1.5, 2.0};
  for (int page = 0; page < 4; ++page) {
    SCOPED_TRACE(page);
    layouttest::PdfPage p;
    ASSERT_TRUE(layouttest::RenderPdfPage(pdf, page, 20, &p));
    EXPECT_EQ(p.pages, 4);
    // The black square fills (2 x size x 20)^2 pixels, give or take its edges.
    const double side = 2 * sizes[page] * 20;
    const int ink = layouttest::InkInPdf(p, 0, 0, p.pixelWidth, p.pixelHeight);
    EXPECT_NEAR(ink, side * side, side * 4 + 8);
  }
  // The Print dialog's page range prints its pages alone, each once per copy, in order; a
  // range that ends before it starts is refused until mended; one past the last page prints
  // nothing, says so and leaves the file printed before as it was.
  cv::SetSystemPrintersEnabled(false);
  constexpr int kAllPages = 0x420, kPageRange = 0x422, kFromPage = 0x480, kToPage = 0x481, kCopies = 0x482;
  using cv::FwPress;
  using cv::FwType;
  struct Case {
    const char *name;
    std::vector<cv::FwScriptStep> steps;
    std::vector<double> sizes;  // the marks of the pages printed; none: nothing printed
  };
  const Case cases[] = {
      {"two to three", {FwPress(kPageRange), FwType(kFromPage, "2"), FwType(kToPage, "3"), FwPress(1)}, {1.0, 1.5}},
      {"three, twice",
       {FwType(kCopies, "2"), FwPress(kPageRange), FwType(kFromPage, "3"), FwType(kToPage, "3"), FwPress(1)},
       {1.5, 1.5}},
      {"four to past the end", {FwPress(kPageRange), FwType(kFromPage, "4"), FwType(kToPage, "9"), FwPress(1)}, {2.0}},
      {"backwards, then mended",
       {FwPress(kPageRange), FwType(kFromPage, "3"), FwType(kToPage, "2"), FwPress(1), FwType(kToPage, "4"),
        FwPress(1)},
       {1.5, 2.0}},
      {"a range, then All again",
       {FwPress(kPageRange), FwType(kFromPage, "2"), FwType(kToPage, "2"), FwPress(kAllPages), FwPress(1)},
       {0.5, 1.0, 1.5, 2.0}},
      {"past the last page", {FwPress(kPageRange), FwType(kFromPage, "5"), FwType(kToPage, "6"), FwPress(1)}, {}},
  };
  const std::string ranged = folder_ + "/ranged.pdf";
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const std::string before = cvtest::ReadWhole(ranged);
    cv::ClearErrors();
    cv::ClearScriptedDialogs();
    cv::PushScriptedDialog({cv::kPrintDialog, c.steps});
    unsigned error = 0;
    std::string said;
    const int printed = RunStatement(
        "PrintWin Window " + Id(layout_) + " Interactive File \"" + ranged + "\" Overwrite", &error, &said);
    EXPECT_EQ(cv::ScriptedDialogsLeft(), 0u);
    if (c.sizes.empty()) {
      EXPECT_EQ(printed, 0);
      EXPECT_EQ(error, static_cast<unsigned>(cv::kMsgNoPageInRange));
      EXPECT_NE(said.find("from page 5 to page 6"), std::string::npos) << said;
      EXPECT_EQ(cvtest::ReadWhole(ranged), before);
      continue;
    }
    ASSERT_EQ(printed, 1);
    for (std::size_t page = 0; page < c.sizes.size(); ++page) {
      SCOPED_TRACE(page);
      layouttest::PdfPage p;
      ASSERT_TRUE(layouttest::RenderPdfPage(ranged, static_cast<int>(page), 20, &p));
      EXPECT_EQ(p.pages, static_cast<int>(c.sizes.size()));
      const double side = 2 * c.sizes[page] * 20;
      EXPECT_NEAR(layouttest::InkInPdf(p, 0, 0, p.pixelWidth, p.pixelHeight), side * side, side * 4 + 8);
    }
  }
  cv::ClearErrors();
}

// A printed frame's outline is whole on every side at every resolution the PDF is viewed
// at: its right and bottom lines were clipped at the frame's edge and showed faint or not at
// all. The map is moved off its states, so that the frame holds its outline alone; the page
// is looked at through poppler and, when it is installed, through pdftoppm.
// A framed window's own Border (a map's export border here) frames its own picture only:
// in a frame without a pen the saved and the printed page show the map unframed, while the
// map saved on its own is framed.
TEST_F(LayoutOutput, AFramedMapsOwnBorderIsLeftToTheFrame) {
  ASSERT_EQ(RunStatement("Set Window " + Id(map_) + " Export Border On Printer Border On"), 1);
  ASSERT_EQ(RunStatement("Create Frame Into Window " + Id(layout_) + " (1, 1) (5, 4) Pen (1, 1, 0) From Window " + Id(map_)), 1);
  // Black pixels on the frame's left and top edges (an inch in), a pixel either side.
  auto edgeInk = [](cv::FwObject image, int dpi) {
    long black = 0;
    for (int d = dpi - 1; d <= dpi + 1; ++d)
      for (int t = dpi + dpi / 4; t < 2 * dpi; ++t) {
        black += (cv::GetDrawPixel(image, d, t) & 0xFFFFFF) == 0;
        black += (cv::GetDrawPixel(image, t, d) & 0xFFFFFF) == 0;
      }
    return black;
  };
  const std::string page = folder_ + "/unframed.png";
  ASSERT_EQ(RunStatement("Save Window " + Id(layout_) + " As \"" + page + "\" Type \"PNG\" Resolution 72"), 1);
  cv::FwObject image = cv::LoadPngDrawTarget(page.c_str());
  ASSERT_NE(image, 0);
  EXPECT_LT(edgeInk(image, 72), 10);
  cv::DestroyDrawTarget(image);
  const std::string own = folder_ + "/framed.png";
  ASSERT_EQ(RunStatement("Save Window " + Id(map_) + " As \"" + own + "\" Type \"PNG\" Width 2 Units \"in\" Height 1.5 Units \"in\" Resolution 72"), 1);
  image = cv::LoadPngDrawTarget(own.c_str());
  ASSERT_NE(image, 0);
  long ring = 0;
  for (int x = 0; x < 144; ++x) ring += (cv::GetDrawPixel(image, x, 0) & 0xFFFFFF) == 0;
  EXPECT_EQ(ring, 144);
  cv::DestroyDrawTarget(image);
}

TEST_F(LayoutOutput, APrintedFramesOutlineIsWholeOnEverySide) {
  ASSERT_EQ(RunStatement("Set Map Window " + Id(map_) + " Center (0, 0) Zoom 10 Units \"mi\""), 1);
  ASSERT_EQ(RunStatement("Create Frame Into Window " + Id(layout_) + " (1, 1) (5, 4) Pen (1, 2, 0) From Window " + Id(map_)), 1);
  const std::string pdf = folder_ + "/outline.pdf";
  ASSERT_EQ(RunStatement("PrintWin Window " + Id(layout_) + " File \"" + pdf + "\""), 1);
  // The darkest grey within two pixels of a point on a side (255 white).
  auto darkest = [](const std::vector<std::uint32_t> &pixels, int width, int height, double x, double y, bool across) {
    int best = 255;
    for (int d = -2; d <= 2; ++d) {
      const int i = static_cast<int>(std::lround(x)) + (across ? d : 0), j = static_cast<int>(std::lround(y)) + (across ? 0 : d);
      if (i < 0 || j < 0 || i >= width || j >= height) continue;
      const std::uint32_t c = pixels[static_cast<std::size_t>(j) * static_cast<std::size_t>(width) + static_cast<std::size_t>(i)];
      best = std::min(best, static_cast<int>(((c >> 16) & 255) + ((c >> 8) & 255) + (c & 255)) / 3);
    }
    return best;
  };
  auto sides = [&](const std::vector<std::uint32_t> &pixels, int width, int height, double dpi, const std::string &how) {
    SCOPED_TRACE(how + " at " + std::to_string(static_cast<int>(dpi)) + " dpi");
    // Points along the middle part of each side: left, right, top, bottom.
    for (double t = 0.2; t <= 0.8; t += 0.1) {
      const double y = (1 + 3 * t) * dpi, x = (1 + 4 * t) * dpi;
      EXPECT_LE(darkest(pixels, width, height, 1 * dpi, y, true), 96) << "left at " << y;
      EXPECT_LE(darkest(pixels, width, height, 5 * dpi, y, true), 96) << "right at " << y;
      EXPECT_LE(darkest(pixels, width, height, x, 1 * dpi, false), 96) << "top at " << x;
      EXPECT_LE(darkest(pixels, width, height, x, 4 * dpi, false), 96) << "bottom at " << x;
    }
  };
  for (double dpi : {72.0, 100.0, 150.0, 300.0}) {
    layouttest::PdfPage p;
    ASSERT_TRUE(layouttest::RenderPdfPage(pdf, 0, dpi, &p));
    sides(p.pixels, p.pixelWidth, p.pixelHeight, dpi, "poppler");
    if (std::system("command -v pdftoppm > /dev/null 2>&1") != 0) continue;
    const std::string stem = folder_ + "/outline" + std::to_string(static_cast<int>(dpi));
    ASSERT_EQ(std::system(("pdftoppm -r " + std::to_string(static_cast<int>(dpi)) + " -png -singlefile '" + pdf + "' '" + stem + "'").c_str()), 0);
    const cv::FwObject png = cv::LoadPngDrawTarget((stem + ".png").c_str());
    ASSERT_NE(png, 0);
    int w = 0, h = 0;
    cv::GetDrawTargetSize(png, &w, &h);
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
    for (int j = 0; j < h; ++j)
      for (int i = 0; i < w; ++i) pixels[static_cast<std::size_t>(j) * static_cast<std::size_t>(w) + static_cast<std::size_t>(i)] = cv::GetDrawPixel(png, i, j) & 0xFFFFFF;
    cv::DestroyDrawTarget(png);
    sides(pixels, w, h, dpi, "pdftoppm");
  }
}

TEST_F(LayoutOutput, MapPrintedThroughALayoutIsCentredOnThePage) {
  cv::PrintSettings s{};
  cv::InitPrintSettings(cv::kWinMap, &s, map_);
  const std::string pdf = folder_ + "/through.pdf";
  const int layoutsBefore = layouttest::CountLayouts();
  ASSERT_EQ(cv::PrintWindowThroughLayout(map_, &s, pdf.c_str()), 1);
  EXPECT_EQ(layouttest::CountLayouts(), layoutsBefore);  // the temporary layout is gone
  layouttest::PdfPage p;
  ASSERT_TRUE(layouttest::RenderPdfPage(pdf, 0, 30, &p));
  EXPECT_EQ(p.pages, 1);
  // The map's ink is balanced about the page's centre line, give or take the map's own
  // shape: its bounding box is centred.
  int minX = p.pixelWidth, maxX = -1;
  for (int y = 0; y < p.pixelHeight; ++y)
    for (int x = 0; x < p.pixelWidth; ++x)
      if (p.pixels[static_cast<std::size_t>(y) * p.pixelWidth + x] != 0xFFFFFF) {
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
      }
  ASSERT_GE(maxX, 0);
  EXPECT_NEAR((minX + maxX) / 2.0, p.pixelWidth / 2.0, p.pixelWidth * 0.08);
  // A size of nothing prints nothing and divides by nothing.
  cv::PrintSettings empty{};
  cv::InitPrintSettings(cv::kWinMap, &empty, map_);
  empty.xResolution = 300;
  empty.yResolution = 300;
  empty.image = cv::IntRect{0, 0, 0, 0};
  EXPECT_EQ(cv::PrintWindowThroughLayout(map_, &empty, (folder_ + "/none.pdf").c_str()), 0);
  cv::ClearErrors();
  EXPECT_FALSE(std::filesystem::exists(folder_ + "/none.pdf"));
}

TEST_F(LayoutOutput, PrintWinOfAMapGoesThroughALayoutWhenPrintingIsSubdivided) {
  auto subdivide = [](int on) {
    cv::PrepareRegistryWrite(cv::kHkeyLocalMachine, cv::kCommonSettingsKey, nullptr, on, "SubdividePrinting",
                             cv::kRegWriteNumber);
    cv::WriteRegistryValue();
  };
  subdivide(1);
  EXPECT_TRUE(cv::IsSubdividePrinting(map_));
  EXPECT_FALSE(cv::IsSubdividePrinting(layout_));
  const int layoutsBefore = layouttest::CountLayouts();
  const std::string pdf = folder_ + "/subdivided.pdf";
  const int printed = RunStatement("PrintWin Window " + Id(map_) + " File \"" + pdf + "\"");
  subdivide(0);
  ASSERT_EQ(printed, 1);
  EXPECT_EQ(layouttest::CountLayouts(), layoutsBefore);
  layouttest::PdfPage p;
  ASSERT_TRUE(layouttest::RenderPdfPage(pdf, 0, 30, &p));
  EXPECT_EQ(p.pages, 1);
  // The map is on the page, its box centred across it.
  int minX = p.pixelWidth, maxX = -1;
  for (int y = 0; y < p.pixelHeight; ++y)
    for (int x = 0; x < p.pixelWidth; ++x)
      if (p.pixels[static_cast<std::size_t>(y) * p.pixelWidth + x] != 0xFFFFFF) {
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
      }
  ASSERT_GE(maxX, 0);
  EXPECT_NEAR((minX + maxX) / 2.0, p.pixelWidth / 2.0, p.pixelWidth * 0.08);
}


// Page extents of thousands of pages print for a long time: the pages are taken by their
// number (the list of them all, made again for every page, made the print quadratic), and
// the user's break or a request from outside to end the run stops the print between two
// pages; the print fails as a cancelled one and leaves no file.
TEST_F(LayoutOutput, APrintOfManyPagesStopsOnTheBreakAndLeavesNoFile) {
  ASSERT_EQ(RunStatement("Set Layout Window " + Id(layout_) + " Extents (100000, 100000)"), 1);
  const cv::LayoutRecord *l = cv::GetLayoutRecord(layout_);
  ASSERT_GT(l->pagesAcross, 100);
  ASSERT_GT(l->pagesDown, 100);
  const std::size_t count = cv::LayoutPrintPageCount(l);
  EXPECT_EQ(count, static_cast<std::size_t>(l->pagesAcross) * static_cast<std::size_t>(l->pagesDown));
  // The last page is the bottom right one, inside the layout's extents.
  cv::IntRect last{};
  ASSERT_TRUE(cv::LayoutPrintPage(l, count - 1, &last));
  EXPECT_EQ(last.x1, l->page.leftMargin + (l->pagesAcross - 1) * l->page.printableWidth);
  EXPECT_EQ(last.y1, l->page.topMargin + (l->pagesDown - 1) * l->page.printableHeight);
  EXPECT_LE(last.x2, l->width);
  EXPECT_LE(last.y2, l->height);
  EXPECT_FALSE(cv::LayoutPrintPage(l, count, &last));

  const std::string pdf = folder_ + "/stopped.pdf";
  cv::ClearErrors();
  cv::RaiseFwTermination();
  const int printed = cv::PrintLayoutWindow(layout_, pdf.c_str());
  cv::ClearFwTermination();
  cv::GetFwAsyncKeyPressed(27);
  cv::GetFwAsyncKeyPressed(3);
  cv::DropFwPendingKeys();
  EXPECT_EQ(printed, 0);
  EXPECT_FALSE(std::filesystem::exists(pdf));
  bool cancelled = false;
  for (const auto &e : cvtest::PostedErrors()) cancelled = cancelled || e.id == cv::kMsgOperationCancelled;
  EXPECT_TRUE(cancelled);
  cv::ClearErrors();

  // Afterwards a layout of a few pages prints whole again.
  ASSERT_EQ(RunStatement("Set Layout Window " + Id(layout_) + " Extents (2, 1)"), 1);
  const std::string two = folder_ + "/two.pdf";
  ASSERT_EQ(RunStatement("PrintWin Window " + Id(layout_) + " File \"" + two + "\""), 1);
  layouttest::PdfPage p;
  ASSERT_TRUE(layouttest::RenderPdfPage(two, 1, 10, &p));
  EXPECT_EQ(p.pages, 2);
}

}  // namespace layout_output_test
}  // namespace
