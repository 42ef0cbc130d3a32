// Queries: the tables that Select and Create View make from open tables, the current
// selection, and the geographic tests between objects.
//
// A query is described by a QueryBuild (its sources, result columns with their
// aggregates, condition, grouping and ordering) and run once by ExecuteQuery, which
// turns the query's TableRecord into one of three kinds of table:
//   - all rows of one base table (storage class 4): Select without a condition,
//     grouping or ordering;
//   - a view with a row map (class 3): one row-id tuple (one id per member storage) per
//     result row, read back through the row-shape hooks of the row layer;
//   - a grouped table (class 1) over a storage of its own whose rows are kept in memory.
// Joins pair adjacent tables of the From list by an equality of two columns or by a
// geographic operator between their objects; every candidate pair is then tested with
// the whole condition.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "language/expressions/expression.h"
#include "objects/object_record.h"
#include "tables/row_id_list.h"
#include "tables/table_record.h"
#include "foundation/listener_list.h"

namespace cv {

enum QueryMessage : unsigned {
  kResDiscardableName = 2043,
  kResSelectWord = 6030,
  kResFromWord = 6031,
  kResWhereWord = 6032,
  kResGroupByWords = 6033,
  kResOrderByWords = 6034,
  kResIntoWord = 6035,
  kResNoselectWord = 6055,
  // Our own.
};

// Aggregates of result columns (the keyword ids of their words; 0 for none).
enum QueryAggregate : std::uint16_t {
  kAggregateNone = 0,
  kAggregateCount = 1292,
  kAggregateSum = 1288,
  kAggregateMin = 1289,
  kAggregateMax = 1290,
  kAggregateAvg = 1291,
  kAggregateWtAvg = 1836,
  // The spatial aggregates, which no keyword names (kSpatialAggregateBase + the kind of
  // spatial_aggregate.h): one object made of the objects of the group.
  kSpatialAggregateBase = 0xF000,
  kAggregateCombine = kSpatialAggregateBase + 1,
  kAggregateConvexHull = kSpatialAggregateBase + 2,
  kAggregateMBR = kSpatialAggregateBase + 3,
  kAggregateBuffer = kSpatialAggregateBase + 4,
};
// The spatial aggregate's kind (spatial_aggregate.h) of an aggregate, 0 for the others.
inline int SpatialKindOfAggregate(std::uint16_t aggregate) {
  return aggregate > kSpatialAggregateBase && aggregate <= kAggregateBuffer ? aggregate - kSpatialAggregateBase : 0;
}

constexpr int kMaxQueryKeys = 5;
constexpr int kMaxQueryKeyWidth = 255;

// One Group By or Order By key: the expression whose value makes the key (borrowed from
// a result column or owned), the result column it stands for (-1 when none), its width
// in the sort key and its direction.
struct QueryKeyItem {
  MemHandle ownCode;               // owned when the key is no result column
  const ExpressionCode *code;
  std::int32_t column;
  std::uint8_t width;
  std::uint8_t descending;
};
struct QueryKeyList {
  int count = 0;
  int totalWidth = 0;
  QueryKeyItem items[kMaxQueryKeys] = {};
};

struct QueryBuild {
  TableRecord *query = nullptr;          // name, sources, columns and condition filled
  std::vector<std::uint16_t> aggregates; // one per result column
  std::vector<MemHandle> weights;        // WtAvg weights (owned), null elsewhere
  // AggregateBuffer's resolution, width and unit (owned), one triple per result column
  // (null elsewhere), evaluated at the first row of each group.
  std::vector<std::array<MemHandle, 3>> bufferArgs;
  int grouped = 0;                       // a group key list was given or an aggregate used
  QueryKeyList group;
  QueryKeyList order;
  int live = 0;                          // Create View: the view follows its tables' rows
};
void FreeQueryBuild(QueryBuild *build);

// Runs the query: the record becomes a table of one of the classes above. Nonzero on
// success; on failure the record is left for the caller to close. A user break keeps
// the rows found so far and sets the interrupted flag.
int ExecuteQuery(QueryBuild *build);
int WasQueryInterrupted();
// The bytes an ordering's run takes in memory (its records and what sorting them takes)
// before it is written to the working file in the temporary folder (0: the default). For
// tests and tuning.
void SetQueryOrderBudget(std::size_t bytes);
// The bytes of row ids a view's row map keeps in memory before the rest goes to a file in
// the temporary folder (0: the default). For tests and tuning.
void SetQueryRowMapBudget(std::size_t bytes);
// A view kept in step with its tables (Create View): whenever it is taken into use after
// rows of its member storages changed (edits, commits, rollbacks), its query runs again
// (rerun gives the new result, executed and not registered) and the view takes its rows.
// The parts are the caller's, freed with freeParts when the view goes. Views with a row
// map (class 3) and grouped views (class 1, run with the build's live flag, so that they
// keep their tables as sources) can be live; 0 for others.
using LiveViewRerun = int (*)(void *parts, TableRecord **result);
int MakeViewLive(TableRecord *view, void *parts, LiveViewRerun rerun, void (*freeParts)(void *parts));
// Runs a live view's query again when its members changed since its rows were found.
int RefreshLiveView(TableRecord *view);

// Whether the table is a result that ExecuteQuery made (such a name may be replaced by a
// new query's result; a table opened from a file may not).
int IsQueryResultTable(const TableRecord *table);

// The sort key of the current rows: each item's value encoded so that byte order is
// value order (descending items inverted), into a buffer of the list's total width.
int BuildSortKey(const QueryKeyList *list, std::uint8_t *key);
// The encoding of one value into width bytes (descending inverts them).
void EncodeSortValue(const Value *value, std::uint8_t *out, int width, int descending);
// One item of a group key appended to the key: a text whole and normalised as `=` compares
// texts (no width: its trailing blanks count, a long text is never cut), a float with the
// last bits of its mantissa, which `=` does not tell apart, left out, any other value as
// its encoding in width bytes.
void AppendGroupKeyValue(const Value *value, int width, std::vector<std::uint8_t> *key);
// The key width of a value type (strings: their length + 1); 0 when the type has none.
int SortKeyWidth(unsigned type, int textLength);

// Within and Contains exchange, Contains Entire and Entirely Within exchange.
std::uint8_t MirrorSpatialOperator(std::uint8_t op);

// ---- Saved query definitions ----------------------------------------------------------------------
// The clause texts of a Select as typed (Into: the name up to its first blank).
struct QueryClauses {
  std::string fields, tables, where, group, order, into;
  int browse = 0;
};
// The query file's text of the clauses, and the clauses of such a text (0, with message
// 3911 shown, for anything that is not a clause).
int QueryClausesToText(const QueryClauses &clauses, std::string *out);
int ParseQueryDefinitionText(const char *text, std::size_t length, QueryClauses *out);
int WriteQueryFile(const char *path, const QueryClauses &clauses);
int ReadQueryFile(const char *path, QueryClauses *out);
// The Select statement of the clauses; an Into of "Selection" takes the table's name.
int BuildSelectText(const QueryClauses &clauses, const char *tableName, std::string *out);
// The clauses recorded for a query result (false when it has none), and the result's
// query file written from them.
int GetQueryClauses(const TableRecord *query, QueryClauses *out);
// Whether a query file of the clauses makes the query again: not when they read objects
// from variables (their statements stand beside the clauses, which a query file cannot
// hold); then 0, with message 58107 naming the query.
int QueryFileHoldsItsClauses(const TableRecord *query);
int SaveQueryOfTable(const TableRecord *query, const char *path);
// Saves the query as a table: a .TAB at the path (given that extension when it has
// another) that reopens the query's tables and names the query file written beside it
// (.QRY); opening it runs the query again under the table's name. Refused, writing
// nothing, for a table without recorded clauses, a query over a table without a file of
// its own, or a target that an open table holds. 1 on success.
int SaveTableAsQuery(const TableRecord *query, const char *path);

// ---- Selection ----------------------------------------------------------------------------------
// Makes every row of the table the selection (the table becomes the selection's table).
int SelectAllRowsOf(TableRecord *table);
void ClearSelection();
TableRecord *GetSelectionTable();
// Whether the row id of the table's object member is selected.
int IsRowSelected(const TableRecord *table, std::int32_t rowId);
std::uint32_t SelectedRowCount();
// Whether rows are selected and they are rows of the table's object member (a window of
// the table shows them).
int TableHoldsSelection(const TableRecord *table);
// The number of selected rows that can still be read (deleted ones are not), counted up to
// cap; 0 without a selection or when its rows cannot be read.
int CountSelectedRowsCapped(int cap);
// 1 when nothing is selected or the one selected row holds a point, line, arc, polyline or
// region (the objects whose nodes can be edited one by one), else 0.
int GetSelectionSimpleFlag();
// Selects exactly the rows of the selection's base table that are not selected (the base
// table becomes the selection's table); nothing without a selection. 0 when the new list
// cannot be made (the selection is then as it was).
int InvertSelection();
// Selects or deselects one row of a table (mode 1 select, 0 deselect).
int SelectRow(TableRecord *table, std::int32_t rowId, int mode);
// A query table of the selected rows (named "Query<n>"), made when the selection was
// changed row by row; the selection's own table when it stands for the rows.
TableRecord *ResolveSelectionTable();
// Told after the selection changed: the storage whose rows were selected before and the
// one selected now (either may be null), and the one row changed (-1 for many rows). The
// windows (maps redraw their highlight, browsers and graphs their rows) and the menus add
// their listeners; they hear in the order they were added.
using SelectionChangeHook = void (*)(TableStorage *before, TableStorage *now, std::int32_t row);
ListenerList<TableStorage *, TableStorage *, std::int32_t> &SelectionChangeListeners();
// Told after the windows, when rows of the selection changed state: how (one row or
// several, selected or deselected) and the row (for one row; 0 for several). A change
// made of a clearing and a new selection tells of the new selection. Installed by the
// layer that calls the programs' selection handlers; null: nobody listens.
enum SelectionChangeCode : int {
  kSelectionOneSelected = 1,
  kSelectionOneDeselected = 2,
  kSelectionManySelected = 3,
  kSelectionManyDeselected = 4,
};
using SelectionHandlersHook = void (*)(int code, std::int32_t row);
void SetSelectionHandlersHook(SelectionHandlersHook hook);

// ---- Geographic tests ------------------------------------------------------------------------------
// On the objects' integer coordinates (one coordinate system): any point in common.
// (Every point of one in the other is the objects layer's IsObjectEntirelyWithin.)
int ObjectsIntersect(const ObjectRecord *a, const ObjectRecord *b);
// The operators 31..35 (Within, Contains, Intersects, Contains Entire, Entirely Within).
int TestSpatialRelation(const ObjectRecord *a, const ObjectRecord *b, unsigned op);

void InstallQueryHooks();

}  // namespace cv
