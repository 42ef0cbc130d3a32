// Menu items of compiled programs: Calling a procedure binds the item to a command of the
// program's own (one per procedure, however many items call it), and choosing the item by
// Run Menu Command ID or by its command number runs the procedure.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/error_stack.h"
#include "language/interpreter/interpreter.h"
#include "foundation/message_ids.h"
#include "lxx_assembler_support.h"
#include "menus/menu_records.h"
#include "language/programs/programs.h"
#include "language/statements/statement_files.h"
#include "test_support.h"

namespace {
namespace menu_handlers_test {

using namespace cv;

std::vector<std::string> g_lines;
void Capture(const char *text) { g_lines.push_back(text); }

const char *kMenuProgram = R"(
proc Main
  code 252 kw:Create kw:Menu 253 "Tools" 255 kw:As 253 "Hello" 255 kw:ID 253 #41 255 kw:Calling 'Hello
           kw:, 253 "Again" 255 kw:ID 253 #42 255 kw:Calling 'Hello 254
       248
endproc
proc Hello
  code 252 kw:Print 253 "hello" 255 254
       248
endproc
)";

class MenuHandlers : public ::testing::Test {
 protected:
  void SetUp() override {
    FreeMenus();
    ClearErrors();
    g_lines.clear();
    previous_ = SetMessageWindowSink(Capture);
  }
  void TearDown() override {
    EndAllPrograms();
    FreeMenus();
    SetMessageWindowSink(previous_);
    ClearErrors();
    cvtest::TakeShownMessages();
  }
  MessageWindowSink previous_ = nullptr;
};

TEST_F(MenuHandlers, ItemsCallTheirProgramsProcedure) {
  const std::string path = cvtest::WriteProgram("menus.lxx", kMenuProgram);
  ASSERT_TRUE(RunStatementQuiet(("Run Application \"" + path + "\"").c_str(), 0));
  const std::uint32_t id = FindMenuIdByName("Tools", 0);
  const MenuRecord *r = FindMenuRecord(id);
  ASSERT_NE(r, nullptr);
  ASSERT_EQ(r->items.size(), 2u);
  const std::uint32_t command = r->items[0].commandId;
  EXPECT_GE(command, 32000u);
  EXPECT_EQ(r->items[1].commandId, command);  // one command for the procedure
  g_lines.clear();
  ASSERT_TRUE(RunStatementQuiet("Run Menu Command ID 42", 0));
  ASSERT_TRUE(RunStatementQuiet(("Run Menu Command " + std::to_string(command)).c_str(), 0));
  EXPECT_EQ(g_lines, (std::vector<std::string>{"hello", "hello"}));
}

// When its program ends, an item calling the program's procedure goes from the menus
// instead of staying as a command nobody runs; items of other menus stay.
TEST_F(MenuHandlers, ItemsGoWithTheirProgram) {
  const std::string path = cvtest::WriteProgram("menus.lxx", kMenuProgram);
  ASSERT_TRUE(RunStatementQuiet(("Run Application \"" + path + "\"").c_str(), 0));
  ASSERT_TRUE(RunStatementQuiet("Create Menu \"Mine\" As \"Typed\" ID 43 Calling 303", 0));
  ASSERT_EQ(FindMenuRecord(FindMenuIdByName("Tools", 0))->items.size(), 2u);
  ASSERT_TRUE(RunStatementQuiet(("Terminate Application \"" + path + "\"").c_str(), 0));
  ASSERT_EQ(LoadedProgramCount(), 0);
  const MenuRecord *tools = FindMenuRecord(FindMenuIdByName("Tools", 0));
  EXPECT_TRUE(!tools || tools->items.empty());
  ClearErrors();
  g_lines.clear();
  EXPECT_FALSE(RunStatementQuiet("Run Menu Command ID 42", 0));
  EXPECT_TRUE(HasError(kMsgNoMenuItemWithId));
  EXPECT_TRUE(g_lines.empty());
  const MenuRecord *mine = FindMenuRecord(FindMenuIdByName("Mine", 0));
  ASSERT_NE(mine, nullptr);
  EXPECT_EQ(mine->items.size(), 1u);
}

// While a program is halted by Stop, a program's menu command runs nothing: a box says
// the stopped program must be continued or ended first. After Continue it runs again.
TEST_F(MenuHandlers, NoCommandRunsWhileAProgramIsHalted) {
  std::string listing = kMenuProgram;
  listing.replace(listing.find("       248\nendproc"), 0, "       252 kw:Stop 254\n");
  const std::string path = cvtest::WriteProgram("halted_menus.lxx", listing);
  ASSERT_TRUE(RunStatementQuiet(("Run Application \"" + path + "\"").c_str(), 0));
  ASSERT_NE(GetHaltedProgram(), nullptr);
  cvtest::TakeShownMessages();
  g_lines.clear();
  EXPECT_TRUE(RunStatementQuiet("Run Menu Command ID 41", 0));
  EXPECT_TRUE(g_lines.empty());
  const std::string shown = cvtest::TakeShownMessages();
  EXPECT_NE(shown.find("the menu command was not run"), std::string::npos) << shown;
  ASSERT_TRUE(RunStatementQuiet("Continue", 0));
  g_lines.clear();
  EXPECT_TRUE(RunStatementQuiet("Run Menu Command ID 41", 0));
  EXPECT_EQ(g_lines, (std::vector<std::string>{"hello"}));
}

}  // namespace menu_handlers_test
}  // namespace
