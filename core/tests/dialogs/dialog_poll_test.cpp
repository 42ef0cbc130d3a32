// Polls of a dialog that watches a device, in the headless loop: the first request is
// answered, later ones only when the device's input changed, so a dialog whose device says
// nothing more ends at its close box instead of polling for ever; device steps of a script
// reach the device hook, and without one a strict script fails at that step.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dialogs/dialog_poll.h"
#include "dialogs/dialog_runner.h"
#include "platform/framework/framework.h"
#include "platform/framework/fw_dialogs.h"

namespace {
namespace dialog_poll_test {

using namespace cv;

int g_deviceValue = 0;

int Device(FwObject, const FwScriptStep &step) {
  g_deviceValue = step.value;
  NoteDialogDeviceInput();
  return 1;
}

struct Watcher {
  std::vector<int> seen;  // the device's value at each poll
  bool closedItself = false;
};

// Polls again after each poll; the device's value 9 ends the dialog.
int WatchingProc(FwObject dialog, FwEvent *event) {
  auto *w = static_cast<Watcher *>(GetWinData(dialog));
  if (event->code == kFwEventCreate) {
    RequestDialogPoll(dialog);
  } else if (event->code == kFwEventDestroyed) {
    CancelDialogPoll(dialog);
  } else if (event->code == kFwEventCommand && event->param == kDialogPollCommand) {
    w->seen.push_back(g_deviceValue);
    if (g_deviceValue == 9) {
      w->closedItself = true;
      CloseDialogWindow(dialog);
      return 0;
    }
    RequestDialogPoll(dialog);
  } else if (event->code == kFwEventCommand && (event->param == 1 || event->param == 2)) {
    CloseDialogWindow(dialog);
  }
  return 0;
}

FwDialogTemplate Definition() {
  FwDialogTemplate t;
  t.kind = 8;
  t.id = 3101;
  t.title = "Watching";
  t.controls.push_back(FwControlDef{1, kFwCtlButton, "OK", {0, 0, 10, 10}, kFwStyleDefault});
  t.controls.push_back(FwControlDef{2, kFwCtlButton, "Cancel", {0, 20, 10, 30}, 0});
  return t;
}

std::string g_faults;
void RecordFault(FwObject, std::size_t step, int fault) {
  g_faults += std::to_string(step) + ":" + std::to_string(fault) + " ";
}

class DialogPoll : public ::testing::Test {
 protected:
  void SetUp() override {
    ClearScriptedDialogs();
    saved_ = GetFwScriptHooks();
    FwScriptHooks hooks;
    hooks.fault = RecordFault;
    SetFwScriptHooks(hooks);
    SetFwDeviceHook(Device);
    g_deviceValue = 0;
    g_faults.clear();
  }
  void TearDown() override {
    SetFwScriptHooks(saved_);
    SetFwDeviceHook(nullptr);
    ClearScriptedDialogs();
  }
  static void Script(std::vector<FwScriptStep> steps) {
    FwDialogScript s;
    s.dialogId = 3101;
    s.strict = true;
    s.steps = std::move(steps);
    PushScriptedDialog(s);
  }
  static Watcher Run() {
    Watcher w;
    FwDialogTemplate t = Definition();
    RunDialogFromDefinition(&t, kDialogStyle, WatchingProc, &w);
    return w;
  }
  FwScriptHooks saved_;
};

TEST_F(DialogPoll, PollsFollowTheDevicesInputAndEnd) {
  const struct Case {
    const char *what;
    std::vector<FwScriptStep> steps;
    std::vector<int> seen;
    bool closedItself;
  } cases[] = {
      {"no input: one poll, then the close box", {}, {0}, false},
      {"each input polled once", {FwDevice(0, 0, 1), FwDevice(5, 5, 2)}, {1, 2}, false},
      {"the same input twice is new input", {FwDevice(0, 0, 3), FwDevice(0, 0, 3)}, {3, 3}, false},
      {"the device ends the dialog", {FwDevice(0, 0, 4), FwDevice(0, 0, 9), FwPress(1)}, {4, 9}, true},
      {"a button between inputs", {FwDevice(0, 0, 1), FwPress(2)}, {1}, false},
  };
  for (const Case &c : cases) {
    g_deviceValue = 0;
    Script(c.steps);
    const Watcher w = Run();
    EXPECT_EQ(w.seen, c.seen) << c.what;
    EXPECT_EQ(w.closedItself, c.closedItself) << c.what;
  }
  EXPECT_EQ(ScriptedDialogsLeft(), 0u);
}

TEST_F(DialogPoll, ADeviceStepWithoutADeviceFailsTheStrictScript) {
  SetFwDeviceHook(nullptr);
  Script({FwDevice(1, 2, 1), FwPress(1)});
  const Watcher w = Run();
  EXPECT_EQ(g_faults, std::to_string(0) + ":" + std::to_string(kFwFaultNoDevice) + " ");
  // The dialog is cancelled at once: no poll reaches it.
  EXPECT_TRUE(w.seen.empty());
}

}  // namespace dialog_poll_test
}  // namespace
