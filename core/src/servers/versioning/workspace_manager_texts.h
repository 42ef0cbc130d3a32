// The PL/SQL blocks and queries of Oracle's Workspace Manager (the DBMS_WM package), as
// pure functions of their arguments. Every name, workspace name and WHERE text goes into
// the block as a quoted literal (a quote inside it doubled), and a name that must stand
// as an identifier is quoted as one unless it is a plain word, so nothing a user or a
// server hands us ends a literal and runs as PL/SQL of its own.
#pragma once

#include <string>

namespace cv {

// 'text' with every single quote doubled (a NUL ends the text).
std::string OracleLiteral(const std::string &text);
// An identifier: a plain word (letters, digits, _ $ #, not starting with a digit) as it
// stands, so the server folds its case; anything else between double quotes with a
// double quote doubled. owner.table is quoted part by part. Empty for an empty name.
std::string OracleIdentifier(const std::string &name);

// A WHERE text a user gives for a condition: false when it could be more than one
// condition (a ';', a comment, an unmatched parenthesis or quote outside a literal).
bool IsSingleCondition(const std::string &where);

// History option of Server Versioning On History n: 1 "VIEW_W_OVERWRITE",
// 2 "VIEW_WO_OVERWRITE", anything else "NONE".
const char *VersioningHistoryOption(int history);

std::string WmEnableVersioningText(const std::string &table, const std::string &history);
std::string WmDisableVersioningText(const std::string &table, bool force);
std::string WmGotoWorkspaceText(const std::string &workspace);  // empty: LIVE
std::string WmGetWorkspaceQuery();
std::string WmMergeTableText(const std::string &workspace, const std::string &table, const std::string &where,
                             bool removeData);
std::string WmRefreshTableText(const std::string &workspace, const std::string &table, const std::string &where);
std::string WmCreateWorkspaceText(const std::string &name, const std::string &description);
std::string WmRemoveWorkspaceText(const std::string &name);
std::string WmSetConflictWorkspaceText(const std::string &workspace);
std::string WmConflictFlagQuery(const std::string &table);
std::string WmBeginResolveText(const std::string &workspace);
std::string WmCommitResolveText(const std::string &workspace);
std::string WmRollbackResolveText(const std::string &workspace);
std::string WmResolveConflictsText(const std::string &workspace, const std::string &table, const std::string &where,
                                   const std::string &keep);
// SELECT COUNT(DISTINCT(column)) FROM table [where (condition)].
std::string WmCountDistinctQuery(const std::string &column, const std::string &table, const std::string &where);
// select * from table [where (condition)] order by column.
std::string WmOrderedRowsQuery(const std::string &table, const std::string &where, const std::string &orderColumn);
std::string WmIsVersionedTableQuery(const std::string &table);
std::string WmVersionedTablesQuery();
std::string WmWorkspaceChildrenQuery(const std::string &workspace);
std::string WmWorkspaceTreeQuery();
// Both owner and table given: restricted to that table; else every modified table.
std::string WmModifiedTableWorkspacesQuery(const std::string &owner, const std::string &table);

// The WHERE text that picks one conflicting row by its key: the key column as an
// identifier, " = ", and the key's value as a number when it is numeric or else as a
// quoted text (a text key compared unquoted would be read as a column name or fail).
std::string KeyEqualsCondition(const std::string &keyColumn, const std::string &keyText, bool numericKey);

// A decimal number's text alone (what may stand unquoted as a numeric key).
bool IsPlainNumber(const std::string &text);

// The Workspace Manager's own tables end in one of its suffixes (_AUX, _LT, _CONF ...).
bool IsWorkspaceManagerTableName(const std::string &name);
// name_workspace for a workspace other than LIVE (and not empty); the name alone when the
// result would not stay below `limit` characters.
std::string AppendWorkspaceToName(const std::string &name, const std::string &workspace, std::size_t limit);

}  // namespace cv
