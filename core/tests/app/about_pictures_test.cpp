// The About box and splash pictures: the resource file holds our pictures with their
// pixels (scripts/make_about_pictures.py), the About box shows the logo as the file has it
// and draws the version, the build label and the notice on the dialog's face, and the
// splash picture carries its line of text in its bottom band and nowhere else.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "dialogs/controls/bitmap_buttons.h"
#include "menus/button_images.h"
#include "dialogs/dialog_controls.h"
#include "dialogs/dialog_drawing.h"
#include "app/product_links.h"
#include "dialogs/progress_meter.h"
#include "test_support.h"
#include "platform/framework/framework.h"
#include "platform/framework/fw_dialogs.h"
#include "platform/graphics/graphics.h"
#include "platform/resources/resources.h"

using namespace cv;

namespace {
namespace about_pictures_test {

// The pixels the resource file gives a picture: the script's output, the reference.
IconPixels Reference(unsigned id) {
  IconPixels p;
  const auto *lines = FindResourceBlock(CurrentResourceModule(), "bitmap", id);
  if (lines) DecodeIconRows(*lines, &p);
  return p;
}

std::uint32_t Pixel(BitmapHandle b, int x, int y) {
  return GetDrawPixel(static_cast<FwObject>(b), x, y) & 0xFFFFFF;
}

bool Dark(std::uint32_t c) {
  return ((c >> 16) & 0xFF) + ((c >> 8) & 0xFF) + (c & 0xFF) < 3 * 96;
}

// Rows of a picture holding dark pixels (text drawn in black).
std::vector<int> DarkRows(BitmapHandle b, int width, int height) {
  std::vector<int> rows;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      if (Dark(Pixel(b, x, y))) {
        rows.push_back(y);
        break;
      }
  return rows;
}

struct Captured {
  std::map<int, BitmapHandle> pictures;
  std::map<int, std::string> texts;
};
Captured *g_captured = nullptr;

// Runs while the About box is open: keeps a copy of each control's picture.
int CaptureAbout(FwObject dialog) {
  if (!g_captured) return 0;
  for (int id : {4, 5, 7, 10}) {
    if (BitmapButton *b = FindBitmapButton(dialog, id))
      if (b->image && b->image->bitmap) g_captured->pictures[id] = CopyDialogBitmap(b->image->bitmap);
    char text[256] = {};
    GetWinText(GetDlgCtl(dialog, id), text, sizeof text);
    g_captured->texts[id] = text;
  }
  return 0;
}

class AboutPictures : public ::testing::Test {
 protected:
  void TearDown() override {
    for (auto &p : captured_.pictures) DestroyDialogBitmap(p.second);
    g_captured = nullptr;
    SetFwIdleHook(ProgressIdleHook);
    ClearScriptedDialogs();
    cvtest::TakeShownMessages();
  }
  void RunAbout() {
    g_captured = &captured_;
    SetFwIdleHook(CaptureAbout);
    PushScriptedDialog({kAboutDialog, {FwIdle(1), FwPress(1)}});
    ShowAboutBox();
    SetFwIdleHook(ProgressIdleHook);
    EXPECT_EQ(ScriptedDialogsLeft(), 0u);
  }
  Captured captured_;
};

TEST(AboutPictureResources, EachDisplayDepthHasItsPictureOfTheRightSize) {
  const struct {
    unsigned id;
    int width, height;
    bool blackAndWhite;
  } cases[] = {
      {9049, 660, 330, true}, {9050, 660, 330, false}, {9054, 660, 330, false},
      {9051, 100, 100, true}, {9052, 100, 100, false}, {9053, 100, 100, false},
  };
  for (const auto &c : cases) {
    IconPixels p = Reference(c.id);
    ASSERT_EQ(p.width, c.width) << c.id;
    ASSERT_EQ(p.height, c.height) << c.id;
    std::map<std::uint32_t, int> colours;
    for (std::uint32_t v : p.pixels) ++colours[v];
    if (c.blackAndWhite) {
      EXPECT_EQ(colours.size(), 2u) << c.id;
      for (const auto &k : colours) EXPECT_TRUE(k.first == 0 || k.first == 0xFFFFFF) << c.id;
    } else {
      EXPECT_GT(colours.size(), 5u) << c.id;
    }
    int w = 0, h = 0;
    auto loaded = static_cast<BitmapHandle>(LoadResPicture(c.id, &w, &h));
    ASSERT_NE(loaded, 0u) << c.id;
    EXPECT_EQ(w, c.width);
    EXPECT_EQ(h, c.height);
    // The bitmap holds the file's pixels, not a blank of its size.
    for (int y = 0; y < h; y += 7)
      for (int x = 0; x < w; x += 5) ASSERT_EQ(Pixel(loaded, x, y), p.At(x, y)) << c.id << " at " << x << "," << y;
    DestroyDialogBitmap(loaded);
  }
  // A bitmap that has only its size is no picture.
  int w = 1, h = 1;
  EXPECT_EQ(LoadResPicture(kResDropArrowBitmap, &w, &h), 0u);
  EXPECT_EQ(w, 0);
}

TEST_F(AboutPictures, TheAboutBoxShowsTheLogoTheVersionAndTheNotice) {
  RunAbout();
  ASSERT_TRUE(captured_.pictures.count(4) && captured_.pictures.count(5) && captured_.pictures.count(7));

  // The logo, exactly as the resource file has it, at its own size.
  const IconPixels logo = Reference(AboutLogoBitmapId(DisplayBitsPerPixel()));
  ASSERT_EQ(logo.width, 100);
  int w = 0, h = 0;
  ASSERT_TRUE(DialogBitmapSize(captured_.pictures[4], &w, &h));
  EXPECT_EQ(w, logo.width);
  EXPECT_EQ(h, logo.height);
  int differing = 0;
  for (int y = 0; y < logo.height; ++y)
    for (int x = 0; x < logo.width; ++x) differing += Pixel(captured_.pictures[4], x, y) != logo.At(x, y);
  EXPECT_EQ(differing, 0);

  // The version and the build label: two lines of black text on the window colour.
  const std::uint32_t ground = GetInterfaceColour(15) & 0xFFFFFF;
  ASSERT_TRUE(DialogBitmapSize(captured_.pictures[7], &w, &h));
  EXPECT_EQ(w, 270);
  EXPECT_EQ(h, 36);
  EXPECT_EQ(Pixel(captured_.pictures[7], w - 1, h - 1), ground);
  EXPECT_EQ(Pixel(captured_.pictures[7], w - 1, 0), ground);
  std::vector<int> rows = DarkRows(captured_.pictures[7], w, h);
  ASSERT_FALSE(rows.empty());
  // Two bands of text with a gap between them: the version above, the label below.
  int bands = 1;
  for (std::size_t i = 1; i < rows.size(); ++i) bands += rows[i] > rows[i - 1] + 1;
  EXPECT_EQ(bands, 2);
  EXPECT_LT(rows.front(), h / 2);
  EXPECT_GE(rows.back(), h / 2);
  EXPECT_EQ(captured_.texts[7], "Corvane Version 9.5.1");

  // The notice wraps over several lines inside its control.
  ASSERT_TRUE(DialogBitmapSize(captured_.pictures[5], &w, &h));
  rows = DarkRows(captured_.pictures[5], w, h);
  ASSERT_FALSE(rows.empty());
  bands = 1;
  for (std::size_t i = 1; i < rows.size(); ++i) bands += rows[i] > rows[i - 1] + 1;
  EXPECT_GE(bands, 3);
  // The whole notice shows: its last line ends above the control's bottom, with room for
  // no further line cut away there.
  EXPECT_LT(rows.back(), h - 8) << bands << " lines, the last ending at " << rows.back() << " of " << h;
  // With no registered owner the template's text stays.
  EXPECT_EQ(captured_.texts[10], "(not registered)");
}

TEST(SplashPicture, ItsTextStandsInTheBottomBandAndTheRestIsThePicture) {
  auto picture = static_cast<BitmapHandle>(DrawSplashPicture());
  ASSERT_NE(picture, 0u);
  const IconPixels splash = Reference(SplashBitmapId(DisplayBitsPerPixel()));
  ASSERT_EQ(splash.width, 660);
  int w = 0, h = 0;
  ASSERT_TRUE(DialogBitmapSize(picture, &w, &h));
  ASSERT_EQ(w, splash.width);
  ASSERT_EQ(h, splash.height);
  int outside = 0, inside = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const bool inText = x >= 339 && x < 650 && y >= 287 && y < 320;
      const std::uint32_t c = Pixel(picture, x, y);
      if (inText) inside += Dark(c);
      else outside += c != splash.At(x, y);
    }
  EXPECT_EQ(outside, 0);
  EXPECT_GT(inside, 20);
  DestroyDialogBitmap(picture);
}

}  // namespace about_pictures_test
}  // namespace
