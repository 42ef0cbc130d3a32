// Indexed condition planning over a fake table with an index description: which condition
// of an And-tree is taken, what the plan holds, and what is left of the condition code.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "language/expressions/condition_planning.h"
#include "foundation/error_stack.h"
#include "expr_test_support.h"
#include "language/expressions/expression.h"
#include "language/expressions/expression_text.h"
#include "foundation/file_kinds.h"
#include "language/interpreter/interpreter.h"
#include "foundation/mbstring.h"
#include "foundation/memory_handle.h"
#include "language/expressions/name_binding.h"
#include "foundation/paths.h"
#include "test_support.h"
#include "foundation/vfile.h"

namespace {

using namespace cv;
using exprtest::ErrorIds;

// One column as the hooks below report it. `indexed` alone decides whether ColumnIndex offers an
// index, and `code` is a handle that SetUp allocates and TearDown frees for each test.
struct FakeColumn {
  const char *name;
  unsigned type;
  int width;
  bool indexed;
  MemHandle code;
};

// A column's place in the array is its column number, so Name is 0 and Code is 4. The loops and
// range tests below use the literal 5 and must change along with this list.
struct FakeTable {
  FakeColumn columns[5] = {{"Name", kTagChar, 20, true, nullptr},
                           {"Pop", kTagFloat, 0, false, nullptr},
                           {"Founded", kTagDate, 0, true, nullptr},
                           {"Wide", kTagChar, 200, true, nullptr},
                           {"Code", kTagInteger, 0, true, nullptr}};
  bool objects = true;
};

// The table every condition is planned for. g_other has the same columns, so a column of the two
// differs only by the table pointer stored in its code.
FakeTable g_table;
FakeTable g_other;
// Created by SetUp and closed by TearDown. ColumnIndex hands out this one file and record for
// every indexed column, so a plan's index file does not tell which column was chosen; its `column`
// does.
IndexFile *g_indexFile = nullptr;
IndexRecord g_indexRecord{};
// Transforms made minus transforms freed; TearDown expects 0, which catches a plan that is dropped
// without its transform.
int g_transforms = 0;
// Only the address matters: it stands for a transform, and the tests compare the plan's pointer
// with it.
int g_transformToken = 0;
unsigned g_fixedTagSeen = 0;

// Builds the code of a single column operand by hand. The end mark sits at byte 4, and the table
// pointer follows from byte 5, lowest byte first, then the column number. With an 8-byte reference
// the block is 14 bytes: the pointer in 5 to 12, the column in 13. The caller owns the block.
MemHandle MakeStorageColumnCode(void *storage, std::uint8_t column) {
  std::uint8_t *block = nullptr;
  falloc2(4 + 1 + kExprRefSize + 1, &block, nullptr);
  block[0] = kOpOperand;
  block[1] = kOperandColumn;
  block[2] = 5;
  block[4] = kOpEnd;
  auto v = reinterpret_cast<std::uintptr_t>(storage);
  for (int i = 0; i < kExprRefSize; ++i) block[5 + i] = static_cast<std::uint8_t>(v >> (8 * i));
  block[5 + kExprRefSize] = column;
  return block;
}

// "Other.Name" names the second table's column.
int ResolveColumn(int, void *const *, const char *name, ResolvedColumn *out) {
  // The list of tables passed in is ignored: a name without the prefix belongs to g_table. The 6
  // is the length of "Other.", used both to compare and to skip it.
  FakeTable *table = &g_table;
  if (StringsEqualNoCaseN(name, "Other.", 6)) {
    table = &g_other;
    name += 6;
  }
  out->table = table;
  out->code = nullptr;
  // Obj and RowID are not in the columns array, so they are answered before the search and keep a
  // null code; the numbered columns hand out the code made in SetUp.
  if (CompareNoCase(name, "Obj") == 0) {
    out->column = kObjectColumn;
    return 1;
  }
  if (CompareNoCase(name, "RowID") == 0) {
    out->column = kRowIdColumn;
    return 1;
  }
  for (int i = 0; i < 5; ++i) {
    if (CompareNoCase(name, table->columns[i].name) == 0) {
      out->column = static_cast<std::uint8_t>(i);
      out->code = static_cast<const ExpressionCode *>(table->columns[i].code);
      return 1;
    }
  }
  return 0;
}

int ColumnType(void *table, std::uint8_t column, unsigned *type, int *width) {
  auto *t = static_cast<FakeTable *>(table);
  // Refuses a number past the five columns before it is used as an array index.
  if (column >= 5) return 0;
  *type = t->columns[column].type;
  *width = t->columns[column].width;
  return 1;
}

int ColumnIndex(void *table, std::uint8_t column, IndexFile **file, IndexRecord **record) {
  auto *t = static_cast<FakeTable *>(table);
  // Answering 0 means the column has no index; that is how Pop = 5 ends up without a plan.
  if (column >= 5 || !t->columns[column].indexed) return 0;
  *file = g_indexFile;
  *record = &g_indexRecord;
  return 1;
}

int HasObjects(void *table) { return static_cast<FakeTable *>(table)->objects; }

// Keeps the tag of the fixed value it is given, or 0 when there is none, so that a test can check
// which side of the comparison was passed as the fixed one.
void *MakeTransform(void *, const Value *fixed, void *) {
  ++g_transforms;
  g_fixedTagSeen = fixed ? fixed->tag : 0;
  return &g_transformToken;
}
void FreeTransform(void *) { --g_transforms; }

int ColumnInfo(std::uint8_t, void *reference, std::uint8_t column, char *name, int size,
               unsigned *type, int *width) {
  // The reference is the table pointer that MakeStorageColumnCode stored. The name is written
  // without its table, so Name = Other.Name reads back as "Name=Name".
  auto *t = static_cast<FakeTable *>(reference);
  strcpyn(name, t->columns[column].name, static_cast<std::size_t>(size));
  *type = t->columns[column].type;
  *width = t->columns[column].width;
  return 1;
}

// The fixture owns the cursor's condition and plan: Plan replaces both on each call, and TearDown
// frees the last ones.
class ConditionPlanning : public ::testing::Test {
 protected:
  void SetUp() override {
    SetExpressionCompiler(ParseExpressionCode);
    ClearErrors();
    // The column codes must exist before any Plan call, because ResolveColumn hands them out when
    // names are bound.
    for (FakeTable *t : {&g_table, &g_other}) {
      for (int i = 0; i < 5; ++i) t->columns[i].code = MakeStorageColumnCode(t, static_cast<std::uint8_t>(i));
    }
    // The tables are globals that outlive a test, so switches are set back here; the geographic
    // test leaves `objects` off.
    g_table.objects = true;
    g_table.columns[0].indexed = true;
    TableBindingHooks binding;
    binding.resolveColumn = ResolveColumn;
    SetTableBindingHooks(binding);
    ConditionPlanningHooks hooks;
    hooks.columnType = ColumnType;
    hooks.columnIndex = ColumnIndex;
    hooks.tableHasObjects = HasObjects;
    hooks.makeTransform = MakeTransform;
    hooks.freeTransform = FreeTransform;
    SetConditionPlanningHooks(hooks);
    ExpressionTextHooks text;
    text.columnInfo = ColumnInfo;
    SetExpressionTextHooks(text);
    const std::string path = cvtest::TempDir() + "/planning.ind";
    // Every test uses the same path, so the file of the test before is removed first.
    std::remove(path.c_str());
    int handle = NewVFileHandle(path.c_str(), kKindIndex);
    ASSERT_GT(handle, 0);
    ASSERT_EQ(CreateIndexFile(handle, 1, &g_indexFile), 1);
    g_transforms = 0;
  }
  void TearDown() override {
    // The plan goes first, while the hooks are still set and the index file is open: it refers to
    // both, and the transform count drops only through the freeTransform hook.
    FreeIndexSearchPlan(&cursor_.plan);
    if (cursor_.condition) ffree2(&cursor_.condition);
    for (FakeTable *t : {&g_table, &g_other}) {
      for (int i = 0; i < 5; ++i) ffree2(&t->columns[i].code);
    }
    if (g_indexFile) CloseIndexFile(g_indexFile);
    g_indexFile = nullptr;
    SetTableBindingHooks(TableBindingHooks{});
    SetConditionPlanningHooks(ConditionPlanningHooks{});
    SetExpressionTextHooks(ExpressionTextHooks{});
    FreeTextWorkStack();
    FreeStatementVariables();
    // Checked last, after the plan is freed: a count above 0 is a transform left behind, one below
    // 0 a transform freed twice.
    EXPECT_EQ(g_transforms, 0);
  }

  // Compiles and binds the condition, then plans; answers PlanIndexedSearch's flag.
  int Plan(const char *text) {
    // Lets a test call Plan in a loop: what the previous call left is released before the cursor
    // is filled again.
    FreeIndexSearchPlan(&cursor_.plan);
    if (cursor_.condition) ffree2(&cursor_.condition);
    MemHandle code = ParseExpressionText(text, 0);
    void *tables[1] = {&g_table};
    // The handle is passed by address, so the cursor takes it only after binding. This is EXPECT
    // because an ASSERT cannot be used in a function that returns a value.
    EXPECT_TRUE(code && ResolveExpressionNames(1, tables, &code)) << text << " " << ErrorIds();
    cursor_.condition = static_cast<ExpressionCode *>(code);
    cursor_.table = &g_table;
    cursor_.plan = nullptr;
    return PlanIndexedSearch(&cursor_);
  }
  // What is left of the condition, written back ("" when nothing is left).
  std::string Rest() {
    // An empty condition is told apart here, before the text writer is called.
    if (IsEmptyExpression(cursor_.condition)) return "";
    char buffer[500];
    WriteExpressionText(cursor_.condition, nullptr, nullptr, buffer, sizeof buffer);
    return buffer;
  }
  // Reads through the plan, so a caller must first assert that there is one.
  std::string FixedText() {
    char buffer[100];
    ValueToText(&cursor_.plan->fixedValue, buffer, sizeof buffer, -1);
    return buffer;
  }
  // Starts zeroed, so the first Plan call finds no condition and a null plan to release.
  ConditionCursor cursor_{};
};

// The index answers the whole condition, so the equality is taken out. What remains must still
// evaluate, and gives logical 1, so that each row the index finds passes.
TEST_F(ConditionPlanning, IndexedEqualityAloneLeavesAnAlwaysTrueCondition) {
  ASSERT_EQ(Plan("Name = \"Paris\""), 1);
  ASSERT_NE(cursor_.plan, nullptr);
  EXPECT_EQ(cursor_.plan->kind, kPlanIndexEquality);
  EXPECT_EQ(cursor_.plan->state, kPlanPrepared);
  EXPECT_EQ(cursor_.plan->column, 0);
  EXPECT_EQ(cursor_.plan->indexFile, g_indexFile);
  EXPECT_EQ(cursor_.plan->key.width, 20);
  EXPECT_EQ(FixedText(), "Paris");
  EXPECT_EQ(Rest(), "");
  Value v{};
  ASSERT_EQ(EvaluateExpression(cursor_.condition, &v), 1);
  EXPECT_EQ(v.tag, static_cast<unsigned>(kTagLogical));
  EXPECT_EQ(v.u.logical, 1);
  FreeValue(&v);
}

// A plan needs a condition reached through And alone, with a column of the planned table on one
// side and a value independent of the row on the other. The sides may be swapped and the value
// computed: 2 + 3 = RowID plans for 5. RowID is taken before Name, and Code before Name. The
// condition taken disappears from the rest, and the others keep their order.
TEST_F(ConditionPlanning, ChoicesInAndTrees) {
  struct Case {
    const char *text;
    int kind;             // 0: no plan
    const char *fixed;
    const char *rest;
  } cases[] = {
      {"Name = \"Paris\" And Pop > 1000", kPlanIndexEquality, "Paris", "Pop>1000"},
      {"Pop > 1000 And Name = \"Paris\"", kPlanIndexEquality, "Paris", "Pop>1000"},
      {"\"Paris\" = Name And Pop > 1", kPlanIndexEquality, "Paris", "Pop>1"},
      {"Name = \"a\" And Code = 7", kPlanIndexEquality, "7", "Name=\"a\""},
      {"Pop > 1 And (Name = \"x\" And RowID = 3)", kPlanRowIdEquality, "3", "Pop>1 and Name=\"x\""},
      {"RowID = 5", kPlanRowIdEquality, "5", ""},
      {"2 + 3 = RowID", kPlanRowIdEquality, "5", ""},
      {"Name = \"a\" & \"b\"", kPlanIndexEquality, "ab", ""},
      {"Name = UCase$(\"paris\") And Pop < 3", kPlanIndexEquality, "PARIS", "Pop<3"},
      {"Name = \"Paris\" Or Pop > 1000", 0, nullptr, "Name=\"Paris\" or Pop>1000"},
      {"Not (Name = \"Paris\")", 0, nullptr, "not Name=\"Paris\""},
      {"Founded = NumberToDate(20200101)", 0, nullptr, "Founded=NumberToDate(20200101)"},
      {"Pop = 5", 0, nullptr, "Pop=5"},
      {"Code = Pop", 0, nullptr, "Code=Pop"},
      {"Name > \"a\"", 0, nullptr, "Name>\"a\""},
      {"Name = Other.Name", 0, nullptr, "Name=Name"},
      {"Other.Name = \"x\"", 0, nullptr, "Name=\"x\""},
      {"Name in (\"a\", \"b\")", 0, nullptr, "Name = any(\"a\", \"b\")"},
      {"Name = Left$(Pop, 2)", 0, nullptr, "Name=Left$(Pop, 2)"},
  };
  for (const Case &c : cases) {
    ClearErrors();
    ASSERT_EQ(Plan(c.text), 1) << c.text;
    // Finding nothing to plan is a success: Plan answers 1, the plan is null and the condition is
    // untouched.
    if (c.kind == 0) {
      EXPECT_EQ(cursor_.plan, nullptr) << c.text;
    } else {
      ASSERT_NE(cursor_.plan, nullptr) << c.text;
      EXPECT_EQ(cursor_.plan->kind, c.kind) << c.text;
      EXPECT_EQ(FixedText(), c.fixed) << c.text;
    }
    EXPECT_EQ(Rest(), c.rest) << c.text;
  }
}

// The plan holds the operation as seen from the fixed value: Obj Within r becomes "r contains
// Obj", while r Within Obj already has the fixed side first and keeps its operation.
TEST_F(ConditionPlanning, GeographicSearchSeenFromTheFixedSide) {
  std::uint16_t index = 0;
  // A plain Integer variable is enough as the fixed side, since MakeTransform looks at nothing but
  // its tag. TearDown releases the variable.
  ASSERT_EQ(DeclareStatementVariable("r", kTagInteger, &index), 1);
  struct Case {
    const char *text;
    std::uint8_t op;
  } cases[] = {
      {"Obj Within r", kOpContains},
      {"r Within Obj", kOpWithin},
      {"Obj Contains Entire r", kOpEntirelyWithin},
      {"Obj Intersects r And Pop > 2", kOpIntersects},
  };
  for (const Case &c : cases) {
    ASSERT_EQ(Plan(c.text), 1) << c.text;
    ASSERT_NE(cursor_.plan, nullptr) << c.text;
    EXPECT_EQ(cursor_.plan->kind, kPlanGeographicSearch) << c.text;
    EXPECT_EQ(cursor_.plan->geographicOp, c.op) << c.text;
    EXPECT_EQ(cursor_.plan->transform, &g_transformToken);
    EXPECT_EQ(g_fixedTagSeen, static_cast<unsigned>(kTagInteger));
  }
  // The same condition that was planned above gets no plan once the table reports no objects, and
  // this is not a failure.
  g_table.objects = false;
  ASSERT_EQ(Plan("Obj Within r"), 1);
  EXPECT_EQ(cursor_.plan, nullptr);
}

// Here Plan answers 0, unlike the cases where nothing can be planned and it answers 1. In both
// failures no plan is left and the condition keeps its full text.
TEST_F(ConditionPlanning, PreparationFailuresLeaveTheConditionWhole) {
  // A column 129 characters wide or more cannot be searched by its index.
  EXPECT_EQ(Plan("Wide = \"x\" And Pop > 1"), 0);
  EXPECT_EQ(cursor_.plan, nullptr);
  EXPECT_EQ(Rest(), "Wide=\"x\" and Pop>1");
  // The fixed side fails to evaluate: its own error stands.
  ClearErrors();
  // Code = 1 / 0 qualifies for its index, so the value is computed while planning, and the
  // division fails there rather than at the first row.
  EXPECT_EQ(Plan("Code = 1 / 0"), 0);
  EXPECT_EQ(cursor_.plan, nullptr);
  EXPECT_EQ(ErrorIds(), "309");
  EXPECT_EQ(Rest(), "Code=1/0");
}

// An equality is planned only with a fixed value its index answers as the comparison
// would: one out of the column's range is passed over for the next condition (as are
// values that do not compare with the column, which the compiler already refuses here); one cut or rounded into its key keeps the
// condition, which then tests each row the index finds.
TEST_F(ConditionPlanning, FixedValuesTheKeysCannotHold) {
  struct Case {
    const char *text;
    int kind;  // 0: no plan
    // Whether the planned equality itself stays in the condition. 7.0 fits an integer key exactly
    // and is dropped; 1.6 is rounded in the key, and a 25-character text is cut to 20, so both
    // stay. Other conditions may remain even when this is false, as with Name = "Paris" And Code =
    // 3000000000.
    bool kept;
    const char *rest;
  } cases[] = {
      {"Code = 7.0", kPlanIndexEquality, false, ""},
      {"Code = 1.6", kPlanIndexEquality, true, "Code=1.6"},
      {"Code = 3000000000", 0, false, "Code=3000000000"},
      {"Name = \"Paris \"", kPlanIndexEquality, true, "Name=\"Paris \""},
      {"Name = \"a text longer than twenty\"", kPlanIndexEquality, true, "Name=\"a text longer than twenty\""},
      {"Name = \"Paris\" And Code = 3000000000", kPlanIndexEquality, false, "Code=3000000000"},
      {"Name = \"Paris\" And Code = Code", kPlanIndexEquality, false, "Code=Code"},
      {"RowID = 2.5", kPlanRowIdEquality, true, "RowID=2.5"},
  };
  for (const Case &c : cases) {
    ClearErrors();
    ASSERT_EQ(Plan(c.text), 1) << c.text;
    if (c.kind == 0) {
      EXPECT_EQ(cursor_.plan, nullptr) << c.text;
    } else {
      ASSERT_NE(cursor_.plan, nullptr) << c.text;
      EXPECT_EQ(cursor_.plan->kind, c.kind) << c.text;
      EXPECT_EQ(cursor_.plan->conditionKept, c.kept) << c.text;
    }
    EXPECT_EQ(Rest(), c.rest) << c.text;
    // Passing over a value that is out of range posts no error.
    EXPECT_EQ(ErrorIds(), "") << c.text;
  }
}

// The tree is built from parsed code whose names are not bound. Nodes follow the code, where an
// operation comes after its operands: 0 to 2 are the equalities on a, b and c, 3 is Not, 4 is Or
// and 5 is And. The root is therefore last, and its parent is -1.
TEST_F(ConditionPlanning, TreeNodesAndParents) {
  MemHandle code = ParseExpressionText("a = 1 And (b = 2 Or Not c = 3)", 0);
  ASSERT_NE(code, nullptr);
  ConditionCursor cursor{static_cast<ExpressionCode *>(code), &g_table, nullptr};
  OperandDescriptor stack[32];
  ConditionNode nodes[32];
  int count = 0;
  ASSERT_EQ(BuildConditionTree(&cursor, stack, nodes, &count), 1);
  ASSERT_EQ(count, 6);  // =, =, =, Not, Or, And in code order
  EXPECT_EQ(nodes[5].op, kOpAnd);
  EXPECT_EQ(nodes[5].parent, -1);
  EXPECT_EQ(nodes[0].parent, 5);
  EXPECT_EQ(nodes[4].op, kOpOr);
  EXPECT_EQ(nodes[4].parent, 5);
  EXPECT_EQ(nodes[3].op, kOpNot);
  EXPECT_EQ(nodes[3].parent, 4);
  EXPECT_EQ(nodes[2].parent, 3);
  // The constant 1 is a fixed operand, while the second operand of And is the result of another
  // node, the Or.
  EXPECT_EQ(nodes[0].operands[1].category, kCategoryFixed);
  EXPECT_EQ(nodes[5].operands[1].category, kCategoryNode);
  // Mirroring swaps the sides of a comparison: Contains Entire turns into Entirely Within, and
  // Intersects, which reads the same both ways, stays as it is.
  EXPECT_EQ(MirrorComparisonCode(kOpContainsEntire), kOpEntirelyWithin);
  EXPECT_EQ(MirrorComparisonCode(kOpIntersects), kOpIntersects);
  ffree2(&code);
}

// Every operation of the table of them in a condition: the tree takes each by its
// operand count, a condition's operation at the root with its operands, a value's
// operation inside the comparison that holds it.
TEST_F(ConditionPlanning, EveryOperationBuildsItsTree) {
  // An operation that yields a value is wrapped in a comparison with a constant, so that each text
  // is a whole condition.
  const struct {
    std::uint8_t op;
    const char *text;
  } cases[] = {
      {kOpIntDivide, "a \\ 2 = 1"}, {kOpMod, "a Mod 2 = 1"}, {kOpAdd, "a + 2 = 1"},
      {kOpSubtract, "a - 2 = 1"}, {kOpMultiply, "a * 2 = 1"}, {kOpDivide, "a / 2 = 1"},
      {kOpNegate, "-a = 1"}, {kOpPower, "a ^ 2 = 1"}, {kOpConcat, "a & \"x\" = \"y\""},
      {kOpBuiltinCall, "Abs(a) = 1"}, {kOpOr, "a = 1 Or b = 2"}, {kOpAnd, "a = 1 And b = 2"},
      {kOpNot, "Not a = 1"}, {kOpEqual, "a = 1"}, {kOpNotEqual, "a <> 1"}, {kOpLessEqual, "a <= 1"},
      {kOpGreaterEqual, "a >= 1"}, {kOpLess, "a < 1"}, {kOpGreater, "a > 1"},
      {kOpBetween, "a Between 1 And 2"}, {kOpAny, "a In (1, 2, 3)"}, {kOpAll, "a <> All(1, 2)"},
      {kOpWithin, "a Within b"}, {kOpContains, "a Contains b"}, {kOpIntersects, "a Intersects b"},
      {kOpContainsEntire, "a Contains Entire b"}, {kOpEntirelyWithin, "a Entirely Within b"},
      {kOpLike, "a Like \"x%\""}, {kOpLike, "a Like \"x!%\" Escape \"!\""},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.text);
    MemHandle code = ParseExpressionText(c.text, 0);
    ASSERT_NE(code, nullptr);
    bool found = false;
    const ExpressionCode *p = static_cast<const ExpressionCode *>(code);
    std::uint8_t byte = 0;
    std::uint16_t word = 0;
    int operands = 0;
    // Reads the code once on its own, to prove the parser produced the operation and to get its
    // operand count. The reader moves `p` and leaves `code` at the start for the tree.
    for (std::uint8_t op; (op = ReadExpressionCode(&p, &byte, &word)) != kOpEnd;)
      if (op == c.op) {
        found = true;
        operands = ExpressionOperandCount(op, byte, word);
      }
    EXPECT_TRUE(found);
    ConditionCursor cursor{static_cast<ExpressionCode *>(code), &g_table, nullptr};
    OperandDescriptor stack[32];
    ConditionNode nodes[32];
    int count = 0;
    ASSERT_EQ(BuildConditionTree(&cursor, stack, nodes, &count), 1);
    ASSERT_GT(count, 0);
    // Operands come before their operation in the code, so the outermost operation is the last
    // node.
    const ConditionNode &root = nodes[count - 1];
    EXPECT_EQ(root.parent, -1);
    const ExpressionOpFamily family = FindExpressionOp(c.op)->family;
    // Arithmetic, negation and function calls sit inside the comparison, so a + 2 = 1 has Equal at
    // its root. Any other operation listed is the root itself, including All in a <> All(1, 2).
    if (family == kOpFamilyArithmetic || family == kOpFamilyNegate || family == kOpFamilyCall) {
      EXPECT_EQ(root.op, kOpEqual);
    } else {
      EXPECT_EQ(root.op, c.op);
      // A node's count stops at 3: a Between 1 And 2 has exactly three operands, and a longer list
      // is still expected to give 3.
      EXPECT_EQ(root.operandCount, operands < 3 ? operands : 3);
    }
    ffree2(&code);
  }
}

}  // namespace
