// The framework's dialogs and controls: templates from the resource file, the modal loop
// with scripted input and its cancel, the idle hook, and what controls keep.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/framework/fw_dialogs.h"
#include "dialogs/progress_meter.h"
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
    SetFwIdleHook(ProgressIdleHook);   // the hook the core installed (the progress meter's)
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

// ---- Strict scripts and the script hooks (a batch run's answers) ------------------------------

// A dialog whose procedure fills its lists on creation, as the system's dialogs do, and
// notes what its controls hold when OK is pressed.
struct Answered {
  std::vector<std::string> commands;
  std::string editOnOk, comboOnOk;
  int checkOnOk = -1, radioOnOk = -1, listOnOk = -1;
};

int AnsweredProc(FwObject dialog, FwEvent *event) {
  auto *a = static_cast<Answered *>(GetWinData(dialog));
  if (event->code == kFwEventCreate) {
    for (const char *s : {"Sum", "Average", "Count", "Counties"}) AddListItem(GetDlgCtl(dialog, 5), -1, s);
    for (const char *s : {"fips: Sum", "name: Blank"}) AddListItem(GetDlgCtl(dialog, 6), -1, s);
    return 0;
  }
  if (event->code != kFwEventCommand) return 0;
  a->commands.push_back(std::to_string(event->param));
  if (event->param == 1) {
    char text[64];
    GetWinText(GetDlgCtl(dialog, 4), text, sizeof text);
    a->editOnOk = text;
    GetWinText(GetDlgCtl(dialog, 5), text, sizeof text);
    a->comboOnOk = text;
    a->checkOnOk = IsCtlChecked(GetDlgCtl(dialog, 7));
    a->radioOnOk = IsCtlChecked(GetDlgCtl(dialog, 8));
    a->listOnOk = GetListSelIndex(GetDlgCtl(dialog, 6));
  }
  if (event->param == 1 || event->param == 2) EndFwDialog(dialog, event->param);
  return 0;
}

FwDialogTemplate AnsweredDialog(unsigned id) {
  FwDialogTemplate t;
  t.id = id;
  t.title = "Answered";
  const struct {
    int id, cls;
    unsigned style;
  } kControls[] = {{1, kFwCtlButton, 0},       {2, kFwCtlButton, 0},     {4, kFwCtlEdit, 0},
                   {5, kFwCtlComboBox, 0},     {6, kFwCtlListBox, kFwStyleMultiSelect},
                   {7, kFwCtlCheckBox, 0},     {8, kFwCtlRadio, 0},      {9, kFwCtlStatic, 0},
                   {10, kFwCtlEdit, kFwStyleDisabled}, {11, kFwCtlButton, kFwStyleHidden}};
  for (const auto &c : kControls) {
    FwControlDef d;
    d.id = c.id;
    d.controlClass = c.cls;
    d.style = c.style;
    t.controls.push_back(d);
  }
  return t;
}

struct HookLog {
  std::vector<std::string> faults;     // "step:fault"
  std::vector<int> cancelled;          // the scripted flag of each notice
  FwDialogScript give;
  int answer = kFwScriptNone;
  std::string titleSeen;
};
HookLog *g_log = nullptr;

FwScriptHooks LoggingHooks() {
  FwScriptHooks h;
  h.source = [](FwObject dialog, unsigned, FwDialogScript *out) {
    char title[64];
    GetWinText(dialog, title, sizeof title);
    g_log->titleSeen = title;
    *out = g_log->give;
    return g_log->answer;
  };
  h.fault = [](FwObject, std::size_t step, int fault) {
    g_log->faults.push_back(std::to_string(step) + ":" + std::to_string(fault));
  };
  h.cancelled = [](FwObject, int scripted) { g_log->cancelled.push_back(scripted); };
  return h;
}

class FwScriptedAnswers : public FwDialogs {
 protected:
  void SetUp() override {
    saved_ = GetFwScriptHooks();
    g_log = &log_;
    SetFwScriptHooks(LoggingHooks());
  }
  void TearDown() override {
    SetFwScriptHooks(saved_);
    g_log = nullptr;
    FwDialogs::TearDown();
  }
  int Run(Answered *a, unsigned id = 90) {
    FwDialogTemplate t = AnsweredDialog(id);
    return static_cast<int>(OpenDefinitionDialog(&t, 0, AnsweredProc, a));
  }
  FwScriptHooks saved_;
  HookLog log_;
};

TEST_F(FwScriptedAnswers, ValuesGoInTheWayEachControlTakesThem) {
  FwDialogScript s{90, {FwValue(4, "25 mi"), FwValue(5, "average"), FwValue(6, "name"), FwValue(7, "on"),
                        FwValue(8, "ON"), FwPress(1)}, true};
  PushScriptedDialog(s);
  Answered a;
  EXPECT_EQ(Run(&a), 1);
  EXPECT_EQ(a.editOnOk, "25 mi");
  EXPECT_EQ(a.comboOnOk, "Average");  // the item's own text, chosen letter case aside
  EXPECT_EQ(a.listOnOk, 1);           // the one item the text begins
  EXPECT_EQ(a.checkOnOk, 1);
  EXPECT_EQ(a.radioOnOk, 1);
  // Each value reached the procedure as the control's own notification.
  EXPECT_EQ(a.commands, (std::vector<std::string>{"4", "5", "6", "7", "8", "1"}));
  EXPECT_TRUE(log_.faults.empty());
  EXPECT_TRUE(log_.cancelled.empty());
  // An exact text wins over the items it begins.
  PushScriptedDialog({90, {FwValue(5, "Count"), FwPress(1)}, true});
  Answered b;
  EXPECT_EQ(Run(&b), 1);
  EXPECT_EQ(b.comboOnOk, "Count");
}

// Radio buttons in two groups: "set N on" checks N as a click does, clearing the others of
// its group and leaving the other group alone.
std::vector<int> g_radiosOnOk;

int RadioGroupsProc(FwObject dialog, FwEvent *event) {
  if (event->code == kFwEventCreate) {
    SetCtlChecked(GetDlgCtl(dialog, 20), 1);
    SetCtlChecked(GetDlgCtl(dialog, 22), 1);
    return 0;
  }
  if (event->code != kFwEventCommand) return 0;
  if (event->param == 1) {
    g_radiosOnOk.clear();
    for (int id = 20; id <= 24; ++id) g_radiosOnOk.push_back(IsCtlChecked(GetDlgCtl(dialog, id)));
  }
  if (event->param == 1 || event->param == 2) EndFwDialog(dialog, event->param);
  return 0;
}

TEST_F(FwScriptedAnswers, ARadioButtonTakesItsGroupsChoiceOver) {
  FwDialogTemplate t;
  t.id = 91;
  t.title = "Radios";
  const struct {
    int id, cls;
    unsigned style;
  } kControls[] = {{1, kFwCtlButton, 0},           {20, kFwCtlRadio, kFwStyleGroup}, {21, kFwCtlRadio, 0},
                   {22, kFwCtlRadio, kFwStyleGroup}, {23, kFwCtlRadio, 0},           {24, kFwCtlRadio, 0}};
  for (const auto &c : kControls) {
    FwControlDef d;
    d.id = c.id;
    d.controlClass = c.cls;
    d.style = c.style;
    t.controls.push_back(d);
  }
  PushScriptedDialog({91, {FwValue(21, "on"), FwValue(24, "on"), FwPress(1)}, true});
  EXPECT_EQ(OpenDefinitionDialog(&t, 0, RadioGroupsProc, nullptr), 1);
  EXPECT_EQ(g_radiosOnOk, (std::vector<int>{0, 1, 0, 0, 1}));
  EXPECT_TRUE(log_.faults.empty());
}

TEST_F(FwScriptedAnswers, AStepNoUserCouldTakeCancelsTheDialog) {
  const struct {
    FwScriptStep step;
    int fault;
  } kCases[] = {
      {FwValue(44, "x"), kFwFaultNoControl},   {FwPress(44), kFwFaultNoControl},
      {FwValue(10, "x"), kFwFaultDisabled},    {FwType(10, "x"), kFwFaultDisabled},
      {FwPress(11), kFwFaultHidden},           {FwValue(5, "Median"), kFwFaultNoItem},
      {FwValue(5, "Cou"), kFwFaultAmbiguous},  {FwSelect(5, 4), kFwFaultNoItem},
      {FwValue(7, "maybe"), kFwFaultBadValue}, {FwValue(8, "off"), kFwFaultBadValue},
      {FwValue(9, "x"), kFwFaultNoValue},      {FwValue(1, "x"), kFwFaultNoValue},
      {FwPress(4), kFwFaultNotButton},         {FwPress(6), kFwFaultNotButton},
  };
  for (const auto &c : kCases) {
    log_ = HookLog{};
    // The OK after the failed step is never pressed: the rest was meant for another state.
    PushScriptedDialog({90, {FwValue(4, "typed"), c.step, FwPress(1)}, true});
    Answered a;
    EXPECT_EQ(Run(&a), 2) << c.step.id << " " << c.step.text;
    EXPECT_EQ(a.commands, (std::vector<std::string>{"4"})) << c.step.id << " " << c.step.text;
    EXPECT_EQ(log_.faults, (std::vector<std::string>{"1:" + std::to_string(c.fault)})) << c.step.id << " "
                                                                                     << c.step.text;
    EXPECT_TRUE(log_.cancelled.empty());  // the fault told why already
  }
  // A lenient script goes on past a control it cannot find, as it always did.
  log_ = HookLog{};
  PushScriptedDialog({90, {FwValue(44, "x"), FwPress(1)}});
  Answered a;
  EXPECT_EQ(Run(&a), 1);
  EXPECT_TRUE(log_.faults.empty());
}

TEST_F(FwScriptedAnswers, TheSourceAnswersDialogsNoQueuedScriptIsFor) {
  // Given: the source sees the dialog as made, title included.
  log_.give = {90, {FwValue(4, "from the source"), FwPress(1)}, true};
  log_.answer = kFwScriptGiven;
  Answered a;
  EXPECT_EQ(Run(&a), 1);
  EXPECT_EQ(a.editOnOk, "from the source");
  EXPECT_EQ(log_.titleSeen, "Answered");
  // A queued script comes first; the source is not asked.
  log_.titleSeen.clear();
  PushScriptedDialog({90, {FwPress(2)}});
  Answered queued;
  EXPECT_EQ(Run(&queued), 2);
  EXPECT_EQ(log_.titleSeen, "");
  // Refused: cancelled at once, quietly, through the close box.
  log_.answer = kFwScriptRefused;
  Answered refused;
  EXPECT_EQ(Run(&refused), 2);
  EXPECT_TRUE(refused.commands.empty());
  EXPECT_TRUE(log_.cancelled.empty());
}

TEST_F(FwScriptedAnswers, ADialogCancelledForWantOfAnswersIsTold) {
  Answered none;
  EXPECT_EQ(Run(&none), 2);
  EXPECT_EQ(log_.cancelled, (std::vector<int>{0}));
  // Answers that leave the dialog open are used up: told as scripted.
  log_ = HookLog{};
  log_.give = {90, {FwValue(4, "x")}, true};
  log_.answer = kFwScriptGiven;
  Answered open;
  EXPECT_EQ(Run(&open), 2);
  EXPECT_EQ(log_.cancelled, (std::vector<int>{1}));
  // A dialog its answers close is not.
  log_ = HookLog{};
  log_.give = {90, {FwPress(2)}, true};
  log_.answer = kFwScriptGiven;
  Answered closed;
  EXPECT_EQ(Run(&closed), 2);
  EXPECT_TRUE(log_.cancelled.empty());
}

}  // namespace
