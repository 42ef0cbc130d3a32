// The headless menu state: command records (check mark, enabled, text) and the system
// menus of windows, kept in maps. One thread, as the rest of the framework.
#include "platform/framework/fw_menus.h"

#include <map>
#include <string>
#include <unordered_map>
#include <vector>

namespace cv {

namespace {

struct CommandState {
  bool checked = false;
  bool enabled = true;
  bool enableGiven = false;  // noted only between Begin and End of the notes
  bool checkGiven = false;
  std::string text;
};

struct MenuState {
  // Looked up by every state change of the menu refresh (hundreds per table opened or
  // closed): hashed, as nothing walks them in order.
  std::unordered_map<unsigned, CommandState> commands;
  std::map<unsigned, bool> groups;
  std::map<FwObject, std::vector<unsigned>> systemMenus;
  unsigned menuWindow = 0;
  int hold = 0;
  bool changedWhileHeld = false;
  unsigned refreshes = 0;
  bool noting = false;
};

MenuState &Menus() {
  static MenuState *s = new MenuState;
  return *s;
}

FwMenuCommandObserver g_commandObserver = nullptr;

void Changed() {
  MenuState &m = Menus();
  if (m.hold > 0) m.changedWhileHeld = true;
  else ++m.refreshes;
}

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
  CommandState &c = Menus().commands[command];
  if (Menus().noting) c.checkGiven = true;
  if (c.checked == (checked != 0)) return;
  c.checked = checked != 0;
  Changed();
  if (g_commandObserver) g_commandObserver(command, 1, c.checked ? 1 : 0);
}

int IsFwMenuCommandChecked(unsigned command) {
  auto it = Menus().commands.find(command);
  return it != Menus().commands.end() && it->second.checked ? 1 : 0;
}

void EnableFwMenuCommand(unsigned command, int enabled) {
  CommandState &c = Menus().commands[command];
  if (Menus().noting) c.enableGiven = true;
  if (c.enabled == (enabled != 0)) return;
  c.enabled = enabled != 0;
  Changed();
  if (g_commandObserver) g_commandObserver(command, 2, c.enabled ? 1 : 0);
}

void SetFwMenuCommandObserver(FwMenuCommandObserver observer) { g_commandObserver = observer; }

int IsFwMenuCommandEnabled(unsigned command) {
  auto it = Menus().commands.find(command);
  return it == Menus().commands.end() || it->second.enabled ? 1 : 0;
}

void SetFwMenuCommandText(unsigned command, const char *text) {
  Menus().commands[command].text = text ? text : "";
  Changed();
}

const char *GetFwMenuCommandText(unsigned command) {
  auto it = Menus().commands.find(command);
  return it == Menus().commands.end() ? "" : it->second.text.c_str();
}

void BeginFwMenuCommandNotes() {
  for (auto &[command, c] : Menus().commands) c.enableGiven = c.checkGiven = false;
  Menus().noting = true;
}

void EndFwMenuCommandNotes() {
  if (!Menus().noting) return;
  Menus().noting = false;
  for (auto &[command, c] : Menus().commands) c.enableGiven = c.checkGiven = false;
}

int WasFwMenuCommandEnableGiven(unsigned command) {
  auto it = Menus().commands.find(command);
  return it != Menus().commands.end() && it->second.enableGiven ? 1 : 0;
}

int WasFwMenuCommandCheckGiven(unsigned command) {
  auto it = Menus().commands.find(command);
  return it != Menus().commands.end() && it->second.checkGiven ? 1 : 0;
}

void EnableFwMenuGroup(unsigned group, int enabled) {
  bool &on = Menus().groups.emplace(group, true).first->second;
  if (on == (enabled != 0)) return;
  on = enabled != 0;
  Changed();
}

int IsFwMenuGroupEnabled(unsigned group) {
  auto it = Menus().groups.find(group);
  return it == Menus().groups.end() || it->second ? 1 : 0;
}

void HoldFwMenuUpdates(int hold) {
  MenuState &m = Menus();
  if (hold) {
    ++m.hold;
    return;
  }
  if (m.hold == 0) return;
  if (--m.hold == 0 && m.changedWhileHeld) {
    m.changedWhileHeld = false;
    ++m.refreshes;
  }
}

unsigned GetFwMenuBarRefreshCount() { return Menus().refreshes; }

int SetFwMenuWindow(unsigned kind) {
  MenuState &m = Menus();
  if (m.menuWindow == kind) return 0;
  m.menuWindow = kind;
  Changed();
  return 1;
}

unsigned GetFwMenuWindow() { return Menus().menuWindow; }

void ResetFwMenuState() {
  MenuState &m = Menus();
  m.commands.clear();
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
  items.erase(items.begin() + index);
}

void ReleaseFwSystemMenu(FwObject window) { Menus().systemMenus.erase(window); }

}  // namespace cv
