// Saving a copy of a table to a database server from File > Save Copy As (the save
// dialog's "Database Server Table" type): an open connection is chosen (7245; a new one
// through 7231 when none is open), then dialog 7003 asks what the copy is: the name of the
// new server table (proposed from the name typed in the save dialog; "owner.table" names a
// schema) and the file that keeps it here; its key column (a whole-number column of the
// table, or a new one the server numbers; none makes only a read-only link possible);
// whether the file links a copy of the rows or opens the server table live, with or
// without a cache; and, for a table with objects, the kind and name of the spatial column
// and the default styles the map catalog gives the objects. It refuses a choice that
// cannot be made and stays open on the control at fault. The copy itself is one Commit
// Table ... As ... Type ODBC statement with a clause per choice, run as typed: it is whole
// or absent on the server and here.
#include "servers/server_table_save.h"

#include <cstdint>
#include <string>
#include <vector>

#include "settings/default_directories.h"
#include "dialogs/dialog_controls.h"
#include "dialogs/dialog_runner.h"
#include "foundation/error_stack.h"
#include "dialogs/file_dialogs.h"
#include "foundation/file_kinds.h"
#include "foundation/message_ids.h"
#include "language/interpreter/interpreter.h"
#include "foundation/mbstring.h"
#include "foundation/message_box.h"
#include "tables/open_tables.h"
#include "foundation/paths.h"
#include "platform/framework/framework_app.h"
#include "platform/framework/fw_dialogs.h"
#include "settings/preferences.h"
#include "foundation/res_string.h"
#include "servers/server_layer.h"
#include "servers/server_query_builder.h"
#include "servers/server_mappable_tables.h"
#include "tables/table_record.h"
#include "render/style_clause.h"
#include "dialogs/styles/style_dialogs.h"
#include "foundation/value.h"
#include "foundation/vfile.h"

namespace cv {

// Named, not anonymous: the layer's sources are compiled together in batches.
namespace server_table_save {

constexpr unsigned kSaveToServerDialog = 7003;
constexpr int kCtlTableName = 63;
constexpr int kCtlTabPath = 50;
constexpr int kCtlBrowse = 51;
constexpr int kCtlConnection = 64;
constexpr int kCtlLink = 57;
constexpr int kCtlLive = 58;
constexpr int kCtlCache = 59;
constexpr int kCtlKeyOn = 61;
constexpr int kCtlKeyColumn = 62;
// The objects' part, shown for a table with objects only.
constexpr int kCtlKindLabel = 3;
constexpr int kCtlKinds = 6;
constexpr int kCtlColumnLabel = 7;
constexpr int kCtlColumn = 8;
constexpr int kCtlXLabel = 9, kCtlX = 10, kCtlYLabel = 11, kCtlY = 12;
constexpr int kCtlObjectsGroup = 13;
constexpr int kCtlSymbolLabel = 15, kCtlSymbol = 16, kCtlLineLabel = 17, kCtlLine = 18, kCtlRegionLabel = 19,
              kCtlRegion = 20;
constexpr unsigned kTitleBrowseTabPath = 4333;
constexpr std::uint32_t kTableFileOnly = 0x1000000;
// Picker options of the three style buttons.
constexpr std::uint32_t kSymbolPickerOptions = static_cast<std::uint32_t>(-16776767);
constexpr std::uint32_t kLinePickerOptions = 7;
constexpr std::uint32_t kRegionPickerOptions = 14680120;
// The kinds of spatial storage the copy writes: a geometry column of the server's
// extension, or points in X and Y columns.
constexpr std::uint32_t kGeometryColumnKind = 10;
constexpr std::uint32_t kXYColumnsKind = 12;
constexpr const char *kDefaultX = "CV_SQL_X";
constexpr const char *kDefaultY = "CV_SQL_Y";

struct CopiedColumn {
  std::string name;
  std::uint8_t type = 0;
};

struct ServerSaveRequest {
  DbmsConnection *connection = nullptr;
  std::string table;  // on the server: "table" or "owner.table"
  std::string tabPath;
  std::vector<CopiedColumn> columns;  // of the table copied
  bool mappable = false;
  bool keyColumnOn = true;
  std::string keyColumn;
  bool linked = true;  // else live
  bool cacheOn = true;
  bool keyWarningShown = false;
  std::uint32_t kind = kGeometryColumnKind;
  std::string spatialColumn, xColumn, yColumn;
  StyleSet styles{};
  bool ok = false;
};

bool IsKeyType(std::uint8_t t) { return t == kTagSmallInt || t == kTagInteger || t == kTagLargeInt; }

const CopiedColumn *ColumnNamed(const ServerSaveRequest &r, const std::string &name) {
  for (const CopiedColumn &c : r.columns)
    if (StringsEqualNoCase(c.name.c_str(), name.c_str())) return &c;
  return nullptr;
}

std::string QuotedText(const std::string &text) {
  std::string out = "\"";
  for (char ch : text) out += ch == '"' ? std::string("\"\"") : std::string(1, ch);
  return out + "\"";
}

std::string Trimmed(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  std::size_t b = 0;
  while (b < s.size() && s[b] == ' ') ++b;
  return s.substr(b);
}

// The server table a typed file name proposes: its base name without the extension.
std::string ProposedTableName(const std::string &typed) {
  const std::size_t slash = typed.find_last_of('/');
  std::string name = slash == std::string::npos ? typed : typed.substr(slash + 1);
  const std::size_t dot = name.find_last_of('.');
  if (dot != std::string::npos && dot > 0) name.erase(dot);
  return name;
}

// The file of the linked copy: the table's name with .TAB in the typed name's folder.
std::string ProposedTabPath(const std::string &typed, const std::string &table) {
  const std::size_t slash = typed.find_last_of('/');
  const std::size_t point = table.find_last_of('.');
  const std::string base = point == std::string::npos ? table : table.substr(point + 1);
  return (slash == std::string::npos ? std::string() : typed.substr(0, slash + 1)) + base + ".TAB";
}

// Whether the name may be given to a new server table; the reason posted when not.
bool NewServerTableName(DbmsConnection *c, const std::string &name) {
  if (name.empty()) {
    PostError(4, kMsgNoTableName, nullptr, nullptr);
    return false;
  }
  const std::size_t point = name.find('.');
  const std::string owner = point == std::string::npos ? std::string() : name.substr(0, point);
  const std::string table = point == std::string::npos ? name : name.substr(point + 1);
  if (table.empty()) {
    PostError(4, kMsgNoTableName, nullptr, nullptr);
    return false;
  }
  SavedErrors saved;
  SaveErrors(&saved);
  const bool exists = ServerTableExists(c, owner.empty() ? nullptr : owner.c_str(), table.c_str());
  RestoreErrors(&saved);
  if (exists) {
    PostError(4, kMsgServerTableExists, name.c_str(), nullptr);
    return false;
  }
  return true;
}

void Enable(FwObject dialog, int id, bool on) { EnableWin(GetDlgCtl(dialog, id), on ? 1 : 0); }
bool Checked(FwObject dialog, int id) { return IsCtlChecked(GetDlgCtl(dialog, id)) != 0; }
void Check(FwObject dialog, int id, bool on) { SetCtlChecked(GetDlgCtl(dialog, id), on ? 1 : 0); }

// Linking or live, and the cache that only a live table has.
void ShowLinkMode(FwObject dialog, const ServerSaveRequest *r) {
  Check(dialog, kCtlLink, r->linked);
  Check(dialog, kCtlLive, !r->linked);
  Enable(dialog, kCtlLink, r->keyColumnOn);
  Enable(dialog, kCtlLive, r->keyColumnOn);
  Enable(dialog, kCtlCache, r->keyColumnOn && !r->linked);
}

void ShowKeyColumn(FwObject dialog, ServerSaveRequest *r) {
  Check(dialog, kCtlKeyOn, r->keyColumnOn);
  Enable(dialog, kCtlKeyColumn, r->keyColumnOn);
  ShowLinkMode(dialog, r);
}

bool UsesXY(const ServerSaveRequest *r) { return r->kind == kXYColumnsKind; }

// The kind's columns, and the styles its objects take (X and Y keep points: a symbol).
void ShowKind(FwObject dialog, ServerSaveRequest *r) {
  const bool xy = UsesXY(r);
  Enable(dialog, kCtlColumnLabel, !xy);
  Enable(dialog, kCtlColumn, !xy);
  SetDialogText(dialog, kCtlColumn, xy ? "" : r->spatialColumn.c_str());
  for (int id : {kCtlXLabel, kCtlX, kCtlYLabel, kCtlY}) Enable(dialog, id, xy);
  SetDialogText(dialog, kCtlX, xy ? r->xColumn.c_str() : "");
  SetDialogText(dialog, kCtlY, xy ? r->yColumn.c_str() : "");
  for (int id : {kCtlLineLabel, kCtlLine, kCtlRegionLabel, kCtlRegion}) Enable(dialog, id, !xy);
}

// A kind chosen: the columns it uses take their proposed names.
void ChooseKind(FwObject dialog, ServerSaveRequest *r) {
  FwObject kinds = GetDlgCtl(dialog, kCtlKinds);
  const int at = GetListSelIndex(kinds);
  if (at < 0) return;
  const auto kind = static_cast<std::uint32_t>(GetListItemData(kinds, at));
  if (kind == r->kind) return;
  r->kind = kind;
  const SpatialStorageKind *k = FindStorageKind(kind);
  r->spatialColumn = k && k->defaultColumn ? k->defaultColumn : "";
  r->xColumn = UsesXY(r) ? kDefaultX : "";
  r->yColumn = UsesXY(r) ? kDefaultY : "";
  ShowKind(dialog, r);
}

std::string DialogText(FwObject dialog, int id) {
  char text[kMaxPath] = "";
  GetDialogText(dialog, id, text, sizeof text);
  return Trimmed(text);
}

// A check that failed: its reason shown, the control at fault selected.
int Refuse(FwObject dialog, int id) {
  ShowServerQueryErrors();
  FocusDialogControl(dialog, id);
  return 0;
}

int RefuseWith(FwObject dialog, int id, std::uint32_t message, const std::string &name) {
  PostError(4, message, name.empty() ? nullptr : name.c_str(), nullptr);
  return Refuse(dialog, id);
}

// A name for a new column of the server table: given and valid.
bool NewColumnName(FwObject dialog, int id, const std::string &name) {
  if (name.empty()) {
    PostError(4, kMsgNoTableName, nullptr, nullptr);
    return false;
  }
  return CheckNewColumnNameField(dialog, id, name.c_str()) != 0;
}

// Every choice read and checked (1), or the dialog kept open at the first one at fault (0).
int Accept(FwObject dialog, ServerSaveRequest *r) {
  const std::string name = DialogText(dialog, kCtlTableName);
  if (!NewServerTableName(r->connection, name)) return Refuse(dialog, kCtlTableName);
  std::string path;
  if (!CheckNewServerTablePath(DialogText(dialog, kCtlTabPath), &path)) return Refuse(dialog, kCtlTabPath);
  r->keyColumnOn = Checked(dialog, kCtlKeyOn);
  r->linked = !r->keyColumnOn || Checked(dialog, kCtlLink);
  r->cacheOn = Checked(dialog, kCtlCache);
  if (r->keyColumnOn) {
    char key[64] = "";
    GetComboText(dialog, kCtlKeyColumn, key, sizeof key);
    r->keyColumn = Trimmed(key);
    if (r->keyColumn.empty()) return RefuseWith(dialog, kCtlKeyColumn, kMsgNoTableName, "");
    if (const CopiedColumn *c = ColumnNamed(*r, r->keyColumn)) {
      if (!IsKeyType(c->type)) return RefuseWith(dialog, kCtlKeyColumn, kMsgServerCopyKeyType, c->name);
    } else if (!NewColumnName(dialog, kCtlKeyColumn, r->keyColumn)) {
      return Refuse(dialog, kCtlKeyColumn);
    }
  }
  if (r->mappable) {
    // The columns the objects go into: new ones, named, each name once.
    struct Named {
      int control;
      std::string *name;
    };
    std::vector<Named> named;
    if (UsesXY(r)) named = {{kCtlX, &r->xColumn}, {kCtlY, &r->yColumn}};
    else named = {{kCtlColumn, &r->spatialColumn}};
    for (std::size_t i = 0; i < named.size(); ++i) {
      const Named &n = named[i];
      char column[64] = "";
      GetComboText(dialog, n.control, column, sizeof column);
      *n.name = Trimmed(column);
      if (n.name->empty()) return RefuseWith(dialog, n.control, kMsgNoTableName, "");
      if (const CopiedColumn *c = ColumnNamed(*r, *n.name))
        return RefuseWith(dialog, n.control, kMsgServerCopyObjectColumnTaken, c->name);
      if (!NewColumnName(dialog, n.control, *n.name)) return Refuse(dialog, n.control);
      // The names the choices give must differ.
      if (r->keyColumnOn && StringsEqualNoCase(r->keyColumn.c_str(), n.name->c_str()))
        return RefuseWith(dialog, n.control, kMsgServerCopyColumnTwice, *n.name);
      if (i > 0 && StringsEqualNoCase(named[0].name->c_str(), n.name->c_str()))
        return RefuseWith(dialog, n.control, kMsgServerCopyColumnTwice, *n.name);
    }
  }
  r->table = name;
  r->tabPath = path;
  return 1;
}

int SaveToServerProc(FwObject dialog, FwEvent *event) {
  auto *r = static_cast<ServerSaveRequest *>(GetWinData(dialog));
  if (!r) return 0;
  if (event->code == kFwEventCreate) {
    // The connection as the connection list shows it: its database and its number.
    const DbmsConnection *c = r->connection;
    SetDialogText(dialog, kCtlConnection,
                  (std::string(c->catalog[0] ? c->catalog : c->dbmsName) + ":" + std::to_string(c->number)).c_str());
    SetDialogText(dialog, kCtlTableName, r->table.c_str());
    LimitDialogText(dialog, kCtlTabPath, kMaxPath - 1);
    SetDialogText(dialog, kCtlTabPath, r->tabPath.c_str());
    // The key: the table's whole-number columns offered, the proposed name shown.
    LimitDialogText(dialog, kCtlKeyColumn, 31);
    FwObject keys = GetDlgCtl(dialog, kCtlKeyColumn);
    for (const CopiedColumn &column : r->columns)
      if (IsKeyType(column.type)) AddListItem(keys, -1, column.name.c_str());
    SetDialogText(dialog, kCtlKeyColumn, r->keyColumn.c_str());
    Check(dialog, kCtlCache, r->cacheOn);
    ShowKeyColumn(dialog, r);
    // The objects' part: the spatial column's kind and name, the default styles.
    for (int id : {kCtlObjectsGroup, kCtlKindLabel, kCtlKinds, kCtlColumnLabel, kCtlColumn, kCtlSymbolLabel,
                   kCtlSymbol, kCtlLineLabel, kCtlLine, kCtlRegionLabel, kCtlRegion})
      Enable(dialog, id, r->mappable);
    for (int id : {kCtlXLabel, kCtlX, kCtlYLabel, kCtlY}) Enable(dialog, id, r->mappable);
    if (r->mappable) {
      // The kinds the connection offers for a new table that the copy can write.
      FwObject kinds = GetDlgCtl(dialog, kCtlKinds);
      for (std::uint32_t kind : {kGeometryColumnKind, kXYColumnsKind}) {
        const SpatialStorageKind *k = FindStorageKind(kind);
        if (!k || !IsStorageKindAvailable(k, r->connection, nullptr)) continue;
        const int at = AddListItem(kinds, -1, LoadResString(k->listText));
        SetListItemData(kinds, at, static_cast<std::intptr_t>(k->kind));
        if (kind == r->kind) SetListSel(kinds, at, 1);
      }
      for (int id : {kCtlColumn, kCtlX, kCtlY}) LimitDialogText(dialog, id, 31);
      ShowKind(dialog, r);
    }
    return 0;
  }
  if (event->code != kFwEventCommand) return 0;
  switch (event->param) {
    case kCtlBrowse: {
      char path[kMaxPath] = "";
      GetDialogText(dialog, kCtlTabPath, path, sizeof path);
      int kind = kKindTable;
      if (ChooseFileToSave(path, LoadResString(kTitleBrowseTabPath), kTableFileOnly, &kind, nullptr, nullptr) ==
          kFileDialogAccepted)
        SetDialogText(dialog, kCtlTabPath, path);
      break;
    }
    case kCtlKinds:
      ChooseKind(dialog, r);
      break;
    case kCtlLink:
    case kCtlLive:
      r->linked = event->param == kCtlLink;
      ShowLinkMode(dialog, r);
      break;
    case kCtlKeyOn:
      r->keyColumnOn = Checked(dialog, kCtlKeyOn);
      // Without a key only a link can be made, and it is read-only: said once.
      if (!r->keyColumnOn) {
        r->linked = true;
        if (!r->keyWarningShown) {
          r->keyWarningShown = true;
          ShowMessage("%s", LoadResString(kMsgServerCopyNoKey));
        }
      }
      ShowKeyColumn(dialog, r);
      break;
    case kCtlSymbol: {
      std::uint32_t changed = 0;
      PickSymbolStyle(&r->styles.symbol, &changed, kSymbolPickerOptions, 0);
      break;
    }
    case kCtlLine: {
      std::uint32_t changed = 0;
      PickLineStyle(&r->styles.linePen, &changed, kLinePickerOptions, 0);
      break;
    }
    case kCtlRegion: {
      std::uint32_t changed = 0;
      PickRegionStyle(&r->styles, &changed, kRegionPickerOptions, 0);
      break;
    }
    case 1:
      if (Accept(dialog, r)) {
        r->ok = true;
        CloseDialogWindow(dialog);
      }
      break;
    case 2:
      CloseDialogWindow(dialog);
      break;
    default:
      break;
  }
  return 0;
}

// The clause writers end their clauses with a blank.
std::string Clause(std::string text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

// The copy's statement: one clause per choice.
std::string CopyStatement(const char *table, const ServerSaveRequest &r) {
  std::string s = "Commit Table " + QuotedText(table) + " As " + QuotedText(r.tabPath) + " Type ODBC Connection " +
                  std::to_string(r.connection->number) + " Table " + QuotedText(r.table) + " ConvertDateTime On";
  s += r.keyColumnOn ? " KeyColumn " + r.keyColumn : std::string(" KeyColumn Off");
  if (r.mappable && UsesXY(&r)) {
    s += " ObjectColumn (" + r.xColumn + ", " + r.yColumn + ") " + Clause(SymbolClauseText(r.styles.symbol));
  } else if (r.mappable) {
    s += " ObjectColumn " + r.spatialColumn;
    s += " " + Clause(SymbolClauseText(r.styles.symbol));
    s += " LineStyle " + Clause(PenClauseText(r.styles.linePen));
    s += " RegionStyle " + Clause(PenClauseText(r.styles.borderPen)) + " " + Clause(BrushClauseText(r.styles.brush));
  }
  if (!r.linked) s += std::string(" Register Cache ") + (r.cacheOn ? "On" : "Off");
  return s;
}

// The command's own steps; cancelling any of them ends it as done, without a copy.
int SaveCopy(const char *table, const char *typedPath, std::string *alias) {
  TableRecord *t = FindTable(table);
  if (!t) {
    PostTableNotOpen(kMsgTableNotOpen, table);
    return 0;
  }
  DbmsConnection *c = ChooseOrOpenServerConnection();
  if (!c) return 1;
  ServerSaveRequest r;
  r.connection = c;
  r.table = ProposedTableName(typedPath ? typedPath : "");
  r.tabPath = ProposedTabPath(typedPath ? typedPath : "", r.table);
  for (int i = 0; i < t->columnCount; ++i) r.columns.push_back({t->columns[i].name, t->columns[i].type});
  r.mappable = t->objectMember != 0;
  r.keyColumn = StringsEqualNoCase(c->dbmsName, "Oracle_Spatial") ? "CV_PRINX" : "SF_MEMBER";
  // The first kind the connection offers: its geometry column where it has one.
  const SpatialStorageKind *geometry = FindStorageKind(kGeometryColumnKind);
  if (geometry && IsStorageKindAvailable(geometry, c, nullptr)) {
    r.spatialColumn = geometry->defaultColumn ? geometry->defaultColumn : "";
  } else {
    r.kind = kXYColumnsKind;
    r.xColumn = kDefaultX;
    r.yColumn = kDefaultY;
  }
  r.styles = CurrentStyles();
  RunDialog(kDialogKindModal, kSaveToServerDialog, kDialogStyle, SaveToServerProc, &r);
  if (!r.ok) return 1;
  const std::string statement = CopyStatement(table, r);
  SetDefaultDirectory(kKindTable, r.tabPath.c_str());
  if (!RunStatementText(statement.c_str(), 1)) return 0;
  AddRecentFile(r.tabPath.c_str(), 1, 1, kKindTable);
  if (alias) {
    char name[kTableNameSize] = "";
    TableNameFromPath(r.tabPath.c_str(), name);
    *alias = name;
  }
  return 1;
}

}  // namespace server_table_save

int SaveTableCopyToServer(const char *table, const char *typedPath, std::string *alias) {
  if (alias) alias->clear();
  return server_table_save::SaveCopy(table, typedPath, alias);
}

}  // namespace cv
