// The shared clause parsers: the small parsers with which statement handlers read their
// clauses from the current token and get a typed result (a number, a name, a text, a
// file name, a window, a layer, a column type, a unit, a style, a coordinate system, a
// table type, a handler procedure).
//
// Each parser works in both run modes: in statement text and while a compiled program
// runs (where expressions come from the program's code stream). Every parser answers 1
// on success; on failure an error has been posted and the statement stops.
#pragma once

#include <cstdint>

#include "coordsys/coordsys.h"
#include "foundation/listener_list.h"
#include "foundation/memory_handle.h"
#include "rect.h"
#include "render/style_records.h"
#include "foundation/value.h"

namespace cv {

// ---- Value clauses -------------------------------------------------------------------------
int ParseDoubleClause(double *out);
int ParseLongClause(std::int32_t *out);
int ParseShortClause(std::int16_t *out);
int ParseIntPairClause(std::int32_t *a, std::int32_t *b);      // "(" a "," b ")"
int ParsePointClause(double *x, double *y);                      // "(" x "," y ")"
int ParseDoubleTripleClause(double *a, double *b, double *c);

// ---- Word clauses ----------------------------------------------------------------------------
// 1 for On, 0 for Off (consumed); anything else is left and gives the default.
int ParseOnOff(int defaultValue);
// Type Spherical (0) | Type Cartesian (1); without Type the output is unchanged.
int ParseDistanceTypeClause(std::int16_t *out);
// Integer, SmallInt, LargeInt, Date, Time, DateTime, Logical, Float, Decimal (w, d),
// Char (w): the value tag, width and decimals (limits applied silently, as definition
// files are read). 0 without a message for another word. With `refuseLimits` (a
// statement a user gives) a width or decimals beyond the limits is refused instead, with
// 3092 or 3093 naming the limit.
int ParseColumnType(std::uint8_t *type, std::int16_t *width, std::int16_t *decimals, bool refuseLimits = false);
// The value tag of a column type word that takes no width (Integer, Date, Float ...), or 0.
int PlainColumnTypeOfKeyword(unsigned id);

// ---- Name and text clauses ---------------------------------------------------------------
int ParseNameClause(char name[32]);
// A table or column name: a bare word (a keyword that is a word included, in the letter
// case it was typed, unless it starts a statement) or a name expression. 1 on success.
int ParseTableName(char name[32]);
int ParseQualifiedNameClause(char name[64]);
// The table after From in a window statement: a word the lexer took as a keyword (a table
// may be named States or Map) unless it starts a statement, else a name clause.
int ParseFromTableName(char name[32]);
// One text expression; the caller frees *handle with ffree2.
int ParseTextHandleClause(char **handle, int noBinding);
int ParseTextHandle(char **handle);
// A file name in a new 260-byte block (the caller frees it with ffree2).
int ParseFileNameClause(char **handle);
int ParseTableFileClause(char **handle);
int ParseReportFileClause(char **handle);
// The name trimming of the file name clause: blanks and unprintable characters at the
// end of the base name are removed, the extension kept after it.
void TrimFileNameClause(char *name);

// ---- Units -------------------------------------------------------------------------------------
// Unit kinds: 0 paper (linear), 1 distance (linear), 2 area, 3 the special units
// 1000..1002; others accept any unit.
enum UnitClauseKind : int { kUnitKindPaper = 0, kUnitKindDistance = 1, kUnitKindArea = 2,
                            kUnitKindSpecial = 3 };
int ParseUnitName(int kind, std::int16_t *unit, int optional);
int ParseUnitsClause(int kind, std::int16_t *unit);
// The current units of a kind (0 paper, 1 distance, 2 area): those of the running
// program while one is current, else the session's. The coordinate-system layer or the
// program runtime may take them over through the hooks below.
int GetUnitsInForce(int kind);
void SetUnitsInForce(int kind, int unit);
// 1 while the session's units are in force (no running program holds units of its own).
int SessionUnitsInForce();
// The session's current unit of a kind (0 paper, 1 distance, 2 area) was changed by a
// Set ... Units statement: the windows that show sizes on paper hear of it. A program's
// own units are the program's and are not told.
ListenerList<int, int> &SessionUnitsSetListeners();

// ---- Styles -------------------------------------------------------------------------------------
// The current token is the clause word (Pen, Line, Brush, Symbol, Font).
int ParsePenClause(PenStyle *out);
int ParseBrushClause(BrushStyle *out);
int ParseSymbolClause(SymbolStyle *out);
int ParseFontClause(FontStyle *out);
struct ClauseStyleSet {
  PenStyle linePen;
  PenStyle pen;
  BrushStyle brush;
  FontStyle font;
  SymbolStyle symbol;
  std::uint8_t given;   // bits: 1 line pen, 2 pen, 4 brush, 8 font, 16 symbol
};
// Any sequence of Line, Pen, Brush, Symbol and Font clauses; 0 when none stands at the
// current token (no message) or one failed.
int ParseStyleClauses(ClauseStyleSet *styles);

// ---- Coordinate systems ---------------------------------------------------------------------------
// The current token follows the word CoordSys. Earth [Projection ...] [Affine Units u,
// a..f] [Bounds (x1, y1) (x2, y2)] [SupportMZ], NonEarth Units u [Affine ...] Bounds ...,
// Layout Units u, Table name, Window id. bounds may be null (then optional bounds are
// read and dropped).
int ParseCoordSysClause(std::int16_t *projection, CoordSys *cs, DblRect *bounds);
// The same, into the stored parameter block only. With boundsOptional a NonEarth clause
// may leave its Bounds out (hasBounds then says whether bounds holds given ones).
int ParseCoordSysParams(std::int16_t *projection, CoordSysParams *params, DblRect *bounds,
                        int *hasBounds, int boundsOptional = 0);

// Evaluates the values of a Projection list (type, datum ..., units, parameters) into a
// parameter block; the coordinate-system layer installs the full evaluator
// (BuildCoordSysFromClause). texts[i] is the text of a text value, null for a number.
// The list form may carry bounds (type plus 2000): then hasBounds is set and bounds
// filled. expected receives the 1-based number of the first field the type does not use.
using CoordSysClauseBuilder = int (*)(const double *numbers, const char *const *texts,
                                      int count, std::int16_t *type, CoordSysParams *params,
                                      DblRect *bounds, int *hasBounds, int *expected);
void SetCoordSysClauseBuilder(CoordSysClauseBuilder builder);
// The stand-in until that layer is linked: type, datum number or 999/9999 with their
// values, then for projected types a unit keyword and the projection parameters.
int BuildCoordSysParamsFromValues(const double *numbers, const char *const *texts,
                                  int count, std::int16_t *type, CoordSysParams *params,
                                  DblRect *bounds, int *hasBounds, int *expected);

// ---- Windows, layers, tables, procedures ----------------------------------------------------------
// What these clauses need of the window registry, the table list and the program
// runtime; each hook may be null (then no window, table or procedure exists).
struct ClauseHooks {
  long (*topWindowOfType)(int type) = nullptr;   // 0 when none
  long (*frontDocWindow)() = nullptr;
  long (*specialWindow)(int number) = nullptr;   // message, ruler, info ... windows
  int (*isWindowInList)(long window) = nullptr;
  int (*windowType)(long window) = nullptr;
  // Display name of a layer (0-based); 0 past the last layer.
  int (*layerName)(long window, int layer, char *out, int size) = nullptr;
  // A table by name: 1 when open; its CoordSys and object bounds when mappable.
  int (*tableCoordSys)(const char *name, int *mappable, CoordSys *cs, DblRect *bounds) =
      nullptr;
  // The CoordSys of a map (bounds: its extent) or layout window; 0 for other windows.
  int (*windowCoordSys)(long window, CoordSys *cs, DblRect *bounds) = nullptr;
  // The procedure of the current program with that name (null when none).
  void *(*findProcedure)(const char *name) = nullptr;
  // Entry 18 of the interface colour table (the window background).
  std::uint32_t (*windowBackColor)() = nullptr;
  // The unit settings of the running program (null while none runs).
  std::int16_t *(*programUnits)() = nullptr;
};
void SetClauseHooks(const ClauseHooks &hooks);
const ClauseHooks &GetClauseHooks();

int ParseWindowClause(long *window, int *windowType, int requiredType);
int ParseLayerClause(long window, int windowType, int *layer);
int ParseHandlerProcedure(void **procedure);

// ---- Table types --------------------------------------------------------------------------------
struct TableOpenOptions {
  std::int16_t charset;
  char delimiter;
  std::uint8_t titles;
  char range[64];
  std::uint8_t interactive;
  char database[260];
  std::int16_t fileVersion;
  char tableName[128];
  char password[64];
  std::uint8_t alternateFormat;
  // The Charset clause named "Neutral" (set 0, which otherwise stands for none given).
  std::uint8_t neutralCharset;
  // A Charset clause was given (a shapefile without one takes its .cpg's set).
  std::uint8_t charsetGiven;
};
struct TableTypeRecord {
  std::uint8_t kind;             // table source kind
  TableOpenOptions options;
  std::uint8_t noDefaults;
};
// mode: 0 definition files; 2 and 3 let Access options be read.
int ParseTableTypeClause(TableTypeRecord *record, int mode, int *firstFlag, int *secondFlag);
// The record a type word names, its options the defaults of its kind; 0 (nothing posted)
// when the word names no kind the mode takes.
int TableTypeRecordOfWord(const char *word, int mode, TableTypeRecord *record, int *firstFlag,
                          int *secondFlag);
// The defaults of a source kind (the table engine may install its own).
using SourceOptionDefaults = void (*)(int kind, TableOpenOptions *options);
void SetSourceOptionDefaults(SourceOptionDefaults defaults);

// Charset clause: the word Charset and a character-set name (1283 for an unknown one).
int ParseCharsetWordClause(std::int16_t *charset);

// Installs the integer expression reader of the interpreter (Set File Timeout ...).
void InstallClauseParsers();

}  // namespace cv
