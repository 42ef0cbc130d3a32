// The standard ButtonPads of the menu file (Main, Drawing, Tools): every button shows a
// built-in icon with a picture on it, and no two commands share one.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "menus/button_images.h"
#include "menus/button_pads.h"
#include "menus/menu_records.h"
#include "menus_test_support.h"
#include "foundation/paths.h"
#include "test_support.h"

namespace {
namespace standard_pad_icons_test {

using namespace cv;

class StandardPadIcons : public menus_test_support::MenuStatementFixture {
 protected:
  void SetUp() override {
    FreeButtonImages();
    SetButtonImageStyle(0, 1);
  }
  void TearDown() override {
    FreeButtonImages();
    MenuStatementFixture::TearDown();
  }
};

// The pixels of an icon's small cell that are not the ground.
int DrawnPixels(int icon) {
  int first = 0;
  const IconStrip *strip = FindIconStrip(icon, &first);
  if (!strip) return 0;
  int drawn = 0;
  const int x0 = (icon - first) * 18;
  for (int y = 0; y < 16; ++y)
    for (int x = x0; x < x0 + 18; ++x)
      if ((strip->small.At(x, y) & 0xFFFFFF) != kIconGround) ++drawn;
  return drawn;
}

TEST_F(StandardPadIcons, EveryButtonOfTheStandardPadsHasAPicture) {
  char saved[600] = "";
  GetFolderPath(kFolderProgram, saved, sizeof saved);
  SetFolder(kFolderProgram, CV_BINARY_DIR "/lib");
  const int fromFile = InitMenus();
  SetFolder(kFolderProgram, saved[0] ? saved : nullptr);
  ASSERT_EQ(fromFile, 1);
  const int icons = LoadStartupIconStrips();
  std::map<std::uint32_t, unsigned> commandOfIcon;
  for (const char *title : {"Main", "Drawing", "Tools"}) {
    const ButtonPadRecord *pad = FindButtonPadByName(title);
    ASSERT_NE(pad, nullptr) << title;
    for (const PadButtonRecord &b : pad->buttons) {
      if (b.kind == kPadSeparator) continue;
      SCOPED_TRACE(std::string(title) + " button of command " + std::to_string(b.command));
      ASSERT_LT(b.icon, static_cast<std::uint32_t>(icons));
      EXPECT_GT(DrawnPixels(static_cast<int>(b.icon)), 12);
      const auto [it, fresh] = commandOfIcon.emplace(b.icon, b.command);
      if (!fresh) { EXPECT_EQ(it->second, b.command) << "icon " << b.icon << " is shown for two commands"; }
    }
  }
}

}  // namespace standard_pad_icons_test
}  // namespace
