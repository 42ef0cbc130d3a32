// The thematic map wizard's legend on the tests' display with a window manager, worked by
// xdotool's real pointer and keys: Map > Create Thematic Map, its first two steps taken
// with Enter, in the last one Legend... clicked, the legend's title typed and its frame
// border given a pen six points wide in the Line Style dialog, OK and OK. The map gets its theme and, behind it, a
// cartographic legend whose one frame is the theme's, titled and bordered as the dialog
// said; brought to the front, the screen shows the swatch colours of the legend's own
// picture. The screens are kept beside the test programs.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <set>
#include <string>

#include "desktop_display_support.h"
#include "test_support.h"

namespace {
namespace desktop_theme_legend_display_launcher_test {

using namespace desktopdisplay;

// The colours of an image file (or of the screen, file "root") that are neither grey nor
// the white and black of the text.
std::set<std::uint32_t> ColouredPixels(const std::string &display, const std::string &image, const std::string &raw) {
  const std::string from = image == "root" ? "DISPLAY=" + Quoted(display) + " import -window root" : "convert " + Quoted(image);
  Shell(from + " -depth 8 rgb:" + Quoted(raw));
  const std::string rgb = cvtest::ReadWhole(raw);
  std::set<std::uint32_t> out;
  for (std::size_t i = 0; i + 2 < rgb.size(); i += 3) {
    const int r = static_cast<unsigned char>(rgb[i]), g = static_cast<unsigned char>(rgb[i + 1]),
              b = static_cast<unsigned char>(rgb[i + 2]);
    if (std::abs(r - g) < 24 && std::abs(g - b) < 24) continue;   // grey, white or black
    out.insert(static_cast<std::uint32_t>(r << 16 | g << 8 | b));
  }
  return out;
}

class Clicks {
 public:
  explicit Clicks(DesktopSession *s) : s_(s) {}
  // A click at a point of a dialog in its template's units, scaled to the window.
  void At(const std::string &window, double x, double y, double across, double down) {
    s_->ClickInTemplate(window, x, y, across, down);
  }
  std::string Dialog(const std::string &title) { return s_->ActiveDialog(title); }
  void Key(const std::string &keys) {
    s_->Xdo("key --clearmodifiers " + keys);
    Pause(500);
  }
  std::string Value(const std::string &expression) {
    const std::string v = s_->Eval(expression);
    return v.size() >= 5 && v.rfind("('", 0) == 0 ? v.substr(2, v.size() - 5) : v;
  }

 private:
  DesktopSession *s_;
};

TEST(DesktopThemeLegendDisplay, TheWizardsLegendDialogMakesTheLegendByRealClicks) {
  ASSERT_EQ(MissingForDisplayTest({"convert", "import", "xdotool"}, "CV_TEST_WM_DISPLAY"), "");
  DesktopSession s("desktop_theme_legend", "CV_TEST_WM_DISPLAY");
  std::string why;
  ASSERT_TRUE(s.Start(&why)) << why;
  const std::string display = std::getenv("CV_TEST_WM_DISPLAY");
  Clicks ui(&s);
  const std::string states = cvtest::CopyFixtureTable("us/states", s.dir());
  ASSERT_EQ(s.Do("Open Table \"" + states + "\" As states"), "()");
  ASSERT_EQ(s.Do("Map From states"), "()");
  ASSERT_EQ(s.Do("Set Window FrontWindow() Max"), "()");
  const std::string map = ui.Value("FrontWindow()");

  s.DoLater("Run Menu Command 307");
  // Steps 1 and 2 as they open (ranges of the first numeric field), each by Enter.
  for (const char *step : {"Step 1 of 3$", "Step 2 of 3$"}) {
    const std::string w = ui.Dialog(step);
    ASSERT_FALSE(w.empty()) << "no wizard step " << step << "\n" << s.Log();
    ui.Key("Return");
  }
  // Step 3 (460 by 330): Legend... (240 62 330 82).
  const std::string customise = ui.Dialog("Step 3 of 3$");
  ASSERT_FALSE(customise.empty()) << "no last step\n" << s.Log();
  ui.At(customise, 285, 72, 460, 330);
  // The legend dialog (420 by 382): the title typed into its box (75 10 330 26), the frame
  // border (10 324 110 340) turned on, OK (250 352 330 374).
  const std::string legendDialog = ui.Dialog("^Legend$");
  ASSERT_FALSE(legendDialog.empty()) << "Legend... opened no dialog\n" << s.Log();
  ui.At(legendDialog, 200, 18, 420, 382);
  ui.Key("ctrl+a");
  s.Xdo("type --delay 30 'Land area'");
  Pause(300);
  // The border's pen (115 322 200 340): in the Line Style dialog (360 by 220) Points
  // (90 108 150 124), 6 typed into the width box beside it, Enter.
  ui.At(legendDialog, 157, 331, 420, 382);
  const std::string lineStyle = ui.Dialog("^Line Style$");
  ASSERT_FALSE(lineStyle.empty()) << "the border's pen opened no Line Style dialog\n" << s.Log();
  ui.At(lineStyle, 110, 116, 360, 220);
  const std::string geometry = s.Xdo("getwindowgeometry --shell " + lineStyle);
  s.Xdo("mousemove --window " + lineStyle + " " +
        std::to_string(std::lround(180.0 * GeometryValue(geometry, "WIDTH") / 360)) + " " +
        std::to_string(std::lround(112.0 * GeometryValue(geometry, "HEIGHT") / 220)) + " click --repeat 3 1");
  Pause(600);
  s.Xdo("type --delay 20 '6'");
  Pause(400);
  ui.Key("Return");
  ASSERT_TRUE(s.Gone("^Line Style$")) << "the Line Style dialog stayed";
  s.Xdo("windowactivate --sync " + legendDialog);
  Pause(400);
  s.Screenshot("desktop_theme_legend_dialog.png");
  ui.At(legendDialog, 290, 363, 420, 382);
  ASSERT_TRUE(s.Gone("^Legend$")) << "the legend dialog stayed";
  s.Xdo("windowactivate --sync " + customise);
  Pause(300);
  ui.At(customise, 315, 313, 460, 330);   // OK (280 302 350 324)

  // The theme, and behind the map its legend: one frame, the theme's, titled and bordered.
  std::string legend;
  for (int i = 0; i < 50 && legend.empty(); ++i, Pause(100))
    for (int w = 1; w <= 2; ++w)
      if (ui.Value("WindowInfo(WindowID(" + std::to_string(w) + "), 3)") == "27") legend = ui.Value("WindowID(" + std::to_string(w) + ")");
  ASSERT_FALSE(legend.empty()) << "no cartographic legend\n" << s.Log();
  Pause(500);
  s.Screenshot("desktop_theme_legend_made.png");
  EXPECT_EQ(ui.Value("FrontWindow()"), map) << "the legend is not behind the map";
  EXPECT_EQ(ui.Value("LegendInfo(" + legend + ", 3)"), "1");
  EXPECT_EQ(ui.Value("LegendFrameInfo(" + legend + ", 1, 1)"), "2");
  EXPECT_EQ(ui.Value("LegendFrameInfo(" + legend + ", 1, 8)"), "Land area");
  // Six points wide: the width's code is ten more than ten times the points.
  EXPECT_EQ(ui.Value("LegendFrameInfo(" + legend + ", 1, 12)"), "Pen (70, 2, 0)");

  // In front and large, the screen shows the swatch colours of the legend's own picture.
  ASSERT_EQ(s.Do("Set Window " + legend + " Front"), "()");
  ASSERT_EQ(s.Do("Set Window " + legend + " Max"), "()");
  const std::string picture = s.dir() + "/legend.png";
  ASSERT_EQ(s.Do("Save Window " + legend + " As \"" + picture + "\" Type \"PNG\""), "()");
  const std::set<std::uint32_t> swatches = ColouredPixels(display, picture, s.dir() + "/legend.rgb");
  EXPECT_GE(swatches.size(), 3u) << "the legend's picture has no swatches";
  std::set<std::uint32_t> shown;
  bool all = false;
  for (int look = 0; look < 30 && !all; ++look, Pause(300)) {
    shown = ColouredPixels(display, "root", s.dir() + "/screen.rgb");
    all = true;
    for (std::uint32_t c : swatches) all = all && shown.count(c);
  }
  EXPECT_TRUE(all) << "the screen does not show the legend's swatches";
  s.Screenshot("desktop_theme_legend_shown.png");
  EXPECT_TRUE(s.End()) << s.Log();
}

// The legend dialog's frame border box, on at first (the legend preferences' border),
// clicked with the pointer once and twice: OK leaves the theme's frame without a border
// after one click and with the thin solid one after two, as the box shows.
TEST(DesktopThemeLegendDisplay, TheBorderBoxClickedOnceOrTwiceDecidesTheFramesBorder) {
  ASSERT_EQ(MissingForDisplayTest({"convert", "import", "xdotool"}, "CV_TEST_WM_DISPLAY"), "");
  for (int clicks = 1; clicks <= 2; ++clicks) {
    SCOPED_TRACE(std::to_string(clicks) + " click(s)");
    DesktopSession s("desktop_legend_border_" + std::to_string(clicks), "CV_TEST_WM_DISPLAY");
    std::string why;
    ASSERT_TRUE(s.Start(&why)) << why;
    Clicks ui(&s);
    const std::string states = cvtest::CopyFixtureTable("us/states", s.dir());
    ASSERT_EQ(s.Do("Open Table \"" + states + "\" As states"), "()");
    ASSERT_EQ(s.Do("Map From states"), "()");
    s.DoLater("Run Menu Command 307");
    for (const char *step : {"Step 1 of 3$", "Step 2 of 3$"}) {
      ASSERT_FALSE(ui.Dialog(step).empty()) << "no wizard step " << step << "\n" << s.Log();
      ui.Key("Return");
    }
    const std::string customise = ui.Dialog("Step 3 of 3$");
    ASSERT_FALSE(customise.empty()) << "no last step\n" << s.Log();
    ui.At(customise, 285, 72, 460, 330);
    const std::string legendDialog = ui.Dialog("^Legend$");
    ASSERT_FALSE(legendDialog.empty()) << "Legend... opened no dialog\n" << s.Log();
    // The border box (10 324 110 340): its mark near its left end.
    for (int i = 0; i < clicks; ++i) {
      ui.At(legendDialog, 18, 332, 420, 382);
      Pause(700);
    }
    s.Screenshot("desktop_legend_border_" + std::to_string(clicks) + ".png");
    ui.At(legendDialog, 290, 363, 420, 382);   // OK
    ASSERT_TRUE(s.Gone("^Legend$")) << "the legend dialog stayed";
    s.Xdo("windowactivate --sync " + customise);
    Pause(300);
    ui.At(customise, 315, 313, 460, 330);      // OK
    std::string legend;
    for (int i = 0; i < 50 && legend.empty(); ++i, Pause(100))
      for (int w = 1; w <= 2; ++w)
        if (ui.Value("WindowInfo(WindowID(" + std::to_string(w) + "), 3)") == "27")
          legend = ui.Value("WindowID(" + std::to_string(w) + ")");
    ASSERT_FALSE(legend.empty()) << "no cartographic legend\n" << s.Log();
    const std::string border = ui.Value("LegendFrameInfo(" + legend + ", 1, 12)");
    EXPECT_EQ(border, clicks == 1 ? "Pen (1, 1, 0)" : "Pen (1, 2, 0)");
    EXPECT_TRUE(s.End()) << s.Log();
  }
}

}  // namespace desktop_theme_legend_display_launcher_test
}  // namespace
