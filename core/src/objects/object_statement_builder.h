// The statement text the object-processing commands compose from their choices: one
// operation record per command run, filled by its dialogs, turned into a statement of
// the language (with a Data clause built column by column from the per-column
// settings of the data aggregation dialog), which the command then runs.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "render/style_records.h"
#include "tables/table_record.h"
#include "foundation/value.h"

namespace cv {

enum ObjectOperationKind : std::int16_t {
  kOpBuffer = 0,
  kOpIsogram = 1,
  kOpVoronoi = 2,
  kOpOffsetMove = 3,
  kOpCombine = 4,
  kOpSplit = 5,
  kOpErase = 6,
  kOpIntersect = 7,
  kOpOverlay = 8,
  kOpDisaggregate = 9,
  kOpSplitCutter = 10,
  kOpPlineSplit = 11,
};

// How a target column is filled: not at all, by a value, by a sum (Proportion for
// the cutting kinds, DriveValue for an isogram), by an average (WtAvg when weighted,
// DriveUnit for an isogram).
enum DataMethod : std::uint32_t { kMethodNone = 0, kMethodValue = 1, kMethodSum = 2, kMethodAverage = 3 };

// The settings word of a target column: bits 0-7 its value type, 8-15 the value-column
// index, 16-19 the method, bit 20 a typed literal is used, bit 21 the literal is in the
// literal list, bit 22 the column's sample value was fetched.
constexpr std::uint32_t kSettingLiteral = 1u << 20;
constexpr std::uint32_t kSettingLiteralListed = 1u << 21;
constexpr std::uint32_t kSettingSampleFetched = 1u << 22;
inline std::uint32_t MakeColumnSetting(int type, int valueIndex, DataMethod method, std::uint32_t flags = 0) {
  return (static_cast<std::uint32_t>(type) & 0xFF) | ((static_cast<std::uint32_t>(valueIndex) & 0xFF) << 8) |
         ((static_cast<std::uint32_t>(method) & 0xF) << 16) | flags;
}
inline int SettingType(std::uint32_t w) { return static_cast<int>(w & 0xFF); }
inline int SettingValueIndex(std::uint32_t w) { return static_cast<int>((w >> 8) & 0xFF); }
inline DataMethod SettingMethod(std::uint32_t w) { return static_cast<DataMethod>((w >> 16) & 0xF); }

// A typed value given for a column (its index in the walk of the editable columns).
struct OperationLiteral {
  std::int32_t column = 0;
  Value value{};
};

struct ObjectOperationRecord {
  std::int16_t kind = kOpCombine;
  std::int16_t dialogState = 0;  // 0 stop, 1 build now, 2 go on to the next dialog
  TableRecord *target = nullptr;
  TableRecord *source = nullptr;
  std::int16_t useSelection = 0;  // the source is written "Selection"
  std::int16_t sameTarget = 0;
  std::int16_t intoTarget = 0;    // " Into Target" follows
  std::int16_t dataClause = 0;    // a Data clause is wanted
  std::int16_t structuresDiffer = 0;
  std::int32_t defaultValueIndex = 0;  // the empty entry of the value-column list
  std::int32_t currentColumn = 0;
  std::vector<std::uint32_t> settings;          // per editable target column, in walk order
  std::vector<OperationLiteral> literals;       // owned values
  std::vector<std::string> valueColumns;        // the value-column list (entry texts)
  std::string statement;                        // the composed text; empty when composing failed
  std::int16_t dataBegun = 0;
  // Combine by a column of the source.
  std::int16_t combineByColumn = 0;
  std::int32_t groupColumn = 0;
  // Disaggregate.
  std::int16_t collectionParts = 0;
  std::int16_t allParts = 0;
  // Buffer.
  double width = 0;
  std::int32_t resolution = 12;
  std::int16_t widthIsValue = 1;
  std::int16_t noGrouping = 0;
  std::int32_t widthUnits = 0;
  std::int32_t widthType = 0;  // 0 spherical, 1 cartesian
  std::string widthExpression;
  // Offset and Move.
  double angle = 0;
  double distance = 0;
  std::int32_t offsetUnits = 0;
  std::int16_t offsetIntoTable = 0;
  std::int32_t offsetType = 0;
  // Polyline split: the node, 0-based.
  std::int32_t node = 0;
  // IsoGram: the service connection, the bands (times or distances, each with its
  // styles) and the options the Set Connection statement carries.
  struct Band {
    double value = 0;
    BrushStyle brush{};
    PenStyle pen{};
  };
  std::int32_t connection = 0;
  std::int16_t byTime = 1;
  std::int16_t timeUnit = 1000;
  std::int16_t distanceUnit = 0;
  std::vector<Band> bands;
  std::int16_t returnHoles = 0;
  std::int16_t majorPolygonOnlyOff = 0;  // set: "off"
  std::int16_t majorRoadsOnly = 0;
  std::int16_t banding = 0;
  double ambientSpeed = 0;
  std::int16_t speedUnit = 0;  // 0..3, split by IsogramDistanceUnit / IsogramTimeUnit
  double propagationFactor = 0;
  std::int16_t maxOffRoadGiven = 0;
  double maxOffRoad = 0;
  std::int16_t maxOffRoadUnit = 0;
  double simplificationFactor = 0;
  std::int16_t pointsOnlyOff = 0;  // set: "off"
  std::int32_t batchSize = 0;
  // What the commands' dialogs keep while they run (the data aggregation dialog and the
  // option and picker steps before it).
  std::int16_t oneToOne = 0;         // each result comes from one source row (Combine by column: set)
  std::int16_t voronoiOneToOne = 0;  // the same for Voronoi cells
  std::int16_t pickerUsed = 0;       // the source and target came from a picker dialog
  std::int16_t newTable = 0;         // the picker's new-table entry was chosen
  TableRecord *madeTarget = nullptr;  // the new table an earlier pass of the picker made
  std::int16_t literalError = 0;     // a typed value was refused
  std::int32_t selectedLines = 0;
  std::vector<std::string> samples;  // per column line: the sample value shown
  std::int32_t previousLine = -1;    // the line the value edit belongs to

  ObjectOperationRecord() = default;
  ObjectOperationRecord(const ObjectOperationRecord &) = delete;
  ObjectOperationRecord &operator=(const ObjectOperationRecord &) = delete;
  ~ObjectOperationRecord();
};

// Composes the record's statement into record->statement (for an IsoGram two
// statements, a Set Connection and a Create Object As IsoGram, on two lines); 0 (and an empty statement)
// when the Data clause cannot be made (a literal the list does not hold).
int BuildObjectOperationStatement(ObjectOperationRecord *record);
// The method word of the current column: the keyword once the Data clause has begun,
// else the text shown in the dialog; weighted tells whether a weight or value column
// follows. Null for no method.
const char *GetMethodWord(const ObjectOperationRecord *record, int *weighted);
// An isogram speed unit split into its distance unit and its time unit.
int IsogramDistanceUnit(int speedUnit);
int IsogramTimeUnit(int speedUnit);

}  // namespace cv
