// Linked tables of versioned server tables: the workspace a table was linked in, kept in
// its link metadata, and the connection moved into that workspace before the table's rows
// are read or saved (a table that is not versioned reads LIVE).
#pragma once

#include <string>

#include "servers/server_layer.h"

namespace cv {

struct TableRecord;
struct MetadataNode;

struct TableWorkspace {
  bool versioned = false;
  std::string workspace;  // empty: LIVE
  std::string parent;
};

// From the table's link metadata (nothing versioned when the keys are absent).
TableWorkspace ReadTableWorkspace(TableRecord *table);
// The same from a storage's metadata tree (a live table's, while it opens).
TableWorkspace ReadMetadataWorkspace(const MetadataNode *tree);
// The link metadata keys of a versioned table, for the writers of a .TAB.
const char *VersionedMetadataKey();
const char *WorkspaceMetadataKey();
const char *ParentWorkspaceMetadataKey();
bool WriteTableWorkspace(TableRecord *table, const TableWorkspace &w);
// Moves the connection into the table's workspace (a versioned table's) or back to LIVE
// (any other, when the connection may stand elsewhere). False with the error posted.
bool EnterTableWorkspace(DbmsConnection *c, const TableWorkspace &w);
// A PostgreSQL connection moved into a workspace goes back to LIVE once a table's work is
// done, so that what else reads through it (programs, live tables) sees LIVE's rows. An
// Oracle session stays where it is: every read enters the workspace it needs.
void LeaveTableWorkspace(DbmsConnection *c);
// The same for a linked table, read from its metadata.
bool EnterLinkedTableWorkspace(DbmsConnection *c, TableRecord *table);
// A live table's reads share their connection with other tables and programs: each read
// enters the table's workspace and leaves it again when done. Entering a LIVE table's
// workspace costs nothing unless something left the connection elsewhere.
class TableWorkspaceScope {
 public:
  TableWorkspaceScope(DbmsConnection *c, const TableWorkspace &w) : c_(c), entered_(EnterTableWorkspace(c, w)) {}
  ~TableWorkspaceScope() {
    if (entered_) LeaveTableWorkspace(c_);
  }
  TableWorkspaceScope(const TableWorkspaceScope &) = delete;
  TableWorkspaceScope &operator=(const TableWorkspaceScope &) = delete;
  bool Entered() const { return entered_; }

 private:
  DbmsConnection *c_;
  bool entered_;
};
// An open linked table of a connection with that connection string works in the workspace.
bool IsWorkspaceInUse(const DbmsConnection *c, const std::string &workspace);
// The key column of a versioned table of our PostgreSQL model (its view has no key of its
// own); false for any other table.
bool VersionedTableKeyColumn(DbmsConnection *c, const std::string &table, std::string *key);

}  // namespace cv
