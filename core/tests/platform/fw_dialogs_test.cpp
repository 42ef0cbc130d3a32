// The framework's dialogs and controls: templates from the resource file, the modal loop
// with scripted input and its cancel, the idle hook, and what controls keep.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/framework/fw_dialogs.h"
#include "test_support.h"

using namespace cv;

namespace {

struct Seen {
  std::vector<std::string> events;
  int closeOn = 1;
};

std::string Describe(const FwEvent &e) {
  return std::to_string(e.code) + ":" + std::to_string(e.param);
}

int Recorder(FwObject dialog, FwEvent *event) {
  auto *seen = static_cast<Seen *>(GetWinData(dialog));
  seen->events.push_back(Describe(*event));
  if (event->code == kFwEventCommand && (event->param == seen->closeOn || event->param == 2))
    EndFwDialog(dialog, event->param);
  return 0;
}

FwDialogTemplate SmallDialog(unsigned id) {
  FwDialogTemplate t;
  t.id = id;
  for (int cid : {1, 2, 4, 5}) {
    FwControlDef d;
    d.id = cid;
    d.controlClass = cid == 4 ? kFwCtlEdit : cid == 5 ? kFwCtlComboBox : kFwCtlButton;
    t.controls.push_back(d);
  }
  return t;
}

class FwDialogs : public ::testing::Test {
 protected:
  void TearDown() override {
    ClearScriptedDialogs();
    SetFwIdleHook(nullptr);
  }
};

TEST_F(FwDialogs, TemplatesComeFromTheResourceFile) {
  FwDialogTemplate t;
  ASSERT_TRUE(LoadDialogTemplate(4000, &t));
  EXPECT_EQ(t.title, "Progress");
  ASSERT_GE(t.controls.size(), 4u);
  bool sawButton = false;
  for (const auto &c : t.controls)
    if (c.id == 2) {
      sawButton = true;
      EXPECT_EQ(c.controlClass, kFwCtlButton);
      EXPECT_EQ(c.text, "Cancel");
      EXPECT_TRUE(c.style & kFwStyleDefault);
    }
  EXPECT_TRUE(sawButton);
  EXPECT_FALSE(LoadDialogTemplate(4, &t));
}

TEST_F(FwDialogs, AScriptedDialogGetsItsStepsThenItsButton) {
  Seen seen;
  PushScriptedDialog({77, {FwType(4, "hello"), FwSelect(5, 1), FwPress(1)}});
  FwDialogTemplate t = SmallDialog(77);
  std::intptr_t result = OpenDefinitionDialog(&t, 0, Recorder, &seen);
  EXPECT_EQ(result, 1);
  std::vector<std::string> want = {"0:0", "15:4", "15:5", "15:1", "1:0"};
  EXPECT_EQ(seen.events, want);
  EXPECT_EQ(ScriptedDialogsLeft(), 0u);
}

TEST_F(FwDialogs, WithoutAScriptTheDialogIsCancelledByItsCloseBox) {
  Seen seen;
  FwDialogTemplate t = SmallDialog(78);
  std::intptr_t result = OpenDefinitionDialog(&t, 0, Recorder, &seen);
  // The close box reaches a hook as the close request (5); the hook ends the dialog
  // itself only when it knows how, so the loop ends it.
  EXPECT_EQ(result, 2);
  ASSERT_GE(seen.events.size(), 2u);
  EXPECT_EQ(seen.events[1], "5:0");
  EXPECT_EQ(seen.events.back(), "1:0");
}

TEST_F(FwDialogs, AScriptForAnotherDialogIsLeftForIt) {
  Seen seen;
  PushScriptedDialog({99, {FwPress(1)}});
  FwDialogTemplate t = SmallDialog(78);
  OpenDefinitionDialog(&t, 0, Recorder, &seen);
  EXPECT_EQ(ScriptedDialogsLeft(), 1u);
}

int g_idleRounds = 0;
int CountingIdle(FwObject dialog) {
  if (++g_idleRounds < 5) return 1;
  EndFwDialog(dialog, 9);
  return 1;
}

TEST_F(FwDialogs, TheIdleHookRunsWhileTheLoopHasNothingElse) {
  Seen seen;
  g_idleRounds = 0;
  SetFwIdleHook(CountingIdle);
  FwDialogTemplate t = SmallDialog(79);
  EXPECT_EQ(OpenDefinitionDialog(&t, 0, Recorder, &seen), 9);
  EXPECT_EQ(g_idleRounds, 5);
}

TEST_F(FwDialogs, TheUsersInterruptIsTheCancelButton) {
  Seen seen;
  seen.closeOn = -1;
  // The interrupt arrives while the dialog waits (here: at its first idle moment).
  SetFwIdleHook([](FwObject) {
    RaiseFwInterrupt();
    SetFwIdleHook(nullptr);
    return 1;
  });
  FwDialogTemplate t = SmallDialog(80);
  EXPECT_EQ(OpenDefinitionDialog(&t, 0, Recorder, &seen), 2);
  EXPECT_EQ(seen.events[1], "15:2");
  // The dialog took the Esc it stood for (its close step forgets the key); the break
  // stays there once for a program's Ctrl+Break poll.
  EXPECT_EQ(GetFwAsyncKeyPressed(27), 0);
  EXPECT_EQ(GetFwAsyncKeyPressed(3), 1);
  EXPECT_EQ(GetFwAsyncKeyPressed(3), 0);
}

TEST_F(FwDialogs, ModelessDialogsReturnTheirWindowAndCloseOnRequest) {
  Seen seen;
  FwDialogTemplate t = SmallDialog(81);
  t.kind = 9;
  auto w = static_cast<FwObject>(OpenDefinitionDialog(&t, 0, Recorder, &seen));
  ASSERT_TRUE(IsFwDialog(w));
  EXPECT_EQ(GetWinType(w), kFwKindModelessDialog);
  FwObject edit = GetDlgCtl(w, 4);
  EXPECT_TRUE(edit);
  CloseFwWindow(w);
  EXPECT_FALSE(FwObjectExists(w));
  EXPECT_FALSE(FwObjectExists(edit));
  EXPECT_EQ(seen.events.back(), "1:0");
}

TEST_F(FwDialogs, ListsKeepSelectionByKind) {
  FwDialogTemplate t = SmallDialog(82);
  FwControlDef multi;
  multi.id = 6;
  multi.controlClass = kFwCtlListBox;
  multi.style = kFwStyleMultiSelect;
  t.controls.push_back(multi);
  FwControlDef sorted;
  sorted.id = 7;
  sorted.controlClass = kFwCtlListBox;
  sorted.style = kFwStyleSorted;
  t.controls.push_back(sorted);
  t.kind = 9;
  Seen seen;
  auto w = static_cast<FwObject>(OpenDefinitionDialog(&t, 0, Recorder, &seen));
  FwObject combo = GetDlgCtl(w, 5), list = GetDlgCtl(w, 6), byName = GetDlgCtl(w, 7);
  for (const char *s : {"a", "b", "c"}) {
    AddListItem(combo, -1, s);
    AddListItem(list, -1, s);
  }
  SetListSel(combo, 1, 1);
  SetListSel(combo, 2, 1);
  EXPECT_EQ(GetListSelIndex(combo), 2);
  EXPECT_EQ(CountSelectedListItems(combo), 1);
  char text[16];
  GetWinText(combo, text, sizeof text);
  EXPECT_STREQ(text, "c");   // a combo shows its selected item
  SetListSel(list, 0, 1);
  SetListSel(list, 2, 1);
  EXPECT_EQ(CountSelectedListItems(list), 2);
  SetListSel(list, -1, 0);
  EXPECT_EQ(CountSelectedListItems(list), 0);
  for (const char *s : {"pear", "Apple", "fig"}) AddListItem(byName, -1, s);
  GetListItemText(byName, 0, text, sizeof text);
  EXPECT_STREQ(text, "Apple");
  EXPECT_EQ(RemoveListItem(byName, 5), -1);
  EXPECT_EQ(RemoveListItem(byName, 0), 2);
  CloseFwWindow(w);
}

TEST_F(FwDialogs, EditSelectionIsBoundedByTheText) {
  FwDialogTemplate t = SmallDialog(83);
  t.kind = 9;
  Seen seen;
  auto w = static_cast<FwObject>(OpenDefinitionDialog(&t, 0, Recorder, &seen));
  FwObject edit = GetDlgCtl(w, 4);
  SetWinText(edit, "abcdef");
  SelectEditText(edit, 0, 32767);
  int s = -1, e = -1;
  GetEditSelection(edit, &s, &e);
  EXPECT_EQ(s, 0);
  EXPECT_EQ(e, 6);
  SelectEditText(edit, -1, -1);
  GetEditSelection(edit, &s, &e);
  EXPECT_EQ(s, 6);
  EXPECT_EQ(e, 6);
  CloseFwWindow(w);
}

}  // namespace
