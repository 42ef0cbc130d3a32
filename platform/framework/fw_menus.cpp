// The headless menu state: command records (check mark, enabled, text) and the system
// menus of windows, kept in maps. One thread, as the rest of the framework.
#include "platform/framework/fw_menus.h"

#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/framework/framework_app.h"

namespace cv {

namespace {

// A command's record: a default one (enabled, not checked, nothing noted) is all zeros, so
// a command never given a state needs no entry.
enum : std::uint8_t {
  kCmdDisabled = 1,
  kCmdChecked = 2,
  kCmdEnableGiven = 4,  // noted only between Begin and End of the notes
  kCmdCheckGiven = 8,
  kCmdProgramOff = 16,  // a program disabled the command; kCmdRulesOn: the state it had
  kCmdRulesOn = 32,
};

// The records of the commands. The menu refresh gives hundreds of states per table opened
// or closed, nearly all to the built-in commands below kDirectCommands: those are a byte
// each, found by their number; the programs' commands (32000 and up) are hashed.
class CommandStates {
 public:
  static constexpr unsigned kDirectCommands = 2600;
  // Creates the record when it is missing. The returned reference stays good while other commands
  // are added: direct_ gets its full size in one go, so 2599 is its last index and 2600 the first
  // hashed command, and an unordered_map keeps its elements in place when it rehashes. Only Clear
  // ends it.
  std::uint8_t &At(unsigned command) {
    if (command < kDirectCommands) {
      if (direct_.empty()) direct_.assign(kDirectCommands, 0);
      return direct_[command];
    }
    return others_[command];
  }
  // Reading adds no entry: a command without a record answers 0, the default state.
  std::uint8_t Get(unsigned command) const {
    if (command < kDirectCommands) return direct_.empty() ? 0 : direct_[command];
    auto it = others_.find(command);
    return it == others_.end() ? 0 : it->second;
  }
  void ClearFlags(std::uint8_t flags) {
    for (std::uint8_t &f : direct_) f = static_cast<std::uint8_t>(f & ~flags);
    for (auto &entry : others_) entry.second = static_cast<std::uint8_t>(entry.second & ~flags);
  }
  void Clear() {
    direct_.clear();
    others_.clear();
    texts.clear();
  }
  std::unordered_map<unsigned, std::string> texts;

 private:
  std::vector<std::uint8_t> direct_;
  std::unordered_map<unsigned, std::uint8_t> others_;
};

struct MenuState {
  CommandStates commands;
  std::map<unsigned, bool> groups;
  std::map<FwObject, std::vector<unsigned>> systemMenus;
  unsigned menuWindow = 0;
  int hold = 0;
  bool changedWhileHeld = false;
  unsigned refreshes = 0;
  bool noting = false;
};

// Allocated once and never deleted, so the state can still be used while static objects are
// destroyed at exit.
MenuState &Menus() {
  static MenuState *s = new MenuState;
  return *s;
}

FwMenuCommandObserver g_commandObserver = nullptr;
FwMenuStateSettler g_settler = nullptr;
bool g_unsettled = false;

// The flag is not lowered here. A settler that gives states through the functions below comes back
// into Settle, so it has to call SetFwMenuStatesUnsettled(0) before the first of them, or it would
// call itself without end.
void Settle() {
  if (g_unsettled && g_settler) g_settler();
}

void Changed() {
  MenuState &m = Menus();
  if (m.hold > 0) m.changedWhileHeld = true;
  else ++m.refreshes;
}

// The six default items are entered at the first request for a window, Restore at index 0 and
// Close at index 5. Callers test that the window exists first, so that no entry is made for one
// that is gone.
std::vector<unsigned> &SystemMenu(FwObject window) {
  auto &menus = Menus().systemMenus;
  auto it = menus.find(window);
  if (it == menus.end())
    it = menus.emplace(window, std::vector<unsigned>{kFwSysRestore, kFwSysMove, kFwSysSize, kFwSysMinimize,
                                                     kFwSysMaximize, kFwSysClose}).first;
  return it->second;
}

}  // namespace

void CheckFwMenuCommand(unsigned command, int checked) {
  Settle();
  MenuState &m = Menus();
  std::uint8_t &c = m.commands.At(command);
  // Noted before the comparison below, so that giving a command the state it already has counts as
  // given too.
  if (m.noting) c = static_cast<std::uint8_t>(c | kCmdCheckGiven);
  if (((c & kCmdChecked) != 0) == (checked != 0)) return;
  c = static_cast<std::uint8_t>(c ^ kCmdChecked);
  Changed();
  // Called last, with the record already stored, so an observer that asks for the state gets the
  // new one.
  if (g_commandObserver) g_commandObserver(command, 1, checked != 0 ? 1 : 0);
}

int IsFwMenuCommandChecked(unsigned command) {
  Settle();
  return Menus().commands.Get(command) & kCmdChecked ? 1 : 0;
}

void EnableFwMenuCommand(unsigned command, int enabled) {
  Settle();
  MenuState &m = Menus();
  std::uint8_t &c = m.commands.At(command);
  if (m.noting) c = static_cast<std::uint8_t>(c | kCmdEnableGiven);
  // Whoever sets the state now decides it again: a program's disabling is forgotten.
  c = static_cast<std::uint8_t>(c & ~(kCmdProgramOff | kCmdRulesOn));
  // The bit is stored inverted (set means disabled), hence the test for zero. Past this line the
  // states differ, so one flip is enough.
  if (((c & kCmdDisabled) == 0) == (enabled != 0)) return;
  c = static_cast<std::uint8_t>(c ^ kCmdDisabled);
  Changed();
  if (g_commandObserver) g_commandObserver(command, 2, enabled != 0 ? 1 : 0);
}

// Leaves the disabled bit alone and has to follow the call that disables, since
// EnableFwMenuCommand clears both marks. Enable(c, 0) and then Mark(c, 1) on a fresh command give
// 1 + 16 + 32 = 49; a later Enable(c, 1) strips it to 1 and flips that to 0.
void MarkFwMenuCommandProgramOff(unsigned command, int stateBefore) {
  Settle();
  std::uint8_t &c = Menus().commands.At(command);
  c = static_cast<std::uint8_t>((c & ~kCmdRulesOn) | kCmdProgramOff | (stateBefore ? kCmdRulesOn : 0));
}

int IsFwMenuCommandProgramOff(unsigned command, int *stateBefore) {
  Settle();
  const std::uint8_t c = Menus().commands.Get(command);
  if (stateBefore) *stateBefore = c & kCmdRulesOn ? 1 : 0;
  return c & kCmdProgramOff ? 1 : 0;
}

void SetFwMenuCommandObserver(FwMenuCommandObserver observer) { g_commandObserver = observer; }
void SetFwMenuStateSettler(FwMenuStateSettler settler) { g_settler = settler; }
void SetFwMenuStatesUnsettled(int unsettled) { g_unsettled = unsettled != 0; }

int IsFwMenuCommandEnabled(unsigned command) {
  Settle();
  return Menus().commands.Get(command) & kCmdDisabled ? 0 : 1;
}

// Counts as a change even when the text is the same; the observer is not told of texts.
void SetFwMenuCommandText(unsigned command, const char *text) {
  Settle();
  Menus().commands.texts[command] = text ? text : "";
  Changed();
}

// The pointer refers to the stored string: it holds until this command's text is set again or the
// menu state is reset.
const char *GetFwMenuCommandText(unsigned command) {
  Settle();
  const auto &texts = Menus().commands.texts;
  auto it = texts.find(command);
  return it == texts.end() ? "" : it->second.c_str();
}

void BeginFwMenuCommandNotes() {
  Menus().commands.ClearFlags(kCmdEnableGiven | kCmdCheckGiven);
  Menus().noting = true;
}

// Wipes the notes as well, so the two Was functions must be asked before this call; afterwards
// they answer 0.
void EndFwMenuCommandNotes() {
  if (!Menus().noting) return;
  Menus().noting = false;
  Menus().commands.ClearFlags(kCmdEnableGiven | kCmdCheckGiven);
}

int WasFwMenuCommandEnableGiven(unsigned command) {
  return Menus().commands.Get(command) & kCmdEnableGiven ? 1 : 0;
}

int WasFwMenuCommandCheckGiven(unsigned command) {
  return Menus().commands.Get(command) & kCmdCheckGiven ? 1 : 0;
}

// Any number of the hundred will do: 821 / 100 = 8 takes kCounts[7] = 21. Below 100 and from 2600
// on the answer is 0.
int FwMenuGroupCommandCount(unsigned group) {
  // Groups 100 .. 2500, by hundred.
  static constexpr std::uint8_t kCounts[25] = {31, 21, 13, 26, 4, 18, 9, 21, 10, 4, 2, 19, 0,
                                               0,  0,  27, 38, 10, 4, 8, 7, 1, 1,  1, 0};
  const unsigned g = group / 100;
  return g >= 1 && g <= 25 ? kCounts[g - 1] : 0;
}

void EnableFwMenuGroup(unsigned group, int enabled) {
  Settle();
  group -= group % 100;
  // A group not seen before enters as enabled, so enabling it first is no change.
  bool &on = Menus().groups.emplace(group, true).first->second;
  if (on != (enabled != 0)) {
    on = enabled != 0;
    Changed();
  }
  const int count = FwMenuGroupCommandCount(group);
  // Runs even when the group's state stayed the same, because single commands may have been
  // switched since. Without a hold each change counts: disabling an untouched group 800 adds 1 +
  // 21 = 22 refreshes, under a hold just one at the release.
  for (int n = 1; n <= count; ++n) EnableFwMenuCommand(group + static_cast<unsigned>(n), enabled);
}

int IsFwMenuGroupEnabled(unsigned group) {
  Settle();
  auto it = Menus().groups.find(group);
  return it == Menus().groups.end() || it->second ? 1 : 0;
}

void HoldFwMenuUpdates(int hold) {
  MenuState &m = Menus();
  if (hold) {
    ++m.hold;
    return;
  }
  // A release without a hold is ignored, so the depth never goes negative.
  if (m.hold == 0) return;
  if (--m.hold == 0 && m.changedWhileHeld) {
    m.changedWhileHeld = false;
    ++m.refreshes;
  }
}

unsigned GetFwMenuBarRefreshCount() {
  Settle();
  return Menus().refreshes;
}

int SetFwMenuWindow(unsigned kind) {
  Settle();
  MenuState &m = Menus();
  if (m.menuWindow == kind) return 0;
  m.menuWindow = kind;
  Changed();
  return 1;
}

unsigned GetFwMenuWindow() { return Menus().menuWindow; }

void SelectFwMenuItem(unsigned command, unsigned flags) {
  const bool closed = flags == kFwMenuSelectClosed;
  // Flags in the high 16 bits, command in the low 16: command 801 (0x321) with flags 0x80 gives
  // 0x00800321. Closing sends 0xFFFF0000 and drops the command.
  const std::uintptr_t word = closed ? (0xFFFFu << 16) : ((flags & 0xFFFFu) << 16) | (command & 0xFFFFu);
  SendFwRawMessage(GetFwFrame(), kFwMsgMenuSelect, word, closed ? 0 : 1);
}

// The refresh count, the system menus, the observer and the settler stay as they are, so a test
// compares refresh counts by difference.
void ResetFwMenuState() {
  MenuState &m = Menus();
  m.commands.Clear();
  m.groups.clear();
  m.menuWindow = 0;
  m.hold = 0;
  m.changedWhileHeld = false;
  m.noting = false;
}

int GetFwSystemMenuCount(FwObject window) {
  if (!FwObjectExists(window)) return 0;
  return static_cast<int>(SystemMenu(window).size());
}

unsigned GetFwSystemMenuCommand(FwObject window, int index) {
  if (!FwObjectExists(window)) return 0;
  const std::vector<unsigned> &items = SystemMenu(window);
  return index >= 0 && index < static_cast<int>(items.size()) ? items[static_cast<std::size_t>(index)] : 0;
}

void DeleteFwSystemMenuItem(FwObject window, int index) {
  if (!FwObjectExists(window)) return;
  std::vector<unsigned> &items = SystemMenu(window);
  if (index < 0 || index >= static_cast<int>(items.size())) return;
  // Later items move down by one: with Move (index 1) deleted, Size takes index 1. Deleting
  // several by index therefore goes from the last to the first.
  items.erase(items.begin() + index);
}

void ReleaseFwSystemMenu(FwObject window) { Menus().systemMenus.erase(window); }

}  // namespace cv
