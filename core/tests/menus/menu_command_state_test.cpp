// Menu items follow the states of their commands, which the front window's handlers set:
// a map window's selection and layers enable, disable and retext the items bound to its
// commands, and the window-specific menu is the map's own.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/error_stack.h"
#include "language/expressions/expression.h"
#include "language/interpreter/interpreter.h"
#include "foundation/memory_handle.h"
#include "menus/menu_records.h"
#include "language/expressions/name_binding.h"
#include "platform/framework/fw_menus.h"
#include "language/statements/statement_files.h"
#include "test_support.h"

namespace {
namespace menu_command_state_test {

using namespace cv;

// Evaluates the expression text and returns its value as text. A parse, name binding or evaluation
// that fails gives "<error>", which no row of the test expects, so a broken step shows up as a
// mismatch.
std::string StateEval(const std::string &expression) {
  ClearErrors();
  MemHandle code = ParseExpressionText(expression.c_str(), 0);
  if (!code) return "<error>";
  char buffer[512] = "";
  // Evaluation runs only once the names are bound; the && skips it otherwise.
  const bool ok = ResolveExpressionNames(0, nullptr, &code) &&
                  EvaluateToText(static_cast<const ExpressionCode *>(code), buffer, sizeof buffer, 0);
  // The code is freed whether or not evaluation worked; the value is already in the buffer by now.
  ffree2(&code);
  return ok ? std::string(buffer) : "<error>";
}

TEST(MenuCommandStates, ItemsFollowTheFrontMapWindow) {
  // Menus are global state, so the test starts from none and its own definitions are the only ones
  // the lookups can find.
  FreeMenus();
  ResetFwMenuState();
  ClearErrors();
  ASSERT_TRUE(RunStatementQuiet("Create Menu \"&Edit\" ID 2 As \"Copy\" Calling 203, \"Get &Info\" Calling 207, "
                                "\"Select &All\" Calling 303, \"&Reshape\" Calling 1601", 0));
  ASSERT_TRUE(RunStatementQuiet("Create Menu \"&Map\" ID 9 As \"Clip Region\" Calling 813", 0));
  const std::string folder = cvtest::FreshFolder("menu-states");
  const std::string tab = cvtest::CopyFixtureTable("world/countries", folder);
  ASSERT_TRUE(RunStatementQuiet(("Open Table \"" + tab + "\" As countries\nMap From countries").c_str(), 0));
  // Rows run in order and build on each other: an empty statement reads the states the previous
  // rows left. Selecting RowID = 1 turns 207 on and the text of 203 to "Copy"; RowID < 4 selects
  // more than one row and turns 207 off again, while 203 stays enabled.
  struct Case {
    const char *statement;  // run first (empty: none)
    const char *expression;
    const char *value;
  } cases[] = {
      {"", "MenuItemInfoByHandler(203, 6)", "Copy Map Window"},
      {"", "MenuItemInfoByHandler(207, 1)", "F"},
      {"", "MenuItemInfoByHandler(303, 6)", "Select All from countries"},
      {"", "MenuItemInfoByHandler(303, 1)", "T"},
      {"Select * From countries Where RowID = 1", "MenuItemInfoByHandler(207, 1)", "T"},
      {"", "MenuItemInfoByHandler(203, 6)", "Copy"},
      {"Select * From countries Where RowID < 4", "MenuItemInfoByHandler(207, 1)", "F"},
      {"", "MenuItemInfoByHandler(203, 1)", "T"},
  };
  for (const Case &c : cases) {
    if (*c.statement) {
      ASSERT_TRUE(RunStatementQuiet(c.statement, 0)) << c.statement;
    }
    EXPECT_EQ(StateEval(c.expression), c.value) << c.statement << " / " << c.expression;
  }
  // The window-specific menu is the front map window's.
  ASSERT_NE(FindMenuRecord(kWindowSpecificMenuId), nullptr);
  // The name keeps its & marker, and matches the menu created above with ID 9.
  EXPECT_STREQ(FindMenuRecord(kWindowSpecificMenuId)->name, "&Map");
  RunStatementQuiet("Close All", 0);
  FreeMenus();
  ResetFwMenuState();
  ClearErrors();
  cvtest::TakeShownMessages();
}

}  // namespace menu_command_state_test
}  // namespace
