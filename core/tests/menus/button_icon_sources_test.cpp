// Where button icons come from: the built-in strips of the resource file, drawn in every
// state and size and compared with reference pictures worked out apart from this code
// (scripts/make_button_looks_reference.py); the pictures of resource blocks read within
// their bounds; and Icon n File of a button, from a BMP file of cells or from an icon
// resource file, checked before the statement changes anything.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "menus/button_images.h"
#include "menus/button_pads.h"
#include "dialogs/dialog_controls.h"
#include "dialogs/dialog_drawing.h"
#include "foundation/error_stack.h"
#include "menus_test_support.h"
#include "platform/graphics/graphics.h"
#include "test_support.h"

namespace {
namespace button_icon_sources_test {

using namespace cv;
using DRect = struct cv::DrawRect;

constexpr int kStates[] = {kButtonStateNormal, kButtonStatePressed, kButtonStateDisabled, kButtonStateChecked,
                           kButtonStateCheckedDisabled};
// The built-in icons of the resource file (scripts/button_icons.txt).
constexpr int kBuiltinIcons = 47;

class ButtonIconSources : public menus_test_support::MenuStatementFixture {
 protected:
  void SetUp() override {
    FreeButtonImages();
    SetButtonImageStyle(0, 1);
    ClearErrors();
  }
  void TearDown() override {
    FreeButtonImages();
    SetButtonImageStyle(0, 1);
    MenuStatementFixture::TearDown();
  }
};

// Every loaded icon in every state, one state a row, as the reference pictures lay them out.
FwObject DrawAllButtons(int icons) {
  const int w = ButtonImageWidth(), h = ButtonImageHeight();
  const int width = 1 + icons * (w + 2), height = 1 + 5 * (h + 2);
  BitmapHandle canvas = CreateDialogBitmap(width, height);
  DrawSurface *s = BeginDialogDraw(canvas);
  FillDrawRect(s, DRect{0, 0, width, height}, 0x00FF00);
  for (int r = 0; r < 5; ++r)
    for (int i = 0; i < icons; ++i) DrawButtonImage(s, 1 + i * (w + 2), 1 + r * (h + 2), i, kStates[r]);
  EndDialogDraw(s);
  return static_cast<FwObject>(canvas);
}

long DifferingPixels(FwObject target, const std::string &name) {
  const std::string ref = std::string(CV_SOURCE_DIR) + "/core/tests/menus/data/" + name;
  // CV_TEST_IMAGES names a folder to keep the drawn pictures in, to look at them.
  const char *keep = std::getenv("CV_TEST_IMAGES");
  if (keep && *keep) WriteDrawTargetPng(target, (std::string(keep) + "/" + name).c_str());
  FwObject expected = LoadPngDrawTarget(ref.c_str());
  EXPECT_NE(expected, 0) << ref;
  if (!expected) return -1;
  int w = 0, h = 0, tw = 0, th = 0;
  GetDrawTargetSize(expected, &w, &h);
  GetDrawTargetSize(target, &tw, &th);
  EXPECT_EQ(w, tw) << name;
  EXPECT_EQ(h, th) << name;
  long differing = 0;
  for (int y = 0; y < h && y < th; ++y)
    for (int x = 0; x < w && x < tw; ++x)
      if ((GetDrawPixel(target, x, y) & 0xFFFFFF) != (GetDrawPixel(expected, x, y) & 0xFFFFFF)) ++differing;
  DestroyDrawTarget(expected);
  return differing;
}

TEST_F(ButtonIconSources, BuiltinStripsMatchTheReferencePictures) {
  const struct {
    int large;
    const char *reference;
  } cases[] = {{0, "button_looks_small.png"}, {1, "button_looks_large.png"}};
  for (const auto &c : cases) {
    FreeButtonImages();
    SetButtonImageStyle(c.large, 1);
    ASSERT_EQ(LoadStartupIconStrips(), kBuiltinIcons) << c.reference;
    // Two pairs of resource pictures: the second strip numbers its icons after the first.
    int first = -1;
    ASSERT_NE(FindIconStrip(12, &first), nullptr);
    EXPECT_EQ(first, 12);
    FwObject target = DrawAllButtons(kBuiltinIcons);
    EXPECT_EQ(DifferingPixels(target, c.reference), 0) << c.reference;
    DestroyDialogBitmap(static_cast<BitmapHandle>(target));
  }
  // Loaded once: a second call adds nothing.
  EXPECT_EQ(LoadStartupIconStrips(), kBuiltinIcons);
}

TEST_F(ButtonIconSources, PicturesOfResourceBlocks) {
  const std::vector<std::string> head = {"size 3 2", "colour . C0C0C0", "colour k 000000"};
  auto with = [&](std::vector<std::string> rows) {
    std::vector<std::string> lines = head;
    lines.insert(lines.end(), rows.begin(), rows.end());
    return lines;
  };
  const struct {
    const char *what;
    std::vector<std::string> lines;
    bool reads;
  } cases[] = {
      {"whole", with({"pixels .k.", "pixels kk."}), true},
      {"a row short", with({"pixels .k.", "pixels kk"}), false},
      {"a row long", with({"pixels .k.", "pixels kk.."}), false},
      {"a row missing", with({"pixels .k."}), false},
      {"a row too many", with({"pixels .k.", "pixels kk.", "pixels ..."}), false},
      {"an unnamed letter", with({"pixels .k.", "pixels kz."}), false},
      {"no size", {"colour . C0C0C0", "pixels ..."}, false},
      {"rows before the size", {"colour . C0C0C0", "pixels ...", "size 3 1"}, false},
      {"two sizes", {"size 3 1", "size 3 1", "colour . C0C0C0", "pixels ..."}, false},
      {"too wide", {"size 5000 1", "colour . C0C0C0", "pixels ."}, false},
      {"empty", {}, false},
      {"a colour past 24 bits", {"size 1 1", "colour . 1C0C0C0", "pixels ."}, false},
      {"a colour with trailing words", {"size 1 1", "colour . C0C0C0 x", "pixels ."}, false},
  };
  for (const auto &c : cases) {
    IconPixels p;
    EXPECT_EQ(DecodeIconRows(c.lines, &p), c.reads) << c.what;
  }
  IconPixels p;
  ASSERT_TRUE(DecodeIconRows(with({"pixels .k.", "pixels kk."}), &p));
  EXPECT_EQ(p.At(1, 0), 0x000000u);
  EXPECT_EQ(p.At(2, 1), kIconGround);
}

// A palette BMP of 8 bits per pixel, the rows bottom up.
void WriteBmp(const std::string &path, int width, int height, const std::vector<std::uint32_t> &pixels) {
  std::vector<std::uint32_t> palette;
  std::vector<std::uint8_t> index;
  for (std::uint32_t p : pixels) {
    std::size_t k = 0;
    while (k < palette.size() && palette[k] != p) ++k;
    if (k == palette.size()) palette.push_back(p);
    index.push_back(static_cast<std::uint8_t>(k));
  }
  const int stride = (width + 3) / 4 * 4;
  const std::uint32_t offset = 54 + 256 * 4, size = offset + static_cast<std::uint32_t>(stride * height);
  std::vector<std::uint8_t> b(size, 0);
  auto put = [&](std::size_t at, std::uint32_t v, int bytes) {
    for (int k = 0; k < bytes; ++k) b[at + k] = static_cast<std::uint8_t>(v >> (8 * k));
  };
  b[0] = 'B';
  b[1] = 'M';
  put(2, size, 4);
  put(10, offset, 4);
  put(14, 40, 4);
  put(18, static_cast<std::uint32_t>(width), 4);
  put(22, static_cast<std::uint32_t>(height), 4);
  put(26, 1, 2);
  put(28, 8, 2);
  put(46, 256, 4);
  for (std::size_t k = 0; k < palette.size(); ++k) put(54 + 4 * k, palette[k], 4);  // B, G, R, 0
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      b[offset + static_cast<std::size_t>((height - 1 - y) * stride + x)] = index[static_cast<std::size_t>(y * width + x)];
  cvtest::WriteWhole(path, std::string(b.begin(), b.end()));
}

TEST_F(ButtonIconSources, IconFilesOfButtons) {
  const std::string folder = cvtest::FreshFolder("icon-files");
  // Two cells: cell 0 a black dot at (2, 2), cell 1 a red one at (5, 6).
  std::vector<std::uint32_t> cells(36 * 16, kIconGround);
  cells[2 * 36 + 2] = 0x000000;
  cells[6 * 36 + 18 + 5] = 0xFF0000;
  WriteBmp(folder + "/two.bmp", 36, 16, cells);
  WriteBmp(folder + "/tall.bmp", 18, 20, std::vector<std::uint32_t>(18 * 20, kIconGround));
  WriteBmp(folder + "/narrow.bmp", 20, 16, std::vector<std::uint32_t>(20 * 16, kIconGround));
  // An icon resource file: pictures 100 (small, two cells) and 101 (large), and a pair 200
  // and 201 whose large picture is too short.
  std::string res = "[bitmap 100]\nsize 36 16\ncolour . C0C0C0\ncolour n 000080\n";
  for (int y = 0; y < 16; ++y) res += "pixels " + std::string(18, '.') + (y == 3 ? "..n" + std::string(15, '.') : std::string(18, '.')) + "\n";
  res += "[end]\n[bitmap 101]\nsize 52 24\ncolour . C0C0C0\n";
  for (int y = 0; y < 24; ++y) res += "pixels " + std::string(52, '.') + "\n";
  res += "[end]\n[bitmap 200]\nsize 18 16\ncolour . C0C0C0\n";
  for (int y = 0; y < 16; ++y) res += "pixels " + std::string(18, '.') + "\n";
  res += "[end]\n[bitmap 201]\nsize 26 20\ncolour . C0C0C0\n";
  for (int y = 0; y < 20; ++y) res += "pixels " + std::string(26, '.') + "\n";
  res += "[end]\n";
  cvtest::WriteWhole(folder + "/icons.txt", res);
  LoadStartupIconStrips();
  ASSERT_EQ(ButtonIconCount(), kBuiltinIcons);

  struct Case {
    std::string clause;
    unsigned error;     // 0: the pad is made
    int icon;           // the button's icon number
    int iconsAfter;     // the icon count after the statement
  } cases[] = {
      {"Icon 1 File \"" + folder + "/two.bmp\"", 0, kBuiltinIcons, kBuiltinIcons + 1},
      {"Icon 0 File \"" + folder + "/two.bmp\"", 0, kBuiltinIcons + 1, kBuiltinIcons + 2},
      {"Icon 2 File \"" + folder + "/two.bmp\"", 983, 0, kBuiltinIcons + 2},
      {"Icon 0 File \"" + folder + "/tall.bmp\"", 1273, 0, kBuiltinIcons + 2},
      {"Icon 0 File \"" + folder + "/narrow.bmp\"", 1275, 0, kBuiltinIcons + 2},
      {"Icon 100 File \"" + folder + "/icons.txt\"", 0, kBuiltinIcons + 3, kBuiltinIcons + 4},
      {"Icon 101 File \"" + folder + "/icons.txt\"", 983, 0, kBuiltinIcons + 4},
      {"Icon 200 File \"" + folder + "/icons.txt\"", 1273, 0, kBuiltinIcons + 4},
      {"Icon 1 File \"" + folder + "/missing.bmp\"", 983, 0, kBuiltinIcons + 4},
  };
  int made = 0;
  for (const Case &c : cases) {
    const std::string title = "Icons" + std::to_string(made);
    const std::string text = "Create ButtonPad \"" + title + "\" As PushButton Calling 1205 " + c.clause;
    const int ok = Run(text);
    EXPECT_EQ(FirstError(), c.error) << c.clause;
    if (!c.error) {
      ASSERT_TRUE(ok) << c.clause;
      const ButtonPadRecord *pad = FindButtonPadByName(title.c_str());
      ASSERT_NE(pad, nullptr) << c.clause;
      EXPECT_EQ(pad->buttons[0].icon, static_cast<std::uint32_t>(c.icon)) << c.clause;
      ++made;
    } else {
      EXPECT_FALSE(ok) << c.clause;
      EXPECT_EQ(FindButtonPadByName(title.c_str()), nullptr) << c.clause;
    }
    EXPECT_EQ(ButtonIconCount(), c.iconsAfter) << c.clause;
  }
  // What the buttons show: the chosen cell, one pixel in from the icon area's corner at the
  // dot, small and large (centred on the ground).
  const struct {
    int large, icon, x, y;
    std::uint32_t colour;
  } shown[] = {
      {0, kBuiltinIcons, 5, 6, 0xFF0000},      // cell 1 of two.bmp
      {0, kBuiltinIcons + 1, 2, 2, 0x000000},  // cell 0
      {1, kBuiltinIcons, 5 + 4, 6 + 4, 0xFF0000},
      {0, kBuiltinIcons + 3, 2, 3, 0x000080},  // the resource strip's last cell
  };
  for (const auto &c : shown) {
    SetButtonImageStyle(c.large, 1);
    const int w = ButtonImageWidth(), h = ButtonImageHeight();
    BitmapHandle canvas = CreateDialogBitmap(w, h);
    DrawSurface *s = BeginDialogDraw(canvas);
    DrawButtonImage(s, 0, 0, c.icon, kButtonStateNormal);
    EndDialogDraw(s);
    EXPECT_EQ(GetDrawPixel(static_cast<FwObject>(canvas), 3 + c.x, 3 + c.y) & 0xFFFFFF, c.colour) << c.icon;
    // Nothing else of the cell is inked.
    int inked = 0;
    for (int y = 0; y < h - 6; ++y)
      for (int x = 0; x < w - 6; ++x)
        if ((GetDrawPixel(static_cast<FwObject>(canvas), 3 + x, 3 + y) & 0xFFFFFF) != GetInterfaceColour(0)) ++inked;
    EXPECT_EQ(inked, 1) << c.icon;
    DestroyDialogBitmap(canvas);
  }
}

}  // namespace button_icon_sources_test
}  // namespace
