// Menus built on first use: the start only notes the menu file; the first read or change
// of a menu, a ButtonPad or the toolbar builds them. Whatever command states were given in
// between, the built menus, buttons and commands must stand exactly as they would had the
// file run at the start (each case runs both ways and compares everything).
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "menus/button_pads.h"
#include "foundation/error_stack.h"
#include "menus/menu_records.h"
#include "menus/menu_refresh.h"
#include "foundation/message_ids.h"
#include "menus/menus_internal.h"
#include "menus_test_support.h"
#include "foundation/paths.h"
#include "platform/framework/fw_menus.h"
#include "test_support.h"
#include "menus/toolbar_manager.h"

namespace {
namespace menus_on_first_use_test {

using namespace cv;
using menus_test_support::MenuStatementFixture;

// Disabled, checked, toggle-text and dotted items, and buttons of the same commands.
const char kMenuFile[] =
    "Create Menu \"&Alpha\" ID 1 As\n"
    "  \"(&Closed\" Calling 1501,\n"
    "  \"!+&Ticked\" Calling 1502,\n"
    "  \"!+Show Bar^Hide Bar\" Calling 1503,\n"
    "  \"&Browse...\" Calling 1504,\n"
    "  \"!Plain\" Calling 1505\n"
    "Create Menu Bar As \"&Alpha\"\n"
    "Create ButtonPad ID 1 As\n"
    "  ToggleButton Icon 1 Calling 1502\n"
    "  PushButton Icon 2 Calling 1501\n"
    "  ToggleButton Icon 3 Calling 1505\n"
    "  Title \"Main\" Width 3 Show\n";

constexpr std::uint32_t kCommands[] = {1501, 1502, 1503, 1504, 1505};

class MenusOnFirstUse : public MenuStatementFixture {
 protected:
  void SetUp() override {
    folder_ = cvtest::FreshFolder("menus-first-use");
    GetFolderPath(kFolderProgram, saved_, sizeof saved_);
    SetFolder(kFolderProgram, folder_.c_str());
    WriteMenuFile(kMenuFile);
    FreeMenus();
    FreeButtonPads();
    ResetFwMenuState();
  }
  void TearDown() override {
    FreeMenus();
    FreeButtonPads();
    SetFolder(kFolderProgram, saved_[0] ? saved_ : nullptr);
    MenuStatementFixture::TearDown();
  }
  void WriteMenuFile(const char *text) {
    const std::string path = folder_ + "/corvane.MNU";
    std::FILE *f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fputs(text, f);
    std::fclose(f);
  }
  void RemoveMenuFile() { std::remove((folder_ + "/corvane.MNU").c_str()); }

  // Everything a user or a program could see of the menus, the pads and the commands.
  static std::string Dump() {
    // As after the next refresh of the command states: the buttons of built-in commands
    // take their commands' enabled states (a window sets its own in the framework alone).
    HoldMenuUpdates(1);
    HoldMenuUpdates(0);
    RefreshMenuBar();
    std::ostringstream out;
    for (int i = 0; i < kMenuSlotCount; ++i) {
      const MenuRecord *r = GetMenuSlot(i);
      if (!r) continue;
      out << "menu " << i << " " << r->menuId << " " << r->name << "\n";
      for (const MenuItemRecord &item : r->items)
        out << "  " << item.commandId << " [" << item.text << "|" << item.text2 << "] flags " << item.flags
            << " alt " << item.altShown << " owner " << (item.owner != nullptr) << "\n";
    }
    for (int i = 0; i < CountButtonPads(); ++i) {
      const ButtonPadRecord *pad = GetButtonPad(i);
      out << "pad " << pad->title << " shown " << pad->shown << " docked " << pad->docked << "\n";
      for (const PadButtonRecord &b : pad->buttons)
        out << "  " << b.command << " enabled " << b.enabled << " checked " << b.checked << "\n";
    }
    for (std::uint32_t c : kCommands)
      out << "command " << c << " enabled " << IsFwMenuCommandEnabled(c) << " checked "
          << IsFwMenuCommandChecked(c) << " text [" << GetFwMenuCommandText(c) << "]\n";
    out << "bar shown " << IsMenuBarShown() << "\n";
    return out.str();
  }

  std::string folder_;
  char saved_[600] = "";
};

TEST_F(MenusOnFirstUse, StatesGivenBeforeTheBuildEndAsIfTheFileRanAtTheStart) {
  struct Case {
    const char *name;
    std::function<void()> given;
  };
  const Case cases[] = {
      {"nothing", [] {}},
      {"a disabled item's command enabled", [] { EnableMenuCommand(1501, 1); }},
      {"the command enabled by its window", [] { EnableFwMenuCommand(1501, 1); }},
      {"a ticked item unchecked", [] { CheckMenuCommand(1502, 0); }},
      {"a plain item checked", [] { CheckMenuCommand(1505, 1); }},
      {"an item disabled", [] { EnableMenuCommand(1504, 0); }},
      {"unchecked, then retexted",
       [] {
         CheckMenuCommand(1503, 0);
         SetMenuItemText(1503, "Bar Off");
       }},
      {"retexted, then unchecked",
       [] {
         SetMenuItemText(1503, "Bar On");
         CheckMenuCommand(1503, 0);
       }},
      {"dots taken away", [] { RemoveEllipsisFromMenuCommand(1504); }},
      {"retexted, then dots added",
       [] {
         SetMenuItemText(1504, "Look");
         AddEllipsisToMenuCommand(1504);
       }},
      {"dots taken, then retexted",
       [] {
         RemoveEllipsisFromMenuCommand(1504);
         SetMenuItemText(1504, "Look...");
       }},
      {"many changes, the last holds",
       [] {
         for (int i = 0; i < 50; ++i) {
           EnableMenuCommand(1504, i % 2);
           CheckMenuCommand(1502, i % 3 == 0);
         }
       }},
      {"a window's menu named", [] { SetMenuWindow(9); }},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    FreeMenus();
    FreeButtonPads();
    ResetFwMenuState();
    ASSERT_EQ(InitMenus(), 1);
    c.given();
    const std::string atStart = Dump();

    FreeMenus();
    FreeButtonPads();
    ResetFwMenuState();
    InitMenusOnFirstUse();
    c.given();
    EXPECT_EQ(AreMenusPending(), 1);
    EXPECT_EQ(Dump(), atStart);
    EXPECT_EQ(AreMenusPending(), 0);
  }
}

TEST_F(MenusOnFirstUse, EveryWayInBuildsThem) {
  struct Case {
    const char *name;
    std::function<void()> use;
  };
  const Case cases[] = {
      {"a menu found by name", [] { EXPECT_EQ(FindMenuIdByName("Alpha", 0), 1u); }},
      {"a menu item asked for", [] { EXPECT_EQ(Eval("MenuItemInfoByHandler(1502, 8)"), "1502"); }},
      {"a ButtonPad asked for", [] { EXPECT_NE(FindButtonPadById(1), nullptr); }},
      {"the toolbar rows", [] { EXPECT_GE(GetToolbarRowCount(), 0); }},
      {"a button altered by a statement", [] { EXPECT_TRUE(Run("Alter ButtonPad ID 1 Remove 1505")); }},
      {"a menu created by a statement",
       [] {
         ASSERT_TRUE(Run("Create Menu \"Beta\" As \"One\" Calling 1509"));
         ASSERT_TRUE(Run("Alter Menu Bar Add \"Beta\""));
         EXPECT_NE(FindMenuIdByName("Alpha", 0), 0u);
       }},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    FreeMenus();
    FreeButtonPads();
    ResetFwMenuState();
    InitMenusOnFirstUse();
    ASSERT_EQ(AreMenusPending(), 1);
    c.use();
    EXPECT_EQ(AreMenusPending(), 0);
    // What the file made is there, and is what As Default restores.
    const MenuRecord *alpha = FindMenuRecord(1);
    ASSERT_NE(alpha, nullptr);
    EXPECT_STREQ(alpha->items[0].text, "&Closed");
    EXPECT_TRUE(Run("Create Menu Bar As Default"));
    EXPECT_NE(GetMenuSlot(0), nullptr);
  }
}

TEST_F(MenusOnFirstUse, TheBuildKeepsTheCallersErrorsAndBelongsToNoProgram) {
  InitMenusOnFirstUse();
  ClearErrors();
  PostError(4, kMsgNoMenuItemWithId, "77", nullptr);
  ASSERT_NE(FindMenuRecord(1), nullptr);
  const std::vector<cvtest::PostedError> errors = cvtest::PostedErrors();
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].id, kMsgNoMenuItemWithId);
  for (int i = 0; i < kMenuSlotCount; ++i)
    if (const MenuRecord *r = GetMenuSlot(i)) {
      for (const MenuItemRecord &item : r->items) EXPECT_EQ(item.owner, nullptr);
    }
  ClearErrors();
}

TEST_F(MenusOnFirstUse, AStatementOnlyBeingCheckedBuildsNothing) {
  InitMenusOnFirstUse();
  // The stray word fails the text in its check: nothing of it runs, and no menu is built
  // for a statement that never ran.
  EXPECT_FALSE(Run("Create Menu \"Beta\" As \"One\" Calling 1509 Wrongword"));
  EXPECT_EQ(AreMenusPending(), 1);
  // A command's state needs no menu: the items show it once built.
  EXPECT_TRUE(Run("Alter Menu Item 1502 Uncheck"));
  EXPECT_EQ(AreMenusPending(), 1);
  EXPECT_EQ(Eval("MenuItemInfoByHandler(1502, 2)"), "F");
  EXPECT_EQ(AreMenusPending(), 0);
  EXPECT_TRUE(Run("Create Menu \"Beta\" As \"One\" Calling 1509"));
  EXPECT_EQ(Eval("MenuItemInfoByHandler(1509, 8)"), "1509");
}

TEST_F(MenusOnFirstUse, WithoutAFileTheBuiltInMenusStandIn) {
  RemoveMenuFile();
  InitMenusOnFirstUse();
  // A file put there after the start is not the one the start found.
  WriteMenuFile(kMenuFile);
  ASSERT_NE(GetMenuSlot(0), nullptr);
  EXPECT_EQ(FindMenuIdByName("Alpha", 0), 0u);
  EXPECT_EQ(FindButtonPadById(1), nullptr);
}

TEST_F(MenusOnFirstUse, ShutdownWithoutUseBuildsNothing) {
  RemoveMenuFile();
  InitMenusOnFirstUse();
  FreeMenus();
  FreeButtonPads();
  EXPECT_EQ(AreMenusPending(), 0);
  // Freed, the records stay empty: nothing is built from the file after the shutdown.
  WriteMenuFile(kMenuFile);
  EXPECT_EQ(GetMenuSlot(0), nullptr);
  EXPECT_EQ(CountButtonPads(), 0);
}

}  // namespace menus_on_first_use_test
}  // namespace
