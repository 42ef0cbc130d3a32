// The ButtonPad records: pads in the order they were made, each with its buttons; creating,
// replacing and destroying pads, adding and removing buttons (with the separators tidied),
// width, title, showing and docking, the button states that follow the commands, pressing
// a button, and the start-up copies that As Default restores.
#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "menus/button_pads.h"
#include "menus/menu_refresh.h"
#include "menus/menu_records.h"
#include "menus/button_pad_windows.h"
#include "statements/command_info/command_info.h"
#include "foundation/error_stack.h"
#include "windows/map/map_tools.h"
#include "foundation/mbstring.h"
#include "foundation/message_ids.h"
#include "platform/framework/fw_menus.h"
#include "language/programs/programs.h"
#include "language/statements/statement_files.h"
#include "menus/toolbar_manager.h"
#include "menus/menus_internal.h"
#include "foundation/value.h"
#include "windows/registry/window_registry.h"

namespace cv {

namespace {

constexpr int kToolCaptionHeight = 16;
// Pads made without a position start at this y, then step down by one caption, one button and two
// margins per pad, which is where the caption height above comes in.
constexpr int kToolAreaTop = 80;

// The pads are held through unique_ptr, so a ButtonPadRecord pointer handed out stays good while
// other pads come and go. It dies with its own pad. The snapshot holds plain copies that share
// nothing with the live list.
struct PadState {
  std::vector<std::unique_ptr<ButtonPadRecord>> pads;
  std::vector<ButtonPadRecord> snapshot;
  std::uint16_t toolNumberCounter = 1000;
  // While this is not 0 the EnablePadButtons functions answer 1 and change nothing. It is a plain
  // value and not a nesting count, so one HoldPadUpdates(0) ends several holds.
  int holdSync = 0;
  PadButtonRecord currentToolButton;
  bool currentToolSet = false;
};

// Reaching the state builds the menus first, so code that must not trigger that asks
// AreMenusPending before it calls this. The state is allocated before EnsureMenusBuilt runs and is
// never deleted, so it has no destructor to run at exit.
PadState &Pads() {
  static PadState *s = new PadState;
  EnsureMenusBuilt();
  return *s;
}

const ButtonMetrics kSmallButtons{};

bool IsBuiltinCommand(std::uint16_t command) { return command < kFirstCustomCommand; }

// Names the pad in the error the way the caller did: ID 3 gives " ID: 3", while 0 or kNoPadId
// gives a space and the title, or the space alone for a null title.
void PostUnknownPad(const char *title, std::uint16_t id) {
  std::string what = id != kNoPadId && id >= 1 ? " ID: " + std::to_string(id) : std::string(" ") + (title ? title : "");
  PostError(4, kMsgUnknownButtonPad, what.c_str(), nullptr);
}

int IndexOf(const ButtonPadRecord *pad) {
  auto &pads = Pads().pads;
  for (std::size_t i = 0; i < pads.size(); ++i)
    if (pads[i].get() == pad) return static_cast<int>(i);
  return -1;
}

// A pad's windows paint it again when they are next updated.
void InvalidatePad(const ButtonPadRecord *pad) {
  if (FwObject w = GetPadFloatWindow(pad)) InvalidateWindow(w, nullptr);
  if (FwObject w = GetPadDockedWindow(pad)) InvalidateWindow(w, nullptr);
}

// Brings the floating size, the docked row and the windows in line with the pad's buttons and
// width. It has to run after either changes. The floating rectangle keeps its top left corner;
// only right and bottom are worked out again.
void Relayout(ButtonPadRecord *pad) {
  const ButtonMetrics &m = GetButtonMetrics();
  // The floating client width that holds `width` buttons per row.
  int width = 2 * m.mx + 2;
  int counted = 0;
  // Separators add their own width but do not count as buttons. With a width of 2 and the buttons
  // A, separator, B, C, the sum is 2 * mx + 2 + w + (s + 1) + w, and the loop stops before C.
  for (const PadButtonRecord &b : pad->buttons) {
    if (counted >= pad->width) break;
    if (b.kind == kPadSeparator) {
      width += m.s + 1;
    } else {
      width += m.w;
      ++counted;
    }
  }
  // A pad that is empty or holds only separators has no button to measure by.
  if (counted == 0) width = MinPadWidth();
  int laid = width;
  const int height = LayoutPadButtons(pad, &laid, 0);
  pad->floatRect[2] = pad->floatRect[0] + laid;
  pad->floatRect[3] = pad->floatRect[1] + height;
  // A docked pad's new width moves the pads right of it.
  if (pad->docked && GetDockedPad(pad->toolbarRow, pad->toolbarSlot) == pad) LayoutToolbarRow(pad->toolbarRow, 0);
  SyncPadWindows(pad);
  InvalidatePad(pad);
}

// Separators never double, never start a pad in pairs and never end one.
void TidySeparators(std::vector<PadButtonRecord> *buttons) {
  auto &b = *buttons;
  // The index stays put after an erase, so a longer run is reduced step by step. Separator,
  // separator, A, separator, separator, separator, B, separator ends as A, separator, B. A single
  // separator at the start stays. Writing the test as i + 1 < size keeps it right for an empty
  // list.
  for (std::size_t i = 0; i + 1 < b.size();) {
    if (b[i].kind == kPadSeparator && b[i + 1].kind == kPadSeparator) {
      if (i == 0) b.erase(b.begin(), b.begin() + 2);
      else b.erase(b.begin() + static_cast<std::ptrdiff_t>(i));
    } else {
      ++i;
    }
  }
  while (!b.empty() && b.back().kind == kPadSeparator) b.pop_back();
}

// Must be called before a button is erased. The current tool is kept as a copy, so it is matched
// by its tool number and not by its address.
void ForgetToolButton(const PadButtonRecord &b) {
  PadState &s = Pads();
  if (b.kind == kPadToolButton && s.currentToolSet && s.currentToolButton.toolNumber == b.toolNumber) {
    s.currentToolSet = false;
    s.currentToolButton = PadButtonRecord{};
    s.currentToolButton.toolNumber = 65535;
  }
}

// Makes the copy that goes into a pad. A built-in command that is not available can only turn the
// button off here; a source that is already disabled stays disabled.
PadButtonRecord Appended(const PadButtonRecord &source) {
  PadButtonRecord b = source;
  // A built-in command's button is enabled while the command is, unless its own Disable
  // clause says otherwise.
  if (IsBuiltinCommand(b.command) && b.command != 65535 && !IsMenuCommandShownEnabled(b.command)) b.enabled = 0;
  // The source's position means nothing in this pad. Only a starting width is given, and both
  // callers run Relayout once the button is in.
  std::memset(b.rect, 0, sizeof b.rect);
  b.rect[2] = b.kind == kPadSeparator ? GetButtonMetrics().s : GetButtonMetrics().w;
  return b;
}

// Applies a change to the matching buttons of all pads and repaints each touched pad once, however
// many of its buttons matched. The answer is 1 even when nothing matched. The apply step must not
// add or remove buttons, since the loops are walking those lists.
template <typename Match, typename Apply>
int ForEachButton(Match match, Apply apply) {
  for (auto &pad : Pads().pads) {
    bool changed = false;
    for (PadButtonRecord &b : pad->buttons)
      if (match(b)) {
        apply(b);
        changed = true;
      }
    if (changed) InvalidatePad(pad.get());
  }
  return 1;
}

bool Checkable(const PadButtonRecord &b) { return b.kind == kPadToggleButton || b.kind == kPadToolButton; }

void SetToolButtonChecked(ButtonPadRecord *pad, int index) {
  PadButtonRecord &b = pad->buttons[static_cast<std::size_t>(index)];
  // One tool is current: the check moves from the other custom tool buttons to this one.
  for (auto &p : Pads().pads)
    for (PadButtonRecord &other : p->buttons)
      if (other.kind == kPadToolButton && &other != &b) other.checked = 0;
  // Buttons that share an ID are checked together, on whichever pad they sit. 65535 stands for no
  // ID, and passing it on would check every checkable button without one, so such a button is set
  // directly.
  if (b.buttonId != 65535) CheckPadButtonsById(b.buttonId, 1);
  else b.checked = 1;
}

}  // namespace

const ButtonMetrics &GetButtonMetrics() { return kSmallButtons; }

// Ignores case and answers the pad made first when titles repeat, which SetButtonPadTitle does not
// prevent. A null title finds nothing.
ButtonPadRecord *FindButtonPadByName(const char *title) {
  SettleMenuStates();
  if (!title) return nullptr;
  for (auto &pad : Pads().pads)
    if (StringsEqualNoCase(pad->title, title)) return pad.get();
  return nullptr;
}

ButtonPadRecord *FindButtonPadById(std::uint16_t id) {
  SettleMenuStates();
  for (auto &pad : Pads().pads)
    if (pad->id == id) return pad.get();
  return nullptr;
}

// A given ID decides alone and the title is then ignored. kNoPadId must not reach the search by
// ID, because the pads without an ID of their own carry that value and the first of them would be
// found.
ButtonPadRecord *FindButtonPad(const char *title, std::uint16_t id) {
  return id != kNoPadId ? FindButtonPadById(id) : FindButtonPadByName(title);
}

int CountButtonPads() { return static_cast<int>(Pads().pads.size()); }

ButtonPadRecord *GetButtonPad(int index) {
  SettleMenuStates();
  auto &pads = Pads().pads;
  return index >= 0 && index < static_cast<int>(pads.size()) ? pads[static_cast<std::size_t>(index)].get() : nullptr;
}

std::uint16_t NewToolButtonNumber() { return Pads().toolNumberCounter++; }

// The owner recorded here is what RemoveProgramButtons later compares to find a program's buttons.
// Only tool buttons use up a tool number.
PadButtonRecord NewPadButton(std::uint16_t kind) {
  PadButtonRecord b;
  b.kind = kind;
  b.owner = CurrentMenuOwner();
  if (kind == kPadToolButton) b.toolNumber = NewToolButtonNumber();
  return b;
}

// Makes a pad, replacing the one it stands for: IDs 1 to 7 are matched by ID, anything else by
// title. The answer is null when the limit is reached. The list owns the pad returned, so the
// pointer lasts until that pad is destroyed.
ButtonPadRecord *CreateButtonPad(const char *title, std::uint16_t id, const ButtonPadSettings &settings) {
  PadState &s = Pads();
  const bool standard = id >= 1 && id <= 7;
  ButtonPadRecord *old = standard ? FindButtonPadById(id) : FindButtonPadByName(title ? title : "");
  int count = CountButtonPads();
  // The pad about to be replaced does not count, so making an existing pad again works even when
  // the list is full.
  if (old) --count;
  if (count >= kMaxButtonPads) return nullptr;
  if (old) DestroyButtonPad(old->title, standard ? id : kNoPadId);
  const ButtonMetrics &m = GetButtonMetrics();
  auto pad = std::make_unique<ButtonPadRecord>();
  strcpyn(pad->title, title ? title : "", sizeof pad->title);
  // IDs 1 to 7 and 0 are kept; another number, such as 9, becomes kNoPadId, and the pad is then
  // found by its title.
  pad->id = standard ? id : (id == 0 ? 0 : kNoPadId);
  pad->owner = CurrentMenuOwner();
  pad->initialShow = settings.show;
  pad->docked = settings.fixed;
  pad->width = static_cast<std::int16_t>(std::max(1, settings.width));
  // A row counts only together with a slot; without one both are stored as -1.
  pad->toolbarRow = static_cast<std::int16_t>(settings.slot >= 0 ? settings.row : -1);
  pad->toolbarSlot = static_cast<std::int16_t>(settings.slot >= 0 ? settings.slot : -1);
  // The default places repeat after 20 pads: with 20 others present the cascade is 0 again and the
  // new pad starts at the first place.
  const int cascade = count % 20;
  // An x of -1 alone selects the default place, and y is then not looked at.
  if (settings.x != -1) {
    pad->floatRect[0] = settings.x;
    pad->floatRect[1] = settings.y;
  } else {
    pad->floatRect[0] = 35;
    pad->floatRect[1] = kToolAreaTop + (kToolCaptionHeight + m.h + 2 * m.my) * cascade;
  }
  for (const PadButtonRecord &b : settings.buttons) pad->buttons.push_back(Appended(b));
  const int rowHeight = std::max(14, m.h + 2 * m.gy + 2);
  const int row = std::max<int>(0, pad->toolbarRow);
  pad->dockRect[1] = rowHeight * row;
  // Room for one button more than the pad has, separators counted as full buttons: 3 entries give
  // 4 * w. AlterButtonPad adds one w for each button to keep this going.
  pad->dockRect[2] = (static_cast<int>(pad->buttons.size()) + 1) * m.w;
  pad->dockRect[3] = pad->dockRect[1] + rowHeight + 2;
  // Set before Relayout, which ends by syncing the windows from the record.
  pad->shown = settings.show;
  Relayout(pad.get());
  s.pads.push_back(std::move(pad));
  ButtonPadRecord *made = s.pads.back().get();
  // Docking waits until the pad is in the list, and the windows are synced once more after it,
  // from the record as docking left it.
  if (made->docked && made->shown) DockButtonPad(made, kDockQuiet, nullptr);
  SyncPadWindows(made);
  return made;
}

// The order matters: the current tool is forgotten, the pad leaves its row and its windows close
// while the record still exists, and the erase then frees it. The title may be the pad's own, as
// CreateButtonPad passes it, because it is not read after the erase.
int DestroyButtonPad(const char *title, std::uint16_t id) {
  ButtonPadRecord *pad = FindButtonPad(title, id);
  if (!pad) {
    PostUnknownPad(title, id);
    return 0;
  }
  for (const PadButtonRecord &b : pad->buttons) ForgetToolButton(b);
  RemoveDockedPad(pad);
  ClosePadWindows(pad);
  auto &pads = Pads().pads;
  pads.erase(pads.begin() + IndexOf(pad));
  return 1;
}

int AlterButtonPad(const char *title, std::uint16_t id, const PadButtonRecord &button) {
  ButtonPadRecord *pad = FindButtonPad(title, id);
  if (!pad) return 0;
  pad->buttons.push_back(Appended(button));
  pad->dockRect[2] += GetButtonMetrics().w;
  Relayout(pad);
  return 1;
}

int RemovePadButtons(const char *title, std::uint16_t id, std::uint16_t key, int byButtonId) {
  ButtonPadRecord *pad = FindButtonPad(title, id);
  if (!pad) return 0;
  auto &b = pad->buttons;
  for (std::size_t i = 0; i < b.size();) {
    if ((byButtonId ? b[i].buttonId : b[i].command) == key) {
      ForgetToolButton(b[i]);
      b.erase(b.begin() + static_cast<std::ptrdiff_t>(i));
    } else {
      ++i;
    }
  }
  TidySeparators(&b);
  Relayout(pad);
  return 0;
}

// Goes by the owner of each button, not of the pad. A null program is turned away because it would
// match any button whose owner is null.
void RemoveProgramButtons(ProgramContext *program) {
  if (!program) return;
  auto &pads = Pads().pads;
  for (std::size_t i = 0; i < pads.size();) {
    ButtonPadRecord *pad = pads[i].get();
    auto &b = pad->buttons;
    const std::size_t before = b.size();
    for (std::size_t k = 0; k < b.size();) {
      if (b[k].owner == program) {
        ForgetToolButton(b[k]);
        b.erase(b.begin() + static_cast<std::ptrdiff_t>(k));
      } else {
        ++k;
      }
    }
    // A pad goes when this call took its last button; one that was empty before stays. The erase
    // moves the next pad into place i, so the loop continues without counting up.
    if (before && b.empty()) {
      RemoveDockedPad(pad);
      ClosePadWindows(pad);
      pads.erase(pads.begin() + static_cast<std::ptrdiff_t>(i));
      continue;
    }
    if (b.size() != before) {
      TidySeparators(&b);
      Relayout(pad);
    }
    ++i;
  }
}

// Each part is optional: a width of 0 or less, a y of -1 and a row of -1 leave the width, the
// floating place and the toolbar position as they are.
int SetButtonPadWidth(const char *title, std::uint16_t id, int width, int x, int y, int row, int slot) {
  ButtonPadRecord *pad = FindButtonPad(title, id);
  if (!pad) {
    PostUnknownPad(title, id);
    return 0;
  }
  // The record keeps 16 signed bits, so a larger width is cut to 32767 and does not wrap to a
  // negative one.
  if (width > 0) pad->width = static_cast<std::int16_t>(std::min(width, 32767));
  if (y != -1) {
    // Moves the rectangle without resizing it: 35, 80, 135, 110 moved to 200, 50 becomes 200, 50,
    // 300, 80. Relayout then sets the size anew.
    const int w = pad->floatRect[2] - pad->floatRect[0], h = pad->floatRect[3] - pad->floatRect[1];
    pad->floatRect[0] = x;
    pad->floatRect[1] = y;
    pad->floatRect[2] = x + w;
    pad->floatRect[3] = y + h;
  }
  if (row != -1) {
    pad->toolbarRow = static_cast<std::int16_t>(row);
    pad->toolbarSlot = static_cast<std::int16_t>(slot);
  }
  Relayout(pad);
  // A docked pad given a toolbar position goes there.
  if (row != -1 && pad->docked && pad->shown) {
    // The pad leaves its row before it is docked again. Row and slot are written a second time so
    // that the position asked for holds whatever the steps before did to those fields.
    RemoveDockedPad(pad);
    pad->toolbarRow = static_cast<std::int16_t>(row);
    pad->toolbarSlot = static_cast<std::int16_t>(slot);
    DockButtonPad(pad, kDock, nullptr);
  }
  return 1;
}

int SetButtonPadTitle(const char *title, std::uint16_t id, const char *newTitle) {
  ButtonPadRecord *pad = FindButtonPad(title, id);
  if (!pad) return 0;
  strcpyn(pad->title, newTitle ? newTitle : "", sizeof pad->title);
  SyncPadWindows(pad);
  return 1;
}

int ShowButtonPad(const char *title, std::uint16_t id, int show) {
  ButtonPadRecord *pad = FindButtonPad(title, id);
  if (!pad) return 0;
  pad->shown = show ? 1 : 0;
  // A docked pad keeps its docking while hidden: it leaves its row, and comes back to it.
  if (pad->docked) {
    if (show) DockButtonPad(pad, kDock, nullptr);
    else RemoveDockedPad(pad);
  }
  SyncPadWindows(pad);
  return 1;
}

// A hidden pad only has its flag changed here; it takes its place in a row when ShowButtonPad
// shows it. A pad already in the wanted state just has its windows synced.
int SetButtonPadFixed(const char *title, std::uint16_t id, int fixed) {
  ButtonPadRecord *pad = FindButtonPad(title, id);
  if (!pad) return 0;
  if (fixed && !pad->docked) {
    pad->docked = 1;
    if (pad->shown) DockButtonPad(pad, kDockHideFloat, nullptr);
  } else if (!fixed && pad->docked) {
    // When the undocking answers 0 the flag is cleared here, so the pad counts as floating either
    // way.
    if (!DockButtonPad(pad, kUndockShowFloat, nullptr)) pad->docked = 0;
  }
  SyncPadWindows(pad);
  return 1;
}

void SnapshotButtonPads() {
  PadState &s = Pads();
  s.snapshot.clear();
  for (auto &pad : s.pads) {
    s.snapshot.push_back(*pad);
    // A copy has no windows: the pad made again from it gets its own.
    s.snapshot.back().floatWindow = s.snapshot.back().dockedWindow = 0;
  }
}

// Destroys the live pad and makes it again from its start-up copy. A positive ID selects by ID,
// otherwise the title does. The pad must exist now, or the error is posted.
int RestoreDefaultButtonPad(const char *title, int id) {
  const std::uint16_t key = id > 0 ? static_cast<std::uint16_t>(id) : kNoPadId;
  ButtonPadRecord *pad = FindButtonPad(title, key);
  if (!pad) {
    PostUnknownPad(title, key);
    return 0;
  }
  // Destroying the pad frees its title, which the search of the snapshot still needs.
  const std::string oldTitle = pad->title;
  DestroyButtonPad(pad->title, key);
  const ButtonPadRecord *copy = nullptr;
  for (const ButtonPadRecord &c : Pads().snapshot)
    if (id > 0 ? c.id == id : StringsEqualNoCase(c.title, oldTitle.c_str())) copy = &c;
  // A pad without a start-up copy stays destroyed, and that counts as success. The same holds for
  // a pad restored by title whose copy has no buttons, while one restored by ID is made again even
  // when empty.
  if (!copy || (id <= 0 && copy->buttons.empty())) return 1;
  const ButtonPadRecord saved = *copy;  // the snapshot may not move, but the copy is ours
  ButtonPadSettings settings;
  // Made hidden, so that CreateButtonPad does not dock it before the saved row and slot are back.
  // The saved docking and showing are put in below and acted on once.
  settings.show = 0;
  settings.width = saved.width;
  settings.buttons = saved.buttons;
  ButtonPadRecord *made = CreateButtonPad(title && *title ? title : saved.title, saved.id, settings);
  if (!made) return 0;
  made->docked = saved.docked;
  made->shown = saved.shown;
  std::memcpy(made->dockRect, saved.dockRect, sizeof made->dockRect);
  made->toolbarRow = saved.toolbarRow;
  made->toolbarSlot = saved.toolbarSlot;
  if (made->docked && made->shown) DockButtonPad(made, kDockQuiet, nullptr);
  SyncPadWindows(made);
  return 1;
}

// The titles and IDs are collected first, because each restore erases from the list and appends to
// it. Only IDs 1 to 7 are passed on; the other pads go by title.
void RecreateButtonPads() {
  std::vector<std::pair<std::string, int>> pads;
  for (auto &pad : Pads().pads) pads.emplace_back(pad->title, pad->id >= 1 && pad->id <= 7 ? pad->id : -1);
  for (const auto &p : pads) RestoreDefaultButtonPad(p.first.c_str(), p.second);
}

// Pending menus are dropped before Pads() is reached, since that would have them built. The
// windows close while their records still exist. The tool number counter is not reset, so numbers
// go on from where they were.
void FreeButtonPads() {
  ForgetPendingMenus();
  PadState &s = Pads();
  ClearToolbarManager();
  for (auto &pad : s.pads) ClosePadWindows(pad.get());
  CloseToolbarManagerWindow();
  CancelPadSizing();
  s.pads.clear();
  s.snapshot.clear();
  s.holdSync = 0;
  s.currentToolSet = false;
  s.currentToolButton = PadButtonRecord{};
}

// A button's own state given after a change of the tables: the refresh that change put off
// runs first, so that it does not undo what is given here when it runs later.
int CheckPadButtonsById(std::uint16_t buttonId, int checked) {
  SettleMenuStates();
  return ForEachButton([&](const PadButtonRecord &b) { return b.buttonId == buttonId && Checkable(b); },
                       [&](PadButtonRecord &b) { b.checked = checked ? 1 : 0; });
}

int CheckPadButtonsByCommand(std::uint16_t command, int checked) {
  SettleMenuStates();
  return ForEachButton([&](const PadButtonRecord &b) { return b.command == command && Checkable(b); },
                       [&](PadButtonRecord &b) { b.checked = checked ? 1 : 0; });
}

int EnablePadButtonsById(std::uint16_t buttonId, int enabled) {
  SettleMenuStates();
  // A change that comes during a hold is dropped and not stored. HoldPadUpdates(0) reads the
  // states of the built-in commands afresh instead.
  if (Pads().holdSync) return 1;
  return ForEachButton([&](const PadButtonRecord &b) { return b.buttonId == buttonId; },
                       [&](PadButtonRecord &b) { b.enabled = enabled ? 1 : 0; });
}

// Enabling also needs the command to be available, so a request to enable can leave the button
// disabled. EnablePadButtonsById makes no such test.
int EnablePadButtonsByCommand(std::uint16_t command, int enabled) {
  SettleMenuStates();
  if (Pads().holdSync) return 1;
  return ForEachButton([&](const PadButtonRecord &b) { return b.command == command; },
                       [&](PadButtonRecord &b) { b.enabled = enabled && IsMenuCommandAvailable(command) ? 1 : 0; });
}

void HoldPadUpdates(int hold) {
  // No pad exists before the menus are built; the built pads take the commands' states.
  if (AreMenusPending()) return;
  Pads().holdSync = hold;
  if (hold) return;
  ForEachButton([](const PadButtonRecord &b) { return IsBuiltinCommand(b.command) && b.kind != kPadSeparator; },
                [](PadButtonRecord &b) { b.enabled = IsMenuCommandShownEnabled(b.command) ? 1 : 0; });
}

// Takes a command's new state to its buttons: what 1 is the check, 2 the enabling. While the menus
// are pending the change is noted instead, as touching the pads would build them.
void PadButtonsFollowCommand(unsigned command, int what, int state) {
  // 0 and 65535 name no command, and a larger value would be cut to 16 bits and hit another one:
  // 65537 would become 1.
  if (command == 0 || command >= 65535) return;
  if (AreMenusPending()) {
    NotePendingCommandState(command, what, state);
    return;
  }
  const auto id = static_cast<std::uint16_t>(command);
  if (what == 1) {
    // A built-in tool taken (its command checked) leaves no program tool in use: their
    // buttons are unchecked, so that a click takes such a tool again.
    if (state && IsToolCommand(id))
      ForEachButton([](const PadButtonRecord &b) { return b.kind == kPadToolButton && !IsBuiltinCommand(b.command) && b.checked; },
                    [](PadButtonRecord &b) { b.checked = 0; });
    CheckPadButtonsByCommand(id, state);
  } else if (what == 2) {
    EnablePadButtonsByCommand(id, state);
  }
}

// Answers 1 when the caller should run *command now. A custom tool answers 0 but still sets
// *command, which is how PressPadButton tells it from a press that did nothing, where *command
// stays 0.
int PerformButtonAction(ButtonPadRecord *pad, int index, std::uint16_t *command) {
  *command = 0;
  if (!pad || index < 0 || index >= static_cast<int>(pad->buttons.size())) return 0;
  PadButtonRecord &b = pad->buttons[static_cast<std::size_t>(index)];
  if (b.kind == kPadSeparator || !b.enabled) return 0;
  InvalidatePad(pad);
  if (b.kind == kPadToolButton) {
    if (b.checked) return 0;  // the tool in use already: nothing is sent again
    SetToolButtonChecked(pad, index);
    PadState &s = Pads();
    // Copied after the check is set, so the copy shows the tool as checked. Tools return before
    // CommandInfo is cleared and leave it as it was.
    s.currentToolButton = b;
    s.currentToolSet = true;
    *command = b.command;
    return IsBuiltinCommand(b.command) ? 1 : 0;
  }
  if (b.kind == kPadToggleButton) {
    const int checked = b.checked ? 0 : 1;
    if (b.buttonId != 65535) CheckPadButtonsById(b.buttonId, checked);
    else b.checked = static_cast<std::uint16_t>(checked);
  }
  // The handler hears which button was pushed (CommandInfo 7, the other places empty).
  ClearCommandInfo();
  SetCommandInfo(7, kTagInteger, b.buttonId == 65535 ? -1 : static_cast<int>(b.buttonId));
  *command = b.command;
  return 1;
}

// The result stays 1 unless a command is run or reported as not available. A push button without a
// command, or whose command is disabled in the menus, does nothing and still gives 1.
void PressPadButton(ButtonPadRecord *pad, int index, int *result) {
  *result = 1;
  std::uint16_t command = 0;
  if (PerformButtonAction(pad, index, &command)) {
    if (command != 65535 && IsMenuCommandShownEnabled(command)) {
      const ProgramControlHooks hooks = GetProgramControlHooks();
      *result = hooks.runMenuCommand ? hooks.runMenuCommand(command) : PostMenuCommandNotAvailable(command);
    }
    return;
  }
  // A custom tool taken runs nothing now: it becomes the tool of the map windows, whose
  // gesture then calls its handler.
  if (command != 0 && command != 65535 && !IsBuiltinCommand(command)) SetCurrentToolByCommand(command);
}

// Presses the first button with this ID, in the order the pads were made. The answer is 1 even if
// that button is disabled, and 0 only when no button has the ID.
int PressButtonById(std::uint16_t buttonId, int *result) {
  *result = 1;
  SettleMenuStates();
  for (auto &pad : Pads().pads) {
    for (std::size_t i = 0; i < pad->buttons.size(); ++i) {
      if (pad->buttons[i].buttonId != buttonId) continue;
      ButtonPadRecord *p = pad.get();
      PressPadButton(p, static_cast<int>(i), result);
      // The command just run may have changed the pads, so neither loop may go on after it.
      return 1;
    }
  }
  return 0;
}

}  // namespace cv
