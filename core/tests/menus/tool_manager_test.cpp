// The tool manager: the registry file read and written (damaged lines skipped, fields that
// would break a line cleaned), the Tool Manager dialog driven as a user would (add, edit,
// remove, Load and AutoLoad), what reaches the registry after OK and what does not after
// Cancel, and the tools marked AutoLoad run at the start.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "menus_test_support.h"
#include "platform/framework/fw_dialogs.h"
#include "language/programs/programs.h"
#include "test_support.h"
#include "menus/tool_manager.h"

namespace {
namespace tool_manager_test {

using namespace cv;
using menus_test_support::MenuStatementFixture;

class ToolManager : public MenuStatementFixture {
 protected:
  void SetUp() override {
    folder_ = cvtest::FreshFolder("tool-manager");
    SetToolRegistryPath(folder_ + "/tools.txt");
    ClearScriptedDialogs();
  }
  void TearDown() override {
    ClearScriptedDialogs();
    SetToolRegistryPath("");
    MenuStatementFixture::TearDown();
  }
  // A program file the tools can name (its content is not run by these tests).
  std::string ProgramFile(const std::string &name) {
    const std::string path = folder_ + "/" + name;
    std::ofstream(path) << "not a program\n";
    return path;
  }
  static std::string Names() {
    std::string out;
    for (const ToolRecord &t : ReadToolRegistry()) out += t.name + (t.autoload ? "*" : "") + ";";
    return out;
  }
  static FwScriptStep Value(int id, const std::string &text) { return FwValue(id, text); }
  static FwScriptStep Press(int id) { return FwPress(id); }
  static void Script(unsigned dialog, std::vector<FwScriptStep> steps) {
    FwDialogScript s;
    s.dialogId = dialog;
    s.strict = true;
    s.steps = std::move(steps);
    PushScriptedDialog(s);
  }
  std::string folder_;
};

TEST_F(ToolManager, RegistryTextRoundTripsAndSkipsDamagedLines) {
  const std::string text =
      "# comment\n"
      "Zeta\tlast\t/p/z.lxx\tUser\t1\n"
      "Alpha\tfirst tool\t/p/a.lxx\tUser\t0\r\n"
      "broken line without tabs\n"
      "Beta\tfour fields\t/p/b.lxx\t0\n"
      "Gamma\tbad flag\t/p/g.lxx\tUser\tyes\n"
      "\tno name\t/p/n.lxx\tUser\t0\n" +
      std::string("Long\t") + std::string(300, 'd') + "\t/p/l.lxx\tUser\t0\n";
  const std::vector<ToolRecord> tools = ParseToolRegistry(text);
  ASSERT_EQ(tools.size(), 2u);
  EXPECT_EQ(tools[0].name, "Alpha");
  EXPECT_EQ(tools[0].description, "first tool");
  EXPECT_EQ(tools[0].path, "/p/a.lxx");
  EXPECT_EQ(tools[0].autoload, 0);
  EXPECT_EQ(tools[1].name, "Zeta");
  EXPECT_EQ(tools[1].autoload, 1);
  // A tab or line end typed into a field cannot split the line it is written on.
  ToolRecord odd;
  odd.name = "Odd\tname";
  odd.description = "two\nlines";
  odd.path = "/p/o.lxx";
  const std::vector<ToolRecord> back = ParseToolRegistry(FormatToolRegistry({odd}));
  ASSERT_EQ(back.size(), 1u);
  EXPECT_EQ(back[0].name, "Odd name");
  EXPECT_EQ(back[0].description, "two lines");
}

TEST_F(ToolManager, TheDialogAddsEditsAndRemovesTools) {
  const std::string a = ProgramFile("a.lxx"), b = ProgramFile("b.lxx");
  // Add "Beta", then "Alpha" (the list keeps name order), tick AutoLoad of the selected
  // one (Alpha, just added), and leave Load unticked so nothing runs.
  Script(kToolManagerDialog, {Press(10), Press(10), Value(14, "off"), Value(15, "on"), Value(5, "Beta"),
                              Value(14, "off"), Press(1)});
  Script(kToolEditDialog, {Value(5, "Beta"), Value(7, "the second"), Value(6, b), Press(1)});
  Script(kToolEditDialog, {Value(5, "Alpha"), Value(7, "the first"), Value(6, a), Press(1)});
  ASSERT_EQ(RunToolManager(), 1);
  EXPECT_EQ(ScriptedDialogsLeft(), 0u);
  EXPECT_EQ(Names(), "Alpha*;Beta;");
  EXPECT_EQ(ReadToolRegistry()[0].origin, "User");
  // Cancel changes nothing, whatever was done in the dialog.
  Script(kToolManagerDialog, {Value(5, "Alpha"), Press(12), Press(2)});
  ASSERT_EQ(RunToolManager(), 1);
  EXPECT_EQ(Names(), "Alpha*;Beta;");
  // Edit renames a tool in place; Remove takes one away; a tool added and removed in the
  // same session never reaches the registry.
  Script(kToolManagerDialog, {Value(5, "Beta"), Press(11), Value(5, "Alpha"), Press(12), Press(10),
                              Value(5, "Gamma"), Press(12), Press(1)});
  Script(kToolEditDialog, {Value(5, "Bravo"), Press(1)});
  Script(kToolEditDialog, {Value(5, "Gamma"), Value(6, a), Press(1)});
  ASSERT_EQ(RunToolManager(), 1);
  EXPECT_EQ(ScriptedDialogsLeft(), 0u);
  EXPECT_EQ(Names(), "Bravo;");
  EXPECT_EQ(ReadToolRegistry()[0].description, "the second");
}

TEST_F(ToolManager, TheEditDialogRefusesIncompleteTools) {
  const std::string a = ProgramFile("a.lxx");
  // Each OK the dialog refuses leaves it open; the fields are mended one by one.
  Script(kToolManagerDialog, {Press(10), Value(14, "off"), Press(1)});
  Script(kToolEditDialog, {Press(1), Value(5, "Tool"), Press(1), Value(6, folder_ + "/missing.lxx"), Press(1),
                           Value(6, a), Press(1)});
  cvtest::TakeShownMessages();
  ASSERT_EQ(RunToolManager(), 1);
  EXPECT_EQ(ScriptedDialogsLeft(), 0u);
  const std::string shown = cvtest::TakeShownMessages();
  EXPECT_NE(shown.find("Give the tool a name."), std::string::npos) << shown;
  EXPECT_NE(shown.find("Give the path of the tool's program."), std::string::npos) << shown;
  EXPECT_NE(shown.find("There is no program at that path."), std::string::npos) << shown;
  EXPECT_EQ(Names(), "Tool;");
}

TEST_F(ToolManager, AutoloadTellsOfMissingPrograms) {
  ToolRecord missing;
  missing.name = "Gone";
  missing.path = folder_ + "/gone.lxx";
  missing.autoload = 1;
  ToolRecord off;
  off.name = "Off";
  off.path = ProgramFile("off.lxx");
  ASSERT_EQ(WriteToolRegistry({missing, off}), 1);
  cvtest::TakeShownMessages();
  // The missing program is told (its question takes Continue); the tool not marked is left.
  EXPECT_EQ(AutoloadTools(), 0);
  const std::string shown = cvtest::TakeShownMessages();
  EXPECT_NE(shown.find("The program of the tool Gone cannot be found."), std::string::npos) << shown;
  EXPECT_EQ(IsToolRunning(off), 0);
  // A registry in a folder that does not exist cannot be written: the write says so.
  SetToolRegistryPath(folder_ + "/no-such-folder/tools.txt");
  EXPECT_EQ(WriteToolRegistry({off}), 0);
}

}  // namespace tool_manager_test
}  // namespace
