// Polls of dialogs that watch a device. A request is kept with the input generation of the
// dialog's last poll; the idle moment sends it when it is the first or the input moved on.
#include "dialogs/dialog_poll.h"

#include <cstdint>
#include <map>

#include "dialogs/dialog_runner.h"
#include "dialogs/progress_meter.h"
#include "platform/framework/framework.h"

namespace cv {

namespace {

struct PollState {
  std::uint64_t inputGeneration = 1;
  // Dialogs with a poll asked for, and the generation their last poll saw (0: none yet).
  std::map<FwObject, std::uint64_t> pending;
  std::map<FwObject, std::uint64_t> seen;
};

PollState &Polls() {
  static PollState *s = new PollState;
  return *s;
}

}  // namespace

void RequestDialogPoll(FwObject dialog) {
  if (!dialog) return;
  PollState &p = Polls();
  auto it = p.seen.find(dialog);
  p.pending[dialog] = it == p.seen.end() ? 0 : it->second;
}

void CancelDialogPoll(FwObject dialog) {
  Polls().pending.erase(dialog);
  Polls().seen.erase(dialog);
}

void NoteDialogDeviceInput() { ++Polls().inputGeneration; }

int DeliverDialogPoll(FwObject dialog) {
  PollState &p = Polls();
  // Requests of dialogs that are gone are dropped.
  std::erase_if(p.pending, [](const auto &e) { return !FwObjectExists(e.first); });
  std::erase_if(p.seen, [](const auto &e) { return !FwObjectExists(e.first); });
  auto it = p.pending.find(dialog);
  if (it == p.pending.end()) return 0;
  if (it->second != 0 && it->second == p.inputGeneration) return 0;
  p.pending.erase(it);
  p.seen[dialog] = p.inputGeneration;
  FwEvent e{kFwEventCommand, kDialogPollCommand, 0, 0};
  SendWinEvent(dialog, &e);
  return 1;
}

int DialogIdleHook(FwObject dialog) {
  if (ProgressIdleHook(dialog)) return 1;
  return DeliverDialogPoll(dialog);
}

}  // namespace cv
