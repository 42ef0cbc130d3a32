// Linked tables in workspaces: their workspace in the link metadata and the connection
// moved into it before the table is read or saved.
#include "servers/versioning/versioned_tables.h"

#include <set>
#include <tuple>

#include "foundation/error_stack.h"
#include "foundation/mbstring.h"
#include "tables/open_tables.h"
#include "foundation/res_string.h"
#include "servers/versioning/workspace_operations.h"
#include "tables/metadata/table_metadata.h"
#include "tables/table_record.h"

namespace cv {

namespace {

// Reads and writes the link metadata that ties a table to a workspace, and switches connections to
// match it. ReadTableWorkspace and ReadMetadataWorkspace both produce a TableWorkspace, one from a
// table and one from a metadata tree, and EnterTableWorkspace turns that into a move on the
// server. Successful moves away from LIVE are remembered in one process-wide set, which lets a
// PostgreSQL connection already in LIVE skip the server call. LeaveTableWorkspace relies on the
// same set, so a workspace entered by another route would not be undone here.
constexpr unsigned kResVersionedKey = 46850;
constexpr unsigned kResWorkspaceKey = 46851;
constexpr unsigned kResParentWorkspaceKey = 46852;
constexpr unsigned kResVersionedLinkConnection = 6095;

std::string LinkMetadataText(TableRecord *t, unsigned key, std::size_t size = 256) {
  // A table without the key is not an error here: nothing it posts stays.
  SavedErrors saved{};
  SaveErrors(&saved);
  std::string value(size, '\0');
  // A result of zero or less becomes an empty string, so callers cannot tell a missing key from an
  // empty value.
  const int n = GetTableMetadata(t, LoadResString(key), static_cast<int>(size), value.data());
  RestoreErrors(&saved);
  return n > 0 ? std::string(value.c_str()) : std::string();
}

// Connections a workspace other than LIVE was entered on: only they need moving back.
std::set<std::tuple<const DbmsConnection *, std::int32_t>> &MovedConnections() {
  // Allocated once and never freed, so it stays usable during static destruction. An entry matches
  // only if both the address and the connection number agree.
  static auto *moved = new std::set<std::tuple<const DbmsConnection *, std::int32_t>>();
  return *moved;
}

}  // namespace

TableWorkspace ReadMetadataWorkspace(const MetadataNode *tree) {
  TableWorkspace w;
  if (!tree) return w;
  auto text = [tree](unsigned key) {
    char value[256] = "";
    if (FindMetadataValueSize(tree, LoadResString(key)) <= 0 ||
        GetMetadataValue(tree, LoadResString(key), value, sizeof value) <= 0)
      return std::string();
    return std::string(value);
  };
  // An absent key yields an empty text, which compares unequal to TRUE and leaves the table
  // unversioned.
  w.versioned = StringsEqualNoCase(text(kResVersionedKey).c_str(), "TRUE");
  w.workspace = text(kResWorkspaceKey);
  w.parent = text(kResParentWorkspaceKey);
  return w;
}

const char *VersionedMetadataKey() { return LoadResString(kResVersionedKey); }
const char *WorkspaceMetadataKey() { return LoadResString(kResWorkspaceKey); }
const char *ParentWorkspaceMetadataKey() { return LoadResString(kResParentWorkspaceKey); }

TableWorkspace ReadTableWorkspace(TableRecord *table) {
  TableWorkspace w;
  if (!table) return w;
  w.versioned = StringsEqualNoCase(LinkMetadataText(table, kResVersionedKey).c_str(), "TRUE");
  w.workspace = LinkMetadataText(table, kResWorkspaceKey);
  w.parent = LinkMetadataText(table, kResParentWorkspaceKey);
  return w;
}

bool WriteTableWorkspace(TableRecord *table, const TableWorkspace &w) {
  // Nothing to write counts as success, and keys already on the table stay as they are.
  if (!w.versioned) return true;
  // The chain stops at the first failure, and keys set before it remain. An empty workspace is
  // stored as LIVE by name, while an empty parent writes no key.
  return SetTableMetadata(table, LoadResString(kResVersionedKey), "TRUE") &&
         SetTableMetadata(table, LoadResString(kResWorkspaceKey),
                          (w.workspace.empty() ? kLiveWorkspace : w.workspace.c_str())) &&
         (w.parent.empty() || SetTableMetadata(table, LoadResString(kResParentWorkspaceKey), w.parent.c_str()));
}

bool EnterTableWorkspace(DbmsConnection *c, const TableWorkspace &w) {
  if (!IsVersioningConnection(c)) return true;
  // The workspace name counts only with the versioned flag: {false, "A"} and {true, ""} both give
  // LIVE, {true, "A"} gives A.
  const std::string wanted = w.versioned && !w.workspace.empty() ? w.workspace : kLiveWorkspace;
  const auto key = std::make_tuple(static_cast<const DbmsConnection *>(c), c->number);
  // A table that is not versioned only moves a connection back that was moved away.
  if (wanted == kLiveWorkspace && VersioningServerOf(c) == VersioningServer::kPostgres &&
      !MovedConnections().count(key))
    return true;
  auto ops = MakeWorkspaceOperations(c);
  if (!ops || !ops->EnterWorkspace(wanted)) return false;
  // The set changes only after the server accepted the move, so a failed return to LIVE keeps its
  // mark and the next LIVE request tries again.
  if (wanted == kLiveWorkspace) MovedConnections().erase(key);
  else MovedConnections().insert(key);
  return true;
}

void LeaveTableWorkspace(DbmsConnection *c) {
  if (!c || VersioningServerOf(c) != VersioningServer::kPostgres) return;
  // A reset that fails leaves the connection marked moved; it does not fail the work done.
  SavedErrors saved{};
  SaveErrors(&saved);
  // A default TableWorkspace means LIVE, so an unmoved connection returns early without reaching
  // the server.
  EnterTableWorkspace(c, TableWorkspace{});
  RestoreErrors(&saved);
}

bool EnterLinkedTableWorkspace(DbmsConnection *c, TableRecord *table) {
  return EnterTableWorkspace(c, ReadTableWorkspace(table));
}

bool IsWorkspaceInUse(const DbmsConnection *c, const std::string &workspace) {
  // Passwords are dropped on both sides, so links differing only in them still match. The
  // connection must not be null.
  const std::string mine = ConnectionStringWithoutPasswords(c->connectionString);
  for (TableRecord *t = FirstOpenTable(0); t; t = t->next) {
    const TableWorkspace w = ReadTableWorkspace(t);
    if (!w.versioned || w.workspace != workspace) continue;
    // Connection strings can outgrow the default 256 bytes, hence the larger buffer.
    if (ConnectionStringWithoutPasswords(LinkMetadataText(t, kResVersionedLinkConnection, 1100)) == mine) return true;
  }
  return false;
}

bool VersionedTableKeyColumn(DbmsConnection *c, const std::string &table, std::string *key) {
  if (VersioningServerOf(c) != VersioningServer::kPostgres) return false;
  auto ops = MakeWorkspaceOperations(c);
  return ops && ops->VersionedTableKey(table, key);
}

}  // namespace cv
