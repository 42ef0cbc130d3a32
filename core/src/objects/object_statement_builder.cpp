// The statement composer of the object-processing commands: the operation record their
// dialogs fill becomes one statement, and the per-column settings of the data
// aggregation dialog its Data clause. Text literals are quoted with the shared quoting
// (embedded quotes doubled), so a value holding a quote stays one literal.
#include "objects/object_statement_builder.h"

#include <cstdio>
#include <string>

#include "language/lexer/keywords.h"
#include "foundation/mbstring.h"
#include "tables/open_tables.h"
#include "foundation/res_string.h"
#include "render/style_clause.h"
#include "language/lexer/token.h"
#include "foundation/units.h"

namespace cv {

namespace {

constexpr unsigned kTextCombineByColumn = 6285;  // ^0 source, ^1 target, ^2 column
constexpr unsigned kTextDataClause = 6286;
constexpr unsigned kTextBuffer = 6296;  // ^0 source, ^1 width, ^2 unit, ^3 type, ^4 resolution, ^5 target
constexpr unsigned kTextSum = 3133, kTextAverage = 3134, kTextValue = 3266, kTextProportion = 3268;
constexpr unsigned kTextDriveValue = 8103, kTextDriveUnit = 8104;

// The format must hold one conversion for a double. Text past 63 characters is cut by snprintf.
// With "%.10g", 0.50 becomes "0.5" and no trailing zeros reach the statement.
std::string Format(const char *format, double value) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, format, value);
  return buffer;
}

std::string UnitWord(int unit) {
  char word[64];
  UnitKeyword(unit, word, sizeof word);
  return word;
}

std::string ColumnName(const TableRecord *table, int column) {
  char name[kTableNameSize + 8];
  MakeColumnName(table, column, name, sizeof name);
  return name;
}

// A null source falls back to the selection, so callers can build a statement without a source
// table record.
std::string SourceText(const ObjectOperationRecord *r) {
  if (r->useSelection || !r->source) return "Selection";
  return r->source->name;
}

bool IsNumericType(int type) {
  return type == kTagDecimal || type == kTagFloat || type == kTagSmallInt || type == kTagInteger ||
         type == kTagLargeInt;
}

// One column of the Data clause (the column's place in the walk is the current index).
int AppendDataAssignment(const std::string &column, ObjectOperationRecord *r) {
  // The settings are looked up by currentColumn, which must be set before the call. An index
  // outside the vector reads as a setting word of 0 instead of failing.
  const std::size_t at = static_cast<std::size_t>(r->currentColumn);
  const std::uint32_t w = at < r->settings.size() ? r->settings[at] : 0;
  const DataMethod m = SettingMethod(w);
  const int v = SettingValueIndex(w);
  const bool literal = (w & kSettingLiteral) != 0;
  // Gives the value-column text for an index, or an empty string when the index is out of range,
  // so a negative index is harmless here.
  auto entry = [&](int index) {
    return index >= 0 && static_cast<std::size_t>(index) < r->valueColumns.size()
               ? r->valueColumns[static_cast<std::size_t>(index)]
               : std::string();
  };
  // Leaving a column out counts as success. When the structures differ, a plain value at the
  // default index has no source column to name, so no assignment is written; a literal at that
  // index still is.
  if (m == kMethodNone || (r->structuresDiffer && m == kMethodValue && v == r->defaultValueIndex && !literal))
    return 1;
  // The clause heading waits for the first real assignment, so a walk in which every column is
  // skipped adds nothing to the statement. Setting dataBegun here also makes GetMethodWord return
  // statement keywords below, not display text.
  if (!r->dataBegun) {
    r->statement += LoadResString(kTextDataClause);
    r->dataBegun = 1;
  }
  r->statement += column + "=";
  if (m == kMethodValue) {
    if (literal) {
      // Literals are matched by the same walk index as the settings. The loop runs to its end, so
      // the last entry for a column wins, and a missing one returns 0, which makes the caller
      // discard the whole statement.
      const OperationLiteral *found = nullptr;
      for (const OperationLiteral &l : r->literals)
        if (l.column == r->currentColumn) found = &l;
      if (!found) return 0;
      char text[256];
      ValueToText(&found->value, text, 255, -1);
      if (IsNumericType(SettingType(w))) {
        r->statement += text;
      } else {
        // Sized for the worst case: 255 characters that are all quotes double to 510, plus two
        // enclosing quotes and the terminator make 513 of the 515 bytes.
        char quoted[2 * sizeof text + 3];
        QuoteText(quoted, text, sizeof quoted);
        r->statement += quoted;
      }
    } else {
      // With equal structures the column is assigned from its own name, as in A=A; otherwise from
      // the chosen value column.
      r->statement += r->structuresDiffer ? entry(v) : column;
    }
    // Each assignment ends in a comma; the builder strips the last one after the walk.
    r->statement += ",";
    return 1;
  }
  int weighted = 0;
  const char *word = GetMethodWord(r, &weighted);
  r->statement += std::string(word ? word : "") + "(";
  // With differing structures the chosen entry replaces the column as the argument, as in Sum(B).
  // With equal structures it follows the column as a weight, as in WtAvg(A,B). Isogram methods
  // take no argument, leaving empty parentheses.
  if (weighted && r->structuresDiffer) r->statement += entry(v);
  else if (r->kind != kOpIsogram) r->statement += column;
  if (weighted && !r->structuresDiffer) {
    r->statement += ',';
    r->statement += entry(v);
    // The entry before the empty one is the area of each row's object.
    if (v == r->defaultValueIndex - 1) r->statement += "(obj,\"sq mi\")";
  }
  r->statement += "),";
  return 1;
}

std::string OnOff(int on) { return KeywordText(on ? kKwOn : kKwOff); }

std::string SpecialUnitWord(int unit) {
  char word[64];
  SpecialUnitKeyword(unit, word, sizeof word);
  return word;
}

// The Set Connection statement of the service options, a line break, and the Create
// Object As IsoGram statement with its bands.
void ComposeIsogram(ObjectOperationRecord *r, const std::string &source, const std::string &target) {
  // Assigning here replaces whatever the statement held. Two record fields are negated below
  // because they store the "off" state: majorPolygonOnlyOff of 0 writes On.
  std::string &s = r->statement;
  s = "Set Connection " + std::to_string(r->connection) + " IsoGram Banding " + OnOff(r->banding) +
      " MajorRoadsOnly " + OnOff(r->majorRoadsOnly) + " MaxOffRoadDistance " +
      (r->maxOffRoadGiven ? Format("%.10g", r->maxOffRoad) : std::string("2147483647")) + " Units \"" +
      UnitWord(r->maxOffRoadUnit) + "\" ReturnHoles " + OnOff(r->returnHoles) + " MajorPolygonOnly " +
      OnOff(!r->majorPolygonOnlyOff) + " PointsOnly " + OnOff(!r->pointsOnlyOff) + " SimplificationFactor " +
      Format("%.10g", r->simplificationFactor) + " Batch Size " + std::to_string(r->batchSize) + " ";
  // The ambient speed needs two unit words, so the one speedUnit code is split into a distance
  // part and a time part. Code 1, for example, gives distance unit 1 and time unit 1002.
  if (r->byTime)
    s += "DefaultAmbientSpeed " + Format("%.10g", r->ambientSpeed) + " Units \"" +
         UnitWord(IsogramDistanceUnit(r->speedUnit)) + "\" Per \"" + SpecialUnitWord(IsogramTimeUnit(r->speedUnit)) +
         "\" ";
  else
    s += "DefaultPropagationFactor " + Format("%.10g", r->propagationFactor) + " ";
  s += "\n";
  s += "Create Object as IsoGram From " + source + " Into Table " + target + " Connection " +
       std::to_string(r->connection) + " " + (r->byTime ? "Time" : "Distance");
  // Keeps the first band from overwriting the last letter of "Time" or "Distance" with a comma.
  bool first = true;
  for (const ObjectOperationRecord::Band &b : r->bands) {
    // The blank that closed the previous band's pen clause becomes the separator.
    if (!first && !s.empty()) s.back() = ',';
    first = false;
    char brush[128], pen[128];
    FormatBrushClause(b.brush, brush, sizeof brush);
    FormatPenClause(b.pen, pen, sizeof pen);
    s += ' ';
    s += Format("%.10g", b.value);
    s += ' ';
    s += brush;
    s += pen;
  }
  // No blank is added in front, because the last pen clause already ends with one.
  s += "Units \"";
  s += r->byTime ? SpecialUnitWord(r->timeUnit) : UnitWord(r->distanceUnit);
  s += '"';
}

}  // namespace

// The record owns the values held in its literals, so they must not be freed elsewhere as well.
ObjectOperationRecord::~ObjectOperationRecord() {
  for (OperationLiteral &l : literals) FreeValue(&l.value);
}

// Returns the word for the current column's method, in two forms: the statement keyword once
// dataBegun is set, otherwise the display text from the resources. The optional weighted result
// tells the caller whether the chosen value column belongs in the argument list. Plain value has
// no keyword and gives an empty string; an unknown method gives null.
const char *GetMethodWord(const ObjectOperationRecord *r, int *weighted) {
  const std::size_t at = static_cast<std::size_t>(r->currentColumn);
  const std::uint32_t w = at < r->settings.size() ? r->settings[at] : 0;
  const DataMethod m = SettingMethod(w);
  const int k = r->kind;
  const bool other = SettingValueIndex(w) != r->defaultValueIndex;
  const bool s = r->structuresDiffer != 0;
  unsigned keyword = 0, display = 0;
  int weight = 0;
  switch (m) {
    case kMethodValue:
      display = kTextValue;
      weight = s && other;
      break;
    case kMethodSum:
      // Isogram is tested before the range check, so its own keywords apply wherever it stands in
      // the order of kinds. From kOpSplit upward, the other kinds turn a sum into a proportion.
      if (k == kOpIsogram) {
        keyword = kKwDrivevalue, display = kTextDriveValue;
      } else if (k >= kOpSplit) {
        keyword = kKwProportion, display = kTextProportion, weight = s && other;
      } else {
        keyword = kKwSum, display = kTextSum, weight = s && other;
      }
      break;
    case kMethodAverage:
      if (k == kOpIsogram) {
        keyword = kKwDriveunit, display = kTextDriveUnit;
      } else if (k >= kOpSplit || !other) {
        // An average over the default entry has no weight column, so it stays a plain average even
        // for combining kinds.
        keyword = kKwAvg, display = kTextAverage;
      } else {
        // With differing structures the chosen column is itself averaged, so the keyword remains
        // Avg; with equal structures it weights the target column and WtAvg is needed.
        keyword = s ? kKwAvg : kKwWtavg, display = kTextAverage, weight = 1;
      }
      break;
    default:
      if (weighted) *weighted = 0;
      return nullptr;
  }
  if (weighted) *weighted = weight;
  if (r->dataBegun) return keyword ? KeywordText(keyword) : "";
  return LoadResString(display);
}

// Rebuilds the statement from scratch, so a record can be built again after its fields change.
// Returns 1 with the text in r->statement, or 0 with that text empty when the kind is unknown or a
// literal has no stored value.
int BuildObjectOperationStatement(ObjectOperationRecord *r) {
  std::string &s = r->statement;
  s.clear();
  r->dataBegun = 0;
  const std::string source = SourceText(r);
  const std::string target = r->target ? r->target->name : "";
  switch (r->kind) {
    case kOpBuffer:
      // The arguments must keep the placeholder order of the resource text. The width is either a
      // formatted number or the expression text as entered.
      s = ExpandResText(kTextBuffer, {source, r->widthIsValue ? Format("%.10g", r->width) : r->widthExpression,
                               UnitWord(r->widthUnits), r->widthType ? "Cartesian" : "Spherical",
                               std::to_string(r->resolution), target});
      if (!r->noGrouping) s += " Group by Rowid";
      break;
    case kOpIsogram:
      ComposeIsogram(r, source, target);
      break;
    case kOpVoronoi:
      s = "Create Object As Voronoi from " + source + " Into Table " + target;
      break;
    case kOpOffsetMove:
      s = "objects " + (r->offsetIntoTable ? "Offset into table " + target : std::string("Move")) + " angle " +
          Format("%f", r->angle) + " distance " + Format("%f", r->distance) + " units \"" +
          UnitWord(r->offsetUnits) + "\" type " + (r->offsetType ? "Cartesian" : "Spherical");
      break;
    case kOpPlineSplit:
      // The record counts nodes from 0 and the statement from 1, so node 0 is written as "At Node
      // 1".
      s = "Objects Pline Split At Node " + std::to_string(r->node + 1) + " Into Table " + target;
      break;
    default:
      // The grouping column is named from the source table, so this form needs r->source even when
      // the selection is being used. Without it, the plain Combine below is written.
      if (r->kind == kOpCombine && r->combineByColumn && r->source) {
        s = ExpandResText(kTextCombineByColumn, {source, target, ColumnName(r->source, r->groupColumn)});
        break;
      }
      s = "Objects ";
      switch (r->kind) {
        case kOpCombine: s += "Combine"; break;
        case kOpSplit: case kOpSplitCutter: s += "Split"; break;
        case kOpErase: s += "Erase"; break;
        case kOpIntersect: s += "Intersect"; break;
        case kOpOverlay: s += "Overlay"; break;
        case kOpDisaggregate:
          s += r->collectionParts ? "Disaggregate Collection Into Table "
                                  : r->allParts ? "Disaggregate All Into Table " : "Disaggregate Into Table ";
          s += target;
          break;
        default: s.clear(); return 0;
      }
      if (r->intoTarget) s += " Into Target";
      break;
  }
  if (r->dataClause && r->target) {
    // currentColumn counts editable columns, not table positions. If columns 0 and 2 are editable
    // and 1 is not, column 2 uses setting 1, so settings and literals must be stored in that same
    // order.
    r->currentColumn = 0;
    for (int c = 0; c < r->target->columnCount; ++c) {
      if (!r->target->columns[c].editable) continue;
      if (!AppendDataAssignment(ColumnName(r->target, c), r)) {
        s.clear();
        return 0;
      }
      ++r->currentColumn;
    }
    if (r->dataBegun && !s.empty() && s.back() == ',') s.pop_back();
  }
  return 1;
}

// Gives the distance half of a speed unit as a code for UnitKeyword. It must stay in step with
// IsogramTimeUnit, since both decode the same speedUnit.
int IsogramDistanceUnit(int speedUnit) {
  switch (speedUnit) {
    case 0: return 3;
    case 1: return 1;
    case 2: return 0;
    case 3: return 7;
    default: return 0;
  }
}

// These codes go through SpecialUnitKeyword, not UnitKeyword. Speed units 0 and 3 share one time
// unit, 1 and 2 the other.
int IsogramTimeUnit(int speedUnit) {
  switch (speedUnit) {
    case 0: case 3: return 1000;
    case 1: case 2: return 1002;
    default: return 0;
  }
}

}  // namespace cv
