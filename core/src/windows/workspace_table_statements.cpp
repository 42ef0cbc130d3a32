// The statements of a workspace that reopen what is not a file of its own: the columns
// Add Column added beside a table's files, and the tables that saved queries made.
//
// A dynamic column keeps its source, join and expressions, so its Add Column statement is
// composed again from them and computes it afresh when the workspace runs. A column whose
// values were computed once keeps nothing of where they came from: it cannot be added
// again, and the save says so rather than leave the column out; the exit workspace leaves
// it out with a warning, and with it whatever would fail without it when the workspace
// runs (the queries, windows, layers, themes and labels that name it), listed in a second
// warning.
//
// A query table is written as the Select that made it (the clauses as they were typed),
// with the table's present name as its Into, after every Open Table statement, in the
// order of the table list: a query is always listed after the tables it reads.
#include "windows/workspace_table_statements.h"

#include <cstring>

#include "foundation/error_stack.h"
#include "app/exit_workspace.h"
#include "language/expressions/expression_text.h"
#include "language/lexer/keywords.h"
#include "foundation/mbstring.h"
#include "tables/open_tables.h"
#include "settings/preferences.h"
#include "queries/queries.h"
#include "foundation/res_string.h"
#include "tables/table_versions.h"
#include "queries/temporary_columns.h"
#include "language/lexer/token.h"
#include "foundation/message_ids.h"

namespace cv {

namespace {

// The preference (section 0) that keeps query tables in workspaces; on by default.
constexpr int kPrefSaveQueriesPosition = 1172;

int g_savingQueries = 0;

// What the exit workspace being written leaves out.
struct LeftOutColumn {
  const TableRecord *table;
  std::string name;
};
struct ExitLeftOut {
  bool active = false;
  std::vector<LeftOutColumn> columns;
  std::vector<const TableRecord *> queries;
  std::vector<std::string> entries;
};
ExitLeftOut g_leftOut;

bool IsNameByte(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c >= 0x80;
}

// The names of a statement or expression text, quoted texts skipped; a qualified name
// "t.c" gives the whole and its last part.
std::vector<std::string> NamesOfText(const std::string &text) {
  std::vector<std::string> names;
  for (std::size_t i = 0; i < text.size();) {
    const char c = text[i];
    if (c == '"' || c == '\'') {
      // A doubled quote stands for one inside the text.
      std::size_t j = i + 1;
      for (; j < text.size(); ++j) {
        if (text[j] != c) continue;
        if (j + 1 < text.size() && text[j + 1] == c) {
          ++j;
          continue;
        }
        break;
      }
      i = j + 1;
      continue;
    }
    if (!IsNameByte(static_cast<unsigned char>(c))) {
      ++i;
      continue;
    }
    std::size_t j = i;
    while (j < text.size() && (IsNameByte(static_cast<unsigned char>(text[j])) ||
                               (text[j] == '.' && j + 1 < text.size() && IsNameByte(static_cast<unsigned char>(text[j + 1])))))
      ++j;
    const std::string name = text.substr(i, j - i);
    names.push_back(name);
    const std::size_t dot = name.rfind('.');
    if (dot != std::string::npos) names.push_back(name.substr(dot + 1));
    i = j;
  }
  return names;
}

bool HasName(const std::vector<std::string> &names, const std::string &name) {
  for (const std::string &n : names)
    if (StringsEqualNoCase(n.c_str(), name.c_str())) return true;
  return false;
}

// The table is the other or was selected from it (a query's rows are rows of its base).
bool DerivesFrom(const TableRecord *table, const TableRecord *other) {
  if (!table || !other) return false;
  if (table == other) return true;
  for (int i = 0; i < table->memberCount && i < kMaxTableMembers; ++i)
    if (table->members[i] && table->members[i]->owner == other) return true;
  return false;
}

bool NamesLeftOutColumnOf(const std::vector<std::string> &names, const TableRecord *table) {
  for (const LeftOutColumn &c : g_leftOut.columns)
    if (DerivesFrom(table, c.table) &&
        (HasName(names, c.name) || HasName(names, std::string(c.table->name) + "." + c.name)))
      return true;
  return false;
}

bool Wanted(const std::vector<TableRecord *> *only, const TableRecord *t) {
  if (!only) return true;
  for (const TableRecord *w : *only)
    if (w == t) return true;
  return false;
}

std::string CodeText(const ExpressionCode *code) {
  char text[kExprTextArea] = "";
  unsigned type = 0;
  int width = 0;
  if (code && !ExpressionToText(code, &type, &width, text, sizeof text, 0)) text[0] = 0;
  return text;
}

std::string Lower(const char *word) {
  std::string s = word ? word : "";
  for (char &c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  return s;
}

// One Add Column statement of a dynamic column; 0 when something of it cannot be told.
int AddColumnStatement(const TableRecord *t, const TemporaryColumnOrigin &c, std::string *out) {
  const ColumnUpdateRequest &r = c.request;
  if (!r.source || (r.aggregate != kColumnAggCount && !r.value)) return 0;
  std::string s = "Add Column " + std::string(t->name) + " (" + c.name;
  char type[64] = "";
  if (c.type != kTagFloat) {
    if (!FormatColumnTypeText(c.type, c.width, c.decimals, type, sizeof type)) return 0;
    s += std::string(" ") + type;
  }
  s += ") From " + std::string(r.source->name) + " Set To ";
  if (r.proportional) s += Lower(KeywordText(kKwProportion)) + " ";
  if (r.aggregate == kColumnAggCount) {
    s += Lower(KeywordText(kKwCount)) + "(*)";
  } else if (r.aggregate == kColumnAggNone) {
    s += CodeText(r.value);
  } else {
    s += Lower(KeywordText(static_cast<unsigned>(r.aggregate))) + "(" + CodeText(r.value);
    if (r.aggregate == kColumnAggWtAvg) s += ", " + CodeText(r.weight);
    s += ")";
  }
  switch (r.match) {
    case kMatchColumns:
      if (r.targetColumn < 0 || r.targetColumn >= t->columnCount || r.sourceColumn < 0 ||
          r.sourceColumn >= r.source->columnCount)
        return 0;
      s += " Where " + std::string(t->columns[r.targetColumn].name) + " = " + r.source->columns[r.sourceColumn].name;
      break;
    case kMatchWithin: s += " Where " + Lower(KeywordText(kKwWithin)); break;
    case kMatchContains: s += " Where " + Lower(KeywordText(kKwContains)); break;
    case kMatchIntersects: s += " Where " + Lower(KeywordText(kKwIntersects)); break;
    default: return 0;
  }
  *out += s + " Dynamic\n";
  return 1;
}

}  // namespace

int SaveQueriesInWorkspaces() {
  unsigned char value[2] = {1, 0};
  // Without a preference record (a run that loaded none) the default holds; the errors
  // already posted stay as they were. The field is read only where the record has it, so
  // the read posts nothing and the stack needs no copy set aside around it (this runs at
  // every exit).
  const PreferenceSectionInfo *general = FindPreferenceSection(kPrefGeneral);
  if (!general || kPrefSaveQueriesPosition + 2 > general->size) return 1;
  if (!GetPreference(value, kPrefGeneral, kPrefSaveQueriesPosition, 2)) return 1;
  return (value[0] | value[1]) != 0;
}

void BeginExitWorkspaceLeftOut() {
  g_leftOut = ExitLeftOut{};
  g_leftOut.active = IsWritingExitWorkspace();
}

void EndExitWorkspaceLeftOut(int post) {
  if (post && g_leftOut.active && !g_leftOut.entries.empty()) {
    std::string list = g_leftOut.entries.front();
    for (std::size_t i = 1; i < g_leftOut.entries.size(); ++i)
      list = ExpandResText(kTextLeftOutListJoin, {list, g_leftOut.entries[i]});
    PostError(kSeverityWarning, kMsgExitWorkspaceDependentsLeftOut, list.c_str(), nullptr);
  }
  g_leftOut = ExitLeftOut{};
}

int IsLeftOutOfExitWorkspace(const TableRecord *table) {
  for (const TableRecord *q : g_leftOut.queries)
    if (q == table) return 1;
  return 0;
}

int NamesLeftOutColumn(const TableRecord *table, const std::string &text) {
  if (g_leftOut.columns.empty() || !table) return 0;
  return NamesLeftOutColumnOf(NamesOfText(text), table) ? 1 : 0;
}

void NoteLeftOutOfExitWorkspace(unsigned textId, const char *arg0, const char *arg1) {
  if (!g_leftOut.active) return;
  const std::string entry = ExpandResText(textId, {arg0 ? arg0 : "", arg1 ? arg1 : ""});
  for (const std::string &e : g_leftOut.entries)
    if (e == entry) return;
  g_leftOut.entries.push_back(entry);
}

void SetSavingQueries(int on) { g_savingQueries = on ? 1 : 0; }
int SavingQueries() { return g_savingQueries; }

int WriteDerivedColumnStatements(const std::vector<TableRecord *> *only, std::string *out) {
  for (TableRecord *t = FirstOpenTable(0); t; t = t->next) {
    if (!Wanted(only, t) || !TableHasTemporaryColumns(t)) continue;
    for (int i = 0; i < t->columnCount; ++i) {
      TemporaryColumnOrigin c;
      if (!GetTemporaryColumnOrigin(t, i, &c)) continue;
      // The source must be reopened before this statement runs: a table of its own file.
      const bool sourceWritten = c.request.source && c.request.source->userOpen && IsRegularTable(c.request.source);
      const std::size_t before = out->size();
      if (c.state != kTempColumnDynamic || !sourceWritten || !AddColumnStatement(t, c, out)) {
        out->resize(before);
        // The exit workspace is written for the user, not by a statement: it keeps the
        // rest of the session and says what it left out.
        if (IsWritingExitWorkspace()) {
          PostError(kSeverityWarning, kMsgExitWorkspaceColumnLeftOut, c.name, t->name);
          // What uses it is left out after it (queries here, windows by their writers).
          if (g_leftOut.active) g_leftOut.columns.push_back(LeftOutColumn{t, c.name});
          continue;
        }
        PostError(4, kMsgWorkspaceColumnNotWritable, c.name, t->name);
        return 0;
      }
    }
  }
  return 1;
}

namespace {

// A query over a layout's table: that table is made with its layout, later in the
// workspace and under a new name, so the query cannot be made again where it would stand.
bool QueriesLayoutTable(const TableRecord *t) {
  for (int i = 0; i < t->memberCount && i < kMaxTableMembers; ++i) {
    const TableStorage *s = t->members[i];
    if (s && s->owner && s->owner != t && s->owner->tableType == kTableLayout) return true;
  }
  return false;
}

}  // namespace

namespace {

std::vector<std::string> CommaItems(const std::string &text) {
  std::vector<std::string> items;
  std::size_t start = 0;
  for (;;) {
    const std::size_t comma = text.find(',', start);
    std::string item = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    const std::size_t first = item.find_first_not_of(" \t\r\n");
    const std::size_t last = item.find_last_not_of(" \t\r\n");
    items.push_back(first == std::string::npos ? std::string() : item.substr(first, last - first + 1));
    if (comma == std::string::npos) return items;
    start = comma + 1;
  }
}

// The From list of a query with "Selection" named by the table the selection stood for
// when the query ran (kept with the query), while that table is open and the workspace
// makes it before this query (a table opened, or a query of its own): made again from a
// workspace, the query reads what it read, not what is selected then.
std::string TablesReadByName(const std::string &from, const char *names) {
  if (!names || !*names) return from;
  std::vector<std::string> items = CommaItems(from);
  const std::vector<std::string> read = CommaItems(names);
  if (items.size() != read.size()) return from;
  bool changed = false;
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (!StringsEqualNoCase(items[i].c_str(), "Selection") || read[i].empty() ||
        StringsEqualNoCase(read[i].c_str(), "Selection"))
      continue;
    const TableRecord *table = FindTable(read[i].c_str());
    if (!table || !(table->query.text || table->userOpen)) continue;
    items[i] = read[i];
    changed = true;
  }
  if (!changed) return from;
  std::string text;
  for (const std::string &item : items) text += (text.empty() ? "" : ", ") + item;
  return text;
}

}  // namespace

int WriteQueryStatements(const std::vector<TableRecord *> *only, std::string *out) {
  for (TableRecord *t = FirstOpenTable(0); t; t = t->next) {
    if (!Wanted(only, t) || !t->query.text || QueriesLayoutTable(t)) continue;
    QueryClauses clauses;
    std::string text;
    const bool clausesKnown = GetQueryClauses(t, &clauses) != 0;
    if (clausesKnown && g_leftOut.active && (!g_leftOut.columns.empty() || !g_leftOut.queries.empty())) {
      // A query that names a column left out, or reads a query left out, would fail when
      // the workspace runs: it goes too (and what uses it, being listed after it).
      const std::vector<std::string> from = NamesOfText(clauses.tables);
      bool readsLeftOut = false;
      for (const TableRecord *q : g_leftOut.queries) readsLeftOut = readsLeftOut || HasName(from, q->name);
      const std::vector<std::string> names =
          NamesOfText(clauses.fields + " " + clauses.where + " " + clauses.group + " " + clauses.order);
      if (readsLeftOut || NamesLeftOutColumnOf(names, t)) {
        g_leftOut.queries.push_back(t);
        NoteLeftOutOfExitWorkspace(kTextLeftOutQuery, t->name);
        continue;
      }
    }
    if (clausesKnown) {
      // The table's name now (a renamed query keeps its new name). The query whose rows
      // are the selection now makes it again, whatever its Into said when it ran (a
      // workspace run twice keeps it so); every other query leaves the selection alone.
      clauses.into = GetSelectionTable() == t ? "Selection" : t->name;
      clauses.tables = TablesReadByName(clauses.tables, t->query.tables);
      BuildSelectText(clauses, t->name, &text);
    }
    if (text.empty()) {
      PostError(4, kMsgWorkspaceQueryNotWritable, t->name, nullptr);
      return 0;
    }
    while (!text.empty() && text.back() == ' ') text.pop_back();
    // The objects its clauses read from variables, made again before it and dropped after.
    if (t->query.valueStatements) *out += t->query.valueStatements;
    *out += text + "\n";
    if (t->query.valueRelease) *out += t->query.valueRelease;
  }
  return 1;
}

}  // namespace cv
