// Help by id: normalised ids, the diagnostic prompt, help switched off, the program-set
// file, the ids of window parts and menu commands, and a help file that cannot be found.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "dialogs_support.h"
#include "dialogs/dialog_runner.h"
#include "dialogs/help.h"
#include "foundation/system_services.h"
#include "test_support.h"

using namespace cv;

namespace {

// Checks which help topic is asked for, and from which file, with a viewer that only records the
// request. ShowHelpById ends in Viewer, which stores its arguments in g_last and returns
// g_viewerAnswer; a test sets that to 0 to make the viewer fail. The fixture installs the viewer
// and resets both globals before each test, and removes it afterwards.
struct Request {
  int command = 0;
  std::string file;
  unsigned id = 0;
  int winHelp = -1;
  int count = 0;
};
Request g_last;
int g_viewerAnswer = 1;

int Viewer(int command, const char *file, unsigned id, int winHelp) {
  // The new record is built before it is assigned, so the old count is still there to add to. A
  // null file is stored as an empty text.
  g_last = Request{command, file ? file : "", id, winHelp, g_last.count + 1};
  return g_viewerAnswer;
}

class Help : public ::testing::Test {
 protected:
  void SetUp() override {
    dlgtest::ResetDialogState();
    InitHelp();
    HelpViewer v;
    v.request = Viewer;
    // This text is what the user sees when the request answers 0.
    v.lastError = [] { return "The help viewer failed."; };
    SetHelpViewer(v);
    g_last = Request{};
    g_viewerAnswer = 1;
    cvtest::TakeShownMessages();
  }
  void TearDown() override {
    SetHelpViewer(HelpViewer{});
    SetProgramHelpFile(nullptr, 0);
    // Applying an empty program file switches help off, so it is switched on again for the next
    // test.
    SetHelpUnavailable(false);
    SetHelpDiagnostics(false);
  }
};

TEST_F(Help, IdsAreNormalised) {
  // Id 0 becomes 600. The ids from 66157 to 66235 share 66156, tested at both ends, and 66236
  // stands for itself again.
  struct Case {
    unsigned id, shown;
  } cases[] = {{0, 600}, {66155, 66155}, {66156, 66156}, {66157, 66156},
               {66235, 66156}, {66236, 66236}, {52, 52}};
  for (const auto &c : cases) {
    ShowHelpById(1, c.id);
    EXPECT_EQ(g_last.id, c.shown) << c.id;
    EXPECT_EQ(g_last.command, kHelpShowContext);
  }
}

TEST_F(Help, TheDiagnosticPromptAsksBeforeShowing) {
  SetHelpDiagnostics(true);
  // The answer has to be queued before the call that asks. After No the viewer is not called, so
  // the count stays 0.
  PushScriptedAnswer(kFwNo);
  ShowHelpById(1, 52);
  EXPECT_EQ(g_last.count, 0);
  EXPECT_EQ(cvtest::TakeShownMessages(), "Help ID: 52\nRun WinHelp with this ID?");
  PushScriptedAnswer(kFwYes);
  ShowHelpById(1, 52);
  EXPECT_EQ(g_last.count, 1);
  EXPECT_EQ(g_last.id, 52u);
}

TEST_F(Help, HelpSwitchedOffShowsNothingButAProgramsOwnFile) {
  SetProgramHelpFile(nullptr, 0);
  ApplyProgramHelpFile();   // the window statement switched help off
  EXPECT_TRUE(IsHelpUnavailable());
  ShowHelpById(1, 52);
  ShowHelpById(2, 52);
  EXPECT_EQ(g_last.count, 0);
  std::string own = cvtest::TempDir() + "/mine.hlp";
  std::ofstream(own) << "x";
  SetProgramHelpFile(own.c_str(), 0);
  // A first argument of 4 reaches the program's own file, where 1 and 2 gave no request above. The
  // .hlp extension makes winHelp 1.
  ShowHelpById(4, 7);
  EXPECT_EQ(g_last.file, own);
  EXPECT_EQ(g_last.winHelp, 1);
  ApplyProgramHelpFile();
  EXPECT_FALSE(IsHelpUnavailable());
  EXPECT_STREQ(GetProgramHelpFile(), own.c_str());
}

TEST_F(Help, AProgramSetFileThatDoesNotExistIsForgotten) {
  SetProgramHelpFile("/no/such/help.chm", 0);
  EXPECT_STREQ(GetProgramSetHelpFile(), "");
  g_viewerAnswer = 0;
  std::string chm = cvtest::TempDir() + "/prog.chm";
  std::ofstream(chm) << "x";
  // This file exists, so it is the viewer's failure that makes the name be forgotten.
  SetProgramHelpFile(chm.c_str(), 1);   // opened now: the viewer fails
  EXPECT_STREQ(GetProgramSetHelpFile(), "");
  EXPECT_EQ(cvtest::TakeShownMessages(), "The help viewer failed.");
}

TEST_F(Help, AFailedTopicShowsTheViewersError) {
  g_viewerAnswer = 0;
  ShowHelpById(1, 52);
  EXPECT_EQ(cvtest::TakeShownMessages(), "The help viewer failed.");
}

TEST_F(Help, WithoutAViewerAMissingFileIsReported) {
  SetHelpViewer(HelpViewer{});
  ShowHelpById(1, 52);
  EXPECT_NE(cvtest::TakeShownMessages().find("Cannot open the help file"), std::string::npos);
}

TEST_F(Help, WindowPartsAndCommandsHaveTheirIds) {
  EXPECT_EQ(GetNonClientHelpId(2), 301u);
  EXPECT_EQ(GetNonClientHelpId(20), 305u);
  EXPECT_EQ(GetNonClientHelpId(13), 306u);
  EXPECT_EQ(GetNonClientHelpId(7), 308u);
  EXPECT_EQ(GetNonClientHelpId(1), 0u);
  EXPECT_TRUE(IsNotNonClientHelpId(300));
  EXPECT_FALSE(IsNotNonClientHelpId(305));
  EXPECT_TRUE(IsSystemMenuCommand(0xF060));
  // On Windows the low four bits of a system command belong to the system, so 0xF06F still counts
  // as 0xF060.
  EXPECT_TRUE(IsSystemMenuCommand(0xF06F));
  EXPECT_FALSE(IsSystemMenuCommand(0xF070));
  EXPECT_FALSE(HasCommandHelp(17));
  EXPECT_TRUE(HasCommandHelp(18));
  EXPECT_TRUE(IsChmFile("a.CHM"));
  // An extension with no name before it is not a help file.
  EXPECT_FALSE(IsChmFile(".chm"));
}

TEST_F(Help, TheContextHelpModeIsRefusedWhileHelpIsOff) {
  SetHelpMode(1);
  EXPECT_TRUE(IsHelpModeOn());
  EXPECT_TRUE(IsHelpCursorShown());
  // Turned off first, so that the last check shows the refusal and not a mode left on.
  SetHelpMode(0);
  EXPECT_FALSE(IsHelpCursorShown());
  SetHelpUnavailable(true);
  SetHelpMode(1);
  EXPECT_FALSE(IsHelpModeOn());
}

TEST_F(Help, F1InADialogShowsTheDialogsHelp) {
  PushScriptedDialog({6150, {FwKey(kFwKeyF1), FwPress(2)}});
  // The procedure handles only button 2, so the help for F1 comes from the dialog runner, which
  // uses the dialog's id as the topic.
  RunDialog(8, 6150, kDialogStyle, [](FwObject d, FwEvent *e) {
    if (e->code == kFwEventCommand && e->param == 2) CloseDialogWindow(d);
    return 0;
  }, nullptr);
  EXPECT_EQ(g_last.id, 6150u);
  EXPECT_EQ(g_last.count, 1);
}

}  // namespace
