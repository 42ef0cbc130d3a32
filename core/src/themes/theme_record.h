// The theme record: the one definition of a thematic layer's theme. A thematic layer
// draws the rows of its base table by a theme: the value of an expression per row picks a
// bin (range or individual value) whose styles replace parts of the row's own styles, or
// it sizes a chart, a graduated symbol or a dot density.
//
// The map layer owns the record; the Shade statement fills it, dialogs and templates edit
// copies of it (DuplicateTheme / CopyTheme), the statement writers write it back and the
// legend draws it. The record owns its bins (with the two Values of each bin), its
// expression entries (both handles of each), the selection rows, the quantile expression,
// the ignore value, the data extremes, the custom legend order and, for grid themes, the
// grid part (through ThemeHooks). Everything else is held by value.
//
// Failures are return codes (0 / null) with the record unchanged; allocation failures are
// posted by the memory wrapper.
#pragma once

#include <cstdint>

#include "foundation/linked_list.h"
#include "foundation/memory_handle.h"
#include "tables/row_id_list.h"
#include "render/style_records.h"
#include "foundation/value.h"

namespace cv {

struct TableRecord;

// ---- Codes ----

// Theme types (ThemeRecord::themeType).
enum ThemeTypeCode : std::uint8_t {
  kThemeRanges = 0,
  kThemeBar = 1,
  kThemePie = 2,
  kThemeGraduated = 3,
  kThemeDensity = 4,
  kThemeValues = 5,
  kThemeGrid = 6,
};

// Range computation methods (ThemeRecord::rangeMethod).
enum RangeMethodCode : std::uint8_t {
  kRangeCustom = 0,
  kRangeEqualCount = 1,
  kRangeEqualRanges = 2,
  kRangeNaturalBreak = 3,
  kRangeStdDev = 4,
  kRangeQuantile = 5,
};

// Break At modes (ThemeRecord::breakAtMode).
enum BreakAtModeCode : std::uint8_t {
  kBreakAtNone = 0,
  kBreakAtMean = 1,
  kBreakAtMedian = 2,   // the midpoint between the rounded minimum and maximum
  kBreakAtValue = 3,
};

// Bounds of range counts. Computed ranges come in 2..16 (the statements refuse others);
// every routine that sizes a work area or sample buttons by a range count clamps to these
// bounds. Individual values come in at most kThemeMaxValues.
constexpr int kThemeMinRanges = 2;
constexpr int kThemeMaxRanges = 16;
constexpr int kThemeMaxValues = 1600;
constexpr int kThemeGraduatedBins = 6;   // RangeCount of graduated symbols (7 bins)

constexpr int kThemeTitleSize = 256;     // LegendTitle / LegendSubtitle, NUL included
constexpr int kThemeLabelSize = 81;      // ThemeBin::label, NUL included

// LegendFlags bits.
enum LegendFlagBits : std::uint32_t {
  kLegendDisplayed = 1u << 0,
  kLegendRegionSwatches = 1u << 1,
  kLegendLineSwatches = 1u << 2,
  kLegendSymbolSwatches = 1u << 3,
  kLegendCounts = 1u << 5,
  kLegendTitleExplicit = 1u << 9,
  kLegendSubtitleExplicit = 1u << 10,
};

// RangeFlags bits.
enum RangeFlagBits : std::uint32_t {
  kRangeAscending = 1u << 0,
  kRangeIgnoreSet = 1u << 1,
  kRangeInflectNegative = 1u << 2,
  kRangeWorkspace = 1u << 3,   // a workspace made the theme, or one saved since keeps it
};

// ChartFlags bits.
enum ChartFlagBits : std::uint32_t {
  kChartHorizontalMask = 0x3,        // bits 0-1
  kChartVerticalMask = 0xC,          // bits 2-3
  kChartStacked = 1u << 4,
  kChartHalfPie = 1u << 5,
  kChartBarFrame = 1u << 6,
  kChartGraduationMask = 0x180,      // bits 7-8; 0 fixed size
  kChartClockwise = 1u << 9,
  kChartSelectionOnly = 1u << 10,
  kChartRedistrictValues = 1u << 11,
};

// ThemeBin::binFlags bits.
enum BinFlagBits : std::uint32_t {
  kBinShown = 1u << 0,
  kBinBrushSet = 1u << 1,
  kBinLinePenSet = 1u << 2,
  kBinSymbolSet = 1u << 3,
  kBinFontSet = 1u << 4,
  kBinBorderPenSet = 1u << 5,
  kBinLabelSet = 1u << 6,
};

// SpreadFlags bits.
enum SpreadFlagBits : std::uint32_t {
  kSpreadInflect = 1u << 0,
  kSpreadValuesFlag = 1u << 1,
};

// ApplyWhat values.
enum ApplyWhatCode : std::uint8_t {
  kApplyAll = 15,
  kApplyColor = 1,
  kApplySize = 2,
};

// ---- Records ----

// One range (bin). A bin whose maxValue is empty (tag 0) holds exactly minValue (an
// individual value); a bin with both values is a range that holds its minimum but not
// its maximum, except the last range, which holds both.
struct ThemeBin {
  Value minValue;
  Value maxValue;
  char label[kThemeLabelSize];
  StyleSet styles;
  std::uint32_t binFlags;     // BinFlagBits
  std::int32_t rowCount;      // rows in the bin after the last recount
};

// One expression entry: the compiled expression of a wedge or bar (entry 0 for every
// other theme type), its brush, words copied but not interpreted, and the stored source
// text (may be null) that the statement writers write back.
struct ThemeExpr {
  MemHandle code;             // ExpressionCode block, owned
  BrushStyle brush;
  std::uint32_t words[5];
  MemHandle sourceText;       // NUL-terminated text block, owned, may be null
  std::uint32_t lastWord;
};

// Transient state of a range scan (owned by the range computation; freed with the theme).
struct ThemeScan;

// The custom legend order: nodes of OrderList.
struct ThemeOrderNode {
  ThemeOrderNode *next;
  std::int32_t bin;
};

struct ThemeRecord {
  std::uint8_t themeType;                 // ThemeTypeCode
  char legendTitle[kThemeTitleSize];      // explicit when kLegendTitleExplicit
  char legendSubtitle[kThemeTitleSize];   // explicit when kLegendSubtitleExplicit
  FontStyle legendTitleFont;
  FontStyle legendSubtitleFont;
  FontStyle legendRangeFont;
  std::uint32_t legendFlags;              // LegendFlagBits
  std::uint32_t legendStyleSize;          // 0 small, 1 large, 2 not given
  std::int32_t legendColumns;             // at least 1
  std::uint16_t alpha;                    // 0..255, 255 opaque

  // ---- the ranges part ----
  std::uint8_t rangeMethod;               // RangeMethodCode
  std::uint32_t rangeFlags;               // RangeFlagBits
  std::uint8_t colorOutput;               // colour mode when made, for automatic styles
  Value dataMin;                          // extremes of the expression over the rows
  Value dataMax;                          //   taken into account (owned)
  std::int32_t rangeCount;                // bins 1..rangeCount, bin 0 all other values
  ThemeBin *bins;                         // rangeCount + 1 bins (a MemHandle block), owned
  double dotValue;
  std::uint16_t dotShape;                 // 0 circle, 1 square
  std::uint32_t dotSize;
  ThemeScan *scan;                        // transient range-scan state, owned
  std::int32_t dataRowCount;              // rows taken into account by the last scan
  double roundTo;                         // 0 no rounding
  double breakAtValue;
  std::uint8_t breakAtMode;               // BreakAtModeCode
  std::int16_t maxSizePixels;
  std::int16_t barWidthPixels;
  double graduatedMaxValue;               // the value that gets the full size
  std::uint32_t chartFlags;               // ChartFlagBits
  std::uint8_t graduationMethod;          // 0 SQRT, 16 CONST, 32 LOG
  std::int16_t exprCount;
  PenStyle chartBorderPen;
  ThemeExpr *exprs;                       // exprCount entries (a MemHandle block), owned
  double unitRefValue;
  BrushStyle barFrameBrush;
  std::int32_t maxSizeWorld;
  std::uint16_t pieAngle;                 // degrees
  RowIdList selectionRows;                // owned; null for a whole-table theme
  TableRecord *baseTable;                 // not owned
  std::uint8_t applyWhat;                 // ApplyWhatCode (4 accepted as well)
  StyleSet baseStyles;                    // bin -1 of the style check
  std::int32_t spreadAt;
  std::uint8_t useWhat;                   // 0 all, 1 colour, 2 size
  std::uint8_t spreadBy;
  std::uint8_t objectKind;                // 1 points, 2 lines, 3 regions, 4 other; 0 unknown
  std::uint32_t spreadFlags;              // SpreadFlagBits
  MemHandle quantileExpr;                 // compiled quantile expression, owned
  MemHandle quantileText;                 // its source text, owned, may be null
  Value ignoreValue;                      // owned; meaningful with kRangeIgnoreSet
  SymbolStyle graduatedSymbol;
  SymbolStyle inflectSymbol;
  BrushStyle useBrush;
  SymbolStyle useSymbol;
  PenStyle usePen;
  double chartMaxSize;                    // in sizeUnit
  double barWidth;                        // in sizeUnit
  std::uint16_t sizeUnit;
  std::uint16_t refUnit;
  std::uint32_t dotColor;                 // 0xRRGGBB
  std::uint16_t autoRanges;
  std::uint16_t countsValid;
  std::uint16_t styleReplace;
  std::uint16_t customOrder;
  LinkedList orderList;                   // ThemeOrderNode, owned

  void *gridPart;                         // type 6 only; owned through ThemeHooks
  std::uint16_t hasTemplateValues;
  std::uint16_t useTemplateValues;
  std::uint16_t templateValuesNumeric;
  std::uint16_t saveAsDefaultTheme;
  std::uint16_t clearDefaultThemeFlag;
};

// What themes need of the layers above them. Each may be null: the grid theme's part is
// then left alone when a theme is freed and a grid theme cannot be copied (the copy
// fails); Style Replace starts on, the size unit is miles and the default border pen is
// {1, 2, 0, black}.
struct ThemeHooks {
  void (*freeGridPart)(void *part) = nullptr;
  int (*copyGridPart)(void **destination, const void *source) = nullptr;
  int (*gridInflectionCount)(const void *part) = nullptr;
  // The stored Style Replace preference word; a new theme replaces styles when it is 0.
  int (*styleReplacePreference)() = nullptr;
  int (*defaultDistanceUnit)() = nullptr;
  void (*defaultBorderPen)(PenStyle *out) = nullptr;
  // The system's default text style (the legend fonts start from it).
  void (*defaultFont)(FontStyle *out) = nullptr;
};
void SetThemeHooks(const ThemeHooks &hooks);
const ThemeHooks &GetThemeHooks();

// ---- Construction, copies and release ----

// Each allocates a zeroed record with the type's defaults; null when memory fails.
ThemeRecord *NewRangesTheme();
ThemeRecord *NewBarTheme();
ThemeRecord *NewPieTheme();
ThemeRecord *NewGraduatedTheme();
ThemeRecord *NewDensityTheme();
ThemeRecord *NewValuesTheme();
// The constructor of a type (0..5); null for other types.
ThemeRecord *NewThemeOfType(int type);
// A new record of the source's type, then CopyTheme; null when either fails.
ThemeRecord *DuplicateTheme(const ThemeRecord *source);

// Frees everything the record owns and zeroes it (the record block itself stays).
void FreeTheme(ThemeRecord *theme);
// FreeTheme and then the record block; the handle is set to null.
void FreeThemeHandle(ThemeRecord **theme);
// Replaces destination by a deep copy of source (destination's own parts are freed
// first). 0 when an allocation fails: destination then holds a partial copy that its
// owner frees with FreeTheme.
int CopyTheme(ThemeRecord *destination, const ThemeRecord *source);

// The ranges part alone: bins, expressions, values, selection rows, order list, scan.
void FreeThemeRanges(ThemeRecord *theme);
int CopyThemeRanges(ThemeRecord *destination, const ThemeRecord *source);

// Frees the transient range-scan state (nothing when there is none).
void FreeThemeScan(ThemeRecord *theme);

// One bin: a deep copy (both values), or its values freed and the bin zeroed.
// Bin `bin` of the theme (0 .. rangeCount), or null outside them or without bins.
const ThemeBin *ThemeBinAt(const ThemeRecord *theme, int bin);
int CopyThemeRange(ThemeBin *destination, const ThemeBin *source);
void ClearThemeRange(ThemeBin *bin);
// Zeroes bin and gives it the automatic style of index (DefaultStyleForIndex).
void InitThemeRange(int index, ThemeBin *bin, int colorOutput);
// Frees count bins (their values) and the block; the pointer is set to null.
void FreeThemeRangeArray(ThemeBin **bins, int count);

// ---- Resizing ----

// Bins become n + 1 (kept bins copied, new ones zero); runs the style check. 0 on failure
// with the theme unchanged.
int ResizeThemeBins(ThemeRecord *theme, int n);
// The same, keeping spreadAt valid for n ranges.
int ResizeThemeBinsKeepInflect(ThemeRecord *theme, int n);
int ResizeThemeExprs(ThemeRecord *theme, int n);
// Expressions and bins to n; each new expression gets the brush of automatic style i + 1.
int SetChartExprCount(ThemeRecord *theme, int n);
// Replaces invalid brushes, pens and symbols of the base styles and every bin.
void CheckThemeStyles(ThemeRecord *theme);
// The colour of a bin's first set style copied into its unset styles.
void NormalizeBinStyles(ThemeBin *bin);
void NormalizeAllBins(ThemeRecord *theme);
// Types 0 and 5: SortThemeBins on bins 1..rangeCount.
void SortThemeRanges(ThemeRecord *theme);
// Bin 1's set style decides whether the theme's object kind fits; else applyWhat 1.
void DeriveApplyWhat(ThemeRecord *theme);

// ---- Legend defaults and counts ----

void ResetLegendDefaults(ThemeRecord *theme);
// The legend fonts from the base font given, or from the default font when base is null.
void SetDefaultLegendFonts(ThemeRecord *theme, const FontStyle *base = nullptr);
// Legend rows of the theme (types 0, 5: rangeCount + 1; 1, 2: exprCount + 1; 3: 7; 4: 1;
// 6: the grid's inflection count).
int GetThemeBinCount(const ThemeRecord *theme);
// Positions 0..last whose bin is shown; last stored when given.
int CountBinsInUse(const ThemeRecord *theme, int *last);
bool HasCustomLegendText(const ThemeRecord *theme);
void ClearCustomLegendText(ThemeRecord *theme);
// Legend style bits by theme type and object kind (legend style applyWhat).
void SetThemeLegendFlags(ThemeRecord *theme);

// The bin shown at legend position (0-based) by type and order (custom, ascending,
// descending).
int LegendPositionToRange(const ThemeRecord *theme, int position);

// Legend order: 0 custom, 1 ascending, 2 descending.
int GetLegendOrder(const ThemeRecord *theme);
void SetLegendOrder(ThemeRecord *theme, int order);
void SetAscending(ThemeRecord *theme, int ascending);
void CheckCustomOrder(ThemeRecord *theme);
bool HasCustomOrder(const ThemeRecord *theme);
// Appends bin to the custom order list; 0 when memory fails.
int AppendCustomOrder(ThemeRecord *theme, int bin);

// ---- Accessors ----

int GetThemeType(const ThemeRecord *theme);
void SetLegendTitle(ThemeRecord *theme, const char *text, int explicitFlag);
const char *GetLegendTitle(const ThemeRecord *theme, int *explicitFlag);
void SetLegendSubtitle(ThemeRecord *theme, const char *text, int explicitFlag);
const char *GetLegendSubtitle(const ThemeRecord *theme, int *explicitFlag);
void SetLegendTitleFont(ThemeRecord *theme, const FontStyle *font);
void SetLegendSubtitleFont(ThemeRecord *theme, const FontStyle *font);
void SetLegendRangeFont(ThemeRecord *theme, const FontStyle *font);
void GetLegendTitleFont(const ThemeRecord *theme, FontStyle *font);
void GetLegendSubtitleFont(const ThemeRecord *theme, FontStyle *font);
void GetLegendRangeFont(const ThemeRecord *theme, FontStyle *font);
void SetLegendCount(ThemeRecord *theme, int on);
int GetLegendCount(const ThemeRecord *theme);
// Whether the legend draws each row's count: only ranges and individual values count the
// rows of their bins; the other kinds keep the setting but have no counts to show.
int LegendShowsRowCounts(const ThemeRecord *theme);
int GetLegendDisplay(const ThemeRecord *theme);
void SetLegendStyleSize(ThemeRecord *theme, std::uint32_t size);
std::uint32_t GetLegendStyleSize(const ThemeRecord *theme);
void SetLegendColumns(ThemeRecord *theme, int columns);   // below 1 ignored
int GetLegendColumns(const ThemeRecord *theme);
void SetAlpha(ThemeRecord *theme, int alpha);
void ResetAlpha(ThemeRecord *theme);

// Bin i accessors (0 / nothing for an index outside 0..rangeCount).
void SetThemeRangeLabel(ThemeRecord *theme, int i, const char *label, int userSet);
const char *GetThemeRangeLabel(const ThemeRecord *theme, int i, int *userSet);
std::uint32_t SetBinShown(ThemeRecord *theme, int i, int shown);
int GetBinShown(const ThemeRecord *theme, int i);
int GetBinBrushSet(const ThemeRecord *theme, int i);
int GetBinLinePenSet(const ThemeRecord *theme, int i);
int GetBinSymbolSet(const ThemeRecord *theme, int i);
int GetBinBorderPenSet(const ThemeRecord *theme, int i);
int GetBinFontSet(const ThemeRecord *theme, int i);
int SetBinRangeNumber(ThemeRecord *theme, int i, double number);
int GetBinRangeNumber(const ThemeRecord *theme, int i, double *number);
int SetBinText(ThemeRecord *theme, int i, const char *text);
void GetBinText(const ThemeRecord *theme, int i, char *out, int size);
// Range bounds: both values given (either may be any comparable Value); copies are made.
int SetBinBounds(ThemeRecord *theme, int i, const Value *minValue, const Value *maxValue);
int GetBinBounds(const ThemeRecord *theme, int i, double *minValue, double *maxValue);
void GetBinLabelText(const ThemeRecord *theme, int i, char *out, int size);
// Each style pointer may be null (that part is left as it is).
void SetBinStyles(ThemeRecord *theme, int i, const FontStyle *font, const BrushStyle *brush,
                  const PenStyle *linePen, const SymbolStyle *symbol, const PenStyle *borderPen);
void GetBinStyles(const ThemeRecord *theme, int i, StyleSet *styles);
void SetRangeStyles(ThemeRecord *theme, int i, const BrushStyle *brush, const PenStyle *linePen,
                    const SymbolStyle *symbol, const PenStyle *borderPen);
void GetRangeStyles(const ThemeRecord *theme, int i, BrushStyle *brush, PenStyle *linePen,
                    SymbolStyle *symbol, PenStyle *borderPen);
void SetBaseStyles(ThemeRecord *theme, const BrushStyle *brush, const PenStyle *linePen,
                   const SymbolStyle *symbol, const PenStyle *borderPen, const FontStyle *font);
void GetBaseStyles(const ThemeRecord *theme, StyleSet *styles);
void SetUseStyles(ThemeRecord *theme, const SymbolStyle *symbol, const PenStyle *pen,
                  const BrushStyle *brush);
void GetUseStyles(const ThemeRecord *theme, SymbolStyle *symbol, PenStyle *pen, BrushStyle *brush);

// Ignore value (a cleared flag frees the value).
int SetIgnoreNumber(ThemeRecord *theme, int set, double number);
int SetIgnoreText(ThemeRecord *theme, int set, const char *text);
// Any value (Date, Time, DateTime and the rest); null or set 0 clears.
int SetIgnoreValue(ThemeRecord *theme, int set, const Value *value);
int GetIgnoreSet(const ThemeRecord *theme);
int GetIgnoreNumber(const ThemeRecord *theme, double *number);
void GetIgnoreText(const ThemeRecord *theme, char *out, int size);

void SetRangeMethod(ThemeRecord *theme, int method);
int GetRangeMethod(const ThemeRecord *theme);
int GetRangeCount(const ThemeRecord *theme);
void SetRoundTo(ThemeRecord *theme, double roundTo);
double GetRoundTo(const ThemeRecord *theme);
void SetSpread(ThemeRecord *theme, int useWhat, int spreadBy, int inflect, int spreadAt);
void GetSpread(const ThemeRecord *theme, int *useWhat, int *spreadBy, int *inflect, int *spreadAt);
void SetValuesFlag(ThemeRecord *theme, int on);
int GetValuesFlag(const ThemeRecord *theme);
void SetGraduatedSymbol(ThemeRecord *theme, const SymbolStyle *symbol);
void GetGraduatedSymbol(const ThemeRecord *theme, SymbolStyle *symbol);
void SetInflectSymbol(ThemeRecord *theme, const SymbolStyle *symbol, int on);
int GetInflectSymbol(const ThemeRecord *theme, SymbolStyle *symbol);
void SetGraduation(ThemeRecord *theme, int graduation, int method);
void GetGraduation(const ThemeRecord *theme, int *graduation, int *method);
void SetGraduatedMaxValue(ThemeRecord *theme, double value);
double GetGraduatedMaxValue(const ThemeRecord *theme);
void SetChartBorderPen(ThemeRecord *theme, const PenStyle *pen);
void GetChartBorderPen(const ThemeRecord *theme, PenStyle *pen);
void SetPieAngle(ThemeRecord *theme, int angle);
int GetPieAngle(const ThemeRecord *theme);
void SetChartPosition(ThemeRecord *theme, int horizontal, int vertical);
void GetChartPosition(const ThemeRecord *theme, int *horizontal, int *vertical);
void SetHalfPie(ThemeRecord *theme, int on);
int GetHalfPie(const ThemeRecord *theme);
void SetStackedBars(ThemeRecord *theme, int on);
int GetStackedBars(const ThemeRecord *theme);
void SetChartFlag9(ThemeRecord *theme, int on);
int GetChartFlag9(const ThemeRecord *theme);
void SetSelectionOnly(ThemeRecord *theme, int on);
void SetBarFrame(ThemeRecord *theme, const BrushStyle *brush, int on);
int GetBarFrame(const ThemeRecord *theme, BrushStyle *brush);
void SetExprStyle(ThemeRecord *theme, int i, const BrushStyle *brush);
void GetExprStyle(const ThemeRecord *theme, int i, BrushStyle *brush);
int GetExprCount(const ThemeRecord *theme);
void SetBarWidth(ThemeRecord *theme, double width, int unit);
double GetBarWidth(const ThemeRecord *theme, int *unit);
void SetChartMaxSize(ThemeRecord *theme, double size, int unit);
double GetChartMaxSize(const ThemeRecord *theme, int *unit);
void SetDotValue(ThemeRecord *theme, double value);
double GetDotValue(const ThemeRecord *theme);
void SetDotShape(ThemeRecord *theme, int shape);
int GetDotShape(const ThemeRecord *theme);
void SetDotSize(ThemeRecord *theme, std::uint32_t size);
std::uint32_t GetDotSize(const ThemeRecord *theme);
void SetDotColor(ThemeRecord *theme, std::uint32_t color);
std::uint32_t GetDotColor(const ThemeRecord *theme);
void SetUnitContext(ThemeRecord *theme, double refValue, int refUnit, int sizeUnit);
void GetUnitContext(const ThemeRecord *theme, double *refValue, int *refUnit, int *sizeUnit);
int GetObjectKind(const ThemeRecord *theme);
void SetBaseTable(ThemeRecord *theme, TableRecord *table);
TableRecord *GetBaseTable(const ThemeRecord *theme);
void SetApplyWhat(ThemeRecord *theme, int applyWhat);
int GetApplyWhat(const ThemeRecord *theme);
void SetTemplateFlags(ThemeRecord *theme, int useTemplateValues);
int GetHasTemplateValues(const ThemeRecord *theme);
int GetUseTemplateValues(const ThemeRecord *theme);
int GetTemplateValuesNumeric(const ThemeRecord *theme);
void SetDefaultRequests(ThemeRecord *theme, int saveAsDefault, int clearDefault);
int GetStyleReplace(const ThemeRecord *theme);
bool IsApplyPlain(const ThemeRecord *theme);

// Expression entries.
// Stores compiled expression code (taken over: the theme owns it afterwards, also on
// failure) and optionally its source text (copied) in entry i.
int SetThemeExpr(ThemeRecord *theme, int i, MemHandle code, const char *sourceText);
bool HasExpression(const ThemeRecord *theme, int i);
MemHandle GetExpressionHandle(const ThemeRecord *theme, int i);
// The stored source text of entry i, null when none.
const char *GetThemeExprSource(const ThemeRecord *theme, int i);

}  // namespace cv
