// The menu statements typed as text: Create Menu (IDs, escapes, Calling numbers, As
// Default), Create Menu Bar and its default, Alter Menu Add/Remove/Item, Menu Bar Show/Hide,
// the checks they make before changing anything, Run Menu Command ID reaching the command a
// click would send, and the menu item functions.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "menus/button_pads.h"
#include "foundation/error_stack.h"
#include "foundation/paths.h"
#include "language/interpreter/interpreter.h"
#include "menus/menu_records.h"
#include "language/expressions/expression.h"
#include "foundation/memory_handle.h"
#include "language/expressions/name_binding.h"
#include "foundation/message_ids.h"
#include "platform/framework/fw_menus.h"
#include "language/statements/statement_files.h"
#include "menus_test_support.h"
#include "test_support.h"

namespace {
namespace menu_statements_test {

using namespace cv;

std::vector<long> g_commands;
int RecordCommand(long id) {
  g_commands.push_back(id);
  return 1;
}

class MenuStatements : public menus_test_support::MenuStatementFixture {
 protected:
  void SetUp() override {
    FreeMenus();
    ResetFwMenuState();
    ClearErrors();
    g_commands.clear();
  }
};

TEST_F(MenuStatements, CreateMenuItemsKeepTheirTexts) {
  ASSERT_TRUE(Run("Create Menu \"Tools\" As \"Sum (a;b)\" ID 7 HelpMsg \"Adds/counts? all\" Calling 102, "
                  "\"(-\", \"Plain\" Calling 5"));
  const std::uint32_t id = FindMenuIdByName("Tools", 0);
  const MenuRecord *r = FindMenuRecord(id);
  ASSERT_NE(r, nullptr);
  ASSERT_EQ(r->items.size(), 3u);
  EXPECT_STREQ(r->items[0].text, "Sum (a;b)");
  EXPECT_STREQ(r->items[0].help, "Adds/counts? all");
  EXPECT_EQ(r->items[0].itemId, 7);
  EXPECT_EQ(r->items[0].commandId, 102u);  // a built-in command by its number
  EXPECT_TRUE(r->items[1].flags & kMenuItemSeparator);
  EXPECT_EQ(r->items[2].commandId, 5u);
}

TEST_F(MenuStatements, IdsOutsideTheStandardRangeAreIgnored) {
  ASSERT_TRUE(Run("Create Menu \"Forty\" ID 40 As \"A\" Calling 1"));
  EXPECT_EQ(FindMenuRecord(40), nullptr);
  const std::uint32_t id = FindMenuIdByName("Forty", 0);
  EXPECT_NE(id, 0u);
  EXPECT_NE(id, 40u);
  ASSERT_TRUE(Run("Create Menu \"Twelve\" ID 12 As \"A\" Calling 1"));
  ASSERT_NE(FindMenuRecord(12), nullptr);
  EXPECT_STREQ(FindMenuRecord(12)->name, "Twelve");
}

TEST_F(MenuStatements, MenuBarDefaultIsTheFirstBarSet) {
  ASSERT_TRUE(Run("Create Menu \"One\" ID 1 As \"A\" Calling 1"));
  ASSERT_TRUE(Run("Create Menu \"Two\" ID 2 As \"B\" Calling 2"));
  // As Default restores the menus from their start-up copies: taken here as start-up does.
  TakeMenuDefaults();
  ASSERT_TRUE(Run("Create Menu Bar As \"One\", ID 2"));
  ASSERT_TRUE(Run("Create Menu Bar As \"Two\""));
  ASSERT_EQ(GetMenuSlot(0)->items.size(), 1u);
  ASSERT_TRUE(Run("Create Menu Bar As Default"));
  const MenuRecord *bar = GetMenuSlot(0);
  ASSERT_NE(bar, nullptr);
  ASSERT_EQ(bar->items.size(), 2u);
  EXPECT_EQ(bar->items[0].commandId, 1u);
  EXPECT_EQ(bar->items[1].commandId, 2u);
  // Alter Menu Bar takes menus off and puts them on again, never twice.
  ASSERT_TRUE(Run("Alter Menu Bar Remove \"One\""));
  ASSERT_EQ(GetMenuSlot(0)->items.size(), 1u);
  ASSERT_TRUE(Run("Alter Menu Bar Add \"One\", \"Two\""));
  EXPECT_EQ(GetMenuSlot(0)->items.size(), 2u);
}

TEST_F(MenuStatements, AlterMenuAddRemoveAndItemStates) {
  ASSERT_TRUE(Run("Create Menu \"Work\" As \"First\" ID 1 Calling 301"));
  ASSERT_TRUE(Run("Alter Menu \"Work\" Add \"!Second^Second off\" ID 2 Calling 302, \"Third\" Calling 303"));
  const std::uint32_t id = FindMenuIdByName("Work", 0);
  ASSERT_EQ(FindMenuRecord(id)->items.size(), 3u);
  ASSERT_TRUE(Run("Alter Menu Item 302 Check"));
  EXPECT_EQ(IsMenuCommandChecked(302), 1);
  EXPECT_EQ(FindMenuRecord(id)->items[1].altShown, 0);
  ASSERT_TRUE(Run("Alter Menu Item ID 1 Disable"));
  EXPECT_EQ(FindMenuRecord(id)->items[0].flags & kMenuItemEnabled, 0u);
  ASSERT_TRUE(Run("Alter Menu Item 303 Text \"Renamed\""));
  EXPECT_STREQ(FindMenuRecord(id)->items[2].text, "Renamed");
  ASSERT_TRUE(Run("Alter Menu Item 303 Calling 304"));
  EXPECT_EQ(FindMenuRecord(id)->items[2].commandId, 304u);
  ASSERT_TRUE(Run("Alter Menu \"Work\" Remove ID 2, 304"));
  ASSERT_EQ(FindMenuRecord(id)->items.size(), 1u);
  EXPECT_STREQ(FindMenuRecord(id)->items[0].text, "First");
}

// A new text is shown whole, whatever grammar characters it holds, by command and by ID.
TEST_F(MenuStatements, AlterMenuItemTextIsShownAsWritten) {
  ASSERT_TRUE(Run("Create Menu \"Work\" As \"First\" ID 1 Calling 301, \"!On^Off\" ID 2 Calling 302"));
  const std::uint32_t id = FindMenuIdByName("Work", 0);
  ASSERT_TRUE(Run("Alter Menu Item 301 Text \"Sum (a;b) ~x? y\""));
  EXPECT_STREQ(FindMenuRecord(id)->items[0].text, "Sum (a;b) ~x? y");
  ASSERT_TRUE(Run("Alter Menu Item ID 2 Text \"p;q)r\""));
  const MenuItemRecord &toggle = FindMenuRecord(id)->items[1];
  EXPECT_STREQ(toggle.altShown ? toggle.text2 : toggle.text, "p;q)r");
  EXPECT_EQ(FindMenuRecord(id)->items[1].commandId, 302u);
}

TEST_F(MenuStatements, RefusedStatementsChangeNothing) {
  ASSERT_TRUE(Run("Create Menu \"Work\" As \"First\" Calling 301"));
  const std::uint32_t id = FindMenuIdByName("Work", 0);
  struct Case {
    const char *text;
    unsigned error;
  } cases[] = {
      {"Alter Menu \"Work\" Add \"New\" Calling 5, \"Sub\" As \"Nowhere\"", 922},
      {"Create Menu Bar As \"Work\", \"Nowhere\"", 922},
      {"Alter Menu \"Work\" Rename \"x\"", 301},
      {"Alter Menu Item 301 Calling", 1701},
      {"Alter Menu \"Work\" Add \"New\" Calling Nowhere", 631},
      {"Alter Menu \"Nowhere\" Remove ID 3", 922},
      {"Menu Bar Flip", 301},
  };
  for (const Case &c : cases) {
    EXPECT_FALSE(Run(c.text)) << c.text;
    EXPECT_EQ(FirstError(), c.error) << c.text;
    ASSERT_EQ(FindMenuRecord(id)->items.size(), 1u) << c.text;
    EXPECT_EQ(GetMenuSlot(0), nullptr) << c.text;
  }
}

TEST_F(MenuStatements, MenuBarShowAndHide) {
  ASSERT_TRUE(Run("Create Menu \"One\" ID 1 As \"A\" Calling 1"));
  ASSERT_TRUE(Run("Create Menu Bar As \"One\""));
  ASSERT_TRUE(Run("Menu Bar Hide"));
  EXPECT_EQ(IsMenuBarShown(), 0);
  ASSERT_TRUE(Run("Menu Bar Show"));
  EXPECT_EQ(IsMenuBarShown(), 1);
}

TEST_F(MenuStatements, RunMenuCommandIdSendsTheItemsCommand) {
  ProgramControlHooks saved = GetProgramControlHooks();
  ProgramControlHooks hooks = saved;
  hooks.runMenuCommand = RecordCommand;
  SetProgramControlHooks(hooks);
  ASSERT_TRUE(Run("Create Menu \"Work\" As \"A\" ID 21 Calling 305, \"B\" ID 22 Calling 306"));
  EXPECT_TRUE(Run("Run Menu Command ID 22"));
  // A disabled item does nothing, as a click on it would.
  ASSERT_TRUE(Run("Alter Menu Item ID 21 Disable"));
  EXPECT_TRUE(Run("Run Menu Command ID 21"));
  EXPECT_FALSE(Run("Run Menu Command ID 23"));
  EXPECT_EQ(FirstError(), static_cast<unsigned>(kMsgNoMenuItemWithId));
  SetProgramControlHooks(saved);
  EXPECT_EQ(g_commands, std::vector<long>{306});
}

TEST_F(MenuStatements, MenuItemInfoFunctions) {
  ASSERT_TRUE(Run("Create Menu \"Work\" As \"!+On^Off/W^O\" ID 31 HelpMsg \"a/b\" Calling 307, "
                  "\"(Grey\" ID 32 Calling 308"));
  // Menu item queries by ID look at the menus while the bar is shown.
  struct Case {
    const char *expression;
    const char *value;
  } cases[] = {
      {"MenuItemInfoByHandler(307, 1)", "T"},
      {"MenuItemInfoByHandler(307, 2)", "T"},
      {"MenuItemInfoByHandler(307, 3)", "T"},
      {"MenuItemInfoByHandler(307, 4)", "T"},
      {"MenuItemInfoByHandler(307, 5)", "/W^O"},
      {"MenuItemInfoByHandler(307, 6)", "!+On^Off/W^O"},
      {"MenuItemInfoByHandler(307, 7)", "a\\/b"},
      {"MenuItemInfoByHandler(307, 9)", "31"},
      {"MenuItemInfoByID(32, 1)", "F"},
      {"MenuItemInfoByID(32, 8)", "308"},
      {"MenuItemInfoByID(32, 6)", "(Grey"},
      {"MenuItemInfoByHandler(999, 1)", "<error 1327>"},
      {"MenuItemInfoByID(99, 1)", "<error 1326>"},
      {"MenuItemInfoByID(31, 10)", "<error 644>"},
      {"MenuItemInfoByHandler(\"NoSuchProc\", 1)", "<error 631>"},
  };
  for (const Case &c : cases) EXPECT_EQ(Eval(c.expression), c.value) << c.expression;
}

// The bar names the front window's menu as "WinSpecific" whether or not a window is open;
// it shows the menu of the window in front.
TEST_F(MenuStatements, TheBarHoldsTheFrontWindowsMenu) {
  ASSERT_TRUE(Run("Create Menu \"File\" ID 1 As \"Open\" Calling 102"));
  ASSERT_TRUE(Run("Create Menu \"Map\" ID 9 As \"Layer Control\" Calling 801"));
  ASSERT_TRUE(Run("Create Menu Bar As \"File\", \"WinSpecific\"")) << FirstError();
  const MenuRecord *bar = GetMenuSlot(0);
  ASSERT_NE(bar, nullptr);
  ASSERT_EQ(bar->items.size(), 2u);
  EXPECT_EQ(bar->items[1].commandId, kWindowSpecificMenuId);
  SetMenuWindow(0);
  EXPECT_EQ(FindMenuRecord(kWindowSpecificMenuId), nullptr);
  SetMenuWindow(9);
  ASSERT_NE(FindMenuRecord(kWindowSpecificMenuId), nullptr);
  EXPECT_EQ(FindMenuRecord(kWindowSpecificMenuId)->menuId, 9u);
  SetMenuWindow(0);
}

TEST_F(MenuStatements, DefaultMenusComeFromTheMenuFile) {
  // The menu file is a support file of the program folder, beside the core library.
  char saved[600] = "";
  GetFolderPath(kFolderProgram, saved, sizeof saved);
  SetFolder(kFolderProgram, CV_BINARY_DIR "/lib");
  const int fromFile = InitMenus();
  SetFolder(kFolderProgram, saved[0] ? saved : nullptr);
  EXPECT_EQ(cvtest::TakeShownMessages(), "");
  ASSERT_EQ(fromFile, 1);
  const std::uint32_t file = FindMenuIdByName("File", 0);
  ASSERT_EQ(file, 1u);
  ASSERT_NE(GetMenuSlot(0), nullptr);
  EXPECT_EQ(Eval("MenuItemInfoByHandler(113, 5)"), "/W@%115");
  // A standard menu replaced by a program comes back As Default.
  ASSERT_TRUE(Run("Create Menu \"&File\" ID 1 As \"Only\" Calling 5"));
  EXPECT_EQ(FindMenuRecord(1)->items.size(), 1u);
  ASSERT_TRUE(Run("Create Menu \"&File\" As Default"));
  ASSERT_NE(FindMenuRecord(1), nullptr);
  EXPECT_GT(FindMenuRecord(1)->items.size(), 3u);
  EXPECT_EQ(Eval("MenuItemInfoByHandler(113, 8)"), "113");
  // The standard pad the file made comes back as it was.
  const ButtonPadRecord *main = FindButtonPadById(1);
  ASSERT_NE(main, nullptr);
  const std::size_t buttons = main->buttons.size();
  ASSERT_GT(buttons, 4u);
  ASSERT_TRUE(Run("Alter ButtonPad ID 1 Remove 111"));
  EXPECT_EQ(FindButtonPadById(1)->buttons.size(), buttons - 1);
  ASSERT_TRUE(Run("Create ButtonPad ID 1 As Default"));
  ASSERT_NE(FindButtonPadById(1), nullptr);
  EXPECT_EQ(FindButtonPadById(1)->buttons.size(), buttons);
  EXPECT_STREQ(FindButtonPadById(1)->title, "Main");
}

}  // namespace menu_statements_test
}  // namespace
