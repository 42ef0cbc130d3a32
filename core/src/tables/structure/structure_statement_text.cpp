// Statement texts the table-structure dialogs and commands compose (structure_statements.h).
//
// Words of the language come from the resource texts by their ids (the type words, the
// Type clause words); names and texts from users and files are quoted with the shared
// helper. Column and table names are valid names by construction and are written bare.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/charset.h"
#include "foundation/error_stack.h"
#include "language/interpreter/interpreter.h"
#include "language/lexer/keywords.h"
#include "foundation/mbstring.h"
#include "tables/rows/object_store.h"
#include "tables/open_tables.h"
#include "foundation/res_string.h"
#include "tables/structure/structure_statements.h"
#include "tables/sources/table_source.h"
#include "language/lexer/token.h"
#include "foundation/value.h"
#include "foundation/message_ids.h"

namespace cv {

namespace {

// Each character may take two places in the result, and the quotes and the end mark need three
// more: a text of 3 characters gets 2 * 3 + 3 = 9 bytes. A null text is quoted as an empty one.
std::string Quoted(const char *text) {
  const std::size_t n = std::strlen(text ? text : "");
  std::vector<char> out(2 * n + 3);
  QuoteText(out.data(), text ? text : "", out.size());
  return out.data();
}

std::string Word(unsigned id) { return LoadResString(id); }

// Only Char and Decimal carry a size. A Decimal of width 10 with 2 decimals ends in "(10,2)",
// while the width and decimals given for another type are ignored.
std::string ColumnText(const char *name, unsigned type, int width, int decimals) {
  std::string t = std::string(name) + " " + GetColumnTypeName(type);
  char size[32];
  if (type == kTagChar) {
    std::snprintf(size, sizeof size, "(%d)", width);
    t += size;
  } else if (type == kTagDecimal) {
    std::snprintf(size, sizeof size, "(%d,%d)", width, decimals);
    t += size;
  }
  return t;
}

// Replaces the last character (a separator) of a clause by a blank.
void EndClause(std::string *text) {
  // The clause loops put a comma after every item, so "drop a,b," becomes "drop a,b " and the
  // blank parts it from the next clause word. It must run after at least one item was added, or it
  // would only replace the blank after the clause word.
  if (!text->empty()) text->back() = ' ';
}

}  // namespace

const char *GetColumnTypeName(unsigned type) {
  unsigned id = 6300;
  // Types 1 to 9 lie in the resource texts in their own order, so type 3 gives 6303. A type that
  // matches no case keeps 6300.
  if (type >= 1 && type <= 9) id = 6300 + type;
  else if (type == kTagTime) id = 6310;
  else if (type == kTagDateTime) id = 6311;
  else if (type == kTagLargeInt) id = 6312;
  return LoadResString(id);
}

// A table that is not found gives 1 with an empty list. 0 means it was found but is not a base
// table with a storage, or could not be acquired, so a caller has to look at the list as well as
// the result.
int GetTableFieldList(const char *name, std::vector<FieldEditEntry> *list, int *mappable) {
  list->clear();
  if (mappable) *mappable = 0;
  TableRecord *t = FindTable(name);
  if (!t) return 1;
  if (t->storageClass != kClassBase || t->memberCount < 1 || !t->members[0]) return 0;
  // Acquired and released at once: this only makes sure the table can be brought into use before
  // its fields are listed.
  if (!AcquireTable(t)) return 0;
  ReleaseTable(t);
  TableStorage *s = t->members[0];
  for (int i = 0; i < s->fieldCount; ++i) {
    FieldEditEntry e{};
    strcpyn(e.name, s->fields[i].name, sizeof e.name);
    e.width = s->fields[i].width;
    e.decimals = s->fields[i].decimals;
    // The position ties an edited entry to its field. ComposeAlterTable goes by it, so an entry
    // can be renamed or moved and still be known as the same column.
    e.sourcePosition = i;
    e.indexState = s->fields[i].index ? kIndexKept : kIndexNone;
    e.type = s->fields[i].type;
    list->push_back(e);
  }
  if (mappable) *mappable = HasObjectStore(&s->objects) ? 1 : 0;
  return 1;
}

// The result closes a parenthesis it does not open: the caller writes " (" before it. An empty
// list would give just ")".
std::string FormatColumnDefinitions(const std::vector<FieldEditEntry> &list) {
  std::string text;
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (i) text += ",";
    text += ColumnText(list[i].name, list[i].type, list[i].width, list[i].decimals);
  }
  return text + ")";
}

// The clause starts with a blank so that it can be appended directly, and is empty for a code
// without a case. Without options only the type itself is written.
std::string BuildTypeClause(int code, const TableOpenOptions *o) {
  std::string text;
  auto charset = [&](std::int16_t id) { text.append(" ").append(Word(6251)).append(" ").append(Quoted(CharsetName(id))); };
  switch (code) {
    case kFileTypeNative:
    case kFileTypeNative100:
    case kFileTypeNativeData:
      text = " TYPE NATIVE";
      if (o) charset(o->charset);
      if (code == kFileTypeNative100) text += " Version 100";
      break;
    case kFileTypeDelimited:
    case kFileTypeCsv: {
      text = " TYPE " + Word(6600);
      if (o) {
        char delimiter[16];
        // The delimiter is written as a signed number: a tab gives 9, and the byte 200 gives -56.
        std::snprintf(delimiter, sizeof delimiter, " %d", static_cast<int>(static_cast<signed char>(o->delimiter)));
        text += " " + Word(6249) + delimiter;
        if (o->titles) text += " " + Word(6250);
        charset(o->charset);
      }
      break;
    }
    case kFileTypeDbase:
    case kFileTypeShapefile:
      text = " TYPE " + Word(o && o->alternateFormat ? 6613 : 6603);
      if (o) charset(o->charset);
      break;
    case kFileTypeLotus:
    case kFileTypeExcel:
      text = " TYPE " + Word(code == kFileTypeLotus ? 6601 : 6602);
      if (o) {
        if (o->titles) text += " " + Word(6250);
        if (o->range[0]) text += " " + Word(6252) + " " + Quoted(o->range);
      }
      break;
    case kFileTypeAccess:
      text = " Type ACCESS";
      if (o) {
        if (o->database[0]) text += " Database " + Quoted(o->database);
        // Version 0 writes nothing, 4 gives 3.0 and any other value gives 4.0.
        if (o->fileVersion) text += o->fileVersion == 4 ? " Version 3.0" : " Version 4.0";
        if (o->tableName[0]) text += " Table " + Quoted(o->tableName);
        if (o->password[0]) text += " Password " + Quoted(o->password);
      }
      break;
    default:
      break;
  }
  return text;
}

int RunCreateTableFromFields(const char *path, const char *name, const std::vector<FieldEditEntry> &list,
                             int code, const TableOpenOptions *options, int version, std::string *shown) {
  // Without columns there is nothing to create: this counts as success, and `shown` is left as it
  // was.
  if (list.empty()) return 1;
  // A statement that holds an Access password goes through the quiet run. The text handed back in
  // `shown` is masked in every case, while the one that runs keeps the password.
  const bool secret = code == kFileTypeAccess && options && options->password[0];
  auto compose = [&](const TableOpenOptions *o) {
    std::string text = "Create Table " + std::string(name) + " (" + FormatColumnDefinitions(list) +
                       " file " + Quoted(path) + BuildTypeClause(code, o);
    if (version != -1) text += " Version " + std::to_string(version);
    return text;
  };
  const std::string text = compose(options);
  if (shown) *shown = MaskStatementSecrets(text.c_str());
  return secret ? RunStatementQuiet(text.c_str(), 0) : RunStatementText(text.c_str(), 0);
}

// Fields a, b, c edited to c, a renamed x, and a new Integer d give: drop b add d Integer rename a
// x order c,x,d. An empty result means that nothing differs.
std::string ComposeAlterTable(const char *table, const FieldDef *fields, int count,
                              const std::vector<FieldEditEntry> &list) {
  // Per field of the table: 0 dropped, 4 kept, 1 new name, 2 changed, 3 both.
  std::vector<int> state(static_cast<std::size_t>(count > 0 ? count : 0), 0);
  int previous = 0, additions = 0, renames = 0, changes = 0;
  bool addedSeen = false, reorder = false;
  for (const FieldEditEntry &e : list) {
    // A position outside the table's fields counts as an added column. The add, rename and modify
    // loops below repeat this test and must stay in step with it, as `state` is indexed by the
    // position.
    if (e.sourcePosition == kAddedField || e.sourcePosition < 0 || e.sourcePosition >= count) {
      ++additions;
      addedSeen = true;
      continue;
    }
    // Positions 0, 2 still ascend, so a drop alone needs no order clause, nor do columns added at
    // the end. An old field after an added one, or positions such as 1, 0, do need it.
    if (addedSeen || e.sourcePosition < previous) reorder = true;
    previous = e.sourcePosition;
    const FieldDef &f = fields[e.sourcePosition];
    int &st = state[static_cast<std::size_t>(e.sourcePosition)];
    // Marked as kept first, because a field still at 0 after the loop is taken as dropped.
    st = 4;
    // The comparison is exact, so a change of letter case alone is a rename.
    if (std::strcmp(f.name, e.name) != 0) {
      st = 1;
      ++renames;
    }
    if (f.width != e.width || f.decimals != e.decimals || f.type != e.type) {
      // A renamed field goes from 1 to 3 and then appears in both the rename and the modify
      // clause; one that kept its name goes from 4 to 2.
      st = st == 1 ? 3 : 2;
      ++changes;
    }
  }
  int drops = 0;
  for (int s : state) drops += s == 0;
  if (!additions && !renames && !changes && !drops && !reorder) return std::string();
  std::string text = "Alter Table " + Quoted(table) + " ( ";
  if (drops) {
    text += "drop ";
    for (int i = 0; i < count; ++i)
      if (state[static_cast<std::size_t>(i)] == 0) text += std::string(fields[i].name) + ",";
    EndClause(&text);
  }
  if (additions) {
    text += "add ";
    for (const FieldEditEntry &e : list)
      if (e.sourcePosition == kAddedField || e.sourcePosition < 0 || e.sourcePosition >= count)
        text += ColumnText(e.name, e.type, e.width, e.decimals) + ",";
    EndClause(&text);
  }
  if (renames) {
    text += "rename ";
    for (const FieldEditEntry &e : list)
      if (e.sourcePosition >= 0 && e.sourcePosition < count &&
          (state[static_cast<std::size_t>(e.sourcePosition)] == 1 ||
           state[static_cast<std::size_t>(e.sourcePosition)] == 3))
        text += std::string(fields[e.sourcePosition].name) + " " + e.name + ",";
    EndClause(&text);
  }
  if (changes) {
    // Columns go by their new names here, after the rename clause: a field a renamed x and widened
    // gives "rename a x modify x Char(20)". The order clause uses the new names too.
    text += "modify ";
    for (const FieldEditEntry &e : list)
      if (e.sourcePosition >= 0 && e.sourcePosition < count &&
          (state[static_cast<std::size_t>(e.sourcePosition)] == 2 ||
           state[static_cast<std::size_t>(e.sourcePosition)] == 3))
        text += ColumnText(e.name, e.type, e.width, e.decimals) + ",";
    EndClause(&text);
  }
  if (reorder) {
    text += "order ";
    for (std::size_t i = 0; i < list.size(); ++i) text.append(i ? "," : "").append(list[i].name);
  }
  return text + ") Interactive";
}

int RunAlterTableFromEdits(const char *table, const std::vector<FieldEditEntry> &list) {
  TableRecord *t = FindTable(table);
  if (!t || t->storageClass != kClassBase || t->memberCount < 1 || !t->members[0]) {
    PostTableNotOpen(kMsgTableNotOpen, table);
    return 0;
  }
  TableStorage *s = t->members[0];
  const std::string text = ComposeAlterTable(table, s->fields, s->fieldCount, list);
  // No difference means no statement to run, which is a success.
  if (text.empty()) return 1;
  return RunStatementText(text.c_str(), 1);
}

std::string ComposeMapChoice(const char *table, int mappable, const CoordSys *cs) {
  if (!mappable) return "Drop Map " + std::string(table);
  std::string text = "Create Map For " + std::string(table);
  char clause[1024] = "";
  // Without a coordinate system, or when it cannot be put into text, the statement is left without
  // the clause.
  if (cs && CoordSysToText(cs, clause, sizeof clause, 1)) text += std::string(" ") + clause;
  return text;
}

int ApplyTableMapChoice(const char *table, int mappable, const CoordSys *cs) {
  return RunStatementText(ComposeMapChoice(table, mappable, cs).c_str(), 1);
}

// Fields are looked up by name in the table as it stands now, not by position. A renamed or added
// field is therefore found only once the table has been altered; until then it is skipped.
std::vector<std::string> ComposeIndexChanges(const char *table, const std::vector<FieldEditEntry> &list) {
  std::vector<std::string> out;
  TableRecord *t = FindTable(table);
  if (!t || t->storageClass != kClassBase || t->memberCount < 1 || !t->members[0]) return out;
  const TableStorage *s = t->members[0];
  for (const FieldEditEntry &e : list) {
    int column = -1;
    for (int i = 0; i < s->fieldCount && column < 0; ++i)
      if (StringsEqualNoCase(s->fields[i].name, e.name)) column = i;
    if (column < 0) continue;
    const bool indexed = s->fields[column].index != 0;
    const bool wanted = e.indexState == kIndexCreate || e.indexState == kIndexKept || e.indexState == kIndexRecreate;
    // Only a difference between the table and the wanted state gives a statement, so a column
    // already as wanted adds none.
    if (indexed && !wanted) out.push_back("Drop Index " + std::string(table) + "(" + e.name + ")");
    else if (!indexed && wanted) out.push_back("Create Index On " + std::string(table) + "(" + e.name + ")");
  }
  return out;
}

int RunIndexChanges(const char *table, const std::vector<FieldEditEntry> &list) {
  // All statements are composed before the first one runs. The first failure ends the run, and
  // nothing here undoes those that ran before it.
  for (const std::string &statement : ComposeIndexChanges(table, list))
    if (!RunStatementText(statement.c_str(), 1)) return 0;
  return 1;
}

// Without a source table the value is set by an Update, after an Alter Table when the column is
// new. With a source, a single Add Column statement does both.
std::vector<std::string> ComposeUpdateColumn(const UpdateColumnChoice &c) {
  std::vector<std::string> out;
  if (c.source.empty()) {
    if (c.newColumn)
      out.push_back("Alter Table " + Quoted(c.table.c_str()) + " (Add " +
                    ColumnText(c.column.c_str(), c.type, c.width, c.decimals) + ")");
    out.push_back("Update " + c.table + " Set " + c.column + " = " + c.value);
    return out;
  }
  std::string text = "Add Column " + c.table + " (" + c.column;
  // An empty name leaves ColumnText's separating blank in front, as in " Float"; substr(1) takes
  // it off.
  if (c.newColumn) text += " " + ColumnText("", c.type, c.width, c.decimals).substr(1);
  text += ") From " + c.source + " Set To ";
  // The count takes no expression, so `value`, `proportion` and `weight` are ignored here.
  // Aggregate 0 writes the value bare, and 1836 adds the weight as a second argument.
  if (c.aggregate == 1292) {
    text += std::string(KeywordText(kKwCount)) + "(*)";
  } else if (c.aggregate == 0) {
    text += c.value;
  } else {
    if (c.proportion) text += std::string(KeywordText(kKwProportion)) + " ";
    text += std::string(KeywordText(static_cast<unsigned>(c.aggregate))) + "(" + c.value;
    if (c.aggregate == 1836) text += ", " + c.weight;
    text += ")";
  }
  // Relation 1 joins on a pair of columns and 2 to 4 on a geographic keyword alone. Any other
  // value leaves the Where clause out.
  switch (c.relation) {
    case 1: text += " Where " + c.targetColumn + " = " + c.sourceColumn; break;
    case 2: text += std::string(" Where ") + KeywordText(kKwWithin); break;
    case 3: text += std::string(" Where ") + KeywordText(kKwContains); break;
    case 4: text += std::string(" Where ") + KeywordText(kKwIntersects); break;
    default: break;
  }
  out.push_back(text);
  return out;
}

int RunUpdateColumn(const UpdateColumnChoice &choice) {
  // The order matters: a new column has to be added before the Update that fills it, and a failed
  // Alter Table keeps that Update from running.
  for (const std::string &statement : ComposeUpdateColumn(choice))
    if (!RunStatementText(statement.c_str(), 1)) return 0;
  return 1;
}

}  // namespace cv
