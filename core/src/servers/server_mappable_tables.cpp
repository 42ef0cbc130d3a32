// Making a server table mappable (menu command 415, dialog 7220): the storage kinds a
// table offers, the dialog that describes its spatial storage, and the Server Create Map
// statement it runs. The statement is composed from resource words and quoted operands and
// run as typed, so the map catalog code checks it as it checks a program's statement.
#include "servers/server_mappable_tables.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "coordsys/coordsys.h"
#include "dialogs/dialog_controls.h"
#include "dialogs/dialog_runner.h"
#include "foundation/error_stack.h"
#include "language/interpreter/interpreter.h"
#include "windows/map/map_window.h"
#include "foundation/mbstring.h"
#include "foundation/message_box.h"
#include "objects/object_record.h"
#include "foundation/message_ids.h"
#include "platform/framework/framework_app.h"
#include "platform/framework/fw_dialogs.h"
#include "foundation/res_string.h"
#include "servers/server_layer.h"
#include "servers/oracle/server_query.h"
#include "servers/server_query_builder.h"
#include "servers/spatial/map_catalog.h"
#include "language/statements/statement_files.h"
#include "render/style_clause.h"
#include "dialogs/styles/style_dialogs.h"
#include "foundation/units.h"
#include "windows/registry/window_registry.h"

namespace cv {

namespace {

// Dialogs.
constexpr unsigned kMappableDialog = 7220;
constexpr unsigned kMapBoundsDialog = 7225;
constexpr unsigned kUnmappedTablesDialog = 7221;

// Controls of dialog 7220.
constexpr int kCtlKinds = 6;
constexpr int kCtlColumnLabel = 7;
constexpr int kCtlColumn = 8;
constexpr int kCtlXLabel = 9;
constexpr int kCtlX = 10;
constexpr int kCtlYLabel = 11;
constexpr int kCtlY = 12;
constexpr int kCtlTypeLabel = 13;
constexpr int kCtlType = 14;
constexpr int kCtlSymbolLabel = 15;
constexpr int kCtlSymbol = 16;
constexpr int kCtlLineLabel = 17;
constexpr int kCtlLine = 18;
constexpr int kCtlRegionLabel = 19;
constexpr int kCtlRegion = 20;
constexpr int kCtlCoordSys = 21;
constexpr int kCtlStyleColumnOn = 22;
constexpr int kCtlStyleColumn = 23;
constexpr int kCtlStyleColumnLabel = 24;
constexpr int kCtlMapBounds = 25;
// Of dialog 7225.
constexpr int kCtlBoundsData = 1000;
// The three radio buttons run in the order of the bounds kinds, so kind and control convert by
// arithmetic: kind 1 is control 1000, and control 1002 gives kind 3. ShowBoundsKind and
// MapBoundsDialogProc both rest on this order.
constexpr int kCtlBoundsCoordSys = 1001;
constexpr int kCtlBoundsValues = 1002;
constexpr int kCtlBoundsFirst = 1003;   // x1, y1, x2, y2
// The four unit labels, 1007 to 1010, follow the four value fields, 1003 to 1006, in the same
// order, so one index from 0 to 3 reaches a field and its unit.
constexpr int kCtlBoundsUnitFirst = 1007;
// Of the table list.
constexpr int kCtlTableList = 70;

// Texts.
constexpr unsigned kResAll = 3933, kResPoints = 3934, kResLines = 3935, kResRegions = 3936, kResText = 3964;
constexpr unsigned kResSpatialNameHint = 3922;
constexpr unsigned kResKeyCodeHint = 3923;
constexpr unsigned kResXNames[] = {3924, 3925, 3926};
constexpr unsigned kResXHint = 3927;
constexpr unsigned kResYNames[] = {3928, 3929};
constexpr unsigned kResYHint = 3930;
constexpr unsigned kResServerWord = 6940, kResCreateMapFor = 6941, kResTypeWord = 6942;
constexpr unsigned kResOpenParen = 6919, kResComma = 6917, kResCloseParen = 6920;
constexpr unsigned kResObjectTypeWord = 6954, kResAllWord = 6950, kResPointWord = 6951, kResLineWord = 6952,
                   kResRegionWord = 6953, kResTextWord = 7001, kResLineStyleWord = 6955,
                   kResRegionStyleWord = 6956;

// Picker options of the three style buttons.
constexpr std::uint32_t kSymbolPickerOptions = static_cast<std::uint32_t>(-16776767);
constexpr std::uint32_t kLinePickerOptions = 7;
constexpr std::uint32_t kRegionPickerOptions = 14680120;

// The session's defaults of the dialog: the bounds kind and the style column check.
std::uint32_t g_boundsKindDefault = kBoundsFromData;
// MakeServerTableMappable writes both defaults back after a confirmed dialog, so a cancelled one
// leaves them as they were.
bool g_styleColumnOnDefault = true;
// The last coordinate system chosen in the dialog, for tables made with no map in front.
bool g_haveLastCoordSys = false;
// Holds a chosen system only once g_haveLastCoordSys is true; ChooseCoordSys sets the two
// together.
CoordSys g_lastCoordSys{};

std::string Res(unsigned id) { return LoadResString(id); }

// Letters are folded for A to Z alone, so other characters must match exactly. An empty part
// answers false, because find would otherwise place it at 0 and an empty hint text would make each
// candidate column a preferred one.
bool ContainsNoCase(const std::string &text, const std::string &part) {
  if (part.empty()) return false;
  auto lower = [](std::string s) {
    for (char &ch : s) ch = static_cast<char>(ch >= 'A' && ch <= 'Z' ? ch - 'A' + 'a' : ch);
    return s;
  };
  return lower(text).find(lower(part)) != std::string::npos;
}
bool EqualsNoCase(const std::string &a, const std::string &b) { return StringsEqualNoCase(a.c_str(), b.c_str()) != 0; }

bool IsCharType(std::uint8_t t) { return t == kServerTypeChar || t == kServerTypeFixedChar; }
bool IsNumberType(std::uint8_t t) {
  return t == kServerTypeDecimal || t == kServerTypeInteger || t == kServerTypeSmallInt || t == kServerTypeFloat;
}
// Compares with exact case. The names are those LoadStorageTable gathered, so the answer is false
// for each column until that has run.
bool IsGeometryColumn(const StorageTable &table, const std::string &name) {
  for (const std::string &g : table.geometryColumns)
    if (g == name) return true;
  return false;
}

// --- Table and column tests ---------------------------------------------------------------

// The server's own spatial type: a binary column.
bool BinaryColumn(const StorageTable &, const StorageColumn &column, bool *preferred) {
  *preferred = column.type == kServerTypeBinary && ContainsNoCase(column.name, Res(kResSpatialNameHint));
  return column.type == kServerTypeBinary;
}

// A geometry column of the server: a PostGIS geometry column, or an object blob on SQLite.
bool GeometryColumn(const StorageTable &table, const StorageColumn &column, bool *preferred) {
  const bool candidate = IsGeometryColumn(table, column.name);
  *preferred = candidate && EqualsNoCase(column.name, "SF_GEOMETRY");
  return candidate;
}

// The spatial key code column of an X/Y table: a character column.
bool KeyCodeColumn(const StorageTable &table, const StorageColumn &column, bool *preferred) {
  // The geometry test is needed because the driver reports PostGIS geometry columns as text: by
  // type alone they would pass for character columns and be offered as key codes.
  const bool candidate = IsCharType(column.type) && !IsGeometryColumn(table, column.name);
  *preferred = candidate && ContainsNoCase(column.name, Res(kResKeyCodeHint));
  return candidate;
}

// A coordinate column of an X/Y table: a numeric column, preferred when its name is the
// axis letter, holds the hint or ends in "_X"/"_Y", or is one of the axis's usual names.
template <std::size_t N>
bool AxisColumn(const StorageTable &table, const StorageColumn &column, bool *preferred, const char *letter,
                unsigned hint, const unsigned (&names)[N]) {
  const bool candidate = IsNumberType(column.type) && !IsGeometryColumn(table, column.name);
  const std::string suffix = std::string("_") + letter;
  // The axis letter must be the whole name, while the hint and the "_X" or "_Y" part may stand
  // anywhere in it. For the X axis, X, POS_X and POS_X2 all match.
  bool named = EqualsNoCase(column.name, letter) || ContainsNoCase(column.name, Res(hint)) ||
               ContainsNoCase(column.name, suffix.c_str());
  for (unsigned id : names) named = named || EqualsNoCase(column.name, Res(id));
  *preferred = candidate && named;
  return candidate;
}

// Binds the axis letter, hint and usual names, which gives AxisColumn the plain three-argument
// shape that FillColumnList takes as its test.
bool XColumn(const StorageTable &table, const StorageColumn &column, bool *preferred) {
  return AxisColumn(table, column, preferred, "X", kResXHint, kResXNames);
}

bool YColumn(const StorageTable &table, const StorageColumn &column, bool *preferred) {
  return AxisColumn(table, column, preferred, "Y", kResYHint, kResYNames);
}

// Geometry columns are left out of the count, so a PostGIS geometry column reported as text does
// not count as a character column that could hold key codes.
int CountColumns(const StorageTable &table, bool (*test)(std::uint8_t)) {
  int n = 0;
  for (const StorageColumn &c : table.columns)
    if (!IsGeometryColumn(table, c.name) && test(c.type)) ++n;
  return n;
}

// Kinds of servers this build does not reach (Oracle's point codes and layers, the
// Autometric and SQL Server extensions, DB2, Informix): never a table's kind here.
bool NotOnTheseServers(const DbmsConnection *, const StorageTable &) { return false; }
bool NeverAvailable(const DbmsConnection *) { return false; }

// Spatial extension columns: the geometry columns of PostGIS, the object blobs of SQLite.
bool HasGeometryColumns(const DbmsConnection *c, const StorageTable &table) {
  // Needs a table filled by LoadStorageTable. A PostGIS or SQLite table without a geometry column
  // fails here, though it may still qualify as a key code or X/Y table.
  return (IsPostgisConnection(c) || IsSqliteConnection(c)) && !table.geometryColumns.empty();
}
// Asked when no table is at hand yet, as for a new table: the connection's type alone decides.
bool ExtensionAvailable(const DbmsConnection *c) { return IsPostgisConnection(c) || IsSqliteConnection(c); }

// Each table that passes also passes HasXY, so it is offered both kinds, 11 first and 12 after it.
bool HasKeyCodeAndXY(const DbmsConnection *, const StorageTable &table) {
  return CountColumns(table, IsCharType) >= 1 && CountColumns(table, IsNumberType) >= 2;
}
bool HasXY(const DbmsConnection *, const StorageTable &table) { return CountColumns(table, IsNumberType) >= 2; }

// Row order is a ranking: the dialog lists the rows in this order and selects the first that fits,
// and FirstAvailableStorageKind stops at its first match. A PostGIS table with a geometry column,
// another character column and two numeric columns is offered kinds 10, 11 and 12, with 10
// selected.
const SpatialStorageKind kStorageKinds[] = {
    {0, 3937, 6943, 1, 0, 1, NotOnTheseServers, BinaryColumn, 0, nullptr, nullptr},
    {1, 3940, 6957, 0, 0, 15, NotOnTheseServers, nullptr, 0, nullptr, nullptr},
    {2, 3941, 6963, 1, 0, 7, NotOnTheseServers, nullptr, 0, nullptr, nullptr},
    {3, 3942, 6964, 1, 0, 1, NotOnTheseServers, nullptr, 0, nullptr, nullptr},
    {4, 3943, 6973, 1, 0, 8, NotOnTheseServers, nullptr, 0, nullptr, nullptr},
    {5, 3944, 6974, 1, 0, 15, NotOnTheseServers, nullptr, 2, NeverAvailable, "SF_GEOMETRY"},
    {6, 3945, 6975, 1, 0, 1, NotOnTheseServers, nullptr, 0, nullptr, nullptr},
    {7, 3946, 6976, 1, 0, 1, NotOnTheseServers, nullptr, 0, nullptr, nullptr},
    {8, 3960, 6979, 1, 0, 15, NotOnTheseServers, nullptr, 0, nullptr, nullptr},
    {9, 3947, 6995, 1, 0, 15, NotOnTheseServers, nullptr, 2, NeverAvailable, "GEOLOC"},
    {10, 3940, 6957, 1, 0, 15, HasGeometryColumns, GeometryColumn, 2, ExtensionAvailable, "SF_GEOMETRY"},
    {11, 3938, 6944, 1, 1, 1, HasKeyCodeAndXY, KeyCodeColumn, 1, nullptr, "CV_SQL_CVCODE"},
    {12, 3939, 6945, 0, 1, 1, HasXY, nullptr, 1, nullptr, nullptr},
    {13, 3963, 6995, 1, 0, 16, NotOnTheseServers, nullptr, 1, nullptr, nullptr},
};

// Doubles each quote inside the text, so that a name cannot end its operand early when the
// statement is parsed: a"b becomes "a""b". Empty text becomes a pair of quotes.
std::string QuoteText(const std::string &text) {
  std::string out = "\"";
  for (char ch : text) out += ch == '"' ? std::string("\"\"") : std::string(1, ch);
  return out + "\"";
}

// The clause writers end their clauses with a blank.
std::string Trimmed(std::string text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

}  // namespace

// Gives null for an unknown number. The pointer leads into the static table, so it stays valid for
// the whole run and two kinds can be compared by address, as MappableDialogProc does.
const SpatialStorageKind *FindStorageKind(std::uint32_t kind) {
  for (const SpatialStorageKind &k : kStorageKinds)
    if (k.kind == kind) return &k;
  return nullptr;
}

// Answers one of two questions. With a table, the row's table test alone decides, and a row
// without such a test fits. Without a table, the row's availability decides: 1 means yes, 2 asks
// the row's function about the connection, and other values mean no.
bool IsStorageKindAvailable(const SpatialStorageKind *kind, const DbmsConnection *c, const StorageTable *table) {
  if (!kind) return false;
  if (table) return !kind->tableHasKind || kind->tableHasKind(c, *table);
  if (kind->available == 2) return kind->availableFn && kind->availableFn(c);
  return kind->available == 1;
}

// On PostGIS and SQLite this arrives at kind 10 with the column "SF_GEOMETRY"; other connections
// fall through to kind 11 with "CV_SQL_CVCODE", whose availability is 1. Both outputs are left
// untouched when nothing is found.
bool FirstAvailableStorageKind(const DbmsConnection *c, std::uint32_t *kind, std::string *defaultColumn) {
  for (const SpatialStorageKind &k : kStorageKinds)
    if (IsStorageKindAvailable(&k, c, nullptr)) {
      *kind = k.kind;
      *defaultColumn = k.defaultColumn ? k.defaultColumn : "";
      return true;
    }
  return false;
}

// Keeps the table's row order, which the dialog relies on for its first selection. The result is
// empty for a table with no geometry column and fewer than two numeric columns.
std::vector<const SpatialStorageKind *> StorageKindsOfTable(const DbmsConnection *c, const StorageTable &table) {
  std::vector<const SpatialStorageKind *> out;
  for (const SpatialStorageKind &k : kStorageKinds)
    if (IsStorageKindAvailable(&k, c, &table)) out.push_back(&k);
  return out;
}

// Everything the kind and column tests look at comes from here, so it must run before them. The
// output is reset first; on false it may hold the columns without the geometry names and should
// not be used.
bool LoadStorageTable(DbmsConnection *c, const std::string &owner, const std::string &table, StorageTable *out) {
  *out = StorageTable{};
  std::vector<ServerColumnDescription> columns;
  if (!ListServerColumns(c, owner, table, &columns)) return false;
  for (const ServerColumnDescription &d : columns) out->columns.push_back({d.name, d.type});
  if (IsPostgisConnection(c)) {
    // The server knows which columns hold geometry; the driver reports them as text. Read
    // from the table's own columns, not from the geometry_columns view, which decompiles
    // every constraint of the database and fails when another session drops a table
    // meanwhile.
    const std::string schema = owner.empty() ? "current_schema()" : QuoteSqlText(c, owner);
    // With no owner, current_schema() goes into the query as a call; a given owner goes in as
    // quoted text. Both then pass through quote_ident, so mixed case and odd characters in names
    // survive.
    std::vector<ServerQueryRow> rows;
    // to_regclass gives null for a name it cannot find, so a table dropped in the meantime yields
    // no rows instead of an error. The attnum and attisdropped conditions leave out system columns
    // and columns already dropped.
    if (!RunServerQuery(c,
                        "SELECT a.attname::text FROM pg_catalog.pg_attribute a JOIN pg_catalog.pg_type t ON t.oid = "
                        "a.atttypid WHERE a.attrelid = pg_catalog.to_regclass(pg_catalog.quote_ident(" + schema +
                            ") || '.' || pg_catalog.quote_ident(" + QuoteSqlText(c, table) +
                            ")) AND a.attnum > 0 AND NOT a.attisdropped AND t.typname = 'geometry' ORDER BY a.attname",
                        &rows, false, 1000))
      return false;
    for (const ServerQueryRow &r : rows)
      if (!r.empty() && !r[0].isNull) out->geometryColumns.push_back(r[0].text);
  } else if (IsSqliteConnection(c)) {
    // Object blobs are the one kind of geometry a SQLite table keeps.
    for (const StorageColumn &col : out->columns)
      if (col.type == kServerTypeBinary) out->geometryColumns.push_back(col.name);
  }
  // On other connections the geometry list stays empty, which leaves kinds 11 and 12 as the ones
  // such a table can have.
  return true;
}

// Works back from the text of the list row to the type, so the list must be filled from the same
// resources, as KindReaction does. Text that matches none, including the empty text of a list
// without a selection, counts as points.
std::uint32_t ObjectTypesFromText(const std::string &text) {
  if (text == Res(kResPoints)) return kMappablePoints;
  if (text == Res(kResLines)) return kMappableLines;
  if (text == Res(kResRegions)) return kMappableRegions;
  if (text == Res(kResAll)) return kMappableAll;
  if (text == Res(kResText)) return kMappableText;
  return kMappablePoints;
}

namespace {

// This part and the next two start with a blank and end without one, so they can be joined
// directly after a type word or after each other. No style word is put before the symbol clause,
// unlike the other two.
std::string SymbolClausePart(const StyleSet &s) { return std::string(" ") + Trimmed(SymbolClauseText(s.symbol)); }
std::string LineClausePart(const StyleSet &s) {
  return std::string(" ") + Res(kResLineStyleWord) + std::string(" ") + Trimmed(PenClauseText(s.linePen));
}
// One style word covers two clauses: the border pen comes first, then the brush.
std::string RegionClausePart(const StyleSet &s) {
  return std::string(" ") + Res(kResRegionStyleWord) + std::string(" ") + Trimmed(PenClauseText(s.borderPen)) +
         std::string(" ") + Trimmed(BrushClauseText(s.brush));
}

std::string CoordSysClause(const CoordSys *cs) {
  char text[512] = "";
  CoordSysToText(cs, text, sizeof text, 1);
  return Trimmed(text);
}

// Writes up to twelve significant digits and drops trailing zeros: 0.5 gives 0.5 and 1e15 gives
// 1e+15. The bounds dialog shows its values in this form and reads them back with strtod, so a
// value with more digits returns rounded.
std::string Number(double d) {
  char text[64];
  std::snprintf(text, sizeof text, "%.12g", d);
  return text;
}

}  // namespace

// Builds the statement in a fixed order: connection number, table name, storage type, column or
// X/Y pair, coordinate system, bounds, object types with their styles, and last the style column.
// It runs nothing. On false the output text is empty, so a caller cannot pick up an earlier
// statement.
bool ComposeServerCreateMapStatement(const SpatialStorageKind *kind, const DbmsConnection *c,
                                     const std::string &qualifiedName, const std::string &spatialColumn,
                                     const std::string &xColumn, const std::string &yColumn,
                                     const CoordSys *coordSys, std::uint32_t boundsKind, const DblRect &bounds,
                                     std::uint32_t objectTypes, const StyleSet &styles,
                                     const std::string &styleColumn, std::string *text) {
  text->clear();
  if (!kind || !c) return false;
  if (kind->usesColumn && spatialColumn.empty()) return false;
  if (kind->usesXY && xColumn.empty() && yColumn.empty()) return false;
  const std::string blank = std::string(" ");
  // Up to the bounds clause each piece ends with a blank for the next one. The bounds clause does
  // not, so whatever follows it brings its own blank in front.
  std::string s = Res(kResServerWord) + blank + std::to_string(c->number) + blank + Res(kResCreateMapFor) + blank +
                  QuoteText(qualifiedName) + blank + Res(kResTypeWord) + blank + Res(kind->keyword) + blank;
  // The column and the pair are separate tests because kind 11 needs both: the quoted key code
  // column comes first, then the two coordinate columns in parentheses. Kind 10 writes the column
  // alone and kind 12 the pair alone.
  if (kind->usesColumn) s += QuoteText(spatialColumn) + blank;
  if (kind->usesXY)
    s += Res(kResOpenParen) + QuoteText(xColumn) + Res(kResComma) + QuoteText(yColumn) + Res(kResCloseParen) + blank;
  // A null system leaves the clause out altogether.
  if (coordSys) s += CoordSysClause(coordSys) + blank;
  switch (boundsKind) {
    case kBoundsFromCoordSys: s += "mapbounds" + blank + "coordsys"; break;
    case kBoundsGiven:
      // Bounds from 0, 0 to 10, 20 come out as: mapbounds values (0, 0) (10, 20).
      s += "mapbounds" + blank + "values" + blank + "(" + Number(bounds.x1) + ", " + Number(bounds.y1) + ") (" +
           Number(bounds.x2) + ", " + Number(bounds.y2) + ")";
      break;
    // A bounds kind other than the two above is written as bounds taken from the data.
    default: s += "mapbounds" + blank + "data"; break;
  }
  s += blank + Res(kResObjectTypeWord) + blank;
  // The value is compared whole, not bit by bit, so a mix of types without a case of its own is
  // written as points. For all types the styles follow in the order symbol, line, region; text
  // carries no style.
  switch (objectTypes) {
    case kMappableLines: s += Res(kResLineWord) + LineClausePart(styles); break;
    case kMappableRegions: s += Res(kResRegionWord) + RegionClausePart(styles); break;
    case kMappableAll: s += Res(kResAllWord) + SymbolClausePart(styles) + LineClausePart(styles) + RegionClausePart(styles); break;
    case kMappableText: s += Res(kResTextWord); break;
    default: s += Res(kResPointWord) + SymbolClausePart(styles); break;
  }
  if (!styleColumn.empty()) s += blank + "Style Type 1 Column " + QuoteText(styleColumn);
  *text = s;
  return true;
}

// Returns 0 without running anything when the statement cannot be composed, for instance when the
// kind needs a column and none was selected. Otherwise the interpreter's result is reduced to 1 or
// 0.
int RunServerCreateMapStatement(const SpatialStorageKind *kind, DbmsConnection *c, const std::string &qualifiedName,
                                const std::string &spatialColumn, const std::string &xColumn,
                                const std::string &yColumn, const CoordSys *coordSys, std::uint32_t boundsKind,
                                const DblRect &bounds, std::uint32_t objectTypes, const StyleSet &styles,
                                const std::string &styleColumn) {
  std::string text;
  if (!ComposeServerCreateMapStatement(kind, c, qualifiedName, spatialColumn, xColumn, yColumn, coordSys, boundsKind,
                                       bounds, objectTypes, styles, styleColumn, &text))
    return 0;
  return RunStatementText(text.c_str(), 1) ? 1 : 0;
}

namespace {

// --- Dialog 7220 ----------------------------------------------------------------------------

FwObject Ctl(FwObject dialog, int id) { return GetDlgCtl(dialog, id); }

void Enable(FwObject dialog, int id, bool on) { EnableWin(Ctl(dialog, id), on ? 1 : 0); }

// A list without a selection gives an empty string. For a spatial column that reaches
// ComposeServerCreateMapStatement, which then refuses to build the statement.
std::string SelectedText(FwObject dialog, int id) {
  FwObject list = Ctl(dialog, id);
  const int at = GetListSelIndex(list);
  if (at < 0) return std::string();
  char text[256] = "";
  GetListItemText(list, at, text, sizeof text);
  return text;
}

// Fills a column list with the columns the test accepts (every column without a test),
// selecting the preferred one, else the last.
void FillColumnList(FwObject dialog, int id, const StorageTable &table, ColumnTestFn test) {
  FwObject list = Ctl(dialog, id);
  ClearList(list);
  int chosen = -1, n = 0;
  for (const StorageColumn &column : table.columns) {
    bool preferred = false;
    if (test && !test(table, column, &preferred)) continue;
    AddListItem(list, -1, column.name.c_str());
    // The index counts rows added, not table columns, because SetListSel works on rows. With
    // columns A, B and C, where the test rejects A and prefers B, B is row 0. The first preferred
    // column wins over later ones.
    if (preferred && chosen < 0) chosen = n;
    ++n;
  }
  // Without a test nothing is ever preferred, so the last column is selected. An empty list is
  // left without a selection.
  if (n > 0) SetListSel(list, chosen >= 0 ? chosen : n - 1, 1);
}

// Reads the type from the list's selection, so the type list must be filled and selected before
// this is called. Text has no style here and turns all three buttons off.
void ShowStyleButtons(FwObject dialog) {
  const std::uint32_t type = ObjectTypesFromText(SelectedText(dialog, kCtlType));
  const bool all = type == kMappableAll;
  const bool symbol = all || type == kMappablePoints, line = all || type == kMappableLines,
             region = all || type == kMappableRegions;
  Enable(dialog, kCtlSymbolLabel, symbol);
  Enable(dialog, kCtlSymbol, symbol);
  Enable(dialog, kCtlLineLabel, line);
  Enable(dialog, kCtlLine, line);
  Enable(dialog, kCtlRegionLabel, region);
  Enable(dialog, kCtlRegion, region);
}

// Whether the connection's map catalog keeps a style column per row: none of the servers
// reached here does, so the style column controls stay off.
bool ConnectionHasStyleColumns(const DbmsConnection *) { return false; }

// Fills and enables the list only when the connection can keep a style column and the box is on;
// otherwise the list is emptied and disabled. The request's own flag is read but not changed, so
// the user's choice survives a refresh.
void ShowStyleColumn(FwObject dialog, MappableRequest *r) {
  const bool can = ConnectionHasStyleColumns(r->connection) && r->kind && r->kind->kind != 13;
  FwObject list = Ctl(dialog, kCtlStyleColumn);
  ClearList(list);
  if (can && r->styleColumnOn) {
    int chosen = -1, n = 0;
    for (const StorageColumn &column : r->table.columns) {
      if (!IsCharType(column.type)) continue;
      AddListItem(list, -1, column.name.c_str());
      // The first character column named CV_STYLE is selected, in either letter case; without one,
      // the first row is.
      if (chosen < 0 && EqualsNoCase(column.name, "CV_STYLE")) chosen = n;
      ++n;
    }
    if (n > 0) SetListSel(list, chosen >= 0 ? chosen : 0, 1);
  }
  Enable(dialog, kCtlStyleColumnOn, can);
  SetCtlChecked(Ctl(dialog, kCtlStyleColumnOn), can && r->styleColumnOn ? 1 : 0);
  Enable(dialog, kCtlStyleColumn, can && r->styleColumnOn);
  Enable(dialog, kCtlStyleColumnLabel, can && r->styleColumnOn);
}

// The coordinate system a new catalog row starts from: the front map's, else the last one
// chosen here, else the one new tables take.
void DefaultCoordSys(MappableRequest *r) {
  MapWindowRecord *map = GetMapRecord(GetFrontWindow());
  if (map) r->coordSys = map->cs;
  else if (g_haveLastCoordSys) r->coordSys = g_lastCoordSys;
  else PreferredCoordSys(&r->coordSys);
  // The bounds are held in the units of the coordinate system, so they have to be worked out again
  // whenever the system is replaced. ChooseCoordSys does the same.
  GetCoordSysBoundsInUnits(&r->coordSys, &r->bounds, CoordSysUnits(&r->coordSys));
}

// Brings each control that depends on the storage kind into line with it, and must run after each
// change of kind. It also starts the coordinate system and its bounds afresh, so what was set for
// the former kind is replaced.
void KindReaction(FwObject dialog, MappableRequest *r) {
  const SpatialStorageKind *k = r->kind;
  if (!k) return;
  Enable(dialog, kCtlColumnLabel, k->usesColumn);
  Enable(dialog, kCtlColumn, k->usesColumn);
  if (k->usesColumn) FillColumnList(dialog, kCtlColumn, r->table, k->columnTest);
  else ClearList(Ctl(dialog, kCtlColumn));
  for (int id : {kCtlXLabel, kCtlX, kCtlYLabel, kCtlY}) Enable(dialog, id, k->usesXY);
  if (k->usesXY) {
    FillColumnList(dialog, kCtlX, r->table, XColumn);
    FillColumnList(dialog, kCtlY, r->table, YColumn);
  } else {
    ClearList(Ctl(dialog, kCtlX));
    ClearList(Ctl(dialog, kCtlY));
  }
  ShowStyleColumn(dialog, r);
  FwObject types = Ctl(dialog, kCtlType);
  ClearList(types);
  // The order here is the order of the rows, and the first type the kind allows becomes the
  // selection. ObjectTypesFromText compares against these same texts, so a type added here needs
  // its counterpart there.
  const std::pair<std::uint32_t, unsigned> kTypes[] = {
      {kMappableAll, kResAll}, {kMappablePoints, kResPoints}, {kMappableLines, kResLines},
      {kMappableRegions, kResRegions}, {kMappableText, kResText}};
  int n = 0;
  for (const auto &[flag, text] : kTypes)
    if (k->objectTypes & flag) {
      AddListItem(types, -1, LoadResString(text));
      ++n;
    }
  if (n > 0) SetListSel(types, 0, 1);
  // With a single type there is nothing to choose, so the list is disabled but stays filled and
  // selected: ReadRequest still takes the type from it.
  Enable(dialog, kCtlTypeLabel, n >= 2);
  Enable(dialog, kCtlType, n >= 2);
  // Has to come after the type list has its selection, since it reads the type from there.
  ShowStyleButtons(dialog);
  // While this is false, MakeServerTableMappable passes the request's system on and the statement
  // names it.
  r->coordSysFromServer = false;
  DefaultCoordSys(r);
  Enable(dialog, kCtlCoordSys, true);
}

void ChooseCoordSys(MappableRequest *r) {
  // The dialog works on a copy, so cancelling it leaves the request as it was.
  CoordSys copy = r->coordSys;
  int changed = 0;
  if (!RunChooseProjectionDialog(&copy, 1, &changed, 0) || !changed) return;
  // Choosing the same system again stops here, which keeps bounds the user has already typed.
  if (std::memcmp(&copy, &r->coordSys, sizeof copy) == 0) return;
  r->coordSys = copy;
  // Remembered at once, not when the table is made, so the choice serves later dialogs even if
  // this one is cancelled.
  g_lastCoordSys = copy;
  g_haveLastCoordSys = true;
  GetCoordSysBoundsInUnits(&r->coordSys, &r->bounds, CoordSysUnits(&r->coordSys));
  // Bounds typed for the old system mean nothing in the new one.
  if (r->boundsKind == kBoundsGiven) r->boundsKind = kBoundsFromCoordSys;
}

// Takes the final choices out of the controls. Columns the kind does not use are emptied, so
// nothing from an earlier kind lingers in the request. It fails only when no kind has been set.
bool ReadRequest(FwObject dialog, MappableRequest *r) {
  if (!r->kind) return false;
  r->spatialColumn = r->kind->usesColumn ? SelectedText(dialog, kCtlColumn) : "";
  r->xColumn = r->kind->usesXY ? SelectedText(dialog, kCtlX) : "";
  r->yColumn = r->kind->usesXY ? SelectedText(dialog, kCtlY) : "";
  r->objectTypes = ObjectTypesFromText(SelectedText(dialog, kCtlType));
  // The enabled state decides: a disabled list means no style column, and the statement then
  // leaves that clause out.
  r->styleColumn = IsWinEnabled(Ctl(dialog, kCtlStyleColumn)) ? SelectedText(dialog, kCtlStyleColumn) : "";
  return true;
}

// Runs dialog 7220 on the request handed to RunDialog. Filling happens on the create event; after
// that, styles, coordinate system and bounds go into the request as they are chosen, while columns
// and object types are read on OK. Cancelling leaves ok unset, which is how the caller knows to
// run nothing.
int MappableDialogProc(FwObject dialog, FwEvent *event) {
  auto *r = static_cast<MappableRequest *>(GetWinData(dialog));
  if (!r) return 0;
  if (event->code == kFwEventCreate) {
    const std::vector<const SpatialStorageKind *> kinds = StorageKindsOfTable(r->connection, r->table);
    // The user is told here and the dialog closes without setting ok, so the caller returns
    // without a second message.
    if (kinds.empty()) {
      ShowMessage("%s", ExpandResText(kMsgTableNotMadeMappable, {r->tableName}).c_str());
      CloseDialogWindow(dialog);
      return 0;
    }
    FwObject list = Ctl(dialog, kCtlKinds);
    for (const SpatialStorageKind *k : kinds) {
      const int at = AddListItem(list, -1, LoadResString(k->listText));
      // Each row carries its kind number, so a selection is looked up by number and does not
      // depend on the row's position.
      SetListItemData(list, at, static_cast<std::intptr_t>(k->kind));
    }
    SetListSel(list, 0, 1);
    r->kind = kinds.front();
    r->styleColumnOn = true;
    KindReaction(dialog, r);
    return 0;
  }
  if (event->code != kFwEventCommand) return 0;
  switch (event->param) {
    case kCtlKinds: {
      FwObject list = Ctl(dialog, kCtlKinds);
      const int at = GetListSelIndex(list);
      const SpatialStorageKind *k = at >= 0 ? FindStorageKind(static_cast<std::uint32_t>(GetListItemData(list, at))) : nullptr;
      // Selecting the current kind again is ignored; otherwise KindReaction would refill the lists
      // and lose the columns the user had picked.
      if (k && k != r->kind) {
        r->kind = k;
        KindReaction(dialog, r);
      }
      break;
    }
    case kCtlType:
      ShowStyleButtons(dialog);
      break;
    case kCtlSymbol: {
      std::uint32_t changed = 0;
      PickSymbolStyle(&r->styles.symbol, &changed, kSymbolPickerOptions, 0);
      break;
    }
    case kCtlLine: {
      std::uint32_t changed = 0;
      PickLineStyle(&r->styles.linePen, &changed, kLinePickerOptions, 0);
      break;
    }
    case kCtlRegion: {
      std::uint32_t changed = 0;
      // The region picker gets the whole style set, because a region uses both the border pen and
      // the brush; the other two pickers get the one style they edit.
      PickRegionStyle(&r->styles, &changed, kRegionPickerOptions, 0);
      break;
    }
    case kCtlCoordSys:
      ChooseCoordSys(r);
      break;
    case kCtlStyleColumnOn:
      r->styleColumnOn = IsCtlChecked(Ctl(dialog, kCtlStyleColumnOn)) != 0;
      ShowStyleColumn(dialog, r);
      break;
    case kCtlMapBounds:
      RunMapBoundsDialog(r);
      break;
    case kFwOk:
      // ok is set only after the controls have been read, and the reading has to happen before the
      // dialog closes.
      if (!ReadRequest(dialog, r)) return 0;
      r->ok = true;
      CloseDialogWindow(dialog);
      break;
    case kFwCancel:
      CloseDialogWindow(dialog);
      break;
    default:
      break;
  }
  return 0;
}

// --- Dialog 7225 ----------------------------------------------------------------------------

struct BoundsDialogState {
  MappableRequest *request;
  // A working copy of the request's bounds kind, so that switching the radio buttons and then
  // cancelling changes nothing in the request.
  std::uint32_t kind;
  bool confirmed;
};

// Checks the radio button of the kind and opens the four fields and their units for typed bounds
// alone; for the other kinds they still show the values, but disabled.
void ShowBoundsKind(FwObject dialog, std::uint32_t kind) {
  CheckRadioInGroup(dialog, kCtlBoundsData + static_cast<int>(kind) - 1, kCtlBoundsData, kCtlBoundsValues);
  for (int i = 0; i < 4; ++i) {
    Enable(dialog, kCtlBoundsFirst + i, kind == kBoundsGiven);
    Enable(dialog, kCtlBoundsUnitFirst + i, kind == kBoundsGiven);
  }
}

int MapBoundsDialogProc(FwObject dialog, FwEvent *event) {
  auto *b = static_cast<BoundsDialogState *>(GetWinData(dialog));
  if (!b) return 0;
  MappableRequest *r = b->request;
  if (event->code == kFwEventCreate) {
    // Same order as the controls: field 0 is x1, 1 is y1, 2 is x2 and 3 is y2. The OK branch reads
    // them back by the same positions.
    const double values[4] = {r->bounds.x1, r->bounds.y1, r->bounds.x2, r->bounds.y2};
    char unit[64] = "";
    UnitAbbreviation(CoordSysUnits(&r->coordSys), unit, sizeof unit);
    for (int i = 0; i < 4; ++i) {
      SetDialogText(dialog, kCtlBoundsFirst + i, Number(values[i]).c_str());
      SetDialogText(dialog, kCtlBoundsUnitFirst + i, unit);
    }
    ShowBoundsKind(dialog, b->kind);
    return 0;
  }
  if (event->code != kFwEventCommand) return 0;
  switch (event->param) {
    case kCtlBoundsData:
    case kCtlBoundsCoordSys:
    case kCtlBoundsValues:
      b->kind = static_cast<std::uint32_t>(event->param - kCtlBoundsData + 1);
      ShowBoundsKind(dialog, b->kind);
      break;
    case kFwOk: {
      DblRect given = r->bounds;
      if (b->kind == kBoundsGiven) {
        double v[4];
        for (int i = 0; i < 4; ++i) {
          char text[64] = "";
          GetDialogText(dialog, kCtlBoundsFirst + i, text, sizeof text);
          char *end = nullptr;
          v[i] = std::strtod(text, &end);
          // The whole field must be one finite number. The first test catches an empty field, the
          // second trailing text such as 12km or a blank after the number, and the last catches
          // inf, nan and overflow such as 1e999. Returning without closing keeps the dialog open
          // at the faulty field.
          if (end == text || *end != '\0' || !std::isfinite(v[i])) {
            ShowMessage("%s", LoadResString(kMsgBadBounds));
            FocusDialogControl(dialog, kCtlBoundsFirst + i);
            return 0;
          }
        }
        given = DblRect{v[0], v[1], v[2], v[3]};
        // The catalog's extents must be a rectangle the system's grid can hold.
        DblRect full{0, 0, 0, 0};
        GetCoordSysBoundsInUnits(&r->coordSys, &full, CoordSysUnits(&r->coordSys));
        // The typed bounds may reach past the system's own by one full span on each side: for x
        // from -180 to 180 the span is 360, so -540 to 540 is accepted. fabs, min and max make
        // this work even when the system's corners come in reverse order.
        const double spanX = std::fabs(full.x2 - full.x1), spanY = std::fabs(full.y2 - full.y1);
        const bool inside = given.x1 >= std::min(full.x1, full.x2) - spanX && given.x2 <= std::max(full.x1, full.x2) + spanX &&
                            given.y1 >= std::min(full.y1, full.y2) - spanY && given.y2 <= std::max(full.y1, full.y2) + spanY;
        // Corners in reverse order are refused, while equal ones pass. The request is still
        // untouched at this point.
        if (given.x2 < given.x1 || given.y2 < given.y1 || !inside) {
          ShowMessage("%s", LoadResString(kMsgBadBounds));
          return 0;
        }
      }
      // The request changes only here, once all checks have passed. The old bounds stay in place
      // unless bounds were typed.
      r->boundsKind = b->kind;
      if (b->kind == kBoundsGiven) r->bounds = given;
      b->confirmed = true;
      CloseDialogWindow(dialog);
      break;
    }
    case kFwCancel:
      CloseDialogWindow(dialog);
      break;
    default:
      break;
  }
  return 0;
}

// --- The tables not yet in the map catalog --------------------------------------------------

bool SameName(const std::string &a, const std::string &b) { return EqualsNoCase(a, b); }

}  // namespace

// Appends to the output without clearing it. On false the output may already hold the tables of
// the owners read so far.
bool ListTablesNotInMapCatalog(DbmsConnection *c, std::vector<ServerTableItem> *out) {
  std::vector<std::pair<std::string, std::string>> catalogued;
  // Without a map catalog no table can be listed in it, so the query is skipped and each table
  // found counts as not yet mappable.
  if (MapCatalogExists(c)) {
    std::vector<ServerQueryRow> rows;
    if (!RunServerQuery(c, "SELECT OWNERNAME, TABLENAME FROM " + MapCatalogName(c), &rows, false, 1 << 20))
      return false;
    for (const ServerQueryRow &r : rows)
      if (r.size() >= 2) catalogued.emplace_back(r[0].isNull ? "" : r[0].text, r[1].isNull ? "" : r[1].text);
  }
  std::vector<std::string> owners;
  if (!ListServerOwners(c, &owners)) return false;
  // A server that reports no owners gets one empty owner, so the loop runs once and lists its
  // tables without an owner.
  if (owners.empty()) owners.emplace_back();
  for (const std::string &owner : owners) {
    std::vector<std::string> tables;
    if (!ListServerTables(c, owner, &tables)) return false;
    for (const std::string &t : tables) {
      if (SameName(t, "corvane_mapcatalog")) continue;
      // A catalog row matches on the table name and, when there is an owner, on the owner too. A
      // row whose owner is the word OWNER matches that table name under any owner.
      bool known = false;
      for (const auto &[o, n] : catalogued)
        if (SameName(n, t) && (owner.empty() || o == "OWNER" || SameName(o, owner))) known = true;
      // The label is owner.table, or the bare table name without an owner. MakeServerTableMappable
      // takes it apart again at the last dot.
      if (!known) out->push_back({owner, t, owner.empty() ? t : owner + "." + t});
    }
  }
  return true;
}

namespace {

struct TableChoice {
  const std::vector<std::string> *labels;
  // Stays -1 unless a row is confirmed, so a cancelled dialog reads as no choice.
  int chosen = -1;
};

int TableListProc(FwObject dialog, FwEvent *event) {
  auto *t = static_cast<TableChoice *>(GetWinData(dialog));
  if (!t) return 0;
  FwObject list = Ctl(dialog, kCtlTableList);
  if (event->code == kFwEventCreate) {
    for (const std::string &label : *t->labels) AddListItem(list, -1, label.c_str());
    if (!t->labels->empty()) SetListSel(list, 0, 1);
    return 0;
  }
  if (event->code != kFwEventCommand) return 0;
  if (event->param == 1) {
    const int at = GetListSelIndex(list);
    if (at < 0) return 0;  // the dialog stays until a table is chosen
    t->chosen = at;
    CloseDialogWindow(dialog);
  } else if (event->param == 2) {
    CloseDialogWindow(dialog);
  }
  return 0;
}

}  // namespace

// Returns the position within labels, or -1 when cancelled. The dialog reads the caller's strings
// through a pointer, without a copy of its own.
int ChooseListedServerTable(int dialogId, const std::vector<std::string> &labels) {
  TableChoice choice{&labels, -1};
  RunDialog(kDialogKindModal, dialogId, kDialogStyle, TableListProc, &choice);
  return choice.chosen;
}

// Returns 1 only after OK with accepted values; otherwise the request's bounds and bounds kind are
// as before.
int RunMapBoundsDialog(MappableRequest *request) {
  BoundsDialogState state{request, request->boundsKind, false};
  RunDialog(kDialogKindModal, kMapBoundsDialog, kDialogStyle, MapBoundsDialogProc, &state);
  return state.confirmed ? 1 : 0;
}

// Takes one table from its name to a finished statement: splits the name, loads the columns, runs
// the dialog on the request, then composes and runs the statement from what the dialog left there.
// Returns 1 only when the statement succeeded; a cancelled dialog gives 0 without a message.
int MakeServerTableMappable(const std::string &qualifiedName, DbmsConnection *c) {
  MappableRequest r;
  r.tableName = qualifiedName;
  r.connection = c;
  r.styleColumnOn = g_styleColumnOnDefault;
  r.boundsKind = g_boundsKindDefault;
  r.styles = *GetCurrentStyles();
  // Splits at the last dot: a.b.c gives owner a.b and table c. A name without a dot has an empty
  // owner, which LoadStorageTable takes as the current schema on PostGIS.
  const std::size_t dot = qualifiedName.rfind('.');
  const std::string owner = dot == std::string::npos ? "" : qualifiedName.substr(0, dot);
  const std::string table = dot == std::string::npos ? qualifiedName : qualifiedName.substr(dot + 1);
  if (!LoadStorageTable(c, owner, table, &r.table)) {
    ReportErrors(1);
    return 0;
  }
  RunDialog(kDialogKindModal, kMappableDialog, kDialogStyle, MappableDialogProc, &r);
  if (!r.ok) return 0;
  // Typed bounds are not made the default for the next table, because they belong to this table
  // and its coordinate system.
  if (r.boundsKind != kBoundsGiven) g_boundsKindDefault = r.boundsKind;
  g_styleColumnOnDefault = r.styleColumnOn;
  const int made = RunServerCreateMapStatement(r.kind, c, r.tableName, r.spatialColumn, r.xColumn, r.yColumn,
                                               r.coordSysFromServer ? nullptr : &r.coordSys, r.boundsKind, r.bounds,
                                               r.objectTypes, r.styles, r.styleColumn);
  ShowMessage("%s", ExpandResText(made ? kMsgMadeMappable : kMsgTableNotMadeMappable, {r.tableName}).c_str());
  return made;
}

// Offers the tables missing from the map catalog one after another until the user cancels or none
// is left. Having no connection or no tables counts as handled and returns 1; 0 means the list
// could not be read.
int MakeServerTablesMappableCommand() {
  DbmsConnection *c = ChooseOrOpenServerConnection();
  if (!c) return 1;  // cancelled
  std::vector<ServerTableItem> tables;
  if (!ListTablesNotInMapCatalog(c, &tables)) {
    ReportErrors(1);
    return 0;
  }
  if (tables.empty()) {
    ShowMessage("%s", LoadResString(kMsgNoTables));
    return 1;
  }
  for (;;) {
    // Built anew on each round, because erasing a table shifts the ones behind it and the chosen
    // index must fit the current list.
    std::vector<std::string> labels;
    for (const ServerTableItem &item : tables) labels.push_back(item.label);
    const int chosen = ChooseListedServerTable(kUnmappedTablesDialog, labels);
    if (chosen < 0) break;
    const ServerTableItem item = tables[static_cast<std::size_t>(chosen)];
    SetCurrentServerTable(c, item.owner, item.table);
    // Only a table that was made leaves the list. After a failure or a cancelled dialog it stays,
    // and the list opens again so the user can retry or pick another.
    if (MakeServerTableMappable(item.label, c)) tables.erase(tables.begin() + chosen);
    if (tables.empty()) break;
  }
  ReleaseServerQuery();
  return 1;
}

namespace {

// Ids other than these two are answered with kMenuCommandNotMine, which tells the caller that the
// command belongs elsewhere.
int MappableTablesMenuCommand(long id) {
  if (id == 415) return MakeServerTablesMappableCommand();
  if (id == 418) return ChangeServerTableStylesCommand();
  return kMenuCommandNotMine;
}

}  // namespace

// Until this has been called, commands 415 and 418 do not reach the handler above.
void InstallMappableTableCommands() { AddMenuCommandHandler(MappableTablesMenuCommand); }

}  // namespace cv
