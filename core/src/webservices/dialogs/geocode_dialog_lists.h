// Table and column lists of the geocode dialogs, over the open tables the table lists'
// provider describes.
#pragma once

#include <string>

#include "dialogs/table_lists.h"

namespace cv {

struct TableRecord;

// The open tables that pass the predicate, "Selection" first when it qualifies.
void FillGeocodeTableCombo(FwObject dialog, int id, TablePredicate predicate);
// The table an item names (null for none); *selection set when it names the selection.
TableRecord *GeocodeComboTable(FwObject dialog, int id, bool *selection);
// An empty first item, then the table's columns that pass the filter; the named one
// selected (the empty item when the name is not among them, and the name emptied).
void FillGeocodeColumnCombo(FwObject dialog, int id, TableRecord *table, ColumnPredicate filter, char *name,
                            int size);
// The text of a combo's selected item.
std::string ComboText(FwObject dialog, int id);
// Selects the item with the text (letter case aside); false when none has it.
bool SelectComboText(FwObject dialog, int id, const char *text);
// Whether the table is still open.
bool IsGeocodeTableOpen(const TableRecord *table);

}  // namespace cv

namespace cv {

struct GeocodeServerAccess;
struct GeocodeServerEntry;

// The server combo of the geocode dialogs: one item per server of the list (its name,
// the entry's id as data), the one of that address and user name selected (the default
// server's when the address is empty). An address the list does not have (a job's server
// kept from before) is added to the list as a server named by its address, and saved.
void FillGeocodeServerCombo(FwObject dialog, int id, const char *address, const char *user);
// The selected server, or null.
const GeocodeServerEntry *SelectedGeocodeServer(FwObject dialog, int id);
// The selected server into the record (address, user, password, kind); its address into
// the label. False when none is selected (the label then shows `otherwise`).
bool TakeSelectedGeocodeServer(FwObject dialog, int id, GeocodeServerAccess *server, int label,
                               const char *otherwise);

}  // namespace cv
