// What the files of the query layer share: the state a view keeps for its rows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <climits>
#include <cstdio>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "language/expressions/expression.h"
#include "objects/object_record.h"
#include "platform/geometry/geometry_operations.h"
#include "platform/geometry/s2_geometry.h"
#include "queries/queries.h"
#include "tables/indexes/sort_work_file.h"
#include "tables/table_record.h"

namespace cv {

// A row map's ids in order, in memory up to a budget and past it in a temporary file read
// back a page at a time (row_map_store.cpp). The file goes with the store (it is unlinked
// as soon as it is made).
constexpr std::size_t kDefaultRowMapBudget = std::size_t{1} << 20;
class RowMapStore {
 public:
  RowMapStore() = default;
  RowMapStore(const RowMapStore &) = delete;
  RowMapStore &operator=(const RowMapStore &) = delete;
  ~RowMapStore();
  // False when the ids could not be written out (message posted); later ids are refused.
  bool push_back(std::int32_t id);
  std::size_t size() const { return onDisk + tail.size(); }
  // The id at that place; 0 when it cannot be read back.
  std::int32_t At(std::size_t index) const;
  void swap(RowMapStore &other) noexcept;
  void clear();
  bool OnDisk() const { return file != nullptr; }

 private:
  static constexpr std::size_t kNoPage = ~std::size_t{0};
  bool Spill();
  bool Fail();
  std::FILE *file = nullptr;
  std::size_t onDisk = 0;               // ids in the file, before those of the tail
  std::vector<std::int32_t> tail;       // ids not written out yet
  mutable std::vector<std::int32_t> page;
  mutable std::size_t pageFirst = kNoPage;
  bool failed = false;
};

// The row map of a view: one row id per member for every result row, and per member the
// first result row of each of its row ids (made when first asked).
struct QueryViewState {
  int memberCount = 0;
  RowMapStore rowMap;
  std::vector<std::unordered_map<std::int32_t, std::int32_t>> rowNumbers;
  // A live view: what runs its query again, and the change stamps of its members when
  // its rows were last found.
  void *liveParts = nullptr;
  LiveViewRerun rerun = nullptr;
  void (*freeParts)(void *parts) = nullptr;
  std::vector<std::uint32_t> stamps;
  // Per member, the highest row id the map holds (empty until first needed), and the row
  // count below which a member's rows stayed when rows beyond it went (a rollback of the
  // rows added since the last save): ids above it name rows the view never found, however
  // they are numbered later. kNoRowsGone when none went.
  static constexpr std::int32_t kNoRowsGone = INT32_MAX;
  std::vector<std::int32_t> highestIds;
  std::vector<std::int32_t> goneAbove;
  // Some of its ids were set to 0: they named rows a save left out (a renumbering).
  bool idsLeftOut = false;
};

QueryViewState *ViewStateOf(const TableRecord *table);

// The geographic tests with the first object's geometry made once for many second
// objects (a join's left row against its candidates).
bool ObjectToGridGeometry(const ObjectRecord *object, geom::s2_geometry *out);
int TestSpatialRelationPrepared(const ObjectRecord *a, const geom::s2_geometry *ga,
                                const ObjectRecord *b, unsigned op);
// An object a join tests against each of its candidates, prepared by the geometry library
// at its first test: made = false until then; form stays null when it could not be made.
struct PreparedObject {
  bool made = false;
  std::unique_ptr<geom::GeomPrepared> form;
};
// Intersects between a and b (bGeometry, when given, b's grid geometry made already),
// a by its prepared form: as TestSpatialRelationPrepared with kOpIntersects decides it.
int TestIntersectsPrepared(const ObjectRecord *a, PreparedObject *pa, const ObjectRecord *b,
                           const geom::s2_geometry *bGeometry);
// A scan's condition compiled to steps over the column buffers (scan_condition.cpp).
struct ScanCondition {
  struct Step {
    std::uint8_t op = 0;
    const Value *field = nullptr;  // an operand read in place from a column buffer
    Value constant{};              // else a number of the code
  };
  std::vector<Step> steps;
  bool usable = false;
};
// 1 when the code is of the forms the quick test knows (numbers, columns, comparisons,
// arithmetic, And/Or/Not); the column buffers must stay where they are while it is used.
int CompileScanCondition(const ExpressionCode *code, ScanCondition *out);
// 1 true, 0 false, -1 undecided: the row needs the full evaluation.
int TestScanCondition(const ScanCondition &condition);
// The column buffer a code that is one stored column reads, else null.
const Value *DirectColumnValue(const ExpressionCode *code);

// Orders result rows within a memory budget, sorted runs that do not fit going to a
// working file in the temporary folder (order_runs.cpp). The file has no name once open
// and goes when the sorter ends, however the query ended.
// The memory of one run: its records and what sorting them takes.
constexpr std::size_t kDefaultOrderBudget = std::size_t{8} << 20;
struct OrderSorter {
  OrderSorter() = default;
  OrderSorter(const OrderSorter &) = delete;
  OrderSorter &operator=(const OrderSorter &) = delete;
  ~OrderSorter();
  void Begin(int keyBytes, int memberCount);
  // One result row: its key (keyBytes) and one row id per member.
  int Add(const std::uint8_t *key, const std::int32_t *ids);
  // The row map in key order (rows of equal keys in the order they were added).
  int Finish(RowMapStore *rowMap);
  void Discard();
  // Runs written so far, and whether the working file is open.
  std::size_t RunCount() const { return runs.size(); }
  bool HasWorkFile() const { return work.IsOpen(); }

 private:
  struct Run {
    std::uint64_t offset = 0;  // bytes into the working file
    std::uint64_t count = 0;   // records
  };
  // While merging: a run's records read ahead in one block.
  struct Cursor {
    std::uint64_t next = 0, end = 0;  // file offsets still to read
    std::vector<std::uint8_t> block;
    std::size_t at = 0, filled = 0;   // bytes of the block given / read
  };
  bool Less(const std::uint8_t *a, const std::uint8_t *b) const;
  bool Write(const std::uint8_t *bytes, std::size_t size);
  bool Refill(Cursor *c);
  template <class Take>
  int Merge(std::size_t first, std::size_t last, Take take);
  int Spill();
  int Fail();
  int keyWidth = 0;
  int members = 0;
  std::size_t recordWidth = 4;
  std::size_t runRecords = 1;
  std::uint32_t arrivals = 0;
  bool failed = false;
  std::vector<std::uint8_t> records;
  SortWorkFile work;
  std::uint64_t fileEnd = 0;
  std::vector<Run> runs;
};

void InstallSpatialRelationHooks();
void InstallQueryRowHooks();
void InstallSelectionHooks();

// The name, type and display width of a column operand (ExpressionTextHooks::columnInfo),
// answered by the part of this layer that keeps that kind of column: stored and own-row
// columns here, the temporary columns of Add Column (kind 25) in their store. Each registers
// for its kinds; a kind nobody registered is unknown (0).
using ColumnOperandInfo = int (*)(std::uint8_t kind, void *reference, std::uint8_t column, char *name,
                                  int nameSize, unsigned *type, int *width);
void SetColumnOperandInfo(std::uint8_t kind, ColumnOperandInfo info);

}  // namespace cv
