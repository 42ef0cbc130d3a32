// Shortcut menus: the menu of the window's type (menu 16 standing in for a missing one), its
// entries numbered as a popup numbers them, greyed entries of disabled commands, and a
// chosen entry sending its command with its item ID in CommandInfo 8.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/error_stack.h"
#include "language/expressions/expression.h"
#include "language/interpreter/interpreter.h"
#include "foundation/memory_handle.h"
#include "language/expressions/name_binding.h"
#include "menus/menu_records.h"
#include "platform/framework/fw_menus.h"
#include "menus/shortcut_menus.h"
#include "language/statements/statement_files.h"
#include "test_support.h"
#include "windows/registry/window_registry.h"

namespace {
namespace shortcut_menus_test {

using namespace cv;

std::vector<long> g_chosen;
int RecordChosen(long id) {
  g_chosen.push_back(id);
  return 1;
}

std::string ShortcutEval(const std::string &expression) {
  ClearErrors();
  MemHandle code = ParseExpressionText(expression.c_str(), 0);
  if (!code) return "<error>";
  char buffer[512] = "";
  const bool ok = ResolveExpressionNames(0, nullptr, &code) &&
                  EvaluateToText(static_cast<const ExpressionCode *>(code), buffer, sizeof buffer, 0);
  ffree2(&code);
  return ok ? std::string(buffer) : "<error>";
}

std::string Entries(const std::vector<ShortcutEntry> *entries) {
  if (!entries) return "<none>";
  std::string out;
  for (const ShortcutEntry &e : *entries) {
    if (e.separator) {
      out += "-|";
      continue;
    }
    out += std::to_string(e.popupItemId) + ":" + std::string(e.depth, '>') + e.text + (e.enabled ? "" : "(grey)") + "|";
  }
  return out;
}

TEST(ShortcutMenus, WindowTypesShowTheirMenusAndSendCommands) {
  FreeMenus();
  ResetFwMenuState();
  ClearErrors();
  ASSERT_TRUE(RunStatementQuiet("Create Menu \"Inner\" As \"Deep\" Calling 307", 0));
  ASSERT_TRUE(RunStatementQuiet("Create Menu \"Any\" ID 16 As \"One\" ID 5 Calling 305, \"(-\", "
                                "\"More\" As \"Inner\", \"Two\" Calling 306", 0));
  const std::string folder = cvtest::FreshFolder("shortcut");
  const std::string tab = cvtest::CopyFixtureTable("world/countries", folder);
  ASSERT_TRUE(RunStatementQuiet(("Open Table \"" + tab + "\" As countries\nMap From countries").c_str(), 0));
  const FwObject map = GetFrontWindow();
  // Only menu 16: the map shows it. Sub-menus continue the numbering; separators take none.
  EXPECT_EQ(Entries(ShowShortcutMenu(map)), "1:One|-|2:More|3:>Deep|4:Two|");
  EXPECT_EQ(CurrentShortcutMenu(), 16u);
  // Its own menu once there is one; a disabled command shows greyed and cannot be chosen.
  ASSERT_TRUE(RunStatementQuiet("Create Menu \"Map\" ID 17 As \"Zoom\" ID 9 Calling 5001, \"Off\" Calling 5002", 0));
  EnableMenuCommand(5002, 0);
  EXPECT_EQ(Entries(ShowShortcutMenu(map)), "1:Zoom|2:Off(grey)|");
  EXPECT_EQ(CurrentShortcutMenu(), 17u);
  ProgramControlHooks saved = GetProgramControlHooks();
  ProgramControlHooks hooks = saved;
  hooks.runMenuCommand = RecordChosen;
  SetProgramControlHooks(hooks);
  EXPECT_EQ(ChooseShortcutItem(2), 0);
  EXPECT_EQ(ChooseShortcutItem(1), 1);
  SetProgramControlHooks(saved);
  EXPECT_EQ(g_chosen, std::vector<long>{5001});
  // The chosen item's ID is CommandInfo 8 of the command that runs.
  EXPECT_EQ(ShortcutEval("CommandInfo(8)"), "9");
  RunStatementQuiet("Close All", 0);
  EXPECT_EQ(ShowShortcutMenu(GetFrontWindow()), nullptr);
  FreeMenus();
  ResetFwMenuState();
  ClearErrors();
  cvtest::TakeShownMessages();
}

TEST(ShortcutMenus, BuiltInMenusStandInWhenNoneAreDefined) {
  FreeMenus();
  ResetFwMenuState();
  BuildShortcutMenus();
  ASSERT_NE(FindMenuRecord(16), nullptr);
  ASSERT_NE(FindMenuRecord(17), nullptr);
  EXPECT_GT(FindMenuRecord(17)->items.size(), 0u);
  FreeMenus();
  ClearErrors();
}

}  // namespace shortcut_menus_test
}  // namespace
