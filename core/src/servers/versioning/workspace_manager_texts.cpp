// The Workspace Manager's blocks and queries, composed from their arguments with every
// argument quoted (see workspace_manager_texts.h).
#include "servers/versioning/workspace_manager_texts.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

#include "foundation/mbstring.h"

namespace cv {

namespace {

// An empty name or one that starts with a digit is not plain. The casts matter because the ctype
// functions are undefined for negative values, which a char with its high bit set can be.
bool IsPlainOracleWord(const std::string &name) {
  if (name.empty() || std::isdigit(static_cast<unsigned char>(name[0]))) return false;
  for (char ch : name) {
    const unsigned char c = static_cast<unsigned char>(ch);
    if (!std::isalnum(c) && c != '_' && c != '$' && c != '#') return false;
  }
  return true;
}

// The part my"tab comes out as "my""tab". An empty part is not a plain word, so it becomes a pair
// of double quotes instead of vanishing from the name.
std::string QuotedPart(const std::string &part) {
  if (IsPlainOracleWord(part)) return part;
  std::string r = "\"";
  for (char ch : part) {
    if (ch == '\0') break;
    r += ch;
    if (ch == '"') r += '"';
  }
  return r + "\"";
}

// " where (condition)" or nothing for an empty condition.
std::string WhereClause(const std::string &where) { return where.empty() ? "" : " where (" + where + ")"; }

}  // namespace

// O'Brien becomes 'O''Brien'. The closing quote is added after the loop, so a text cut at a NUL is
// still a closed literal.
std::string OracleLiteral(const std::string &text) {
  std::string r = "'";
  for (char ch : text) {
    if (ch == '\0') break;
    r += ch;
    if (ch == '\'') r += '\'';
  }
  return r + "'";
}

// Each dot separates two parts, so hr.my table gives hr."my table" and a dot can't be kept inside
// a part. The last part is the one with no dot after it; a trailing dot therefore yields an empty
// quoted part.
std::string OracleIdentifier(const std::string &name) {
  if (name.empty()) return "";
  std::string result;
  std::size_t start = 0;
  for (;;) {
    const std::size_t dot = name.find('.', start);
    result += QuotedPart(name.substr(start, dot == std::string::npos ? std::string::npos : dot - start));
    if (dot == std::string::npos) return result;
    result += ".";
    start = dot + 1;
  }
}

// One pass tracks the open quote and the parenthesis depth. The text a) or (b fails although its
// parentheses are equal in number: the queries here put the condition between parentheses of their
// own, and its first ')' would close those. An empty text passes.
bool IsSingleCondition(const std::string &where) {
  int depth = 0;
  char quote = '\0';
  for (std::size_t i = 0; i < where.size(); ++i) {
    const char ch = where[i];
    if (ch == '\0') return false;
    if (quote) {
      if (ch == quote) {
        // A doubled quote stands for one quote character and leaves the literal open, so both
        // characters are skipped together: 'it''s; x' is one literal, and its semicolon is not
        // seen as a separator.
        if (i + 1 < where.size() && where[i + 1] == quote) ++i;
        else quote = '\0';
      }
      continue;
    }
    // Outside quotes a single minus or slash passes, so a - b and a / b are allowed; only the
    // pairs that open a comment are refused. The depth is lowered only when the character is a
    // ')'.
    if (ch == '\'' || ch == '"') quote = ch;
    else if (ch == ';') return false;
    else if (ch == '(') ++depth;
    else if (ch == ')' && --depth < 0) return false;
    else if ((ch == '-' || ch == '/') && i + 1 < where.size() &&
             (where[i + 1] == (ch == '-' ? '-' : '*')))
      return false;
  }
  return depth == 0 && !quote;
}

const char *VersioningHistoryOption(int history) {
  if (history == 1) return "VIEW_W_OVERWRITE";
  if (history == 2) return "VIEW_WO_OVERWRITE";
  return "NONE";
}

// The package takes table names as string arguments, so they are written here with OracleLiteral.
// The select texts further down need the table as an identifier and use OracleIdentifier instead.
std::string WmEnableVersioningText(const std::string &table, const std::string &history) {
  return "BEGIN DBMS_WM.EnableVersioning(" + OracleLiteral(table) + ", " + OracleLiteral(history) + "); END;";
}

// TRUE and FALSE are PL/SQL boolean keywords and must stand unquoted.
std::string WmDisableVersioningText(const std::string &table, bool force) {
  return "BEGIN DBMS_WM.DisableVersioning(" + OracleLiteral(table) + ", " + (force ? "TRUE" : "FALSE") + "); END;";
}

std::string WmGotoWorkspaceText(const std::string &workspace) {
  return "BEGIN DBMS_WM.GotoWorkspace(" + OracleLiteral(workspace.empty() ? "LIVE" : workspace) + "); END;";
}

std::string WmGetWorkspaceQuery() { return "select DBMS_WM.GetWorkspace from dual"; }

// The arguments are positional. An empty where still goes in as '' so that the flags after it keep
// their places; removeData is the fifth argument, between two fixed ones.
std::string WmMergeTableText(const std::string &workspace, const std::string &table, const std::string &where,
                             bool removeData) {
  return "BEGIN DBMS_WM.MergeTable(" + OracleLiteral(workspace) + ", " + OracleLiteral(table) + ", " +
         OracleLiteral(where) + ", FALSE, " + (removeData ? "TRUE" : "FALSE") + ", TRUE); END;";
}

std::string WmRefreshTableText(const std::string &workspace, const std::string &table, const std::string &where) {
  return "BEGIN DBMS_WM.RefreshTable(" + OracleLiteral(workspace) + ", " + OracleLiteral(table) + ", " +
         OracleLiteral(where) + ", TRUE); END;";
}

// The block names no parent. DBMS_WM makes the new workspace a child of the one the session is in,
// so the session has to be in the intended parent before this runs.
std::string WmCreateWorkspaceText(const std::string &name, const std::string &description) {
  return "BEGIN DBMS_WM.CreateWorkspace(" + OracleLiteral(name) + ", FALSE, " + OracleLiteral(description) +
         ", TRUE); END;";
}

std::string WmRemoveWorkspaceText(const std::string &name) {
  return "BEGIN DBMS_WM.RemoveWorkspace(" + OracleLiteral(name) + ", TRUE); END;";
}

std::string WmSetConflictWorkspaceText(const std::string &workspace) {
  return "BEGIN DBMS_WM.SetConflictWorkspace(" + OracleLiteral(workspace) + "); END;";
}

// The name is compared as text, so letter case counts: it must be spelled as the view stores it.
std::string WmConflictFlagQuery(const std::string &table) {
  return "select CONFLICT from all_wm_versioned_tables where TABLE_NAME = " + OracleLiteral(table);
}

std::string WmBeginResolveText(const std::string &workspace) {
  return "BEGIN DBMS_WM.BeginResolve(" + OracleLiteral(workspace) + "); END;";
}

std::string WmCommitResolveText(const std::string &workspace) {
  return "BEGIN DBMS_WM.CommitResolve(" + OracleLiteral(workspace) + "); END;";
}

std::string WmRollbackResolveText(const std::string &workspace) {
  return "BEGIN DBMS_WM.RollbackResolve(" + OracleLiteral(workspace) + "); END;";
}

// The condition is itself an argument, so quotes already in it are doubled again: ID = 'a' travels
// as 'ID = ''a''' and the server gets the original text back.
std::string WmResolveConflictsText(const std::string &workspace, const std::string &table, const std::string &where,
                                   const std::string &keep) {
  return "BEGIN DBMS_WM.ResolveConflicts(" + OracleLiteral(workspace) + "," + OracleLiteral(table) + "," +
         OracleLiteral(where) + "," + OracleLiteral(keep) + "); END;";
}

// Here where becomes part of the statement itself and isn't quoted, so it has to be one condition
// in the sense of IsSingleCondition beforehand.
std::string WmCountDistinctQuery(const std::string &column, const std::string &table, const std::string &where) {
  return "SELECT COUNT(DISTINCT(" + OracleIdentifier(column) + ")) FROM " + OracleIdentifier(table) +
         WhereClause(where);
}

// The parentheses around the condition keep an OR inside it from mixing with anything added to the
// clause.
std::string WmOrderedRowsQuery(const std::string &table, const std::string &where, const std::string &orderColumn) {
  return "select * from " + OracleIdentifier(table) + WhereClause(where) + " order by " +
         OracleIdentifier(orderColumn);
}

std::string WmIsVersionedTableQuery(const std::string &table) {
  return "Select TABLE_NAME from USER_WM_VERSIONED_TABLES where TABLE_NAME=" + OracleLiteral(table);
}

std::string WmVersionedTablesQuery() { return "Select TABLE_NAME from USER_WM_VERSIONED_TABLES"; }

std::string WmWorkspaceChildrenQuery(const std::string &workspace) {
  return "select WORKSPACE from USER_WORKSPACES where PARENT_WORKSPACE = " + OracleLiteral(workspace);
}

std::string WmWorkspaceTreeQuery() { return "select WORKSPACE, PARENT_WORKSPACE FROM USER_WORKSPACES"; }

// Owner HR and table EMP give the single text 'HR.EMP'. With either one empty the filter is
// dropped altogether.
std::string WmModifiedTableWorkspacesQuery(const std::string &owner, const std::string &table) {
  std::string q = "select distinct TABLE_NAME, WORKSPACE from USER_WM_MODIFIED_TABLES";
  if (!owner.empty() && !table.empty()) q += " where TABLE_NAME=" + OracleLiteral(owner + "." + table);
  return q;
}

// The character filter comes first because strtod alone would also take leading blanks,
// hexadecimal, inf and nan. strtod then rejects what has the right characters in the wrong order:
// for 1-2 it stops at the minus, so the end is not reached.
bool IsPlainNumber(const std::string &text) {
  if (text.empty() || text.find_first_not_of("+-.0123456789eE") != std::string::npos) return false;
  char *end = nullptr;
  std::strtod(text.c_str(), &end);
  return end && *end == '\0';
}

// With numericKey set, 12 gives ID = 12, while 12abc falls back to ID = '12abc'.
std::string KeyEqualsCondition(const std::string &keyColumn, const std::string &keyText, bool numericKey) {
  // A numeric key is written as the number only when its text is one.
  const std::string value = numericKey && IsPlainNumber(keyText) ? keyText : OracleLiteral(keyText);
  return OracleIdentifier(keyColumn) + " = " + value;
}

// The name must be longer than the suffix: EMP_LT matches, _LT alone does not.
bool IsWorkspaceManagerTableName(const std::string &name) {
  static const char *const kSuffixes[] = {"_AUX",  "_BASE", "_BPKC", "_CONF", "_CONS", "_DIFF", "_DIF1",
                                          "_DIF2", "_LOCK", "_LT",   "_LTB",  "_MW",   "_PKC",  "_PKD",
                                          "_PKDB", "_PKDC", "_RI$B", "_RI$T", "_VTB"};
  for (const char *suffix : kSuffixes) {
    const std::size_t n = std::strlen(suffix);
    // Letter case aside: PostgreSQL folds the names our model makes to lower case.
    if (name.size() > n && StringsEqualNoCase(name.c_str() + name.size() - n, suffix)) return true;
  }
  return false;
}

// EMP and DEV give EMP_DEV, seven characters, which is returned for a limit of 8 but not for 7,
// where EMP comes back. The comparison with LIVE is case-sensitive.
std::string AppendWorkspaceToName(const std::string &name, const std::string &workspace, std::size_t limit) {
  if (workspace.empty() || workspace == "LIVE") return name;
  std::string r = name + "_" + workspace;
  return r.size() < limit ? r : name;
}

}  // namespace cv
