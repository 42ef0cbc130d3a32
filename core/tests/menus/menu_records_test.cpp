// Menu records built from definition texts: the item grammar (prefixes, escapes, toggle
// texts, accelerators, help texts and IDs), the one-menu rule of the placeholders, defaults
// restored when a standard menu loses its last item, and items written back as text.
#include <gtest/gtest.h>

#include <string>

#include "foundation/error_stack.h"
#include "menus/menu_records.h"
#include "platform/framework/fw_menus.h"

namespace {
namespace menu_records_test {

using namespace cv;

class MenuRecords : public ::testing::Test {
 protected:
  void SetUp() override {
    FreeMenus();
    ResetFwMenuState();
  }
  void TearDown() override {
    FreeMenus();
    ResetFwMenuState();
    ClearErrors();
  }
};

std::string Definition(const MenuItemRecord &item) {
  char text[256];
  FormatMenuItemDefinition(item, text, sizeof text);
  return text;
}

TEST_F(MenuRecords, SeparatorAndToggleTextItem) {
  const MenuRecord *r = DefineMenu(5, "Title;(-;!+Show Bar^Hide Bar)616");
  ASSERT_NE(r, nullptr);
  EXPECT_STREQ(r->name, "Title");
  ASSERT_EQ(r->items.size(), 2u);
  EXPECT_EQ(r->items[0].flags, static_cast<std::uint32_t>(kMenuItemSeparator));
  const MenuItemRecord &toggle = r->items[1];
  EXPECT_EQ(toggle.commandId, 616u);
  EXPECT_EQ(toggle.flags, static_cast<std::uint32_t>(kMenuItemEnabled | kMenuItemChecked | kMenuItemToggleText));
  EXPECT_STREQ(toggle.text, "Show Bar");
  EXPECT_STREQ(toggle.text2, "Hide Bar");
  EXPECT_EQ(toggle.altShown, 0);  // checked: the first text shows
  // Unchecked, the second text shows; the check follows the command.
  CheckMenuCommand(616, 0);
  EXPECT_EQ(FindMenuRecord(5)->items[1].altShown, 1);
  EXPECT_EQ(IsMenuCommandChecked(616), 0);
  CheckMenuCommand(616, 1);
  EXPECT_EQ(FindMenuRecord(5)->items[1].altShown, 0);
  EXPECT_EQ(IsMenuCommandChecked(616), 1);
}

TEST_F(MenuRecords, ItemGrammar) {
  struct Case {
    const char *item;
    std::uint32_t flags;
    const char *text;
    std::uint32_t command;
    std::uint32_t accelKey;
    std::uint8_t accelFlags;
    std::uint16_t itemId;
    const char *help;
  } cases[] = {
      {"(-", kMenuItemSeparator, "", 0, 0, 0, 0, ""},
      {"-(Grey", 0, "Grey", 0, 0, 0, 0, ""},
      {"+!Plain)7", kMenuItemEnabled | kMenuItemCheckable, "Plain", 7, 0, 0, 0, ""},
      {"a\\;b\\)c)12", kMenuItemEnabled, "a;b)c", 12, 0, 0, 0, ""},
      {"Open/W^O)102", kMenuItemEnabled, "Open", 102, 'O', kAccelCtrl, 0, ""},
      {"Help/W%112)1206", kMenuItemEnabled, "Help", 1206, 112, kAccelVirtualKey, 0, ""},
      {"Both/W#^%46)9", kMenuItemEnabled, "Both", 9, 46, kAccelVirtualKey | kAccelShift | kAccelCtrl, 0, ""},
      {"Save\\tCtrl+S~12?Saves it\\; all)103", kMenuItemEnabled, "Save\tCtrl+S", 103, 0, 0, 12, "Saves it; all"},
      {"@Next column)4", kMenuItemEnabled | kMenuItemNewColumn, "Next column", 4, 0, 0, 0, ""},
  };
  for (const Case &c : cases) {
    MenuItemRecord item;
    const char *rest = ParseMenuItem(c.item, &item, 0);
    ASSERT_NE(rest, nullptr) << c.item;
    EXPECT_EQ(*rest, 0) << c.item;
    EXPECT_EQ(item.flags, c.flags) << c.item;
    EXPECT_STREQ(item.text, c.text) << c.item;
    EXPECT_EQ(item.commandId, c.command) << c.item;
    EXPECT_EQ(item.accelKey, c.accelKey) << c.item;
    EXPECT_EQ(item.accelFlags, c.accelFlags) << c.item;
    EXPECT_EQ(item.itemId, c.itemId) << c.item;
    EXPECT_STREQ(item.help, c.help) << c.item;
  }
  // An escaped ';' is no item separator: one item.
  const MenuRecord *r = DefineMenu(3, "T;x\\;y)5");
  ASSERT_NE(r, nullptr);
  ASSERT_EQ(r->items.size(), 1u);
  EXPECT_STREQ(r->items[0].text, "x;y");
  // A text that begins with ';' defines nothing.
  EXPECT_EQ(DefineMenu(6, ";a;b"), nullptr);
}

TEST_F(MenuRecords, ItemsWrittenBack) {
  struct Case {
    const char *item;
    const char *definition;
    const char *accelerator;
  } cases[] = {
      {"(-", "(-", ""},
      {"!+On^Off)3", "!+On^Off", ""},
      {"(Grey/W@x)3", "(Grey/W@x", "/W@x"},
      {"Both/W#^%46)9", "Both/W#%46", "/W#%46"},  // one modifier character only
      {"a\\(b/c", "a\\(b", ""},                     // "/c" is no accelerator
  };
  for (const Case &c : cases) {
    MenuItemRecord item;
    ParseMenuItem(c.item, &item, 0);
    EXPECT_EQ(Definition(item), c.definition) << c.item;
    char accel[32];
    FormatAcceleratorText(item, accel, sizeof accel);
    EXPECT_STREQ(accel, c.accelerator) << c.item;
  }
}

TEST_F(MenuRecords, WindowListPlaceholderInOneMenuOnly) {
  DefineMenu(7, "&Window;&Tile)610;(-;>List");
  const MenuRecord *second = DefineMenu(2, "Other;A)1;>List");
  ASSERT_NE(second, nullptr);
  ASSERT_EQ(second->items.size(), 1u);  // the placeholder is dropped
  const MenuRecord *first = FindMenuRecord(7);
  ASSERT_EQ(first->items.size(), 3u);
  EXPECT_EQ(first->items[2].kind, kMenuItemWindowList);
  EXPECT_EQ(first->items[2].flags & kMenuItemSeparator, 0u);
}

TEST_F(MenuRecords, FindMenuRecordSpecialIds) {
  DefineMenu(9, "Map;Zoom)1701");
  EXPECT_EQ(FindMenuRecord(0), nullptr);
  EXPECT_EQ(FindMenuRecord(kWindowSpecificMenuId), nullptr);
  SetMenuWindow(9);
  ASSERT_NE(FindMenuRecord(kWindowSpecificMenuId), nullptr);
  EXPECT_STREQ(FindMenuRecord(kWindowSpecificMenuId)->name, "Map");
  EXPECT_EQ(FindMenuIdByName("winspecific", 0), kWindowSpecificMenuId);
  EXPECT_EQ(FindMenuIdByName("map", 0), 9u);
  SetMenuWindow(0);
}

TEST_F(MenuRecords, NamesCompareWithoutMarkersAndCreateMenus) {
  DefineMenu(1, "&File\tAlt+F;Exit)113");
  EXPECT_EQ(FindMenuIdByName("file", 0), 1u);
  EXPECT_EQ(FindMenuIdByName("&File\tAlt+F", 0), 1u);
  EXPECT_EQ(FindMenuIdByName("Nothing", 0), 0u);
  // An unknown sub-menu name makes an empty menu of that name.
  const MenuRecord *r = DefineMenu(2, "Edit;More)Extras");
  ASSERT_NE(r, nullptr);
  const std::uint32_t extras = FindMenuIdByName("Extras", 0);
  ASSERT_NE(extras, 0u);
  EXPECT_EQ(r->items[0].commandId, extras);
  EXPECT_TRUE(r->items[0].flags & kMenuItemSubMenu);
  ASSERT_NE(FindMenuRecord(extras), nullptr);
  EXPECT_TRUE(FindMenuRecord(extras)->items.empty());
}

TEST_F(MenuRecords, LastItemRemovedRestoresDefaultOrDropsNamedMenu) {
  DefineMenu(1, "File;Open)102;Close)103");
  DefineMenuBar("BAR;)File");
  // Defaults are what the start-up file defined: taken as InitMenus takes them.
  TakeMenuDefaults();
  ASSERT_EQ(RemoveMenuItem(1, 102, 0), 1);
  ASSERT_EQ(RemoveMenuItem(1, 103, 0), 1);
  // A standard menu left empty takes its default again.
  ASSERT_NE(FindMenuRecord(1), nullptr);
  EXPECT_EQ(FindMenuRecord(1)->items.size(), 2u);
  // A menu made by name that loses its last item goes, and so does the item opening it.
  const std::uint32_t named = FindMenuIdByName("Mine", 1);
  ASSERT_EQ(AddMenuItem(named, "Only)40"), 1);
  ASSERT_EQ(AddMenuItem(1, "Mine)Mine"), 1);
  EXPECT_EQ(FindMenuRecord(1)->items.size(), 3u);
  ASSERT_EQ(RemoveMenuItem(named, 40, 0), 1);
  EXPECT_EQ(FindMenuRecord(named), nullptr);
  EXPECT_EQ(FindMenuRecord(1)->items.size(), 2u);
}

TEST_F(MenuRecords, SeparatorsTidiedAndNotDoubled) {
  DefineMenu(2, "Edit;A)1;(-;B)2;(-;C)3");
  RemoveMenuItem(2, 2, 0);  // B goes: the two separators meet, one stays
  const MenuRecord *r = FindMenuRecord(2);
  ASSERT_EQ(r->items.size(), 3u);
  EXPECT_STREQ(r->items[0].text, "A");
  EXPECT_TRUE(r->items[1].flags & kMenuItemSeparator);
  EXPECT_STREQ(r->items[2].text, "C");
  AddMenuItem(2, "(-");
  AddMenuItem(2, "(-");  // not after a separator
  EXPECT_EQ(FindMenuRecord(2)->items.size(), 4u);
}

}  // namespace menu_records_test
}  // namespace
