// The Select statement: Select list From tables [Where condition] [Group By keys]
// [Order By keys] [Into name] [Noselect]. The handler parses the statement into a new
// query table (its sources, result columns with their aggregates, condition and keys),
// runs it, registers the result and makes its rows the selection. The same parse serves
// subqueries, which keep their result for the condition that uses them and leave the
// selection alone.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "coordsys/coordsys.h"
#include "foundation/error_stack.h"
#include "interchange/object_text.h"
#include "render/style_constant.h"
#include "language/expressions/constant_text.h"
#include "language/expressions/expression.h"
#include "language/expressions/expression_text.h"
#include "language/interpreter/interpreter.h"
#include "language/lexer/keywords.h"
#include "foundation/mbstring.h"
#include "foundation/memory_handle.h"
#include "language/expressions/name_binding.h"
#include "tables/open_tables.h"
#include "queries/queries.h"
#include "foundation/res_string.h"
#include "tables/rows/row_fetch.h"
#include "objects/spatial_aggregate.h"
#include "foundation/message_ids.h"
#include "statements/queries/query_statements_internal.h"
#include "statements/tables/table_statements_internal.h"
#include "tables/definition/table_definition.h"
#include "language/lexer/token.h"

namespace cv {

// A named namespace: SelectParts, which a header declares, holds these.
namespace select_statement_parts {

struct SelectItem {
  MemHandle code = nullptr;
  MemHandle weight = nullptr;
  MemHandle bufferArgs[3] = {nullptr, nullptr, nullptr};  // AggregateBuffer's resolution, width, unit
  std::uint16_t aggregate = 0;
  char alias[kTableNameSize] = "";
  // The name of the source column a bare column name names: a query's column keeps the
  // name the query gave it, which neither its field in the storage below nor the text of
  // its expression (a computed column's code is read in its place) carries.
  char sourceName[kTableNameSize] = "";
};

struct KeyItem {
  bool byNumber = false;
  double number = 0;  // as written: any number, checked against the query's columns
  char name[64] = "";
  bool descending = false;
};

void FreeItems(std::vector<SelectItem> *items) {
  for (SelectItem &i : *items) {
    ffree2(&i.code);
    ffree2(&i.weight);
    for (MemHandle &a : i.bufferArgs) ffree2(&a);
  }
  items->clear();
}

std::uint16_t AggregateKeyword() {
  for (std::uint16_t k : {kKwCount, kKwSum, kKwMin, kKwMax, kKwAvg, kKwWtavg})
    if (IsKeyword(k)) return k;
  return 0;
}

int ParseItemExpression(MemHandle *code) {
  std::uint16_t cls = 0;
  return GetExpressionCompiler() && GetExpressionCompiler()(code, &cls) && *code;
}

// A spatial aggregate's name (AggregateCombine ...) before its opening parenthesis: the
// aggregate, else 0. No keyword names them: they are read as the function names they
// look like.
std::uint16_t SpatialAggregateAt() {
  const Token *t = CurrentToken();
  if (!t) return 0;
  const char *text = t->tag == kTokenIdentifier || t->tag == kTagBorrowedAlias ? t->u.borrowed
                     : t->tag == kTagAlias                                     ? t->u.block
                                                                               : nullptr;
  const int kind = SpatialAggregateKindOf(text);
  return kind ? static_cast<std::uint16_t>(kSpatialAggregateBase + kind) : 0;
}

// The arguments of a spatial aggregate after its "(": the object, and for AggregateBuffer
// the resolution, the width and the unit's name.
int ParseSpatialArguments(SelectItem *item) {
  if (!ParseItemExpression(&item->code)) return 0;
  if (item->aggregate != kAggregateBuffer) return 1;
  for (MemHandle &a : item->bufferArgs)
    if (!ExpectKeyword(kKwComma) || !ParseItemExpression(&a)) return 0;
  return 1;
}

// The select list; *all is set when it is "*" alone, *trailingAll when it ends with ", *".
int ParseSelectList(std::vector<SelectItem> *items, bool *all, bool *trailingAll) {
  *all = *trailingAll = false;
  if (IsKeyword(kKwTimes)) {
    *all = true;
    NextToken();
    return 1;
  }
  for (;;) {
    SelectItem item;
    item.aggregate = AggregateKeyword();
    if (!item.aggregate) item.aggregate = SpatialAggregateAt();
    if (SpatialKindOfAggregate(item.aggregate)) {
      NextToken();
      if (!ExpectKeyword(kKwOpenParen) || !ParseSpatialArguments(&item) || !ExpectKeyword(kKwCloseParen)) {
        ffree2(&item.code);
        for (MemHandle &a : item.bufferArgs) ffree2(&a);
        FreeItems(items);
        return 0;
      }
    } else if (item.aggregate) {
      NextToken();
      if (!ExpectKeyword(kKwOpenParen)) return 0;
      if (item.aggregate == kKwCount) {
        if (!ExpectKeyword(kKwTimes)) return 0;
      } else {
        if (!ParseItemExpression(&item.code)) {
          FreeItems(items);
          return 0;
        }
        if (item.aggregate == kKwWtavg) {
          if (!ExpectKeyword(kKwComma) || !ParseItemExpression(&item.weight)) {
            ffree2(&item.code);
            return 0;
          }
        }
      }
      if (!ExpectKeyword(kKwCloseParen)) {
        ffree2(&item.code);
        ffree2(&item.weight);
        return 0;
      }
    } else if (!ParseItemExpression(&item.code)) {
      return 0;
    }
    // An alias: a text that follows the item.
    const Token *t = CurrentToken();
    if (t && !IsKeyword(kKwComma) && !IsKeyword(kKwFrom) && IsKeyword(kKwAnyString)) {
      strcpyn(item.alias, TokenBuffer(), sizeof item.alias);
      NextToken();
    }
    items->push_back(item);
    if (!IsKeyword(kKwComma)) break;
    NextToken();
    if (IsKeyword(kKwTimes)) {
      *trailingAll = true;
      NextToken();
      break;
    }
  }
  return 1;
}

int ParseKeyList(bool group, std::vector<KeyItem> *keys) {
  for (;;) {
    KeyItem k;
    const Token *t = CurrentToken();
    if (t && IsKeyword(kKwAnyNumber)) {
      double d = 0;
      if (!ValueToDouble(t, &d)) return 0;
      k.byNumber = true;
      k.number = d;
      NextToken();
    } else if (!ParseQualifiedNameClause(k.name)) {
      return 0;
    }
    if (IsKeyword(kKwAsc) || IsKeyword(kKwDesc)) {
      if (group) {
        PostError(4, kMsgGroupDirection, nullptr, nullptr);
        return 0;
      }
      k.descending = IsKeyword(kKwDesc);
      NextToken();
    }
    keys->push_back(k);
    if (!IsKeyword(kKwComma)) break;
    NextToken();
  }
  return 1;
}

// A column of the result for a select item.
int MakeResultColumn(SelectItem &item, int number, ColumnInfo *c) {
  std::memset(c, 0, sizeof *c);
  c->code = item.code;
  item.code = nullptr;
  const auto *code = static_cast<const ExpressionCode *>(c->code);
  char text[kExprTextArea] = "";
  unsigned type = 0;
  int width = 0;
  void *ref = nullptr;
  std::uint8_t field = 0;
  if (code && GetSingleColumnRef(code, &ref, &field) && code[1] == kOperandColumn) {
    auto *s = static_cast<TableStorage *>(ref);
    if (field < s->fieldCount) {
      const FieldDef &f = s->fields[field];
      // An aggregate of a column is named after the aggregate (below), not the column.
      if (!item.aggregate) strcpyn(c->name, item.sourceName[0] ? item.sourceName : f.name, sizeof c->name);
      c->type = static_cast<std::uint8_t>(f.type);
      c->decimals = static_cast<std::int8_t>(f.decimals);
      const int w = ColumnWidthForType(f.type, f.width);
      c->width = static_cast<std::uint8_t>(w < 0 ? 0 : (w > 255 ? 255 : w));
      // A plain column of a table is edited through the query as in its table: its
      // browser cells and Info lines write the table's row.
      const TableRecord *owner = s->owner;
      c->editable = !item.aggregate && !f.readOnly && !(owner && (owner->access & kAccessNoRowEdit)) &&
                    !(s->access & kAccessNoRowEdit) ? 1 : 0;
    }
  }
  // An aggregate's name holds at most 25 bytes of its expression's text.
  constexpr int kAggregateTextBytes = 25;
  if (code) ExpressionToText(code, &type, &width, text, item.aggregate ? kAggregateTextBytes + 1 : sizeof text, 0);
  if (!c->type) {
    c->type = static_cast<std::uint8_t>(type == 1 ? kTagChar : type);
    c->width = static_cast<std::uint8_t>(width < 0 ? 0 : (width > 254 ? 254 : width));
    if (c->type == kTagChar && c->width == 0) c->width = 254;
  }
  // A bare name of a query's computed column reads that column's expression; the result
  // column still takes the name the query gave it, as a plain column does.
  if (!c->name[0] && !item.aggregate && item.sourceName[0]) strcpyn(c->name, item.sourceName, sizeof c->name);
  if (!c->name[0]) {
    std::string name = text;
    if (SpatialKindOfAggregate(item.aggregate)) {
      name = std::string(SpatialAggregateName(SpatialKindOfAggregate(item.aggregate))) + "(" + text + ")";
    } else if (item.aggregate) {
      name = std::string(KeywordText(item.aggregate)) + "(" + (item.aggregate == kKwCount ? "*" : text) + ")";
      if (!name.empty()) name[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
    }
    if (name.empty()) name = "COL" + std::to_string(number);
    strcpyn(c->name, name.c_str(), sizeof c->name);
  }
  if (item.alias[0]) strcpyn(c->name, item.alias, sizeof c->name);
  // Min and Max of a text, date, time, datetime or large integer keep that type; every
  // other aggregate is a number.
  const bool extreme = item.aggregate == kKwMin || item.aggregate == kKwMax;
  const bool textExtreme = extreme && (c->type == kTagChar || c->type == kTagFixedChar);
  const bool typedExtreme = extreme && (c->type == kTagDate || c->type == kTagTime ||
                                        c->type == kTagDateTime || c->type == kTagLargeInt);
  if (textExtreme) {
    c->type = kTagChar;
    if (c->width == 0) c->width = 254;
  } else if (typedExtreme) {
    c->width = static_cast<std::uint8_t>(ColumnWidthForType(c->type, 0));
  } else if (SpatialKindOfAggregate(item.aggregate)) {
    c->type = kTagObject;
    c->width = 0;
  } else if (item.aggregate == kKwCount) {
    c->type = kTagInteger;
    c->width = 0;
  } else if (item.aggregate) {
    c->type = kTagFloat;
    c->width = 0;
  }
  SetColumnDisplayWidth(c);
  return 1;
}

void FreeQueryRecord(TableRecord *q) {
  if (!q) return;
  for (int i = 0; i < q->columnCount; ++i) ffree2(&q->columns[i].code);
  ffree2(&q->columns);
  ffree2(&q->condition);
  ffree2(&q);
}

int KeyWidth(const ColumnInfo &c, std::uint16_t aggregate) {
  if (aggregate == kKwCount) return 4;
  if (aggregate && c.type != kTagChar) return 8;
  return SortKeyWidth(c.type, c.width);
}

int BuildKeyList(QueryBuild *b, bool group, const std::vector<KeyItem> &keys,
                 const std::vector<TableRecord *> &sources) {
  TableRecord *q = b->query;
  QueryKeyList *list = group ? &b->group : &b->order;
  const unsigned tooMany = group ? kMsgTooManyGroupKeys : kMsgTooManyOrderKeys;
  const unsigned badColumn = group ? kMsgBadGroupColumn : kMsgBadOrderColumn;
  for (const KeyItem &k : keys) {
    if (list->count == kMaxQueryKeys) {
      PostError(4, tooMany, nullptr, nullptr);
      return 0;
    }
    QueryKeyItem &item = list->items[list->count];
    item = QueryKeyItem{};
    item.column = -1;
    item.descending = k.descending ? 1 : 0;
    if (k.byNumber) {
      // A fraction names the column of its whole part; anything else beyond the columns
      // (a NaN included) is refused as written.
      if (!(k.number >= 1 && k.number < q->columnCount + 1.0)) {
        char text[40];
        if (std::trunc(k.number) == k.number && std::fabs(k.number) < 1e15)
          std::snprintf(text, sizeof text, "%.0f", k.number);
        else
          std::snprintf(text, sizeof text, "%.15g", k.number);
        PostError(4, badColumn, text, nullptr);
        return 0;
      }
      item.column = static_cast<int>(k.number) - 1;
    } else {
      for (int c = 0; c < q->columnCount && item.column < 0; ++c)
        if (StringsEqualNoCase(q->columns[c].name, k.name)) item.column = c;
      if (item.column < 0) {
        MemHandle code = ParseExpressionText(k.name, 0);
        if (!code || !ResolveExpressionNames(static_cast<int>(sources.size()),
                                             reinterpret_cast<void *const *>(sources.data()), &code) ||
            IsEmptyExpression(static_cast<const ExpressionCode *>(code))) {
          ffree2(&code);
          ClearErrors();
          PostError(4, badColumn, k.name, nullptr);
          return 0;
        }
        for (int c = 0; c < q->columnCount && item.column < 0; ++c)
          if (q->columns[c].code && b->aggregates[static_cast<std::size_t>(c)] == 0 &&
              MatchBlocks(q->columns[c].code, code))
            item.column = c;
        if (item.column >= 0) {
          ffree2(&code);
        } else if (!group && b->grouped) {
          ffree2(&code);
          PostError(4, kMsgBadOrderColumn, k.name, nullptr);
          PostError(4, kMsgOrderNotSelected, nullptr, nullptr);
          return 0;
        } else {
          item.ownCode = code;
          item.code = static_cast<const ExpressionCode *>(code);
          unsigned type = 0;
          int width = 0;
          ExpressionToText(item.code, &type, &width, nullptr, 0, 0);
          ColumnInfo c{};
          c.type = static_cast<std::uint8_t>(type == 1 ? kTagChar : type);
          c.width = static_cast<std::uint8_t>(width > 254 ? 254 : width);
          item.width = static_cast<std::uint8_t>(KeyWidth(c, 0));
        }
      }
    }
    if (item.column >= 0) {
      const ColumnInfo &c = q->columns[item.column];
      item.code = static_cast<const ExpressionCode *>(c.code);
      item.width = static_cast<std::uint8_t>(KeyWidth(c, b->aggregates[static_cast<std::size_t>(item.column)]));
      if (group && b->aggregates[static_cast<std::size_t>(item.column)]) {
        PostError(4, badColumn, std::to_string(item.column + 1).c_str(), nullptr);
        return 0;
      }
    }
    // A group key, and an order key of a grouped result, are kept by their values: a text
    // at its own length, anything else in the widest fixed form. An expression whose type
    // shows only in its value (ObjectInfo, TableInfo) groups as well as any.
    if (item.width == 0 && (group || b->grouped)) item.width = static_cast<std::uint8_t>(SortKeyWidth(kTagFloat, 0));
    if (item.width == 0) {
      ffree2(&item.ownCode);
      PostError(4, kMsgKeyWithoutType, nullptr, nullptr);
      return 0;
    }
    // The rows' sort records have a width of their own; a group key is only looked up,
    // and the groups of a grouped result are ordered by keys held in memory, at any length.
    if (!group && !b->grouped && list->totalWidth + item.width > kMaxQueryKeyWidth) {
      ffree2(&item.ownCode);
      PostError(4, kMsgOrderKeyTooWide, nullptr, nullptr);
      return 0;
    }
    list->totalWidth += item.width;
    ++list->count;
  }
  return 1;
}

// ---- The statement's text, clause by clause ----------------------------------------------------------
// While a Select typed as text is parsed, every token it leaves is appended to the text
// of the clause being read (texts in double quotes, a blank after each token); a
// subquery's tokens go to the clause of the Select around it.
std::string *g_captureTarget = nullptr;

void CaptureToken(const Token *token, const char *standsFor) {
  if (!g_captureTarget || !token) return;
  // A variable is kept as the value it held: the statement means the same once it is gone.
  if (standsFor) {
    *g_captureTarget += standsFor;
    *g_captureTarget += ' ';
    return;
  }
  // A number with a fraction keeps every digit and its point: "2.0" stays a float.
  if (token->tag == kTagDecimal || token->tag == kTagFloat) {
    Value number{};
    number.tag = kTagFloat;
    number.u.number = token->u.number;
    std::string constant;
    if (ValueAsConstantText(&number, &constant)) {
      *g_captureTarget += constant + ' ';
      return;
    }
  }
  // Room for the longest text in quotes the lexer keeps, whole (TokenText ends it).
  char text[kMaxStringLiteral + 2];
  TokenText(token, text, sizeof text);
  if (token->tag == kTokenString || token->tag == kTagChar || token->tag == kTagFixedChar) {
    // Written back as typed: a quote inside the text is doubled again.
    *g_captureTarget += '"';
    for (const char *c = text; *c; ++c) {
      if (*c == '"') *g_captureTarget += '"';
      *g_captureTarget += *c;
    }
    *g_captureTarget += '"';
  } else {
    *g_captureTarget += text;
  }
  *g_captureTarget += ' ';
}

// An object a variable held when the clauses read it: the clauses name, in the variable's
// place, a variable of the workspace's own that the statements kept with the query make
// the object into again (in the coordinate system it was held in, every coordinate to its
// last digit), so that the query reads the same object once the variable is gone. Each
// variable read gets one name, numbered in the order the clauses first read it; the same
// object read again gives the same text.
struct KeptObjects {
  std::vector<std::pair<std::uint16_t, std::string>> names;  // by variable index
  std::string statements;
};
KeptObjects *g_keptObjects = nullptr;

constexpr char kKeptCoordSysVariable[] = "WorkspaceQueryCoordSys";
constexpr char kKeptObjectVariable[] = "WorkspaceQueryObject";

int NameKeptObject(const Value *value, std::uint16_t variable, std::string *name) {
  KeptObjects *kept = g_keptObjects;
  // A style stands in the text as the call of its style function that makes it again.
  if (kept && value && IsStyleTag(value->tag)) return StyleValueAsConstantText(value, name);
  if (!kept || !value || value->tag != kTagObject || !value->u.object.object) return 0;
  for (const auto &n : kept->names)
    if (n.first == variable) {
      *name = n.second;
      return 1;
    }
  const CoordSys *cs = CoordSysRecordAt(value->u.object.csIndex);
  // An object that cannot be written keeps the variable's name (the query then needs it).
  char clause[1024] = "";
  std::string body;
  if (!cs || !CoordSysToText(cs, clause, sizeof clause, 1)) return 0;
  const std::string made = kKeptObjectVariable + std::to_string(kept->names.size() + 1);
  if (!WriteObjectText(&body, value->u.object.object, cs, kObjectTextStatement, made.c_str(), true)) return 0;
  kept->statements += "Dim " + made + " As Object\nSet " + std::string(clause) + "\nCreate " + body;
  if (kept->statements.back() != '\n') kept->statements += '\n';
  kept->names.emplace_back(variable, made);
  *name = made;
  return 1;
}

struct ClauseCapture {
  bool active = false;
  TokenCaptureHook previous = nullptr;
  KeptValueHook previousKept = nullptr;
  KeptObjects *previousObjects = nullptr;
  QueryClauses clauses;
  KeptObjects objects;
  void Begin() {
    active = GetRunMode() == kRunModeText && !IsCompileMode();
    if (!active) return;
    previous = SetTokenCaptureHook(CaptureToken);
    previousKept = SetKeptValueHook(NameKeptObject);
    previousObjects = g_keptObjects;
    g_keptObjects = &objects;
  }
  void Into(std::string *target) {
    if (active) g_captureTarget = target;
  }
  void End() {
    if (!active) return;
    g_captureTarget = nullptr;
    SetTokenCaptureHook(previous);
    SetKeptValueHook(previousKept);
    g_keptObjects = previousObjects;
    active = false;
  }
  // The statements that make the objects again before the Select, in the coordinate
  // system each was held in, the one in force then put back; and those that drop them.
  void KeptStatements(std::string *before, std::string *after) const {
    before->clear();
    after->clear();
    if (objects.names.empty()) return;
    const std::string cs = kKeptCoordSysVariable;
    *before = "Dim " + cs + " As String\n" + cs + " = \"Set \" + SessionInfo(1)\n" + objects.statements +
              "Run Command " + cs + "\nUndim " + cs + "\n";
    for (const auto &n : objects.names) *after += "Undim " + n.second + "\n";
  }
  ~ClauseCapture() { End(); }
};

char *CopyToBlock(const std::string &text) {
  char *block = nullptr;
  if (text.empty() || !falloc2(static_cast<std::uint32_t>(text.size() + 1), &block, nullptr)) return nullptr;
  std::memcpy(block, text.c_str(), text.size() + 1);
  return block;
}

// ---- The parts of a Select, bound to its tables -----------------------------------------------------
// The tables of the Selects whose clauses are being read, outermost first: a subquery's
// names that its own tables do not have are looked up in these (a correlated subquery).
std::vector<const std::vector<TableRecord *> *> g_scopes;

struct ScopeGuard {
  explicit ScopeGuard(const std::vector<TableRecord *> *tables) { g_scopes.push_back(tables); }
  ~ScopeGuard() { g_scopes.pop_back(); }
};

}  // namespace select_statement_parts

using namespace select_statement_parts;

// A parsed Select: its items and condition bound to the tables, its keys as written.
// A correlated subquery keeps it to build and run its query again for each outer row.
struct SelectParts {
  std::vector<SelectItem> items;
  bool all = false, trailingAll = false;
  std::vector<TableRecord *> sources;
  std::vector<TableRecord *> outer;  // tables of the Selects around it that it names
  MemHandle condition = nullptr;
  std::vector<KeyItem> groupKeys, orderKeys;
  bool haveGroup = false;
  bool correlated = false;
  SelectParts() = default;
  SelectParts(const SelectParts &) = delete;
  SelectParts &operator=(const SelectParts &) = delete;
  ~SelectParts() {
    FreeItems(&items);
    ffree2(&condition);
  }
};

namespace {

// The name of the source column that a code of one bare (or qualified) name names, as
// that table calls it; nothing when the code is anything else or names no column.
void NameOfNamedColumn(const std::vector<TableRecord *> &sources, MemHandle code,
                       char name[kTableNameSize]) {
  const auto *block = static_cast<const ExpressionCode *>(code);
  const ExpressionCode *p = block;
  std::uint8_t kind = 0;
  std::uint16_t offset = 0;
  if (ReadExpressionCode(&p, &kind, &offset) != kOpOperand || kind != kOperandName) return;
  if (ReadExpressionCode(&p, nullptr, nullptr) != kOpEnd) return;
  char text[kExprTextArea];
  strcpyn(text, reinterpret_cast<const char *>(block + offset), sizeof text);
  TableRecord *table = nullptr;
  int index = -1;
  SavedErrors saved;
  SaveErrors(&saved);
  const int found = ResolveColumnReference(static_cast<int>(sources.size()), sources.data(), text, &table, &index);
  RestoreErrors(&saved);
  if (found && table && index >= 0 && index < table->columnCount)
    strcpyn(name, table->columns[index].name, kTableNameSize);
}

// Binds the names of a code to the statement's own tables; a name they lack is looked up
// in the tables of the Selects around a subquery, which makes the subquery correlated.
int BindNamesAsNamed(SelectParts *p, bool subquery, MemHandle *code) {
  const int count = static_cast<int>(p->sources.size());
  auto *const *tables = reinterpret_cast<void *const *>(p->sources.data());
  if (!subquery || g_scopes.empty()) return ResolveExpressionNames(count, tables, code);
  // Its own tables first, on a copy (a failed binding may have rewritten some names).
  MemHandle copy = DuplicateBlock(*code);
  if (!copy) return 0;
  SavedErrors saved;
  SaveErrors(&saved);
  const int own = ResolveExpressionNames(count, tables, &copy);
  RestoreErrors(&saved);
  if (own) {
    ffree2(code);
    *code = copy;
    return 1;
  }
  ffree2(&copy);
  std::vector<TableRecord *> all = p->sources;
  std::vector<TableRecord *> outer;
  for (auto it = g_scopes.rbegin(); it != g_scopes.rend(); ++it)
    for (TableRecord *t : **it)
      if (std::find(all.begin(), all.end(), t) == all.end()) {
        all.push_back(t);
        outer.push_back(t);
      }
  if (!ResolveExpressionNames(static_cast<int>(all.size()), reinterpret_cast<void *const *>(all.data()), code))
    return 0;
  p->correlated = true;
  for (TableRecord *t : outer)
    if (std::find(p->outer.begin(), p->outer.end(), t) == p->outer.end()) p->outer.push_back(t);
  return 1;
}

int BindNames(SelectParts *p, bool subquery, MemHandle *code) {
  return BindNamesAsNamed(p, subquery, code);
}

// Everything from the select list to the last clause. Subqueries inside the condition
// run (or, when correlated, are kept) as the condition is compiled. In compile mode the
// tables are not looked for (an earlier statement of the text may open them) and no name
// is bound: the clauses are only read.
int ParseSelectParts(SelectParts *p, ClauseCapture *capture, bool subquery, char *into, bool *noselect) {
  const bool check = IsCompileMode();
  std::size_t tablesNamed = 0;
  capture->Into(&capture->clauses.fields);
  if (!ParseSelectList(&p->items, &p->all, &p->trailingAll)) return 0;
  capture->Into(nullptr);
  if (!ExpectKeyword(kKwFrom)) return 0;
  capture->Into(&capture->clauses.tables);
  for (;;) {
    char name[kTableNameSize] = "";
    if (!ParseTableName(name)) return 0;
    if (check) {
      if (++tablesNamed > static_cast<std::size_t>(kMaxSourceTables)) {
        PostError(4, kMsgTooManyTables, std::to_string(kMaxSourceTables).c_str(), nullptr);
        return 0;
      }
      if (!IsKeyword(kKwComma)) break;
      NextToken();
      continue;
    }
    TableRecord *t = FindTable(name);
    if (!t) {
      PostTableNotOpen(kMsgTableNotOpen, name);
      return 0;
    }
    // A seamless table's rows are its catalogue; the rows it stands for are its members',
    // each a table of its own that a Select names.
    if (t->tableType == kTableRaster || t->tableType == kTableThematic || t->tableType == kTableSeamless) {
      PostError(4, kMsgTableNotUsable, name, nullptr);
      return 0;
    }
    if (p->sources.size() == static_cast<std::size_t>(kMaxSourceTables)) {
      PostError(4, kMsgTooManyTables, std::to_string(kMaxSourceTables).c_str(), nullptr);
      return 0;
    }
    p->sources.push_back(t);
    if (!IsKeyword(kKwComma)) break;
    NextToken();
  }
  for (SelectItem &item : p->items) {
    if (check) break;
    if (item.code && !item.aggregate) NameOfNamedColumn(p->sources, item.code, item.sourceName);
    if ((item.code && !BindNames(p, subquery, &item.code)) || (item.weight && !BindNames(p, subquery, &item.weight)))
      return 0;
    for (MemHandle &a : item.bufferArgs)
      if (a && !BindNames(p, subquery, &a)) return 0;
    if (!item.code && item.aggregate != kKwCount) return 0;
  }
  capture->Into(nullptr);
  // Clauses, in any order.
  ScopeGuard scope(&p->sources);
  int ok = 1;
  while (ok && HasCurrentToken()) {
    if (IsKeyword(kKwWhere)) {
      NextToken();
      capture->Into(&capture->clauses.where);
      ffree2(&p->condition);
      ok = ParseItemExpression(&p->condition) && (check || BindNames(p, subquery, &p->condition));
    } else if (IsKeyword(kKwGroup)) {
      NextToken();
      ok = ExpectKeyword(kKwBy);
      capture->Into(&capture->clauses.group);
      ok = ok && ParseKeyList(true, &p->groupKeys);
      p->haveGroup = true;
    } else if (IsKeyword(kKwOrder)) {
      NextToken();
      ok = ExpectKeyword(kKwBy);
      capture->Into(&capture->clauses.order);
      ok = ok && ParseKeyList(false, &p->orderKeys);
    } else if (IsKeyword(kKwInto)) {
      NextToken();
      capture->Into(&capture->clauses.into);
      ok = ParseNewTableName(into);
      if (ok && StringsEqualNoCase(into, "Selection")) into[0] = 0;
    } else if (IsKeyword(kKwNoselect)) {
      NextToken();
      *noselect = true;
    } else {
      break;
    }
    capture->Into(nullptr);
  }
  return ok;
}

MemHandle CopyCode(MemHandle code, bool copy) { return copy && code ? DuplicateBlock(code) : code; }

// A new query record for the parts: sources, result columns and condition (the parts'
// codes moved into it, or copied when the parts are kept), and its build. Null on failure.
TableRecord *MakeQueryRecord(SelectParts *p, bool copy, QueryBuild *build) {
  const int tableCount = static_cast<int>(p->sources.size());
  TableRecord *q = nullptr;
  if (!falloc2(sizeof(TableRecord), &q, nullptr)) return nullptr;
  build->query = q;
  q->userOpen = 1;
  q->sourceTableCount = tableCount;
  for (int i = 0; i < tableCount; ++i) q->sourceTables[i] = p->sources[static_cast<std::size_t>(i)];
  q->access = tableCount == 1 ? p->sources[0]->access : static_cast<std::uint8_t>(kAccessReadOnly);
  q->tableType = kTableOrdinary;
  int ok = 1;
  // Columns: "*" copies every column of every source.
  int columnCount = static_cast<int>(p->items.size());
  if (p->all || p->trailingAll)
    for (TableRecord *t : p->sources) columnCount += t->columnCount;
  // A result is a table: beyond its columns' limit a column's index would be taken for
  // RowID or Object, and its values read as theirs.
  if (columnCount > kMaxTableColumns) {
    PostError(4, kMsgTooManyTableColumns, std::to_string(kMaxTableColumns).c_str(), nullptr);
    ok = 0;
  }
  if (ok && columnCount > 0 &&
      !falloc2(static_cast<std::uint32_t>(columnCount * sizeof(ColumnInfo)), &q->columns, nullptr))
    ok = 0;
  for (std::size_t i = 0; ok && i < p->items.size(); ++i) {
    SelectItem item;
    item.code = CopyCode(p->items[i].code, copy);
    item.weight = CopyCode(p->items[i].weight, copy);
    bool copied = true;
    for (int a = 0; a < 3; ++a) {
      item.bufferArgs[a] = CopyCode(p->items[i].bufferArgs[a], copy);
      if (p->items[i].bufferArgs[a] && !item.bufferArgs[a]) copied = false;
    }
    item.aggregate = p->items[i].aggregate;
    std::memcpy(item.alias, p->items[i].alias, sizeof item.alias);
    std::memcpy(item.sourceName, p->items[i].sourceName, sizeof item.sourceName);
    if (!copy) {
      p->items[i].code = p->items[i].weight = nullptr;
      for (MemHandle &a : p->items[i].bufferArgs) a = nullptr;
    }
    if ((p->items[i].code && !item.code) || (p->items[i].weight && !item.weight) || !copied) {
      ffree2(&item.code);
      ffree2(&item.weight);
      for (MemHandle &a : item.bufferArgs) ffree2(&a);
      ok = 0;
      break;
    }
    build->aggregates.push_back(item.aggregate);
    build->weights.push_back(item.weight);
    build->bufferArgs.push_back({item.bufferArgs[0], item.bufferArgs[1], item.bufferArgs[2]});
    if (item.aggregate) build->grouped = 1;
    MakeResultColumn(item, q->columnCount + 1, &q->columns[q->columnCount]);
    ++q->columnCount;
  }
  if (ok && (p->all || p->trailingAll)) {
    for (TableRecord *t : p->sources) {
      for (int c = 0; c < t->columnCount && ok; ++c) {
        if (!CopyColumnInfo(&q->columns[q->columnCount], &t->columns[c])) ok = 0;
        else {
          ++q->columnCount;
          build->aggregates.push_back(0);
          build->weights.push_back(nullptr);
          build->bufferArgs.push_back({nullptr, nullptr, nullptr});
        }
      }
    }
  }
  // "*" over tables that define no columns but hold objects (a map's cosmetic layer) is a
  // query of their objects: it can be selected, mapped and saved; a browser of it says it
  // has no columns. Without objects there would be nothing in it.
  bool objectsOnly = false;
  if (ok && q->columnCount == 0 && p->items.empty() && (p->all || p->trailingAll))
    for (TableRecord *t : p->sources) objectsOnly = objectsOnly || t->objectMember != 0;
  if (ok && q->columnCount == 0 && !objectsOnly) {
    // A result without Into has no name yet: name the table whose columns were asked.
    const char *name = q->name;
    if (!name[0] && !p->sources.empty()) name = p->sources.front()->name;
    PostError(4, kMsgTableHasNoColumns, name, nullptr);
    ok = 0;
  }
  if (ok && p->condition) {
    q->condition = CopyCode(p->condition, copy);
    if (!copy) p->condition = nullptr;
    if (!q->condition) ok = 0;
  }
  if (ok && p->haveGroup) build->grouped = 1;
  if (!ok) {
    FreeQueryBuild(build);
    FreeQueryRecord(q);
    build->query = nullptr;
    return nullptr;
  }
  return q;
}

// The parts' query built again (their codes copied) and run; not registered.
int RerunParts(void *parts, TableRecord **result) {
  auto *p = static_cast<SelectParts *>(parts);
  *result = nullptr;
  QueryBuild build;
  TableRecord *q = MakeQueryRecord(p, true, &build);
  if (!q) return 0;
  build.live = 1;
  int ok = 0;
  ok = BuildKeyList(&build, true, p->groupKeys, p->sources) &&
       BuildKeyList(&build, false, p->orderKeys, p->sources);
  ok = ok && ExecuteQuery(&build);
  FreeQueryBuild(&build);
  if (!ok) {
    CloseTable(q);
    return 0;
  }
  *result = q;
  return 1;
}

void FreeParts(void *parts) { delete static_cast<SelectParts *>(parts); }

}  // namespace

int ParseAndRunSelect(int create, int subquery, TableRecord **result, const char *viewName,
                      SelectParts **correlated) {
  if (result) *result = nullptr;
  if (correlated) *correlated = nullptr;
  NextToken();  // past "select"
  ClauseCapture capture;
  if (!subquery) capture.Begin();
  auto *p = new (std::nothrow) SelectParts;
  if (!p) return 0;
  char into[kTableNameSize] = "";
  bool noselect = false;
  int ok = ParseSelectParts(p, &capture, subquery != 0, into, &noselect);
  capture.End();
  // The names of the tables read, as they are now (the selection's table by the name it
  // has): a workspace makes the query again from them, not from whatever is selected then.
  std::string sourceNames;
  if (ok)
    for (const TableRecord *t : p->sources) sourceNames.append(sourceNames.empty() ? "" : ",").append(t ? t->name : "");
  // A correlated subquery runs for each row of the statement around it: its parts are
  // kept for that (the caller owns them).
  if (ok && create && subquery && p->correlated && correlated) {
    *correlated = p;
    return 1;
  }
  // A view: named, with a condition, not selected; a name in use is refused.
  if (ok && viewName) {
    if (!p->condition) {
      ok = ExpectKeyword(kKwWhere);
    } else if (IsCompileMode()) {
      // The name is checked when the view is made.
    } else if (IsTableNameInUse(viewName, 1)) {
      ok = 0;
    } else {
      strcpyn(into, viewName, sizeof into);
      noselect = true;
    }
  }
  if (!ok || !create || IsCompileMode()) {
    delete p;
    return ok;
  }
  // A view keeps its parts to run its query again when its tables change.
  const bool keepParts = viewName != nullptr;
  QueryBuild build;
  TableRecord *q = MakeQueryRecord(p, keepParts, &build);
  if (!q) {
    delete p;
    return 0;
  }
  build.live = keepParts ? 1 : 0;
  // A name that a regular table has cannot be taken; a query table's is replaced.
  if (ok && into[0]) {
    TableRecord *same = FindTable(into);
    bool readByQuery = false;
    for (TableRecord *t : p->sources) readByQuery = readByQuery || t == same;
    if (same && (!IsQueryResultTable(same) || readByQuery)) {
      PostError(4, kMsgTableNameInUse, into, nullptr);
      ok = 0;
    }
    strcpyn(q->name, into, sizeof q->name);
  }
  if (ok) ok = BuildKeyList(&build, true, p->groupKeys, p->sources) && BuildKeyList(&build, false, p->orderKeys, p->sources);
  if (!keepParts) {
    delete p;
    p = nullptr;
  }
  if (ok && noselect && !into[0]) {
    PostError(4, kMsgNoselectWithoutInto, nullptr, nullptr);
    ok = 0;
  }
  if (ok) ok = ExecuteQuery(&build);
  FreeQueryBuild(&build);
  if (!ok) {
    // The record may already hold a grouped storage or a row map of its own; it was
    // never registered, so closing it only frees it.
    CloseTable(q);
    delete p;
    return 0;
  }
  if (p && !MakeViewLive(q, p, RerunParts, FreeParts)) delete p;
  p = nullptr;
  const bool discardable = !q->name[0] || StringsEqualNoCase(q->name, LoadResString(kResDiscardableName));
  if (GetTableRowCount(q) == 0 && discardable && !subquery) {
    if (!noselect) ClearSelection();
    CloseTable(q);
    return 1;
  }
  // The clauses as typed stay with the result, for its query file.
  if (!subquery && !capture.clauses.tables.empty()) {
    std::string text;
    QueryClausesToText(capture.clauses, &text);
    char *block = nullptr;
    if (falloc2(static_cast<std::uint32_t>(text.size() + 1), &block, nullptr)) {
      std::memcpy(block, text.c_str(), text.size() + 1);
      q->query.text = block;
    }
    char *names = nullptr;
    if (falloc2(static_cast<std::uint32_t>(sourceNames.size() + 1), &names, nullptr)) {
      std::memcpy(names, sourceNames.c_str(), sourceNames.size() + 1);
      q->query.tables = names;
    }
    std::string before, after;
    capture.KeptStatements(&before, &after);
    q->query.valueStatements = CopyToBlock(before);
    q->query.valueRelease = CopyToBlock(after);
    // Clauses naming variables whose statements could not be kept would not run again:
    // the query then keeps no text (a workspace leaves it out, rather than stop at it).
    if (!before.empty() && (!q->query.valueStatements || !q->query.valueRelease)) {
      ffree2(&q->query.text);
      ffree2(&q->query.valueStatements);
      ffree2(&q->query.valueRelease);
    }
  }
  // The query result that had the name goes; the new one takes its place.
  if (q->name[0]) {
    TableRecord *same = FindTable(q->name);
    if (same && IsQueryResultTable(same)) CloseTable(same);
  }
  if (!RegisterOpenTable(q)) {
    CloseTable(q);
    return 0;
  }
  if (!noselect && !subquery) {
    SelectAllRowsOf(q);
    // A program's handler that the new selection called may have closed the result (a
    // Close All, or its table's windows closing): nothing of it is left to read.
    bool open = false;
    for (int special = 0; special < 2 && !open; ++special)
      for (TableRecord *t = FirstOpenTable(special); t && !open; t = t->next) open = t == q;
    if (!open) return 1;
  }
  // The result starts at its first row: its columns read that row until a Fetch moves it
  // (the rows it shares with its tables were left wherever the search stopped). A result
  // of no rows has no current row: it stands past its end and its columns are empty.
  if (!subquery) FetchRow(q, kFetchRow, 1);
  if (result) *result = q;
  return 1;
}

TableRecord *RunCorrelatedSelect(SelectParts *p) {
  TableRecord *q = nullptr;
  if (!RerunParts(p, &q)) return nullptr;
  if (!RegisterOpenTable(q)) {
    CloseTable(q);
    return nullptr;
  }
  q->hidden = 1;
  return q;
}

void FreeCorrelatedSelect(SelectParts *p) { delete p; }

const std::vector<TableRecord *> &CorrelatedSources(const SelectParts *p) { return p->sources; }
const std::vector<TableRecord *> &CorrelatedOuterTables(const SelectParts *p) { return p->outer; }

int CorrelatedColumnCount(const SelectParts *p) {
  int n = static_cast<int>(p->items.size());
  if (p->all || p->trailingAll)
    for (TableRecord *t : p->sources) n += t->columnCount;
  return n;
}

bool CorrelatedIsPlainAggregate(const SelectParts *p) {
  if (p->haveGroup || p->items.empty()) return false;
  for (const SelectItem &i : p->items)
    if (i.aggregate) return true;
  return false;
}

int RunSelectStatement(int) {
  EnterSelect();
  const int ok = ParseAndRunSelect(1, 0, nullptr, nullptr, nullptr);
  LeaveSelect();
  return ok;
}

int RunCreateViewStatement(int) {
  NextToken();  // past "view"
  char name[kTableNameSize] = "";
  if (!ParseTableName(name) || !ExpectKeyword(kKwAs) || !CheckKeyword(kKwSelect)) return 0;
  // Run from a table's definition file, the view is that table: it takes the name the
  // table is opened under (not the one written) and is hidden when the table is.
  OpenContext *ctx = IsCompileMode() ? nullptr : ActiveOpenContext();
  if (ctx && ctx->mode == 1 && ctx->storage) {
    strcpyn(name, ctx->storage->name, sizeof name);
    ctx->stage = 2;
  }
  EnterSelect();
  const int ok = ParseAndRunSelect(1, 0, nullptr, name, nullptr);
  LeaveSelect();
  if (ok && ctx && ctx->mode == 1 && ctx->storage) {
    ctx->result = kDefinitionAlias;
    TableRecord *view = FindTable(name);
    if (view && ctx->hide) view->hidden = 1;
    if (view) SetLastOpenedTable(view);
  }
  return ok;
}

}  // namespace cv
