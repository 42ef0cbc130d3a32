// Layout windows as a user makes and changes them: the Layout statement and its Layout
// table, WindowInfo's answers, the page from the printer (a printer without resolution or
// paper divides nothing by zero), the page counts that fit the objects, Set Layout clause
// by clause and all or nothing, the zoom keys, and the ruler's label steps and texts.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "foundation/error_stack.h"
#include "layout_support.h"
#include "windows/layout/layout_window.h"
#include "tables/open_tables.h"
#include "platform/graphics/graphics.h"
#include "test_support.h"
#include "dialogs/window_painting.h"
#include "platform/framework/fw_dialogs.h"
#include "preference_dialogs/preference_dialogs.h"
#include "settings/preferences.h"
#include "foundation/units.h"
#include "foundation/screen_metrics.h"
#include "windows/registry/window_registry.h"

namespace {
namespace layout_window_test {

using layouttest::EvalTextQuiet;
using layouttest::RunStatement;

class LayoutWindow : public ::testing::Test {
 protected:
  void SetUp() override { layouttest::PrepareDrawing(); }
  void TearDown() override {
    cv::CloseAllAppWindows();
    RunStatement("Close All");
    cv::ClearErrors();
  }
};

TEST_F(LayoutWindow, LayoutMakesAWindowWithItsTableAndCloseTakesBoth) {
  ASSERT_EQ(RunStatement("Layout Position (1, 1) Units \"in\" Width 5 Units \"in\" Height 4 Units \"in\""), 1);
  cv::FwObject w = layouttest::FrontLayout();
  ASSERT_NE(w, 0);
  EXPECT_EQ(EvalTextQuiet("WindowInfo(FrontWindow(), 3)"), "3");
  const std::string table = EvalTextQuiet("WindowInfo(FrontWindow(), 10)");
  EXPECT_EQ(table.rfind("Layout", 0), 0u) << table;
  EXPECT_NE(cv::FindTable(table.c_str()), nullptr);
  EXPECT_EQ(EvalTextQuiet("WindowInfo(FrontWindow(), 4)"), "5");
  EXPECT_EQ(EvalTextQuiet("Left$(WindowInfo(FrontWindow(), 1), 6)"), "Layout");
  // WindowInfo 15: the statements that make it again.
  EXPECT_EQ(EvalTextQuiet("Left$(WindowInfo(FrontWindow(), 15), 6)"), "Layout");
  ASSERT_EQ(RunStatement("Close Window FrontWindow()"), 1);
  EXPECT_EQ(layouttest::CountLayouts(), 0);
  EXPECT_EQ(cv::FindTable(table.c_str()), nullptr);
}

TEST_F(LayoutWindow, PageComesFromThePrinterAndRefusesWhatWouldDivideByZero) {
  struct Case {
    int paperW, paperH, left, top, printW, printH, ppiX, ppiY;
    bool made;
    std::int32_t pageW, pageH, marginL, printableW;
  };
  const Case cases[] = {
      // A4 at 300 dpi: 2480 x 3508 pixels, 5 pixels of border.
      {2480, 3508, 5, 5, 2470, 3498, 300, 300, true, 11904, 16838, 24, 11856},
      {2480, 3508, 5, 5, 2470, 3498, 0, 300, false, 0, 0, 0, 0},    // no resolution
      {2480, 3508, 5, 5, 2470, 3498, 300, 0, false, 0, 0, 0, 0},
      {0, 3508, 0, 0, 0, 3498, 300, 300, false, 0, 0, 0, 0},        // no paper
      {2480, 3508, 5, 5, 0, 0, 300, 300, true, 11904, 16838, 24, 1},  // no printable area: one twip
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::to_string(c.paperW) + " " + std::to_string(c.ppiX) + " " + std::to_string(c.ppiY));
    cv::LayoutPageMetrics m;
    EXPECT_EQ(cv::LayoutPageFromPrinter(c.paperW, c.paperH, c.left, c.top, c.printW, c.printH, c.ppiX, c.ppiY, &m),
              c.made);
    if (!c.made) continue;
    EXPECT_EQ(m.pageWidth, c.pageW);
    EXPECT_EQ(m.pageHeight, c.pageH);
    EXPECT_EQ(m.leftMargin, c.marginL);
    EXPECT_EQ(m.printableWidth, c.printableW);
  }
  // A record whose page is empty still has one page and finite extents.
  cv::LayoutRecord empty;
  empty.pagesAcross = 7;
  cv::ComputeLayoutExtents(&empty);
  EXPECT_EQ(empty.pagesAcross, 1);
  EXPECT_EQ(empty.pagesDown, 1);
  // A layout made without a position takes the virtual printer's page.
  ASSERT_EQ(RunStatement("Layout"), 1);
  cv::LayoutRecord *l = layouttest::FrontRecord();
  ASSERT_NE(l, nullptr);
  EXPECT_GT(l->page.pageWidth, 10000);
  EXPECT_GT(l->page.pageHeight, 15000);
  EXPECT_EQ(l->width, l->page.pageWidth);
  EXPECT_DOUBLE_EQ(l->extents.x2, l->page.pageWidth / 1440.0);
}

// Page Setup tells every window that a window's printer changed: the layout takes the
// new sheet at once (a landscape page is wider than high), and a notice about another
// window's printer leaves it alone.
TEST_F(LayoutWindow, PageFollowsTheWindowsPrinterWhenItChanges) {
  ASSERT_EQ(RunStatement("Layout Width 6 Units \"in\" Height 4 Units \"in\""), 1);
  cv::FwObject w = layouttest::FrontLayout();
  cv::LayoutRecord *l = layouttest::FrontRecord();
  ASSERT_NE(l, nullptr);
  ASSERT_LT(l->extents.x2, l->extents.y2);
  const cv::DblRect portrait = l->extents;
  ASSERT_EQ(RunStatement("Set Window FrontWindow() Printer Orientation Landscape"), 1);
  cv::BroadcastToWindows(cv::kNoticeLooksChanged, static_cast<std::intptr_t>(w + 1));
  EXPECT_EQ(l->extents.x2, portrait.x2);
  cv::BroadcastToWindows(cv::kNoticeLooksChanged, static_cast<std::intptr_t>(w));
  EXPECT_GT(l->extents.x2, l->extents.y2);
  EXPECT_DOUBLE_EQ(l->extents.x2, portrait.y2);
  // The view stays on the new page.
  EXPECT_LE(l->view.y1, l->extents.y2);
  EXPECT_GE(l->view.x1, l->extents.x1);
}

TEST_F(LayoutWindow, PageCountsFollowTheObjectsWithExtentsToFit) {
  ASSERT_EQ(RunStatement("Layout Width 6 Units \"in\" Height 4 Units \"in\""), 1);
  cv::LayoutRecord *l = layouttest::FrontRecord();
  ASSERT_NE(l, nullptr);
  ASSERT_EQ(RunStatement("Set CoordSys Layout Units \"in\""), 1);
  const double pageInches = l->page.pageWidth / 1440.0;
  // One twip past the first page's right edge needs a second page across.
  const std::string past = std::to_string(pageInches + 2.0 / 1440);
  ASSERT_EQ(RunStatement("Create Rect (1, 1) (" + past + ", 2)"), 1);
  ASSERT_EQ(RunStatement("Set Layout Extents To Fit"), 1);
  EXPECT_EQ(l->pagesAcross, 2);
  EXPECT_EQ(l->pagesDown, 1);
  EXPECT_EQ(l->width, l->page.pageWidth + l->page.printableWidth);
  ASSERT_EQ(RunStatement("Delete From " + EvalTextQuiet("WindowInfo(FrontWindow(), 10)")), 1);
  ASSERT_EQ(RunStatement("Set Layout Extents To Fit"), 1);
  EXPECT_EQ(l->pagesAcross, 1);
  // Page counts are never beyond 3600 inches.
  ASSERT_EQ(RunStatement("Set Layout Extents (100000, 0)"), 1);
  EXPECT_EQ(l->pagesDown, 1);
  EXPECT_LE(l->width, cv::kLayoutMaxTwips + l->page.pageWidth);
  EXPECT_EQ(l->pagesAcross, cv::kLayoutMaxTwips / l->page.pageWidth);
}

TEST_F(LayoutWindow, SetLayoutClausesAndAllOrNothing) {
  ASSERT_EQ(RunStatement("Layout Width 6 Units \"in\" Height 4 Units \"in\""), 1);
  cv::LayoutRecord *l = layouttest::FrontRecord();
  ASSERT_NE(l, nullptr);
  struct Case {
    std::string clauses;
    double zoom;       // expected zoom afterwards (-1: not checked)
    int alpha, contents, ruler, breaks, across, down;
  };
  const Case cases[] = {
      {"Zoom 1000", 8.0, 255, 1, 1, 1, 1, 1},
      {"Zoom 1", 0.0625, 255, 1, 1, 1, 1, 1},
      {"Zoom 50", 0.5, 255, 1, 1, 1, 1, 1},
      {"Extents (0, 3)", -1, 255, 1, 1, 1, 1, 3},
      {"Objects Translucency 100", -1, 0, 1, 1, 1, 1, 1},
      {"Objects Translucency 50", -1, 127, 1, 1, 1, 1, 1},
      {"Objects Alpha 200 Frame Contents Off Ruler Off Pagebreaks Off", -1, 200, 0, 0, 0, 1, 1},
      {"Frame Contents On Ruler Pagebreaks", -1, 255, 2, 1, 1, 1, 1},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.clauses);
    ASSERT_EQ(RunStatement("Set Layout Extents (1, 1) Objects Alpha 255 Frame Contents Active Ruler On Pagebreaks On Zoom 100"), 1);
    ASSERT_EQ(RunStatement("Set Layout " + c.clauses), 1);
    if (c.zoom > 0) { EXPECT_DOUBLE_EQ(l->zoom, c.zoom); }
    EXPECT_EQ(l->objectsAlpha, c.alpha);
    EXPECT_EQ(l->frameContents, c.contents);
    EXPECT_EQ(l->ruler, c.ruler);
    EXPECT_EQ(l->pageBreaks, c.breaks);
    EXPECT_EQ(l->pagesAcross, c.across);
    EXPECT_EQ(l->pagesDown, c.down);
  }
  // A bad clause anywhere leaves everything as it was.
  ASSERT_EQ(RunStatement("Set Layout Zoom 100 Objects Alpha 255 Frame Contents Active"), 1);
  struct Refused {
    std::string clauses;
    unsigned error;
  } refused[] = {
      {"Zoom 50 Frame Contents Sometimes", 601},
      {"Zoom 50 Objects Alpha 300", 40109},
      {"Zoom 50 Objects Translucency 101", 40109},
      {"Objects Alpha 10 Zoom", 0},
  };
  for (const Refused &r : refused) {
    SCOPED_TRACE(r.clauses);
    unsigned error = 0;
    EXPECT_EQ(RunStatement("Set Layout " + r.clauses, &error), 0);
    if (r.error) {
      EXPECT_EQ(error, r.error);
    }
    EXPECT_DOUBLE_EQ(l->zoom, 1.0);
    EXPECT_EQ(l->objectsAlpha, 255);
    EXPECT_EQ(l->frameContents, cv::kFrameContentsActive);
  }
  // Without a layout there is nothing to set.
  cv::CloseAllAppWindows();
  EXPECT_EQ(RunStatement("Set Layout Zoom 50"), 0);
}

TEST_F(LayoutWindow, CentreIsInTheSessionsCoordinatesAndZoomKeysStepByPowersOfTwo) {
  ASSERT_EQ(RunStatement("Layout Width 6 Units \"in\" Height 4 Units \"in\""), 1);
  cv::FwObject w = layouttest::FrontLayout();
  cv::LayoutRecord *l = layouttest::FrontRecord();
  ASSERT_NE(l, nullptr);
  ASSERT_EQ(RunStatement("Set CoordSys Layout Units \"cm\""), 1);
  ASSERT_EQ(RunStatement("Set Layout Zoom 200 Center (5.08, 2.54)"), 1);
  EXPECT_NEAR((l->view.x1 + l->view.x2) / 2, 2.0, 1e-3);
  EXPECT_NEAR((l->view.y1 + l->view.y2) / 2, 1.0, 1e-3);
  EXPECT_DOUBLE_EQ(l->zoom, 2.0);
  struct Key {
    char key;
    double zoom;
  } keys[] = {{'5', 1.0}, {'0', 0.0625}, {'8', 8.0}, {'6', 2.0}, {'4', 0.5}, {'9', 0.5}};
  for (const Key &k : keys) {
    SCOPED_TRACE(k.key);
    cv::WindowEvent e{};
    e.code = cv::kEvKey;
    e.param1 = static_cast<std::uintptr_t>(k.key);
    cv::DispatchWindowEvent(w, &e);
    EXPECT_DOUBLE_EQ(l->zoom, k.zoom);
  }
}

// The view Set Layout shows for a centre and zoom: the point asked for in the middle
// unless the page's edge would leave paper out (a centre past the right edge shows the
// page's right edge at the window's; one near the left or top edge the page's edge at the
// window's). Longitude and latitude (the Lexaform window's own system) name no point on
// the page: refused, the view as it was. WindowInfo's statements name the centre shown.
TEST_F(LayoutWindow, CentreAndZoomShowThePointAskedForWithinThePage) {
  ASSERT_EQ(RunStatement("Layout Width 6 Units \"in\" Height 4 Units \"in\""), 1);
  cv::LayoutRecord *l = layouttest::FrontRecord();
  ASSERT_NE(l, nullptr);
  ASSERT_GT(l->extents.x2, 5.0);
  ASSERT_GT(l->extents.y2, 5.0);
  enum Expect { kMiddle, kRightEdge, kLeftTopEdges, kRefused };
  struct Case {
    const char *coordsys, *statement;
    double x, y, zoom;
    Expect expect;
  } cases[] = {
      {"Layout Units \"in\"", "Set Layout Zoom 100 Center (4, 2.5)", 4, 2.5, 1, kMiddle},
      {"Layout Units \"in\"", "Set Layout Zoom 100 Center (10.4, 2.5)", 0, 2.5, 1, kRightEdge},
      {"Layout Units \"in\"", "Set Layout Zoom 200 Center (0.5, 0.25)", 0, 0, 2, kLeftTopEdges},
      {"Layout Units \"cm\"", "Set Layout Zoom 400 Center (7.62, 10.16)", 3, 4, 4, kMiddle},
      {"Earth", "Set Layout Zoom 100 Center (10.4, 2.5)", 0, 0, 4, kRefused},
      {"Earth", "Set Layout Zoom 50 Center (1, 1)", 0, 0, 4, kRefused},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.coordsys) + " / " + c.statement);
    ASSERT_EQ(RunStatement(std::string("Set CoordSys ") + c.coordsys), 1);
    const cv::DblRect before = l->view;
    unsigned error = 0;
    ASSERT_EQ(RunStatement(c.statement, &error), c.expect == kRefused ? 0 : 1);
    EXPECT_DOUBLE_EQ(l->zoom, c.zoom);
    const double cx = (l->view.x1 + l->view.x2) / 2, cy = (l->view.y1 + l->view.y2) / 2;
    switch (c.expect) {
      case kMiddle:
        EXPECT_NEAR(cx, c.x, 1e-6);
        EXPECT_NEAR(cy, c.y, 1e-6);
        break;
      case kRightEdge:
        EXPECT_DOUBLE_EQ(l->view.x2, l->extents.x2);
        EXPECT_NEAR(cy, c.y, 1e-6);
        break;
      case kLeftTopEdges:
        EXPECT_DOUBLE_EQ(l->view.x1, l->extents.x1);
        EXPECT_DOUBLE_EQ(l->view.y1, l->extents.y1);
        break;
      case kRefused:
        EXPECT_EQ(error, 40402u);
        EXPECT_EQ(l->view.x1, before.x1);
        EXPECT_EQ(l->view.y1, before.y1);
        EXPECT_EQ(l->view.x2, before.x2);
        break;
    }
    const std::string made = EvalTextQuiet("WindowInfo(FrontWindow(), 15)");
    const std::size_t at = made.find("Center (");
    ASSERT_NE(at, std::string::npos) << made;
    char *end = nullptr;
    const double wx = std::strtod(made.c_str() + at + 8, &end);
    ASSERT_EQ(*end, ',') << made;
    const double wy = std::strtod(end + 1, nullptr);
    EXPECT_NEAR(wx, cx, 1e-9);
    EXPECT_NEAR(wy, cy, 1e-9);
  }
}

TEST_F(LayoutWindow, RulerLabelStepsAndWholeLabels) {
  struct Step {
    double pixelsPerUnit;
    int increment, step;
  } steps[] = {
      {96, 5, 1},      // an inch at actual size: every inch labelled
      {10, 5, 5},      // 1 is 10 pixels, 5 are 50
      {2, 5, 10},      // 1, 5 too close; 10 is 20 pixels
      {37.8, 10, 1},   // a centimetre at actual size
      {10, 10, 10},    // centimetres at a small zoom: 10, 20, 30 ...
      {0.5, 10, 40},
      {0, 5, 1},       // no size at all: nothing divides by it
  };
  for (const Step &s : steps) {
    SCOPED_TRACE(s.pixelsPerUnit);
    EXPECT_EQ(cv::RulerLabelStep(s.pixelsPerUnit, s.increment), s.step);
  }
  for (long v : {0L, 5L, 999L, 1000L, 12345L}) EXPECT_EQ(cv::RulerLabelText(v), std::to_string(v));
  std::int16_t minor = 0, inc = 0;
  cv::LayoutRulerUnits(cv::kUnitCentimeter, &minor, &inc);
  EXPECT_EQ(minor, 10);
  EXPECT_EQ(inc, 10);
  cv::LayoutRulerUnits(cv::kUnitInch, &minor, &inc);
  EXPECT_EQ(minor, 2);
  EXPECT_EQ(inc, 5);
}

TEST_F(LayoutWindow, VerticalRulerShowsFourDigitLabelsWhole) {
  ASSERT_EQ(RunStatement("Layout Width 6 Units \"in\" Height 5 Units \"in\""), 1);
  cv::FwObject w = layouttest::FrontLayout();
  cv::LayoutRecord *l = layouttest::FrontRecord();
  ASSERT_NE(l, nullptr);
  ASSERT_EQ(RunStatement("Set CoordSys Layout Units \"in\""), 1);
  // Ninety pages down; at 6.25 % an inch is 6 pixels and the labels go in fives.
  ASSERT_EQ(RunStatement("Set Layout Extents (1, 90) Zoom 6.25 Center (4, 1000)"), 1);
  int c[4] = {0, 0, 0, 0};
  cv::GetWindowClientRect(w, c);
  cv::FwObject target = cv::CreateRecordingDrawTarget(c[2] - c[0], c[3] - c[1]);
  ASSERT_NE(target, 0);
  cv::TakeDrawRecord(target);
  cv::DrawLayoutRulers(w, l, target);
  bool found = false;
  for (const cv::FwDrawCall &call : cv::TakeDrawRecord(target)) {
    if (call.op != "DrawText" || call.args.size() < 2 || call.args[0] >= l->rulerWidth) continue;
    EXPECT_NE(call.text, "000");
    if (call.text != "1000") continue;
    found = true;
    int width = 0;
    for (int a : call.advances) width += a;
    // The whole label fits the vertical strip.
    EXPECT_LE(call.args[0] + width, l->rulerWidth) << width;
  }
  EXPECT_TRUE(found);
  cv::DestroyDrawTarget(target);
}


// The pixels one paper unit takes on the horizontal ruler: from its first label to its
// second, divided by the units between them (0 when fewer than two are drawn).
double RulerUnitPixels(cv::FwObject w, cv::LayoutRecord *l) {
  int c[4] = {0, 0, 0, 0};
  cv::GetWindowClientRect(w, c);
  cv::FwObject target = cv::CreateRecordingDrawTarget(c[2] - c[0], c[3] - c[1]);
  if (!target) return 0;
  cv::TakeDrawRecord(target);
  cv::DrawLayoutRulers(w, l, target);
  std::vector<std::pair<int, long>> labels;  // x, value
  for (const cv::FwDrawCall &call : cv::TakeDrawRecord(target)) {
    if (call.op != "DrawText" || call.args.size() < 2 || call.args[1] >= l->rulerHeight) continue;
    if (call.args[0] < l->rulerWidth) continue;
    labels.emplace_back(call.args[0], std::atol(call.text.c_str()));
  }
  cv::DestroyDrawTarget(target);
  if (labels.size() < 2 || labels[1].second == labels[0].second) return 0;
  return static_cast<double>(labels[1].first - labels[0].first) / (labels[1].second - labels[0].second);
}

// The preferences' record for the preferences' commands; the session back at inches.
class LayoutPreferences : public LayoutWindow {
 protected:
  void SetUp() override {
    LayoutWindow::SetUp();
    cv::AllocPreferences();
  }
  void TearDown() override {
    cv::ClearScriptedDialogs();
    LayoutWindow::TearDown();
    RunStatement("Set Paper Units \"in\"");
    cv::FreePreferences();
    cv::ClearErrors();
  }
};

void StorePaperUnit(std::uint16_t unit) {
  const unsigned char bytes[2] = {static_cast<unsigned char>(unit & 0xFF), static_cast<unsigned char>(unit >> 8)};
  ASSERT_EQ(cv::SetPreference(bytes, cv::kPrefGeneral, 30, 2), 1);
}

// An open layout counts its rulers in the paper units in force: Set Paper Units typed
// and the units chosen in the preferences (their OK tells every window) both change them
// at once, each unit with its own divisions, and mark the layout changed.
TEST_F(LayoutPreferences, RulersFollowThePaperUnitsTypedOrChosenInThePreferences) {
  StorePaperUnit(cv::kUnitInch);
  ASSERT_EQ(RunStatement("Set Paper Units \"in\""), 1);
  ASSERT_EQ(RunStatement("Layout Width 6 Units \"in\" Height 4 Units \"in\""), 1);
  cv::FwObject w = layouttest::FrontLayout();
  cv::LayoutRecord *l = layouttest::FrontRecord();
  ASSERT_NE(l, nullptr);
  ASSERT_EQ(RunStatement("Set Layout Zoom 100"), 1);
  std::int16_t sx = 96, sy = 96;
  cv::GetScreenResolution(&sx, &sy);
  EXPECT_NEAR(RulerUnitPixels(w, l), sx, 1.0);
  struct Case {
    const char *how;  // a statement, or null: the preferences' OK with the unit stored
    std::uint16_t unit;
    std::int32_t twips;
    std::int16_t minor, step;
  } cases[] = {
      {"Set Paper Units \"cm\"", cv::kUnitCentimeter, 567, 10, 10},
      {nullptr, cv::kUnitPica, 240, 12, 6},
      {nullptr, cv::kUnitInch, 1440, 2, 5},
      {"Set Paper Units \"mm\"", cv::kUnitMillimeter, 57, 10, 10},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.unit);
    l->modified = 0;
    if (c.how) {
      ASSERT_EQ(RunStatement(c.how), 1);
    } else {
      StorePaperUnit(c.unit);
      cv::PushScriptedDialog({cv::kGeneralPrefsDialog, {cv::FwPress(1)}});
      ASSERT_EQ(RunStatement("Run Menu Command 210"), 1);
      EXPECT_EQ(cv::ScriptedDialogsLeft(), 0u);
    }
    EXPECT_EQ(l->paperUnit, c.unit);
    EXPECT_EQ(l->twipsPerPaperUnit, c.twips);
    EXPECT_EQ(l->minorDivisions, c.minor);
    EXPECT_EQ(l->labelStepIncrement, c.step);
    EXPECT_EQ(l->modified, 1);
    // The labels stand as far apart on the screen as their units are long.
    EXPECT_NEAR(RulerUnitPixels(w, l), c.twips * sx / 1440.0, 1.0);
  }
  // The same unit again tells nothing.
  l->modified = 0;
  ASSERT_EQ(RunStatement("Set Paper Units \"mm\""), 1);
  EXPECT_EQ(l->modified, 0);
  StorePaperUnit(cv::kUnitInch);
  ASSERT_EQ(RunStatement("Set Paper Units \"in\""), 1);
  EXPECT_EQ(l->twipsPerPaperUnit, 1440);
}

// The preferences' calibrated screen size tells every window the screen resolution
// changed: the layout measures its view again in the calibrated pixels per inch, keeping
// the part of the page it showed (its edges to a rounding), so its zoom is the old one
// times the system's pixels per inch over the calibrated ones; the rulers count the same
// inches in the new pixels; the layout is marked changed. Switched off, the zoom is back.
TEST_F(LayoutPreferences, ScreenResolutionNoticeKeepsThePartOfThePageShown) {
  const cvtest::HeadlessScreen screen;
  ASSERT_EQ(RunStatement("Layout Width 6 Units \"in\" Height 4 Units \"in\""), 1);
  cv::FwObject w = layouttest::FrontLayout();
  cv::LayoutRecord *l = layouttest::FrontRecord();
  ASSERT_NE(l, nullptr);
  ASSERT_EQ(RunStatement("Set Paper Units \"in\""), 1);
  StorePaperUnit(cv::kUnitInch);
  ASSERT_EQ(RunStatement("Set Layout Zoom 150"), 1);
  const cv::DblRect before = l->view;
  const double zoom = l->zoom;
  std::int16_t systemX = 0, systemY = 0;
  cv::GetScreenResolution(&systemX, &systemY);
  const cv::ScreenMetrics &m = cv::GetScreenMetrics();
  ASSERT_GT(m.width, 0);
  // Calibration switched on with a screen size (inches) that gives 1.5 times the
  // system's pixels per inch, then off again.
  char width[32], height[32];
  std::snprintf(width, sizeof width, "%.6f", m.width / (1.5 * m.pixelsPerInchX));
  std::snprintf(height, sizeof height, "%.6f", m.height / (1.5 * m.pixelsPerInchY));
  const std::vector<std::vector<cv::FwScriptStep>> steps = {
      {cv::FwCheck(11, 1), cv::FwType(12, width), cv::FwType(14, height), cv::FwPress(1)},
      {cv::FwCheck(11, 0), cv::FwPress(1)},
  };
  for (const auto &answers : steps) {
    SCOPED_TRACE(answers.size());
    l->modified = 0;
    cv::PushScriptedDialog({cv::kGeneralPrefsDialog, answers});
    ASSERT_EQ(RunStatement("Run Menu Command 210"), 1);
    EXPECT_EQ(cv::ScriptedDialogsLeft(), 0u);
    std::int16_t sx = 0, sy = 0;
    cv::GetScreenResolution(&sx, &sy);
    if (answers.size() > 2) EXPECT_NEAR(sx, 1.5 * systemX, 1.0);
    else EXPECT_EQ(sx, systemX);
    EXPECT_EQ(l->modified, 1);
    EXPECT_NEAR(l->zoom, zoom * systemX / sx, 1e-9 * zoom);
    const double near = 1e-9 * (before.x2 - before.x1);
    EXPECT_NEAR(l->view.x1, before.x1, near);
    EXPECT_NEAR(l->view.y1, before.y1, near);
    EXPECT_NEAR(l->view.x2, before.x2, near);
    // An inch of the ruler takes the inch's pixels at the zoom now shown.
    EXPECT_NEAR(RulerUnitPixels(w, l), sx * l->zoom, 1.5);
  }
}

}  // namespace layout_window_test
}  // namespace
