#include <gtest/gtest.h>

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
