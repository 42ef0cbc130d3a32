// The evaluator's calls into the layers above, through fakes: geographic operators on
// row objects, subqueries of a Select, and calls of program functions rebuilt from a
// code stream.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "expr_test_support.h"
#include "language/expressions/expression.h"
#include "foundation/mbstring.h"
#include "language/expressions/name_binding.h"
#include "objects/object_record.h"
#include "language/lexer/token.h"

namespace {

using namespace cv;
using exprtest::ErrorIds;
using exprtest::Eval;
using exprtest::Result;

// ---- Row objects and geographic operators -----------------------------------------------

struct FakeRow {
  const char *name;
  int type;  // 0: the row has no object
  int cs;    // coordinate system index
  // Copied into the object's rowId, where SpatialTest compares it.
  int order;
};

// "a" lies before "b" in the same coordinate system. "far" is in another system, so comparing it
// with "b" needs a conversion.
FakeRow g_rows[] = {{"a", 1, 0, 1}, {"b", 1, 0, 2}, {"none", 0, 0, 0}, {"far", 1, 3, 5}};
int g_conversions = 0;

int RowObject(void *rowSource, Value *destination) {
  auto *row = static_cast<FakeRow *>(rowSource);
  destination->tag = kTagObject;
  destination->u = ValuePayload{};
  // The tag is already set and the payload cleared, so a row without an object succeeds with an
  // empty object value. The operators then answer false instead of failing.
  if (row->type == 0) return 1;
  ObjectRecord *object = nullptr;
  if (!falloc2(sizeof(ObjectRecord), &object, nullptr)) return 0;
  object->type = static_cast<std::uint8_t>(row->type);
  object->rowId = static_cast<std::uint32_t>(row->order);
  destination->u.object.object = object;
  destination->u.object.csIndex = static_cast<std::uint8_t>(row->cs);
  return 1;
}

// Within: the first object's order is below the second's.
int SpatialTest(const ObjectRecord *first, const ObjectRecord *second, unsigned op) {
  return op == kOpWithin && first->rowId < second->rowId;
}

int Convert(Value *object, std::uint8_t) {
  ++g_conversions;
  // Changes the outcome so that a conversion shows: "far Within b" would be 5 < 2, but with b
  // converted it is 5 < 100.
  object->u.object.object->rowId = 100;  // the converted object now lies last
  return 1;
}

int ResolveRowName(int, void *const *, const char *name, ResolvedColumn *out) {
  for (FakeRow &row : g_rows) {
    if (CompareNoCase(row.name, name) == 0) {
      // The row itself serves as the table, and RowObject gets it back as its rowSource. The table
      // list is ignored, which is why Run can pass any row.
      out->table = &row;
      out->column = kObjectColumn;
      return 1;
    }
  }
  return 0;
}

// ---- Subqueries ------------------------------------------------------------------------------

struct FakeQuery {
  int columns;
  std::vector<int> values;
} g_query{1, {}};
bool g_selectActive = true;
bool g_selectGivesNothing = false;

void *RunSelect() {
  // The Select handler reads its statement: here, everything up to the closing ")".
  while (CurrentToken() && !IsKeyword(kKwCloseParen)) NextToken();
  return g_selectGivesNothing ? nullptr : &g_query;
}

int Shape(void *query, int *columns, long *rows) {
  auto *q = static_cast<FakeQuery *>(query);
  *columns = q->columns;
  *rows = static_cast<long>(q->values.size());
  return 1;
}

int RowValue(void *query, long row, int, Value *out) {
  auto *q = static_cast<FakeQuery *>(query);
  // Rows are counted from 1: row 3 of {1, 2, 3} reads values[2], and row 4 is past the end.
  if (row > static_cast<long>(q->values.size())) return 3;
  return MakeValue(out, kTagInteger, q->values[static_cast<std::size_t>(row - 1)]);
}

// Installs every fake before each test and resets the globals they read. Only the value hooks are
// saved and put back, because the text and evaluation code under test uses the other members of
// that table too; the remaining hooks go back to their defaults.
class ExprHooks : public ::testing::Test {
 protected:
  void SetUp() override {
    SetExpressionCompiler(ParseExpressionCode);
    savedValueHooks_ = GetValueHooks();
    // Starts from a copy so that only rowObjectValue is replaced.
    ValueHooks value = savedValueHooks_;
    value.rowObjectValue = RowObject;
    SetValueHooks(value);
    SpatialHooks spatial;
    spatial.test = SpatialTest;
    spatial.convert = Convert;
    SetSpatialHooks(spatial);
    TableBindingHooks tables;
    tables.resolveColumn = ResolveRowName;
    SetTableBindingHooks(tables);
    SubqueryHooks sub;
    sub.selectActive = [] { return g_selectActive ? 1 : 0; };
    sub.runSelect = RunSelect;
    sub.shape = Shape;
    sub.rowValue = RowValue;
    SetSubqueryHooks(sub);
    g_query = FakeQuery{1, {}};
    g_selectActive = true;
    g_selectGivesNothing = false;
    g_conversions = 0;
    ClearErrors();
  }
  void TearDown() override {
    SetValueHooks(savedValueHooks_);
    SetSpatialHooks(SpatialHooks{});
    SetTableBindingHooks(TableBindingHooks{});
    SetSubqueryHooks(SubqueryHooks{});
    SetExpressionRebuilder(nullptr);
    SetProgramCallHooks(ProgramCallHooks{});
    // ProgramFunctionCalls switches the run mode, and an assertion that fails there returns before
    // switching it back.
    SetRunMode(kRunModeText);
  }

  // Compiles, binds every name to a row object and evaluates.
  int Run(const char *text, Value *out) {
    MemHandle code = ParseExpressionText(text, 0);
    // A text that does not compile gives -1, so a test can tell it from a failure in binding or
    // evaluation, which gives 0.
    if (!code) return -1;
    void *any[] = {&g_rows[0]};
    // Names have to be bound before the code can be evaluated; when binding fails, the evaluation
    // is skipped.
    int ok = ResolveExpressionNames(1, any, &code) &&
             EvaluateExpression(static_cast<ExpressionCode *>(code), out);
    ffree2(&code);
    return ok;
  }

  ValueHooks savedValueHooks_;
};

TEST_F(ExprHooks, GeographicOperators) {
  struct Case {
    const char *text;
    bool truth;
    int conversions;
  } cases[] = {
      {"a Within b", true, 0},
      {"b Within a", false, 0},
      {"none Within b", false, 0},  // a row without an object: false, no error
      {"b Within none", false, 0},
      // The second is converted into the first one's system.
      {"b Within far", true, 1},
      {"far Within b", true, 1},
      // List items are taken from the last: far answers first.
      {"b Within Any (a, far)", true, 1},
      {"b Within All (a, far)", false, 1},
      {"b Within All (far, a)", false, 0},
  };
  for (const Case &c : cases) {
    g_conversions = 0;
    ClearErrors();
    Value v{};
    ASSERT_EQ(Run(c.text, &v), 1) << c.text << " " << ErrorIds();
    EXPECT_EQ(v.tag, kTagLogical) << c.text;
    EXPECT_EQ(v.u.logical != 0, c.truth) << c.text;
    // The count shows where a list stops. "b Within All (a, far)" converts far, gets true, and
    // then fails on a: one conversion. With the items swapped, a is tested first and settles the
    // answer, so far is never converted.
    EXPECT_EQ(g_conversions, c.conversions) << c.text;
    FreeValue(&v);
  }
  // Operands that are no objects fail without a message of their own.
  Value v{};
  // The result is 0 and not -1: the text compiles and binds, and only the evaluation refuses the
  // number.
  EXPECT_EQ(Run("1 Within b", &v), 0);
  EXPECT_EQ(ErrorIds(), "");
}

TEST_F(ExprHooks, Subqueries) {
  g_query.values = {1, 2, 3};
  struct Case {
    const char *text;
    bool truth;
  } cases[] = {
      {"2 In (Select a From t)", true},
      {"5 In (Select a From t)", false},
      {"5 Not In (Select a From t)", true},
      {"5 > All (Select a From t)", true},
      {"2 > All (Select a From t)", false},
      {"(Select a From t Where a = 1) + 1 = 2", false},  // three rows: not a value
  };
  for (const Case &c : cases) {
    ClearErrors();
    Result r;
    Eval(c.text, &r);
    // Picks out the case that starts with a subquery used as a value. Its three rows are refused
    // while compiling, so there is no result to look at.
    if (std::string(c.text).rfind("(Select", 0) == 0) {
      EXPECT_FALSE(r.compiled);
      EXPECT_EQ(ErrorIds(), "879");
      continue;
    }
    ASSERT_TRUE(r.compiled && r.ok) << c.text << " " << ErrorIds();
    EXPECT_EQ(r.v.u.logical != 0, c.truth) << c.text;
  }

  g_query.values = {41};
  std::uint16_t cls = 0;
  MemHandle code = ParseExpressionText("(Select a From t) + 1", 0, &cls);
  ASSERT_NE(code, nullptr) << ErrorIds();
  EXPECT_EQ(cls, kClassSubquery);
  Value v{};
  ASSERT_TRUE(EvaluateExpression(static_cast<ExpressionCode *>(code), &v));
  // One row with one column can stand for a plain value: 41 + 1 = 42.
  EXPECT_EQ(v.u.largeInt, 42);
  ffree2(&code);

  // An empty subquery: Any is false, All is true.
  g_query.values = {};
  Result any, all;
  Eval("1 = Any (Select a From t)", &any);
  Eval("1 = All (Select a From t)", &all);
  ASSERT_TRUE(any.ok && all.ok);
  EXPECT_EQ(any.v.u.logical, 0);
  EXPECT_EQ(all.v.u.logical, 1);
}

// All three are refused by the compiler, which runs the Select and asks for its shape: two columns
// where one is needed, a Select that yields no query, and a second subquery in one expression.
TEST_F(ExprHooks, SubqueryErrors) {
  struct Case {
    const char *text;
    const char *errors;
    int columns;
    bool nothing;
  } cases[] = {
      {"1 In (Select a, b From t)", "578", 2, false},
      {"1 In (Select a From t)", "878", 1, true},
      {"1 In (Select a From t) Or 2 In (Select a From t)", "919", 1, false},
  };
  g_query.values = {1};
  for (const Case &c : cases) {
    ClearErrors();
    g_query.columns = c.columns;
    g_selectGivesNothing = c.nothing;
    Result r;
    Eval(c.text, &r);
    EXPECT_FALSE(r.compiled) << c.text;
    EXPECT_EQ(ErrorIds(), c.errors) << c.text;
  }
}

// ---- Program calls ---------------------------------------------------------------------------

int g_context = 0;
bool g_loaded = true;

int RebuildCall(ExpressionBuffer *b) {
  std::int64_t twenty = 20;
  const std::uint8_t tags[2] = {kTagFloat, kTagChar};
  // The operands are emitted in argument order, ahead of the call that takes them. The first is a
  // LargeInt while its parameter is declared Float, so the evaluator has to convert 20 before
  // CallProcedure sees it.
  return EmitExpressionOperand(b, kOperandLargeInt, &twenty) &&
         EmitExpressionOperand(b, kOperandText, "x") &&
         EmitExpressionCall(b, kOpProgramCall, 0, &g_context, 3, 0, 0, 2, kTagFloat, tags);
}

int CallProcedure(std::uint8_t kind, const std::uint8_t *data, Value *arguments, int count,
                  Value *result) {
  EXPECT_EQ(kind, kOpProgramCall);
  EXPECT_EQ(ReadCodeRef(data), &g_context);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(arguments[0].tag, kTagFloat);  // converted to the parameter's type
  EXPECT_DOUBLE_EQ(arguments[0].u.number, 20.0);
  EXPECT_STREQ(GetValueString(&arguments[1]), "x");
  return MakeValue(result, kTagFloat, 42.0);
}

TEST_F(ExprHooks, ProgramFunctionCalls) {
  ProgramCallHooks hooks;
  hooks.isLoaded = [](void *context) { return g_loaded && context == &g_context ? 1 : 0; };
  hooks.call = CallProcedure;
  SetProgramCallHooks(hooks);
  SetExpressionRebuilder(RebuildCall);
  SetRunMode(kRunModeProgram);
  MemHandle code = nullptr;
  std::uint16_t cls = 0;
  // No text is given: in program mode the code comes from the rebuilder.
  ASSERT_TRUE(ParseExpressionCode(&code, &cls)) << ErrorIds();
  SetRunMode(kRunModeText);
  EXPECT_EQ(cls, kClassProgramCall);

  Value v{};
  ASSERT_TRUE(EvaluateExpression(static_cast<ExpressionCode *>(code), &v)) << ErrorIds();
  EXPECT_EQ(v.tag, kTagFloat);
  EXPECT_DOUBLE_EQ(v.u.number, 42.0);

  g_loaded = false;
  // The same code worked a moment ago, so the loaded check has to be made at each evaluation and
  // not just while compiling.
  EXPECT_FALSE(EvaluateExpression(static_cast<ExpressionCode *>(code), &v));
  EXPECT_EQ(ErrorIds(), "717");
  g_loaded = true;
  ffree2(&code);
}

}  // namespace
