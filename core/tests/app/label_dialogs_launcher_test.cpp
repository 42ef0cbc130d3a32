// The label options dialog reached as a user reaches it in a batch run: Layer Control
// (Run Menu Command 801) with its Label button, answered from an --answers file. OK
// changes the layer's labels (and the picture shows them); Cancel, and an OK the dialog
// refuses, leave the layer as it was.
#include <gtest/gtest.h>

#include <string>

#include "app_support.h"
#include "test_support.h"

namespace {
namespace label_dialogs_launcher_test {

// The layer's label expression, position, Auto and offset, as one printed line.
const char kPrintLabels[] =
    "Print LayerInfo(FrontWindow(), 1, 15) + \"|\" + LayerInfo(FrontWindow(), 1, 20) + \"|\" + "
    "LayerInfo(FrontWindow(), 1, 28) + \"|\" + LayerInfo(FrontWindow(), 1, 31)\n";

// Layer Control: the states row (the cosmetic layer is the first), its Label button, then
// OK once the label options have closed.
const char kLayerControlLabel[] = "dialog 1800\nitem 4 1\npress 10\nok\n";

TEST(LabelDialogsLauncher, LayerControlsLabelButtonChangesTheLabelsAndCancelLeavesThem) {
  const std::string dir = cvtest::FreshFolder("label_dialogs_launcher");
  const std::string states = cvtest::CopyFixtureTable("us/states", dir);
  const std::string before = dir + "/before.png", after = dir + "/after.png", answers = dir + "/answers.txt";
  cvtest::WriteWhole(answers, std::string(kLayerControlLabel) +
                                  "dialog 5031\n"
                                  "type 5 \"name\"\n"
                                  "set 12 off\n"      // automatic labels on
                                  "set 37 on\n"       // below
                                  "set 40 6\n"
                                  "ok\n" +
                                  kLayerControlLabel +
                                  "dialog \"Label Options\"\n"
                                  "set 38 on\n"
                                  "set 40 20\n"
                                  "set 12 on\n"
                                  "cancel\n");
  const std::string statements = "Open Table \"" + states + "\" As states\n"
                                 "Map From states\n"
                                 "Set Map Center (-96, 38) Zoom 3000 Units \"mi\"\n"
                                 "Save Window FrontWindow() As \"" + before + "\" Type \"PNG\"\n" +
                                 kPrintLabels +
                                 "Run Menu Command 801\n" + kPrintLabels +
                                 "Save Window FrontWindow() As \"" + after + "\" Type \"PNG\"\n"
                                 "Run Menu Command 801\n" + kPrintLabels;
  auto r = apptest::RunLauncher("--answers '" + answers + "'", statements, "", dir);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "name|0|F|2\nname|7|T|6\nname|7|T|6\n") << r.err;
  // The labels are drawn: the picture is no longer the plain map's.
  const std::string plain = cvtest::ReadWhole(before), labelled = cvtest::ReadWhole(after);
  ASSERT_FALSE(plain.empty());
  ASSERT_FALSE(labelled.empty());
  EXPECT_NE(plain, labelled);
}

TEST(LabelDialogsLauncher, AnOkTheLabelOptionsRefuseLeavesTheLayerAsItWas) {
  const std::string dir = cvtest::FreshFolder("label_dialogs_launcher_refused");
  const std::string states = cvtest::CopyFixtureTable("us/states", dir);
  const std::string answers = dir + "/answers.txt";
  // An offset past 200 keeps the dialog open: the answer cannot close it and it is
  // cancelled, with the other changes typed into it.
  cvtest::WriteWhole(answers, std::string(kLayerControlLabel) +
                                  "dialog 5031\n"
                                  "set 12 off\n"
                                  "set 37 on\n"
                                  "set 40 500\n"
                                  "ok\n");
  const std::string statements = "Open Table \"" + states + "\" As states\n"
                                 "Map From states\n" +
                                 std::string(kPrintLabels) + "Run Menu Command 801\n" + kPrintLabels;
  auto r = apptest::RunLauncher("--answers '" + answers + "'", statements, "", dir);
  EXPECT_NE(r.status, 0);
  EXPECT_NE(r.err.find("Dialog 5031"), std::string::npos) << r.err;
  EXPECT_EQ(r.out, "name|0|F|2\nname|0|F|2\n") << r.err;
}

// Label with lists the columns of the layer's table and Expression..., which opens the
// Expression dialog: a column chosen, or an expression made there, is what the labels say.
TEST(LabelDialogsLauncher, LabelWithOffersTheColumnsAndTheExpressionDialog) {
  const std::string dir = cvtest::FreshFolder("label_dialogs_launcher_with");
  const std::string states = cvtest::CopyFixtureTable("us/states", dir);
  const std::string answers = dir + "/answers.txt";
  cvtest::WriteWhole(answers, std::string(kLayerControlLabel) + "dialog 5031\nset 5 nosuch\nok\n" +
                                  kLayerControlLabel + "dialog 5031\nset 5 fips\nok\n" + kLayerControlLabel +
                                  "dialog 5031\nset 5 Expression...\nok\n"
                                  "dialog 3570\nset 7 \"Left$(name, 3)\"\nok\n");
  const std::string statements = "Open Table \"" + states + "\" As states\nMap From states\n"
                                 "Run Menu Command 801\nRun Menu Command 801\n"
                                 "Print LayerInfo(FrontWindow(), 1, 15)\n"
                                 "Run Menu Command 801\nPrint LayerInfo(FrontWindow(), 1, 15)\n";
  auto r = apptest::RunLauncher("--answers '" + answers + "'", statements, "", dir);
  // A layer that labels with its table's first text column shows that column chosen: the
  // list holds the columns and Expression..., with no empty item of its own before them.
  EXPECT_NE(r.err.find("control 5 has no item \"nosuch\"; it holds: fips, name, area_sqdeg, Expression..."),
            std::string::npos)
      << r.err;
  EXPECT_EQ(r.out, "fips\nLeft$(name, 3)\n") << r.err;
}

}  // namespace label_dialogs_launcher_test
}  // namespace
