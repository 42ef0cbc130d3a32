// The Window menu's list of windows: after the window-list placeholder, one numbered item
// per open document window (commands 620..628), a tenth and later window reached through
// one chooser item (614), the front window's item checked. Choosing an item brings its
// window to the front.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "error_stack.h"
#include "mbstring.h"
#include "menu_records.h"
#include "menus/menus_internal.h"
#include "platform/framework/fw_menus.h"
#include "res_string.h"
#include "window_registry.h"

namespace cv {

namespace {

constexpr std::uint32_t kFirstWindowCommand = 620;
constexpr std::uint32_t kLastWindowCommand = 628;
constexpr std::uint32_t kChooserCommand = 614;
constexpr unsigned kMsgWindowItemHelp = 2064;
constexpr unsigned kMsgMoreWindows = 2219;
constexpr unsigned kMsgNoWindowForCommand = 590;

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
    item.flags = kMenuItemEnabled | kMenuItemCheckable;
    strcpyn(item.help, Text(kMsgWindowItemHelp, "").c_str(), sizeof item.help);
    if (n <= 9) {
      char title[512] = "";
      GetWindowTitle(type, w, title, sizeof title);
      std::snprintf(item.text, sizeof item.text, "&%d. %s", n, title);
      item.commandId = kFirstWindowCommand + static_cast<std::uint32_t>(n) - 1;
      item.window = w;
      if (w == front) {
        item.flags |= kMenuItemChecked;
        frontListed = true;
      }
    } else {
      strcpyn(item.text, Text(kMsgMoreWindows, "More Windows...").c_str(), sizeof item.text);
      item.commandId = kChooserCommand;
      if (front && !frontListed) item.flags |= kMenuItemChecked;
    }
    listedAny = true;
    made.push_back(item);
  }
  for (std::uint32_t c : {610u, 611u, 612u, 613u}) EnableFwMenuCommand(c, listedAny ? 1 : 0);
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

// Commands 620..628: the window of that item comes to the front. -1 for other commands.
int RunWindowListCommand(long command) {
  if (command < static_cast<long>(kFirstWindowCommand) || command > static_cast<long>(kLastWindowCommand)) return -1;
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
  PostError(4, kMsgNoWindowForCommand, std::to_string(command).c_str(), nullptr);
  return 0;
}

}  // namespace cv
