#include <gtest/gtest.h>

#include <string>

#include "foundation/message_ids.h"
#include "platform/framework/framework.h"
#include "test_support.h"

using namespace cv;

TEST(Framework, ObjectsKeepAttributesAndData) {
  FwObject w = CreateFwObject(kFwKindModalDialog, kFwApplication);
  int record = 7;
  SetWinAttr(w, 602, 12345);
  SetWinData(w, &record);
  EXPECT_EQ(GetWinAttr(w, 602), 12345);
  EXPECT_EQ(GetWinAttr(w, 999), 0);
  EXPECT_EQ(GetWinData(w), &record);
  EXPECT_EQ(GetWinType(w), kFwKindModalDialog);
  DestroyFwObject(w);
  EXPECT_FALSE(FwObjectExists(w));
  EXPECT_EQ(GetWinData(w), nullptr);
  EXPECT_TRUE(FwObjectExists(kFwApplication));
}

TEST(Framework, MessageBoxesAnswerFromScriptOrDefault) {
  EXPECT_EQ(ShowFwMessageBox(0, "q", "c", 4), kFwYes);            // Yes/No: first
  EXPECT_EQ(ShowFwMessageBox(0, "q", "c", 4 | 0x100), kFwNo);     // second is default
  PushScriptedAnswer(kFwCancel);
  EXPECT_EQ(ShowFwMessageBox(0, "q", "c", 3), kFwCancel);
  PushScriptedAnswer(kFwRetry);  // not offered by an OK box: default
  EXPECT_EQ(ShowFwMessageBox(0, "q", "c", 0), kFwOk);
  PushScriptedAnswer(2);
  EXPECT_EQ(ShowButtonBox("Save", "Discard", "Cancel", "t"), 2);
  EXPECT_EQ(ShowButtonBox("Save", "Discard", nullptr, "t"), 0);
  EXPECT_EQ(ScriptedAnswersLeft(), 0u);
  EXPECT_EQ(cvtest::TakeShownMessages(), "q\nq\nq\nq\nt\nt");
}

// The framework's own boxes are captioned by texts of the resource file (the caption heads
// the box's line on standard error); an information box has none.
TEST(Framework, TheFrameworksBoxesTakeTheirCaptionsFromTheResources) {
  const struct Case {
    int (*show)(const char *text);
    unsigned id;
    const char *caption;
  } cases[] = {
      {ShowErrorBox, kMsgErrorBoxCaption, "Error"},
      {ShowWarningBox, kMsgWarningBoxCaption, "Warning"},
      {ShowAlertBox, kMsgAlertBoxCaption, "Alert"},
      {ShowInfoBox, 0, ""},
  };
  static std::string caption;
  SetMessageSink([](const char *c, const char *, void *) { caption = c; }, nullptr);
  for (const Case &c : cases) {
    caption = "?";
    c.show("t");
    EXPECT_EQ(caption, c.caption);
    char text[64] = "";
    if (c.id) { EXPECT_EQ(CopyResString(c.id, text, sizeof text), 1); }
    EXPECT_EQ(caption, text);
  }
  // The buttons of the common boxes are there for a display to label them.
  for (unsigned id : {kMsgOkButton, kMsgCancelButton, kMsgAbortButton, kMsgRetryButton, kMsgIgnoreButton,
                      kMsgYesButton, kMsgNoButton}) {
    char text[64] = "";
    EXPECT_EQ(CopyResString(id, text, sizeof text), 1) << id;
    EXPECT_NE(text[0], 0) << id;
  }
}

TEST(Framework, BeepAndNestedWaitCursor) {
  int before = GetBeepCount();
  SoundBeep();
  EXPECT_EQ(GetBeepCount(), before + 1);
  SetWaitCursor(1);
  SetWaitCursor(1);
  SetWaitCursor(0);
  EXPECT_EQ(GetWaitCursorDepth(), 1);
  SetWaitCursor(0);
  SetWaitCursor(0);
  EXPECT_EQ(GetWaitCursorDepth(), 0);
}
