// Server n Create Map For and Server n Set Map: registering a server table in the map
// catalog with its spatial type, coordinate system, extents, object type and default
// styles, and changing its default styles. Every clause is read before anything is done;
// in compile mode only read.
#include <cstring>
#include <string>
#include <vector>

#include "language/clauses/clause_parsers.h"
#include "coordsys/coordsys.h"
#include "foundation/error_stack.h"
#include "language/interpreter/interpreter.h"
#include "language/lexer/keywords.h"
#include "foundation/memory_handle.h"
#include "objects/object_record.h"
#include "servers/server_layer.h"
#include "foundation/message_ids.h"
#include "servers/spatial/map_catalog.h"
#include "render/style_clause.h"
#include "language/lexer/token.h"

namespace cv {

namespace {

bool ReadText(std::string *out) {
  char *text = nullptr;
  if (!ParseTextHandleClause(&text, 0)) return false;
  *out = text ? text : "";
  if (text) ffree2(&text);
  return true;
}

struct KindWord {
  unsigned keyword;
  int code;
};
constexpr KindWord kKinds[] = {{kKwCvcode, 1},   {kKwHhcode, 2},  {kKwXyindex, 4}, {kKwStrataform, 5},
                               {kKwIngres, 6},   {kKwSqs, 7},     {kKwSdo, 8},     {kKwIusMmSf, 9},
                               {kKwIusMmXy, 10}, {kKwIusSf, 11},  {kKwDb2Sf, 12},  {kKwOraSp, 13}};

bool PointOnly(int code) { return code == 1 || code == 4 || code == 9 || code == 10; }

// The style clauses both statements take, read into the styles given.
struct MapStyles {
  StyleSet styles;
  int objectType = 0;  // 0 point, 1 line, 2 region, 3 all, 4 text
  bool objectTypeGiven = false;
};

// One clause of the styles or the object type at the token; 0 not one of them, -1 failed.
int ReadStyleClause(MapStyles *m) {
  if (IsKeyword(kKwObjecttype)) {
    NextToken();
    static const unsigned kWords[] = {kKwPoint, kKwLine, kKwRegion, kKwAll, kKwText};
    for (int i = 0; i < 5; ++i)
      if (IsKeyword(kWords[i])) {
        NextToken();
        m->objectType = i;
        m->objectTypeGiven = true;
        return 1;
      }
    ReportSyntaxError(kKwPoint);
    return -1;
  }
  if (IsKeyword(kKwSymbol)) return ParseSymbolClause(&m->styles.symbol) ? 1 : -1;
  if (IsKeyword(kKwLinestyle)) {
    NextToken();
    return ParsePenClause(&m->styles.linePen) ? 1 : -1;
  }
  if (IsKeyword(kKwRegionstyle)) {
    NextToken();
    if (!ParsePenClause(&m->styles.borderPen)) return -1;
    return ParseBrushClause(&m->styles.brush) ? 1 : -1;
  }
  return 0;
}

// The clause writers end their clauses with a blank; the catalog's clauses are joined by one.
std::string Clause(std::string text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}
std::string SymbolText(const SymbolStyle &s) { return Clause(SymbolClauseText(s)); }
std::string PenText(const PenStyle &p) { return Clause(PenClauseText(p)); }
std::string BrushText(const BrushStyle &b) { return Clause(BrushClauseText(b)); }

std::string StyleText(const MapStyles &m, int code) {
  if (PointOnly(code)) return SymbolText(m.styles.symbol);
  switch (m.objectType) {
    case 1: return PenText(m.styles.linePen);
    case 2: return PenText(m.styles.borderPen) + " " + BrushText(m.styles.brush);
    case 3:
      return SymbolText(m.styles.symbol) + " " + PenText(m.styles.linePen) + " " +
             PenText(m.styles.borderPen) + " " + BrushText(m.styles.brush);
    case 4: return std::string();
    default: return SymbolText(m.styles.symbol);
  }
}

void SplitTableName(const std::string &name, std::string *owner, std::string *table) {
  const std::size_t dot = name.rfind('.');
  if (dot == std::string::npos) {
    owner->clear();
    *table = name;
  } else {
    *owner = name.substr(0, dot);
    *table = name.substr(dot + 1);
  }
}

DbmsConnection *LiveConnection(std::int32_t number) {
  DbmsLayer *layer = GetDbmsLayer();
  DbmsConnection *c = FindConnection(layer, number);
  if (!c) {
    ClearErrors();
    PostError(4, kMsgServerUnknownConnection, nullptr, nullptr);
    return nullptr;
  }
  return CheckConnectionHandle(layer, c) ? c : nullptr;
}

// The table has the column (its name between the server's quotes, never read as SQL).
bool ServerColumnExists(DbmsConnection *c, const std::string &owner, const std::string &table,
                        const std::string &column) {
  std::string sql = "SELECT ", part;
  if (column.empty() || !QuoteSqlIdentifier(c, column, &part)) return false;
  sql += part + " FROM ";
  if (!owner.empty()) {
    if (!QuoteSqlIdentifier(c, owner, &part)) return false;
    sql += part + ".";
  }
  if (!QuoteSqlIdentifier(c, table, &part)) return false;
  sql += part + " WHERE 1 = 0";
  SavedErrors saved;
  SaveErrors(&saved);
  ServerStatement *st = ServerExecute(c, sql.c_str());
  if (st) ServerCloseStatement(c, st);
  RestoreErrors(&saved);
  return st != nullptr;
}

void DefaultStyles(MapStyles *m) {
  m->styles = *GetCurrentStyles();
}

}  // namespace

// After Server n Create: Map For table Type kind column [CoordSys ...] and the clauses.
int RunServerCreateMap(std::int32_t number) {
  if (!ExpectKeyword(kKwMap) || !ExpectKeyword(kKwFor)) return 0;
  std::string name;
  if (!ReadText(&name)) return 0;
  if (!ExpectKeyword(kKwType)) return 0;
  int code = 0;
  for (const KindWord &k : kKinds)
    if (IsKeyword(k.keyword)) code = k.code;
  if (!code) {
    ReportSyntaxError(kKwCvcode);
    return 0;
  }
  NextToken();
  std::string column, xColumn, yColumn;
  if (code == 4) {
    if (!ExpectKeyword(kKwOpenParen) || !ReadText(&xColumn) || !ExpectKeyword(kKwComma) || !ReadText(&yColumn) ||
        !ExpectKeyword(kKwCloseParen))
      return 0;
  } else if (!(code == 5 && IsKeyword(kKwCoordsys))) {
    if (!ReadText(&column)) return 0;
    // A key code column keeps the cell of a point whose coordinates are in X and Y columns.
    if (code == 1 && IsKeyword(kKwOpenParen)) {
      NextToken();
      if (!ReadText(&xColumn) || !ExpectKeyword(kKwComma) || !ReadText(&yColumn) || !ExpectKeyword(kKwCloseParen))
        return 0;
    }
  } else {
    column = "SF_GEOMETRY";
  }
  if (code == 9) {
    xColumn = "st_x(" + column + ".pnt)";
    yColumn = "st_y(" + column + ".pnt)";
    column += ".pnt";
  } else if (code == 10) {
    xColumn = "mpi_x(" + column + ")";
    yColumn = "mpi_y(" + column + ")";
  }
  CoordSys cs{};
  DblRect csBounds{0, 0, 0, 0};
  bool haveCoordSys = false;
  if (IsKeyword(kKwCoordsys)) {
    NextToken();
    std::int16_t projection = 0;
    if (!ParseCoordSysClause(&projection, &cs, &csBounds)) return 0;
    haveCoordSys = true;
  }
  MapStyles m;
  DefaultStyles(&m);
  int boundsMode = 0;
  DblRect given{0, 0, 0, 0};
  for (;;) {
    const int styled = ReadStyleClause(&m);
    if (styled < 0) return 0;
    if (styled) continue;
    if (IsKeyword(kKwMapbounds)) {
      NextToken();
      if (IsKeyword(kKwData)) {
        NextToken();
        boundsMode = 1;
      } else if (IsKeyword(kKwCoordsys)) {
        NextToken();
        boundsMode = 2;
      } else if (IsKeyword(kKwValues)) {
        NextToken();
        if (!ParsePointClause(&given.x1, &given.y1) || !ParsePointClause(&given.x2, &given.y2)) {
          PostError(4, kMsgMapBoundsPoint, nullptr, nullptr);
          return 0;
        }
        boundsMode = 3;
      } else {
        PostError(4, kMsgMapBoundsWord, nullptr, nullptr);
        return 0;
      }
      continue;
    }
    break;
  }
  if (IsCompileMode()) return 1;
  if (!haveCoordSys) {
    PostError(4, kMsgMapNoCoordSys, nullptr, nullptr);
    return 0;
  }
  double spatial = code;
  if (m.objectType == 4) spatial = 16;
  else if (!PointOnly(code)) spatial += 0.1 * m.objectType;
  DbmsConnection *c = LiveConnection(number);
  if (!c) return 0;
  MapCatalogEntry row;
  row.spatialNumber = spatial;
  SplitTableName(name, &row.owner, &row.table);
  row.spatialColumn = column;
  row.xColumn = xColumn;
  row.yColumn = yColumn;
  row.coordSys = CatalogCoordSysText(cs);
  row.symbol = StyleText(m, code);
  GetCoordSysBoundsInUnits(&cs, &row.extents, CoordSysUnits(&cs));
  if (boundsMode == 3) row.extents = given;
  // A row for a table the server does not have would describe nothing: no catalog (nor
  // row) is made for it.
  SavedErrors saved;
  SaveErrors(&saved);
  const bool exists = ServerTableExists(c, row.owner.empty() ? nullptr : row.owner.c_str(), row.table.c_str());
  RestoreErrors(&saved);
  if (!exists) {
    PostError(4, kMsgCatalogNoTable, name.c_str(), nullptr);
    return 0;
  }
  // Nor for columns the table lacks: the row's readers name them exactly as written.
  std::vector<std::string> columns;
  if (code == 4) columns = {xColumn, yColumn};
  else if (code == 9) columns = {column.substr(0, column.size() - 4)};  // without ".pnt"
  else columns = {column};
  if (code == 1 && !xColumn.empty()) columns.insert(columns.end(), {xColumn, yColumn});
  for (const std::string &wanted : columns) {
    if (ServerColumnExists(c, row.owner, row.table, wanted)) continue;
    PostError(4, kMsgCatalogNoColumn, name.c_str(), wanted.c_str());
    return 0;
  }
  if (!CreateMapCatalog(c)) return 0;
  return InsertMapCatalogRow(c, row);
}

// After Server n Set: Map table and the style clauses.
int RunServerSetMap(std::int32_t number) {
  if (!ExpectKeyword(kKwMap)) return 0;
  std::string name;
  if (!ReadText(&name)) return 0;
  MapStyles m;
  DefaultStyles(&m);
  for (;;) {
    const int styled = ReadStyleClause(&m);
    if (styled < 0) return 0;
    if (!styled) break;
  }
  if (IsCompileMode()) return 1;
  DbmsConnection *c = LiveConnection(number);
  if (!c) return 0;
  std::string owner, table;
  SplitTableName(name, &owner, &table);
  MapCatalogEntry entry;
  if (!ReadMapCatalogEntry(c, owner, table, &entry)) {
    PostError(4, kMsgCatalogNoRow, table.c_str(), nullptr);
    return 0;
  }
  // Without an ObjectType clause the styles are those of the kinds of objects the
  // catalog says the table holds: a region table keeps a region style.
  if (!m.objectTypeGiven) {
    switch (entry.objectMask) {
      case 2: m.objectType = 1; break;
      case 4: m.objectType = 2; break;
      case 8: m.objectType = 3; break;
      case 16: m.objectType = 4; break;
      default: m.objectType = 0; break;
    }
  }
  return SetMapCatalogStyle(c, owner, table, StyleText(m, entry.spatialType));
}

}  // namespace cv
