// The clauses of a Shade or Set Shade statement as read, before anything is changed: the
// handler reads the whole statement into this record, checks it, and only then builds or
// changes the theme, so that a statement refused anywhere leaves the map as it was.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "language/clauses/clause_parsers.h"
#include "foundation/memory_handle.h"
#include "render/style_records.h"
#include "foundation/value.h"

namespace cv {

struct LayerRecord;
struct MapWindowRecord;
struct TableRecord;

constexpr int kShadeMaxExpressions = 31;

// Theme kinds as the kind clause picks them.
enum ShadeKind : int {
  kShadeRanges = 0,
  kShadeBar = 1,
  kShadePie = 2,
  kShadeGraduated = 3,
  kShadeDensity = 4,
  kShadeValues = 5,
};

// One range or value of a list, with the style clauses that followed it.
struct ShadeBinClause {
  Value from{};
  Value to{};
  ClauseStyleSet styles{};
  bool hasValue = false;
};

enum ShadeValuesForm : int {
  kValuesList = 0,
  kValuesAdd = 1,
  kValuesModifyDefault = 2,
  kValuesModify = 3,
  kValuesDelete = 4,
};

struct ShadeClauses {
  bool set = false;              // Set Shade
  long window = 0;
  int windowType = 0;
  int layerIndex = -1;           // 0-based, as the layer clause gave it
  bool selection = false;
  bool withMetadata = false;
  std::vector<MemHandle> exprs;  // compiled (bound to the layer's table in run mode)
  // Each expression as typed, its names not yet bound: a column alias of a query stays
  // the alias (bound, it would read as the column of the query's source table).
  std::vector<std::string> sources;
  bool ignoreGiven = false;
  Value ignore{};
  int kind = -1;

  // Ranges and values.
  int apply = -1;                // -1 not given; 15, 1, 2
  int use = -1;                  // -1 not given; 0, 1, 2
  bool useBrushGiven = false, useLineGiven = false, useSymbolGiven = false;
  BrushStyle useBrush{};
  PenStyle useLine{};
  SymbolStyle useSymbol{};
  bool fromVariable = false;
  std::vector<double> variableBounds;       // From Variable: the Float array
  std::vector<Value> variableStyles;        // Style Variable: Pen, Brush or Symbol values
  std::vector<ShadeBinClause> bins;
  bool defaultGiven = false;
  ClauseStyleSet defaultStyles{};
  int styleReplace = 1;
  bool redistricter = false;
  int valuesForm = kValuesList;
  Value target{};                           // Modify / Delete: the value looked up
  ShadeBinClause changed;                   // Add / Modify / Modify Default

  // Graduated symbols.
  double gradValue = 0;
  int gradSize = 0;
  bool gradSymbolGiven = false, inflect = false;
  SymbolStyle gradSymbol{}, inflectSymbol{};
  int sizeFunction = 0;                     // 0 sqrt, 16 const, 32 log
  bool sizeFunctionGiven = false;

  // Dot density.
  double dotValue = 0;
  int dotShape = 1, dotSize = 1;
  bool dotColorGiven = false;
  std::uint32_t dotColor = 0;

  // Charts.
  bool half = false, stacked = false, pie = false;
  int angle = 180;
  bool angleGiven = false;
  bool clockwise = true;
  int sizeMode = 1;                         // bits 7-8 of the chart word: 0 fixed, 1 graduated, 2 normalized
  int horizontal = -1, vertical = -1;       // -1 not given
  bool maxSizeGiven = false;
  double maxSize = 0;
  std::int16_t maxSizeUnit = 0;
  bool atValueGiven = false;
  double atValue = 0;
  bool widthGiven = false;
  double barWidth = 0;
  std::int16_t widthUnit = 0;
  bool frameGiven = false;
  BrushStyle frameBrush{};
  bool borderGiven = false;
  PenStyle borderPen{};
  std::vector<BrushStyle> chartBrushes;

  // The settings comment (# ... #).
  bool roundGiven = false;
  double roundTo = 0;
  int method = -1;
  MemHandle quantile = nullptr;
  bool spreadInflectGiven = false;
  bool spreadInflect = false;
  ClauseStyleSet spreadStyles{};
  std::int32_t spreadAt = 0;
  bool maxGiven = false;
  double maxValue = 0;
  int colorOutput = -1;
  int spreadBy = -1;

  ShadeClauses() = default;
  ShadeClauses(const ShadeClauses &) = delete;
  ShadeClauses &operator=(const ShadeClauses &) = delete;
  ~ShadeClauses();
};

// Reads a Shade (set false) or Set Shade statement from the token after "shade" to the end
// of its clauses. table is the table whose columns the expressions name (null in compile
// mode: expressions are only compiled). 1 when every clause parsed; else an error is posted.
int ParseShadeClauses(ShadeClauses *c, TableRecord *table, int currentKind);
// The clauses up to and including the layer (Window, layer or Selection).
int ParseShadeTarget(ShadeClauses *c);

}  // namespace cv
