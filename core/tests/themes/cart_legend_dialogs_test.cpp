// The cartographic legend's dialogs answered as a batch run answers them: the legend
// properties compose Set Cartographic Legend, the frame properties Alter Cartographic
// Frame; a refused value or a cancelled dialog changes nothing.
#include <gtest/gtest.h>

#include <string>

#include "themes/cart_legend.h"
#include "app/dialog_answers.h"
#include "render/drawing.h"
#include "foundation/error_stack.h"
#include "render/fonts.h"
#include "language/interpreter/interpreter.h"
#include "tables/open_tables.h"
#include "foundation/paths.h"
#include "platform/graphics/graphics.h"
#include "render/symbols.h"
#include "test_support.h"
#include "windows/registry/window_registry.h"

namespace {

int CartDlgRun(const std::string &text, unsigned *error = nullptr) {
  cv::ClearErrors();
  cv::SetErrorReportMode(2);
  const int ok = cv::RunStatementQuiet(text.c_str(), 0);
  if (error) *error = cv::GetErrorStack()->postCount ? cv::GetErrorStack()->entries[0].id : 0;
  cv::ClearErrors();
  return ok;
}

class CartLegendDialogs : public ::testing::Test {
 protected:
  void SetUp() override {
    cv::InitUserFolders();
    cv::SetScreenResolution(96, 96);
    cv::ResetDisplayScale();
    cv::InitFonts();
    cv::LoadVectorSymbols();
    if (cv::PenPatternCount() == 0) cv::LoadPenPatterns();
    folder_ = cvtest::FreshFolder("cart-dialogs");
    for (const char *t : {"world/countries.tab", "us/states.tab"})
      ASSERT_EQ(CartDlgRun("Open Table \"" + cvtest::FixturePath(t) + "\""), 1) << t;
    ASSERT_EQ(CartDlgRun("Map From states, countries"), 1);
    unsigned error = 0;
    ASSERT_EQ(CartDlgRun("Create Cartographic Legend Frame From Layer 2 Title \"World\" Style NoRefresh "
                         "Text \"Land\" Region Pen (1, 2, 0) Brush (2, 65280, 16777215) "
                         "Text \"Coast\" Line Pen (2, 2, 255) Frame From Layer 1",
                         &error),
              1)
        << error;
    legend_ = cv::GetFrontWindow();
    record_ = cv::GetCartLegendRecord(legend_);
    ASSERT_NE(record_, nullptr);
  }
  void TearDown() override {
    cv::ForgetDialogAnswers();
    cv::CloseAllAppWindows();
    cv::CloseAllTables();
    cv::ClearErrors();
    cvtest::TakeShownMessages();
  }
  int Answer(const std::string &answers, int command) {
    const std::string path = folder_ + "/answers" + std::to_string(++count_) + ".txt";
    cvtest::WriteWhole(path, answers);
    EXPECT_TRUE(cv::LoadDialogAnswersFile(path.c_str()));
    const int ok = CartDlgRun("Run Menu Command " + std::to_string(command));
    cv::ForgetDialogAnswers();
    return ok;
  }
  std::string folder_;
  int count_ = 0;
  cv::FwObject legend_ = 0;
  cv::CartLegendRecord *record_ = nullptr;
};

TEST_F(CartLegendDialogs, LegendPropertiesSetTheLegend) {
  EXPECT_EQ(Answer("dialog 6840\nset 10 off\nset 31 on\nset 54 2\nset 50 on\nset 52 on\nok\n", 1902), 1);
  EXPECT_EQ(record_->arrangement, 1);
  EXPECT_EQ(record_->lines, 2);
  EXPECT_EQ(record_->styleSize, cv::kCartLarge);
  // A count beyond the frames keeps the dialog open: nothing changes.
  Answer("dialog 6840\nset 30 on\nset 53 5\nok\n", 1902);
  EXPECT_EQ(record_->arrangement, 1);
  EXPECT_EQ(record_->columns, 1);
  // With nothing to do OK stays disabled.
  Answer("dialog 6840\nset 10 off\nset 20 off\nok\n", 1902);
  EXPECT_EQ(record_->arrangement, 1);
  EXPECT_EQ(cv::DialogAnswersLeft(), 0u);
}

TEST_F(CartLegendDialogs, FramePropertiesAlterTheFrame) {
  // The command edits the frame the select tool picked (picking is held by the window's
  // own tests); with none picked it edits the window.
  record_->selected = 0;
  EXPECT_EQ(Answer("dialog 6820\nset 10 \"Countries\"\nitem 80 1\nset 90 \"Shore\"\nset 50 off\nok\n", 1901), 1);
  const cv::CartFrame *f = record_->frames[0].get();
  EXPECT_EQ(f->title, "Countries");
  EXPECT_EQ(f->rows[0].text, "Land");
  EXPECT_EQ(f->rows[1].text, "Shore");
  EXPECT_EQ(f->border.pattern, 1);
  // Cancel changes nothing.
  Answer("dialog 6820\nset 10 \"Other\"\ncancel\n", 1901);
  EXPECT_EQ(record_->frames[0]->title, "Countries");
}

// The wizard for the map in front: the layers chosen, the legend's window, a frame's
// title; Finish makes the legend. For a legend that frames every layer already it only
// says so.
TEST_F(CartLegendDialogs, WizardMakesALegendAndAddsFrames) {
  cv::FwObject map = cv::GetTopWindowOfType(cv::kWinMap);
  ASSERT_EQ(CartDlgRun("Close Window " + std::to_string(static_cast<long long>(legend_))), 1);
  ASSERT_EQ(cv::ActivateAppWindow(map), 1);
  ASSERT_EQ(cv::GetFrontWindow(), map);
  EXPECT_EQ(Answer("dialog 6800\nitem 11 1\npress 12\npress 5\n"
                   "dialog 6810\nset 12 \"My legend\"\nset 15 on\npress 5\n"
                   "dialog 6850\nset 12 \"Frame one\"\nok\n",
                   1903),
            1);
  EXPECT_EQ(cv::DialogAnswersLeft(), 0u);
  legend_ = cv::GetFrontWindow();
  record_ = cv::GetCartLegendRecord(legend_);
  ASSERT_NE(record_, nullptr);
  ASSERT_EQ(record_->frames.size(), 1u);
  EXPECT_EQ(record_->frames[0]->title, "Frame one");
  EXPECT_EQ(record_->arrangement, 1);
  EXPECT_EQ(record_->frames[0]->source, cv::GetMapLayer(cv::GetMapRecord(map), 1));
  char title[256] = "";
  cv::GetWinText(legend_, title, sizeof title);
  EXPECT_STREQ(title, "My legend");
  // Adding: the one layer left; Back returns to the first page, Cancel ends with nothing.
  Answer("dialog 6800\nitem 11 0\npress 12\npress 5\ndialog 6810\npress 4\ndialog 6800\ncancel\n", 1903);
  EXPECT_EQ(record_->frames.size(), 1u);
  EXPECT_EQ(Answer("dialog 6800\nitem 11 0\npress 12\nok\n", 1903), 1);
  ASSERT_EQ(record_->frames.size(), 2u);
  cvtest::TakeShownMessages();
  EXPECT_EQ(Answer("", 1903), 1);
  EXPECT_EQ(record_->frames.size(), 2u);
  EXPECT_NE(cvtest::TakeShownMessages().find("Every layer"), std::string::npos);
}

}  // namespace
