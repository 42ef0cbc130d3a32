// Saving a copy of a table to a database server from File > Save Copy As (the save
// dialog's "Database Server Table" type): an open connection is chosen (7245; a new one
// through 7231 when none is open), dialog 7003 takes the name of the new server table
// (proposed from the name typed in the save dialog; "owner.table" names a schema) and the
// file that keeps the linked copy, and refuses a name the server has already or a file
// that cannot be made, staying open on the control at fault. The copy itself is the
// Commit Table ... As ... Type ODBC statement, run as typed: it is whole or absent on the
// server, the new table gets its key column and, when the table has objects, a geometry
// column and its map catalog row, and it is linked under the file's name.
#include "servers/server_table_save.h"

#include <cstdint>
#include <string>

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

namespace cv {

// Named, not anonymous: the layer's sources are compiled together in batches.
namespace server_table_save {

constexpr unsigned kSaveToServerDialog = 7003;
constexpr int kCtlTableName = 63;
constexpr int kCtlTabPath = 50;
constexpr int kCtlBrowse = 51;
constexpr int kCtlConnection = 64;
constexpr unsigned kTitleBrowseTabPath = 4333;
constexpr std::uint32_t kTableFileOnly = 0x1000000;

struct ServerSaveRequest {
  DbmsConnection *connection = nullptr;
  std::string table;  // on the server: "table" or "owner.table"
  std::string tabPath;
  bool ok = false;
};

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

int SaveToServerProc(FwObject dialog, FwEvent *event) {
  auto *r = static_cast<ServerSaveRequest *>(GetWinData(dialog));
  if (!r) return 0;
  if (event->code == kFwEventCreate) {
    // The connection as the connection list shows it: its database and its number.
    const DbmsConnection *c = r->connection;
    SetDialogText(dialog, kCtlConnection,
                  (std::string(c->catalog[0] ? c->catalog : c->dbmsName) + ":" + std::to_string(c->number)).c_str());
    SetDialogText(dialog, kCtlTableName, r->table.c_str());
    SetDialogText(dialog, kCtlTabPath, r->tabPath.c_str());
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
    case 1: {
      char typed[kMaxPath] = "";
      GetDialogText(dialog, kCtlTableName, typed, sizeof typed);
      const std::string name = Trimmed(typed);
      if (!NewServerTableName(r->connection, name)) {
        ShowServerQueryErrors();
        FocusDialogControl(dialog, kCtlTableName);
        return 0;
      }
      GetDialogText(dialog, kCtlTabPath, typed, sizeof typed);
      std::string path;
      if (!CheckNewServerTablePath(typed, &path)) {
        ShowServerQueryErrors();
        FocusDialogControl(dialog, kCtlTabPath);
        return 0;
      }
      r->table = name;
      r->tabPath = path;
      r->ok = true;
      CloseDialogWindow(dialog);
      break;
    }
    case 2:
      CloseDialogWindow(dialog);
      break;
    default:
      break;
  }
  return 0;
}

// The command's own steps; cancelling any of them ends it as done, without a copy.
int SaveCopy(const char *table, const char *typedPath, std::string *alias) {
  DbmsConnection *c = ChooseOrOpenServerConnection();
  if (!c) return 1;
  ServerSaveRequest r;
  r.connection = c;
  r.table = ProposedTableName(typedPath ? typedPath : "");
  r.tabPath = ProposedTabPath(typedPath ? typedPath : "", r.table);
  RunDialog(kDialogKindModal, kSaveToServerDialog, kDialogStyle, SaveToServerProc, &r);
  if (!r.ok) return 1;
  const std::string statement = "Commit Table " + QuotedText(table) + " As " + QuotedText(r.tabPath) +
                                " Type ODBC Connection " + std::to_string(c->number) + " Table " +
                                QuotedText(r.table) + " ConvertDateTime On";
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
