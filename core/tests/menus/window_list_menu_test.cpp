// The Window menu's window list: numbered items for the document windows in the window
// list's order, the front window's checked, the chooser item for the tenth and later, the
// window commands enabled only while a window is listed, and choosing an item brings its
// window to the front.
#include <gtest/gtest.h>

#include <string>

#include "foundation/charset.h"
#include "foundation/error_stack.h"
#include "language/interpreter/interpreter.h"
#include "menus/menu_records.h"
#include "platform/framework/fw_dialogs.h"
#include "platform/framework/fw_menus.h"
#include "language/statements/statement_files.h"
#include "test_support.h"
#include "windows/registry/window_registry.h"

namespace {
namespace window_list_menu_test {

using namespace cv;

// The items after the placeholder as "text[*]" (checked marked), joined with "|". An item
// that could take a check mark but has none shows "[ ]": the desktop draws it an empty box.
std::string Listed() {
  RefreshWindowList();
  const MenuRecord *menu = FindMenuRecord(7);
  if (!menu) return "<none>";
  std::string out;
  bool after = false;
  for (const MenuItemRecord &item : menu->items) {
    if (item.kind == kMenuItemWindowList) {
      after = true;
      continue;
    }
    if (!after) continue;
    out += item.text;
    if (item.flags & kMenuItemChecked) out += "*";
    else if (item.flags & kMenuItemCheckable) out += "[ ]";
    out += "|";
  }
  return out;
}

TEST(WindowListMenu, DocumentWindowsListedAndChosen) {
  FreeMenus();
  ResetFwMenuState();
  ClearErrors();
  ASSERT_TRUE(RunStatementQuiet("Create Menu \"&Window\" ID 7 As \"&Redraw\" Calling 610, \"(-\", \">List\"", 0));
  EXPECT_EQ(Listed(), "");
  EXPECT_EQ(IsFwMenuCommandEnabled(610), 0);
  EXPECT_EQ(FindMenuRecord(7)->items[2].flags & kMenuItemSeparator, 0u);
  const std::string folder = cvtest::FreshFolder("window-list");
  const std::string tab = cvtest::CopyFixtureTable("world/countries", folder);
  ASSERT_TRUE(RunStatementQuiet(("Open Table \"" + tab + "\" As countries\nMap From countries\nBrowse * From countries").c_str(), 0));
  EXPECT_EQ(Listed(), "&1. countries Map|&2. countries Browser*|");
  EXPECT_EQ(IsFwMenuCommandEnabled(610), 1);
  // What the desktop is given: only the front window's entry is checkable, and checked.
  ASSERT_TRUE(RunStatementQuiet("Create Menu Bar As \"&Window\"", 0));
  std::string bar;
  for (const MenuBarEntry &e : ListMenuBar())
    if (e.text.rfind("&1.", 0) == 0 || e.text.rfind("&2.", 0) == 0)
      bar += e.text + (e.checkable ? (e.checked ? " [x]" : " [ ]") : "") + "|";
  EXPECT_EQ(bar, "&1. countries Map|&2. countries Browser [x]|");
  // Choosing the first item brings the map to the front.
  ASSERT_TRUE(RunStatementQuiet("Run Menu Command 620", 0));
  EXPECT_EQ(Listed(), "&1. countries Map*|&2. countries Browser|");
  int type = 0;
  GetWindowTypeAndData(GetFrontWindow(), &type, nullptr);
  EXPECT_EQ(type, 1);
  // The chooser: the entry already in front changes nothing; another comes to the front.
  FwDialogScript same;
  same.dialogId = 5020;
  same.strict = true;
  same.steps.push_back(FwPress(1));
  PushScriptedDialog(same);
  ASSERT_TRUE(RunStatementQuiet("Run Menu Command 614", 0));
  EXPECT_EQ(Listed(), "&1. countries Map*|&2. countries Browser|");
  FwDialogScript other;
  other.dialogId = 5020;
  other.strict = true;
  other.steps.push_back(FwValue(4, "countries Browser"));
  other.steps.push_back(FwPress(1));
  PushScriptedDialog(other);
  ASSERT_TRUE(RunStatementQuiet("Run Menu Command 614", 0));
  EXPECT_EQ(ScriptedDialogsLeft(), 0u);
  EXPECT_EQ(Listed(), "&1. countries Map|&2. countries Browser*|");
  // Ten and more windows: nine numbered items and the chooser item.
  for (int i = 0; i < 9; ++i) ASSERT_TRUE(RunStatementQuiet("Map From countries", 0));
  const std::string many = Listed();
  EXPECT_NE(many.find("&9. "), std::string::npos);
  EXPECT_EQ(many.find("&10. "), std::string::npos);
  EXPECT_NE(many.find("&More Windows...*|"), std::string::npos);  // the front one is not numbered
  RunStatementQuiet("Close All", 0);
  EXPECT_EQ(Listed(), "");
  EXPECT_FALSE(RunStatementQuiet("Run Menu Command 621", 0));
  FreeMenus();
  ResetFwMenuState();
  ClearErrors();
  cvtest::TakeShownMessages();
}

// A title longer than an item holds is cut between characters: of UTF-8 kept as its bytes,
// and of a double-byte system set. The window's own title is cut the same way.
TEST(WindowListMenu, LongTitlesAreCutBetweenCharacters) {
  struct Case {
    const char *what;
    int charset;
    std::string character;  // two bytes
  };
  const Case cases[] = {{"utf-8 e acute", kCharsetWindowsLatin1, "\xc3\xa9"},
                        {"shift-jis hiragana", kCharsetWindowsJapanese, "\x82\xa0"}};
  const std::string folder = cvtest::FreshFolder("window-list-titles");
  const std::string tab = cvtest::CopyFixtureTable("world/countries", folder);
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    FreeMenus();
    ResetFwMenuState();
    ClearErrors();
    ASSERT_TRUE(SelectSystemCharset(c.charset));
    ASSERT_TRUE(RunStatementQuiet("Create Menu \"&Window\" ID 7 As \"&Redraw\" Calling 610, \"(-\", \">List\"", 0));
    ASSERT_TRUE(RunStatementQuiet(("Open Table \"" + tab + "\" As countries\nMap From countries").c_str(), 0));
    // "&1. x" and then 2-byte characters: the 80 bytes an item holds end inside one.
    std::string title = "x";
    for (int i = 0; i < 60; ++i) title += c.character;
    ASSERT_TRUE(RunStatementQuiet(("Set Window FrontWindow() Title \"" + title + "\"").c_str(), 0));
    std::string item = "&1. x";
    for (int i = 0; i < 37; ++i) item += c.character;
    EXPECT_EQ(Listed(), item + "*|");
    // The window keeps at most 99 bytes of its title: "xx" and 48 whole characters.
    ASSERT_TRUE(RunStatementQuiet(("Set Window FrontWindow() Title \"x" + title + "\"").c_str(), 0));
    char shown[256] = "";
    int type = 0;
    GetWindowTypeAndData(GetFrontWindow(), &type, nullptr);
    GetWindowTitle(type, GetFrontWindow(), shown, sizeof shown);
    EXPECT_EQ(std::string(shown), "x" + title.substr(0, 97));
    // A short buffer gets whole characters too: "xx" and three.
    GetWindowTitle(type, GetFrontWindow(), shown, 10);
    EXPECT_EQ(std::string(shown), "x" + title.substr(0, 7));
    RunStatementQuiet("Close All", 0);
    SelectSystemCharset(kCharsetWindowsLatin1);
  }
  FreeMenus();
  ResetFwMenuState();
  ClearErrors();
  cvtest::TakeShownMessages();
}

}  // namespace window_list_menu_test
}  // namespace
