// The dialog runner: nesting, the close request, modal depth, status text, suppressed
// dialogs, the activation wait, dialog keys and tabbed pages.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dialogs/dialog_runner.h"
#include "dialogs_support.h"
#include "foundation/error_stack.h"
#include "foundation/message_box.h"
#include "foundation/message_ids.h"

using namespace cv;

namespace {

// Each test starts and ends with a full reset, so one that leaves a script, the suppressed flag or
// a shell hook behind cannot change the result of the next.
class Runner : public ::testing::Test {
 protected:
  void SetUp() override { dlgtest::ResetDialogState(); }
  void TearDown() override { dlgtest::ResetDialogState(); }
};

// Controls 1 to 4 are plain buttons, 6 is the tab control and 20 is the static that marks a page's
// place. Only 20 gets a rectangle, because the page position test reads its corner (12, 40). Kind
// 8 gives a modal dialog, 9 a modeless one.
FwDialogTemplate Definition(unsigned id, int kind = 8) {
  FwDialogTemplate t;
  t.id = id;
  t.kind = kind;
  for (int c : {1, 2, 3, 4, 6, 20}) {
    FwControlDef d;
    d.id = c;
    d.controlClass = c == 6 ? kFwCtlTab : c == 20 ? kFwCtlStatic : kFwCtlButton;
    if (c == 20) {
      d.rect[0] = 12;
      d.rect[1] = 40;
      d.rect[2] = 200;
      d.rect[3] = 150;
    }
    t.controls.push_back(d);
  }
  return t;
}

struct Log {
  std::vector<std::string> lines;
};
// Reaches the procedure through a global because the nested dialogs are run with null window data.
// It must point to a live Log before RunDialog.
Log *g_log = nullptr;

// The runner's current id follows RunDialog, so the nested levels run through templates
// of the resource file; their ids stand in for three different dialogs.
int TemplateLevel(FwObject dialog, FwEvent *event);
// Indexed by g_level: the first press of 17 opens 6170, the second 3300, and 0 would open nothing.
// A test resets g_level first and may press 17 at most three times.
unsigned g_next[3] = {6170, 3300, 0};
int g_level = 0;

// The nested RunDialog returns only after the inner dialog has closed, so the "back in" line shows
// the current id as the runner restored it.
int TemplateLevel(FwObject dialog, FwEvent *event) {
  if (event->code == kFwEventCreate) {
    g_log->lines.push_back("open " + std::to_string(GetCurrentDialogId()) + " depth " +
                           std::to_string(GetModalDepth()));
  } else if (event->code == kFwEventCommand && event->param == 17) {
    // The level is advanced before the nested call, so that the inner dialog's own press of 17
    // already reads the next entry.
    unsigned next = g_next[g_level++];
    if (next) RunDialog(8, next, kDialogStyle, TemplateLevel, nullptr);
    g_log->lines.push_back("back in " + std::to_string(GetCurrentDialogId()));
  } else if (event->code == kFwEventCommand && (event->param == 1 || event->param == 2)) {
    CloseDialogWindow(dialog);
  }
  return 0;
}

TEST_F(Runner, NestedDialogsGiveBackTheEnclosingDialogWhenTheyClose) {
  Log log;
  g_log = &log;
  g_level = 0;
  // 6150 opens 6170 from its Help button, which opens 3300; each is closed by OK.
  PushScriptedDialog({6150, {FwPress(17), FwPress(1)}});
  PushScriptedDialog({6170, {FwPress(17), FwPress(1)}});
  PushScriptedDialog({3300, {FwPress(1)}});
  RunDialog(8, 6150, kDialogStyle, TemplateLevel, nullptr);
  // 6150 and 6170 each press 17 before 1, so all three are open before the first one closes.
  // Closing 3300 logs "back in 6170", closing 6170 logs "back in 6150"; closing 6150 logs nothing,
  // as no level waits for it.
  std::vector<std::string> want = {"open 6150 depth 1", "open 6170 depth 2", "open 3300 depth 3",
                                   "back in 6170",      "back in 6150"};
  EXPECT_EQ(log.lines, want);
  EXPECT_EQ(GetCurrentDialogId(), 0u);
  EXPECT_EQ(GetModalDepth(), 0);
  EXPECT_EQ(GetSavedDialogCount(), 0);
}

// Packs an event into one number, code * 100 + param, so command 15 with param 2 becomes 1502.
// Dividing by 100 gives the code back as long as param stays within 0 to 99. Null window data is
// allowed and records nothing.
int CloseRecorder(FwObject dialog, FwEvent *event) {
  auto *seen = static_cast<std::vector<int> *>(GetWinData(dialog));
  if (seen) seen->push_back(event->code * 100 + event->param);
  if (event->code == kFwEventCommand && event->param == 2) CloseDialogWindow(dialog);
  return 0;
}

TEST_F(Runner, TheCloseBoxReachesTheProcedureAsCancelNeverAsCloseRequest) {
  std::vector<int> seen;
  RunDialog(8, 6150, kDialogStyle, CloseRecorder, &seen);   // no script: the close box
  // An ASSERT, because seen[1] below must not be read when fewer than two events arrived.
  ASSERT_GE(seen.size(), 2u);
  for (int code : seen) EXPECT_NE(code / 100, kFwEventClose);
  EXPECT_EQ(seen[1], 15 * 100 + 2);
}

TEST_F(Runner, SuppressedDialogsPostTheirErrorAndDoNotRun) {
  SetUserInterfaceSuppressed(true);
  std::vector<int> seen;
  EXPECT_EQ(RunDialog(8, 6150, kDialogStyle, CloseRecorder, &seen), 0);
  // Not even the create event may reach the procedure.
  EXPECT_TRUE(seen.empty());
  EXPECT_TRUE(HasError(kMsgDialogsSuppressed));
}

TEST_F(Runner, AMissingTemplateIsAnErrorAndLeavesTheStackAsItWas) {
  std::vector<int> seen;
  EXPECT_EQ(RunDialog(8, 12345, kDialogStyle, CloseRecorder, &seen), 0);
  EXPECT_TRUE(HasError(kMsgDialogTemplateMissing));
  // A failed start must leave no trace: neither the missing dialog's id as the current one nor an
  // entry among the saved ones.
  EXPECT_EQ(GetCurrentDialogId(), 0u);
  EXPECT_EQ(GetSavedDialogCount(), 0);
}

std::vector<std::string> *g_status = nullptr;
// A null text is stored as "", so a hint cleared with null and one cleared with an empty string
// compare alike.
void RecordStatus(const char *text) { g_status->push_back(text ? text : ""); }

// Takes its sample in the create event, while the dialog counts as running, and writes it through
// the window data, which must point to an int.
int ProbeOrdinary(FwObject dialog, FwEvent *event) {
  if (event->code == kFwEventCreate)
    *static_cast<int *>(GetWinData(dialog)) = IsOrdinaryDialogRunning();
  if (event->code == kFwEventCommand && event->param == 2) CloseDialogWindow(dialog);
  return 0;
}

TEST_F(Runner, TheProgressDialogShowsNoStatusAndIsNoOrdinaryDialog) {
  std::vector<std::string> status;
  g_status = &status;
  DialogShellHooks hooks;
  hooks.setStatusBarText = RecordStatus;
  SetDialogShellHooks(hooks);
  // Neither 0 nor 1, so the checks also fail if the create event never came.
  int ordinary = -1;
  RunDialog(8, kProgressDialogId, kDialogStyle, ProbeOrdinary, &ordinary);
  EXPECT_EQ(ordinary, 0);
  EXPECT_TRUE(status.empty());
  RunDialog(8, 6150, kDialogStyle, ProbeOrdinary, &ordinary);
  EXPECT_EQ(ordinary, 1);
  // The help hint while it runs, gone with it.
  ASSERT_EQ(status.size(), 2u);
  EXPECT_FALSE(status[0].empty());
  EXPECT_EQ(status[1], "");
}

// Asks for the cancel from inside the create event. A modeless dialog is refused and has no script
// or loop here to end it, so it closes itself.
int ProbeCancel(FwObject dialog, FwEvent *event) {
  auto *answers = static_cast<std::vector<int> *>(GetWinData(dialog));
  if (event->code == kFwEventCreate) {
    answers->push_back(static_cast<int>(CancelCurrentDialog()));
    if (GetWinType(dialog) == kFwKindModelessDialog) CloseDialogWindow(dialog);
  }
  if (event->code == kFwEventCommand && event->param == 2) CloseDialogWindow(dialog);
  return 0;
}

TEST_F(Runner, CancelCurrentDialogClosesOnlyModalDialogs) {
  std::vector<int> answers;
  RunDialog(9, 6150, kDialogStyle, ProbeCancel, &answers);
  RunDialog(8, 6150, kDialogStyle, ProbeCancel, &answers);
  // The modeless run comes first and answers 0; the modal run answers 1.
  std::vector<int> want = {0, 1};
  EXPECT_EQ(answers, want);
}

TEST_F(Runner, DialogKeysMoveTheFocusAndTurnEscIntoCancel) {
  FwDialogTemplate t = Definition(3100, 9);
  // A modeless dialog stays open after the call, which returns its window; the test can then send
  // keys by hand and has to close the window itself.
  auto w = static_cast<FwObject>(RunDialogFromDefinition(&t, kDialogStyle, CloseRecorder, nullptr));
  ASSERT_TRUE(w);
  SetFwFocus(GetDlgCtl(w, 1));
  // In these checks kFwKeyShiftTab takes the focus from control 1 to 2 and kFwKeyTab takes it
  // back. A key that moved the focus returns 1.
  FwEvent next{kFwEventKey, kFwKeyShiftTab, 0, 0};
  EXPECT_EQ(HandleDialogKeys(w, &next, 3100, 7, 0), 1);
  EXPECT_EQ(GetFwFocus(), GetDlgCtl(w, 2));
  FwEvent back{kFwEventKey, kFwKeyTab, 0, 0};
  HandleDialogKeys(w, &back, 3100, 7, 0);
  EXPECT_EQ(GetFwFocus(), GetDlgCtl(w, 1));
  FwEvent esc{kFwEventKey, kFwKeyEsc, 0, 0};
  // Esc returns 0, but the event itself has been rewritten into a command whose param is the
  // cancel id passed in, here 7. The close event below is turned into the same command.
  EXPECT_EQ(HandleDialogKeys(w, &esc, 3100, 7, 0), 0);
  EXPECT_EQ(esc.code, kFwEventCommand);
  EXPECT_EQ(esc.param, 7);
  FwEvent close{kFwEventClose, 0, 0, 0};
  HandleDialogKeys(w, &close, 3100, 7, 0);
  EXPECT_EQ(close.code, kFwEventCommand);
  EXPECT_EQ(close.param, 7);
  std::vector<int> *none = nullptr;
  SetWinData(w, none);
  CloseFwWindow(w);
}

// -1 means that no activation has been seen yet; a global, since the frame's procedure has no
// captures.
int g_depthAtActivation = -1;

TEST_F(Runner, AMinimisedApplicationWaitsForActivationBeforeTheDialogShows) {
  FwObject frame = CreateFwObject(kFwKindWindow, kFwApplication);
  SetWinAttr(kFwApplication, kFwAttrFrame, frame);
  ShowWin(frame, 1);
  SetWinAttr(frame, kFwAttrMinimised, 1);
  // The user restores the application: an event already queued.
  SetWinEventProc(frame, [](FwObject f, FwEvent *) {
    // The depth is read first, before the activation lets the waiting runner go on.
    g_depthAtActivation = GetModalDepth();
    SetWinAttr(f, kFwAttrMinimised, 0);
    OnAppActivated();
    return 0;
  });
  // Queued before RunDialog, since nothing else in the test would end the wait. The frame's
  // procedure ignores the code, so 100 has no meaning of its own.
  PostWinEvent(frame, FwEvent{100, 0, 0, 0});
  std::vector<int> seen;
  RunDialog(8, 6150, kDialogStyle, CloseRecorder, &seen);
  // Activated before the dialog counted as open: the wait came first.
  EXPECT_EQ(g_depthAtActivation, 0);
  EXPECT_EQ(GetWinAttr(frame, kFwAttrMinimised), 0);
  // With the frame hidden there is no wait: the event reaches the frame from the
  // dialog's own loop.
  ShowWin(frame, 0);
  // Set again because the procedure cleared it during the first run; only the hidden frame differs
  // now.
  SetWinAttr(frame, kFwAttrMinimised, 1);
  PostWinEvent(frame, FwEvent{100, 0, 0, 0});
  RunDialog(8, 6150, kDialogStyle, CloseRecorder, &seen);
  EXPECT_EQ(g_depthAtActivation, 1);
  // The application lets go of the frame before it is destroyed, so the attribute never names a
  // dead object.
  SetWinAttr(kFwApplication, kFwAttrFrame, 0);
  DestroyFwObject(frame);
}

// ---- Tabbed dialogs -----------------------------------------------------------------------------

struct PageLog {
  std::vector<std::string> lines;
};
PageLog *g_pages = nullptr;

int PageProc(FwObject page, FwEvent *event) {
  if (event->code == kFwEventCreate)
    g_pages->lines.push_back("page " + std::to_string(GetFwDialogTemplateId(page)));
  return 0;
}
void Leave(FwObject page, void *) {
  g_pages->lines.push_back("leave " + std::to_string(GetFwDialogTemplateId(page)));
}

// The first value is the id that SelectTabPageById looks for, the third the template id that the
// log shows: id 3 is index 2 and logs 3330.
TabPage g_tabPages[3] = {{1, 3246, 3350, PageProc, Leave, nullptr},
                         {2, 3248, 3360, PageProc, Leave, nullptr},
                         {3, 3249, 3330, PageProc, Leave, nullptr}};

// The tabs must be initialised before the first page is selected. On the way out the page is ended
// before its dialog closes.
int TabOwner(FwObject dialog, FwEvent *event) {
  auto *tabs = static_cast<TabbedDialog *>(GetWinData(dialog));
  if (event->code == kFwEventCreate) {
    InitTabbedDialog(GetDlgCtl(dialog, 6), tabs);
    SelectTabPage(dialog, GetDlgCtl(dialog, 6), 0);
  } else if (event->code == kFwEventCommand && event->param == 6 && event->a == kTabSelChange) {
    SwitchTabPage(GetDlgCtl(dialog, 6), dialog, tabs);
  } else if (event->code == kFwEventCommand && (event->param == 1 || event->param == 2)) {
    // Only OK collects the open page; Cancel ends it without a "leave" line.
    if (event->param == 1) CallTabPageHandler(tabs);
    EndTabbedDialog(tabs);
    CloseDialogWindow(dialog);
  }
  return 0;
}

TEST_F(Runner, CtrlTabWrapsAroundThePagesAndTheLeaveCallbackCollectsEachPage) {
  PageLog log;
  g_pages = &log;
  TabbedDialog tabs{3, -1, 0, g_tabPages, 20};
  FwDialogTemplate t = Definition(3200);
  // From index 0, Ctrl+Shift+Tab wraps back to index 2 (3330), Ctrl+Tab wraps forward to 0 (3350)
  // and then goes on to 1 (3360). OK then collects 3360, the last line expected.
  PushScriptedDialog({3200, {FwKey(kFwKeyTab, kFwModCtrl | kFwModShift),
                             FwKey(kFwKeyTab, kFwModCtrl), FwKey(kFwKeyTab, kFwModCtrl),
                             FwPress(1)}});
  RunDialogFromDefinition(&t, kDialogStyle, TabOwner, &tabs);
  std::vector<std::string> want = {"page 3350",  "leave 3350", "page 3330", "leave 3330",
                                   "page 3350",  "leave 3350", "page 3360", "leave 3360"};
  EXPECT_EQ(log.lines, want);
  EXPECT_EQ(tabs.pageWindow, 0);
  EXPECT_EQ(GetCurrentDialogId(), 0u);
}

TEST_F(Runner, APagesPlaceIsThePlaceholderAndSelectingTheSamePageDoesNothing) {
  PageLog log;
  g_pages = &log;
  // The 20 names the placeholder control of Definition, whose left and top the page window must
  // take over.
  TabbedDialog tabs{3, -1, 0, g_tabPages, 20};
  FwDialogTemplate t = Definition(3201, 9);
  auto w = static_cast<FwObject>(RunDialogFromDefinition(&t, kDialogStyle, TabOwner, &tabs));
  ASSERT_TRUE(tabs.pageWindow);
  int r[4];
  GetWinOuterRect(tabs.pageWindow, r);
  EXPECT_EQ(r[0], 12);
  EXPECT_EQ(r[1], 40);
  EXPECT_EQ(GetWinParent(tabs.pageWindow), w);
  FwObject before = tabs.pageWindow;
  EXPECT_EQ(SelectTabPage(w, GetDlgCtl(w, 6), 0), before);
  // Still just the line from the create event: the page was neither left nor built a second time.
  EXPECT_EQ(log.lines.size(), 1u);
  EXPECT_EQ(SelectTabPageById(w, GetDlgCtl(w, 6), 3), tabs.pageWindow);
  EXPECT_EQ(tabs.current, 2);
  EndTabbedDialog(&tabs);
  CloseDialogWindow(w);
  EXPECT_EQ(GetCurrentDialogId(), 0u);
}

TEST_F(Runner, OnePageConsumesCtrlTabWithoutChange) {
  PageLog log;
  g_pages = &log;
  TabbedDialog tabs{1, -1, 0, g_tabPages, 20};
  FwDialogTemplate t = Definition(3202);
  PushScriptedDialog({3202, {FwKey(kFwKeyTab, kFwModCtrl), FwPress(2)}});
  RunDialogFromDefinition(&t, kDialogStyle, TabOwner, &tabs);
  // With a page count of 1 the key neither leaves the page nor reopens it, and Cancel collects
  // nothing, so the opening line stays alone.
  std::vector<std::string> want = {"page 3350"};
  EXPECT_EQ(log.lines, want);
}

}  // namespace
