// Table and column lists of the geocode dialogs.
#include <cstring>
#include <string>

#include "foundation/mbstring.h"
#include "tables/open_tables.h"
#include "queries/queries.h"
#include "tables/table_record.h"
#include "platform/framework/framework.h"
#include "platform/framework/fw_dialogs.h"
#include "foundation/error_stack.h"
#include "language/interpreter/interpreter.h"
#include "webservices/dialogs/geocode_dialog_lists.h"
#include "webservices/dialogs/geocode_job.h"
#include "webservices/dialogs/geocode_server_list.h"

namespace cv {

// Reads the open tables, their columns and the geocode servers into dialog combos, and turns a
// combo's choice back into a table, a text or a server record. Table and column lists come from
// the table list provider, whose callbacks are mostly tested before use, so a provider without a
// table count gives an empty list. Servers come from the shared server list, and filling their
// combo can itself add an entry to that list and save it. Choices are read back by item text for
// tables and by the stored entry id for servers.
void FillGeocodeTableCombo(FwObject dialog, int id, TablePredicate predicate) {
  FwObject combo = GetDlgCtl(dialog, id);
  ClearList(combo);
  const TableListProvider &p = GetTableListProvider();
  if (SelectionQualifies(predicate)) AddListItem(combo, -1, kSelectionName);
  const int n = p.tableCount ? p.tableCount() : 0;
  for (int i = 0; i < n; ++i) {
    DialogTable t = p.nthTable(i);
    DialogTableInfo info;
    if (p.describe) p.describe(t, &info);
    if (info.hidden || !info.listed || (predicate && !predicate(&info))) continue;
    AddListItem(combo, -1, info.name);
  }
}

// The flag is written before the empty-name return, so the caller gets a definite value even when
// the result is null.
TableRecord *GeocodeComboTable(FwObject dialog, int id, bool *selection) {
  const std::string name = ComboText(dialog, id);
  *selection = StringsEqualNoCase(name.c_str(), kSelectionName) != 0;
  if (name.empty()) return nullptr;
  if (*selection) return GetSelectionTable();
  return FindTable(name.c_str());
}

void FillGeocodeColumnCombo(FwObject dialog, int id, TableRecord *table, ColumnPredicate filter, char *name,
                            int size) {
  FwObject combo = GetDlgCtl(dialog, id);
  ClearList(combo);
  AddListItem(combo, -1, "");
  const TableListProvider &p = GetTableListProvider();
  // No table, or a raster table, counts as having no columns: the combo then holds just the empty
  // item and the loop below clears nothing itself, but the remembered name is emptied after it.
  const int n = table && p.columnCount && table->tableType != kTableRaster ? p.columnCount(table) : 0;
  // Index 0 is the empty item added above, so 0 doubles as "name not found".
  int selected = 0;
  for (int i = 0; i < n; ++i) {
    DialogColumnInfo info;
    p.describeColumn(table, i, &info);
    if (filter && !filter(&info)) continue;
    const int at = AddListItem(combo, -1, info.name);
    if (name && name[0] && StringsEqualNoCase(info.name, name)) selected = at;
  }
  if (name && !selected && size > 0) name[0] = 0;
  SetListSel(combo, selected, 1);
}

std::string ComboText(FwObject dialog, int id) {
  FwObject combo = GetDlgCtl(dialog, id);
  const int i = GetListSelIndex(combo);
  char text[512] = {};
  // With no item selected, the control's own text is taken instead.
  if (i >= 0) GetListItemText(combo, i, text, sizeof text);
  else GetWinText(combo, text, sizeof text);
  return text;
}

bool SelectComboText(FwObject dialog, int id, const char *text) {
  FwObject combo = GetDlgCtl(dialog, id);
  const int n = CountListItems(combo);
  for (int i = 0; i < n; ++i) {
    char item[512] = {};
    GetListItemText(combo, i, item, sizeof item);
    if (StringsEqualNoCase(item, text)) {
      SetListSel(combo, i, 1);
      return true;
    }
  }
  return false;
}

// Compares the pointer with those of the open tables and never reads through it, so a pointer kept
// from before a table closed can be tested here.
bool IsGeocodeTableOpen(const TableRecord *table) {
  if (!table) return false;
  const TableListProvider &p = GetTableListProvider();
  const int n = p.tableCount ? p.tableCount() : 0;
  for (int i = 0; i < n; ++i)
    if (p.nthTable(i) == table) return true;
  return false;
}

namespace {

// Address and user name together identify a server, so one address may appear in the list under
// two users.
bool SameServer(const GeocodeServerEntry &e, const std::string &address, const std::string &user) {
  return StringsEqualNoCase(e.address.c_str(), address.c_str()) && StringsEqualNoCase(e.user.c_str(), user.c_str());
}

// Fills the combo; the index of the item for the server, -1 when none has it.
int FillServers(FwObject combo, const std::string &address, const std::string &user) {
  ClearList(combo);
  int found = -1;
  for (const GeocodeServerEntry &e : GeocodeServers()) {
    const int at = AddListItem(combo, -1, e.name.c_str());
    SetListItemData(combo, at, e.id);
    if (found < 0 && SameServer(e, address, user)) found = at;
  }
  return found;
}

}  // namespace

void FillGeocodeServerCombo(FwObject dialog, int id, const char *address, const char *user) {
  FwObject combo = GetDlgCtl(dialog, id);
  // Local copies, because an empty address is replaced by the default server's address and user
  // together.
  std::string a = address ? address : "", u = user ? user : "";
  if (a.empty()) {
    if (const GeocodeServerEntry *d = FindGeocodeServerById(DefaultGeocodeServer())) {
      a = d->address;
      u = d->user;
    }
  }
  int found = FillServers(combo, a, u);
  if (found < 0 && address && address[0]) {
    GeocodeServerEntry e;
    e.name = address;
    e.address = address;
    if (AddGeocodeServer(e, nullptr) && SaveGeocodeServerList()) {
      // The new entry was given no user name, so it is looked up with an empty one.
      found = FillServers(combo, address, "");
    } else {
      // The entry may have been added though saving failed, so the combo is filled again from the
      // list as it now stands.
      ReportErrors(0);
      FillServers(combo, a, u);
    }
  }
  if (CountListItems(combo) > 0) SetListSel(combo, found < 0 ? 0 : found, 1);
}

const GeocodeServerEntry *SelectedGeocodeServer(FwObject dialog, int id) {
  FwObject combo = GetDlgCtl(dialog, id);
  const int i = GetListSelIndex(combo);
  // The item data holds the entry's id, so the lookup doesn't depend on the item's position or
  // name.
  return i < 0 ? nullptr : FindGeocodeServerById(static_cast<int>(GetListItemData(combo, i)));
}

bool TakeSelectedGeocodeServer(FwObject dialog, int id, GeocodeServerAccess *server, int label,
                               const char *otherwise) {
  const GeocodeServerEntry *e = SelectedGeocodeServer(dialog, id);
  // The label is set before the null test so that it changes in both cases; it shows the masked
  // address, while the record below receives the address unmasked.
  SetWinText(GetDlgCtl(dialog, label), MaskUrlPassword(e ? e->address : std::string(otherwise ? otherwise : "")).c_str());
  if (!e) return false;
  strcpyn(server->address, e->address.c_str(), sizeof server->address);
  strcpyn(server->user, e->user.c_str(), sizeof server->user);
  strcpyn(server->password, e->password.c_str(), sizeof server->password);
  server->kind = e->kind;
  return true;
}

}  // namespace cv
