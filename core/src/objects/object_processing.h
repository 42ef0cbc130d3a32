// Object processing over table rows: the operations behind the Objects statements
// (Combine, Disaggregate, Offset, Move, Pline Split, Enclose, and Split, Erase, Intersect
// and Overlay of the editing target's rows by the selected objects), and the values of
// the Data clause that fill the columns of the rows they write.
//
// An operation reads the objects of its source rows, computes its results (unions,
// pieces, moved copies) through the objects layer and the topology engine, and only then
// changes the tables, so that an object that cannot be read or processed stops the run
// with an error naming its row before anything is written. Rows written are selected.
#pragma once

#include <cstdint>
#include <vector>

#include "foundation/memory_handle.h"
#include "objects/object_record.h"
#include "coordsys/coordsys.h"
#include "tables/row_id_list.h"
#include "render/style_records.h"
#include "tables/table_record.h"
#include "foundation/value.h"

namespace cv {

// Aggregates of the Data clause (their keyword ids).
enum DataAggregate : std::uint16_t {
  kDataNone = 0,
  kDataSum = 1288,
  kDataMin = 1289,
  kDataMax = 1290,
  kDataAvg = 1291,
  kDataCount = 1292,
  kDataProportion = 1835,
  kDataWtAvg = 1836,
  // Isogram regions: the band's value and its unit keyword (their keyword ids).
  kDataDriveValue = 2372,
  kDataDriveUnit = 2373,
};
// ParseDataItems' aggregatesAllowed for isogram regions: DriveValue and DriveUnit only.
constexpr int kDataItemsIsogram = 2;

// Roles of an entry for the row writer.
enum FieldUpdateRole : std::uint8_t {
  kRoleEvaluate = 1,
  kRoleValue = 2,
  kRoleWeight = 3,  // the weight of the WtAvg entry before it: not written
};

// One entry of a Data clause: the column of the table written to, the expression bound to
// the rows it reads (none for Count(*)), the aggregate and the value built so far. A
// WtAvg is two entries: the weighted value, then its weight (aggregate Sum, role 3).
struct FieldUpdateEntry {
  int column = 0;
  MemHandle code = nullptr;
  std::uint16_t aggregate = kDataNone;
  std::uint8_t role = kRoleValue;
  Value value{};
  double accumulator = 0;
  int hasValue = 0;
};

// The list owns its compiled expressions and values.
struct FieldUpdateList {
  std::vector<FieldUpdateEntry> entries;
  FieldUpdateList() = default;
  FieldUpdateList(const FieldUpdateList &) = delete;
  FieldUpdateList &operator=(const FieldUpdateList &) = delete;
  ~FieldUpdateList();
  bool HasAggregate(std::uint16_t aggregate) const;
};

// Values of a group: cleared before it, folded row by row (the current row of the tables
// the expressions are bound to), finished for the result row.
void ClearFieldUpdateValues(FieldUpdateList *list);
void CompileFieldUpdates(FieldUpdateList *list, int first);
void FinishFieldUpdates(FieldUpdateList *list, std::int32_t rowCount);
// Folds the current row of table in through its own values of the columns the entries
// write (a row of another table than the expressions read: Combine Into a target of
// another table). Weighted averages leave it out.
void CompileFieldUpdatesFromColumns(FieldUpdateList *list, TableRecord *table, int first);
// Multiplies every Proportion value by the ratio (a piece's share of its source).
void ScaleProportionValues(FieldUpdateList *list, double ratio);

// ---- Operations -------------------------------------------------------------------------------

// The rows an operation reads: a table and its row ids.
struct OperationRows {
  TableRecord *table = nullptr;
  RowIdList rows = nullptr;
  OperationRows() = default;
  OperationRows(const OperationRows &) = delete;
  OperationRows &operator=(const OperationRows &) = delete;
  ~OperationRows();
};
// The selected rows (their base table); 0 when nothing is selected.
int GetSelectedOperationRows(OperationRows *out);
// Every row of the table.
int GetAllOperationRows(TableRecord *table, OperationRows *out);

// Combine: the union of the rows' objects is written as one new row of the source table
// (the rows combined are deleted), or, with a target row, into that row of the target
// table (the other rows combined are deleted when they are of the same table).
int RunCombineOperation(OperationRows *source, TableRecord *target, std::int32_t targetRow,
                        FieldUpdateList *fields);

struct DisaggregateOptions {
  int allParts = 0;        // every section and hole an object of its own
  int collectionParts = 0; // collections only, into their region, polyline and multipoint
};
int RunDisaggregateOperation(OperationRows *source, TableRecord *output, FieldUpdateList *fields,
                             const DisaggregateOptions &options);

struct OffsetOptions {
  double angle = 0;        // degrees, counter-clockwise from east
  double distance = 0;
  int units = 0;           // distance unit code
  int method = 0;          // 0 spherical, 1 cartesian
  int inPlace = 0;         // Move: the objects themselves move
};
// Moves copies (or, in place, the objects) by one displacement, found at the centre of
// the objects' common bounds.
int RunOffsetOperation(OperationRows *source, TableRecord *output, FieldUpdateList *fields,
                       const OffsetOptions &options);

// Cuts the single selected polyline at the node (0-based) into two polylines.
int RunPlineSplitOperation(OperationRows *source, TableRecord *output, FieldUpdateList *fields,
                           std::int32_t node);

// The regions the rows' lines (and, with includeAreas, areas' boundaries) enclose.
int RunEncloseOperation(OperationRows *source, TableRecord *output, int includeAreas);

// Split (kKwSplit), Erase (kKwErase), Intersect (kKwIntersect) or Overlay (kKwOverlay)
// of the target rows by the cutter rows. Split, Erase and Intersect write new rows whose
// values come from the target row they stand for (Proportion scaled by the piece's share
// of its area) and delete the targets cut; Overlay changes the targets in place. Targets
// no cutter touches stay as they are (Intersect deletes them).
int RunRowTopologyOperation(OperationRows *cutters, OperationRows *targets, FieldUpdateList *fields,
                            unsigned keyword);

// The Group By column of an operation that makes every row a group of its own (RowID).
constexpr std::uint16_t kGroupEachRow = 254;
// Create Object As: the operation's keyword (kKwBuffer, kKwMerge, kKwUnion,
// kKwIntersect, kKwConvexhull, kKwEnclose) and, for Buffer, the width (a one-entry
// list evaluated for each row), its unit, method and resolution.
struct CreateObjectRequest {
  unsigned operation = 0;
  FieldUpdateList *width = nullptr;
  int units = 0;
  int method = 0;
  std::int32_t resolution = 12;
  // 0 one group of all the rows; column number + 1: one group per value of the column;
  // kGroupEachRow: every row a group of its own.
  std::uint16_t groupColumn = 0;
};
// Writes the one object made as a new row of the output (the source when none), with the
// Data values of every source row, or, with variableResult, hands it over in the current
// coordinate system. With a Group By column one object is made per group, in the order of
// the groups' values, each written with the Data values of its own rows.
int RunCreateObjectOperation(const CreateObjectRequest &request, OperationRows *source, TableRecord *output,
                             FieldUpdateList *fields, ObjectHandle *variableResult);

// Create Object As Voronoi: a region for every distinct point of the source rows (the
// part of the plane nearer to it than to any other), cut to the data bounds of the
// source table, or to the editing target's area when one is set. Each cell is written
// as a new row of the output (the source when none) with the Data values of its point's
// row (the first, when rows share a point); with variableResult, every cell goes into
// one region in the current coordinate system. Fewer than three distinct points: 1429.
// With a progress, the bar follows the reading, the cells and the writing; when the user
// stops it before the first cell is written the run ends with 0 (no error of its own) and
// the output is as it was; once cells are being written they are all written.
struct OperationProgress;
int RunVoronoiOperation(OperationRows *source, TableRecord *output, FieldUpdateList *fields,
                        ObjectHandle *variableResult, const OperationProgress *progress = nullptr);

// Create Cutter: the source's lines (all must be lines, arcs or polylines), noded into
// one line in the target's system, cut the bounds of the target rows that line meets;
// the part of that box on one side of the line is appended to the target table and
// selected. Target rows whose bounds the line misses leave the editing target.
int RunCreateCutterOperation(OperationRows *source, TableRecord *target, const std::vector<std::int32_t> &targetRows);

// Nearest and Farthest: each object of the from table (or the one given object, in the
// system fromObjectCs) is connected with the count nearest (farthest) objects of the to
// table; a count below 1 connects every pair within the distance limits. Each
// connection becomes a row of the into table: the two-node line from the to object to
// the from object, and the Data values evaluated with the from and to rows current.
// Distances are in units; -1 (and, for the maximum, 0) means no limit; a candidate
// counts when minimum < distance <= maximum. overlapCheck: an area containing part of
// the other object connects at distance 0; without it (Ignore Contains) two objects of
// which one holds the other are no pair. Rows already written stay when a row fails.
struct NearestRequest {
  int nearest = 1;
  TableRecord *from = nullptr;
  const ObjectRecord *fromObject = nullptr;
  const CoordSys *fromObjectCs = nullptr;
  TableRecord *to = nullptr;
  TableRecord *into = nullptr;
  std::int32_t count = 1;
  int method = 0;          // 0 spherical, 1 cartesian
  double minDistance = -1;
  double maxDistance = -1;
  int units = 0;
  int overlapCheck = 1;
  FieldUpdateList *fields = nullptr;
  // Called with the from row current, before the to row is read for the Data clause:
  // the from table may share its storage with the to table (a query over it), whose row
  // then replaces the from row's values.
  void (*fromRowRead)(void *context) = nullptr;
  void *fromRowContext = nullptr;
};
int RunNearestOperation(const NearestRequest &request);

// Check and Clean of areas: what to look for, the largest gap area and its unit, and the
// styles of what Check writes (self-intersection points, overlap and gap regions).
struct CheckSettings {
  int selfIntersections = 0;
  int overlaps = 0;
  int gaps = 0;
  double gapArea = 0;
  int gapUnits = 14;  // square miles
  SymbolStyle symbol{};
  PenStyle overlapPen{};
  BrushStyle overlapBrush{};
  PenStyle gapPen{};
  BrushStyle gapBrush{};
};
void InitCheckSettings(CheckSettings *settings);
// Writes a row into output (the source's table when null) for every overlap, every gap
// smaller than the limit and every point where a boundary crosses itself.
int RunCheckOperation(OperationRows *source, TableRecord *output, const CheckSettings &settings);
// Takes every overlap from all areas but one (an area inside the other, else the larger,
// keeps it) and joins every gap smaller than the limit to the area sharing the longest
// boundary with it; areas left empty are deleted.
int RunCleanOperation(OperationRows *source, const CheckSettings &settings);

// Objects Snap: nodes closer than the tolerances are brought together (node to node,
// then node to segment), small bends and short segments thinned, small areas culled.
struct SnapSettings {
  int tolerance = 0;
  double nodeDistance = 0, vectorDistance = 0;
  int toleranceUnits = 0;
  int thin = 0;
  double bend = 0, thinDistance = 0;
  int thinUnits = 0;
  int cull = 0;
  double cullArea = 0;
  int cullUnits = 0;
};
// Stores the settings with the table (its metadata), as the last ones used.
int WriteSnapSettingsMetadata(TableRecord *table, const SnapSettings &settings);
// Every row's object is replaced by its snapped form; objects must be all areas or all
// lines. A row whose object the run leaves nothing of keeps it.
int RunSnapOperation(OperationRows *source, const SnapSettings &settings);

}  // namespace cv
