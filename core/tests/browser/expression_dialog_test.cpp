// The Expression dialog's pick lists as a user picks from them: a column, an operator or
// a function goes in at the caret; a function brings the arguments it asks for (the
// current units for the measuring functions, the locale's picture for a time) and leaves
// the caret where the user goes on typing. OK hands back the text only once it checks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "browser_support.h"
#include "foundation/error_stack.h"
#include "windows/dialog_helpers/list_pair_chooser.h"
#include "tables/open_tables.h"
#include "platform/framework/fw_dialogs.h"
#include "test_support.h"

namespace {

struct ExpressionPickCase {
  const char *what;
  std::vector<cv::FwScriptStep> picks;  // on controls 4 columns, 5 operators, 6 functions
  const char *text;                     // what OK hands back
};

class ExpressionDialogPicks : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = cvtest::FreshFolder("expression_dialog");
    const std::string path = cvtest::CopyFixtureTable("world/countries", folder_);
    ASSERT_EQ(BrowserTestRun("Open Table \"" + path + "\" As countries"), 1);
    ASSERT_EQ(BrowserTestRun("Set Area Units \"sq mi\""), 1);
    ASSERT_EQ(BrowserTestRun("Set Distance Units \"km\""), 1);
  }
  void TearDown() override {
    cv::ClearScriptedDialogs();
    BrowserTestRun("Set Area Units \"sq mi\"");
    BrowserTestRun("Set Distance Units \"mi\"");
    cv::CloseAllTables();
    cv::ClearErrors();
    cvtest::TakeShownMessages();
  }
  // Runs the dialog over countries with the picks, then OK; the text it accepted.
  static std::string Picked(const std::vector<cv::FwScriptStep> &picks, int *accepted) {
    cv::FwDialogScript script{3570, picks};
    script.steps.push_back(cv::FwPress(1));
    script.strict = true;
    cv::PushScriptedDialog(script);
    char text[257] = "";
    cv::TableRecord *tables[1] = {cv::FindTable("countries")};
    *accepted = cv::EditExpression(text, sizeof text, tables, 1, 0);
    EXPECT_EQ(cv::ScriptedDialogsLeft(), 0u);
    return text;
  }
  std::string folder_;
};

TEST_F(ExpressionDialogPicks, PicksGoInAtTheCaretWithTheArgumentsTheyAskFor) {
  const ExpressionPickCase cases[] = {
      {"an empty argument list keeps the caret inside",
       {cv::FwValue(6, "Abs"), cv::FwValue(4, "parts")}, "Abs(parts)"},
      {"operators are set off by blanks, columns are not",
       {cv::FwValue(4, "parts"), cv::FwValue(5, "+"), cv::FwValue(6, "Int"), cv::FwValue(4, "code")},
       "parts + Int(code)"},
      {"parentheses keep the caret inside and an operator there is spaced",
       {cv::FwValue(5, "()"), cv::FwValue(4, "parts"), cv::FwValue(5, "*"), cv::FwValue(4, "code")},
       "(parts * code)"},
      {"an area in the current area unit", {cv::FwValue(6, "Area")}, "Area(obj, \"sq mi\")"},
      {"a perimeter in the current distance unit", {cv::FwValue(6, "Perimeter")}, "Perimeter(obj, \"km\")"},
      {"a spherical length too", {cv::FwValue(6, "SphericalObjectLen")}, "SphericalObjectLen(obj, \"km\")"},
      {"a centroid takes the object", {cv::FwValue(6, "CentroidX"), cv::FwValue(5, ">"), cv::FwValue(4, "code")},
       "CentroidX(obj) > code"},
      {"a time with the locale's picture", {cv::FwValue(6, "FormatTime$")}, "FormatTime$(CurTime(), \"h:mm:ss tt\")"},
      {"a string function", {cv::FwValue(6, "UCase$"), cv::FwValue(4, "name")}, "UCase$(name)"},
  };
  for (const ExpressionPickCase &c : cases) {
    int accepted = 0;
    EXPECT_EQ(Picked(c.picks, &accepted), c.text) << c.what;
    EXPECT_EQ(accepted, 1) << c.what;
    cv::ClearErrors();
    cvtest::TakeShownMessages();
  }
}

TEST_F(ExpressionDialogPicks, TheUnitsAreTheOnesCurrentWhenTheFunctionIsPicked) {
  ASSERT_EQ(BrowserTestRun("Set Area Units \"hectare\""), 1);
  int accepted = 0;
  EXPECT_EQ(Picked({cv::FwValue(6, "CartesianArea")}, &accepted), "CartesianArea(obj, \"ha\")");
  EXPECT_EQ(accepted, 1);
}

TEST_F(ExpressionDialogPicks, APickReplacesTheSelectedTextAndOKStillChecks) {
  // The dialog opens with all its text selected: a pick replaces it.
  cv::FwDialogScript script{3570, {cv::FwValue(6, "Sqr"), cv::FwPress(1), cv::FwType(7, "Sqr(area_deg)  "), cv::FwPress(1)}};
  script.strict = true;
  cv::PushScriptedDialog(script);
  char text[257] = "name + 1";
  cv::TableRecord *tables[1] = {cv::FindTable("countries")};
  // "Sqr()" alone does not check: OK is refused and the dialog stays open; the mended
  // text is handed back without its trailing blanks.
  EXPECT_EQ(cv::EditExpression(text, sizeof text, tables, 1, 8), 1);
  EXPECT_STREQ(text, "Sqr(area_deg)");
  EXPECT_EQ(cv::ScriptedDialogsLeft(), 0u);
}

}  // namespace
