// Indexed condition planning: before a filtered scan, one condition of the scan's
// And-tree that an index can answer (an equality on an indexed column, an equality on the
// row number, a geographic operator between the row's object and a fixed object) is
// taken out of the condition code, and a plan says how to find the candidate rows. The
// chosen condition is blanked with no-operation bytes, so that the rest of the condition
// still tests each candidate row as before and the code keeps its layout. An index is
// used only where the rows it finds are those the scan would accept: an equality whose
// fixed value the column's values cannot be compared with, or compare with otherwise
// than their keys do, is left to the scan.
//
// Planning never posts a message of its own: anything that does not fit gives no plan,
// and the scan then tests every row.
#pragma once

#include <cstdint>

#include "tables/column_key.h"
#include "language/expressions/expression.h"
#include "tables/index_file.h"
#include "foundation/value.h"

namespace cv {

enum IndexPlanKind : std::uint8_t {
  kPlanIndexEquality = 1,
  kPlanRowIdEquality = 2,
  kPlanGeographicSearch = 3,
};

enum OperandCategory : std::uint8_t {
  kCategoryColumn = 1,      // a column of a base table
  kCategoryFixed = 2,       // a value that does not depend on the row
  kCategoryRowDependent = 3,
  kCategoryNode = 4,        // the result of a condition node
  kCategoryOwnRowId = 5,    // the row number of the cursor's own table
  kCategoryRowObject = 6,
  kCategorySubquery = 7,
};

constexpr std::uint8_t kPlanPrepared = 2;
constexpr int kMaxIndexedWidth = 129;   // columns this wide or wider are never planned
constexpr int kMaxFixedSpan = 255;

struct OperandDescriptor {
  std::uint8_t category;
  int length;             // code bytes of the operand's span
  std::uint32_t offset;   // of the span's first byte in the code
  std::int32_t node;      // -1 when the operand is no node
};

struct ConditionNode {
  std::uint8_t op;
  std::uint32_t offset;   // of the operator token
  std::uint32_t start;    // of the first byte of the condition's span
  std::int32_t parent;    // -1 for the root
  std::uint8_t comparison;
  std::uint8_t operandCount;
  OperandDescriptor operands[3];
};

// The plan a cursor keeps for its scan.
struct IndexSearchPlan {
  std::uint8_t kind;            // IndexPlanKind
  std::uint8_t state;           // kPlanPrepared once prepared
  std::uint8_t fixedCategory;   // kCategoryFixed or kCategorySubquery
  Value fixedValue;
  void *subqueryTable;
  std::uint8_t column;          // kind 1
  void *transform;              // kind 3: fixed object's system -> table's system
  std::uint8_t geographicOp;    // kind 3, seen from the fixed side
  IndexFile *indexFile;         // kind 1
  IndexRecord *indexRecord;     // kind 1
  IndexKey key;                 // kind 1
  // Where the chosen condition is.
  std::int32_t node;
  OperandDescriptor fixedSide;
  bool fileInUse;
  // The chosen condition stays in the code: the key finds the rows it accepts among
  // others (an equality with a value that is cut or rounded into the key).
  bool conditionKept;
};

// The cursor as planning sees it.
struct ConditionCursor {
  ExpressionCode *condition;    // blanked in place when a plan is made
  void *table;                  // the cursor's own table
  IndexSearchPlan *plan;        // null, or the plan (free with FreeIndexSearchPlan)
};

// What planning needs of the table engine. Each hook may be null: references then are
// the cursor's own table when they equal it, no column has an index, and tables have
// objects.
struct ConditionPlanningHooks {
  // Whether an operand's reference (kinds 26, 35, 7) names the cursor's own table.
  int (*isOwnTable)(void *table, void *reference) = nullptr;
  int (*columnType)(void *table, std::uint8_t column, unsigned *type, int *width) = nullptr;
  // The column's index file and index record; 0 when the column has no index.
  int (*columnIndex)(void *table, std::uint8_t column, IndexFile **file,
                     IndexRecord **record) = nullptr;
  int (*tableHasObjects)(void *table) = nullptr;
  int (*acquireTable)(void *table) = nullptr;
  void (*releaseTable)(void *table) = nullptr;
  // The result table of a subquery operand.
  void *(*subqueryTable)(void *query) = nullptr;
  // A transform from the fixed object's system (or the subquery table's) to the
  // table's; null when it cannot be made.
  void *(*makeTransform)(void *table, const Value *fixedObject, void *subqueryTable) = nullptr;
  void (*freeTransform)(void *transform) = nullptr;
};
void SetConditionPlanningHooks(const ConditionPlanningHooks &hooks);

// 0 when planning could not be completed (memory, the fixed side, the index), else 1;
// the cursor then holds a plan or none.
int PlanIndexedSearch(ConditionCursor *cursor);
// Builds the nodes (count out) from the code with one descriptor per token on the
// stack; 0 for an operation byte it does not know.
int BuildConditionTree(ConditionCursor *cursor, OperandDescriptor *stack, ConditionNode *nodes,
                       int *nodeCount);
// The node the plan will use, searching an And's second operand first; -1 for none.
int FindIndexableCondition(const ConditionNode *nodes, int node, ConditionCursor *cursor,
                           IndexSearchPlan *plan);
// Completes the plan in the cursor and blanks the condition out of the code, unless the
// key made of the fixed value finds more rows than the condition accepts (the plan then
// keeps the condition, which tests each row found). 0 when the plan cannot be completed,
// kPlanNotUsable when the index cannot find every row the condition accepts (a fixed
// value the column's values do not compare with, a Float column); the cursor is then left
// without a plan and the condition whole.
constexpr int kPlanNotUsable = 2;
int PrepareIndexSearch(ConditionCursor *cursor, const IndexSearchPlan *plan,
                       const ConditionNode *nodes, int node);
void FreeIndexSearchPlan(IndexSearchPlan **plan);
// Within and Contains exchange, Contains Entire and Entirely Within exchange.
std::uint8_t MirrorComparisonCode(std::uint8_t op);

}  // namespace cv
