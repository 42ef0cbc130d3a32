// The image adjustment window worked by answers: sliders, colour or grey-scale, transparency
// and translucency committed into the raster record's display block on OK, nothing on Cancel.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "app/dialog_answers.h"
#include "foundation/error_stack.h"
#include "rasters/image_adjustment_window.h"
#include "windows/map/map_window.h"
#include "raster_table_support.h"
#include "rasters/raster_tables.h"
#include "platform/framework/fw_dialogs.h"
#include "windows/registry/window_registry.h"
#include "rasters_support.h"
#include "test_support.h"

namespace {
namespace image_adjustment_window_test {

struct Completion {
  int calls = 0, confirmed = -1;
};

int Complete(void *context, int confirmed) {
  auto *c = static_cast<Completion *>(context);
  ++c->calls;
  c->confirmed = confirmed;
  return 1;
}

class ImageAdjustmentWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = cvtest::FreshFolder("image_adjustment_window");
    cv::ClearErrors();
  }
  void TearDown() override { cv::ForgetDialogAnswers(); }
  // Opens the window on the image's record with the answers; the completion's record.
  Completion Adjust(rastertest::OpenImage &image, const std::string &answers) {
    const std::string path = folder_ + "/answers" + std::to_string(++count_) + ".txt";
    std::ofstream(path) << answers;
    EXPECT_TRUE(cv::LoadDialogAnswersFile(path.c_str()));
    Completion c;
    cv::RasterImageState *before = image.state();
    EXPECT_EQ(cv::OpenImageAdjustWindow(&image.record, "image.tif", Complete, &c, 0), 1);
    EXPECT_EQ(cv::DialogAnswersLeft(), 0u);
    // The working copy has ended: the record keeps its own image.
    EXPECT_EQ(image.state(), before);
    EXPECT_EQ(c.calls, 1);
    EXPECT_FALSE(cv::IsWindowTypeOpen(cv::kWinRasterAdjust));
    return c;
  }
  std::string folder_;
  int count_ = 0;
};

TEST_F(ImageAdjustmentWindowTest, OkCommitsTheSettingsIntoTheDisplayBlock) {
  rastertest::OpenImage image(rastertest::DataPath("rgb.tif"));
  ASSERT_EQ(image.result, 1);
  const Completion c = Adjust(image, "dialog 6430\nset 12 70\nset 13 30\npress 9\nset 22 40\npress 4\n");
  EXPECT_EQ(c.confirmed, 1);
  const cv::RasterDisplaySettings &d = image.record.display;
  EXPECT_EQ(d.contrast, 70);
  EXPECT_EQ(d.brightness, 30);
  EXPECT_EQ(d.grey, 1);
  EXPECT_EQ(d.alpha, 153);  // 40 % translucent: 255 - 40 * 2.55
  EXPECT_EQ(d.transparency, 0);
}

TEST_F(ImageAdjustmentWindowTest, CancelLeavesTheDisplayBlockAsItWas) {
  rastertest::OpenImage image(rastertest::DataPath("rgb.tif"));
  ASSERT_EQ(image.result, 1);
  image.record.display.brightness = 60;
  const Completion c = Adjust(image, "dialog 6430\nset 12 90\npress 9\npress 5\n");
  EXPECT_EQ(c.confirmed, 0);
  EXPECT_EQ(image.record.display.contrast, 50);
  EXPECT_EQ(image.record.display.brightness, 60);
  EXPECT_EQ(image.record.display.grey, 0);
}

TEST_F(ImageAdjustmentWindowTest, TransparencyWithoutAPickedColourIsSwitchedOffByOk) {
  rastertest::OpenImage image(rastertest::DataPath("rgb.tif"));
  ASSERT_EQ(image.result, 1);
  // The pick button is offered once transparency is on, but no colour was picked.
  const Completion c = Adjust(image, "dialog 6430\npress 18\npress 19\npress 4\n");
  EXPECT_EQ(c.confirmed, 1);
  EXPECT_EQ(image.record.display.transparency, 0);
  // A table whose colour was set keeps transparency on.
  image.record.display.colourSet = 1;
  image.record.display.transparentColour = 0x00FF00;
  const Completion kept = Adjust(image, "dialog 6430\npress 18\npress 4\n");
  EXPECT_EQ(kept.confirmed, 1);
  EXPECT_EQ(image.record.display.transparency, 1);
  EXPECT_EQ(image.record.display.transparentColour, 0x00FF00u);
}

TEST_F(ImageAdjustmentWindowTest, AOneBitImageOffersNoGreyScaleChoice) {
  rastertest::OpenImage image(rastertest::DataPath("mask.tif"));
  ASSERT_EQ(image.result, 1);
  // The disabled button cannot be pressed: the answer fails and the window is cancelled.
  const Completion c = Adjust(image, "dialog 6430\npress 9\npress 4\n");
  EXPECT_EQ(c.confirmed, 0);
  EXPECT_EQ(image.record.display.grey, 0);
}

// A user at the window: transparency on, Pick, a click on the image's pixel (30, 20), OK.
int g_clickedTemplate = 0;
std::string g_shown[3];  // controls 14, 15 and 23 as the window opened
int ClickingUser(cv::FwObject window, unsigned templateId, cv::FwDialogScript *out) {
  g_clickedTemplate = static_cast<int>(templateId);
  const int texts[3] = {14, 15, 23};
  for (int i = 0; i < 3; ++i) {
    char text[32] = {};
    cv::GetWinText(cv::GetDlgCtl(window, texts[i]), text, sizeof text);
    g_shown[i] = text;
  }
  int type = 0;
  void *data = nullptr;
  cv::GetWindowTypeAndData(window, &type, &data);
  auto *r = static_cast<cv::ImageViewWindowRecord *>(data);
  auto control = [&](int id) {
    cv::WindowEvent e{};
    e.code = cv::kEvControl;
    e.param1 = static_cast<std::uintptr_t>(id);
    cv::DispatchWindowEvent(window, &e);
  };
  auto mouse = [&](int code, int x, int y) {
    cv::WindowEvent e{};
    e.code = static_cast<std::uint32_t>(code);
    e.position = (static_cast<std::uint32_t>(y) << 16) | static_cast<std::uint32_t>(x);
    cv::DispatchWindowEvent(window, &e);
  };
  control(18);
  control(19);
  const cv::IntPoint at = cv::ImagePixelToView(r, 30, 20);
  mouse(cv::kEvMouseMove, at.x, at.y);
  mouse(cv::kEvMouseDown, at.x, at.y);
  out->dialogId = templateId;
  out->steps = {cv::FwPress(4)};
  out->strict = true;
  return cv::kFwScriptGiven;
}

TEST_F(ImageAdjustmentWindowTest, AClickInPickingModeTakesTheTransparentColourFromTheImage) {
  rastertest::OpenImage image(rastertest::DataPath("rgb.tif"));
  ASSERT_EQ(image.result, 1);
  const cv::FwScriptHooks saved = cv::GetFwScriptHooks();
  cv::FwScriptHooks hooks = saved;
  hooks.source = ClickingUser;
  cv::SetFwScriptHooks(hooks);
  Completion c;
  EXPECT_EQ(cv::OpenImageAdjustWindow(&image.record, "rgb.tif", Complete, &c, 0), 1);
  cv::SetFwScriptHooks(saved);
  EXPECT_EQ(g_clickedTemplate, 6430);
  // Contrast, brightness and translucency as percentages in three places: alpha 255 is 0 %.
  EXPECT_EQ(g_shown[0], " 50%");
  EXPECT_EQ(g_shown[1], " 50%");
  EXPECT_EQ(g_shown[2], "  0%");
  EXPECT_EQ(c.confirmed, 1);
  const cv::RasterDisplaySettings &d = image.record.display;
  EXPECT_EQ(d.transparency, 1);
  EXPECT_EQ(d.colourSet, 1);
  EXPECT_EQ(d.transparentColour, 0xE8A410u);  // (232, 164, 16), as gdallocationinfo reads it
}

// Layer Control's display options of an image layer open the adjustment window over
// themselves on the layer's settings: what it keeps becomes the layer's own settings, applied
// to the map by Layer Control, while the table's stay as they were.
struct SeenWindow {
  int opened = 0, parentDisabled = -1;
  std::string parentTitle;
  int (*answers)(cv::FwObject, unsigned, cv::FwDialogScript *) = nullptr;
};
SeenWindow g_seen;
int NotingUser(cv::FwObject window, unsigned templateId, cv::FwDialogScript *out) {
  if (templateId == cv::kAdjustmentTemplate) {
    ++g_seen.opened;
    const cv::AppWindowRecord *a = cv::GetWindowRecord(window);
    const auto *r = a ? static_cast<const cv::ImageViewWindowRecord *>(a->typeRecord) : nullptr;
    if (r && r->parent) {
      g_seen.parentDisabled = cv::IsWinEnabled(r->parent) ? 0 : 1;
      char title[128] = "";
      cv::GetWinText(r->parent, title, sizeof title);
      g_seen.parentTitle = title;
    }
  }
  return g_seen.answers ? g_seen.answers(window, templateId, out) : cv::kFwScriptNone;
}

TEST_F(ImageAdjustmentWindowTest, LayerControlAdjustsAnImageLayersOwnSettings) {
  struct Case {
    const char *what;
    const char *window;  // the adjustment window's answer
    bool own;            // the layer has settings of its own after Layer Control
    int contrast, grey;  // the settings the layer shows with
  } const kCases[] = {
      {"kept", "dialog 6430\nset 12 70\npress 9\npress 4\n", true, 70, 1},
      {"cancelled", "dialog 6430\nset 12 70\npress 9\npress 5\n", false, 50, 0},
  };
  std::filesystem::copy_file(rastertest::DataPath("rgb.tif"), folder_ + "/rgb.tif");
  ASSERT_EQ(cvtest::RunText("Register Table \"" + folder_ + "/rgb.tif\" Type \"RASTER\" Into \"" + folder_ +
                              "/rgb.tab\""),
            1)
      << cvtest::FirstErrorText();
  const std::string tab = cvtest::ReadWhole(folder_ + "/rgb.tab");
  for (const Case &c : kCases) {
    ASSERT_EQ(cvtest::RunText("Open Table \"" + folder_ + "/rgb.tab\" As rgb"), 1) << cvtest::FirstErrorText();
    ASSERT_EQ(cvtest::RunText("Map From rgb"), 1) << cvtest::FirstErrorText();
    const std::string path = folder_ + "/lc" + std::to_string(++count_) + ".txt";
    std::ofstream(path) << "dialog 1800\nitem 4 1\npress 9\nok\n"
                        << "dialog 4490\npress 7\npress 24\nok\n"
                        << c.window;
    ASSERT_TRUE(cv::LoadDialogAnswersFile(path.c_str()));
    const cv::FwScriptHooks saved = cv::GetFwScriptHooks();
    cv::FwScriptHooks hooks = saved;
    g_seen = SeenWindow{};
    g_seen.answers = saved.source;
    hooks.source = NotingUser;
    cv::SetFwScriptHooks(hooks);
    EXPECT_EQ(cvtest::RunText("Run Menu Command 801"), 1) << c.what << cvtest::FirstErrorText();
    cv::SetFwScriptHooks(saved);
    EXPECT_EQ(cv::DialogAnswersLeft(), 0u) << c.what;
    EXPECT_EQ(g_seen.opened, 1) << c.what;
    EXPECT_EQ(g_seen.parentDisabled, 1) << c.what;
    EXPECT_EQ(g_seen.parentTitle, "rgb Display") << c.what;
    const cv::FwObject map = cv::GetTopWindowOfType(cv::kWinMap);
    const cv::LayerRecord *layer = cv::GetMapLayer(cv::GetMapRecord(map), 0);
    ASSERT_NE(layer, nullptr);
    // Settings like the table's need no clause: the layer goes on showing the table's.
    EXPECT_EQ((layer->flags & cv::kLayerOwnRasterDisplay) != 0, c.own) << c.what;
    const cv::RasterDisplaySettings *shown = cv::LayerRasterDisplay(layer);
    ASSERT_NE(shown, nullptr) << c.what;
    EXPECT_EQ(shown->contrast, c.contrast) << c.what;
    EXPECT_EQ(shown->grey, c.grey) << c.what;
    // The table keeps its own settings, in memory and in its file.
    const cv::RasterTableRecord *raster = cv::GetTableRasterRecord(layer->table);
    ASSERT_NE(raster, nullptr);
    EXPECT_EQ(raster->display.contrast, 50) << c.what;
    EXPECT_EQ(raster->display.grey, 0) << c.what;
    EXPECT_EQ(cvtest::ReadWhole(folder_ + "/rgb.tab"), tab) << c.what;
    cvtest::RunText("Close All");
  }
}

TEST(ImageAdjustmentSliders, StepsStayWithinZeroToAHundred) {
  struct Case {
    int value, code, position, result, changed;
  } const kCases[] = {
      {100, 2, 0, 100, 0}, {0, 3, 0, 0, 0}, {50, 1, 0, 49, 1}, {50, 2, 0, 51, 1},
      {95, 4, 0, 100, 1},  {5, 3, 0, 0, 1}, {50, 5, 73, 73, 1}, {50, 8, 20, 50, 0},
  };
  for (const Case &c : kCases) {
    std::int32_t value = c.value;
    EXPECT_EQ(cv::SliderEvent(0, 14, c.code, c.position, &value), c.changed) << c.value << " code " << c.code;
    EXPECT_EQ(value, c.result) << c.value << " code " << c.code;
  }
  EXPECT_EQ(cv::AlphaToPercent(255), 0);
  EXPECT_EQ(cv::AlphaToPercent(0), 100);
  EXPECT_EQ(cv::PercentToAlpha(100), 0);
  EXPECT_EQ(cv::PercentToAlpha(40), 153);
}

}  // namespace image_adjustment_window_test
}  // namespace
