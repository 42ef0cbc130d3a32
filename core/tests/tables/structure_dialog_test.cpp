// The Modify Table Structure dialog on the headless framework with scripted answers: the
// edits a user makes (rename, widen, remove, add, move) become the table's structure
// through the Alter Table they compose; refused edits and Cancel change no file.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "edit_support.h"
#include "error_stack.h"
#include "open_table_support.h"
#include "open_tables.h"
#include "platform/framework/fw_dialogs.h"
#include "structure_dialog.h"
#include "test_support.h"

namespace {

class StructureDialog : public ::testing::Test {
 protected:
  void TearDown() override {
    cv::ClearScriptedDialogs();
    cvtest::CloseEverything();
  }
};

TEST_F(StructureDialog, EditsBecomeTheTableStructure) {
  const std::string folder = cvtest::FreshFolder("structure_dialog");
  const std::string tab = cvtest::CopyFixtureTable("world/places", folder);
  ASSERT_EQ(cvtest::RunText("Open Table \"" + tab + "\" As places"), 1);
  const auto before = cvtest::TableRows("places", {"code", "name", "pop"});
  cv::PushScriptedDialog({2600,
                          {cv::FwSelect(4, 1), cv::FwType(11, "title"),  // rename name
                           cv::FwSelect(4, 2), cv::FwType(14, "16"),     // widen pop
                           cv::FwSelect(4, 3), cv::FwPress(8),           // remove noon
                           cv::FwPress(17), cv::FwType(11, "extra"),     // add after pop
                           cv::FwSelect(12, 0),                          // ... as Char
                           cv::FwPress(19),                              // move it up
                           cv::FwPress(1)}});
  int ok = 0;
  ASSERT_EQ(cv::ModifyTableStructure("places", &ok), 1) << cvtest::FirstErrorText();
  EXPECT_EQ(ok, 1);
  EXPECT_EQ(cv::ScriptedDialogsLeft(), 0u);
  const std::string definition = cvtest::ReadWhole(tab);
  EXPECT_NE(definition.find("  Fields 4\n    code Integer ;\n    title Char (40) ;\n    extra Char (16) ;\n"
                            "    pop Decimal (16,2) ;\n"),
            std::string::npos)
      << definition;
  EXPECT_EQ(cvtest::TableRows("places", {"code", "title", "pop"}), before);
  for (const std::string &v : cvtest::TableRows("places", {"extra"})) EXPECT_EQ(v, "");
}

TEST_F(StructureDialog, RefusedEditsAndCancelChangeNothing) {
  const std::string folder = cvtest::FreshFolder("structure_dialog_refused");
  const std::string tab = cvtest::CopyFixtureTable("world/places", folder);
  ASSERT_EQ(cvtest::RunText("Open Table \"" + tab + "\" As places"), 1);
  const std::string definition = cvtest::ReadWhole(tab);
  cvtest::TakeShownMessages();
  // A name twice: OK is refused and the dialog stays; then Cancel.
  cv::PushScriptedDialog({2600, {cv::FwSelect(4, 1), cv::FwType(11, "CODE"), cv::FwPress(1), cv::FwPress(2)}});
  int ok = 1;
  EXPECT_EQ(cv::ModifyTableStructure("places", &ok), 1);
  EXPECT_EQ(ok, 0);
  EXPECT_NE(cvtest::TakeShownMessages().find("CODE"), std::string::npos);
  // The last of the table's own columns cannot be removed.
  cv::ClearErrors();
  cv::PushScriptedDialog({2600,
                          {cv::FwSelect(4, 0), cv::FwPress(8), cv::FwPress(8), cv::FwPress(8), cv::FwPress(8),
                           cv::FwPress(2)}});
  EXPECT_EQ(cv::ModifyTableStructure("places", &ok), 1);
  EXPECT_NE(cvtest::TakeShownMessages().find("at least one"), std::string::npos);
  EXPECT_EQ(cvtest::ReadWhole(tab), definition);
  EXPECT_EQ(cv::ScriptedDialogsLeft(), 0u);
}

}  // namespace
