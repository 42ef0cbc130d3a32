// The Window menu's list of windows: after the window-list placeholder, one numbered item
// per open document window (commands 620..628), a tenth and later window reached through
// one chooser item (614), the front window's item checked. Choosing an item brings its
// window to the front.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "dialogs/dialog_runner.h"
#include "foundation/error_stack.h"
#include "foundation/message_ids.h"
#include "platform/framework/fw_dialogs.h"
#include "foundation/mbstring.h"
#include "menus/menu_records.h"
#include "menus/menus_internal.h"
#include "platform/framework/fw_menus.h"
#include "foundation/res_string.h"
#include "foundation/text_fit.h"
#include "windows/registry/window_registry.h"

namespace cv {

namespace {

constexpr std::uint32_t kFirstWindowCommand = 620;
constexpr std::uint32_t kLastWindowCommand = 628;
// Past the listed items the commands still choose a document window by its place.
constexpr std::uint32_t kLastIndexedWindowCommand = 699;
constexpr std::uint32_t kChooserCommand = 614;

bool IsListItem(const MenuItemRecord &item) {
  return (item.commandId >= kFirstWindowCommand && item.commandId <= kLastWindowCommand) ||
         item.commandId == kChooserCommand;
}

bool IsListedDocumentType(int type) {
  switch (type) {
    case 1: case 2: case 3: case 4: case 6: case 7: case 27: case 28: return true;
    default: return false;
  }
}

// The windows the chooser lists: the document windows but text windows (type 6).
bool IsChooserType(int type) { return type != 6 && IsListedDocumentType(type); }

std::vector<FwObject> ChooserWindows() {
  std::vector<FwObject> windows;
  WindowCursor cursor;
  for (FwObject w = NextDocWindow(true, &cursor); w; w = NextDocWindow(false, &cursor)) {
    int type = 0;
    GetWindowTypeAndData(w, &type, nullptr);
    if (IsChooserType(type)) windows.push_back(w);
  }
  return windows;
}

constexpr unsigned kChooserDialogId = 5020;
constexpr int kChooserList = 4;

struct Chooser {
  std::vector<FwObject> windows;
  int initial = -1;
  int result = -1;
};
Chooser *g_chooser = nullptr;

int WindowChooserProc(FwObject dialog, FwEvent *event) {
  if (!g_chooser) return 0;
  const FwObject list = GetDlgCtl(dialog, kChooserList);
  if (event->code == kFwEventCreate) {
    const FwObject front = GetFrontWindow();
    for (std::size_t i = 0; i < g_chooser->windows.size(); ++i) {
      int type = 0;
      GetWindowTypeAndData(g_chooser->windows[i], &type, nullptr);
      char title[101] = "";
      GetWindowTitle(type, g_chooser->windows[i], title, sizeof title);
      AddListItem(list, -1, title);
      if (g_chooser->windows[i] == front) g_chooser->initial = static_cast<int>(i);
    }
    if (g_chooser->initial >= 0) SetListSel(list, g_chooser->initial, 1);
    return 0;
  }
  if (event->code != kFwEventCommand) return 0;
  const bool doubleClick = event->param == kChooserList && event->a == kFwNotifyDoubleClick;
  if (event->param == 1 || doubleClick) {
    const int chosen = GetListSelIndex(list);
    if (chosen != g_chooser->initial) g_chooser->result = chosen;
    CloseDialogWindow(dialog);
  } else if (event->param == 2) {
    CloseDialogWindow(dialog);
  }
  return 0;
}

std::string Text(unsigned id, const char *fallback) { return ResStringExists(id) ? LoadResString(id) : fallback; }

}  // namespace

void RefreshWindowList() {
  std::vector<MenuItemRecord> made;
  bool listedAny = false;
  WindowCursor cursor;
  const FwObject front = GetFrontWindow();
  bool frontListed = false;
  for (FwObject w = NextDocWindow(true, &cursor); w; w = NextDocWindow(false, &cursor)) {
    int type = 0;
    GetWindowTypeAndData(w, &type, nullptr);
    if (!IsListedDocumentType(type)) continue;
    const int n = static_cast<int>(made.size()) + 1;
    if (n > 10) break;
    MenuItemRecord item;
    // Only the front window's entry takes a check mark: the others are plain items, which
    // the desktop draws without an empty check box.
    item.flags = kMenuItemEnabled;
    strcpyn(item.help, Text(kMsgWindowItemHelp, "").c_str(), sizeof item.help);
    if (n <= 9) {
      char title[512] = "";
      GetWindowTitle(type, w, title, sizeof title);
      FormatFittingText(item.text, sizeof item.text, "&%d. %s", n, title);
      item.commandId = kFirstWindowCommand + static_cast<std::uint32_t>(n) - 1;
      item.window = w;
      if (w == front) {
        item.flags |= kMenuItemCheckable | kMenuItemChecked;
        frontListed = true;
      }
    } else {
      strcpyn(item.text, Text(kMsgMoreWindows, "More Windows...").c_str(), sizeof item.text);
      item.commandId = kChooserCommand;
      if (front && !frontListed) item.flags |= kMenuItemCheckable | kMenuItemChecked;
    }
    listedAny = true;
    made.push_back(item);
  }
  for (std::uint32_t c : {610u, 611u, 612u, 613u}) EnableFwMenuCommand(c, listedAny ? 1 : 0);
  // Unbuilt menus list the windows when they are built.
  if (AreMenusPending()) return;
  MenuRecord *menu = FindMenuRecord(WindowListMenuId());
  if (!menu) return;
  auto &items = menu->items;
  std::size_t at = 0;
  while (at < items.size() && items[at].kind != kMenuItemWindowList) ++at;
  if (at == items.size()) return;
  // The old list goes; the new one follows the placeholder, set off by a separator line.
  std::size_t end = at + 1;
  while (end < items.size() && IsListItem(items[end])) ++end;
  items.erase(items.begin() + static_cast<std::ptrdiff_t>(at + 1), items.begin() + static_cast<std::ptrdiff_t>(end));
  if (made.empty()) items[at].flags &= ~kMenuItemSeparator;
  else items[at].flags |= kMenuItemSeparator;
  items.insert(items.begin() + static_cast<std::ptrdiff_t>(at + 1), made.begin(), made.end());
  MarkMenuBarStale();
}

// Command 614: the window chosen in the list of all document windows comes to the front;
// choosing the one in front already changes nothing.
int RunWindowChooser() {
  Chooser chooser;
  chooser.windows = ChooserWindows();
  g_chooser = &chooser;
  RunDialog(8, kChooserDialogId, 0, WindowChooserProc, nullptr);
  g_chooser = nullptr;
  if (chooser.result < 0 || chooser.result >= static_cast<int>(chooser.windows.size())) return 1;
  ActivateAppWindow(chooser.windows[static_cast<std::size_t>(chooser.result)]);
  return 1;
}

// Commands 620..628: the window of that item comes to the front; 614 the chooser. -1 for
// other commands.
int RunWindowListCommand(long command) {
  if (command == static_cast<long>(kChooserCommand)) return RunWindowChooser();
  if (command < static_cast<long>(kFirstWindowCommand) || command > static_cast<long>(kLastIndexedWindowCommand))
    return -1;
  RefreshWindowList();
  const MenuRecord *menu = FindMenuRecord(WindowListMenuId());
  if (menu)
    for (const MenuItemRecord &item : menu->items)
      if (item.commandId == static_cast<std::uint32_t>(command) && item.window) {
        ActivateAppWindow(item.window);
        return 1;
      }
  // Without a Window menu the n-th listed document window is meant all the same.
  int n = 0;
  WindowCursor cursor;
  for (FwObject w = NextDocWindow(true, &cursor); w; w = NextDocWindow(false, &cursor)) {
    int type = 0;
    GetWindowTypeAndData(w, &type, nullptr);
    if (!IsListedDocumentType(type)) continue;
    if (++n == command - static_cast<long>(kFirstWindowCommand) + 1) {
      ActivateAppWindow(w);
      return 1;
    }
  }
  PostError(4, kMsgBadWindowHandle, std::to_string(command).c_str(), nullptr);
  return 0;
}

}  // namespace cv
