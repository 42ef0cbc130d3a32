// Name binding against a small fake table engine: aliases, bare and qualified
// columns, COLn, objects and row numbers, expression columns spliced in, and the
// evaluation of bound code.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "expr_test_support.h"
#include "language/expressions/expression.h"
#include "foundation/mbstring.h"
#include "language/expressions/name_binding.h"

namespace {
namespace expr_binding_test {

using namespace cv;
using exprtest::ErrorIds;

// Stands in for a table engine with two global tables, so that names can be bound and evaluated
// without real storage. The fixture installs the hook functions, gives the stored columns their
// code and then compiles the expression column, which needs that code. Run takes a text through
// parsing, binding and evaluation; binding calls the find and resolve hooks, and evaluation reads
// values and row numbers. The engine sees a table only as a void pointer, which each hook casts
// back to FakeTable. TearDown frees the column code and removes the hooks.
struct FakeColumn {
  const char *name;
  int value;            // current value of a stored column
  const char *formula;  // an expression column, or null
  MemHandle code;       // the column's compiled code
};

struct FakeTable {
  const char *alias;
  std::vector<FakeColumn> columns;
  std::int32_t rowId;
};

// Pop exists in both tables with different values, 100 and 5, so a result shows which table was
// bound. SetUp and the tests reach Density by its index 2, so keep the column order.
FakeTable g_states{"States", {{"Pop", 100, nullptr, nullptr}, {"Area", 4, nullptr, nullptr},
                              {"Density", 0, "Pop / Area", nullptr}},
                   7};
FakeTable g_cities{"Cities", {{"Name", 0, nullptr, nullptr}, {"Pop", 5, nullptr, nullptr}}, 3};
FakeTable *g_all[] = {&g_states, &g_cities};

void *FindTable(const char *alias) {
  for (FakeTable *t : g_all) {
    if (CompareNoCase(t->alias, alias) == 0) return t;
  }
  return nullptr;
}

// The table is stored before the search, so the output means something only when 1 is returned.
// The special names are tested first and would hide a column of the same name.
int FindInTable(FakeTable *t, const char *name, ResolvedColumn *out) {
  out->table = t;
  if (CompareNoCase(name, "Obj") == 0 || CompareNoCase(name, "Object") == 0) {
    out->column = kObjectColumn;
    return 1;
  }
  if (CompareNoCase(name, "RowID") == 0) {
    out->column = kRowIdColumn;
    return 1;
  }
  for (std::size_t i = 0; i < t->columns.size(); ++i) {
    // COLn counts from 1 and the index from 0: COL2 is column 1, Area.
    std::string coln = "COL" + std::to_string(i + 1);
    if (CompareNoCase(t->columns[i].name, name) == 0 || CompareNoCase(coln.c_str(), name) == 0) {
      out->column = static_cast<std::uint8_t>(i);
      // Hands the column's compiled code to the binder, which is what lets an expression column be
      // spliced in.
      out->code = static_cast<const ExpressionCode *>(t->columns[i].code);
      return 1;
    }
  }
  return 0;
}

// A qualified name is looked up among all the tables, but a list that is not empty must also
// contain its table. A bare name searches only the list, in order, so it finds nothing when the
// list is empty.
int ResolveColumn(int count, void *const *tables, const char *name, ResolvedColumn *out) {
  const char *dot = std::strchr(name, '.');
  if (dot) {
    std::string alias(name, static_cast<std::size_t>(dot - name));
    auto *t = static_cast<FakeTable *>(FindTable(alias.c_str()));
    if (!t) return 0;
    if (count > 0) {
      bool given = false;
      for (int i = 0; i < count; ++i) given = given || tables[i] == t;
      if (!given) return 0;
    }
    return FindInTable(t, dot + 1, out);
  }
  for (int i = 0; i < count; ++i) {
    if (FindInTable(static_cast<FakeTable *>(tables[i]), name, out)) return 1;
  }
  return 0;
}

// Returns the stored number even for an expression column, where it is 0. A right answer for
// Density therefore shows that its formula was spliced in and not read here.
int ReadColumn(void *storage, std::uint8_t column, Value *out) {
  auto *t = static_cast<FakeTable *>(storage);
  if (column >= t->columns.size()) return 0;
  return MakeValue(out, kTagInteger, t->columns[column].value);
}

std::int32_t RowId(void *table) { return static_cast<FakeTable *>(table)->rowId; }

// Every stored column's code is one kind-26 reference, as the table engine makes it.
MemHandle StoredColumnCode(FakeTable *t, int column) {
  MemHandle code = nullptr;
  // This call makes a reference to a derived column. Changing the kind byte, the second in the
  // block, turns it into a stored column while the table reference and column number stay as they
  // are.
  MakeColumnExpression(&code, t, static_cast<std::uint8_t>(column));
  auto *b = static_cast<std::uint8_t *>(code);
  b[1] = kOperandColumn;
  return code;
}

class ExprBinding : public ::testing::Test {
 protected:
  void SetUp() override {
    SetExpressionCompiler(ParseExpressionCode);
    TableBindingHooks hooks;
    hooks.findOpenTable = FindTable;
    hooks.resolveColumn = ResolveColumn;
    hooks.readColumnValue = ReadColumn;
    hooks.currentRowId = RowId;
    SetTableBindingHooks(hooks);
    for (FakeTable *t : g_all) {
      for (std::size_t i = 0; i < t->columns.size(); ++i) {
        FakeColumn &c = t->columns[i];
        // An expression column stays null here, because its formula can be bound only after the
        // stored columns have their code.
        c.code = c.formula ? nullptr : StoredColumnCode(t, static_cast<int>(i));
      }
    }
    // The expression column is compiled and bound against its own table.
    FakeColumn &density = g_states.columns[2];
    density.code = ParseExpressionText(density.formula, 0);
    // With only its own table in the list, the bare Pop in the formula means States.Pop and never
    // Cities.Pop.
    void *own[] = {&g_states};
    ASSERT_TRUE(ResolveExpressionNames(1, own, &density.code));
    ClearErrors();
  }
  void TearDown() override {
    for (FakeTable *t : g_all) {
      for (FakeColumn &c : t->columns) {
        if (c.code) ffree2(&c.code);
      }
    }
    // Empty hooks keep later tests from binding to these tables.
    SetTableBindingHooks(TableBindingHooks{});
  }

  // Compiles, binds against the tables and evaluates; "" when binding fails.
  std::string Run(const char *text, std::vector<void *> tables, Value *out) {
    // The four outcomes are "compile", an empty text for failed binding, "eval" and "bound". Only
    // "bound" means that out was filled, and the caller then frees it.
    MemHandle code = ParseExpressionText(text, 0);
    if (!code) return "compile";
    int ok = ResolveExpressionNames(static_cast<int>(tables.size()), tables.data(), &code);
    std::string result = "bound";
    if (!ok) {
      result = "";
    } else if (!EvaluateExpression(static_cast<ExpressionCode *>(code), out)) {
      result = "eval";
    }
    // Binding gets the handle's address and may change the block, so the handle is freed here
    // through the same variable, on every path that compiled.
    ffree2(&code);
    return result;
  }
};

// Qualified names bind with an empty list, while bare ones need their table in it. States.col(1+1)
// is worked out to COL2 and reads Area, 4. The row numbers 7 and 3 add up to 10, so each reference
// keeps its own table.
TEST_F(ExprBinding, NamesBindToColumns) {
  struct Case {
    const char *text;
    std::vector<void *> tables;
    int value;
  } cases[] = {
      {"States.Pop + 1", {}, 101},
      {"Pop", {&g_states}, 100},
      {"Pop", {&g_cities, &g_states}, 5},  // the first table in the list that has it
      {"Pop * 2", {&g_states, &g_cities}, 200},
      {"States.COL2", {}, 4},
      {"States.col(1+1)", {}, 4},
      {"States.RowID", {}, 7},
      {"States.RowID + Cities.RowID", {}, 10},
  };
  for (Case &c : cases) {
    ClearErrors();
    Value v{};
    ASSERT_EQ(Run(c.text, c.tables, &v), "bound") << c.text << " " << ErrorIds();
    // A column on its own keeps the Integer tag from ReadColumn, while arithmetic gives a
    // LargeInt.
    std::int64_t got = v.tag == kTagInteger ? v.u.integer : v.u.largeInt;
    EXPECT_EQ(got, c.value) << c.text;
    FreeValue(&v);
  }
}

TEST_F(ExprBinding, AliasesAndUnknownNames) {
  // With no tables, a bare alias stays a name: an alias value at run time.
  Value v{};
  ASSERT_EQ(Run("States", {}, &v), "bound");
  EXPECT_EQ(v.tag, kTagAlias);
  EXPECT_STREQ(GetValueString(&v), "States");
  FreeValue(&v);

  // Unlike States, Pop is no table's alias, so with no tables to search it cannot bind.
  ASSERT_EQ(Run("Pop", {}, &v), "");
  EXPECT_EQ(ErrorIds(), "414");
  ClearErrors();
  // One unknown name fails the whole expression, even though Cities.Pop can be bound.
  ASSERT_EQ(Run("Cities.Pop + Nowhere", {&g_cities}, &v), "");
  EXPECT_EQ(ErrorIds(), "414");
}

TEST_F(ExprBinding, ObjectsAndRowNumbers) {
  MemHandle code = ParseExpressionText("States.Obj", 0);
  ASSERT_TRUE(ResolveExpressionNames(0, nullptr, &code));
  auto *b = static_cast<std::uint8_t *>(code);
  EXPECT_EQ(b[1], kOperandRowObject);
  // Bytes 2 and 3 hold the offset of the operand's data, counted from the start of the block, and
  // the table reference is stored there.
  EXPECT_EQ(ReadCodeRef(b + ReadCodeU16(b + 2)), &g_states);
  ffree2(&code);

  code = ParseExpressionText("States.Pop", 0);
  ASSERT_TRUE(ResolveExpressionNames(0, nullptr, &code));
  void *ref = nullptr;
  // Starts at 9 so that the expected 0 must have been written by the call.
  std::uint8_t column = 9;
  EXPECT_TRUE(GetSingleColumnRef(static_cast<ExpressionCode *>(code), &ref, &column));
  EXPECT_EQ(ref, &g_states);
  EXPECT_EQ(column, 0);
  EXPECT_TRUE(RefersToStorageColumn(static_cast<ExpressionCode *>(code), &g_states, 0));
  EXPECT_FALSE(RefersToStorageColumn(static_cast<ExpressionCode *>(code), &g_states, 1));
  EXPECT_TRUE(RefersToStorage(static_cast<ExpressionCode *>(code), &g_states));
  EXPECT_FALSE(RefersToStorage(static_cast<ExpressionCode *>(code), &g_cities));
  ffree2(&code);
}

TEST_F(ExprBinding, ExpressionColumnsAreSplicedIn) {
  Value v{};
  // Spliced between other tokens: code and data of both parts are relaid.
  ASSERT_EQ(Run("\"d=\" & Density & \"!\"", {&g_states}, &v), "bound") << ErrorIds();
  // Density is 100 / 4 = 25, placed between the two texts.
  EXPECT_STREQ(GetValueString(&v), "d=25!");
  FreeValue(&v);
  // Both spellings are spliced into one expression: 25 * 2 + 25 = 75. The code is postfix, so the
  // formula yields its 25 before the multiplication is applied.
  ASSERT_EQ(Run("States.Density * 2 + Density", {&g_states}, &v), "bound") << ErrorIds();
  EXPECT_DOUBLE_EQ(v.u.number, 75);
  FreeValue(&v);

  // Just the column: the block becomes a copy of the column's code.
  MemHandle code = ParseExpressionText("Density", 0);
  void *tables[] = {&g_states};
  ASSERT_TRUE(ResolveExpressionNames(1, tables, &code));
  // Equal bytes in a separate block: this copy is freed below, and TearDown frees the column's own
  // code.
  EXPECT_TRUE(MatchBlocks(code, g_states.columns[2].code));
  ffree2(&code);
}

TEST_F(ExprBinding, ColumnExpressionHelpers) {
  int source[2] = {2, 0};  // a computed source record starts with its kind byte
  MemHandle code = nullptr;
  ASSERT_TRUE(MakeColumnExpression(&code, source, 3));
  auto *b = static_cast<ExpressionCode *>(code);
  void *ref = nullptr;
  std::uint8_t column = 0;
  // The reference is the address of source itself, so the record must outlive the code.
  EXPECT_TRUE(FindDerivedColumnRef(b, &ref, &column, 1));
  EXPECT_EQ(ref, source);
  EXPECT_EQ(column, 3);
  EXPECT_TRUE(RefersToMarkedSourceColumn(b));
  // The searches tell the kinds of reference apart: a derived column is neither of the third kind
  // nor a single table column. Null outputs are accepted when only the answer is wanted.
  EXPECT_FALSE(FindThirdKindColumnRef(b, nullptr, nullptr, 0));
  EXPECT_FALSE(GetSingleColumnRef(b, nullptr, nullptr));
  ffree2(&code);
}

}  // namespace expr_binding_test
}  // namespace
