// The table-dependent command states: the places of the commands, holding and releasing
// the updates, and the rules RefreshMenus applies from the counts of the open tables. The
// framework's record of each command is the one state the menus and buttons show; the rules
// remember the counts they last acted on so that a state changes only when its count
// crosses between none, one and many.
#include "menus/menu_refresh.h"

#include <cstring>
#include <string>

#include "menus/button_pads.h"
#include "windows/edit_menu_texts.h"
#include "windows/map/map_window.h"
#include "tables/open_tables.h"
#include "queries/queries.h"
#include "tables/table_record.h"
#include "windows/registry/window_registry.h"
#include "foundation/mbstring.h"
#include "menus/menu_records.h"
#include "menus/menus_internal.h"
#include "platform/framework/fw_menus.h"
#include "platform/framework/fw_window_services.h"
#include "foundation/res_string.h"

namespace cv {

namespace {

struct Remembered {
  bool noTables = true, oneTable = false, severalTables = false;
  bool hasClosable = false;
  MenuTableCounts counts;
  const void *selectionTable = nullptr;
  int selectionSize = 0;
};

Remembered g_remembered;
bool g_held = false;

void Enable(std::uint32_t id, bool on) { EnableMenuCommand(id, on ? 1 : 0); }

// "..." in a shown text: added before the first tab (or at the end), or taken away with
// every dot of the run; what follows (a tab and a shortcut) stays.
void EditEllipsis(char *text, std::size_t size, bool add) {
  std::string s = text;
  const std::size_t dots = s.find("...");
  if (add) {
    if (dots != std::string::npos || s.size() >= 77) return;
    const std::size_t tab = s.find('\t');
    s.insert(tab == std::string::npos ? s.size() : tab, "...");
  } else {
    if (dots == std::string::npos) return;
    std::size_t end = dots;
    while (end < s.size() && s[end] == '.') ++end;
    s.erase(dots, end - dots);
  }
  strcpyn(text, s.c_str(), static_cast<int>(size));
}

void EllipsisOp(std::uint32_t commandId, bool add) {
  if (AreMenusPending()) NotePendingEllipsis(commandId, add ? 1 : 0);
  else EditItemEllipsis(commandId, add ? 1 : 0);
  // A text the command was given stands for its items' texts: it changes with them.
  const char *own = GetFwMenuCommandText(commandId);
  if (own && *own) {
    char text[81];
    strcpyn(text, own, sizeof text);
    EditEllipsis(text, sizeof text, add);
    SetFwMenuCommandText(commandId, text);
  }
}

void SetEllipsis(std::uint32_t commandId, bool withDots) {
  if (withDots) AddEllipsisToMenuCommand(commandId);
  else RemoveEllipsisFromMenuCommand(commandId);
}

// Below 2 (or the limit) on either side and changed.
bool CrossesFew(int now, int before, int limit = 2) {
  return now != before && (now < limit || before < limit);
}
// Changed to or from none, or none on both sides.
bool CrossesZero(int now, int before) {
  return (now != before && (now == 0 || before == 0)) || (now == 0 && before == 0);
}
// Changed, and not non-zero on both sides.
bool CrossesFromSome(int now, int before) { return now != before && !(now && before); }

void ClipboardPasteState() {
  const bool paste = HasClipboardFormat(kFwClipboardNamed, kClipFormatWindowWorkspace);
  EnableMenuCommand(204, paste ? 1 : 0);
  const unsigned text = paste ? kTextEditPasteWindow : kTextEditPaste;
  if (ResStringExists(text)) SetMenuItemText(204, LoadResString(text));
}

void CopyText() {
  if (ResStringExists(kTextEditCopy)) SetMenuItemText(203, LoadResString(kTextEditCopy));
}

}  // namespace

namespace menu_refresh_detail {
bool g_stale = false;
}
using menu_refresh_detail::g_stale;

void EditItemEllipsis(std::uint32_t commandId, int add) {
  ForEachMenuRecord(1, [&](MenuRecord *r) {
    for (MenuItemRecord &item : r->items) {
      if (item.commandId != commandId || (item.flags & kMenuItemSubMenu)) continue;
      char *shown = item.altShown ? item.text2 : item.text;
      EditEllipsis(shown, sizeof item.text, add != 0);
    }
  });
}

int MenuCommandSlot(std::uint32_t id) {
  if (id >= 32000 || (id >= 150 && id <= 159) || (id >= 620 && id <= 699)) return -2;
  if (id < 100 || id > 2599) return -1;
  // The places follow each other group by group, in the order of the groups.
  const unsigned group = id - id % 100;
  const int n = static_cast<int>(id - group);
  if (n < 1 || n > FwMenuGroupCommandCount(group)) return -1;
  int first = 0;
  for (unsigned g = 100; g < group; g += 100) first += FwMenuGroupCommandCount(g);
  return first + n - 1;
}

int IsCommandEnabled(std::uint32_t id) {
  const int slot = MenuCommandSlot(id);
  if (slot == -2) return 1;
  if (slot == -1) return 0;
  return IsMenuCommandShownEnabled(id);
}

void SetMenuGroupEnabled(std::uint32_t id, int enabled) {
  if (id < 100 || id > 2599) return;
  EnableFwMenuGroup(id, enabled ? 1 : 0);
}

void HoldMenuUpdates(int hold) {
  if (hold) {
    if (g_held) return;
    g_held = true;
    HoldFwMenuUpdates(1);
    HoldPadUpdates(1);
    DeferItemEnabling(1);
    return;
  }
  if (!g_held) return;
  g_held = false;
  DeferItemEnabling(0);
  HoldFwMenuUpdates(0);
  // The records and the buttons take the states collected while held.
  SyncMenuItemsWithCommands();
  HoldPadUpdates(0);
}

void AddEllipsisToMenuCommand(std::uint32_t commandId) { EllipsisOp(commandId, true); }
void RemoveEllipsisFromMenuCommand(std::uint32_t commandId) { EllipsisOp(commandId, false); }

void ApplyMenuRefresh(const MenuTableCounts &c, const MenuRefreshFacts &f) {
  SettleMenuStates();
  Remembered &m = g_remembered;
  MenuTableCounts &was = m.counts;
  HoldMenuUpdates(1);

  // The phase of the number of tables.
  bool becameOne = false, becameNone = false, becameSeveral = false, severalFromNone = false;
  if (c.tables == 1 && !m.oneTable) {
    m.oneTable = true;
    m.severalTables = m.noTables = false;
    becameOne = true;
  } else if (c.tables >= 2 && !m.severalTables) {
    severalFromNone = m.noTables;
    m.severalTables = true;
    m.noTables = m.oneTable = false;
    becameSeveral = true;
  } else if (c.tables == 0 && !m.noTables) {
    m.noTables = true;
    m.oneTable = m.severalTables = false;
    becameNone = true;
  }

  // Every time.
  m.hasClosable = c.closable > 0;
  Enable(103, m.hasClosable);
  Enable(104, m.hasClosable || f.layoutListed);
  Enable(106, c.groupable > 0);
  Enable(117, c.queries > 0);
  Enable(1802, c.mapObjects > 0 && f.reportWriter);

  if (f.selectionTable != m.selectionTable || f.selectionSize != m.selectionSize) {
    m.selectionTable = f.selectionTable;
    m.selectionSize = f.selectionSize;
  }

  if (c.mapObjects != was.mapObjects || c.browsable != was.browsable ||
      c.plainBaseTables != was.plainBaseTables || c.objectEditable != was.objectEditable) {
    SetEllipsis(601, c.browsable != 1);
    if (was.mapObjects < 3 || c.mapObjects < 3) {
      Enable(615, c.mapObjects > 0);
      Enable(301, c.mapObjects > 0);
      Enable(302, c.mapObjects > 0);
      Enable(402, c.mapObjects > 0 && c.groupable > 0);
    }
    Enable(601, c.browsable > 0);
    Enable(411, m.severalTables && c.plainBaseTables > 0);
    Enable(405, c.objectEditable > 0);
    was.mapObjects = c.mapObjects;
    was.browsable = c.browsable;
  }

  if (becameNone || becameSeveral) {
    Enable(106, c.groupable > 0);
    Enable(117, c.queries > 0);
    if (f.mail) Enable(114, becameSeveral);
    Enable(103, m.hasClosable);
    Enable(104, m.hasClosable || f.layoutListed);
  }
  if (becameOne || becameNone || severalFromNone)
    Enable(104, f.layoutListed || (m.hasClosable && (m.oneTable || m.severalTables)));

  // Thresholds: each rule acts when its count crosses, then remembers it.
  auto few = [&](int now, int &before, int limit, auto act) {
    if (CrossesFew(now, before, limit)) {
      act();
      before = now;
    }
  };
  auto changed = [&](int now, int &before, auto act) {
    if (now != before) {
      act();
      before = now;
    }
  };
  auto zero = [&](int now, int &before, auto act) {
    if (CrossesZero(now, before)) act();
    before = now;
  };
  auto some = [&](int now, int &before, auto act) {
    if (CrossesFromSome(now, before)) act();
    before = now;
  };
  few(c.plainMappedBase, was.plainMappedBase, 2, [&] { Enable(406, c.plainMappedBase > 0); });
  few(c.rasters, was.rasters, 2, [&] { Enable(413, c.rasters > 0); });
  few(c.images, was.images, 2, [&] { Enable(414, c.images > 0); });
  if (c.editable != was.editable || c.notCurrentTarget != was.notCurrentTarget) {
    Enable(407, c.editable > 0 && c.notCurrentTarget > 0);
    was.editable = c.editable;
    was.notCurrentTarget = c.notCurrentTarget;
  }
  changed(c.ordinaryNotJoin, was.ordinaryNotJoin, [&] { Enable(424, c.ordinaryNotJoin > 0); });
  few(c.pointTargets, was.pointTargets, 2, [&] { Enable(408, c.pointTargets > 0); });
  few(c.joinable, was.joinable, 2, [&] { Enable(305, c.joinable > 0); });
  few(c.mappable, was.mappable, 3, [&] {
    Enable(602, c.mappable > 0);
    SetEllipsis(602, c.mappable != 1);
  });
  changed(c.pointStores, was.pointStores,
          [&] { Enable(420, c.pointStores > 0 && f.editTargetCount < 2); });
  changed(c.mappedObjects, was.mappedObjects, [&] {
    Enable(419, c.mappedObjects > 0);
    Enable(425, c.mappedObjects > 0);
  });
  few(c.numericColumns, was.numericColumns, 2, [&] {
    Enable(603, c.numericColumns > 0);
    Enable(309, c.numericColumns > 0);
  });
  few(c.baseTables, was.baseTables, 2, [&] { Enable(404, c.baseTables > 0); });
  few(c.plainBaseTables, was.plainBaseTables, 2, [] {});
  few(c.objectEditable, was.objectEditable, 2, [] {});
  zero(c.deletable, was.deletable, [&] { Enable(409, c.deletable > 0); });
  zero(c.packable, was.packable, [&] { Enable(403, c.packable > 0); });
  zero(c.relocatable, was.relocatable, [&] { Enable(410, c.relocatable > 0); });
  zero(c.wms, was.wms, [&] { Enable(421, c.wms > 0); });
  some(c.wfs, was.wfs, [&] { Enable(423, c.wfs > 0); });
  some(c.cleanWfs, was.cleanWfs, [&] { Enable(422, c.cleanWfs > 0); });
  zero(c.fme, was.fme, [&] { Enable(426, c.fme > 0); });
  few(c.editedBase, was.editedBase, 2, [&] { Enable(105, c.editedBase > 0); });
  few(c.revertible, was.revertible, 3, [&] {
    Enable(107, c.revertible > 0);
    SetEllipsis(107, c.revertible != 1);
  });

  // Always enabled.
  for (std::uint32_t id = 210; id <= 221; ++id) Enable(id, true);
  Enable(108, true);
  Enable(604, true);
  Enable(1803, f.reportWriter);

  // Remote databases.
  const bool dbms = f.dbms != 0;
  Enable(124, dbms && f.connections > 0);
  for (std::uint32_t id : {1804u, 1805u, 1806u, 1807u, 1810u}) Enable(id, dbms && f.versioning);
  Enable(1808, c.versioned > 0);
  Enable(1809, c.versioned > 0);
  Enable(1738, true);

  Enable(313, f.mapEverActive);
  Enable(304, f.anySelection);
  Enable(311, f.selectionNotEmpty);

  if (f.dbms > 0 && c.linkedRemote != was.linkedRemote) {
    Enable(416, c.linkedRemote > 0);
    Enable(417, c.linkedRemote > 0);
  }
  was.linkedRemote = c.linkedRemote;

  // The front window sets its own commands again over these.
  SendFrontWindowRefresh();
  HoldMenuUpdates(0);
}

void RefreshMenus() {
  // Taken down first: what the refresh reads and gives of the states must not start it again.
  g_stale = false;
  SetFwMenuStatesUnsettled(0);
  ApplyMenuRefresh(CountMenuTables(), GatherMenuRefreshFacts());
}

void MarkMenusStale() {
  g_stale = true;
  SetFwMenuStatesUnsettled(1);
}

void SettleStaleMenuStates() {
  if (g_stale && TableCloseNesting() == 0) RefreshMenus();
}

void DropStaleMenuStates() {
  g_stale = false;
  SetFwMenuStatesUnsettled(0);
}

void FollowSelectionChange() {
  SettleMenuStates();
  TableRecord *table = GetSelectionTable();
  const std::uint32_t selected = table ? SelectedRowCount() : 0;
  const bool rows = selected > 0;
  // Unselect All and Invert Selection act on selected rows; Find Selection needs them in a
  // plain or cosmetic table. The map commands on the selection's layer stay as the front
  // map set them; with no map in front they are off.
  HoldMenuUpdates(1);
  Enable(304, rows);
  Enable(311, rows);
  Enable(306, rows && (table->tableType == kTableOrdinary || table->tableType == kTableCosmetic));
  FwObject front = GetFrontWindow();
  int type = 0;
  if (front) GetWindowTypeAndData(front, &type, nullptr);
  if (!front || type != kWinMap)
    for (std::uint32_t id : {312u, 819u, 820u, 821u}) Enable(id, false);
  HoldMenuUpdates(0);
  // Whatever counts the selection's table runs again when the count crosses between none,
  // one and many, or the rows are of another table.
  const int size = selected > 2 ? 2 : static_cast<int>(selected);
  if ((size != g_remembered.selectionSize || table != g_remembered.selectionTable) && TableCloseNesting() == 0)
    RefreshMenus();
}

void ResetMenuStatesWith(const MenuTableCounts &counts, const MenuRefreshFacts &f) {
  SettleMenuStates();
  g_remembered = Remembered{};
  HoldMenuUpdates(1);
  Enable(103, false);
  Enable(114, false);
  if (f.mail) Enable(115, true);
  for (std::uint32_t id : {104u, 105u, 106u, 117u, 107u}) Enable(id, false);
  if (f.dbms > 0) {
    Enable(116, true);
    Enable(125, true);
  }
  if (f.dbms != 0 && f.connections >= 1) Enable(124, true);
  Enable(202, false);
  Enable(203, false);
  CopyText();
  ClipboardPasteState();
  for (std::uint32_t id : {205u, 206u, 303u, 313u, 207u}) Enable(id, false);
  SetMenuGroupEnabled(1600, 0);
  SetMenuGroupEnabled(300, 0);
  SetMenuGroupEnabled(400, 0);
  Enable(401, true);
  if (f.dbms > 0) {
    Enable(415, true);
    Enable(418, true);
  }
  Enable(601, false);
  Enable(604, true);
  for (std::uint32_t id : {602u, 603u, 615u, 611u, 612u, 610u, 613u}) Enable(id, false);
  SetMenuGroupEnabled(1200, 1);
  Enable(1802, false);
  HoldMenuUpdates(0);
  ApplyMenuRefresh(counts, f);
}

void ResetMenuStates() { ResetMenuStatesWith(CountMenuTables(), GatherMenuRefreshFacts()); }

void SetMenusForNoWindow() {
  SettleMenuStates();
  SetMenuWindow(0);
  HoldMenuUpdates(1);
  ResetToolCommandStates();
  Enable(104, !g_remembered.noTables);
  Enable(112, false);
  Enable(111, false);
  // No window to save as an image.
  Enable(609, false);
  if (GatherMenuRefreshFacts().mail) Enable(114, false);
  for (std::uint32_t id : {307u, 201u, 202u, 203u}) Enable(id, false);
  CopyText();
  ClipboardPasteState();
  for (std::uint32_t id : {205u, 206u, 207u, 303u, 313u}) Enable(id, false);
  for (std::uint32_t g : {1600u, 700u, 800u, 1000u, 900u, 1100u, 2000u}) SetMenuGroupEnabled(g, 0);
  HoldMenuUpdates(0);
}

}  // namespace cv
